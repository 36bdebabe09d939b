/*
 * Builds one plain menu page for a given main tab: the tab number picks both the title and the lit
 * tab, and the rest is left to the base screen.
 */
#include "menus/placeholder_screen.h"

#include <array>

#include "core/game_app.h"
#include "menus/main_tabs.h"
#include "menus/menu_screen.h"

namespace menus {
namespace {

enum MainTab : int32_t { kCareerTab = 1, kConnectionTab = 2 };

class PlaceholderScreen final : public MenuScreen {
public:
    PlaceholderScreen(core::GameApp& owner, int32_t tab) : MenuScreen(owner), ownTab(tab) {}

    void resume() override {
        MenuScreen::resume();
        currentTab = ownTab;  // the base lights no tab of the main bar
    }

protected:
    // A ready choice only puts the phase back to running, so the screen does not stay in its
    // leaving phase.
    void updateLeaving() override {
        if (choiceReady()) {
            phase = kPhaseRunning;
        }
    }

    void defineItems() override {
        defineTables(tabList, itemList);
        // The table is indexed unchecked, so ownTab must stay within 0..3; the factories pass 1
        // and 2.
        titleTextId = kMainTabs[static_cast<size_t>(ownTab)].textId;
        currentTab = ownTab;
    }

    void onTabCommand(int32_t tab, int32_t) override { chooseMainTab(*this, tab, true); }

private:
    int32_t ownTab;  // 0..3
    std::array<MenuItem, 4> tabList = kMainTabs;
    std::array<MenuItem, 1> itemList = {menuItem(kTextBack, 0, 7, 8)};
};

}  // namespace

core::GameState* createCareerScreen(core::GameApp& app) {
    return new PlaceholderScreen(app, kCareerTab);
}

core::GameState* createCareerHubScreen(core::GameApp& app) {
    return new PlaceholderScreen(app, kCareerTab);
}

core::GameState* createConnectionChoiceScreen(core::GameApp& app) {
    return new PlaceholderScreen(app, kConnectionTab);
}

}  // namespace menus
