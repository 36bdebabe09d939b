// The mixer: one chunk of 1378 samples from 8 voices (8- and 16-bit, at
// several rates, looping and pitched), beside the 62.5 ms the chunk plays
// for and beside the bare sum of eight sample arrays into one clamped
// chunk, measured in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound_output.h"
#include "bench/run_times.h"
#include "packbuild/wav_writer.h"

namespace {

constexpr uint32_t kChunk = audio::SoundOutput::kChunkSamples;
constexpr double kChunkMicroseconds = 1e6 * kChunk / audio::kMixRate;  // 62.5 ms

struct Voices {
    audio::Mixer mixer;
    std::vector<packbuild::Bytes> images;

    Voices() {
        struct Kind {
            uint32_t rate;
            uint16_t bits;
            int32_t pitch;  // thousandths
        };
        // Engine loops recorded low and played fast, and effects at their
        // own rates.
        static constexpr Kind kKinds[] = {{1378, 8, 20000},  {1838, 16, 16000}, {2205, 8, 12000},  {8000, 8, 1000},
                                          {11025, 16, 1200}, {16000, 16, 900},  {22050, 16, 1000}, {44100, 8, 1500}};
        images.reserve(std::size(kKinds));
        for (const Kind& k : kKinds) {
            std::vector<int16_t> samples(4000);
            for (size_t i = 0; i < samples.size(); ++i) {
                samples[i] = static_cast<int16_t>((i * 977) % 20000 - 10000);
            }
            images.push_back(packbuild::writeWav({1, k.rate, k.bits, packbuild::pcmData(samples, k.bits)}));
            const auto slot = static_cast<int32_t>(images.size() - 1);
            audio::prepareWaveSample(mixer.slots[static_cast<size_t>(slot)], images.back().data(),
                                     static_cast<uint32_t>(images.back().size()));
            const int32_t handle = audio::startVoice(mixer, slot, true);
            audio::setVoicePitch(*audio::findVoice(mixer, handle), k.pitch);
        }
    }
};

void BM_MixChunkOfEightVoices(benchmark::State& state) {
    Voices voices;
    std::array<int16_t, kChunk> chunk{};
    for (auto _ : state) {
        audio::mixVoices(voices.mixer, chunk.data(), kChunk);
        benchmark::DoNotOptimize(chunk.data());
    }
    state.SetItemsProcessed(state.iterations() * kChunk);  // items = output samples
}
BENCHMARK(BM_MixChunkOfEightVoices)->Unit(benchmark::kMicrosecond);

// The least a mixer of eight voices does: eight arrays summed and clamped.
void BM_SumEightArrays(benchmark::State& state) {
    std::vector<std::array<int16_t, kChunk>> sources(8);
    for (size_t v = 0; v < sources.size(); ++v) {
        for (uint32_t i = 0; i < kChunk; ++i) {
            sources[v][i] = static_cast<int16_t>((i * (v + 3)) % 8000);
        }
    }
    std::array<int16_t, kChunk> chunk{};
    for (auto _ : state) {
        for (uint32_t i = 0; i < kChunk; ++i) {
            int32_t sum = 0;
            for (const auto& source : sources) {
                sum += source[i];
            }
            chunk[i] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
        }
        benchmark::DoNotOptimize(chunk.data());
    }
    state.SetItemsProcessed(state.iterations() * kChunk);
}
BENCHMARK(BM_SumEightArrays)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    double mix = 0;
    double sum = 0;
    if (times.find("BM_MixChunkOfEightVoices", mix)) {
        std::printf("\none chunk: mixed in %.1f us, plays for %.0f us: %.2f%% of its playing time\n", mix,
                    kChunkMicroseconds, 100.0 * mix / kChunkMicroseconds);
        if (times.find("BM_SumEightArrays", sum)) {
            std::printf("mixing / the bare sum of eight arrays = %.2f\n", mix / sum);
        }
    }
    benchmark::Shutdown();
    return 0;
}
