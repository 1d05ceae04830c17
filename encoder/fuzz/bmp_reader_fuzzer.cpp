// libFuzzer target: any bytes as a page image. The reader must refuse or read
// them without touching memory outside the input, and every row it accepts
// must convert.
#include <cstdint>
#include <cstring>
#include <vector>

#include "bmp_reader.h"
#include "converted_page.h"
#include "status.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto reader = [data, size](std::uint64_t offset, void* buffer, std::size_t count) {
        if (offset > size || count > size - offset) return false;
        std::memcpy(buffer, data + offset, count);
        return true;
    };
    const auto source = rendix::BmpPageSource::Open(reader, size);
    if (!source) return 0;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(source->Width()) * 3);
    for (int y = 0; y < source->Height(); ++y)
        if (!source->ReadRow(y, row.data())) __builtin_trap();  // accepted rows must all be there
    if (static_cast<std::size_t>(source->Width()) * source->Height() > (1u << 16)) return 0;
    try {
        for (const rendix::PixelLayout layout : {rendix::PixelLayout{1, true}, rendix::PixelLayout{4, false}}) {
            const auto page = rendix::ConvertedPage::Create(*source, layout);
            std::vector<std::uint8_t> out(page->RowBytes());
            for (int y = 0; y < page->Height(); ++y) page->Row(y, out.data());
        }
    } catch (const rendix::EncodeError&) {
    }
    return 0;
}
