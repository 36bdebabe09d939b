#pragma once
// Sound on wave-out devices that play only as a test hands their buffers
// back, in a program folder of its own; WAV images made by the content
// builder's writer.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/sound_output.h"
#include "packbuild/wav_writer.h"
#include "platform/headless.h"
#include "support/temp_folder.h"

namespace audio_testing {

class ManualSoundTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    testing_support::TempFolder folder;
};

// A mono WAV image of 16-bit samples, stored in `bits` (8: the high byte).
packbuild::Bytes wavImage(uint32_t rate, uint16_t bits, const std::vector<int16_t>& samples);
std::vector<int16_t> samplesOf(const platform::headless::HandedBackBuffer& buffer);

// An open sound output on a manual device, and the chunks it plays.
class OutputTest : public ManualSoundTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Binds a slot to an image kept by the test; false when it is refused.
    bool bind(int32_t slot, packbuild::Bytes image);
    int32_t start(int32_t slot, bool loop);
    // The next buffer the device plays, handed back once the output is
    // idle again.
    platform::headless::HandedBackBuffer pull();
    // A fresh ring and no voice, on a new device.
    void reopen();
    // Past the four primers and the chunk that was never mixed: from here on
    // the chunks come as mixed from the open on, 1378 samples each.
    void skipLeadIn();
    std::vector<int16_t> nextChunk();

    audio::SoundOutput* output = nullptr;
    std::vector<packbuild::Bytes> images;
};

}  // namespace audio_testing
