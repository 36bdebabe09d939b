#pragma once
// Pictures checked against golden PNG files kept with the tests. A picture
// that differs is kept beside its golden one as NAME.actual.png and fails
// the check; with OSTRAVEL_UPDATE_GOLDENS set in the environment, the
// goldens are written anew instead.

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// How far a picture may stray from its golden: a pixel counts as
// differing when a channel is off by more than `channel`, and at most
// `pixels` pixels may differ.
struct GoldenTolerance {
    int channel = 0;
    size_t pixels = 0;
};

// actualPng: a PNG the test has written; the golden is goldenDir/NAME.png.
::testing::AssertionResult matchesGolden(const std::string& actualPng, const std::string& goldenDir,
                                         const std::string& name, GoldenTolerance tolerance = {});

}  // namespace testing_support
