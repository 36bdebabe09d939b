#include "base/random.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(RandomTest, OneDrawTakesTwoGeneratorSteps) {
    base::RandomStream stream{0};
    const uint32_t once = 0u * 1664525u + 1013904223u;
    const uint32_t twice = once * 1664525u + 1013904223u;
    EXPECT_EQ(stream.next(), twice >> 16);
    EXPECT_EQ(stream.seed, twice);
}

TEST(RandomTest, KnownSequenceFromSeedOne) {
    // Computed by hand from the generator: two steps per draw, upper 16 bits.
    base::RandomStream stream{1};
    uint32_t seed = 1;
    for (int i = 0; i < 5; ++i) {
        seed = seed * 1664525u + 1013904223u;
        seed = seed * 1664525u + 1013904223u;
        EXPECT_EQ(stream.next(), seed >> 16);
    }
}

TEST(RandomTest, RangeCases) {
    struct Case {
        int32_t lo, hi;
    };
    for (const Case c : {Case{5, 5}, Case{0, 9}, Case{-3, 3}, Case{INT_MIN, INT_MAX}, Case{0, 100000}}) {
        base::RandomStream stream{12345};
        for (int i = 0; i < 200; ++i) {
            const int32_t v = stream.range(c.lo, c.hi);
            EXPECT_GE(v, c.lo);
            EXPECT_LE(v, c.hi);
        }
    }
    base::RandomStream a{99};
    base::RandomStream b{99};
    EXPECT_EQ(a.range(10, 19), 10 + static_cast<int32_t>(b.next() % 10));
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
