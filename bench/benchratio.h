// Figures of benchmarks that time our work against its floor in alternated
// runs of one process.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace QelBench {

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// CPU time of the process: on a machine shared with other work it follows
// the work done, where wall time follows the machine's load.
inline double CpuMs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The median times of ours and the floor and the median and least ratio of
// one run to the floor run beside it.
inline void RatioCounters(benchmark::State& state, const std::vector<double>& ours,
                          const std::vector<double>& floor)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < floor.size(); ++i)
        if (floor[i] > 0) ratios.push_back(ours[i] / floor[i]);
    state.counters["ours_ms"] = Median(ours);
    state.counters["floor_ms"] = Median(floor);
    state.counters["ratio"] = Median(ratios);
    state.counters["ratio_min"] = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
}

} // namespace QelBench
