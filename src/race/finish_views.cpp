/*
 * Draws the two screens shown once a race is over: black bars with a title, a blinking prompt and
 * an animated figure, and a dimmed screen with the results. drawStandings picks one of three
 * result panels, or none, after checking the font, track, car and career that the panels then use
 * unchecked. Both are made to be called frame after frame. The session therefore keeps what must
 * outlast a frame: the figure's position, the chosen result texts, and a flag that lets money and
 * results be booked once while the panel is redrawn.
 */
#include "race/finish_views.h"

#include <array>

#include "base/text_format.h"
#include "content/bank_text.h"
#include "content/canvas2d.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/text_manager.h"
#include "core/ui_helpers.h"
#include "menus/career.h"
#include "menus/career_rules.h"
#include "menus/career_tables.h"
#include "race/race_hud.h"
#include "race/race_session.h"
#include "race/race_tick.h"
#include "sim/car.h"
#include "sim/track_path.h"

namespace race {
namespace {

// The bars grow 2 units a tick, so kBarHeight has to stay twice kBarFrames (2 * 18 = 36), or their
// height jumps at the last step.
constexpr int32_t kBarFrames = 18;
constexpr int32_t kBarHeight = 36;
constexpr int32_t kFigureFrameTicks = 3;
constexpr uint32_t kOverlayColour = 0x55000000;
constexpr uint32_t kMoneyColour = 0xFF78ECFE;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int32_t kCentred = content::kAnchorCentreX | content::kAnchorCentreY;
constexpr core::TextId kFinishTitle = 51;
constexpr core::TextId kTapToContinue = 35;

bool promptShown(const core::GameApp& app) {
    return (app.frameCount & 15) < 7;  // 7 frames of every 16
}

// Sets no colour of its own: the panels rely on the canvas colour that drawStandings sets before
// it calls their drawers.
void blendRect(core::GameApp& app, int32_t x, int32_t y, int32_t w, int32_t h) {
    content::blendRect2D(app.spriteSet.canvas, x, y, w, h);
}

void text(content::SpriteBank& font, const char* s, int32_t x, int32_t y, int32_t anchor = 0) {
    content::drawText(font, s, x, y, anchor, 0);
}

void textId(content::SpriteBank& font, core::TextId id, int32_t x, int32_t y, int32_t anchor = 0) {
    core::drawTextId(font, id, x, y, anchor);
}

void money(content::SpriteBank& font, int32_t value, int32_t x, int32_t y) {
    std::array<char, 24> s{};
    base::formatMoney(value, s.data(), s.size());
    text(font, s.data(), x, y);
}

// Expects a time that is not negative; the cast to unsigned would turn -1 into a huge one.
void raceTime(content::SpriteBank& font, int32_t ms, int32_t x, int32_t y, int32_t anchor = 0) {
    std::array<char, 24> s{};
    base::formatRaceTime(static_cast<uint32_t>(ms), s.data(), s.size());
    text(font, s.data(), x, y, anchor);
}

void numberText(content::SpriteBank& font, const char* format, int32_t n, int32_t x, int32_t y, int32_t anchor = 0) {
    std::array<char, 24> s{};
    base::formatText(s.data(), s.size(), format, {n});
    text(font, s.data(), x, y, anchor);
}

// The figure of the player's place: its opening animation, then its loop.
// bounded: a place outside 1..8, or an animation without frames, shows no figure.
void drawFigure(RaceSession& session, int32_t place) {
    const content::SpriteBank* bank = content::loadedBank(session.app->spriteSet, kFigureBank);
    // Each place owns two neighbouring animations: place 1 has 0 and 1, place 8 has 14 and 15. The
    // range is tested below before either index is used.
    const int32_t intro = 2 * place - 2;
    const int32_t loop = intro + 1;
    if (bank == nullptr || place < 1 || place > 8 || loop >= bank->animationCount) {
        return;
    }
    const int32_t introFrames = bank->animationFrameCounts[intro];
    const int32_t loopFrames = bank->animationFrameCounts[loop];
    // The one change from opening to loop. The counter restarts so that the loop begins at its
    // first frame, and an opening without frames is left at once, since 0 >= 0.
    if (session.letterboxIntro && session.letterboxFrame >= introFrames) {
        session.letterboxIntro = false;
        session.letterboxFrame = 0;
    }
    const int32_t animation = session.letterboxIntro ? intro : loop;
    const int32_t frames = session.letterboxIntro ? introFrames : loopFrames;
    if (frames == 0) {
        return;
    }
    const int32_t k = session.letterboxIntro ? session.letterboxFrame : session.letterboxFrame % frames;
    if (k >= frames) {
        return;
    }
    // A record is five bytes. The top two bits of r[4] extend the frame number beyond 255: r[0] =
    // 5 with r[4] = 0x41 gives 5 + 0x40 * 4 = 261, and the low four bits, here 1, go to
    // drawBankFrame.
    const uint8_t* r = bank->animationFrames + 5 * (bank->animationFirst[animation] + k);
    const int32_t frame = r[0] + (r[4] & 0xC0) * 4;
    const core::Display& d = core::display();
    content::drawBankFrame(*bank, frame, d.gameWidth / 2, d.gameHeight / 2, r[4] & 15u);
}

bool showsFigure(const core::GameApp& app) {
    if (app.raceSetup.raceMode == 0) {
        return true;
    }
    // Without a career there is no event to look up, and a mission then shows no figure; nor does
    // one whose event has no opponents.
    const menus::CareerEvent* event = app.career ? app.career->event(app.career->selectedEvent) : nullptr;
    return app.raceSetup.raceMode == kCareerMission && event != nullptr && event->opponents > 0;
}

void drawTwoPlayerRanking(RaceSession& session, content::SpriteBank& font) {
    core::GameApp& app = *session.app;
    const core::Display& d = core::display();
    const int32_t n = app.linkRace.peerCount;
    const int32_t cx = d.gameWidth / 2;
    // The block grows from the middle with the number of peers: a height of 480 and 4 peers give
    // top = 240 - 120 = 120.
    const int32_t top = d.gameHeight / 2 - (n + 2) * 20;
    const int32_t left = cx - 120;
    const int32_t right = cx + 120;
    const int32_t rule = session.track->gameMode;
    blendRect(app, left - 30, top - 30, 270, (n + 5) * 20);
    textId(font, 132, left + 20, top);
    // The same test as for the values below, so the heading changes together with what the column
    // holds.
    textId(font, rule == kLapRace || rule == kEliminationRace ? 214 : 216, right, top, content::kAnchorRight);
    // bounded: at most nine rows, and a player number that names no car
    // leaves its row without a name.
    const int32_t rows = std::min(session.ranking.count, FinishRanking::kMaxRows);
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t y = top + 20 * (i + 1);
        numberText(font, "%d.", i + 1, left + 20, y, content::kAnchorRight);
        const int32_t player = session.ranking.order[static_cast<size_t>(i)];
        const sim::Car* car =
            player >= 0 && player < session.carCount ? session.carList[static_cast<size_t>(player)] : nullptr;
        if (car != nullptr && car->driverName != nullptr) {
            std::array<char, 64> name{};
            // Names start at cx - 100 and are cut to a width of 120, which leaves the 100 units up
            // to cx + 120 for the value.
            core::ellipsizeText(car->driverName, name.data(), name.size(), font, 120);
            text(font, name.data(), left + 20, y);
        }
        const int32_t value = session.ranking.values[static_cast<size_t>(i)];
        // `values` holds a time or a score depending on the rule; under any other rule the row
        // shows just number and name.
        if (rule == kLapRace || rule == kEliminationRace) {
            raceTime(font, value, right, y, content::kAnchorRight);
        } else if (rule == kScoreRace) {
            numberText(font, "%d", value, right, y, content::kAnchorRight);
        }
    }
}

// Needs a career and a player car, both checked by drawStandings.
void drawMissionResult(RaceSession& session, content::SpriteBank& font, int32_t top) {
    core::GameApp& app = *session.app;
    menus::Career& career = *app.career;
    const sim::Car& car = *playerCar(session);
    const core::Display& d = core::display();
    const int32_t w = d.gameWidth;
    const int32_t prize = menus::prizeForPosition(career, car.racePosition);
    // bounded: a track without a row in the track table earns no time bonus.
    const int32_t row = menus::trackRowOfId(app.raceSetup.raceTrack);
    int32_t bonus = 0;
    if (row >= 0) {
        const menus::TrackInfo& info = menus::trackInfoTable()[static_cast<size_t>(row)];
        // The division drops the fraction: 59999 ms counts as 59 seconds and still beats a limit
        // of 60, while 60000 ms does not.
        bonus = medalBonus(raceMilliseconds(car.bestLapTime) / 1000, info.bonusTime1, info.bonusTime2, info.bonusTime3);
    }
    // Without the flag, each redraw would add the money again. The total in the last row sums the
    // same three amounts, so a change to one sum must be made in the other too.
    if (!session.resultsBooked) {
        career.money += car.score + bonus + prize;
        session.resultsBooked = true;
    }
    blendRect(app, 15, top, w - 30, 90);
    // Each row hangs from the one above: a top of 30 puts them at 40, 56, 72 and 98, and the lower
    // panels at 134 and 192. Moving a row moves everything beneath it.
    const int32_t y1 = top + 10;
    textId(font, 81, 23, y1);
    numberText(font, "%d", car.racePosition, w / 3, y1);
    const uint32_t colour = font.colour;
    if (prize > 0) {
        font.colour = kMoneyColour;
        money(font, prize, 2 * w / 3, y1);
        font.colour = colour;
    }
    const int32_t y2 = y1 + 16;
    std::array<char, 64> label{};
    base::formatText(label.data(), label.size(), "%s:", {core::getText(69)});
    text(font, label.data(), 23, y2);
    raceTime(font, raceMilliseconds(car.raceTime), w / 3, y2);
    if (bonus > 0) {
        font.colour = kMoneyColour;
        money(font, bonus, 2 * w / 3, y2);
        font.colour = kWhite;
    }
    const int32_t y3 = y2 + 16;
    textId(font, 82, 23, y3);
    money(font, car.score, 2 * w / 3, y3);
    const int32_t y4 = y3 + 26;
    textId(font, 83, 23, y4);
    money(font, car.score + bonus + prize, 2 * w / 3, y4);
    blendRect(app, 15, y4 + 36, w - 30, 50);
    const int32_t y5 = y4 + 46;
    base::formatText(label.data(), label.size(), "%s %d", {core::getText(84), career.completedCount});
    text(font, label.data(), w / 2, y5, kCentred);
    core::drawGaugeBar(app, w / 2, y5 + 22, career.completedCount);
    blendRect(app, 15, y5 + 48, w - 30, 70);
    core::drawWrapped(font, core::getText(77), w - w / 3 - 20, w / 2, y5 + 68, content::kAnchorCentreX);
}

void drawSingleRaceResult(RaceSession& session, content::SpriteBank& font, int32_t top) {
    core::GameApp& app = *session.app;
    const sim::Car& car = *playerCar(session);
    const int32_t w = core::display().gameWidth;
    // In mode 2 this follows from the score and may differ from the position printed in the first
    // row. It chooses the result texts and the closing line.
    const int32_t place = unlockPlace(app.raceSetup.raceMode, car.racePosition, car.score);
    blendRect(app, 15, top, w - 30, 60);
    const int32_t y1 = top + 10;
    textId(font, 81, 23, y1);
    numberText(font, "%d", car.racePosition, 2 * w / 3, y1);
    const int32_t y2 = y1 + 16;
    std::array<char, 64> label{};
    base::formatText(label.data(), label.size(), "%s:", {core::getText(214)});
    text(font, label.data(), 23, y2);
    raceTime(font, raceMilliseconds(car.raceTime), 2 * w / 3, y2);
    const int32_t y3 = y2 + 16;
    textId(font, 82, 23, y3);
    numberText(font, "%d", car.score, 2 * w / 3, y3);
    blendRect(app, 15, y3 + 36, w - 30, 110);
    const int32_t y = y3 + 46;
    // Order in the session: car title, track title, car message, track message.
    std::array<int32_t, 4>& r = session.resultTexts;
    // The texts are worked out once and kept for later frames. Without a career or a track row, r
    // keeps the values it had, and the flag is set all the same.
    if (!session.resultsBooked) {
        const int32_t row = menus::trackRowOfId(app.raceSetup.raceTrack);
        if (app.career && row >= 0) {
            menus::TrackResultTexts texts{r[0], r[2], r[1], r[3]};
            menus::trackResultTexts(*app.career, row, place, texts);
            r = {texts.carText, texts.trackText, texts.carMessage, texts.trackMessage};
        }
        session.resultsBooked = true;
    }
    // The first two entries select the layout: both -2 show text 77 alone, a -1 in either leads to
    // the plain closing line, 319 for place 1 and 320 for the rest.
    if (r[0] == -2 && r[1] == -2) {
        core::drawWrapped(font, core::getText(77), w - w / 3 - 20, w / 2, y, content::kAnchorCentreX);
    } else if (r[0] != -1 && r[1] != -1) {
        textId(font, r[0], w / 2, y, content::kAnchorCentreX);
        const int32_t lines =
            core::drawWrapped(font, core::getText(r[2]), w - 50, w / 2, y + 16, content::kAnchorCentreX);
        // Follows the length of the car message: after 2 lines the track title stands at y + 16 +
        // 32 + 11 = y + 59.
        const int32_t trackY = y + 16 + 16 * lines + 11;
        textId(font, r[1], w / 2, trackY, content::kAnchorCentreX);
        core::drawWrapped(font, core::getText(r[3]), w - 50, w / 2, trackY + 16, content::kAnchorCentreX);
    } else {
        core::drawWrapped(font, core::getText(place == 1 ? 319 : 320), w - 50, w / 2, y, content::kAnchorCentreX);
    }
}

}  // namespace

// Modes 0 and 1 use the race position. Mode 2 ranks by score with strict limits: 20001 is place 1,
// 20000 is place 2 and 10000 is already 8. Other modes always answer 8.
int32_t unlockPlace(int32_t raceMode, int32_t racePosition, int32_t score) {
    if (raceMode == 0 || raceMode == 1) {
        return racePosition;
    }
    if (raceMode == 2) {
        return score > 20000 ? 1 : score > 15000 ? 2 : score > 10000 ? 3 : 8;
    }
    return 8;
}

// The limits must rise, as the first one that is beaten decides. With 60, 70 and 80, a time of 59
// earns 5000, 60 earns 3000 and 80 nothing.
int32_t medalBonus(int32_t seconds, int32_t limit1, int32_t limit2, int32_t limit3) {
    return seconds < limit1 ? 5000 : seconds < limit2 ? 3000 : seconds < limit3 ? 1500 : 0;
}

void drawLetterbox(RaceSession& session) {
    core::GameApp& app = *session.app;
    const core::Display& d = core::display();
    content::Canvas2D& canvas = app.spriteSet.canvas;
    canvas.colour = 0xFF000000;
    canvas.colour565 = 0;
    const int32_t p = session.phaseTicks;
    // Tick 5 gives bars of 10 units; from tick 18 on they stay at 36.
    const int32_t h = p < kBarFrames ? 2 * p : kBarHeight;
    content::fillRect2D(canvas, 0, 0, d.gameWidth, h);
    content::fillRect2D(canvas, 0, d.gameHeight - h, d.gameWidth, h);
    // The title waits until the bars have their full height, then sits in the middle of the upper
    // one.
    if (p > kBarFrames) {
        if (content::SpriteBank* title = content::loadedBank(app.spriteSet, kRaceMessageFont)) {
            title->savedColour = title->colour;
            title->colour = kWhite;
            textId(*title, kFinishTitle, d.gameWidth / 2, h / 2, kCentred);
        }
    }
    content::SpriteBank* prompt = content::loadedBank(app.spriteSet, kMessageTextFont);
    if (promptShown(app) && prompt != nullptr) {
        core::drawWrapped(*prompt, core::getText(kTapToContinue), d.gameWidth - 50, d.gameWidth / 2,
                          d.gameHeight - h / 2, kCentred);
    }
    const sim::Car* car = playerCar(session);
    if (showsFigure(app) && car != nullptr) {
        drawFigure(session, car->racePosition);
    }
    // Counts after the drawing, one figure frame for every third tick, and also while no figure is
    // shown. drawFigure sets the counter back to 0 when the loop begins.
    if (p % kFigureFrameTicks == 0) {
        ++session.letterboxFrame;
    }
}

void drawStandings(RaceSession& session) {
    core::GameApp& app = *session.app;
    const core::Display& d = core::display();
    content::SpriteBank* font = content::loadedBank(app.spriteSet, kMessageTextFont);
    // The result drawers use the font, the track and the player's car without testing them, so
    // nothing is drawn unless all three exist.
    if (font == nullptr || !session.track || playerCar(session) == nullptr) {
        return;
    }
    const int32_t top = core::isPortrait(app) ? 60 : 30;
    // Must come before the first blendRect, since the dimming and the panels share this colour.
    app.spriteSet.canvas.colour = kOverlayColour;
    blendRect(app, 0, 0, d.gameWidth, d.gameHeight);
    const bool mission = session.track->gameMode == kCareerMission;
    // The order matters: a two-player race shows its ranking whatever the mode. A mission without
    // a career or a selected event above 0, and a test drive outside a mission, get just the
    // dimmed screen and the prompt.
    if (app.raceSetup.twoPlayerRace) {
        drawTwoPlayerRanking(session, *font);
    } else if (mission && app.career && app.career->selectedEvent > 0) {
        drawMissionResult(session, *font, top);
    } else if (!mission && !app.raceSetup.testDrive) {
        drawSingleRaceResult(session, *font, top);
    }
    if (promptShown(app)) {
        core::drawWrapped(*font, core::getText(kTapToContinue), d.gameWidth - 50, d.gameWidth / 2, d.gameHeight - 40,
                          content::kAnchorCentreX);
    }
}

}  // namespace race
