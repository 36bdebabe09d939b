// The screens over a race: the pause menu's items in a race, a replay and a
// two-player race, its camera item, its questions and how it leaves; the
// assistance dial's regions, phases and what closing it does.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/alloc_hooks.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/message_box.h"
#include "core/race_load.h"
#include "core/settings.h"
#include "menus/assist_overlay.h"
#include "menus/career_tables.h"
#include "menus/pause_menu.h"
#include "menus/screen_flow.h"
#include "net/net_link.h"
#include "race/race_state.h"
#include "race/session_fixture.h"
#include "scene/game_camera.h"
#include "support/autoplay_run.h"
#include "support/demo_app_fixture.h"

namespace {

using menus::PauseMenuScreen;
using menus::RaceStartState;

// These numbers serve both as places in the screen's entries and as the commands given to
// onCommand, so a change in the order of the rows has to be followed here.
constexpr int32_t kRestartItem = 0;
constexpr int32_t kSettingsItem = 2;
constexpr int32_t kCameraItem = 3;
constexpr int32_t kQuitItem = 5;
constexpr int32_t kResumeItem = 6;

// Puts the state of a race with one opponent alone on the stack; the tests push the pause menu or
// the dial over it and check what lies on top afterwards.
class OverRaceTest : public race_testing::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        core::getSettings().promptFlags[core::kTutorialSeen] = 1;
        ASSERT_EQ(loadRace({.opponents = 1}), core::kRaceLoadOk);
        app().hints.hintPhase = -1;
        // The stack is emptied first so that the race is its one entry, which the test of a failed
        // push relies on when it expects a size of 1.
        app().states.clearStates();
        app().states.pushState(race::createRaceState(app(), 1));
        raceState = app().states.top();
    }
    void TearDown() override {
        // The tests switch these by hand and some end with them still set, so they are cleared
        // before the base fixture takes the session down.
        app().raceSetup.replayPlayback = false;
        app().raceSetup.twoPlayerRace = false;
        SessionFixture::TearDown();
    }
    PauseMenuScreen& pause() {
        app().states.pushState(menus::createPauseMenuScreen(app()));
        auto* screen = dynamic_cast<PauseMenuScreen*>(app().states.top());
        // A fatal ASSERT needs a function that returns void, so this one can only record the
        // failure.
        EXPECT_NE(screen, nullptr);
        screen->update();  // phase 0 to 1
        return *screen;
    }
    // The item chosen, as a touch does, and updates until the screen acts.
    void choose(PauseMenuScreen& screen, int32_t item) {
        // The state on top is remembered before the command, and the loop ends as soon as another
        // takes its place, be it a question box or the race below. If nothing happens within 14
        // updates it returns quietly and the caller's own checks fail.
        const core::GameState* top = app().states.top();
        screen.onCommand(item, 0);
        for (int u = 0; u < 14 && app().states.top() == top; ++u) {
            screen.update();
        }
    }
    // Answers the question box on top with its left (yes) or right button.
    void answer(int32_t button) {
        // Stands in for the press of a button: the result goes where the box was told to put it,
        // then the box is popped. The menu below finds the answer in its next updates, so callers
        // run those themselves.
        auto* box = dynamic_cast<core::MessageBoxState*>(app().states.top());
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->resultPtr, nullptr);
        *box->resultPtr = button;
        app().states.popState();
    }
    // Asks the screen for the text instead of looking the id up directly, because the camera item
    // shows the name of the current view in place of its own text.
    std::string text(PauseMenuScreen& screen, int32_t item) { return screen.getItemText(screen.entries[item].textId); }

    core::GameState* raceState = nullptr;
};

TEST_F(OverRaceTest, ThePauseMenusItemsInARaceAReplayAndATwoPlayerRace) {
    // A replay changes the text of the first row from 305 to 308 and greys the settings; a
    // two-player race keeps 305 but greys the restart. Quit stays open in all three.
    const struct {
        bool replay, twoPlayer;
        int32_t restartText;
        bool restartGreyed, settingsGreyed;
    } cases[] = {
        {false, false, 305, false, false},
        {true, false, 308, false, true},
        {false, true, 305, true, false},
    };
    for (const auto& c : cases) {
        // Both flags are set before the screen is created and has its first update, so neither
        // step sees the values of the case before.
        app().raceSetup.replayPlayback = c.replay;
        app().raceSetup.twoPlayerRace = c.twoPlayer;
        PauseMenuScreen& screen = pause();
        EXPECT_TRUE(screen.isKind(core::kKindPauseMenu));
        EXPECT_TRUE(app().menuOverRace) << "no tab bar over the race";
        ASSERT_EQ(screen.itemCount, 7);
        EXPECT_EQ(screen.titleTextId, 303);
        EXPECT_EQ(screen.entries[kRestartItem].textId, c.restartText);
        EXPECT_EQ(screen.isItemDisabled(kRestartItem), c.restartGreyed);
        EXPECT_EQ(screen.isItemDisabled(kSettingsItem), c.settingsGreyed);
        EXPECT_FALSE(screen.isItemDisabled(kQuitItem));
        EXPECT_EQ(screen.entries[kResumeItem].textId, 304);
        // Popping the screen puts the race back on top, so the next case starts from the same
        // stack.
        app().states.popState();
        EXPECT_EQ(app().states.top(), raceState);
        EXPECT_FALSE(app().menuOverRace) << "the race resumes";
    }
}

TEST_F(OverRaceTest, TheCameraItemStepsThePlayersViewAtOnceAndNamesIt) {
    scene::GameCamera& camera = *race().camera;
    // The two views differ on purpose: the item has to name userMode 7, text 326, although the
    // camera is showing another view.
    camera.mode = scene::kViewStartOrbit;  // the race's own view before the start
    camera.userMode = 7;
    PauseMenuScreen& screen = pause();
    EXPECT_EQ(text(screen, kCameraItem), core::getText(319 + 7)) << "the player's view, not the orbit's";
    std::vector<int32_t> views;
    // Six steps go once round the five views of a live race and one further: from 7 to 8, back to
    // 4, then up to 8 again.
    for (int k = 0; k < 6; ++k) {
        screen.onCommand(kCameraItem, 0);
        EXPECT_EQ(screen.phase, menus::kPhaseRunning) << "no leave delay";
        screen.update();
        views.push_back(camera.userMode);
        EXPECT_EQ(camera.transition, 10);
    }
    EXPECT_EQ(views, (std::vector<int32_t>{8, 4, 5, 6, 7, 8}));
    EXPECT_EQ(core::getSettings().cameraView, 8) << "a live race remembers the view";
    EXPECT_EQ(text(screen, kCameraItem), core::getText(319 + 8));
    app().states.popState();

    // The same step from view 8 now wraps to 3 instead of 4, so a replay has one more view in its
    // round. The saved setting keeps the 8 of the live race.
    app().raceSetup.replayPlayback = true;
    PauseMenuScreen& replay = pause();
    replay.onCommand(kCameraItem, 0);
    replay.update();
    EXPECT_EQ(camera.userMode, 3) << "a replay also shows the trackside view";
    EXPECT_EQ(core::getSettings().cameraView, 8) << "a replay's view is not remembered";
    app().states.popState();

    // With the camera gone the item falls back to its plain text. The camera reference taken at
    // the top must not be used from here on.
    race().camera.reset();
    PauseMenuScreen& bare = pause();
    EXPECT_EQ(text(bare, kCameraItem), core::getText(309));
    bare.onCommand(kCameraItem, 0);
    bare.update();  // without a camera nothing happens
    EXPECT_EQ(app().states.top(), &bare);
    // The command leaves no choice waiting, so a later update has nothing to act on.
    EXPECT_EQ(bare.chosenId, -1);
}

TEST_F(OverRaceTest, AQuestionAnsweredNoLeavesThePauseMenuAndTheOtherStillWorks) {
    PauseMenuScreen& screen = pause();
    choose(screen, kQuitItem);
    answer(core::kMessageRight);
    EXPECT_EQ(app().states.top(), &screen);
    // Two updates give the menu time to act on the answer, as many as the "yes" below needs.
    screen.update();
    screen.update();
    EXPECT_EQ(app().states.top(), &screen) << "nothing changed";
    ASSERT_TRUE(app().raceSession);

    // The same screen is used again, so a "no" that stayed behind from the first question would
    // show up here.
    choose(screen, kRestartItem);
    answer(core::kMessageLeft);
    screen.update();
    screen.update();  // the restart clears the stack and loads the race again
    EXPECT_FALSE(app().raceSession);
    ASSERT_NE(app().states.top(), nullptr);
    // The new state's type is looked up by its run-time name, which needs no header for it. The
    // exact spelling of such a name depends on the compiler, so only a part of it is searched for.
    EXPECT_EQ(std::string(typeid(*app().states.top()).name()).find("PauseMenu"), std::string::npos);
}

// Keeps what was sent after the link is deleted.
std::vector<race_testing::RecordingLink::Sent> sentBeforeDeletion;
// Quitting destroys the link together with its record of messages, so the destructor copies the
// record out first. The app holds the link through its base type and still gets here because the
// destructor is virtual.
struct WatchedLink : race_testing::RecordingLink {
    ~WatchedLink() override { sentBeforeDeletion = sent; }
};

TEST_F(OverRaceTest, QuittingATwoPlayerRaceTellsTheOthersFirst) {
    const struct {
        int32_t localPlayer;
        uint32_t peer;
    } cases[] = {{2, 0}, {0, net::kAllPeers}};  // a joining player tells the host, the host everyone
    for (const auto& c : cases) {
        // The first quit ends the session, so the second pass has to build race and stack again
        // the way SetUp does.
        if (!app().raceSession) {
            ASSERT_EQ(loadRace({.opponents = 1}), core::kRaceLoadOk);
            app().states.clearStates();
            app().states.pushState(race::createRaceState(app(), 1));
        }
        // Emptied so that a link not destroyed in this pass fails the size check instead of
        // showing the message of the pass before.
        sentBeforeDeletion.clear();
        app().link.reset(new WatchedLink());
        // Set after the race was loaded: the session itself is an ordinary one, and the flag, the
        // link and the player number make the quit act as in a two-player race.
        app().raceSetup.twoPlayerRace = true;
        app().linkRace.localPlayer = c.localPlayer;
        PauseMenuScreen& screen = pause();
        choose(screen, kQuitItem);
        answer(core::kMessageLeft);
        screen.update();
        screen.update();
        EXPECT_FALSE(app().link) << "the link goes with the message";
        EXPECT_FALSE(app().raceSetup.twoPlayerRace);
        EXPECT_FALSE(app().raceSession) << "back to the menus";
        ASSERT_EQ(sentBeforeDeletion.size(), 1u);
        // One message of two bytes, 11 and the number of the player who leaves: 11, 2 goes to peer
        // 0, and 11, 0 goes to all peers.
        EXPECT_EQ(sentBeforeDeletion[0].bytes, (std::vector<uint8_t>{11, static_cast<uint8_t>(c.localPlayer)}));
        EXPECT_EQ(sentBeforeDeletion[0].peer, c.peer);
    }
}

TEST_F(OverRaceTest, ResumePopsThePauseMenuAndStartsTheTracksMusic) {
    PauseMenuScreen& screen = pause();
    // Resuming asks no question, so there is no answer to give: the screen pops itself within the
    // updates that choose runs.
    choose(screen, kResumeItem);
    EXPECT_EQ(app().states.top(), raceState);
    EXPECT_EQ(app().audio.musicTrack, menus::trackMusic(app().raceSetup.raceTrack));
}

TEST_F(OverRaceTest, TheDialsRegionsLieAboutTheScreensCentre) {
    app().states.pushState(menus::createRaceStartState(app()));
    auto* dial = dynamic_cast<RaceStartState*>(app().states.top());
    ASSERT_NE(dial, nullptr);
    EXPECT_TRUE(app().assistOverlayShown);
    // Measured from the display's own size, so the table holds for other resolutions too.
    const int32_t cx = core::display().gameWidth / 2;
    const int32_t cy = core::display().gameHeight / 2;
    const struct {
        // The edges are inclusive, so neighbours meet without sharing a pixel: region 1 ends at cy
        // - 41 just above region 0, which starts at cy - 40, and region 4 ends at cx - 1 where
        // region 3 starts at cx.
        int32_t x1, y1, x2, y2;
    } expected[] = {
        {cx - 30, cy - 40, cx + 29, cy + 29},  {cx - 30, cy - 110, cx + 29, cy - 41},
        {cx + 40, cy - 55, cx + 119, cy + 19}, {cx, cy + 40, cx + 99, cy + 104},
        {cx - 100, cy + 40, cx - 1, cy + 104}, {cx - 120, cy - 70, cx - 41, cy + 14},
    };
    // The region number is also the id of its touch zone and the row in expected, so the table
    // needs a row for every region.
    for (int32_t region = 0; region < menus::kOverlayRegions; ++region) {
        const core::TouchZone* zone = dial->findZone(region);
        ASSERT_NE(zone, nullptr);
        const auto& e = expected[region];
        // The extra parentheses keep the commas inside the braces from being read as further
        // arguments of the macro.
        EXPECT_EQ((std::array{zone->x1, zone->y1, zone->x2, zone->y2}), (std::array{e.x1, e.y1, e.x2, e.y2}))
            << "region " << region;
    }
    // The focus counts from 0 and the presets from 1, so preset 4 has focus 3.
    EXPECT_EQ(dial->focus, core::getSettings().assistPreset - 1);
    // The opening slides module 6 of the HUD bank: the dial's own picture.
    const content::SpriteBank* hud = content::loadedBank(app().spriteSet, 3);
    ASSERT_NE(hud, nullptr);
    int32_t rect[4];
    // The frame's rectangle comes back as left, top, right and bottom, hence the differences
    // below. The slide and the resting dial must have the same size.
    content::getBankFrameRect(*hud, rect, 8, 0, 0);
    ASSERT_GT(hud->moduleCount, 6);
    EXPECT_EQ(hud->moduleWidth[6], rect[2] - rect[0]);
    EXPECT_EQ(hud->moduleHeight[6], rect[3] - rect[1]);
    app().states.popState();
    EXPECT_FALSE(app().assistOverlayShown);
}

TEST_F(OverRaceTest, TheDialOpensTakesPresetsAndClosesFromItsCentre) {
    core::GameSettings& settings = core::getSettings();
    settings.assistPreset = 4;
    app().states.pushState(menus::createRaceStartState(app()));
    auto* dial = dynamic_cast<RaceStartState*>(app().states.top());
    ASSERT_NE(dial, nullptr);
    std::vector<int32_t> counters;
    // Five updates count the opening down from 4 to 0. The touch before each of them must leave no
    // event behind, which the count of 0 confirms after the loop.
    for (int u = 0; u < 5; ++u) {
        dial->zoneReleased(2);  // touches while it opens are not taken
        dial->update();
        counters.push_back(dial->animCounter);
    }
    EXPECT_EQ(counters, (std::vector<int32_t>{4, 3, 2, 1, 0}));
    EXPECT_EQ(dial->overlayPhase, menus::kOverlayOpen);
    EXPECT_EQ(app().events.count(), 0);

    // Once the dial is open a touch posts one event. The test does not deliver it but hands the
    // command to the dial itself.
    dial->zoneReleased(3);
    ASSERT_EQ(app().events.count(), 1);
    dial->onCommand(3, 0);
    dial->update();
    EXPECT_EQ(settings.assistPreset, 3);
    EXPECT_EQ(app().states.top(), dial) << "a preset keeps the dial open";
    // Set by hand after preset 3 was chosen, so that finding it cleared at the end shows that
    // closing applies the preset.
    settings.assistFlags[1] = 1;

    // Region 0 is the centre. The dial stays on top for four more updates, and the fifth one gives
    // the race back.
    dial->onCommand(0, 0);
    for (int u = 0; u < 4; ++u) {
        dial->update();
        ASSERT_EQ(app().states.top(), dial) << "closing, update " << u;
    }
    dial->update();
    EXPECT_EQ(app().states.top(), raceState);
    EXPECT_EQ(settings.assistFlags[1], 0) << "preset 3 is applied: every help off";
    EXPECT_EQ(settings.assistPercent, 100);
    EXPECT_EQ(app().audio.musicTrack, menus::trackMusic(app().raceSetup.raceTrack));
    EXPECT_FALSE(app().assistOverlayShown);
}

TEST_F(OverRaceTest, TheEndOfTheNotesClosesTheOpenDialAtOnce) {
    app().states.pushState(menus::createRaceStartState(app()));
    auto* dial = dynamic_cast<RaceStartState*>(app().states.top());
    ASSERT_NE(dial, nullptr);
    // Raised before the dial has opened: the five opening updates still end in the open phase, and
    // only the sixth acts on it.
    app().hints.hintFinalDone = true;
    for (int u = 0; u < 5; ++u) {
        dial->update();
    }
    ASSERT_EQ(dial->overlayPhase, menus::kOverlayOpen);
    dial->update();  // takes the dismissal
    EXPECT_FALSE(app().hints.hintFinalDone);
    EXPECT_EQ(dial->overlayPhase, menus::kOverlayClosing);
    // A single update is enough here, where closing from the centre takes five.
    dial->update();
    EXPECT_EQ(app().states.top(), raceState);
}

TEST_F(OverRaceTest, ADialThatCannotBeEnteredLeavesTheRaceAsItWas) {
    core::GameState* dial = menus::createRaceStartState(app());
    ASSERT_NE(dial, nullptr);
    // Creating the dial already marks it as shown, before it is on the stack, so a push that fails
    // has to take the mark back.
    EXPECT_TRUE(app().assistOverlayShown);
    const base::AllocHooks saved = base::allocHooks();
    // Every allocation through the hooks now fails. The hooks are shared, so the old ones are put
    // back straight after the push and before any check.
    base::allocHooks().allocate = [](size_t) -> void* { return nullptr; };  // no rows
    const bool pushed = menus::pushScreen(app(), dial, "the dial");
    base::allocHooks() = saved;
    EXPECT_FALSE(pushed);
    EXPECT_EQ(app().states.top(), raceState);
    EXPECT_EQ(app().states.size(), 1);
    EXPECT_FALSE(app().assistOverlayShown);
}

// A race paused and resumed, restarted and quit, as a player does it: the
// camera item twice, the options and back (declining the tutorial question
// that the first menu screen asks), resume; restart "yes" loads the race
// again; quit "yes" leads back to the main menu.
TEST(PauseEndToEndTest, PauseResumeRestartAndQuit) {
    // Taps on items name the tick and the text id, so 309 is the camera item, 304 resume and 305
    // restart; 32 and 33 answer "yes" and "no". An item acts 14 ticks after its tap, for instance
    // 1120 to 1134 for resume, so the next tap has to leave room for that.
    const std::string script =
        " --ticks 1700 --tap-item 545:23 --race 1,0,1,1,0 --tap 700:200,30"
        " --tap 1000:10,10 --tap-item 1010:309 --tap-item 1020:309 --tap-item 1030:306 --tap-item 1065:33"
        " --tap-item 1085:258 --tap-item 1120:304"
        " --tap 1170:10,10 --tap-item 1180:305 --tap-item 1215:32 --tap 1330:200,30"
        " --tap 1420:10,10 --tap-item 1430:307 --tap-item 1465:32";
    const testing_support::RunnerResult run =
        testing_support::runAutoplay(OSTRAVEL_AUTOPLAY, "--dir " + testing_support::demoDataPath() + script);
    ASSERT_TRUE(testing_support::ranCleanly(run)) << run.output;
    const std::string states = testing_support::stateLines(run.output);
    const std::vector<std::string> expected = {
        "tick 1001: PauseMenuScreen", "tick 1044: OptionsScreen",   "tick 1099: PauseMenuScreen",
        "tick 1134: RaceState",       "tick 1171: PauseMenuScreen", "tick 1229: LoadingState",
        "tick 1332: RaceState",       "tick 1421: PauseMenuScreen", "tick 1479: BootLoadingState",
        "tick 1494: MainMenuScreen",
    };
    size_t at = 0;
    for (const std::string& line : expected) {
        // Each search starts where the last match was found, so the lines must come in this order,
        // while other states may appear between them.
        at = states.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " in\n" << states;
    }
}

}  // namespace
