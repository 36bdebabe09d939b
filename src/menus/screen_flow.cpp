/*
 * Puts a newly made screen on the state stack and takes it off again when its enter fails. Both
 * public functions go through place, which turns the stack's answer into one bool.
 */
#include "menus/screen_flow.h"

#include "base/debug_log.h"
#include "core/game_app.h"

namespace menus {
namespace {

bool place(core::GameApp& app, core::GameState* screen, const char* what, bool replace) {
    if (screen == nullptr) {
        base::debugLog("menus: no memory for %s; the screen on top stays\n", what);
        return false;
    }
    const core::Placement placed = replace ? app.states.changeState(screen) : app.states.pushState(screen);
    if (placed == core::Placement::EnterFailed) {
        base::debugLog("menus: %s could not be entered; it is taken off again\n", what);
        app.states.popState();
    }
    // A failed enter gives true for a replace but false for a push.
    return replace ? placed != core::Placement::Refused : placed == core::Placement::Entered;
}

}  // namespace

bool pushScreen(core::GameApp& app, core::GameState* screen, const char* what) {
    return place(app, screen, what, false);
}

bool replaceScreen(core::GameApp& app, core::GameState* screen, const char* what) {
    return place(app, screen, what, true);
}

}  // namespace menus
