#pragma once
// Small drawing helpers that many screens share: the percent gauge, the
// shortening of a text with dots to a pixel width, the inclusive
// point-in-rectangle test of every tap test, and wrapped texts.

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/text_manager.h"

namespace content {
struct Sprite;
struct SpriteBank;
}  // namespace content

namespace core {

class GameApp;

// Frame 68 of bank 21 with its left edge at x - width / 2 and its top at y,
// filled in white from its left by (percent mod 20) x 5 percent, or wholly
// from 100 on; the fill never reaches above y = 60.
void drawGaugeBar(GameApp& app, int32_t x, int32_t y, int32_t percent);

// Copies the source into the destination (they may be the same buffer) and,
// while it is wider than maxWidth in the font, shortens it by one character
// at a time behind three dots; a text of three characters or fewer becomes
// dots only. The copy holds at most capacity - 1 characters. The width of
// the last measurement.
int32_t ellipsizeText(const char* source, char* destination, size_t capacity, const content::SpriteBank& font,
                      int32_t maxWidth);

// Left, top, right, bottom; the right and bottom edges are inside.
bool pointInRect(const int32_t rect[4], int32_t x, int32_t y);

// Room for 64 lines: more than any box, note or page of the game shows.
using WrappedLines = std::array<int16_t, 129>;

// Breaks the text into lines of at most maxWidth in the font and draws them
// by the anchor; the line count.
int32_t drawWrapped(content::SpriteBank& font, const char* text, int32_t maxWidth, int32_t x, int32_t y,
                    int32_t anchor);
// The text of an identifier as getText gives it, in a bank font; nothing
// for kNoText.
void drawTextId(content::SpriteBank& bank, TextId id, int32_t x, int32_t y, int32_t anchor);
void drawCentredTextId(content::SpriteBank& bank, TextId id, int32_t x, int32_t y);
// The size of the text of an identifier in a sprite font, as
// measureSpriteText gives it; nothing for kNoText.
void measureSpriteTextId(const content::Sprite& sprite, TextId id, int32_t* w, int32_t* h);

// The width and height of a frame of a bank, 0 by 0 for a bank that is not
// loaded or a frame without modules.
void bankFrameSize(const content::SpriteBank* bank, int32_t frame, int32_t& width, int32_t& height);

}  // namespace core
