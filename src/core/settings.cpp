/*
 * Holds the one set of game settings, made on the first getSettings call, and converts part of it
 * to and from a packed word. assistFlags, assistPercent and assistParam are derived from the
 * assist preset, so applyAssistPreset has to run after assistPreset or customAssistFlags changes.
 * packSettingsWord and unpackSettingsWord share one layout of 28 bits, which must change in both.
 */
#include "core/settings.h"

#include "core/game_app.h"
#include "menus/career_tables.h"
#include "net/score_client.h"

namespace core {
namespace {

struct SettingsSlot {
    bool settingsGuard = false;  // set by the first getSettings
    GameSettings settings;
};

SettingsSlot& slot() {
    static SettingsSlot s;
    return s;
}

struct AssistPreset {
    std::array<uint8_t, 4> flags;
    int8_t percent;
    int8_t param;
};

// Presets 1 to 5; the custom preset 0 takes its flags from customAssistFlags.
constexpr AssistPreset kPresets[] = {
    {{0, 0, 1, 0}, 90, 4}, {{1, 1, 1, 1}, 80, 9}, {{0, 0, 0, 0}, 100, 0}, {{1, 1, 1, 1}, 90, 4}, {{1, 1, 1, 1}, 80, 9},
};

}  // namespace

GameSettings& getSettings() {
    SettingsSlot& s = slot();
    if (!s.settingsGuard) {
        // Set before initSettings, so a getSettings call made from inside it would return the slot
        // instead of recursing.
        s.settingsGuard = true;
        initSettings(s.settings);
    }
    return s.settings;
}

void discardSettings() {
    // Assigned in place: references from getSettings stay valid, but show default values until the
    // next getSettings runs initSettings.
    slot() = SettingsSlot{};
}

GameSettings& initSettings(GameSettings& settings) {
    settings = GameSettings{};
    const GameApp* app = getApp();
    settings.orientationMode = static_cast<uint8_t>(app != nullptr ? app->orientationMode : 2);
    return settings;
}

int32_t resetSettings(GameSettings& settings) {
    settings.assistPreset = 4;
    settings.controlScheme = 2;
    settings.settingsValue = 75;
    settings.autoThrottle = 1;
    settings.assistFlags = {1, 1, 0, 0};
    settings.extraAssistFlag = 0;
    settings.customAssistFlags = {};
    settings.unlockFlags = {};
    // Stops before the sixth track flag, which keeps its value, as do the volumes, the language
    // and the prompt flags.
    for (int32_t i = 0; i < 5; ++i) {
        settings.trackFlags[i] = 0;
    }
    auto& tracks = menus::trackTable();
    for (int32_t i = 0; i < 5; ++i) {
        tracks[i].bestTime = menus::kNoTime;
        tracks[i].bestScore = 0;
    }
    settings.drawTouchButtons = 1;
    settings.raceOptionFlag = 0;
    GameApp* app = getApp();
    if (app != nullptr && app->scoreClient) {
        net::ScoreClient& client = *app->scoreClient;
        client.userId.fill(0);
        client.playerName.clear();
        net::makeUserId(client.userId);
    }
    // Comes last because it replaces the assist flags set above: preset 4 gives 1, 1, 1, 1 with
    // percent 90 and param 4.
    applyAssistPreset(settings);
    return 0;
}

// A preset outside 0 to 5 changes nothing; the three bits read by unpackSettingsWord can yield 6
// or 7.
void applyAssistPreset(GameSettings& settings) {
    const int32_t preset = settings.assistPreset;
    if (preset == 0) {
        settings.assistFlags = settings.customAssistFlags;
        settings.assistPercent = 90;
        settings.assistParam = 4;
    } else if (preset >= 1 && preset <= 5) {
        const AssistPreset& p = kPresets[preset - 1];
        settings.assistFlags = p.flags;
        settings.assistPercent = p.percent;
        settings.assistParam = p.param;
    }
}

void packSettingsWord(const GameSettings& s, SettingsWord& word) {
    uint32_t w = static_cast<uint32_t>(s.controlScheme) & 3;
    w |= (s.autoThrottle != 0 ? 1u : 0u) << 2;
    for (int32_t i = 0; i < 4; ++i) {
        w |= (s.assistFlags[i] != 0 ? 1u : 0u) << (3 + i);
    }
    w |= (s.extraAssistFlag != 0 ? 1u : 0u) << 7;
    w |= (static_cast<uint32_t>(s.assistPreset) & 7) << 8;
    w |= (static_cast<uint32_t>(s.assistPercent) & 127) << 11;
    w |= (static_cast<uint32_t>(s.assistParam) & 15) << 18;
    // Adding 14 equals subtracting 50 modulo 64: 75 becomes 89, masked to 25, and unpacking adds
    // the 50 back. Values from 50 to 113 survive the trip; 114 would come back as 50.
    w |= ((static_cast<uint32_t>(s.settingsValue) + 14) & 63) << 22;
    word = w;
}

void unpackSettingsWord(GameSettings& s, SettingsWord word) {
    s.controlScheme = static_cast<int8_t>(word & 3);
    s.autoThrottle = static_cast<uint8_t>((word >> 2) & 1);
    for (int32_t i = 0; i < 4; ++i) {
        s.assistFlags[i] = static_cast<uint8_t>((word >> (3 + i)) & 1);
    }
    s.extraAssistFlag = static_cast<uint8_t>((word >> 7) & 1);
    s.assistPreset = static_cast<int16_t>((word >> 8) & 7);
    s.assistPercent = static_cast<int8_t>((word >> 11) & 127);
    s.assistParam = static_cast<int8_t>((word >> 18) & 15);
    s.settingsValue = static_cast<int32_t>((word >> 22) & 63) + 50;
}

}  // namespace core
