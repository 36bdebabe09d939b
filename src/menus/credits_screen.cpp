#include "menus/credits_screen.h"

#include <algorithm>
#include <array>

#include "base/text_format.h"
#include "content/bank_text.h"
#include "content/canvas2d.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/input.h"
#include "core/ui_helpers.h"
#include "menus/menu_screen.h"

namespace menus {
namespace {

constexpr int32_t kCreditsFont = 24;
constexpr TextId kCreditsTitle = 142;
constexpr TextId kFirstLine = 530;
constexpr TextId kVersionLine = 531;  // a format with one text: the version
constexpr TextId kSpacedLine = 534;   // the gap after it is set by its own line count
constexpr TextId kLastLine = 538;
constexpr int32_t kStartBelowTop = 25;  // the credits start this far above the bottom
constexpr int32_t kClipTop = 35;        // the texts pass under the title bar
constexpr int32_t kClipCut = 40;        // the clip window is this much shorter than the screen

}  // namespace

CreditsScreen::CreditsScreen(core::GameApp& owner)
    : MenuScreen(owner), scrollY(core::display().gameHeight - kStartBelowTop), itemList{menuItem(kTextBack, 0, 7, 8)} {}

void CreditsScreen::defineItems() {
    defineTables({}, itemList);
    titleTextId = kCreditsTitle;
    headerRegions = 1;
    currentTab = 3;
}

void CreditsScreen::updateLeaving() {
    if (leaveDelayOver()) {
        app.states.popState();  // deletes this screen
    }
}

void CreditsScreen::update() {
    const bool running = phase == kPhaseRunning;
    MenuScreen::update();
    if (running) {
        // One pixel up per update, and each pen movement once.
        scrollY += dragPending - 1;
        dragPending = 0;
    }
}

void CreditsScreen::penMove() {
    MenuScreen::penMove();
    if (penOverList()) {
        dragPending += core::stylus().pointer.dy;
    }
}

void CreditsScreen::draw() {
    MenuScreen::draw();
    content::SpriteBank* font = bank(kCreditsFont);
    if (font == nullptr) {
        return;
    }
    content::Canvas2D& canvas = app.spriteSet.canvas;
    const int32_t width = core::display().gameWidth;
    const int32_t height = core::display().gameHeight;
    content::setClipRect2D(canvas, 0, kClipTop, std::min(width, canvas.width),
                           std::min(height - kClipCut, canvas.height));
    char version[16];
    base::formatText(version, sizeof version, "%d.%d.%d\n", {1, 0, 1});
    std::array<char, kTextBufferSize> line{};
    const int32_t lineHeight = font->moduleCount > 0 ? font->moduleHeight[0] : 0;
    int32_t y = scrollY;
    for (TextId id = kFirstLine; id <= kLastLine; ++id) {
        const char* text = core::getText(id);
        if (id == kVersionLine) {
            base::formatText(line.data(), line.size(), text, {version});
            text = line.data();
        }
        const int32_t lines = core::drawWrapped(*font, text, width - 20, contentWidth / 2, y, content::kAnchorCentreX);
        y += (lineHeight + 2 * font->lineSpacing) * lines;
        if (id == kSpacedLine) {
            y -= (lines - 5) * font->lineSpacing;
        }
    }
    if (y < headerOffset + 55) {
        scrollY = height - kStartBelowTop;  // the last text has passed the top: again from the bottom
    }
    content::setClipRect2D(canvas, 0, 0, std::min(width, canvas.width), std::min(height, canvas.height));
}

core::GameState* createCreditsScreen(core::GameApp& app) {
    return new CreditsScreen(app);
}

}  // namespace menus
