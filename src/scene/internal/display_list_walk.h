#pragma once
// The one walk over a display list that the loaders' passes share.

#include <cstdint>

#include "scene/display_list.h"

namespace scene {

// Walks the first size bytes, stepping over filler bytes one at a time, and
// calls visit(offset of the command byte, vertex count) for each primitive
// command. With stopAtFiller the walk ends at the first filler byte instead.
// False for a command of another kind, or one whose count or vertices run
// past the list.
template <typename Visit>
bool walkDisplayList(const uint8_t* list, uint32_t size, int32_t vertexSize, bool stopAtFiller, Visit visit) {
    uint32_t at = 0;
    while (at < size) {
        const uint8_t kind = list[at] & kCommandKindMask;
        if (kind == kCommandFiller) {
            if (stopAtFiller) {
                return true;
            }
            ++at;
            continue;
        }
        if ((kind != kCommandTriangles && kind != kCommandStrip) || size - at < 3) {
            return false;
        }
        const uint32_t count = list[at + 1] | (list[at + 2] << 8);
        const uint64_t end = at + 3 + static_cast<uint64_t>(count) * static_cast<uint32_t>(vertexSize);
        if (end > size) {
            return false;
        }
        if (!visit(at, count)) {
            return false;
        }
        at = static_cast<uint32_t>(end);
    }
    return true;
}

}  // namespace scene
