/*
 * Keeps an index of the texture archive sorted by id and fills one slot per entry in forward
 * passes over the file. loadTextureIndex comes first, then ids are marked wanted, and a pass runs
 * from openTextureStream through loadTextureEntry in ascending order to closeTextureStream. A slot
 * is null, points to the shared placeholder or holds an asset the library must free. One library
 * instance is shared through textureLibrary.
 */
#include "scene/texture_library.h"

#include <algorithm>
#include <cstring>

#include "base/debug_log.h"

namespace scene {
namespace {

constexpr const char* kTextureArchive = "textureslib.bar";

TextureLibrary*& librarySlot() {
    static TextureLibrary* library = nullptr;
    return library;
}

}  // namespace

TextureLibrary::~TextureLibrary() {
    closeTextureStream();
    for (int32_t i = count; i-- > 0;) {
        releaseSlot(i);
    }
    freeIndex();
    if (placeholder != nullptr) {
        releaseTextureAsset(*placeholder);
        delete placeholder;
        placeholder = nullptr;
    }
}

// The asset's arrays and renderer memory go before the asset itself. A slot on the shared
// placeholder is just cleared, since other slots may point to it as well.
void TextureLibrary::releaseSlot(int32_t i) {
    if (ownsAsset(i)) {
        releaseTextureAsset(*slots[i]);
        delete slots[i];
    }
    slots[i] = nullptr;
}

void TextureLibrary::freeIndex() {
    base::freeArray(slots);
    base::freeArray(offsets);
    base::freeArray(ids);
    base::freeArray(flags);
    count = 0;
}

// The new index is read and checked before the old one is dropped, so a missing or bad archive
// leaves the loaded library as it was. When memory runs out later, count is still 0, so look-ups
// find nothing and openTextureStream refuses.
int32_t TextureLibrary::loadTextureIndex() {
    std::strncpy(packName.data(), kTextureArchive, packName.size() - 1);
    content::PackStream* pack = content::openPack(packName.data());
    if (pack == nullptr) {
        return kTextureNoArchive;
    }
    content::PackIdIndex index;
    const int32_t read = content::readPackIdIndex(index, pack);
    content::closePack(pack);
    if (read != content::kPackOk) {
        return kTextureBadIndex;
    }
    // bounded: the look-ups are binary searches, so the ids must rise; and a
    // library without a single texture is no library.
    const uint32_t n = index.count;
    const auto idsEnd = index.ids.begin() + n;
    // Searches for a neighbour pair that does not rise, so duplicates fail too: 5, 7, 7 is
    // refused.
    if (n == 0 || std::adjacent_find(index.ids.begin(), idsEnd, std::greater_equal<>()) != idsEnd) {
        base::debugLog("loadTextureIndex: %s has no entries or unordered ids\n", packName.data());
        return kTextureBadIndex;
    }
    closeTextureStream();
    for (int32_t i = count; i-- > 0;) {
        releaseSlot(i);
    }
    freeIndex();
    // One more than the entries: the size of entry i is offsets[i + 1] - offsets[i], for the last
    // one too.
    if ((offsets = base::allocArray<uint32_t>(n + 1)) == nullptr) {
        return kTextureNoMemory;
    }
    if ((flags = base::allocArray<uint8_t>(n + 1)) == nullptr) {
        return kTextureNoFlags;
    }
    if ((ids = base::allocArray<uint16_t>(n + 1)) == nullptr) {
        return kTextureNoIds;
    }
    if ((slots = base::allocArray<TextureSlot>(n)) == nullptr) {
        return kTextureNoSlots;
    }
    if (placeholder == nullptr && (placeholder = new TextureAsset()) == nullptr) {
        return kTextureNoPlaceholder;
    }
    std::copy(index.offsets.begin(), index.offsets.end(), offsets);
    std::copy(index.ids.begin(), index.ids.end(), ids);
    count = static_cast<int32_t>(n);
    return kTextureOk;
}

void TextureLibrary::markTextureWanted(int32_t id) {
    const int32_t i = findTextureIndex(id);
    if (i >= 0) {
        flags[i] |= kTextureWanted;
    }
}

// Hands out the slot's address, not the asset, so a holder sees what later passes put there. The
// address is good until loadTextureIndex or the destructor frees the slots.
TextureSlot* TextureLibrary::findTexture(int32_t id) {
    const int32_t i = findTextureIndex(id);
    return i >= 0 ? &slots[i] : nullptr;
}

int32_t TextureLibrary::findTextureIndex(int32_t id) const {
    // The range is tested before the cast to 16 bits, which would turn 65541 into 5.
    if (id < 0 || id > UINT16_MAX || count <= 0) {
        return -1;
    }
    const uint16_t* end = ids + count;
    const uint16_t* at = std::lower_bound(static_cast<const uint16_t*>(ids), end, static_cast<uint16_t>(id));
    return at != end && *at == id ? static_cast<int32_t>(at - ids) : -1;
}

int32_t TextureLibrary::openTextureStream() {
    // bounded: a pass opened over an open one replaces it rather than
    // leaving the first stream behind.
    closeTextureStream();
    if (count <= 0) {
        return kTextureNoArchive;
    }
    stream = content::openPack(packName.data());
    if (stream == nullptr) {
        return kTextureNoArchive;
    }
    // skipPack goes in chunks of at most 10240 bytes.
    if (!skipTo(offsets[0])) {
        closeTextureStream();
        return kTextureNoArchive;
    }
    return kTextureOk;
}

void TextureLibrary::closeTextureStream() {
    content::closePack(stream);
}

bool TextureLibrary::skipTo(uint32_t target) {
    if (stream->position > target) {
        return false;
    }
    // The stream only moves forward, and the test above keeps this unsigned difference from
    // wrapping. The limit is there because skipPack is given a signed count.
    const uint32_t gap = target - stream->position;
    return gap <= INT32_MAX && content::skipPack(*stream, static_cast<int32_t>(gap)) == content::kPackOk;
}

int32_t TextureLibrary::loadTextureEntry(int32_t i) {
    if (i < 0 || i >= count || stream == nullptr) {
        return kTextureNoPass;
    }
    // bounded: entries come in ascending order; one the stream has already
    // passed cannot be read again in this pass.
    if (stream->position > offsets[i]) {
        base::reportMisuse("loadTextureEntry: entry %d lies behind the pass\n", i);
        return kTextureNoPass;
    }
    const bool last = i == count - 1;
    // Unwanted entries lose their asset and show the placeholder, yet their bytes must still be
    // skipped to bring the stream to the next entry.
    if ((flags[i] & kTextureWanted) == 0) {
        releaseSlot(i);
        slots[i] = placeholder;
        if (!last) {
            skipTo(offsets[i + 1]);
        }
        return kTextureOk;
    }
    // Already loaded in an earlier pass: the asset stays and its bytes are passed over.
    if (ownsAsset(i)) {
        if (!last) {
            skipTo(offsets[i + 1]);
        }
        return kTextureOk;
    }
    auto* asset = new TextureAsset();
    if (asset == nullptr) {
        closeTextureStream();
        return kTextureNoMemory;
    }
    slots[i] = asset;
    asset->id = ids[i];
    // The entry may start after the bytes the previous one used (padding).
    const bool atEntry = skipTo(offsets[i]);
    // Offsets of 100 and 160 let the decoder read 60 bytes. Any failure also closes the stream and
    // so ends the pass.
    if (!atEntry || decodeTextureAsset(*asset, *stream, ids[i], offsets[i + 1] - offsets[i]) < 0) {
        // bounded: a texture that failed half way is never left in use; its
        // slot falls back to the placeholder.
        releaseTextureAsset(*asset);
        delete asset;
        slots[i] = placeholder;
        closeTextureStream();
        return kTextureBadEntry;
    }
    if (!last) {
        skipTo(offsets[i + 1]);
    }
    return kTextureOk;
}

// Both ends are included and clamped: with 10 entries, -3 to 99 covers 0 to 9. Clearing the flags
// means a later pass loads these textures only if they are marked again.
void TextureLibrary::unloadTextures(int32_t first, int32_t last) {
    for (int32_t i = std::max(first, 0); i <= std::min(last, count - 1); ++i) {
        if (ownsAsset(i)) {
            releaseSlot(i);
        }
        flags[i] = 0;
    }
}

TextureLibrary* textureLibrary() {
    return librarySlot();
}

bool createTextureLibrary() {
    if (librarySlot() == nullptr) {
        librarySlot() = new TextureLibrary();
    }
    return librarySlot() != nullptr;
}

void destroyTextureLibrary() {
    delete librarySlot();
    librarySlot() = nullptr;
}

// Marks each id wanted as it looks it up, so the next pass loads it. Negative or unknown ids give
// null, and slots past the end of ids are left untouched.
void resolveTextureSlots(TextureLibrary* library, std::span<const int16_t> ids, TextureSlot** slots,
                         int32_t slotCount) {
    // bounded: an instance keeps slotCount slots per part.
    const size_t n = std::min(ids.size(), static_cast<size_t>(std::max(slotCount, 0)));
    for (size_t k = 0; k < n; ++k) {
        slots[k] = nullptr;
        if (ids[k] < 0 || library == nullptr) {
            continue;
        }
        library->markTextureWanted(ids[k]);
        slots[k] = library->findTexture(ids[k]);
    }
}

}  // namespace scene
