#include "support/golden_frames.h"

#include <cstdlib>
#include <filesystem>

#include "support/png_reader.h"

namespace testing_support {
namespace {

bool copyOver(const std::string& from, const std::string& to) {
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

}  // namespace

::testing::AssertionResult matchesGolden(const std::string& actualPng, const std::string& goldenDir,
                                         const std::string& name) {
    const std::string golden = goldenDir + "/" + name + ".png";
    const std::string kept = goldenDir + "/" + name + ".actual.png";
    RgbImage actual;
    if (!readPng(actualPng, actual)) {
        return ::testing::AssertionFailure() << actualPng << " is no picture";
    }
    if (std::getenv("OSTRAVEL_UPDATE_GOLDENS") != nullptr) {
        return copyOver(actualPng, golden) ? ::testing::AssertionSuccess()
                                           : ::testing::AssertionFailure() << "cannot write " << golden;
    }
    RgbImage expected;
    if (!readPng(golden, expected)) {
        copyOver(actualPng, kept);
        return ::testing::AssertionFailure() << "no golden " << golden << "; the picture is kept as " << kept;
    }
    if (actual.width != expected.width || actual.height != expected.height) {
        copyOver(actualPng, kept);
        return ::testing::AssertionFailure()
               << name << " is " << actual.width << " by " << actual.height << ", the golden " << expected.width
               << " by " << expected.height << "; kept as " << kept;
    }
    size_t differing = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        differing += actual.pixels[i] != expected.pixels[i] ? 1 : 0;
    }
    if (differing != 0) {
        copyOver(actualPng, kept);
        return ::testing::AssertionFailure()
               << name << " differs from its golden in " << differing << " pixels; kept as " << kept;
    }
    std::filesystem::remove(kept);
    return ::testing::AssertionSuccess();
}

}  // namespace testing_support
