/*
 * Each test gets an application started on reset program-wide records, and the application ends
 * with it.
 */
#include "support/app_fixture.h"

namespace testing_support {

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
