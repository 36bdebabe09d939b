/*
 * Books a finished race into the settings, the track table and the career, then derives the
 * trophies from what is stored there. bookRaceResults writes the win flags, records and counts
 * first and calls updateTrophies last, because the trophy rules read those same values. It adds to
 * the career's counts at every call, so it must run once per race, while updateTrophies can be
 * repeated freely.
 */
#include "menus/trophies.h"

#include <algorithm>
#include <limits>

#include "core/game_app.h"
#include "core/settings.h"
#include "menus/career.h"
#include "menus/career_tables.h"
#include "sim/car.h"

namespace menus {
namespace {

constexpr int32_t kTicksPerSecond = 15;
constexpr int32_t kSecondTrackRow = 1;
constexpr int32_t kCarsBoughtForTrophy = 3;

// An index that names no event is never completed.
bool completed(const Career& career, int32_t event) {
    const CareerEvent* e = career.event(event);
    return e != nullptr && (e->flags & kEventCompleted) != 0;
}

// Every event of the main line, from firstEvent up to, not including,
// finalEvent. kept: an empty line counts as done.
bool mainLineCompleted(const Career& career) {
    for (int32_t i = career.firstEvent; i < career.finalEvent; ++i) {
        if (!completed(career, i)) {
            return false;
        }
    }
    return true;
}

bool fastLap(const TrackRecord& record) {
    return record.bestTime < kFastLapMs;  // kNoTime never is
}

// A flag only goes from 0 to 1, so a trophy stays earned when its condition no longer holds.
void award(std::array<uint8_t, kTrophyCount>& flags, int32_t trophy, bool earned) {
    if (flags[static_cast<size_t>(trophy)] == 0 && earned) {
        flags[static_cast<size_t>(trophy)] = 1;
    }
}

void bookSingleWin(core::GameApp& app, const RaceOutcome& outcome, int32_t row) {
    if (app.raceSetup.raceMode != 0 || outcome.finishPosition != 1) {
        return;
    }
    core::GameSettings& settings = core::getSettings();
    settings.unlockFlags[kTrophySingleWin] = 1;
    if (row >= 0) {
        settings.trackFlags[static_cast<size_t>(row)] = 1;
    }
    // Without a player car there are no wall ticks to check, so the clean win is not awarded.
    award(settings.unlockFlags, kTrophyCleanWin, outcome.player != nullptr && outcome.player->wallTicks == 0);
}

void bookTrackRecords(const RaceOutcome& outcome, TrackRecord& record) {
    const int32_t lapMs = bestLapMs(outcome.bestLapTicks);
    // The test for kNoTime lets the first lap in whatever that value is; after that only a
    // strictly faster lap replaces the time. A lapMs of 0 means no lap was completed.
    if (lapMs != 0 && (record.bestTime == kNoTime || record.bestTime > lapMs)) {
        record.bestTime = lapMs;
    }
    if (outcome.player == nullptr) {
        return;
    }
    const int32_t score = outcome.player->score;
    if (score >= 1 && static_cast<uint32_t>(score) > static_cast<uint32_t>(record.bestScore)) {
        record.bestScore = score;
    }
}

}  // namespace

int32_t bestLapMs(int32_t bestLapTicks) {
    if (bestLapTicks <= 0) {
        return 0;
    }
    // bounded: a lap of more than 39 hours would overflow the milliseconds
    const int64_t ms = int64_t{bestLapTicks} * 1000 / kTicksPerSecond;
    // 1000 ticks give 1000 x 1000 / 15 = 66666 ms. The product passes 32 bits from 2147484 ticks
    // on, hence the 64-bit step before the result is capped.
    return static_cast<int32_t>(std::min<int64_t>(ms, std::numeric_limits<int32_t>::max()));
}

void bookRaceResults(core::GameApp& app, const RaceOutcome& outcome) {
    // bounded: a race track without a track-table row books nothing for it
    const int32_t row = trackRowOfId(app.raceSetup.raceTrack);
    bookSingleWin(app, outcome, row);
    if (row >= 0) {
        bookTrackRecords(outcome, trackTable()[static_cast<size_t>(row)]);
    }
    if (app.raceSetup.raceMode == kCareerRaceMode && app.career) {
        Career& career = *app.career;
        // Won or failed is read from the event's completed flag, not from the finish position, so
        // that flag has to be up to date before the results are booked.
        if (completed(career, career.selectedEvent)) {
            ++career.racesWon;
        } else {
            ++career.racesFailed;
        }
    }
    updateTrophies(app);
}

void updateTrophies(core::GameApp& app) {
    std::array<uint8_t, kTrophyCount>& flags = core::getSettings().unlockFlags;
    const TrackTable& tracks = trackTable();
    // bounded: the car trophies need a career as much as the event ones
    if (const Career* career = app.career.get()) {
        // Counts only entries that are exactly 1; another non-zero value would not count as an
        // owned car.
        const auto owned = std::count(career->ownedCars.begin(), career->ownedCars.end(), uint8_t{1});
        award(flags, kTrophyThreeCarsBought, career->carsBought >= kCarsBoughtForTrophy);
        award(flags, kTrophyAllCarsOwned, owned == kCarCount);
    }
    // A two-player race earns this without a look at the locks, just as the track screen ignores
    // them in that mode.
    award(flags, kTrophyAllTracksOpen,
          app.raceSetup.twoPlayerRace ||
              std::all_of(tracks.begin(), tracks.end(), [](const TrackRecord& r) { return r.unlocked != 0; }));
    award(flags, kTrophyFastSecondTrack, fastLap(tracks[kSecondTrackRow]));
    award(flags, kTrophyFastEveryTrack, std::all_of(tracks.begin(), tracks.end(), fastLap));
    const std::array<uint8_t, kTrackCount>& wins = core::getSettings().trackFlags;
    award(flags, kTrophyAllTracksWon, std::all_of(wins.begin(), wins.end(), [](uint8_t w) { return w == 1; }));
    const Career* career = app.career.get();
    if (career == nullptr) {
        return;
    }
    const std::array<int32_t, 3>& goals = career->goalEvents;
    award(flags, kTrophyFirstGoal, completed(*career, goals[0]));
    award(flags, kTrophySecondGoal, completed(*career, goals[1]));
    award(flags, kTrophyThirdGoal, completed(*career, goals[2]));
    // Needs the second and third goals as well as the whole main line; goals[0] is not asked for
    // here.
    award(flags, kTrophyMainLineDone,
          completed(*career, goals[1]) && completed(*career, goals[2]) && mainLineCompleted(*career));
}

}  // namespace menus
