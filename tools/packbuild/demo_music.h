#pragma once
// The demo music "sound/m0.wav" to "sound/m10.wav": short synthesized
// loops (bass, chords, an arpeggio and drums), each track its own tempo,
// key and patterns, in several WAV formats.

#include <string>

#include "packbuild/wav_writer.h"

namespace packbuild {

constexpr int kMusicTrackCount = 11;

WavSound demoMusicSound(int track);
Bytes demoMusicTrack(int track);
// "sound/m<track>.wav"
std::string musicFileName(int track);

}  // namespace packbuild
