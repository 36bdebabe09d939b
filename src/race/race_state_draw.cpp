// The race state's drawing: the race, then over it the top buttons, the steering
// panels of the key scheme or the pedals of the tilt scheme, and the
// tutorial hints of the first race.

#include "content/sprite_bank.h"
#include "content/sprite_font.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/settings.h"
#include "core/tutorial_hints.h"
#include "core/ui_helpers.h"
#include "race/race_draw.h"
#include "race/race_session.h"
#include "race/race_state.h"
#include "race/race_tick.h"
#include "sim/car.h"

namespace race {
namespace {

constexpr int32_t kLabelFont = 22;
constexpr core::TextId kPanelLabel = 824;
constexpr int32_t kLabelAnchor = content::kAnchorCentreX | content::kAnchorCentreY;
constexpr int32_t kReplayFrame = 40;
constexpr int32_t kKeysScheme = 2;
constexpr int32_t kTiltScheme = 1;

struct Held {
    bool left, right, brake, throttle;
};

Held heldButtons(const core::GameApp& app) {
    const uint32_t held = app.keyState.heldMask;
    return {(held & kHeldLeft) != 0, (held & kHeldRight) != 0, (held & kHeldBrake) != 0, (held & kHeldThrottle) != 0};
}

void drawItem(const content::SpriteBank& bank, const core::MenuItem& item, const core::TouchZone& zone,
              bool highlighted) {
    const int32_t frame = highlighted ? (item.frames >> 8) & 0xFF : item.frames & 0xFF;
    content::drawBankFrame(bank, frame, zone.x1, zone.y1, 0);
}

// Where the wide layout places the right-hand and bottom controls: they
// keep their distance to the right and bottom edges in the upright layout,
// which would otherwise put the right panels off the screen.
constexpr int32_t kWideWidth = 400;
constexpr int32_t kWideHeight = 240;

int32_t fromRight(int32_t x) {
    return x + core::display().gameWidth - kWideWidth;
}

int32_t fromBottom(int32_t y) {
    return y + core::display().gameHeight - kWideHeight;
}

// The two steering panels at each side, lit where the pen holds them, and
// the brake pedal between.
void drawKeyScheme(core::GameApp& app, const content::SpriteBank& bank, const Held& h) {
    const bool onlyBrake = h.brake && !h.left && !h.right;
    if (core::getSettings().drawTouchButtons != 0) {
        content::drawBankFrame(bank, h.left && !h.brake ? 44 : 43, 0, 60, 0);
        content::drawBankFrame(bank, h.left && h.brake ? 44 : 43, 0, 120, 0);
        content::drawBankFrame(bank, h.right && !h.brake ? 46 : 45, fromRight(305), 60, 0);
        content::drawBankFrame(bank, h.right && h.brake ? 46 : 45, fromRight(305), 120, 0);
        if (content::SpriteBank* font = content::loadedBank(app.spriteSet, kLabelFont)) {
            if (!(h.left && h.brake)) {
                core::drawTextId(*font, kPanelLabel, 35, 200, kLabelAnchor);
            }
            if (!(h.right && h.brake)) {
                core::drawTextId(*font, kPanelLabel, fromRight(370), 200, kLabelAnchor);
            }
        }
    }
    content::drawBankFrame(bank, onlyBrake ? 1 : 0, 70, fromBottom(180), 0);
}

void drawTiltScheme(const content::SpriteBank& bank, const Held& h) {
    content::drawBankFrame(bank, h.brake ? 1 : 0, 0, fromBottom(180), 0);
    if (core::getSettings().autoThrottle == 0) {
        content::drawBankFrame(bank, h.throttle ? 5 : 4, fromRight(290), fromBottom(180), 0);
    }
}

}  // namespace

void RaceState::draw() {
    if (RaceSession* race = app.raceSession.get()) {
        drawRaceSession(*race);
    }
    const content::SpriteBank* bank = content::loadedBank(app.spriteSet, kHudBank);
    const RaceSession* session = app.raceSession.get();
    if (bank != nullptr && app.raceSetup.replayPlayback) {
        // A replay shows its pause and camera buttons and a blinking mark.
        for (const int32_t region : {kButtonPause, kButtonCamera}) {
            if (const core::TouchZone* zone = findZone(region)) {
                drawItem(*bank, entries[region], *zone, zone->pressed);
            }
        }
        int32_t w = 0, h = 0;
        core::bankFrameSize(bank, kReplayFrame, w, h);
        if ((app.updateCount & 15) < 7) {
            content::drawBankFrame(*bank, kReplayFrame, core::display().gameWidth - w - 5, 5, 0);
        }
        return;
    }
    if (bank != nullptr && session != nullptr && playerCar(*session) != nullptr && playerCar(*session)->finished == 0) {
        for (int32_t i = 1; i < entryCount; ++i) {
            const core::TouchZone* zone = findZone(i);
            if (zone == nullptr || entries[i].flags == 2) {
                continue;
            }
            // The camera button lights only in a started two-player race.
            const bool lit = i == kButtonCamera && zone->pressed && app.linkRace.raceStarted &&
                             !app.linkRace.racePaused && app.raceSetup.twoPlayerRace;
            drawItem(*bank, entries[i], *zone, lit);
        }
        const Held held = heldButtons(app);
        const int32_t scheme = core::getSettings().controlScheme;
        if (scheme == kKeysScheme) {
            drawKeyScheme(app, *bank, held);
        } else if (scheme == kTiltScheme) {
            drawTiltScheme(*bank, held);
        }
    }
    if (core::updateTutorialHint(app) == 1) {
        updateCount = 4;  // the mission message of update 5 follows the tutorial
    }
}

}  // namespace race
