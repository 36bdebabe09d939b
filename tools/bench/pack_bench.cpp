// The pack reader's throughput (MB/s of decompressed data) beside a plain
// zlib decompression of the same bytes held in memory.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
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

void BM_PackReader(benchmark::State& state) {
    preparePack();
    const auto chunk = static_cast<int32_t>(state.range(0));
    packbuild::Bytes out(static_cast<size_t>(chunk));
    for (auto _ : state) {
        content::PackStream* ps = content::openPack("bench.bar");
        if (ps == nullptr) {
            state.SkipWithError("the pack does not open");
            return;
        }
        for (size_t done = 0; done < kDataSize; done += static_cast<size_t>(chunk)) {
            const auto n = static_cast<int32_t>(std::min(kDataSize - done, static_cast<size_t>(chunk)));
            if (content::readPack(*ps, out.data(), n) != 0) {
                state.SkipWithError("the pack ended early");
                break;
            }
        }
        benchmark::DoNotOptimize(out.data());
        content::closePack(ps);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDataSize));
    state.counters["ratio"] = static_cast<double>(kDataSize) / static_cast<double>(sampleFile().size());
}
BENCHMARK(BM_PackReader)->Arg(4)->Arg(256)->Arg(10240)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_PlainZlib(benchmark::State& state) {
    const packbuild::Bytes& file = sampleFile();
    packbuild::Bytes out(kDataSize);
    for (auto _ : state) {
        uLongf size = static_cast<uLongf>(out.size());
        if (uncompress(out.data(), &size, file.data() + 8, static_cast<uLong>(file.size() - 8)) != Z_OK ||
            size != kDataSize) {
            state.SkipWithError("zlib failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDataSize));
}
BENCHMARK(BM_PlainZlib)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
