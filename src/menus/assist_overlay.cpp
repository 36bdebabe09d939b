/*
 * Lays a dial of six touch regions over the race and takes it through three phases: opening, open
 * and closing. enter() builds the regions and starts the opening; update() moves animCounter and
 * the phase on, and draw() derives the dial's place and fade from the same two values. A released
 * region queues its number as an event, and onCommand() reads 0 as close and 1 to 5 as a preset.
 * The choice is only stored in the settings until finish() applies it and pops the state, which
 * ends this object's life.
 */
#include "menus/assist_overlay.h"

#include "audio/music_player.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/settings.h"
#include "core/tutorial_hints.h"
#include "menus/career_tables.h"
#include "race/race_draw.h"
#include "race/race_session.h"
#include "race/race_update.h"

namespace menus {
namespace {

constexpr int32_t kHudBank = 3;
constexpr int32_t kDialFrame = 8;   // the dial under everything
constexpr int32_t kRimFrame = 9;    // over the preset's mark; 9 + preset marks the preset
constexpr int32_t kDialModule = 6;  // the dial's picture, which the opening and closing slide
constexpr int32_t kItemParam = 0x20000;
constexpr uint32_t kLevelShift = 13;  // the fade level, in steps of 8 of 255

}  // namespace

// The index is the region number, and so also the command id and the preset; reordering the rows
// would change what a touch chooses. The rectangles do not overlap.
const OverlayRegion kOverlayRegionRects[kOverlayRegions] = {
    {-30, -40, 29, 29}, {-30, -110, 29, -41}, {40, -55, 119, 19},
    {0, 40, 99, 104},   {-100, 40, -1, 104},  {-120, -70, -41, 14},
};

RaceStartState::RaceStartState(core::GameApp& owner) : MenuState(owner) {
    focus = -1;
    pending = -1;
    menuFlags = kVerticalList;
    app.assistOverlayShown = true;
}

// The flag follows the object's lifetime, so it is cleared however the state comes to be
// destroyed.
RaceStartState::~RaceStartState() {
    app.assistOverlayShown = false;
}

int32_t RaceStartState::enter() {
    if (!reserveTouchZones(kOverlayRegions) || !makeEntries(kOverlayRegions)) {
        return -1;
    }
    for (int32_t region = 0; region < kOverlayRegions; ++region) {
        entries[region] = {region, 0, 0, kItemParam, 0};
        // A zone that already exists for this region is used again; one is added only where none
        // is found.
        if (findZone(region) == nullptr && addTouchZone(region) == nullptr) {
            return -1;
        }
    }
    layoutRegions();
    overlayPhase = kOverlayOpening;
    animCounter = kOverlayAnimSteps;
    focus = core::getSettings().assistPreset - 1;
    return 0;
}

void RaceStartState::layoutRegions() {
    const core::Display& d = core::display();
    const int32_t cx = d.gameWidth / 2;
    const int32_t cy = d.gameHeight / 2;
    for (int32_t region = 0; region < kOverlayRegions; ++region) {
        const OverlayRegion& r = kOverlayRegionRects[region];
        // The corners are inclusive, hence the + 1: the centre region, -30 to 29 by -40 to 29,
        // becomes 60 by 70.
        setZoneRect(region, cx + r.left, cy + r.top, r.right - r.left + 1, r.bottom - r.top + 1);
    }
    for (core::TouchZone& zone : touchZones()) {
        zone.pressed = false;
        zone.released = false;
    }
}

void RaceStartState::update() {
    // The application and the session are held in locals because finish() below deletes this
    // state; after it no member may be touched.
    core::GameApp& owner = app;
    race::RaceSession* session = owner.raceSession.get();
    if (overlayPhase == kOverlayOpening) {
        if (--animCounter <= 0) {
            animCounter = 0;
            overlayPhase = kOverlayOpen;
        }
    } else if (overlayPhase == kOverlayOpen) {
        if (owner.hints.hintFinalDone) {  // the tutorial's last note has closed
            owner.hints.hintFinalDone = false;
            // The counter starts at its end value here, so the next update finishes at once,
            // without the slide that a touch on the centre gives.
            animCounter = kOverlayAnimSteps;
            overlayPhase = kOverlayClosing;
        }
    } else {
        if (animCounter < kOverlayAnimSteps) {
            ++animCounter;
        }
        if (animCounter >= kOverlayAnimSteps) {
            finish();  // deletes this state
        }
    }
    // Popping the state may have changed the session, so the guide is updated only if the pointer
    // read at the start is still the current one.
    if (session != nullptr && owner.raceSession.get() == session) {
        race::updateRacingLineGuide(*session);
    }
}

void RaceStartState::finish() {
    core::GameApp& owner = app;
    core::applyAssistPreset(core::getSettings());
    // bounded: a race track without a row in the track table has no music.
    const int32_t music = trackMusic(owner.raceSetup.raceTrack);
    if (music >= 0) {
        audio::playMusic(owner.audio, music);
    }
    // This has to stay the last statement, since the state no longer exists when it returns.
    owner.states.popState();
}

void RaceStartState::draw() {
    if (race::RaceSession* session = app.raceSession.get()) {
        race::drawRaceSession(*session);
    }
    const content::SpriteBank* bank = content::loadedBank(app.spriteSet, kHudBank);
    const core::Display& d = core::display();
    const int32_t cx = d.gameWidth / 2;
    const int32_t cy = d.gameHeight / 2;
    if (bank != nullptr && overlayPhase == kOverlayOpen) {
        content::drawBankFrame(*bank, kDialFrame, cx, cy, 0);
        content::drawBankFrame(*bank, kRimFrame + core::getSettings().assistPreset, cx, cy, 0);
        content::drawBankFrame(*bank, kRimFrame, cx, cy, 0);
    } else if (bank != nullptr && kDialModule < bank->moduleCount) {
        // The dial grows from the centre as it opens: its corner slides out
        // while the picture keeps its size.
        const float s = static_cast<float>(kOverlayAnimSteps - animCounter) * 0.2f;
        const int32_t w = bank->moduleWidth[kDialModule];
        const int32_t h = bank->moduleHeight[kDialModule];
        const auto x = static_cast<int32_t>(static_cast<float>(cx) - static_cast<float>(w) * s * 0.5f);
        const auto y = static_cast<int32_t>(static_cast<float>(cy) - static_cast<float>(h) * s * 0.5f);
        const auto level = static_cast<uint32_t>((animCounter * 255 / kOverlayAnimSteps) & 0xF8);
        content::drawBankModule(*bank, kDialModule, x, y, w, h, level << kLevelShift);
    }
    core::updateTutorialHint(app);
}

void RaceStartState::onCommand(int32_t id, int32_t) {
    if (id == 0) {
        // Closing counts up from 0, so five updates pass before finish() runs.
        animCounter = 0;
        overlayPhase = kOverlayClosing;
    } else if (id >= 1 && id < kOverlayRegions) {
        // draw() reads the setting each frame, so the mark moves to the new preset at once.
        core::getSettings().assistPreset = static_cast<uint16_t>(id);
    }
}

void RaceStartState::zoneReleased(int32_t id) {
    if (overlayPhase == kOverlayOpen) {
        app.events.queueStateEvent(id, 0);
    }
}

core::GameState* createRaceStartState(core::GameApp& app) {
    return new RaceStartState(app);
}

}  // namespace menus
