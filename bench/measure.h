#pragma once

// Small measuring helpers the benchmarks share: a median of rounds, the
// time of some work with the events it posted, and a figure of the process's
// own memory.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace pagewren::bench {

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The work, then every event it posted (repaints included), in milliseconds.
inline double timeMs(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    QApplication::processEvents();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The CPU time all threads of this process have used, in milliseconds.
inline double processCpuMs()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
}

// The CPU time the calling thread has used, in milliseconds: on a machine
// shared with other work, what the UI thread itself spent.
inline double threadCpuMs()
{
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
}

// The longest gap between two ticks of a 5 ms timer on the UI thread, in wall
// time and in the UI thread's own CPU time (which other processes on the
// machine do not lengthen), until `done` holds, or for `forMs` when `done` is
// empty.
struct Gaps {
    double wallMs = 0;
    double cpuMs = 0;
};

inline Gaps longestGaps(const std::function<bool()>& done, double forMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    double lastCpu = threadCpuMs();
    Gaps longest;
    const auto tickNow = [&] {
        const qint64 now = clock.nsecsElapsed();
        const double cpu = threadCpuMs();
        longest.wallMs = std::max(longest.wallMs, static_cast<double>(now - last) / 1e6);
        longest.cpuMs = std::max(longest.cpuMs, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    };
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, tickNow);
    tick.start();
    while (done ? !done() : static_cast<double>(clock.elapsed()) < forMs)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    tickNow();
    return longest;
}

// A "Field:  N kB" line of /proc/self/status, in kB; -1 when it is missing.
inline long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::atol(line.c_str() + prefix.size());
    }
    return -1;
}

} // namespace pagewren::bench
