/*
 * Writes a page as a BMP file: a 14-byte header holding 'BM', the total size, zero reserved fields
 * and the pixel offset, then the DIB info header and the rows.
 */
#include "dib.h"
#include "writers.h"

namespace rendix {

void WriteBmp(const ConvertedPage& page, const WriteSettings& settings, std::FILE* out) {
    ByteWriter info;
    AppendDibInfo(page, settings.xDpi, settings.yDpi, info);
    const std::uint64_t offset = 14 + info.Size();
    const std::uint64_t fileSize = offset + DibPixelBytes(page);
    // The size field has 32 bits; larger files fail before any byte is written.
    if (fileSize > 0xFFFFFFFFu) Fail(RENDIX_ERROR_OPTIONS, "image too large for BMP");
    ByteWriter header;
    header.U8('B');
    header.U8('M');
    header.U32(static_cast<std::uint32_t>(fileSize));
    header.U32(0);
    header.U32(static_cast<std::uint32_t>(offset));
    WriteOrFail(out, header);
    WriteOrFail(out, info);
    WriteDibRows(page, out);
}

}  // namespace rendix
