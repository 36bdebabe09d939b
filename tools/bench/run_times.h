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
    // it did not run.
    bool find(const std::string& name, double& microseconds) const;

private:
    std::map<std::string, double> microseconds_;
};

}  // namespace bench
