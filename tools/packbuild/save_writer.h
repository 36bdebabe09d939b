#pragma once
// "data.sav" as the game stores it: the magic word, the 186-byte settings
// block, the two 32-byte blocks of the application object and the career
// block. Fields hold raw values, so a test can write what the game would not.

#include <array>
#include <cstdint>

#include "packbuild/pack_writer.h"

namespace packbuild {

struct SaveImage {
    uint32_t magic = 0xFE33A316;
    int32_t masterVolume = 60;
    int32_t musicVolume = 80;
    int32_t effectsVolume = 60;
    uint8_t controlScheme = 2;
    uint8_t autoThrottle = 1;
    std::array<uint8_t, 4> assistFlags{1, 1, 1, 1};
    uint8_t extraAssistFlag = 0;
    std::array<uint8_t, 4> customAssistFlags{};
    int16_t assistPreset = 4;
    int32_t settingsValue = 75;
    std::array<uint8_t, 5> promptFlags{};
    std::array<uint8_t, 15> unlockFlags{};
    std::array<uint8_t, 6> trackFlags{};  // flags 0 to 5; 6 and 7 are not stored
    uint8_t language = 255;
    uint8_t reservedByte = 5;
    uint8_t orientationMode = 2;
    std::array<uint8_t, 128> userId{};
    std::array<uint8_t, 32> saveBlockA{};
    std::array<uint8_t, 32> saveBlockB{};
    Bytes careerBlock;  // written last, as it stands
};

Bytes writeSaveFile(const SaveImage& save);

}  // namespace packbuild
