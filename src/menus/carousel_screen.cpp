#include "menus/carousel_screen.h"

#include <algorithm>

#include "base/debug_log.h"
#include "content/canvas2d.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/loading_states.h"
#include "core/ui_helpers.h"
#include "menus/menu_frames.h"
#include "menus/placeholder_screen.h"
#include "menus/screen_flow.h"

namespace menus {
namespace {

constexpr int32_t kHeaderBank = 43;  // frame 0 the header picture, frame 1 a second one
constexpr TextId kTestDrive = 385;
constexpr int32_t kNewRace = 0;  // the loading state's kind for a full race load

// Items that leave the screen, or open another, once the delay has run out.
bool leavesScreen(TextId id) {
    return id == kTextBack || id == kTextStart || id == 153 || id == 154 || id == kTestDrive;
}

}  // namespace

void CarouselScreen::update() {
    if (phase == kPhaseFirst) {
        phase = kPhaseRunning;
    } else if (phase == kPhaseRunning) {
        menuUpdateStep();
    } else if (choiceReady() && (chosenId == kTextStart || chosenId == kTestDrive)) {
        startRace();
    }
    // kept: any other choice leaves the screen waiting in phase 2
}

void CarouselScreen::startRace() {
    core::GameApp& owner = app;
    auto* loading = new core::LoadingState(owner, kNewRace);
    if (loading == nullptr) {
        base::debugLog("CarouselScreen: no memory for the race load; the screen stays\n");
        cancelChoice();
        return;
    }
    if (chosenId == kTestDrive) {
        owner.raceSetup.testDrive = true;
    }
    owner.states.clearStates();  // deletes this screen
    owner.states.pushState(loading);
}

void CarouselScreen::stepPage(int32_t step) {
    if (count > 0) {
        current = ((current + step) % count + count) % count;
    }
}

void CarouselScreen::onCommand(int32_t region, int32_t flags) {
    const std::optional<TextId> command = commandId(region, flags);
    if (!command) {
        return;
    }
    const TextId id = *command;
    if (id == kTextPrevious || id == kTextNext) {
        steppedBack = id == kTextPrevious;
        stepPage(steppedBack ? -1 : 1);
        chosenId = -1;
        refreshPage(region, -1);
        return;
    }
    chosenId = id;
    if (!leavesScreen(id)) {
        return;  // the screen's own update acts on it
    }
    leaveDelay = kLeaveDelay;
    phase = kPhaseLeaving;
    if (id != kTextBack) {
        playMenuEffect(app, kEffectSelect);
    }
    if (id == kTextStart && !replaceScreen(app, createRaceSummaryScreen(app, true), "the race summary")) {
        cancelChoice();
    }
}

void CarouselScreen::drawBackground() {
    core::Display& d = core::display();
    app.spriteSet.canvas.colour = 0xFF000000;
    app.spriteSet.canvas.colour565 = 0;
    std::fill(d.backBuffer.begin(), d.backBuffer.end(), uint16_t{0});
    int32_t w = 0;
    int32_t titleHeight = 0;
    core::bankFrameSize(menuBank(), kTitleBar, w, titleHeight);
    drawTitle();
    drawLastItem();
    const content::SpriteBank* header = bank(kHeaderBank);
    if (header != nullptr) {
        int32_t headerHeight = 0;
        core::bankFrameSize(header, 0, w, headerHeight);
        content::drawBankFrame(*header, 0, contentWidth / 2, titleHeight, 0);
        const int32_t below = titleHeight + headerHeight;
        int32_t secondW = 0;
        int32_t secondH = 0;
        core::bankFrameSize(header, 1, secondW, secondH);
        if (secondW > 0) {
            int32_t tabHeight = 0;
            if (core::isPortrait(app)) {
                core::bankFrameSize(menuBank(), kTabPortrait, w, tabHeight);
            }
            content::drawBankFrame(*header, 1, contentWidth / 2, below + (d.gameHeight - tabHeight - below) / 2 + 32,
                                   0);
        }
    }
    drawTabBar();
}

void CarouselScreen::fillColorBand(int32_t y, uint32_t argb) {
    content::Canvas2D& canvas = app.spriteSet.canvas;
    canvas.colour = argb;
    canvas.colour565 = static_cast<uint16_t>(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x7E0) | ((argb >> 3) & 0x1F));
    int32_t w = 0;
    int32_t h = 0;
    core::bankFrameSize(bank(kHeaderBank), 0, w, h);
    content::blendRect2D(canvas, 0, y, contentWidth, h);
}

void CarouselScreen::drawArrows(int32_t x, int32_t y) {
    placeArrow(1, kPreviousArrow, x + 25, y + 125, 20);
    placeArrow(2, kNextArrow, contentWidth - x - 25, y + 125, 20);
}

void CarouselScreen::placeArrow(int32_t index, int32_t frame, int32_t x, int32_t y, int32_t grow) {
    const content::SpriteBank* arrows = menuBank();
    if (arrows == nullptr || index >= itemCount) {
        return;
    }
    const int32_t region = itemTable[index].region;
    int32_t rect[4];
    content::getBankFrameRect(*arrows, rect, frame, x, y);
    setZoneRect(region, rect[0] - grow, rect[1] - grow, rect[2] - rect[0] + 2 * grow, rect[3] - rect[1] + 2 * grow);
    const core::TouchZone* zone = findZone(region);
    content::drawBankFrame(*arrows, zone != nullptr && zone->pressed ? frame + 1 : frame, x, y, 0);
}

}  // namespace menus
