#pragma once
// "ia.bar": ten opponent profiles of 44 bytes each, no index.

#include "packbuild/pack_writer.h"

namespace packbuild {

constexpr int kAiProfileCount = 10;
constexpr int kAiProfileBytes = 44;

// The decompressed data: the profiles back to back (440 bytes).
Bytes writeAiProfilesData(const std::vector<std::array<uint8_t, kAiProfileBytes>>& profiles);
// The demo set's profiles: a steady ramp from the gentlest to the keenest
// opponent.
std::vector<std::array<uint8_t, kAiProfileBytes>> demoAiProfiles();
Bytes writeAiProfiles(const std::vector<std::array<uint8_t, kAiProfileBytes>>& profiles);

}  // namespace packbuild
