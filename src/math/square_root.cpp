/*
 * Takes square roots in two scales from one shared table, built on the first call. Both functions
 * choose a range by the high bits of v, shift v down to an index of at most 4095 and interpolate
 * with the bits shifted out. A last right shift, fixed for each range, brings the entry to the
 * scale of the result.
 */
#include "math/square_root.h"

#include <array>
#include <cmath>

namespace math {
namespace {

// Entry i = sqrt(i) * 2^18, rounded; entry 4096 = 2^24.
constexpr int32_t kSqrtEntries = 4097;

const std::array<uint32_t, kSqrtEntries>& sqrtTable() {
    static const std::array<uint32_t, kSqrtEntries> table = [] {
        std::array<uint32_t, kSqrtEntries> t{};
        for (int32_t i = 0; i < kSqrtEntries; ++i) {
            t[i] = static_cast<uint32_t>(std::llround(std::sqrt(static_cast<double>(i)) * 262144.0));
        }
        return t;
    }();
    return table;
}

}  // namespace

uint32_t fixedSqrt(uint32_t v) {
    const auto& t = sqrtTable();
    if ((v >> 12) == 0) {
        return t[v] >> 10;
    }
    if ((v >> 16) == 0) {
        const uint32_t i = v >> 4, f = v & 15;
        return f == 0 ? t[i] >> 8 : (t[i] + ((t[i + 1] - t[i]) * f >> 4)) >> 8;
    }
    if ((v >> 24) == 0) {
        // Dropping 12 bits divides the root by 64, so entries count as 2^12 times the root and >>
        // 4 leaves 2^8: v = 65536 gives i = 16, t[16] = 2^20, result 65536.
        const uint32_t i = v >> 12, f = v & 4095;
        return f == 0 ? t[i] >> 4 : (t[i] + ((t[i + 1] - t[i]) * f >> 12)) >> 4;
    }
    // The step times a 20-bit f could overflow 32 bits, so 8 bits go before the product and 12
    // after it.
    const uint32_t i = v >> 20, f = v & 0xFFFFF;
    return f == 0 ? t[i] : t[i] + (((t[i + 1] - t[i]) >> 8) * f >> 12);
}

uint32_t fixedSqrtFine(uint32_t v) {
    // bounded: the index is taken unsigned, so an argument of 2^31 or more
    // (a wrapped square) still reads inside the table.
    const auto& t = sqrtTable();
    if ((v >> 12) == 0) {
        return t[v] >> 18;
    }
    if ((v >> 16) == 0) {
        const uint32_t i = v >> 4, f = v & 15;
        return f == 0 ? t[i] >> 16 : (t[i] + ((t[i + 1] - t[i]) * f >> 4)) >> 16;
    }
    if ((v >> 24) == 0) {
        const uint32_t i = v >> 12, f = v & 4095;
        return f == 0 ? t[i] >> 12 : (t[i] + ((t[i + 1] - t[i]) * f >> 12)) >> 12;
    }
    const uint32_t i = v >> 20, f = v & 0xFFFFF;
    return f == 0 ? t[i] >> 8 : (t[i] + (((t[i + 1] - t[i]) >> 8) * f >> 12)) >> 8;
}

}  // namespace math
