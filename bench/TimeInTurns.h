#pragma once
// Timing ours against a reference in the same benchmark iteration.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <ctime>

namespace bench {

// Processor seconds of the calling thread, and of the ended child processes
// waited for (an external tool the benchmark runs for comparison).
inline double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

inline double ChildSeconds() {
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs a and b once per iteration, taking turns at going first so neither
// always finds the caches warmed by the other; prepare() runs untimed before
// each. Adds the seconds spent in each to aSeconds and bSeconds.
template <class Prepare, class A, class B>
void TimeInTurns(benchmark::State& state, Prepare&& prepare, A&& a, B&& b, double& aSeconds, double& bSeconds) {
    using Clock = std::chrono::steady_clock;
    auto timed = [&prepare](auto& f) {
        prepare();
        const auto t0 = Clock::now();
        f();
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    bool aFirst = true;
    for (auto _ : state) {
        if (aFirst) {
            aSeconds += timed(a);
            bSeconds += timed(b);
        } else {
            bSeconds += timed(b);
            aSeconds += timed(a);
        }
        aFirst = !aFirst;
    }
}

}  // namespace bench
