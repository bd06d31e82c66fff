// The edit journal, undo and redo in the editor scene at a 1920 x 1080 client
// area over the host on a fake window (no Qt, no screen), on a document of 200
// recipe objects of 20 factors each (a path, then fills).
//
// The journal is first filled with 10,000 records: ModFactor records of about
// 200 bytes (a path factor) on factor 0 of the objects in turn, and every 50th
// (from the first, so the newest is a ModFactor) a ModObject of about 100 KB
// (an object whose one factor is a path of 10,000 steps). The
// journal keeps the newest 4096 (and stays within its byte bound).
//
// The render is excluded: the document's renderer is replaced by one that
// draws nothing (CQDXCtrl::SetObjectRenderer), so the re-render that the view
// restore asks for costs only the editor preview's preparation.
//
//   ModFactorUndoRedo   one undo and one redo of the newest record, a ModFactor
//                       on a current object: the group read and checked, the
//                       factor text replaced twice, the dependents
//                       invalidated, the counterpart built and pushed, the
//                       view restored, the undo slot un-popped.
//                       Aim: under 0.2 ms (of_aim below 1).
//   UndoRedoAll         every record the journal holds taken back, then all
//                       applied again; per_record_us is the mean of one undo
//                       and one redo. No aim (information).
//   GhostReferrers      RecordGhostReferrers over 10,000 recipe objects, of
//                       which 10 have a ghost factor of the changed object:
//                       the document walked once, 10 definitions written and
//                       journalled. Aim: under 2 ms.
//
// The factor list with 2,000 factors (the most an object may hold) in the
// editor scene at a 1920 x 1080 client area, over the host on a fake window
// (no Qt, no screen), the list expanded (180 x 455 of rows on screen):
//   RebuildList       every row made again from its factor: the rows emptied
//                     and appended, each row's icon and its text (colour mark
//                     and category name; a ghost looks its source up), the
//                     list window placed. Aim: under 5 ms (of_aim below 1).
//                     Timed in turns with one 100-character line of rich
//                     text drawn by the same tile font (the widget bench's
//                     line): of_line = rebuild / line.
//   ScrollFrame       one scene frame in which the expanded list scrolls by
//                     one row: the list's cache shifted, the exposed row
//                     drawn, the changed cells composed. Aim: under 1 ms.
//                     Timed in turns with a quiet scene frame (nothing
//                     changed): of_quiet = scroll frame / quiet frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/EditorBenchSupport.h"
#include "bench/TimeInTurns.h"
#include "document/model/ObjectRenderer.h"
#include "editor/Scene.h"
#include "host/WindowCtrl.h"
#include "host/text/TileFont.h"

namespace {

using benchsupport::Editor;
using benchsupport::LongTextLine;
using Clock = std::chrono::steady_clock;

// Draws nothing: undo and redo are timed without the render they ask for.
class NoRender final : public IObjectRenderer {
public:
    bool Render(QDXObject&, bool, CStr_base<64>*) override { return true; }
};

constexpr int32_t kObjects = 200;
constexpr int32_t kRecords = 10000;

std::string Name(int32_t i) { return "obj" + std::to_string(i); }

// A path factor of about 200 bytes.
std::string PathFactor(int32_t seed) {
    std::string text = "Diagram(0,0,0,qdxpath(";
    for (int32_t i = 0; i < 16; ++i) {
        if (i > 0) text += ',';
        text.append("Line(").append(std::to_string(seed + i * 16)).append(",").append(std::to_string(i)).append(")");
    }
    return text + "))";
}

// A recipe whose factor 0 is a path of about 200 bytes, then fills.
std::string Recipe(int32_t factors) {
    std::string text = "Render(64,64,0,array(" + PathFactor(0);
    for (int32_t f = 1; f < factors; ++f) text += ",Fill(0,0,1,1,0,255)";
    return text + "))";
}

// About 100 KB: one path factor of 10,000 steps.
std::string LargeRecipe() {
    std::string text = "Render(64,64,0,array(Diagram(0,0,0,qdxpath(";
    for (int32_t i = 0; i < 10000; ++i) {
        if (i > 0) text += ',';
        text.append("Line(").append(std::to_string(i)).append(",1)");
    }
    return text + "))))";
}

// The document of 200 objects and the 10,000 records, as the writers make
// them: the record first, then the change.
struct Journalled {
    Editor editor;
    NoRender noRender;
    bool ok = true;

    Journalled() {
        SC_Main& s = *editor.scene;
        ok = editor.ok;
        s.document.SetObjectRenderer(&noRender);
        for (int32_t i = 0; i < kObjects; ++i) ok &= s.document.AddObjectFromText(Name(i).c_str(), Recipe(20).c_str());
        const std::string large = LargeRecipe();
        CStr_base<1024> previous;
        for (int32_t r = 0; r < kRecords; ++r) {
            const std::string name = Name(r % kObjects);
            QDXObject* object = s.document.FindObject(name.c_str());
            if (r % 50 == 0) {
                s.RecordEdit(SC_Main::kJournalModObject, name.c_str(), 0, large.c_str(), nullptr);
                continue;
            }
            object->Factors.GetAt(0)->WriteText(previous);
            s.RecordEdit(SC_Main::kJournalModFactor, name.c_str(), 0, previous.GetText(), nullptr);
            object->ReplaceFactorText(0, PathFactor(r % 1000).c_str());
        }
        ok &= s.UndoJournal().GetCount() == SC_Main::kJournalCapacity;
        // The newest record's object is the current one, its factor selected.
        const std::string newest = Name((kRecords - 1) % kObjects);
        s.objectWnd.SetCurrentObject(newest.c_str());
        s.factorWnd.AttachObject(s.document.FindObject(newest.c_str()));
        s.factorWnd.SelectFactor(0);
    }
};

void BM_ModFactorUndoRedo(benchmark::State& state) {
    Journalled j;
    SC_Main& s = *j.editor.scene;
    if (!j.ok) bench::Fail(state, "set-up failed");
    double seconds = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool undone = s.Undo();
        const bool redone = s.Redo();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        ++n;
        if (!undone || !redone) bench::Fail(state, "undo or redo refused");
    }
    state.counters["aim_ms"] = 0.2;
    state.counters["of_aim"] = seconds / double(n) * 1e3 / 0.2;
}
BENCHMARK(BM_ModFactorUndoRedo)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_UndoRedoAll(benchmark::State& state) {
    Journalled j;
    SC_Main& s = *j.editor.scene;
    if (!j.ok) bench::Fail(state, "set-up failed");
    double seconds = 0;
    int64_t records = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        int64_t undone = 0;
        while (s.Undo()) ++undone;
        int64_t redone = 0;
        while (s.Redo()) ++redone;
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        records += undone;
        if (undone != SC_Main::kJournalCapacity || redone != undone) bench::Fail(state, "not every record moved");
    }
    state.counters["records"] = double(SC_Main::kJournalCapacity);
    state.counters["per_record_us"] = seconds / double(records) * 1e6;
}
BENCHMARK(BM_UndoRedoAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_GhostReferrers(benchmark::State& state) {
    Editor editor;
    SC_Main& s = *editor.scene;
    bool ok = editor.ok;
    ok &= s.document.AddObjectFromText("source", Recipe(4).c_str());
    for (int32_t i = 0; i < 10000; ++i) {
        const std::string factors = i % 1000 == 0 ? "Fill(0,0,1,1,0,255),GhostFactor(\"source\",1,0)"
                                                  : "Fill(0,0,1,1,0,255),GhostFactor(\"other\",1,0)";
        ok &= s.document.AddObjectFromText(Name(i).c_str(), ("Render(8,8,0,array(" + factors + "))").c_str());
    }
    const QDXObject* source = s.document.FindObject("source");
    if (!ok || source == nullptr) bench::Fail(state, "set-up failed");
    double seconds = 0;
    int64_t n = 0;
    for (auto _ : state) {
        s.ClearJournals();
        s.RecordEdit(SC_Main::kJournalModObject, "source", 0, "Render()", nullptr);
        const auto start = Clock::now();
        const int32_t written = s.RecordGhostReferrers(source, true);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        ++n;
        if (written != 10) bench::Fail(state, "not 10 referrers");
    }
    state.counters["aim_ms"] = 2.0;
    state.counters["of_aim"] = seconds / double(n) * 1e3 / 2.0;
}
BENCHMARK(BM_GhostReferrers)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

namespace {

constexpr int32_t kFactors = 2000;

// 2,000 factors of several families, every tenth a ghost of another object.
QRKWFactorWnd& ShowLongList(Editor& editor) {
    SC_Main& s = *editor.scene;
    editor.ok &= s.document.AddObjectFromText(
        "Source", "Render(64,64,0,array(Fill(0,0,1,1,0,255),Copy(0,0,8,8,\"Master\",0,0)))");
    std::string factors;
    for (int32_t i = 0; i < kFactors; ++i) {
        if (i > 0) factors += ",";
        switch (i % 10) {
        case 0: factors += "GhostFactor(\"Source\",1,0)"; break;
        case 1: case 4: case 7: factors += "Diagram(0,0,0,qdxpath(Line(16,16)))"; break;
        case 2: case 5: factors += "Copy(0,0,8,8,\"Master\",0,0)"; break;
        default: factors += "!Fill(0,0," + std::to_string(i % 64) + ",8,0,255)"; break;
        }
    }
    editor.ok &= s.document.AddObjectFromText("Long", ("Render(64,64,0,array(" + factors + "))").c_str());
    QDXObject* object = s.document.FindObject("Long");
    editor.ok &= object != nullptr && object->Factors.GetCount() == uint32_t(kFactors);
    QRKWFactorWnd& panel = s.factorWnd;
    panel.AttachObject(object);
    s.UpdateFactorWndVisibility();
    // Expanded as the user's click does it: the header's right button.
    const int32_t x = panel.GetX() + 170, y = panel.GetY() + 15;
    editor.window.cursorX = x;
    editor.window.cursorY = y;
    editor.window.Send(platform::WM_LBUTTONDOWN, 1, (uint32_t(y) << 16) | uint32_t(x));
    s.Update();
    editor.window.Send(platform::WM_LBUTTONUP, 0, (uint32_t(y) << 16) | uint32_t(x));
    for (int32_t i = 0; i < 10; ++i) s.Update();
    editor.ok &= panel.expanded == 1 && panel.listWindow.IsVisible();
    return panel;
}

void BM_RebuildList(benchmark::State& state) {
    Editor editor;
    QRKWFactorWnd& panel = ShowLongList(editor);
    LongTextLine line(editor.ok);
    CQRKTileFontCore& font = editor.host->GetTileFont();
    double rebuildSeconds = 0, lineSeconds = 0;
    bench::TimeInTurns(
        state, [] {}, [&] { panel.RebuildList(); }, [&] { line.Draw(font); }, rebuildSeconds, lineSeconds);
    if (!editor.ok || panel.listWindow.GetList().GetRowCount() != kFactors)
        bench::Fail(state, "the long list was not built");
    const double n = double(state.iterations());
    state.counters["rebuild_ms"] = rebuildSeconds / n * 1e3;
    state.counters["line_us"] = lineSeconds / n * 1e6;
    state.counters["of_line"] = rebuildSeconds / lineSeconds;
    state.counters["aim_ms"] = 5.0;
    state.counters["of_aim"] = rebuildSeconds / n * 1e3 / 5.0;
}
BENCHMARK(BM_RebuildList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScrollFrame(benchmark::State& state) {
    Editor editor;
    QRKWFactorWnd& panel = ShowLongList(editor);
    SC_Main& s = *editor.scene;
    QRKWSpriteIconList& list = panel.listWindow.GetList();
    const int32_t row = list.GetRowCount() > 0 ? list.GetAt(0)->GetHeight() : 0;
    editor.ok &= row > 0;
    // Down a row per frame; back to the top before the end comes into view.
    const int32_t last = list.GetRowCount() > 0 ? list.GetLast()->GetBottom() - 2000 : 0;
    int32_t scrolled = 0;
    double scrollSeconds = 0, quietSeconds = 0;
    bench::TimeInTurns(
        state, [] {},
        [&] {
            list.scrollPos = list.scrollPos + row < last ? list.scrollPos + row : 0;
            s.Update();
            scrolled += list.GetCachePosition() == list.scrollPos ? 1 : 0;
        },
        [&] { s.Update(); }, scrollSeconds, quietSeconds);
    if (!editor.ok || scrolled != int32_t(state.iterations())) bench::Fail(state, "the list did not scroll");
    const double n = double(state.iterations());
    state.counters["frame_ms"] = scrollSeconds / n * 1e3;
    state.counters["quiet_ms"] = quietSeconds / n * 1e3;
    state.counters["of_quiet"] = scrollSeconds / quietSeconds;
    state.counters["aim_ms"] = 1.0;
    state.counters["of_aim"] = scrollSeconds / n * 1e3 / 1.0;
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

OC_BENCH_MAIN();
