// The decompressed data of "ia.bar" as the boot reads it, over the rest of
// the demo data set: ten profiles of 44 bytes in pieces. A file that holds them all gives its first 440 bytes;
// any shorter one leaves every profile zero, and the boot goes on either way.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/game_app.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::beginRun();
    fuzz::placeDemoDataSet("ia.bar");
    fuzz::writePackFile("ia.bar", data, size);
    fuzz::AppScope scope;
    core::GameApp& app = scope.app();
    FUZZ_CHECK(core::loadBootResources(app) == 0);
    FUZZ_CHECK(app.opponents.aiProfileTable == app.opponents.aiProfiles.data());
    constexpr size_t kProfileBytes = sizeof(sim::AiDriverProfile{}.bytes);
    const bool whole = size >= app.opponents.aiProfiles.size() * kProfileBytes;
    for (size_t p = 0; p < app.opponents.aiProfiles.size(); ++p) {
        const auto& bytes = app.opponents.aiProfiles[p].bytes;
        FUZZ_CHECK(whole ? std::equal(bytes.begin(), bytes.end(), data + p * kProfileBytes)
                         : std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }));
    }
    return 0;
}
