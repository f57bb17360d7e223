// Benchmark main: runs every benchmark, then prints each one's time as a ratio of
// its baseline. A baseline is the benchmark of the same name with "_Baseline"
// appended (BM_GuidKeyLookup and BM_GuidKeyLookup_Baseline).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const std::string suffix = "_Baseline";
        for (const auto &[name, time] : m_times) {
            auto pos = name.find(suffix);
            if (pos == std::string::npos)
                continue;
            const std::string ours = name.substr(0, pos) + name.substr(pos + suffix.size());
            auto it = m_times.find(ours);
            if (it != m_times.end() && time > 0)
                std::printf("ratio %-50s %.3f of baseline\n", ours.c_str(), it->second / time);
        }
    }

private:
    std::map<std::string, double> m_times;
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
