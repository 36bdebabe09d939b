/*
 * These tests write language packs into a temporary folder, load them through
 * core::loadLanguagePack and read the texts back by id. A pack is a zlib stream behind eight bytes
 * and holds a count, seven offsets and six banks. One pack typed out by hand fixes the byte
 * layout, and the writer from packbuild is compared with it before the other tests use that writer
 * for their input. Damaged packs are assembled by packOf and bankOf, which check nothing and so
 * can hold counts and offsets that do not match. A load has to follow the writing of the file and
 * the setting of the need flags.
 */
#include "core/text_manager.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "packbuild/language_pack_writer.h"
#include "support/app_fixture.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using packbuild::TextBanks;
using testing_support::writeBytes;

// The container around a decompressed language pack, made with zlib itself
// rather than the content builder.
Bytes container(const Bytes& data) {
    // The stream starts at byte 8, and the eight bytes before it stay zero, so these tests load
    // packs without storing a size or a name there.
    Bytes out(8, 0);
    uLongf room = compressBound(static_cast<uLong>(data.size()));
    out.resize(8 + room);
    EXPECT_EQ(compress(out.data() + 8, &room, data.data(), static_cast<uLong>(data.size())), Z_OK);
    // compress has replaced room, at first the worst-case bound, with the length it really wrote.
    // Without this second resize, unused bytes would follow the stream.
    out.resize(8 + room);
    return out;
}

// A hand-made pack: bank 0 holds "Hi" and "Yo"; banks 1 to 5 are empty.
const Bytes kHandMadePack = {
    0x07, 0x00,                                                                          // entry count
    0x1E, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00,                                      // offsets 30, 44,
    0x30, 0x00, 0x00, 0x00, 0x34, 0x00, 0x00, 0x00,                                      // 48, 52,
    0x38, 0x00, 0x00, 0x00, 0x3C, 0x00, 0x00, 0x00,                                      // 56, 60,
    0x40, 0x00, 0x00, 0x00,                                                              // 64
    0x01, 0x00, 0x00, 0x00,                                                              // bank 0: count 1
    0x03, 0x00, 0x00, 0x00,                                                              // entry 1 at 3
    'H',  'i',  0,    'Y',  'o',  0,                                                     //
    0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // banks 1 to 5: count 0
};

// Each text spells its own place, so a wrong bank or entry shows in the failure message: tag "en",
// bank 4, entry 3 gives "en4.3", which is read back as id 4 * 1024 + 3.
TextBanks sampleBanks(const std::string& tag) {
    TextBanks banks;
    for (int b = 0; b < 6; ++b) {
        for (int e = 0; e < 5; ++e) {
            banks[b].push_back(tag + std::to_string(b) + "." + std::to_string(e));
        }
    }
    banks[3].clear();  // a bank of count 0
    return banks;
}

class TextManagerTest : public testing_support::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // loadLanguagePack is given no path, so the folder with the test's files has to be the
        // program folder before a load.
        folder.useAsProgramFolder();
        // A bank whose flag is 0 is skipped by the load and reads as not loaded, so the tests
        // start with all banks wanted.
        manager.needFlags.fill(1);
    }

    void writePack(const char* name, const Bytes& data) { writeBytes(folder.file(name), container(data)); }

    testing_support::TempFolder folder;
    core::TextManager manager;
};

// The stored count is one less than the number of texts, because the first text starts at 0 and
// has no offset of its own. Bank 0 therefore has count 1 for two texts, with "Yo" at 3, just
// behind "Hi" and its zero. Its 4 + 4 + 6 bytes lead from offset 30 to 44, and each empty bank
// adds the 4 bytes of its count.
TEST_F(TextManagerTest, TheHandMadePackPinsTheLayout) {
    writePack("EN.bar", kHandMadePack);
    ASSERT_EQ(core::loadLanguagePack(manager), 0);
    EXPECT_STREQ(manager.getText(0), "Hi");
    EXPECT_STREQ(manager.getText(1), "Yo");
    EXPECT_STREQ(manager.getText(2), "ERR!!");
    EXPECT_STREQ(manager.getText(1024), "!!NOT LOADED!!");
    // The other tests build their input with this writer, so its output has to equal the hand-made
    // bytes. Otherwise writer and loader could share one mistake and still agree.
    EXPECT_EQ(packbuild::writeLanguagePackData({{{"Hi", "Yo"}, {}, {}, {}, {}, {}}}), kHandMadePack);
}

TEST_F(TextManagerTest, GetTextOfLoadedSkippedAndAbsentBanks) {
    EXPECT_STREQ(manager.getText(5), "!!NOT LOADED!!");  // nothing loaded yet
    writePack("EN.bar", packbuild::writeLanguagePackData(sampleBanks("en")));
    // The flag is cleared before the load, as it decides what the load reads. The cases for banks
    // 4 and 5 then show that skipping bank 2 does not shift the banks behind it.
    manager.needFlags[2] = 0;
    ASSERT_EQ(core::loadLanguagePack(manager), 0);
    struct Case {
        core::TextId id;
        const char* text;
    };
    // An id is bank * 1024 + entry, so 1028 is bank 1, entry 4. An entry past the end of a loaded
    // bank gives "ERR!!", while a bank without texts gives "!!NOT LOADED!!" even for entry 0. Ids
    // from 6144, which is 6 * 1024, lie behind the last bank.
    const Case cases[] = {
        {0, "en0.0"},
        {4, "en0.4"},
        {5, "ERR!!"},  // beyond the bank's count
        {1023, "ERR!!"},
        {1024, "en1.0"},
        {1028, "en1.4"},
        {2048, "!!NOT LOADED!!"},  // skipped by its need flag
        {3072, "!!NOT LOADED!!"},  // a bank of count 0
        {4 * 1024 + 3, "en4.3"},   // read after the skipped bank
        {5 * 1024 + 4, "en5.4"},
        {6144, "ERR!!"},
        {-2, "ERR!!"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(manager.getText(c.id), c.text) << c.id;
    }
    // kNoText is the one id here that gives a null pointer instead of a marker text, so callers
    // that may hold it have to check before they use the result.
    EXPECT_EQ(manager.getText(core::kNoText), nullptr);
}

TEST_F(TextManagerTest, LanguagesSwitchAndTheUnchosenOneReadsEnglish) {
    writePack("EN.bar", packbuild::writeLanguagePackData(sampleBanks("en")));
    writePack("PT.bar", packbuild::writeLanguagePackData(sampleBanks("pt")));
    ASSERT_EQ(core::getSettings().language, core::kNoLanguage);
    ASSERT_EQ(core::loadLanguagePack(manager), 0);
    EXPECT_STREQ(manager.getText(1025), "en1.1");
    core::getSettings().language = 6;
    ASSERT_EQ(core::loadLanguagePack(manager), 0);
    EXPECT_STREQ(manager.getText(1025), "pt1.1");
    // A missing file is reported and the Portuguese texts stay, so a failed switch of language
    // does not leave the manager empty.
    core::getSettings().language = 2;  // no DE.bar here
    EXPECT_EQ(core::loadLanguagePack(manager), core::kTextPackMissing);
    EXPECT_STREQ(manager.getText(1025), "pt1.1");
}

TEST_F(TextManagerTest, TheApplicationsManagerAnswersGetText) {
    EXPECT_STREQ(core::getText(1107), "!!NOT LOADED!!");
    EXPECT_STREQ(core::getText(9999), "ERR!!");
    TextBanks banks;
    // Id 1107 is 1024 + 83, so bank 1 needs 84 entries to reach it. The 83 in front stay empty
    // strings.
    banks[1].resize(84);
    banks[1][83] = "km/h";
    writePack("EN.bar", packbuild::writeLanguagePackData(banks));
    // A new manager starts this load from a clean state, and its need flags have to be set again
    // because SetUp filled only those of the fixture's own manager.
    app().textManager.reset(new core::TextManager());
    app().textManager->needFlags.fill(1);
    ASSERT_EQ(core::loadLanguagePack(*app().textManager), 0);
    EXPECT_STREQ(core::getText1107(), "km/h");
}

// Bytes of a pack with the given bank images in place of real banks.
Bytes packOf(const std::vector<Bytes>& banks, int16_t count = 7) {
    Bytes out;
    out.push_back(static_cast<uint8_t>(count));
    out.push_back(static_cast<uint8_t>(count >> 8));
    // The first bank starts behind the 2-byte count and seven 4-byte offsets: 2 + 28 = 30. This
    // fits six banks, whose seventh offset is the end of the pack. The count argument changes the
    // stored number alone and not the layout.
    uint32_t offset = 30;
    std::vector<uint32_t> offsets = {offset};
    for (const Bytes& b : banks) {
        offset += static_cast<uint32_t>(b.size());
        offsets.push_back(offset);
    }
    for (uint32_t o : offsets) {
        packbuild::putU32(out, o);
    }
    for (const Bytes& b : banks) {
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// Nothing is compared here: count, offsets and characters may contradict each other, which is how
// the damaged banks are made.
Bytes bankOf(uint32_t count, const std::vector<uint32_t>& offsets, const std::string& characters) {
    Bytes out;
    packbuild::putU32(out, count);
    for (uint32_t o : offsets) {
        packbuild::putU32(out, o);
    }
    out.insert(out.end(), characters.begin(), characters.end());
    return out;
}

TEST_F(TextManagerTest, DamagedPacksLeaveTheTextsAsTheyWere) {
    writePack("EN.bar", packbuild::writeLanguagePackData(sampleBanks("en")));
    ASSERT_EQ(core::loadLanguagePack(manager), 0);

    const Bytes empty = bankOf(0, {}, "");
    // The length 4 is given because the literal holds zero bytes, and a string made without it
    // would end at the first one.
    const Bytes good = bankOf(1, {2}, std::string("a\0b\0", 4));
    Bytes goodPack = packOf({good, good, good, good, good, good});
    Bytes backwards = goodPack;
    // Each good bank takes 4 + 4 + 4 = 12 bytes, so offset 3 is 30 + 36 = 66. It fits in its low
    // byte, and clearing that byte makes it 0, below the 54 of offset 2.
    backwards[2 + 4 * 3] = 0;  // offset 3 below offset 2
    struct Case {
        const char* what;
        Bytes data;
        bool truncate;
        int32_t result;
    };
    // In the fourth case a count of 3 needs 4 + 12 bytes before any characters, but the bank has
    // 11. In the huge count, 0x40000000 * 4 is 2^32, which becomes 0 in 32 bits, so a size check
    // in that width would let it pass.
    const Case cases[] = {
        {"entry count 6", packOf({good, good, good, good, good, good}, 6), false, core::kTextPackBadCount},
        {"bank sizes going back", backwards, false, core::kTextPackDamaged},
        {"bank shorter than its count", packOf({good, Bytes{1, 0}, good, good, good, good}), false,
         core::kTextPackDamaged},
        {"count larger than the bank", packOf({bankOf(3, {0}, "abc"), empty, empty, empty, empty, empty}), false,
         core::kTextPackDamaged},
        {"huge count", packOf({bankOf(0x40000000, {}, ""), empty, empty, empty, empty, empty}), false,
         core::kTextPackDamaged},
        {"offset beyond the characters",
         packOf({bankOf(1, {9}, std::string("a\0b\0", 4)), empty, empty, empty, empty, empty}), false,
         core::kTextPackDamaged},
        {"stream cut short", goodPack, true, core::kTextPackDamaged},
        {"nothing but a count", Bytes{7, 0}, false, core::kTextPackDamaged},
    };
    for (const Case& c : cases) {
        Bytes file = container(c.data);
        if (c.truncate) {
            file.resize(file.size() / 2);
        }
        writeBytes(folder.file("EN.bar"), file);
        EXPECT_EQ(core::loadLanguagePack(manager), c.result) << c.what;
        // Several cases have a good bank 0 in front of the damage, so a load that stored banks as
        // it went would already have replaced texts. The old ones must survive each failure.
        EXPECT_STREQ(manager.getText(1027), "en1.3") << c.what;
        EXPECT_STREQ(manager.getText(3072), "!!NOT LOADED!!") << c.what;
    }
}

// An offset equal to the length of the characters is accepted and gives an empty text. Entry 1
// starts at 2 and reads "c", entry 2 starts at 3. Both end properly because the loader puts a zero
// behind the characters.
TEST_F(TextManagerTest, TheLastTextIsAlwaysTerminated) {
    // "abc" without its zero, and an entry that starts at the very end.
    writePack("EN.bar", packOf({bankOf(2, {2, 3}, "abc"), bankOf(0, {}, ""), bankOf(0, {}, ""), bankOf(0, {}, ""),
                                bankOf(0, {}, ""), bankOf(0, {}, "")}));
    ASSERT_EQ(core::loadLanguagePack(manager), 0);
    EXPECT_STREQ(manager.getText(0), "abc");
    EXPECT_STREQ(manager.getText(1), "c");
    EXPECT_STREQ(manager.getText(2), "");
}

size_t& refusedSize() {
    static size_t size = 0;
    return size;
}

// The allocation hook is a plain function and cannot capture anything, so the size to refuse is
// kept in the static behind refusedSize().
void* refusingAlloc(size_t size) {
    return size == refusedSize() ? nullptr : base::defaultAlloc(size);
}

TEST_F(TextManagerTest, ABankThatMemoryRefusesShowsNotLoadedAndTheOthersLoad) {
    TextBanks banks = sampleBanks("en");
    banks[2][0] = "a longer text that no other bank has";
    writePack("EN.bar", packbuild::writeLanguagePackData(banks));
    size_t characters = 0;
    for (const std::string& text : banks[2]) {
        characters += text.size() + 1;
    }
    // The long text takes 37 bytes and the other four take 6 each, so the refused size is 37 + 24
    // + 1 = 62. The other filled banks ask for 30 + 1 = 31, so their characters are not refused.
    refusedSize() = characters + 1;  // the characters of bank 2 and their closing zero
    base::allocHooks() = {refusingAlloc, base::defaultFree};
    const int32_t result = core::loadLanguagePack(manager);
    // The hooks are global, so they are put back before the first check, which may allocate memory
    // itself.
    base::restoreDefaultHooks();
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(manager.getText(2048), "!!NOT LOADED!!");
    EXPECT_STREQ(manager.getText(1024 + 4), "en1.4");
    EXPECT_STREQ(manager.getText(4096 + 4), "en4.4");
}

}  // namespace
