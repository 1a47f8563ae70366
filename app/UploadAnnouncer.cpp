#include "UploadAnnouncer.h"

#include <QWidget>

#include <algorithm>

namespace app {

int tenthsDone(std::int32_t pages, std::int32_t pageCount)
{
    if (pageCount <= 0)
        return 0;
    const std::int64_t done = std::clamp<std::int64_t>(pages, 0, pageCount);
    return static_cast<int>(done * 10 / pageCount);
}

UploadAnnouncer::UploadAnnouncer(QWidget& focusedWhileUploading)
    : control_(focusedWhileUploading)
{
}

void UploadAnnouncer::stepReached(const QString& status)
{
    if (!status.isEmpty())
        say(status);
}

void UploadAnnouncer::pagesBegin(std::int32_t pageCount)
{
    pageCount_ = pageCount;
    tenthsSaid_ = 0;
}

void UploadAnnouncer::pagesDone(std::int32_t pages)
{
    const int tenths = tenthsDone(pages, pageCount_);
    // The whole is said by the upload's last word, which follows at once.
    if (tenths <= tenthsSaid_ || tenths >= 10)
        return;
    tenthsSaid_ = tenths;
    say(QStringLiteral("Uploading: %1%").arg(tenths * 10));
}

void UploadAnnouncer::say(const QString& text)
{
    // Setting the description tells assistive technology that it changed.
    if (control_.accessibleDescription() != text)
        control_.setAccessibleDescription(text);
}

} // namespace app
