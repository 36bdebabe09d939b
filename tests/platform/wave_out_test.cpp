// Wave-out devices on the headless backend's manual hand: the formats they
// take, the order and the flags of their buffers, and the hand-back.

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless.h"

namespace {

using platform::WaveBuffer;
using platform::WaveDevice;
using platform::WaveFormat;

// The block size and byte rate are worked out from the other arguments, so a format built here
// agrees with itself: 2 channels at 22050 Hz and 16 bits give a block of 4 bytes and 88200 bytes a
// second. The division is whole, so one channel of 12 bits gives a block of 1.
WaveFormat pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    const auto align = static_cast<uint16_t>(channels * bits / 8);
    return {1, channels, rate, rate * align, align, bits, 0};
}

// With the manual hand switched on, buffers come back when a test calls handBackWaveBuffer or
// resets the device, so their order can be checked step by step.
class WaveOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::headless::reset();
        platform::headless::useManualWaveOut(true);
    }
    void TearDown() override {
        // Counted before the reset, so a test that leaves a device open fails here.
        EXPECT_EQ(platform::headless::openWaveDevices(), 0u);
        platform::headless::reset();
    }
};

TEST_F(WaveOutTest, DevicesTakeCommonPcmFormatsAndRefuseTheRest) {
    struct Case {
        WaveFormat format;
        int32_t result;
    };
    WaveFormat badAlign = pcm(2, 22050, 16);
    // pcm gave 4 for two channels of 16 bits; the byte rate stays at 88200, so the block size is
    // the one field that disagrees.
    badAlign.blockAlign = 2;
    WaveFormat badRate = pcm(1, 22050, 16);
    // Half of the 44100 that one 16-bit channel at 22050 Hz needs.
    badRate.averageBytesPerSecond = 22050;
    WaveFormat notPcm = pcm(1, 22050, 16);
    notPcm.formatTag = 3;
    const Case cases[] = {
        {pcm(1, 22050, 16), platform::kWaveOk},
        {pcm(2, 44100, 16), platform::kWaveOk},
        {pcm(1, 11025, 8), platform::kWaveOk},
        {pcm(2, 48000, 8), platform::kWaveOk},
        {pcm(3, 22050, 16), platform::kWaveBadFormat},
        {pcm(1, 22050, 12), platform::kWaveBadFormat},
        {pcm(1, 12345, 16), platform::kWaveBadFormat},
        {pcm(1, 0, 16), platform::kWaveBadFormat},
        {badAlign, platform::kWaveBadFormat},
        {badRate, platform::kWaveBadFormat},
        {notPcm, platform::kWaveBadFormat},
    };
    for (const Case& c : cases) {
        // Starts out null for each format, so the check below shows whether this open filled it
        // in.
        WaveDevice* device = nullptr;
        EXPECT_EQ(platform::waveOutOpen(device, 0, c.format, nullptr), c.result)
            << c.format.channels << " " << c.format.samplesPerSecond << " " << c.format.bitsPerSample;
        EXPECT_EQ(device != nullptr, c.result == platform::kWaveOk);
        platform::waveOutClose(device);
    }
    // The same format opened on device 0 above; index 1 is refused, and so is index 0 once the
    // count is set to none.
    WaveDevice* device = nullptr;
    EXPECT_EQ(platform::waveOutOpen(device, 1, pcm(1, 22050, 16), nullptr), platform::kWaveNoDevice);
    platform::headless::setWaveOutDeviceCount(0);
    EXPECT_EQ(platform::waveOutDeviceCount(), 0u);
    EXPECT_EQ(platform::waveOutOpen(device, 0, pcm(1, 22050, 16), nullptr), platform::kWaveNoDevice);
}

TEST_F(WaveOutTest, BuffersPlayInOrderAndGoBackToTheOwnersQueueWithTheirFlags) {
    platform::WaveMessages owner;
    WaveDevice* device = nullptr;
    ASSERT_EQ(platform::waveOutOpen(device, 0, pcm(1, 22050, 16), &owner), platform::kWaveOk);
    std::vector<uint8_t> data(64, 7);
    // The three buffers share one block at offsets 0, 16 and 32, so the data address of a
    // handed-back buffer tells which one it was.
    WaveBuffer a{data.data(), 16, 0, 0};
    WaveBuffer b{data.data() + 16, 16, platform::kWaveBeginLoop | platform::kWaveEndLoop, 500};
    WaveBuffer c{data.data() + 32, 16, 0, 0};
    // A refused write must not queue the buffer, or the first write in the loop below would find
    // it still playing.
    EXPECT_EQ(platform::waveOutWrite(device, a), platform::kWaveUnprepared);
    for (WaveBuffer* buffer : {&a, &b, &c}) {
        ASSERT_EQ(platform::waveOutPrepare(device, *buffer), platform::kWaveOk);
        ASSERT_EQ(platform::waveOutWrite(device, *buffer), platform::kWaveOk);
    }
    // While a buffer is queued it can be neither written again nor unprepared, and the device
    // cannot be closed.
    EXPECT_EQ(platform::waveOutWrite(device, a), platform::kWaveStillPlaying);
    EXPECT_EQ(platform::waveOutUnprepare(device, a), platform::kWaveStillPlaying);
    EXPECT_EQ(platform::waveOutClose(device), platform::kWaveStillPlaying);

    platform::waveOutPause(device);
    platform::headless::HandedBackBuffer back;
    EXPECT_FALSE(platform::headless::handBackWaveBuffer(device, back, 20)) << "a paused device plays nothing";
    platform::waveOutRestart(device);
    ASSERT_TRUE(platform::headless::handBackWaveBuffer(device, back));
    EXPECT_EQ(back.data, a.data);
    ASSERT_TRUE(platform::headless::handBackWaveBuffer(device, back));
    EXPECT_EQ(back.data, b.data);
    EXPECT_EQ(back.loops, 500u);
    EXPECT_NE(back.flags & platform::kWaveBeginLoop, 0u);
    // The flags change in the owner's own structure, not just in the copy that the hand-back
    // reports.
    EXPECT_TRUE(a.flags & platform::kWaveDone);
    EXPECT_FALSE(a.flags & platform::kWaveInQueue);

    platform::waveOutReset(device);  // c goes back unplayed
    WaveBuffer* finished = nullptr;
    std::vector<WaveBuffer*> order;
    // Drains the owner's queue until take finds nothing: a and b from the hand-backs, then c from
    // the reset.
    while (owner.take(finished)) {
        order.push_back(finished);
    }
    EXPECT_EQ(order, (std::vector<WaveBuffer*>{&a, &b, &c}));
    // The calls refused while the buffers were queued succeed now; they are unprepared first and
    // the device is closed after them.
    for (WaveBuffer* buffer : {&a, &b, &c}) {
        EXPECT_EQ(platform::waveOutUnprepare(device, *buffer), platform::kWaveOk);
    }
    EXPECT_EQ(platform::waveOutClose(device), platform::kWaveOk);
    EXPECT_EQ(platform::waveOutWrite(device, a), platform::kWaveNoDevice) << "a closed handle is refused";
    EXPECT_EQ(platform::waveOutSetVolume(device, 0), platform::kWaveNoDevice);
}

}  // namespace
