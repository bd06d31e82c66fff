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

#include <string>

#include "bench/EditorBenchSupport.h"
#include "bench/TimeInTurns.h"
#include "host/WindowCtrl.h"
#include "host/text/TileFont.h"

namespace {

using benchsupport::Editor;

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
    QDXObject* object = s.document.FindObject("Long", nullptr, "_PrevObject");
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

// The reference of the rebuild: a 100-character line of rich text.
struct LongTextLine {
    std::string text;
    CSprite target;
    explicit LongTextLine(bool& ok) {
        while (text.size() < 100) text += "File Edit 12.5% View Object-A ";
        text.resize(100);
        ok &= target.Create(2000, 40, false);
    }
    void Draw(CQRKTileFontCore& font) {
        target.FillRect(0, 0, 2000, 40, 0);
        font.DrawRichTextA(text.c_str(), target, 0, 0, 2000, 40, 2, nullptr, nullptr, 128);
    }
};

void BM_RebuildList(benchmark::State& state) {
    Editor editor;
    QRKWFactorWnd& panel = ShowLongList(editor);
    LongTextLine line(editor.ok);
    CQRKTileFontCore& font = editor.host->GetTileFont();
    double rebuildSeconds = 0, lineSeconds = 0;
    bench::TimeInTurns(
        state, [] {}, [&] { panel.RebuildList(); }, [&] { line.Draw(font); }, rebuildSeconds, lineSeconds);
    if (!editor.ok || panel.listWindow.GetList().GetRowCount() != kFactors)
        state.SkipWithError("the long list was not built");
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
    if (!editor.ok || scrolled != int32_t(state.iterations())) state.SkipWithError("the list did not scroll");
    const double n = double(state.iterations());
    state.counters["frame_ms"] = scrollSeconds / n * 1e3;
    state.counters["quiet_ms"] = quietSeconds / n * 1e3;
    state.counters["of_quiet"] = scrollSeconds / quietSeconds;
    state.counters["aim_ms"] = 1.0;
    state.counters["of_aim"] = scrollSeconds / n * 1e3 / 1.0;
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
