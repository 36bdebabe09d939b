/*
 * Exercises the texture library against archives written on the spot: a test builds entries,
 * writes them as one file into a temporary program folder, loads the index, marks ids as wanted
 * and runs a loading pass. It then compares the library's slots with the renderer's texture
 * objects, names and pool chunks, so a leak or a stale name shows up as a wrong count. The calls
 * depend on their order: index, wants, open, entries in rising order, close. The tests reach
 * straight into the library's count, ids, flags, slots and stream, which are the state those calls
 * share.
 */
#include "scene/texture_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "packbuild/texture_library_writer.h"
#include "render/gl_enums.h"
#include "render/internal/raster_state.h"
#include "render/matrices.h"
#include "render/texture.h"
#include "render/texture_pool.h"
#include "render/vertex_stage.h"
#include "scene/car_textures.h"
#include "scene/scene_fixture.h"
#include "support/temp_folder.h"

namespace {

using packbuild::Bytes;
using packbuild::TextureEntry;
using scene::TextureLibrary;

// A paletted texture whose palette k holds colour 100 x k + i at entry i
// and whose indices run through the palette.
TextureEntry paletted(uint16_t id, uint16_t width, uint16_t height, int entries = 4, int palettes = 1,
                      uint16_t format = packbuild::kTexturePaletted) {
    TextureEntry t;
    t.id = id;
    t.width = width;
    t.height = height;
    t.format = format;
    for (int k = 0; k < palettes; ++k) {
        std::vector<uint16_t> colours;
        for (int i = 0; i < entries; ++i) {
            colours.push_back(static_cast<uint16_t>(100 * k + i));
        }
        t.palettes.push_back(colours);
    }
    for (int i = 0; i < width * height; ++i) {
        // With the default 4 entries an 8-wide row reads 0 1 2 3 0 1 2 3, so no index lies past
        // the palette unless a test overwrites one.
        t.texels.push_back(static_cast<uint8_t>(i % entries));
    }
    return t;
}

class TextureLibraryTest : public scene_testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The library must look for its archive in the temporary folder, so this comes before a
        // test loads an index.
        folder.useAsProgramFolder();
    }

    // The library of these entries (id, bytes), in this order.
    void writeEntries(const std::vector<packbuild::IdEntry>& entries) {
        // Takes entries that are already encoded, so a test can store damaged bytes, no entries at
        // all, or ids out of order. Both writers use the same file name, so a later write replaces
        // the archive.
        testing_support::writeBytes(folder.file("textureslib.bar"),
                                    packbuild::writePackContainer(packbuild::writeIdIndexed(entries)));
    }
    void writeTextures(const std::vector<TextureEntry>& textures) {
        testing_support::writeBytes(folder.file("textureslib.bar"), packbuild::writeTextureLibrary(textures));
    }
    // One loading pass; the answer of the first entry that fails, else 0.
    int32_t pass() {
        // A failed open gives -1 rather than the library's own code. When an entry fails, the
        // helper returns without closing the stream and relies on the library to have ended the
        // pass itself.
        if (library.openTextureStream() != 0) {
            return -1;
        }
        for (int32_t i = 0; i < library.count; ++i) {
            const int32_t r = library.loadTextureEntry(i);
            if (r != 0) {
                return r;
            }
        }
        library.closeTextureStream();
        return 0;
    }
    void wantAll() {
        for (int32_t i = 0; i < library.count; ++i) {
            // Goes through the id lookup rather than setting flags directly, so the index must be
            // loaded first.
            library.markTextureWanted(library.ids[i]);
        }
    }
    int32_t namesInUse() {
        // Counts the texture names held in the renderer's context, whoever generated them.
        return static_cast<int32_t>(std::count_if(ctx().textures.begin(), ctx().textures.end(),
                                                  [](const render::TextureObject& t) { return t.inUse != 0; }));
    }
    int32_t chunksInUse() {
        const render::TexturePool& pool = *render::texturePool();
        return static_cast<int32_t>(std::count(pool.chunkInUse.begin(), pool.chunkInUse.end(), 1));
    }
    // Dereferences the slot unchecked: it is null before a pass has reached the entry and after an
    // unload.
    scene::TextureAsset& asset(int32_t i) { return *library.slots[i]; }

    // Declared before the library, so the library is destroyed first, while its folder still
    // exists.
    testing_support::TempFolder folder;
    TextureLibrary library;
};

TEST_F(TextureLibraryTest, TheIndexFindsItsIdsAndNothingElse) {
    writeTextures({paletted(5, 8, 8), paletted(1000, 8, 8), paletted(20040, 8, 8)});
    ASSERT_EQ(library.loadTextureIndex(), scene::kTextureOk);
    EXPECT_EQ(library.stream, nullptr) << "the archive is closed again";
    ASSERT_EQ(library.count, 3);
    EXPECT_EQ(library.findTextureIndex(1000), 1);
    // The lookup returns the address of the slot, not the texture. A null result therefore means
    // an unknown id, while a known id that is not loaded gives a valid pointer to a null slot, as
    // id 5 does below.
    EXPECT_EQ(library.findTexture(20040), &library.slots[2]);
    EXPECT_EQ(*library.findTexture(5), nullptr);
    // The absent ids lie below the first id, between two ids, above the last, and outside the
    // 16-bit range on either side.
    for (const int32_t absent : {0, 6, 30000, -1, 70000}) {
        EXPECT_EQ(library.findTexture(absent), nullptr) << absent;
        library.markTextureWanted(absent);
    }
    // Marking an absent id must leave the flags of the real entries untouched.
    EXPECT_TRUE(std::all_of(library.flags, library.flags + 3, [](uint8_t f) { return f == 0; }));
    library.markTextureWanted(1000);
    EXPECT_EQ(library.flags[1], scene::kTextureWanted);
}

TEST_F(TextureLibraryTest, AnIndexWithoutEntriesOrInDisorderIsRefused) {
    // Nothing has been written to the folder yet, and a missing archive has its own answer,
    // distinct from a bad index.
    EXPECT_EQ(library.loadTextureIndex(), scene::kTextureNoArchive);
    // No entries, ids falling from 7 to 5, and id 7 twice: ids must rise strictly.
    const std::vector<std::vector<packbuild::IdEntry>> bad = {
        {},
        {{7, packbuild::writeTextureEntry(paletted(7, 8, 8))}, {5, packbuild::writeTextureEntry(paletted(5, 8, 8))}},
        {{7, packbuild::writeTextureEntry(paletted(7, 8, 8))}, {7, packbuild::writeTextureEntry(paletted(7, 8, 8))}},
    };
    for (const auto& entries : bad) {
        writeEntries(entries);
        EXPECT_EQ(library.loadTextureIndex(), scene::kTextureBadIndex) << entries.size();
        // A refused index leaves the count at zero, so a lookup finds nothing even for id 7, which
        // two of the archives hold.
        EXPECT_EQ(library.count, 0);
        EXPECT_EQ(library.findTexture(7), nullptr);
    }
}

TEST_F(TextureLibraryTest, APassThatWantsNothingLeavesEverySlotOnThePlaceholder) {
    writeTextures({paletted(1, 8, 8), paletted(2, 16, 8, 4, 2), paletted(3, 8, 8)});
    ASSERT_EQ(library.loadTextureIndex(), 0);
    const int32_t namesBefore = namesInUse();
    wantAll();
    ASSERT_EQ(pass(), 0);
    // Each palette has a renderer name of its own: 1 + 2 + 1 = 4.
    EXPECT_EQ(namesInUse(), namesBefore + 4);
    // Only the wants are cleared, with no unload call, so it is the next pass that has to release
    // what the first one loaded.
    std::fill(library.flags, library.flags + library.count, 0);
    ASSERT_EQ(pass(), 0);
    for (int32_t i = 0; i < library.count; ++i) {
        // Compared by address: the unwanted slots share one placeholder object.
        EXPECT_EQ(library.slots[i], library.placeholder) << i;
    }
    EXPECT_EQ(namesInUse(), namesBefore);
    EXPECT_EQ(chunksInUse(), 0);
    // The id -1 and the missing names tell the placeholder from a loaded texture.
    EXPECT_EQ(library.placeholder->id, -1);
    EXPECT_EQ(library.placeholder->names, nullptr);
}

TEST_F(TextureLibraryTest, TwoPassesWithTheSameWantsDecodeEachTextureOnce) {
    writeTextures({paletted(1, 8, 8), paletted(2, 16, 16, 16, 3), paletted(3, 32, 8)});
    ASSERT_EQ(library.loadTextureIndex(), 0);
    wantAll();
    ASSERT_EQ(pass(), 0);
    // Equal asset pointers alone would not rule out a second upload into the same asset, so the
    // names (1 + 3 + 1 = 5) and the pool chunks are recorded as well.
    std::vector<scene::TextureAsset*> first(library.slots, library.slots + library.count);
    std::vector<uint32_t> names;
    for (scene::TextureAsset* a : first) {
        names.insert(names.end(), a->names, a->names + a->paletteCount);
    }
    const int32_t chunks = chunksInUse();
    ASSERT_EQ(pass(), 0);
    for (int32_t i = 0; i < library.count; ++i) {
        EXPECT_EQ(library.slots[i], first[i]) << i;
    }
    std::vector<uint32_t> again;
    for (scene::TextureAsset* a : first) {
        again.insert(again.end(), a->names, a->names + a->paletteCount);
    }
    EXPECT_EQ(again, names);
    EXPECT_EQ(chunksInUse(), chunks);
    // The total equals the five recorded names, so the second pass generated none beside them.
    EXPECT_EQ(namesInUse(), static_cast<int32_t>(names.size()));
}

TEST_F(TextureLibraryTest, PalettesLieAtStridesOf32BytesAndZeroMeans256Entries) {
    struct Case {
        int entries;
        int palettes;
        uint32_t strideBytes;
    };
    // A colour takes 2 bytes and each palette is rounded up to a multiple of 32: 8 entries need 16
    // bytes and get 32, 17 need 34 and get 64, 256 fill 512 exactly, and a single entry still gets
    // 32.
    for (const Case c : {Case{8, 3, 32}, Case{256, 2, 512}, Case{17, 2, 64}, Case{1, 1, 32}}) {
        TextureEntry t = paletted(9, 8, 4, c.entries, c.palettes);
        writeTextures({t});
        ASSERT_EQ(library.loadTextureIndex(), 0);
        wantAll();
        ASSERT_EQ(pass(), 0) << c.entries;
        const scene::TextureAsset& a = asset(0);
        EXPECT_EQ(a.paletteEntries, c.entries);
        EXPECT_EQ(a.paletteCount, c.palettes);
        EXPECT_EQ(a.format, static_cast<int32_t>(render::kGlRgba));
        EXPECT_EQ(a.pixels, nullptr) << "indices are freed after the upload";
        for (int k = 0; k < c.palettes; ++k) {
            const render::TextureObject& object = render::textureSlot(ctx(), a.names[k]);
            // The asset holds two blocks of palettes, and each texture object points into both at
            // the same offset. The addresses are compared as bytes because the stride is given in
            // bytes.
            const auto* base = reinterpret_cast<const uint8_t*>(a.palettes);
            const auto* copy = reinterpret_cast<const uint8_t*>(a.paletteCopy);
            EXPECT_EQ(reinterpret_cast<const uint8_t*>(object.palette), base + k * c.strideBytes) << k;
            EXPECT_EQ(reinterpret_cast<const uint8_t*>(object.sourcePalette), copy + k * c.strideBytes) << k;
            EXPECT_EQ(object.paletteEntries, static_cast<uint32_t>(c.entries));
            // For 17 entries the last colour of palette 1 is 100 + 16 = 116, which a wrong stride
            // would miss.
            EXPECT_EQ(object.palette[c.entries - 1], 100 * k + c.entries - 1);
            EXPECT_EQ(object.indices[5], 5 % c.entries);
            EXPECT_EQ(object.format, render::kGlUnsignedShort565);
        }
        // Empties the slot before the next case loads its index into the same library.
        library.unloadTextures(0, 0);
    }
    // The entry count byte itself: 0 stands for 256.
    const Bytes entry = packbuild::writeTextureEntry(paletted(9, 8, 4, 256, 1));
    EXPECT_EQ(entry[6], 0);
    // Width, height and format fill bytes 0 to 5, so the entry count is byte 6 and the palette
    // count byte 7. A count of 256 does not fit a byte, hence the zero.
    EXPECT_EQ(entry[7], 1);
}

// An index-alpha texture keeps its opacity above the colour in each index
// byte, and a triangle drawn with texturing off (a model's untextured batch
// after it) reads its palette by the whole byte: each of its palettes has
// room for every byte value, black past its own colours.
TEST_F(TextureLibraryTest, AnIndexAlphaPaletteHasRoomForEveryIndexByte) {
    TextureEntry t = paletted(9, 8, 8, 2, 2, packbuild::kTexturePalettedAlpha);
    for (size_t i = 0; i < t.texels.size(); ++i) {
        // The low three bits are the colour index and the upper five the opacity, 31 at most: 31
        // << 3 is 0xF8, so the bytes are 0xF8 and 0xF9.
        t.texels[i] = static_cast<uint8_t>(0xF8 | (i % 2));  // opaque, colour 0 or 1
    }
    writeTextures({t});
    ASSERT_EQ(library.loadTextureIndex(), 0);
    wantAll();
    ASSERT_EQ(pass(), 0);
    const scene::TextureAsset& a = asset(0);
    const render::TextureObject& second = render::textureSlot(ctx(), a.names[1]);
    // The second palette starts 256 colours on, although each has only two. Packed by the usual
    // 32-byte stride it would start after 16.
    EXPECT_EQ(second.palette, a.palettes + 256);
    // Palette 1 holds 100 and 101. Entry 0xF9 is the whole byte of an opaque texel of colour 1,
    // and it has to read as black.
    EXPECT_EQ(second.palette[1], 101);
    EXPECT_EQ(second.palette[0xF9], 0);

    render::fillRoutineTables(ctx());  // the real routines, not the fixture's recorder
    engine().beginFrame3D();
    engine().bindModelTexture(0, a);
    // Switched off after the bind, so the draw runs untextured while the index-alpha texture is
    // still the one bound.
    ctx().texture2DEnabled = 0;
    engine().pushScreenSpaceMatrix();
    constexpr int32_t kOne = math::kQ15One;
    // A square from -20 to 20 on both axes, drawn as two triangles that share the corners 0 and 2.
    // It covers the pixel at column 200, row 120 that is checked below.
    const int32_t positions[12] = {-20 * kOne, -20 * kOne, 0, 20 * kOne,  -20 * kOne, 0,
                                   20 * kOne,  20 * kOne,  0, -20 * kOne, 20 * kOne,  0};
    const int32_t texCoords[8] = {0, 0, kOne, 0, kOne, kOne, 0, kOne};
    const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
    render::drawCallPreamble(ctx(), positions, 0, texCoords, 0);
    render::drawIndexedTriangles(ctx(), 6, indices);
    render::popMatrix(ctx());
    engine().endFrame3D();
    EXPECT_EQ(pixels[120 * 400 + 200], 0) << "the index bytes name no colour of the palette";
    // Every pixel is either 0xFFFF or 0. Had an index byte picked up memory outside the black
    // filler, some other value could appear here.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFF) + std::count(pixels.begin(), pixels.end(), 0),
              static_cast<std::ptrdiff_t>(pixels.size()));
}

TEST_F(TextureLibraryTest, ThePaletteLayoutOfTheFormatWordGivesTheUploadKind) {
    TextureEntry keyed = paletted(1, 8, 8, 4, 1, packbuild::kTexturePalettedKeyed);
    TextureEntry alpha = paletted(2, 8, 8, 4, 1, packbuild::kTexturePalettedAlpha);
    writeTextures({keyed, alpha, paletted(3, 8, 8)});
    ASSERT_EQ(library.loadTextureIndex(), 0);
    wantAll();
    ASSERT_EQ(pass(), 0);
    // The slots follow the order of the archive: keyed, alpha, plain.
    const render::TextureObject& k = render::textureSlot(ctx(), asset(0).names[0]);
    const render::TextureObject& a = render::textureSlot(ctx(), asset(1).names[0]);
    const render::TextureObject& p = render::textureSlot(ctx(), asset(2).names[0]);
    EXPECT_EQ(k.format, render::kPaletteKeyed);
    EXPECT_EQ(k.colourKey, 1);
    EXPECT_EQ(a.format, render::kPaletteIndexAlpha);
    EXPECT_EQ(a.blendKind, 2u);
    EXPECT_EQ(p.colourKey, 0);
    // The asset keeps the format word of the entry, apart from the upload kind that the texture
    // object carries.
    EXPECT_EQ(asset(1).rawFormat, packbuild::kTexturePalettedAlpha);
}

// Luminance (8 x 4 tiles of bytes) and luminance with alpha (4 x 4 tiles of
// byte pairs), written by hand so that the writer's tiling is checked too.
TEST_F(TextureLibraryTest, EachTiledFormatConsumesExactlyItsBytesAndIsUntiled) {
    struct Case {
        uint16_t format;
        uint16_t width, height;
        uint32_t texelBytes;
    };
    for (const Case c : {Case{packbuild::kTextureLuminance, 16, 8, 1}, Case{packbuild::kTextureLuminanceAlpha, 8, 4, 2},
                         Case{packbuild::kTextureLuminanceAlpha, 16, 8, 2}}) {
        // Either way a tile is 32 bytes: 8 x 4 single bytes or 4 x 4 pairs.
        const uint32_t tileWidth = c.texelBytes == 1 ? 8 : 4;
        Bytes rows(static_cast<size_t>(c.width) * c.height * c.texelBytes);
        Bytes tiled(rows.size());
        for (uint32_t y = 0; y < c.height; ++y) {
            for (uint32_t x = 0; x < c.width; ++x) {
                // Tiles run left to right, then down, with rows in order inside each tile. In the
                // 16 x 8 luminance case texel (9, 5) is in tile 1 * 2 + 1 = 3, at 3 * 32 + 1 * 8 +
                // 1 = 105, while in plain rows it is number 89.
                const uint32_t tile = (y / 4) * (c.width / tileWidth) + x / tileWidth;
                const uint32_t at = tile * tileWidth * 4 + (y % 4) * tileWidth + x % tileWidth;
                for (uint32_t b = 0; b < c.texelBytes; ++b) {
                    // The largest value is 127 * 2 + 1 = 255, so nothing wraps and each byte of an
                    // image is unique; a misplaced texel cannot go unnoticed.
                    const uint8_t v = static_cast<uint8_t>((y * c.width + x) * 2 + b);
                    rows[(y * c.width + x) * c.texelBytes + b] = v;
                    tiled[at * c.texelBytes + b] = v;
                }
            }
        }
        ASSERT_EQ(packbuild::tileTexels(rows, c.width, c.height, c.texelBytes), tiled);
        Bytes entry;
        packbuild::putU16(entry, c.width);
        packbuild::putU16(entry, c.height);
        packbuild::putU16(entry, c.format);
        // The texels follow the three header words directly, with no palette counts between them.
        entry.insert(entry.end(), tiled.begin(), tiled.end());
        TextureEntry written;
        written.width = c.width;
        written.height = c.height;
        written.format = c.format;
        written.texels = rows;
        ASSERT_EQ(packbuild::writeTextureEntry(written), entry);

        writeEntries({{1, entry}, {2, packbuild::writeTextureEntry(paletted(2, 8, 8))}});
        ASSERT_EQ(library.loadTextureIndex(), 0);
        wantAll();
        // The pass is run by hand here, to look at the stream between the two entries.
        ASSERT_EQ(library.openTextureStream(), 0);
        ASSERT_EQ(library.loadTextureEntry(0), 0);
        // Reading too few or too many bytes would leave the stream off the start of entry 1.
        EXPECT_EQ(library.stream->position, library.offsets[1]);
        ASSERT_EQ(library.loadTextureEntry(1), 0);
        library.closeTextureStream();
        const scene::TextureAsset& a = asset(0);
        // -1 says that there is no palette, yet the count is 1 because the texture still needs one
        // renderer name.
        EXPECT_EQ(a.paletteEntries, -1);
        EXPECT_EQ(a.paletteCount, 1);
        EXPECT_EQ(a.format, static_cast<int32_t>(c.texelBytes == 1 ? render::kGlLuminance : render::kGlLuminanceAlpha));
        EXPECT_EQ(a.dataSize, static_cast<int32_t>(rows.size()));
        // Unlike ordinary paletted indices, these texels stay in memory after the upload, back in
        // plain row order.
        ASSERT_NE(a.pixels, nullptr);
        EXPECT_TRUE(std::equal(rows.begin(), rows.end(), a.pixels)) << c.format;
        const render::TextureObject& object = render::textureSlot(ctx(), a.names[0]);
        EXPECT_EQ(object.width, c.width);
        EXPECT_NE(object.pixels16, nullptr);
        EXPECT_EQ(asset(1).paletteEntries, 4) << "the next entry starts where this one ends";
        library.unloadTextures(0, 1);
    }
}

TEST_F(TextureLibraryTest, TheLuminanceUploadReachesItsTextureWhicheverUnitIsActive) {
    TextureEntry t;
    t.id = 1;
    t.width = 8;
    t.height = 4;
    t.format = packbuild::kTextureLuminance;
    // 8 x 4 bytes, exactly one luminance tile.
    t.texels.assign(32, 7);
    writeTextures({t});
    ASSERT_EQ(library.loadTextureIndex(), 0);
    wantAll();
    // With unit 1 active, an upload that took unit 0 for granted would put the texels elsewhere.
    // The pass must also leave the active unit as it found it.
    ctx().activeTexture = render::kGlTexture0 + 1;
    ASSERT_EQ(pass(), 0);
    EXPECT_EQ(ctx().activeTexture, render::kGlTexture0 + 1);
    EXPECT_NE(render::textureSlot(ctx(), asset(0).names[0]).pixels16, nullptr);
}

TEST_F(TextureLibraryTest, AnEmptyEntryKeepsItsSizeAndHasNoRendererTexture) {
    TextureEntry empty;
    empty.id = 1;
    empty.width = 64;
    empty.height = 32;
    empty.format = packbuild::kTextureEmpty;
    writeTextures({empty, paletted(2, 8, 8)});
    ASSERT_EQ(library.loadTextureIndex(), 0);
    wantAll();
    ASSERT_EQ(pass(), 0);
    EXPECT_EQ(asset(0).width, 64u);
    EXPECT_EQ(asset(0).height, 32u);
    EXPECT_EQ(asset(0).names, nullptr);
    // The slot holds an asset of its own, not the placeholder, whose id is -1. That the following
    // entry loads shows the empty one was read to its proper end.
    EXPECT_EQ(asset(0).id, 1);
    EXPECT_EQ(asset(1).paletteEntries, 4);
}

TEST_F(TextureLibraryTest, Ids30940To30943KeepTheirIndices) {
    // 30939 and 30944 lie just outside the range and lose their indices after the upload; 30940
    // and 30943 are its two ends.
    writeTextures({paletted(30939, 8, 8), paletted(30940, 8, 8), paletted(30943, 8, 8), paletted(30944, 8, 8)});
    ASSERT_EQ(library.loadTextureIndex(), 0);
    wantAll();
    ASSERT_EQ(pass(), 0);
    EXPECT_EQ(asset(0).pixels, nullptr);
    ASSERT_NE(asset(1).pixels, nullptr);
    EXPECT_EQ(asset(1).pixels[3], 3);
    EXPECT_NE(asset(2).pixels, nullptr);
    EXPECT_EQ(asset(3).pixels, nullptr);
    EXPECT_EQ(asset(1).dataSize, 64);
}

TEST_F(TextureLibraryTest, ACarTextureRecordsItsFirstNameEachTimeItIsDecoded) {
    // The table is reached through a global accessor, so names left by an earlier test are wiped
    // first.
    scene::carTextureNames() = {};
    writeTextures({paletted(20040, 8, 8, 4, 2), paletted(20055, 8, 8)});
    ASSERT_EQ(library.loadTextureIndex(), 0);
    wantAll();
    ASSERT_EQ(pass(), 0);
    // Id 20040 lands in row 2, column 0 and id 20055 in row 2, column 3. The first texture has two
    // palettes, but only its first name is recorded.
    EXPECT_EQ(scene::carTextureNames()[2][0], asset(0).names[0]);
    EXPECT_EQ(scene::carTextureNames()[2][3], asset(1).names[0]);
    const uint32_t before = asset(0).names[0];
    library.unloadTextures(0, 1);
    EXPECT_EQ(library.slots[0], nullptr);
    // Taking the freed name forces the second decode to get a different one; otherwise a table
    // that was never updated would still match.
    uint32_t taken = 0;
    render::genTextures(ctx(), 1, &taken);
    EXPECT_EQ(taken, before) << "the released name is free again";
    // The unload cleared the wants, so they have to be marked again.
    wantAll();
    ASSERT_EQ(pass(), 0);
    EXPECT_NE(asset(0).names[0], before);
    EXPECT_EQ(scene::carTextureNames()[2][0], asset(0).names[0]);
}

TEST_F(TextureLibraryTest, UnloadingReleasesOwnTexturesInTheRangeAndClearsTheirWants) {
    writeTextures({paletted(1, 8, 8), paletted(2, 8, 8), paletted(3, 8, 8), paletted(4, 8, 8)});
    ASSERT_EQ(library.loadTextureIndex(), 0);
    // Id 1 is not marked, so its slot gets the placeholder.
    library.markTextureWanted(2);
    library.markTextureWanted(3);
    library.markTextureWanted(4);
    ASSERT_EQ(pass(), 0);
    EXPECT_EQ(library.slots[0], library.placeholder);
    // The range includes both ends and is cut to the entries that exist: -5 to 2 covers slots 0, 1
    // and 2 and leaves slot 3 loaded.
    library.unloadTextures(-5, 2);
    EXPECT_EQ(library.slots[0], library.placeholder) << "the placeholder stays";
    EXPECT_EQ(library.slots[1], nullptr);
    EXPECT_EQ(library.slots[2], nullptr);
    ASSERT_NE(library.slots[3], nullptr);
    EXPECT_EQ(library.slots[3]->id, 4);
    EXPECT_EQ(library.flags[2], 0);
    EXPECT_EQ(library.flags[3], scene::kTextureWanted);
    library.unloadTextures(3, 100);
    EXPECT_EQ(library.slots[3], nullptr);
    EXPECT_EQ(namesInUse(), 0);
}

TEST_F(TextureLibraryTest, EntriesComeInOrderWithinAnOpenPass) {
    writeTextures({paletted(1, 8, 8), paletted(2, 8, 8), paletted(3, 8, 8)});
    EXPECT_EQ(library.openTextureStream(), scene::kTextureNoArchive) << "no index yet";
    ASSERT_EQ(library.loadTextureIndex(), 0);
    EXPECT_EQ(library.loadTextureEntry(0), scene::kTextureNoPass);
    wantAll();
    ASSERT_EQ(library.openTextureStream(), 0);
    // An index out of range is refused without ending the pass, since entry 1 still loads
    // afterwards.
    EXPECT_EQ(library.loadTextureEntry(-1), scene::kTextureNoPass);
    EXPECT_EQ(library.loadTextureEntry(3), scene::kTextureNoPass);
    ASSERT_EQ(library.loadTextureEntry(1), 0) << "an entry left out is skipped over";
    EXPECT_EQ(library.loadTextureEntry(0), scene::kTextureNoPass) << "the pass has passed it";
    ASSERT_EQ(library.loadTextureEntry(2), 0);
    library.closeTextureStream();
    // The skipped entry keeps its null slot; the placeholder is given only when an entry is
    // actually processed.
    EXPECT_EQ(library.slots[0], nullptr);
    EXPECT_EQ(asset(2).id, 3);
}

// Each damaged entry sits between two good ones: it is refused, its slot
// falls back to the placeholder with nothing of it left in the renderer,
// and the pass ends there.
TEST_F(TextureLibraryTest, DamagedEntriesAreRefusedAndLeaveOnlyThePlaceholder) {
    auto header = [](uint16_t w, uint16_t h, uint16_t format) {
        Bytes b;
        packbuild::putU16(b, w);
        packbuild::putU16(b, h);
        packbuild::putU16(b, format);
        return b;
    };
    auto entryOf = [](const TextureEntry& t) { return packbuild::writeTextureEntry(t); };
    Bytes truncated = entryOf(paletted(2, 8, 8));
    truncated.pop_back();
    TextureEntry outsidePalette = paletted(2, 8, 8, 8);
    // With 8 entries the valid indices are 0 to 7, so 8 is the first one outside, placed in the
    // very last texel.
    outsidePalette.texels[63] = 8;
    TextureEntry outsideAlphaPalette = paletted(2, 8, 8, 4, 1, packbuild::kTexturePalettedAlpha);
    // Full opacity with colour 5 of a 4-colour palette: the colour bits have to be checked apart
    // from the opacity.
    outsideAlphaPalette.texels[0] = (31 << 3) | 5;
    Bytes noPalettes = header(8, 8, packbuild::kTexturePaletted);
    // The two bytes are 4 entries and 0 palettes; the 64 indices are complete, so only the palette
    // count is wrong.
    noPalettes.insert(noPalettes.end(), {4, 0});
    noPalettes.insert(noPalettes.end(), 64, 0);
    // 16 bytes match 4 x 4, which leaves the width below the 8 of a tile as the only fault. The
    // next entry does the same for height, with 8 * 2 * 2 = 32 bytes.
    Bytes narrowLuminance = header(4, 4, packbuild::kTextureLuminance);
    narrowLuminance.insert(narrowLuminance.end(), 16, 0);
    Bytes flatLuminanceAlpha = header(8, 2, packbuild::kTextureLuminanceAlpha);
    flatLuminanceAlpha.insert(flatLuminanceAlpha.end(), 32, 0);
    // Both sides are powers of two, but 2^30 texels are claimed and 64 bytes are present.
    Bytes hugeLuminance = header(32768, 32768, packbuild::kTextureLuminance);
    hugeLuminance.insert(hugeLuminance.end(), 64, 0);
    TextureEntry wide = paletted(2, 8, 8);
    wide.width = 12;
    // 12 * 8 = 96 texels, so the length agrees and only the width is wrong.
    wide.texels.resize(96);
    TextureEntry zero = paletted(2, 8, 8);
    zero.height = 0;
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"a truncated entry", truncated},
        {"a header cut short", {8, 0, 8}},
        {"an index past the palette", entryOf(outsidePalette)},
        {"an alpha index past the palette", entryOf(outsideAlphaPalette)},
        {"no palette", noPalettes},
        {"a width that is no power of two", entryOf(wide)},
        {"a height of zero", entryOf(zero)},
        {"luminance narrower than a tile", narrowLuminance},
        {"luminance with alpha lower than a tile", flatLuminanceAlpha},
        {"more texels than the entry holds", hugeLuminance},
        {"a format that is no texture", header(8, 8, 2)},
    };
    for (const auto& [what, bad] : cases) {
        writeEntries({{1, entryOf(paletted(1, 8, 8))}, {2, bad}, {3, entryOf(paletted(3, 8, 8))}});
        ASSERT_EQ(library.loadTextureIndex(), 0) << what;
        wantAll();
        ASSERT_EQ(library.openTextureStream(), 0);
        ASSERT_EQ(library.loadTextureEntry(0), 0) << what;
        EXPECT_EQ(library.loadTextureEntry(1), scene::kTextureBadEntry) << what;
        EXPECT_EQ(library.stream, nullptr) << what;
        EXPECT_EQ(library.slots[1], library.placeholder) << what;
        // The failure has closed the stream, so the good third entry can no longer be loaded in
        // this pass.
        EXPECT_EQ(library.loadTextureEntry(2), scene::kTextureNoPass) << what;
        // The one name and the one chunk belong to the first entry; the refused one gave back
        // whatever it had taken.
        EXPECT_EQ(namesInUse(), 1) << what;
        EXPECT_EQ(chunksInUse(), 1) << what;
        library.unloadTextures(0, 2);
    }
}

}  // namespace
