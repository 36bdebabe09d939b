#pragma once
// TextureLibrary2: the 44 textures of "textureslib2.bar" that the sprite
// banks cut their modules from. The index is read once at start; textures
// are then loaded and released to match the wanted flags that the sprite
// bank loader sets (bank i wants the texture of id i + 1). Each is
// decompressed on its own, turned into RGB565 or RGBA4444 and uploaded as a
// texture object of the renderer, from which the banks blit.

#include <cstdint>

#include "base/alloc_hooks.h"

namespace content {

struct RawFile;

constexpr const char* kTextureSet2File = "textureslib2.bar";
constexpr int32_t kTextureSet2Textures = 44;  // entries 0..43; entry 44 holds their size bytes
constexpr int32_t kTextureSet2SizeEntry = 44;

// Format codes of a texture entry.
constexpr int32_t kTextureEntryRgba8888 = 8;
constexpr bool isPixellessTextureCode(int32_t code) {
    return code == 5 || code == 6 || code == 0x200;
}

// One loaded texture.
struct SpriteTexture : base::HookAllocated {
    int32_t width = 0;
    int32_t height = 0;
    int32_t formatCode = 0;
    int32_t nameCount = 0;  // 1 once uploaded
    int32_t dataSize = 0;
    uint16_t extra = 0;         // as read, not used
    uint32_t* names = nullptr;  // nameCount texture names of the renderer, owned
    int32_t id = -1;            // -1 for the empty record
};

class TextureLibrary2 : public base::HookAllocated {
public:
    TextureLibrary2() = default;
    TextureLibrary2(const TextureLibrary2&) = delete;
    TextureLibrary2& operator=(const TextureLibrary2&) = delete;
    // Releases every loaded texture (the last first), then the arrays.
    ~TextureLibrary2();

    RawFile* file = nullptr;                  // open only while textures load
    SpriteTexture* defaultTexture = nullptr;  // stands for every texture that is not loaded
    SpriteTexture** textures = nullptr;       // count records (null before the first pass)
    int32_t count = 0;                        // entries: N - 1
    uint32_t* offsets = nullptr;              // N file offsets
    uint16_t* ids = nullptr;                  // N ids, ascending
    uint8_t* wanted = nullptr;                // N flags; bit 0: a loaded bank uses the texture
    uint8_t* sizeBits = nullptr;              // count bytes: low nibble log2 width, high log2 height
    char fileName[256] = {};
};

// Results of the library calls.
enum TextureSet2Result : int32_t {
    kTextures2Ok = 0,
    kTextures2NoFile = -1,
    kTextures2NoOffsets = -2,
    kTextures2NoWanted = -3,
    kTextures2NoIds = -4,
    kTextures2NoRecords = -5,
    kTextures2NoDefault = -6,
    kTextures2NoSizeBits = -10,
    kTextures2BadIndex = -11,  // an index or size entry that the file does not hold
    kTexture2BadData = -22,
    kTexture2NotOpen = -23,
};
constexpr int32_t kTexture2NoMemory = -2;

// The program's library; null before createTextureLibrary2.
TextureLibrary2* textureLibrary2();
// Makes the empty library; null when memory is short.
TextureLibrary2* createTextureLibrary2();
void destroyTextureLibrary2();

// Reads the index and the size bytes; always "textureslib2.bar".
int32_t loadTextureLibrary2(TextureLibrary2& lib, const char* name);
// Loads and releases textures 0..43 to match the wanted flags: 0, or the
// first failure of a texture (the file missing: kTextures2NoFile).
int32_t loadAllTextures2(TextureLibrary2& lib);
// One texture by its entry: loads it when wanted, releases it when not.
int32_t loadTexture2(TextureLibrary2& lib, int32_t i);
// Gives the texture objects back to the renderer and frees the buffers.
void releaseTexture2(SpriteTexture& texture);

// The entry of a texture id, or -1.
int32_t findTexture2(const TextureLibrary2& lib, int32_t id);
// Sets or clears the wanted flag of a texture id; nothing when absent.
void setTexture2Wanted(TextureLibrary2& lib, int32_t id, bool wanted);
// The record of a texture id (the default record when not loaded), or null.
const SpriteTexture* texture2ById(const TextureLibrary2& lib, int32_t id);

}  // namespace content
