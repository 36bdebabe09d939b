// The options hub and the race options. The hub opens the volumes, the
// race options, the settings and the language list, and offers the reset of
// all saved data behind a question; over a race it lists only the volumes
// and the steering panels.

#include <array>
#include <span>

#include "core/game_app.h"
#include "core/message_box.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "menus/language_screen.h"
#include "menus/options_family.h"
#include "menus/options_screens.h"

namespace menus {
namespace {

constexpr TextId kVolumes = 284;
constexpr TextId kRaceOptions = 288;
constexpr TextId kSettings = 310;
constexpr TextId kResetData = 298;
constexpr TextId kResetQuestion = 299;
constexpr TextId kLanguage = 20;
constexpr TextId kSteeringPanels = 290;
constexpr TextId kCameraView = 309;
constexpr TextId kRaceOption = 289;
constexpr int32_t kFirstCameraView = 4;
constexpr int32_t kLastCameraView = 8;

// The items of the hub and the race options that wait out the leave delay.
bool opensOrLeaves(TextId id) {
    // Must agree with the switches below: an id listed here goes through the leaving phase to
    // updateLeaving, and one left out has to be handled by actAtOnce. Reset, steering panels, race
    // option and camera view are left out, so they act without the delay.
    return id == kVolumes || id == kRaceOptions || id == kSettings || id == kLanguage || id == kTextBack;
}

// Holds two item lists and passes both to defineOptionsItems, which picks the short one over a
// race. The reset runs across several updates: actAtOnce opens the question, the answer arrives in
// resetAnswer, and updateRunning carries it out.
class OptionsScreen final : public OptionsFamilyScreen {
public:
    using OptionsFamilyScreen::OptionsFamilyScreen;

protected:
    void defineItems() override { defineOptionsItems(itemList, 0, raceItems); }

    bool waitsOutDelay(TextId id) const override { return opensOrLeaves(id); }

    // Runs on every update, since the flag can change while the screen is open. The item is greyed
    // first and freed only if no reset is pending, so neither state lingers from the update
    // before.
    void beforePhases() override {
        const int32_t reset = regionOf(kResetData);
        disableItem(reset);
        if (!app.savedBlocks.savedDataReset) {
            enableItem(reset);  // stays greyed from a reset until the next save
        }
    }

    void updateRunning() override {
        // Any other answer changes nothing. The save follows the reset so that the cleared data is
        // what gets stored, and the answer is zeroed so that the next update does not reset again.
        if (resetAnswer == core::kMessageLeft) {
            core::resetSaveGame(app);
            core::saveGame(app, false);
            resetAnswer = 0;
            // Set after the save because, as beforePhases notes, a save ends the greyed state; set
            // earlier, it could be undone by the save just above.
            app.savedBlocks.savedDataReset = true;
        }
        OptionsFamilyScreen::updateRunning();
    }

    bool actAtOnce(TextId id) override {
        if (id == kSteeringPanels) {
            playMenuEffect(app, kEffectClick);
            toggle(core::getSettings().drawTouchButtons);
            return true;
        }
        if (id == kResetData) {
            if (!app.savedBlocks.savedDataReset) {
                // The question is given the address of a member, so this screen has to stay alive
                // beneath it until it is answered.
                openQuestion(kResetQuestion, &resetAnswer);
            }
            // True even when no question was opened, so that the tap is used up and not offered
            // again on the next update.
            return true;
        }
        return false;
    }

    // The results of openOver can be ignored, because on failure it has already cancelled the
    // choice. An id without a case goes back to the running phase, so the screen cannot stay stuck
    // in the leaving one.
    void updateLeaving() override {
        if (!choiceReady()) {
            return;
        }
        switch (chosenId) {
            case kVolumes:
                openOver(createVolumeScreen(app), "the volumes");
                break;
            case kLanguage:
                openOver(createLanguageScreen(app), "the language list");
                break;
            case kRaceOptions:
                openOver(createRaceOptionsScreen(app), "the race options");
                break;
            case kSettings:
                openOver(createSettingsScreen(app), "the settings");
                break;
            default:
                phase = kPhaseRunning;
                break;
        }
    }

private:
    int32_t resetAnswer = 0;  // the reset question's answer
    std::array<MenuItem, 6> itemList = {
        menuItem(kVolumes, 0, 39, 39),   menuItem(kRaceOptions, 0, 40, 40), menuItem(kSettings, 0, 40, 40),
        menuItem(kResetData, 0, 40, 40), menuItem(kLanguage, 0, 41, 41),    menuItem(kTextBack, 0, 7, 8),
    };
    std::array<MenuItem, 3> raceItems = {
        menuItem(kVolumes, 0, 39, 39),
        menuItem(kSteeringPanels, 0, 41, 41),
        menuItem(kTextBack, 0, 7, 8),
    };
};

// Needs no updateLeaving of its own: the back item is the only one in its list that waits, and the
// base class handles that. It passes no race list, so it looks the same over a race.
class RaceOptionsScreen final : public OptionsFamilyScreen {
public:
    using OptionsFamilyScreen::OptionsFamilyScreen;

protected:
    void defineItems() override { defineOptionsItems(itemList, 0); }

    bool waitsOutDelay(TextId id) const override { return opensOrLeaves(id); }

    bool actAtOnce(TextId id) override {
        core::GameSettings& settings = core::getSettings();
        switch (id) {
            // Subtraction swaps 0 and 1: 0 becomes 1 and the label reads on, 1 becomes 0 and it
            // reads off.
            case kRaceOption:
                // kept: the race option is only stored and shown
                settings.raceOptionFlag = 1 - settings.raceOptionFlag;
                break;
            case kSteeringPanels:
                toggle(settings.drawTouchButtons);
                break;
            case kCameraView:
                // Steps 4, 5, 6, 7, 8 and back to 4. From 7 the view becomes 8, labelled by text
                // 319 + 8 = 327; the next tap gives 4, text 323. A stored value above 8 also
                // returns to 4.
                settings.cameraView =
                    settings.cameraView >= kLastCameraView ? kFirstCameraView : settings.cameraView + 1;
                break;
            // The back item ends here; false keeps the choice from being dropped and skips the
            // click.
            default:
                return false;
        }
        playMenuEffect(app, kEffectClick);
        return true;
    }

private:
    std::array<MenuItem, 4> itemList = {
        menuItem(kCameraView, 0, 39, 39),
        menuItem(kRaceOption, 0, 40, 40),
        menuItem(kSteeringPanels, 0, 41, 41),
        menuItem(kTextBack, 0, 7, 8),
    };
};

}  // namespace

// Takes no hint about where it is opened from: app.menuOverRace decides the item list when
// defineItems runs, so the pause menu sets that flag before it comes here.
core::GameState* createOptionsScreen(core::GameApp& app) {
    return new OptionsScreen(app);
}

core::GameState* createRaceOptionsScreen(core::GameApp& app) {
    return new RaceOptionsScreen(app);
}

}  // namespace menus
