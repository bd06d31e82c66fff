// The method editor's editing in the editor scene at a 1920 x 1080 client
// area over the host on a fake window (no Qt, no screen).
//   BuildParameterRows/<kind>  one layout of the parameter rows for a factor
//                     of each kind whose rows are built (the shapes and
//                     paths; the path kinds with a path of 20 steps, the
//                     eleventh, a CircleCurve, selected): every pooled widget
//                     hidden and unbound, the kind's rows moved, labelled,
//                     ranged, bound and shown, and for a path its step list
//                     refilled. Aim: under 50 us each (of_aim below 1).
//                     Each layout runs after a frame of the scene (untimed),
//                     as in the program, so the screen areas it marks are
//                     those of one layout.
//   ValueDragFrame/breaking_after:<0|1>/fast_draw:<0|1>
//                     one frame of the value drag of a whole factor on a
//                     1920 x 1080 recipe object of 50 factors (the preview
//                     bench's mix: fills, circles, boxes, lines, squares,
//                     alpha draws of another object, a gradient; with
//                     breaking_after=1 a colour-only fill and a blur after
//                     the edited factor), its factor 25, a circle, dragged
//                     by the drag box: the hidden cursor pushed 3 pixels,
//                     then one scene frame (the factor translated, the merged
//                     "facmove" commit, which keeps the edit cache prepared
//                     when the factor was selected, a new prediction, the
//                     rows showing the moved values (only a field whose text
//                     changed painted), the preview render of the previous
//                     frame's move, the draw area's redraw, the composition
//                     of what changed).
//                     fast_draw=1, the program's default, draws that render
//                     provisionally (the full-quality pass comes once the
//                     drag rests); fast_draw=0 draws every frame in full.
//                     Aim: under 8 ms (of_aim below 1). Timed in turns with
//                     the two references of the same object in documents of
//                     their own: the preview render alone (preview_ms, the
//                     preview bench's render over a prepared cache) and a
//                     full render (full_ms); of_full = frame / full render,
//                     full_over_frame its inverse. Second aim: a drag frame
//                     at most half a full render (full_over_frame 2 or more).
//   NearMatch         the frame of the M key's snapping ("nearmatch") of the
//                     selected step of a path factor, with 50 path factors
//                     of 2,000 steps each in the object (100,000 segments,
//                     each tried both ways): the search, the merged commit
//                     (the factor's text journalled), the rows laid out
//                     again, the composition. Aim: under 5 ms. The draw
//                     area renders the changed object in the frame after
//                     (next_frame_ms): aim under 16 ms (next_of_aim below 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "bench/AimReport.h"
#include "bench/BenchSupport.h"
#include "bench/EditorBenchSupport.h"
#include "bench/PreviewMix.h"
#include "tests/editor/ShapeSamples.h"
#include "document/model/QDXCtrl.h"
#include "document/model/QDXFactor.h"
#include "document/model/QDXObject.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/method/RowTables.h"

namespace {

using benchsupport::Editor;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::string Path20() {
    std::string path = "qdxpath(";
    for (int32_t i = 0; i < 20; ++i) {
        if (i > 0) path += ",";
        const std::string x = std::to_string(320 + 160 * i), y = std::to_string(480 + 80 * (i % 3));
        switch (i % 4) {
        case 0: path += "Line(" + x + "," + y + ")"; break;
        case 1: path += "Jump(" + x + "," + y + ")"; break;
        case 2: path += "CircleCurve(" + x + "," + y + ",400,400,t)"; break;
        default: path += "Return"; break;
        }
    }
    return path + ")";
}

void BM_BuildParameterRows(benchmark::State& state) {
    const uint32_t kind = uint32_t(state.range(0));
    Editor editor;
    SC_Main& s = *editor.scene;
    const std::string text = editortest::ShapeSampleText(kind, Path20());
    editor.ok &= !text.empty();
    editor.ok &= s.document.AddObjectFromText("Rows", ("Render(640,480,0,array(" + text + "))").c_str());
    QDXObject* object = s.document.FindObject("Rows");
    editor.ok &= object != nullptr && s.Bind(object, 0);
    QRKWFactorMethodWnd& method = s.methodWnd;
    editor.ok &= method.Factor() != nullptr && method.Factor()->Kind == kind;
    method.SelectedRow = 10;
    method.BuildParameterRows();
    int32_t shown = 0;
    for (auto& w : method.EditWnd1Pool) shown += w.IsVisible();
    for (auto& w : method.EditWnd2Pool) shown += w.IsVisible();
    for (auto& w : method.ColorWndPool) shown += w.IsVisible();
    editor.ok &= shown > 0;
    if (!editor.ok) {
        bench::Fail(state, "the rows were not laid out");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        // The frame the layout runs in (untimed): it also composes the
        // screen areas the layout marked, as every frame does.
        s.Update();
        method.SelectedRow = 10;
        const auto t0 = std::chrono::steady_clock::now();
        method.BuildParameterRows();
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double us = seconds / double(state.iterations()) * 1e6;
    state.counters["layout_us"] = us;
    state.counters["aim_us"] = 50;
    state.counters["of_aim"] = us / 50;
}

void AllKinds(benchmark::internal::Benchmark* b) {
    uint32_t count = 0;
    const rowtables::KindRows* kinds = rowtables::AllKindRows(count);
    for (uint32_t i = 0; i < count; ++i) b->Arg(int64_t(kinds[i].kind));
}
BENCHMARK(BM_BuildParameterRows)->Apply(AllKinds)->Unit(benchmark::kMicrosecond)->UseRealTime();

// ---------------------------------------------------------------------------
// The value drag of a whole factor

constexpr int32_t kDragWidth = 1920;
constexpr int32_t kDragHeight = 1080;
constexpr int32_t kEdited = 25;
constexpr char kSprite[] =
    "Render(256,256,0,1,1,1,0,array(Circle(2048,2048,1800,3366cc,255),Circle(2048,2048,900,ffcc00,200)))";

std::string MixObject(bool breaking) {
    std::mt19937 rng(7);
    std::string text = "Render(" + std::to_string(kDragWidth) + "," + std::to_string(kDragHeight) + ",ffffffff,1,1,1,0,array(";
    for (int i = 0; i < 50; ++i) {
        if (i > 0) text += ',';
        text += benchsupport::PreviewFactor(rng, i, kDragWidth, kDragHeight, breaking);
    }
    return text + "))";
}

// A document of its own holding the sprite and the object as "Frame".
bool LoadMix(CQDXCtrl& doc, const std::string& object) {
    const std::string text = "QDXTextFormat1.2\n[Palette]\nPalette1()\nPalette2()\nPalette4()\n[QDXObject]\nSprite=" +
                             std::string(kSprite) + "\nFrame=" + object + "\n[MetaData]\n";
    return doc.LoadString(text.c_str()) == 0;
}

// The recipe object `name` made current in the editor and its factor `index`
// selected, as a pick in the object list and the factor list does.
QDXObject* MakeCurrent(Editor& editor, const char* name, int32_t index) {
    SC_Main& s = *editor.scene;
    QDXObject* object = s.document.FindObject(name);
    if (object == nullptr) return nullptr;
    s.objectWnd.SetCurrentObject(name);
    s.factorWnd.AttachObject(object);
    s.UpdateFactorWndVisibility();
    s.factorWnd.SelectFactor(index);
    for (int32_t i = 0; i < 4; ++i) s.Update();
    return object;
}

// The method editor's top left corner on the screen.
tagPOINT MethodOnScreen(SC_Main& s) {
    tagPOINT p{0, 0};
    for (IQRKWnd* w = &s.methodWnd; w != nullptr; w = w->GetParent()) {
        p.x += w->GetX();
        p.y += w->GetY();
    }
    return p;
}

void BM_ValueDragFrame(benchmark::State& state) {
    const bool breaking = state.range(0) != 0;
    const std::string objectText = MixObject(breaking);
    Editor editor;
    SC_Main& s = *editor.scene;
    s.fastDraw = state.range(1) != 0 ? 1 : 0;
    editor.ok &= s.document.AddObjectFromText("Sprite", kSprite);
    editor.ok &= s.document.AddObjectFromText("Frame", objectText.c_str());
    QDXObject* object = MakeCurrent(editor, "Frame", kEdited);
    QRKWFactorMethodWnd& method = s.methodWnd;
    editor.ok &= object != nullptr && method.Factor() == object->Factors.GetAt(kEdited) && s.zoom == 100;

    // The references: the preview render over its prepared cache and the
    // full render, each in a document of its own.
    CQDXCtrl previewDoc, fullDoc;
    editor.ok &= LoadMix(previewDoc, objectText) && LoadMix(fullDoc, objectText);
    QDXObject* preview = previewDoc.FindObject("Frame", nullptr, "");
    QDXObject* full = fullDoc.FindObject("Frame", nullptr, "");
    editor.ok &= preview != nullptr && full != nullptr && previewDoc.RenderForEditor("Frame", kEdited, false, nullptr);
    if (!editor.ok) {
        bench::Fail(state, "the object could not be made current");
        return;
    }

    // The drag box pressed: the cursor hidden and pinned.
    const tagPOINT at = MethodOnScreen(s);
    editor.shell.cursor.x = 700;
    editor.shell.cursor.y = 500;
    editor.window.cursorX = at.x + 185;
    editor.window.cursorY = at.y + 15;
    const uintptr_t where = (uintptr_t(editor.window.cursorY) << 16) | uintptr_t(editor.window.cursorX);
    editor.window.Send(platform::WM_MOUSEMOVE, 0, where);
    s.Update();
    editor.window.Send(platform::WM_LBUTTONDOWN, 1, where);
    s.Update();
    if (method.Interaction != QRKWFactorMethodWnd::kValueDragByMouse) {
        bench::Fail(state, "the drag box did not start the drag");
        return;
    }
    const uint32_t records = s.UndoJournal().GetCount();
    QDXFactor& circle = *method.Factor();
    const int32_t x0 = circle.X1;

    // Back and forth by 3 screen pixels a frame, 64 frames each way.
    int32_t frame = 0;
    const auto push = [&] {
        editor.shell.cursor.x += (frame / 64) % 2 == 0 ? 3 : -3;
        editor.shell.cursor.warps.clear();
        ++frame;
    };
    const auto moveReference = [&](QDXObject& o) {
        QDXFactor& f = *o.Factors.GetAt(kEdited);
        f.X1 = circle.X1;
        f.Y1 = circle.Y1;
        o.RenderState = QDXObject::kNotDrawn;
    };
    double frameSeconds = 0, previewSeconds = 0, fullSeconds = 0;
    int32_t turn = 0;
    bool rendered = true;
    for (auto _ : state) {
        // Three in turns, each going first in one iteration of three.
        for (int32_t k = 0; k < 3; ++k) {
            switch ((turn + k) % 3) {
            case 0: {
                push();
                const auto t0 = Clock::now();
                s.Update();
                benchmark::ClobberMemory();
                frameSeconds += Since(t0);
                break;
            }
            case 1: {
                moveReference(*preview);
                const auto t0 = Clock::now();
                rendered &= preview->RenderEditable(previewDoc.AffectedObjects, false, nullptr);
                benchmark::ClobberMemory();
                previewSeconds += Since(t0);
                break;
            }
            default: {
                moveReference(*full);
                const auto t0 = Clock::now();
                rendered &= full->Render(false, nullptr);
                benchmark::ClobberMemory();
                fullSeconds += Since(t0);
                break;
            }
            }
        }
        turn = (turn + 1) % 3;
    }
    const bool moved = circle.X1 != x0 || frame < 2;
    if (method.Interaction != QRKWFactorMethodWnd::kValueDragByMouse || !moved ||
        s.UndoJournal().GetCount() != records + 1 || std::string(s.MergeTag().GetText()) != "facmove" ||
        !s.drawWnd.errorText.IsEmpty())
        bench::Fail(state, "the drag did not move the factor as one merged, drawn edit");
    if (!rendered) bench::Fail(state, "a preview or full render of the reference object failed");
    editor.window.Send(platform::WM_LBUTTONUP, 0, where);
    s.Update();

    const double n = double(state.iterations());
    state.counters["frame_ms"] = frameSeconds / n * 1e3;
    state.counters["preview_ms"] = previewSeconds / n * 1e3;
    state.counters["full_ms"] = fullSeconds / n * 1e3;
    state.counters["of_full"] = frameSeconds / fullSeconds;
    state.counters["full_over_frame"] = fullSeconds / frameSeconds;
    state.counters["aim_ms"] = 8;
    state.counters["of_aim"] = frameSeconds / n * 1e3 / 8;
    char line[200];
    std::snprintf(line, sizeof line,
                  "ValueDragFrame breaking_after=%d fast_draw=%d: frame %.2f ms (aim 8: %s), full render / frame %.2f "
                  "(aim 2: %s)",
                  breaking ? 1 : 0, int(s.fastDraw), frameSeconds / n * 1e3, bench::AimWord(frameSeconds / n * 1e3 < 8),
                  fullSeconds / frameSeconds, bench::AimWord(fullSeconds >= 2 * frameSeconds));
    bench::AimReport::Set(state, "ValueDragFrame/" + std::to_string(state.range(0)) + "/" + std::to_string(state.range(1)),
                          line);
}
BENCHMARK(BM_ValueDragFrame)
    ->ArgNames({"breaking_after", "fast_draw"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---------------------------------------------------------------------------
// The M key's snapping

// A path factor of 2,000 steps wandering over a 160 x 120 object (in
// sixteenths, up to 2.5 pixels a step): lines, circle curves, jumps and a
// Return now and then. Factor 0's steps 999 and 1000 and factor 49's steps
// 1499 and 1500 are a segment and its near twin, a few sixteenths apart.
std::string SnapFactor(std::mt19937& rng, int32_t index) {
    int32_t x = int32_t(rng() % 2560u), y = int32_t(rng() % 1920u);
    const auto walk = [&rng](int32_t& v, int32_t limit) {
        v = std::clamp<int32_t>(v + int32_t(rng() % 81u) - 40, 0, limit - 1);
        return std::to_string(v);
    };
    std::string text = "DiagramA(" + std::to_string(x) + "," + std::to_string(y) + ",200,qdxpath(";
    for (int32_t i = 0; i < 2000; ++i) {
        if (i > 0) text += ",";
        if (index == 0 && i == 999) { text += "Line(1003,802)"; continue; }
        if (index == 0 && i == 1000) { text += "Line(1502,1197)"; continue; }
        if (index == 49 && i == 1499) { text += "Line(1000,800)"; continue; }
        if (index == 49 && i == 1500) { text += "Line(1500,1200)"; continue; }
        const std::string px = walk(x, 2560), py = walk(y, 1920);
        switch (rng() % 8) {
        case 0: text += "CircleCurve(" + px + "," + py + "," + walk(x, 2560) + "," + walk(y, 1920) + ",t)"; break;
        case 1: text += "Jump(" + px + "," + py + ")"; break;
        case 2: text += i % 3 == 0 ? "Return" : "Line(" + px + "," + py + ")"; break;
        default: text += "Line(" + px + "," + py + ")"; break;
        }
    }
    return text + "))";
}

void BM_NearMatch(benchmark::State& state) {
    Editor editor;
    SC_Main& s = *editor.scene;
    std::mt19937 rng(11);
    std::string text = "Render(160,120,0,array(";
    for (int32_t i = 0; i < 50; ++i) {
        if (i > 0) text += ',';
        text += SnapFactor(rng, i);
    }
    text += "))";
    editor.ok &= s.document.AddObjectFromText("Paths", text.c_str());
    QDXObject* object = MakeCurrent(editor, "Paths", 0);
    QRKWFactorMethodWnd& method = s.methodWnd;
    editor.ok &= object != nullptr && method.Factor() == object->Factors.GetAt(0) && method.Factor()->Path.GetCount() == 2000;
    if (!editor.ok) {
        bench::Fail(state, "the paths could not be made current");
        return;
    }
    method.SelectedRow = 1000;
    method.BuildParameterRows();
    s.Update();
    QDXPath& start = *method.Factor()->Path.GetAt(999);
    QDXPath& selected = *method.Factor()->Path.GetAt(1000);
    const QDXPath startBefore = start, selectedBefore = selected;
    const uint32_t records = s.UndoJournal().GetCount();

    double seconds = 0, nextSeconds = 0;
    bool snapped = true;
    for (auto _ : state) {
        start = startBefore;
        selected = selectedBefore;
        editor.window.Send(platform::WM_KEYDOWN, 'M');
        const auto t0 = Clock::now();
        s.Update();
        benchmark::ClobberMemory();
        seconds += Since(t0);
        snapped &= start.X == 1000 && start.Y == 800 && selected.X == 1500 && selected.Y == 1200;
        editor.window.Send(platform::WM_KEYUP, 'M');
        const auto t1 = Clock::now();
        s.Update();
        nextSeconds += Since(t1);
    }
    if (!snapped || !s.drawWnd.errorText.IsEmpty() || method.SelectedRow != 1000 || std::string(s.MergeTag().GetText()) != "nearmatch" ||
        s.UndoJournal().GetCount() != records + 1)
        bench::Fail(state, "the M key did not snap the step onto its twin as one merged edit");
    const double n = double(state.iterations());
    state.counters["frame_ms"] = seconds / n * 1e3;
    state.counters["next_frame_ms"] = nextSeconds / n * 1e3;
    state.counters["aim_ms"] = 5;
    state.counters["of_aim"] = seconds / n * 1e3 / 5;
    state.counters["next_of_aim"] = nextSeconds / n * 1e3 / 16;
    char line[160];
    std::snprintf(line, sizeof line, "NearMatch: snap frame %.2f ms (aim 5: %s), frame after %.2f ms (aim 16: %s)",
                  seconds / n * 1e3, bench::AimWord(seconds / n * 1e3 < 5), nextSeconds / n * 1e3,
                  bench::AimWord(nextSeconds / n * 1e3 < 16));
    bench::AimReport::Set(state, "NearMatch", line);
}
BENCHMARK(BM_NearMatch)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

OC_BENCH_MAIN();
