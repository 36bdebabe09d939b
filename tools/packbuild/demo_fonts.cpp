/*
 * Turns a font file into two kinds of font in which glyph g is found at position g: a palette
 * sprite with a frame per glyph, and a bank frame with a record per glyph. Both search the
 * character tables backwards for a byte that stands for the glyph, rasterise it and turn its
 * coverage into pixels. A glyph without such a byte still fills its place, since skipping it would
 * shift all that follow. addBankFont() must run before anything else enters its bank.
 */
#include "packbuild/demo_fonts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "content/glyph_tables.h"
#include "packbuild/font_raster.h"

namespace packbuild {
namespace {

constexpr char32_t kMissingCharacter = 0x25A1;  // a white square

// Space is refused too, because both fonts handle glyph 0 apart from the search.
bool printable(uint8_t b) {
    return b > 0x20 && b != 0x7F && cp1252ToUnicode(b) != 0;
}

// The cell of a bank-font glyph: the whole advance wide and a line tall,
// the glyph on the font's baseline.
Image glyphCell(const FontRaster& font, const Glyph& g, bool outline, int tracking) {
    const int rim = outline ? 1 : 0;
    // An advance of 10 with an outline and a tracking of 2 gives a cell 14 wide. Ink that reaches
    // beyond the cell is cut off, as only the cell's own pixels are visited.
    Image cell(std::max(g.advance, 1) + 2 * rim + tracking, font.lineHeight() + 2 * rim);
    const int ox = g.left + rim;
    const int oy = font.ascender() - g.top + rim;
    // Gives 0 outside the glyph's bitmap, so the outline search may look past any edge.
    const auto coverage = [&](int x, int y) -> int {
        const int gx = x - ox;
        const int gy = y - oy;
        if (gx < 0 || gy < 0 || gx >= g.width || gy >= g.height) {
            return 0;
        }
        return g.coverage[static_cast<size_t>(gy) * g.width + gx];
    };
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x) {
            if (outline) {
                // The strongest coverage among the pixel and its eight neighbours widens the glyph
                // by one pixel. This dark rim must be blended before the white, or it would cover
                // the letter.
                int around = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        around = std::max(around, coverage(x + dx, y + dy));
                    }
                }
                if (around > 0) {
                    cell.blend(x, y, rgb(0x101010), static_cast<float>(around) / 255.0f);
                }
            }
            const int c = coverage(x, y);
            if (c > 0) {
                cell.blend(x, y, rgb(0xFFFFFF), static_cast<float>(c) / 255.0f);
            }
        }
    }
    return cell;
}

}  // namespace

uint8_t spriteGlyphByte(int charset, int glyph) {
    // The lowest character a slot of the glyph holds: capitals before small
    // letters, never a byte that only shares a slot.
    const content::CharTable& table = content::charTableOf(charset);
    uint8_t best = 0;
    for (int slot = 0; slot < table.modulus; ++slot) {
        const uint8_t c = table.characterOfSlot[slot];
        // The backslash is the palette escape and never drawn from the table.
        if (table.glyphOfByte[slot] == glyph && c != '\\' && printable(c) && (best == 0 || c < best)) {
            best = c;
        }
    }
    return best;
}

uint8_t bankGlyphByte(int glyph) {
    // The plain ASCII position is tried first: glyph 33 tries byte 65, the letter A. Glyphs 224 to
    // 255 wrap round to 0 to 31, which printable() refuses.
    const uint8_t natural = static_cast<uint8_t>(glyph + 32);
    if (glyph > 0 && natural <= 0x7F && content::kGlyphMap[natural] == glyph && printable(natural)) {
        return natural;
    }
    // The upper half is searched first, so a byte from 0x80 up wins over a lower one that shares
    // the glyph.
    for (const int from : {0x80, 0x21}) {
        for (int b = from; b <= 0xFF; ++b) {
            if (content::kGlyphMap[b] == glyph && printable(static_cast<uint8_t>(b))) {
                return static_cast<uint8_t>(b);
            }
        }
    }
    return 0;
}

int spriteFontGlyphs(int charset) {
    const content::CharTable& table = content::charTableOf(charset);
    return *std::max_element(table.glyphOfByte.begin(), table.glyphOfByte.end()) + 1;
}

SpriteData spriteFont(int charset, const FontStyle& style, const std::vector<std::vector<uint32_t>>& palettes) {
    const FontRaster font(style.file, style.pixelSize);
    SpriteData s;
    s.paletteFormat = kPaletteArgb8888;
    s.paletteSize = 4;
    for (const std::vector<uint32_t>& colours : palettes) {
        // Index 0 is transparent. Each palette must bring at least three colours, as they are read
        // without a check.
        s.palettes.push_back({0x00000000, colours[0], colours[1], colours[2]});
    }
    // The line holds every glyph: accented capitals rise above the font's
    // own ascender.
    std::vector<Glyph> glyphs;
    int ascent = font.ascender();
    int descent = font.lineHeight() - font.ascender();
    for (int glyph = 0; glyph < spriteFontGlyphs(charset); ++glyph) {
        const uint8_t byte = glyph == 0 ? ' ' : spriteGlyphByte(charset, glyph);
        glyphs.push_back(byte != 0 ? font.glyphOfByte(byte) : Glyph{});
        ascent = std::max(ascent, glyphs.back().top);
        descent = std::max(descent, glyphs.back().height - glyphs.back().top);
    }
    // The extra row is for the shadow. With an ascender of 15 and a line of 19, a capital whose
    // top is 17 raises the ascent to 17, and the line becomes 17 + 4 + 1 = 22.
    const int lineHeight = ascent + descent + 1;
    for (int glyph = 0; glyph < spriteFontGlyphs(charset); ++glyph) {
        const Glyph& g = glyphs[static_cast<size_t>(glyph)];
        FrameData frame;
        frame.first = static_cast<uint16_t>(s.frameModules.size());
        // Both sizes are stored in a byte, so they must stay within 255.
        frame.rect = {0, 0, static_cast<uint8_t>(std::max(g.advance, 1)), static_cast<uint8_t>(lineHeight)};
        if (g.width > 0 && g.height > 0) {
            // Body, softer edge, and a shadow one pixel down and right.
            SpriteModuleData m;
            m.width = static_cast<uint8_t>(g.width + 1);
            m.height = static_cast<uint8_t>(g.height + 1);
            m.pixels.assign(static_cast<size_t>(m.width) * m.height, 0);
            for (int y = 0; y < g.height; ++y) {
                for (int x = 0; x < g.width; ++x) {
                    const uint8_t c = g.coverage[static_cast<size_t>(y) * g.width + x];
                    const uint8_t index = c >= 128 ? 1 : (c >= 40 ? 2 : 0);
                    if (index != 0) {
                        m.pixels[static_cast<size_t>(y) * m.width + x] = index;
                    }
                }
            }
            // Runs from the bottom right, so the pixel up and to the left has not been shadowed
            // yet when it is read, and only glyph pixels cast a shadow. Row 0 and column 0 have no
            // such neighbour.
            for (int y = m.height - 1; y > 0; --y) {
                for (int x = m.width - 1; x > 0; --x) {
                    uint8_t& p = m.pixels[static_cast<size_t>(y) * m.width + x];
                    if (p == 0 && m.pixels[static_cast<size_t>(y - 1) * m.width + x - 1] != 0 &&
                        m.pixels[static_cast<size_t>(y - 1) * m.width + x - 1] != 3) {
                        p = 3;
                    }
                }
            }
            s.modules.push_back(std::move(m));
            // Puts all baselines on one row: with an ascent of 17, a glyph whose top is 11 starts
            // at row 6.
            s.frameModules.push_back({static_cast<uint16_t>(s.modules.size() - 1), static_cast<int16_t>(g.left),
                                      static_cast<int16_t>(ascent - g.top), 0});
            frame.count = 1;
        }
        s.frames.push_back(frame);
    }
    return s;
}

void addBankFont(BankBuilder& bank, const FontStyle& style) {
    const FontRaster font(style.file, style.pixelSize);
    std::vector<FrameModuleData> records;
    // Module 0 must be the space: its width is the space advance and its
    // height the line step of every text in the font.
    const Glyph space = font.glyphOfByte(' ');
    Image spaceCell(space.advance + (style.outline ? 2 : 0) + style.tracking,
                    font.lineHeight() + (style.outline ? 2 : 0));
    const int spaceModule = bank.module(spaceCell);
    if (spaceModule != 0) {
        std::fprintf(stderr, "packbuild: a bank font must be the first thing in its bank\n");
        std::abort();
    }
    records.push_back(placed(spaceModule, 0, 0));
    for (int glyph = 1; glyph < content::kBankGlyphCount; ++glyph) {
        const uint8_t byte = bankGlyphByte(glyph);
        Glyph g;
        if (byte != 0) {
            g = font.glyphOfByte(byte);
        } else if (std::find(content::kGlyphMap.begin(), content::kGlyphMap.end(), glyph) != content::kGlyphMap.end()) {
            g = font.glyph(kMissingCharacter);  // a byte with no character of its own
        } else {
            // No byte maps to this glyph, so a stock character fills the place: glyph 120 would
            // ask for byte 152 and is held at 126.
            g = font.glyphOfByte(static_cast<uint8_t>(std::min(glyph + 32, 0x7E)));
        }
        records.push_back(placed(bank.module(glyphCell(font, g, style.outline, style.tracking)), 0, 0));
    }
    bank.frame(0, std::move(records));
}

}  // namespace packbuild
