#pragma once
// A running application with its back buffer, canvas and renderer over a
// fresh program folder, and small archives for the sprite and sprite-bank
// tests, made with the content builder's writers.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "packbuild/sprite_bank_writer.h"
#include "packbuild/sprite_writer.h"
#include "packbuild/texture_set_writer.h"
#include "support/app_fixture.h"
#include "support/temp_folder.h"

namespace content_testing {

class ContentFixture : public testing_support::AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    void write(const std::string& name, const packbuild::Bytes& bytes);
    // The back buffer at the current layout.
    uint16_t pixel(int x, int y) const;
    void clearScreen(uint16_t colour);
    // Pixels of the back buffer that differ from `background`.
    int countChanged(uint16_t background) const;

    testing_support::TempFolder folder;
};

// One image module of w by h pixels (indices), one frame showing it at
// (0, 0), and a palette of `colours` (ARGB8888).
packbuild::SpriteData imageSprite(uint8_t w, uint8_t h, const std::vector<uint8_t>& pixels,
                                  const std::vector<uint32_t>& colours);
// 55 sprites: the given ones at their places, a small valid sprite elsewhere.
std::vector<packbuild::SpriteData> spriteSet(const std::map<int, packbuild::SpriteData>& at);

// Frames that nest one another level after level, every frame but the last
// made of `width` records of the next one, the last of one record of module
// 0: frame 0 draws width to the power levels - 1 modules.
void nestedFrames(int levels, int width, std::vector<packbuild::FrameModuleData>& records,
                  std::vector<packbuild::FrameData>& frames);

// A texture of solid colour.
packbuild::TextureData solidTexture(uint16_t w, uint16_t h, uint32_t rgba);
// 44 textures: the given ones at their entries, textures without pixels elsewhere.
std::vector<packbuild::TextureData> textureSet(const std::map<int, packbuild::TextureData>& at);
// One module of w by h at (x, y) of the texture and one frame showing it at (0, 0).
packbuild::BankData moduleBank(int16_t x, int16_t y, int16_t w, int16_t h);
// 44 banks: the given ones at their places, a one-module bank elsewhere.
std::vector<packbuild::BankData> bankSet(const std::map<int, packbuild::BankData>& at);

}  // namespace content_testing
