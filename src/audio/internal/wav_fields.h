#pragma once
// Where the canonical 44-byte WAV header keeps the fields the mixer and the
// music player read, and their little-endian reading.

#include <cstdint>

namespace audio::wav {

constexpr uint32_t kFormatAt = 20;  // the 18-byte format record
constexpr uint32_t kRateAt = 24;
constexpr uint32_t kBitsAt = 34;
constexpr uint32_t kDataSizeAt = 40;

inline uint32_t readLe(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | at[i];
    }
    return value;
}

}  // namespace audio::wav
