/*
 * Runs the race as a state on the stack: each update turns touches, prompts and logged settings
 * into input, advances the session by one step and then acts on the buttons. Prompts come first
 * and can end the update, which holds the race still. The settings word and the automatic throttle
 * must be in place before updateRaceSession, and the buttons are read after it, only if this state
 * is still on top. Menus and messages are pushed over the race, and resume tells the other players
 * of a network race and lays the buttons out afresh.
 */
#include "race/race_state.h"

#include <algorithm>

#include "base/debug_log.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/input.h"
#include "core/message_box.h"
#include "core/settings.h"
#include "core/sprite_needs.h"
#include "core/tutorial_hints.h"
#include "core/ui_helpers.h"
#include "menus/career.h"
#include "menus/career_tables.h"
#include "menus/career_texts.h"
#include "menus/options_screens.h"
#include "menus/pause_menu.h"
#include "menus/assist_overlay.h"
#include "menus/screen_flow.h"
#include "net/net_link.h"
#include "platform/platform.h"
#include "race/race_audio.h"
#include "race/race_camera.h"
#include "race/race_session.h"
#include "race/race_sync.h"
#include "race/race_tick.h"
#include "race/race_update.h"
#include "race/replay_recorder.h"
#include "scene/engine3d.h"
#include "scene/view_transform.h"
#include "sim/car.h"

namespace race {
namespace {

constexpr int32_t kThrottleBelowSpeed = 94;
constexpr int32_t kThrottleBelowLockTicks = 13;
// At 15 ticks a second, 10 ticks are 666 ms.
constexpr int32_t kTapGraceTicks = 10;
// These update numbers are matched exactly against updateCount, which also rises while a hint
// holds the race; the drawing code sets it to 4 after the tutorial, so the next update is 5.
constexpr int32_t kTutorialUpdate = 2;
constexpr int32_t kFirstRaceHint = 11;
constexpr int32_t kLastRaceHint = 12;
constexpr int32_t kMissionMessageUpdate = 3;
constexpr int32_t kChampionshipMessageUpdate = 5;
constexpr int32_t kCentreSize = 50;
constexpr int32_t kButtonReach = 20;  // each top button's zone reaches this far below its frame

struct ItemRow {
    int32_t flags;
    int32_t frames;  // low byte the normal frame, the next the highlighted one
};
// The drawing code compares the whole flags value with 2, so another bit added to a row would make
// its item visible.
constexpr int32_t kNotDrawn = 2;
// The row index is both item and touch region. The shift binds tighter than the or, so 34 | 35 <<
// 8 is 8994, from which the drawing takes 34 as the low byte and 35 as the next. Row 4, the
// centre, is not drawn but still has a working zone.
constexpr std::array<ItemRow, kRaceItemCount> kItems = {{{kNotDrawn, 0},
                                                         {kNotDrawn, 0 | 1 << 8},
                                                         {kNotDrawn, 4 | 5 << 8},
                                                         {0, 34 | 35 << 8},
                                                         {kNotDrawn, 0},
                                                         {kNotDrawn, 28 | 29 << 8},
                                                         {kNotDrawn, 30 | 31 << 8},
                                                         {0, 36 | 37 << 8},
                                                         {0, 38 | 39 << 8},
                                                         {kNotDrawn, 0 | 1 << 8}}};

// The session stays owned by the application. The helpers that update calls dereference this
// without a test, because update returns early when it is null.
RaceSession* sessionOf(core::GameApp& app) {
    return app.raceSession.get();
}

// Null without a career as well as without a selected event, so a result that is not null also
// proves that app.career exists.
const menus::CareerEvent* selectedEvent(const core::GameApp& app) {
    return app.career ? app.career->event(app.career->selectedEvent) : nullptr;
}

void dropTouchPoints() {
    core::stylus().touchCount = 0;
}

// The other players learn that this one pauses: the host tells every
// player, a joining player the host.
void tellPause(core::GameApp& app, RaceSession& session) {
    if (!isNetworkRace(app) || !app.link) {
        return;
    }
    if (isJoiningPlayer(app)) {
        requestPause(session, true);
    } else {
        broadcastPause(session, true);
    }
    // Reached only when one of the two messages was sent, so a single-player race leaves the stamp
    // alone.
    app.linkRace.lastMessageTick = platform::tickCount();
}

}  // namespace

RaceState::RaceState(core::GameApp& owner) : MenuState(owner) {
    focus = -1;
    pending = -1;
    menuFlags = kVerticalList;
    // Makes the first update that reaches its end lay out the buttons once more, after the layout
    // done in enter.
    app.raceButtonsDirty = true;
    core::needSprites(app, {4}, false);
    core::loadSprites(app);
}

RaceState::~RaceState() {
    core::GameSettings& settings = core::getSettings();
    settings.reservedByte = std::min<uint8_t>(settings.reservedByte, 8);  // the race option, at most 8
}

int32_t RaceState::enter() {
    updateCount = 0;
    enterTime.fill(platform::tickCount());
    raceActive = true;
    core::needSprites(app, {3, 17}, false);
    core::needSprites(app, {6, 10, 43}, true);
    core::needBanks(app, {3, 13, 17, 22, 25, 42}, true);
    core::loadSprites(app);
    core::loadBanks(app);
    // Zones and entries are made with the same count because the loop below and the drawing use
    // one index for both; -1 reports that either could not be made.
    if (!reserveTouchZones(kRaceItemCount) || !makeEntries(kRaceItemCount)) {
        return -1;
    }
    for (int32_t i = 0; i < kRaceItemCount; ++i) {
        entries[i] = {i, 0, kItems[static_cast<size_t>(i)].flags, 0x20000, kItems[static_cast<size_t>(i)].frames};
        addTouchZone(i);
    }
    // Needs the zones added above, since it places them; in a network race it also announces that
    // this player is not pausing.
    resume();
    layoutRaceButtons();
    focus = -1;
    focusNext();
    if (RaceSession* session = sessionOf(app)) {
        session->controlsActive = true;
    }
    return 0;
}

// The top buttons stand side by side, each starting where the widths before it end: frames 40, 50
// and 60 wide would start at 0, 40 and 90.
void RaceState::layoutRaceButtons() {
    const content::SpriteBank* bank = content::loadedBank(app.spriteSet, kHudBank);
    int32_t w34 = 0, h34 = 0, w36 = 0, h36 = 0, w38 = 0, h38 = 0;
    core::bankFrameSize(bank, 34, w34, h34);
    core::bankFrameSize(bank, 36, w36, h36);
    core::bankFrameSize(bank, 38, w38, h38);
    const core::Display& d = core::display();
    setZoneRect(kButtonPause, 0, 0, w34, h34 + kButtonReach);
    setZoneRect(kButtonCamera, w34, 0, w36, h36 + kButtonReach);
    setZoneRect(kButtonSettings, w34 + w36, 0, w38, h38 + kButtonReach);
    // On a 400 by 240 screen this square starts at 175, 95.
    setZoneRect(kButtonCentre, d.gameWidth / 2 - kCentreSize / 2, d.gameHeight / 2 - kCentreSize / 2, kCentreSize,
                kCentreSize);
    // Regions with no button in this state are parked at -1.
    for (const int32_t region : {0, 1, 9, 2, 5, 6}) {
        setZoneRect(region, -1, -1, -1, -1);
    }
    // Presses, the pending tap and held keys are all dropped, so a touch made for the former
    // layout or for a screen just closed does not work a button here.
    for (core::TouchZone& zone : touchZones()) {
        zone.pressed = false;
    }
    app.tap.tapCountdown = 0;
    dropTouchPoints();
    core::clearKeys(app.keyState);
}

void RaceState::update() {
    RaceSession* session = sessionOf(app);
    if (session == nullptr) {
        return;
    }
    // Counted before the prompts, so an update that ends early still counts.
    ++updateCount;
    session->controlsActive = raceActive;
    if (!runPrompts()) {
        return;
    }
    const int32_t phase = session->view.phase;
    // Once the race is over the zones are hidden on every update, in a replay too.
    if (phase != kPhaseRacing) {
        for (core::TouchZone& zone : touchZones()) {
            hideZone(zone.id);
        }
        // A tap held across the finish does not pass the finish views.
        if ((phase == kPhaseFinished || phase == kPhaseResultsOverlay) && session->phaseTicks < kTapGraceTicks) {
            app.tap.tapX = app.tap.tapY = -1;
            dropTouchPoints();
        }
    } else if (app.raceSetup.replayPlayback) {
        runReplayButtons();
    }
    // Comes before the throttle and the race step, so both work with the settings a replay has
    // just restored.
    runSettingsLog();
    pressThrottle();
    // Taken before the step, so that the comparison after it can tell whether the race is still
    // the top state.
    const uint64_t token = app.states.topToken();
    updateRaceSession(*session);
    // The race may have left itself (the results open over it; a two-player
    // race may end): only a state still on top takes its buttons.
    if (app.states.topToken() != token || sessionOf(app) != session) {
        return;
    }
    smoothRaceView();
    takeTouchButtons();
    // Done after the buttons are taken, because the layout clears every pressed flag and would
    // lose this update's presses.
    if (app.raceButtonsDirty) {
        layoutRaceButtons();
        app.raceButtonsDirty = false;
    }
}

// A false result skips the rest of the update, so the race does not advance and no settings word
// is logged. The request for the overlay is cleared before the push, so it opens once. Replays and
// finished races pass the remaining prompts by.
bool RaceState::runPrompts() {
    RaceSession& session = *sessionOf(app);
    if (app.hints.hintFinalStarted) {
        app.hints.hintFinalStarted = false;
        stopRaceAudio(session);
        pushOverRace(menus::createRaceStartState(app), "the assistance overlay");
        return false;
    }
    if (app.raceSetup.replayPlayback || session.view.phase != kPhaseRacing) {
        return true;
    }
    if (app.hints.hintPhase != core::kHintNone) {
        return false;  // the race waits while a hint is shown
    }
    core::GameSettings& settings = core::getSettings();
    if (updateCount == kTutorialUpdate && settings.promptFlags[core::kTutorialSeen] == 0 &&
        !app.raceSetup.twoPlayerRace) {
        // Marked as seen before the hints start, so they are not offered again in a later race.
        settings.promptFlags[core::kTutorialSeen] = 1;
        core::startTutorialHints(app, kFirstRaceHint, kLastRaceHint);
    }
    if (app.raceSetup.raceMode == kCareerMission) {
        runMissionMessages();
    }
    return true;
}

// A championship event shows its extra text at update 3 and its objective at update 5, both
// titled. Another event shows only the objective, at update 3, without a title. With no extra
// text, update 3 of a championship stays silent.
void RaceState::runMissionMessages() {
    const menus::CareerEvent* e = selectedEvent(app);
    if (e == nullptr || (updateCount != kMissionMessageUpdate && updateCount != kChampionshipMessageUpdate)) {
        return;
    }
    const bool championship = (e->flags & menus::kEventChampionship) != 0;
    const char* text = nullptr;
    int32_t style = core::kMessageTapAnywhere;
    if (updateCount == kMissionMessageUpdate && championship) {
        text = missionTextId(app);
        style = core::kMessageTitled;
    } else if (updateCount == kMissionMessageUpdate || championship) {
        text = menus::formatEventObjective(*app.career, app.career->selectedEvent);
        style = championship ? core::kMessageTitled : core::kMessageTapAnywhere;
    }
    if (text == nullptr) {
        return;
    }
    auto* box = new core::MessageBoxState(app);
    // Without a box the setup is skipped, and the null goes on to pushOverRace.
    if (box != nullptr) {
        box->openMessageBox(style, text, nullptr);
        if (style == core::kMessageTitled) {
            box->titleSlot = missionSlotOfRecord(app);
        }
    }
    pushOverRace(box, "a mission message");
}

void RaceState::runReplayButtons() {
    for (core::TouchZone& zone : touchZones()) {
        if (zone.id == kButtonPause || zone.id == kButtonCamera) {
            showZone(zone.id);
        } else {
            hideZone(zone.id);
        }
    }
    const core::TouchZone* camera = findZone(kButtonCamera);
    // The replay camera bit goes into the down word while the zone is pressed and into the up word
    // otherwise, a missing zone counting as up. Or-ing leaves the other buttons' bits as they are.
    core::ButtonState& buttons = app.keyState.buttons;
    (camera != nullptr && camera->pressed ? buttons.downEvents : buttons.upEvents) |= kReplayCameraBit;
}

void RaceState::runSettingsLog() {
    ReplayRecorder& recorder = app.replayRecorder;
    // Recording writes one word for each update that gets this far, and playback reads one at the
    // same point, only while racing. Moving either call would change its order against the race
    // step.
    if (app.raceSetup.replayRecording) {
        recordSettingsWord(recorder);
    } else if (app.raceSetup.replayPlayback && sessionOf(app)->view.phase == kPhaseRacing) {
        core::unpackSettingsWord(core::getSettings(), nextReplayValue(recorder));
    }
}

// kept: the throttle is pressed while the car is slow or while full lock
// has lasted under 13 ticks, so in practice nearly always.
void RaceState::pressThrottle() {
    const sim::Car* car = playerCar(*sessionOf(app));
    // At speed 93 the lock does not matter; at 94 or more the throttle is pressed with 12 ticks of
    // full lock but not with 13. There may be no car yet, hence the null test.
    if (raceActive && core::getSettings().autoThrottle != 0 && car != nullptr &&
        (car->modelSpeed < kThrottleBelowSpeed || car->fullLockTicks < kThrottleBelowLockTicks)) {
        core::pressAccelerateKeys(app.keyState);
    }
}

// A button that opens a screen returns at once, so one update opens at most one. The camera button
// only leaves a request in cameraState, and the loop goes on.
void RaceState::takeTouchButtons() {
    RaceSession& session = *sessionOf(app);
    for (core::TouchZone& zone : touchZones()) {
        if (!zone.pressed) {
            continue;
        }
        switch (zone.id) {
            case kButtonPause:
                zone.pressed = false;
                tellPause(app, session);
                stopRaceAudio(session);
                pushOverRace(menus::createPauseMenuScreen(app), "the pause menu");
                return;
            case kButtonCamera:
                session.cameraState = 1;
                break;
            case kButtonSettings:
                stopRaceAudio(session);
                // Set only for the settings screen; resume clears it when the race comes back.
                app.menuOverRace = true;
                tellPause(app, session);
                pushOverRace(menus::createSettingsScreen(app), "the settings");
                return;
            case kButtonCentre:
                // With preset 0 a touch in the centre does nothing.
                if (core::getSettings().assistPreset != 0) {
                    zone.pressed = false;
                    tellPause(app, session);
                    stopRaceAudio(session);
                    pushOverRace(menus::createRaceStartState(app), "the assistance overlay");
                    return;
                }
                break;
            default:
                break;
        }
    }
}

void RaceState::pushOverRace(core::GameState* screen, const char* what) {
    // bounded: a screen that cannot be made leaves the race on top as it
    // was, rather than the fallback state alone on the stack.
    menus::pushScreen(app, screen, what);
}

// A joining player reports to the host each time, while the host broadcasts only when nobody else
// holds the race. The layout then discards the touches that worked the closed screen.
void RaceState::resume() {
    RaceSession* session = sessionOf(app);
    if (session != nullptr && isNetworkRace(app) && app.link) {
        if (isJoiningPlayer(app)) {
            requestPause(*session, false);
        } else {
            if (!app.linkRace.racePaused) {  // no other player still pauses
                broadcastPause(*session, false);
            }
        }
    }
    layoutRaceButtons();
    app.menuOverRace = false;
}

// This also forgets held touches and keys, so a button held across a change of layout must be
// pressed again.
void RaceState::relayout() {
    layoutRaceButtons();
}

core::GameState* createRaceState(core::GameApp& app, int32_t) {
    return new RaceState(app);
}

int32_t missionSlotOfRecord(const core::GameApp& app) {
    const menus::CareerEvent* e = selectedEvent(app);
    return e != nullptr ? menus::championshipOfText(e->seriesText) : -1;
}

// Returns the text itself, not an id. Null covers both no selected event and an event marked
// kNoText16, and runMissionMessages then shows no box.
const char* missionTextId(const core::GameApp& app) {
    const menus::CareerEvent* e = selectedEvent(app);
    if (e == nullptr || e->extraText == menus::kNoText16) {
        return nullptr;
    }
    return core::getText(e->extraText);
}

}  // namespace race
