#include "core/boot_fixture.h"

#include <filesystem>

#include "core/display.h"
#include "core/game_app.h"
#include "core/render_setup.h"
#include "core/sprite_needs.h"
#include "core/text_manager.h"
#include "support/demo_data_folder.h"

namespace core_testing {

const std::string& demoDataPath() {
    static const testing_support::DemoDataFolder data;
    return data.path();
}

void BootFixture::SetUp() {
    AppFixture::SetUp();
    std::filesystem::copy(demoDataPath(), folder.path());
    folder.useAsProgramFolder();
    ASSERT_TRUE(core::createScreenBuffers());
    core::bindScreenCanvas(app());
    app().textManager.reset(new core::TextManager());
    ASSERT_EQ(core::loadBootResources(app()), 0);
}

void BootFixture::TearDown() {
    AppFixture::TearDown();
    core::releaseRenderer();
    core::releaseScreenBuffers();
}

void BootFixture::ticks(int n) {
    for (int i = 0; i < n; ++i) {
        core::tickFrame(app());
    }
}

void BootFixture::tapAt(int32_t x, int32_t y) {
    app().tap.tapX = x;
    app().tap.tapY = y;
    app().tap.tapCountdown = 2;
}

void BootFixture::loadBanks(std::initializer_list<int32_t> banks) {
    core::needBanks(app(), banks, true);
    core::loadBanks(app());
}

uint16_t BootFixture::pixel(int x, int y) const {
    const core::Display& d = core::display();
    return d.backBuffer[static_cast<size_t>(y) * d.gameWidth + x];
}

}  // namespace core_testing
