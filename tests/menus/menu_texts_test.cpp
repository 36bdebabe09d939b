// The texts the menus show are in the demo data set's table, every label
// of the options in every state it can take is a text, and the credits
// fill their one format with their one text.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/game_app.h"
#include "core/settings.h"
#include "menus/credits_screen.h"
#include "menus/menu_fixture.h"
#include "menus/options_screens.h"
#include "packbuild/demo_texts.h"

namespace {

TEST(MenuTextsTest, EveryTextTheMenusShowIsInTheDemoTexts) {
    std::map<int32_t, std::string> texts;
    for (const packbuild::DemoText& t : packbuild::demoTexts()) {
        texts[t.id] = t.text;
    }
    const int32_t shown[] = {
        20,
        23,
        24,
        25,
        26,
        27,
        32,
        33,
        137,
        138,
        139,
        140,
        141,
        142,
        144,
        249,
        254,
        255,
        258,
        402,
        403,
        413,
        430,
        434,
        470,
        483,
        495,
        530,
        531,
        532,
        533,
        534,
        535,
        536,
        537,
        538,
        575,
        576,
        577,
        578,
        579,
        580,
        581,
        582,
        583,
        584,
        1054,
        1055,
        4143,
        4144,
        // The single-race set-up: tabs, titles, labels, figures, modes.
        146,
        147,
        248,
        251,
        252,
        253,
        260,
        261,
        263,
        268,
        269,
        270,
        271,
        361,
        362,
        363,
        365,
        366,
        367,
        408,
        409,
        448,
        449,
        450,
        451,
        452,
        453,
        454,
        455,
        1107,
        // The options: items, slider labels and the reset question.
        284,
        285,
        286,
        287,
        288,
        298,
        299,
        310,
        370,
    };
    for (const int32_t id : shown) {
        EXPECT_FALSE(texts[id].empty()) << id;
    }
    for (int32_t k = 0; k < 32; ++k) {
        EXPECT_FALSE(texts[328 + k].empty()) << "the name of car " << k;
    }
    for (int32_t id = 272; id <= 279; ++id) {
        EXPECT_FALSE(texts[id].empty()) << "a track name " << id;
    }
}

class OptionLabelsTest : public menus_testing::MenuFixture {};

TEST_F(OptionLabelsTest, EveryLabelOfTheOptionsInEveryStateItCanTakeIsAText) {
    core::GameSettings& settings = core::getSettings();
    // Each state visits every value a label shows: on and off, the camera
    // views, the control schemes, the preset and custom help, and the words
    // of the menus over a race.
    for (int32_t state = 0; state < 10; ++state) {
        settings.drawTouchButtons = static_cast<uint8_t>(state & 1);
        settings.autoThrottle = static_cast<uint8_t>(state & 1);
        settings.raceOptionFlag = state & 1;
        settings.extraAssistFlag = static_cast<uint8_t>(state & 1);
        settings.customAssistFlags.fill(static_cast<uint8_t>(state & 1));
        settings.cameraView = 4 + state % 5;
        settings.controlScheme = static_cast<int8_t>(state % 3);
        settings.assistPreset = static_cast<int16_t>(state & 1 ? 0 : 4);
        app().menuOverRace = state >= 8;
        for (const auto create :
             {menus::createOptionsScreen, menus::createRaceOptionsScreen, menus::createSettingsScreen,
              menus::createSettingsPage2Screen, menus::createVolumeScreen}) {
            app().states.pushState(create(app()));
            menus::MenuScreen* screen = topMenu();
            for (int32_t i = 0; i < screen->itemCount; ++i) {
                const std::string label = screen->getItemText(screen->itemTable[i].textId);
                EXPECT_FALSE(label.empty()) << screen->itemTable[i].textId << " in state " << state;
                EXPECT_EQ(label.find('!'), std::string::npos) << label;
            }
            app().states.popState();
        }
    }
}

class CreditsFormatTest : public menus_testing::MenuFixture {};

TEST_F(CreditsFormatTest, TheVersionLineTakesOnlyItsOneText) {
    useTexts({{531, "Version %s, %s, %d and %n%%"}});
    app().states.pushState(menus::createCreditsScreen(app()));
    ticks(3);  // drawn under the sanitizers: nothing is read past the one argument
    EXPECT_NE(dynamic_cast<menus::CreditsScreen*>(top()), nullptr);
}

}  // namespace
