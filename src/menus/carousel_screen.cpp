/*
 * Turns the commands of a paging screen into page steps or a delayed leave, and supplies the
 * drawing pieces such screens share. A command runs from onCommand to onItemCommand: an arrow
 * wraps the page index and then calls refreshPage, any other item goes to chooseItem. Vertical
 * positions are derived from the measured heights of the title bar and header picture, not from
 * constants. Drawing also maintains the touch regions: placing an arrow or the start item sets
 * where, or whether, it can be touched.
 */
#include "menus/carousel_screen.h"

#include <algorithm>

#include "content/bank_text.h"
#include "content/canvas2d.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/ui_helpers.h"
#include "menus/menu_frames.h"
#include "menus/race_setup_screens.h"
#include "menus/screen_flow.h"

namespace menus {
namespace {

constexpr int32_t kHeaderBank = 43;  // frame 0 the header picture, frame 1 a second one
constexpr TextId kTestDrive = 385;
constexpr int32_t kNameFont = 24;
constexpr uint32_t kFigureLabelTint = 0xFFFFFFFF;
constexpr uint32_t kFigureValueTint = 0xFF78ECFE;

// Items that leave the screen, or open another, once the delay has run out.
bool leavesScreen(TextId id) {
    return id == kTextBack || id == kTextStart || id == 153 || id == 154 || id == kTestDrive;
}

}  // namespace

// An empty list leaves the page alone, which also keeps the modulo away from a zero divisor.
void CarouselScreen::stepPage(int32_t step) {
    if (count > 0) {
        // A C++ remainder keeps the sign of its dividend, so count is added before the second
        // modulo. With count 3, current 0 and step -1, -1 % 3 is -1, and (-1 + 3) % 3 gives page
        // 2.
        current = ((current + step) % count + count) % count;
    }
}

void CarouselScreen::onCommand(int32_t region, int32_t flags) {
    if (const std::optional<TextId> command = commandId(region, flags)) {
        onItemCommand(region, *command);
    }
}

void CarouselScreen::onItemCommand(int32_t region, TextId id) {
    if (id == kTextPrevious || id == kTextNext) {
        // The direction and the new page are stored and the old choice is cleared before
        // refreshPage, so an override already sees the finished step.
        steppedBack = id == kTextPrevious;
        stepPage(steppedBack ? -1 : 1);
        chosenId = -1;
        refreshPage(region, -1);
        return;
    }
    chooseItem(id);
}

void CarouselScreen::chooseItem(TextId id) {
    chosenId = id;
    if (!leavesScreen(id)) {
        return;  // the screen's own update acts on it
    }
    leaveDelay = kLeaveDelay;
    phase = kPhaseLeaving;
    if (id != kTextBack) {
        playMenuEffect(app, kEffectSelect);
    }
    // Must stay the last step: once the replacement succeeds this object is deleted, so no member
    // may be touched afterwards. On failure the screen lives on, and the leave begun above is
    // called off.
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
    const int32_t titleHeight = titleBarHeight();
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
            // Stays 0 in landscape, so the second picture is centred in the space down to the
            // screen's bottom; portrait takes the tab height off first. With gameHeight 480, tabs
            // 50 high and below at 130, y is 130 + 300 / 2 + 32 = 312.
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
    int32_t w = 0;
    int32_t h = 0;
    core::bankFrameSize(bank(kHeaderBank), 0, w, h);
    blendBox(argb, 0, y, contentWidth, h);
}

void CarouselScreen::blendBox(uint32_t argb, int32_t x, int32_t y, int32_t w, int32_t h) {
    content::Canvas2D& canvas = app.spriteSet.canvas;
    canvas.colour = argb;
    // The canvas holds its colour in two forms that have to agree. This packs the top 5, 6 and 5
    // bits of red, green and blue and drops alpha: 0xFF78ECFE becomes 0x7F7F.
    canvas.colour565 = static_cast<uint16_t>(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x7E0) | ((argb >> 3) & 0x1F));
    content::blendRect2D(canvas, x, y, w, h);
}

int32_t CarouselScreen::titleBarHeight() const {
    int32_t w = 0;
    int32_t h = 0;
    core::bankFrameSize(menuBank(), kTitleBar, w, h);
    return h;
}

void CarouselScreen::drawNamePlate(const char* name, int32_t y) {
    if (const content::SpriteBank* plate = menuBank()) {
        content::drawBankFrame(*plate, kNamePlate, contentWidth / 2, y, 0);
    }
    if (content::SpriteBank* font = bank(kNameFont)) {
        font->colour = kFigureLabelTint;
        content::drawText(*font, name, contentWidth / 2, y, content::kAnchorCentreX | content::kAnchorCentreY, 0);
    }
}

void CarouselScreen::drawLocked(uint32_t band, int32_t lockY) {
    fillColorBand(titleBarHeight(), band);
    if (const content::SpriteBank* lock = menuBank()) {
        content::drawBankFrame(*lock, kLock, contentWidth / 2, lockY, 0);
    }
}

void CarouselScreen::showStartItem(bool available) {
    // Reads the first item unchecked, so the item table must be filled by now. The region is
    // hidden on each call and comes back only for an available page, so a page step cannot leave
    // it touchable.
    const int32_t start = itemTable[0].region;
    hideZone(start);
    if (available) {
        showZone(start);
        drawItem(0, 0);
    }
}

void CarouselScreen::drawFigure(content::SpriteBank& font, const char* label, const char* value, int32_t line,
                                int32_t step) {
    const bool portrait = core::isPortrait(app);
    const int32_t y = titleBarHeight() + (portrait ? 240 : 165) + line * step;
    font.colour = kFigureLabelTint;
    content::drawText(font, label, portrait ? 20 : 5, y, 0, 0);
    font.colour = kFigureValueTint;
    content::drawText(font, value, portrait ? core::display().gameWidth / 2 + 20 : 140, y, 0, 0);
    // The bank keeps its tint between calls, so it goes back to white for the next text drawn with
    // this font.
    font.colour = kFigureLabelTint;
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
    // The zone takes a corner and a size, so growing moves the corner out by grow and adds twice
    // that to the size: a picture from 30 to 70 with grow 20 gives x 10 and width 80.
    setZoneRect(region, rect[0] - grow, rect[1] - grow, rect[2] - rect[0] + 2 * grow, rect[3] - rect[1] + 2 * grow);
    const core::TouchZone* zone = findZone(region);
    // The lit picture has to be the frame right after the plain one in the bank.
    content::drawBankFrame(*arrows, zone != nullptr && zone->pressed ? frame + 1 : frame, x, y, 0);
}

}  // namespace menus
