#pragma once
// "sprites2.bar": index form A over 44 sprite banks, each texture
// rectangles (modules) with frames and animations.

#include <cstdint>
#include <vector>

#include "packbuild/frame_writer.h"

namespace packbuild {

struct BankModuleData {
    int16_t x = 0;  // pixels of the bank's texture
    int16_t y = 0;
    int16_t w = 0;
    int16_t h = 0;
};

struct BankData {
    std::vector<BankModuleData> modules;
    std::vector<FrameModuleData> frameModules;
    std::vector<FrameData> frames;
    std::vector<AnimationFrameData> animationFrames;
    std::vector<AnimationData> animations;
};

Bytes writeBankEntry(const BankData& bank);
Bytes writeSpriteBanksData(const std::vector<BankData>& banks);
Bytes writeSpriteBanks(const std::vector<BankData>& banks);

}  // namespace packbuild
