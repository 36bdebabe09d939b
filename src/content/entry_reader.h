#pragma once
// Reads one archive entry field by field, front to back. A read past the end
// of the entry (when its size is known) or of the data makes the reader fail
// for good, so a loader checks once per section instead of after every field,
// and a damaged count or size cannot make it read into the next entry or
// allocate more than the entry holds.

#include <bit>
#include <cstdint>

#include "content/pack_stream.h"

namespace content {

class EntryReader {
public:
    // An entry of size bytes from the stream's position; without a size, the
    // reads are bounded by the data alone.
    explicit EntryReader(PackStream& stream, uint32_t size = UINT32_MAX) : stream(stream), remaining(size) {}

    // False once any read has failed: the entry ended, or the data did.
    bool ok() const { return good; }
    uint32_t position() const { return stream.position; }
    // Bytes of the entry not read yet.
    uint32_t left() const { return remaining; }
    // True when n more bytes lie inside the entry.
    bool holds(uint64_t n) const { return good && n <= remaining && n <= INT32_MAX; }

    // n bytes into dst; on failure nothing counts as read and ok() turns false.
    bool read(void* dst, uint64_t n) {
        if (!holds(n) || readPack(stream, dst, static_cast<int32_t>(n)) != kPackOk) {
            good = false;
            return false;
        }
        remaining -= static_cast<uint32_t>(n);
        return true;
    }
    bool skip(uint64_t n) {
        if (!holds(n) || skipPack(stream, static_cast<int32_t>(n)) != kPackOk) {
            good = false;
            return false;
        }
        remaining -= static_cast<uint32_t>(n);
        return true;
    }
    // Little-endian values; 0 for a value that could not be read.
    uint32_t u8() { return value(1); }
    uint32_t u16() { return value(2); }
    uint32_t u32() { return value(4); }
    int32_t s8() { return static_cast<int8_t>(value(1)); }
    int32_t s16() { return static_cast<int16_t>(value(2)); }
    float f32() { return std::bit_cast<float>(value(4)); }

    PackStream& stream;

private:
    uint32_t value(int32_t bytes) {
        uint8_t b[4] = {};
        if (!read(b, static_cast<uint64_t>(bytes))) {
            return 0;
        }
        return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }

    uint32_t remaining;
    bool good = true;
};

// Little-endian values read as raw bytes, turned into host order.
inline void littleEndianToHost(uint8_t*, uint64_t) {}
inline void littleEndianToHost(uint16_t* values, uint64_t n) {
    if constexpr (std::endian::native != std::endian::little) {
        for (uint64_t i = 0; i < n; ++i) {
            values[i] = static_cast<uint16_t>((values[i] >> 8) | (values[i] << 8));
        }
    }
}
inline void littleEndianToHost(float* values, uint64_t n) {
    if constexpr (std::endian::native != std::endian::little) {
        for (uint64_t i = 0; i < n; ++i) {
            const uint32_t w = std::bit_cast<uint32_t>(values[i]);
            values[i] = std::bit_cast<float>((w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24));
        }
    }
}

}  // namespace content
