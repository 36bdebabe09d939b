#pragma once
// Builds one sprite bank and its texture together: pictures become modules
// packed into one power-of-two texture, frames place them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "packbuild/image.h"
#include "packbuild/sprite_bank_writer.h"
#include "packbuild/texture_set_writer.h"

namespace packbuild {

// Where a frame's anchor (the point it is drawn at) lies on its picture.
enum class Anchor { TopLeft, TopCentre, Centre };

class BankBuilder {
public:
    // A module for the picture; the same picture twice gives the same module.
    int module(const Image& picture);
    int moduleWidth(int m) const { return pictures_[m].width(); }
    int moduleHeight(int m) const { return pictures_[m].height(); }

    // Frame `index` with these records; frames never set stay empty.
    void frame(int index, std::vector<FrameModuleData> records);
    // Frame `index` showing one picture by the anchor.
    void pictureFrame(int index, const Image& picture, Anchor anchor = Anchor::TopLeft);
    void animation(int index, const std::vector<AnimationFrameData>& frames);

    // Every texel of every picture at least half opaque: what a bank whose
    // texture is uploaded opaque must hold, or its clear texels draw black.
    bool allOpaque() const;

    // Packs the pictures and writes the bank and its texture.
    void finish(BankData& bank, TextureData& texture) const;

private:
    std::vector<Image> pictures_;
    std::map<int, std::vector<FrameModuleData>> frames_;
    std::map<int, std::vector<AnimationFrameData>> animations_;
};

FrameModuleData placed(int module, int dx, int dy, uint8_t flags = 0);

}  // namespace packbuild
