/*
 * Builds the three curves from integer squares, so that index 4096 gives exactly 4096 in each.
 */
#include "sim/driver_tables.h"

namespace sim {

void fillEasingTables(EasingTables& tables) {
    for (int32_t i = 0; i < EasingTables::kSize; ++i) {
        tables.easeOut[i] = static_cast<uint16_t>(2 * i - ((i + ((i * i) >> 12)) >> 1));
        if (i < 2048) {
            const int32_t d = 2 * i;
            tables.easeInOut[i] = static_cast<uint16_t>((d + ((d * d) >> 12)) >> 2);
        } else {
            // The easeOut formula on j, halved and raised by 2048; at i = 2048, j is 0 and both
            // halves give 2048, so the curve has no jump.
            const int32_t j = 2 * i - 4096;
            tables.easeInOut[i] = static_cast<uint16_t>((((4 * i - 8192) - ((j + ((j * j) >> 12)) >> 1)) >> 1) + 2048);
        }
        tables.easeIn[i] = static_cast<uint16_t>((i * i) >> 12);
    }
}

}  // namespace sim
