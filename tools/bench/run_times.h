#pragma once
// A console reporter that also keeps each benchmark's real time per
// iteration, for a closing comparison of benchmarks run side by side.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class RunTimes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // Microseconds a run of the benchmark function `name` took; false when
    // it did not run. With repetitions, the fastest repetition where one is
    // reported (minimumOfRepetitions), else the median.
    bool find(const std::string& name, double& microseconds) const;

private:
    std::map<std::string, double> microseconds_;
    std::map<std::string, bool> fromMinimum_;
};

// Runs a benchmark `repetitions` times and reports the fastest of them
// beside the mean and median: on a machine shared with other work, the
// fastest repetition is the one least disturbed.
benchmark::internal::Benchmark* minimumOfRepetitions(benchmark::internal::Benchmark* b, int repetitions = 9);

}  // namespace bench
