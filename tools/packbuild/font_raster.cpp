/*
 * Renders Windows-1252 text with FreeType. A FontRaster opens one face at one pixel size in its
 * constructor and keeps it until it is destroyed; glyph() renders a character through that face,
 * and textWidth() and drawText() walk a text byte by byte on top of it. A failed open leaves a
 * null face, so later calls yield empty glyphs with no advance.
 */
#include "packbuild/font_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace packbuild {
namespace {

// Windows-1252 places these characters in 0x80..0x9F; 0 marks its gaps.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

char32_t cp1252ToUnicode(uint8_t byte) {
    // Outside this range a byte equals its Unicode code point, as in Latin-1. Byte 0x80 is entry 0
    // and gives 0x20AC, the euro sign.
    if (byte >= 0x80 && byte < 0xA0) {
        return kHighControls[byte - 0x80];
    }
    return byte;
}

FontRaster::FontRaster(const std::string& file, int pixelSize) {
    const std::string path = std::string(kDejaVuFolder) + file;
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        return;
    }
    if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
        std::fprintf(stderr, "packbuild: cannot open the font %s\n", path.c_str());
        face_ = nullptr;
        return;
    }
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize));
    // FreeType gives these metrics in 1/64 pixel, with the descender negative below the baseline:
    // 10 up and -3 down make a line height of 13.
    ascender_ = static_cast<int>(face_->size->metrics.ascender >> 6);
    lineHeight_ = ascender_ - static_cast<int>(face_->size->metrics.descender >> 6);
}

FontRaster::~FontRaster() {
    // The face belongs to the library, so it must be released first.
    if (face_ != nullptr) {
        FT_Done_Face(face_);
    }
    if (library_ != nullptr) {
        FT_Done_FreeType(library_);
    }
}

Glyph FontRaster::glyph(char32_t code) const {
    Glyph g;
    if (face_ == nullptr || code == 0 || FT_Load_Char(face_, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
        return g;
    }
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    g.width = static_cast<int>(bitmap.width);
    g.height = static_cast<int>(bitmap.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    // Adding half a pixel rounds to the nearest: 480/64, or 7.5 pixels, becomes 512 >> 6 = 8.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.coverage.resize(static_cast<size_t>(g.width) * g.height);
    // The next load overwrites the face's slot, so the coverage is copied out. Source rows lie
    // pitch bytes apart; the copy is packed to the width.
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            g.coverage[static_cast<size_t>(y) * g.width + x] = bitmap.buffer[y * bitmap.pitch + x];
        }
    }
    return g;
}

// Sums the same rounded advances by which drawText() moves the pen, so the two agree; no kerning
// is applied.
int FontRaster::textWidth(const std::string& text) const {
    int w = 0;
    for (const char c : text) {
        w += glyphOfByte(static_cast<uint8_t>(c)).advance;
    }
    return w;
}

int FontRaster::drawText(Image& image, int x, int baseline, const std::string& text, Rgba colour) const {
    for (const char c : text) {
        const Glyph g = glyphOfByte(static_cast<uint8_t>(c));
        for (int y = 0; y < g.height; ++y) {
            for (int gx = 0; gx < g.width; ++gx) {
                const uint8_t cov = g.coverage[static_cast<size_t>(y) * g.width + gx];
                if (cov != 0) {
                    image.blend(x + g.left + gx, baseline - g.top + y, colour, cov / 255.0f);
                }
            }
        }
        x += g.advance;
    }
    return x;
}

bool demoFontsAvailable() {
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansCondensed.ttf",
                             "DejaVuSansCondensed-Bold.ttf", "DejaVuSansMono-Bold.ttf"}) {
        if (!FontRaster(file, 10).ok()) {
            return false;
        }
    }
    return true;
}

}  // namespace packbuild
