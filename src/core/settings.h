#pragma once
// GameSettings: the one settings record of the game (volumes, controls and
// driving assists, language, orientation, one-time notices, unlocks, track
// flags, the camera view), built on first use. The SettingsWord packs the
// race-relevant part of it for the replay.

#include <array>
#include <cstddef>
#include <cstdint>

namespace core {

constexpr uint8_t kNoLanguage = 255;   // no language chosen yet
constexpr int32_t kLanguageCount = 7;  // EN, FR, DE, ES, IT, BR, PT

// The one-time notices of GameSettings::promptFlags: the tutorial was asked
// about, its three parts were offered, the race's hints were seen.
enum PromptFlag : size_t { kTutorialAsked = 0, kTutorialFlags = 1, kTutorialSeen = 4 };
constexpr size_t kTutorialFlagCount = 3;

struct GameSettings {
    int32_t raceOptionFlag = 0;      // not saved; what race option item 289 shows
    uint8_t language = kNoLanguage;  // 0..6, or kNoLanguage
    uint8_t drawTouchButtons = 1;    // not saved
    int32_t masterVolume = 60;       // 0..100
    int32_t effectsVolume = 60;      // 0..100
    int32_t musicVolume = 80;        // 0..100
    int8_t controlScheme = 2;        // 0, 1 or 2; always 2 after a load
    uint8_t autoThrottle = 1;
    std::array<uint8_t, 4> assistFlags{1, 1, 0, 0};  // derived from assistPreset
    uint8_t extraAssistFlag = 0;                     // no preset changes it
    int16_t assistPreset = 4;                        // 0 custom, 1..5 presets
    std::array<uint8_t, 4> customAssistFlags{};
    int8_t assistPercent = 0;               // not saved; set by the preset
    int8_t assistParam = 0;                 // not saved; set by the preset
    uint8_t orientationMode = 2;            // layout mode restored at start: 1, 2 or 4
    uint8_t reservedByte = 5;               // kept and saved; nothing reads it
    int32_t settingsValue = 75;             // kept and saved; carried by the SettingsWord
    std::array<uint8_t, 5> promptFlags{};   // one-time notices already shown
    std::array<uint8_t, 15> unlockFlags{};  // the unlockable extras
    std::array<uint8_t, 8> trackFlags{};    // one per track row; 6 and 7 are not saved
    int32_t cameraView = 5;                 // not saved; race camera view 4..8

    bool operator==(const GameSettings&) const = default;
};

// The settings record; the first call fills it by initSettings, taking the
// orientation mode of the application object.
GameSettings& getSettings();
// Forgets the record, so that the next getSettings starts it afresh.
void discardSettings();

GameSettings& initSettings(GameSettings& settings);
// The reset of the saved data chosen in the options; 0.
int32_t resetSettings(GameSettings& settings);
// Sets the active assists from the preset; a preset outside 0..5 changes nothing.
void applyAssistPreset(GameSettings& settings);

// Bits 0-1 scheme, 2 auto throttle, 3-6 assist flags, 7 extra flag,
// 8-10 preset, 11-17 percent, 18-21 param, 22-27 settingsValue - 50 (mod 64).
using SettingsWord = uint32_t;

void packSettingsWord(const GameSettings& settings, SettingsWord& word);
// Writes back every field the word carries; does not apply the preset.
void unpackSettingsWord(GameSettings& settings, SettingsWord word);

}  // namespace core
