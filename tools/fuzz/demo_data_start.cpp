// The harnesses that load the game's data over the demo data set write the
// set before the first input: under the sanitizers writing it takes longer
// than one input may run.

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::writeDemoDataSetOnce();
    return 0;
}
