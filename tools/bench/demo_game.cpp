/*
 * Starts the application headless on demo data written to a temporary folder, giving up early if
 * the application cannot start.
 */
#include "bench/demo_game.h"

#include <filesystem>

#include "core/display.h"
#include "core/game_app.h"
#include "core/program.h"
#include "core/text_manager.h"
#include "packbuild/data_set.h"
#include "platform/headless.h"

namespace bench {

core::GameApp* startDemoGame(const std::string& folderName) {
    const auto folder = std::filesystem::temp_directory_path() / folderName;
    std::filesystem::create_directories(folder);
    packbuild::writeDemoDataSet(folder.string());
    platform::headless::setProgramFolder(folder.string());
    core::initModulePaths();
    core::createScreenBuffers();
    core::GameApp* app = core::startGameApp();
    // Short-circuiting keeps a null application from being dereferenced; initGameApp returns 0 on
    // success.
    if (app == nullptr || core::initGameApp(*app) != 0) {
        return nullptr;
    }
    core::bindScreenCanvas(*app);
    app->textManager.reset(new core::TextManager());
    // The result is held until the state stack is cleared, which happens even when the load fails.
    const bool booted = core::loadBootResources(*app) == 0;
    app->states.clearStates();
    return booted ? app : nullptr;
}

}  // namespace bench
