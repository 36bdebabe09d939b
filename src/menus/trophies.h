#pragma once
// What a finished race leaves behind: the track's best lap and score, the
// win flags, the career's race counts, and the one rule set of the fifteen
// trophies (the unlockables). Nothing here saves; the next save takes it.
//
// The trophies live in GameSettings::unlockFlags (trophy k in byte k) and
// the track wins in GameSettings::trackFlags (one per track-table row);
// once set, neither is cleared here.

#include <cstdint>

namespace core {
class GameApp;
}
namespace sim {
class Car;
}

namespace menus {

enum Trophy : int32_t {
    kTrophyFirstGoal = 0,
    kTrophySingleWin = 4,
    kTrophyThreeCarsBought = 5,
    kTrophyAllTracksOpen = 6,
    kTrophySecondGoal = 7,
    kTrophyThirdGoal = 8,
    kTrophyAllCarsOwned = 9,
    kTrophyFastSecondTrack = 10,
    kTrophyMainLineDone = 11,
    kTrophyAllTracksWon = 12,
    kTrophyFastEveryTrack = 13,
    kTrophyCleanWin = 14,
};
constexpr int32_t kTrophyCount = 15;
constexpr int32_t kFastLapMs = 120000;  // a best lap below two minutes

// A finished single-player race as the results see it.
struct RaceOutcome {
    int32_t bestLapTicks = 0;          // 15 a second; 0 when no lap was completed
    int32_t finishPosition = 0;        // 1 = first
    const sim::Car* player = nullptr;  // null when the race has no player car
};

// A race's best lap in milliseconds: ticks x 1000 / 15, truncated.
int32_t bestLapMs(int32_t bestLapTicks);

// The results' bookkeeping, once per race: single-race wins, the track's
// records, the career's race counts, then updateTrophies.
void bookRaceResults(core::GameApp& app, const RaceOutcome& outcome);

// Awards every trophy whose condition now holds; the results and the
// garage run it.
void updateTrophies(core::GameApp& app);

}  // namespace menus
