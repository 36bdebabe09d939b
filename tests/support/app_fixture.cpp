#include "support/app_fixture.h"

#include "content/blit_state.h"
#include "core/display.h"
#include "core/input.h"
#include "core/program.h"
#include "core/settings.h"
#include "menus/career.h"
#include "platform/headless.h"

namespace testing_support {

void resetProgramState() {
    platform::headless::reset();
    core::stylus() = core::Stylus{};
    core::display() = core::Display{};
    content::blitState() = content::BlitState{};
    core::program() = core::ProgramState{};
    core::discardSettings();
    menus::trackTable() = {};
}

void AppFixture::SetUp() {
    resetProgramState();
    app_ = core::startGameApp();
    ASSERT_NE(app_, nullptr);
    ASSERT_EQ(core::initGameApp(*app_), 0);
}

void AppFixture::TearDown() {
    core::endGameApp();
    app_ = nullptr;
}

}  // namespace testing_support
