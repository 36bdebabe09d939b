// Stand-ins until the menus are built: a tap closes each screen.

#include "menus/race_screens.h"

#include "audio/music_player.h"
#include "core/game_app.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/settings.h"
#include "core/tutorial_hints.h"
#include "menus/career_tables.h"

namespace menus {
namespace {

class InRaceScreen : public core::GameState {
public:
    using GameState::GameState;
    bool isKind(int32_t kind) const override { return kind == core::kKindPauseMenu; }
    // The touch that opened the screen is not its closing tap.
    int32_t enter() override {
        core::stylus().touchCount = 0;
        return 0;
    }
    void update() override {}
    void penUp() override { close(); }

protected:
    virtual void close() { app.states.popState(); }  // deletes this screen
};

class RaceStartState final : public InRaceScreen {
public:
    using InRaceScreen::InRaceScreen;
    void update() override {
        if (app.hints.hintFinalDone) {  // the tutorial's last note has closed
            app.hints.hintFinalDone = false;
            close();
        }
    }
    // The hints go on over the overlay.
    void draw() override { core::updateTutorialHint(app); }

protected:
    void close() override {
        core::applyAssistPreset(core::getSettings());
        const int32_t music = trackMusic(app.raceSetup.raceTrack);
        if (music >= 0) {
            audio::playMusic(app.audio, music);
        }
        app.states.popState();
    }
};

class SettingsScreen final : public InRaceScreen {
public:
    using InRaceScreen::InRaceScreen;
    bool isKind(int32_t kind) const override { return kind == core::kKindMenuScreen; }
};

}  // namespace

core::GameState* createRaceStartState(core::GameApp& app) {
    return new RaceStartState(app);
}

core::GameState* createSettingsScreen(core::GameApp& app) {
    return new SettingsScreen(app);
}

}  // namespace menus
