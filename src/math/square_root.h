#pragma once
// Square roots by a table of 4097 entries, interpolated between entries.

#include <cstdint>

namespace math {

// About 256 sqrt(v): the root of a 16.16 value in 16.16.
uint32_t fixedSqrt(uint32_t v);
// About sqrt(v).
uint32_t fixedSqrtFine(uint32_t v);

}  // namespace math
