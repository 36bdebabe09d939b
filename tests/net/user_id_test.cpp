// The user identifier as installations get and keep it. Identifiers are
// compared, never printed: each is a player's key to the score service.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/save_file.h"
#include "net/score_client.h"
#include "support/app_fixture.h"
#include "support/autoplay_run.h"
#include "support/demo_data_folder.h"
#include "support/temp_folder.h"

namespace {

// Where the settings block of "data.sav" keeps the identifier.
constexpr size_t kUserIdOffset = 62;

std::string savedUserId(const std::string& folder) {
    const std::vector<uint8_t> bytes = testing_support::readBytes(folder + "data.sav");
    if (bytes.size() < kUserIdOffset + net::ScoreClient::kUserIdSize) {
        return {};
    }
    const char* id = reinterpret_cast<const char*>(bytes.data() + kUserIdOffset);
    return std::string(id, strnlen(id, net::ScoreClient::kUserIdSize));
}

// A first start in a fresh folder, to the end of the splash's first steps;
// the game saves when the run ends.
std::string install(const testing_support::TempFolder& folder) {
    const testing_support::RunnerResult run =
        testing_support::runAutoplay(OSTRAVEL_AUTOPLAY, "--dir " + folder.path() + " --in-place --ticks 20");
    EXPECT_TRUE(testing_support::ranCleanly(run));
    return savedUserId(folder.path());
}

TEST(UserIdEndToEnd, TwoInstallationsDifferAndEachKeepsItsOwn) {
    const testing_support::DemoDataFolder first;
    const testing_support::DemoDataFolder second;
    const std::string a = install(first);
    const std::string b = install(second);
    ASSERT_GT(a.size(), 15u);
    ASSERT_GT(b.size(), 15u);
    EXPECT_TRUE(a.compare(0, 15, b, 0, 15) != 0) << "the drawn part differs between installations";
    EXPECT_TRUE(install(first) == a) << "a restart keeps the identifier";
}

class UserIdReset : public testing_support::AppFixture {
protected:
    testing_support::TempFolder folder;  // outlives the application's save at its end
};

TEST_F(UserIdReset, AResetOfTheSavedDataDrawsANewIdentifier) {
    folder.useAsProgramFolder();
    net::ScoreClient& client = *app().scoreClient;
    ASSERT_FALSE(client.userIdEmpty());
    const auto before = client.userId;
    client.playerName = "RACER";
    ASSERT_EQ(core::resetSaveGame(app()), 0);
    EXPECT_TRUE(client.playerName.empty());
    EXPECT_FALSE(client.userIdEmpty());
    EXPECT_TRUE(std::memcmp(before.data(), client.userId.data(), 15) != 0);
}

}  // namespace
