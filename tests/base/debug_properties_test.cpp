/*
 * Registers debug properties and checks their order, their ranges and the fixed capacity of the
 * table.
 */
#include "base/debug_properties.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DebugPropertiesTest, BuiltInPropertiesInTheirOrderWithTheirRanges) {
    // The built-in table is shared, so entries left by an earlier user would upset the count and
    // the indexes below.
    base::releaseDebugProperties();
    base::registerBuiltInDebugProperties();
    const base::DebugPropertyTable& table = base::debugProperties();
    ASSERT_EQ(table.size(), 17u);
    EXPECT_STREQ(table[0].key, "GENOFF_X0");
    EXPECT_STREQ(table[1].key, "GENOFF_Y0");
    EXPECT_STREQ(table[13].label, "gen.off y6");
    const base::DebugProperty* x = table.find("EDIT_CONST_X");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->value, 180);
    EXPECT_EQ(x->maximum, 480);
    EXPECT_EQ(x->step, 1);
    EXPECT_EQ(table.find("GENOFF_Y3")->minimum, -480);
    base::releaseDebugProperties();
    // The reference still names the same table, which releasing empties in place.
    EXPECT_EQ(table.size(), 0u);
}

TEST(DebugPropertiesTest, TheTableIsBounded) {
    base::DebugPropertyTable table;
    for (size_t i = 0; i < base::DebugPropertyTable::kCapacity; ++i) {
        // The same key is accepted each time, so a duplicate takes an entry of its own.
        ASSERT_TRUE(table.registerDebugProperty(0, "p", "P", 0, 0, 1));
    }
    EXPECT_FALSE(table.registerDebugProperty(0, "q", "Q", 0, 0, 1));
    EXPECT_EQ(table.size(), base::DebugPropertyTable::kCapacity);
}

}  // namespace
