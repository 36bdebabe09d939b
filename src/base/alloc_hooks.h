#pragma once
// The one path through which the game's objects are allocated. Bulk loaders
// switch it to an arena (bump) allocator over one block while they build
// many small objects, and back again when they are done.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace base {

struct AllocHooks {
    void* (*allocate)(size_t size);
    void (*free)(void* pointer);
};

// The hooks in use; defaultAlloc and defaultFree outside a bulk load.
AllocHooks& allocHooks();

void* defaultAlloc(size_t size);
void defaultFree(void* pointer);

// Allocates through the hooks and clears the block; null when the installed
// allocator has no memory.
void* allocZeroed(size_t size);
void hookFree(void* pointer);

// A cleared array of `count` elements through the hooks; null for a count of
// zero or less, one whose bytes do not fit a size, or no memory.
template <typename T, typename Count>
T* allocArray(Count count) {
    static_assert(std::is_integral_v<Count>);
    if constexpr (std::is_signed_v<Count>) {
        if (count < 0) {
            return nullptr;
        }
    }
    if (count == 0 || static_cast<uint64_t>(count) > SIZE_MAX / sizeof(T)) {
        return nullptr;
    }
    return static_cast<T*>(allocZeroed(static_cast<size_t>(count) * sizeof(T)));
}

// Gives an array back through the hooks and forgets it.
template <typename T>
void freeArray(T*& array) {
    hookFree(array);
    array = nullptr;
}

// Every arena allocation is aligned to this.
constexpr size_t kArenaAlignment = alignof(std::max_align_t);

// Installs the arena over [block, block + size): allocations come from the
// block in order, aligned, and frees do nothing. An allocation that does not
// fit fails loudly (a message on stderr and null), never past the block.
void installArena(void* block, size_t size);
// Installs the arena with no room at all: what unloaders use while they run
// the destructors of arena-built objects, whose frees must do nothing.
void installNoFreeArena();
// Back to defaultAlloc and defaultFree, with no arena.
void restoreDefaultHooks();
bool arenaActive();

// Arena use tied to a scope: the defaults are back whatever way it is left.
class ArenaScope {
public:
    ArenaScope(void* block, size_t size) { installArena(block, size); }
    ArenaScope(const ArenaScope&) = delete;
    ArenaScope& operator=(const ArenaScope&) = delete;
    ~ArenaScope() { restoreDefaultHooks(); }
};

class NoFreeScope {
public:
    NoFreeScope() { installNoFreeArena(); }
    NoFreeScope(const NoFreeScope&) = delete;
    NoFreeScope& operator=(const NoFreeScope&) = delete;
    ~NoFreeScope() { restoreDefaultHooks(); }
};

// Base of classes whose objects come from the hooks, cleared, as the game's
// objects always did. A failed allocation makes `new` answer null instead of
// throwing, so callers test the pointer.
struct HookAllocated {
    static void* operator new(size_t size) noexcept { return allocZeroed(size); }
    static void operator delete(void* pointer) noexcept { hookFree(pointer); }
};

}  // namespace base
