#pragma once

#include <QString>

#include <cstdint>

class QWidget;

namespace app {

// Tells a screen reader where an upload stands. Qt reports the status line's
// text and the progress bar's value as they change, but a screen reader
// speaks such changes only for the control that has the focus, which during
// an upload is the Run button turned Stop. Its description carries the
// upload's steps, each tenth of its pages up to nine and its last word, so
// that a user hears them without leaving the button; a status for every page
// would be more than anyone could listen to.
class UploadAnnouncer {
public:
    explicit UploadAnnouncer(QWidget& focusedWhileUploading);

    // A step of the upload ("Connecting...") or its last word ("Updating firmware : Ok").
    void stepReached(const QString& status);
    // The pages begin: `pageCount` of them.
    void pagesBegin(std::int32_t pageCount);
    // The progress bar's value, as the upload sets it.
    void pagesDone(std::int32_t pages);

private:
    void say(const QString& text);

    QWidget& control_;
    std::int32_t pageCount_ = 0;
    int tenthsSaid_ = 0;
};

// The share of the pages, in whole tenths, that `pages` of `pageCount` make.
int tenthsDone(std::int32_t pages, std::int32_t pageCount);

} // namespace app
