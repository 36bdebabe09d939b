/*
 * Plays a numbered music track by reading its sound data whole into one buffer and queuing that
 * buffer on a wave-out device that loops it. playMusic ends the old track, sets the path and calls
 * playMusicFile, which reads the file, opens the device and writes the buffer. The null device
 * pointer steers this: a file is read only while the device is closed, so a change of track needs
 * stopMusicPlayer first.
 */
#include "audio/music_player.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "audio/internal/wav_fields.h"
#include "audio/mixer.h"
#include "audio/sound_effects.h"
#include "base/debug_log.h"
#include "base/program_folder.h"

namespace audio {
namespace {

constexpr int32_t kTrackCount = 11;

using wav::readLe;

platform::WaveFormat formatRecord(const uint8_t* at) {
    platform::WaveFormat f;
    f.formatTag = static_cast<uint16_t>(readLe(at, 2));
    f.channels = static_cast<uint16_t>(readLe(at + 2, 2));
    f.samplesPerSecond = readLe(at + 4, 4);
    f.averageBytesPerSecond = readLe(at + 8, 4);
    f.blockAlign = static_cast<uint16_t>(readLe(at + 12, 2));
    f.bitsPerSample = static_cast<uint16_t>(readLe(at + 14, 2));
    f.extraSize = static_cast<uint16_t>(readLe(at + 16, 2));
    return f;
}

}  // namespace

MusicPlayer::MusicPlayer() {
    // When this allocation fails, capacity is 0, so readMusicFile refuses the data size before it
    // could read into a null buffer.
    data = base::allocArray<uint8_t>(kCapacity);
    capacity = data != nullptr ? kCapacity : 0;
}

MusicPlayer::~MusicPlayer() {
    // The device goes first, because its queued header points into data.
    stopMusicPlayer();
    base::freeArray(data);
}

// The whole file into the buffer: the format record at byte 20, the data
// size at byte 40, the data from byte 44.
int32_t MusicPlayer::readMusicFile() {
    dataSize = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return kMusicMissing;
    }
    uint8_t head[kWavHeaderBytes];
    int32_t result = kMusicOk;
    if (std::fread(head, 1, sizeof head, file) != sizeof head) {
        result = kMusicTruncated;
    } else {
        format = formatRecord(head + wav::kFormatAt);
        const uint32_t size = readLe(head + wav::kDataSizeAt, 4);
        // The size comes from the file, so it is checked before the read. The header took 44
        // bytes, so the file already stands at the sound data.
        if (size == 0 || size > capacity) {
            result = kMusicBadSize;
        } else if (std::fread(data, 1, size, file) != size) {
            // bounded: data that ends early would leave the last track's
            // sound behind it
            result = kMusicTruncated;
        } else {
            dataSize = size;
        }
    }
    std::fclose(file);
    return result;
}

int32_t MusicPlayer::playMusicFile() {
    if (device == nullptr) {
        if (const int32_t read = readMusicFile(); read != kMusicOk) {
            base::debugLog("playMusicFile: %s does not play (%d)\n", path.c_str(), read);
            return read;
        }
        if (!openMusicDevice()) {
            return kMusicDevice;
        }
    }
    // Set after openMusicDevice, which clears the header, and added to the flags already there.
    // With both flags on the one buffer, the whole track repeats.
    header.flags |= platform::kWaveBeginLoop | platform::kWaveEndLoop;
    header.loops = kLoops;  // kept: after 500 passes the track ends
    if (platform::waveOutWrite(device, header) != platform::kWaveOk) {
        error = true;
        return kMusicDevice;
    }
    return kMusicOk;
}

// The header must describe the data before it is prepared. The volume is set before playMusicFile
// writes the buffer, so the track starts at the player's level.
bool MusicPlayer::openMusicDevice() {
    header = {};
    header.data = data;
    header.length = dataSize;
    if (platform::waveOutOpen(device, 0, format, nullptr) != platform::kWaveOk) {
        base::debugLog("openMusicDevice: the device does not play the format of %s\n", path.c_str());
        device = nullptr;
        error = true;
        return false;
    }
    if (platform::waveOutPrepare(device, header) != platform::kWaveOk) {
        error = true;
        return false;
    }
    applyDeviceVolume();
    return !error;
}

bool MusicPlayer::stopMusicPlayer() {
    if (device == nullptr) {
        return true;
    }
    // The order matters: the reset takes the queued buffer back, and only then can it be
    // unprepared and the device closed.
    const bool ok = platform::waveOutReset(device) == platform::kWaveOk &&
                    platform::waveOutUnprepare(device, header) == platform::kWaveOk &&
                    platform::waveOutClose(device) == platform::kWaveOk;
    error = error || !ok;
    device = nullptr;
    stopped = true;
    return ok;
}

void MusicPlayer::setVolume(int32_t volume256) {
    volume = volume256;
    applyDeviceVolume();
}

// Both channels at volume * 65535 / 256, the left in the low 16 bits.
void MusicPlayer::applyDeviceVolume() {
    if (device == nullptr) {
        return;
    }
    // Volume 256 gives 65535 and 128 gives 32767.
    const auto channel = static_cast<uint32_t>(volume * 65535 / 256) & 0xFFFF;
    if (platform::waveOutSetVolume(device, channel | (channel << 16)) != platform::kWaveOk) {
        error = true;
    }
}

void playMusic(GameAudio& audio, int32_t track) {
    if (track == audio.musicTrack) {
        return;  // the track goes on
    }
    stopMusic(audio);
    if (track < 0 || track >= kTrackCount) {
        audio.musicTrack = -1;
        return;
    }
    audio.musicTrack = track;
    if (MusicPlayer* player = audio.musicPlayer.get()) {
        // Leaves the device null, without which playMusicFile would not read the new path. After
        // stopMusic has closed it, this call does nothing.
        player->stopMusicPlayer();
        player->path = base::programPath(("sound/m" + std::to_string(track) + ".wav").c_str());
        player->playMusicFile();
    }
    // kept: a track that could not play still counts as playing, so asking
    // for it again does not try again
    audio.musicPlaying = true;
}

void stopMusic(GameAudio& audio) {
    if (!audio.musicPlaying) {
        return;
    }
    audio.musicTrack = -1;
    if (audio.musicPlayer) {
        audio.musicPlayer->stopMusicPlayer();
    }
    audio.musicPlaying = false;
}

// Goes straight to the player without the master volume, so the next applyVolumes replaces it. 50
// becomes 128, and 33 becomes 84.
void setMusicVolume(GameAudio& audio, int32_t volume) {
    if (audio.musicPlayer) {
        audio.musicPlayer->setVolume(std::clamp(volume, 0, 100) * 256 / 100);
    }
}

}  // namespace audio
