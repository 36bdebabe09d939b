#pragma once
// The simulation's archives ("collisions.bar", "Cars.bar") hold one entry
// per track or car model, found by position in an index of form B. Each
// loader reads its entry whole and parses it from memory, so a damaged
// count can never read past the entry or into the next one.

#include <cstdint>
#include <span>
#include <vector>

namespace sim {

enum PackEntryResult : int32_t {
    kEntryOk = 0,
    kEntryPackMissing = -1,  // the pack does not open, or memory is short
    kEntryMissing = -2,      // no entry at that position, or an index the data does not hold
};

// bounded: no entry of these archives comes near this size; a damaged index
// that claims more is refused rather than allocated.
constexpr uint32_t kMaxEntryBytes = 8u << 20;

// Entry `position` of the program folder's pack `name`, read whole.
int32_t readPackEntry(const char* name, int32_t position, std::vector<uint8_t>& out);

// Little-endian values read front to back. A read past the end yields 0
// and fails the cursor for good, so a parser checks once per section.
class ByteCursor {
public:
    explicit ByteCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    size_t left() const { return ok_ ? bytes_.size() - at_ : 0; }
    // True when n more bytes are there to read.
    bool holds(uint64_t n) const { return n <= left(); }

    uint32_t u8() { return take(1); }
    uint32_t u16() { return take(2); }
    uint32_t u32() { return take(4); }
    int32_t i8() { return static_cast<int8_t>(take(1)); }
    int32_t i16() { return static_cast<int16_t>(take(2)); }
    int32_t i32() { return static_cast<int32_t>(take(4)); }
    void skip(size_t n) {
        if (!holds(n)) {
            ok_ = false;
            return;
        }
        at_ += n;
    }

private:
    uint32_t take(size_t width) {
        if (!holds(width)) {
            ok_ = false;
            return 0;
        }
        uint32_t value = 0;
        for (size_t i = 0; i < width; ++i) {
            value |= static_cast<uint32_t>(bytes_[at_ + i]) << (8 * i);
        }
        at_ += width;
        return value;
    }

    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace sim
