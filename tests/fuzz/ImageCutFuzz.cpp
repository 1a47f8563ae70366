// Any file cut as a firmware image, at any page size: the regions lie where
// they belong, and the pages together are the page data's whole pages.

#include "FuzzCheck.h"
#include "protocol/FirmwareImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes name the page size, as the bootloader's ack does; the rest is the file.
    const std::int32_t pageSize = data[0] | data[1] << 8;
    const QByteArray image(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));

    FUZZ_CHECK(protocol::primaryHeader(image) == image.left(protocol::kHeaderSize));
    FUZZ_CHECK(protocol::primaryHeader(image) + protocol::primaryPageData(image) == image);
    const QByteArray block = protocol::alternativeHeaderBlock(image);
    FUZZ_CHECK(block.size() <= protocol::kAltHeaderSize);
    if (image.size() > protocol::kAltPageDataOffset)
        FUZZ_CHECK(image.left(protocol::kHeaderSize) + block + protocol::alternativePageData(image) == image);

    for (const QByteArray& pageData : {protocol::primaryPageData(image), protocol::alternativePageData(image)}) {
        const std::int32_t count = protocol::pageCount(pageData, pageSize);
        FUZZ_CHECK(count >= 0);
        QByteArray pages;
        for (std::int32_t k = 0; k < count; ++k) {
            const QByteArray page = protocol::page(pageData, pageSize, k);
            FUZZ_CHECK(page.size() == pageSize);
            pages += page;
        }
        FUZZ_CHECK(pages == pageData.left(pages.size()));
        if (pageSize > 0)
            FUZZ_CHECK(pageData.size() - pages.size() < pageSize); // no whole page is left out
        else
            FUZZ_CHECK(count == 0); // no size, no pages
        for (const std::int32_t beyond : {-1, count, count + 1})
            FUZZ_CHECK(protocol::page(pageData, pageSize, beyond).isEmpty());
    }
    return 0;
}
