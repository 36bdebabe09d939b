#pragma once
// Field-by-field reading of one archive entry. A read past the end of the
// data makes the reader fail for good, so a loader checks once per section
// instead of after every field.

#include <cstdint>

#include "content/pack_stream.h"

namespace content {

class EntryReader {
public:
    explicit EntryReader(PackStream& ps) : ps_(ps) {}

    bool ok() const { return ok_; }
    uint32_t position() const { return ps_.position; }

    bool bytes(void* dst, int32_t n) {
        if (ok_ && (n < 0 || readPack(ps_, dst, n) != kPackOk)) {
            ok_ = false;
        }
        return ok_;
    }
    bool skip(int32_t n) {
        if (ok_ && (n < 0 || skipPack(ps_, n) != kPackOk)) {
            ok_ = false;
        }
        return ok_;
    }
    uint32_t u8() { return little(1); }
    uint32_t u16() { return little(2); }
    uint32_t u32() { return little(4); }
    int32_t i16() { return static_cast<int16_t>(little(2)); }

private:
    uint32_t little(int32_t width) {
        uint8_t b[4] = {};
        if (!bytes(b, width)) {
            return 0;
        }
        uint32_t value = 0;
        for (int32_t i = width - 1; i >= 0; --i) {
            value = (value << 8) | b[i];
        }
        return value;
    }

    PackStream& ps_;
    bool ok_ = true;
};

}  // namespace content
