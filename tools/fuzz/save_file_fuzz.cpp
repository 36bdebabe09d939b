// "data.sav" as a player's folder may hold it: loaded through the career of
// the demo mission library as the boot loads it, every setting and every
// value of the career that indexes a table checked against its range, then
// saved (settings only, then whole) and loaded again, which must give back
// the same settings, blocks and career, and keep the career block stored
// behind them by a settings-only save.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/game_app.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "fuzz/fuzz_support.h"
#include "menus/career.h"
#include "menus/career_block.h"
#include "menus/career_tables.h"
#include "net/score_client.h"
#include "packbuild/demo_career.h"

namespace {

using core::GameSettings;

// Reads the flags as raw bytes, so a stored value such as 2 shows up here. A single flag is passed
// by its address with a count of 1.
bool flags(const uint8_t* first, size_t count) {
    return std::all_of(first, first + count, [](uint8_t v) { return v <= 1; });
}

// Holds whatever the file said: the same ranges are demanded after a good load and after a file
// refused for its magic, since the harness calls this in both cases.
void checkRanges(const GameSettings& s, const core::GameApp& app) {
    for (const int32_t volume : {s.masterVolume, s.musicVolume, s.effectsVolume}) {
        FUZZ_CHECK(volume >= 0 && volume <= 100);
    }
    FUZZ_CHECK(s.controlScheme == 2);
    FUZZ_CHECK(flags(&s.autoThrottle, 1) && flags(&s.extraAssistFlag, 1));
    FUZZ_CHECK(flags(s.assistFlags.data(), s.assistFlags.size()));
    FUZZ_CHECK(flags(s.customAssistFlags.data(), s.customAssistFlags.size()));
    FUZZ_CHECK(flags(s.promptFlags.data(), s.promptFlags.size()));
    FUZZ_CHECK(flags(s.unlockFlags.data(), s.unlockFlags.size()));
    FUZZ_CHECK(flags(s.trackFlags.data(), s.trackFlags.size()));
    FUZZ_CHECK(s.assistPreset >= 0 && s.assistPreset <= 5);
    FUZZ_CHECK(s.language < core::kLanguageCount || s.language == core::kNoLanguage);
    FUZZ_CHECK(s.orientationMode == 1 || s.orientationMode == 2 || s.orientationMode == 4);
    const auto& id = app.scoreClient->userId;
    // Looks for the terminator inside the array itself, so that code reading the id as a C string
    // stops before its end.
    FUZZ_CHECK(std::memchr(id.data(), '\0', id.size()) != nullptr);
}

void checkCareer(const menus::Career& c) {
    FUZZ_CHECK(c.eventCount == static_cast<int32_t>(packbuild::demoCareerLibrary().sc.size()));
    FUZZ_CHECK(c.introStage >= 0 && c.introStage <= 6);
    // The current event may equal eventCount, one past the last event, while lastChampionshipEvent
    // below has to be a real index. Code that indexes the events by currentEvent must allow for
    // that one extra value.
    FUZZ_CHECK(c.currentEvent >= 0 && c.currentEvent <= c.eventCount);
    FUZZ_CHECK(c.lastChampionshipEvent >= 0 && c.lastChampionshipEvent < c.eventCount);
    FUZZ_CHECK(c.month >= 1 && c.month <= 12);
    FUZZ_CHECK(c.level >= 1 && c.level <= 5);
    FUZZ_CHECK(c.currentCar >= 0 && c.currentCar < menus::kCarCount);
    FUZZ_CHECK(c.carsBought >= 0 && c.carsBought <= menus::kCarCount);
    FUZZ_CHECK(flags(&c.nameSet, 1) && flags(&c.levelUpPending, 1));
    FUZZ_CHECK(flags(c.ownedCars.data(), c.ownedCars.size()));
    FUZZ_CHECK(flags(c.championshipAwarded.data(), c.championshipAwarded.size()));
    FUZZ_CHECK(std::memchr(c.playerName.data(), '\0', 16) != nullptr);
    for (const menus::TrackInfo& row : menus::trackInfoTable()) {
        FUZZ_CHECK(row.rewardState <= 2);
    }
    for (const menus::TrackRecord& row : menus::trackTable()) {
        FUZZ_CHECK(row.unlocked == 0 || row.unlocked == 1);
    }
}

// Turns a career into its stored bytes, so that two careers can be compared by what a save would
// keep of them.
std::vector<uint8_t> careerBlock(const menus::Career& c) {
    core::SaveWriter writer;
    menus::writeCareerBlock(c, writer);
    return writer.data();
}

// What a load brings apart from the career, held by value: the copy has to outlive discardSettings
// and the overwriting in checkReload.
struct Loaded {
    GameSettings settings;
    std::array<char, net::ScoreClient::kUserIdSize> userId;
    std::array<uint8_t, 32> blockA;
    std::array<uint8_t, 32> blockB;
};

Loaded loaded(core::GameApp& app) {
    return {core::getSettings(), app.scoreClient->userId, app.savedBlocks.saveBlockA, app.savedBlocks.saveBlockB};
}

// Forgets what the load brought, loads the file again and compares.
void checkReload(core::GameApp& app, const Loaded& before) {
    core::discardSettings();
    // Marks the targets with values of their own before loading. A load that skipped one of them
    // would otherwise pass, because the old and correct bytes would still be there. The two blocks
    // get different patterns.
    app.scoreClient->userId.fill('?');
    app.savedBlocks.saveBlockA.fill(0xAA);
    app.savedBlocks.saveBlockB.fill(0x55);
    FUZZ_CHECK(core::loadGame(app) == core::kSaveOk);
    const Loaded after = loaded(app);
    FUZZ_CHECK(after.settings == before.settings);
    FUZZ_CHECK(after.userId == before.userId);
    FUZZ_CHECK(after.blockA == before.blockA && after.blockB == before.blockB);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once per process, as the library is the same for all inputs and the harness runs many
    // times.
    static const packbuild::Bytes library = packbuild::writeMissionLibrary(packbuild::demoCareerLibrary());
    fuzz::beginRun();
    fuzz::writeProgramFile(core::kSaveFileName, data, size);
    fuzz::writeProgramFile("missionslib.bar", library.data(), library.size());
    fuzz::AppScope scope;
    core::GameApp& app = scope.app();
    app.career.reset(new menus::Career(app));
    FUZZ_CHECK(app.career != nullptr);

    // The size test comes first, so inputs under four bytes are not read. The bytes are joined
    // lowest first, and the last is widened to unsigned because a byte of 0x80 or more shifted by
    // 24 does not fit an int.
    const bool magic = size >= 4 && (data[0] | (data[1] << 8) | (data[2] << 16) |
                                     (static_cast<uint32_t>(data[3]) << 24)) == core::kSaveMagic;
    FUZZ_CHECK(app.career->loadCareer() == (magic ? core::kSaveOk : core::kSaveWrongMagic));
    checkRanges(core::getSettings(), app);
    checkCareer(*app.career);
    const Loaded first = loaded(app);

    FUZZ_CHECK(core::saveGame(app, true) == core::kSaveOk);
    const std::vector<uint8_t> saved = fuzz::readProgramFile(core::kSaveFileName);
    const size_t head = core::kSaveHeadSize;
    // With the right magic, what lies behind the head has to survive a settings-only save byte for
    // byte: a file of head + 40 bytes keeps 40. With a wrong magic, or a file no longer than the
    // head, the saved file is the head alone.
    const size_t kept = magic && size > head ? size - head : 0;
    FUZZ_CHECK(saved.size() == head + kept);
    FUZZ_CHECK(std::equal(saved.begin() + static_cast<ptrdiff_t>(head), saved.end(), data + head));
    checkReload(app, first);

    FUZZ_CHECK(core::saveGame(app, false) == core::kSaveOk);
    // The second save writes the career too, yet the settings, user id and blocks still have to
    // equal those of the first load.
    checkReload(app, first);

    // The career written whole comes back whole into a new career.
    const std::vector<uint8_t> block = careerBlock(*app.career);
    const std::vector<uint8_t> whole = fuzz::readProgramFile(core::kSaveFileName);
    FUZZ_CHECK(whole.size() == head + block.size());
    FUZZ_CHECK(std::equal(block.begin(), block.end(), whole.begin() + static_cast<ptrdiff_t>(head)));
    // The track tables are reached without a Career, so they are reset on their own. Both they and
    // the career then start afresh, and the equal block at the end has to come from the file
    // instead of from values left in memory.
    menus::resetCareerTables();
    app.career.reset(new menus::Career(app));
    FUZZ_CHECK(app.career->loadCareer() == core::kSaveOk);
    FUZZ_CHECK(careerBlock(*app.career) == block);
    return 0;
}
