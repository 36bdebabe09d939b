/*
 * Shows a short list whose entries open two help texts and the credits on top of it. A choice
 * waits in updateLeaving until choiceReady lets it through; then the matching screen is created
 * and pushed, so this one stays underneath. A tab instead replaces this screen.
 */
#include "menus/extras_menu.h"

#include <array>

#include "core/game_app.h"
#include "menus/credits_screen.h"
#include "menus/help_pages.h"
#include "menus/main_tabs.h"
#include "menus/menu_screen.h"
#include "menus/screen_flow.h"

namespace menus {
namespace {

constexpr TextId kExtrasTitle = 139;
constexpr TextId kHowToPlay = 140;
constexpr TextId kControls = 141;
constexpr TextId kCredits = 142;
constexpr TextId kHowToPlayTitle = 495;
constexpr TextId kHowToPlayPages = 575;
constexpr TextId kControlsPages = 470;
constexpr int32_t kHelpPageCount = 3;

class ExtrasMenuScreen final : public MenuScreen {
public:
    using MenuScreen::MenuScreen;

protected:
    void updateLeaving() override {
        if (!choiceReady()) {
            return;
        }
        core::GameState* screen = nullptr;
        switch (chosenId) {
            case kHowToPlay:
                screen = createHelpPages(app, kHowToPlayTitle, kHowToPlayPages, kHelpPageCount);
                break;
            case kControls:
                screen = createHelpPages(app, kControls, kControlsPages, kHelpPageCount);
                break;
            case kCredits:
                screen = createCreditsScreen(app);
                break;
            default:
                // A choice without a screen of its own here sets the screen running again, with no
                // sound and nothing pushed.
                phase = kPhaseRunning;
                return;
        }
        playMenuEffect(app, kEffectSelect);
        // The create functions can answer null, and the push can fail; either way this screen is
        // still on top and must take commands again.
        if (!pushScreen(app, screen, "an extras screen")) {
            cancelChoice();
        }
    }

    void defineItems() override {
        defineTables(tabList, itemList);
        titleTextId = kExtrasTitle;
        // Matches no tab, so none is lit as current and chooseMainTab refuses none as the screen's
        // own.
        currentTab = -1;
        headerRegions = 1;
    }

    void onTabCommand(int32_t tab, int32_t) override { chooseMainTab(*this, tab, true); }

private:
    std::array<MenuItem, 4> tabList = kMainTabs;
    std::array<MenuItem, 4> itemList = {
        menuItem(kHowToPlay, 0, 39, 39),
        menuItem(kControls, 0, 40, 40),
        menuItem(kCredits, 0, 41, 41),
        menuItem(kTextBack, 0, 7, 8),
    };
};

}  // namespace

core::GameState* createExtrasMenu(core::GameApp& app) {
    return new ExtrasMenuScreen(app);
}

}  // namespace menus
