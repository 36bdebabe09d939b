/*
 * Lets a test run a sound output by hand on the headless platform: it binds wave images to mixer
 * slots, starts voices and takes the played buffers back one at a time. Each pull waits until the
 * output thread has refilled the queue, so what a test hears does not hang on thread timing.
 */
#include "audio/audio_fixture.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace audio_testing {

void ManualSoundTest::SetUp() {
    platform::headless::reset();
    platform::headless::useManualWaveOut(true);
    folder.useAsProgramFolder();
}

void ManualSoundTest::TearDown() {
    EXPECT_EQ(platform::headless::openWaveDevices(), 0u) << "every device closes";
    platform::headless::reset();
}

packbuild::Bytes wavImage(uint32_t rate, uint16_t bits, const std::vector<int16_t>& samples) {
    return packbuild::writeWav({1, rate, bits, packbuild::pcmData(samples, bits)});
}

std::vector<int16_t> samplesOf(const platform::headless::HandedBackBuffer& buffer) {
    // An odd last byte is dropped: 5 bytes give 2 samples.
    std::vector<int16_t> samples(buffer.bytes.size() / 2);
    std::memcpy(samples.data(), buffer.bytes.data(), samples.size() * 2);
    return samples;
}

void OutputTest::SetUp() {
    ManualSoundTest::SetUp();
    images.reserve(audio::kSlotCount);  // the slots point into them
    output = new audio::SoundOutput();
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(output->openSoundOutput());
}

void OutputTest::TearDown() {
    // The output goes first, because the base teardown expects no wave device to be open.
    delete output;
    ManualSoundTest::TearDown();
}

// Every call adds an image, even for a slot bound before, so only kSlotCount calls fit the space
// reserved in SetUp.
bool OutputTest::bind(int32_t slot, packbuild::Bytes image) {
    images.push_back(std::move(image));
    packbuild::Bytes& bytes = images.back();
    return audio::prepareWaveSample(output->mixer.slots[static_cast<size_t>(slot)], bytes.data(),
                                    static_cast<uint32_t>(bytes.size())) == audio::kSampleOk;
}

int32_t OutputTest::start(int32_t slot, bool loop) {
    // Held through the return, as the output thread mixes from the same mixer.
    const auto guard = output->lockVoices();
    return audio::startVoice(output->mixer, slot, loop);
}

platform::headless::HandedBackBuffer OutputTest::pull() {
    platform::headless::HandedBackBuffer buffer;
    EXPECT_TRUE(platform::headless::handBackWaveBuffer(output->device, buffer)) << "the device starves";
    // The output thread writes the buffer back once it has mixed the next
    // chunk: with four queued it is idle, and a voice started now is heard
    // in the chunk that the next pull has mixed.
    platform::headless::WaveDeviceView view;
    // Gives up after 5000 sleeps of at least 1 ms, so a stalled thread fails the check below
    // instead of hanging the test.
    for (int tries = 0; tries < 5000; ++tries) {
        if (!platform::headless::viewWaveDevice(output->device, view) ||
            view.queued == audio::SoundOutput::kHeaderCount) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(view.queued, audio::SoundOutput::kHeaderCount);
    return buffer;
}

void OutputTest::reopen() {
    output->closeSoundOutput();
    {
        const auto guard = output->lockVoices();
        audio::freeAllVoices(output->mixer);
    }
    ASSERT_TRUE(output->openSoundOutput());
}

void OutputTest::skipLeadIn() {
    // With four buffers queued this makes five pulls: the four already waiting and the first one
    // mixed since.
    for (uint32_t i = 0; i < audio::SoundOutput::kHeaderCount + 1; ++i) {
        pull();
    }
}

std::vector<int16_t> OutputTest::nextChunk() {
    return samplesOf(pull());
}

}  // namespace audio_testing
