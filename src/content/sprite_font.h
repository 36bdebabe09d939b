#pragma once
// Sprites used as bitmap fonts: glyph g is frame g of the sprite, its
// advance comes from the frame's rectangle, and the sprite's character
// table turns bytes into glyphs. Texts carry a raw-glyph escape (byte 2 and
// the glyph) and a palette escape (a backslash and a digit) that switches
// the sprite's palette, the text colour, for the rest of the text and after.

#include <cstdint>

#include "content/wrap_table.h"

namespace content {

struct Sprite;

// Anchors of the text calls of both font kinds: 0 is the top-left corner.
enum TextAnchor : int32_t {
    kAnchorCentreX = 1,
    kAnchorRight = 2,  // wins over kAnchorCentreX
    kAnchorCentreY = 16,
    kAnchorBottom = 32,  // wins over kAnchorCentreY
};

// The glyph of a byte in the sprite's character table.
int32_t spriteGlyphForChar(const Sprite& sprite, uint8_t c);

// Width and height of bytes first..last (inclusive, clamped to the text);
// either output may be null.
void measureSpriteText(const Sprite& sprite, const char* text, int32_t* w, int32_t* h, int32_t first, int32_t last);
// Draws bytes 0..last at (x, y) by the anchor.
void drawSpriteText(Sprite& sprite, const char* text, int32_t x, int32_t y, int32_t anchor, int32_t last);
// Breaks a text into lines no wider than maxWidth where it can.
void wrapSpriteText(const Sprite& sprite, const char* text, WrapTable table, int32_t maxWidth);
// Draws the lines of a wrap table; the line count.
int32_t drawSpriteWrappedText(Sprite& sprite, const char* text, ConstWrapTable table, int32_t x, int32_t y,
                              int32_t anchor);
// Draws bytes start..end - 1 from (x, y); 1.
int32_t drawSpriteTextRange(Sprite& sprite, const char* text, int32_t x, int32_t y, int32_t start, int32_t end);

}  // namespace content
