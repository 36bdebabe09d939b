// Message boxes: their styles, results and effects, their fades and what
// they draw over.

#include "core/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/canvas2d.h"
#include "content/sprite_bank.h"
#include "core/boot_fixture.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/ui_helpers.h"
#include "platform/headless.h"
#include "race/race_session.h"

namespace {

using core_testing::BootFixture;
using testing_support::LoggingState;
using Log = std::vector<std::string>;

constexpr uint16_t kWhite = 0xFFFF;

// A menu screen with a landscape tab bar, as the message box sees it.
class TabbedMenu final : public LoggingState, public core::MenuScreenControls {
public:
    TabbedMenu(core::GameApp& app, Log& log) : LoggingState(app, log, "menu", core::kKindMenuScreen) {}
    // Narrower than the landscape screen, so centring in the content area and centring on the
    // screen give different results.
    int32_t menuContentWidth() const override { return 320; }
    void clearPressed() override { record("clearPressed"); }
    void clearLeaveDelay() override { record("clearLeaveDelay"); }
};

// Paints the whole screen white, so that what the box draws shows.
class WhiteState final : public LoggingState {
public:
    using LoggingState::LoggingState;
    void draw() override {
        // The base call writes the "draw" entry that the test with two stacked boxes counts.
        LoggingState::draw();
        app.spriteSet.canvas.colour565 = kWhite;
        content::fillRect2D(app.spriteSet.canvas, 0, 0, core::display().gameWidth, core::display().gameHeight);
    }
};

class MessageBoxTest : public BootFixture {
protected:
    void SetUp() override {
        BootFixture::SetUp();
        // The effects on a device that plays only by hand, so that a started
        // effect is still playing when the test looks.
        audio::SoundEffects& effects = app().audio.soundEffects;
        // The order matters: the effects are closed on the old device, the manual one is chosen,
        // and only then are they opened again, so that they start on the manual device.
        effects.destroySoundEffects();
        platform::headless::useManualWaveOut(true);
        effects.initSoundEffects();
        for (int32_t n = 0; n < audio::kEffectCount; ++n) {
            // Each call loads one effect, hence one round for each of them.
            effects.loadNextSoundEffect();
        }
        app().states.clearStates();
        // Bank 15 holds the frame of the yes-no box, whose size the centring test reads.
        loadBanks({15, 21, 22});
        app().states.pushState(new WhiteState(app(), log, "below"));
    }

    // The box is opened before it is pushed, because an unopened box pops itself at its first
    // update. The result pointer may be null; otherwise its target has to live as long as the box,
    // which writes to it again when it is answered. The returned pointer is good until the box
    // leaves the stack.
    core::MessageBoxState* push(int32_t style, const char* text, int32_t* result) {
        auto* box = new core::MessageBoxState(app());
        box->openMessageBox(style, text, result);
        app().states.pushState(box);
        return box;
    }

    // The menu sound that plays, -1 none.
    int32_t playingEffect() {
        // Just these three ids are looked at, and the first one that plays is returned.
        for (const int32_t effect : {16, 17, 19}) {
            if (app().audio.soundEffects.effectPlaying(effect)) {
                return effect;
            }
        }
        return -1;
    }

    static void centreOf(const core::MessageBoxButton& b, int32_t& x, int32_t& y) {
        x = (b.left + b.right) / 2;
        y = (b.top + b.bottom) / 2;
    }

    Log log;
};

TEST_F(MessageBoxTest, EachStyleAnswersItsTapWithItsResultAndEffect) {
    struct Case {
        int32_t style;
        int button;  // -1: a tap outside every button
        int32_t result;
        int32_t effect;
    };
    // Button 0 answers the styles that take a tap anywhere, 1 and 2 are the left and right choice,
    // and 3 is the single button. The left choice has its own effect, 19, and a tap beside the
    // buttons changes nothing.
    const Case cases[] = {
        {core::kMessageTapAnywhere, 0, core::kMessageTapped, 16}, {core::kMessageTitled, 0, core::kMessageTapped, 16},
        {core::kMessageLarge, 0, core::kMessageTapped, 16},       {core::kMessageYesNo, 1, core::kMessageLeft, 19},
        {core::kMessageYesNo, 2, core::kMessageRight, 16},        {core::kMessageYesNo, -1, core::kMessageOpen, -1},
        {core::kMessageOneButton, 3, core::kMessageButton, 16},   {core::kMessageOneButton, -1, core::kMessageOpen, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " button " << c.button);
        // A value that is none of the results, so that the check after the push proves that
        // opening the box writes kMessageOpen.
        int32_t result = -7;
        // On the manual device an effect from the case before would still be playing and be taken
        // for this one's.
        app().audio.soundEffects.stopAllEffects();
        core::MessageBoxState* box = push(c.style, "Are you sure?", &result);
        EXPECT_EQ(result, core::kMessageOpen);
        ticks(core::MessageBoxState::kFadeSteps);
        ASSERT_EQ(box->boxPhase, 1);
        int32_t x = 2;
        int32_t y = 2;  // outside the buttons, inside the screen
        if (c.button >= 0) {
            centreOf(box->buttons[static_cast<size_t>(c.button)], x, y);
        }
        tapAt(x, y);
        ticks(1);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(playingEffect(), c.effect);
        if (c.button < 0) {
            EXPECT_EQ(box->boxPhase, 1) << "the box waits";
            // An unanswered box never closes by itself, so it is taken off by hand and the next
            // case starts with just the white state again.
            app().states.popState();
            continue;
        }
        log.clear();
        // The update that takes the tap does not fade yet. The box is still on top after nine more
        // and is gone after the tenth, when the state below is resumed.
        ticks(core::MessageBoxState::kFadeSteps - 1);
        EXPECT_EQ(app().states.top(), box) << "ten updates to close";
        ticks(1);
        EXPECT_EQ(app().states.size(), 1);
        EXPECT_NE(std::find(log.begin(), log.end(), "below.resume"), log.end());
    }
}

TEST_F(MessageBoxTest, NoEffectPlaysOnceTheRaceIsPastRacing) {
    app().raceSession.reset(new race::RaceSession());
    // Past phase 0 the left choice still sets its result, but its usual effect 19 has to stay
    // silent.
    app().raceSession->view.phase = 1;
    int32_t result = 0;
    core::MessageBoxState* box = push(core::kMessageYesNo, "Quit?", &result);
    ticks(core::MessageBoxState::kFadeSteps);
    int32_t x = 0;
    int32_t y = 0;
    centreOf(box->buttons[1], x, y);
    tapAt(x, y);
    ticks(1);
    EXPECT_EQ(result, core::kMessageLeft);
    EXPECT_EQ(playingEffect(), -1);
}

TEST_F(MessageBoxTest, TheScreenDarkensInStepsWhileTheBoxOpensAndLightensWhileItCloses) {
    core::MessageBoxState* box = push(core::kMessageTapAnywhere, "Hello", nullptr);
    std::vector<uint16_t> corner;  // a pixel that only the darkening reaches
    for (int i = 0; i < core::MessageBoxState::kFadeSteps; ++i) {
        ticks(1);
        corner.push_back(pixel(0, 0));
    }
    tapAt(0, 0);
    // The update that takes the tap is left out of the samples: the fade has not moved, so its
    // pixel would equal the one before and fail the strict comparison.
    ticks(1);
    for (int i = 0; i < core::MessageBoxState::kFadeSteps - 1; ++i) {
        ticks(1);
        corner.push_back(pixel(0, 0));
    }
    // Ten opening samples end at step 10, and nine closing ones bring it down to 1, so the box is
    // still there to be read.
    EXPECT_EQ(box->fadeStep, 1);
    for (size_t i = 1; i < corner.size(); ++i) {
        const bool opening = i < static_cast<size_t>(core::MessageBoxState::kFadeSteps);
        const uint16_t darker = opening ? corner[i] : corner[i - 1];
        const uint16_t lighter = opening ? corner[i - 1] : corner[i];
        // Green is the middle six bits of a 5-6-5 pixel, so white reads as 63. With one bit more
        // than red or blue it shows finer steps of darkening.
        EXPECT_LT((darker >> 5) & 63, (lighter >> 5) & 63) << i;  // the green channel
    }
}

TEST_F(MessageBoxTest, ItCentresInTheContentAreaOfAMenuScreenAndDropsItsChoice) {
    app().states.clearStates();
    app().states.pushState(new TabbedMenu(app(), log));
    log.clear();
    core::MessageBoxState* box = push(core::kMessageYesNo, "Buy this car?", nullptr);
    int32_t fw = 0;
    int32_t fh = 0;
    core::bankFrameSize(content::loadedBank(app().spriteSet, 15), 0, fw, fh);
    ASSERT_GT(fw, 0);
    // With a frame 200 wide the box would sit at (320 - 200) / 2 = 60, its left button would start
    // at 80 and its right one end at 240.
    EXPECT_EQ(box->boxX, (320 - fw) / 2);
    EXPECT_EQ(box->boxY, (core::display().gameHeight - fh) / 2);
    EXPECT_NE(std::find(log.begin(), log.end(), "menu.clearPressed"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "menu.clearLeaveDelay"), log.end());
    EXPECT_EQ(box->buttons[1].left, box->boxX + 20);
    EXPECT_EQ(box->buttons[2].right, box->boxX + fw - 20);
    EXPECT_EQ(box->buttons[1].top, box->boxY + fh - 45);

    log.clear();
    // A wrong position put in by hand, so that the check below proves that resume works it out
    // again. The log shows that resume also reaches the menu, but does not clear its choice a
    // second time.
    box->boxX = 0;
    box->resume();  // the focus comes back
    EXPECT_EQ(log, Log{"menu.resume"});
    EXPECT_EQ(box->boxX, (320 - fw) / 2);
}

TEST_F(MessageBoxTest, ItDrawsTheStateBelowItselfOnceEvenUnderAnotherBox) {
    core::MessageBoxState* lower = push(core::kMessageTapAnywhere, "first", nullptr);
    core::MessageBoxState* upper = push(core::kMessageTapAnywhere, "second", nullptr);
    // Both boxes are set to fully open without any ticks, which would draw as well and add to the
    // log.
    lower->fadeStep = 10;
    upper->fadeStep = 10;
    log.clear();
    upper->draw();
    EXPECT_EQ(log, Log{"below.draw"});
}

TEST_F(MessageBoxTest, ItKeepsItsTextWithinItsRoomAndEveryStyleCanBeClosed) {
    const std::string longText(2000, 'x');
    // Style 42 is not a known one and becomes the tap-anywhere style, so that the box can still be
    // closed. The text is cut to 1023 characters plus the closing zero, and a null text becomes an
    // empty one.
    core::MessageBoxState* box = push(42, longText.c_str(), nullptr);
    EXPECT_EQ(std::string(box->text.data()), longText.substr(0, 1023));
    EXPECT_EQ(box->messageStyle, core::kMessageTapAnywhere);
    box->openMessageBox(core::kMessageOneButton, nullptr, nullptr);
    EXPECT_STREQ(box->text.data(), "");
}

TEST_F(MessageBoxTest, AtFadeStepZeroNoFrameIsDrawn) {
    core::MessageBoxState* box = push(core::kMessageLarge, "Hello", nullptr);
    ASSERT_EQ(box->fadeStep, 0);
    box->draw();
    const std::vector<uint16_t>& screen = core::display().backBuffer;
    // A frame or text would bring in a second colour, so all pixels being equal to the first
    // proves that neither was drawn.
    EXPECT_EQ(std::count(screen.begin(), screen.end(), screen[0]), static_cast<long>(screen.size()))
        << "only the state below, evenly darkened";
}

TEST_F(MessageBoxTest, ABoxThatIsNotOpenPopsItself) {
    // Pushed without openMessageBox; its first update takes it off and leaves the white state
    // alone.
    app().states.pushState(new core::MessageBoxState(app()));
    ticks(1);
    EXPECT_EQ(app().states.size(), 1);
}

}  // namespace
