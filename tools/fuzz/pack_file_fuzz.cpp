// A pack file as it lies in the program folder: the header words, the zlib
// stream and whatever damage a file can take. The buffered file under it is
// steered by the header words, which no reader interprets, and checked byte
// for byte against the input.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "fuzz/pack_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::beginRun();
    fuzz::writeProgramFile("fuzz.bar", data, size);
    fuzz::walkRawFile("fuzz.bar", data, size, data, size < 8 ? size : 8);
    fuzz::walkPack("fuzz.bar");
    return 0;
}
