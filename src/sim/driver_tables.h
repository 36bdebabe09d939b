#pragma once
// The tables that the boot loads for the drivers of the race: the opponent
// profiles of "ia.bar" with the opponent AI's small tables, and the easing
// curves of the driving model.

#include <array>
#include <cstdint>

namespace sim {

// The opponent profile record of "ia.bar", read as pieces of 10, 16, 12 and
// 6 bytes; the opponent AI gives the bytes their meaning.
struct AiDriverProfile {
    std::array<uint8_t, 44> bytes{};
};

struct OpponentTables {
    OpponentTables() = default;
    OpponentTables(const OpponentTables&) = delete;
    OpponentTables& operator=(const OpponentTables&) = delete;

    std::array<AiDriverProfile, 10> aiProfiles{};
    AiDriverProfile* aiProfileTable = aiProfiles.data();  // where the AI finds the profiles; not owning
    std::array<uint16_t, 9> aiValues{};                   // three rows of three opponent values
    std::array<int32_t, 5> aiWords{};                     // the driving words, by AiWord
};

// What the words of OpponentTables::aiWords are: the body lean scales the
// car drawing applies (90 each) and the turn rates of the driving model at
// a standstill, at 177 and from 414 model speed on (90, 50 and 30).
enum AiWord : int32_t {
    kLeanScalePitch = 0,
    kLeanScaleRoll = 1,
    kTurnRateStill = 2,
    kTurnRateMid = 3,
    kTurnRateFast = 4,
};

// Curves from 0 to 4096 over an index 0..4096, read by the driving model.
struct EasingTables {
    static constexpr int kSize = 4097;
    std::array<uint16_t, kSize> easeOut{};
    std::array<uint16_t, kSize> easeInOut{};
    std::array<uint16_t, kSize> easeIn{};
};

void fillEasingTables(EasingTables& tables);

}  // namespace sim
