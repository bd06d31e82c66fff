// Opening a document in a fresh process: the time LoadFile takes and the peak
// resident memory, against the file's size. The aims: at least 100 MB of file
// per second, and a peak of at most three times the file's size, whatever the
// document's shape. Besides the wall time it prints the processor time of the
// load (user and system: on a shared machine the wall time also counts the
// waits for a core), what the heap holds afterwards and the memory the load
// took per object.
//
//   document_open --write <file> [objects]   writes the generated document of
//                                            the document benchmarks (2500
//                                            objects: about 52 MB)
//   document_open <file>                     opens it and prints the figures
//   document_open --no-hugetlb <file>        the same with the C library's
//                                            default heap
//
// Like the program it starts the raster library before it reads (a document
// whose palette strips or bitmaps are drawn as they are read needs it). A
// load that fails prints its code and no aim, and the program exits with 1.
//
// Run the second form as its own process (each run is a cold start of the
// document code); `/usr/bin/time -v` reports the same peak as "Maximum
// resident set size".
//
// The program starts with huge pages behind its heap (run.sh sets
// GLIBC_TUNABLES=glibc.malloc.hugetlb=1), and the heap's setting is read once,
// when the process starts: so the second form starts itself again with that
// setting when it is not in its environment, and the figures are those of the
// program's own open. --no-hugetlb measures the default heap instead.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/DocumentGenerator.h"
#include "document/model/QDXCtrl.h"

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double PeakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0 / 1e6;  // ru_maxrss is in kilobytes
}

double CurrentResidentMB() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (statm != nullptr) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return double(resident) * 4096.0 / 1e6;
}

// What a reader's code says (document/model/QDXCtrl.h).
const char* LoadFailure(int32_t code) {
    switch (code) {
    case 1: return "the file cannot be opened";
    case 2: return "no memory for its bytes, or a file too large";
    case 3: return "the file cannot be read whole";
    case 4: return "not a readable document";
    case 5: return "it needs the raster library, which is not started";
    default: return "unknown code";
    }
}

int Write(const char* path, int objects) {
    const std::string text = bench::GeneratedDocument(objects);
    if (text.empty()) {
        std::fprintf(stderr, "the generated document does not load\n");
        return 1;
    }
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    std::printf("%s: %.1f MB\n", path, double(text.size()) / 1e6);
    return 0;
}

constexpr char kHugePagesSetting[] = "glibc.malloc.hugetlb=1";

// Whether the environment's malloc settings hold the huge-page heap.
bool HasHugePagesSetting() {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    return tunables != nullptr && std::strstr(tunables, kHugePagesSetting) != nullptr;
}

// Starts this program again with the huge-page heap added to the settings, as
// run.sh does; returns only when that fails.
void RestartWithHugePages(char** argv) {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::string value = tunables != nullptr && *tunables != 0 ? std::string(tunables) + ":" : std::string();
    value += kHugePagesSetting;
    if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    std::fprintf(stderr, "cannot start again with %s; measuring without it\n", kHugePagesSetting);
}

int Open(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", path);
        return 1;
    }
    std::fseek(file, 0, SEEK_END);
    const double fileMB = double(std::ftell(file)) / 1e6;
    std::fclose(file);

    const double before = PeakResidentMB();
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    CQDXCtrl document;
    const int32_t result = document.LoadFile(path);
    const auto t1 = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds() - cpu0;
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    const double peak = PeakResidentMB();
    const uint32_t objects = document.Objects.GetCount();
    if (result != 0) {
        std::fflush(stdout);
        std::fprintf(stderr, "FAILED load %s: code %d (%s); %u objects (the built-ins only); no aim judged\n", path,
                     int(result), LoadFailure(result), objects);
        return 1;
    }
    std::printf("malloc setting: %s\n", HasHugePagesSetting() ? "huge pages (GLIBC_TUNABLES=glibc.malloc.hugetlb=1, as run.sh starts "
                                                     "the program)"
                                                   : "the C library's default (no GLIBC_TUNABLES hugetlb setting)");
    std::printf("load %s: result %d, %.1f MB in %.3f s (%.0f MB/s; processor %.3f s, %.0f MB/s); peak RSS %.1f MB "
                "(%.2f x file; %.1f MB before); %u objects, %.0f bytes each\n",
                path, int(result), fileMB, seconds, fileMB / seconds, cpu, fileMB / cpu, peak, peak / fileMB, before,
                objects, (peak - before) * 1e6 / double(objects));
    const struct mallinfo2 heap = mallinfo2();
    std::printf("heap: %.1f MB in use (%.1f MB of it mapped), %.1f MB free; resident now %.1f MB\n",
                double(heap.uordblks + heap.hblkhd) / 1e6, double(heap.hblkhd) / 1e6, double(heap.fordblks) / 1e6,
                CurrentResidentMB());
    std::printf("aim: at most 3 x the file's size in memory: %s\naim: at least 100 MB/s (processor time): %s\n",
                peak <= 3.0 * fileMB ? "met" : "missed", fileMB / cpu >= 100.0 ? "met" : "missed");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench::StartAsTheProgramDoes()) return 1;
    if (argc >= 3 && std::strcmp(argv[1], "--write") == 0) return Write(argv[2], argc >= 4 ? std::atoi(argv[3]) : 2500);
    if (argc == 3 && std::strcmp(argv[1], "--no-hugetlb") == 0) return Open(argv[2]);
    if (argc == 2) {
        if (!HasHugePagesSetting()) RestartWithHugePages(argv);
        return Open(argv[1]);
    }
    std::fprintf(stderr,
                 "usage: document_open --write <file> [objects] | document_open [--no-hugetlb] <file>\n");
    return 2;
}
