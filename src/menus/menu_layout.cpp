// The base layout of a menu screen: the tab bar, the special items at their
// own places and the other items as rows centred below the title.

#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/input.h"
#include "core/ui_helpers.h"
#include "menus/main_tabs.h"
#include "menus/menu_frames.h"
#include "menus/menu_screen.h"

namespace menus {
namespace {

constexpr int32_t kPortraitTabHeight = 32;

struct Rect {
    int32_t x, y, w, h;
};

// Items that stand apart from the rows and take no room among them.
bool outsideRows(TextId id) {
    return id == kTextBack || id == kTextResume || id == kTextStart || id == 32 || id == 33;
}

}  // namespace

void MenuScreen::frameSize(int32_t frame, int32_t& width, int32_t& height) const {
    core::bankFrameSize(menuBank(), frame, width, height);
}

// The order matters: contentWidth starts as the full width, layoutTabBar takes a landscape bar off
// it, and only then can layoutItems place things against it. Phase 0 makes commandId drop commands
// until an update has passed.
void MenuScreen::resume() {
    phase = kPhaseFirst;
    const int32_t width = core::display().gameWidth;
    const int32_t height = core::display().gameHeight;
    const bool portrait = core::isPortrait(app);
    contentWidth = width;
    contentHeight = height;
    if (!app.menuOverRace && tabCount > 0) {
        layoutTabBar(width, height, portrait);
    }
    layoutItems(width, height, portrait);
    layoutExtras();
    core::stylus().touchCount = 0;
    focus = -1;
    chosenId = -1;
    // Only the main tab bar loses its highlight here; a screen with other tabs keeps its
    // currentTab through a resume.
    if (isMainTabBar(tabs())) {
        currentTab = -1;
    }
}

void MenuScreen::layoutTabBar(int32_t width, int32_t height, bool portrait) {
    int32_t w = 0;
    int32_t h = 0;
    frameSize(portrait ? kTabPortrait : kTabLandscape, w, h);
    if (portrait) {
        contentHeight -= h;
    } else {
        contentWidth -= w;
    }
    // Portrait tabs run left to right and landscape tabs top to bottom, one frame apart: with w 64
    // and height 480, portrait tab 2 gets x 128 and y 448.
    for (int32_t i = 0; i < tabCount; ++i) {
        if (portrait) {
            setZoneRect(i, i * w, height - kPortraitTabHeight, w, kPortraitTabHeight);
        } else {
            setZoneRect(i, width - w, i * h, w, h);
        }
    }
}

void MenuScreen::layoutItems(int32_t width, int32_t height, bool portrait) {
    int32_t rowW = 0;
    int32_t rowH = 0;
    frameSize(kMiddleRow, rowW, rowH);
    const int32_t rowX = (contentWidth - rowW) / 2;
    int32_t total = 0;
    for (const MenuItem& item : items()) {
        // Summed before anything is placed, because the first row's place depends on the height of
        // the whole block. An id that should not shift the rows must be named in outsideRows as
        // well as get a branch below.
        total += outsideRows(item.textId) ? 0 : rowH + 2;
    }
    int32_t rowY = firstRowY;
    if (rowY == -1) {
        const int32_t below = portrait ? 62 : 30;  // a portrait tab bar takes 32 more
        // Centres the block between header and bottom margin, then moves it down by the title bar.
        // With height 480, headerOffset 0 and three rows 40 high in portrait, total is 126 and
        // rowY is 209 - 63 + 30 = 176.
        rowY = (height - headerOffset - below) / 2 - total / 2 + headerOffset + kTitleBarHeight;
    }
    const int32_t cw = contentWidth;
    const int32_t cornerY = height - (portrait ? 94 : 50);
    for (const MenuItem& item : items()) {
        int32_t w = 0;
        int32_t h = 0;
        // Fills w and h through the capture and returns half the width, so a branch has to call it
        // before it builds its Rect.
        auto sized = [&](int32_t frame) {
            frameSize(frame, w, h);
            return w / 2;
        };
        Rect place{};
        const TextId id = item.textId;
        if (id == kTextBack || id == kTextResume) {
            sized(id == kTextBack ? kBackButton : kResumeButton);
            place = {5, headerOffset + 3, w, h};
        } else if (id == kTextStart || id == 153 || id == 154) {
            const int32_t half = sized(portrait ? kStartPortrait : kStartLandscape);
            place = portrait ? Rect{cw / 2 - half, height / 2 + 130, w, h} : Rect{cw - 50 - half, height - 40, w, h};
        } else if (id == 385) {
            const int32_t half = sized(kSmallButton);
            // Stands to the right of 382 or 383 with a gap of 20. In landscape with cw 400 and w
            // 80 this one starts at 300, the other at 200, ending at 280.
            place = portrait ? Rect{cw / 2 + 10, 330, w, h} : Rect{cw - 2 * half - 20, 200, w, h};
        } else if (id == 382 || id == 383) {
            const int32_t half = sized(kSmallButton);
            place = portrait ? Rect{cw / 2 - 2 * half - 10, 330, w, h} : Rect{cw - w - 2 * half - 40, 200, w, h};
        } else if (id == 145) {
            const int32_t half = sized(kSmallButton);
            // kept: in portrait the item stands beyond the right edge, out of reach
            place = portrait ? Rect{1000 - half, 2 * (180 - h), w, h} : Rect{50 - half, 200, w, h};
        } else if (id == 259) {
            const int32_t half = sized(kFieldFrame);
            place = {cw / 2 - half, height - (portrait ? 75 : 31), w, h};
        } else if (id == 250) {
            const int32_t half = sized(kStartPortrait);
            place = {cw / 2 - half, height - 110, w, h};
        } else if ((item.flags & kItemCornerRight) != 0) {
            // The ids tested above win over the corner flags, and the corner flags win over 32 and
            // 33 below.
            sized(kCornerButton);
            place = {cw - 50, cornerY, w, h};
        } else if ((item.flags & kItemCornerLeft) != 0) {
            sized(kCornerButton);
            place = {10, cornerY, w, h};
        } else if (id == 32 || id == 33) {
            sized(kSmallButton);
            const bool pair = (item.flags & kItemBottomPair) != 0;
            const int32_t pairY = height - (portrait ? 91 : 35);
            if (id == 32) {
                place = pair ? Rect{45, pairY, w, h} : Rect{40, height / 2 + 40, w, h};
            } else {
                place = pair ? Rect{cw - 122, pairY, w, h} : Rect{width - 120, height / 2 + 40, w, h};
            }
        } else {
            // Only a true row moves rowY on, so an item placed elsewhere leaves no hole between
            // its neighbours.
            place = {rowX, rowY, rowW, rowH};
            rowY += rowH + 2;
        }
        setZoneRect(item.region, place.x, place.y, place.w, place.h);
    }
}

}  // namespace menus
