// With the debug log on, requests of every outcome leave the user
// identifier and its encoded query out of the game's log, the test's output
// and the service's log. The requests run in a child process of this test
// program, so that the debug log is on from its start.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/program_folder.h"
#include "common/score_service_process.h"
#include "net/score_client.h"
#include "net/score_service_settings.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/autoplay_run.h"
#include "support/temp_folder.h"

namespace {

constexpr const char* kChildFolder = "OSTRAVEL_SCORE_LOG_FOLDER";

std::string text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

void writeText(const std::string& path, const std::string& s) {
    testing_support::writeBytes(path, std::vector<uint8_t>(s.begin(), s.end()));
}

// The child's half: only when the parent below starts it.
TEST(ScoreLogChild, RequestsOfEveryOutcome) {
    const char* folderPath = std::getenv(kChildFolder);
    if (folderPath == nullptr) {
        GTEST_SKIP() << "run by ScoreLog.NoLogShowsTheIdentifier";
    }
    const std::string folder = folderPath;
    platform::headless::setProgramFolder(folder);
    base::setProgramFolder(platform::programFolder());
    tools::ScoreServiceProcess::Options options;
    options.database = folder + "scores.db";
    options.log = folder + "service.log";
    options.testShapes = true;
    tools::ScoreServiceProcess service(options);
    ASSERT_TRUE(service.running());

    net::ScoreClient client;
    net::makeUserId(client.userId);
    client.timeLimitMs = 800;
    writeText(folder + "id", client.userId.data());
    const auto serve = [&](const std::string& path) { writeText(folder + "server", service.serverFileText(path)); };
    const std::string own = tools::ScoreServiceProcess::servicePath();
    std::string queries;
    const auto exchange = [&](const std::function<void()>& send, const std::function<void()>& read) {
        send();
        read();
        queries += client.request.urlText + "\n";
        client.resetHttpRequest();
    };
    const auto reg = [&] { client.sendRegister(); };
    const auto readReg = [&] { client.readRegisterReply(); };
    serve(own);
    exchange(reg, readReg);  // code 2
    client.playerName = "SECRETIVE";
    exchange(reg, readReg);
    exchange([&] { client.sendScore(1234); }, [&] { client.readScoreReply(); });
    exchange([&] { client.requestTopList(); }, [&] { client.readTopListReply(); });
    exchange([&] { client.requestNearbyList(5); }, [&] { client.readNearbyListReply(); });
    for (const char* shape : {"/test/e0", "/test/status404", "/test/cut-body", "/test/trickle", "/nowhere"}) {
        serve(shape);
        exchange(reg, readReg);
    }
    std::filesystem::remove(folder + "server");
    exchange(reg, readReg);
    writeText(folder + "queries", queries);
}

TEST(ScoreLog, NoLogShowsTheIdentifier) {
    testing_support::TempFolder folder;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const testing_support::RunnerResult run =
        testing_support::runAutoplay(std::string(kChildFolder) + "=" + folder.path() + " OSTRAVEL_DEBUG_LOG=1 " + self,
                                     "--gtest_filter=ScoreLogChild.RequestsOfEveryOutcome");
    // Nothing of the child's output is printed here: it is what is checked.
    ASSERT_TRUE(testing_support::ranCleanly(run));
    const std::string id = text(testing_support::readBytes(folder.file("id")));
    const std::string queries = text(testing_support::readBytes(folder.file("queries")));
    const std::string serviceLog = text(testing_support::readBytes(folder.file("service.log")));
    ASSERT_GT(id.size(), 15u);
    ASSERT_FALSE(queries.empty());
    // The logs were on and said something of each outcome.
    EXPECT_NE(run.output.find("online: request 11 answered with code 2"), std::string::npos);
    EXPECT_NE(run.output.find("online: request 11 failed: out of time"), std::string::npos);
    EXPECT_NE(serviceLog.find("register: code 2"), std::string::npos);
    EXPECT_NE(serviceLog.find("score: success"), std::string::npos);

    // The identifier, in clear and encoded at each of the three offsets a
    // field string can give it, and every query that went out.
    std::vector<std::string> secrets = {id};
    for (size_t offset = 0; offset < 3; ++offset) {
        const std::string encoded = net::encodeQuery(std::string(offset, '|') + id);
        secrets.push_back(encoded.substr((8 * offset + 5) / 6 + 1, 12));
    }
    size_t from = 0;
    for (size_t end = queries.find('\n'); end != std::string::npos; end = queries.find('\n', from)) {
        const std::string url = queries.substr(from, end - from);
        from = end + 1;
        const size_t b = url.find("b=");
        if (b != std::string::npos) {
            secrets.push_back(url.substr(b, url.find('&', b) - b));
        }
    }
    for (size_t i = 0; i < secrets.size(); ++i) {
        // Where a log holds one, say which, not what.
        EXPECT_EQ(run.output.find(secrets[i]), std::string::npos) << "secret " << i << " in the test's output";
        EXPECT_EQ(serviceLog.find(secrets[i]), std::string::npos) << "secret " << i << " in the service's log";
    }
    EXPECT_EQ(serviceLog.find("GET "), std::string::npos) << "no request line in the service's log";
}

}  // namespace
