// The decompressed data of a pack, stored in a sound container by the
// harness: both index forms and the reads, seeks and skips that loaders make
// over their entries, with the layout in the fuzzer's hands.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "fuzz/pack_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::beginRun();
    fuzz::writePackFile("fuzz.bar", data, size);
    fuzz::walkPack("fuzz.bar");
    return 0;
}
