// Stand-ins until the results screens are built: a tap leaves the race.

#include "menus/results_screen.h"

#include "core/game_app.h"
#include "core/game_state.h"
#include "core/race_load.h"

namespace menus {
namespace {

class RaceEndScreen final : public core::GameState {
public:
    RaceEndScreen(core::GameApp& owner, int32_t bestLapTime, int32_t position)
        : GameState(owner), bestLapTime(bestLapTime), position(position) {}
    bool isKind(int32_t kind) const override { return kind == core::kKindMenuScreen; }
    void update() override {}
    void penUp() override { core::leaveRace(app, false, false); }  // deletes this screen

    int32_t bestLapTime;
    int32_t position;
};

}  // namespace

core::GameState* createRaceResultsScreen(core::GameApp& app, int32_t bestLapTime, int32_t position) {
    return new RaceEndScreen(app, bestLapTime, position);
}

core::GameState* createNetworkRaceEndScreen(core::GameApp& app) {
    return new RaceEndScreen(app, 0, 0);
}

}  // namespace menus
