/*
 * Implements the exchange view as public fields that tests read after an exchange has driven it.
 * Upload calls pass unchanged to the embedded RecordedUploadView. Errors become message boxes
 * parented to the owner, or, for escaped exceptions, recorded texts. The clearing calls empty
 * their fields, so a later exchange starts from nothing.
 */
#pragma once

#include "RecordedUploadView.h"
#include "adapter/ExchangeView.h"
#include "protocol/Windows1251.h"

#include <QByteArrayList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <vector>

// What an exchange showed, as a test reads it, with no widget: the identity
// as the adapter's bytes, the mode rows in their order of arrival and which
// carry the active mark, the logs' texts as a memo would hold them, the
// exchange's beginnings and ends, its messages (which go to the recorded
// boxes, as the window's do), and the upload's status and progress.
class RecordedExchangeView final : public adapter::ExchangeView {
public:
    struct ModeRow {
        QByteArray number, id, description;
        bool active = false;
    };

    // Only a reference to owner is kept, and it also serves the upload view, so owner must outlive
    // this view.
    explicit RecordedExchangeView(QObject& owner)
        : upload(owner)
        , owner_(owner)
    {
    }

    void exchangeBegun() override { ++begun; }
    // There is one entry per ended exchange, so a test can count the ends; replyLogged keeps only
    // the last value.
    void exchangeEnded(adapter::FocusOnEnd focus, bool logged) override
    {
        ended.push_back(focus);
        replyLogged = logged;
    }

    // Power and voltage become absent rather than false or empty, so a test can tell that nothing
    // was shown since the clear.
    void clearIdentity() override
    {
        identity.clear();
        power.reset();
        voltage.reset();
    }
    void showIdentity(adapter::IdentityField field, const QByteArray& value) override { identity[field] = value; }
    void showPower(bool on) override { power = on; }
    void showVoltage(const QByteArray& volts) override { voltage = volts; }

    // chosenRow is reset with the rows because it indexes into the old list.
    void clearModes() override
    {
        modes.clear();
        chosenRow.reset();
    }
    void addMode(const QByteArray& number, const QByteArray& id, const QByteArray& description) override
    {
        modes.push_back({number, id, description, false});
    }
    // Every row is re-marked: matching rows gain the mark and all others lose it. With duplicate
    // IDs every match is marked and chosenRow ends on the last one; with no match chosenRow keeps
    // its earlier value.
    void markActiveMode(const QByteArray& id, bool) override
    {
        for (std::size_t row = 0; row < modes.size(); ++row) {
            modes[row].active = modes[row].id == id;
            if (modes[row].active)
                chosenRow = row;
        }
    }
    void activeModeNamed(const QByteArray& text) override { activeModeTexts.push_back(text); }

    void clearReplyLog() override { replyLog.clear(); }
    // Calls are joined by line breaks, so "a" then "b" gives "a\nb", and an empty log takes no
    // leading break.
    void appendReplyLog(const QString& lines) override
    {
        replyLog += (replyLog.isEmpty() ? QString() : QStringLiteral("\n")) + lines;
    }
    void clearTestLog() override { testLog.clear(); }
    // Unlike the reply log, texts are joined with no separator.
    void appendTestLog(const QString& text) override { testLog += text; }

    void uploadBegun() override { ++uploadsBegun; }

    void showError(const QString& text) override
    {
        platform::showMessageBox(&owner_, QStringLiteral("Error..."), text, platform::kBoxIconError);
    }
    // A std::exception records its what() text and anything else records an empty string, so there
    // is still one entry per escaped error.
    void showEscapedError(std::exception_ptr error) override
    {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            escapedErrors << QString::fromUtf8(e.what());
        } catch (...) {
            escapedErrors << QString();
        }
    }

    // Forwarded unchanged, so tests check statuses, progress and device errors on upload.
    void showUploadStatus(const QString& status) override { upload.showUploadStatus(status); }
    void setUploadProgressMaximum(std::int32_t pages) override { upload.setUploadProgressMaximum(pages); }
    void setUploadProgress(std::int32_t page) override { upload.setUploadProgress(page); }
    void showUploadProgressText(const QString& format) override { upload.showUploadProgressText(format); }
    void showMessage(const QString& title, const QString& text, unsigned flags) override
    {
        upload.showMessage(title, text, flags);
    }
    void showDeviceError(const serdev::DeviceError& error) override { upload.showDeviceError(error); }

    // The IDs of the rows that carry the active mark.
    QByteArrayList activeIds() const
    {
        QByteArrayList ids;
        for (const ModeRow& row : modes)
            if (row.active)
                ids << row.id;
        return ids;
    }

    int begun = 0;
    std::vector<adapter::FocusOnEnd> ended;
    bool replyLogged = false;
    QMap<adapter::IdentityField, QByteArray> identity;
    std::optional<bool> power;
    std::optional<QByteArray> voltage;
    std::vector<ModeRow> modes;
    std::optional<std::size_t> chosenRow;
    std::vector<QByteArray> activeModeTexts;
    QString replyLog;
    QString testLog;
    int uploadsBegun = 0;
    QStringList escapedErrors;
    RecordedUploadView upload;

private:
    QObject& owner_;
};
