#pragma once
// The two views over the scene once the race is over: the letterbox finish
// view (black bars, the title, a blinking prompt and a figure chosen by
// the player's place) and the standings overlay, which books the race's
// unlocks or mission money the first time it is drawn.

#include <cstdint>

namespace race {

class RaceSession;

constexpr int32_t kFigureBank = 42;

void drawLetterbox(RaceSession& session);
void drawStandings(RaceSession& session);

// The place a single race counts for its unlocks: the position in modes 0
// and 1, a rank by points in the score race (mode 2), else 8.
int32_t unlockPlace(int32_t raceMode, int32_t racePosition, int32_t score);
// The career mission's time bonus for a best lap of `seconds` against the
// track's three limits.
int32_t medalBonus(int32_t seconds, int32_t limit1, int32_t limit2, int32_t limit3);

}  // namespace race
