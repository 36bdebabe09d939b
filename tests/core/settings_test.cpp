/*
 * Tests the settings object and the two functions that derive data from it: applying an assist
 * preset, and packing settings into one 32-bit word and back. The preset and packing tests mostly
 * work on local GameSettings objects, filled by tables of cases. Only the first test uses the
 * shared object from getSettings, which takes its orientation mode from the application when it is
 * first asked for.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include "core/game_app.h"
#include "support/app_fixture.h"

namespace {

using Flags = std::array<uint8_t, 4>;

class SettingsTest : public testing_support::AppFixture {};

TEST_F(SettingsTest, TheFirstUseTakesTheOrientationModeOfTheApplication) {
    // Must be set before the first getSettings call, as later changes to the application no longer
    // reach the settings.
    app().orientationMode = 4;
    EXPECT_EQ(core::getSettings().orientationMode, 4);
    app().orientationMode = 2;
    EXPECT_EQ(&core::getSettings(), &core::getSettings());
    EXPECT_EQ(core::getSettings().orientationMode, 4);  // built once
}

TEST_F(SettingsTest, AssistPresets) {
    struct Case {
        int16_t preset;
        Flags flags;
        int8_t percent;
        int8_t param;
    };
    // The two flag sets are opposite in every position, so the result shows whether the custom
    // flags were copied or the old flags left alone.
    const Flags custom = {0, 1, 1, 0};
    const Flags untouched = {1, 0, 0, 1};
    // Preset 0 takes the player's custom flags, and 1 to 5 bring fixed ones. Numbers outside 0 to
    // 5 change nothing, so the 33 and 7 set below must survive for 6 and -1.
    const Case cases[] = {
        {0, custom, 90, 4},       {1, {0, 0, 1, 0}, 90, 4}, {2, {1, 1, 1, 1}, 80, 9}, {3, {0, 0, 0, 0}, 100, 0},
        {4, {1, 1, 1, 1}, 90, 4}, {5, {1, 1, 1, 1}, 80, 9}, {6, untouched, 33, 7},    {-1, untouched, 33, 7},
    };
    for (const Case& c : cases) {
        core::GameSettings s;
        s.customAssistFlags = custom;
        s.assistFlags = untouched;
        s.assistPercent = 33;
        s.assistParam = 7;
        s.assistPreset = c.preset;
        core::applyAssistPreset(s);
        EXPECT_EQ(s.assistFlags, c.flags) << c.preset;
        EXPECT_EQ(s.assistPercent, c.percent) << c.preset;
        EXPECT_EQ(s.assistParam, c.param) << c.preset;
    }
}

TEST_F(SettingsTest, SettingsWordPackAndUnpack) {
    struct Case {
        const char* what;
        int8_t scheme;
        uint8_t throttle;
        Flags flags;
        uint8_t extra;
        int16_t preset;
        int8_t percent;
        int8_t param;
        int32_t value;
        uint32_t word;
    };
    // From the low end the word holds the scheme (2 bits), throttle (1), four flags (4), extra
    // flag (1), preset (3), percent (7), param (4) and value minus 50 (6). That makes 28 bits, so
    // with every field at its top the word is 0x0FFFFFFF.
    const Case cases[] = {
        // scheme 2, throttle, flags 1111, preset 4, 90, 4, 75 - 50 = 25
        {"initial, preset 4",
         2,
         1,
         {1, 1, 1, 1},
         0,
         4,
         90,
         4,
         75,
         2u | 1u << 2 | 15u << 3 | 4u << 8 | 90u << 11 | 4u << 18 | 25u << 22},
        {"all clear", 0, 0, {0, 0, 0, 0}, 0, 0, 0, 0, 50, 0},
        {"every field at its top", 3, 1, {1, 1, 1, 1}, 1, 7, 127, 15, 113, 0x0FFFFFFF},
        {"single flag 2 and extra",
         1,
         0,
         {0, 0, 1, 0},
         1,
         1,
         100,
         0,
         60,
         1u | 1u << 5 | 1u << 7 | 1u << 8 | 100u << 11 | 10u << 22},
    };
    for (const Case& c : cases) {
        core::GameSettings s;
        s.controlScheme = c.scheme;
        s.autoThrottle = c.throttle;
        s.assistFlags = c.flags;
        s.extraAssistFlag = c.extra;
        s.assistPreset = c.preset;
        s.assistPercent = c.percent;
        s.assistParam = c.param;
        s.settingsValue = c.value;
        // Starts with all bits set, so any bit that packing failed to overwrite, including the
        // unused top four, would show.
        core::SettingsWord word = 0xFFFFFFFF;
        core::packSettingsWord(s, word);
        EXPECT_EQ(word, c.word) << c.what;

        core::GameSettings back;
        // Starts at 2, so a scheme of 0, 1 or 3 can only come from the word.
        back.controlScheme = 2;
        core::unpackSettingsWord(back, word);
        EXPECT_EQ(back.controlScheme, c.scheme) << c.what;  // not forced to 2
        EXPECT_EQ(back.autoThrottle, c.throttle) << c.what;
        EXPECT_EQ(back.assistFlags, c.flags) << c.what;
        EXPECT_EQ(back.extraAssistFlag, c.extra) << c.what;
        EXPECT_EQ(back.assistPreset, c.preset) << c.what;
        EXPECT_EQ(back.assistPercent, c.percent) << c.what;
        EXPECT_EQ(back.assistParam, c.param) << c.what;
        EXPECT_EQ(back.settingsValue, c.value) << c.what;
    }
    // Flags count as set whatever their value; a value outside 50..113 wraps.
    core::GameSettings s;
    s.autoThrottle = 7;
    // Six bits hold 0 to 63: 114 - 50 = 64 wraps to 0 and comes back as 50, while 49 - 50 = -1
    // becomes 63 and comes back as 113.
    s.settingsValue = 114;
    core::SettingsWord word = 0;
    core::packSettingsWord(s, word);
    EXPECT_EQ((word >> 2) & 1, 1u);
    core::unpackSettingsWord(s, word);
    EXPECT_EQ(s.autoThrottle, 1);
    EXPECT_EQ(s.settingsValue, 50);
    s.settingsValue = 49;
    core::packSettingsWord(s, word);
    core::unpackSettingsWord(s, word);
    EXPECT_EQ(s.settingsValue, 113);
}

}  // namespace
