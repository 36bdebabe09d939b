#pragma once
// The music player: one WAV file of the "sound" folder read whole into a
// buffer allocated once, looped by a wave-out device of its own.

#include <cstdint>
#include <string>

#include "base/alloc_hooks.h"
#include "platform/platform.h"

namespace audio {

struct GameAudio;

enum MusicResult : int32_t {
    kMusicOk = 0,
    kMusicMissing = -1,    // the file does not open
    kMusicBadSize = -2,    // no sound data, or more than the buffer holds
    kMusicTruncated = -3,  // the file ends before its header or its data
    kMusicDevice = -4,     // the device refused the format or a call
};

class MusicPlayer : public base::HookAllocated {
public:
    static constexpr uint32_t kCapacity = 4928307;  // bytes of sound data at most
    static constexpr uint32_t kLoops = 500;         // then the track stops

    MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;
    ~MusicPlayer();

    // Plays the file at `path` from its start, looped: reads it when the
    // device is closed, then opens the device and writes the loop.
    int32_t playMusicFile();
    // Opens device 0 in the file's format at the player's volume.
    bool openMusicDevice();
    // Stops and closes the device; true also when it was closed.
    bool stopMusicPlayer();
    // Volume 0..256, applied to the device when it is open.
    void setVolume(int32_t volume256);

    uint8_t* data = nullptr;  // kCapacity bytes, or none when memory ran out
    uint32_t capacity = 0;
    uint32_t dataSize = 0;                   // bytes of the file that is read
    int32_t volume = 256;                    // 0..256
    platform::WaveDevice* device = nullptr;  // null while closed
    platform::WaveBuffer header;             // the whole data, looped
    platform::WaveFormat format;             // the file's format record as it stands
    bool stopped = false;                    // the device was closed
    bool error = false;                      // a device call failed; never cleared
    std::string path;                        // the file to play

private:
    int32_t readMusicFile();
    void applyDeviceVolume();
};

// Music by track number 0 to 10, kept in the audio's musicTrack; another
// number stops the music and forgets the track.
void playMusic(GameAudio& audio, int32_t track);
void stopMusic(GameAudio& audio);
// Music volume 0..100.
void setMusicVolume(GameAudio& audio, int32_t volume);

}  // namespace audio
