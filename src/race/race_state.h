#pragma once
// The in-race state, on top of the stack while a race runs. Each update it
// takes the touch buttons (pause, camera, settings, the assistance centre),
// runs the first race's tutorial hints and a career mission's messages,
// logs or replays the settings, presses the throttle itself when the
// settings ask for it, and runs the race; each draw it draws the buttons
// and the steering panels over the race.

#include <array>
#include <cstdint>

#include "core/game_state.h"

namespace race {

// The touch regions of the race state (item index = region).
enum RaceButton : int32_t {
    kButtonPause = 3,
    kButtonCentre = 4,  // the assistance overlay, while a preset is in use
    kButtonCamera = 7,
    kButtonSettings = 8,
};
constexpr int32_t kRaceItemCount = 10;
constexpr int32_t kHudBank = 3;  // the frames of the buttons and panels
// The down-word bit of the camera button during a replay.
constexpr uint32_t kReplayCameraBit = 0x100000;

class RaceState final : public core::MenuState {
public:
    explicit RaceState(core::GameApp& app);
    ~RaceState() override;

    bool isKind(int32_t kind) const override { return kind == core::kKindRaceState; }
    int32_t enter() override;
    void update() override;
    void draw() override;
    void resume() override;
    void relayout() override;

    // Places the zones from the button frames' sizes and forgets every
    // touch and button.
    void layoutRaceButtons();

    int32_t updateCount = 0;  // updates since enter: 1 on the first
    std::array<uint32_t, 2> enterTime{};
    bool raceActive = false;  // the player drives; gates the automatic throttle

private:
    // Steps 3 and 4 of an update: the overlay the hints ask for, the
    // tutorial and the mission messages; false when the update ends there.
    bool runPrompts();
    void runMissionMessages();
    void runReplayButtons();
    void runSettingsLog();
    void pressThrottle();
    void takeTouchButtons();
    // Pushes a screen over the race; one that cannot be made leaves the race as it was.
    void pushOverRace(core::GameState* screen, const char* what);
};

// The race state for the loaded race; null when it cannot be allocated.
core::GameState* createRaceState(core::GameApp& app, int32_t kind);
// The championship slot 0..9 of the selected career event, -1 none.
int32_t missionSlotOfRecord(const core::GameApp& app);
// The selected career event's extra text; null when it has none.
const char* missionTextId(const core::GameApp& app);

}  // namespace race
