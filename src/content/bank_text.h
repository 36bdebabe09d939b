#pragma once
// Texts in a sprite bank used as a bitmap font: glyph g is record g of the
// bank's frame 0, the glyph map turns bytes into glyphs, and four-byte
// escapes switch to the highlight colour and back or draw the euro sign.
// Measuring, drawing with anchors, drawing by text identifier, and breaking
// texts into lines for a width.

#include <cstdint>

#include "content/sprite_font.h"
#include "content/wrap_table.h"

namespace content {

struct SpriteBank;

// Switched in by the escape backslash, 'x', any, '2'; the escape
// backslash, 'x', any, 'F' returns to the saved colour.
constexpr uint32_t kHighlightTextColour = 0xFFFD6500;

// Width and height of bytes first..last (inclusive, clamped to the text);
// either output may be null.
void measureText(const SpriteBank& bank, const char* text, int32_t* w, int32_t* h, int32_t first, int32_t last);
// Draws bytes first..last by the anchor; the flags go to every glyph.
void drawTextRange(SpriteBank& bank, const char* text, int32_t x, int32_t y, int32_t anchor, int32_t first,
                   int32_t last, uint32_t flags);
// The whole text; nothing for an empty one.
void drawText(SpriteBank& bank, const char* text, int32_t x, int32_t y, int32_t anchor, uint32_t flags);
// Each line centred on x, the last line's bottom on y.
void drawCentredLines(SpriteBank& bank, const char* text, int32_t x, int32_t y);
// Breaks a text into lines no wider than maxWidth where it can; spaces,
// byte 10 and backslash-'n' are the break places.
void wrapText(const SpriteBank& bank, const char* text, WrapTable table, int32_t maxWidth);
// Draws the lines of a wrap table by the anchor.
void drawWrappedText(SpriteBank& bank, const char* text, ConstWrapTable table, int32_t x, int32_t y, int32_t anchor,
                     uint32_t flags);
// Draws bytes start..end - 1 from (x, y); 1.
int32_t drawWrappedLine(SpriteBank& bank, const char* text, int32_t x, int32_t y, int32_t start, int32_t end,
                        uint32_t flags);

}  // namespace content
