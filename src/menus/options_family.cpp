#include "menus/options_family.h"

#include "core/game_app.h"
#include "core/save_file.h"
#include "menus/main_tabs.h"

namespace menus {

OptionsFamilyScreen::~OptionsFamilyScreen() {
    core::saveGame(app, true);
}

void OptionsFamilyScreen::onTabCommand(int32_t tab, int32_t) {
    if (tab == currentTab || tab < 0 || tab >= tabCount) {
        return;
    }
    core::GameApp& owner = app;
    const TextId text = tabTable[tab].textId;
    playMenuEffect(owner, kEffectClick);
    // This screen is among those taken off: nothing of it is touched below.
    while (owner.states.size() > 2) {
        owner.states.popState();
    }
    openMainTab(owner, text, true);
}

}  // namespace menus
