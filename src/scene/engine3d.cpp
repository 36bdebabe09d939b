// Stand-in until the 3D layer is built: the frame begins and ends empty.

#include "scene/engine3d.h"

namespace scene {
namespace {

Engine3D*& engineSlot() {
    static Engine3D* engine = nullptr;
    return engine;
}

}  // namespace

int32_t Engine3D::resetEngine3D() {
    return 0;
}

void Engine3D::beginFrame3D() {}
void Engine3D::endFrame3D() {}

Engine3D* engine3D() {
    return engineSlot();
}

bool createEngine3D() {
    if (engineSlot() == nullptr) {
        engineSlot() = new Engine3D();
    }
    return engineSlot() != nullptr;
}

void destroyEngine3D() {
    delete engineSlot();
    engineSlot() = nullptr;
}

}  // namespace scene
