#pragma once
// The demo set's texts: short, plain English texts for the identifiers the
// game uses (bank = identifier >> 10, entry = identifier & 1023). Entries
// the game does not use are empty.

#include <cstdint>
#include <string>
#include <vector>

#include "packbuild/language_pack_writer.h"

namespace packbuild {

struct DemoText {
    int32_t id;
    std::string text;
};

// Every text of the table, ascending by identifier.
std::vector<DemoText> demoTexts();
TextBanks demoTextBanks();

// A text that the game fills as a printf-style format, and the conversions
// its callers pass, in order ("sd" = a text, then an integer). No other
// text may hold a '%'.
struct TextFormat {
    int32_t id;
    const char* conversions;
};

const std::vector<TextFormat>& demoTextFormats();

}  // namespace packbuild
