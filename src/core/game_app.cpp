/*
 * Owns the life of the single application object: it creates it, builds its engine and libraries,
 * runs one tick at a time, reacts to losing the focus and takes everything down again. Start-up
 * goes in the order startGameApp, initGameApp, loadBootResources, since the last one loads into
 * libraries the second one makes and then pushes the first state. From there tickFrame hands the
 * queued events, the update and the drawing to the top of the state stack. Shutdown goes through
 * endGameApp, which saves first, or abandonGameApp, which does not.
 */
#include "core/game_app.h"

#include <new>

#include "base/debug_log.h"
#include "base/debug_properties.h"
#include "base/random.h"
#include "content/pack_stream.h"
#include "content/sprite.h"
#include "content/sprite_bank.h"
#include "content/sprite_blit.h"
#include "content/texture_library2.h"
#include "core/boot_states.h"
#include "core/car_models.h"
#include "core/display.h"
#include "core/save_file.h"
#include "menus/career.h"
#include "menus/pause_menu.h"
#include "net/net_link.h"
#include "net/score_client.h"
#include "platform/platform.h"
#include "race/race_session.h"
#include "race/race_sync.h"
#include "scene/car_model.h"
#include "scene/engine3d.h"
#include "scene/jointed_instance.h"
#include "scene/object_library.h"
#include "scene/texture_library.h"

namespace core {
namespace {

constexpr const char* kAiProfilesFile = "ia.bar";

// Gives a reference to the pointer itself, so that starting and ending the application can replace
// it while getApp only reads it.
GameApp*& appSlot() {
    static GameApp* app = nullptr;
    return app;
}

// Frees every owned object; releaseAll saves first.
void releaseObjects(GameApp& app) {
    deleteCarModels(app);
    app.states.clearStates();
    // The stack was given a bare pointer to the fallback state, so it is cleared before the object
    // behind it is destroyed.
    app.states.setFallbackState(nullptr);
    app.fallbackState.reset();
    if (app.raceSession) {
        race::unloadRaceSession(*app.raceSession);
        app.raceSession.reset();
    }
    scene::releaseObjectLibrary();
    // Last pool first, the reverse of the order in which loadBootResources creates them.
    for (auto pool = app.skidMarkPools.rbegin(); pool != app.skidMarkPools.rend(); ++pool) {
        scene::destroySkidMarkPool(*pool);
    }
    scene::destroyTextureLibrary();
    content::destroyTextureLibrary2();
    scene::destroyEngine3D();
    app.spriteSet.spriteBlitState.reset();
    app.spriteSet.sprites.reset();
    app.spriteSet.spriteBanks.reset();
    if (app.career) {
        app.career->destroyCareer();
        app.career.reset();
    }
    app.textManager.reset();
    app.link.reset();
    app.raceSetup.twoPlayerRace = false;
    app.scoreClient.reset();
    // The music stops before its player goes, also when the window was
    // closed rather than quit from the menus.
    audio::stopMusic(app.audio);
    app.audio.musicPlayer.reset();
}

void tearDown(GameApp& app) {
    base::releaseDebugProperties();
    race::releaseReplayRecorder(app.replayRecorder);
    app.audio.soundEffects.destroySoundEffects();
}

// Stops effects and the music; the remembered track survives only when
// asked to, so that the return of the focus can start it again.
void stopSound(GameApp& app, bool keepTrack) {
    // Read before stopMusic and written back after it, so the number survives whatever stopping
    // does to it.
    const int32_t track = app.audio.musicTrack;
    app.audio.soundEffects.stopAllEffects();
    audio::stopMusic(app.audio);
    if (keepTrack) {
        app.audio.musicTrack = track;
    }
}

// The opponent profiles of "ia.bar". The boot goes on without them: a
// missing or short file leaves every profile zero.
void loadAiProfiles(GameApp& app) {
    // Set before the file is opened, so the table is valid on every early return too. The profiles
    // are later copied into the same array, which keeps this pointer good.
    app.opponents.aiProfileTable = app.opponents.aiProfiles.data();
    content::PackStream* pack = content::openPack(kAiProfilesFile);
    if (pack == nullptr) {
        base::debugLog("loadBootResources: %s is missing; opponent profiles stay zero\n", kAiProfilesFile);
        return;
    }
    // One profile is 44 bytes, read in four pieces that land back to back at offsets 0, 10, 26 and
    // 38; ten profiles take 440 bytes.
    static constexpr int32_t kPieces[] = {10, 16, 12, 6};
    std::array<sim::AiDriverProfile, 10> profiles{};
    bool complete = true;
    for (sim::AiDriverProfile& profile : profiles) {
        uint8_t* at = profile.bytes.data();
        for (const int32_t piece : kPieces) {
            // After the first failed read the && skips all further reads; the loops merely run
            // out.
            complete = complete && content::readPack(*pack, at, piece) == content::kPackOk;
            at += piece;
        }
    }
    content::closePack(pack);
    if (!complete) {
        base::debugLog("loadBootResources: %s ends early; opponent profiles stay zero\n", kAiProfilesFile);
        return;
    }
    // Reached only when all ten profiles were read in full, so a short file never leaves a mix of
    // loaded and zero profiles.
    app.opponents.aiProfiles = profiles;
}

}  // namespace

GameApp::GameApp() {
    spriteSet.canvas.height = display().gameHeight;
    spriteSet.spriteBlitState.reset(new (std::nothrow) content::SpriteBlitState());
    audio.soundEffects.initSoundEffects();
    audio.musicPlayer.reset(new audio::MusicPlayer());
}

GameApp::~GameApp() = default;

GameApp* getApp() {
    return appSlot();
}

GameApp* startGameApp() {
    // Expects an empty slot: the pointer is replaced without looking at the old one.
    appSlot() = new GameApp();
    // The models animate on the application's tick time from now on.
    scene::setAnimationTickTime(0);
    return appSlot();
}

void endGameApp() {
    if (GameApp* app = appSlot()) {
        // The slot still holds the application during the teardown, so getApp keeps working until
        // the object is deleted. With an empty slot nothing happens.
        destroyGameApp(*app);
        delete app;
        appSlot() = nullptr;
        scene::clearAnimationTickTime();
    }
}

void abandonGameApp() {
    if (GameApp* app = appSlot()) {
        releaseObjects(*app);
        tearDown(*app);
        delete app;
        appSlot() = nullptr;
        scene::clearAnimationTickTime();
    }
}

// Gives 0, or the error code of the first step that fails. What was made before the failure stays
// in place for releaseObjects to free.
int32_t initGameApp(GameApp& app) {
    base::uiRandom().seed = platform::tickCount();
    base::raceRandom().seed = platform::tickCount();
    if (!scene::createEngine3D(display().gameWidth, display().gameHeight)) {
        return kErrorEngine;
    }
    if (!scene::createTextureLibrary()) {
        return kErrorTextures;
    }
    if (content::createTextureLibrary2() == nullptr) {
        return kErrorTextures;
    }
    if (!scene::createObjectLibrary()) {
        return kErrorObjects;
    }
    app.fallbackState.reset(new FallbackState(app));
    if (!app.fallbackState) {
        return kErrorMemory;
    }
    app.states.setFallbackState(app.fallbackState.get());
    app.raceSetup.raceCar[0] = 1;
    app.scoreClient.reset(new net::ScoreClient());
    if (!app.scoreClient) {
        return kErrorMemory;
    }
    app.scoreClient->clearScoreList();
    // An identifier already present is kept; a new one is made only when there is none.
    if (app.scoreClient->userIdEmpty()) {
        net::makeUserId(app.scoreClient->userId);
    }
    race::initReplayRecorder(app.replayRecorder);
    return 0;
}

int32_t loadBootResources(GameApp& app) {
    if (scene::textureLibrary() == nullptr || scene::textureLibrary()->loadTextureIndex() < 0) {
        return kErrorTextures;
    }
    content::TextureLibrary2* textures = content::textureLibrary2();
    if (textures == nullptr || content::loadTextureLibrary2(*textures, content::kTextureSet2File) < 0) {
        return kErrorTextures;
    }
    if (scene::objectLibrary() == nullptr || scene::objectLibrary()->loadObjectIndex() < 0) {
        return kErrorObjects;
    }
    // Trails, points per trail, texture, point life and width of pools 0 to 2.
    struct PoolSpec {
        int32_t trails, points, texture, life;
        float width;
    };
    static constexpr PoolSpec kPools[3] = {
        {8, 60, 30921, 450, 20.0f}, {4, 10, 30922, 30, 10.0f}, {1, 60, 30923, 1, 60.0f}};
    for (size_t i = 0; i < app.skidMarkPools.size(); ++i) {
        const PoolSpec& p = kPools[i];
        // Pool 0, for example, gets 8 trails of 60 points, 480 points in all. The table needs a
        // row for each pool in the array.
        if (!scene::createSkidMarkPool(app.skidMarkPools[i], p.trails, p.points, p.texture, p.life, p.width)) {
            return kErrorSkidMarks;
        }
    }
    loadAiProfiles(app);
    app.opponents.aiValues = {85, 0, 90, 80, 0, 50, 78, 0, 30};
    sim::fillEasingTables(app.easingTables);
    // Pushed after every step that can return an error, so a failed load leaves no splash state on
    // the stack.
    app.states.pushState(new SplashState(app));
    app.opponents.aiWords = {90, 90, 90, 50, 30};
    return 0;
}

void tickFrame(GameApp& app) {
    ++app.updateCount;
    app.tickTime = platform::tickCount();
    scene::setAnimationTickTime(app.tickTime);
    latchKeys(app.keyState);
    if (app.link) {
        app.link->update();
    }
    if (!app.states.empty()) {
        GameState* state = app.states.top();
        // The token tells whether the top has changed since; the old state pointer must not be
        // used once it has.
        uint64_t token = app.states.topToken();
        // Copied out first: a handler that queues an event must not
        // overwrite the ones still waiting to be handed on.
        std::array<StateEvent, EventQueue::kCapacity> events;
        const int32_t count = app.events.take(events);
        // From the highest index down: three events are handed on as 2, 1, 0.
        for (int32_t i = count - 1; i >= 0; --i) {
            state->onCommand(events[i].id, events[i].flags);
            if (app.states.topToken() != token) {
                // The new top gets none of the old events, but with the token refreshed it is
                // still updated and drawn in this tick.
                state = app.states.top();  // the rest are dropped
                token = app.states.topToken();
                break;
            }
        }
        // Null when a handler emptied the stack.
        if (state != nullptr) {
            state->update();
            // An update that changed the top skips drawing for this tick, as the state may be
            // gone; the new top first draws on the next one.
            if (app.states.topToken() == token) {
                scene::Engine3D* engine = scene::engine3D();
                if (engine != nullptr) {
                    engine->beginFrame3D();
                }
                state->draw();
                if (engine != nullptr) {
                    engine->endFrame3D();
                }
            }
        }
    }
    if (app.tap.tapCountdown > 0) {
        --app.tap.tapCountdown;
    }
}

void onDeactivate(GameApp& app) {
    const GameState* top = app.states.top();
    // Worked out before the pause menu is pushed, because afterwards the race state is no longer
    // on top.
    const bool racing = top != nullptr && top->isKind(kKindRaceState) && app.raceSession && app.raceSession->view.phase == race::kPhaseRacing;
    if (racing) {
        // The host announces the pause to the race, while the other side can only ask for it.
        if (app.raceSetup.twoPlayerRace && app.link) {
            if (app.link->isHost) {
                race::broadcastPause(*app.raceSession, true);
            } else {
                race::requestPause(*app.raceSession, true);
            }
        }
        app.pauseMessageTime = 0;
    }
    clearKeys(app.keyState);
    if (racing) {
        app.states.pushState(menus::createPauseMenuScreen(app));
        stopSound(app, false);  // the pause menu decides what plays next
    } else {
        stopSound(app, true);
    }
}

void releaseAll(GameApp& app) {
    // Saving comes first because the career and the other objects are gone after releaseObjects.
    saveGame(app, false);
    releaseObjects(app);
}

void destroyGameApp(GameApp& app) {
    releaseAll(app);
    tearDown(app);
}

}  // namespace core
