// The drawing of a menu screen: the background strip, the title bar, the
// tab bar and the item buttons with their labels.

#include <cstring>

#include "content/bank_text.h"
#include "content/canvas2d.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/tutorial_hints.h"
#include "core/ui_helpers.h"
#include "menus/menu_frames.h"
#include "menus/menu_screen.h"

namespace menus {
namespace {

constexpr int32_t kBackgroundBank = 4;  // frames 0 and 1: the strips
constexpr int32_t kMenuBank = 21;
constexpr int32_t kWrappedFont = 24;
constexpr int32_t kTitleFont = 25;
constexpr int32_t kFieldFont = 14;
constexpr TextId kLevelTitle = 413;

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kSelectedRow = 0xFFBBBBBB;
constexpr uint32_t kDisabledRow = 0xFF555555;
constexpr uint32_t kBlackLabel = 0xFF000000;
constexpr int32_t kCentred = content::kAnchorCentreX | content::kAnchorCentreY;
constexpr int32_t kCentredBottom = content::kAnchorCentreX | content::kAnchorBottom;
constexpr int32_t kStripLead = 384;     // the strip runs out this far past the content's left edge
constexpr int32_t kStripRestart = -15;  // where a new strip starts
constexpr uint32_t kLevelShift = 16;    // blend level 0..31 in bits 16 to 20 of the draw flags

// The bank an item's picture comes from.
int32_t pictureBankOf(int32_t flags) {
    // The flags are tested in a fixed order: with several set, bank 0 wins over 20, and 20 over
    // 18. With none, the picture comes from the menu bank.
    if ((flags & kItemFromBank0) != 0) {
        return 0;
    }
    if ((flags & kItemFromBank20) != 0) {
        return 20;
    }
    return (flags & kItemFromBank18) != 0 ? 18 : kMenuBank;
}

bool isWrappedLabelFrame(int32_t frame) {
    return (frame >= 1 && frame <= 6) || frame == 51 || frame == 52 || frame == 65;
}

int32_t frameByte(int32_t frames, int32_t byte) {
    // An item packs its plain picture in byte 0 and its selected one in byte 1: 0x0D0C gives 12
    // and 13. The no-picture value is tested first, as its bytes would otherwise pass for frame
    // numbers.
    return frames == kNoPicture ? -1 : (frames >> (8 * byte)) & 0xFF;
}

void fillScreenLine(content::Canvas2D& canvas, int32_t y) {
    canvas.colour = kBlackLabel;
    canvas.colour565 = 0;
    content::fillRect2D(canvas, 0, y, core::display().gameWidth, 1);
}

}  // namespace

// Paints from back to front, since later pictures cover earlier ones. Over a race the tab bar is
// left out, and a screen without a title text runs the tutorial hint last.
void MenuScreen::draw() {
    drawBackground();
    if (titleTextId != core::kNoText) {
        drawTitle();
    }
    for (int32_t i = 0; i < itemCount; ++i) {
        drawItem(i, 0);
    }
    if (!app.menuOverRace) {
        drawTabBar();
    }
    if (titleTextId == core::kNoText) {
        core::updateTutorialHint(app);
    }
}

void MenuScreen::drawBackground() {
    const content::SpriteBank* strips = bank(kBackgroundBank);
    BackgroundScroll& scroll = backgroundScroll();
    if (!animatedBackground) {
        if (strips != nullptr) {
            content::drawBankFrame(*strips, 0, -1, -1, 0);
        }
    } else {
        const int32_t next = scroll.frame + 1 < 2 ? scroll.frame + 1 : 0;
        // Pixels left before the strip runs out. With a content width of 320, a fresh strip at -15
        // starts with 49; at 0 the other strip takes over at the restart position.
        const int32_t end = scroll.x - contentWidth + kStripLead;
        if (end <= 0) {
            scroll.x = kStripRestart;
            scroll.frame = next;
        }
        if (strips != nullptr) {
            content::drawBankFrame(*strips, scroll.frame, scroll.x, scroll.y - 1, 0);
            // Over the last 16 pixels both strips are drawn. As end falls from 16 to 1, the level
            // goes from 31 to 1 and the next strip moves from x 2 to -13, close to where it
            // restarts. The mask keeps the level within five bits even at end 0, where -1 becomes
            // 31.
            if (end <= 16) {
                // The next strip blends in as this one runs out.
                const auto level = static_cast<uint32_t>((2 * end - 1) & 31);
                content::drawBankFrame(*strips, next, end - 14, scroll.y - 1, level << kLevelShift);
            }
        }
        if (app.updateCount % 4 == 0) {
            --scroll.x;  // one pixel every four frames
        }
    }
    // Comes after the strips so that the screen's bottom row ends up black over them.
    fillScreenLine(app.spriteSet.canvas, core::display().gameHeight - 1);
}

void MenuScreen::drawTitle() {
    if (const content::SpriteBank* bar = menuBank()) {
        content::drawBankFrame(*bar, kTitleBar, 0, headerOffset, 0);
    }
    content::SpriteBank* font = bank(kTitleFont);
    // Tested after the bar is drawn: a screen calling this directly still gets its bar when there
    // is no title text or font.
    if (titleTextId == core::kNoText || font == nullptr) {
        return;
    }
    const int32_t width = core::display().gameWidth;
    int32_t limit = width;
    int32_t cx = width / 2;
    // Header items take 80 pixels on the left. Portrait shifts the title right: width 320 leaves
    // 240 centred on 200, so 80 to 320. Landscape gives up both sides to stay centred: width 480
    // leaves 320 around 240, so 80 to 400.
    if (headerRegions != 0) {
        const bool portrait = core::isPortrait(app);
        limit = width - (portrait ? 80 : 160);
        cx = width / 2 + (portrait ? 40 : 0);
    }
    font->colour = kWhite;
    const char* text = core::getText(titleTextId);
    int32_t textW = 0;
    int32_t textH = 0;
    content::measureText(*font, text, &textW, &textH, 0, static_cast<int32_t>(std::strlen(text)) - 1);
    const int32_t glyphHeight = font->moduleCount > 0 ? font->moduleHeight[0] : 0;
    // A title that is too wide or taller than one line switches to the wrapping font. With glyphs
    // 20 high and spacing 2, a height of 25 or more counts as several lines.
    if (textW > limit || textH >= glyphHeight + font->lineSpacing + 3) {
        if (content::SpriteBank* wrapped = bank(kWrappedFont)) {
            wrapped->colour = kWhite;
            core::drawWrapped(*wrapped, text, limit - 20, cx, headerOffset + 14, kCentred);
        }
        return;
    }
    if (titleTextId == kLevelTitle) {
        text = formatLevelTitle(careerLevel());
    }
    content::drawText(*font, text, cx, headerOffset + 8, content::kAnchorCentreX, 0);
}

void MenuScreen::drawTabBar() {
    const content::SpriteBank* bar = menuBank();
    content::SpriteBank* font = fontBank();
    const bool portrait = core::isPortrait(app);
    // Tab i takes its label from entries[i], so the loop is bounded by both counts.
    for (int32_t i = 0; i < tabCount && i < entryCount; ++i) {
        const core::TouchZone* zone = findZone(tabTable[i].region);
        if (zone == nullptr) {
            continue;
        }
        if (bar != nullptr) {
            content::drawBankFrame(*bar, portrait ? kTabPortrait : kTabLandscape, zone->x1, zone->y1, 0);
            // The lit frame goes over the plain one, so a tab lights up while touched, before its
            // command has any effect.
            if (i == currentTab || zone->pressed) {
                content::drawBankFrame(*bar, portrait ? kTabLitPortrait : kTabLitLandscape, zone->x1, zone->y1, 0);
            }
            const int32_t icon = frameByte(tabTable[i].frames, 0);
            if (icon >= 0) {
                content::drawBankFrame(*bar, icon, zone->x1, zone->y1 + (portrait ? 0 : 15), 0);
            }
        }
        const TextId label = entries[i].textId;
        if (font != nullptr && label != core::kNoText) {
            const int32_t cx = zone->x1 + (zone->x2 - zone->x1 + 1) / 2;
            content::drawText(*font, core::getText(label), cx, zone->y2 - (portrait ? 3 : 13), kCentredBottom, 0);
        }
    }
}

// Works out how an item looks right now: its zone, centre, frame and blink state. A bad index or a
// missing zone gives a look with a null zone, which callers must test before using the rest.
MenuScreen::Look MenuScreen::lookOf(int32_t index) const {
    Look look;
    if (index < 0 || index >= itemCount) {
        return look;
    }
    const MenuItem& item = itemTable[index];
    const core::TouchZone* zone = findZone(item.region);
    if (zone == nullptr) {
        return look;
    }
    look.zone = zone;
    // Zone edges are inclusive, hence the + 1: x1 0 and x2 79 make 80 pixels with the centre at
    // 40.
    look.cx = zone->x1 + (zone->x2 - zone->x1 + 1) / 2;
    look.cy = zone->y1 + (zone->y2 - zone->y1 + 1) / 2;
    look.frame = frameByte(item.frames, 0);
    look.selected = item.region == focus || zone->pressed;
    if (look.selected) {
        look.frame = frameByte(item.frames, 1);
        // The chosen item blinks: hidden at delays 11 to 8 and 3 to 1.
        look.hidden = leaveDelay != 0 && (leaveDelay & 7) < 4;
    }
    return look;
}

void MenuScreen::drawItem(int32_t index, uint32_t drawFlags) {
    Look look = lookOf(index);
    if (look.zone == nullptr || look.hidden) {
        return;
    }
    const MenuItem& item = itemTable[index];
    const int32_t y1 = look.zone->y1;
    const int32_t pictureBank = pictureBankOf(item.flags);
    if (pictureBank != kMenuBank) {
        if (const content::SpriteBank* picture = bank(pictureBank)) {
            content::drawBankFrame(*picture, look.frame, look.cx, y1, drawFlags);
        }
    } else {
        // Landscape turns frames 1 and 2 into 3 and 4. The change is made in the local look, which
        // also picks the label's font; 3 and 4 still count as wrapped-label frames.
        if (!core::isPortrait(app) && (look.frame == 1 || look.frame == 2)) {
            look.frame += 2;  // the wide start buttons
        }
        if (content::SpriteBank* buttons = menuBank()) {
            if (look.frame >= kFirstRow && look.frame <= kLastRow) {
                buttons->colour = look.selected ? kSelectedRow : kWhite;
                // Tested after the selection tint so that a disabled row stays dark even while
                // focused or pressed.
                if (isItemDisabled(item.region)) {
                    buttons->colour = kDisabledRow;
                }
            }
            content::drawBankFrame(*buttons, look.frame, look.cx, y1, drawFlags);
            // The menu bank also draws bars, tabs and arrows, so a row's tint must not stay behind
            // in it.
            buttons->colour = kWhite;
        }
    }
    if ((item.flags & kItemNoLabel) == 0) {
        drawItemLabel(look, item.region, drawFlags);
    }
}

void MenuScreen::drawItemLabel(const Look& look, int32_t region, uint32_t drawFlags) {
    // Labels are looked up by region, not by the item's index, so the region is checked against
    // the entry table first.
    if (region < 0 || region >= entryCount || entries[region].textId == core::kNoText) {
        return;
    }
    const char* text = getItemText(entries[region].textId);
    const int32_t frame = look.frame;
    // The picture decides the lettering: wrapped-label frames break the text to the zone's width
    // less 6, frames 7 to 10 and the field take one line in fonts of their own, and the rest are
    // written in black, with the font set back to white.
    if (isWrappedLabelFrame(frame)) {
        if (content::SpriteBank* font = bank(kWrappedFont)) {
            const int32_t zoneWidth = look.zone->x2 - look.zone->x1 + 1;
            core::drawWrapped(*font, text, zoneWidth - 6, look.cx - 1, look.cy, kCentred);
        }
    } else if (frame == kFieldFrame || (frame >= 7 && frame <= 10)) {
        if (content::SpriteBank* font = bank(frame == kFieldFrame ? kFieldFont : kWrappedFont)) {
            content::drawText(*font, text, look.cx, look.cy, kCentred, drawFlags);
        }
    } else if (content::SpriteBank* font = fontBank()) {
        font->colour = kBlackLabel;
        content::drawText(*font, text, look.cx, look.cy, kCentred, drawFlags);
        font->colour = kWhite;
    }
}

void MenuScreen::drawLastItem() {
    // With no items the index is -1, which lookOf answers with a null zone, so the table is not
    // read below. Screens with a draw of their own use this to show the final item without the
    // others.
    const Look look = lookOf(itemCount - 1);
    if (look.zone == nullptr || look.hidden) {
        return;
    }
    if (const content::SpriteBank* buttons = menuBank()) {
        content::drawBankFrame(*buttons, look.frame, look.cx, look.zone->y1, 0);
    }
    const int32_t region = itemTable[itemCount - 1].region;
    if (region >= entryCount) {
        return;
    }
    const char* text = getItemText(entries[region].textId);
    content::SpriteBank* font = bank(kWrappedFont);
    if (font != nullptr && text[0] != '\0') {
        content::drawText(*font, text, look.cx, look.cy, kCentred, 0);
    }
}

void MenuScreen::drawScrollArrows() {
    const content::SpriteBank* arrows = menuBank();
    if (arrows == nullptr) {
        return;
    }
    int32_t bob = static_cast<int32_t>(app.updateCount % 18);  // 0..9 pixels and back over 18 frames
    // Folds the count into a there-and-back movement: 9 stays 9, 10 becomes 8 and 17 becomes 1, so
    // the jump from 17 to 0 is one pixel like the other steps.
    if (bob > 9) {
        bob = 18 - bob;
    }
    int32_t w = 0;
    int32_t h = 0;
    // The up arrow's width places both arrows, keeping their x the same. The offset is added to
    // one y and subtracted from the other, so they move toward each other and apart again.
    frameSize(kScrollUp, w, h);
    content::drawBankFrame(*arrows, kScrollUp, contentWidth - w, headerOffset + bob + 50, 0);
    content::drawBankFrame(*arrows, kScrollDown, contentWidth - w, contentHeight - bob - 16, 0);
}

}  // namespace menus
