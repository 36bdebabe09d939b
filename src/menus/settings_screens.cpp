// The settings page (control scheme, automatic throttle, driving help
// preset, the way to the second page) and its second page (the custom
// driving helps and the brake scale). The custom helps take effect when the
// settings page is left with its back item.

#include <array>

#include "base/text_format.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "menus/options_family.h"
#include "menus/options_screens.h"

namespace menus {
namespace {

constexpr TextId kControlScheme = 291;
constexpr TextId kFirstSchemeName = 292;  // schemes 0, 1 and 2
constexpr TextId kAutoThrottle = 295;
constexpr TextId kPreset = 368;
constexpr TextId kCustomPreset = 369;
constexpr TextId kSecondPage = 370;
constexpr TextId kFirstCustomHelp = 311;  // 311 to 314: the four custom helps
constexpr TextId kBrakeScale = 315;
constexpr int32_t kCustomHelpCount = 4;
constexpr int8_t kTouchScheme = 2;  // the throttle is always automatic under it
constexpr int8_t kSchemeCount = 3;
constexpr int16_t kCustom = 0;
constexpr int16_t kNormalHelp = 4;
constexpr int32_t kFirstRowBelowHeader = 65;

class SettingsScreen final : public OptionsFamilyScreen {
public:
    using OptionsFamilyScreen::OptionsFamilyScreen;
    ~SettingsScreen() override { core::saveGame(app, true); }  // kept: saves once more before the hub's save

    void resume() override {
        // Set before the base class resumes, so that its resume already finds the first row 65
        // below headerOffset.
        firstRowY = headerOffset + kFirstRowBelowHeader;
        OptionsFamilyScreen::resume();
    }

    // Labels are built from the live settings at each call, so a switched item shows its new state
    // the next time its text is asked for. A formatted label lies in textBuffer, and the next text
    // formatted there overwrites it.
    const char* getItemText(TextId id) override {
        const core::GameSettings& settings = core::getSettings();
        switch (id) {
            case kControlScheme:
                // kept: ": " in every language; a scheme without a name leaves the buffer as it is
                if (settings.controlScheme >= 0 && settings.controlScheme < kSchemeCount) {
                    // Scheme 2, for example, joins text 291 with text 294 (292 + 2). The range
                    // check above keeps a stray value from picking an unrelated text.
                    base::formatText(
                        textBuffer.data(), textBuffer.size(), "%s: %s",
                        {core::getText(kControlScheme), core::getText(kFirstSchemeName + settings.controlScheme)});
                }
                return textBuffer.data();
            case kPreset:
                return MenuScreen::getItemText(settings.assistPreset != kCustom ? kPreset : kCustomPreset);
            case kAutoThrottle:
                return formatOnOffLabel(kAutoThrottle, settings.autoThrottle != 0);
            default:
                return MenuScreen::getItemText(id);
        }
    }

protected:
    void defineItems() override { defineOptionsItems(itemList, 3); }

    // These two items leave the page, so they are carried out in updateLeaving once the delay is
    // over. The switches act in actAtOnce instead.
    bool waitsOutDelay(TextId id) const override { return id == kSecondPage || id == kTextBack; }

    // Works the items' state out anew from the settings, so a change made by actAtOnce needs no
    // item handling of its own. The control scheme's item is disabled in every case and only shows
    // the scheme.
    void beforePhases() override {
        core::GameSettings& settings = core::getSettings();
        disableItem(regionOf(kControlScheme));
        enableItem(regionOf(kAutoThrottle));
        if (settings.controlScheme == kTouchScheme) {
            // Writes the setting itself, not just the display: an automatic throttle switched off
            // earlier is on from here, and stays on if the scheme changes later.
            settings.autoThrottle = 1;
            disableItem(regionOf(kAutoThrottle));
        }
        if (settings.assistPreset != kCustom) {
            disableItem(regionOf(kSecondPage));
        } else {
            enableItem(regionOf(kSecondPage));
        }
    }

    // True means the tap has been dealt with here. The items that leave the page get false and are
    // handled in updateLeaving.
    bool actAtOnce(TextId id) override {
        core::GameSettings& settings = core::getSettings();
        if (id == kAutoThrottle) {
            toggle(settings.autoThrottle);
            playMenuEffect(app, kEffectClick);
            app.raceButtonsDirty = true;  // a race under way lays its buttons out again
            return true;
        }
        if (id == kPreset) {
            // Any preset other than 0 turns to custom, and custom turns to 4. A preset of 2 would
            // thus go to 0 and then to 4, not back to 2.
            settings.assistPreset = settings.assistPreset == kCustom ? kNormalHelp : kCustom;
            playMenuEffect(app, kEffectClick);
            return true;
        }
        return false;
    }

    void updateLeaving() override {
        if (!leaveDelayOver()) {
            return;
        }
        core::GameSettings& settings = core::getSettings();
        if (chosenId == kTextBack) {
            playMenuEffect(app, kEffectBack);
            // Must come before the pop: popState deletes this screen and its destructor saves the
            // game, so the applied helps are part of that save. Nothing may use a member after the
            // pop.
            core::applyAssistPreset(settings);
            app.states.popState();  // deletes this screen
        } else if (chosenId == kSecondPage && settings.assistPreset == kCustom) {
            openOver(createSettingsPage2Screen(app), "the second settings page");
        } else {
            // A choice of the second page without the custom preset, or of an item with no action
            // here, is dropped and the page runs on.
            phase = kPhaseRunning;
        }
    }

private:
    std::array<MenuItem, 5> itemList = {
        menuItem(kControlScheme, 0, 39, 39), menuItem(kAutoThrottle, 0, 40, 40), menuItem(kPreset, 0, 40, 40),
        menuItem(kSecondPage, 0, 41, 41),    menuItem(kTextBack, 0, 7, 8),
    };
};

// Each item but the back item switches one byte of the settings. Label and tap both find that byte
// through flagOf, so what is shown and what is switched cannot differ.
class SettingsPage2Screen final : public OptionsFamilyScreen {
public:
    using OptionsFamilyScreen::OptionsFamilyScreen;

    const char* getItemText(TextId id) override {
        core::GameSettings& settings = core::getSettings();
        if (uint8_t* flag = flagOf(settings, id)) {
            return formatOnOffLabel(id, *flag != 0);
        }
        return MenuScreen::getItemText(id);
    }

protected:
    void defineItems() override { defineOptionsItems(itemList, 6); }

    bool waitsOutDelay(TextId id) const override { return id == kTextBack; }

    bool actAtOnce(TextId id) override {
        uint8_t* flag = flagOf(core::getSettings(), id);
        // The back item has no flag, so it is left to the delayed way that waitsOutDelay names for
        // it.
        if (flag == nullptr) {
            return false;
        }
        toggle(*flag);
        playMenuEffect(app, kEffectClick);
        return true;
    }

private:
    // The setting an item of the page switches; null for the others.
    static uint8_t* flagOf(core::GameSettings& settings, TextId id) {
        // The upper bound is exclusive: ids 311 to 314 give indices 0 to 3, so 313 is flag 2. Id
        // 315 falls outside and is matched on its own below.
        if (id >= kFirstCustomHelp && id < kFirstCustomHelp + kCustomHelpCount) {
            return &settings.customAssistFlags[static_cast<size_t>(id - kFirstCustomHelp)];
        }
        return id == kBrakeScale ? &settings.extraAssistFlag : nullptr;
    }

    std::array<MenuItem, 6> itemList = {
        menuItem(kFirstCustomHelp, 0, 39, 39),     menuItem(kFirstCustomHelp + 1, 0, 40, 40),
        menuItem(kFirstCustomHelp + 2, 0, 40, 40), menuItem(kFirstCustomHelp + 3, 0, 40, 40),
        menuItem(kBrakeScale, 0, 41, 41),          menuItem(kTextBack, 0, 7, 8),
    };
};

}  // namespace

core::GameState* createSettingsScreen(core::GameApp& app) {
    return new SettingsScreen(app);
}

core::GameState* createSettingsPage2Screen(core::GameApp& app) {
    return new SettingsPage2Screen(app);
}

}  // namespace menus
