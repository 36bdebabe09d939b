// The frame bracket is still a stand-in: the frame begins and ends empty.
// The shared tables are real.

#include "scene/engine3d.h"

#include <cmath>

namespace scene {
namespace {

Engine3D*& engineSlot() {
    static Engine3D* engine = nullptr;
    return engine;
}

SineTable& sineStorage() {
    static SineTable table{};
    return table;
}

uint32_t*& reciprocalSlot() {
    static uint32_t* table = nullptr;
    return table;
}

// Frees the reciprocal table at exit when neither the renderer nor anything
// else has.
struct ReciprocalExitHook {
    ~ReciprocalExitHook() { releaseReciprocalTable(); }
};
ReciprocalExitHook reciprocalExitHook;

void fillSineTable(SineTable& table) {
    for (int32_t k = 0; k < kSineEntries; ++k) {
        // Single-precision angle, double-precision sine, back to single:
        // the entries depend on exactly these roundings.
        const float angle = static_cast<float>(2 * k) * 0.0007669904f;
        const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
        table[k] = floatToQ15(s);
    }
}

// False when the table cannot be allocated.
bool makeReciprocalTable() {
    if (reciprocalSlot() != nullptr) {
        return true;
    }
    auto* table = static_cast<uint32_t*>(core::allocZeroed(kReciprocalEntries * sizeof(uint32_t)));
    if (table == nullptr) {
        return false;
    }
    table[0] = 1;
    for (uint32_t d = 1; d < kReciprocalEntries; ++d) {
        table[d] = 0x40000000u / d;
    }
    reciprocalSlot() = table;
    return true;
}

}  // namespace

Engine3D::Engine3D() {
    makeReciprocalTable();
    fillSineTable(sineStorage());
}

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
    // An engine without its reciprocal table could not draw.
    return engineSlot() != nullptr && reciprocalSlot() != nullptr;
}

void destroyEngine3D() {
    delete engineSlot();
    engineSlot() = nullptr;
}

const SineTable& sineTable() {
    return sineStorage();
}

const uint32_t* reciprocalTable() {
    return reciprocalSlot();
}

void releaseReciprocalTable() {
    if (reciprocalSlot() != nullptr) {
        core::hookFree(reciprocalSlot());
        reciprocalSlot() = nullptr;
    }
}

}  // namespace scene
