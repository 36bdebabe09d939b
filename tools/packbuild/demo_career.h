#pragma once
// The demo career: the mission library "missionslib.bar" (one "be" block
// whose sc records become the career's events) and the texts its events
// name, which live in bank 3 of the language packs.
//
// Events 0 to 2 are the introduction (the first race, the race that starts
// the career proper, and the qualifier whose completion opens the main
// line); the 'P' record at index 3 starts the main line and the 'c' record
// at index 24 is the final event. Between them stand races of several
// objective types, notices, an offer, an uncounted race and the rounds of a
// fixed-prize and of a ranked championship, which pace the main line.

#include <cstdint>
#include <vector>

#include "packbuild/demo_texts.h"
#include "packbuild/script_block_writer.h"

namespace packbuild {

// The library's numbering of a language-pack text, the inverse of the
// game's remapping.
int16_t scriptTextId(int32_t packText);

constexpr int32_t kDemoFirstEvent = 3;
constexpr int32_t kDemoFinalEvent = 24;

// The demo library's block.
const ScriptBlockImage& demoCareerLibrary();
// Its texts and, among them, the formats with their conversions.
const std::vector<DemoText>& demoCareerTexts();
const std::vector<TextFormat>& demoCareerFormats();

// "missionslib.bar" holding one block as entry 0.
Bytes writeMissionLibrary(const ScriptBlockImage& library);

}  // namespace packbuild
