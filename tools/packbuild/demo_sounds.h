#pragma once
// The demo sound effects of "sounds_wav.bar": 24 WAV images in the roles
// the game plays them in (engine loops 1 to 3, rumble loops 12 and 13, gear
// change, contacts, brake, drift, menu sounds, countdown), 8- and 16-bit at
// several rates.

#include <vector>

#include "packbuild/wav_writer.h"

namespace packbuild {

constexpr int kDemoEffectCount = 24;

// The sounds in effect order, as WAV fields and frames.
std::vector<WavSound> demoEffectSounds();
// Their WAV images.
std::vector<Bytes> demoSoundEffects();

}  // namespace packbuild
