#pragma once
// The textures of the 3D scene, from "textureslib.bar": the index is read
// once at boot, and textures are loaded in passes over the archive. Code
// that prepares a scene flags what it needs as wanted and runs a pass,
// which decodes what is wanted and not loaded yet, skips what is loaded and
// releases what is no longer wanted. Models keep the address of a texture's
// slot, never the texture, so every pass is seen at their next draw.

#include <array>
#include <cstdint>
#include <span>

#include "base/alloc_hooks.h"
#include "content/pack_stream.h"
#include "scene/texture_asset.h"

namespace scene {

// What a model keeps per texture: the address of one of these.
using TextureSlot = TextureAsset*;

enum TextureLibraryResult : int32_t {
    kTextureOk = 0,
    kTextureNoArchive = -1,  // the archive cannot be opened
    // No memory: for the offsets when the index is read; for the asset when
    // an entry is loaded (the pass is closed).
    kTextureNoMemory = -2,
    kTextureNoFlags = -3,
    kTextureNoIds = -4,
    kTextureNoSlots = -5,
    kTextureNoPlaceholder = -6,
    // An index without entries, with ids out of order or with offsets that
    // do not fit the data.
    kTextureBadIndex = -7,
    kTextureBadEntry = -22,  // the entry cannot be decoded; the pass is closed
    kTextureNoPass = -23,    // an entry outside the index, one the pass has passed, or no pass open
};

constexpr uint8_t kTextureWanted = 1;

class TextureLibrary : public base::HookAllocated {
public:
    TextureLibrary() = default;
    TextureLibrary(const TextureLibrary&) = delete;
    TextureLibrary& operator=(const TextureLibrary&) = delete;
    // Releases every loaded texture, the arrays and the placeholder.
    ~TextureLibrary();

    // Reads the archive's index (slots all empty, nothing wanted) and closes
    // the archive again.
    int32_t loadTextureIndex();

    // An id not in the index is ignored.
    void markTextureWanted(int32_t id);
    // The address of the id's slot, or null when the id is not in the index.
    TextureSlot* findTexture(int32_t id);
    // The index of the id, or -1.
    int32_t findTextureIndex(int32_t id) const;

    // A loading pass: open, then every entry in ascending order, then close.
    int32_t openTextureStream();
    int32_t loadTextureEntry(int32_t i);
    void closeTextureStream();

    // Releases the loaded textures of indices first to last (clamped to the
    // index) and clears their wanted flags.
    void unloadTextures(int32_t first, int32_t last);

    content::PackStream* stream = nullptr;  // open only during a pass
    TextureAsset* placeholder = nullptr;    // no names, id -1: the slot of a texture a pass did not want
    TextureSlot* slots = nullptr;           // count: null, the placeholder or the texture's own asset
    int32_t count = 0;                      // textures: index entries less one
    uint32_t* offsets = nullptr;            // count + 1 absolute positions; the last ends the last entry
    uint16_t* ids = nullptr;                // count + 1, strictly ascending over the textures
    uint8_t* flags = nullptr;               // count + 1; kTextureWanted
    std::array<char, 256> packName{};

private:
    bool ownsAsset(int32_t i) const { return slots[i] != nullptr && slots[i] != placeholder; }
    void releaseSlot(int32_t i);
    void freeIndex();
    // Passes over bytes up to an absolute position of the pass's stream;
    // false when the stream is beyond it or the data ends first.
    bool skipTo(uint32_t target);
};

// The program's library; null outside the running game.
TextureLibrary* textureLibrary();
// False (and no library) when memory runs out.
bool createTextureLibrary();
void destroyTextureLibrary();

// The slots of a part's texture ids: each id is flagged wanted in the
// library and its slot kept. Ids beyond slotCount are neither flagged nor
// kept; a slot for an id below 0, or without a library, is null.
void resolveTextureSlots(TextureLibrary* library, std::span<const int16_t> ids, TextureSlot** slots, int32_t slotCount);

}  // namespace scene
