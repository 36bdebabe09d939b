/*
 * Offers the main tabs and two corner buttons, one opening the extras on top of this screen, the
 * other asking whether to quit. Each choice is acted on in the first updateLeaving call, and one
 * that cannot be carried out is cancelled so the menu stays usable.
 */
#include "menus/main_menu.h"

#include <array>

#include "core/game_app.h"
#include "menus/extras_menu.h"
#include "menus/main_tabs.h"
#include "menus/menu_screen.h"
#include "menus/screen_flow.h"

namespace menus {
namespace {

constexpr TextId kExtras = 139;
constexpr TextId kQuit = 144;
constexpr TextId kQuitQuestion = 430;

class MainMenuScreen final : public MenuScreen {
public:
    using MenuScreen::MenuScreen;

protected:
    // kept: the main menu acts at once, without the leave delay's blink
    void updateLeaving() override {
        if (chosenId == kExtras) {
            if (!pushScreen(app, createExtrasMenu(app), "the extras")) {
                cancelChoice();
            }
        } else if (chosenId == kQuit) {
            // The question gets the address of quitAnswer, a member, so the place for the answer
            // outlasts this call.
            if (!openQuestion(kQuitQuestion, &quitAnswer)) {
                cancelChoice();
            }
        } else {
            phase = kPhaseRunning;
        }
    }

    void defineItems() override {
        defineTables(tabList, itemList);
        // Without a title text, MenuScreen::draw skips the title bar and updates the tutorial hint
        // instead.
        titleTextId = core::kNoText;
        currentTab = -1;
        headerRegions = 0;
        extraRegions = 2;
    }

private:
    std::array<MenuItem, 4> tabList = kMainTabs;
    std::array<MenuItem, 2> itemList = {
        menuItem(kExtras, kItemCornerRight | kItemNoLabel, 12, 13),
        menuItem(kQuit, kItemCornerLeft | kItemNoLabel, 70, 71),
    };
};

}  // namespace

core::GameState* createMainMenu(core::GameApp& app) {
    return new MainMenuScreen(app);
}

}  // namespace menus
