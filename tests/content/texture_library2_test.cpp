/*
 * Exercises the second texture library from the file on disk to the converted pixels. A test
 * writes textureslib2.bar into the fixture's folder, has it indexed, flags the entries it wants
 * and then runs a load pass. The order matters, since the pass works from the index and the flags.
 * Results are read from the library's records and from the render context's texture slots that
 * those records name. The later tests feed in damaged entries and indexes and check both the
 * status code and what the library still holds afterwards.
 */
#include "content/texture_library2.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "content/content_fixture.h"
#include "content/sprite_bank.h"
#include "render/render_context.h"

namespace {

using content::TextureLibrary2;
using content_testing::solidTexture;
using content_testing::textureSet;
using packbuild::Bytes;
using packbuild::TextureData;

class TextureLibrary2Test : public content_testing::ContentFixture {
protected:
    TextureLibrary2& lib() { return *content::textureLibrary2(); }

    // Returns the indexing status, 0 on success. The second argument does not decide which file is
    // opened: the library reads textureslib2.bar, as the removal of that file in the last test
    // shows.
    int32_t writeAndIndex(const Bytes& file) {
        write("textureslib2.bar", file);
        return content::loadTextureLibrary2(lib(), "ignored");
    }

    // Takes entry numbers counted from 0, while the library's flag call takes ids counted from 1,
    // so entry 4 is flagged as id 5.
    void want(std::initializer_list<int> entries) {
        for (const int i : entries) {
            content::setTexture2Wanted(lib(), i + 1, true);
        }
    }

    // Null covers both an entry without a record and a record that holds no texture name. A test
    // that must tell the two apart looks at lib().textures itself.
    const render::TextureObject* object(int entry) {
        const content::SpriteTexture* t = lib().textures[entry];
        if (t == nullptr || t->nameCount < 1) {
            return nullptr;
        }
        return &render::textureSlot(*render::renderContext(), t->names[0]);
    }
};

// A texture entry written byte by byte: 2 by 2, format 8, pixels in file
// order A B / C D.
Bytes handWrittenEntry() {
    // The data size of 16 is 2 * 2 pixels at four bytes each, in the order red, green, blue,
    // alpha.
    const Bytes data = {
        2,   0, 2, 0,   8,    0,    0,    0,     // width, height, format, extra
        16,  0, 0, 0,                            // data size
        0,   0, 0, 255, 8,    4,    8,    0,     // A, B
        255, 0, 0, 255, 0x12, 0x34, 0x56, 0x78,  // C, D
    };
    return packbuild::writePackContainer(data);
}

TEST_F(TextureLibrary2Test, RowsAreTurnedUprightAndColoursConverted) {
    // An index needs 45 entries: ids 1 to 44 are textures, and entry 45 holds one size byte for
    // each of them.
    std::vector<packbuild::IdEntry> entries;
    for (int k = 0; k < 44; ++k) {
        entries.push_back({static_cast<uint16_t>(k + 1), handWrittenEntry()});
    }
    entries.push_back({45, Bytes(44, 0x11)});
    ASSERT_EQ(writeAndIndex(packbuild::writeIdIndexed(entries)), 0);
    want({4, 5});
    ASSERT_EQ(content::loadAllTextures2(lib()), 0);
    const render::TextureObject* opaque = object(4);  // entry 4 is drawn opaque
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(opaque->format, 0u);
    EXPECT_EQ(opaque->width, 2u);
    const uint16_t* p = opaque->pixels16;
    EXPECT_EQ(p[0], 0xF800);  // C: the file's last row is the top row
    // D is 12 34 56 78. In RGB565 red keeps its top five bits, 0x10 << 8 = 0x1000, green gives
    // 0x34 << 3 = 0x01A0 and blue 0x56 >> 3 = 0x0A, together 0x11AA.
    EXPECT_EQ(p[1], (0x10 << 8) | (0x34 << 3) | (0x56 >> 3));
    // Plain RGB565 black would be 0x0000; the expected value has the lowest green bit set.
    EXPECT_EQ(p[2], 0x0020);  // A: opaque black
    // Each channel of B is the smallest that survives the conversion: 8 >> 3 = 1 in red and blue
    // and 4 >> 2 = 1 in green, so 0x0800 + 0x0020 + 0x0001.
    EXPECT_EQ(p[3], 0x0821);  // B: (8, 4, 8), its alpha dropped
    const render::TextureObject* blended = object(5);
    ASSERT_NE(blended, nullptr);
    EXPECT_EQ(blended->format, 2u);
    // Each channel keeps its high four bits: 12 34 56 78 becomes 1, 3, 5, 7. The rows are turned
    // here too, so D is again at index 1.
    EXPECT_EQ(blended->pixels16[1], 0x1357);  // D in RGBA4444
    EXPECT_EQ(blended->pixels16[2], 0x000F);
    EXPECT_EQ(object(6), nullptr);  // not wanted
    EXPECT_EQ(lib().sizeBits[43], 0x11);
}

TEST_F(TextureLibrary2Test, WantedTexturesStayAndOthersAreReleased) {
    ASSERT_EQ(writeAndIndex(packbuild::writeTextureSet(textureSet({{3, solidTexture(4, 4, 0xFF0000FF)}}))), 0);
    want({3});
    ASSERT_EQ(content::loadAllTextures2(lib()), 0);
    const content::SpriteTexture* loaded = lib().textures[3];
    // Copied out now because the last pass replaces the record, and the slot has to be looked up
    // after that.
    const uint32_t name = loaded->names[0];
    EXPECT_EQ(loaded->id, 4);
    ASSERT_EQ(content::loadAllTextures2(lib()), 0);
    EXPECT_EQ(lib().textures[3], loaded);  // wanted and loaded: left alone
    EXPECT_EQ(lib().textures[3]->names[0], name);
    // Clearing the flag releases nothing by itself. The next pass frees the texture slot and puts
    // the shared default record in the entry's place.
    content::setTexture2Wanted(lib(), 4, false);
    ASSERT_EQ(content::loadAllTextures2(lib()), 0);
    EXPECT_EQ(lib().textures[3], lib().defaultTexture);
    EXPECT_EQ(render::textureSlot(*render::renderContext(), name).inUse, 0u);
}

// A wanted entry gets a record of its own even when it has no pixels, so code that uses a record
// has to check nameCount before it reads names[0].
TEST_F(TextureLibrary2Test, AnEntryWithoutPixelsLoadsAsARecordWithoutATexture) {
    ASSERT_EQ(writeAndIndex(packbuild::writeTextureSet(textureSet({}))), 0);
    want({2});
    ASSERT_EQ(content::loadAllTextures2(lib()), 0);
    ASSERT_NE(lib().textures[2], lib().defaultTexture);
    EXPECT_EQ(lib().textures[2]->formatCode, 6);
    EXPECT_EQ(lib().textures[2]->nameCount, 0);
}

TEST_F(TextureLibrary2Test, AFailedEntryIsReportedAndEndsThePass) {
    TextureData unknown = solidTexture(2, 2, 0xFFFFFFFF);
    // Format code 7 is one the loader refuses. The entries around it are good, which shows how far
    // the pass gets.
    unknown.formatCode = 7;
    ASSERT_EQ(writeAndIndex(packbuild::writeTextureSet(textureSet(
                  {{1, solidTexture(2, 2, 0xFFFFFFFF)}, {2, unknown}, {3, solidTexture(2, 2, 0xFFFFFFFF)}}))),
              0);
    want({1, 2, 3});
    EXPECT_EQ(content::loadAllTextures2(lib()), content::kTexture2BadData);
    EXPECT_NE(object(1), nullptr);
    EXPECT_EQ(object(2), nullptr);          // its record stays, without a texture
    // Null and not the default record: the pass goes through the entries in order and had not yet
    // touched this one when entry 2 failed.
    EXPECT_EQ(lib().textures[3], nullptr);  // never reached: the file closed
    EXPECT_EQ(lib().file, nullptr);
    EXPECT_EQ(content::loadTexture2(lib(), 3), content::kTexture2NotOpen);
}

TEST_F(TextureLibrary2Test, DamagedEntriesAreRefused) {
    struct Case {
        const char* what;
        Bytes entry;
    };
    Bytes shortData = packbuild::writeTextureEntryData(solidTexture(4, 4, 0xFFFFFFFF));
    // Byte 8 is the low byte of the data size. 4 * 4 pixels at four bytes each need 64.
    shortData[8] = 60;  // the data size says 60 bytes, 64 are needed
    Bytes huge = packbuild::writeTextureEntryData(solidTexture(1, 1, 0));
    huge[0] = huge[2] = 0;
    // Bytes 1 and 3 are the high bytes of width and height, so each reads 0x8000. At four bytes a
    // pixel that makes 2^32 bytes, one more than 32 bits can hold.
    huge[1] = huge[3] = 0x80;  // 32768 by 32768
    Bytes cut = packbuild::writeTextureEntryData(solidTexture(4, 4, 0xFFFFFFFF));
    // The header still promises 64 bytes, but 59 follow. The container is built after the cut, so
    // only the entry's own data is short.
    cut.resize(cut.size() - 5);
    const Case cases[] = {
        {"data size short of the pixels", packbuild::writePackContainer(shortData)},
        {"too large for the texture region", packbuild::writePackContainer(huge)},
        {"pixels cut short", packbuild::writePackContainer(cut)},
        {"not a container", Bytes(40, 0x33)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<packbuild::IdEntry> entries;
        for (int k = 0; k < 44; ++k) {
            // Only entry 0 carries the damage. The others are empty and not wanted, so the error
            // can come from entry 0 alone.
            entries.push_back({static_cast<uint16_t>(k + 1), k == 0 ? c.entry : Bytes{}});
        }
        entries.push_back({45, Bytes(44, 0x22)});
        ASSERT_EQ(writeAndIndex(packbuild::writeIdIndexed(entries)), 0);
        want({0});
        EXPECT_EQ(content::loadAllTextures2(lib()), content::kTexture2BadData);
        EXPECT_EQ(object(0), nullptr);
    }
}

TEST_F(TextureLibrary2Test, DamagedIndexesAreRefused) {
    const Bytes good = packbuild::writeTextureSet(textureSet({}));
    std::vector<packbuild::IdEntry> fewer;
    for (int k = 0; k < 43; ++k) {
        fewer.push_back({static_cast<uint16_t>(k + 1), Bytes(3, 0)});
    }
    Bytes noSizes = good;
    noSizes.resize(noSizes.size() - 10);
    Bytes farOffset = good;
    // The index is a two-byte count and then six bytes per entry, so the record of entry 10 starts
    // at byte 62 and this changes its fourth byte.
    farOffset[2 + 6 * 10 + 3] = 0x7F;  // entry 10 starts far past the end
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"too few entries", packbuild::writeIdIndexed(fewer)},
        {"size bytes cut short", noSizes},
        {"an offset past the file", farOffset},
        {"a two-byte file", Bytes{46, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused index leaves the library empty and closed: the count is 0 and a single load
        // answers that nothing is open.
        EXPECT_EQ(writeAndIndex(c.file), content::kTextures2BadIndex);
        EXPECT_EQ(lib().count, 0);
        EXPECT_EQ(content::loadTexture2(lib(), 0), content::kTexture2NotOpen);
    }
    std::filesystem::remove(folder.file("textureslib2.bar"));
    EXPECT_EQ(content::loadTextureLibrary2(lib(), "ignored"), content::kTextures2NoFile);
    // With the file gone, the pass reports the missing file, where a single load on a closed
    // library reports kTexture2NotOpen.
    EXPECT_EQ(content::loadAllTextures2(lib()), content::kTextures2NoFile);
}

}  // namespace
