/*
 * Tears down the scene's shared state in a fixed order: object library, texture library, engine,
 * then the small records.
 */
#include "scene/reset.h"

#include "scene/car_textures.h"
#include "scene/engine3d.h"
#include "scene/jointed_instance.h"
#include "scene/object_library.h"
#include "scene/texture_library.h"

namespace scene {

void resetScene() {
    releaseObjectLibrary();
    destroyTextureLibrary();
    destroyEngine3D();
    carTextureNames() = {};
    clearAnimationTickTime();
}

}  // namespace scene
