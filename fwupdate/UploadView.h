#pragma once

#include "serdev/DeviceError.h"

#include <QString>

#include <cstdint>

namespace fwupdate {

// What shows an upload's course: the window's status line and progress bar,
// or a command line's output. The upload says what happened; the view
// decides how it looks.
class UploadView {
public:
    // The status line: the step the upload is at, and how it ended.
    virtual void showUploadStatus(const QString& status) = 0;
    // The routine status of each page, asked for and taken: the status line
    // too, for a view whose progress does not say it already.
    virtual void showPageStatus(const QString& status) { showUploadStatus(status); }
    // The progress: out of how many pages, and the number of the page the
    // bootloader last acknowledged (the count, once the end is acknowledged).
    virtual void setUploadProgressMaximum(std::int32_t pages) = 0;
    virtual void setUploadProgress(std::int32_t page) = 0;
    // A note beside the progress, with "%p" where the share done goes in
    // percent; empty for none (ProgressText.h).
    virtual void showUploadProgressText(const QString& format) = 0;
    // A message the user must acknowledge: the file that cannot be uploaded.
    virtual void showMessage(const QString& title, const QString& text, unsigned flags) = 0;
    // A failure of the serial device: the port did not open, a write or a
    // read failed, or the port vanished.
    virtual void showDeviceError(const serdev::DeviceError& error) = 0;

protected:
    ~UploadView() = default;
};

} // namespace fwupdate
