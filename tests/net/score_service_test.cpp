// The score client against our own score service on a loopback port: every
// kind of request, the service's answers of every shape (its test switch),
// and the service itself under load, killed and restarted, and fed bad
// queries.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/score_service_process.h"
#include "net/score_client.h"
#include "net/score_service_settings.h"
#include "support/temp_folder.h"

namespace {

using net::HttpFailure;
using net::ScoreClient;
using tools::ScoreServiceProcess;
using Clock = std::chrono::steady_clock;

// What a table row allows an exchange beyond the client's time limit.
constexpr auto kSlack = std::chrono::milliseconds(2000);
// The limit handed to clients and bare requests alike. With kSlack a table row may take up to 3000
// + 2000 = 5000 ms, and one that times out must take at least 2950 ms.
constexpr uint32_t kTestTimeLimitMs = 3000;

// Builds the start of a field string and appends rest untouched, so the caller supplies the
// closing bar and a test can leave it out. With kind 0 and rest "s|5|" the result is "f|0|i|", the
// game id, then "|s|5|".
std::string fieldsOf(int kind, const std::string& rest) {
    return "f|" + std::to_string(kind) + "|i|" + std::to_string(net::kScoreGameId) + "|" + rest;
}

// GoogleTest builds a new fixture for each test, so each one has its own folder, database and
// service process. Clients find the service through the "server" file in that folder, and the
// helpers steer them by rewriting it.
class ScoreServiceTest : public ::testing::Test {
protected:
    // The folder has to be the program folder before a request is made, since the "server" file is
    // looked up there. A fatal failure inside start() makes GoogleTest skip the test body.
    void SetUp() override {
        folder.useAsProgramFolder();
        start();
    }

    // Also restarts the service within a test. The database path stays the same, so players and
    // scores carry over, and the last step rewrites the "server" file so that clients made earlier
    // reach the new process.
    void start(uint16_t port = 0) {
        ScoreServiceProcess::Options options;
        options.database = folder.file("scores.db");
        options.log = folder.file("service.log");
        options.port = port;
        options.testShapes = true;
        // The new process object is built before the assignment destroys the old one. A test that
        // restarts therefore calls stop() or kill() first, or two processes would share one
        // database.
        service = std::make_unique<ScoreServiceProcess>(options);
        ASSERT_TRUE(service->running()) << "the score service did not start (python3 is installed by scripts/setup.sh)";
        useShape("");
    }

    // Sends the requests to the service's own path, or to a test shape.
    void useShape(const std::string& shape) {
        // An empty shape stands for the service's own path; "e0" becomes "/test/e0".
        writeServerFile(service->serverFileText(shape.empty() ? ScoreServiceProcess::servicePath() : "/test/" + shape));
    }

    // Writes the text as it is, which lets a test point the client at an address the service would
    // not give, or at malformed text.
    void writeServerFile(const std::string& text) {
        testing_support::writeBytes(folder.file("server"), std::vector<uint8_t>(text.begin(), text.end()));
    }

    // A client of a new installation.
    std::unique_ptr<ScoreClient> newPlayer(const std::string& name = "") {
        // Nothing is sent here: the service first hears of this identifier when the test calls
        // sendRegister().
        auto client = std::make_unique<ScoreClient>();
        net::makeUserId(client->userId);
        client->playerName = name;
        client->timeLimitMs = kTestTimeLimitMs;
        return client;
    }

    // Registers and submits a score through the service's own path.
    std::unique_ptr<ScoreClient> playerWithScore(const std::string& name, int32_t score) {
        // Each exchange goes send, read, reset. The status outlives the reset, so it can be
        // checked afterwards. The checks are EXPECT because ASSERT macros do not compile in a
        // function that returns a value.
        auto client = newPlayer(name);
        client->sendRegister();
        client->readRegisterReply();
        client->resetHttpRequest();
        EXPECT_EQ(client->status, 0) << name;
        client->sendScore(score);
        client->readScoreReply();
        client->resetHttpRequest();
        EXPECT_EQ(client->status, 0) << name;
        return client;
    }

    // The connections the service has taken so far.
    int connections() {
        // Overwrites the "server" file and leaves it at the service's own path, so a test picks
        // its shape after this call, not before. Tests compare two results for equality, which
        // relies on the count leaving out the requests made here.
        useShape("count");
        net::HttpRequest request;
        // The "x" stands in the place of the service URL, which must not be empty; where the
        // request goes is decided by the "server" file. A return of 1 means a reply arrived.
        EXPECT_EQ(net::httpGet(request, "", "x", kTestTimeLimitMs), 1);
        useShape("");
        return std::atoi(request.body.c_str());
    }

    // Members are destroyed in reverse order, so the service goes before the folder that holds its
    // database and log. Keep this declaration first.
    testing_support::TempFolder folder;
    std::unique_ptr<ScoreServiceProcess> service;
};

// ---- The four requests through the service's own path ---------------------------

TEST_F(ScoreServiceTest, ANewPlayerRegistersSubmitsAndSeesBothLists) {
    // Registered first so that its name is taken below and its 900 points give the lists a second
    // row.
    auto rival = playerWithScore("RIVAL", 900);
    auto client = newPlayer();

    client->sendRegister();  // no name yet: the service asks for one
    client->readRegisterReply();
    EXPECT_FALSE(client->request.failed);
    EXPECT_EQ(client->status, 2);
    client->resetHttpRequest();

    client->playerName = "AB";  // too short for the service
    client->sendRegister();
    client->readRegisterReply();
    EXPECT_EQ(client->status, 3);
    client->resetHttpRequest();

    client->playerName = "RIVAL";  // taken: another name is proposed
    client->sendRegister();
    client->readRegisterReply();
    EXPECT_EQ(client->status, 5);
    EXPECT_EQ(client->playerName, "RIVAL1");
    client->resetHttpRequest();

    client->sendScore(500);  // not registered yet
    client->readScoreReply();
    EXPECT_EQ(client->status, 4);
    EXPECT_EQ(client->submittedRank, net::kNotGiven);
    client->resetHttpRequest();

    // The refusal above already put RIVAL1 into playerName, so the same call now succeeds without
    // the test setting a name.
    client->sendRegister();  // takes the proposed name
    client->readRegisterReply();
    EXPECT_EQ(client->status, 0);
    EXPECT_EQ(client->playerName, "RIVAL1");
    client->resetHttpRequest();

    // 1200 beats the rival's 900, hence rank 1.
    client->sendScore(1200);
    client->readScoreReply();
    EXPECT_EQ(client->status, 0);
    EXPECT_EQ(client->submittedRank, 1);
    client->resetHttpRequest();

    client->requestTopList();
    EXPECT_EQ(client->rowCount, net::kNotGiven);  // emptied when the request starts
    client->readTopListReply();
    EXPECT_EQ(client->status, 0);
    EXPECT_EQ(client->ownRank, 1);
    EXPECT_EQ(client->ownScore, 1200);
    ASSERT_EQ(client->rowCount, 2);
    EXPECT_EQ(client->rows[0].name, "RIVAL1");
    EXPECT_EQ(client->rows[1].name, "RIVAL");
    EXPECT_EQ(client->rows[1].score, 900);
    client->resetHttpRequest();

    client->requestNearbyList(5);
    client->readNearbyListReply();
    EXPECT_EQ(client->status, 0);
    ASSERT_EQ(client->rowCount, 2);
    EXPECT_EQ(client->rows[1].rank, 2);
    client->resetHttpRequest();

    // A lower score keeps the best one.
    client->sendScore(100);
    client->readScoreReply();
    // Had 100 replaced 1200, the rival's 900 would lead and the rank would be 2.
    EXPECT_EQ(client->submittedRank, 1);
}

TEST_F(ScoreServiceTest, PlayersAndScoresOutliveARestart) {
    auto client = playerWithScore("KEEPER", 4321);
    service->stop();
    start();
    // With the name emptied here, the KEEPER checked below can only have come from the restarted
    // service, which knows the player by the identifier.
    client->playerName.clear();
    client->sendRegister();  // a known player without a name logs in
    client->readRegisterReply();
    EXPECT_EQ(client->status, 0);
    EXPECT_EQ(client->playerName, "KEEPER");
    client->resetHttpRequest();
    client->requestTopList();
    client->readTopListReply();
    EXPECT_EQ(client->ownScore, 4321);
}

// ---- Answers of every shape ------------------------------------------------------

struct ShapeCase {
    // One row of the table below. Besides the two forms named at the server field, "-" removes the
    // "server" file and an empty string picks the service's own path.
    const char* name;
    std::string server;  // the "server" file: a test shape, or the whole text when it starts with "="
    bool failed;
    // Stays kStatusPending where no result code was obtained, which includes the "e0" answer
    // although that request does not count as failed.
    int32_t status;
    HttpFailure failure;
    // False where the service's connection count must stay the same. The refused connection
    // belongs here too, as it goes to port 1 and not to the service.
    bool networkTouched = true;
};

TEST_F(ScoreServiceTest, EveryShapeOfAnswerGivesItsResultWithinTheTimeLimit) {
    // One client serves the whole table, so a row also shows that the failure before it left the
    // client usable. Its name and score reappear in the expected answer line.
    auto player = playerWithScore("SHAPER", 777);
    const std::string word128(128, 'w');
    // The first seven rows deliver the same answer line in different framings and must give
    // identical results. The others end without a result code, and the failure value tells at
    // which stage.
    const std::vector<ShapeCase> cases = {
        {"the service's own path", "", false, 0, HttpFailure::None},
        {"chunked", "chunked", false, 0, HttpFailure::None},
        {"kept alive with a length", "keepalive", false, 0, HttpFailure::None},
        {"up to the close", "close", false, 0, HttpFailure::None},
        {"many small writes", "smallwrites", false, 0, HttpFailure::None},
        {"lines before the answer", "multiline", false, 0, HttpFailure::None},
        {"an interim response first", "interim", false, 0, HttpFailure::None},
        {"error code 0", "e0", false, net::kStatusPending, HttpFailure::None},
        {"HTTP 404", "status404", true, net::kStatusPending, HttpFailure::HttpStatus},
        {"HTTP 500", "status500", true, net::kStatusPending, HttpFailure::HttpStatus},
        {"cut short in the headers", "cut-headers", true, net::kStatusPending, HttpFailure::BadReply},
        {"cut short in the body", "cut-body", true, net::kStatusPending, HttpFailure::BadReply},
        {"cut short in the chunks", "cut-chunked", true, net::kStatusPending, HttpFailure::BadReply},
        {"over the size limit", "oversize", true, net::kStatusPending, HttpFailure::BadReply},
        {"over the size limit up to the close", "oversize-close", true, net::kStatusPending, HttpFailure::BadReply},
        {"accepted, then silent", "silent", true, net::kStatusPending, HttpFailure::TimedOut},
        {"a trickle past the time limit", "trickle", true, net::kStatusPending, HttpFailure::TimedOut},
        {"a refused connection", "=127.0.0.1:1 /x", true, net::kStatusPending, HttpFailure::Connect, false},
        {"a host word too long", "=" + word128 + " /x", true, net::kStatusPending, HttpFailure::BadServerFile, false},
        {"a path word too long", "=127.0.0.1:" + std::to_string(service->port()) + " /" + word128, true,
         net::kStatusPending, HttpFailure::BadServerFile, false},
        {"one word", "=127.0.0.1", true, net::kStatusPending, HttpFailure::BadServerFile, false},
        {"no \"server\" file", "-", true, net::kStatusPending, HttpFailure::NoServerFile, false},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the row's "server" file is set, because connections() rewrites that file.
        const int before = connections();
        if (c.server == "-") {
            std::filesystem::remove(folder.file("server"));
        } else if (!c.server.empty() && c.server[0] == '=') {
            writeServerFile(c.server.substr(1));
        } else {
            useShape(c.server);
        }
        // The request call runs the whole exchange before it returns, so timing it alone measures
        // the network part; the read call then takes the result out of the reply.
        const auto start = Clock::now();
        player->requestTopList();
        const auto took = Clock::now() - start;
        player->readTopListReply();
        EXPECT_EQ(player->request.failed, c.failed);
        EXPECT_FALSE(player->request.busy);
        EXPECT_EQ(player->request.failure, c.failure);
        EXPECT_EQ(player->status, c.status);
        // For the trickle row this shows that the limit covers the exchange as a whole and does
        // not start again with each byte received.
        EXPECT_LE(took, std::chrono::milliseconds(kTestTimeLimitMs) + kSlack);
        if (c.status == 0) {
            // The one line of the answer whole, its CR LF kept, whatever came before it.
            EXPECT_EQ(player->request.body, "f|12|1|s|y|1|SHAPER|777|1|SHAPER|777|\r\n");
            EXPECT_EQ(player->ownRank, 1);
            EXPECT_EQ(player->ownScore, 777);
            ASSERT_EQ(player->rowCount, 1);
            EXPECT_EQ(player->rows[0].name, "SHAPER");
        } else {
            EXPECT_EQ(player->rowCount, net::kNotGiven);
        }
        // A lower bound as well, so that a request which gave up early cannot pass as a timeout.
        // The 50 ms allow for clock and timer rounding.
        if (c.failure == HttpFailure::TimedOut) {
            EXPECT_GE(took, std::chrono::milliseconds(kTestTimeLimitMs - 50));
        }
        player->resetHttpRequest();
        // Uses a request of its own and puts the "server" file back, which the last row had
        // removed.
        const int after = connections();
        if (!c.networkTouched) {
            EXPECT_EQ(after, before) << "a request that cannot be made touches no network";
        }
    }
}

TEST_F(ScoreServiceTest, ATooLongRequestIsNotSent) {
    const int before = connections();
    net::HttpRequest request;
    // The query alone exceeds kRequestLimit by the two characters of "b=", before a path or header
    // is added. The equal counts afterwards show that the refusal comes before a connection is
    // opened.
    EXPECT_EQ(net::httpGet(request, "b=" + std::string(net::kRequestLimit, 'q'), "x", kTestTimeLimitMs), 0);
    EXPECT_EQ(request.failure, HttpFailure::RequestTooLong);
    EXPECT_EQ(connections(), before);
    EXPECT_EQ(net::httpGet(request, "b=q", "", kTestTimeLimitMs), 0);  // no service URL
    EXPECT_EQ(request.failure, HttpFailure::NoServiceUrl);
    EXPECT_EQ(connections(), before);
}

TEST_F(ScoreServiceTest, AHostNameThatDoesNotResolveFailsWithinTheTimeLimit) {
    auto player = newPlayer("NOWHERE");
    writeServerFile("no-such-host.invalid /x");
    const auto start = Clock::now();
    player->sendRegister();
    EXPECT_LE(Clock::now() - start, std::chrono::milliseconds(kTestTimeLimitMs) + kSlack);
    EXPECT_TRUE(player->request.failed);
    // The .invalid domain is reserved and has no addresses, but a resolver may say so at once or
    // stay silent until the time runs out, so both failures are accepted.
    EXPECT_TRUE(player->request.failure == HttpFailure::NoAddress || player->request.failure == HttpFailure::TimedOut);
    // A name that resolves works as the dotted address does.
    writeServerFile("localhost:" + std::to_string(service->port()) + " " + ScoreServiceProcess::servicePath());
    player->resetHttpRequest();
    player->sendRegister();
    player->readRegisterReply();
    EXPECT_EQ(player->status, 0);
}

// ---- The service under load and faults --------------------------------------------

TEST_F(ScoreServiceTest, ManyClientsAtOnceLoseNoScore) {
    constexpr int kClients = 12;
    constexpr int kScores = 15;
    std::vector<std::unique_ptr<ScoreClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(newPlayer("LOAD" + std::to_string(100 + i)));
        // Longer than the usual limit, since twelve clients compete for one service and a slow
        // answer is not what this test looks for.
        clients.back()->timeLimitMs = 10000;
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        // The index is captured by value because the loop goes on changing it. Each thread uses
        // its own client, and the one thing they all write is the atomic counter.
        threads.emplace_back([&, i] {
            ScoreClient& c = *clients[i];
            c.sendRegister();
            c.readRegisterReply();
            failures += c.status != 0;
            c.resetHttpRequest();
            for (int s = 1; s <= kScores; ++s) {
                // Gives each client a separate range: client 0 sends 1 to 15, client 1 sends 1001
                // to 1015. No two final scores tie, so the ranks are fixed.
                c.sendScore(1000 * i + s);
                c.readScoreReply();
                failures += c.status != 0;
                c.resetHttpRequest();
                c.requestTopList();  // readers beside the writers
                c.readTopListReply();
                failures += c.status != 0;
                c.resetHttpRequest();
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(failures.load(), 0);
    for (int i = 0; i < kClients; ++i) {
        ScoreClient& c = *clients[i];
        c.requestTopList();
        c.readTopListReply();
        EXPECT_EQ(c.ownScore, 1000 * i + kScores) << i;
        // Client 11 ends with 11015 and rank 12 - 11 = 1; client 0 ends with 15 and rank 12.
        EXPECT_EQ(c.ownRank, kClients - i) << i;
        c.resetHttpRequest();
    }
}

TEST_F(ScoreServiceTest, KilledWhileWritingItKeepsEveryAnsweredScore) {
    constexpr int kClients = 8;
    std::vector<std::unique_ptr<ScoreClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(playerWithScore("KILL" + std::to_string(100 + i), 0));
    }
    // Both vectors get their full size here and do not grow, so each thread can write its own
    // element without a lock. The main thread reads them after the joins.
    std::vector<int32_t> answered(kClients, 0);
    std::vector<int32_t> attempted(kClients, 0);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        threads.emplace_back([&, i] {
            ScoreClient& c = *clients[i];
            for (int32_t s = 1; !stop && s < 100000; ++s) {
                // Noted before sending, while answered is noted after a good reply. At the kill
                // the two may differ by one, for the score then under way.
                attempted[i] = s;
                c.sendScore(s);
                c.readScoreReply();
                const bool ok = c.status == 0;
                c.resetHttpRequest();
                if (!ok) {
                    break;  // the service is gone
                }
                answered[i] = s;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // The kill comes before the stop flag, so that the clients are still submitting when the
    // process dies. Setting the flag first could let them finish their requests.
    service->kill();
    stop = true;
    for (std::thread& t : threads) {
        t.join();
    }
    // Started after the joins, so no client thread is reading the "server" file while it is
    // rewritten, and none can add a score to the new process.
    start();
    for (int i = 0; i < kClients; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(answered[i], 0) << "the service answered before it was killed";
        ScoreClient& c = *clients[i];
        c.requestTopList();
        c.readTopListReply();
        // If 57 was answered and 58 was under way, the database may hold either: 58 can have been
        // stored with its reply lost. Less than 57 would be a lost score, more than 58 one that
        // was not sent.
        EXPECT_GE(c.ownScore, answered[i]);
        EXPECT_LE(c.ownScore, attempted[i]);
        c.resetHttpRequest();
    }
}

TEST_F(ScoreServiceTest, BadQueriesGetErrorRepliesAndChangeNothing) {
    auto player = playerWithScore("STEADY", 3000);
    // Puts the player's rank, best score and the list rows into one string, starting
    // "1/3000|1,STEADY,3000" here, so that a single comparison covers them all.
    const auto snapshot = [&] {
        player->requestTopList();
        player->readTopListReply();
        std::string s = std::to_string(player->ownRank) + "/" + std::to_string(player->ownScore);
        for (const net::ScoreRow& row : player->rows) {
            s += "|" + std::to_string(row.rank) + "," + row.name + "," + std::to_string(row.score);
        }
        player->resetHttpRequest();
        return s;
    };
    const std::string before = snapshot();
    const std::string id = player->userId.data();
    // Each query goes with the HTTP status it must get; 0 marks a query that gets a normal reply
    // carrying an error code. That last row sends 999999, which would beat 3000 and show in the
    // snapshot if it were stored.
    const std::vector<std::pair<std::string, int32_t>> queries = {
        {"", 400},
        {"x=1", 400},
        {"b=!!!!&v=1", 400},
        {"b=" + net::encodeQuery("f|0|i|7035|u|" + id + "|s|1|") + "&v=1", 400},  // fields missing
        {"b=" + net::encodeQuery(fieldsOf(0, "u|" + id + "|l|0|t|1|s|9x|")) + "&v=1", 400},
        {"b=" + net::encodeQuery(fieldsOf(0, "u|" + id + "|l|0|t|1|s|99999999999|")) + "&v=1", 400},
        {"b=" + net::encodeQuery(fieldsOf(0, "u|" + id + "|l|0|t|1|s|5|s|6|")) + "&v=1", 400},
        {"b=" + net::encodeQuery(fieldsOf(0, "u|" + id + "|l|0|t|1|s|5")) + "&v=1", 400},  // no last bar
        {"b=" + net::encodeQuery(fieldsOf(0, "u|" + id + "|l|0|t|1|s|\x01|")) + "&v=1", 400},
        {"b=" + net::encodeQuery(fieldsOf(0, "u|\xe9" + id + "|l|0|t|1|s|5|")) + "&v=1", 400},
        {"b=" + net::encodeQuery(fieldsOf(0, "u|" + id + "|l|0|t|1|s|5|")) + "x&v=1", 400},  // one character more
        {"b=" + net::encodeQuery(fieldsOf(12, "u|" + id + "|p|100000|t|1|l|0|")) + "&v=1", 400},
        {"b=" + net::encodeQuery(fieldsOf(11, "n|" + std::string(200, 'N') + "|u|" + id + "|")) + "&v=1", 400},
        {"b=" + std::string(900, 'x') + "&v=1", 400},
        {"b=" + net::encodeQuery("f|0|i|1|u|" + id + "|l|0|t|1|s|999999|") + "&v=1", 0},  // another game: code 6
    };
    for (const auto& [query, httpStatus] : queries) {
        SCOPED_TRACE(query.substr(0, 40));
        net::HttpRequest request;
        const int32_t got = net::httpGet(request, query, "x", kTestTimeLimitMs);
        if (httpStatus == 0) {
            EXPECT_EQ(got, 1);
            // Searching backwards from position 0 can match at the start alone, so this tests for
            // a prefix: a reply of kind 0 with error code 6.
            EXPECT_EQ(request.body.rfind("f|0|1|e|6|", 0), 0u);
        } else {
            EXPECT_EQ(got, 0);
            EXPECT_EQ(request.httpStatus, httpStatus);
        }
    }
    // Requests longer than any the game sends, straight over TCP.
    for (const size_t length : {size_t{3000}, size_t{5000}}) {
        // The request text is written by hand because httpGet refuses requests over its own limit
        // before connecting.
        const std::string text = "GET " + ScoreServiceProcess::servicePath() + "?b=" + std::string(length, 'x') +
                                 "&v=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        net::HttpResponseReader reader;
        EXPECT_EQ(platform::exchangeOverTcp("127.0.0.1", service->port(), text.data(), text.size(), reader, 5000),
                  platform::ExchangeResult::Ok);
        // The two lengths fall on either side of 4096: the 3000 character query is read and
        // rejected as bad with 400, while the 5000 character one is turned away as too long with
        // 414.
        EXPECT_EQ(reader.status(), length < 4096 ? 400 : 414) << length;
    }
    // Compared once after both loops, so it covers the table's queries and the two long requests
    // together.
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
