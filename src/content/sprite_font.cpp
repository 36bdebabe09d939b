/*
 * Measures, wraps and draws text with the frames of a sprite as glyphs. drawSpriteText measures a
 * line with measureRange so that the anchor can place it, then walks the bytes and moves a pen by
 * each advance, and it measures again after a line break. Wrapped text takes two calls:
 * wrapSpriteText has wrapLines fill a table by way of WrapFont, and drawSpriteWrappedText turns
 * the table into calls of drawSpriteTextRange, so both calls need the same text. The drawing calls
 * share the sprite's currentPalette, which a palette escape changes and nothing here puts back.
 */
#include "content/sprite_font.h"

#include <algorithm>
#include <cstring>

#include "content/glyph_tables.h"
#include "content/internal/text_lines.h"
#include "content/internal/wrap_lines.h"
#include "content/sprite.h"

namespace content {
namespace {

constexpr uint8_t kRawGlyphEscape = 2;
constexpr uint8_t kPaletteEscape = '\\';
constexpr int32_t kMeasuringFrame = 10;  // its height is the measuring line step

// A frame has four values in frameRects, with the width third and the height fourth, so the width
// of frame 5 is at index 22. A number that is no frame gives 0 instead of a read outside the
// table.
int32_t frameWidth(const Sprite& s, int32_t f) {
    return f >= 0 && f < s.frameCount ? s.frameRects[4 * f + 2] : 0;
}

int32_t frameHeight(const Sprite& s, int32_t f) {
    return f >= 0 && f < s.frameCount ? s.frameRects[4 * f + 3] : 0;
}

// checkedGlyph does not test this glyph again. If '?' has no frame either, drawGlyph draws nothing
// and advances by the letter spacing alone.
int32_t defaultGlyph(const Sprite& s) {
    return charTableOf(s.charset).glyphOfByte['?'];
}

// The spacing follows the last glyph of a line too: three glyphs 8 wide with a spacing of 1
// measure 27, not 26.
int32_t advanceOf(const Sprite& s, int32_t glyph) {
    return frameWidth(s, glyph) + s.letterSpacing;
}

// A space is as wide as frame 0, whatever glyph the character table holds for it, and is skipped
// over without drawing.
int32_t spaceAdvance(const Sprite& s) {
    return frameWidth(s, 0) + s.letterSpacing;
}

// measureRange has its own step, taken from another frame, so a change here leaves the measured
// heights as they are.
int32_t drawingStep(const Sprite& s) {
    return frameHeight(s, 0) + s.lineSpacing;
}

// A glyph number that is no frame is drawn as the default glyph.
int32_t checkedGlyph(const Sprite& s, int32_t glyph) {
    return glyph < s.frameCount ? glyph : defaultGlyph(s);
}

// The byte after an escape byte, or 0 when the text ends there.
uint8_t escapeArgument(const char* text, int32_t i) {
    // Callers stand on a byte of the text, so i + 1 is at most the terminator and no length is
    // needed.
    return static_cast<uint8_t>(text[i + 1]);
}

// Bytes first..last of a text: the widest line and the height.
void measureRange(const Sprite& s, const char* text, TextRange range, int32_t& width, int32_t& height) {
    const int32_t space = spaceAdvance(s);
    const int32_t step = frameHeight(s, kMeasuringFrame) + s.lineSpacing;
    int32_t widest = 0;
    int32_t line = 0;
    // One line is as high as frame 0, and each line break adds one step, so two breaks give this
    // height plus 2 * step.
    height = frameHeight(s, 0);
    for (int32_t i = range.first; i <= range.last; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        // The order of the tests matters: the space, both line bytes and the raw-glyph escape are
        // all below 33, and the c < 33 test further down would measure them as the default glyph.
        if (c == ' ') {
            line += space;
        } else if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            height += step;
        } else if (c == '\r') {
        } else if (c == kRawGlyphEscape || c == kPaletteEscape) {
            // bounded: an escape cut short by the end of the text takes nothing
            const uint8_t argument = escapeArgument(text, i);
            if (argument != 0) {
                // The argument is stepped over here, or the digit of a palette escape would be
                // measured as a glyph.
                ++i;
                line += c == kRawGlyphEscape ? advanceOf(s, checkedGlyph(s, argument)) : 0;
            }
        } else if (c < 33) {
            line += advanceOf(s, defaultGlyph(s));
        } else {
            line += advanceOf(s, checkedGlyph(s, spriteGlyphForChar(s, c)));
        }
    }
    // The last line has no break after it to compare it, so it is compared here.
    width = std::max(widest, line);
}

// A frame is a set of modules, drawn one by one at the same pen position. The advance is returned
// even when the glyph is no frame, so the pen moves on as it was measured.
int32_t drawGlyph(Sprite& s, int32_t glyph, int32_t x, int32_t y) {
    if (glyph >= 0 && glyph < s.frameCount) {
        for (int32_t j = 0; j < s.frameModuleCounts[glyph]; ++j) {
            drawSpriteFrame(s, glyph, j, x, y, 0);
        }
    }
    return advanceOf(s, glyph);
}

// With three palettes only '0' to '2' switch. Another argument leaves the palette alone, yet the
// callers have still consumed it.
void switchPalette(Sprite& s, uint8_t digit) {
    const int32_t p = digit - '0';
    if (p >= 0 && p < s.paletteCount) {
        s.currentPalette = s.palettes[p];
    }
}

// An escape byte with its argument: a glyph by its raw number, drawn at the
// pen (its advance returned), or a palette switch (no advance).
int32_t drawEscape(Sprite& s, uint8_t escape, uint8_t argument, int32_t x, int32_t y) {
    if (escape == kRawGlyphEscape) {
        return drawGlyph(s, checkedGlyph(s, argument), x, y);
    }
    switchPalette(s, argument);
    return 0;
}

// The sprite font as the line breaker sees it.
struct WrapFont {
    const Sprite& s;
    // The qualification is needed, since this method hides the free function of the same name.
    int32_t spaceAdvance() const { return content::spaceAdvance(s); }
    int32_t advance(uint8_t c) const {
        const int32_t glyph = spriteGlyphForChar(s, c);
        return advanceOf(s, glyph < s.frameCount ? glyph : 0);
    }
    int32_t escapeLength(const char* text, int32_t i, int32_t length) const {
        // A backslash on the last byte has length 1, so the escape does not reach past the text. 0
        // means that no escape starts here.
        return text[i] == kPaletteEscape ? std::min(2, length - i) : 0;
    }
    int32_t lineBreakAt(const char*, int32_t, int32_t) const { return 0; }
};

}  // namespace

int32_t spriteGlyphForChar(const Sprite& sprite, uint8_t c) {
    return charTableOf(sprite.charset).glyphOfByte[c];
}

void measureSpriteText(const Sprite& sprite, const char* text, int32_t* w, int32_t* h, int32_t first, int32_t last) {
    const TextRange range = clampTextRange(text, first, last);
    // An empty range reports no width but still the height of frame 0.
    int32_t width = 0;
    int32_t height = frameHeight(sprite, 0);
    if (range.last >= range.first) {
        measureRange(sprite, text, range, width, height);
    }
    if (w != nullptr) {
        *w = width;
    }
    if (h != nullptr) {
        *h = height;
    }
}

void drawSpriteText(Sprite& sprite, const char* text, int32_t x, int32_t y, int32_t anchor, int32_t last) {
    const TextRange range = clampTextRange(text, 0, last);
    if (range.last < range.first) {
        return;
    }
    int32_t w = 0;
    int32_t h = 0;
    // Only the range up to the first line end is measured, so the vertical anchor takes no account
    // of the lines after it.
    measureRange(sprite, text, {0, lineEnd(text, 0, range.last)}, w, h);
    int32_t penX = anchoredX(x, w, anchor);
    y = anchoredY(y, h, anchor);
    const int32_t space = spaceAdvance(sprite);
    for (int32_t i = 0; i <= range.last; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c == ' ') {
            penX += space;
        } else if (c == '\n') {
            y += drawingStep(sprite);
            // A break on the last byte has no line after it to measure.
            if (i < range.last) {
                // x stays the anchor point while penX moves, so each line is aligned to the same x
                // by its own width.
                measureRange(sprite, text, {i + 1, lineEnd(text, i + 1, range.last)}, w, h);
                penX = anchoredX(x, w, anchor);
            }
        } else if (c == '\r') {
        } else if (c == kRawGlyphEscape || c == kPaletteEscape) {
            const uint8_t argument = escapeArgument(text, i);
            if (argument == 0) {
                continue;
            }
            ++i;
            penX += drawEscape(sprite, c, argument, penX, y);
        } else if (c < 33) {
            penX += drawGlyph(sprite, defaultGlyph(sprite), penX, y);
        } else {
            penX += drawGlyph(sprite, checkedGlyph(sprite, spriteGlyphForChar(sprite, c)), penX, y);
        }
    }
}

void wrapSpriteText(const Sprite& sprite, const char* text, WrapTable table, int32_t maxWidth) {
    wrapLines(WrapFont{sprite}, text, table, maxWidth);
}

int32_t drawSpriteWrappedText(Sprite& sprite, const char* text, ConstWrapTable table, int32_t x, int32_t y,
                              int32_t anchor) {
    if (table.empty() || text == nullptr) {
        return 0;
    }
    // bounded: a count beyond the table's room is not followed
    const int32_t lines = std::min<int32_t>(table[0], wrapTableLines(table.size()));
    if (lines <= 0) {
        return table[0];
    }
    const int32_t step = drawingStep(sprite);
    // The lines are anchored once as a block and then only step down.
    y = anchoredBlockY(y, lines, step, sprite.lineSpacing, anchor);
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    int32_t start = 0;
    for (int32_t k = 0; k < lines; ++k) {
        const int32_t end = std::min<int32_t>(table[1 + 2 * k] & 0xFFF, length);
        const int32_t width = table[2 + 2 * k];
        int32_t from = std::min(start, length);
        // A line can begin with the break that ended the one before. It is skipped, because
        // drawSpriteTextRange would step down for it on top of the step in this loop.
        if (from < length && text[from] == '\n') {
            ++from;
        }
        // The width comes from the table, so nothing is measured again. For x = 100 and a width of
        // 31 the line starts at 69 when right-aligned and at 85 when centred.
        const int32_t lineX = (anchor & kAnchorRight) != 0     ? x - width
                              : (anchor & kAnchorCentreX) != 0 ? x - width / 2
                                                               : x;
        drawSpriteTextRange(sprite, text, lineX, y, from, end);
        y += step;
        start = end;
    }
    return lines;
}

int32_t drawSpriteTextRange(Sprite& sprite, const char* text, int32_t x, int32_t y, int32_t start, int32_t end) {
    if (text == nullptr) {
        return 1;
    }
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    end = std::min(end, length);
    const int32_t space = spaceAdvance(sprite);
    int32_t penX = x;
    // Unlike in drawSpriteText, end is exclusive and other control bytes are passed over without a
    // default glyph.
    for (int32_t i = std::max(start, 0); i < end; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c == ' ') {
            penX += space;
        } else if (c == '\n') {
            y += drawingStep(sprite);
            penX = x;
        } else if (c == kRawGlyphEscape || c == kPaletteEscape) {
            const uint8_t argument = escapeArgument(text, i);
            if (argument == 0) {
                continue;
            }
            ++i;
            penX += drawEscape(sprite, c, argument, penX, y);
        } else if (c > 32) {
            penX += drawGlyph(sprite, checkedGlyph(sprite, spriteGlyphForChar(sprite, c)), penX, y);
        }
    }
    return 1;
}

}  // namespace content
