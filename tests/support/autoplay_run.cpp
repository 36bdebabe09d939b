/*
 * Runs the runner through a shell, keeps its text and exit status together, and judges the run
 * from both.
 */
#include "support/autoplay_run.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <sstream>

namespace testing_support {

RunnerResult runAutoplay(const std::string& runner, const std::string& arguments) {
    RunnerResult run;
    // Sanitizer reports go to stderr, so ranCleanly finds them in output only because of this
    // redirection.
    const std::string command = runner + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        // The status stays -1, which does not read as a normal exit.
        return run;
    }
    std::array<char, 512> chunk{};
    size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
        run.output.append(chunk.data(), n);
    }
    run.status = pclose(pipe);
    return run;
}

std::string stateLines(const std::string& output) {
    std::istringstream in(output);
    std::string line;
    std::string lines;
    while (std::getline(in, line)) {
        // With position 0, rfind matches only at the start of the line.
        if (line.rfind("tick ", 0) == 0) {
            lines += line + "\n";
        }
    }
    return lines;
}

bool ranCleanly(const RunnerResult& run) {
    return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0 &&
           run.output.find("runtime error") == std::string::npos && run.output.find("Sanitizer") == std::string::npos;
}

}  // namespace testing_support
