// One frame tick of a menu screen over the demo data set (update and
// draw: the scrolling strip, the title, the rows, the tab bar and the
// texts), for the main menu, the extras, a help page and the credits, and
// after the boot's loading state (the 32 menu cars and their textures) for
// the single-race set-up and the volumes.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>

#include "core/boot_states.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/loading_states.h"
#include "core/program.h"
#include "core/settings.h"
#include "core/sprite_needs.h"
#include "core/text_manager.h"
#include "menus/credits_screen.h"
#include "menus/extras_menu.h"
#include "menus/help_pages.h"
#include "menus/main_menu.h"
#include "menus/options_screens.h"
#include "menus/race_setup_screens.h"
#include "packbuild/data_set.h"
#include "platform/headless.h"

namespace {

// The application over the demo data set, the boot's banks loaded, with
// one menu screen on the stack.
class MenuScene {
public:
    // booted: the boot's loading state has run first, as after the title.
    MenuScene(const std::function<core::GameState*(core::GameApp&)>& make, bool booted) {
        const auto folder = std::filesystem::temp_directory_path() / "ostravel-menu-bench";
        std::filesystem::create_directories(folder);
        packbuild::writeDemoDataSet(folder.string());
        platform::headless::setProgramFolder(folder.string());
        core::initModulePaths();
        core::createScreenBuffers();
        app = core::startGameApp();
        core::initGameApp(*app);
        core::bindScreenCanvas(*app);
        app->textManager.reset(new core::TextManager());
        core::loadBootResources(*app);
        app->states.clearStates();
        core::GameSettings& settings = core::getSettings();
        settings.language = 0;
        settings.promptFlags[core::kTutorialAsked] = 1;
        app->textManager->needFlags.fill(1);
        core::loadLanguagePack(*app->textManager);
        core::needBanks(*app, {4, 14, 15, 18, 21, 22, 24, 25}, true);
        core::loadBanks(*app);
        if (booted) {
            app->states.pushState(new core::BootLoadingState(*app, false, false));
            while (dynamic_cast<core::BootLoadingState*>(app->states.top()) != nullptr) {
                core::tickFrame(*app);
            }
        }
        app->states.pushState(make(*app));
    }
    ~MenuScene() { core::endGameApp(); }

    core::GameApp* app = nullptr;
};

void runFrames(benchmark::State& state, const std::function<core::GameState*(core::GameApp&)>& make,
               bool booted = false) {
    MenuScene scene(make, booted);
    for (auto _ : state) {
        core::tickFrame(*scene.app);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());  // items = frames
}

void BM_MainMenuFrame(benchmark::State& state) {
    runFrames(state, menus::createMainMenu);
}
BENCHMARK(BM_MainMenuFrame);

void BM_ExtrasFrame(benchmark::State& state) {
    runFrames(state, menus::createExtrasMenu);
}
BENCHMARK(BM_ExtrasFrame);

void BM_HelpPageFrame(benchmark::State& state) {
    runFrames(state, [](core::GameApp& app) { return menus::createHelpPages(app, 495, 575, 3); });
}
BENCHMARK(BM_HelpPageFrame);

void BM_CreditsFrame(benchmark::State& state) {
    runFrames(state, menus::createCreditsScreen);
}
BENCHMARK(BM_CreditsFrame);

// The turning car with its shadow, figures and swatches.
void BM_CarScreenFrame(benchmark::State& state) {
    runFrames(state, menus::createCarSelectScreen, true);
}
BENCHMARK(BM_CarScreenFrame);

void BM_TrackScreenFrame(benchmark::State& state) {
    runFrames(state, menus::createTrackSelectScreen, true);
}
BENCHMARK(BM_TrackScreenFrame);

void BM_RaceSettingsFrame(benchmark::State& state) {
    runFrames(state, menus::createRaceSettingsScreen, true);
}
BENCHMARK(BM_RaceSettingsFrame);

void BM_VolumesFrame(benchmark::State& state) {
    runFrames(state, menus::createVolumeScreen, true);
}
BENCHMARK(BM_VolumesFrame);

}  // namespace
