#include "fuzz/seed_writers.h"

#include <cstdint>

#include "fuzz/format_input.h"
#include "packbuild/ai_profiles_writer.h"
#include "packbuild/demo_texts.h"
#include "packbuild/language_pack_writer.h"
#include "packbuild/save_writer.h"

namespace fuzz {
namespace {

using packbuild::Bytes;

constexpr int kStoredLevel = 0;  // zlib's level that copies the data as it is

Bytes filled(size_t size, uint8_t first) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(first + 3 * i);
    }
    return bytes;
}

// Entries of a few sizes: empty, tiny, and one longer than a chunk of
// compressed input.
std::vector<Bytes> sampleEntries() {
    return {filled(5, 1), Bytes{}, filled(40, 7), filled(12000, 9)};
}

Bytes offsetIndexed() {
    return packbuild::writeOffsetIndexed(sampleEntries());
}

Bytes idIndexed() {
    std::vector<packbuild::IdEntry> entries;
    uint16_t id = 30921;
    for (Bytes& entry : sampleEntries()) {
        entries.push_back({id, std::move(entry)});
        id = static_cast<uint16_t>(id + 7);
    }
    return packbuild::writeIdIndexed(entries);
}

Bytes demoLanguagePack() {
    return packbuild::writeLanguagePackData(packbuild::demoTextBanks());
}

Bytes demoAiProfiles() {
    return packbuild::writeAiProfilesData(packbuild::demoAiProfiles());
}

std::vector<Seed> packFileSeeds() {
    const Bytes small = packbuild::writeOffsetIndexed({filled(5, 1), filled(40, 7)});
    return {
        {"language_pack", packbuild::writeLanguagePack(packbuild::demoTextBanks())},
        {"ai_profiles", packbuild::writeAiProfiles(packbuild::demoAiProfiles())},
        {"offset_index", packbuild::writePackContainer(offsetIndexed(), {0x2A1F0640, 0x8347C5D9})},
        {"id_index", packbuild::writePackContainer(idIndexed())},
        // Stored blocks leave the decompressed bytes in the file, for the
        // fuzzer to change directly.
        {"stored", packbuild::writePackContainer(small, {0x81C3E0C4, 0x7F3F0540}, kStoredLevel)},
        {"empty", packbuild::writePackContainer({})},
    };
}

std::vector<Seed> packIndexSeeds() {
    return {
        {"offset_index", offsetIndexed()},
        {"id_index", idIndexed()},
        {"no_entries_offset", packbuild::writeOffsetIndexed({})},
        {"no_entries_id", packbuild::writeIdIndexed({})},
        {"language_pack", demoLanguagePack()},
        {"ai_profiles", demoAiProfiles()},
    };
}

std::vector<Seed> languagePackSeeds() {
    packbuild::TextBanks formats;
    formats[0] = {"%s %d %%", "%s0 and %d0", "%c2ab%c4xy", "%", "%d%d%d%s", "plain"};
    formats[2] = {"%c8zz%s0", ""};
    packbuild::TextBanks single;
    for (size_t b = 0; b < single.size(); ++b) {
        single[b] = {"bank " + std::to_string(b)};
    }
    return {
        {"demo", demoLanguagePack()},
        {"formats", packbuild::writeLanguagePackData(formats)},
        {"single_texts", packbuild::writeLanguagePackData(single)},
        {"empty_banks", packbuild::writeLanguagePackData({})},
    };
}

std::vector<Seed> textFormatSeeds() {
    std::vector<Seed> seeds;
    const auto texts = packbuild::demoTexts();
    for (const packbuild::TextFormat& format : packbuild::demoTextFormats()) {
        FormatInput in;
        in.capacity = 64;
        in.language = static_cast<uint8_t>(format.id % 8);
        in.value = 123456u * static_cast<uint32_t>(format.id);
        in.numbers = {-format.id, format.id * 1000, 7};
        in.dateDigits = {1, 2, 0, 9};
        in.texts = {"Ann", "Bo", "Cy"};
        for (const packbuild::DemoText& text : texts) {
            if (text.id == format.id) {
                in.format = text.text;
            }
        }
        std::string conversions = format.conversions;
        in.argumentCount = static_cast<uint8_t>(std::min<size_t>(conversions.size(), 3));
        for (size_t i = 0; i < in.argumentCount; ++i) {
            in.kinds[i] = conversions[i] == 's' ? FormatInput::kText : FormatInput::kNumber;
        }
        seeds.push_back({"format_" + std::to_string(format.id), writeFormatInput(in)});
    }
    FormatInput positional;
    positional.capacity = 40;
    positional.orientationMode = 8;
    positional.format = "%s0 / %d0 %c2ab %c4xy%s1 %%";
    positional.argumentCount = 1;
    positional.kinds = {FormatInput::kText, FormatInput::kEmpty, FormatInput::kEmpty};
    positional.texts = {"Ann", "", ""};
    seeds.push_back({"positional", writeFormatInput(positional)});
    FormatInput edges;
    edges.capacity = 5;
    edges.base = 36;
    edges.value = UINT32_MAX;
    edges.numbers = {INT32_MIN, INT32_MIN, -1};
    edges.dateDigits = {-128, 127, -1, 0};
    edges.format = "%d%s%d%q%";
    edges.argumentCount = 3;
    edges.kinds = {FormatInput::kNumber, FormatInput::kNullText, FormatInput::kText};
    seeds.push_back({"edges", writeFormatInput(edges)});
    return seeds;
}

std::vector<Seed> saveFileSeeds() {
    packbuild::SaveImage career;
    career.careerBlock = filled(40, 11);
    career.language = 3;
    packbuild::SaveImage outOfRange;
    outOfRange.masterVolume = 101;
    outOfRange.musicVolume = -1;
    outOfRange.assistPreset = 9;
    outOfRange.language = 7;
    outOfRange.orientationMode = 3;
    outOfRange.autoThrottle = 2;
    outOfRange.controlScheme = 0;
    packbuild::SaveImage userId;
    userId.userId.fill('x');
    userId.language = 6;
    userId.orientationMode = 4;
    Bytes truncated = packbuild::writeSaveFile({});
    truncated.resize(100);
    return {
        {"default", packbuild::writeSaveFile({})},
        {"career_block", packbuild::writeSaveFile(career)},
        {"out_of_range", packbuild::writeSaveFile(outOfRange)},
        {"unterminated_user_id", packbuild::writeSaveFile(userId)},
        {"truncated", truncated},
        {"reset", Bytes(4, 0)},
    };
}

std::vector<Seed> aiProfilesSeeds() {
    Bytes shortData = demoAiProfiles();
    shortData.resize(shortData.size() - 1);
    Bytes longData = demoAiProfiles();
    longData.resize(longData.size() + 20, 0xEE);
    return {{"demo", demoAiProfiles()}, {"short", shortData}, {"long", longData}};
}

}  // namespace

const std::vector<SeedSet>& seedSets() {
    static const std::vector<SeedSet> sets = {
        {"pack_file_fuzz", packFileSeeds},         {"pack_index_fuzz", packIndexSeeds},
        {"language_pack_fuzz", languagePackSeeds}, {"text_format_fuzz", textFormatSeeds},
        {"save_file_fuzz", saveFileSeeds},         {"ai_profiles_fuzz", aiProfilesSeeds},
    };
    return sets;
}

}  // namespace fuzz
