/*
 * Draws numbers from two independent linear congruential streams whose 32-bit seeds wrap by
 * unsigned arithmetic. A result depends on the seed and on how many draws came before it.
 */
#include "base/random.h"

namespace base {
namespace {

constexpr uint32_t kMultiplier = 1664525u;
constexpr uint32_t kIncrement = 1013904223u;

}  // namespace

uint32_t RandomStream::step() {
    seed = seed * kMultiplier + kIncrement;
    return seed >> 16;
}

uint32_t RandomStream::next() {
    step();
    return step();
}

int32_t RandomStream::range(int32_t lo, int32_t hi) {
    // Drawn before the range is checked, so an empty range still advances the stream by one draw.
    const uint32_t drawn = next();
    // Guarded: an empty range would divide by zero.
    if (hi < lo) {
        return lo;
    }
    // Taken in 64 bits because the full int32_t range has 2^32 values. For -2 to 2 the span is 5,
    // and a draw of 13 gives -2 + 3 = 1.
    const int64_t span = static_cast<int64_t>(hi) - lo + 1;
    return static_cast<int32_t>(lo + static_cast<int64_t>(drawn) % span);
}

RandomStream& raceRandom() {
    static RandomStream stream;
    return stream;
}

RandomStream& uiRandom() {
    static RandomStream stream;
    return stream;
}

int32_t raceRandomRange(int32_t lo, int32_t hi) {
    return raceRandom().range(lo, hi);
}

int32_t uiRandomRange(int32_t lo, int32_t hi) {
    return uiRandom().range(lo, hi);
}

}  // namespace base
