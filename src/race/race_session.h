#pragma once
// The race under way: one exists from the race load to the way out of the
// race, held by the application. It owns everything the race loads (the
// race script, the scene, the track path, the cars and their models, the
// weather and the tyre smoke) and the state of the race as a whole: the
// countdown and the phase, the standings, the lap and pace bookkeeping and
// the race statistics. The simulation sees it through its race view.

#include <array>
#include <cstdint>
#include <memory>

#include "base/alloc_hooks.h"
#include "race/race_scene.h"
#include "race/race_visuals.h"
#include "scene/car_model.h"
#include "scene/game_camera.h"
#include "sim/race_step.h"
#include "sim/race_view.h"
#include "sim/script_block.h"

namespace core {
class GameApp;
}

namespace race {

struct ParticleField;
struct SmokeParticles;

enum RacePhase : int32_t {
    kPhaseRacing = 0,          // the countdown and the race
    kPhaseFinished = 1,        // the race is over; the finish view waits for a tap (a replay goes on at once)
    kPhaseResultsOverlay = 2,  // the standings wait for a tap inside the screen
    kPhaseShowResults = 3,     // the next update opens the results
    kPhaseDone = 4,            // the results are up; the race does nothing more
};

constexpr int32_t kMaxCars = sim::kMaxRaceCars;
constexpr int32_t kGridSlots = 8;
constexpr int32_t kMaxCheckpoints = 8;  // the start line and at most 7 of the script's
constexpr int32_t kMaxBranchMarkers = 5;

// The track's minimap as the race load leaves it for the HUD.
struct MinimapInfo : base::HookAllocated {
    int32_t spriteBank = -1;                      // -1: the track has no row in the track table
    const sim::TrackSegment* segments = nullptr;  // the race path's; not owned
    uint16_t colour = 0x07E0;
    std::array<int32_t, kMaxCars> carDots{3840, 3840, 3840, 3840, 3840, 3840, 3840, 3840};
};

// The player's checkpoint split times: entry 0 is the start line.
struct Checkpoints {
    int32_t count = 0;  // entries in use, 1 to kMaxCheckpoints once built
    int32_t next = 0;   // the checkpoint the player approaches
    std::array<int32_t, kMaxCheckpoints> segment{};
    std::array<int32_t, kMaxCheckpoints> split{};  // ms, the last time through
    std::array<int32_t, kMaxCheckpoints> best{};   // ms, 0 none
    int32_t shownTime = 0;
    int32_t display = 0;  // 0 nothing, 80 a checkpoint ahead, 65 one just passed
};

// What the mission objectives read of the player's race.
struct RaceStatistics {
    int32_t topSpeed = 0;  // the highest model speed of the player's car
    int32_t driftTotal = 0;
    bool notDrifting = true;  // the player's car does not drift this tick
    int32_t placesGained = -1;
    int32_t lastPosition = -1;  // the player's place at its last change; -1 before the first
    int32_t branchMarkerCount = 0;
    std::array<int32_t, kMaxBranchMarkers> branchMarkers{};  // the middle segment of each branch; -1 once driven over
    int32_t objectiveTicks = 0;
};

// The icon or text shown for a while in the middle of the screen.
struct TimedIcon {
    bool shown = false;
    bool iconVisible = false;
    bool textVisible = false;
    int32_t frame = 0;  // of sprite bank 3
    int32_t timer = 0;  // ticks left; the icon goes at 0
    int32_t textId = -1;
    int32_t x = 0;
    int32_t y = 0;
};

class RaceSession : public base::HookAllocated {
public:
    RaceSession();
    RaceSession(const RaceSession&) = delete;
    RaceSession& operator=(const RaceSession&) = delete;
    // Releases what is still loaded, as unloadRaceSession does.
    ~RaceSession();

    core::GameApp* app = nullptr;
    // What the simulation sees: the path and cars, the phase, the countdown
    // and the hit counters, the weather, the settings and the sounds asked for.
    sim::RaceView view;

    // The race script and what the race takes from it.
    sim::ScriptBlock raceScript;
    const sim::WpRecord* startRecord = nullptr;                // in raceScript; null before the script loads
    std::array<const sim::WpRecord*, kGridSlots> startGrid{};  // the grid records by slot
    int32_t startGridCount = 0;                                // slots that hold a record
    Checkpoints checkpoints;
    RaceStatistics statistics;
    TimedIcon timedIcon;

    // The world.
    RaceScene scene;
    int32_t skyModelId = kDefaultSkyModel;  // the start commands may choose another
    int32_t guideSegment = -1;              // racing-line curve the guide found last
    scene::CarSurroundings surroundings;    // what the car models take from the race
    std::unique_ptr<sim::TrackPath> track;
    std::unique_ptr<MinimapInfo> minimap;
    std::unique_ptr<ParticleField> particleField;
    std::unique_ptr<SmokeParticles> smoke;
    std::array<std::unique_ptr<scene::CarModel>, kGridSlots> carModels;
    uint32_t loadTime = 0;  // tick count when the scene had loaded

    // The camera and its drive: the view the camera button asks for and the
    // field of view (degrees) with the speed streaks' boost.
    std::unique_ptr<scene::GameCamera> camera;  // null when it could not be made
    int32_t cameraState = 0;                    // 1: the camera button asks for the next view
    float fovTarget = 0.0f;
    float fovSmoothed = 0.0f;        // 0 until the first camera update
    float fovBoost = 0.0f;           // degrees the speed streaks add
    int32_t countdownSoundStep = 0;  // the countdown beeps played: 4 none, down to 0 all

    // The cars, by car index; carList is the simulation's list of the same.
    int32_t carCount = 0;  // opponents + 1
    int32_t localPlayer = 0;
    std::array<std::unique_ptr<sim::Car>, kMaxCars> cars;
    std::array<sim::Car*, kMaxCars> carList{};
    std::array<int32_t, kMaxCars> standingsOrder{};  // car indices from first to last
    std::array<int32_t, 3> opponentTypeCounts{};     // types drawn for the cars from 4 on
    int32_t nameColumnWidth = 0;                     // widest driver name + 10 pixels, at most 90

    // The race as a whole.
    int32_t raceTicks = 0;
    int32_t phaseTicks = 0;
    int32_t countdownStepTicks = 0;
    int32_t lapsSeen = -1;  // the player's laps the lap message has counted
    int32_t lapTimeMs = 0;  // race time at the player's last lap change
    bool newLapFlag = false;
    int32_t standingsWindowTimer = 0;  // ticks the three-row standings window stays
    int32_t standingsWindowTop = 0;    // its first place shown
    int32_t paceTimerMs = 0;
    int32_t lapSection = 0;
    int32_t paceReferencePosition = 0;
    int32_t letterboxFrame = 0;    // the finish view's animation frame counter
    bool letterboxIntro = false;   // the figure's opening animation plays
    bool controlsActive = false;   // the race state lets the player drive
    int32_t readyResendTicks = 0;  // a joining player's ticks since it last said it was ready

    // Drawing the race.
    DrawList nearDrawList;                                // visible scene objects without sorted parts, nearest first
    DrawList farDrawList;                                 // visible scene objects with sorted parts, farthest first
    std::array<math::Mat4Q15, kPoseSlots> bodyPoses{};    // per car index: the drawn body, Q15
    std::array<math::Mat4Q15, kPoseSlots> shadowPoses{};  // per car index: the shadow, on the ground
    SpeedStreaks streaks;
    BonusMessage bonusMessage;
    scene::SkidMarkTrail* guideTrail = nullptr;  // from pool 2 of the application's pools, held to the unload
    bool resultsBooked = false;                  // the standings overlay has booked the race's unlocks or money
    // What the booking found: the car text, the track text, the car message
    // and the track message (-1 none, -2 a place that wins nothing).
    std::array<int32_t, 4> resultTexts{-1, -1, -1, -1};
    FinishRanking ranking;  // a two-player race's finishers, as the link reports them
};

// The race just made: the application, an empty script, no cars, the
// guide and the lap message reset; the results not booked.
void initRaceSession(RaceSession& session, core::GameApp& app);
// Releases everything the race loaded, whatever step its load reached;
// the caller frees the session. Safe to run again.
void unloadRaceSession(RaceSession& session);
// The phase, which the sound effects are told as well.
void setRacePhase(RaceSession& session, int32_t phase);
// Race time in milliseconds of a count of ticks (15 a second), truncated.
inline int32_t raceMilliseconds(int32_t ticks) {
    return static_cast<int32_t>(static_cast<int64_t>(ticks) * 1000 / 15);
}
// The local player's car; null before the cars exist.
sim::Car* playerCar(const RaceSession& session);
// The race view's and the car models' share of the settings, which may
// change during the race.
void refreshRaceSettings(RaceSession& session);

}  // namespace race
