#include "menus/race_setup_screen.h"

#include "base/debug_log.h"
#include "core/game_app.h"
#include "core/loading_states.h"
#include "menus/race_setup_screens.h"
#include "menus/screen_flow.h"

namespace menus {
namespace {

constexpr TextId kTestDrive = 385;
constexpr int32_t kNewRace = 0;            // the loading state's kind for a full race load
constexpr int32_t kStartAtOnceDelay = 72;  // updates the summary shows the set-up before it starts

}  // namespace

void RaceSetupScreen::update() {
    if (phase == kPhaseFirst) {
        phase = kPhaseRunning;
        if (startAtOnce && itemCount > 0) {
            phase = kPhaseLeaving;
            leaveDelay = kStartAtOnceDelay;
            chosenId = kTextStart;
            focus = itemTable[0].region;  // the start item blinks meanwhile
        }
    } else if (phase == kPhaseRunning) {
        menuUpdateStep();
    } else if (choiceReady() && (chosenId == kTextStart || chosenId == kTestDrive)) {
        startRace();
    }
    // kept: any other choice leaves the screen waiting in phase 2
}

void RaceSetupScreen::startRace() {
    core::GameApp& owner = app;
    auto* loading = new core::LoadingState(owner, kNewRace);
    if (loading == nullptr) {
        base::debugLog("RaceSetupScreen: no memory for the race load; the screen stays\n");
        cancelChoice();
        return;
    }
    if (chosenId == kTestDrive) {
        owner.raceSetup.testDrive = true;
    }
    owner.states.clearStates();  // deletes this screen
    owner.states.pushState(loading);
}

void RaceSetupScreen::onTabCommand(int32_t tab, int32_t) {
    if (tab == currentTab || tab < 0 || tab >= tabCount) {
        return;
    }
    chosenId = -1;
    playMenuEffect(app, kEffectClick);
    core::GameApp& owner = app;
    core::GameState* screen = nullptr;
    switch (tabTable[tab].textId) {
        case 248:
            screen = createRaceSummaryScreen(owner, false);
            break;
        case 251:
            screen = createCarSelectScreen(owner);
            break;
        case 252:
            screen = createTrackSelectScreen(owner);
            break;
        case 253:
            screen = createRaceSettingsScreen(owner);
            break;
        default:
            return;
    }
    replaceScreen(owner, screen, "a race set-up screen");  // this screen is gone when it succeeds
}

}  // namespace menus
