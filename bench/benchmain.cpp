// Benchmark main: runs every benchmark, then prints each one's time as a ratio of
// its baseline. A baseline is the benchmark of the same name with "_Baseline"
// appended (BM_GuidKeyLookup and BM_GuidKeyLookup_Baseline). The time compared
// is the CPU time, or the wall time for benchmarks that measure real time, of
// the median of the repetitions (--benchmark_repetitions, or Repetitions in a
// benchmark; counters too), or of the only run: the best run would flatter.
// Where both report "cpu_us_per_frame", that counter is compared instead.
//
// Some counters get a summary line of their own:
// - "cpu_us_per_frame": each argument of a family against the family's first
//   (BM_LiveCameras/16 against BM_LiveCameras/1);
// - "latency_median_ms", "latency_p99_ms" and "latency_aim_ms": the latency
//   figures and whether the median meets the aim;
// - "minflt_per_frame": minor page faults per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred)
                continue;
            const bool wall = run.run_name.time_type.find("real_time") != std::string::npos
                || run.run_name.time_type.find("manual_time") != std::string::npos;
            const double time = wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            // The repetitions' median replaces whatever single run came before.
            auto [it, inserted] = m_results.try_emplace(run.run_name.str());
            Result &result = it->second;
            if (!inserted && !median)
                continue;
            result.time = time;
            result.wall = wall;
            result.family = run.run_name.function_name;
            result.counters.clear();
            for (const auto &[name, counter] : run.counters)
                result.counters[name] = counter.value;
            if (inserted)
                m_order.push_back(run.run_name.str());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n");
        const std::string suffix = "_Baseline";
        for (const auto &[name, result] : m_results) {
            auto pos = name.find(suffix);
            if (pos == std::string::npos)
                continue;
            const std::string ours = name.substr(0, pos) + name.substr(pos + suffix.size());
            auto it = m_results.find(ours);
            const double *ourFrame
                = it == m_results.end() ? nullptr : counter(it->second, "cpu_us_per_frame");
            const double *baseFrame = counter(result, "cpu_us_per_frame");
            if (ourFrame && baseFrame && *ourFrame > 0 && *baseFrame > 0)
                std::printf("ratio %-50s %.3f of baseline (CPU per frame; rate %.3f of baseline)\n",
                            ours.c_str(), *ourFrame / *baseFrame, *baseFrame / *ourFrame);
            else if (it != m_results.end() && result.time > 0 && it->second.time > 0)
                std::printf("ratio %-50s %.3f of baseline (%s time; rate %.3f of baseline)\n",
                            ours.c_str(), it->second.time / result.time,
                            result.wall ? "wall" : "CPU", result.time / it->second.time);
        }
        printScaling();
        printCounterLines();
    }

private:
    struct Result
    {
        double time = 0;
        bool wall = false;
        std::string family;
        std::map<std::string, double> counters;
    };

    static const double *counter(const Result &result, const char *name)
    {
        auto it = result.counters.find(name);
        return it == result.counters.end() ? nullptr : &it->second;
    }

    void printScaling() const
    {
        std::map<std::string, double> first; // family -> value of its first argument
        for (const std::string &name : m_order) {
            const Result &result = m_results.at(name);
            const double *value = counter(result, "cpu_us_per_frame");
            if (!value || *value <= 0)
                continue;
            auto [it, inserted] = first.emplace(result.family, *value);
            if (!inserted)
                std::printf("scaling %-48s CPU per frame %.3f of the family's first argument\n",
                            name.c_str(), *value / it->second);
        }
    }

    void printCounterLines() const
    {
        for (const std::string &name : m_order) {
            const Result &result = m_results.at(name);
            const double *median = counter(result, "latency_median_ms");
            const double *p99 = counter(result, "latency_p99_ms");
            const double *aim = counter(result, "latency_aim_ms");
            if (median && p99 && aim)
                std::printf(
                    "latency %-48s median %.2f ms, p99 %.2f ms; aim median <= %.2f ms: %s\n",
                    name.c_str(), *median, *p99, *aim, *median <= *aim ? "met" : "missed");
            if (const double *faults = counter(result, "minflt_per_frame"))
                std::printf("faults  %-48s %.3f minor page faults per frame\n", name.c_str(),
                            *faults);
        }
    }

    std::map<std::string, Result> m_results;
    std::vector<std::string> m_order;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
