// Stand-in until the race state is built: no touch buttons, tutorial or
// mission messages yet. Each update holds the throttle when the
// settings ask for it, forgets taps at the start of the finish views, and
// runs the race.

#include "race/race_state.h"

#include "core/game_app.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/settings.h"
#include "core/sprite_needs.h"
#include "race/race_draw.h"
#include "race/race_session.h"
#include "race/race_update.h"
#include "sim/car.h"

namespace race {
namespace {

constexpr int32_t kThrottleBelowSpeed = 94;
constexpr int32_t kThrottleBelowLockTicks = 13;
constexpr int32_t kTapGraceTicks = 10;

// The pictures and fonts the race draws with: the countdown and race
// sprites, the HUD bank, the HUD and message fonts and the finish figures.
void needRaceSprites(core::GameApp& app) {
    core::needSprites(app, {3, 17}, false);
    core::needSprites(app, {6, 10, 43}, true);
    core::loadSprites(app);
    core::needBanks(app, {3, 13, 17, 22, 25, 42}, true);
    core::loadBanks(app);
}

class RaceState final : public core::GameState {
public:
    using GameState::GameState;
    bool isKind(int32_t kind) const override { return kind == core::kKindRaceState; }

    int32_t enter() override {
        needRaceSprites(app);
        return 0;
    }

    void draw() override {
        if (RaceSession* session = app.raceSession.get()) {
            drawRaceSession(*session);
        }
    }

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
