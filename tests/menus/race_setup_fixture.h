#pragma once
// The single-race set-up over the main menu, with the cars a new career
// can choose.

#include "core/game_app.h"
#include "menus/menu_fixture.h"

namespace menus_testing {

class RaceSetupFixture : public MenuFixture {
protected:
    void SetUp() override;
    // The main menu with the screen over it, after its first update.
    menus::MenuScreen* open(core::GameState* screen);
    core::RaceSetup& setup() { return app().raceSetup; }
    // The race load has begun: the loading state stands alone on the stack.
    bool loadingRace();
};

}  // namespace menus_testing
