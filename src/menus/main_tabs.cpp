/*
 * Maps the text id of a main tab to the screen it opens, and either stacks that screen or swaps it
 * in. Screens with the main tab bar pass their tab commands to chooseMainTab, which filters them
 * and plays the click before openMainTab creates the screen.
 */
#include "menus/main_tabs.h"

#include <algorithm>

#include "core/game_app.h"
#include "menus/options_screens.h"
#include "menus/placeholder_screen.h"
#include "menus/race_setup_screens.h"
#include "menus/screen_flow.h"

namespace menus {

bool isMainTabBar(std::span<const MenuItem> tabs) {
    // The four-iterator form also compares lengths, so a shorter or empty bar is no match. Frames
    // and flags are ignored.
    return std::equal(tabs.begin(), tabs.end(), kMainTabs.begin(), kMainTabs.end(),
                      [](const MenuItem& a, const MenuItem& b) { return a.textId == b.textId; });
}

bool openMainTab(core::GameApp& app, TextId tab, bool replace) {
    core::GameState* screen = nullptr;
    switch (tab) {
        case 249:
            screen = createRaceSummaryScreen(app, false);
            break;
        case 254:
            screen = createCareerScreen(app);
            break;
        case 137:
            screen = createConnectionChoiceScreen(app);
            break;
        case 138:
            screen = createOptionsScreen(app);
            break;
        default:
            return false;
    }
    return replace ? replaceScreen(app, screen, "the tab's screen") : pushScreen(app, screen, "the tab's screen");
}

void chooseMainTab(MenuScreen& screen, int32_t tab, bool replace) {
    // The range test must come before the table is indexed below.
    if (tab == screen.currentTab || tab < 0 || tab >= screen.tabCount) {
        return;
    }
    core::GameApp& app = screen.app;
    playMenuEffect(app, kEffectClick);
    openMainTab(app, screen.tabTable[tab].textId, replace);
}

}  // namespace menus
