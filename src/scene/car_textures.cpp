/*
 * Keeps a single table of renderer names, zero until filled, and stores a name by finding the cell
 * where its texture id stands.
 */
#include "scene/car_textures.h"

namespace scene {

CarTextureNameTable& carTextureNames() {
    static CarTextureNameTable names{};
    return names;
}

void noteCarTextureName(int32_t id, uint32_t name) {
    for (int32_t r = 0; r < kCarTextureRows; ++r) {
        for (int32_t c = 0; c < kCarTextureColumns; ++c) {
            if (kCarTextureIds[r][c] == id) {
                carTextureNames()[r][c] = name;
                return;
            }
        }
    }
}

}  // namespace scene
