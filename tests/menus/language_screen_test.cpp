// The language list: the very first start, a choice from the options, the
// language in use chosen again, and the list over a race.

#include "menus/language_screen.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/boot_states.h"
#include "core/game_app.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "menus/main_menu.h"
#include "menus/menu_fixture.h"
#include "menus/options_screens.h"
#include "support/temp_folder.h"

namespace {

using menus_testing::MenuFixture;

// The item text is 23 plus the language number: English is 0 and German 2, hence 25.
constexpr uint8_t kGerman = 2;
constexpr core::TextId kEnglishItem = 23;
constexpr core::TextId kGermanItem = 25;
constexpr core::TextId kLanguageTitle = 20;

// Puts a German title text where a language load will find it, so a test can tell by that title
// whether the texts were loaded.
class LanguageScreenTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        writeTexts({{kLanguageTitle, "Sprache"}}, kGerman);
    }
    menus::MenuScreen* pushLanguages() {
        app().states.pushState(menus::createLanguageScreen(app()));
        ticks(1);
        return topMenu();
    }
    bool saved() const { return testing_support::fileExists(folder.file(core::kSaveFileName)); }
    // The language that "data.sav" holds.
    uint8_t savedLanguage() {
        // Loading overwrites the shared settings, so they are copied first and put back
        // afterwards. The caller can then go on checking the settings that were in use.
        core::GameSettings& settings = core::getSettings();
        const core::GameSettings now = settings;
        EXPECT_EQ(core::loadGame(app()), core::kSaveOk);
        const uint8_t language = settings.language;
        settings = now;
        return language;
    }
};

TEST_F(LanguageScreenTest, AtTheFirstStartTheChoiceIsSavedLoadedAndLeadsToTheTitleWithMusic) {
    core::GameSettings& settings = core::getSettings();
    // Having no language yet is what makes the list act as at the first start.
    settings.language = core::kNoLanguage;
    // Starts at 1 so that the 0 found after the choice shows that the screen cleared it.
    settings.promptFlags[core::kTutorialAsked] = 1;  // as the boot sets it
    menus::MenuScreen* languages = pushLanguages();
    EXPECT_EQ(languages->tabCount, 0);
    // One item fewer than the six of the list opened later on: the way back, 258, is missing, so a
    // language has to be chosen.
    EXPECT_EQ(languages->itemCount, 5);
    EXPECT_EQ(languages->headerRegions, 0);
    EXPECT_FALSE(languages->animatedBackground);
    int32_t x = 0;
    int32_t y = 0;
    EXPECT_FALSE(languages->itemCentre(258, x, y)) << "no way back";

    forgetEffects();
    tapItem(kGermanItem);
    ticks(12);
    EXPECT_EQ(top(), languages);
    ticks(1);
    EXPECT_EQ(settings.language, kGerman);
    EXPECT_STREQ(core::getText(kLanguageTitle), "Sprache") << "the texts of the new language";
    EXPECT_EQ(settings.promptFlags[core::kTutorialAsked], 0) << "the main menu asks about the tutorial";
    EXPECT_EQ(app().audio.musicTrack, 1);
    EXPECT_EQ(lastEffect(), menus::kEffectSelect);
    EXPECT_NE(dynamic_cast<core::TitleScreen*>(top()), nullptr);
    // The title screen has taken the place of the list, which was alone on the stack.
    EXPECT_EQ(app().states.size(), 1);
    EXPECT_EQ(savedLanguage(), kGerman);
}

TEST_F(LanguageScreenTest, TheLanguageInUseChosenAgainChangesNothingAndAnotherIsShownAtOnce) {
    useTexts({{kLanguageTitle, "Sprache"}}, kGerman);
    // The texts in use and those to be loaded now differ, so an unwanted reload would show in the
    // title.
    writeTexts({{kLanguageTitle, "Sprache, neu"}}, kGerman);  // what a reload would bring
    menus::MenuScreen* languages = pushLanguages();
    EXPECT_EQ(languages->tabCount, 4);
    EXPECT_EQ(languages->itemCount, 6);
    EXPECT_EQ(languages->headerRegions, 1);

    forgetEffects();
    tapItem(kGermanItem);
    ticks(13);
    EXPECT_EQ(top(), languages);
    // Back in the running phase, the list can take the next tap, which the second half of the test
    // needs.
    EXPECT_EQ(languages->phase, menus::kPhaseRunning);
    EXPECT_EQ(lastEffect(), menus::kEffectSelect);
    EXPECT_STREQ(core::getText(kLanguageTitle), "Sprache") << "not loaded again";
    // Choosing the language in use writes no save file; the different choice below does.
    EXPECT_FALSE(saved());

    tapItem(kEnglishItem);
    ticks(13);
    EXPECT_EQ(top(), languages) << "the list stays, in the new language";
    EXPECT_EQ(languages->phase, menus::kPhaseRunning);
    EXPECT_EQ(core::getSettings().language, 0);
    EXPECT_STRNE(core::getText(kLanguageTitle), "Sprache");
    EXPECT_EQ(savedLanguage(), 0);

    // The English choice has just written this file. Without removing it, the last check would
    // pass even if closing saved nothing.
    std::filesystem::remove(folder.file(core::kSaveFileName));
    forgetEffects();
    tapItem(258);
    ticks(13);
    // The list was the only screen, so going back leaves the stack empty.
    EXPECT_EQ(app().states.size(), 0);
    EXPECT_EQ(lastEffect(), menus::kEffectBack);
    EXPECT_TRUE(saved()) << "the options screens save as they close";
}

TEST_F(LanguageScreenTest, ATabUnwindsTheStackToTheOptionsLevelSavingOnTheWay) {
    // Builds the stack main menu, options, languages. The tab removes the upper two and puts the
    // summary over the main menu, which makes two screens.
    app().states.pushState(menus::createMainMenu(app()));
    app().states.pushState(menus::createOptionsScreen(app()));
    pushLanguages();
    ASSERT_EQ(app().states.size(), 3);
    forgetEffects();
    tapItem(249);
    ticks(1);
    EXPECT_EQ(app().states.size(), 2);
    EXPECT_EQ(topMenu()->titleTextId, 248) << "the race summary in place of the options";
    EXPECT_EQ(lastEffect(), menus::kEffectClick);
    EXPECT_TRUE(saved());
}

TEST_F(LanguageScreenTest, OverARaceTheListHasNoTabs) {
    // Set before the list is created. Unlike at the first start, the list keeps all six items and
    // loses only the tabs and the moving background.
    app().menuOverRace = true;
    menus::MenuScreen* languages = pushLanguages();
    EXPECT_EQ(languages->tabCount, 0);
    EXPECT_EQ(languages->itemCount, 6);
    EXPECT_FALSE(languages->animatedBackground);
}

}  // namespace
