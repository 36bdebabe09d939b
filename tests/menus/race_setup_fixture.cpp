/*
 * Unlocks four cars and opens a set-up screen over the main menu, so that race tests start from a
 * stack of two states.
 */
#include "menus/race_setup_fixture.h"

#include "core/loading_states.h"
#include "menus/main_menu.h"

namespace menus_testing {

void RaceSetupFixture::SetUp() {
    MenuFixture::SetUp();
    for (const int32_t car : {1, 7, 9, 10}) {
        app().carUnlocked[static_cast<size_t>(car)] = 1;
    }
}

menus::MenuScreen* RaceSetupFixture::open(core::GameState* screen) {
    app().states.pushState(menus::createMainMenu(app()));
    app().states.pushState(screen);
    // The first update comes before the test sees the screen.
    ticks(1);
    return topMenu();
}

bool RaceSetupFixture::loadingRace() {
    return app().states.size() == 1 && dynamic_cast<core::LoadingState*>(top()) != nullptr;
}

}  // namespace menus_testing
