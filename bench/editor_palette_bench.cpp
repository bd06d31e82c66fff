// The palette editors in the editor scene at a 1920 x 1080 client area, over
// the host on a fake window (no Qt, no screen). Every case prints of_aim (its
// time over its aim: below 1 meets it).
//
//   PaletteRedraw   the palette editor's full redraw showing Palette4 with
//                   all 1,014 cells of the grid filled by entries of 256 x 256
//                   pixels (each strip stretched into its 16 x 16 cell), the
//                   selected entry's strip, swatches and fields: the editor's
//                   own frame with its redraw mark set. Aim: a frame of
//                   16 ms (of_aim = redraw / 16 ms).
//   PreviewApply    one apply of the HSV preview editor on a Palette2 entry
//                   used by 200 objects (each a 128 x 128 fill with the
//                   entry's colour and three generated factors) that the
//                   current object copies: the entry written, its users
//                   invalidated and the current object rendered again.
//                   apply_ms is reported; aim: under the ten frames (160 ms)
//                   an apply may take at most once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/DocumentGenerator.h"
#include "bench/EditorBenchSupport.h"
#include "document/model/QDXPalette.h"
#include "editor/Scene.h"
#include "editor/subeditors/PaletteStrips.h"
#include "editor/subeditors/PaletteWnd.h"

namespace {

using benchsupport::Editor;
using Clock = std::chrono::steady_clock;

void BM_PaletteRedraw(benchmark::State& state) {
    Editor editor;
    SC_Main& s = *editor.scene;
    QDXPalette* palette = s.document.PaletteTables;
    bool ok = editor.ok && palette != nullptr;
    for (uint32_t i = 0; ok && i < 1014; ++i)
        ok = SetPaletteQuadPreviewHSV(*palette, i, int32_t(i % 360), 256, 256, int32_t(i % 360) + 90, 128, 256,
                                      int32_t(i % 360) + 180, 256, 128, int32_t(i % 360) + 270, 200, 200, 256, 256);
    if (!ok) {
        bench::Fail(state, "set-up failed");
        return;
    }
    QRKWPaletteWnd& p = s.paletteWnd;
    uint32_t code = 0xC1230000u;
    p.OpenFor(&code);
    for (int32_t i = 0; i < 4; ++i) s.Update();
    if (!p.IsShown() || p.shownTable != 3) {
        bench::Fail(state, "the palette editor did not open");
        return;
    }
    const tagPOINT mouse{0, 0}, origin{0, 0};
    double seconds = 0;
    for (auto _ : state) {
        p.redraw = 1;
        const auto t0 = Clock::now();
        p.Process(nullptr, &p, mouse, origin, true);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    const double n = double(state.iterations());
    state.counters["redraw_ms"] = seconds / n * 1e3;
    state.counters["of_aim"] = seconds / n / 0.016;
    if (p.redraw != 0) bench::Fail(state, "the editor did not draw");
}
BENCHMARK(BM_PaletteRedraw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

void BM_PreviewApply(benchmark::State& state) {
    Editor editor;
    SC_Main& s = *editor.scene;
    QDXPalette* palette = s.document.PaletteTables;
    bool ok = editor.ok && palette != nullptr && SetPaletteRampPreviewHSV(*palette, 5, 0, 256, 256, 240, 256, 256, 64);
    std::mt19937 rng(7);
    std::string all = "Render(128,128,ffffff,1.000000,1.000000,1.000000,0,array(";
    for (int32_t i = 0; ok && i < 200; ++i) {
        const std::string name = "User" + std::to_string(i);
        // Each user reads another pixel of the entry's strip.
        char reference[16];
        std::snprintf(reference, sizeof reference, "P%08x", 0x80050000u | uint32_t(i % 64) << 8);
        std::string text = "Render(128,128,ffffff,1.000000,1.000000,1.000000,0,array(Fill(0,0,128,128," +
                           std::string(reference) + ",255)";
        for (int32_t k = 0; k < 3; ++k) {
            text += ',';
            text += bench::Factor(rng);
        }
        text += "))";
        ok = s.document.AddObjectFromText(name.c_str(), text.c_str());
        if (i != 0) all += ",";
        all += "Copy(0,0,128,128,\"";
        all += name;
        all += "\",0,0)";
    }
    all += "))";
    ok = ok && s.document.AddObjectFromText("All", all.c_str());
    QDXObject* object = ok ? s.document.FindObject("All") : nullptr;
    if (object == nullptr || object->Factors.GetCount() != 200) {
        bench::Fail(state, "set-up failed");
        return;
    }
    s.objectWnd.SetCurrentObject("All");
    s.factorWnd.AttachObject(object);
    s.Bind(object, 199);
    QRKWPalettePreviewEditWnd2& preview = s.palettePreviewWnd2;
    preview.OpenWithModel(0x80050000u, 0);
    for (int32_t i = 0; i < 4; ++i) s.Update();
    if (!s.RedrawObject("All", 199) || !preview.IsShown()) {
        bench::Fail(state, "the object did not render");
        return;
    }
    const tagPOINT mouse{0, 0}, origin{0, 0};
    double seconds = 0;
    int32_t hue = 0;
    for (auto _ : state) {
        preview.countdown = 0;
        preview.editors[1].Hue = 240 + (++hue % 60);
        preview.editors[1].Changed = true;
        const auto t0 = Clock::now();
        preview.Process(nullptr, &preview, mouse, origin, true);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        if (preview.countdown != QRKWPalettePreviewEditWnd2::kApplyInterval) bench::Fail(state, "no apply");
    }
    const double n = double(state.iterations());
    state.counters["apply_ms"] = seconds / n * 1e3;
    state.counters["of_aim"] = seconds / n / 0.160;
    preview.CloseEditor();
}
BENCHMARK(BM_PreviewApply)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

OC_BENCH_MAIN();
