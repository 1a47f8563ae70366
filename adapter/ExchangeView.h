#pragma once

#include "fwupdate/UploadView.h"

#include <QByteArray>
#include <QString>

#include <exception>

namespace adapter {

// The fields of the adapter's identity that a reply gives as plain text.
enum class IdentityField {
    ProductLine,
    Serial,
    Signature,
    Firmware,
    Hardware,
    Bootloader,
};

// What the action that started an exchange puts the user back on when it ends.
enum class FocusOnEnd {
    None,
    ModeList,    // the search and the mode selection
    PowerSwitch, // switching the external power
    SelfTestRun, // the self-test
    UpdateRun,   // the firmware upload
};

// What an exchange shows, and the one way it reaches whatever shows it: the
// window implements it on its widgets, a command line on its output. Texts
// from the adapter arrive as its own bytes, in Windows-1251; the texts of the
// logs arrive decoded and bounded (LogBounds.h).
class ExchangeView : public fwupdate::UploadView {
public:
    // The exchange has begun: what would start another, or change the port, is not usable until it ends.
    virtual void exchangeBegun() = 0;
    // The exchange has ended and its port is closed. `replyLogged`: the reply log holds lines.
    virtual void exchangeEnded(FocusOnEnd focus, bool replyLogged) = 0;

    // The identity, as a search finds it.
    virtual void clearIdentity() = 0;
    virtual void showIdentity(IdentityField field, const QByteArray& value) = 0;
    // The adapter reports its external power switch, and its supply voltage ("12.6").
    virtual void showPower(bool on) = 0;
    virtual void showVoltage(const QByteArray& volts) = 0;

    // The mode list: rows in their order of arrival, "#" numbered from "00".
    virtual void clearModes() = 0;
    virtual void addMode(const QByteArray& number, const QByteArray& id, const QByteArray& description) = 0;
    // Marks the rows whose ID is `id` as the active mode, and no other, and
    // makes the last of them the chosen row, focused when `focusRow`.
    virtual void markActiveMode(const QByteArray& id, bool focusRow) = 0;
    // The text that names the active mode ("01 - Stage 1"), once a row matched it.
    virtual void activeModeNamed(const QByteArray& text) = 0;

    // The reply log: the lines of the exchange's replies.
    virtual void clearReplyLog() = 0;
    virtual void appendReplyLog(const QString& lines) = 0;
    // The self-test's output as it arrives, to be added where the last piece ended.
    virtual void clearTestLog() = 0;
    virtual void appendTestLog(const QString& text) = 0;

    // The upload runs, and cancelling it is the one thing the user may do.
    virtual void uploadBegun() = 0;

    // The front end's error message, and an error that escaped a step.
    virtual void showError(const QString& text) = 0;
    virtual void showEscapedError(std::exception_ptr error) = 0;

protected:
    ~ExchangeView() = default;
};

} // namespace adapter
