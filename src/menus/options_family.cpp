/*
 * Turns a tap on an options screen into a choice and carries it out in one of two ways. onCommand
 * records the choice; an item that waits moves the screen to the leaving phase, where
 * updateLeaving handles it, while the others stay in the running phase for updateRunning to pass
 * to actAtOnce. Derived screens supply the item tables and the hooks, and share the labels, the
 * tab bar handling and the save on destruction.
 */
#include "menus/options_family.h"

#include "base/text_format.h"
#include "core/game_app.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "menus/main_tabs.h"
#include "menus/screen_flow.h"

namespace menus {
namespace {

constexpr TextId kCameraView = 309;
constexpr TextId kFirstViewName = 319;  // + the view 4..8: texts 323 to 327
constexpr TextId kRaceOption = 289;
constexpr TextId kOptionOff = 41;
constexpr TextId kOptionOn = 42;
constexpr TextId kAutoThrottle = 295;
constexpr TextId kSteeringPanels = 290;
constexpr TextId kOptionsTitle = 138;
// kept: the base layout lights no tab of the main bar, so no tab is lit here
constexpr int32_t kOptionsTab = 3;

}  // namespace

// The save hangs on destruction rather than on a command, so closing by the back item and closing
// by a tab both reach it.
OptionsFamilyScreen::~OptionsFamilyScreen() {
    core::saveGame(app, true);
}

// beforePhases comes first so that the greyed items are settled before the base update runs.
// Outside the running phase nothing is passed to actAtOnce; if the base update enters that phase
// here, at-once items wait for the next call.
void OptionsFamilyScreen::update() {
    beforePhases();
    if (phase != kPhaseRunning) {
        MenuScreen::update();
        return;
    }
    const uint64_t token = app.states.topToken();
    MenuScreen::update();
    if (app.states.topToken() == token) {
        updateRunning();  // not after the base update took the screen off or covered it
    }
}

// The choice must be dropped once it has acted, or a toggle would flip again on the next update. A
// refused choice is left in place.
void OptionsFamilyScreen::updateRunning() {
    if (chosenId >= 0 && actAtOnce(chosenId)) {
        chosenId = -1;
        focus = -1;
    }
}

void OptionsFamilyScreen::onCommand(int32_t region, int32_t flags) {
    if (const std::optional<TextId> id = commandId(region, flags)) {
        chosenId = *id;
        leaveDelay = kLeaveDelay;
        if (waitsOutDelay(*id)) {
            phase = kPhaseLeaving;
        }
    }
}

const char* OptionsFamilyScreen::getItemText(TextId id) {
    const core::GameSettings& settings = core::getSettings();
    switch (id) {
        case kCameraView:
            return MenuScreen::getItemText(kFirstViewName + settings.cameraView);
        case kRaceOption:
            // Only a stored 1 reads as on here, while the two settings below count any nonzero
            // value. The text lives in the member textBuffer, so formatting this label again
            // overwrites it.
            base::formatText(
                textBuffer.data(), textBuffer.size(), "%s %s",
                {core::getText(kRaceOption), core::getText(settings.raceOptionFlag == 1 ? kOptionOn : kOptionOff)});
            return textBuffer.data();
        case kAutoThrottle:
            return formatOnOffLabel(kAutoThrottle, settings.autoThrottle != 0);
        case kSteeringPanels:
            return formatOnOffLabel(kSteeringPanels, settings.drawTouchButtons != 0);
        default:
            return MenuScreen::getItemText(id);
    }
}

void OptionsFamilyScreen::updateLeaving() {
    if (choiceReady()) {
        phase = kPhaseRunning;
    }
}

void OptionsFamilyScreen::defineOptionsItems(std::span<MenuItem> items, int32_t extras, std::span<MenuItem> overRace) {
    // Both conditions are needed: a screen that passes no race list keeps its tabs and usual items
    // even over a race.
    if (app.menuOverRace && !overRace.empty()) {
        defineTables({}, overRace);
    } else {
        defineTables(mainTabs, items);
    }
    titleTextId = kOptionsTitle;
    headerRegions = 1;
    extraRegions = extras;
    currentTab = kOptionsTab;
}

// Searches the table now in force, so the same id can have a region in one list and give -1 in
// another.
int32_t OptionsFamilyScreen::regionOf(TextId id) const {
    for (const MenuItem& item : items()) {
        if (item.textId == id) {
            return item.region;
        }
    }
    return -1;
}

bool OptionsFamilyScreen::openOver(core::GameState* screen, const char* what) {
    playMenuEffect(app, kEffectClick);
    if (!pushScreen(app, screen, what)) {
        cancelChoice();
        return false;
    }
    return true;
}

// With the main menu, the hub and the volumes stacked, size is 3: one pop leaves 2, and
// openMainTab then deals with the top one. The text id is read before the loop because the tab
// table belongs to this screen.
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
