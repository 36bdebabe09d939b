#pragma once
// GameApp: the one application object. It owns the state stack and event
// queue, the button latch, the text manager, the audio, the race session,
// the career, the link and the score client, and carries the race set-up
// that the menus fill before a race.

#include <array>
#include <cstdint>
#include <memory>

#include "audio/sound_effects.h"
#include "content/canvas2d.h"
#include "content/pack_stream.h"
#include "core/alloc_hooks.h"
#include "core/car_models.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/state_stack.h"
#include "core/text_manager.h"
#include "race/replay_recorder.h"
#include "race/skid_marks.h"

namespace content {
struct SpriteBankTable;
struct SpriteTable;
struct SpriteBlitState;
}  // namespace content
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

// The opponent profile record of "ia.bar", read as pieces of 10, 16, 12 and
// 6 bytes; the opponent AI gives the bytes their meaning.
struct AiDriverProfile {
    std::array<uint8_t, 44> bytes{};
};

// Curves from 0 to 4096 over an index 0..4096, read by the driving model.
struct EasingTables {
    static constexpr int kSize = 4097;
    std::array<uint16_t, kSize> easeOut{};
    std::array<uint16_t, kSize> easeInOut{};
    std::array<uint16_t, kSize> easeIn{};
};

void fillEasingTables(EasingTables& tables);

// Negative results of the start-up steps.
enum StartupError : int32_t {
    kErrorEngine = -1,
    kErrorMemory = -1,
    kErrorTextures = -2,
    kErrorObjects = -3,
    kErrorSkidMarks = -7,
};

class GameApp : public HookAllocated {
public:
    GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;
    ~GameApp();

    // The sprite banks of "sprites2.bar", made by the first loadSprites2Banks;
    // states set the need bytes before they call it.
    std::unique_ptr<content::SpriteBankTable> spriteBanks;
    std::array<uint8_t, 44> spriteBankNeeded{};
    content::PackOffsetTable spriteBankIndex;
    bool menuOverRace = false;
    std::unique_ptr<audio::MusicPlayer> musicPlayer;
    std::array<int16_t, 32> carUnlocks{};
    bool savedDataReset = false;
    int32_t musicTrack = -1;  // 0..10 playing, -1 none
    audio::SoundEffects soundEffects;
    bool musicPlaying = false;
    bool soundOn = false;
    uint32_t updateCount = 0;  // +1 at the start of every tick
    int32_t orientationMode = 2;
    bool applySavedOrientation = true;
    uint32_t tickTime = 0;  // tick count at the start of the current tick
    // The sprites of "sprites.bar", made by the first loadSpriteBanks.
    std::unique_ptr<content::SpriteTable> sprites;
    std::array<uint8_t, 55> spriteNeeded{};
    content::PackOffsetTable spriteIndex;
    uint8_t fixedGridSlots = 0;
    std::array<uint8_t, 2> raceCar{0, 0};
    std::array<uint8_t, 2> racePaint{0, 0};
    std::array<uint8_t, 32> saveBlockA{};
    std::array<uint8_t, 32> saveBlockB{};
    KeyState keyState;
    std::unique_ptr<TextManager> textManager;
    std::unique_ptr<race::RaceSession> raceSession;
    int32_t raceTrack = 2;
    int32_t raceMode = 0;
    int32_t raceModeValueA = 7;
    int32_t raceModeValueB = 3;
    bool testDrive = false;  // the race to load is the garage's test drive
    std::unique_ptr<menus::Career> career;
    int32_t hintFade = 0;
    int32_t hintSequenceDone = 0;
    int32_t hintPhase = 0;
    int32_t hintStep = 0;
    int32_t hintLastStep = 0;
    int32_t hintShownTicks = 0;
    bool hintFinalStarted = false;
    bool hintFinalDone = false;
    // The cars the menus show, car k + 1 in slot k; built by the boot
    // loading state, deleted by every race load and at exit.
    std::array<std::unique_ptr<scene::CarModel>, kCarModelCount> carModels;
    bool running = true;       // the main loop runs while set; the menus' quit clears it
    content::Canvas2D canvas;  // the 2D target over the back buffer, bound by bindScreenCanvas
    std::unique_ptr<content::SpriteBlitState> spriteBlitState;  // the indexed blitters' state
    std::unique_ptr<FallbackState> fallbackState;
    StateStack states;
    uint32_t frameCount = 0;  // +1 by the main loop after every tick
    std::array<AiDriverProfile, 10> aiProfiles{};
    AiDriverProfile* aiProfileTable = aiProfiles.data();
    std::array<uint16_t, 9> aiValues{};
    EasingTables easingTables;
    std::array<int32_t, 5> aiWords{};
    bool twoPlayerRace = false;
    uint32_t pauseMessageTime = 0;  // when the race last sent its pause message
    int32_t linkStartTick = 0;
    std::unique_ptr<net::NetLink> link;
    std::unique_ptr<net::ScoreClient> scoreClient;
    bool replayRecording = false;
    bool replayPlayback = false;
    race::ReplayRecorder replayRecorder;
    race::SkidMarkPools skidMarkPools;
    uint8_t loadingPicture = 0;
    int32_t tapX = 0;  // game position of the last pen-up
    int32_t tapY = 0;
    int32_t tapCountdown = 0;  // 2 at every pen-up, down to 0 by one per tick
    EventQueue events;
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
