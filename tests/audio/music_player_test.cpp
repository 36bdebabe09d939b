// The music player: tracks by number, the files it refuses, and what its
// device is given.

#include "audio/music_player.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "audio/audio_fixture.h"
#include "audio/sound_effects.h"
#include "base/program_folder.h"
#include "packbuild/demo_music.h"

namespace {

using audio_testing::ManualSoundTest;
using packbuild::Bytes;

// A short stereo loop; its data starts at byte 44.
Bytes musicFile(uint32_t rate = 22050, uint16_t channels = 2, size_t frames = 3000) {
    Bytes data(frames * channels * 2);
    for (size_t i = 0; i < data.size(); ++i) {
        // Since 7 is odd, the bytes run through all 256 values before they repeat, so data sent
        // from a wrong offset would not match.
        data[i] = static_cast<uint8_t>(i * 7);
    }
    return packbuild::writeWav({channels, rate, 16, data});
}

// Overwrites a header field with its lowest byte first, without changing the length of the file.
// The tests use offset 20 for the format, 24 for the rate, 28 for the byte rate and 40 for the
// data size.
Bytes withField(Bytes file, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
    return file;
}

// Owns a GameAudio with a real player whose device is the manual one. The sound folder is made
// once the base has set up its program folder, and the player is destroyed before the base tears
// down.
class MusicTest : public ManualSoundTest {
protected:
    void SetUp() override {
        ManualSoundTest::SetUp();
        std::filesystem::create_directory(folder.file("sound"));
        game.musicPlayer.reset(new audio::MusicPlayer());
        ASSERT_NE(game.musicPlayer, nullptr);
        ASSERT_EQ(game.musicPlayer->capacity, audio::MusicPlayer::kCapacity);
    }
    void TearDown() override {
        game.musicPlayer.reset();
        ManualSoundTest::TearDown();
    }
    // Track 5 becomes sound/m5.wav in the program folder. An existing file is replaced, which the
    // tests use to swap a track under a running player.
    void writeTrack(int track, const Bytes& file) {
        testing_support::writeBytes(folder.file(packbuild::musicFileName(track)), file);
    }
    audio::MusicPlayer& player() { return *game.musicPlayer; }

    audio::GameAudio game;
};

TEST_F(MusicTest, ATrackLoopsFiveHundredTimesOnItsOwnDeviceAtThePlayersVolume) {
    const Bytes file = musicFile();
    writeTrack(3, file);
    audio::playMusic(game, 3);
    EXPECT_EQ(game.musicTrack, 3);
    EXPECT_TRUE(game.musicPlaying);
    ASSERT_NE(player().device, nullptr);
    platform::headless::WaveDeviceView view;
    ASSERT_TRUE(platform::headless::viewWaveDevice(player().device, view));
    EXPECT_EQ(view.format.channels, 2);
    EXPECT_EQ(view.format.samplesPerSecond, 22050u);
    EXPECT_EQ(view.volume, 0xFFFFFFFFu) << "256 of 256 on both channels";
    // The whole track is a single buffer that the device itself repeats, so nothing has to be
    // queued again while it plays.
    EXPECT_EQ(view.queued, 1u);

    // 50 percent becomes 128 of 256, and an open device takes the new volume at once.
    audio::setMusicVolume(game, 50);
    ASSERT_TRUE(platform::headless::viewWaveDevice(player().device, view));
    EXPECT_EQ(view.volume, 0x7FFF7FFFu) << "128 * 65535 / 256 on both channels";

    platform::headless::HandedBackBuffer loop;
    ASSERT_TRUE(platform::headless::handBackWaveBuffer(player().device, loop));
    // Begin and end of the loop are flagged on the same buffer, so all of it is repeated.
    EXPECT_EQ(loop.flags & (platform::kWaveBeginLoop | platform::kWaveEndLoop),
              platform::kWaveBeginLoop | platform::kWaveEndLoop);
    EXPECT_EQ(loop.loops, 500u);
    // Only the sample data reaches the device; the 44 bytes of header are left out.
    EXPECT_EQ(loop.bytes, Bytes(file.begin() + 44, file.end()));
    audio::stopMusic(game);
    EXPECT_EQ(player().device, nullptr);
}

TEST_F(MusicTest, TheSameTrackGoesOnAndANumberOutsideZeroToTenStopsAndForgets) {
    writeTrack(1, musicFile());
    // Another rate and channel count than track 1, so the format of the open device tells which
    // track it plays.
    writeTrack(2, musicFile(11025, 1));
    audio::playMusic(game, 1);
    platform::WaveDevice* first = player().device;
    ASSERT_NE(first, nullptr);
    audio::playMusic(game, 1);
    // The same device is still open, so asking for the current track again did not start it over.
    EXPECT_EQ(player().device, first);
    platform::headless::WaveDeviceView view;
    ASSERT_TRUE(platform::headless::viewWaveDevice(first, view));
    EXPECT_EQ(view.queued, 1u) << "not written again";

    audio::playMusic(game, 2);
    ASSERT_NE(player().device, nullptr);
    ASSERT_TRUE(platform::headless::viewWaveDevice(player().device, view));
    EXPECT_EQ(view.format.samplesPerSecond, 11025u);
    EXPECT_EQ(platform::headless::openWaveDevices(), 1u) << "the first track's device is closed";

    for (const int32_t track : {11, -1}) {
        // Track 2 is started again in each round, since the round before has stopped it. It also
        // makes the remembered track 2 and not -1, so that -1 is a change of track.
        audio::playMusic(game, 2);
        audio::playMusic(game, track);
        EXPECT_EQ(game.musicTrack, -1) << track;
        EXPECT_FALSE(game.musicPlaying) << track;
        EXPECT_EQ(player().device, nullptr) << track;
    }
}

TEST_F(MusicTest, AFileThatCannotPlayPlaysNothingYetCountsAsPlaying) {
    const Bytes good = musicFile();
    Bytes truncated = good;
    truncated.resize(good.size() - 1);
    struct Case {
        const char* what;
        Bytes file;  // empty: no file
        int32_t result;
    };
    const Case cases[] = {
        {"missing", {}, audio::kMusicMissing},
        {"no data", withField(good, 40, 0, 4), audio::kMusicBadSize},
        {"more data than the buffer", withField(good, 40, audio::MusicPlayer::kCapacity + 1, 4), audio::kMusicBadSize},
        {"data that ends early", truncated, audio::kMusicTruncated},
        {"a header that ends early", Bytes(good.begin(), good.begin() + 30), audio::kMusicTruncated},
        {"a rate no device plays", withField(good, 24, 12345, 4), audio::kMusicDevice},
        {"not PCM", withField(good, 20, 3, 2), audio::kMusicDevice},
        {"a byte rate that does not follow", withField(good, 28, 1000, 4), audio::kMusicDevice},
    };
    // Each round leaves track 5 as the current one, and only another track makes the player try it
    // again. Playing track 1 first does that and also fills the buffer with good sound, which a
    // failed load of track 5 must not send out.
    for (const Case& c : cases) {
        // A good track played first leaves its sound in the buffer.
        writeTrack(1, good);
        audio::playMusic(game, 1);
        ASSERT_NE(player().device, nullptr);
        // The round before left a good file here, which would spoil the case of the missing file.
        std::filesystem::remove(folder.file("sound/m5.wav"));
        if (!c.file.empty()) {
            writeTrack(5, c.file);
        }
        audio::playMusic(game, 5);
        EXPECT_EQ(player().device, nullptr) << c.what;
        EXPECT_EQ(game.musicTrack, 5) << c.what;
        EXPECT_TRUE(game.musicPlaying) << c.what << ": kept, it counts as playing";
        // Called directly because playMusic only records the track; this gives the reason for the
        // refusal.
        EXPECT_EQ(player().playMusicFile(), c.result) << c.what;
        EXPECT_EQ(player().device, nullptr) << c.what;
        // Only a device that refuses the format raises the error flag; a missing or damaged file
        // leaves it down. It is cleared by hand so that the next case starts without it.
        EXPECT_EQ(player().error, c.result == audio::kMusicDevice) << c.what;
        player().error = false;

        // The file is good now, but track 5 is already the current one, so playMusic returns to
        // what it has and the file stays unread.
        writeTrack(5, good);
        audio::playMusic(game, 5);
        EXPECT_EQ(player().device, nullptr) << c.what << ": the same track is not tried again";
    }
}

TEST_F(MusicTest, ThePathMayBeLongerThanAnyFixedBuffer) {
    std::string deep = folder.path();
    // Grows the path by 61 characters a turn until it has at least 400. It is built of many short
    // names because file systems limit the length of a single one.
    while (deep.size() < 400) {
        deep += std::string(60, 'd') + "/";
    }
    std::filesystem::create_directories(deep + "sound");
    testing_support::writeBytes(deep + "sound/m7.wav", musicFile());
    // The platform's folder is replaced first and then passed on to base, so that both name the
    // deep folder before the player builds its path.
    platform::headless::setProgramFolder(deep);
    base::setProgramFolder(platform::programFolder());
    audio::playMusic(game, 7);
    EXPECT_GT(player().path.size(), 400u);
    EXPECT_NE(player().device, nullptr);
    audio::stopMusic(game);
}

TEST_F(MusicTest, TheDemoTracksFitTheBufferAndOpenADeviceAndTracksOneToNineDiffer) {
    std::vector<Bytes> tracks;
    for (int track = 0; track < packbuild::kMusicTrackCount; ++track) {
        // The tracks are stored in order from 0, so the index is the track number in the
        // comparison below.
        tracks.push_back(packbuild::demoMusicTrack(track));
        writeTrack(track, tracks.back());
        audio::playMusic(game, track);
        EXPECT_NE(player().device, nullptr) << track;
        EXPECT_LE(player().dataSize, audio::MusicPlayer::kCapacity / 4) << track;
        // Header and data make up the whole file, with nothing behind the data.
        EXPECT_EQ(player().dataSize + 44, tracks.back().size()) << track;
    }
    audio::stopMusic(game);
    // Compares each pair once; track 0 is left out.
    for (int a = 1; a <= 9; ++a) {
        for (int b = a + 1; b <= 9; ++b) {
            EXPECT_NE(tracks[static_cast<size_t>(a)], tracks[static_cast<size_t>(b)]) << a << " " << b;
        }
    }
}

}  // namespace
