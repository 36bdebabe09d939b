#pragma once
// The options screens: they save the settings when they close, and their
// main tab bar unwinds the stack to the level of the options hub.

#include <cstdint>

#include "menus/menu_screen.h"

namespace menus {

class OptionsFamilyScreen : public MenuScreen {
public:
    using MenuScreen::MenuScreen;
    ~OptionsFamilyScreen() override;  // saves the settings

protected:
    // Pops every state above the two lowest (the main menu and the screen
    // over it), then puts the tab's screen in place of the top one.
    void onTabCommand(int32_t tab, int32_t flags) override;
};

}  // namespace menus
