/*
 * Lets the player turn through the race modes and set laps and opponents for each. The constructor
 * copies the race set-up into the screen, the sliders work on those copies, and the destructor
 * writes them back. A single table holds what each mode allows, and keepToRaceMode() applies it
 * both before drawing and before storing, so the two agree. A new mode needs a row in each
 * per-mode table here, in mode order.
 */
#include "menus/race_settings_screen.h"

#include <algorithm>
#include <array>

#include "base/text_format.h"
#include "content/bank_text.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/ui_helpers.h"
#include "menus/career_tables.h"
#include "menus/carousel_screen.h"
#include "menus/race_setup_screens.h"

namespace menus {
namespace {

constexpr TextId kSettingsTitle = 253;
constexpr TextId kLapsLabel = 408;
constexpr TextId kOpponentsLabel = 409;
constexpr int32_t kTrackPictures = 27;
constexpr int32_t kTextFont = 24;
constexpr int32_t kDescriptionFont = 22;
constexpr uint32_t kBackdropShade = 0xCC000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int32_t kLapsSlider = 0;
constexpr int32_t kOpponentsSlider = 1;
constexpr int32_t kDefaultOpponents = 7;
constexpr int32_t kDefaultLaps = 3;
constexpr int32_t kTimeTrial = 3;

// The flag is only handed to the slider; keepToRaceMode() clamps to min and max even when the
// slider is disabled.
struct SliderRange {
    bool enabled;
    int32_t min;
    int32_t max;
};

// The sliders of a race mode and what it fixes.
struct ModeSliders {
    SliderRange laps;
    SliderRange opponents;
    int32_t fixedLaps;         // -1: the slider's
    int32_t fixedOpponents;    // -1: the slider's
    bool lapsFollowOpponents;  // one car drops out a lap
};

// Indexed by race mode, so the order matters. Elimination's laps reach 7 because they copy the
// opponents, and the time trial's opponents start at 0 so that an empty field survives the clamp.
constexpr std::array<ModeSliders, kRaceModeCount> kModeSliders = {{
    {{true, 1, 5}, {true, 1, 7}, -1, -1, false},   // race
    {{false, 1, 7}, {true, 2, 7}, -1, -1, true},   // elimination
    {{false, 1, 5}, {false, 1, 7}, 3, 7, false},   // score race
    {{true, 1, 5}, {false, 0, 7}, -1, -1, false},  // time trial
}};

// What each mode's page sets when it is turned to.
// kept: the score race's 8 opponents are brought to its fixed 7 by its rule
constexpr std::array<int32_t, kRaceModeCount> kPageOpponents = {7, 4, 8, 0};

const ModeSliders& slidersOf(int32_t mode) {
    return kModeSliders[static_cast<size_t>(mode >= 0 && mode < kRaceModeCount ? mode : 0)];
}

}  // namespace

// Zero opponents are kept only for the time trial; a plain race stored with 0 opens with 7. Values
// outside the mode's range are let in here and corrected by the first draw or by the store.
RaceSettingsScreen::RaceSettingsScreen(core::GameApp& owner) : CarouselScreen(owner) {
    const core::RaceSetup& setup = owner.raceSetup;
    count = kRaceModeCount;
    // bounded: a career event's mode, and any mode no page has, show the first page
    current = setup.raceMode >= 0 && setup.raceMode < kRaceModeCount ? setup.raceMode : 0;
    opponents = setup.opponentCount == 0 && current != kTimeTrial ? kDefaultOpponents : setup.opponentCount;
    laps = setup.raceLaps;
}

// Until this runs, slider changes live only in this screen's own laps and opponents.
RaceSettingsScreen::~RaceSettingsScreen() {
    storeRaceSettings();
}

void RaceSettingsScreen::defineItems() {
    defineTables(tabList, itemList);
    titleTextId = kSettingsTitle;
    currentTab = 3;
    headerRegions = 1;
    extraRegions = 6;
}

// Turning a page throws away the slider values of the page before: elimination opens with 4
// opponents, which its rule then makes 4 laps in place of the 3 set here.
void RaceSettingsScreen::refreshPage(int32_t, int32_t) {
    opponents = kPageOpponents[static_cast<size_t>(current)];
    laps = kDefaultLaps;
    playMenuEffect(app, kEffectClick);
}

int32_t RaceSettingsScreen::pageMode() const {
    return raceModeTable()[static_cast<size_t>(current)].mode;
}

// bounded: what the mode's sliders allow is stored, whether or not the page
// was drawn since it was turned to
void RaceSettingsScreen::storeRaceSettings() {
    core::RaceSetup& setup = app.raceSetup;
    setup.raceMode = pageMode();
    keepToRaceMode(setup.raceMode, laps, opponents);
    setup.opponentCount = opponents;
    setup.raceLaps = laps;
}

void RaceSettingsScreen::drawSliderLabel(content::SpriteBank& font, TextId label, int32_t value, int32_t y) {
    std::array<char, kTextBufferSize> text{};
    base::formatText(text.data(), text.size(), "%s %d", {core::getText(label), value});
    font.colour = kWhite;
    content::drawText(font, text.data(), contentWidth / 2, y, content::kAnchorCentreX, 0);
}

void RaceSettingsScreen::draw() {
    const bool portrait = core::isPortrait(app);
    // Landscape moves everything up by d, and rows also by e, which grows on the way down: -10,
    // then -25 at the laps, then -55 at the opponents. The laps slider thus lands at 150 - 12 - 25
    // = 113 and the opponents slider at 230 - 12 - 55 = 163.
    const int32_t d = portrait ? 0 : -12;
    int32_t e = portrait ? 0 : -10;
    const int32_t cx = contentWidth / 2;
    const RaceMode& mode = raceModeTable()[static_cast<size_t>(current)];
    const int32_t titleHeight = titleBarHeight();
    drawBackground();
    const int32_t row = trackRowOfId(app.raceSetup.raceTrack);
    const content::SpriteBank* pictures = bank(kTrackPictures);
    if (pictures != nullptr && row >= 0) {
        content::drawBankFrame(*pictures, trackTable()[static_cast<size_t>(row)].order, cx, titleHeight + d + 12, 0);
    }
    fillColorBand(titleHeight, kBackdropShade);
    drawNamePlate(core::getText(mode.nameText), e + d + 80);
    content::SpriteBank* font = bank(kTextFont);
    if (portrait) {
        drawArrows(1, -43);
    } else {
        drawArrows(38, d - 53);
    }
    const ModeSliders& sliders = slidersOf(mode.mode);
    // Must come before the labels and sliders, which show these values; it also makes the laps
    // follow the opponents in elimination.
    keepToRaceMode(mode.mode, laps, opponents);
    if (!portrait) {
        e -= 15;
    }
    if (font != nullptr) {
        drawSliderLabel(*font, kLapsLabel, laps, e + d + 120);
    }
    drawHorizontalSlider(kLapsSlider, sliders.laps.enabled, cx, e + d + 150, sliders.laps.min, sliders.laps.max, &laps);
    if (!portrait) {
        e -= 30;
    }
    if (font != nullptr) {
        drawSliderLabel(*font, kOpponentsLabel, opponents, e + d + 200);
    }
    drawHorizontalSlider(kOpponentsSlider, sliders.opponents.enabled, cx, e + d + 230, sliders.opponents.min,
                         sliders.opponents.max, &opponents);
    if (content::SpriteBank* description = bank(kDescriptionFont)) {
        description->colour = kWhite;
        core::drawWrapped(*description, core::getText(mode.descriptionText), portrait ? 200 : 235, portrait ? 20 : 5,
                          portrait ? 265 : 185, 0);
    }
    drawItem(0, 0);
}

// Opponents are settled first because elimination copies them into the laps. With 9 opponents in
// elimination, the clamp gives 7 and the laps become 7; in the score race 8 opponents become the
// fixed 7 and the laps 3.
void keepToRaceMode(int32_t mode, int32_t& laps, int32_t& opponents) {
    const ModeSliders& sliders = slidersOf(mode);
    if (sliders.fixedOpponents >= 0) {
        opponents = sliders.fixedOpponents;
    }
    opponents = std::clamp(opponents, sliders.opponents.min, sliders.opponents.max);
    if (sliders.fixedLaps >= 0) {
        laps = sliders.fixedLaps;
    }
    if (sliders.lapsFollowOpponents) {
        laps = opponents;
    }
    laps = std::clamp(laps, sliders.laps.min, sliders.laps.max);
}

core::GameState* createRaceSettingsScreen(core::GameApp& app) {
    return new RaceSettingsScreen(app);
}

}  // namespace menus
