#pragma once
// A console reporter that also keeps each benchmark's wall time per iteration, so that a
// benchmark program can print its ratio against the baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

class VremenaIzvestaj : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                vremena[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    // In the benchmark's own time unit, by function name.
    std::map<std::string, double> vremena;
};
