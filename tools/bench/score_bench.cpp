// The online scores: our score service's requests a second with eight
// clients at once, beside the same service refusing a path it does not
// serve (no database touched); the client's whole exchange on the game
// thread, beside the handset's 66.7 ms tick it holds up; and reading a
// ranking list of 5000 rows, beside a copy of its bytes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/program_folder.h"
#include "bench/run_times.h"
#include "common/score_service_process.h"
#include "net/score_client.h"
#include "platform/headless.h"
#include "platform/http_socket.h"
#include "platform/platform.h"

namespace {

constexpr double kTickMicroseconds = 1e6 / 15.0;

struct Service {
    std::string folder;
    std::unique_ptr<tools::ScoreServiceProcess> process;

    Service() {
        folder = (std::filesystem::temp_directory_path() /
                  ("ostravel-score-bench-" + std::to_string(platform::randomSeed() % 1000000000)))
                     .string() +
                 "/";
        std::filesystem::create_directories(folder);
        platform::headless::setProgramFolder(folder);
        base::setProgramFolder(platform::programFolder());
        tools::ScoreServiceProcess::Options options;
        options.database = folder + "scores.db";
        options.log = folder + "service.log";
        options.quiet = true;
        process = std::make_unique<tools::ScoreServiceProcess>(options);
        serve(tools::ScoreServiceProcess::servicePath());
    }
    ~Service() {
        process.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    void serve(const std::string& path) const {
        const std::string text = process->serverFileText(path);
        std::FILE* f = std::fopen((folder + "server").c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
};

Service& service() {
    static Service s;
    return s;
}

std::unique_ptr<net::ScoreClient> registeredPlayer(int number) {
    auto client = std::make_unique<net::ScoreClient>();
    net::makeUserId(client->userId);
    client->playerName = "BENCH" + std::to_string(1000 + number);
    client->sendRegister();
    client->readRegisterReply();
    client->resetHttpRequest();
    client->sendScore(number * 10);
    client->readScoreReply();
    client->resetHttpRequest();
    return client;
}

void BM_ExchangeTopList(benchmark::State& state) {
    if (!service().process->running()) {
        state.SkipWithError("the score service did not start");
        return;
    }
    auto client = registeredPlayer(0);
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
BENCHMARK(BM_ExchangeTopList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExchangeScore(benchmark::State& state) {
    if (!service().process->running()) {
        state.SkipWithError("the score service did not start");
        return;
    }
    auto client = registeredPlayer(1);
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
BENCHMARK(BM_ExchangeScore)->Unit(benchmark::kMillisecond)->UseRealTime();

// Eight clients at once, each asking for the top list and submitting a
// score in turn.
void BM_ServiceRequests(benchmark::State& state) {
    if (!service().process->running()) {
        state.SkipWithError("the score service did not start");
        return;
    }
    auto client = registeredPlayer(10 + state.thread_index());
    int32_t score = 1000;
    int64_t requests = 0;
    for (auto _ : state) {
        client->requestTopList();
        client->readTopListReply();
        client->resetHttpRequest();
        client->sendScore(++score);
        client->readScoreReply();
        client->resetHttpRequest();
        requests += 2;
    }
    state.SetItemsProcessed(requests);
}
BENCHMARK(BM_ServiceRequests)->Threads(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same clients asking for a path the service does not serve: its HTTP
// handling alone.
void BM_ServiceNotFound(benchmark::State& state) {
    if (!service().process->running()) {
        state.SkipWithError("the score service did not start");
        return;
    }
    if (state.thread_index() == 0) {
        service().serve("/nowhere");
    }
    int64_t requests = 0;
    net::HttpRequest request;
    for (auto _ : state) {
        net::httpGet(request, "b=x&v=1", "x", net::kExchangeTimeLimitMs);
        ++requests;
    }
    state.SetItemsProcessed(requests);
    if (state.thread_index() == 0) {
        service().serve(tools::ScoreServiceProcess::servicePath());
    }
}
BENCHMARK(BM_ServiceNotFound)->Threads(8)->UseRealTime()->Unit(benchmark::kMillisecond);

std::string longList() {
    std::string body = "f|13|1|s|";
    for (int i = 1; i <= 5000; ++i) {
        body += std::to_string(i) + "|PLAYER" + std::to_string(i) + "|" + std::to_string(900000 - i) + "|";
    }
    return body;
}

void BM_ReadLongList(benchmark::State& state) {
    net::ScoreClient client;
    const std::string body = longList();
    for (auto _ : state) {
        client.request.hasBody = true;
        client.request.body = body;
        client.readNearbyListReply();
        benchmark::DoNotOptimize(client.rows.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_ReadLongList)->Unit(benchmark::kMicrosecond);

void BM_CopyLongList(benchmark::State& state) {
    const std::string body = longList();
    std::vector<char> copy(body.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), body.data(), body.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_CopyLongList)->Unit(benchmark::kMicrosecond);

// The run times, and the requests a second of the runs that count them.
class ScoreTimes : public bench::RunTimes {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        bench::RunTimes::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto rate = run.counters.find("items_per_second");
            if (rate != run.counters.end() && run.run_type == Run::RT_Iteration) {
                rates[run.benchmark_name()] = rate->second.value;
            }
        }
    }
    bool rate(const std::string& name, double& perSecond) const {
        const auto found = rates.find(name);
        if (found == rates.end()) {
            return false;
        }
        perSecond = found->second;
        return true;
    }

private:
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ScoreTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    double top = 0;
    double score = 0;
    if (times.find("BM_ExchangeTopList", top) && times.find("BM_ExchangeScore", score)) {
        std::printf(
            "\none exchange on the game thread: top list %.2f ms, score %.2f ms; the tick is %.1f ms: %.3f "
            "and %.3f ticks (time limit %u ms)\n",
            top / 1000, score / 1000, kTickMicroseconds / 1000, top / kTickMicroseconds, score / kTickMicroseconds,
            static_cast<unsigned>(net::kExchangeTimeLimitMs));
    }
    double served = 0;
    double refused = 0;
    if (times.rate("BM_ServiceRequests/real_time/threads:8", served) &&
        times.rate("BM_ServiceNotFound/real_time/threads:8", refused)) {
        std::printf(
            "the service, eight clients at once: %.0f requests a second (half of them committed scores); "
            "%.0f a second refusing a path it does not serve: %.2f of that\n",
            served, refused, served / refused);
    }
    double read = 0;
    double copy = 0;
    if (times.find("BM_ReadLongList", read) && times.find("BM_CopyLongList", copy)) {
        std::printf("a list of 5000 rows: read in %.0f us, copied in %.1f us: %.0f times a copy\n", read, copy,
                    read / copy);
    }
    benchmark::Shutdown();
    return 0;
}
