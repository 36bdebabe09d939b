#pragma once
// The input of the text format harness, shared with its seed writer: a
// fixed head of numbers, then the format and up to three argument texts,
// each ending at a zero byte (the last may run to the end).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

struct FormatInput {
    // What an argument slot holds.
    enum Kind : uint8_t { kEmpty = 0, kText = 1, kNumber = 2, kNullText = 3 };

    uint8_t language = 0;         // the settings' language, which orders dates
    uint8_t orientationMode = 2;  // the key hints' keypad column
    uint8_t capacity = 0;         // of every destination
    int8_t base = 10;             // of formatUnsigned
    uint8_t argumentCount = 0;    // 0..3
    std::array<Kind, 3> kinds{};
    std::array<int8_t, 4> dateDigits{};
    uint32_t value = 0;  // formatUnsigned and formatRaceTime
    std::array<int32_t, 3> numbers{};
    std::string format;
    std::array<std::string, 3> texts;
};

constexpr size_t kFormatHeadBytes = 25;

// Reads any bytes: a short head reads as zeros.
FormatInput readFormatInput(const uint8_t* data, size_t size);
std::vector<uint8_t> writeFormatInput(const FormatInput& input);

}  // namespace fuzz
