// Stand-in until the car model is built: there is nothing to build or to
// delete, so both steps are over at once.

#include "core/car_models.h"

namespace core {

void buildCarModels(GameApp&) {}
void deleteCarModels(GameApp&) {}

}  // namespace core
