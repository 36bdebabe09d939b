#include "render/texture_pool.h"

#include <cstdlib>

#include "base/debug_log.h"

namespace render {
namespace {

TexturePool*& poolSlot() {
    static TexturePool* pool = nullptr;
    return pool;
}

}  // namespace

TexturePool* texturePool() {
    return poolSlot();
}

TexturePool* createTexturePool() {
    if (poolSlot() != nullptr) {
        return poolSlot();
    }
    TexturePool* pool = new TexturePool();
    if (pool == nullptr) {
        return nullptr;
    }
    // Committed up front on the handset; here the pages come as they are
    // first written.
    pool->base = static_cast<uint8_t*>(std::calloc(kTexturePoolBytes + kTexelReadSlack, 1));
    poolSlot() = pool;
    return pool;
}

void releaseTexturePool() {
    TexturePool* pool = poolSlot();
    if (pool == nullptr) {
        return;
    }
    std::free(pool->base);
    delete pool;
    poolSlot() = nullptr;
}

uint8_t* poolAllocate(TexturePool* pool, uint32_t size) {
    // bounded: a request of 0 would give a chunk with no size, which later
    // requests would share; the uploads never make one.
    if (pool == nullptr || pool->base == nullptr || size == 0) {
        return nullptr;
    }
    size_t offset = 0;
    for (int32_t i = 0; i < kTexturePoolChunks; ++i) {
        const uint32_t chunk = pool->chunkSizes[i];
        if (pool->chunkInUse[i] == 0 && (chunk == 0 || chunk == size)) {
            if (chunk == 0) {
                // bounded: the first unused chunk ends the used part; past
                // the region's end there is nothing to hand out.
                if (size > kTexturePoolBytes - offset) {
                    base::debugLog("poolAllocate: %u bytes do not fit in the texture region\n", size);
                    return nullptr;
                }
                pool->chunkSizes[i] = size;
            }
            pool->chunkInUse[i] = 1;
            return pool->base + offset;
        }
        offset += chunk;
    }
    base::debugLog("poolAllocate: no chunk for %u bytes\n", size);
    return nullptr;
}

void poolRelease(TexturePool* pool, const void* chunk) {
    if (pool == nullptr || pool->base == nullptr || chunk == nullptr) {
        return;
    }
    size_t offset = 0;
    for (int32_t i = 0; i < kTexturePoolChunks; ++i) {
        if (pool->base + offset == chunk && pool->chunkSizes[i] != 0) {
            pool->chunkInUse[i] = 0;
            return;
        }
        offset += pool->chunkSizes[i];
    }
}

}  // namespace render
