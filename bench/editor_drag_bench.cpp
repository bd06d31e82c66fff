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
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/EditorBenchSupport.h"
#include "document/model/QDXObject.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/method/RowTables.h"

namespace {

using benchsupport::Editor;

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

// A factor text of each kind with rows.
std::string SampleText(uint32_t kind) {
    switch (kind) {
        case 1: return "DiagramA(16,32,200," + Path20() + ")";
        case 2: return "LineA(16,32,48,64,24,200)";
        case 3: return "CircleCurveA(16,32,48,64,80,96,24,t,200)";
        case 4: return "ArcA(16,32,48,64,80,96,0.5,1.5,24,200)";
        case 5: return "Arc2A(16,32,48,64,80,96,0.5,1.5,24,1.25,1.5,1.75,2,200)";
        case 6: return "CircleA(80,96,24,200)";
        case 7: return "EllipseA(16,32,48,64,80,96,200)";
        case 8: return "BoxA(16,32,48,64,24,200)";
        case 9: return "SquareA(16,32,48,64,200)";
        case 10: return "PieA(16,32,48,64,80,96,0.5,1.5,200)";
        case 11: return "FrameA(16,32,24,200," + Path20() + ")";
        case 12: return "FrameRefA(0,24,200)";
        case 101: return "Diagram(16,32,ff0000,200," + Path20() + ")";
        case 102: return "Line(16,32,48,64,24,ff0000,200)";
        case 103: return "CircleCurve(16,32,48,64,80,96,24,t,ff0000,200)";
        case 104: return "Arc(16,32,48,64,80,96,0.5,1.5,24,ff0000,200)";
        case 105: return "Arc2(16,32,48,64,80,96,0.5,1.5,24,1.25,1.5,1.75,2,ff0000,200)";
        case 106: return "Circle(80,96,24,ff0000,200)";
        case 107: return "Ellipse(16,32,48,64,80,96,ff0000,200)";
        case 108: return "Box(16,32,48,64,24,ff0000,200)";
        case 109: return "Square(16,32,48,64,ff0000,200)";
        case 110: return "Pie(16,32,48,64,80,96,0.5,1.5,ff0000,200)";
        case 111: return "Frame(16,32,24,ff0000,200," + Path20() + ")";
        case 112: return "FrameRef(0,24,ff0000,200)";
        default: return "";
    }
}

void BM_BuildParameterRows(benchmark::State& state) {
    const uint32_t kind = uint32_t(state.range(0));
    Editor editor;
    SC_Main& s = *editor.scene;
    const std::string text = SampleText(kind);
    editor.ok &= !text.empty();
    editor.ok &= s.document.AddObjectFromText("Rows", ("Render(640,480,0,array(" + text + "))").c_str());
    QDXObject* object = s.document.FindObject("Rows", nullptr, "_PrevObject");
    editor.ok &= object != nullptr && s.methodWnd.SetFactor(object, 0);
    QRKWFactorMethodWnd& method = s.methodWnd;
    editor.ok &= method.Factor != nullptr && method.Factor->Kind == kind;
    method.SelectedRow = 10;
    method.BuildParameterRows();
    int32_t shown = 0;
    for (auto& w : method.EditWnd1Pool) shown += w.IsVisible();
    for (auto& w : method.EditWnd2Pool) shown += w.IsVisible();
    for (auto& w : method.ColorWndPool) shown += w.IsVisible();
    editor.ok &= shown > 0;
    if (!editor.ok) {
        state.SkipWithError("the rows were not laid out");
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

}  // namespace
