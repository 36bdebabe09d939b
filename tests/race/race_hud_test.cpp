// The HUD, the bonus message, the timed icon, the countdown digits and the
// finish views: what they draw and what they change.

#include "race/race_hud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/sprite_needs.h"
#include "core/text_manager.h"
#include "menus/career.h"
#include "menus/career_rules.h"
#include "race/finish_views.h"
#include "race/race_messages.h"
#include "race/race_session.h"
#include "race/race_tick.h"
#include "race/session_fixture.h"
#include "race/timed_icon.h"
#include "sim/car.h"
#include "sim/track_path.h"

namespace {

// The timer counts down, and the panel slides for the first and the last 10 ticks; the last
// argument is the distance per tick. At 119 of 120 the offset is 9 * 10 = 90, at 9 it is 1 * 10 =
// 10, and at 79 of 80 with 8 a tick it is 9 * 8 = 72.
TEST(HudFiguresTest, SlidesSpeedAndNeedle) {
    const struct {
        int32_t t;
        int32_t offset;
    } slides[] = {{120, 100}, {119, 90}, {111, 10}, {110, 0}, {60, 0}, {10, 0}, {9, 10}, {0, 100}};
    for (const auto& k : slides) {
        EXPECT_EQ(race::slideOffset(k.t, 120, 10), k.offset) << k.t;
    }
    EXPECT_EQ(race::slideOffset(79, 80, 8), 72);
    EXPECT_EQ(race::shownSpeed(-160), 135) << "reversing shows its speed too";
    // Model speed becomes km/h at 27/32, so 160 * 27 / 32 = 135.
    EXPECT_EQ(race::shownSpeed(160), 135);
    EXPECT_DOUBLE_EQ(race::revNeedleAngle(0), 4.35);
    EXPECT_NEAR(race::revNeedleAngle(8000), 4.35 + 3.7699, 1e-4);
    // The needle stops at its angle for 8000, so higher revs cannot turn it further.
    EXPECT_EQ(race::revNeedleAngle(12000), race::revNeedleAngle(8000));
}

// The rows fit five frames to a step, counted from step 3, with the fifth shown at ticks 6 to 4.
// Step 4 at tick 4 gives 5 + 4 = 9, and step 5 at tick 3 gives 10 + 0.
TEST(HudFiguresTest, CountdownFramesFadeIn) {
    const struct {
        int32_t step, ticks, frame;
    } cases[] = {{3, 7, 0}, {3, 6, 4}, {3, 5, 4}, {4, 4, 9}, {5, 3, 10}, {6, 2, 15}, {6, 1, 15}};
    for (const auto& k : cases) {
        EXPECT_EQ(race::countdownFrame(k.step, k.ticks), k.frame) << k.step << " " << k.ticks;
    }
    // The level is cut from 8 bits to 5: 255 / 7 = 36 becomes 4, and the full 255 becomes 31.
    EXPECT_EQ(race::blendLevelFlags((8 - 7) * 255 / 7) >> 16, 4u);
    EXPECT_EQ(race::blendLevelFlags((8 - 1) * 255 / 7) >> 16, 31u);
}

// Modes 0 and 1 take the finishing position as it is. Mode 2 ignores it and goes by score, where
// 20000 is still second and 20001 is first. Mode 3 gives place 8 even for 99999 points.
TEST(FinishFiguresTest, PlacesOfUnlocksAndTheMedalBonus) {
    const struct {
        int32_t mode, position, score, place;
    } places[] = {{0, 3, 0, 3},     {1, 5, 0, 5},     {2, 1, 20001, 1}, {2, 1, 20000, 2},
                  {2, 1, 15000, 3}, {2, 1, 10000, 8}, {3, 1, 99999, 8}};
    for (const auto& k : places) {
        EXPECT_EQ(race::unlockPlace(k.mode, k.position, k.score), k.place) << k.mode << " " << k.score;
    }
    // A medal's limit is exclusive: 89 seconds beats 90 and earns 5000, while 90 itself falls to
    // the next medal, and 150 earns nothing.
    const struct { int32_t seconds, bonus; } medals[] = {{89, 5000}, {90, 3000}, {119, 3000}, {149, 1500}, {150, 0}};
    for (const auto& k : medals) {
        EXPECT_EQ(race::medalBonus(k.seconds, 90, 120, 150), k.bonus) << k.seconds;
    }
}

class HudTest : public race_testing::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        core::loadLanguagePack(*app().textManager);
        ASSERT_EQ(loadRace(), 0);
        // The banks are first asked for and then loaded. The tests below fetch the name font and
        // the HUD bank with loadedBank and use the result without a null check, so this has to be
        // done before them.
        core::needBanks(app(), {3, 13, 17, 22, 24, 25, 42}, true);
        core::loadBanks(app());
        player = &car(race().track->playerIndex);
    }
    std::vector<uint16_t>& screen() { return core::display().backBuffer; }
    // Fills the screen with a marker value that is not black. screenUntouched looks for it in each
    // pixel, and the letterbox test can tell a black bar from the background.
    void clearScreen() { std::fill(screen().begin(), screen().end(), uint16_t{0x1234}); }
    bool screenUntouched() {
        return std::all_of(screen().begin(), screen().end(), [](uint16_t p) { return p == 0x1234; });
    }
    sim::Car* player = nullptr;
};

TEST_F(HudTest, NothingIsDrawnBeforeCountdownStepThree) {
    race().view.countdownTicks = 7;
    for (int32_t step = 0; step <= 3; ++step) {
        race().view.countdownStep = step;
        clearScreen();
        race::drawRaceHud(race());
        EXPECT_EQ(screenUntouched(), step < 3) << step;
    }
}

// The display value is a timer that each HUD draw lowers by one, as from 80 to 79, except at 66,
// where it stays. Drawing therefore changes the race's state, and an extra draw in a test shifts
// the later figures.
TEST_F(HudTest, TheLapPanelHoldsAt66AndTheLastLapMessageHidesTheIcon) {
    race().view.countdownStep = 6;
    race().view.countdownTicks = -1;
    race().checkpoints.display = 66;
    race::drawRaceHud(race());
    EXPECT_EQ(race().checkpoints.display, 66);
    race().checkpoints.display = 80;
    race::drawRaceHud(race());
    EXPECT_EQ(race().checkpoints.display, 79);
    // The lap message: shown while the flag is set, and it hides the icon.
    race().timedIcon.iconVisible = true;
    race().newLapFlag = true;
    // One lap short of the full count means that the car is on its last lap.
    player->lapsCompleted = race().track->lapCount - 1;
    race::drawRaceHud(race());
    EXPECT_FALSE(race().timedIcon.iconVisible);
    race().checkpoints.display = 1;
    race::drawRaceHud(race());
    EXPECT_FALSE(race().newLapFlag) << "cleared as the panel's timer runs out";
}

TEST_F(HudTest, ANameThatDoesNotFitEndsInDots) {
    const content::SpriteBank& font = *content::loadedBank(app().spriteSet, race::kNameFont);
    char out[64];
    race::shortenName(font, "Sam", out, sizeof out, 80);
    EXPECT_STREQ(out, "Sam") << "a name that fits is whole";
    race::shortenName(font, "Maximilian Longname", out, sizeof out, 60);
    const std::string shortened = out;
    ASSERT_GE(shortened.size(), 3u);
    EXPECT_EQ(shortened.substr(shortened.size() - 3), "...");
    // Without its dots, the shortened name must be an unchanged beginning of the full one.
    EXPECT_EQ(std::string("Maximilian Longname").rfind(shortened.substr(0, shortened.size() - 3), 0), 0u);
    // bounded: names of fewer than three characters never reach before themselves.
    for (const char* name : {"", "W", "WW"}) {
        // A width of 1 forces shortening even for these names, where taking off three characters
        // to make room for the dots would step in front of the string.
        race::shortenName(font, name, out, sizeof out, 1);
        EXPECT_LE(std::strlen(out), 3u) << name;
    }
    // A capacity of 4 leaves three characters and the terminator, whatever the width asks for.
    race::shortenName(font, "Maximilian", out, 4, 1);
    EXPECT_LE(std::strlen(out), 3u) << "the capacity bounds it";
}

// The frame drawn is the icon plus 10. With frames - 10 that equals the frame count, one past the
// end; frames - 11 gives the last valid frame.
TEST_F(HudTest, TheTimedIconRefusesAFramePastTheBank) {
    const int32_t frames = content::loadedBank(app().spriteSet, race::kHudBank)->frameCount;
    race::showTimedIcon(race(), 0, frames - 10, 30);
    EXPECT_FALSE(race().timedIcon.shown) << "its frame, icon + 10, is past the bank";
    race::showTimedIcon(race(), 0, frames - 11, 30);
    EXPECT_TRUE(race().timedIcon.shown);
    EXPECT_EQ(race().timedIcon.frame, frames - 1);
    // A duration of 2 lasts exactly two ticks, and the timed icon counts as shown until then even
    // though no picture is visible.
    race::showTimedIcon(race(), 0, -1, 2);
    EXPECT_TRUE(race().timedIcon.shown);
    EXPECT_FALSE(race().timedIcon.iconVisible) << "icon -1 shows nothing but runs the timer";
    race::tickTimedIcon(race());
    race::tickTimedIcon(race());
    EXPECT_FALSE(race().timedIcon.shown);
}

// The speed bonus pays first (500), then overtaking (1200) and the lap record (2200). The drift's
// 300 is held back while the slide angle is not 0; the angle is cleared after the third message,
// so the fourth brings the score to 2500.
TEST_F(HudTest, BonusesAreBankedOneMessageAtATimeInOrder) {
    player->score = 0;
    player->slideAngle = 5;  // the drift still runs: it waits
    player->driftScore = 300;
    player->speedBonus = 500;
    player->overtakeBonus = 700;
    player->lapRecordBonus = 1000;
    std::vector<int32_t> scores;
    for (int k = 0; k < 4; ++k) {
        // With the timer at 1, the next call ends the running message and goes straight on to the
        // next bonus, so the test need not wait out each message.
        race().bonusMessage.bonusTimer = 1;
        race::buildBonusMessage(race());
        scores.push_back(player->score);
        if (k == 2) {
            player->slideAngle = 0;
        }
    }
    EXPECT_EQ(scores, (std::vector<int32_t>{500, 1200, 2200, 2500}));
    EXPECT_EQ(race().statistics.driftTotal, 300);
    EXPECT_EQ(std::string(race().bonusMessage.bonusText.data()), "Drift\n300 points");
    EXPECT_EQ(race().bonusMessage.bonusTimer, 20);
    // A message still showing holds the next.
    player->speedBonus = 50;
    // The timer still stands at 20 from the drift message, so the new 50 points stay unpaid.
    race::buildBonusMessage(race());
    EXPECT_EQ(player->score, 2500);
    // A negative score after a message becomes 0.
    race().bonusMessage.bonusTimer = 0;
    player->score = -900;
    race::buildBonusMessage(race());
    EXPECT_EQ(player->score, 0);
}

// Each bar grows by 2 pixels per phase tick and stops at 36: tick 5 gives 10, tick 17 gives 34,
// and tick 40 is still 36. The checks read the last black row of the top bar, the row below it,
// and the first row of the bottom bar.
TEST_F(HudTest, TheLetterboxBarsCloseInEighteenFramesAndTheFigureSteps) {
    const int32_t w = core::display().gameWidth;
    const int32_t h = core::display().gameHeight;
    setRacePhase(race(), race::kPhaseFinished);
    race().letterboxIntro = true;
    race().letterboxFrame = 0;
    for (const auto& [p, bar] : {std::pair{5, 10}, std::pair{17, 34}, std::pair{18, 36}, std::pair{40, 36}}) {
        clearScreen();
        race().phaseTicks = p;
        race::drawLetterbox(race());
        EXPECT_EQ(screen()[static_cast<size_t>((bar - 1) * w + 1)], 0) << p;
        EXPECT_NE(screen()[static_cast<size_t>(bar * w + 1)], 0) << p;
        EXPECT_EQ(screen()[static_cast<size_t>((h - bar) * w + 1)], 0) << p;
    }
    // The figure's frame counter moves every third frame; its intro ends
    // once the counter reaches the intro's length.
    player->racePosition = 2;
    race().letterboxFrame = 0;
    race().letterboxIntro = true;
    for (int32_t p = 0; p < 30; ++p) {
        race().phaseTicks = p;
        race::drawLetterbox(race());
    }
    EXPECT_FALSE(race().letterboxIntro);
    // bounded: a place outside 1..8 has no figure.
    for (const int32_t place : {0, 9, -3}) {
        player->racePosition = place;
        race().phaseTicks = 3;
        race::drawLetterbox(race());
    }
}

TEST_F(HudTest, TheStandingsBookTheUnlocksOnce) {
    ASSERT_TRUE(app().career);
    player->racePosition = 1;
    setRacePhase(race(), race::kPhaseResultsOverlay);
    race::drawStandings(race());
    EXPECT_TRUE(race().resultsBooked);
    const std::array<int32_t, 4> texts = race().resultTexts;
    EXPECT_NE(texts[0], -1);
    // The texts are wiped by hand, so a second booking would show by filling them again.
    race().resultTexts = {-1, -1, -1, -1};
    race::drawStandings(race());
    EXPECT_EQ(race().resultTexts, (std::array<int32_t, 4>{-1, -1, -1, -1})) << "booked once";
}

TEST_F(HudTest, AMissionPaysItsMoneyOnce) {
    menus::Career& career = *app().career;
    ASSERT_EQ(career.loadCareer(), 0);
    ASSERT_GT(career.eventCount, 1);
    // Event 1 is chosen only after the career is loaded and is known to hold more than one event.
    career.selectedEvent = 1;
    app().raceSetup.raceMode = race::kCareerMission;
    race().track->gameMode = race::kCareerMission;
    player->racePosition = 1;
    player->score = 700;
    // Lap times count 15 ticks to the second, so this is 1335 ticks.
    player->bestLapTime = 89 * 15;  // 89 seconds: the first medal of every demo track
    const int32_t prize = menus::prizeForPosition(career, 1);
    const int32_t before = career.money;
    race::drawStandings(race());
    race::drawStandings(race());
    // Two draws pay once: 700 for the score, 5000 for the first medal, and the event's prize for
    // first place. A second payment would double all three.
    EXPECT_EQ(career.money, before + 700 + 5000 + prize);
}

}  // namespace
