/*
 * Tests the replaceable allocate and free hooks and the scopes that swap them. An ArenaScope hands
 * out pieces of a caller's block until it ends, a NoFreeScope turns deletes into no-ops, and both
 * put the default hooks back. Classes derived from HookAllocated take their memory through
 * whichever hooks are in force.
 */
#include "core/alloc_hooks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Small : core::HookAllocated {
    int32_t value = 42;
};

TEST(AllocHooksTest, AllocZeroedClearsWhatItReturns) {
    void* block = core::allocZeroed(64);
    ASSERT_NE(block, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(bytes[i], 0);
    }
    core::hookFree(block);
    core::hookFree(core::allocZeroed(0));  // whatever malloc(0) answers, nothing is cleared
}

TEST(AllocHooksTest, ArenaAlignsEachAllocationAndStaysInsideItsBlock) {
    // The block has to be aligned itself, because the first allocation is expected at its very
    // start.
    alignas(core::kArenaAlignment) static uint8_t block[64];
    {
        core::ArenaScope arena(block, sizeof block);
        auto* a = static_cast<uint8_t*>(core::allocHooks().allocate(3));
        auto* b = static_cast<uint8_t*>(core::allocHooks().allocate(5));
        ASSERT_EQ(a, block);
        ASSERT_EQ(b, block + core::kArenaAlignment);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % core::kArenaAlignment, 0u);
        core::hookFree(a);  // frees do nothing inside an arena
        // What is left: 64 - 16 - 5 rounded up; 32 bytes fit, 33 do not.
        EXPECT_EQ(core::allocHooks().allocate(33), nullptr);
        // The refused request for 33 bytes used nothing up: a took bytes 0 to 15 and b 16 to 31,
        // so this one starts at 32 and fills the block to its end.
        EXPECT_EQ(core::allocHooks().allocate(32), block + 32);
        EXPECT_EQ(core::allocHooks().allocate(1), nullptr);
        EXPECT_TRUE(core::arenaActive());
    }
    EXPECT_FALSE(core::arenaActive());
    EXPECT_EQ(core::allocHooks().allocate, &core::defaultAlloc);
    EXPECT_EQ(core::allocHooks().free, &core::defaultFree);
}

TEST(AllocHooksTest, HooksAreRestoredAfterABulkLoadAndObjectsComeFromTheBlock) {
    alignas(core::kArenaAlignment) static uint8_t block[256];
    std::vector<Small*> built;
    {
        core::ArenaScope arena(block, sizeof block);
        for (int i = 0; i < 4; ++i) {
            built.push_back(new Small());
        }
    }
    for (Small* s : built) {
        ASSERT_NE(s, nullptr);
        EXPECT_GE(reinterpret_cast<uint8_t*>(s), block);
        EXPECT_LT(reinterpret_cast<uint8_t*>(s), block + sizeof block);
        EXPECT_EQ(s->value, 42);
    }
    {
        // The objects outlive the arena but still lie in the static block. With the default hooks
        // back in place, delete would pass free a pointer that malloc never gave out.
        core::NoFreeScope unloading;  // as an unloader deletes arena-built objects
        for (Small* s : built) {
            delete s;
        }
        // Allocation is refused too, so nothing can be created in this scope that would then never
        // be freed.
        EXPECT_EQ(core::allocHooks().allocate(1), nullptr);
    }
    EXPECT_EQ(core::allocHooks().allocate, &core::defaultAlloc);
}

TEST(AllocHooksTest, AFailedAllocationMakesNewAnswerNull) {
    struct Big : core::HookAllocated {
        uint8_t bytes[64] = {};
    };
    alignas(core::kArenaAlignment) static uint8_t block[8];
    core::ArenaScope arena(block, sizeof block);
    // An ordinary new throws when memory runs out. Here null comes back and the constructor is
    // skipped, which matters because it would clear 64 bytes at address 0. Callers have to test
    // the result.
    EXPECT_EQ(new Big(), nullptr);
}

}  // namespace
