#pragma once
// The region that texel data lives in: one 24 MiB block cut into at most
// 1024 chunks, first fit, a freed chunk reused only for a request of exactly
// its size, so that reloading the same texture set takes the same chunks.

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/alloc_hooks.h"

namespace render {

constexpr size_t kTexturePoolBytes = 0x1800000;
constexpr int32_t kTexturePoolChunks = 1024;
// Bytes past the region that no chunk takes: the span routines read a
// texel's index as the four bytes from it, the last texel's too.
constexpr size_t kTexelReadSlack = 4;

struct TexturePool : base::HookAllocated {
    uint8_t* base = nullptr;  // the region; null when it could not be had
    // Chunk i starts at base + the sizes of chunks 0 to i - 1; a size of 0
    // means never taken, so the first such chunk marks the end of the used part.
    std::array<uint32_t, kTexturePoolChunks> chunkSizes{};
    std::array<uint8_t, kTexturePoolChunks> chunkInUse{};
};

// The program's pool; null before createRenderContext and after its release.
TexturePool* texturePool();
// Makes the pool and its region; the pool exists even when the region does
// not, and then hands out nothing.
TexturePool* createTexturePool();
// Frees the region, the tables and the pool, and clears texturePool().
void releaseTexturePool();

// A chunk of `size` bytes, or null when no chunk fits: all 1024 taken, none
// freed of that size, or the region has no room left.
uint8_t* poolAllocate(TexturePool* pool, uint32_t size);
// Gives back the chunk that starts at `chunk`; it keeps its size.
void poolRelease(TexturePool* pool, const void* chunk);

}  // namespace render
