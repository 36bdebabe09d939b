#pragma once
// The steps of loading a jointed model that live apart from the section
// readers: the animations at the end of the entry and the finishing step.

#include <cstdint>
#include <new>

#include "content/entry_reader.h"
#include "scene/jointed_model.h"

namespace scene {

// Records of the loaders, each one constructed, in a cleared array from the
// hooks; null for none. They go back through base::freeArray.
template <typename T>
T* allocRecords(uint64_t n) {
    T* records = base::allocArray<T>(n);
    if (records != nullptr) {
        for (uint64_t i = 0; i < n; ++i) {
            new (&records[i]) T();
        }
    }
    return records;
}

// One animation of the model's format into `animation`; the first one
// builds the model's value offsets and track count, later ones must match
// them. 0 or a kJointed code.
int32_t readAnimation(content::EntryReader& in, JointedModel& model, ModelAnimation& animation);

// The vertex and index buffers from the display lists. 0 or a kJointed code.
int32_t finishJointedModel(JointedModel& model);

}  // namespace scene
