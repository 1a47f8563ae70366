#pragma once

#include "PortOutput.h"
#include "UploadProgress.h"
#include "adapter/ExchangeView.h"

#include <functional>
#include <optional>
#include <vector>

namespace cli {

// The command line's front end of the exchange on one port: it streams the
// self-test's output and the upload's course as they come, and writes every
// message the window would show in a box to standard error, with the same
// text; with -v, the adapter's replies as the window's log shows them. What the
// adapter is, the session reads from the exchange's model.
class ConsoleView final : public adapter::ExchangeView {
public:
    explicit ConsoleView(PortOutput& output);

    // Called once an exchange has ended and its port is closed.
    void setOnExchangeEnded(std::function<void()> ended) { onExchangeEnded_ = std::move(ended); }
    // The page size the bootloader named, for the upload's rate.
    void setPageSize(std::function<std::int32_t()> pageSize) { pageSize_ = std::move(pageSize); }

    const QByteArray& activeModeText() const { return activeModeText_; }
    // While a search may find nothing without that being news (a port tried
    // among others, the adapter awaited after an upload), its boxes and
    // device errors are kept back; then written as they came, or dropped.
    void holdMessages() { holding_ = true; }
    void releaseMessages();
    void dropMessages();
    // A message box's title and text, as the window would show them.
    void showBox(const QString& title, const QString& text);

    void exchangeBegun() override {}
    void exchangeEnded(adapter::FocusOnEnd focus, bool replyLogged) override;
    void clearIdentity() override {}
    void showIdentity(adapter::IdentityField, const QByteArray&) override {}
    void showPower(bool) override {}
    void showVoltage(const QByteArray&) override {}
    void clearModes() override;
    void addMode(const QByteArray&, const QByteArray&, const QByteArray&) override {}
    void markActiveMode(const QByteArray&, bool) override {}
    void activeModeNamed(const QByteArray& text) override;
    void clearReplyLog() override {}
    void appendReplyLog(const QString& lines) override;
    void clearTestLog() override {}
    void appendTestLog(const QString& text) override;
    void uploadBegun() override {}
    void showError(const QString& text) override;
    void showEscapedError(std::exception_ptr error) override;

    void showUploadStatus(const QString& status) override;
    void showPageStatus(const QString& status) override;
    void setUploadProgressMaximum(std::int32_t pages) override;
    void setUploadProgress(std::int32_t page) override;
    void showUploadProgressText(const QString& format) override;
    void showMessage(const QString& title, const QString& text, unsigned flags) override;
    void showDeviceError(const serdev::DeviceError& error) override;

private:
    void emitStatus(const QString& status);
    void writeBox(const QString& title, const QString& text);
    void writeDeviceError(const serdev::DeviceError& error);

    PortOutput& console_;
    // With -q, the upload's course is not said, only where it ended.
    QString lastUploadStatus_;
    QByteArray activeModeText_;
    std::function<void()> onExchangeEnded_;
    std::function<std::int32_t()> pageSize_;
    // The upload's pages, from the bootloader's first request on.
    std::optional<UploadProgress> progress_;
    std::int64_t pagesStartedMs_ = 0;
    QString lastNote_;
    bool testOutputEndsLine_ = true;
    bool holding_ = false;
    std::vector<std::function<void()>> held_;
};

// A box as a line of standard error: its text, after its title when the
// title says more than that this is an error, which every such line is.
QString boxLine(const QString& title, const QString& text);

// A failure of the serial device in velmora's own words, on one line: the
// port, what failed and why, and who held the port when that was why
// ("velmora: /dev/ttyUSB0: cannot open: Device or resource busy (held by
// minicom, process 4242)").
QString deviceErrorLine(const serdev::DeviceError& error);

} // namespace cli
