/*
 * Draws and measures small pieces of the user interface on top of the content layer's banks, fonts
 * and canvas. The helpers keep no state of their own: texts given by identifier are looked up with
 * getText on each call, so they follow the language loaded at that moment. Frame sizes come from
 * bankFrameSize, which the gauge here and the tutorial notes use for their layout.
 */
#include "core/ui_helpers.h"

#include <algorithm>
#include <cstring>

#include "content/bank_text.h"
#include "content/canvas2d.h"
#include "content/sprite_bank.h"
#include "content/sprite_font.h"
#include "core/game_app.h"

namespace core {
namespace {

constexpr int32_t kMenuBank = 21;
constexpr int32_t kGaugeFrame = 68;
constexpr int32_t kGaugeTop = 60;  // the bar is never drawn above this row

int32_t measuredWidth(const content::SpriteBank& font, const char* text, int32_t length) {
    int32_t width = 0;
    content::measureText(font, text, &width, nullptr, 0, length - 1);
    return width;
}

}  // namespace

void drawGaugeBar(GameApp& app, int32_t x, int32_t y, int32_t percent) {
    const content::SpriteBank* bank = content::loadedBank(app.spriteSet, kMenuBank);
    int32_t fw = 0;
    int32_t fh = 0;
    bankFrameSize(bank, kGaugeFrame, fw, fh);
    const int32_t left = x - fw / 2;
    if (bank != nullptr) {
        int32_t rect[4];
        content::getBankFrameRect(*bank, rect, kGaugeFrame, 0, 0);
        content::drawBankFrame(*bank, kGaugeFrame, left - rect[0], y - rect[1], 0);  // its top-left corner there
    }
    // kept: below 100 only the percent modulo 20 shows, five times over
    const int32_t fill = percent < 100 ? (percent % 20) * 5 : 100;
    // With a frame 104 wide, 37 percent gives a fill of 17 * 5 = 85 and a bar of 100 * 85 / 100 =
    // 85 pixels; 40 percent gives 0.
    const int32_t width = (fw - 4) * fill / 100;
    app.spriteSet.canvas.colour = 0xFFFFFFFF;
    if (y - 4 > kGaugeTop) {
        content::blendRect2D(app.spriteSet.canvas, left + 1, y - 4, width, 10);
    } else if (y + 6 >= kGaugeTop + 1) {
        // The bar normally covers the ten rows from y - 4. Here its top is cut at row 60 while its
        // lower edge stays at y + 6, so the height is y + 6 - 60. For y = 58 that leaves 4 rows;
        // from y = 54 upwards on the screen nothing is drawn.
        content::blendRect2D(app.spriteSet.canvas, left + 1, kGaugeTop, width, y - 54);
    }
}

int32_t ellipsizeText(const char* source, char* destination, size_t capacity, const content::SpriteBank& font,
                      int32_t maxWidth) {
    if (destination == nullptr || capacity == 0) {
        return 0;
    }
    // bounded: the copy keeps to the destination, and the two may overlap
    const size_t available = source != nullptr ? std::strlen(source) : 0;
    // One byte is kept for the closing zero.
    const size_t copied = std::min(available, capacity - 1);
    if (copied > 0) {
        std::memmove(destination, source, copied);
    }
    destination[copied] = '\0';
    auto length = static_cast<int32_t>(copied);
    int32_t width = measuredWidth(font, destination, length);
    if (width <= maxWidth) {
        return width;
    }
    // The last three characters become dots, and a text shorter than three becomes dots
    // throughout. "Monaco" turns into "Mon...".
    int32_t dots = std::max(length - 3, 0);  // where the dots begin
    for (int32_t i = dots; i < length; ++i) {
        destination[i] = '.';
    }
    width = measuredWidth(font, destination, length);
    // Each round moves the dots one place to the left and drops the last one: "Mon..." becomes
    // "Mo...", then "M...", then "...". It stops there, so the returned width can still exceed
    // maxWidth when even the dots do not fit.
    while (width > maxWidth && dots > 0) {
        --dots;
        destination[dots] = '.';
        --length;
        destination[length] = '\0';
        width = measuredWidth(font, destination, length);
    }
    return width;
}

bool pointInRect(const int32_t rect[4], int32_t x, int32_t y) {
    // All four edges belong to the rectangle: from 10 to 20 it takes in 11 columns.
    return rect[0] <= x && x <= rect[2] && rect[1] <= y && y <= rect[3];
}

int32_t drawWrapped(content::SpriteBank& font, const char* text, int32_t maxWidth, int32_t x, int32_t y,
                    int32_t anchor) {
    if (text == nullptr) {
        return 0;
    }
    WrappedLines lines{};
    content::wrapText(font, text, lines, maxWidth);
    content::drawWrappedText(font, text, lines, x, y, anchor, 0);
    return lines[0];
}

void bankFrameSize(const content::SpriteBank* bank, int32_t frame, int32_t& width, int32_t& height) {
    // Both sizes are set first, so the caller gets 0 by 0 on every early return.
    width = 0;
    height = 0;
    // The frame number is checked before it indexes frameModuleCounts; a frame without modules
    // counts as empty.
    if (bank == nullptr || bank->loaded == 0 || frame < 0 || frame >= bank->frameCount ||
        bank->frameModuleCounts[frame] == 0) {
        return;
    }
    int32_t rect[4];
    content::getBankFrameRect(*bank, rect, frame, 0, 0);
    width = rect[2] - rect[0];
    height = rect[3] - rect[1];
}

void drawTextId(content::SpriteBank& bank, TextId id, int32_t x, int32_t y, int32_t anchor) {
    // getText answers kNoText with null, so the test keeps a null text from being drawn. Other bad
    // identifiers do draw their error text.
    if (id != kNoText) {
        content::drawText(bank, getText(id), x, y, anchor, 0);
    }
}

void drawCentredTextId(content::SpriteBank& bank, TextId id, int32_t x, int32_t y) {
    if (id != kNoText) {
        content::drawCentredLines(bank, getText(id), x, y);
    }
}

void measureSpriteTextId(const content::Sprite& sprite, TextId id, int32_t* w, int32_t* h) {
    if (id == kNoText) {
        // The outputs are not touched here, so the caller must give them a value beforehand.
        return;
    }
    const char* text = getText(id);
    content::measureSpriteText(sprite, text, w, h, 0,
                               text != nullptr ? static_cast<int32_t>(std::strlen(text)) - 1 : 0);
}

}  // namespace core
