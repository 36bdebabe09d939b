#include "math/tables.h"

#include <cmath>

#include "base/alloc_hooks.h"

namespace math {
namespace {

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

}  // namespace

void buildSineTable() {
    SineTable& table = sineStorage();
    for (int32_t k = 0; k < kSineEntries; ++k) {
        // Single-precision angle, double-precision sine, back to single:
        // the entries depend on exactly these roundings.
        const float angle = static_cast<float>(2 * k) * 0.0007669904f;
        const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
        table[k] = floatToQ15(s);
    }
}

bool buildReciprocalTable() {
    if (reciprocalSlot() != nullptr) {
        return true;
    }
    auto* table = base::allocArray<uint32_t>(kReciprocalEntries);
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

const SineTable& sineTable() {
    return sineStorage();
}

const uint32_t* reciprocalTable() {
    return reciprocalSlot();
}

void releaseReciprocalTable() {
    if (reciprocalSlot() != nullptr) {
        base::freeArray(reciprocalSlot());
    }
}

void resetTables() {
    sineStorage() = {};
    releaseReciprocalTable();
}

}  // namespace math
