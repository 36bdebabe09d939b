// The mixer as the device hears it: chunks pulled from a manual device and
// checked sample by sample, and the WAV images a slot takes or refuses.

#include "audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "audio/audio_fixture.h"

namespace {

using audio_testing::OutputTest;
using audio_testing::wavImage;
using Samples = std::vector<int16_t>;

// Pulls buffers from the manual device and compares the mixed samples with values worked out by
// hand, after binding WAV images to slots and starting voices on them. Gain, voices and pitch are
// set before skipLeadIn, because the chunks behind the lead-in hold what was mixed from the open
// on. Helpers that set the gain or look up a voice hold the voice lock while they do. The
// PrepareWaveSampleTest cases need no device: they hand an image straight to prepareWaveSample and
// look at the slot it fills.
constexpr uint32_t kChunk = audio::SoundOutput::kChunkSamples;

// Neighbouring samples differ by a fixed amount, so a read at the wrong index shows up as a wrong
// value. The sum is worked out in 32 bits and then narrowed, so callers must keep the last value
// within 16 bits: 8268 samples from -12000 in steps of 3 end at 12801.
Samples ramp(size_t count, int32_t from, int32_t by) {
    Samples out(count);
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<int16_t>(from + by * static_cast<int32_t>(i));
    }
    return out;
}

bool allZero(const Samples& samples) {
    return std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; });
}

class MixerTest : public OutputTest {
protected:
    void setMasterVolume(int32_t gain) {
        const auto guard = output->lockVoices();
        output->mixer.masterVolume = gain;
    }
    // A voice counts as playing as long as findVoice matches its handle; once it has ended or been
    // freed, the lookup gives null.
    bool playing(int32_t handle) {
        const auto guard = output->lockVoices();
        return audio::findVoice(output->mixer, handle) != nullptr;
    }
};

TEST_F(MixerTest, WithNoVoiceEveryChunkIsSilent) {
    skipLeadIn();
    // Six chunks are one more than the ring holds, so each part of the ring is heard at least
    // once.
    for (int i = 0; i < 6; ++i) {
        const Samples chunk = nextChunk();
        ASSERT_EQ(chunk.size(), kChunk);
        EXPECT_TRUE(allZero(chunk)) << i;
    }
}

TEST_F(MixerTest, ASampleAtTheMixRateStepsOneSampleAndOneAtTwiceItStepsTwo) {
    // Long enough that the fast voice, which uses up 2 * 1378 = 2756 samples a chunk, is nowhere
    // near its end in the chunk that is compared.
    const Samples source = ramp(3 * kChunk * 2, -12000, 3);
    ASSERT_TRUE(bind(0, wavImage(22050, 16, source)));
    ASSERT_TRUE(bind(1, wavImage(44100, 16, source)));
    // A position counts 4096 to the sample and the mix runs at 22050 Hz, so the step is rate *
    // 4096 / 22050: 4096 for the mix rate and 8192 for 44100 Hz.
    EXPECT_EQ(output->mixer.slots[0].baseStep, 4096u);
    EXPECT_EQ(output->mixer.slots[1].baseStep, 8192u);
    setMasterVolume(audio::kUnityGain);
    start(0, false);
    skipLeadIn();
    const Samples first = nextChunk();
    const Samples second = nextChunk();
    for (uint32_t n = 0; n < kChunk; ++n) {
        ASSERT_EQ(first[n], source[n]) << n;
        ASSERT_EQ(second[n], source[kChunk + n]) << n;
    }

    // The reopen drops the voice on slot 0, so only slot 1 is heard from here on; its image stays
    // bound.
    reopen();
    start(1, false);
    skipLeadIn();
    const Samples fast = nextChunk();
    for (uint32_t n = 0; n < kChunk; ++n) {
        ASSERT_EQ(fast[n], source[2 * n]) << n;
    }
}

TEST_F(MixerTest, EightBitSamplesFillTheSixteenBitRangeAndVoicesClampTogether) {
    ASSERT_TRUE(bind(0, wavImage(22050, 8, Samples(4 * kChunk, 32767))));  // 127 once signed
    // One voice gives 127 * 256 = 32512, the most an 8-bit sample reaches. Two voices add up to
    // 65024, which has to clamp to 32767 instead of wrapping round to a negative value.
    for (const auto& [voices, heard] : {std::pair{1, 32512}, std::pair{2, 32767}}) {
        reopen();
        setMasterVolume(audio::kUnityGain);
        for (int v = 0; v < voices; ++v) {
            start(0, true);
        }
        skipLeadIn();
        const Samples chunk = nextChunk();
        EXPECT_EQ(std::count(chunk.begin(), chunk.end(), heard), kChunk) << voices << " voices: " << chunk[0];
    }
}

TEST_F(MixerTest, AVoiceThatDoesNotLoopEndsOnItsLastOutputSampleInterpolatingTowardTheFirst) {
    ASSERT_TRUE(bind(0, wavImage(11025, 16, {1000, 3000, -5000})));  // half a step a sample
    setMasterVolume(audio::kUnityGain);
    const int32_t handle = start(0, false);
    skipLeadIn();
    const Samples chunk = nextChunk();
    const Samples heard(chunk.begin(), chunk.begin() + 7);
    // The positions are 0, 0.5, 1, 1.5, 2 and 2.5. Halfway between 3000 and -5000 lies -1000; at
    // 2.5 there is no next sample, so the voice leans toward the first one: (-5000 + 1000) / 2 =
    // -2000. The next step reaches 3, the length, and the voice ends.
    EXPECT_EQ(heard, (Samples{1000, 2000, 3000, -1000, -5000, -2000, 0}));
    EXPECT_TRUE(allZero(Samples(chunk.begin() + 6, chunk.end())));
    EXPECT_FALSE(playing(handle)) << "the voice is free";
}

TEST_F(MixerTest, ALoopingVoiceRestartsAtZeroWhateverTheStepLeavesOver) {
    ASSERT_TRUE(bind(0, wavImage(22050, 16, {100, 200, 300, 400})));
    setMasterVolume(audio::kUnityGain);
    const int32_t handle = start(0, true);
    {
        // The lock is given up at the end of this block, before any buffer is pulled: pulling
        // waits for the output to be idle again, and the mixing needs the voices.
        const auto guard = output->lockVoices();
        audio::setVoicePitch(*audio::findVoice(output->mixer, handle), 1500);  // 1.5 samples a step
    }
    skipLeadIn();
    const Samples chunk = nextChunk();
    // Positions 0, 1.5 and 3 give 100, 250 and 400. The next would be 4.5, past the four samples,
    // and the voice goes back to 0; carrying the half over would give 150 instead of 100. A chunk
    // is 459 such groups and one sample, which is not compared.
    for (uint32_t n = 0; n + 3 < kChunk; n += 3) {
        ASSERT_EQ(Samples(chunk.begin() + n, chunk.begin() + n + 3), (Samples{100, 250, 400})) << n;
    }
    EXPECT_TRUE(playing(handle));
}

TEST_F(MixerTest, ANinthStartFindsNoVoiceAndTheEightPlayOn) {
    ASSERT_TRUE(bind(0, wavImage(22050, 16, Samples(100, 1000))));
    std::vector<int32_t> handles;
    for (int i = 0; i < audio::kVoiceCount; ++i) {
        // The voices loop, so none of them ends and makes room for the ninth start.
        handles.push_back(start(0, true));
    }
    EXPECT_EQ(handles, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8})) << "handles grow by one from 1";
    // 0 is no handle but the answer of a start that found no voice.
    EXPECT_EQ(start(0, true), 0);
    skipLeadIn();
    EXPECT_FALSE(allZero(nextChunk()));
    for (const int32_t handle : handles) {
        EXPECT_TRUE(playing(handle)) << handle;
    }
}

TEST_F(MixerTest, AStoppedOrEndedVoiceLeavesAHandleThatMatchesNothing) {
    ASSERT_TRUE(bind(0, wavImage(22050, 16, Samples(4, 1000))));
    ASSERT_TRUE(bind(1, wavImage(22050, 16, Samples(100, 1000))));
    const int32_t ends = start(0, false);
    const int32_t stopped = start(1, true);
    {
        const auto guard = output->lockVoices();
        audio::freeVoice(*audio::findVoice(output->mixer, stopped));
    }
    EXPECT_FALSE(playing(stopped));
    skipLeadIn();
    // Four samples at the mix rate are over within the first mixed chunk, so the voice on slot 0
    // has ended by itself by now.
    nextChunk();
    EXPECT_FALSE(playing(ends));
    const int32_t next = start(1, true);
    // The counter goes on from the last handle given, so a voice that is used again cannot be
    // mistaken for its earlier sound.
    EXPECT_EQ(next, stopped + 1);
    EXPECT_FALSE(playing(ends));
    EXPECT_FALSE(playing(stopped)) << "the voice that was reused has a new handle";
    EXPECT_FALSE(playing(-1));
    // A refused start returns 0, so looking it up must not match a voice that happens to be free.
    EXPECT_FALSE(playing(0));
}

TEST_F(MixerTest, ASlotWithoutASampleOrOutsideTheTableStartsNothing) {
    for (const int32_t slot : {0, -1, audio::kSlotCount}) {
        EXPECT_EQ(start(slot, false), 0) << slot;
    }
    // A start that is refused uses up no handle.
    EXPECT_EQ(output->mixer.handleCounter, 0);
}

TEST_F(MixerTest, TheRingGoesOutAsFourPrimersThenTheChunksInTurn) {
    const auto* ring = reinterpret_cast<const uint8_t*>(output->ring);
    for (uint32_t i = 0; i < audio::SoundOutput::kHeaderCount; ++i) {
        const auto primer = pull();
        EXPECT_EQ(primer.data, ring) << i;
        EXPECT_EQ(primer.length, audio::SoundOutput::kPrimerBytes) << i;
        EXPECT_EQ(primer.bytes, std::vector<uint8_t>(8, 0)) << i;
    }
    // The first chunk out is 1, not 0, and the order wraps after 4: the ring has five chunks for
    // four headers, one more than can be in flight.
    for (const uint32_t chunk : {1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1}) {
        const auto buffer = pull();
        EXPECT_EQ(buffer.data, ring + chunk * kChunk * 2) << chunk;
        EXPECT_EQ(buffer.length, kChunk * 2) << chunk;
    }
}

TEST_F(MixerTest, ClosingWithBuffersInFlightEndsTheThreadAndHandsThemBack) {
    ASSERT_TRUE(bind(0, wavImage(22050, 16, Samples(100, 1000))));
    start(0, true);
    pull();
    pull();
    platform::headless::WaveDeviceView view;
    ASSERT_TRUE(platform::headless::viewWaveDevice(output->device, view));
    // Each buffer handed back has been filled and queued again, so after two pulls the device
    // still holds as many as there are headers.
    EXPECT_EQ(view.queued, audio::SoundOutput::kHeaderCount);
    output->closeSoundOutput();
    EXPECT_FALSE(output->isOpen());
    EXPECT_EQ(output->device, nullptr);
    EXPECT_EQ(output->ring, nullptr);
    EXPECT_EQ(platform::headless::openWaveDevices(), 0u);
    output->closeSoundOutput();  // a second close does nothing
}

TEST_F(MixerTest, WithoutADeviceNothingOpensYetVoicesAreTaken) {
    delete output;
    // Cleared so that nothing later in the fixture uses the deleted output.
    output = nullptr;
    platform::headless::setWaveOutDeviceCount(0);
    audio::SoundOutput closed;
    EXPECT_FALSE(closed.openSoundOutput());
    EXPECT_EQ(closed.ring, nullptr);
    EXPECT_EQ(platform::headless::openWaveDevices(), 0u);
    packbuild::Bytes image = wavImage(22050, 16, Samples(10, 5));
    // The slot keeps a pointer into the image instead of a copy, so the image has to stay alive
    // while the slot is in use.
    ASSERT_EQ(audio::prepareWaveSample(closed.mixer.slots[3], image.data(), static_cast<uint32_t>(image.size())),
              audio::kSampleOk);
    EXPECT_EQ(audio::startVoice(closed.mixer, 3, false), 1) << "remembered, never mixed";
    closed.closeSoundOutput();
}

// ---- The WAV images a slot takes ----------------------------------------

packbuild::Bytes withField(packbuild::Bytes image, size_t at, uint32_t value, int bytes) {
    // Writes the lowest byte first, as WAV fields are stored: 65 in four bytes becomes 65, 0, 0,
    // 0. The image is not grown, so the field must lie inside it.
    for (int i = 0; i < bytes; ++i) {
        image[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
    return image;
}

TEST(PrepareWaveSampleTest, ADamagedImageLeavesTheSlotWithoutASampleAndTheImageUnchanged) {
    const packbuild::Bytes good8 = wavImage(22050, 8, ramp(64, -8000, 200));
    const packbuild::Bytes good16 = wavImage(22050, 16, ramp(64, -8000, 200));
    struct Case {
        const char* what;
        packbuild::Bytes image;
        int32_t result;
    };
    // The sizes and rates sit on the limits. A size of 0xFFFFFFF0 plus the 44 header bytes wraps
    // to 28 in 32 bits, so a check that only adds would let it through. Rate 5 gives a step of 5 *
    // 4096 / 22050, which is 0; rate 2^20 times 4096 is 2^32, as is the end position of 2^20
    // samples.
    const std::vector<Case> cases = {
        {"a header of 43 bytes", packbuild::Bytes(good8.begin(), good8.begin() + 43), audio::kSampleShortHeader},
        {"data past the image", withField(good8, 40, 65, 4), audio::kSampleBadSize},
        {"data size far past the image", withField(good8, 40, 0xFFFFFFF0u, 4), audio::kSampleBadSize},
        {"12 bits", withField(good16, 34, 12, 2), audio::kSampleBadBits},
        {"rate 0", withField(good8, 24, 0, 4), audio::kSampleBadRate},
        {"a rate too low to step", withField(good8, 24, 5, 4), audio::kSampleBadRate},
        {"a rate whose step overflows", withField(good8, 24, 1u << 20, 4), audio::kSampleBadRate},
        {"no samples", withField(good8, 40, 0, 4), audio::kSampleEmpty},
        {"one byte of 16 bits", withField(good16, 40, 1, 4), audio::kSampleEmpty},
        {"2^20 samples", wavImage(22050, 8, Samples(1u << 20, 0)), audio::kSampleTooLong},
    };
    for (const Case& c : cases) {
        // A copy, because prepareWaveSample may write into the image, and the case is needed
        // unchanged for the comparison below.
        packbuild::Bytes image = c.image;
        audio::SampleSlot slot;
        EXPECT_EQ(audio::prepareWaveSample(slot, image.data(), static_cast<uint32_t>(image.size())), c.result)
            << c.what;
        EXPECT_EQ(slot.samples, nullptr) << c.what;
        EXPECT_EQ(image, c.image) << c.what << ": the 8-bit data is turned only once it is taken";
    }
}

TEST(PrepareWaveSampleTest, TheWriterLaysOutTheCanonicalHeaderByteForByte) {
    // 11025 Hz, 8 bits, mono, four samples.
    const packbuild::Bytes hand = {
        'R',  'I',  'F', 'F', 40,   0,    0, 0, 'W',  'A',  'V',  'E',   // RIFF size 36 + 4
        'f',  'm',  't', ' ', 16,   0,    0, 0, 1,    0,    1,    0,     // PCM, one channel
        0x11, 0x2B, 0,   0,   0x11, 0x2B, 0, 0, 1,    0,    8,    0,     // rate, byte rate, align, bits
        'd',  'a',  't', 'a', 4,    0,    0, 0, 0x80, 0xFF, 0x00, 0x81,  // data size, data
    };
    // The other tests get their images from the writer, so it is held against bytes laid out by
    // hand; a mistake shared by writer and reader would not show there.
    EXPECT_EQ(packbuild::writeWav({1, 11025, 8, {0x80, 0xFF, 0x00, 0x81}}), hand);
    packbuild::Bytes image = hand;
    audio::SampleSlot slot;
    ASSERT_EQ(audio::prepareWaveSample(slot, image.data(), static_cast<uint32_t>(image.size())), audio::kSampleOk);
    EXPECT_EQ(slot.sampleRate, 11025u);
    EXPECT_FALSE(slot.sixteenBit);
    EXPECT_EQ(slot.length, 4u);
    const auto* samples = static_cast<const int8_t*>(slot.samples);
    // WAV stores 8-bit samples unsigned around 128, and the slot holds them less 128: 0x80 becomes
    // 0, 0xFF 127, 0x00 -128 and 0x81 1.
    EXPECT_EQ((std::vector<int>{samples[0], samples[1], samples[2], samples[3]}), (std::vector<int>{0, 127, -128, 1}));
}

TEST(PrepareWaveSampleTest, ASlotTakesTheRateTheLengthAndSignedSamples) {
    struct Case {
        uint32_t rate;
        uint16_t bits;
        uint32_t baseStep;
    };
    // The step is rounded down: 1378 * 4096 / 22050 is 255.97 and gives 255.
    for (const Case c : {Case{22050, 16, 4096}, Case{11025, 8, 2048}, Case{44100, 16, 8192}, Case{1378, 8, 255}}) {
        packbuild::Bytes image = wavImage(c.rate, c.bits, ramp(300, -30000, 200));
        audio::SampleSlot slot;
        ASSERT_EQ(audio::prepareWaveSample(slot, image.data(), static_cast<uint32_t>(image.size())), audio::kSampleOk);
        EXPECT_EQ(slot.baseStep, c.baseStep) << c.rate;
        EXPECT_EQ(slot.length, 300u);
        EXPECT_EQ(slot.endPosition, 300u * 4096);
        EXPECT_EQ(slot.sixteenBit, c.bits == 16);
        // The samples are used where they lie, right behind the 44-byte header.
        EXPECT_EQ(slot.samples, image.data() + 44);
        if (c.bits == 8) {
            EXPECT_EQ(static_cast<const int8_t*>(slot.samples)[0], -118) << "-30000 >> 8, signed in place";
        }
    }
}

}  // namespace
