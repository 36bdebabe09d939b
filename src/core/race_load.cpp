#include "core/race_load.h"

#include "audio/sound_effects.h"
#include "base/debug_log.h"
#include "base/random.h"
#include "core/car_models.h"
#include "core/game_app.h"
#include "core/loading_states.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "core/sprite_needs.h"
#include "menus/career.h"
#include "menus/career_rules.h"
#include "race/race_cars.h"
#include "race/race_scene_load.h"
#include "race/race_script.h"
#include "race/race_session.h"
#include "race/replay_recorder.h"
#include "scene/object_library.h"
#include "scene/texture_library.h"

namespace core {
namespace {

constexpr int32_t kFirstTextureStep = 6;
// The race's own textures lie from id 1000 up to these ids: the race load
// releases those of the previous race up to 30000, the way back to the
// menus one id further.
constexpr int32_t kRaceTexturesFirst = 1000;
constexpr int32_t kRaceTexturesEnd = 30000;
constexpr int32_t kMenuTexturesEnd = 30001;
constexpr int32_t kRaceTextureIds[] = {20900, 30940, 30941, 30942, 30943, 30911, 30912, 30913, 30914, 30950};

// Releases the textures from the index of one id up to the one before the
// index of another.
void unloadTextureRange(int32_t firstId, int32_t endId) {
    scene::TextureLibrary* lib = scene::textureLibrary();
    if (lib == nullptr) {
        return;
    }
    const int32_t first = lib->findTextureIndex(firstId);
    const int32_t end = lib->findTextureIndex(endId);
    // bounded: without both ids the range is empty, rather than reaching
    // from the first texture of the library
    if (first < 0 || end < 0) {
        base::debugLog("unloadTextureRange: texture id %d or %d is missing; nothing is released\n", firstId, endId);
        return;
    }
    lib->unloadTextures(first, end - 1);
}

void closeTexturePass() {
    if (scene::TextureLibrary* lib = scene::textureLibrary()) {
        lib->closeTextureStream();
    }
    applyAssistPreset(getSettings());
}

// The race held by the application, if any, unloaded and freed: its
// nodes and car models must go before the models they show.
void releaseRaceSession(GameApp& app) {
    if (app.raceSession) {
        race::unloadRaceSession(*app.raceSession);
        app.raceSession.reset();
    }
    app.audio.soundEffects.racePhase = 0;  // no race, no phase past racing
}

void stopSoundAndUnloadObjects(GameApp& app) {
    app.audio.soundEffects.stopAllEffects();
    audio::stopMusic(app.audio);
    // bounded: a load that finds a race still held (one loaded and never
    // left) releases it before the models it shows.
    releaseRaceSession(app);
    if (scene::ObjectLibrary* objects = scene::objectLibrary()) {
        objects->unloadObjects();
    }
}

int32_t createRaceSession(GameApp& app, bool keepTextures) {
    app.raceSession.reset(new race::RaceSession());
    if (!app.raceSession) {
        return kRaceLoadNoMemory;
    }
    race::RaceSession& session = *app.raceSession;
    race::initRaceSession(session, app);
    race::setRacePhase(session, race::kPhaseRacing);
    // bounded: the cars, paints, opponents and players the set-up names
    // are checked before any table is read with them.
    if (!race::isRaceSetupValid(app)) {
        base::debugLog("createRaceSession: the race set-up names a car, paint or player count out of range\n");
        return kRaceLoadScene;
    }
    // A restart keeps the field it had. A replay does what its race did, so
    // that it draws the same values from the race stream.
    race::ReplayRecorder& recorder = app.replayRecorder;
    const bool pick = app.raceSetup.replayPlayback ? recorder.pickedOpponents : !keepTextures;
    if (app.raceSetup.replayRecording) {
        recorder.pickedOpponents = pick;
    }
    if (pick) {
        race::pickOpponentCars(session);
    }
    if (race::loadRaceScript(session, app.raceSetup.raceTrack) < 0) {
        return kRaceLoadScript;
    }
    if (const int32_t r = race::loadRaceScene(session, app.raceSetup.raceTrack); r < 0) {
        base::debugLog("createRaceSession: the scene of track %d does not load (%d)\n", app.raceSetup.raceTrack, r);
        return r == race::kFieldNoMemory ? kRaceLoadNoMemory : kRaceLoadScene;
    }
    return kRaceLoadOk;
}

// Steps 6 to stepCount - 2: one real texture load per call; entries that
// need none are passed over in the same call.
int32_t textureStep(int32_t* step, int32_t stepCount) {
    scene::TextureLibrary* lib = scene::textureLibrary();
    for (;;) {
        const int32_t i = *step - kFirstTextureStep;
        bool loads = false;
        if (lib != nullptr && i < lib->count) {
            const scene::TextureSlot slot = lib->slots[i];
            // wanted, among the two state bits, and not loaded yet
            loads = (lib->flags[i] & 3) == scene::kTextureWanted && (slot == nullptr || slot == lib->placeholder);
        }
        if (lib == nullptr || lib->loadTextureEntry(i) < 0) {
            return kRaceLoadTextures;
        }
        if (loads) {
            return kRaceLoadOk;
        }
        ++*step;
        if (*step == stepCount - 1) {
            closeTexturePass();
            return kRaceLoadOk;
        }
    }
}

}  // namespace

int32_t loadRaceStep(GameApp& app, int32_t* step, int32_t stepCount, bool keepTextures) {
    if (step == nullptr || *step < 0 || *step > stepCount) {
        return kRaceLoadBadStep;
    }
    const int32_t s = *step;
    if (s == stepCount) {
        return kRaceLoadOk;  // the loading state waits for the tap
    }
    if (s == stepCount - 1) {
        closeTexturePass();
        return kRaceLoadOk;
    }
    switch (s) {
        case 0:
            if (app.raceSetup.twoPlayerRace) {
                base::raceRandom().seed = static_cast<uint32_t>(app.raceSetup.linkStartTick);
            }
            race::startReplayRecording(app);
            deleteCarModels(app);
            needSprites(app, {4}, false);
            loadSprites(app);
            return kRaceLoadOk;
        case 1:
            stopSoundAndUnloadObjects(app);
            if (!keepTextures) {
                unloadTextureRange(kRaceTexturesFirst, kRaceTexturesEnd);
            }
            needSprites(app, {6, 13, 25}, true);
            needSprites(app, {3, 5, 14, 29, 31, 32, 33, 34, 35, 36, 38, 39, 48, 50, 51, 52, 53, 54}, false);
            loadSprites(app);
            needBanks(app, {3, 5, 7}, true);
            loadBanks(app);
            return kRaceLoadOk;
        case 2:
            return createRaceSession(app, keepTextures);
        case 3:
        case 4:
            return kRaceLoadOk;
        case 5:
            if (!keepTextures) {
                if (scene::TextureLibrary* lib = scene::textureLibrary()) {
                    for (const int32_t id : kRaceTextureIds) {
                        lib->markTextureWanted(id);
                    }
                    // A pass that does not open fails at its first entry.
                    lib->openTextureStream();
                }
            }
            return kRaceLoadOk;
        default:
            return keepTextures ? kRaceLoadOk : textureStep(step, stepCount);
    }
}

int32_t leaveRace(GameApp& app, bool restart, bool replay) {
    race::endReplayPlayback(app);
    if (replay) {
        race::startReplayPlayback(app);
    }
    app.audio.soundEffects.stopAllEffects();
    audio::stopMusic(app.audio);
    releaseRaceSession(app);
    if (!restart) {
        if (scene::ObjectLibrary* objects = scene::objectLibrary()) {
            objects->unloadObjects();
        }
        unloadTextureRange(kRaceTexturesFirst, kMenuTexturesEnd);
        app.states.clearStates();
        app.states.pushState(new BootLoadingState(app, false, false));
        return 0;
    }
    if (app.career && app.career->introStage == 5) {
        menus::unlockCareerEvent(*app.career, 2);
        saveGame(app, false);
        menus::startCareerEvent(*app.career, 2, false, false);
    }
    app.states.clearStates();
    app.states.pushState(new LoadingState(app, 1));
    return 0;
}

}  // namespace core
