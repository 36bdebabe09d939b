#pragma once
// GameApp: the one application object. It owns the state stack and event
// queue, the button latch, the text manager, the 2D pictures, the audio, the
// race session, the career, the link and the score client, and carries the
// race set-up that the menus fill before a race.

#include <array>
#include <cstdint>
#include <memory>

#include "audio/sound_effects.h"
#include "base/alloc_hooks.h"
#include "content/sprite_set.h"
#include "core/car_models.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/state_stack.h"
#include "core/text_manager.h"
#include "race/replay_recorder.h"
#include "scene/skid_marks.h"
#include "sim/driver_tables.h"

namespace race {
class RaceSession;
}
namespace scene {
class CarModel;
}
namespace menus {
class Career;
}
namespace net {
class NetLink;
class ScoreClient;
}  // namespace net

namespace core {

// Negative results of the start-up steps.
enum StartupError : int32_t {
    kErrorEngine = -1,
    kErrorMemory = -1,
    kErrorTextures = -2,
    kErrorObjects = -3,
    kErrorSkidMarks = -7,
};

// The race the menus chose, read by the race load; it outlives every race.
struct RaceSetup {
    std::array<uint8_t, 8> raceCar{};    // the car (0 to 31) of each player number 0 to 7; single play uses the first
    std::array<uint8_t, 8> slotCar{};    // the car racing in each grid slot, chosen by the race load
    std::array<uint8_t, 8> racePaint{};  // the paint (0 to 3) of each grid slot; slot 0 is the local player's
    uint8_t lastPaint = 0;               // the paint the car screens carry from one screen to the next, 0..3
    int32_t raceTrack = 2;
    int32_t raceMode = 0;          // 0 to 3 the single-race modes, 10 a career event
    int32_t raceLaps = 3;          // laps of a single race; the race settings keep it within the mode's range
    int32_t opponentCount = 7;     // computer cars of a single race
    int32_t raceModeValueA = 7;    // the race mode's first value
    int32_t raceModeValueB = 3;    // and its second
    uint8_t fixedGridSlots = 0;    // leading grid slots whose cars are chosen before the opponents
    bool testDrive = false;        // the race to load is the garage's test drive
    bool twoPlayerRace = false;    // a two-player race is set up or under way
    int32_t linkStartTick = 0;     // the start tick agreed over the link, which seeds the race stream
    bool replayRecording = false;  // the race under way is recorded
    bool replayPlayback = false;   // a replay is being played back
};

// A two-player race as the lobby sets it up and the race's start keeps it.
struct LinkRace {
    int32_t localPlayer = 0;              // 0 the host, 1 and up a joining player
    int32_t peerCount = 0;                // joining players, at most 7
    std::array<uint8_t, 8> readyFlags{};  // on the host, per joining player (number - 1): it has loaded
    bool readySent = false;               // the start handshake has begun
    bool raceStarted = false;             // the host has seen every player ready
    bool racePaused = false;              // a player has paused the race
    uint32_t lastMessageTick = 0;         // when the last race message was taken
};

// Races counted when their results are shown.
struct RaceCounters {
    int32_t racesRun = 0;
    int32_t racesWon = 0;
};

// Where the tutorial hints are: the sequence that runs and how far it got.
struct HintProgress {
    int32_t hintFade = 0;
    int32_t hintSequenceDone = 0;
    int32_t hintPhase = 0;
    int32_t hintStep = 0;
    int32_t hintLastStep = 0;
    int32_t hintShownTicks = 0;
    bool hintFinalStarted = false;
    bool hintFinalDone = false;
};

// Two blocks of the save file that the game keeps as they are: stored in
// "data.sav" and restored from it, read by nothing else.
struct SavedBlocks {
    std::array<uint8_t, 32> saveBlockA{};
    std::array<uint8_t, 32> saveBlockB{};
    bool savedDataReset = false;
    bool saveFileUnreadable = false;  // "data.sav" is there but could not be read: no save replaces it
};

class GameApp : public base::HookAllocated {
public:
    GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;
    ~GameApp();

    // The main loop and the frame tick.
    bool running = true;       // the main loop runs while set; the menus' quit clears it
    uint32_t updateCount = 0;  // +1 at the start of every tick
    uint32_t frameCount = 0;   // +1 by the main loop after every tick
    uint32_t tickTime = 0;     // tick count at the start of the current tick

    // States, events and input.
    StateStack states;
    std::unique_ptr<FallbackState> fallbackState;
    EventQueue events;
    KeyState keyState;
    TapRecord tap;
    bool menuOverRace = false;        // menus are open over a paused race
    bool raceButtonsDirty = false;    // the race state lays its touch buttons out again, and clears it
    bool assistOverlayShown = false;  // exactly while an assistance overlay exists; holds the HUD's timers

    // 1: the next menu update opens the career hub, which leaves it -1.
    int32_t returnToCareer = 0;

    // The screen.
    int32_t orientationMode = 2;
    bool applySavedOrientation = true;
    uint8_t loadingPicture = 0;  // background of the loading screens

    // Texts, pictures and sound.
    std::unique_ptr<TextManager> textManager;
    content::SpriteSet spriteSet;
    audio::GameAudio audio;
    // The cars the menus show, car k + 1 in slot k; built by the boot
    // loading state, deleted by every race load and at exit.
    std::array<std::unique_ptr<scene::CarModel>, kCarModelCount> carModels;
    scene::SkidMarkPools skidMarkPools;  // built by the boot load

    // The race and what outlives it.
    RaceSetup raceSetup;
    LinkRace linkRace;
    RaceCounters raceCounters;
    std::unique_ptr<race::RaceSession> raceSession;
    race::ReplayRecorder replayRecorder;
    uint32_t pauseMessageTime = 0;  // when the race last sent its pause message
    sim::OpponentTables opponents;  // filled by the boot load
    sim::EasingTables easingTables;

    // Progress, the link and the scores.
    std::unique_ptr<menus::Career> career;
    std::array<uint16_t, 32> carUnlocked{};  // car k may be chosen for single races when not 0; saved by the career
    HintProgress hints;
    SavedBlocks savedBlocks;
    std::unique_ptr<net::NetLink> link;
    std::unique_ptr<net::ScoreClient> scoreClient;
};

// The application object; null before it is made and after the teardown.
GameApp* getApp();

// Makes the application object and stores it for getApp; null when memory
// runs out. endGameApp runs the teardown (saving first), frees the object
// and clears getApp; abandonGameApp does the same without saving, for a
// start-up that failed half-way.
GameApp* startGameApp();
void endGameApp();
void abandonGameApp();

int32_t initGameApp(GameApp& app);
int32_t loadBootResources(GameApp& app);
void tickFrame(GameApp& app);
void onDeactivate(GameApp& app);
void releaseAll(GameApp& app);
void destroyGameApp(GameApp& app);

}  // namespace core
