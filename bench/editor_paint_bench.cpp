// Painting a bitmap in the draw area of the editor scene at a 1920 x 1080
// client area, over the host on a fake window (no Qt, no screen): a click of
// the fill tool on a 4096 x 4096 canvas, timed from the button's press to the
// end of the frame that fills, journals and redraws the view.
//
//   WholeCanvasFill   the fill covers the whole canvas (the pen colour
//                     alternates, so every click changes every pixel): the
//                     region found on a scratch copy, its box's old pixels
//                     journalled (64 MB as image text), the canvas filled and
//                     the view redrawn. Timed in turns with the flood-fill
//                     kernel alone on a canvas of the same size: of_kernel =
//                     click / kernel. Aim: under 800 ms; about half of it is
//                     the journal's own copy of the 73 MB record.
//   SmallRegionFill   the fill covers a 64 x 64 region framed inside the
//                     same canvas: the journal holds that box alone, the cost
//                     is the scratch copy and its comparison (a record of the
//                     whole canvas would cost what WholeCanvasFill does).
//                     Aim: under 60 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/EditorBenchSupport.h"
#include "bench/TimeInTurns.h"
#include "editor/Scene.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

using benchsupport::Editor;
using Clock = std::chrono::steady_clock;

constexpr int32_t kSide = 4096;
constexpr uint32_t kColourA = 0xFF204080u;
constexpr uint32_t kColourB = 0xFF804020u;

// The editor with a white kSide x kSide bitmap current, shown alone at 100
// percent, the fill tool chosen.
struct PaintEditor {
    Editor editor;
    QDXObject* object = nullptr;
    bool ok = true;

    PaintEditor() {
        SC_Main& s = *editor.scene;
        ok = editor.ok;
        ok &= s.document.AddObjectFromText("B", "Render(8,8,0,array(Fill(0,0,1,1,0,255))");
        object = s.document.FindObject("B", nullptr, "_PrevObject");
        ok &= object != nullptr;
        if (!ok) return;
        object->Kind = QDXObject::kBitmap;
        object->Factors.RemoveAll();
        ok &= object->Canvas.RecreateIfReady(kSide, kSide);
        object->Canvas.FillAllIfReady(0xFFFFFFFFu);
        object->Width = object->Height = kSide;
        object->RenderState = QDXObject::kImageReady;
        s.objectWnd.SetCurrentObject("B");
        s.factorWnd.AttachObject(object);
        s.UpdateFactorWndVisibility();
        ok &= s.modeWnd.modeList.GetList().SelectOnly(QRKWModeWnd::kModeSelected);
        s.methodWnd.DrawTool = QRKWFactorMethodWnd::kToolFill;
        s.methodWnd.CurrentPen = 0;
        s.methodWnd.ProcessAlpha = true;
        for (int32_t i = 0; i < 4; ++i) s.Update();
    }

    void MouseAt(int32_t x, int32_t y) {
        editor.window.cursorX = x;
        editor.window.cursorY = y + 35;
        editor.window.Send(platform::WM_MOUSEMOVE, 0, (uintptr_t(y + 35) << 16) | uintptr_t(x));
        editor.scene->Update();
    }
    // The press and its frame: what is timed.
    void Press() {
        const uintptr_t where = (uintptr_t(editor.window.cursorY) << 16) | uintptr_t(editor.window.cursorX);
        editor.window.Send(platform::WM_LBUTTONDOWN, 1, where);
        editor.scene->Update();
    }
    void Release() {
        const uintptr_t where = (uintptr_t(editor.window.cursorY) << 16) | uintptr_t(editor.window.cursorX);
        editor.window.Send(platform::WM_LBUTTONUP, 0, where);
        editor.scene->Update();
    }
};

void BM_WholeCanvasFill(benchmark::State& state) {
    PaintEditor p;
    if (!p.ok) state.SkipWithError("set-up failed");
    SC_Main& s = *p.editor.scene;
    CSprite reference;
    if (!reference.Create(kSide, kSide, true)) state.SkipWithError("no reference canvas");
    reference.FillRect(0, 0, kSide, kSide, 0xFFFFFFFFu);
    p.MouseAt(100, 100);
    // Gives the draw area the focus.
    p.Press();
    p.Release();
    bool flip = false;
    uint32_t referenceColour = kColourA;
    double clickSeconds = 0, kernelSeconds = 0;
    bench::TimeInTurns(
        state,
        [&] {
            flip = !flip;
            s.methodWnd.PenColors[0] = flip ? kColourA : kColourB;
            referenceColour = referenceColour == kColourA ? kColourB : kColourA;
        },
        [&] {
            p.Press();
            p.Release();
        },
        [&] { reference.FloodFill(0, 0, kSide, kSide, 5, 5, referenceColour); }, clickSeconds, kernelSeconds);
    const double n = double(state.iterations());
    state.counters["click_ms"] = clickSeconds / n * 1e3;
    state.counters["kernel_ms"] = kernelSeconds / n * 1e3;
    state.counters["of_kernel"] = clickSeconds / kernelSeconds;
    state.counters["of_aim"] = clickSeconds / n / 0.8;
    const std::string newest = s.undoJournal.IsEmpty() ? "" : s.undoJournal.PeekNewest()->GetText();
    if (newest.rfind("ModBitmapArea\nB\n0,0,4096,4096\n", 0) != 0) state.SkipWithError("the fill was not journalled");
    if (*p.object->Canvas.PixelAt(kSide - 1, kSide - 1) != (flip ? kColourA : kColourB))
        state.SkipWithError("the canvas was not filled");
}
BENCHMARK(BM_WholeCanvasFill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

void BM_SmallRegionFill(benchmark::State& state) {
    PaintEditor p;
    if (!p.ok) state.SkipWithError("set-up failed");
    SC_Main& s = *p.editor.scene;
    // A black frame around (200..263, 200..263).
    CSprite& canvas = p.object->Canvas;
    canvas.FillRect(199, 199, 66, 1, 0xFF000000u);
    canvas.FillRect(199, 264, 66, 1, 0xFF000000u);
    canvas.FillRect(199, 199, 1, 66, 0xFF000000u);
    canvas.FillRect(264, 199, 1, 66, 0xFF000000u);
    p.MouseAt(230, 230);
    bool flip = false;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        flip = !flip;
        s.methodWnd.PenColors[0] = flip ? kColourA : kColourB;
        state.ResumeTiming();
        const auto t0 = Clock::now();
        p.Press();
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        state.PauseTiming();
        p.Release();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["click_ms"] = seconds / n * 1e3;
    state.counters["of_aim"] = seconds / n / 0.06;
    if (*canvas.PixelAt(230, 230) != (flip ? kColourA : kColourB)) state.SkipWithError("the region was not filled");
    if (*canvas.PixelAt(100, 100) != 0xFFFFFFFFu) state.SkipWithError("the fill left its region");
}
BENCHMARK(BM_SmallRegionFill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
