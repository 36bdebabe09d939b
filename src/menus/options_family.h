#pragma once
// The options screens: the hub, its settings pages, the race options, the
// language list and the volumes. They save the settings when they close,
// and their main tab bar unwinds the stack to the level of the options
// hub. Items that leave the screen or open another wait out the leave
// delay; the others (toggles) act at once, in the next running update.

#include <array>
#include <cstdint>
#include <span>

#include "menus/main_tabs.h"
#include "menus/menu_screen.h"

namespace menus {

class OptionsFamilyScreen : public MenuScreen {
public:
    using MenuScreen::MenuScreen;
    ~OptionsFamilyScreen() override;  // saves the settings

    void update() override;
    void onCommand(int32_t region, int32_t flags) override;
    // The labels that show a setting: the camera view (309), the race
    // option (289), the automatic throttle (295) and the steering panels (290).
    const char* getItemText(TextId id) override;

protected:
    // Pops every state above the two lowest (the main menu and the screen
    // over it), then puts the tab's screen in place of the top one.
    void onTabCommand(int32_t tab, int32_t flags) override;
    // Whether a chosen item waits out the leave delay; every item of the
    // language list does.
    virtual bool waitsOutDelay(TextId) const { return true; }
    // Every update, before its phase's work: which items may be touched.
    virtual void beforePhases() {}
    // After the base running update, while the screen is still on top: an
    // item that acts at once; true when the item was one, whose choice and
    // focus are then dropped.
    virtual bool actAtOnce(TextId) { return false; }
    virtual void updateRunning();
    // Phase 2 once the delay has run out: back pops the screen with its
    // sound; any other choice goes back to taking commands.
    void updateLeaving() override;
    // The tables of a screen under the options' title, with the main tab
    // bar (none over a race when overRace is given).
    void defineOptionsItems(std::span<MenuItem> items, int32_t extras, std::span<MenuItem> overRace = {});
    // The region of the item labelled id; -1 when the screen has none.
    int32_t regionOf(TextId id) const;
    static void toggle(uint8_t& flag) { flag = flag != 0 ? 0 : 1; }
    // Phase 2 once the delay has run out: the screen pushed over this one,
    // with the click; false (and back to phase 1) when it cannot be opened.
    bool openOver(core::GameState* screen, const char* what);

private:
    std::array<MenuItem, 4> mainTabs = kMainTabs;
};

}  // namespace menus
