/*
 * Checks that memory requests go through a replaceable pair of allocate and free hooks. An arena
 * scope makes allocation carve pieces from a caller's block until the scope ends and the default
 * pair returns. Objects deriving from HookAllocated get their storage through the hooks in force,
 * so the scopes sit in inner braces where a test looks at what comes after them.
 */
#include "base/alloc_hooks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Small : base::HookAllocated {
    int32_t value = 42;
};

TEST(AllocHooksTest, AllocZeroedClearsWhatItReturns) {
    void* block = base::allocZeroed(64);
    ASSERT_NE(block, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(bytes[i], 0);
    }
    base::hookFree(block);
    base::hookFree(base::allocZeroed(0));  // whatever malloc(0) answers, nothing is cleared
}

TEST(AllocHooksTest, ArenaAlignsEachAllocationAndStaysInsideItsBlock) {
    alignas(base::kArenaAlignment) static uint8_t block[64];
    {
        base::ArenaScope arena(block, sizeof block);
        auto* a = static_cast<uint8_t*>(base::allocHooks().allocate(3));
        auto* b = static_cast<uint8_t*>(base::allocHooks().allocate(5));
        ASSERT_EQ(a, block);
        // The 3 bytes of a use up a full step of 16, so b begins at offset 16 and the next free
        // offset is 32.
        ASSERT_EQ(b, block + base::kArenaAlignment);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % base::kArenaAlignment, 0u);
        base::hookFree(a);  // frees do nothing inside an arena
        // What is left: 64 - 16 - 5 rounded up; 32 bytes fit, 33 do not.
        EXPECT_EQ(base::allocHooks().allocate(33), nullptr);
        // The refused 33 bytes took nothing, so offsets 32 to 63 are still there.
        EXPECT_EQ(base::allocHooks().allocate(32), block + 32);
        EXPECT_EQ(base::allocHooks().allocate(1), nullptr);
        EXPECT_TRUE(base::arenaActive());
    }
    EXPECT_FALSE(base::arenaActive());
    EXPECT_EQ(base::allocHooks().allocate, &base::defaultAlloc);
    EXPECT_EQ(base::allocHooks().free, &base::defaultFree);
}

TEST(AllocHooksTest, HooksAreRestoredAfterABulkLoadAndObjectsComeFromTheBlock) {
    alignas(base::kArenaAlignment) static uint8_t block[256];
    std::vector<Small*> built;
    {
        base::ArenaScope arena(block, sizeof block);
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
        // The objects sit in a static array, so a delete that reached the default free would hand
        // it memory the heap never gave out.
        base::NoFreeScope unloading;  // as an unloader deletes arena-built objects
        for (Small* s : built) {
            delete s;
        }
        EXPECT_EQ(base::allocHooks().allocate(1), nullptr);
    }
    EXPECT_EQ(base::allocHooks().allocate, &base::defaultAlloc);
}

TEST(AllocHooksTest, AFailedAllocationMakesNewAnswerNull) {
    struct Big : base::HookAllocated {
        uint8_t bytes[64] = {};
    };
    alignas(base::kArenaAlignment) static uint8_t block[8];
    base::ArenaScope arena(block, sizeof block);
    // Big needs 64 bytes and the block has 8. The new expression skips the constructor and yields
    // null only if the class's operator new is declared non-throwing.
    EXPECT_EQ(new Big(), nullptr);
}

}  // namespace
