// Timing helpers shared by the benchmark programs: repeated runs measured
// with std::chrono::steady_clock, summarised as median / min / max, and a
// result table checked against each figure's target.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Result {
    std::string name;
    double median = 0, min = 0, max = 0; // in the unit below
    double target = 0;
    std::string unit = "ms";
    int runs = 0;
    bool ok() const { return median < target; }
};

class Table {
public:
    void add(const Result &r)
    {
        m_rows.push_back(r);
        std::printf("  %-44s median %9.4f %s  (%d runs)\n", r.name.c_str(), r.median, r.unit.c_str(), r.runs);
        std::fflush(stdout);
    }

    // Prints the table; returns the number of figures over their target.
    int print(const char *title) const
    {
        int slow = 0;
        std::printf("\n%s\n", title);
        std::printf("%-44s %10s %10s %10s %10s  %s\n", "name", "median", "min", "max", "target", "result");
        std::printf("%s\n", std::string(96, '-').c_str());
        for (const Result &r : m_rows) {
            const bool ok = r.ok();
            slow += !ok;
            std::printf("%-44s %10.4f %10.4f %10.4f %7.1f %-2s  %s\n", r.name.c_str(), r.median, r.min, r.max,
                        r.target, r.unit.c_str(), ok ? "OK" : "SLOW");
        }
        std::fflush(stdout);
        return slow;
    }

private:
    std::vector<Result> m_rows;
};

// Runs `setup` (untimed) then `body` (timed) `runs` times after `warmup`
// untimed rounds; times are in milliseconds.
inline Result measure(const std::string &name, double targetMs, int warmup, int runs,
                      const std::function<void()> &body, const std::function<void(int)> &setup = {})
{
    using clock = std::chrono::steady_clock;
    for (int i = 0; i < warmup; ++i) {
        if (setup)
            setup(i);
        body();
    }
    std::vector<double> ms;
    ms.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        if (setup)
            setup(i);
        const auto t0 = clock::now();
        body();
        const auto t1 = clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    Result r;
    r.name = name;
    r.target = targetMs;
    r.runs = runs;
    r.min = ms.front();
    r.max = ms.back();
    const size_t n = ms.size();
    r.median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    return r;
}

// A field of /proc/self/status in kB ("VmHWM", "VmRSS"), or -1.
inline long procStatusKb(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}

// A memory figure as a table row (MB; min and max equal the one reading).
inline Result memoryRow(const std::string &name, const char *field, double targetMb)
{
    Result r;
    r.name = name;
    r.unit = "MB";
    r.target = targetMb;
    r.runs = 1;
    r.median = r.min = r.max = double(procStatusKb(field)) / 1024.0;
    return r;
}

} // namespace bench
