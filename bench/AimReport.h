#pragma once
// The aim lines of a benchmark program, printed once at its end. Google
// Benchmark runs a case several times while it settles the iteration count;
// only the last run of each case (the one it reports) keeps its line.
#include <cstdio>
#include <map>
#include <string>

namespace bench {

class AimReport {
public:
    static void Set(const std::string& key, const std::string& line) { Lines()[key] = line; }

private:
    struct Printer {
        std::map<std::string, std::string> lines;
        ~Printer() {
            for (const auto& entry : lines) std::printf("%s\n", entry.second.c_str());
        }
    };
    static std::map<std::string, std::string>& Lines() {
        static Printer printer;
        return printer.lines;
    }
};

// "met" or "missed".
inline const char* AimWord(bool met) { return met ? "met" : "missed"; }

}  // namespace bench
