/*
 * Runs a menu from entry to choice and leaves the items and their actions to the derived screen.
 * Entering builds one entry and one touch zone per region and lays them out; a pen release finds
 * the zone under it and queues its region as an event. A command turns a region into chosenId and
 * starts the leave delay, during which each update goes to updateLeaving. The phase decides which
 * of these paths is open. Popping or clearing the state stack deletes the screen, after which no
 * member may be touched.
 */
#include "menus/menu_screen.h"

#include <algorithm>

#include "audio/sound_effects.h"
#include "base/debug_log.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/input.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "core/tutorial_hints.h"
#include "menus/main_tabs.h"
#include "menus/placeholder_screen.h"
#include "menus/screen_flow.h"

namespace menus {
namespace {

constexpr int32_t kFontBank = 22;
constexpr int32_t kMenuBank = 21;
constexpr TextId kTutorialQuestion = 434;
constexpr int32_t kMainMenuHintsLast = 5;

}  // namespace

BackgroundScroll& backgroundScroll() {
    static BackgroundScroll scroll;
    return scroll;
}

void playMenuEffect(core::GameApp& app, int32_t effect) {
    app.audio.soundEffects.playEffect(effect, false);
}

MenuScreen::MenuScreen(core::GameApp& owner) : MenuState(owner) {
    menuFlags = kVerticalList;
}

content::SpriteBank* MenuScreen::bank(int32_t index) const {
    return content::loadedBank(app.spriteSet, index);
}

content::SpriteBank* MenuScreen::fontBank() const {
    return bank(kFontBank);
}

content::SpriteBank* MenuScreen::menuBank() const {
    return bank(kMenuBank);
}

// Regions run on from the tabs into the items: 4 tabs and 3 items get 0 to 3 and 4 to 6. Only
// pointers to the tables are kept, so the arrays must live as long as the screen uses them.
void MenuScreen::defineTables(std::span<MenuItem> tabs, std::span<MenuItem> items) {
    int32_t region = 0;
    for (MenuItem& entry : tabs) {
        entry.region = region++;
    }
    for (MenuItem& entry : items) {
        entry.region = region++;
    }
    tabTable = tabs.data();
    tabCount = static_cast<int32_t>(tabs.size());
    itemTable = items.data();
    itemCount = static_cast<int32_t>(items.size());
}

int32_t MenuScreen::enter() {
    animatedBackground = true;
    firstRowY = -1;
    app.hints.hintPhase = core::kHintNone;
    promptAnswer = 0;
    defineItems();
    if (tabCount == 0 || app.menuOverRace) {
        animatedBackground = false;
    }
    chosenId = -1;
    const int32_t count = tabCount + itemCount + headerRegions + extraRegions;
    reserveTouchZones(0);
    if (count > 0) {
        if (!reserveTouchZones(count) || !makeEntries(count)) {
            base::debugLog("MenuScreen::enter: no memory for %d entries\n", count);
            return kEnterNoMemory;
        }
        // The entries stand in region order, so a region indexes them directly. disableItem and
        // enableItem change this copy and leave the tables as they are.
        std::copy(tabTable, tabTable + tabCount, entries);
        std::copy(itemTable, itemTable + itemCount, entries + tabCount);
        for (int32_t region = 0; region < count; ++region) {
            addTouchZone(region);
        }
    }
    resume();
    // resume resets neither the delay nor the two answers, so an answer written by a question box
    // is still there for update after a resume.
    leaveDelay = 0;
    quitAnswer = 0;
    return 0;
}

void MenuScreen::update() {
    if (phase == kPhaseFirst) {
        phase = kPhaseRunning;
        return;
    }
    if (phase != kPhaseRunning) {
        updateLeaving();
        return;
    }
    if (quitAnswer == core::kMessageLeft) {
        quitGame();  // deletes this screen
        return;
    }
    // Taken before the step and compared after it, so that the questions below are pushed only
    // while this screen is still the top state.
    const uint64_t token = app.states.topToken();
    menuUpdateStep();
    if (app.states.topToken() != token) {
        return;  // a command opened another screen, or replaced this one
    }
    runFirstRunQuestions();
}

// clearStates has to come last because it deletes this screen; the calls go through a local
// reference to the app, not the member.
void MenuScreen::quitGame() {
    core::GameApp& owner = app;
    audio::stopMusic(owner.audio);
    owner.audio.soundEffects.stopAllEffects();
    owner.running = false;
    owner.states.clearStates();
}

// An answer is used once and reset. Both answers set the asked flag before it is tested, so the
// question does not open again in the same update, and the career hub waits until the question has
// been answered.
void MenuScreen::runFirstRunQuestions() {
    core::GameSettings& settings = core::getSettings();
    if (promptAnswer == core::kMessageLeft) {
        core::startTutorialHints(app, 0, kMainMenuHintsLast);
        settings.promptFlags[core::kTutorialFlags] = 1;
        settings.promptFlags[core::kTutorialAsked] = 1;
        promptAnswer = 0;
    }
    if (promptAnswer == core::kMessageRight) {
        std::fill_n(settings.promptFlags.begin() + core::kTutorialFlags, core::kTutorialFlagCount, uint8_t{1});
        core::saveGame(app, true);
        settings.promptFlags[core::kTutorialAsked] = 1;
        promptAnswer = 0;
    }
    if (settings.promptFlags[core::kTutorialAsked] == 0) {
        openQuestion(kTutorialQuestion, &promptAnswer);
    } else if (app.returnToCareer == 1) {
        app.returnToCareer = -1;
        pushScreen(app, createCareerHubScreen(app), "the career hub");
    }
}

// The box is given the address of the answer, which must therefore outlive the box, as a member of
// this screen does.
bool MenuScreen::openQuestion(TextId text, int32_t* answer) {
    auto* box = new core::MessageBoxState(app);
    if (box != nullptr) {
        box->openMessageBox(core::kMessageYesNo, core::getText(text), answer);
    }
    return pushScreen(app, box, "a question box");
}

// With a delay of 12 the first twelve calls return false and the thirteenth true; it then stays
// true until the delay is set again.
bool MenuScreen::leaveDelayOver() {
    if (leaveDelay > 0) {
        --leaveDelay;
        return false;
    }
    return true;
}

// False means either still waiting or already popped and deleted, and the caller cannot tell
// which, so it must return at once without touching a member.
bool MenuScreen::choiceReady() {
    if (!leaveDelayOver()) {
        return false;
    }
    if (chosenId != kTextBack) {
        return true;
    }
    playMenuEffect(app, kEffectBack);
    app.states.popState();  // deletes this screen
    return false;
}

void MenuScreen::cancelChoice() {
    phase = kPhaseRunning;
    chosenId = -1;
    leaveDelay = 0;
}

std::optional<TextId> MenuScreen::commandId(int32_t region, int32_t flags) {
    // bounded: a negative region names no tab, item or widget
    if (phase != kPhaseRunning || region < 0) {
        return std::nullopt;
    }
    if (region < tabCount) {
        onTabCommand(region, flags);  // kept: a tab acts at once, without the leave delay's blink
        return std::nullopt;
    }
    const int32_t k = region - tabCount;
    // Extra regions pass their own index: the sliders know theirs by it.
    return k < itemCount ? itemTable[k].textId : k;
}

void MenuScreen::onCommand(int32_t region, int32_t flags) {
    if (const std::optional<TextId> id = commandId(region, flags)) {
        chosenId = *id;
        leaveDelay = kLeaveDelay;
        phase = kPhaseLeaving;
    }
}

void MenuScreen::onTabCommand(int32_t tab, int32_t) {
    chooseMainTab(*this, tab, false);
}

bool MenuScreen::penOverList() const {
    const core::PointerEvent& pen = core::stylus().pointer;
    return pen.x <= contentWidth && pen.y > headerOffset + kTitleBarHeight;
}

void MenuScreen::penMove() {
    GameState::penMove();
    const core::PointerEvent& pen = core::stylus().pointer;
    if (penOverList()) {
        // A negative range would put the lower bound of clamp above the upper one, so it counts as
        // 0. With range 100, offset -90 and dy -25 the result is -100.
        const int32_t range = std::max(scrollRange, 0);
        scrollOffset = std::clamp(scrollOffset + pen.dy, -range, 0);
    }
}

void MenuScreen::penUp() {
    for (core::TouchZone& zone : touchZones()) {
        zone.pressed = false;
        zone.released = false;
        zone.dragging = false;
        if (!dragged) {
            core::trackTouchPoints(zone);
        }
    }
    grabbedZone = nullptr;
    dragged = false;
    const core::PointerEvent& pen = core::stylus().pointer;
    // A disabled item is passed over: a region behind it takes the touch.
    for (const core::TouchZone& zone : touchZones()) {
        if (core::zoneContains(zone, pen.x, pen.y) && !isItemDisabled(zone.id)) {
            zoneReleased(zone.id);
            return;
        }
    }
}

void MenuScreen::zoneReleased(int32_t region) {
    if (busy || app.hints.hintPhase != core::kHintNone) {
        return;
    }
    if (region >= tabCount && region < tabCount + itemCount) {
        focus = region;
    }
    app.events.queueStateEvent(region, 0);
}

void MenuScreen::focusPrevious() {
    if (!busy) {
        onSelectionChanged(focus, focus);
    }
}

void MenuScreen::focusNext() {
    if (!busy) {
        onSelectionChanged(focus, focus);
    }
}

void MenuScreen::close() {
    // A disabled last item blocks closing. The flag is read from the table, so disableItem has no
    // effect on it.
    if (itemCount > 0 && (itemTable[itemCount - 1].flags & kItemDisabled) != 0) {
        return;
    }
    MenuState::close();
}

void MenuScreen::clearPressed() {
    focus = -1;
    for (core::TouchZone& zone : touchZones()) {
        zone.pressed = false;
        zone.released = false;
        zone.dragging = false;
    }
}

bool MenuScreen::isItemDisabled(int32_t region) const {
    if (entries == nullptr) {
        // Without entries every region counts as disabled, so penUp releases nothing; a region
        // outside the entries counts as enabled.
        return true;
    }
    if (region < 0 || region >= entryCount) {
        return false;
    }
    return (entries[region].flags & kItemDisabled) != 0;
}

void MenuScreen::disableItem(int32_t region) {
    if (entries != nullptr && region >= 0 && region < entryCount) {
        entries[region].flags |= kItemDisabled;
    }
}

void MenuScreen::enableItem(int32_t region) {
    if (entries != nullptr && region >= 0 && region < entryCount) {
        entries[region].flags &= ~kItemDisabled;
    }
}

bool MenuScreen::itemCentre(TextId textId, int32_t& x, int32_t& y) {
    const int32_t width = tabCount + itemCount;
    for (int32_t region = 0; region < std::min(width, entryCount); ++region) {
        const core::TouchZone* zone = findZone(region);
        if (entries[region].textId != textId || zone == nullptr || zone->x2 < zone->x1 || zone->y2 < zone->y1) {
            continue;
        }
        // x2 and y2 still belong to the zone, hence the + 1: x1 10 and x2 49 make a width of 40
        // and a centre of 30. A centre off the display is passed over and the search goes on, so x
        // and y may have changed even when false is returned.
        x = zone->x1 + (zone->x2 - zone->x1 + 1) / 2;
        y = zone->y1 + (zone->y2 - zone->y1 + 1) / 2;
        if (x >= 0 && y >= 0 && x < core::display().gameWidth && y < core::display().gameHeight) {
            return true;
        }
    }
    return false;
}

}  // namespace menus
