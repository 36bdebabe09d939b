#pragma once
// The two tables the whole program shares: the sine table and the
// reciprocal table. The 3D engine builds them when it is made; the renderer
// releases the reciprocal table with its arrays.

#include <array>
#include <cstdint>

#include "math/fixed_q15.h"

namespace math {

// One full turn in 4096 steps, Q15: entry k = sin(2 pi k / 4096); the cosine
// of k is entry (k + 1024) & 4095.
constexpr int32_t kSineEntries = 4096;
using SineTable = std::array<Q15, kSineEntries>;

// Entry d = 2^30 / d (unsigned, truncated), entry 0 = 1.
constexpr int32_t kReciprocalEntries = 65536;

// Fills the sine table; the same entries every time.
void buildSineTable();
// Allocates and fills the reciprocal table unless it exists; false when
// there is no memory for it.
bool buildReciprocalTable();

// The sine table; all zero until it has been built.
const SineTable& sineTable();
// The reciprocal table; null until it has been built and after it is
// released. An exit hook releases it if nothing else did.
const uint32_t* reciprocalTable();
void releaseReciprocalTable();

// Both tables back to their start: the sine table zero, the reciprocal
// table released.
void resetTables();

}  // namespace math
