#pragma once
// The 44 sprite banks of the demo data set and their 44 textures.

#include <vector>

#include "packbuild/sprite_bank_writer.h"
#include "packbuild/texture_set_writer.h"

namespace packbuild {

struct DemoBanks {
    std::vector<BankData> banks;        // bank i
    std::vector<TextureData> textures;  // entry i, texture id i + 1
};

DemoBanks demoSpriteBanks();

}  // namespace packbuild
