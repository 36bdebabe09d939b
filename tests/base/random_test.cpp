/*
 * Pins the exact output of a small seeded generator and the bounds of its range draws, so that a
 * change to the arithmetic shows up as different numbers for the same seed.
 */
#include "base/random.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(RandomTest, OneDrawTakesTwoGeneratorSteps) {
    // From 0: 1013904223 after one step, 1196435762 after the second.
    base::RandomStream stream{0};
    // The draw is the upper half of the second state: 1196435762 >> 16 is 18256.
    EXPECT_EQ(stream.next(), 18256u);
    EXPECT_EQ(stream.seed, 1196435762u);
}

TEST(RandomTest, KnownSequenceFromSeedOne) {
    base::RandomStream stream{1};
    for (const uint32_t expected : {24200u, 46195u, 24216u, 36450u, 41893u}) {
        EXPECT_EQ(stream.next(), expected);
    }
}

TEST(RandomTest, RangeCases) {
    struct Case {
        int32_t lo, hi;
    };
    // The full int range holds 2^32 values, a count that wraps to 0 in 32 bits, while {5, 5} holds
    // just one.
    for (const Case c : {Case{5, 5}, Case{0, 9}, Case{-3, 3}, Case{INT_MIN, INT_MAX}, Case{0, 100000}}) {
        base::RandomStream stream{12345};
        for (int i = 0; i < 200; ++i) {
            const int32_t v = stream.range(c.lo, c.hi);
            EXPECT_GE(v, c.lo);
            EXPECT_LE(v, c.hi);
        }
    }
    base::RandomStream a{99};
    // 16923 modulo the ten values is 3, and 10 + 3 is 13.
    EXPECT_EQ(a.range(10, 19), 13);  // the draw is 16923
}

TEST(RandomTest, AnEmptyRangeAnswersLoWithoutDividingByZero) {
    base::RandomStream stream{7};
    EXPECT_EQ(stream.range(10, 3), 10);
    base::raceRandom().seed = 1;
    base::uiRandom().seed = 1;
    EXPECT_EQ(base::raceRandomRange(4, 4), 4);
    EXPECT_EQ(base::uiRandomRange(4, 2), 4);
}

TEST(RandomTest, TheTwoStreamsAreIndependent) {
    base::raceRandom().seed = 5;
    base::uiRandom().seed = 5;
    const int32_t race = base::raceRandomRange(0, 1000);
    base::uiRandomRange(0, 1000);
    base::uiRandomRange(0, 1000);
    base::raceRandom().seed = 5;
    EXPECT_EQ(base::raceRandomRange(0, 1000), race);
}

}  // namespace
