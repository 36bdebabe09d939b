// Stand-in until the race state is built: no touch buttons, tutorial,
// mission messages or drawing yet. Each update holds the throttle when the
// settings ask for it, forgets taps at the start of the finish views, and
// runs the race.

#include "race/race_state.h"

#include "core/game_app.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/settings.h"
#include "race/race_session.h"
#include "race/race_update.h"
#include "sim/car.h"

namespace race {
namespace {

constexpr int32_t kThrottleBelowSpeed = 94;
constexpr int32_t kThrottleBelowLockTicks = 13;
constexpr int32_t kTapGraceTicks = 10;

class RaceState final : public core::GameState {
public:
    using GameState::GameState;
    bool isKind(int32_t kind) const override { return kind == core::kKindRaceState; }

    void update() override {
        RaceSession* session = app.raceSession.get();
        if (session == nullptr) {
            return;
        }
        session->controlsActive = true;
        const int32_t phase = session->view.phase;
        // A tap held across the finish does not pass the finish views.
        if ((phase == kPhaseFinished || phase == kPhaseResultsOverlay) && session->phaseTicks < kTapGraceTicks) {
            app.tap.tapX = app.tap.tapY = -1;
            core::stylus().touchCount = 0;
        }
        const sim::Car* car = playerCar(*session);
        if (core::getSettings().autoThrottle != 0 && car != nullptr &&
            (car->modelSpeed < kThrottleBelowSpeed || car->fullLockTicks < kThrottleBelowLockTicks)) {
            core::pressAccelerateKeys(app.keyState);
        }
        updateRaceSession(*session);
    }
};

}  // namespace

core::GameState* createRaceState(core::GameApp& app, int32_t) {
    return new RaceState(app);
}

}  // namespace race
