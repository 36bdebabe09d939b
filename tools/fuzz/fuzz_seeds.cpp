// Writes the seed corpus of every harness: OUTDIR/<harness>/<seed>. Each
// harness's folder is emptied first, so a seed that is no longer written
// does not linger.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fuzz/seed_writers.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTDIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const fuzz::SeedSet& set : fuzz::seedSets()) {
        const std::filesystem::path folder = root / set.harness;
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        std::filesystem::create_directories(folder, error);
        if (error) {
            std::fprintf(stderr, "fuzz_seeds: cannot make %s\n", folder.c_str());
            return 1;
        }
        for (const fuzz::Seed& seed : set.write()) {
            std::ofstream out(folder / seed.name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(seed.bytes.data()),
                      static_cast<std::streamsize>(seed.bytes.size()));
            out.close();
            if (!out) {
                std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", (folder / seed.name).c_str());
                return 1;
            }
        }
    }
    return 0;
}
