/*
 * Builds small mission libraries and language packs, writes them into the test's folder and loads
 * them through the game's own readers. The command helpers take pack text ids and translate them
 * to the library's numbering. SetUp has to come first, since it makes that folder the program
 * folder.
 */
#include "menus/career_fixture.h"

#include "core/text_manager.h"
#include "packbuild/demo_career.h"
#include "packbuild/pack_writer.h"

namespace menus_testing {

ScriptCommand command(int16_t opcode, std::vector<int16_t> args) {
    return {opcode, std::move(args)};
}

int16_t libraryText(int32_t packText) {
    return packbuild::scriptTextId(packText);
}

ScriptCommand raceEvent(int32_t name, int16_t objective) {
    return command(400, {libraryText(name), 0, 1, objective, 0, 0});
}

ScriptCommand eventOfKind(int16_t kind, int32_t series) {
    return command(400, {0, 0, 1, 0, libraryText(series), kind});
}

ScriptSc record(std::vector<ScriptCommand> commands, char type) {
    ScriptSc sc;
    sc.type = type;
    sc.commands = std::move(commands);
    return sc;
}

void CareerFixture::SetUp() {
    AppFixture::SetUp();
    folder.useAsProgramFolder();
}

menus::Career& CareerFixture::loadCareer(const std::vector<ScriptSc>& records) {
    packbuild::ScriptBlockImage library;
    library.sc = records;
    testing_support::writeBytes(folder.file("missionslib.bar"), packbuild::writeMissionLibrary(library));
    // A new career is made because one that has loaded does not build its events again.
    app().career.reset(new menus::Career(app()));
    app().career->loadCareer();
    return *app().career;
}

void CareerFixture::useTexts(const std::vector<std::pair<int32_t, std::string>>& texts) {
    packbuild::TextBanks banks;
    for (auto& bank : banks) {
        bank.resize(1024);
    }
    for (int32_t id = 0; id < 6 * 1024; ++id) {
        // The upper bits pick a bank of 1024 texts and the lower ten the place in it: 3200 is bank
        // 3, place 128.
        banks[id >> 10][id & 1023] = "T" + std::to_string(id);
    }
    for (const auto& [id, text] : texts) {
        banks[id >> 10][id & 1023] = text;
    }
    testing_support::writeBytes(folder.file("EN.bar"), packbuild::writeLanguagePack(banks));
    app().textManager.reset(new core::TextManager());
    app().textManager->needFlags.fill(1);
    ASSERT_EQ(core::loadLanguagePack(*app().textManager), 0);
}

}  // namespace menus_testing
