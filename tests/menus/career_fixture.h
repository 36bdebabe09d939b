#pragma once
// A career over a mission library of the test's own records, in a fresh
// program folder, with a language pack whose texts name their identifiers.

#include <cstdint>
#include <string>
#include <vector>

#include "menus/career.h"
#include "packbuild/language_pack_writer.h"
#include "packbuild/script_block_writer.h"
#include "support/app_fixture.h"
#include "support/temp_folder.h"

namespace menus_testing {

using packbuild::ScriptCommand;
using packbuild::ScriptSc;

// Commands of the mission library; text arguments in the library's numbering.
ScriptCommand command(int16_t opcode, std::vector<int16_t> args = {});
int16_t libraryText(int32_t packText);
// A race of kind 0 named by `name`, with an objective type.
ScriptCommand raceEvent(int32_t name, int16_t objective = 0);
// An event of command 400's kind on a series text.
ScriptCommand eventOfKind(int16_t kind, int32_t series = 0);
ScriptSc record(std::vector<ScriptCommand> commands, char type = 0);

class CareerFixture : public testing_support::AppFixture {
protected:
    void SetUp() override;

    // Writes the library and loads a career over it (and over whatever
    // "data.sav" the folder holds).
    menus::Career& loadCareer(const std::vector<ScriptSc>& records);
    // A language pack of these texts, every other identifier holding
    // "T<id>", loaded into the application's text manager.
    void useTexts(const std::vector<std::pair<int32_t, std::string>>& texts);

    menus::Career& career() { return *app().career; }

    testing_support::TempFolder folder;
};

}  // namespace menus_testing
