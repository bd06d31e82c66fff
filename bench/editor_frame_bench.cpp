// The editor scene's frame at a 1920 x 1080 client area (draw area 1720 x 1010),
// over the host on a fake window (no Qt, no screen):
//   QuietFrame        SC_Main::Update with nothing changed: input, shortcuts,
//                     every window's per-frame pass, a composition that finds
//                     nothing. Aim: under 0.3 ms (of_aim below 1). Timed in
//                     turns with the window manager's own quiet composition
//                     of the same tree (the windows compose bench's quiet
//                     frame, here on the editor's tree): quiet_ratio = frame /
//                     composition.
//   Redraw100 / Redraw800
//                     the draw area's frame with a full redraw of a 4096 x
//                     4096 bitmap object at 100 and 800 percent (bars, the
//                     background, the stretched draw of the visible area).
//                     Aim: under 4 ms. Timed in turns with a memcpy of the
//                     image area's pixels (1704 x 994 words): of_memcpy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/EditorBenchSupport.h"
#include "bench/TimeInTurns.h"

namespace {

// The editor at 1920 x 1080 with a way to show a large bitmap.
struct Editor : benchsupport::Editor {
    // A 4096 x 4096 bitmap, opaque, with a pattern, made current.
    void ShowLargeBitmap() {
        SC_Main& s = *scene;
        ok &= s.document.AddObjectFromText("Large", "Render(8,8,0,array(Fill(0,0,1,1,0,255))");
        QDXObject* object = s.document.FindObject("Large");
        if (object == nullptr) {
            ok = false;
            return;
        }
        object->Kind = QDXObject::kBitmap;
        object->Factors.RemoveAll();
        ok &= object->Canvas.RecreateIfReady(4096, 4096);
        for (int32_t y = 0; y < 4096; ++y) {
            uint32_t* row = object->Canvas.PixelAt(0, y);
            for (int32_t x = 0; x < 4096; ++x) row[x] = 0xFF000000u | uint32_t(x * 7 + y * 13) * 2654435761u >> 8;
        }
        object->Canvas.BuildOpacityMask();
        object->Width = object->Height = 4096;
        object->RenderState = QDXObject::kImageReady;
        s.factorWnd.AttachObject(object);
        for (int32_t i = 0; i < 40; ++i) scene->Update();
    }

    // The draw area's frame with its redraw request set.
    void RedrawFrame() {
        QRKWDrawWnd& d = scene->drawWnd;
        d.redrawRequest = 1;
        d.Process(&scene->inputMgr, scene->wndMgr.GetFocusWindow(), tagPOINT{-1, -1}, tagPOINT{0, 0}, true);
    }
};

void BM_QuietFrame(benchmark::State& state) {
    Editor editor;
    CSprite& buffer = editor.host->GetBackBuffer();
    double frameSeconds = 0, composeSeconds = 0;
    bool quiet = true;
    editor.host->Present();
    bench::TimeInTurns(
        state, [] {},
        [&] {
            editor.scene->Update();
            quiet &= !editor.host->IsChanged();
        },
        [&] { quiet &= !editor.scene->wndMgr.Draw(0, 0, buffer, 0, 0, Editor::kWidth, Editor::kHeight, true); },
        frameSeconds, composeSeconds);
    if (!editor.ok || !quiet) bench::Fail(state, "the editor could not be set up, or a quiet frame composed");
    const double n = double(state.iterations());
    state.counters["frame_ms"] = frameSeconds / n * 1e3;
    state.counters["compose_us"] = composeSeconds / n * 1e6;
    state.counters["quiet_ratio"] = frameSeconds / composeSeconds;
    state.counters["aim_ms"] = 0.3;
    state.counters["of_aim"] = frameSeconds / n * 1e3 / 0.3;
}
BENCHMARK(BM_QuietFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void RedrawAt(benchmark::State& state, int32_t zoom) {
    Editor editor;
    editor.ShowLargeBitmap();
    editor.scene->drawWnd.SetZoom(zoom);
    // Somewhere in the middle of the image.
    editor.RedrawFrame();
    editor.scene->drawWnd.GetVerticalBar().SetPos(editor.scene->drawWnd.GetVerticalBar().GetMax() / 3);
    editor.scene->drawWnd.GetHorizontalBar().SetPos(editor.scene->drawWnd.GetHorizontalBar().GetMax() / 3);
    editor.RedrawFrame();
    const QRKWDrawWnd& d = editor.scene->drawWnd;
    const size_t words = size_t(d.GetImageAreaWidth()) * size_t(d.GetImageAreaHeight());
    std::vector<uint32_t> from(words, 0xFF336699u), to(words);
    double redrawSeconds = 0, copySeconds = 0;
    bench::TimeInTurns(
        state, [] {}, [&] { editor.RedrawFrame(); },
        [&] { std::memcpy(to.data(), from.data(), words * sizeof(uint32_t)); }, redrawSeconds, copySeconds);
    if (!editor.ok || d.GetShownObject() == nullptr || d.GetImageAreaWidth() < 1600)
        bench::Fail(state, "the large object is not shown over the draw area");
    const double n = double(state.iterations());
    state.counters["redraw_ms"] = redrawSeconds / n * 1e3;
    state.counters["memcpy_ms"] = copySeconds / n * 1e3;
    state.counters["of_memcpy"] = redrawSeconds / copySeconds;
    state.counters["aim_ms"] = 4.0;
    state.counters["of_aim"] = redrawSeconds / n * 1e3 / 4.0;
}
void BM_Redraw100(benchmark::State& state) { RedrawAt(state, 100); }
void BM_Redraw800(benchmark::State& state) { RedrawAt(state, 800); }
BENCHMARK(BM_Redraw100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Redraw800)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

OC_BENCH_MAIN();
