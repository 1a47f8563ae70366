#pragma once

#include "DeviceErrorBoxes.h"
#include "fwupdate/UploadView.h"
#include "platform/MessageBox.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

// A progress bar as an upload's view drives one, without a display: it takes
// a range and a value, and its text, as QProgressBar's do. A value outside
// the range is ignored; a range that leaves the value outside resets it.
class RecordedProgress {
public:
    void setRange(int minimum, int maximum)
    {
        if (minimum == minimum_ && maximum == maximum_)
            return;
        minimum_ = minimum;
        maximum_ = std::max(minimum, maximum);
        if (std::int64_t{value_} < std::int64_t{minimum_} - 1 || value_ > maximum_)
            value_ = minimum_ == INT_MIN ? INT_MIN : minimum_ - 1;
    }
    void setMaximum(int maximum) { setRange(std::min(minimum_, maximum), maximum); }
    void setValue(int value)
    {
        const bool outside = value > maximum_ || value < minimum_;
        if (outside && (maximum_ != 0 || minimum_ != 0))
            return;
        value_ = value;
    }
    void setFormat(const QString& format) { format_ = format; }
    void setTextVisible(bool visible) { textVisible_ = visible; }

    int maximum() const { return maximum_; }
    int value() const { return value_; }
    bool isTextVisible() const { return textVisible_; }
    // The format with the share done in place of "%p".
    QString text() const
    {
        if ((maximum_ == 0 && minimum_ == 0) || value_ < minimum_)
            return {};
        const std::int64_t steps = std::int64_t{maximum_} - minimum_;
        const int percent = steps == 0 ? 100 : static_cast<int>((std::int64_t{value_} - minimum_) * 100.0 / steps);
        return QString(format_).replace(QStringLiteral("%p"), QString::number(percent));
    }

private:
    int minimum_ = 0;
    int maximum_ = 100;
    int value_ = -1;
    QString format_ = QStringLiteral("%p%");
    bool textVisible_ = true;
};

// What an upload showed, as a test reads it: the status line and every text
// it held in order, the progress, and the file messages, which go to the
// recorded boxes as the window's would, with `owner` as their parent.
class RecordedUploadView final : public fwupdate::UploadView {
public:
    explicit RecordedUploadView(QObject& owner)
        : owner_(owner)
    {
    }

    void showUploadStatus(const QString& text) override
    {
        if (text != status)
            statuses << text;
        status = text;
    }
    void setUploadProgressMaximum(std::int32_t pages) override { progress.setMaximum(pages); }
    void setUploadProgress(std::int32_t page) override { progress.setValue(page); }
    void showUploadProgressText(const QString& format) override
    {
        progress.setFormat(format.isEmpty() ? QStringLiteral("%p%") : format);
        progress.setTextVisible(!format.isEmpty());
    }
    void showMessage(const QString& title, const QString& text, unsigned flags) override
    {
        platform::showMessageBox(&owner_, title, text, flags);
    }
    // As the window shows it, in a box of its own.
    void showDeviceError(const serdev::DeviceError& error) override
    {
        deviceErrors.push_back(error);
        showDeviceErrorBox(error);
    }
    std::vector<serdev::DeviceError> deviceErrors;

    QString status;
    QStringList statuses; // every text the status line showed, in order
    RecordedProgress progress;

private:
    QObject& owner_;
};
