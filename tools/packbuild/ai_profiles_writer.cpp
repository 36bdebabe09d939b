#include "packbuild/ai_profiles_writer.h"

namespace packbuild {

Bytes writeAiProfilesData(const std::vector<std::array<uint8_t, kAiProfileBytes>>& profiles) {
    Bytes out;
    for (const auto& profile : profiles) {
        out.insert(out.end(), profile.begin(), profile.end());
    }
    return out;
}

std::vector<std::array<uint8_t, kAiProfileBytes>> demoAiProfiles() {
    std::vector<std::array<uint8_t, kAiProfileBytes>> profiles(kAiProfileCount);
    for (int p = 0; p < kAiProfileCount; ++p) {
        for (int i = 0; i < kAiProfileBytes; ++i) {
            // What the bytes mean is the opponent AI's; the demo set only
            // keeps them small and different from one driver to the next.
            profiles[p][i] = static_cast<uint8_t>(40 + 5 * p + (i * 7) % 20);
        }
    }
    return profiles;
}

Bytes writeAiProfiles(const std::vector<std::array<uint8_t, kAiProfileBytes>>& profiles) {
    const Bytes data = writeAiProfilesData(profiles);
    return writePackContainer(data, {static_cast<uint32_t>(data.size()), 0});
}

}  // namespace packbuild
