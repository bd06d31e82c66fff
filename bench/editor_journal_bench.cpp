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
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/EditorBenchSupport.h"
#include "document/model/ObjectRenderer.h"
#include "editor/Scene.h"

namespace {

using benchsupport::Editor;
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
    for (int32_t i = 0; i < 16; ++i)
        text += (i == 0 ? "" : ",") + std::string("Line(") + std::to_string(seed + i * 16) + "," + std::to_string(i) + ")";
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
    for (int32_t i = 0; i < 10000; ++i) text += (i == 0 ? "" : ",") + std::string("Line(") + std::to_string(i) + ",1)";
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
            QDXObject* object = s.document.FindObject(name.c_str(), nullptr, "_PrevObject");
            if (r % 50 == 0) {
                s.RecordEdit(SC_Main::kJournalModObject, name.c_str(), 0, large.c_str(), nullptr);
                continue;
            }
            object->Factors.GetAt(0)->WriteText(previous);
            s.RecordEdit(SC_Main::kJournalModFactor, name.c_str(), 0, previous.GetText(), nullptr);
            object->ReplaceFactorText(0, PathFactor(r % 1000).c_str());
        }
        ok &= s.undoJournal.GetCount() == SC_Main::kJournalCapacity;
        // The newest record's object is the current one, its factor selected.
        const std::string newest = Name((kRecords - 1) % kObjects);
        s.objectWnd.SetCurrentObject(newest.c_str());
        s.factorWnd.AttachObject(s.document.FindObject(newest.c_str(), nullptr, "_PrevObject"));
        s.factorWnd.SelectFactor(0);
    }
};

void BM_ModFactorUndoRedo(benchmark::State& state) {
    Journalled j;
    SC_Main& s = *j.editor.scene;
    if (!j.ok) state.SkipWithError("set-up failed");
    double seconds = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool undone = s.Undo();
        const bool redone = s.Redo();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        ++n;
        if (!undone || !redone) state.SkipWithError("undo or redo refused");
    }
    state.counters["aim_ms"] = 0.2;
    state.counters["of_aim"] = seconds / double(n) * 1e3 / 0.2;
}
BENCHMARK(BM_ModFactorUndoRedo)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_UndoRedoAll(benchmark::State& state) {
    Journalled j;
    SC_Main& s = *j.editor.scene;
    if (!j.ok) state.SkipWithError("set-up failed");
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
        if (undone != SC_Main::kJournalCapacity || redone != undone) state.SkipWithError("not every record moved");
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
    const QDXObject* source = s.document.FindObject("source", nullptr, "_PrevObject");
    if (!ok || source == nullptr) state.SkipWithError("set-up failed");
    double seconds = 0;
    int64_t n = 0;
    for (auto _ : state) {
        s.ClearJournals();
        s.RecordEdit(SC_Main::kJournalModObject, "source", 0, "Render()", nullptr);
        const auto start = Clock::now();
        const int32_t written = s.RecordGhostReferrers(source, true);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        ++n;
        if (written != 10) state.SkipWithError("not 10 referrers");
    }
    state.counters["aim_ms"] = 2.0;
    state.counters["of_aim"] = seconds / double(n) * 1e3 / 2.0;
}
BENCHMARK(BM_GhostReferrers)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
