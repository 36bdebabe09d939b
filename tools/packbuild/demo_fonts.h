#pragma once
// The demo fonts, rasterised from DejaVu: sprite fonts (one frame per glyph
// of a character table) and sprite-bank fonts (one record of frame 0 per
// glyph of the glyph map). Every byte a table maps to a glyph has one.

#include <cstdint>
#include <vector>

#include "packbuild/bank_builder.h"
#include "packbuild/sprite_writer.h"

namespace packbuild {

struct FontStyle {
    const char* file;  // a DejaVu font file
    int pixelSize;
    bool outline;  // a dark rim around each glyph, for text over pictures
    // Bank fonts: blank columns after every glyph, as many as the game takes
    // off the font's letter spacing, so that its texts keep their gaps.
    int tracking = 0;
};

// The byte whose character stands for glyph g of a table, or 0.
uint8_t spriteGlyphByte(int charset, int glyph);
uint8_t bankGlyphByte(int glyph);
// Glyphs a sprite font of the charset has: its table's largest glyph + 1.
int spriteFontGlyphs(int charset);

// A sprite font: glyph g is frame g (frame 0 the space, no modules), drawn
// in palette index 1 with a softer index 2 at its edges and an index 3
// shadow; each palette gives those three colours.
SpriteData spriteFont(int charset, const FontStyle& style, const std::vector<std::vector<uint32_t>>& palettes);
// A sprite-bank font as the first modules and frame 0 of a bank: white
// glyphs whose alpha follows their coverage, so that the bank's colour tints
// them. Module 0 is the space, as wide as a space and as tall as a line.
void addBankFont(BankBuilder& bank, const FontStyle& style);

}  // namespace packbuild
