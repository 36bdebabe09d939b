// Stand-ins until the results screens are built: a tap leaves the race.

#include "menus/results_screen.h"

#include "core/game_app.h"
#include "core/game_state.h"
#include "core/race_load.h"

namespace menus {
namespace {

class RaceEndScreen : public core::GameState {
public:
    using GameState::GameState;
    bool isKind(int32_t kind) const override { return kind == core::kKindMenuScreen; }
    void update() override {}
    void penUp() override { core::leaveRace(app, false, false); }  // deletes this screen
};

class RaceResultsScreen final : public RaceEndScreen {
public:
    RaceResultsScreen(core::GameApp& owner, int32_t bestLapTime, int32_t position)
        : RaceEndScreen(owner), bestLapTime(bestLapTime), position(position) {}

    int32_t bestLapTime;
    int32_t position;
};

class NetworkRaceEndScreen final : public RaceEndScreen {
public:
    using RaceEndScreen::RaceEndScreen;
};

}  // namespace

core::GameState* createRaceResultsScreen(core::GameApp& app, int32_t bestLapTime, int32_t position) {
    return new RaceResultsScreen(app, bestLapTime, position);
}

core::GameState* createNetworkRaceEndScreen(core::GameApp& app) {
    return new NetworkRaceEndScreen(app);
}

}  // namespace menus
