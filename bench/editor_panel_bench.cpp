// The method editor's panel in the editor scene at a 1920 x 1080 client area
// over the host on a fake window (no Qt, no screen).
//   LayoutAndPaint    one frame of the method editor that lays out the rows
//                     and repaints the whole panel (the editor's Process with
//                     the rows to be rebuilt), for a factor of every named
//                     kind in turn: the path kinds with a path of 20 steps
//                     (the eleventh, a CircleCurve, selected), the mixed
//                     gradients with 20 points, the target list with 20
//                     entries, the texts with a text and a font. Each kind
//                     is timed over `reps` frames after one untimed warm-up;
//                     the slowest kinds are printed. Aim: under 1 ms for
//                     every kind (of_aim = the slowest kind / 1 ms).
//   GradientPaint/lowered:<0|1>
//                     one repaint of the panel of a mixed gradient (504) of
//                     2,000 points, no layout (the pointer crossing the drag
//                     box asks for the paint): the frame skin, the header,
//                     the list switch, the selected point's colour kept in
//                     step, the point bar, the kind row. Aim: under 2 ms.
//                     layout_ms, for reference, is a frame that also lays
//                     out the rows (the point list of 2,000 rows refilled).
//   ColorMatrixTerm/fast_draw:<0|1>
//                     one frame of a colour-matrix term change on a 1920 x
//                     1080 recipe object of 50 factors (the preview bench's
//                     mix, its factor 25 an ApplyColorMatrix over the whole
//                     canvas, selected): one term written and committed as
//                     the colour-matrix popup does (the merged "colormatrix"
//                     commit of the method editor), then one scene frame
//                     (the preview render of the previous frame's change,
//                     the draw area's redraw, the composition), as the drag
//                     bench's value-drag frame. fast_draw as there. Timed in
//                     turns with the renderer's time for the factor alone: a
//                     full render of an object of the same size holding only
//                     that factor, in a document of its own (factor_ms);
//                     of_factor = frame / factor render. full_ms, for
//                     reference, is the full render of the 50-factor object;
//                     commit_ms the term's write and commit within the frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/EditorBenchSupport.h"
#include "bench/PreviewMix.h"
#include "document/model/QDXCtrl.h"
#include "document/model/QDXFactor.h"
#include "document/model/QDXObject.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/method/FactorTypeVocabulary.h"

namespace {

using benchsupport::Editor;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The named kinds: every kind the vocabulary has a display name for.
std::vector<uint32_t> NamedKinds() {
    std::vector<uint32_t> kinds;
    for (uint32_t k = 1; k <= 5100; ++k)
        if (std::strcmp(FactorTypeDisplayName(k), "???") != 0) kinds.push_back(k);
    return kinds;
}

// The bound factor made a factor of `kind` with the elements its rows list.
void MakeKind(QDXFactor& f, uint32_t kind, uint32_t points) {
    f.Kind = kind;
    f.Options = 0;
    f.SourceName.Assign("Sprite");
    f.Text.Assign("Sample text 100%");
    f.FontSpec.Assign("140;bu;MS UI Gothic");
    f.Path.RemoveAll();
    if (IsPathKind(kind)) {
        for (int32_t i = 0; i < 20; ++i) {
            const std::string x = std::to_string(320 + 160 * i), y = std::to_string(480 + 80 * (i % 3));
            const std::string step = i % 2 == 0 ? "Line(" + x + "," + y + ")" : "CircleCurve(" + x + "," + y + ",400,400,t)";
            f.Path.AddNew()->ParseText(step.c_str());
        }
    }
    f.GradationPoints.Free();
    f.GradationColors.RemoveAll();
    f.GradationCount = 0;
    if (kind == 504 || kind == 604 || kind == 704) {
        MixGradationPoint* block = f.GradationPoints.Alloc(points);
        for (uint32_t i = 0; i < points; ++i) {
            block[i] = MixGradationPoint{double(i % 100) * 8, double(i / 100) * 8, 40, 10, 1, 1, 1, 1,
                                         255, double(i % 256), 128, 64, 1, int32_t(i % 3)};
            *f.GradationColors.AddNew() = i % 2 == 0 ? 0u : 0x40010000u;
        }
        f.GradationCount = points;
    }
    f.Targets.RemoveAll();
    if (kind == QDXFactor::kTargetList) {
        for (int32_t i = 0; i < 20; ++i) {
            QDXForeachTargetInfo& entry = *f.Targets.AddNew();
            entry.Clear();
            for (CStr_base<64>& name : entry.Names) name.Assign("Sprite");
        }
    }
}

struct PanelBench {
    Editor editor;
    QRKWFactorMethodWnd* method = nullptr;
    tagPOINT away{0, 0};
    tagPOINT overDragBox{0, 0};

    PanelBench() {
        SC_Main& s = *editor.scene;
        editor.ok &= s.document.AddObjectFromText("Panel", "Render(640,480,0,array(Fill(0,0,1,1,0,255)))");
        QDXObject* object = s.document.FindObject("Panel");
        editor.ok &= object != nullptr && s.Bind(object, 0);
        method = &s.methodWnd;
        editor.ok &= method->Factor() != nullptr;
        overDragBox = tagPOINT{method->GetX() + 185, method->GetY() + 15};
        away = tagPOINT{10, 10};
        s.Update();
    }
    // One frame of the editor alone, the pointer at `mouse` (its parent's
    // coordinates); a drawing frame.
    void Frame(tagPOINT mouse) {
        SC_Main& s = *editor.scene;
        method->Process(&s.inputMgr, method, mouse, tagPOINT{0, 0}, true);
    }
};

void BM_LayoutAndPaint(benchmark::State& state) {
    const int32_t reps = int32_t(state.range(0));
    PanelBench bench;
    if (!bench.editor.ok) {
        bench::Fail(state, "the editor did not start");
        return;
    }
    SC_Main& s = *bench.editor.scene;
    QRKWFactorMethodWnd& method = *bench.method;
    const std::vector<uint32_t> kinds = NamedKinds();
    std::vector<std::pair<double, uint32_t>> perKind;
    double total = 0;
    for (auto _ : state) {
        perKind.clear();
        for (const uint32_t kind : kinds) {
            MakeKind(*method.Factor(), kind, 20);
            method.SelectedRow = 10;
            method.RebuildRows = true;
            bench.Frame(bench.away);
            s.Update();
            double seconds = 0;
            for (int32_t r = 0; r < reps; ++r) {
                method.RebuildRows = true;
                const auto t0 = Clock::now();
                bench.Frame(bench.away);
                benchmark::ClobberMemory();
                seconds += Since(t0);
            }
            perKind.emplace_back(seconds / reps, kind);
            total += seconds / reps;
        }
    }
    std::sort(perKind.begin(), perKind.end(), std::greater<>());
    std::printf("LayoutAndPaint: the slowest of %zu kinds (layout and paint, us):", perKind.size());
    for (size_t i = 0; i < perKind.size() && i < 8; ++i)
        std::printf(" %u:%.1f", unsigned(perKind[i].second), perKind[i].first * 1e6);
    std::printf("\n");
    const double worstMs = perKind.empty() ? 0 : perKind.front().first * 1e3;
    state.counters["kinds"] = double(kinds.size());
    state.counters["mean_us"] = total / double(state.iterations()) / double(kinds.size()) * 1e6;
    state.counters["worst_ms"] = worstMs;
    state.counters["worst_kind"] = perKind.empty() ? 0 : double(perKind.front().second);
    state.counters["aim_ms"] = 1;
    state.counters["of_aim"] = worstMs / 1;
}
BENCHMARK(BM_LayoutAndPaint)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GradientPaint(benchmark::State& state) {
    PanelBench bench;
    if (!bench.editor.ok) {
        bench::Fail(state, "the editor did not start");
        return;
    }
    SC_Main& s = *bench.editor.scene;
    QRKWFactorMethodWnd& method = *bench.method;
    s.document.PaletteTables->Palette1[1] = 0x2E8B57;
    MakeKind(*method.Factor(), 504, 2000);
    method.GradientListRaised = state.range(0) != 0 ? 0 : 1;
    method.SelectedRow = 1000;
    method.RebuildRows = true;
    bench.Frame(bench.away);
    s.Update();

    double seconds = 0;
    bool over = false;
    for (auto _ : state) {
        // Every crossing of the drag box asks for one paint.
        over = !over;
        const auto t0 = Clock::now();
        bench.Frame(over ? bench.overDragBox : bench.away);
        benchmark::ClobberMemory();
        seconds += Since(t0);
    }
    const double n = double(state.iterations());

    double layoutSeconds = 0;
    constexpr int32_t kLayouts = 20;
    for (int32_t i = 0; i < kLayouts; ++i) {
        method.RebuildRows = true;
        const auto t0 = Clock::now();
        bench.Frame(bench.away);
        layoutSeconds += Since(t0);
    }
    state.counters["paint_ms"] = seconds / n * 1e3;
    state.counters["layout_ms"] = layoutSeconds / kLayouts * 1e3;
    state.counters["aim_ms"] = 2;
    state.counters["of_aim"] = seconds / n * 1e3 / 2;
}
BENCHMARK(BM_GradientPaint)->ArgName("lowered")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------------------
// A colour-matrix term changed

constexpr int32_t kMatrixWidth = 1920;
constexpr int32_t kMatrixHeight = 1080;
constexpr int32_t kMatrixIndex = 25;
constexpr uint32_t kMatrixTerm = 1;  // the red row's green term
constexpr char kMatrixSprite[] =
    "Render(256,256,0,1,1,1,0,array(Circle(2048,2048,1800,3366cc,255),Circle(2048,2048,900,ffcc00,200)))";

// A sepia-like matrix in 16.16 over the whole canvas.
std::string MatrixFactor() {
    const int32_t terms[36] = {25559, 50135, 12320, 0, 0, 0, 0, 0, 0,   // red
                               22741, 44696, 11010, 0, 0, 0, 0, 0, 0,   // green
                               17694, 34865, 8585,  0, 0, 0, 0, 0, 0,   // blue
                               0,     0,     0,     65536, 0, 0, 0, 0, 0};  // alpha
    std::string text = "ApplyColorMatrix(0,0," + std::to_string(kMatrixWidth) + "," + std::to_string(kMatrixHeight);
    for (int32_t t : terms) {
        text += ',';
        text += std::to_string(t);
    }
    text += ",255)";
    return text;
}

std::string MatrixObject(bool alone) {
    std::string text = "Render(" + std::to_string(kMatrixWidth) + "," + std::to_string(kMatrixHeight) +
                       ",ffffffff,1,1,1,0,array(";
    if (alone) return text + MatrixFactor() + "))";
    std::mt19937 rng(7);
    for (int i = 0; i < 50; ++i) {
        if (i > 0) text += ',';
        text += i == kMatrixIndex ? MatrixFactor() : benchsupport::PreviewFactor(rng, i, kMatrixWidth, kMatrixHeight, false);
    }
    return text + "))";
}

bool LoadMatrixDocument(CQDXCtrl& doc, const std::string& object) {
    const std::string text = "QDXTextFormat1.2\n[Palette]\nPalette1()\nPalette2()\nPalette4()\n[QDXObject]\nSprite=" +
                             std::string(kMatrixSprite) + "\nFrame=" + object + "\n[MetaData]\n";
    return doc.LoadString(text.c_str()) == 0;
}

void BM_ColorMatrixTerm(benchmark::State& state) {
    const std::string objectText = MatrixObject(false);
    Editor editor;
    SC_Main& s = *editor.scene;
    s.fastDraw = state.range(0) != 0 ? 1 : 0;
    editor.ok &= s.document.AddObjectFromText("Sprite", kMatrixSprite);
    editor.ok &= s.document.AddObjectFromText("Frame", objectText.c_str());
    QDXObject* object = s.document.FindObject("Frame");
    editor.ok &= object != nullptr;
    if (object != nullptr) {
        // Made current and its matrix factor selected, as picks in the object
        // and factor lists do.
        s.objectWnd.SetCurrentObject("Frame");
        s.factorWnd.AttachObject(object);
        s.UpdateFactorWndVisibility();
        s.factorWnd.SelectFactor(kMatrixIndex);
        for (int32_t i = 0; i < 4; ++i) s.Update();
    }
    QRKWFactorMethodWnd& method = s.methodWnd;
    editor.ok &= object != nullptr && method.Factor() == object->Factors.GetAt(kMatrixIndex) &&
                 method.Factor()->Kind == 852 && s.zoom == 100;

    // The references, each in a document of its own: the factor alone and
    // the whole object.
    CQDXCtrl aloneDoc, fullDoc;
    editor.ok &= LoadMatrixDocument(aloneDoc, MatrixObject(true)) && LoadMatrixDocument(fullDoc, objectText);
    QDXObject* alone = aloneDoc.FindObject("Frame", nullptr, "");
    QDXObject* full = fullDoc.FindObject("Frame", nullptr, "");
    editor.ok &= alone != nullptr && full != nullptr && alone->Factors.GetCount() == 1 &&
                 alone->Factors.GetAt(0)->Kind == 852;
    if (!editor.ok) {
        bench::Fail(state, "the matrix object could not be made current");
        return;
    }
    QDXFactor& factor = *method.Factor();
    const uint32_t records = s.UndoJournal().GetCount();
    const int32_t term0 = factor.ColorExMatrix[kMatrixTerm];

    // The term stepped back and forth by 0.01 (the popup's step) a frame.
    int32_t frame = 0;
    const auto termAt = [&](int32_t n) { return term0 + 655 * ((n / 32) % 2 == 0 ? n % 32 : 32 - n % 32); };
    const auto setReference = [&](QDXObject& o, uint32_t index) {
        o.Factors.GetAt(index)->ColorExMatrix[kMatrixTerm] = factor.ColorExMatrix[kMatrixTerm];
        o.RenderState = QDXObject::kNotDrawn;
    };
    double frameSeconds = 0, commitSeconds = 0, aloneSeconds = 0, fullSeconds = 0;
    int32_t turn = 0;
    bool rendered = true;
    for (auto _ : state) {
        for (int32_t k = 0; k < 3; ++k) {
            switch ((turn + k) % 3) {
            case 0: {
                ++frame;
                const auto t0 = Clock::now();
                factor.ColorExMatrix[kMatrixTerm] = termAt(frame);
                method.CommitFactorEdit("colormatrix", true);
                commitSeconds += Since(t0);
                s.Update();
                benchmark::ClobberMemory();
                frameSeconds += Since(t0);
                break;
            }
            case 1: {
                setReference(*alone, 0);
                const auto t0 = Clock::now();
                rendered &= alone->Render(false, nullptr);
                benchmark::ClobberMemory();
                aloneSeconds += Since(t0);
                break;
            }
            default: {
                setReference(*full, kMatrixIndex);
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
    if (s.UndoJournal().GetCount() != records + 1 || std::string(s.MergeTag().GetText()) != "colormatrix" ||
        !s.drawWnd.errorText.IsEmpty() || (frame > 1 && factor.ColorExMatrix[kMatrixTerm] == term0))
        bench::Fail(state, "the term change was not one merged, drawn edit");
    if (!rendered) bench::Fail(state, "a render of a reference object failed");
    if (state.error_occurred()) return;

    const double n = double(state.iterations());
    state.counters["frame_ms"] = frameSeconds / n * 1e3;
    state.counters["commit_ms"] = commitSeconds / n * 1e3;
    state.counters["factor_ms"] = aloneSeconds / n * 1e3;
    state.counters["full_ms"] = fullSeconds / n * 1e3;
    state.counters["of_factor"] = frameSeconds / aloneSeconds;
    std::printf("ColorMatrixTerm fast_draw=%d: frame %.2f ms, the factor alone %.2f ms, ratio %.2f\n",
                int(state.range(0)), frameSeconds / n * 1e3, aloneSeconds / n * 1e3, frameSeconds / aloneSeconds);
}
BENCHMARK(BM_ColorMatrixTerm)->ArgName("fast_draw")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

OC_BENCH_MAIN();
