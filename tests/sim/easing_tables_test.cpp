/*
 * Fills the easing tables and checks that each of the three curves maps 0 to 0 and 4096 to 4096
 * without ever falling, then pins single entries to their formulas.
 */
#include <gtest/gtest.h>

#include <memory>

#include "sim/driver_tables.h"

namespace {

TEST(EasingTablesTest, CurvesRunFromZeroToFullAndRiseSteadily) {
    auto tables = std::make_unique<sim::EasingTables>();
    sim::fillEasingTables(*tables);
    for (const auto* curve : {&tables->easeOut, &tables->easeInOut, &tables->easeIn}) {
        EXPECT_EQ((*curve)[0], 0);
        EXPECT_EQ((*curve)[4096], 4096);
        for (int i = 1; i < sim::EasingTables::kSize; ++i) {
            ASSERT_GE((*curve)[i], (*curve)[i - 1]) << "at " << i;
        }
    }
    EXPECT_EQ(tables->easeInOut[2048], 2048);
    EXPECT_EQ(tables->easeIn[2048], 1024);   // 2048^2 >> 12
    EXPECT_EQ(tables->easeOut[2048], 2560);  // 4096 - ((2048 + 1024) >> 1)
    // Below the middle: (2048 + 1024) >> 2 = 768.
    EXPECT_EQ(tables->easeInOut[1024], (2048 + ((2048 * 2048) >> 12)) >> 2);
}

}  // namespace
