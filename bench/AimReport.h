#pragma once
// The aim lines of a benchmark program, printed once after its benchmarks by
// its main (bench/BenchSupport.h). Google Benchmark runs a case several times
// while it settles the iteration count; only the last run of each case (the
// one it reports) keeps its line. An aim is judged only on work that was done:
// a case that failed keeps no line, and when any benchmark of the program
// failed no aim is printed at all.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace bench {

class AimReport {
public:
    // Keeps the line of the case that state runs, unless that case failed.
    static void Set(const benchmark::State& state, const std::string& key, const std::string& line) {
        if (state.error_occurred() || state.iterations() == 0) {
            Lines().erase(key);
            return;
        }
        Lines()[key] = line;
    }

    // Prints the lines kept, or, when the run had failures, that the aims
    // were not judged.
    static void Print(bool workDone) {
        if (Lines().empty()) return;
        if (!workDone) {
            std::printf("aims not judged: a benchmark's work failed\n");
            return;
        }
        for (const auto& entry : Lines()) std::printf("%s\n", entry.second.c_str());
    }

private:
    static std::map<std::string, std::string>& Lines() {
        static std::map<std::string, std::string> lines;
        return lines;
    }
};

// "met" or "missed".
inline const char* AimWord(bool met) { return met ? "met" : "missed"; }

}  // namespace bench
