#pragma once
// RaceSetupScreen: a screen of the single-race set-up. Its update waits out
// a chosen start (or test drive) and then loads the race, or goes back with
// the back item; a summary opened by a start item starts by itself, its
// start item blinking for 72 updates first. Its tabs are the set-up's own:
// summary, car, track and settings, each put in place of the screen. The
// carousel screens stand on it.

#include <array>
#include <cstdint>

#include "menus/menu_screen.h"

namespace menus {

// The set-up's tab bar, the same in the tables of its four screens.
constexpr std::array<MenuItem, 4> kRaceSetupTabs = {
    menuItem(248, 0, 19, 19),  // summary
    menuItem(251, 0, 20, 20),  // car
    menuItem(252, 0, 24, 24),  // track
    menuItem(253, 0, 22, 22),  // settings
};

// The items of the track and race-settings screens: start, the arrows
// (drawn by the carousel, not as items) and back.
constexpr std::array<MenuItem, 4> kSetupCarouselItems = {
    menuItem(kTextStart, 0, 1, 2),
    menuItem(kTextPrevious, 0, 1, 1),
    menuItem(kTextNext, 0, 1, 1),
    menuItem(kTextBack, 0, 7, 8),
};

class RaceSetupScreen : public MenuScreen {
public:
    using MenuScreen::MenuScreen;

    void update() override;

    bool startAtOnce = false;  // a summary opened by a start item: it starts the race by itself

protected:
    // The set-up's tabs: nothing for the screen's own; else the click and the
    // tab's screen in place of this one (which is then gone: the caller
    // returns at once). A tab of another text does nothing more.
    void onTabCommand(int32_t tab, int32_t flags) override;

private:
    void startRace();
};

}  // namespace menus
