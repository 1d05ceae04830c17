// Little-endian record building and checked stream output for the formats
// written field by field (BMP, EMF, WMF, PCX).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "status.h"

namespace rendix {

// Appends fields to a growing byte vector, lowest byte first. Each method keeps only the low bits
// its field holds, so U16(0x12345) stores 0x45, 0x23.
class ByteWriter {
public:
    void U8(std::uint32_t v) { bytes_.push_back(static_cast<std::uint8_t>(v)); }
    void U16(std::uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(std::uint32_t v) {
        U16(v);
        U16(v >> 16);
    }
    // Signed values go out as their two's-complement bits: S16(-1) stores FF FF.
    void S16(std::int32_t v) { U16(static_cast<std::uint32_t>(v)); }
    void S32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void Bytes(const std::uint8_t* data, std::size_t count) { bytes_.insert(bytes_.end(), data, data + count); }
    void Zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    const std::vector<std::uint8_t>& Data() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
};

inline void WriteOrFail(std::FILE* out, const void* data, std::size_t count) {
    // A zero count skips fwrite entirely; a short write fails with RENDIX_ERROR_WRITE.
    if (count && std::fwrite(data, 1, count, out) != count) Fail(RENDIX_ERROR_WRITE, "cannot write the output file");
}
inline void WriteOrFail(std::FILE* out, const ByteWriter& bytes) {
    WriteOrFail(out, bytes.Data().data(), bytes.Size());
}

}  // namespace rendix
