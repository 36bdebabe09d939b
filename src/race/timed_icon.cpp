/*
 * Sets, hides and times out the session's one timed icon. showTimedIcon fills in the frame,
 * position and timer, and tickTimedIcon counts down until it clears shown; a new show overwrites
 * whatever was still running.
 */
#include "race/timed_icon.h"

#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "race/race_session.h"

namespace race {
namespace {

constexpr int32_t kRaisedBy = 90;

}  // namespace

void showTimedIcon(RaceSession& session, int32_t, int32_t icon, int32_t ticks) {
    const content::SpriteBank* bank =
        session.app != nullptr ? content::loadedBank(session.app->spriteSet, kIconBank) : nullptr;
    const int32_t frames = bank != nullptr ? bank->frameCount : 0;
    // bounded: the frame drawn, icon + 10, must lie in the bank.
    if (icon != -1 && icon + kFirstIconFrame >= frames) {
        return;
    }
    TimedIcon& t = session.timedIcon;
    t.frame = icon + kFirstIconFrame;
    t.timer = ticks;
    t.shown = true;
    t.iconVisible = icon != -1;
    t.textId = -1;
    t.textVisible = false;
    int32_t height = 0;
    if (bank != nullptr && icon != -1) {
        int32_t rect[4];
        content::getBankFrameRect(*bank, rect, t.frame, 0, 0);
        // bounded: a frame past the bank's (icon + 10 may be) has no height.
        height = t.frame < frames ? rect[3] - rect[1] : 0;
    }
    t.x = core::display().gameWidth / 2;
    // With a screen height of 480 and an icon 40 high: 240 - 20 - 90 = 130.
    t.y = core::display().gameHeight / 2 - height / 2 - kRaisedBy;
}

void hideTimedIcon(RaceSession& session) {
    session.timedIcon.shown = false;
    session.timedIcon.timer = 0;
}

void tickTimedIcon(RaceSession& session) {
    TimedIcon& t = session.timedIcon;
    if (!t.shown) {
        return;
    }
    // A timer of 3 hides the icon on the third tick and 0 on the first. A negative one never
    // reaches 0, so the icon stays until it is hidden or replaced.
    if (t.timer > 0) {
        --t.timer;
    }
    if (t.timer == 0) {
        t.shown = false;
    }
}

}  // namespace race
