/*
 * Looks up a race's player car, easing tables and tuning words through its view, falling back on
 * built-in values where the view holds no table, and collects sound requests without duplicates.
 */
#include "sim/race_view.h"

#include "sim/driver_tables.h"
#include "sim/track_path.h"

namespace sim {
namespace {

// What the boot load sets when no tables are given.
constexpr std::array<int32_t, 5> kBootWords = {90, 90, 90, 50, 30};

int32_t word(const RaceView& race, AiWord w) {
    const auto i = static_cast<size_t>(w);
    return race.opponents != nullptr ? race.opponents->aiWords[i] : kBootWords[i];
}

}  // namespace

void SoundRequests::request(int32_t effect, bool looped) {
    for (int32_t i = 0; i < count_; ++i) {
        // Effect and loop flag must both match, so one effect can be pending twice, once looped
        // and once not.
        if (items_[static_cast<size_t>(i)].effect == effect && items_[static_cast<size_t>(i)].looped == looped) {
            return;
        }
    }
    if (count_ < kCapacity) {
        items_[static_cast<size_t>(count_++)] = {effect, looped};
    }
}

Car* playerCarOf(const RaceView& race) {
    if (race.path == nullptr || race.cars == nullptr) {
        return nullptr;
    }
    const int32_t player = race.path->playerIndex;
    // A negative or too large index gives null instead of a read outside the car list.
    return player >= 0 && player < race.carCount ? race.cars[player] : nullptr;
}

const EasingTables& easingTablesOf(const RaceView& race) {
    if (race.easing != nullptr) {
        return *race.easing;
    }
    // Filled on the first call that needs it and kept from then on, so the returned reference
    // stays valid between calls.
    static const EasingTables built = [] {
        EasingTables t;
        fillEasingTables(t);
        return t;
    }();
    return built;
}

int32_t turnRateStill(const RaceView& race) {
    return word(race, kTurnRateStill);
}

int32_t turnRateMid(const RaceView& race) {
    return word(race, kTurnRateMid);
}

int32_t turnRateFast(const RaceView& race) {
    return word(race, kTurnRateFast);
}

int32_t leanScalePitch(const RaceView& race) {
    return word(race, kLeanScalePitch);
}

int32_t leanScaleRoll(const RaceView& race) {
    return word(race, kLeanScaleRoll);
}

}  // namespace sim
