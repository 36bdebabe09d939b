/*
 * Checks that one holder at a time can claim an instance name, that a refused claim leaves the
 * holder a single raise request, and that the program's folder is found as an absolute path.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/internal/posix_support.h"
#include "platform/platform.h"

namespace {

TEST(SingleInstanceTest, ASecondStartIsRefusedAndRaisesTheFirst) {
    // The tick count and test name keep the claim from colliding with other runs.
    const std::string name = "ostravel-test-" + std::to_string(platform::tickCount()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(platform::posix::claimInstance(name));
    EXPECT_FALSE(platform::posix::takeRaiseRequest());
    EXPECT_FALSE(platform::posix::claimInstance(name));  // what a second copy of the game sees
    EXPECT_TRUE(platform::posix::takeRaiseRequest());
    EXPECT_FALSE(platform::posix::takeRaiseRequest()) << "one request, one raise";
    platform::posix::releaseInstance();
    EXPECT_TRUE(platform::posix::claimInstance(name)) << "the name is free once the first copy ends";
    platform::posix::releaseInstance();
}

TEST(ProgramFolderTest, IsTheExecutablesFolderInFull) {
    const std::string folder = platform::posix::executableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    // The trailing slash lets callers append a file name directly.
    EXPECT_EQ(folder.back(), '/');
    EXPECT_NE(folder.find("tests/platform"), std::string::npos) << folder;
}

}  // namespace
