// Stand-ins until the menus are built: a tap closes each screen.

#include "menus/race_screens.h"

#include "audio/music_player.h"
#include "core/game_app.h"
#include "core/settings.h"
#include "core/tutorial_hints.h"
#include "menus/career_tables.h"
#include "menus/stand_in_screen.h"
#include "race/race_draw.h"
#include "race/race_session.h"

namespace menus {
namespace {

class InRaceScreen : public StandInScreen {
public:
    explicit InRaceScreen(core::GameApp& app, int32_t kind = core::kKindPauseMenu) : StandInScreen(app, kind) {}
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
    // The race stays in sight under the overlay, and the hints go on over it.
    void draw() override {
        if (race::RaceSession* session = app.raceSession.get()) {
            race::drawRaceSession(*session);
        }
        core::updateTutorialHint(app);
    }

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

}  // namespace

core::GameState* createRaceStartState(core::GameApp& app) {
    return new RaceStartState(app);
}

}  // namespace menus
