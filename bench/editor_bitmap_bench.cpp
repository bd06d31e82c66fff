// Editing bitmaps in the editor scene at a 1920 x 1080 client area (draw
// area 1720 x 1010), over the host on a fake window (no Qt, no screen), on a
// 4096 x 4096 canvas shown at 100 percent. Every case prints of_aim (its time
// over its aim: below 1 meets it).
//
//   PenStroke         a stroke of 5,000 pixels with the pen tool, one pixel a
//                     frame under the mouse while the left button is held
//                     (a serpentine of five rows of 1,000 pixels): each
//                     frame moves the mouse, writes the pixel's record and
//                     redraws the view. frame_ms is the mean frame; aim: a
//                     frame of 16 ms (of_aim = frame / 16 ms). The journal's
//                     cost per pixel: text_B_per_px, the record's text, and
//                     held_B_per_px, the slot and the text's block; aim:
//                     under 100 bytes (aim_100B_met).
//   WholeCanvasFill   the fill covers the whole canvas (the pen colour
//                     alternates, so every click changes every pixel): the
//                     region found on a scratch copy, its box's old pixels
//                     journalled (64 MB as image text), the canvas filled and
//                     the view redrawn. Timed in turns with the flood-fill
//                     kernel alone on a canvas of the same size: of_kernel =
//                     click / kernel. Aims: under 800 ms, and within 4 x the
//                     kernel (aim_4x_met): the old pixels copied aside, the
//                     fill, the record encoded once into the journal's text
//                     (a block the journal released before, once it has
//                     dropped a record of this size).
//   SmallRegionFill   the fill covers a 64 x 64 region framed inside the
//                     same canvas: the journal holds that box alone, the cost
//                     is the scratch copy and its comparison (a record of the
//                     whole canvas would cost what WholeCanvasFill does).
//                     Aim: under 60 ms.
//                     Both fills print record_B, the newest record's bytes,
//                     whole_record_B, what a record of the whole canvas
//                     takes as image text (w x h x 4 x 8 / 7), and
//                     of_whole_record, their ratio.
//   AreaCommit        the method editor's fill of a 2048 x 2048 selection
//                     (CommitBitmapTool(4) in the selected-area state): the
//                     area's old pixels journalled, then filled. Timed in
//                     turns with a memcpy of the area's 16 MB: of_memcpy =
//                     commit / memcpy. next_frame_ms is the frame after it
//                     (rows laid out again, the view redrawn), for reference.
//                     Aims: under 200 ms, and within 10 x the memcpy
//                     (aim_10x_met). The journal holds three such records
//                     before it drops one, so the first four commits take
//                     fresh blocks: fresh_commit_ms and reused_commit_ms
//                     split the commits so (reused_of_memcpy for the second).
//                     A fresh block's first writing is the system's work of
//                     handing out new pages, and on a virtual machine whose
//                     memory the host backs only once the guest touches it,
//                     that alone can cost several times the rest.
//   AnalysePixel      the factor information window's analysis of one pixel
//                     of a 640 x 480 recipe object of 200 factors (the
//                     document benchmarks' mix): every factor replayed, the
//                     rows painted. entries is the count of factors listed.
//                     Aim: under 100 ms.
//   AnimationFrame    the frame with the animation preview on, a 256 x 256
//                     box at 400 percent (64 x 64 source pixels) advancing a
//                     scene every frame, against the same quiet frame with
//                     the preview off, in turns: box_ms is the difference
//                     per frame (the tick, the box's border and background,
//                     the stretched draw). Aim: box under 1 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/DocumentGenerator.h"
#include "bench/EditorBenchSupport.h"
#include "bench/TimeInTurns.h"
#include "editor/Scene.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/panels/DrawWnd.h"
#include "editor/panels/FactorInfoWindow.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

using benchsupport::Editor;
using Clock = std::chrono::steady_clock;

constexpr int32_t kSide = 4096;
constexpr uint32_t kColourA = 0xFF204080u;
constexpr uint32_t kColourB = 0xFF804020u;

// The bytes a record of the whole canvas takes as image text: every 7 bytes
// of pixels written as 8 characters.
constexpr int64_t kWholeRecordBytes = int64_t{kSide} * kSide * 4 * 8 / 7;

// A ready bitmap object `name` of w x h pixels of one colour (not made
// current); null when it cannot be had.
QDXObject* AddBitmapObject(SC_Main& s, const char* name, int32_t w, int32_t h, uint32_t colour) {
    if (!s.document.AddObjectFromText(name, "Render(8,8,0,array(Fill(0,0,1,1,0,255))")) return nullptr;
    QDXObject* object = s.document.FindObject(name);
    if (object == nullptr) return nullptr;
    object->Kind = QDXObject::kBitmap;
    object->Factors.RemoveAll();
    if (!object->Canvas.RecreateIfReady(w, h)) return nullptr;
    object->Canvas.FillAllIfReady(colour);
    object->Width = w;
    object->Height = h;
    object->RenderState = QDXObject::kImageReady;
    return object;
}

// The newest undo record's length in bytes (0 without one).
int64_t NewestRecordBytes(SC_Main& s) {
    return s.UndoJournal().IsEmpty() ? 0 : int64_t{s.UndoJournal().PeekNewest()->GetLength()};
}

void CountRecordBytes(benchmark::State& state, SC_Main& s) {
    const int64_t bytes = NewestRecordBytes(s);
    state.counters["record_B"] = double(bytes);
    state.counters["whole_record_B"] = double(kWholeRecordBytes);
    state.counters["of_whole_record"] = double(bytes) / double(kWholeRecordBytes);
}

// The editor with a white kSide x kSide bitmap current, shown alone at 100
// percent, the fill tool chosen.
struct PaintEditor {
    Editor editor;
    QDXObject* object = nullptr;
    bool ok = true;

    PaintEditor() {
        SC_Main& s = *editor.scene;
        ok = editor.ok;
        object = AddBitmapObject(s, "B", kSide, kSide, 0xFFFFFFFFu);
        ok &= object != nullptr;
        if (!ok) return;
        s.objectWnd.SetCurrentObject("B");
        s.factorWnd.AttachObject(object);
        s.UpdateFactorWndVisibility();
        ok &= s.modeWnd.modeList.GetList().SelectOnly(QRKWModeWnd::kModeSelected);
        s.methodWnd.DrawTool = QRKWFactorMethodWnd::kToolFill;
        s.methodWnd.CurrentPen = 0;
        s.methodWnd.ProcessAlpha = true;
        for (int32_t i = 0; i < 4; ++i) s.Update();
    }

    // The mouse at draw-area point (x, y) and its frame; `buttons` the held
    // buttons' flags the move carries (1: the left one).
    void MouseAt(int32_t x, int32_t y, uintptr_t buttons = 0) {
        editor.window.cursorX = x;
        editor.window.cursorY = y + 35;
        editor.window.Send(platform::WM_MOUSEMOVE, buttons, (uintptr_t(y + 35) << 16) | uintptr_t(x));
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
    if (!p.ok) {
        bench::Fail(state, "set-up failed");
        return;
    }
    SC_Main& s = *p.editor.scene;
    CSprite reference;
    if (!reference.Create(kSide, kSide, true)) {
        bench::Fail(state, "no reference canvas");
        return;
    }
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
    state.counters["aim_4x_met"] = clickSeconds <= 4 * kernelSeconds ? 1 : 0;
    state.counters["of_aim"] = clickSeconds / n / 0.8;
    const std::string newest = s.UndoJournal().IsEmpty() ? "" : s.UndoJournal().PeekNewest()->GetText();
    if (newest.rfind("ModBitmapArea\nB\n0,0,4096,4096\n", 0) != 0) bench::Fail(state, "the fill was not journalled");
    if (*p.object->Canvas.PixelAt(kSide - 1, kSide - 1) != (flip ? kColourA : kColourB))
        bench::Fail(state, "the canvas was not filled");
    CountRecordBytes(state, s);
}
BENCHMARK(BM_WholeCanvasFill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

void BM_SmallRegionFill(benchmark::State& state) {
    PaintEditor p;
    if (!p.ok) {
        bench::Fail(state, "set-up failed");
        return;
    }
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
    if (*canvas.PixelAt(230, 230) != (flip ? kColourA : kColourB)) bench::Fail(state, "the region was not filled");
    if (*canvas.PixelAt(100, 100) != 0xFFFFFFFFu) bench::Fail(state, "the fill left its region");
    if (NewestRecordBytes(s) == 0) bench::Fail(state, "the fill was not journalled");
    CountRecordBytes(state, s);
}
BENCHMARK(BM_SmallRegionFill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);


// ---------------------------------------------------------------------------
// The pen

constexpr int32_t kStrokePixels = 5000;
constexpr int32_t kStrokeRow = 1000;

// Pixel i of the stroke in draw-area points (the canvas at 100 percent):
// rows of kStrokeRow pixels 4 apart, each run the other way from the one
// before, as a hand scribbling back and forth.
tagPOINT StrokePoint(int32_t i) {
    const int32_t row = i / kStrokeRow, column = i % kStrokeRow;
    return tagPOINT{row % 2 == 0 ? 100 + column : 100 + kStrokeRow - 1 - column, 100 + row * 4};
}

void BM_PenStroke(benchmark::State& state) {
    PaintEditor p;
    if (!p.ok) {
        bench::Fail(state, "set-up failed");
        return;
    }
    SC_Main& s = *p.editor.scene;
    QRKWFactorMethodWnd& method = s.methodWnd;
    method.DrawTool = QRKWFactorMethodWnd::kToolPen;
    // A click in white on the white canvas gives the draw area the focus and
    // paints nothing.
    method.PenColors[0] = 0xFFFFFFFFu;
    p.MouseAt(50, 50);
    p.Press();
    p.Release();

    bool flip = false;
    double seconds = 0, worst = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        flip = !flip;
        method.PenColors[0] = flip ? kColourA : kColourB;
        s.ClearJournals();
        p.MouseAt(StrokePoint(0).x, StrokePoint(0).y);
        state.ResumeTiming();
        for (int32_t i = 0; i < kStrokePixels; ++i) {
            const auto t0 = Clock::now();
            if (i == 0) {
                // The press paints the first pixel.
                p.Press();
            } else {
                const tagPOINT at = StrokePoint(i);
                p.MouseAt(at.x, at.y, 1);
            }
            const double frame = std::chrono::duration<double>(Clock::now() - t0).count();
            seconds += frame;
            worst = std::max(worst, frame);
            ++frames;
        }
        state.PauseTiming();
        p.Release();
        state.ResumeTiming();
    }

    // The journal as the last stroke left it: one record a pixel, the oldest
    // gone once the ring's slots are all taken.
    int64_t records = 0, textBytes = 0, heldBytes = 0;
    for (uint32_t back = 0; back < s.UndoJournal().GetCount(); ++back) {
        const CStr_base<1024>& record = *s.UndoJournal().PeekFromNewest(back);
        if (std::strncmp(record.GetText(), "ModBitmap\n", 10) != 0) continue;
        ++records;
        textBytes += record.GetLength();
        heldBytes += int64_t{sizeof record} + record.GetCapacity();
    }
    state.counters["frame_ms"] = seconds / double(frames) * 1e3;
    state.counters["worst_frame_ms"] = worst * 1e3;
    state.counters["of_aim"] = seconds / double(frames) / 0.016;
    state.counters["records"] = double(records);
    state.counters["text_B_per_px"] = records > 0 ? double(textBytes) / double(records) : 0;
    state.counters["held_B_per_px"] = records > 0 ? double(heldBytes) / double(records) : 0;
    state.counters["aim_100B_met"] = records > 0 && heldBytes < 100 * records ? 1 : 0;

    const uint32_t colour = flip ? kColourA : kColourB;
    const CSprite& canvas = p.object->Canvas;
    for (int32_t i = 0; i < kStrokePixels; ++i) {
        const tagPOINT at = StrokePoint(i);
        // The view shows the canvas from its top-left corner: image pixel
        // and draw-area point are the same.
        if (*canvas.PixelAt(at.x, at.y) != colour) {
            bench::Fail(state, "a pixel of the stroke was not painted");
            return;
        }
    }
    if (records == 0) bench::Fail(state, "the stroke was not journalled");
}
BENCHMARK(BM_PenStroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// ---------------------------------------------------------------------------
// The area tools

void BM_AreaCommit(benchmark::State& state) {
    PaintEditor p;
    if (!p.ok) {
        bench::Fail(state, "set-up failed");
        return;
    }
    SC_Main& s = *p.editor.scene;
    QRKWFactorMethodWnd& method = s.methodWnd;
    constexpr int32_t kArea = 2048, kAt = 1024;
    const size_t areaBytes = size_t{kArea} * kArea * 4;
    std::vector<uint8_t> from(areaBytes, 0x5A), to(areaBytes);

    bool flip = false, committed = true, frameDue = false;
    double commitSeconds = 0, copySeconds = 0, frameSeconds = 0;
    double freshSeconds = 0, reusedSeconds = 0;
    int64_t frames = 0, commits = 0;
    constexpr int64_t kFreshCommits = 4;
    // The selected-area state entered as the draw area enters it, with the
    // other pen colour, so the commit changes every pixel of the area. The
    // frame after a commit is timed first.
    auto enter = [&] {
        if (frameDue) {
            const auto t0 = Clock::now();
            s.Update();
            frameSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
            ++frames;
            frameDue = false;
        }
        if (int32_t(s.GetBitmapTool()) == 2) return;
        flip = !flip;
        method.PenColors[0] = flip ? kColourA : kColourB;
        method.CurrentPen = 0;
        s.SelectionX = s.SelectionY = kAt;
        s.SelectionWidth = s.SelectionHeight = kArea;
        s.SetBitmapTool(SC_Main::BitmapTool(2));
        method.BuildParameterRows();
        method.RebuildRows = true;
        s.Update();
    };
    bench::TimeInTurns(
        state, enter,
        [&] {
            const auto t0 = Clock::now();
            committed &= method.CommitBitmapTool(4);
            (commits++ < kFreshCommits ? freshSeconds : reusedSeconds) +=
                std::chrono::duration<double>(Clock::now() - t0).count();
            frameDue = true;
        },
        [&] { std::memcpy(to.data(), from.data(), areaBytes); }, commitSeconds, copySeconds);
    const double n = double(state.iterations());
    state.counters["commit_ms"] = commitSeconds / n * 1e3;
    state.counters["memcpy_ms"] = copySeconds / n * 1e3;
    state.counters["of_memcpy"] = commitSeconds / copySeconds;
    state.counters["aim_10x_met"] = commitSeconds <= 10 * copySeconds ? 1 : 0;
    const int64_t fresh = std::min(commits, kFreshCommits), reused = commits - fresh;
    state.counters["fresh_commit_ms"] = fresh > 0 ? freshSeconds / double(fresh) * 1e3 : 0;
    state.counters["reused_commit_ms"] = reused > 0 ? reusedSeconds / double(reused) * 1e3 : 0;
    state.counters["reused_of_memcpy"] = reused > 0 ? reusedSeconds / double(reused) / (copySeconds / n) : 0;
    state.counters["next_frame_ms"] = frames > 0 ? frameSeconds / double(frames) * 1e3 : 0;
    state.counters["record_B"] = double(NewestRecordBytes(s));
    state.counters["of_aim"] = commitSeconds / n / 0.2;

    const std::string newest = s.UndoJournal().IsEmpty() ? "" : s.UndoJournal().PeekNewest()->GetText();
    const CSprite& canvas = p.object->Canvas;
    if (!committed || int32_t(s.GetBitmapTool()) != 0) bench::Fail(state, "the commit was refused");
    else if (newest.rfind("ModBitmapArea\nB\n1024,1024,2048,2048\n", 0) != 0)
        bench::Fail(state, "the area was not journalled");
    else if (*canvas.PixelAt(kAt, kAt) != (flip ? kColourA : kColourB) ||
             *canvas.PixelAt(kAt + kArea - 1, kAt + kArea - 1) != (flip ? kColourA : kColourB) ||
             *canvas.PixelAt(kAt - 1, kAt) != 0xFFFFFFFFu || *canvas.PixelAt(kAt + kArea, kAt) != 0xFFFFFFFFu)
        bench::Fail(state, "the area was not filled, or the fill left it");
}
BENCHMARK(BM_AreaCommit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// ---------------------------------------------------------------------------
// The factor information window

void BM_AnalysePixel(benchmark::State& state) {
    Editor editor;
    SC_Main& s = *editor.scene;
    std::mt19937 rng(7);
    const std::string text = bench::Object(rng, 200);
    QDXObject* object = nullptr;
    if (editor.ok && s.document.AddObjectFromText("Many", text.c_str()))
        object = s.document.FindObject("Many");
    if (object == nullptr || object->Factors.GetCount() != 200 || !object->Render(false, nullptr)) {
        bench::Fail(state, "set-up failed");
        return;
    }
    QRKWFactorInfoWindow& info = s.factorInfoWnd;
    // The first analysis sizes the work images; the timed ones find them.
    bool analysed = info.AnalysePixel(320, 240, object, 1, "", 0);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        analysed &= info.AnalysePixel(320, 240, object, 1, "", 0);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    const double n = double(state.iterations());
    state.counters["analyse_ms"] = seconds / n * 1e3;
    state.counters["entries"] = double(info.GetEntries().GetCount());
    state.counters["of_aim"] = seconds / n / 0.1;
    if (!analysed) bench::Fail(state, "the pixel was not analysed");
}
BENCHMARK(BM_AnalysePixel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// ---------------------------------------------------------------------------
// The animation preview

void BM_AnimationFrame(benchmark::State& state) {
    PaintEditor p;
    QDXObject* sheet = p.ok ? AddBitmapObject(*p.editor.scene, "Sheet", 1024, 1024, 0) : nullptr;
    if (sheet == nullptr) {
        bench::Fail(state, "set-up failed");
        return;
    }
    // Every pixel tells its place, so each scene's box differs.
    for (int32_t y = 0; y < 1024; ++y) {
        uint32_t* row = sheet->Canvas.PixelAt(0, y);
        for (int32_t x = 0; x < 1024; ++x) row[x] = 0xFF000000u | uint32_t(x) << 10 | uint32_t(y);
    }
    SC_Main& s = *p.editor.scene;
    QRKWDrawWnd& d = s.drawWnd;
    QRKWDrawWnd::AnimationSettings& a = d.animation;
    a.objectName.Assign("Sheet");
    a.x = a.y = 0;
    a.outputWidth = a.outputHeight = 256;
    a.sourceWidth = a.sourceHeight = 64;
    // Following the view's top-left corner: centred on the view, the scenes
    // would run off the sheet and be held at its edge.
    a.syncScroll = true;
    a.syncCentre = false;
    a.zoom = 400;
    a.sceneCount = 8;
    a.framesPerScene = 1;
    a.roundTrip = false;
    a.stepX = 64;
    a.stepY = 0;
    a.on = false;
    d.AnimationTestCommand(false);
    for (int32_t i = 0; i < 4; ++i) s.Update();
    if (!a.on) {
        bench::Fail(state, "the preview did not start");
        return;
    }

    constexpr int32_t kFrames = 200;
    double onSeconds = 0, offSeconds = 0;
    bench::TimeInTurns(
        state, [] {},
        [&] {
            a.on = true;
            for (int32_t i = 0; i < kFrames; ++i) s.Update();
        },
        [&] {
            a.on = false;
            for (int32_t i = 0; i < kFrames; ++i) s.Update();
        },
        onSeconds, offSeconds);
    const double frames = double(state.iterations()) * kFrames;
    const double boxSeconds = (onSeconds - offSeconds) / frames;
    state.counters["on_frame_ms"] = onSeconds / frames * 1e3;
    state.counters["off_frame_ms"] = offSeconds / frames * 1e3;
    state.counters["box_ms"] = boxSeconds * 1e3;
    state.counters["of_aim"] = boxSeconds / 0.001;

    // Two frames in a row show two scenes.
    a.on = true;
    const int32_t bx = d.GetWidth() - 256 - (d.GetVerticalBar().IsVisible() ? d.GetVerticalBar().GetWidth() : 0);
    const int32_t by = d.GetHeight() - 256 - (d.GetHorizontalBar().IsVisible() ? d.GetHorizontalBar().GetHeight() : 0);
    s.Update();
    const uint32_t first = *d.GetCache().PixelAt(bx + 8, by + 8);
    s.Update();
    if (*d.GetCache().PixelAt(bx + 8, by + 8) == first) bench::Fail(state, "the box did not advance");
}
BENCHMARK(BM_AnimationFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

OC_BENCH_MAIN();
