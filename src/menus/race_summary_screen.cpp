// The race summary: the car, track and race mode chosen for a single race,
// a help text and the start item. Opened by the main tab "single race" and
// by the set-up's tab bar; a start item of the car, track or settings
// screen opens one that starts the race by itself.

#include <array>

#include "base/text_format.h"
#include "content/bank_text.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/tutorial_hints.h"
#include "core/ui_helpers.h"
#include "menus/career_rules.h"
#include "menus/career_tables.h"
#include "menus/race_setup_screen.h"
#include "menus/race_setup_screens.h"

namespace menus {
namespace {

constexpr TextId kSummaryTitle = 248;
constexpr TextId kCarLabel = 251;
constexpr TextId kTrackLabel = 361;
constexpr TextId kModeLabel = 253;
constexpr TextId kHelpPortrait = 146;
constexpr TextId kHelpLandscape = 147;
constexpr int32_t kFallbackTrack = 3;  // unlocked in every new career
constexpr uint8_t kFallbackCar = 1;
constexpr int32_t kCareerOpponents = 7;
constexpr int32_t kCareerLaps = 3;

constexpr int32_t kTextFont = 24;
constexpr uint32_t kLabelTint = 0xFFFFFFFF;
constexpr uint32_t kValueTint = 0xFF78ECFE;
constexpr int32_t kHelpTop = 167;
constexpr int32_t kHelpMargin = 30;
constexpr int32_t kHelpExtraSpacing = 2;

class RaceSummaryScreen final : public RaceSetupScreen {
public:
    RaceSummaryScreen(core::GameApp& owner, bool atOnce) : RaceSetupScreen(owner) { startAtOnce = atOnce; }

    void draw() override {
        drawBackground();
        drawTitle();
        if (!startAtOnce) {
            drawLastItem();
        }
        drawItem(0, 0);
        drawTabBar();
        if (content::SpriteBank* font = bank(kTextFont)) {
            drawChoices(*font);
        }
        core::updateTutorialHint(app);
    }

protected:
    void defineItems() override {
        core::RaceSetup& setup = app.raceSetup;
        if (!setup.twoPlayerRace) {
            const int32_t row = trackRowOfId(setup.raceTrack);
            if (row < 0 || trackTable()[row].unlocked == 0) {
                setup.raceTrack = kFallbackTrack;
            }
            // bounded: a car index past the 32 cars counts as locked
            if (isCarLocked(app, setup.raceCar[0])) {
                setup.raceCar[0] = kFallbackCar;
            }
        }
        defineTables(tabList, itemList);
        titleTextId = kSummaryTitle;
        currentTab = 0;
        headerRegions = startAtOnce ? 0 : 1;
        extraRegions = 2;
        if (setup.raceMode == kCareerRaceMode) {
            // The last race was a career event: back to a plain race.
            setup.raceMode = 0;
            setup.opponentCount = kCareerOpponents;
            setup.raceLaps = kCareerLaps;
            setup.raceTrack = kFallbackTrack;
        }
    }

private:
    // A label and its value below it, centred on the content.
    void drawPair(content::SpriteBank& font, const char* label, const char* value, int32_t y) {
        const int32_t cx = contentWidth / 2;
        font.colour = kLabelTint;
        content::drawText(font, label, cx, y, content::kAnchorCentreX, 0);
        font.colour = kValueTint;
        content::drawText(font, value, cx, y + 14, content::kAnchorCentreX, 0);
    }

    void drawChoices(content::SpriteBank& font) {
        const core::RaceSetup& setup = app.raceSetup;
        std::array<char, kTextBufferSize> label{};
        const int32_t car = setup.raceCar[0];
        formatColonLabel(kCarLabel, label);
        drawPair(font, label.data(), car < kCarCount ? core::getText(kCarNameText + car) : "", 50);
        const int32_t row = trackRowOfId(setup.raceTrack);
        drawPair(font, core::getText(kTrackLabel), row >= 0 ? core::getText(trackTable()[row].nameText) : "", 89);
        const RaceMode* mode = raceModeOf(setup.raceMode);
        formatColonLabel(kModeLabel, label);
        drawPair(font, label.data(), mode != nullptr ? core::getText(mode->nameText) : "", 128);
        font.colour = kLabelTint;
        const int32_t spacing = font.lineSpacing;
        font.lineSpacing = spacing + kHelpExtraSpacing;
        core::drawWrapped(font, core::getText(core::isPortrait(app) ? kHelpPortrait : kHelpLandscape),
                          contentWidth - kHelpMargin, contentWidth / 2, kHelpTop, content::kAnchorCentreX);
        font.lineSpacing = spacing;
        font.colour = kLabelTint;
    }

    static void formatColonLabel(TextId id, std::array<char, kTextBufferSize>& out) {
        base::formatText(out.data(), out.size(), "%s:", {core::getText(id)});
    }

    std::array<MenuItem, 4> tabList = kRaceSetupTabs;
    std::array<MenuItem, 2> itemList = {
        menuItem(kTextStart, 0, 1, 2),
        menuItem(kTextBack, 0, 7, 8),
    };
};

}  // namespace

core::GameState* createRaceSummaryScreen(core::GameApp& app, bool startAtOnce) {
    return new RaceSummaryScreen(app, startAtOnce);
}

}  // namespace menus
