#pragma once
// Glyphs of the DejaVu fonts rasterised with FreeType, for the demo fonts
// and the lettering of the demo art. Texts are Windows-1252 bytes, as the
// game's are.

#include <cstdint>
#include <string>
#include <vector>

#include "packbuild/image.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace packbuild {

// The folder of the fonts-dejavu-core package.
constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

// The Unicode character of a Windows-1252 byte; 0 for the bytes it leaves unassigned.
char32_t cp1252ToUnicode(uint8_t byte);

struct Glyph {
    int width = 0;  // of the coverage bitmap
    int height = 0;
    int left = 0;                   // from the pen to the bitmap's left edge
    int top = 0;                    // from the baseline up to the bitmap's top edge
    int advance = 0;                // whole pixels
    std::vector<uint8_t> coverage;  // width x height, 0..255
};

class FontRaster {
public:
    FontRaster(const std::string& file, int pixelSize);
    FontRaster(const FontRaster&) = delete;
    FontRaster& operator=(const FontRaster&) = delete;
    ~FontRaster();

    // False when the font could not be opened; every glyph is then empty.
    bool ok() const { return face_ != nullptr; }
    Glyph glyph(char32_t code) const;
    Glyph glyphOfByte(uint8_t byte) const { return glyph(cp1252ToUnicode(byte)); }
    int ascender() const { return ascender_; }
    int lineHeight() const { return lineHeight_; }

    int textWidth(const std::string& text) const;
    // Draws a text with its baseline at y; the pen position after it.
    int drawText(Image& image, int x, int baseline, const std::string& text, Rgba colour) const;

private:
    FT_LibraryRec_* library_ = nullptr;
    FT_FaceRec_* face_ = nullptr;
    int ascender_ = 0;
    int lineHeight_ = 0;
};

// True when every font the demo data set is drawn with can be opened.
bool demoFontsAvailable();

}  // namespace packbuild
