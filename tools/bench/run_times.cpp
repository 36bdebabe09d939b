#include "bench/run_times.h"

namespace bench {

void RunTimes::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions, the median stands for the benchmark.
    for (const Run& run : runs) {
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if ((run.run_type == Run::RT_Iteration && run.iterations > 0) || median) {
            microseconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
}

bool RunTimes::find(const std::string& name, double& microseconds) const {
    const auto it = microseconds_.find(name);
    if (it == microseconds_.end()) {
        return false;
    }
    microseconds = it->second;
    return true;
}

}  // namespace bench
