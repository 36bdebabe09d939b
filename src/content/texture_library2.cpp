/*
 * Keeps a set of textures from one file and loads those marked as wanted. The calls have an order:
 * loadTextureLibrary2 reads the index and builds the arrays, setTexture2Wanted marks entries by
 * id, and loadAllTextures2 opens the file again and lets loadTexture2 bring each slot in line with
 * its mark. An entry is inflated, turned upright, converted to 16-bit texels and stored in the
 * renderer's pool. Slots that are not wanted share one default texture, which the library owns, so
 * code that frees a slot must first compare it with that pointer.
 */
#include "content/texture_library2.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/debug_log.h"
#include "content/entry_reader.h"
#include "content/pack_stream.h"
#include "render/render_context.h"
#include "render/texture.h"
#include "render/texture_pool.h"

namespace content {
namespace {

// The pairs of the index: u32 offset and u16 id.
constexpr int32_t kIndexPairBytes = 6;
// Entries of these textures are drawn opaque: the title, the menu
// background, the car-screen header, the loading backgrounds and the logo.
constexpr int32_t kOpaqueEntries[] = {1, 4, 10, 16, 28};

// Returning a reference to the one static pointer lets the create and destroy functions change it
// through this call.
TextureLibrary2*& librarySlot() {
    static TextureLibrary2* lib = nullptr;
    return lib;
}

bool isOpaqueEntry(int32_t i) {
    return std::find(std::begin(kOpaqueEntries), std::end(kOpaqueEntries), i) != std::end(kOpaqueEntries);
}

// Everything the library holds, textures first, the last one first.
void releaseLibrary(TextureLibrary2& lib) {
    closeRawFileRef(lib.file);
    if (lib.textures != nullptr) {
        for (int32_t i = lib.count - 1; i >= 0; --i) {
            SpriteTexture* t = lib.textures[i];
            // Many slots can point to the default texture. It is skipped here and deleted once
            // after the loop, or it would be freed several times.
            if (t != nullptr && t != lib.defaultTexture) {
                releaseTexture2(*t);
                delete t;
            }
            lib.textures[i] = nullptr;
        }
    }
    delete lib.defaultTexture;
    lib.defaultTexture = nullptr;
    if (lib.wanted != nullptr) {
        // The array was allocated for every index pair, which is one more than count.
        std::memset(lib.wanted, 0, static_cast<size_t>(lib.count) + 1);
    }
    for (void* array : {static_cast<void*>(lib.textures), static_cast<void*>(lib.offsets), static_cast<void*>(lib.ids),
                        static_cast<void*>(lib.wanted), static_cast<void*>(lib.sizeBits)}) {
        base::hookFree(array);
    }
    lib.textures = nullptr;
    lib.offsets = nullptr;
    lib.ids = nullptr;
    lib.wanted = nullptr;
    lib.sizeBits = nullptr;
    // With a count of 0, loadTexture2 refuses every index and findTexture2 finds nothing, so the
    // emptied library can still be asked.
    lib.count = 0;
}

// A texture object of the renderer for the flipped RGBA pixels, in RGB565
// for opaque textures and RGBA4444 for the others.
bool uploadPixels(SpriteTexture& texture, const uint8_t* rgba, bool opaque) {
    render::RenderContext* context = render::renderContext();
    if (context == nullptr) {
        return false;
    }
    auto* names = static_cast<uint32_t*>(base::allocZeroed(sizeof(uint32_t)));
    if (names == nullptr) {
        return false;
    }
    render::genTextures(*context, 1, names);
    if (names[0] == 0) {
        base::hookFree(names);
        return false;  // every texture name is in use
    }
    // The new object is reached through the binding, so the bind must come before boundTexture is
    // read.
    render::bindTexture(*context, 0, names[0]);
    render::TextureObject* object = context->boundTexture;
    const uint32_t pixels = static_cast<uint32_t>(texture.width) * static_cast<uint32_t>(texture.height);
    // Both formats take 16 bits for a texel, hence two bytes for each pixel.
    uint8_t* chunk = object != nullptr ? render::poolAllocate(render::texturePool(), pixels * 2) : nullptr;
    if (chunk == nullptr) {
        if (object != nullptr) {
            render::releaseTextureMemory(*object);
        }
        base::hookFree(names);
        return false;
    }
    object->width = static_cast<uint32_t>(texture.width);
    object->height = static_cast<uint32_t>(texture.height);
    object->pixels16 = reinterpret_cast<uint16_t*>(chunk);
    object->format = opaque ? 0 : 2;
    for (uint32_t p = 0; p < pixels; ++p) {
        const uint32_t r = rgba[4 * p], g = rgba[4 * p + 1], b = rgba[4 * p + 2], a = rgba[4 * p + 3];
        // The opaque format keeps 5, 6 and 5 bits and drops alpha: red 255, green 128, blue 0
        // becomes 0xFC00.
        if (opaque) {
            // kept: only pure black becomes 0x0020, the opaque black
            object->pixels16[p] =
                r == 0 && g == 0 && b == 0 ? 0x0020 : static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
        } else {
            // The high four bits of each channel are kept, with red on top and alpha lowest: 255,
            // 128, 0 with alpha 255 becomes 0xF80F.
            object->pixels16[p] = static_cast<uint16_t>((r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | a >> 4);
        }
    }
    // From here the texture owns the name array, and releaseTexture2 frees it. The failures above
    // free it themselves.
    texture.names = names;
    texture.nameCount = 1;
    return true;
}

// Reads the format-8 pixels of an entry (rows bottom first) and uploads them.
bool readAndUpload(SpriteTexture& texture, EntryReader& in, bool opaque) {
    const uint32_t dataSize = in.u32();
    // Widened before the product, so that large sizes do not wrap round and slip under the limit
    // tested below.
    const uint64_t pixels = static_cast<uint64_t>(texture.width) * static_cast<uint64_t>(texture.height);
    // bounded: the texels must fit the texture region, and the data must
    // hold every pixel that is copied.
    if (!in.ok() || pixels == 0 || pixels * 2 > render::kTexturePoolBytes || dataSize < pixels * 4) {
        return false;
    }
    texture.dataSize = static_cast<int32_t>(std::min<uint64_t>(dataSize, INT32_MAX));
    const size_t bytes = static_cast<size_t>(pixels * 4);
    auto* asRead = static_cast<uint8_t*>(base::allocZeroed(bytes));
    auto* upright = static_cast<uint8_t*>(base::allocZeroed(bytes));
    bool ok = asRead != nullptr && upright != nullptr && in.read(asRead, static_cast<int32_t>(bytes));
    if (ok) {
        const size_t rowBytes = static_cast<size_t>(texture.width) * 4;
        for (int32_t r = 0; r < texture.height; ++r) {
            // The first row read is the bottom one: in a texture of height 3, row 0 is copied to
            // row 2 and row 2 to row 0.
            std::memcpy(upright + static_cast<size_t>(texture.height - 1 - r) * rowBytes, asRead + r * rowBytes,
                        rowBytes);
        }
        ok = uploadPixels(texture, upright, opaque);
    }
    // uploadPixels has written its own 16-bit copy into the pool, so neither buffer is needed
    // after it, whether it succeeded or not.
    base::hookFree(asRead);
    base::hookFree(upright);
    return ok;
}

}  // namespace

TextureLibrary2::~TextureLibrary2() {
    releaseLibrary(*this);
}

TextureLibrary2* textureLibrary2() {
    return librarySlot();
}

TextureLibrary2* createTextureLibrary2() {
    if (librarySlot() == nullptr) {
        librarySlot() = new TextureLibrary2();
    }
    return librarySlot();
}

void destroyTextureLibrary2() {
    delete librarySlot();
    librarySlot() = nullptr;
}

// The old contents go first, the wanted marks among them, so marks must be set again after each
// call. The second parameter is not used; the name comes from kTextureSet2File.
int32_t loadTextureLibrary2(TextureLibrary2& lib, const char*) {
    releaseLibrary(lib);
    std::snprintf(lib.fileName, sizeof lib.fileName, "%s", kTextureSet2File);
    RawFile* file = openRawFile(lib.fileName);
    if (file == nullptr) {
        return kTextures2NoFile;
    }
    // Every failure from here on goes through this, which closes the local file and leaves the
    // library empty instead of half built.
    const auto fail = [&](int32_t code) {
        closeRawFile(file);
        releaseLibrary(lib);
        return code;
    };
    uint8_t countBytes[2] = {};
    // The count is a signed little-endian 16-bit value. A short read counts as 0, and 0x8000 or
    // more turns negative, so both are refused below.
    const int32_t n =
        readRawFile(*file, countBytes, 2) == 2 ? static_cast<int16_t>(countBytes[0] | countBytes[1] << 8) : 0;
    // bounded: the size entry and the end of the index must be there
    if (n < kTextureSet2SizeEntry + 2) {
        return fail(kTextures2BadIndex);
    }
    // The last index pair is not a texture: offsets, marks and ids have n entries, but the
    // textures only n - 1.
    const int32_t count = n - 1;
    lib.offsets = base::allocArray<uint32_t>(n);
    if (lib.offsets == nullptr) {
        return fail(kTextures2NoOffsets);
    }
    lib.wanted = base::allocArray<uint8_t>(n);
    if (lib.wanted == nullptr) {
        return fail(kTextures2NoWanted);
    }
    lib.ids = base::allocArray<uint16_t>(n);
    if (lib.ids == nullptr) {
        return fail(kTextures2NoIds);
    }
    lib.textures = base::allocArray<SpriteTexture*>(count);
    if (lib.textures == nullptr) {
        return fail(kTextures2NoRecords);
    }
    lib.sizeBits = base::allocArray<uint8_t>(count);
    if (lib.sizeBits == nullptr) {
        return fail(kTextures2NoSizeBits);
    }
    lib.defaultTexture = new SpriteTexture();
    if (lib.defaultTexture == nullptr) {
        return fail(kTextures2NoDefault);
    }
    // Set only now that the arrays exist, because releaseLibrary walks them by this count. An
    // earlier failure leaves it at 0.
    lib.count = count;
    // Stored offsets count from the end of the index, which is the two count bytes and n pairs of
    // six. With n = 100 that is byte 602, so a stored 50 means byte 652 of the file.
    const int64_t base = int64_t{kIndexPairBytes} * n + 2;
    for (int32_t k = 0; k < n; ++k) {
        uint8_t pair[kIndexPairBytes] = {};
        if (readRawFile(*file, pair, kIndexPairBytes) != kIndexPairBytes) {
            return fail(kTextures2BadIndex);
        }
        // The top byte is widened before its shift. As a plain int, a byte of 0x80 or more would
        // make the offset negative, and it would pass the test against the file size.
        const int64_t offset = base + (pair[0] | pair[1] << 8 | pair[2] << 16 | static_cast<int64_t>(pair[3]) << 24);
        if (offset > file->size) {
            return fail(kTextures2BadIndex);
        }
        lib.offsets[k] = static_cast<uint32_t>(offset);
        lib.ids[k] = static_cast<uint16_t>(pair[4] | pair[5] << 8);
    }
    seekRawFile(*file, static_cast<int32_t>(lib.offsets[kTextureSet2SizeEntry]));
    if (readRawFile(*file, lib.sizeBits, count - 1) != count - 1) {
        return fail(kTextures2BadIndex);
    }
    // This file was needed only for the index. loadAllTextures2 opens its own handle in lib.file.
    closeRawFile(file);
    return kTextures2Ok;
}

int32_t loadAllTextures2(TextureLibrary2& lib) {
    closeRawFileRef(lib.file);
    lib.file = openRawFile(lib.fileName[0] != '\0' ? lib.fileName : kTextureSet2File);
    if (lib.file == nullptr) {
        return kTextures2NoFile;
    }
    int32_t result = kTextures2Ok;
    for (int32_t i = 0; i < kTextureSet2Textures; ++i) {
        const int32_t r = loadTexture2(lib, i);
        // A failed entry is reported rather than hidden behind a success.
        if (r < 0 && result == kTextures2Ok) {
            result = r;
        }
    }
    closeRawFileRef(lib.file);
    return result;
}

int32_t loadTexture2(TextureLibrary2& lib, int32_t i) {
    // The entry can only be read while lib.file is open, which loadAllTextures2 sees to.
    if (i < 0 || i >= lib.count || lib.file == nullptr || lib.textures == nullptr) {
        return kTexture2NotOpen;
    }
    SpriteTexture*& slot = lib.textures[i];
    const bool loaded = slot != nullptr && slot != lib.defaultTexture;
    // Bit 0 must be set and bit 1 clear, so only a mark ending in binary 01 loads. Marks of 0, 2
    // and 3 all give the slot the default texture.
    if ((lib.wanted[i] & 3) != 1) {
        if (loaded) {
            releaseTexture2(*slot);
            delete slot;
        }
        slot = lib.defaultTexture;
        return kTextures2Ok;
    }
    if (loaded) {
        return kTextures2Ok;
    }
    slot = new SpriteTexture();
    if (slot == nullptr) {
        // The slot gets the default back, so it does not stay null for texture2ById.
        slot = lib.defaultTexture;
        closeRawFileRef(lib.file);
        return kTexture2NoMemory;
    }
    seekRawFile(*lib.file, static_cast<int32_t>(lib.offsets[i]));
    PackStream stream;
    stream.file = lib.file;
    bool ok = startPackInflate(stream) == 1;
    slot->id = lib.ids[i];
    if (ok) {
        EntryReader in(stream);
        slot->width = static_cast<int32_t>(in.u16());
        slot->height = static_cast<int32_t>(in.u16());
        slot->formatCode = static_cast<int32_t>(in.u16());
        slot->extra = static_cast<uint16_t>(in.u16());
        // Some format codes come without pixels and are complete after the four header words. Of
        // the others only RGBA8888 is read, and any other code counts as damaged.
        ok = in.ok() && (isPixellessTextureCode(slot->formatCode) ||
                         (slot->formatCode == kTextureEntryRgba8888 && readAndUpload(*slot, in, isOpaqueEntry(i))));
    }
    // The stream only borrowed lib.file, which the next entry still needs, so it is detached
    // before the file can be closed below.
    detachPackFile(stream);
    if (!ok) {
        // The record stays as read and draws nothing; the file closes, so
        // the rest of this pass reports kTexture2NotOpen.
        base::debugLog("loadTexture2: entry %d of %s is damaged\n", i, kTextureSet2File);
        closeRawFileRef(lib.file);
        return kTexture2BadData;
    }
    return kTextures2Ok;
}

// Gives back the renderer's memory and the name array but not the record itself, which the callers
// delete. Without a render context only the array is freed.
void releaseTexture2(SpriteTexture& texture) {
    render::RenderContext* context = render::renderContext();
    for (int32_t k = 0; k < texture.nameCount && texture.names != nullptr; ++k) {
        if (context != nullptr && texture.names[k] != 0) {
            render::releaseTextureMemory(render::textureSlot(*context, texture.names[k]));
        }
    }
    base::freeArray(texture.names);
    texture.nameCount = 0;
}

int32_t findTexture2(const TextureLibrary2& lib, int32_t id) {
    // The range is tested before the cast to 16 bits, since 0x10001 would otherwise be cut to 1
    // and find the wrong texture.
    if (lib.ids == nullptr || id < 0 || id > 0xFFFF) {
        return -1;
    }
    const uint16_t* begin = lib.ids;
    const uint16_t* end = lib.ids + lib.count;
    // The binary search needs the ids in ascending order. loadTextureLibrary2 stores them in the
    // order of the file and does not sort them.
    const uint16_t* it = std::lower_bound(begin, end, static_cast<uint16_t>(id));
    return it != end && *it == id ? static_cast<int32_t>(it - begin) : -1;
}

void setTexture2Wanted(TextureLibrary2& lib, int32_t id, bool wanted) {
    const int32_t k = findTexture2(lib, id);
    if (k >= 0) {
        // Only bit 0 changes, and nothing is loaded or freed until the next loadTexture2 for this
        // entry. An unknown id is ignored.
        lib.wanted[k] = static_cast<uint8_t>(wanted ? (lib.wanted[k] | 1) : (lib.wanted[k] & ~1));
    }
}

const SpriteTexture* texture2ById(const TextureLibrary2& lib, int32_t id) {
    const int32_t k = findTexture2(lib, id);
    // Null means an unknown id or a slot that no load pass has reached. An entry that was passed
    // over as not wanted gives the default texture instead.
    return k >= 0 && lib.textures != nullptr ? lib.textures[k] : nullptr;
}

}  // namespace content
