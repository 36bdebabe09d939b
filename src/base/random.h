#pragma once
// The game's two random streams. RaceRandom serves everything a replay or
// the other handset must reproduce; UiRandom serves cosmetic choices.

#include <cstdint>

namespace base {

struct RandomStream {
    uint32_t seed = 0;

    // One step of the generator; the upper 16 bits of the new seed.
    uint32_t step();
    // Two steps of the generator: one draw. The upper 16 bits of the new seed.
    uint32_t next();
    // lo + next() mod (hi - lo + 1). An empty range (hi < lo) answers lo.
    int32_t range(int32_t lo, int32_t hi);
};

RandomStream& raceRandom();
RandomStream& uiRandom();

int32_t raceRandomRange(int32_t lo, int32_t hi);
int32_t uiRandomRange(int32_t lo, int32_t hi);

}  // namespace base
