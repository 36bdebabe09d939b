/*
 * Passes results on to the console and keeps one time per function name, which find looks up after
 * the run.
 */
#include "bench/run_times.h"

#include <algorithm>

namespace bench {

void RunTimes::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        const std::string& name = run.run_name.function_name;
        const bool aggregate = run.run_type == Run::RT_Aggregate;
        if (aggregate && run.aggregate_name == "min") {
            // The time is in the benchmark's own unit, so it is microseconds only for one
            // registered with kMicrosecond.
            microseconds_[name] = run.GetAdjustedRealTime();
            fromMinimum_[name] = true;
        } else if ((aggregate && run.aggregate_name == "median") ||
                   (run.run_type == Run::RT_Iteration && run.iterations > 0)) {
            // A stored minimum outranks medians and single runs in whatever order they arrive;
            // otherwise the last run wins, so arguments 500 then 5000 leave the time for 5000.
            if (!fromMinimum_[name]) {
                microseconds_[name] = run.GetAdjustedRealTime();
            }
        }
    }
}

bool RunTimes::find(const std::string& name, double& microseconds) const {
    const auto it = microseconds_.find(name);
    if (it == microseconds_.end()) {
        // The caller's variable keeps its old value here.
        return false;
    }
    microseconds = it->second;
    return true;
}

benchmark::internal::Benchmark* minimumOfRepetitions(benchmark::internal::Benchmark* b, int repetitions) {
    // The name "min" must match the one ReportRuns looks for.
    return b->Repetitions(repetitions)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ReportAggregatesOnly(true);
}

}  // namespace bench
