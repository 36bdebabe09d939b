// The online scores: our score service's requests a second with eight
// clients at once, beside the same service refusing a path it does not
// serve (its HTTP handling alone, no database); the client's whole exchange
// on the game thread, beside the handset's 66.7 ms tick that it holds up;
// and reading a ranking list of 500 and of 5000 rows, beside a copy of its
// bytes.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/program_folder.h"
#include "bench/run_times.h"
#include "common/score_service_process.h"
#include "net/http_response.h"
#include "net/score_client.h"
#include "platform/headless.h"
#include "platform/http_socket.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTickMicroseconds = 1e6 / 15.0;
constexpr int kClients = 8;

// The service on a free loopback port over a database of its own, and the
// program folder whose "server" file names it.
struct Service {
    std::string folder;
    std::unique_ptr<tools::ScoreServiceProcess> process;

    Service() {
        const std::string name = "ostravel-score-bench-" + std::to_string(platform::randomSeed() % 1000000000);
        folder = (std::filesystem::temp_directory_path() / name).string() + "/";
        std::filesystem::create_directories(folder);
        platform::headless::setProgramFolder(folder);
        base::setProgramFolder(platform::programFolder());
        tools::ScoreServiceProcess::Options options;
        options.database = folder + "scores.db";
        options.log = folder + "service.log";
        options.quiet = true;
        process = std::make_unique<tools::ScoreServiceProcess>(options);
        const std::string text = process->serverFileText(tools::ScoreServiceProcess::servicePath());
        std::FILE* f = std::fopen((folder + "server").c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    ~Service() {
        process.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

Service& service() {
    static Service s;
    return s;
}

// A new player with a score: every run of a benchmark function makes its own.
std::unique_ptr<net::ScoreClient> registeredPlayer() {
    static std::atomic<int> players{1000};
    auto client = std::make_unique<net::ScoreClient>();
    net::makeUserId(client->userId);
    client->playerName = "BENCH" + std::to_string(players++);
    client->sendRegister();
    client->readRegisterReply();
    client->resetHttpRequest();
    client->sendScore(10);
    client->readScoreReply();
    client->resetHttpRequest();
    return client;
}

void BM_ExchangeTopList(benchmark::State& state) {
    if (!service().process->running()) {
        state.SkipWithError("the score service did not start");
        return;
    }
    auto client = registeredPlayer();
    for (auto _ : state) {
        client->requestTopList();
        client->readTopListReply();
        if (client->status != 0) {
            state.SkipWithError("a request failed");
            break;
        }
        client->resetHttpRequest();
    }
}
BENCHMARK(BM_ExchangeTopList)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ExchangeScore(benchmark::State& state) {
    if (!service().process->running()) {
        state.SkipWithError("the score service did not start");
        return;
    }
    auto client = registeredPlayer();
    int32_t score = 100;
    for (auto _ : state) {
        client->sendScore(++score);  // a better score each time: a committed write
        client->readScoreReply();
        if (client->status != 0) {
            state.SkipWithError("a request failed");
            break;
        }
        client->resetHttpRequest();
    }
}
BENCHMARK(BM_ExchangeScore)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Requests answered to all clients of a threaded run, over its wall time.
struct Throughput {
    std::atomic<int64_t> requests{0};
    std::atomic<int64_t> failures{0};
    Clock::time_point start;
    double perSecond = 0;

    // Thread 0 times the run: the threads enter and leave the loop together.
    void begin(const benchmark::State& state) {
        if (state.thread_index() == 0) {
            requests = 0;
            failures = 0;
            start = Clock::now();
        }
    }
    void end(benchmark::State& state) {
        if (state.thread_index() == 0) {
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            perSecond = static_cast<double>(requests.load()) / seconds;
            state.counters["requests_a_second"] = perSecond;
            state.counters["failures"] = static_cast<double>(failures.load());
        }
    }
};

Throughput served;
Throughput refused;

// Eight clients at once, each asking for the top list and submitting a
// better score in turn.
void BM_ServiceRequests(benchmark::State& state) {
    if (!service().process->running()) {
        state.SkipWithError("the score service did not start");
        return;
    }
    auto client = registeredPlayer();
    int32_t score = 1000;
    bool first = true;
    for (auto _ : state) {
        if (first) {
            served.begin(state);
            first = false;
        }
        client->requestTopList();
        client->readTopListReply();
        served.failures += client->status != 0;
        client->resetHttpRequest();
        client->sendScore(++score);
        client->readScoreReply();
        served.failures += client->status != 0;
        client->resetHttpRequest();
        served.requests += 2;
    }
    served.end(state);
}
BENCHMARK(BM_ServiceRequests)->Threads(kClients)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same clients asking for a path the service does not serve.
void BM_ServiceNotFound(benchmark::State& state) {
    if (!service().process->running()) {
        state.SkipWithError("the score service did not start");
        return;
    }
    net::ServiceAddress address;
    net::parseServerFile(service().process->serverFileText("/nowhere"), address);
    std::string text;
    net::buildHttpRequest(address, "b=x&v=1", text);
    bool first = true;
    for (auto _ : state) {
        if (first) {
            refused.begin(state);
            first = false;
        }
        net::HttpResponseReader reader;
        const platform::ExchangeResult result = platform::exchangeOverTcp(
            address.host, address.port, text.data(), text.size(), reader, net::kExchangeTimeLimitMs);
        refused.failures += result != platform::ExchangeResult::Ok || reader.status() != 404;
        ++refused.requests;
    }
    refused.end(state);
}
BENCHMARK(BM_ServiceNotFound)->Threads(kClients)->UseRealTime()->Unit(benchmark::kMillisecond);

std::string listOf(int64_t rows) {
    std::string body = "f|13|1|s|";
    for (int64_t i = 1; i <= rows; ++i) {
        body += std::to_string(i) + "|PLAYER" + std::to_string(i) + "|" + std::to_string(900000 - i) + "|";
    }
    return body;
}

// A list of 500 and of 5000 rows: one pass over the fields takes ten times as long for ten times the rows.
void BM_ReadList(benchmark::State& state) {
    net::ScoreClient client;
    const std::string body = listOf(state.range(0));
    for (auto _ : state) {
        client.request.hasBody = true;
        client.request.body = body;
        client.readNearbyListReply();
        benchmark::DoNotOptimize(client.rows.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_ReadList)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_CopyList(benchmark::State& state) {
    const std::string body = listOf(5000);
    std::vector<char> copy(body.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), body.data(), body.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_CopyList)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    double top = 0;
    double score = 0;
    if (times.find("BM_ExchangeTopList", top) && times.find("BM_ExchangeScore", score)) {
        std::printf(
            "\none exchange on the game thread: top list %.2f ms, score %.2f ms; the tick is %.1f ms: %.3f "
            "and %.3f ticks (the time limit: %u ms)\n",
            top / 1000, score / 1000, kTickMicroseconds / 1000, top / kTickMicroseconds, score / kTickMicroseconds,
            static_cast<unsigned>(net::kExchangeTimeLimitMs));
    }
    if (served.perSecond > 0 && refused.perSecond > 0) {
        std::printf(
            "the service, %d clients at once: %.0f requests a second (half of them committed scores, %lld "
            "failed); %.0f a second refusing a path it does not serve (%lld failed): %.2f of that\n",
            kClients, served.perSecond, static_cast<long long>(served.failures.load()), refused.perSecond,
            static_cast<long long>(refused.failures.load()), served.perSecond / refused.perSecond);
    }
    double large = 0;
    double copy = 0;
    // The function's last run is the one of 5000 rows; the table above shows 500 beside it.
    if (times.find("BM_ReadList", large) && times.find("BM_CopyList", copy)) {
        std::printf("a list of 5000 rows: read in %.0f us, its bytes copied in %.1f us: %.0f times a copy\n", large,
                    copy, large / copy);
    }
    benchmark::Shutdown();
    return 0;
}
