// Document load and save throughput on two generated documents:
//   - few large objects (about 10 MB): 500 objects of 200 shape factors each,
//     one object of 2000 factors, and one Diagram factor with a path of 10000
//     nodes (bench/DocumentGenerator.h);
//   - many small objects (about 40 MB): 100,000 objects of 5 to 10 factors
//     whose names share long prefixes (some past the map's inline key length),
//     a third of them drawing or ghosting other objects (SmallObjects below).
// Figures are MB/s of document text (bytes_per_second). Save counts
// SaveString; SaveFile adds the file layer. x_read is the time of a load or
// save over the time of reading the same bytes once (read_MBps); the aims are
// 100 MB/s for loading, whatever the document's shape, and 200 MB/s for
// saving. document_open measures a load in a fresh process with its peak
// memory; `document_io_bench --write-small-objects <file>` writes the second
// document for it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/DocumentGenerator.h"
#include "document/model/QDXCtrl.h"

namespace {

const std::string& LargeObjectsText() {
    static const std::string text = bench::GeneratedDocument(500);
    return text;
}

// Names in families that share long prefixes, as documents grown by copying
// and renaming have them; the last two are longer than a map key kept inline.
constexpr const char* kNamePrefixes[] = {
    "Recipes_Desserts_Cakes_Chocolate_",
    "Recipes_Desserts_Cakes_Chocolate_Ganache_Layer_",
    "Recipes_Mains_Pasta_Tomato_Basil_Garlic_Olive_Oil_Parmesan_Variant_",
    "Recipes_Mains_Pasta_Tomato_Basil_Garlic_Olive_Oil_Parmesan_Variant_Spicy_Extra_",
};

std::string SmallObjectName(int index) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", index);
    return std::string(kNamePrefixes[index % 4]) + digits;
}

// One small factor: a shape most of the time; with `source` (an object name)
// a Copy of it or a GhostObject of it.
std::string SmallFactor(std::mt19937& rng, const std::string* source) {
    auto n = [&rng](int limit) { return std::to_string(int(rng() % uint32_t(limit))); };
    char colour[16];
    std::snprintf(colour, sizeof colour, "%x", unsigned(rng() & 0xFFFFFF));
    if (source != nullptr) {
        if (rng() % 4 == 0) return "GhostObject(\"" + *source + "\",\"\",\"\",\"\",\"\")";
        return "Copy(" + n(64) + "," + n(64) + "," + n(64) + "," + n(64) + ",\"" + *source + "\",0,0)";
    }
    switch (rng() % 3) {
        case 0:
            return "Line(" + n(1024) + "," + n(1024) + "," + n(1024) + "," + n(1024) + "," + n(32) + "," + colour +
                   "," + n(256) + ")";
        case 1:
            return "Box(" + n(1024) + "," + n(1024) + "," + n(1024) + "," + n(1024) + "," + n(32) + "," + colour +
                   "," + n(256) + ")";
        default:
            return "Fill(" + n(64) + "," + n(64) + "," + n(64) + "," + n(64) + "," + colour + ",255)";
    }
}

// The many-small-objects document in the writer's own form. Each object is
// written by the writer from a scratch document that holds only it, so making
// the text never depends on how fast a large document takes new objects. A
// third of the objects draw an earlier object and a few a later one (a name
// not read yet when the reader meets it). Empty when an object does not parse.
std::string SmallObjectsDocument(int count) {
    std::mt19937 rng(11);
    std::string text = "QDXTextFormat1.2\n[Palette]\nPalette1()\nPalette2()\nPalette4()\n[QDXObject]\n";
    CQDXCtrl scratch;
    CStr_base<16384> definition;
    for (int i = 0; i < count; ++i) {
        const std::string name = SmallObjectName(i);
        std::string source = "Render(64,48,ffffff,array(";
        const int factors = 5 + int(rng() % 6);
        const bool draws = rng() % 3 == 0;
        for (int k = 0; k < factors; ++k) {
            std::string other;
            if (draws && k == factors / 2) {
                const int target = i > 0 && rng() % 10 != 0 ? int(rng() % uint32_t(i)) : int(rng() % uint32_t(count));
                other = SmallObjectName(target);
            }
            if (k != 0) source += ",";
            source += SmallFactor(rng, other.empty() ? nullptr : &other);
        }
        source += "))";
        if (!scratch.AddObjectFromText(name.c_str(), source.c_str())) return std::string();
        const bool written = scratch.FindObject(name.c_str())->WriteText(definition);
        scratch.DeleteObject(name.c_str());
        if (!written) return std::string();
        text += name;
        text += "=";
        text += definition.GetText();
        text += "\n";
    }
    return text + "[MetaData]\nbench\n";
}

const std::string& SmallObjectsText() {
    static const std::string text = SmallObjectsDocument(100000);
    return text;
}

using DocumentText = const std::string& (*)();

// Seconds spent reading every byte of the text once (counting its line feeds):
// the floor any reader of the text sits on.
double ReadSeconds(const std::string& text) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    size_t lines = 0;
    const char* const end = text.data() + text.size();
    for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) != nullptr;
         ++p)
        ++lines;
    benchmark::DoNotOptimize(lines);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Sets the ratio counter: time per iteration over the time of reading the text.
void ReportReadRatio(benchmark::State& state, const std::string& text, double seconds, double readSeconds) {
    state.counters["x_read"] = readSeconds > 0 ? seconds / readSeconds : 0;
    state.counters["read_MBps"] = readSeconds > 0 ? double(text.size()) / 1e6 / readSeconds : 0;
}

void BM_Load(benchmark::State& state, DocumentText documentText) {
    using Clock = std::chrono::steady_clock;
    const std::string& text = documentText();
    if (text.empty()) {
        bench::Fail(state, "generated document does not load");
        return;
    }
    // Warm: the document has held the objects once, so the loads timed reuse
    // its storage as an editor reopening a document does.
    CQDXCtrl doc;
    std::string buffer = text;
    if (const int32_t loaded = doc.LoadText(buffer.data()); loaded != 0) {
        bench::Fail(state, "load failed with code " + std::to_string(loaded));
        return;
    }
    double seconds = 0, readSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        buffer = text;
        readSeconds += ReadSeconds(text);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        const int32_t loaded = doc.LoadText(buffer.data());
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        if (loaded != 0) {
            bench::Fail(state, "load failed with code " + std::to_string(loaded));
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["MB"] = double(text.size()) / 1e6;
    ReportReadRatio(state, text, seconds, readSeconds);
}

void BM_SaveString(benchmark::State& state, DocumentText documentText) {
    const std::string& text = documentText();
    CQDXCtrl doc;
    if (text.empty() || doc.LoadString(text.c_str()) != 0) {
        bench::Fail(state, "generated document does not load");
        return;
    }
    CStr_base<16384> out;
    double seconds = 0, readSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        readSeconds += ReadSeconds(text);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const bool saved = doc.SaveString(out);
        benchmark::DoNotOptimize(out.GetText());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!saved) {
            bench::Fail(state, "save failed");
            break;
        }
    }
    // The writer's own form, read back, writes as many bytes (the objects in
    // the map's order).
    if (!state.error_occurred() && size_t(out.GetLength()) != text.size())
        bench::Fail(state, "the text saved is not the size of the text read");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    ReportReadRatio(state, text, seconds, readSeconds);
}

void BM_SaveFile(benchmark::State& state, DocumentText documentText) {
    const std::string& text = documentText();
    CQDXCtrl doc;
    if (text.empty() || doc.LoadString(text.c_str()) != 0) {
        bench::Fail(state, "generated document does not load");
        return;
    }
    std::string why;
    const std::string folder = bench::TempFolder(why);
    if (folder.empty()) return bench::Fail(state, why);
    const std::string path = folder + "/document_io_bench-" + std::to_string(getpid()) + ".qdx";
    for (auto _ : state) {
        if (!doc.SaveFile(path.c_str())) {
            bench::Fail(state, "save failed");
            break;
        }
    }
    std::error_code error;
    std::filesystem::remove(path, error);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK_CAPTURE(BM_Load, large_objects, LargeObjectsText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, small_objects, SmallObjectsText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveString, large_objects, LargeObjectsText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveString, small_objects, SmallObjectsText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveFile, large_objects, LargeObjectsText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveFile, small_objects, SmallObjectsText)->Unit(benchmark::kMillisecond);

// Writes the many-small-objects document to a file (for document_open).
int WriteSmallObjects(const char* path) {
    const std::string& text = SmallObjectsText();
    FILE* file = text.empty() ? nullptr : std::fopen(path, "wb");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    std::printf("%s: %.1f MB\n", path, double(text.size()) / 1e6);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-small-objects") == 0)
        return bench::StartAsTheProgramDoes() ? WriteSmallObjects(argv[2]) : 1;
    return bench::RunBenchmarks(argc, argv);
}
