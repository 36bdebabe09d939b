/*
 * Checks two fixed-point tables while a 3D engine exists. In the sine table 32768 stands for 1.0
 * and 4096 entries make a full turn. The reciprocal table outlives the engine, so the fixture
 * destroys the engine first and then releases the table.
 */
#include <gtest/gtest.h>

#include "math/tables.h"
#include "scene/engine3d.h"

namespace {

class EngineTablesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scene::createEngine3D()); }
    void TearDown() override {
        scene::destroyEngine3D();
        math::releaseReciprocalTable();
    }
};

TEST_F(EngineTablesTest, SineEntriesAreTheWorkedValues) {
    const math::SineTable& s = math::sineTable();
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 0}, {1, 50}, {2, 100}, {512, 23170}, {1024, 32768}, {2048, 0}, {3072, -32768}, {142, 7081}, {654, 27630},
    };
    for (const auto& [k, value] : cases) {
        EXPECT_EQ(s[k], value) << "entry " << k;
    }
}

TEST_F(EngineTablesTest, ReciprocalEntriesAreTwoToTheThirtyOverTheIndex) {
    const uint32_t* r = math::reciprocalTable();
    ASSERT_NE(r, nullptr);
    // Entry 0 has no reciprocal and holds 1. The others drop the fraction: 1073741824 / 3 =
    // 357913941.33 gives 357913941.
    EXPECT_EQ(r[0], 1u);
    EXPECT_EQ(r[1], 1073741824u);
    EXPECT_EQ(r[2], 536870912u);
    EXPECT_EQ(r[3], 357913941u);
    EXPECT_EQ(r[65535], 16384u);
}

TEST_F(EngineTablesTest, ASecondEngineKeepsTheTableAndItIsFreedOnce) {
    const uint32_t* first = math::reciprocalTable();
    scene::destroyEngine3D();
    // The fixture's TearDown destroys this second engine.
    ASSERT_TRUE(scene::createEngine3D());
    EXPECT_EQ(math::reciprocalTable(), first);
    math::releaseReciprocalTable();
    EXPECT_EQ(math::reciprocalTable(), nullptr);
    math::releaseReciprocalTable();  // nothing left to free
}

}  // namespace
