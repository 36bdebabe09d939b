#include "core/car_models.h"

#include "base/debug_log.h"
#include "core/game_app.h"
#include "scene/car_model.h"

namespace core {

void buildCarModels(GameApp& app) {
    for (int32_t k = 0; k < kCarModelCount; ++k) {
        // A car whose model failed to load comes back without an instance
        // and draws nothing; only a lack of memory leaves the slot empty.
        int32_t result = 0;
        app.carModels[static_cast<size_t>(k)].reset(scene::createCarModel(k + 1, &result));
        if (!app.carModels[static_cast<size_t>(k)] || result < 0) {
            base::debugLog("buildCarModels: car %d has no model (%d); the menus go on without it\n", k + 1, result);
        }
    }
}

void deleteCarModels(GameApp& app) {
    for (auto& car : app.carModels) {
        car.reset();
    }
}

}  // namespace core
