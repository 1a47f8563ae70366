/*
 * Cuts a firmware image by fixed offsets into the header and page-data regions of its two layouts,
 * and cuts page data into whole pages. Each cut checks its bounds and gives empty or shorter bytes
 * rather than failing.
 */
#include "FirmwareImage.h"

namespace protocol {

QByteArray primaryHeader(const QByteArray& image)
{
    return image.left(kHeaderSize);
}

QByteArray primaryPageData(const QByteArray& image)
{
    return image.size() > kHeaderSize ? image.mid(kHeaderSize) : QByteArray();
}

QByteArray alternativeHeaderBlock(const QByteArray& image)
{
    return image.size() > kHeaderSize ? image.mid(kHeaderSize, kAltHeaderSize) : QByteArray();
}

QByteArray alternativePageData(const QByteArray& image)
{
    return image.size() > kAltPageDataOffset ? image.mid(kAltPageDataOffset) : QByteArray();
}

std::int32_t pageCount(const QByteArray& pageData, std::int32_t pageSize)
{
    // A zero or negative page size gives no pages, and so every page() call returns empty.
    if (pageSize <= 0)
        return 0;
    // Example: 1000 bytes of page data with 256-byte pages give 3 pages; the last 232 bytes are
    // never sent.
    return static_cast<std::int32_t>(pageData.size() / pageSize);
}

QByteArray page(const QByteArray& pageData, std::int32_t pageSize, std::int32_t k)
{
    if (k < 0 || k >= pageCount(pageData, pageSize))
        return {};
    return pageData.mid(static_cast<qsizetype>(k) * pageSize, pageSize);
}

} // namespace protocol
