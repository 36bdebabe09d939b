/*
 * Tests the save file byte by byte: a fixed head with the settings, the user identifier and two
 * 32-byte blocks, and the career block that may follow it. One set of golden values is kept twice,
 * as hand-written bytes and as values in memory, so saving and loading are each compared with a
 * form that the saving code did not produce. Loading tests first fill memory with differing
 * sentinel values, then load and look at which fields changed. Other tests cover cut, foreign,
 * out-of-range and unreadable files, saves that cannot be written, the reset, and leftover files
 * of unfinished saves.
 */
#include "core/save_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/program.h"
#include "core/settings.h"
#include "menus/career.h"
#include "menus/career_block.h"
#include "net/score_client.h"
#include "packbuild/save_writer.h"
#include "platform/headless.h"
#include "support/app_fixture.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testing_support::readBytes;
using testing_support::writeBytes;

// The file head up to the career block, written out by hand field by field.
Bytes goldenHead() {
    // Numbers wider than a byte stand with their low byte first: 1000 is 0x03E8 and appears as E8
    // 03 00 00. Nothing is padded, so a field starts right where the one before it ends, and these
    // entries fill offsets 0 to 61. Inserting or widening one shifts everything after it,
    // including the offsets in headFields.
    Bytes b = {
        0x16, 0xA3, 0x33, 0xFE,        // magic
        0x46, 0x00, 0x00, 0x00,        // master volume 70
        0x32, 0x00, 0x00, 0x00,        // music volume 50
        0x28, 0x00, 0x00, 0x00,        // effects volume 40
        0x00,                          // control scheme 0 (loads as 2)
        0x00,                          // auto throttle
        0x00, 0x00, 0x01, 0x00,        // assist flags
        0x01,                          // extra assist flag
        0x01, 0x00, 0x01, 0x00,        // custom assist flags
        0x01, 0x00,                    // assist preset 1
        0xE8, 0x03, 0x00, 0x00,        // settings value 1000
        0x01, 0x00, 0x01, 0x00, 0x01,  // prompt flags
        0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00,  // unlocks
        0x01, 0x00, 0x01, 0x00, 0x01,                                                              // track flags 0 to 4
        0x03,                                                                                      // language
        0x09,                                                                                      // reserved byte
        0x04,                                                                                      // orientation mode
        0x01,                                                                                      // track flag 5
    };
    const char* id = "abcdefghijklmno1234";
    // The identifier has 19 characters, so the loop adds them and then 109 zeros. The field takes
    // 128 bytes whatever the text length, from offset 62 to 189.
    for (size_t i = 0; i < 128; ++i) {
        b.push_back(i < std::strlen(id) ? static_cast<uint8_t>(id[i]) : 0);  // user identifier
    }
    // Counting values make a shifted or shortened block visible, and the 0x80 start of the second
    // block shows if the two were swapped.
    for (uint8_t i = 0; i < 32; ++i) {
        b.push_back(i);  // saveBlockA
    }
    for (uint8_t i = 0; i < 32; ++i) {
        b.push_back(0x80 + i);  // saveBlockB
    }
    // The head is now 62 + 128 + 32 + 32 = 254 bytes long; a career block would begin at offset
    // 254.
    return b;
}

// The values of the golden head, in memory.
void setGolden(core::GameSettings& s, core::GameApp& app) {
    s.masterVolume = 70;
    s.musicVolume = 50;
    s.effectsVolume = 40;
    // A save writes this 0 as it is, but a load always ends with 2, so tests that load must
    // correct the expected value.
    s.controlScheme = 0;
    s.autoThrottle = 0;
    s.assistFlags = {0, 0, 1, 0};
    s.extraAssistFlag = 1;
    s.customAssistFlags = {1, 0, 1, 0};
    s.assistPreset = 1;
    s.settingsValue = 1000;
    s.promptFlags = {1, 0, 1, 0, 1};
    for (size_t i = 0; i < 15; ++i) {
        s.unlockFlags[i] = static_cast<uint8_t>(i % 2);
    }
    // Only entries 0 to 5 have a byte in the file: 0 to 4 lie together and 5 comes after the
    // orientation mode. Entries 6 and 7 live in memory only.
    s.trackFlags = {1, 0, 1, 0, 1, 1, 1, 1};
    s.language = 3;
    s.reservedByte = 9;
    s.orientationMode = 4;
    // strcpy writes just the 19 characters and one zero. Without the fill, the tail of an earlier,
    // longer identifier would stay in the buffer, and the saved bytes could differ from the zero
    // padding in goldenHead.
    app.scoreClient->userId.fill(0);
    std::strcpy(app.scoreClient->userId.data(), "abcdefghijklmno1234");
    for (uint8_t i = 0; i < 32; ++i) {
        app.savedBlocks.saveBlockA[i] = i;
        app.savedBlocks.saveBlockB[i] = 0x80 + i;
    }
}

// Valid values that differ from the golden ones in every field.
void setSentinel(core::GameSettings& s, core::GameApp& app) {
    s.masterVolume = 11;
    s.musicVolume = 12;
    s.effectsVolume = 13;
    s.autoThrottle = 1;
    // A flag has only two accepted values, so each flag here is the opposite of its golden one. A
    // flag that was equal in both sets could not show whether a load had touched it.
    s.assistFlags = {1, 1, 0, 1};
    s.extraAssistFlag = 0;
    s.customAssistFlags = {0, 1, 0, 1};
    s.assistPreset = 3;
    s.settingsValue = 99;
    s.promptFlags = {0, 1, 0, 1, 0};
    for (size_t i = 0; i < 15; ++i) {
        s.unlockFlags[i] = static_cast<uint8_t>((i + 1) % 2);
    }
    s.trackFlags = {0, 1, 0, 1, 0, 0, 0, 0};
    s.language = 1;
    s.reservedByte = 5;
    s.orientationMode = 2;
    // Clears the whole buffer first, so nothing of a longer identifier remains behind the short
    // one.
    app.scoreClient->userId.fill(0);
    std::strcpy(app.scoreClient->userId.data(), "zzz");
    app.savedBlocks.saveBlockA.fill(0xEE);
    app.savedBlocks.saveBlockB.fill(0xDD);
}

// Gives each test an application and a program folder of its own, since gtest builds a new fixture
// object for every test. No save file exists at the start; a test that needs one writes it to
// savePath() or calls saveGame.
class SaveFileTest : public testing_support::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        folder.useAsProgramFolder();
    }

    // The name must match the one the saving code uses in the program folder, because the tests
    // write and read this path directly, without going through core.
    std::string savePath() const { return folder.file("data.sav"); }

    testing_support::TempFolder folder;
};

// With no file present the load reports kSaveFailed, not kSaveWrongMagic, and the settings keep
// their built-in values. Language 255 means that none has been chosen yet.
TEST_F(SaveFileTest, AFirstStartHasTheInitialSettings) {
    EXPECT_EQ(core::loadGame(app()), core::kSaveFailed);
    const core::GameSettings& s = core::getSettings();
    EXPECT_EQ(s.language, 255);
    EXPECT_EQ(s.masterVolume, 60);
    EXPECT_EQ(s.effectsVolume, 60);
    EXPECT_EQ(s.musicVolume, 80);
    EXPECT_EQ(s.controlScheme, 2);
    EXPECT_EQ(s.assistPreset, 4);
    EXPECT_EQ(s.cameraView, 5);
    EXPECT_EQ(s.orientationMode, 2);
}

// Saves the golden values without a career in memory and compares the whole file, so an extra or
// missing byte fails as well as a wrong one. The reset mark is set beforehand to show that a
// successful save clears it.
TEST_F(SaveFileTest, ASaveHasTheGoldenLayout) {
    setGolden(core::getSettings(), app());
    app().savedBlocks.savedDataReset = true;
    ASSERT_EQ(core::saveGame(app(), false), 0);
    EXPECT_FALSE(app().savedBlocks.savedDataReset);
    EXPECT_EQ(readBytes(savePath()), goldenHead());

    // The content builder writes the same bytes.
    packbuild::SaveImage image;
    image.masterVolume = 70;
    image.musicVolume = 50;
    image.effectsVolume = 40;
    image.controlScheme = 0;
    image.autoThrottle = 0;
    image.assistFlags = {0, 0, 1, 0};
    image.extraAssistFlag = 1;
    image.customAssistFlags = {1, 0, 1, 0};
    image.assistPreset = 1;
    image.settingsValue = 1000;
    image.promptFlags = {1, 0, 1, 0, 1};
    for (size_t i = 0; i < 15; ++i) {
        image.unlockFlags[i] = static_cast<uint8_t>(i % 2);
    }
    image.trackFlags = {1, 0, 1, 0, 1, 1};
    image.language = 3;
    image.reservedByte = 9;
    image.orientationMode = 4;
    // Copies the 19 characters without a terminating zero. The result equals the golden head only
    // if the rest of the image's identifier is already zero.
    std::memcpy(image.userId.data(), "abcdefghijklmno1234", 19);
    for (uint8_t i = 0; i < 32; ++i) {
        image.saveBlockA[i] = i;
        image.saveBlockB[i] = 0x80 + i;
    }
    EXPECT_EQ(packbuild::writeSaveFile(image), goldenHead());
}

TEST_F(SaveFileTest, TheGoldenFileLoadsEveryField) {
    writeBytes(savePath(), goldenHead());
    core::GameSettings& s = core::getSettings();
    setSentinel(s, app());
    // Tracks 6 and 7 have no byte in the file. They get different values here, so a load that
    // cleared both or set both would be noticed.
    s.trackFlags[6] = 0;
    s.trackFlags[7] = 1;
    ASSERT_EQ(core::loadGame(app()), 0);
    // The copy is made after the load, so settings that setGolden leaves alone, such as
    // cameraView, are equal from the start. setGolden then puts in the values that the file should
    // have supplied.
    core::GameSettings expected = s;
    setGolden(expected, app());
    expected.controlScheme = 2;  // whatever the file held
    expected.trackFlags[6] = 0;  // not in the file
    expected.trackFlags[7] = 1;
    EXPECT_EQ(s, expected);
    EXPECT_STREQ(app().scoreClient->userId.data(), "abcdefghijklmno1234");
    EXPECT_EQ(app().savedBlocks.saveBlockA[31], 31);
    EXPECT_EQ(app().savedBlocks.saveBlockB[0], 0x80);
}

// What a load may change: the settings and the stored parts of GameApp.
struct Snapshot {
    // All members are copies. A snapshot taken before a load therefore keeps its old values while
    // the load changes the live settings and the application.
    core::GameSettings settings;
    std::array<char, 128> userId{};
    std::array<uint8_t, 32> blockA{};
    std::array<uint8_t, 32> blockB{};
};

Snapshot snapshot(const core::GameApp& app) {
    return {core::getSettings(), app.scoreClient->userId, app.savedBlocks.saveBlockA, app.savedBlocks.saveBlockB};
}

// One field of the file head: where it lies and how to read it back.
struct Field {
    // Only labels a failure message; several entries share a name, so the offset is what tells
    // them apart.
    const char* name;
    size_t offset;
    size_t size;
    // Returns the field as text, which lets numbers, the identifier and the raw blocks be compared
    // in one loop.
    std::function<std::string(const Snapshot&)> value;
};

// Converts through a 64-bit integer, so that fields of any integer width come out as decimal
// numbers: a byte of 255 gives "255", not a character.
template <typename T>
std::string show(const T& v) {
    return std::to_string(static_cast<int64_t>(v));
}

// Lists the stored fields with the offsets of goldenHead. The magic word and the control scheme at
// offset 16 have no entry: a load sets the scheme to 2 whatever the file holds, so it cannot be
// expected to follow the file. The identifier is read up to its first zero, while the blocks are
// taken at full length because block A begins with a zero byte.
std::vector<Field> headFields() {
    using S = const Snapshot&;
    std::vector<Field> f = {
        {"master", 4, 4, [](S s) { return show(s.settings.masterVolume); }},
        {"music", 8, 4, [](S s) { return show(s.settings.musicVolume); }},
        {"effects", 12, 4, [](S s) { return show(s.settings.effectsVolume); }},
        {"throttle", 17, 1, [](S s) { return show(s.settings.autoThrottle); }},
        {"extra", 22, 1, [](S s) { return show(s.settings.extraAssistFlag); }},
        {"preset", 27, 2, [](S s) { return show(s.settings.assistPreset); }},
        {"value", 29, 4, [](S s) { return show(s.settings.settingsValue); }},
        {"language", 58, 1, [](S s) { return show(s.settings.language); }},
        {"reserved", 59, 1, [](S s) { return show(s.settings.reservedByte); }},
        {"orientation", 60, 1, [](S s) { return show(s.settings.orientationMode); }},
        {"track 5", 61, 1, [](S s) { return show(s.settings.trackFlags[5]); }},
        {"user id", 62, 128, [](S s) { return std::string(s.userId.data()); }},
        {"block A", 190, 32, [](S s) { return std::string(s.blockA.begin(), s.blockA.end()); }},
        {"block B", 222, 32, [](S s) { return std::string(s.blockB.begin(), s.blockB.end()); }},
    };
    // Single bytes of an array become separate fields, so a file can be cut between two flags of
    // one group. For example, customAssistFlags[2] lies at 23 + 2 = 25.
    for (size_t i = 0; i < 4; ++i) {
        f.push_back({"assist", 18 + i, 1, [i](S s) { return show(s.settings.assistFlags[i]); }});
        f.push_back({"custom", 23 + i, 1, [i](S s) { return show(s.settings.customAssistFlags[i]); }});
    }
    for (size_t i = 0; i < 5; ++i) {
        f.push_back({"prompt", 33 + i, 1, [i](S s) { return show(s.settings.promptFlags[i]); }});
        f.push_back({"track", 53 + i, 1, [i](S s) { return show(s.settings.trackFlags[i]); }});
    }
    for (size_t i = 0; i < 15; ++i) {
        f.push_back({"unlock", 38 + i, 1, [i](S s) { return show(s.settings.unlockFlags[i]); }});
    }
    return f;
}

// Finds a field by its exact first byte: offset 40 gives unlock flag 2, since 38 + 2 = 40. The
// result refers into the given vector, which must outlive it. An unknown offset marks the test as
// failed but still returns the first field, so the list must not be empty.
const Field& fieldAt(const std::vector<Field>& fields, size_t offset) {
    for (const Field& f : fields) {
        if (f.offset == offset) {
            return f;
        }
    }
    ADD_FAILURE() << "no field at " << offset;
    return fields.front();
}

TEST_F(SaveFileTest, AFileCutAtAnyFieldLoadsItsPrefixAndLeavesTheRest) {
    const Bytes golden = goldenHead();
    const std::vector<Field> fields = headFields();
    // Golden and sentinel values are put into memory in turn only to record them. Every later
    // comparison uses one of these two snapshots.
    setGolden(core::getSettings(), app());
    const Snapshot whole = snapshot(app());
    setSentinel(core::getSettings(), app());
    const Snapshot none = snapshot(app());
    // The shortest file here is the bare magic word, which still counts as a valid save with no
    // fields in it.
    std::vector<size_t> cuts = {4};
    for (const Field& f : fields) {
        // For a one-byte field both cuts are the same and the field is complete. For the two-byte
        // preset at 27 they are 28, which splits it, and 29, which holds it.
        cuts.push_back(f.offset + 1);  // inside the field: it is not read
        cuts.push_back(f.offset + f.size);
    }
    for (const size_t cut : cuts) {
        writeBytes(savePath(), Bytes(golden.begin(), golden.begin() + static_cast<long>(cut)));
        // The previous round left loaded values in memory, so the sentinel must be restored before
        // each load.
        setSentinel(core::getSettings(), app());
        ASSERT_EQ(core::loadGame(app()), 0) << cut;
        const Snapshot now = snapshot(app());
        for (const Field& f : fields) {
            // A field counts only if its last byte is in the file. With a cut at 28, the custom
            // flag at 26 is loaded (26 + 1 <= 28), while the preset keeps its sentinel 3 (27 + 2 >
            // 28).
            const bool held = f.offset + f.size <= cut;
            EXPECT_EQ(f.value(now), f.value(held ? whole : none))
                << f.name << " at " << f.offset << ", file cut at " << cut;
        }
        // Holds even when the file ends before offset 16.
        EXPECT_EQ(now.settings.controlScheme, 2);
    }
}

TEST_F(SaveFileTest, WrongMagicChangesNothing) {
    Bytes file = goldenHead();
    file[3] = 0xFF;
    // A file too short to hold the magic word, even an empty one, is reported like one with a
    // wrong magic. That differs from a missing file, which gives kSaveFailed.
    for (const Bytes& bad : {file, Bytes{0x16, 0xA3, 0x33}, Bytes{}}) {
        writeBytes(savePath(), bad);
        setSentinel(core::getSettings(), app());
        const core::GameSettings before = core::getSettings();
        EXPECT_EQ(core::loadGame(app()), core::kSaveWrongMagic);
        EXPECT_EQ(core::getSettings(), before);
        EXPECT_STREQ(app().scoreClient->userId.data(), "zzz");
    }
}

TEST_F(SaveFileTest, StoredValuesOutsideTheirRangeAreNotTaken) {
    struct Case {
        const char* what;
        size_t offset;
        Bytes bytes;
        // True if the load should accept the value. Such a value must also differ from the
        // sentinel, or the comparison below could not see that it was taken.
        bool taken;
    };
    const Case cases[] = {
        {"language 6", 58, {6}, true},
        {"no language", 58, {255}, true},
        {"language 7", 58, {7}, false},
        {"language 200", 58, {200}, false},
        {"orientation 1", 60, {1}, true},
        {"orientation 3", 60, {3}, false},
        {"orientation 0", 60, {0}, false},
        {"volume 100", 4, {100, 0, 0, 0}, true},
        {"volume 101", 4, {101, 0, 0, 0}, false},
        {"volume -1", 4, {0xFF, 0xFF, 0xFF, 0xFF}, false},
        {"flag 2", 17, {2}, false},
        {"unlock flag 255", 40, {255}, false},
        {"track flag 5 = 7", 61, {7}, false},
        {"preset 5", 27, {5, 0}, true},
        {"preset 6", 27, {6, 0}, false},
        {"preset -1", 27, {0xFF, 0xFF}, false},
    };
    const std::vector<Field> fields = headFields();
    for (const Case& c : cases) {
        Bytes file = goldenHead();
        // Overwrites bytes in place and keeps the file length, so the neighbouring fields stay at
        // their offsets.
        std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + static_cast<long>(c.offset));
        writeBytes(savePath(), file);
        setSentinel(core::getSettings(), app());
        const Snapshot before = snapshot(app());
        ASSERT_EQ(core::loadGame(app()), 0) << c.what;
        const Snapshot after = snapshot(app());
        const Field& field = fieldAt(fields, c.offset);
        // A refused value leaves the field as it was before the load, not at a default: with
        // language 7 in the file, the sentinel language 1 remains. The load as a whole still
        // returns 0.
        EXPECT_EQ(field.value(after) != field.value(before), c.taken) << c.what;
        EXPECT_EQ(after.settings.musicVolume, 50) << c.what;  // the fields around it still load
        EXPECT_EQ(after.settings.trackFlags[4], 1) << c.what;
    }
}

// Fills all 128 identifier bytes, offsets 62 to 189, with no zero among them. The load has to end
// the text itself, which costs the last character and leaves a length of 127.
TEST_F(SaveFileTest, TheUserIdentifierEndsInsideItsBuffer) {
    Bytes file = goldenHead();
    std::fill(file.begin() + 62, file.begin() + 190, 'x');
    writeBytes(savePath(), file);
    ASSERT_EQ(core::loadGame(app()), 0);
    EXPECT_EQ(std::strlen(app().scoreClient->userId.data()), 127u);
}

TEST_F(SaveFileTest, ASettingsOnlySaveKeepsTheStoredCareerBlock) {
    const Bytes career = {'C', 'A', 'R', 'E', 'E', 'R', 0, 1, 2, 3};
    // Ten bytes of any content serve as the career block, because a save that only keeps the block
    // copies it without reading a meaning into it.
    Bytes file = goldenHead();
    file.insert(file.end(), career.begin(), career.end());
    writeBytes(savePath(), file);
    ASSERT_EQ(core::loadGame(app()), 0);
    core::getSettings().masterVolume = 99;

    // The second argument of saveGame asks for a settings-only save. A career is in memory here to
    // show that its block is still not written in that case.
    app().career.reset(new menus::Career(app()));
    ASSERT_EQ(core::saveGame(app(), true), 0);
    Bytes saved = readBytes(savePath());
    ASSERT_EQ(saved.size(), file.size());
    // Offset 4 is the low byte of the master volume, so the new 99 proves that the head was
    // rewritten while the ten bytes behind it stayed.
    EXPECT_EQ(saved[4], 99);
    EXPECT_EQ(Bytes(saved.begin() + core::kSaveHeadSize, saved.end()), career);

    // Without a career in memory a full save keeps it too; with one, the
    // career writes its own block.
    app().career.reset();
    ASSERT_EQ(core::saveGame(app(), false), 0);
    saved = readBytes(savePath());
    EXPECT_EQ(Bytes(saved.begin() + core::kSaveHeadSize, saved.end()), career);
    app().career.reset(new menus::Career(app()));
    ASSERT_EQ(core::saveGame(app(), false), 0);
    const size_t ownBlock = core::kSaveHeadSize + menus::careerBlockSize(0);
    EXPECT_EQ(readBytes(savePath()).size(), ownBlock);

    // A foreign file behind a wrong magic word is no career block.
    file[0] = 0;
    writeBytes(savePath(), file);
    // The bytes after the head are kept only if the old file starts with the right magic. Here
    // they are dropped, and just the new head remains.
    ASSERT_EQ(core::saveGame(app(), true), 0);
    EXPECT_EQ(readBytes(savePath()).size(), static_cast<size_t>(core::kSaveHeadSize));
}

TEST_F(SaveFileTest, AFailedSaveIsReportedAndLeavesTheFolderAsItWas) {
    // A folder where the save file should be: it can be neither read nor replaced.
    std::filesystem::create_directory(savePath());
    EXPECT_EQ(core::saveGame(app(), true), core::kSaveFailed);
    app().career.reset(new menus::Career(app()));
    EXPECT_EQ(core::saveGame(app(), false), core::kSaveFailed);
    EXPECT_EQ(core::resetSaveGame(app()), core::kSaveFailed);
    EXPECT_TRUE(std::filesystem::is_directory(savePath()));
    // The one entry expected is the folder standing in the save file's place.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);  // no temporary file left behind

    testing_support::TempFolder other;
    // The new program folder does not exist, so no file can be created in it at all. This is a
    // different failure from the blocked path above.
    platform::headless::setProgramFolder(other.path() + "missing/");
    core::initModulePaths();
    EXPECT_EQ(core::saveGame(app(), false), core::kSaveFailed);
}

TEST_F(SaveFileTest, AResetLeavesAFileThatFailsTheMagicTest) {
    core::GameSettings& s = core::getSettings();
    setGolden(s, app());
    app().scoreClient->playerName = "Ann";
    menus::trackTable()[0].bestTime = 1234;
    menus::trackTable()[0].bestScore = 5;
    menus::trackTable()[6].bestTime = 777;
    // Puts a complete save on disk first, so that the reset has a file to replace.
    ASSERT_EQ(core::saveGame(app(), false), 0);
    app().career.reset(new menus::Career(app()));
    ASSERT_EQ(core::resetSaveGame(app()), 0);
    // The file now consists of four zero bytes. This load stops at the magic and changes nothing,
    // so the checks below see what the reset itself left in memory.
    EXPECT_EQ(core::loadGame(app()), core::kSaveWrongMagic);
    EXPECT_EQ(readBytes(savePath()), Bytes(4, 0));
    EXPECT_EQ(s.assistPreset, 4);
    EXPECT_EQ(s.assistFlags, (std::array<uint8_t, 4>{1, 1, 1, 1}));  // preset 4 applied
    EXPECT_EQ(s.customAssistFlags, (std::array<uint8_t, 4>{}));
    // The reset clears entries 0 to 4; entries 5 to 7 were 1 before and are still 1.
    EXPECT_EQ(s.trackFlags, (std::array<uint8_t, 8>{0, 0, 0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(s.language, 3);  // kept, with the volumes and the orientation
    EXPECT_EQ(s.masterVolume, 70);
    EXPECT_EQ(menus::trackTable()[0].bestTime, 0x3FFFFFFF);
    EXPECT_EQ(menus::trackTable()[0].bestScore, 0);
    // The reset does not reach this entry of the track table, unlike entry 0, whose time goes back
    // to 0x3FFFFFFF and whose score goes to 0.
    EXPECT_EQ(menus::trackTable()[6].bestTime, 777);
    EXPECT_TRUE(app().scoreClient->playerName.empty());
    EXPECT_STRNE(app().scoreClient->userId.data(), "abcdefghijklmno1234");
    EXPECT_EQ(std::strlen(app().scoreClient->userId.data()) > 15, true);
}

// What may stand in the save file's place and cannot be read: a named
// pipe (which a plain open would wait on for ever), a folder, and a file
// the player may not read. Only a missing file may be replaced.
TEST_F(SaveFileTest, AnUnreadableSaveIsLeftAloneForTheWholeRun) {
    struct Unreadable {
        const char* what;
        std::function<void(const std::string&)> make;
        // False where the obstacle is only a permission, which does not stop root from reading.
        bool asRootToo;
    };
    const Unreadable cases[] = {
        {"a named pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, true},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, true},
        {"a file without read permission",
         [](const std::string& p) {
             writeBytes(p, goldenHead());
             chmod(p.c_str(), 0200);
         },
         false},
    };
    for (const Unreadable& c : cases) {
        if (!c.asRootToo && geteuid() == 0) {
            continue;  // root reads it anyway
        }
        // Removes the obstacle of the previous case, as a pipe, a folder and a file cannot share
        // the path.
        std::filesystem::remove_all(savePath());
        c.make(savePath());
        const auto type = std::filesystem::status(savePath()).type();
        app().career.reset(new menus::Career(app()));
        // The failed load comes before the saves on purpose: once a file was found unreadable,
        // both kinds of save and the reset must refuse to touch it.
        EXPECT_EQ(app().career->loadCareer(), core::kSaveFailed) << c.what;
        EXPECT_EQ(core::getSettings().language, core::kNoLanguage) << c.what << ": the defaults stay";
        testing::internal::CaptureStderr();
        EXPECT_EQ(core::saveGame(app(), false), core::kSaveFailed) << c.what;
        EXPECT_EQ(core::saveGame(app(), true), core::kSaveFailed) << c.what;
        EXPECT_EQ(core::resetSaveGame(app()), core::kSaveFailed) << c.what;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("not saved"), std::string::npos) << c.what;
        // The type was recorded before the load, so a pipe or folder replaced by an ordinary file
        // would fail here.
        EXPECT_EQ(std::filesystem::status(savePath()).type(), type) << c.what;
        app().career.reset();
    }
}

TEST_F(SaveFileTest, AFailedSaveIsAlwaysReportedOnStderr) {
    std::filesystem::create_directory(savePath());
    testing::internal::CaptureStderr();
    EXPECT_EQ(core::saveGame(app(), false), core::kSaveFailed);
    const std::string said = testing::internal::GetCapturedStderr();
    // No load came first here, so the message is that of a failed write. It differs from the "not
    // saved" text that the test above looks for.
    EXPECT_NE(said.find("could not be saved"), std::string::npos) << said;
}

TEST_F(SaveFileTest, NewFilesOfASaveThatNeverFinishedGoAtTheNextSave) {
    // A leftover is recognised by the save name, a dot and exactly six letters or digits. The kept
    // names each miss this by one point: four or seven characters, a hyphen, another base name, or
    // no dot before the ending.
    const std::vector<std::string> stale = {"data.sav.AbC123", "data.sav.zzzzzz", "data.sav.000000"};
    const std::vector<std::string> kept = {"data.sav.keep", "data.sav.ABCDEFG", "data.sav.abc-12", "other.sav.AbC123",
                                           "data.savXAbC123"};
    for (const std::string& name : stale) {
        writeBytes(folder.file(name), {1, 2, 3});
    }
    for (const std::string& name : kept) {
        writeBytes(folder.file(name), {4});
    }
    ASSERT_EQ(core::saveGame(app(), true), core::kSaveOk);
    for (const std::string& name : stale) {
        EXPECT_FALSE(testing_support::fileExists(folder.file(name))) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_TRUE(testing_support::fileExists(folder.file(name))) << name;
    }
    EXPECT_TRUE(testing_support::fileExists(savePath()));
}

}  // namespace
