/*
 * Builds on the plain application fixture: copies the demo data, sets up the screen and text
 * manager, then runs the boot load that needs them.
 */
#include "support/demo_app_fixture.h"

#include <filesystem>

#include "core/display.h"
#include "core/game_app.h"
#include "core/render_setup.h"
#include "core/text_manager.h"
#include "support/demo_data_folder.h"

namespace testing_support {

const std::string& demoDataPath() {
    static const DemoDataFolder data;
    return data.path();
}

void DemoAppFixture::SetUp() {
    AppFixture::SetUp();
    // A test works on its own copy, so files it changes do not reach the next test.
    std::filesystem::copy(demoDataPath(), folder.path(), std::filesystem::copy_options::recursive);
    folder.useAsProgramFolder();
    ASSERT_TRUE(core::createScreenBuffers());
    core::bindScreenCanvas(app());
    app().textManager.reset(new core::TextManager());
    ASSERT_EQ(core::loadBootResources(app()), 0);
}

void DemoAppFixture::TearDown() {
    // The application ends before the renderer and buffers are released.
    AppFixture::TearDown();
    core::releaseRenderer();
    core::releaseScreenBuffers();
}

void DemoAppFixture::ticks(int n) {
    for (int i = 0; i < n; ++i) {
        core::tickFrame(app());
    }
}

}  // namespace testing_support
