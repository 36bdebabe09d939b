#pragma once
// Runs the headless runner as a player would and keeps what it prints.

#include <string>

namespace testing_support {

struct RunnerResult {
    int status = -1;     // as pclose gives it
    std::string output;  // stdout and stderr
};

// Runs `runner` (the autoplay executable) with the arguments.
RunnerResult runAutoplay(const std::string& runner, const std::string& arguments);
// The lines that name the top state as it changes ("tick N: Name").
std::string stateLines(const std::string& output);
// The run ended with status 0 and no sanitizer report.
bool ranCleanly(const RunnerResult& run);

}  // namespace testing_support
