#include "math/fixed_q15.h"

#include "math/tables.h"

namespace math {
namespace {

// Divisors below this go through the reciprocal table.
constexpr uint64_t kTableDivisors = 65536;
constexpr uint64_t kQuarterTableDivisors = 262144;

// Entry d of the reciprocal table.
// bounded: without the table (no engine yet, or after its release) the
// entry is computed, with the same value, rather than read through null.
uint32_t reciprocalEntry(uint32_t d) {
    if (const uint32_t* table = reciprocalTable()) {
        return table[d];
    }
    return d == 0 ? 1u : 0x40000000u / d;
}

int64_t wrapNeg64(int64_t v) {
    return static_cast<int64_t>(0u - static_cast<uint64_t>(v));
}

}  // namespace

Q15 fixedDivide(int32_t a, int32_t b) {
    // bounded: the magnitude is taken unsigned, so the most negative divisor
    // is 2^31 and goes to the 64-bit division instead of indexing the table
    // with a negative number.
    const uint32_t m = b < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
    int64_t q = 0;
    if (m < kTableDivisors) {
        q = (static_cast<int64_t>(reciprocalEntry(m)) * a) >> 15;
    } else if (m < kQuarterTableDivisors) {
        q = (static_cast<int64_t>(reciprocalEntry(m >> 2)) * a) >> 17;
    } else {
        // |a| x 2^30 stays below 2^62, and |b| is at least 2^18: no overflow.
        return static_cast<Q15>((static_cast<int64_t>(a) * (int64_t{1} << 30) / b) >> 15);
    }
    const auto result = static_cast<Q15>(q);
    return b < 0 ? wrapNeg(result) : result;
}

int64_t divQ15(int64_t a, int64_t b) {
    const uint64_t m = b < 0 ? 0u - static_cast<uint64_t>(b) : static_cast<uint64_t>(b);
    const auto ua = static_cast<uint64_t>(a);
    int64_t q = 0;
    if (m < kTableDivisors) {
        q = static_cast<int64_t>(reciprocalEntry(static_cast<uint32_t>(m)) * ua) >> 15;
    } else if (m < kQuarterTableDivisors) {
        q = static_cast<int64_t>(reciprocalEntry(static_cast<uint32_t>(m >> 2)) * ua) >> 17;
    } else {
        // |b| is at least 2^18, so the quotient cannot overflow.
        return (static_cast<int64_t>(ua << 30) / b) >> 15;
    }
    return b < 0 ? wrapNeg64(q) : q;
}

}  // namespace math
