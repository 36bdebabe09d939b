#pragma once
// The 55 sprites of the demo data set.

#include <vector>

#include "packbuild/sprite_writer.h"

namespace packbuild {

// Sprites 1, 2 and 7 are fonts of character tables 0, 1 and 2; the others
// are labelled placeholders until their screens are built.
std::vector<SpriteData> demoSprites();

}  // namespace packbuild
