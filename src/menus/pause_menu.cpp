/*
 * Runs the pause menu as a small phase machine. onCommand stores the choice and, except for the
 * camera item, starts the leaving phase; when the delay is over, updateLeaving opens a screen,
 * asks a question or resumes the race. The answers come back through restartAnswer and quitAnswer,
 * which update reads only in the running phase before leaving the race. Both leaving the race and
 * resuming it delete the screen, so nothing of it may be used after those calls.
 */
#include "menus/pause_menu.h"

#include <array>

#include "audio/music_player.h"
#include "core/game_app.h"
#include "core/input.h"
#include "core/race_load.h"
#include "menus/career_tables.h"
#include "menus/help_pages.h"
#include "menus/menu_screen.h"
#include "menus/options_screens.h"
#include "menus/screen_flow.h"
#include "race/race_camera.h"
#include "race/race_session.h"
#include "race/race_sync.h"

namespace menus {
namespace {

constexpr TextId kPauseTitle = 303;
constexpr TextId kRestartRace = 305;
constexpr TextId kOptions = 306;
constexpr TextId kQuitRace = 307;
constexpr TextId kRestartReplay = 308;
constexpr TextId kCameraView = 309;
constexpr TextId kSettings = 310;
constexpr TextId kHelp = 140;
constexpr TextId kFirstViewName = 319;  // + the view: 322 to 327 name views 3 to 8
constexpr TextId kQuitQuestion = 424;
constexpr TextId kRestartQuestion = 425;
constexpr TextId kRestartReplayQuestion = 426;
constexpr TextId kHelpTitle = 495;
constexpr TextId kHelpPages = 575;
constexpr int32_t kHelpPageCount = 3;
constexpr int32_t kRestartItem = 0;
constexpr int32_t kSettingsItem = 2;
constexpr int32_t kCameraBlendTicks = 10;

}  // namespace

// The order matters: kRestartItem (0) and kSettingsItem (2) are positions in this list, so moving
// an entry without changing them would rename or grey the wrong item.
PauseMenuScreen::PauseMenuScreen(core::GameApp& app) : MenuScreen(app) {
    itemList = {
        menuItem(kRestartRace, 0, 39, 39), menuItem(kOptions, 0, 40, 40), menuItem(kSettings, 0, 40, 40),
        menuItem(kCameraView, 0, 40, 40),  menuItem(kHelp, 0, 40, 40),    menuItem(kQuitRace, 0, 41, 41),
        menuItem(kTextResume, 0, 9, 10),
    };
}

void PauseMenuScreen::defineItems() {
    // The label depends on the kind of race, so it is chosen when the items are defined and not in
    // the constructor.
    itemList[kRestartItem].textId = app.raceSetup.replayPlayback ? kRestartReplay : kRestartRace;
    defineTables({}, itemList);
    titleTextId = kPauseTitle;
    headerRegions = 1;  // the title leaves room for the resume corner
    // Read by the options hub to pick its short list, and by getItemText below to name the view.
    app.menuOverRace = true;
    core::stylus().touchCount = 0;  // the touch that paused is no tap
    // An answer left over from an earlier question would otherwise make update leave the race
    // without asking.
    quitAnswer = 0;
    restartAnswer = 0;
}

int32_t PauseMenuScreen::enter() {
    // A negative result from the base goes straight back to the caller, and no item is greyed.
    const int32_t result = MenuScreen::enter();
    if (result < 0) {
        return result;
    }
    if (app.raceSetup.replayPlayback) {
        disableItem(kSettingsItem);
    }
    if (race::isNetworkRace(app)) {
        disableItem(kRestartItem);  // the other players cannot be restarted with us
    }
    return 0;
}

void PauseMenuScreen::onCommand(int32_t region, int32_t flags) {
    const std::optional<TextId> id = commandId(region, flags);
    if (!id) {
        return;
    }
    chosenId = *id;
    leaveDelay = kLeaveDelay;
    if (chosenId != kCameraView) {
        phase = kPhaseLeaving;  // the camera acts in the next update, without the blink
    }
}

// Replaces the base update instead of extending it. The first call only moves on to the running
// phase. After that the quit answer is checked before the restart answer, so quitting wins if both
// are set.
void PauseMenuScreen::update() {
    if (phase == kPhaseFirst) {
        phase = kPhaseRunning;
        return;
    }
    if (phase == kPhaseLeaving) {
        updateLeaving();
        return;
    }
    menuUpdateStep();
    core::GameApp& owner = app;
    if (quitAnswer == core::kMessageLeft) {
        if (race::isNetworkRace(owner)) {
            // Has to go out before leaveRace, while the race is still there.
            race::sendLeaveMessage(owner);
        }
        core::leaveRace(owner, false, false);  // deletes this screen
        return;
    }
    if (restartAnswer == core::kMessageLeft) {
        const bool replay = owner.raceSetup.replayPlayback;
        core::leaveRace(owner, true, replay);  // deletes this screen
        return;
    }
    if (chosenId == kCameraView) {
        stepCameraView();
        playMenuEffect(owner, kEffectClick);
        // Cleared so that one tap gives one step; a choice left here would step the view on every
        // update.
        chosenId = -1;
        focus = -1;
    }
}

void PauseMenuScreen::stepCameraView() {
    race::RaceSession* session = app.raceSession.get();
    if (session == nullptr || !session->camera) {
        return;
    }
    scene::GameCamera& camera = *session->camera;
    // The player's own view steps: the current one may be a view the race
    // chose (the start orbit, the crash path), which is no player's view.
    const int32_t next = scene::stepPlayerView(camera.userMode, 1, race::cameraContextOf(*session));
    race::setRaceCameraMode(*session, next);
    // Written after the mode change, so the blend lasts 10 ticks whatever that call left in the
    // field.
    camera.transition = kCameraBlendTicks;
}

void PauseMenuScreen::updateLeaving() {
    if (!leaveDelayOver()) {
        return;
    }
    // Copied because several cases call cancelChoice before they finish.
    const TextId id = chosenId;
    // Resuming plays its own back sound in resumeRace; a click here would double it.
    if (id != kTextResume) {
        playMenuEffect(app, kEffectClick);
    }
    switch (id) {
        case kRestartRace:
        case kRestartReplay:
            // The choice is cancelled before the question opens, to bring the screen back to the
            // running phase. In the leaving phase update returns early and would never look at the
            // answer.
            cancelChoice();
            openQuestion(app.raceSetup.replayPlayback ? kRestartReplayQuestion : kRestartQuestion, &restartAnswer);
            break;
        case kQuitRace:
            cancelChoice();
            openQuestion(kQuitQuestion, &quitAnswer);
            break;
        case kOptions:
            openOver(createOptionsScreen(app), "the options");
            break;
        case kSettings:
            openOver(createSettingsScreen(app), "the settings");
            break;
        case kHelp:
            openOver(createHelpPages(app, kHelpTitle, kHelpPages, kHelpPageCount), "the help pages");
            break;
        case kTextResume:
            resumeRace();  // deletes this screen
            break;
        default:
            cancelChoice();
            break;
    }
}

// Plays no click, since updateLeaving has already done so for every choice but resume. If the push
// fails, the choice is cancelled and the menu can be used again.
void PauseMenuScreen::openOver(core::GameState* screen, const char* what) {
    if (!pushScreen(app, screen, what)) {
        cancelChoice();
    }
}

// The pop comes last because it deletes this screen; the sound and the track's music are started
// first.
void PauseMenuScreen::resumeRace() {
    core::GameApp& owner = app;
    playMenuEffect(owner, kEffectBack);
    // bounded: a race track without a row in the track table has no music.
    const int32_t music = trackMusic(owner.raceSetup.raceTrack);
    if (music >= 0) {
        audio::playMusic(owner.audio, music);
    }
    owner.states.popState();
}

// Falls back to the item's plain label when there is no race, session or camera. Otherwise it
// follows userMode, the field stepCameraView steps from: view 4 gives text 319 + 4 = 323.
const char* PauseMenuScreen::getItemText(TextId id) {
    if (id != kCameraView || !app.menuOverRace) {
        return MenuScreen::getItemText(id);
    }
    const race::RaceSession* session = app.raceSession.get();
    if (session == nullptr || !session->camera) {
        return MenuScreen::getItemText(id);
    }
    return MenuScreen::getItemText(kFirstViewName + session->camera->userMode);
}

core::GameState* createPauseMenuScreen(core::GameApp& app) {
    return new PauseMenuScreen(app);
}

}  // namespace menus
