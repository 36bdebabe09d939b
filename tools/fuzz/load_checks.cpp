/*
 * Opens a pack just long enough to read its index, and scans the renderer's own tables for what is
 * still held.
 */
#include "fuzz/load_checks.h"

#include <algorithm>
#include <memory>

#include "content/pack_stream.h"
#include "render/render_context.h"
#include "render/texture.h"
#include "render/texture_pool.h"

namespace fuzz {

bool readEntryIndex(const char* file, uint32_t count, content::PackOffsetTable& index) {
    content::PackStream* ps = content::openPack(file);
    // Count is compared last because a failed read leaves the caller's old value there, which
    // could match by chance.
    const bool read = ps != nullptr && content::readPackIndex(index, ps) == content::kPackOk && index.count == count;
    // Reached with null too, when the open failed.
    content::closePack(ps);
    return read;
}

int32_t textureNamesInUse() {
    const render::RenderContext& c = *render::renderContext();
    return static_cast<int32_t>(std::count_if(c.textures.begin(), c.textures.end(),
                                              [](const render::TextureObject& t) { return t.inUse != 0; }));
}

bool texturePoolEmpty() {
    const render::TexturePool& pool = *render::texturePool();
    // One chunk still marked used makes this false.
    return std::all_of(pool.chunkInUse.begin(), pool.chunkInUse.end(), [](uint8_t used) { return used == 0; });
}

}  // namespace fuzz
