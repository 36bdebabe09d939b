/*
 * Turns pen positions into presses, drags and releases of the rectangles a state has listed, and
 * adds menus whose entries are chosen through those rectangles or by buttons. A pen handler reads
 * the shared stylus, updates the zones and then calls the virtual zonePressed or zoneReleased,
 * which MenuState overrides to pick an entry. Room for zones has to be reserved before zones are
 * added, and a zone cannot be hit until it gets a rectangle. Button input comes from the latched
 * key masks and so depends on the latch having run before update.
 */
#include "core/game_state.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <utility>

#include "audio/sound_effects.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/input.h"
#include "platform/platform.h"

namespace core {

bool zoneContains(const TouchZone& zone, int32_t x, int32_t y) {
    return zone.x1 <= x && x <= zone.x2 && zone.y1 <= y && y <= zone.y2;
}

// Adds the movement since the last seen position to the drag totals, then derives the velocity
// from them. Callers starting a new drag must zero the totals themselves, as penDown does.
void updateDragVelocity(TouchZone& zone, int32_t x, int32_t y) {
    zone.dragX += x - zone.lastX;
    zone.dragY += y - zone.lastY;
    zone.lastX = x;
    zone.lastY = y;
    const uint32_t now = platform::tickCount();
    // Two updates within one tick would divide by zero, so the earlier velocity stands. The
    // unsigned difference stays right when the tick counter wraps.
    if (now != zone.lastTick) {
        const float elapsed = static_cast<float>(now - zone.lastTick);
        zone.velocityX = static_cast<float>(zone.dragX) * 1000.0f / elapsed;
        zone.velocityY = static_cast<float>(zone.dragY) * 1000.0f / elapsed;
    }
    zone.lastTick = now;
}

GameState::GameState(GameApp& owner) : app(owner) {
    defaultZone.id = -1;
}

GameState::~GameState() = default;

bool GameState::isKind(int32_t) const {
    return false;
}

int32_t GameState::enter() {
    return 0;
}

void GameState::leave() {}
void GameState::draw() {}
void GameState::resume() {}
void GameState::relayout() {}
void GameState::onCommand(int32_t, int32_t) {}
void GameState::zonePressed(int32_t, int32_t) {}
void GameState::zoneReleased(int32_t) {}

bool GameState::reserveTouchZones(int32_t n) {
    if (n <= 0) {
        zoneList = {};
        zoneCapacity = 0;
        // The pointer refers to an element of the list just emptied, so it must go with it.
        grabbedZone = nullptr;
        return true;
    }
    // A second reservation cannot enlarge the room: after reserving 10, asking for 8 succeeds and
    // asking for 12 fails, with the list unchanged in both cases.
    if (zoneCapacity > 0) {
        return n <= zoneCapacity;
    }
    zoneList.reserve(static_cast<size_t>(n));
    zoneCapacity = n;
    return true;
}

TouchZone* GameState::addTouchZone(int32_t id) {
    // Refusing here keeps emplace_back from reallocating, which would invalidate grabbedZone and
    // the zone pointers callers hold.
    if (static_cast<int32_t>(zoneList.size()) >= zoneCapacity) {
        return nullptr;
    }
    TouchZone& zone = zoneList.emplace_back();
    zone.id = id;
    zone.x2 = -2;  // empty until placed: x1 > x2 cannot be hit
    zone.y2 = -2;
    return &zone;
}

TouchZone* GameState::findZone(int32_t id) {
    return const_cast<TouchZone*>(std::as_const(*this).findZone(id));
}

// With duplicate identifiers the zone added first is found.
const TouchZone* GameState::findZone(int32_t id) const {
    for (const TouchZone& zone : zoneList) {
        if (zone.id == id) {
            return &zone;
        }
    }
    return nullptr;
}

bool GameState::setZoneRect(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
    TouchZone* zone = findZone(id);
    if (zone == nullptr) {
        return false;
    }
    zone->x1 = x;
    zone->y1 = y;
    // The far edges are inclusive, hence the minus one: x 10 with width 20 covers 10 to 29. A
    // width of 0 gives x2 = x - 1, which cannot be hit.
    zone->x2 = x + width - 1;
    zone->y2 = y + height - 1;
    return true;
}

// Hides a zone by pushing its left edge beyond its right edge, so the containment test fails while
// x2, y1 and y2 stay as they were. At a game width of 480, x1 = 100 becomes 1060, and showZone
// brings back 100.
bool GameState::hideZone(int32_t id) {
    TouchZone* zone = findZone(id);
    if (zone == nullptr) {
        return false;
    }
    const int32_t width = display().gameWidth;
    // A zone already hidden fails this test, so hiding twice does not shift it twice. The width
    // must be the same when the zone is shown again, or x1 comes back wrong.
    if (zone->x1 < width) {
        zone->x1 += 2 * width;
    }
    return true;
}

bool GameState::showZone(int32_t id) {
    TouchZone* zone = findZone(id);
    if (zone == nullptr) {
        return false;
    }
    const int32_t width = display().gameWidth;
    if (zone->x1 > width) {
        zone->x1 -= 2 * width;
    }
    return true;
}

TouchZone& GameState::findZoneAt(int32_t x, int32_t y) {
    for (TouchZone& zone : zoneList) {
        if (zoneContains(zone, x, y)) {
            return zone;
        }
    }
    return defaultZone;
}

void GameState::penDown() {
    const PointerEvent& pointer = stylus().pointer;
    TouchZone& zone = findZoneAt(pointer.x, pointer.y);
    if (zone.id == -1) {
        return;
    }
    dragged = false;
    grabbedZone = &zone;
    zone.pressed = true;
    zone.released = false;
    // Called for its side effect of moving lastX and lastY to the pen; the totals and velocity it
    // computes are cleared below. Without it the first move would count the jump from the previous
    // touch as drag.
    updateDragVelocity(zone, pointer.x, pointer.y);
    zone.grabX = pointer.x - zone.x1;
    zone.grabY = pointer.y - zone.y1;
    zone.dragX = 0;
    zone.dragY = 0;
    zone.velocityX = 0.0f;
    zone.velocityY = 0.0f;
    zone.lastTick = platform::tickCount();
    zonePressed(zone.id, 1);
}

void trackTouchPoints(TouchZone& zone) {
    const Stylus& pen = stylus();
    for (int i = 0; i < pen.touchCount; ++i) {
        const TouchPoint& point = pen.touchPoints[i];
        if (point.closed == 0 && zoneContains(zone, point.x, point.y)) {
            zone.pressed = true;
            updateDragVelocity(zone, point.x, point.y);
        }
    }
}

// Recomputes the zones from the points still down, then reports the lift to the first zone under
// the pen. The lifted point must already be gone from the stylus, as dispatchPenUp arranges, or
// its zone would stay pressed.
void GameState::penUp() {
    const PointerEvent& pointer = stylus().pointer;
    const int32_t x = pointer.x;
    const int32_t y = pointer.y;
    for (TouchZone& zone : zoneList) {
        zone.released = false;
        zone.pressed = false;
        zone.dragging = false;
        trackTouchPoints(zone);
        // The interior leaves out a three-pixel border: in a zone spanning 10 to 29 both ways, a
        // lift at (11, 20) marks it released and one at (13, 20) does not.
        const bool inInterior = zone.x1 + 3 <= x && x <= zone.x2 - 3 && zone.y1 + 3 <= y && y <= zone.y2 - 3;
        if (zoneContains(zone, x, y) && !inInterior) {
            zone.released = true;
        }
    }
    grabbedZone = nullptr;
    dragged = false;
    for (TouchZone& zone : zoneList) {
        if (zoneContains(zone, x, y)) {
            // The handler runs after all zone flags are settled, and the list is not touched again
            // afterwards.
            zoneReleased(zone.id);
            return;
        }
    }
}

void GameState::penMove() {
    for (TouchZone& zone : zoneList) {
        zone.released = false;
        // The old flag is kept so that released is set just on the move that takes the pen out of
        // the zone; the next move clears it.
        const bool wasPressed = zone.pressed;
        zone.pressed = false;
        trackTouchPoints(zone);
        if (wasPressed && !zone.pressed) {
            zone.released = true;
        }
    }
}

MenuState::~MenuState() {
    base::freeArray(entries);
}

bool MenuState::makeEntries(int32_t count) {
    base::freeArray(entries);
    // The count drops to zero before the allocation, so a failure leaves no table and loops over
    // the entries do nothing.
    entryCount = 0;
    entries = base::allocArray<MenuItem>(count);
    if (entries == nullptr) {
        return false;
    }
    entryCount = count;
    return true;
}

// The index is not checked here; callers must pass one inside the table.
bool MenuState::itemEnabled(int32_t index) const {
    return (entries[index].flags & kMenuItemDisabled) == 0;
}

void MenuState::zonePressed(int32_t id, int32_t) {
    for (int32_t i = 0; i < entryCount; ++i) {
        if (entries[i].region == id) {
            if (itemEnabled(i)) {
                pending = i;
            }
            return;
        }
    }
}

// The entry comes from pending, not from the zone under the lifted pen. A first tap moves the
// focus to an entry and a tap on the focused entry queues its event.
void MenuState::zoneReleased(int32_t) {
    if (pending == -1) {
        return;
    }
    const int32_t touched = pending;
    pending = -1;
    // The table may have been replaced by a shorter one between press and release.
    if (touched < 0 || touched >= entryCount) {
        return;
    }
    if (touched == focus) {
        const MenuItem& item = entries[focus];
        app.events.queueStateEvent(item.region, item.flags | kEventFromTouch);
    } else if (itemEnabled(touched)) {
        focus = touched;
    }
}

void MenuState::stepFocus(int32_t step) {
    const int32_t count = entryCount;
    if (count <= 0) {
        return;
    }
    const int32_t start = focus;
    int32_t index = focus;
    for (int32_t steps = 0; steps < count; ++steps) {
        // Adding count before the second remainder wraps negative steps: from index 0 of 4, step
        // -1 gives -1, then 3. Disabled entries are passed over, and when none is enabled the
        // focus stays put.
        index = ((index + step) % count + count) % count;
        if (itemEnabled(index)) {
            focus = index;
            return;
        }
    }
    focus = start;
}

void MenuState::focusPrevious() {
    stepFocus(-1);
}

void MenuState::focusNext() {
    stepFocus(1);
}

void MenuState::valueLeft() {}
void MenuState::valueRight() {}

void MenuState::close() {
    app.states.popState();
}

void MenuState::update() {
    const uint32_t pressed = app.keyState.pressedMask;
    // Back plays its sound and the tick's other buttons are ignored; closing the menu is not done
    // here.
    if (pressed & kButtonBack) {
        app.audio.soundEffects.playEffect(16, false);
        return;
    }
    const bool up = pressed & kButtonMenuUp;
    const bool down = pressed & kButtonMenuDown;
    const bool left = pressed & kButtonMenuLeft;
    const bool right = pressed & kButtonMenuRight;
    if (up || down || left || right) {
        app.audio.soundEffects.playEffect(17, false);
    }
    // In a vertical list up and down move the focus while left and right change the value;
    // otherwise the two pairs swap roles.
    const bool vertical = menuFlags & kVerticalList;
    const bool previous = vertical ? up : left;
    const bool next = vertical ? down : right;
    const bool lower = vertical ? left : up;
    const bool raise = vertical ? right : down;
    if (previous) {
        focusPrevious();
    } else if (next) {
        focusNext();
    }
    if (lower) {
        valueLeft();
    } else if (raise) {
        valueRight();
    }
    if (pressed & kButtonSelect) {
        if ((menuFlags & kSilentSelect) == 0) {
            app.audio.soundEffects.playEffect(19, false);
        }
        // Select acts after the focus has moved, so both in one tick choose the newly focused
        // entry. Unlike a touch, it calls onCommand directly and without kEventFromTouch.
        if (focus >= 0 && focus < entryCount) {
            const MenuItem& item = entries[focus];
            onCommand(item.region, item.flags);
        }
    }
}

std::string stateName(const GameState* state) {
    if (state == nullptr) {
        return "(empty)";
    }
    int status = 0;
    // Dereferencing the polymorphic pointer yields the type of the actual object, not GameState.
    const char* mangled = typeid(*state).name();
    // The demangler returns a malloc'ed buffer, so it is released with free. If it fails, the
    // mangled name is used.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Cutting after the last separator turns core::FallbackState into FallbackState.
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace core
