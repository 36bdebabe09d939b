#pragma once
// Every screen and mode of the game is a GameState on the state stack.
// A state carries touch zones that the base pen operations press, track and
// release; MenuState adds menu items chosen by touch.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/alloc_hooks.h"

namespace core {

class GameApp;

// What isKind answers true for.
enum StateKind : int32_t {
    kKindRaceState = 1,
    kKindMenuScreen = 2,  // menu screens and the title screen
    kKindPauseMenu = 6,   // the pause menu and the race-start overlay
    kKindMessageBox = 8,
};

// A rectangle of the game screen that a pen presses and drags.
struct TouchZone {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // inclusive; x1 > x2 cannot be hit
    int32_t lastX = 0, lastY = 0;            // last pen position seen in the zone
    int32_t dragX = 0, dragY = 0;            // pen movement since the zone was pressed
    int32_t id = 0;
    uint32_t lastTick = 0;                     // tick count at the last velocity update
    float velocityX = 0.0f, velocityY = 0.0f;  // pixels per second
    bool pressed = false;                      // a pen point lies in the zone
    bool released = false;                     // the pen left the zone or lifted near its edge
    int32_t grabX = 0, grabY = 0;              // pen position relative to (x1, y1) when pressed
    bool dragging = false;                     // a slider knob follows the pen; cleared by penUp
};

bool zoneContains(const TouchZone& zone, int32_t x, int32_t y);
void updateDragVelocity(TouchZone& zone, int32_t x, int32_t y);
// Presses the zone again for every pen still down inside it.
void trackTouchPoints(TouchZone& zone);

class GameState : public base::HookAllocated {
public:
    explicit GameState(GameApp& app);
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;
    virtual ~GameState();

    virtual bool isKind(int32_t kind) const;
    virtual int32_t enter();
    virtual void leave();
    virtual void update() = 0;
    virtual void draw();
    virtual void resume();
    virtual void relayout();
    virtual void onCommand(int32_t id, int32_t flags);
    virtual void penDown();
    virtual void penUp();
    virtual void penMove();
    virtual void zonePressed(int32_t id, int32_t count);
    virtual void zoneReleased(int32_t id);

    // Room for n zones (n = 0 frees the list). The list never grows: with a
    // list already made, the answer is whether n fits its capacity.
    bool reserveTouchZones(int32_t n);
    // Appends a zone with the identifier and an empty rectangle; null when
    // the reserved room is used up.
    TouchZone* addTouchZone(int32_t id);
    bool setZoneRect(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
    bool hideZone(int32_t id);
    bool showZone(int32_t id);
    // The first listed zone under the point, else defaultZone.
    TouchZone& findZoneAt(int32_t x, int32_t y);
    TouchZone* findZone(int32_t id);
    const TouchZone* findZone(int32_t id) const;
    const std::vector<TouchZone>& zones() const { return zoneList; }
    std::span<TouchZone> touchZones() { return zoneList; }

    GameApp& app;
    TouchZone defaultZone;             // id -1: where no listed zone is hit
    TouchZone* grabbedZone = nullptr;  // pressed by the last pen-down
    bool dragged = false;              // a scrolling state moves its content

private:
    // Reserved once and never grown, so zone addresses stay valid.
    std::vector<TouchZone> zoneList;
    int32_t zoneCapacity = 0;
};

// The state that stands alone on the stack when a state could not be made.
// GameApp owns it; the stack leaves it but never deletes it.
class FallbackState final : public GameState {
public:
    using GameState::GameState;
    void update() override {}
};

// One entry of a menu's item table.
struct MenuItem {
    int32_t region = 0;  // touch zone identifier of the entry
    int32_t textId = 0;  // label and command identifier; -1 none
    int32_t flags = 0;   // kMenuItemDisabled and others of the menus
    int32_t param = 0;
    int32_t frames = 0;
};

constexpr int32_t kMenuItemDisabled = 0x4;
constexpr int32_t kEventFromTouch = 0x4000;

class MenuState : public GameState {
public:
    using GameState::GameState;
    ~MenuState() override;

    // A cleared table of `count` entries in place of the old one, through
    // the allocation hooks; false when there is no memory (no table then).
    bool makeEntries(int32_t count);

    void update() override;
    void zonePressed(int32_t id, int32_t count) override;
    void zoneReleased(int32_t id) override;

    virtual void focusPrevious();
    virtual void focusNext();
    virtual void valueLeft();
    virtual void valueRight();
    virtual void close();

    int32_t focus = 0;
    int32_t pending = -1;         // entry touched by the last pen-down, -1 none
    MenuItem* entries = nullptr;  // owned: entryCount entries, or none
    int32_t entryCount = 0;
    uint32_t menuFlags = 0;

    static constexpr uint32_t kVerticalList = 0x1;
    static constexpr uint32_t kSilentSelect = 0x10;

private:
    bool itemEnabled(int32_t index) const;
    void stepFocus(int32_t step);
};

// The state's class name without its namespace, "(empty)" for none: what
// the debug log and the headless runner print as the top state changes.
std::string stateName(const GameState* state);

}  // namespace core
