// The results of a single or career race, over the race that keeps running
// behind them darkened; and the stand-in end of a two-player race.

#include "menus/results_screen.h"

#include <array>
#include <span>

#include "audio/music_player.h"
#include "base/text_format.h"
#include "content/bank_text.h"
#include "content/canvas2d.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/input.h"
#include "core/race_load.h"
#include "core/ui_helpers.h"
#include "menus/career.h"
#include "menus/career_rules.h"
#include "menus/career_texts.h"
#include "menus/menu_frames.h"
#include "menus/menu_screen.h"
#include "menus/stand_in_screen.h"
#include "menus/trophies.h"
#include "race/race_session.h"
#include "sim/car.h"

namespace menus {
namespace {

constexpr TextId kResultsTitle = 395;
constexpr TextId kTapToContinue = 35;
constexpr TextId kFirstSuffix = 61;  // 61 to 63 for places 1 to 3
constexpr TextId kLaterSuffix = 64;  // 4th and beyond
constexpr TextId kFinishedFormat = 463;
constexpr TextId kWinner = 464;
constexpr TextId kScoreRaceNote = 465;
constexpr TextId kSurvived = 466;
constexpr TextId kEliminated = 467;
constexpr TextId kBestLap = 468;
constexpr TextId kScoreNote = 469;

constexpr int32_t kEliminationMode = 1;
constexpr int32_t kScoreMode = 2;
constexpr int32_t kNoReplayMode = 3;

constexpr int32_t kTextFont = 24;
constexpr uint32_t kShade = 0x55000000;
constexpr int32_t kCentred = content::kAnchorCentreX | content::kAnchorCentreY;
// Distance from the bottom of the display to the first item row, in landscape; the next constant
// is the portrait one.
constexpr int32_t kRowsAboveBottom = 130;
constexpr int32_t kRowsAboveBottomUpright = 150;

// A menu laid over the race state below it on the stack, which it updates and draws before itself.
// A choice is only recorded at first, by onCommand() or by a tap; update() waits out the leave
// delay and then act() carries it out. A completed career event has no items, and a touch anywhere
// continues.
class RaceResultsScreen final : public MenuScreen {
public:
    RaceResultsScreen(core::GameApp& owner, int32_t bestLapTicks, int32_t finishPosition)
        : MenuScreen(owner), bestLapTicks(bestLapTicks), finishPosition(finishPosition) {}

    void resume() override;
    void update() override;
    void draw() override;
    void drawBackground() override;
    void onCommand(int32_t region, int32_t flags) override;

protected:
    void defineItems() override;

private:
    // Deletes this screen.
    void act(TextId choice);
    void drawOutcome(content::SpriteBank& font);
    void drawPlace(content::SpriteBank& font);
    void drawCareerLine(content::SpriteBank& font, Career& career);
    const sim::Car* player() const;

    // Used twice: booked with the results as ticks, and turned into milliseconds for the best lap
    // line.
    int32_t bestLapTicks;
    int32_t finishPosition;
    // Sized for the longest menu; defineItems() passes on only the entries it filled, which may be
    // none.
    std::array<MenuItem, 3> itemList{};
};

// A missing career or event counts as not completed.
bool eventCompleted(const Career* career) {
    const CareerEvent* e = career != nullptr ? career->event(career->selectedEvent) : nullptr;
    return e != nullptr && (e->flags & kEventCompleted) != 0;
}

// Null when there is no race session, so callers must check.
const sim::Car* RaceResultsScreen::player() const {
    const race::RaceSession* session = app.raceSession.get();
    return session != nullptr ? race::playerCar(*session) : nullptr;
}

void RaceResultsScreen::defineItems() {
    const int32_t mode = app.raceSetup.raceMode;
    const MenuItem restart = menuItem(kResultsRestart, 0, kFirstRow, kFirstRow);
    const MenuItem replay = menuItem(kResultsReplay, 0, kMiddleRow, kMiddleRow);
    const MenuItem back = menuItem(kResultsBack, 0, kLastRow, kLastRow);
    size_t count = 0;
    // A career event still to be completed offers restart and back but no replay. Once it is
    // completed the count stays 0, which switches update() and drawOutcome() to tap-to-continue.
    if (mode == kCareerRaceMode) {
        if (!eventCompleted(app.career.get())) {
            itemList = {restart, back};
            count = 2;
        }
    } else if (mode == kNoReplayMode) {
        itemList = {restart, back};
        count = 2;
    } else {
        itemList = {restart, replay, back};
        count = 3;
    }
    // Building the items also books the results, so this method does more than lay out the menu.
    // The booking comes after the completed flag was read above.
    bookRaceResults(app, {bestLapTicks, finishPosition, player()});
    defineTables({}, std::span(itemList.data(), count));
    titleTextId = kResultsTitle;
    focus = -1;
    currentTab = -1;
}

// The item rows hang from the bottom edge, so their start is worked out from the display height on
// each resume. A portrait display 480 high, for example, puts the first row at 480 - 150 = 330.
void RaceResultsScreen::resume() {
    const int32_t height = core::display().gameHeight;
    firstRowY = height - (core::isPortrait(app) ? kRowsAboveBottomUpright : kRowsAboveBottom);
    MenuScreen::resume();
}

// Records the choice and starts the leave delay without acting on it. Moving to the leaving phase
// also makes a second command during the delay fall out at the check below.
void RaceResultsScreen::onCommand(int32_t region, int32_t) {
    // bounded: a command counts only while choices are taken, and only for
    // an item on the screen
    if (phase != kPhaseRunning || region < 0 || region >= itemCount) {
        return;
    }
    focus = region;
    chosenId = itemTable[region].textId;
    leaveDelay = kLeaveDelay;
    phase = kPhaseLeaving;
}

void RaceResultsScreen::update() {
    // The race goes on behind the results.
    const uint64_t token = app.states.topToken();
    if (core::GameState* race = app.states.below(this)) {
        race->update();
        if (app.states.topToken() != token) {
            return;  // the race left, and this screen with it
        }
    }
    // The first update only moves on to running, so a touch already down when the screen opens is
    // not taken until the next update at the earliest.
    switch (phase) {
        case kPhaseFirst:
            phase = kPhaseRunning;
            break;
        case kPhaseRunning:
            // Without items no command can pass the region check in onCommand(), so the touch is
            // read directly and starts the same delayed leave.
            if (itemCount == 0 && core::stylus().touchCount >= 1) {
                chosenId = kResultsContinue;
                leaveDelay = kLeaveDelay;
                phase = kPhaseLeaving;
            }
            break;
        default:
            if (leaveDelayOver()) {
                // This may delete the screen, so no member may be used after it.
                act(chosenId);
            }
            break;
    }
}

// Leaving the race deletes this screen, so the app is held in a local reference and the career
// pointer is fetched first. Anything the next state needs must be set before leaveRace().
void RaceResultsScreen::act(TextId choice) {
    core::GameApp& owner = app;
    Career* career = owner.career.get();
    switch (choice) {
        case kResultsContinue:
            if (career != nullptr && career->introStage == 5) {
                core::leaveRace(owner, true, false);  // on to career event 2
            } else {
                // Set before the race is left, and only on this path; back leaves without it.
                owner.returnToCareer = 1;
                core::leaveRace(owner, false, false);
            }
            break;
        case kResultsRestart:
            if (owner.raceSetup.raceMode == kCareerRaceMode && career != nullptr) {
                // A career restart sets up the selected event again before the reload; other modes
                // reload with the race set-up as it stands.
                startCareerEvent(*career, career->selectedEvent, false, true);
            }
            core::leaveRace(owner, true, false);
            break;
        case kResultsReplay:
            // Differs from a restart only in the last argument, which asks for the replay.
            core::leaveRace(owner, true, true);
            break;
        case kResultsBack:
            audio::stopMusic(owner.audio);
            core::leaveRace(owner, false, false);
            break;
        default:
            cancelChoice();
            break;
    }
}

// Replaces the usual menu background with a blend over the whole display, so the race drawn just
// before stays visible through it.
void RaceResultsScreen::drawBackground() {
    content::Canvas2D& canvas = app.spriteSet.canvas;
    canvas.colour = kShade;
    canvas.colour565 = 0;
    content::blendRect2D(canvas, 0, 0, core::display().gameWidth, core::display().gameHeight);
}

// The order is back to front: race, then shade and menu, then the outcome text. Without the font
// the outcome is left out but the menu is still drawn.
void RaceResultsScreen::draw() {
    if (core::GameState* race = app.states.below(this)) {
        race->draw();
    }
    MenuScreen::draw();
    content::SpriteBank* font = bank(kTextFont);
    if (font == nullptr) {
        return;
    }
    // The bank keeps the tint of whoever drew with it last, so it is reset before the outcome
    // text.
    font->colour = content::kNoTint;
    drawOutcome(*font);
}

void RaceResultsScreen::drawOutcome(content::SpriteBank& font) {
    const int32_t w = core::display().gameWidth;
    const int32_t h = core::display().gameHeight;
    std::array<char, kTextBufferSize> line{};
    const int32_t lapMs = bestLapMs(bestLapTicks);
    // A best lap of 0 ms means there is none to show, and the line is left out.
    if (lapMs != 0) {
        std::array<char, 16> time{};
        base::formatRaceTime(static_cast<uint32_t>(lapMs), time.data(), time.size());
        base::formatText(line.data(), line.size(), "%s %s", {core::getText(kBestLap), time.data()});
        content::drawText(font, line.data(), w / 2, h / 2 - 30, kCentred, 0);
    }
    const int32_t mode = app.raceSetup.raceMode;
    if (mode == kEliminationMode) {
        core::drawTextId(font, finishPosition == 1 ? kSurvived : kEliminated, w / 2, headerOffset + 45, kCentred);
    } else if (mode == kScoreMode) {
        const sim::Car* car = player();
        // The score note appears only for a score above 0; the general note below it is drawn
        // either way, at its own fixed height.
        if (car != nullptr && car->score > 0) {
            core::drawWrapped(font, core::getText(kScoreNote), w - 40, w / 2, headerOffset + 40,
                              content::kAnchorCentreX);
        }
        core::drawWrapped(font, core::getText(kScoreRaceNote), w - 40, w / 2, headerOffset + 70,
                          content::kAnchorCentreX);
    } else if (mode == kCareerRaceMode) {
        if (Career* career = app.career.get()) {
            drawCareerLine(font, *career);
        }
    } else {
        drawPlace(font);
    }
    // Blinks on a 16-frame cycle, shown for 7 frames and hidden for 9: frame 20 gives 4 and shows
    // the text, frame 25 gives 9 and hides it.
    if (itemCount == 0 && (app.frameCount & 15) < 7) {
        core::drawWrapped(font, core::getText(kTapToContinue), w - 50, w / 2, h - 30, content::kAnchorCentreX);
    }
}

void RaceResultsScreen::drawPlace(content::SpriteBank& font) {
    const int32_t w = core::display().gameWidth;
    // The place line sits at 60, or moves down to 78 when the winner line takes that spot.
    int32_t y = 60;
    if (finishPosition == 1) {
        core::drawTextId(font, kWinner, w / 2, y, kCentred);
        y = 78;
    }
    // Second place gives 61 + 2 - 1 = 62; fifth place, or any value outside 1 to 3, gives 64.
    const TextId suffix = finishPosition >= 1 && finishPosition <= 3 ? kFirstSuffix + finishPosition - 1 : kLaterSuffix;
    std::array<char, 32> place{};
    base::formatText(place.data(), place.size(), "%d%s", {finishPosition, core::getText(suffix)});
    std::array<char, kTextBufferSize> line{};
    // The language's sentence takes the place as its one text.
    base::formatText(line.data(), line.size(), core::getText(kFinishedFormat), {place.data()});
    content::drawText(font, line.data(), w / 2 + 10, y, kCentred, 0);
}

// Event numbers start at 1, so zero or less draws nothing. The measures are read afresh on each
// draw from the session, and a null pointer tells the formatter that there is no session to
// measure.
void RaceResultsScreen::drawCareerLine(content::SpriteBank& font, Career& career) {
    if (career.selectedEvent <= 0) {
        return;
    }
    RaceMeasures measures;
    const RaceMeasures* race = nullptr;
    if (const race::RaceSession* session = app.raceSession.get()) {
        const sim::Car* car = race::playerCar(*session);
        measures.propHits = session->view.propHitCount;
        // A session can lack a player car; the time is then 0 while the other measures still
        // count.
        measures.raceTimeTicks = car != nullptr ? car->raceTime : 0;
        measures.topSpeed = session->statistics.topSpeed;
        measures.bonusPoints = session->statistics.driftTotal;
        measures.contacts = session->view.carHitCount;
        race = &measures;
    }
    // The first formatter words a completed event, the second one that is not completed.
    const char* text = eventCompleted(&career) ? formatResultLine1(career, career.selectedEvent, race)
                                               : formatResultLine2(career, career.selectedEvent, race);
    const int32_t w = core::display().gameWidth;
    core::drawWrapped(font, text, w - 30, w / 2, headerOffset + 45, kCentred);
}

class NetworkRaceEndScreen final : public StandInScreen {
public:
    explicit NetworkRaceEndScreen(core::GameApp& app) : StandInScreen(app, core::kKindMenuScreen) {}
    void penUp() override { core::leaveRace(app, false, false); }  // deletes this screen
};

}  // namespace

core::GameState* createRaceResultsScreen(core::GameApp& app, int32_t bestLapTicks, int32_t finishPosition) {
    return new RaceResultsScreen(app, bestLapTicks, finishPosition);
}

core::GameState* createNetworkRaceEndScreen(core::GameApp& app) {
    return new NetworkRaceEndScreen(app);
}

// The class is local to this file, so other code needs this test to recognise the screen; a null
// state gives false.
bool isRaceResultsScreen(const core::GameState* state) {
    return dynamic_cast<const RaceResultsScreen*>(state) != nullptr;
}

}  // namespace menus
