/*
 * Lists the languages and applies the one chosen: the setting is stored, the game saved and the
 * text pack loaded, in that order. Whether a language was already set on entry decides the rest.
 * If so, the screen carries on in the new language; if not, it has no tabs or back item, and a
 * choice leads on to the title screen, which takes this one's place.
 */
#include "menus/language_screen.h"

#include <array>
#include <span>

#include "audio/sound_effects.h"
#include "base/debug_log.h"
#include "core/boot_states.h"
#include "core/game_app.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "menus/main_tabs.h"
#include "menus/options_family.h"
#include "menus/screen_flow.h"

namespace menus {
namespace {

constexpr TextId kLanguageTitle = 20;
constexpr TextId kFirstLanguage = 23;  // 23 to 27: languages 0 to 4
constexpr size_t kLanguageItems = 5;
constexpr int32_t kMenuMusic = 1;

class LanguageScreen final : public OptionsFamilyScreen {
public:
    using OptionsFamilyScreen::OptionsFamilyScreen;

    int32_t enter() override {
        // Taken on entry because choose() overwrites the setting; from then on the stored flag,
        // not the setting, tells a first start.
        firstStart = core::getSettings().language == core::kNoLanguage;
        return OptionsFamilyScreen::enter();
    }

protected:
    void updateLeaving() override {
        if (!choiceReady()) {
            return;
        }
        // Text ids map straight to language numbers: 25 gives 2. An id outside 23 to 27 fails the
        // range test below and leaves the settings alone.
        const int32_t language = chosenId - kFirstLanguage;
        if (language < 0 || language >= static_cast<int32_t>(kLanguageItems)) {
            phase = kPhaseRunning;
            return;
        }
        focus = -1;
        playMenuEffect(app, kEffectSelect);
        choose(static_cast<uint8_t>(language));
    }

    void defineItems() override {
        if (firstStart) {
            // Leaves out the sixth entry, the back item: at the first start there is no screen to
            // go back to.
            defineTables({}, std::span(itemList).first(kLanguageItems));
            headerRegions = 0;
        } else {
            defineTables(app.menuOverRace ? std::span<MenuItem>() : std::span<MenuItem>(tabList), itemList);
            headerRegions = 1;
        }
        titleTextId = kLanguageTitle;
        currentTab = 3;
    }

private:
    // Saves the choice and shows the texts in the new language at once; at
    // the first start, goes on to the title.
    void choose(uint8_t language) {
        core::GameSettings& settings = core::getSettings();
        // The first start is exempt so that a retry works: if opening the title failed, the
        // setting already equals the choice, yet choosing it again must still go on.
        if (language == settings.language && !firstStart) {
            phase = kPhaseRunning;  // the language in use: nothing changes
            return;
        }
        // Set before the load, since loadLanguagePack is handed no language. A pack that fails to
        // load is logged, but the choice stays set.
        settings.language = language;
        core::saveGame(app, true);
        if (app.textManager) {
            if (const int32_t loaded = core::loadLanguagePack(*app.textManager); loaded < 0) {
                base::debugLog("LanguageScreen: the pack of language %d did not load (%d); the texts stay\n",
                               int{language}, loaded);
            }
        }
        if (!firstStart) {
            phase = kPhaseRunning;
            return;
        }
        settings.promptFlags[core::kTutorialAsked] = 0;  // the main menu asks about the tutorial
        audio::playMusic(app.audio, kMenuMusic);
        // On success this screen is deleted, so nothing may follow that uses its members.
        if (!replaceScreen(app, new core::TitleScreen(app), "the title")) {
            cancelChoice();
        }
    }

    bool firstStart = false;  // no language was chosen when the screen was entered
    std::array<MenuItem, 4> tabList = kMainTabs;
    std::array<MenuItem, 6> itemList = {
        menuItem(kFirstLanguage, 0, 39, 39),     menuItem(kFirstLanguage + 1, 0, 40, 40),
        menuItem(kFirstLanguage + 2, 0, 40, 40), menuItem(kFirstLanguage + 3, 0, 40, 40),
        menuItem(kFirstLanguage + 4, 0, 41, 41), menuItem(kTextBack, 0, 7, 8),
    };
};

}  // namespace

core::GameState* createLanguageScreen(core::GameApp& app) {
    return new LanguageScreen(app);
}

}  // namespace menus
