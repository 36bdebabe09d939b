#pragma once
// The one path through which the game's objects are allocated. Bulk loaders
// switch it to an arena (bump) allocator over one block while they build
// many small objects, and back again when they are done.

#include <cstddef>

namespace core {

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

}  // namespace core
