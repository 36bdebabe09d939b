// The pack reader's throughput (MB/s of decompressed data) beside a plain
// zlib decompression of the same bytes held in memory. Its own main then
// prints the reader's throughput in reads of each size as a share of
// zlib's (1 = as fast as zlib alone), from rounds that run zlib and the
// reader one after the other, timed in the thread's processor time: the
// median of the rounds' ratios, so that a load on the machine that comes
// and goes touches both sides of a round alike.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/pack_stream.h"
#include "core/program.h"
#include "packbuild/pack_writer.h"
#include "platform/headless.h"

namespace {

constexpr size_t kDataSize = 16u << 20;

// Data that compresses about as well as the game's content: runs of
// repeated records with noise in the low bits.
const packbuild::Bytes& sampleData() {
    static const packbuild::Bytes data = [] {
        packbuild::Bytes out(kDataSize);
        uint32_t seed = 12345;
        for (size_t i = 0; i < out.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            out[i] = static_cast<uint8_t>((i % 64) * 3 + ((seed >> 28) & 3));
        }
        return out;
    }();
    return data;
}

const packbuild::Bytes& sampleFile() {
    static const packbuild::Bytes file = packbuild::writePackContainer(sampleData());
    return file;
}

// Writes the pack into a folder of its own and makes it the program folder.
void preparePack() {
    static bool ready = false;
    if (ready) {
        return;
    }
    const auto folder = std::filesystem::temp_directory_path() / "ostravel-pack-bench";
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / "bench.bar", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(sampleFile().data()), static_cast<std::streamsize>(sampleFile().size()));
    out.close();
    platform::headless::setProgramFolder(folder.string());
    core::initModulePaths();
    ready = true;
}

// The whole pack read in reads of `chunk` bytes; null when it went well.
const char* readWholePack(packbuild::Bytes& out, int32_t chunk) {
    content::PackStream* ps = content::openPack("bench.bar");
    if (ps == nullptr) {
        return "the pack does not open";
    }
    const char* error = nullptr;
    for (size_t done = 0; done < kDataSize; done += static_cast<size_t>(chunk)) {
        const auto n = static_cast<int32_t>(std::min(kDataSize - done, static_cast<size_t>(chunk)));
        if (content::readPack(*ps, out.data(), n) != 0) {
            error = "the pack ended early";
            break;
        }
    }
    benchmark::DoNotOptimize(out.data());
    content::closePack(ps);
    return error;
}

// The same bytes decompressed by zlib alone, into one buffer.
const char* inflateWholePack(packbuild::Bytes& out) {
    const packbuild::Bytes& file = sampleFile();
    uLongf size = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &size, file.data() + 8, static_cast<uLong>(file.size() - 8)) != Z_OK ||
        size != kDataSize) {
        return "zlib failed";
    }
    benchmark::DoNotOptimize(out.data());
    return nullptr;
}

void BM_PackReader(benchmark::State& state) {
    preparePack();
    const auto chunk = static_cast<int32_t>(state.range(0));
    packbuild::Bytes out(static_cast<size_t>(chunk));
    for (auto _ : state) {
        if (const char* error = readWholePack(out, chunk)) {
            state.SkipWithError(error);
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDataSize));
    state.counters["ratio"] = static_cast<double>(kDataSize) / static_cast<double>(sampleFile().size());
}
BENCHMARK(BM_PackReader)->Arg(4)->Arg(256)->Arg(10240)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_PlainZlib(benchmark::State& state) {
    packbuild::Bytes out(kDataSize);
    for (auto _ : state) {
        if (const char* error = inflateWholePack(out)) {
            state.SkipWithError(error);
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDataSize));
}
BENCHMARK(BM_PlainZlib)->Unit(benchmark::kMillisecond);

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Rounds of zlib alone and the reader in each read size, one after the
// other; prints the median of each size's ratios. False when a read failed.
bool compareInRounds(int rounds) {
    constexpr std::array<int32_t, 4> kReads = {4, 256, 10240, 65536};
    std::array<std::vector<double>, kReads.size()> ratios;
    packbuild::Bytes whole(kDataSize);
    packbuild::Bytes piece(65536);
    for (int round = 0; round < rounds; ++round) {
        double start = threadSeconds();
        if (const char* error = inflateWholePack(whole)) {
            std::printf("%s\n", error);
            return false;
        }
        const double zlib = threadSeconds() - start;
        for (size_t k = 0; k < kReads.size(); ++k) {
            start = threadSeconds();
            if (const char* error = readWholePack(piece, kReads[k])) {
                std::printf("%s\n", error);
                return false;
            }
            ratios[k].push_back(zlib / (threadSeconds() - start));
        }
    }
    std::printf("\nthe reader's throughput / plain zlib's (processor time; median of %d rounds, lowest, highest):\n",
                rounds);
    for (size_t k = 0; k < kReads.size(); ++k) {
        std::vector<double>& r = ratios[k];
        std::sort(r.begin(), r.end());
        std::printf("  reads of %5d bytes: %.3f (%.3f to %.3f)\n", kReads[k], r[r.size() / 2], r.front(), r.back());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // --once=N: reads the pack once in reads of N bytes (0: zlib alone) and
    // nothing else, for an instruction count.
    if (argc == 2 && std::strncmp(argv[1], "--once=", 7) == 0) {
        preparePack();
        const auto chunk = static_cast<int32_t>(std::strtol(argv[1] + 7, nullptr, 10));
        packbuild::Bytes out(chunk > 0 ? static_cast<size_t>(chunk) : kDataSize);
        const char* error = chunk > 0 ? readWholePack(out, chunk) : inflateWholePack(out);
        return error == nullptr ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    preparePack();
    const bool ok = compareInRounds(15);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
