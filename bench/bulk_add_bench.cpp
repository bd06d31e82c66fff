// The bulk-add dialog's run ("実行") on the editor scene's document, with its
// journal records and the object list built once at the end.
//
//   Images1000     1,000 PNG files of 256 x 256 listed, each test-loaded and
//                  added as an image link. Aim: under 2 s for the run
//                  (aim_over_time = 2 s / time; 1 or more meets it);
//                  us_per_image is the time per file, drop_ms the drop that
//                  listed them (which test-loads them too).
//   Document200    one document of 200 recipes, each drawing the one before,
//                  copied in as a group with its references prefixed;
//                  us_per_object is the time per copied object.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/dialog/RenameDropDlg.h"
#include "bench/BenchSupport.h"
#include "bench/EditorBenchSupport.h"
#include "imagefiles/GdiPlus.h"
#include "tests/support/FakeDialogs.h"

namespace {

constexpr double kImagesAimSeconds = 2.0;
constexpr int kImages = 1000;
constexpr int kImageSide = 256;
constexpr int kDocumentObjects = 200;

struct Folder {
    std::string path;
    Folder() {
        char pattern[] = "/tmp/oc-bulk-add-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "";
    }
    ~Folder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

bool WriteImages(const std::string& folder, std::vector<std::string>& paths) {
    std::vector<uint32_t> pixels(size_t(kImageSide) * kImageSide);
    for (int i = 0; i < kImages; ++i) {
        // A gradient with a stroke of its own per file, as drawn parts are.
        for (int y = 0; y < kImageSide; ++y)
            for (int x = 0; x < kImageSide; ++x)
                pixels[size_t(y) * kImageSide + x] =
                    (x + y) % 97 == i % 97 ? 0xFF000000u : 0xFF000000u | uint32_t(x << 16 | y << 8 | (i & 0xFF));
        char name[32];
        std::snprintf(name, sizeof name, "/part%04d.png", i);
        paths.push_back(folder + name);
        const std::u16string wide(paths.back().begin(), paths.back().end());
        if (!GDIPlusDLL::SavePng32(wide.c_str(), pixels.data(), kImageSide, kImageSide)) return false;
    }
    return true;
}

bool WriteDocument(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "QDXTextFormat1.2\n[Palette]\nPalette1()\nPalette2()\nPalette4()\n[QDXObject]\n";
    for (int i = 0; i < kDocumentObjects; ++i) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "O%03d=Render(64,64,0,array(Fill(0,0,1,1,0,255),Copy(0,0,64,64,\"O%03d\",0,0),"
                      "Line(0,0,%d,1024,16,ff0000,255)))\n",
                      i, i == 0 ? kDocumentObjects - 1 : i - 1, i * 5);
        out << line;
    }
    out << "[MetaData]\n";
    return bool(out);
}

// The scene's document back to empty, with empty journals, between runs.
void Reset(SC_Main& scene, testsupport::FakeDialog& dialog) {
    scene.document.AffectedObjects.RemoveAll();
    scene.document.EditedFactor = nullptr;
    scene.LetGoOfDocument();
    scene.document.Clear();
    scene.ClearJournals();
    dialog.ended = false;
    dialog.result = 0;
}

void Run(benchmark::State& state, const std::vector<std::string>& files, int expectedObjects, bool images) {
    benchsupport::Editor editor;
    if (!editor.ok) {
        bench::Fail(state, "no editor scene");
        return;
    }
    SC_Main& scene = *editor.scene;
    CRenameDropDlg handler;
    testsupport::FakeDialog dialog(CRenameDropDlg::Template(), handler);
    handler.OnInitDialog(dialog);

    std::vector<platform::DroppedFile> dropped;
    for (const std::string& file : files) dropped.push_back({file.c_str(), true});
    const auto dropStart = std::chrono::steady_clock::now();
    handler.OnDropFiles(dialog, dropped);
    const double dropSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - dropStart).count();
    if (dialog.ItemCount(CRenameDropDlg::kFileList) != int32_t(files.size())) {
        bench::Fail(state, "the files were not listed");
        return;
    }

    double seconds = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Reset(scene, dialog);
        const uint32_t before = scene.document.Objects.GetCount();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        CRenameDropDlg::RunList(scene, dialog);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        if (!dialog.ended || dialog.result != platform::IDOK ||
            scene.document.Objects.GetCount() != before + uint32_t(expectedObjects) ||
            scene.UndoJournal().GetCount() != uint32_t(expectedObjects)) {
            bench::Fail(state, "the run did not add every object");
            return;
        }
    }
    if (runs == 0) return;
    const double perRun = seconds / double(runs);
    state.counters["run_ms"] = perRun * 1e3;
    if (images) {
        state.counters["us_per_image"] = perRun / expectedObjects * 1e6;
        state.counters["aim_over_time"] = kImagesAimSeconds / perRun;
        state.counters["drop_ms"] = dropSeconds * 1e3;
    } else {
        state.counters["us_per_object"] = perRun / expectedObjects * 1e6;
    }
}

void BM_Images1000(benchmark::State& state) {
    Folder folder;
    std::vector<std::string> paths;
    if (folder.path.empty() || !WriteImages(folder.path, paths)) {
        bench::Fail(state, "the images cannot be written");
        return;
    }
    Run(state, paths, kImages, true);
}
BENCHMARK(BM_Images1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Document200(benchmark::State& state) {
    Folder folder;
    const std::string path = folder.path + "/parts.qdx";
    if (folder.path.empty() || !WriteDocument(path)) {
        bench::Fail(state, "the document cannot be written");
        return;
    }
    Run(state, {path}, kDocumentObjects, false);
}
BENCHMARK(BM_Document200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

OC_BENCH_MAIN();
