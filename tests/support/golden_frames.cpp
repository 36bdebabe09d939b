/*
 * Compares a picture with its stored golden, first by size and then pixel by pixel within a
 * tolerance. A mismatch or an unreadable golden leaves a copy for inspection, and a match removes
 * that copy.
 */
#include "support/golden_frames.h"

#include <cstdlib>
#include <filesystem>

#include "support/png_reader.h"

namespace testing_support {
namespace {

// The error_code overload makes a failed copy return false instead of throwing, so a failed keep
// does not hide the mismatch being reported.
bool copyOver(const std::string& from, const std::string& to) {
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

}  // namespace

::testing::AssertionResult matchesGolden(const std::string& actualPng, const std::string& goldenDir,
                                         const std::string& name, GoldenTolerance tolerance) {
    const std::string golden = goldenDir + "/" + name + ".png";
    const std::string kept = goldenDir + "/" + name + ".actual.png";
    RgbImage actual;
    if (!readPng(actualPng, actual)) {
        return ::testing::AssertionFailure() << actualPng << " is no picture";
    }
    // Any value of the variable counts, even an empty one. This comes before the golden is read,
    // so a golden that does not exist yet can be created.
    if (std::getenv("OSTRAVEL_UPDATE_GOLDENS") != nullptr) {
        return copyOver(actualPng, golden) ? ::testing::AssertionSuccess()
                                           : ::testing::AssertionFailure() << "cannot write " << golden;
    }
    RgbImage expected;
    if (!readPng(golden, expected)) {
        copyOver(actualPng, kept);
        return ::testing::AssertionFailure() << "no golden " << golden << "; the picture is kept as " << kept;
    }
    // The pixel loop uses one index for both pictures, so their sizes must agree first.
    if (actual.width != expected.width || actual.height != expected.height) {
        copyOver(actualPng, kept);
        return ::testing::AssertionFailure()
               << name << " is " << actual.width << " by " << actual.height << ", the golden " << expected.width
               << " by " << expected.height << "; kept as " << kept;
    }
    size_t differing = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>((actual.pixels[i] >> shift) & 0xFF);
            const int e = static_cast<int>((expected.pixels[i] >> shift) & 0xFF);
            // With channel 2, values 16 and 18 still agree but 16 and 19 differ. The break counts
            // a pixel once, however many channels are off.
            if (std::abs(a - e) > tolerance.channel) {
                ++differing;
                break;
            }
        }
    }
    if (differing > tolerance.pixels) {
        copyOver(actualPng, kept);
        return ::testing::AssertionFailure()
               << name << " differs from its golden in " << differing << " pixels; kept as " << kept;
    }
    std::filesystem::remove(kept);
    return ::testing::AssertionSuccess();
}

}  // namespace testing_support
