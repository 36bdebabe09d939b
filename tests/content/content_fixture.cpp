/*
 * Sets up a running application over an empty folder and real screen buffers, and builds the small
 * sprites, textures and banks that tests write into that folder. Setup and teardown follow a fixed
 * order, and the pixel helpers read the shared back buffer directly. The set builders fill every
 * slot with a small default and then replace the slots a test names.
 */
#include "content/content_fixture.h"

#include <algorithm>

#include "core/display.h"
#include "core/render_setup.h"

namespace content_testing {

void ContentFixture::SetUp() {
    AppFixture::SetUp();
    // The buffers must exist before the canvas is bound to them; if creating them fails, the
    // assertion leaves SetUp before the binding.
    folder.useAsProgramFolder();
    ASSERT_TRUE(core::createScreenBuffers());
    core::bindScreenCanvas(app());
}

// The base teardown runs first, while the renderer and screen buffers still exist.
void ContentFixture::TearDown() {
    AppFixture::TearDown();
    core::releaseRenderer();
    core::releaseScreenBuffers();
}

void ContentFixture::write(const std::string& name, const packbuild::Bytes& bytes) {
    testing_support::writeBytes(folder.file(name), bytes);
}

// Rows are `gameWidth` apart, so the index follows the current layout. Coordinates are not checked
// and must lie on the screen.
uint16_t ContentFixture::pixel(int x, int y) const {
    const core::Display& d = core::display();
    return d.backBuffer[static_cast<size_t>(y) * d.gameWidth + x];
}

void ContentFixture::clearScreen(uint16_t colour) {
    std::vector<uint16_t>& b = core::display().backBuffer;
    std::fill(b.begin(), b.end(), colour);
}

int ContentFixture::countChanged(uint16_t background) const {
    const std::vector<uint16_t>& b = core::display().backBuffer;
    return static_cast<int>(std::count_if(b.begin(), b.end(), [&](uint16_t p) { return p != background; }));
}

// With 3 levels and width 2, frames 0 and 1 own records 0 to 1 and 2 to 3, pointing to frames 1
// and 2, and frame 2 owns record 4: frame 0 then draws 4 modules. A width above 255 would be cut
// by the cast to 8 bits.
void nestedFrames(int levels, int width, std::vector<packbuild::FrameModuleData>& records,
                  std::vector<packbuild::FrameData>& frames) {
    records.clear();
    frames.clear();
    for (int f = 0; f + 1 < levels; ++f) {
        // The first record index is taken before the records are appended, so it points at the
        // first of them.
        frames.push_back({static_cast<uint8_t>(width), static_cast<uint16_t>(records.size()), {}});
        records.insert(records.end(), static_cast<size_t>(width), {static_cast<uint16_t>(f + 1), 0, 0, 0x10});
    }
    frames.push_back({1, static_cast<uint16_t>(records.size()), {}});
    records.push_back({0, 0, 0, 0});
}

packbuild::SpriteData imageSprite(uint8_t w, uint8_t h, const std::vector<uint8_t>& pixels,
                                  const std::vector<uint32_t>& colours) {
    packbuild::SpriteData s;
    s.modules.push_back({false, 0, w, h, pixels});
    s.frameModules.push_back({0, 0, 0, 0});
    s.frames.push_back({1, 0, {0, 0, w, h}});
    s.paletteSize = static_cast<int32_t>(colours.size());
    s.palettes.push_back(colours);
    return s;
}

std::vector<packbuild::SpriteData> spriteSet(const std::map<int, packbuild::SpriteData>& at) {
    // The filler has one white pixel and one of colour 0. Keys of `at` must be 0 to 54, as the
    // index is not checked.
    std::vector<packbuild::SpriteData> sprites(55, imageSprite(2, 1, {1, 0}, {0, 0xFFFFFFFF}));
    for (const auto& [i, s] : at) {
        sprites[i] = s;
    }
    return sprites;
}

packbuild::TextureData solidTexture(uint16_t w, uint16_t h, uint32_t rgba) {
    packbuild::TextureData t;
    t.width = w;
    t.height = h;
    for (int p = 0; p < w * h; ++p) {
        // Bytes are appended from the top down, so 0x11223344 becomes 11, 22, 33, 44.
        for (int shift = 24; shift >= 0; shift -= 8) {
            t.rgba.push_back(static_cast<uint8_t>(rgba >> shift));
        }
    }
    return t;
}

std::vector<packbuild::TextureData> textureSet(const std::map<int, packbuild::TextureData>& at) {
    packbuild::TextureData none;
    none.width = 1;
    none.height = 1;
    // The pixel data of this filler stays empty; only entries named in `at` carry pixels. Keys
    // must be below 44.
    none.formatCode = 6;
    std::vector<packbuild::TextureData> textures(44, none);
    for (const auto& [i, t] : at) {
        textures[i] = t;
    }
    return textures;
}

packbuild::BankData moduleBank(int16_t x, int16_t y, int16_t w, int16_t h) {
    packbuild::BankData b;
    b.modules.push_back({x, y, w, h});
    b.frameModules.push_back({0, 0, 0, 0});
    b.frames.push_back({1, 0, {}});
    return b;
}

std::vector<packbuild::BankData> bankSet(const std::map<int, packbuild::BankData>& at) {
    std::vector<packbuild::BankData> banks(44, moduleBank(0, 0, 1, 1));
    for (const auto& [i, b] : at) {
        banks[i] = b;
    }
    return banks;
}

}  // namespace content_testing
