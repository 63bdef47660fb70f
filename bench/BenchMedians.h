// The times a benchmark's verdict lines read: per benchmark (its name and arguments) the median
// of its repetitions when it was repeated, else its one run. A repeated benchmark reports each
// repetition and then its mean, median, standard deviation and coefficient of variation under
// the same name; a verdict that took the last row read would read the coefficient of variation.
#pragma once

#include "bench/BenchTiny.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class TMedianTimes {
public:
    using TRun = benchmark::BenchmarkReporter::Run;

    // The key of a run: "BM_Name" or "BM_Name/args".
    static std::string KeyOf(const TRun &r)
    {
        return r.run_name.args.empty() ? r.run_name.function_name : r.run_name.function_name + "/" + r.run_name.args;
    }

    // Takes every run a reporter is given (repetitions and aggregates alike).
    void Take(const std::vector<TRun> &runs)
    {
        for (const TRun &r : runs) {
            if (r.error_occurred)
                continue;
            const std::string key = KeyOf(r);
            if (r.run_type == TRun::RT_Aggregate) {
                if (r.aggregate_name == "median") {
                    times_[key] = r.GetAdjustedRealTime();
                    cpuTimes_[key] = r.GetAdjustedCPUTime();
                    fromMedian_[key] = true;
                }
                continue;
            }
            if (r.iterations > 0 && !fromMedian_[key]) {
                times_[key] = r.GetAdjustedRealTime();
                cpuTimes_[key] = r.GetAdjustedCPUTime();
            }
        }
    }

    // The time per iteration in the benchmark's unit, or -1 when it did not run.
    double Time(const std::string &key) const
    {
        const auto it = times_.find(key);
        return it == times_.end() ? -1.0 : it->second;
    }

    // The same in processor time of the measuring thread: on a busy machine it is not
    // stretched by the other processes.
    double CpuTime(const std::string &key) const
    {
        const auto it = cpuTimes_.find(key);
        return it == cpuTimes_.end() ? -1.0 : it->second;
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, double> cpuTimes_;
    std::map<std::string, bool> fromMedian_;
};

// A console reporter that, after the runs, prints the benchmark's verdicts from the medians of
// its runs: a benchmark's reporter says only what it compares (Verdicts).
class TVerdictReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        times_.Take(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (Tiny())
            std::printf("a tiny run (FENDRAL_BENCH_TINY): no verdicts\n");
        else
            Verdicts(times_);
    }

protected:
    virtual void Verdicts(const TMedianTimes &times) = 0;

private:
    TMedianTimes times_;
};

// The median of values measured inside a benchmark (one per repetition, or per round).
inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

} // namespace bench
