#pragma once
// The seed corpora of the harnesses: small valid inputs of each format,
// made by the content builder's writers, so that every fuzzer begins inside
// its format. The fuzz script refuses a harness that has no seeds here.

#include <string>
#include <vector>

#include "packbuild/pack_writer.h"

namespace fuzz {

struct Seed {
    std::string name;
    packbuild::Bytes bytes;
};

struct SeedSet {
    const char* harness;           // the harness's executable
    std::vector<Seed> (*write)();  // its seeds, in the form the harness takes
};

const std::vector<SeedSet>& seedSets();

}  // namespace fuzz
