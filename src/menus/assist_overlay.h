#pragma once
// The driving-assistance overlay the race opens over itself: the frozen
// race with a dial of the five assistance presets. A touch on a preset
// chooses it and keeps the dial open; a touch on the centre closes it, and
// so does the end of the first race's tutorial notes, which run over it.
// Closing applies the preset and starts the track's music again.

#include <cstdint>

#include "core/game_state.h"

namespace menus {

// Its regions: 0 the centre, 1..5 the presets.
constexpr int32_t kOverlayRegions = 6;
constexpr int32_t kOverlayAnimSteps = 5;  // updates of the opening and of the closing

enum OverlayPhase : int32_t {
    kOverlayOpening = 0,
    kOverlayOpen = 1,
    kOverlayClosing = 2,
};

// A region's inclusive corners relative to the screen's centre.
struct OverlayRegion {
    int32_t left, top, right, bottom;
};
extern const OverlayRegion kOverlayRegionRects[kOverlayRegions];

class RaceStartState final : public core::MenuState {
public:
    explicit RaceStartState(core::GameApp& app);  // marks the overlay as shown
    ~RaceStartState() override;                   // and as gone

    bool isKind(int32_t kind) const override { return kind == core::kKindPauseMenu; }
    // The six regions about the screen's centre, the focus on the preset in
    // use; -1 when there is no memory for them.
    int32_t enter() override;
    void update() override;
    void draw() override;
    // 0 starts the closing; 1..5 choose that preset.
    void onCommand(int32_t id, int32_t flags) override;
    // Taken only while the dial is fully open.
    void zoneReleased(int32_t id) override;
    void close() override { overlayPhase = kOverlayClosing; }

    int32_t animCounter = 0;  // 0..5: 5 closed, 0 fully open
    int32_t overlayPhase = kOverlayOpening;

private:
    void layoutRegions();
    // The preset applied, the track's music on, the state popped.
    void finish();
};

// Null when it cannot be allocated.
core::GameState* createRaceStartState(core::GameApp& app);

}  // namespace menus
