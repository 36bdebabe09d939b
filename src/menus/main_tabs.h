#pragma once
// The main tab bar (single race, career, connection, options) that the
// main menu, the extras and the options family show, and where its tabs
// lead.

#include <array>
#include <span>

#include "menus/menu_screen.h"

namespace menus {

// Byte 1 of the frames is not used: tabs are lit with the tab-bar frames.
constexpr std::array<MenuItem, 4> kMainTabs = {
    menuItem(249, 0, 19, 25),  // single race
    menuItem(254, 0, 20, 26),  // career
    menuItem(137, 0, 23, 29),  // connection
    menuItem(138, 0, 22, 28),  // options
};

bool isMainTabBar(std::span<const MenuItem> tabs);

// Opens the screen of a main tab over the top screen or in its place;
// false for another text, or when the screen cannot be opened.
bool openMainTab(core::GameApp& app, TextId tab, bool replace);

// A tab chosen on a screen that shows the main tab bar: nothing for the
// screen's own tab; else the click and the tab's screen, over the screen
// or in its place (which deletes the screen: the caller returns at once).
void chooseMainTab(MenuScreen& screen, int32_t tab, bool replace);

}  // namespace menus
