/*
 * Starts the game, runs its loop and takes it down again. Start-up builds the window, the screen
 * buffers, the application, the engine, the texts and the boot resources in that order. The loop
 * then handles one message or one tick per turn, with messages first. Focus messages reach the
 * loop through the paused flag in the shared program record, and pen messages go on to the stylus
 * code.
 */
#include "core/program.h"

#include <cstdio>

#include "base/debug_log.h"
#include "base/debug_properties.h"
#include "base/program_folder.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/input.h"
#include "core/render_setup.h"
#include "core/settings.h"
#include "menus/car_preview_screen.h"
#include "menus/career_tables.h"
#include "menus/menu_screen.h"
#include "scene/engine3d.h"

namespace core {
namespace {

constexpr const char* kWindowTitle = "Ostravel";
constexpr const char* kRotationKey = "ControlPanel/MotionSensor";
constexpr const char* kRotationValue = "AutoOrientation";
constexpr int kStartupFailed = 1;

// A start-up that stops half-way releases what it built, saves nothing and
// ends with a failure status.
int failStartup(const char* what) {
    std::fprintf(stderr, "Ostravel: start-up failed: %s\n", what);
    abandonGameApp();
    releaseRenderer();
    releaseScreenBuffers();
    platform::destroyWindow();
    platform::releaseSingleInstance();
    base::releaseDebugProperties();
    return kStartupFailed;
}

void onSetFocus() {
    ProgramState& p = program();
    // Focus gained without an earlier loss, as when the window first appears, changes nothing and
    // does not restart the music.
    if (!p.paused) {
        return;
    }
    p.paused = false;
    platform::showWindow();
    GameApp* app = getApp();
    if (app == nullptr) {
        return;
    }
    const int32_t track = app->audio.musicTrack;
    // The number is saved first and then cleared, so that playMusic does not find the same track
    // marked as current.
    app->audio.musicTrack = -1;
    audio::playMusic(app->audio, track);
    // Just the top state is told; a message box passes the call on to the state below it.
    if (GameState* top = app->states.top()) {
        top->resume();
    }
}

void onKillFocus() {
    ProgramState& p = program();
    p.paused = true;
    if (GameApp* app = getApp()) {
        onDeactivate(*app);
    }
    // Written back only if it was read at start-up, so a setting that was not found is not created
    // with a made-up value.
    if (p.autoRotationRead) {
        writeAutoOrientation(p.autoRotation);
    }
}

int32_t runMainLoop(GameApp& app) {
    int32_t exitCode = 0;
    platform::Message message;
    while (app.running) {
        // Each message restarts the loop, so a tick runs only when the queue is empty and sees all
        // the pen input that came before it.
        if (platform::peekMessage(message)) {
            if (message.type == platform::MessageType::Quit) {
                app.running = false;
                exitCode = message.code;
            } else {
                windowProc(message);
            }
            continue;
        }
        // While paused the loop still looks for messages, about every 100 ms, which is how the
        // returning focus is noticed.
        if (program().paused) {
            platform::sleepMs(100);
            continue;
        }
        // A tick may delete the top state, so a token is compared and not a pointer to the state.
        const uint64_t top = app.states.topToken();
        tickFrame(app);
        if (app.states.topToken() != top) {
            base::debugLog("tick %d: %s\n", static_cast<int32_t>(app.updateCount), stateName(app.states.top()).c_str());
        }
        ++app.frameCount;
        presentFrame();
        platform::sleepMs(1);
    }
    return exitCode;
}

}  // namespace

ProgramState& program() {
    static ProgramState state;
    return state;
}

void initModulePaths() {
    base::setProgramFolder(platform::programFolder());
}

// These records outlive a single run of the game, so each is set back to its starting value here;
// otherwise old pen, display and menu values would carry over.
void resetApplication() {
    releaseRenderer();
    stylus() = Stylus{};
    display() = Display{};
    program() = ProgramState{};
    discardSettings();
    menus::resetCareerTables();
    menus::backgroundScroll() = {};
    menus::previewAngle() = 0.0f;
}

uint8_t readAutoOrientation(bool& found) {
    uint32_t value = 0;
    found = platform::registryReadDword(kRotationKey, kRotationValue, value);
    // Keeps the low 8 bits, so 0x101 becomes 1. The caller must look at found before it relies on
    // the value.
    return static_cast<uint8_t>(value);
}

void writeAutoOrientation(uint32_t value) {
    platform::registryWriteDword(kRotationKey, kRotationValue, value);
}

void windowProc(const platform::Message& message) {
    switch (message.type) {
        case platform::MessageType::Destroy:
            // The quit message posted here is what ends runMainLoop, with 0 as the exit code.
            platform::postQuitMessage(0);
            break;
        case platform::MessageType::Size:
            display().displayOrientation = platform::queryDisplayRotation();
            break;
        case platform::MessageType::SetFocus:
            onSetFocus();
            break;
        case platform::MessageType::KillFocus:
            onKillFocus();
            break;
        case platform::MessageType::PenDown:
        case platform::MessageType::PenMove:
        case platform::MessageType::PenUp:
            stylusMessage(message);
            break;
        default:
            break;
    }
}

int WinMain() {
    program() = ProgramState{};
    base::registerBuiltInDebugProperties();
    initModulePaths();
    if (!platform::claimSingleInstance(kWindowTitle)) {
        base::releaseDebugProperties();
        return 0;  // the running game was asked to come to the front
    }
    Display& d = display();
    // The rotation has to be known before the window is created, because the window size is
    // derived from it.
    d.displayOrientation = platform::queryDisplayRotation();
    int32_t width = 0;
    int32_t height = 0;
    windowSizeFor(d.displayOrientation, width, height);
    if (!platform::createWindow(kWindowTitle, width, height)) {
        return failStartup("no window");
    }
    ProgramState& p = program();
    p.autoRotation = readAutoOrientation(p.autoRotationRead);
    platform::showWindow();
    if (!createScreenBuffers()) {
        return failStartup("no memory for the screen buffers or the renderer");
    }
    GameApp* app = startGameApp();
    if (app == nullptr) {
        return failStartup("no memory for the application");
    }
    if (initGameApp(*app) < 0) {
        return failStartup("the engine could not be built");
    }
    bindScreenCanvas(*app);
    applyRendererDefaults();
    if (scene::engine3D()->resetEngine3D() < 0) {
        platform::destroyWindow();  // the loop ends on the quit message this posts
    }
    app->textManager.reset(new TextManager());
    if (!app->textManager) {
        return failStartup("no memory for the texts");
    }
    if (loadBootResources(*app) < 0) {
        return failStartup("the boot resources could not be loaded");
    }

    const int32_t exitCode = runMainLoop(*app);

    // Takes things down in the reverse order of start-up: the application first, then the renderer
    // and the buffers, and the window after them.
    endGameApp();
    releaseRenderer();
    releaseScreenBuffers();
    platform::destroyWindow();
    if (p.autoRotationRead) {
        writeAutoOrientation(p.autoRotation);
    }
    platform::releaseSingleInstance();
    return exitCode;
}

}  // namespace core
