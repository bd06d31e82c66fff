// Opening a large document to the first frame that shows it, as a user starts
// the program with the document on its command line: a fresh process of the
// real program per run (offscreen, a settings folder of its own), which prints
// its timings when OC_OPEN_TIMINGS asks (app/main/OpenTimings.h) and then ends.
//
// The document is generated: about 10 MB of recipe objects (shapes and a
// diagram path each) and a "Master" that draws a few shapes. Reported, in
// milliseconds, averaged over the runs: load (reading the file into the
// editor: parse, mending, object list), render (from the end of the load to
// the end of the first frame whose draw area shows the drawn "Master"),
// present (from the program's entry to that frame: what the user waits for;
// also the benchmark's time) and process (the whole run, start to exit).
// Aim: present under 500 ms.
//
// The program is run twice over: as run.sh starts it (with the malloc tunable
// that lets huge pages back the heap) and with a plain heap. The document's
// tens of thousands of small blocks (path lists, strings, list rows) otherwise
// cost a page fault per 4 KB, which in a virtual machine is most of the load.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchSupport.h"
#include "document/model/QDXCtrl.h"

namespace {

constexpr size_t kDocumentBytes = size_t{10} << 20;

std::string MakeDocument(size_t bytes) {
    std::string text =
        "QDXTextFormat1.2\n[Palette]\nPalette1()\nPalette2()\nPalette4()\n[QDXObject]\n"
        "Master=Render(640,480,ffffffff,1,1,1,0,array(Square(1280,1280,4480,3840,40a060,255),"
        "Circle(7360,2560,1600,3366cc,230),Ellipse(5600,4480,9280,6720,7440,5600,8040c0,200),"
        "Box(1280,4800,4480,7040,64,202020,255),Line(640,7360,9600,640,96,c02020,255)))\n";
    char line[2048];
    for (int32_t i = 0; text.size() < bytes; ++i) {
        int n = std::snprintf(line, sizeof line,
                              "o%06d=Render(64,64,ffffffff,1,1,1,0,array(Square(16,16,960,960,%06x,255),"
                              "Circle(512,512,320,3366cc,230),Line(0,1000,1000,0,32,c02020,255),"
                              "Diagram(160,160,e0a000,255,qdxpath(",
                              i, (i * 2654435761u) & 0xFFFFFFu);
        std::string object(line, size_t(n));
        for (int32_t k = 0; k < 24; ++k) {
            n = std::snprintf(line, sizeof line, "Line(%d,%d),", 160 + (k * 37 + i) % 800, 160 + (k * 53 + i) % 800);
            object.append(line, size_t(n));
        }
        object.back() = ')';
        object += ")))\n";
        text += object;
    }
    text += "[MetaData]\nTraceAlphaLv=128\nTraceName=Master\n";
    return text;
}

struct Timings {
    double load = 0, render = 0, present = 0;
    bool ok = false;
};

// What run.sh adds to the program's environment (kept the same there).
constexpr const char* kLauncherTunables = "glibc.malloc.hugetlb=1";

Timings RunProgramOnce(const std::string& document, const std::string& config, bool asLauncher) {
    const std::string tunables = asLauncher ? std::string("GLIBC_TUNABLES=") + kLauncherTunables + " " : "";
    const std::string command = tunables + "QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME='" + config +
                                "' OC_OPEN_TIMINGS=1 '" + OC_PROGRAM + "' '" + document + "' 2>/dev/null";
    Timings t;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return t;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        if (std::sscanf(line, "open-timings: load=%lf render=%lf present=%lf", &t.load, &t.render, &t.present) == 3)
            t.ok = true;
    }
    t.ok = pclose(pipe) == 0 && t.ok;
    return t;
}

struct Fixture {
    std::string folder;
    std::string document;
    double megabytes = 0;
    Fixture() {
        char pattern[] = "/tmp/oc-open-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        folder = made != nullptr ? made : "/tmp";
        document = folder + "/large.qdx";
        if (made == nullptr) bench::Abandon("no temporary folder");
        const std::string text = MakeDocument(kDocumentBytes);
        std::ofstream out(document, std::ios::binary);
        out << text;
        out.close();
        if (!out) bench::Abandon("cannot write " + document);
        // The program's open is timed only on a document its reader reads
        // whole (the timings it prints do not say whether its load failed).
        CQDXCtrl check;
        if (const int32_t code = check.LoadFile(document.c_str()); code != 0)
            bench::Abandon("the generated document does not load (code " + std::to_string(code) + ")");
        megabytes = double(text.size()) / (1 << 20);
        std::filesystem::create_directories(folder + "/config");
    }
    ~Fixture() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void BM_OpenLargeDocumentToFirstFrame(benchmark::State& state) {
    static Fixture fixture;
    double load = 0, render = 0, present = 0, process = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const Timings t = RunProgramOnce(fixture.document, fixture.folder + "/config", state.range(0) == 0);
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!t.ok) {
            bench::Fail(state, "the program printed no timings (is it built, and does it start offscreen?)");
            break;
        }
        state.SetIterationTime(t.present / 1000.0);
        load += t.load;
        render += t.render;
        present += t.present;
        process += wall;
        ++runs;
    }
    if (runs == 0) return;
    state.counters["MB"] = fixture.megabytes;
    state.counters["load_ms"] = load / double(runs);
    state.counters["render_ms"] = render / double(runs);
    state.counters["present_ms"] = present / double(runs);
    state.counters["process_ms"] = process / double(runs);
}
// Argument 0: started as run.sh starts it; 1: with a plain heap.
BENCHMARK(BM_OpenLargeDocumentToFirstFrame)
    ->ArgName("plain_heap")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

OC_BENCH_MAIN();
