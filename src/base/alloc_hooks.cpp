/*
 * Sends allocation through one process-wide pair of function pointers, which starts at malloc and
 * free and can be switched to a bump allocator over a caller's block. The arena position and the
 * hook pair are separate statics, so installing or restoring writes both together. No lock guards
 * either, and the caller keeps ownership of the arena block.
 */
#include "base/alloc_hooks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace base {
namespace {

struct Arena {
    uintptr_t cursor = 0;  // next free byte; 0 when no arena is in use
    uintptr_t end = 0;     // one past the block
};

Arena& arena() {
    static Arena a;
    return a;
}

void* arenaAlloc(size_t size) {
    Arena& a = arena();
    // Rounds up to the alignment: with 16, a cursor of 0x1005 gives 0x1010.
    const uintptr_t start = (a.cursor + (kArenaAlignment - 1)) & ~static_cast<uintptr_t>(kArenaAlignment - 1);
    // The size is compared with the room left instead of adding it to start, since that sum could
    // wrap for a huge size. A zero cursor refuses even a request for zero bytes.
    if (a.cursor == 0 || start < a.cursor || start > a.end || size > a.end - start) {
        const size_t left = a.end > a.cursor ? a.end - a.cursor : 0;
        std::fprintf(stderr, "arena exhausted: %zu bytes asked, %zu left\n", size, left);
        return nullptr;
    }
    a.cursor = start + size;
    return reinterpret_cast<void*>(start);
}

void noFree(void*) {}

}  // namespace

AllocHooks& allocHooks() {
    static AllocHooks hooks{defaultAlloc, defaultFree};
    return hooks;
}

void* defaultAlloc(size_t size) {
    return std::malloc(size);
}

void defaultFree(void* pointer) {
    std::free(pointer);
}

void* allocZeroed(size_t size) {
    void* block = allocHooks().allocate(size);
    if (block != nullptr && size > 0) {
        std::memset(block, 0, size);
    }
    return block;
}

void hookFree(void* pointer) {
    allocHooks().free(pointer);
}

void installArena(void* block, size_t size) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    arena() = Arena{start, start + size};
    allocHooks() = AllocHooks{arenaAlloc, noFree};
}

void installNoFreeArena() {
    arena() = Arena{};
    allocHooks() = AllocHooks{arenaAlloc, noFree};
}

void restoreDefaultHooks() {
    arena() = Arena{};
    allocHooks() = AllocHooks{defaultAlloc, defaultFree};
}

bool arenaActive() {
    return allocHooks().allocate == arenaAlloc;
}

}  // namespace base
