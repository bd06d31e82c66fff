// The editor's small widgets, one frame of each, in the editor scene at a
// 1920 x 1080 client area over the host on a fake window (no Qt, no screen).
//   FieldDragFrame    one drag frame of a numeric field: the hidden cursor's
//                     motion read and pinned again, the value moved, clamped,
//                     converted and stored, its text rebuilt and the field's
//                     cache redrawn (label, value box, text, knob). Aim:
//                     under 0.1 ms (of_aim below 1). Timed in turns with one
//                     100-character line of rich text drawn by the same tile
//                     font (the rich-text bench's line): of_line = drag frame
//                     / line.
//   HelpBarStatusLine the help bar painted whole, as after a mouse move over
//                     the draw area: the default frame, the status line with
//                     the measuring mark's distance and angle, the image
//                     point and the selected path step's length (the path's
//                     outline built, the step measured), the zoom and the
//                     sensitivity fields. Aim: under 0.3 ms; timed in turns
//                     with the same 100-character line (of_line).
//
// The colour editor and the colour log in the running editor scene (the host
// on a fake window, the test tile font of 23 x 23 cells, no Qt), each timed in turns
// with one line of rich text drawn by the same font (the read-out's ARGB line
// with its colour tags, DrawRichTextA type 1 at level 128): "of_line" is the
// widget's time over that line's.
//
// Colour editor and colour log:
//   ColorEditorLayoutRedraw  a colour editor of the method editor's size (190 x
//                            123, HSL mode so the components are converted)
//                            asked to lay out again (Refresh) and run until
//                            drawn: the four rows re-labelled, re-ranged and
//                            refilled, the editor's cache (swatch, buttons,
//                            caption) and, on the next frame, the fields'
//                            caches drawn.
//                            Aim: under 0.5 ms.
//   ColorLogBuildRows        BuildRows of a full log (128 entries: plain
//                            colours and references of all three tables) with
//                            four copy-buffer colours: 133 rows formatted,
//                            the popup placed and shown. Aim: under 2 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/EditorBenchSupport.h"
#include "bench/TimeInTurns.h"
#include "document/model/QDXPalette.h"
#include "editor/fields/ColorLogSelectWindow.h"
#include "editor/fields/ColorWnd.h"
#include "editor/fields/EditWnd.h"
#include "host/WindowCtrl.h"
#include "host/text/TileFont.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace {

using benchsupport::Editor;
using benchsupport::LongTextLine;

void BM_FieldDragFrame(benchmark::State& state) {
    Editor editor;
    SC_Main& s = *editor.scene;
    QRKWEditWnd1 field{s};
    field.SetUnit(3);
    field.SetLabel("%c[0x000080]X");
    field.Min = -10000;
    field.Max = 10000;
    int32_t stored = 0;
    field.BoundInt = &stored;
    field.SetValue(12.5);
    editor.ok &= field.NewWindow(600, 300, 190, 23, &s.wndMgr, nullptr, kQRKLinkTopLevel,
                                 draw_mode::Code(draw_mode::kCopy), 0, true, 128);
    // Grab the knob as the user does and keep the button down.
    editor.window.cursorX = 600 + 190 - 8;
    editor.window.cursorY = 310;
    editor.window.Send(platform::WM_LBUTTONDOWN, 1, (310u << 16) | (600u + 190u - 8u));
    s.Update();
    editor.ok &= field.State == 3;

    LongTextLine line(editor.ok);
    CQRKTileFontCore& font = editor.host->GetTileFont();

    double dragSeconds = 0, lineSeconds = 0;
    int32_t direction = 1;
    const tagPOINT mouse{600 + 190 - 8, 310};
    bench::TimeInTurns(
        state,
        [&] {
            // The user moves the hidden cursor by a few pixels, back and forth.
            editor.shell.cursor.x += 3 * direction;
            if (stored > 100000 || stored < -100000) direction = -direction;
        },
        [&] { field.Process(&s.inputMgr, &field, mouse, tagPOINT{0, 0}, true); },
        [&] { line.Draw(font); },
        dragSeconds, lineSeconds);
    if (!editor.ok || field.State != 3 || stored == 0) bench::Fail(state, "the field did not drag");
    const double n = double(state.iterations());
    state.counters["drag_us"] = dragSeconds / n * 1e6;
    state.counters["line_us"] = lineSeconds / n * 1e6;
    state.counters["of_line"] = dragSeconds / lineSeconds;
    state.counters["aim_ms"] = 0.1;
    state.counters["of_aim"] = dragSeconds / n * 1e3 / 0.1;
}
BENCHMARK(BM_FieldDragFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HelpBarStatusLine(benchmark::State& state) {
    Editor editor;
    SC_Main& s = *editor.scene;
    // A path of twenty steps of every drawing kind, the eleventh selected;
    // the mark on and the mouse over the draw area.
    std::string path = "Render(640,480,0,array(DiagramA(160,160,qdxpath(";
    for (int32_t i = 0; i < 20; ++i) {
        if (i > 0) path += ",";
        const int32_t x = 320 + 160 * i, y = 480 + 80 * (i % 3);
        switch (i % 4) {
        case 0: path += "Line(" + std::to_string(x) + "," + std::to_string(y) + ")"; break;
        case 1: path += "CircleCurve(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(x - 80) + ",400,t)"; break;
        case 2: path += "Arc(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(x - 160) + ",480)"; break;
        default: path += "Return"; break;
        }
    }
    path += "))))";
    editor.ok &= s.document.AddObjectFromText("Path", path.c_str());
    QDXObject* object = s.document.FindObject("Path");
    editor.ok &= object != nullptr;
    if (object != nullptr) {
        s.factorWnd.AttachObject(object);
        s.Bind(object, 0);
        s.methodWnd.SelectedRow = 9;  // a CircleCurve after a Return
    }
    s.drawWnd.markOn = true;
    s.drawWnd.markX = 40;
    s.drawWnd.markY = 50;
    QRKWHelpWnd& bar = s.helpWnd;
    bar.lastMouseX = 700;
    bar.lastMouseY = -400;

    LongTextLine line(editor.ok);
    CQRKTileFontCore& font = editor.host->GetTileFont();

    double barSeconds = 0, lineSeconds = 0;
    bench::TimeInTurns(
        state, [&] { bar.redraw = 1; }, [&] { bar.PaintBar(); },
        [&] { line.Draw(font); },
        barSeconds, lineSeconds);
    CStr_base<64> text;
    bar.BuildStatusText(text);
    bar.redraw = 1;
    bar.PaintBar();
    if (!editor.ok || bar.redraw != 0 || std::string(text.GetText()).find("Px") == std::string::npos)
        bench::Fail(state, "the status line was not built with the step's length");
    const double n = double(state.iterations());
    state.counters["bar_us"] = barSeconds / n * 1e6;
    state.counters["line_us"] = lineSeconds / n * 1e6;
    state.counters["of_line"] = barSeconds / lineSeconds;
    state.counters["aim_ms"] = 0.3;
    state.counters["of_aim"] = barSeconds / n * 1e3 / 0.3;
}
BENCHMARK(BM_HelpBarStatusLine)->Unit(benchmark::kMicrosecond)->UseRealTime();



// ---------------------------------------------------------------------------
// The colour editor and the colour log

// The reference: one read-out line drawn with the same font.
struct RichTextLine {
    CSprite target;
    ColorReadoutLines lines = MakeColorReadoutLines(0xC0FF8040u);
    explicit RichTextLine(bool& ok) { ok &= target.Create(220, 23, true); }
    void Draw(CQRKTileFontCore& font) {
        target.FillRect(0, 0, 220, 23, 0xFFC3C3C3u);
        font.DrawRichTextA(lines.argb.GetText(), target, 0, 0, 200, 23, 1, nullptr, nullptr, 128);
    }
};

void Report(benchmark::State& state, double seconds, double lineSeconds, double aimMs) {
    const double n = double(state.iterations());
    state.counters["ms"] = seconds / n * 1e3;
    state.counters["line_us"] = lineSeconds / n * 1e6;
    state.counters["of_line"] = seconds / lineSeconds;
    state.counters["aim_ms"] = aimMs;
    state.counters["of_aim"] = seconds / n * 1e3 / aimMs;
}

void BM_ColorEditorLayoutRedraw(benchmark::State& state) {
    Editor editor;
    SC_Main& s = *editor.scene;
    QRKWColorWnd colour(s);
    editor.ok &= colour.NewWindow(400, 100, 190, 123, &s.wndMgr, nullptr, kQRKLinkTopLevel,
                                  draw_mode::Code(draw_mode::kCopy), 0, true, 128);
    colour.SetLabel("Colour 100%");
    colour.SetColor(0xC0FF8040u);
    colour.Mode = QRKWColorWnd::kModeHSL;
    // The fields run before the editor in its frame, so they draw the rows
    // the layout gave them on the next one: two frames.
    const auto frame = [&] {
        colour.Refresh();
        for (int32_t i = 0; i < 2; ++i)
            colour.Process(&s.inputMgr, s.wndMgr.GetFocusWindow(), tagPOINT{-1, -1}, tagPOINT{0, 0}, true);
    };
    frame();
    RichTextLine line(editor.ok);
    CQRKTileFontCore& font = editor.host->GetTileFont();
    double seconds = 0, lineSeconds = 0;
    bench::TimeInTurns(state, [] {}, frame, [&] { line.Draw(font); }, seconds, lineSeconds);
    if (!editor.ok || colour.Redraw || colour.Fields[0].Redraw != 0 || colour.Fields[0].Label != "H(\x90\x46)")
        bench::Fail(state, "the colour editor was not laid out and drawn");
    Report(state, seconds, lineSeconds, 0.5);
}
BENCHMARK(BM_ColorEditorLayoutRedraw)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ColorLogBuildRows(benchmark::State& state) {
    Editor editor;
    SC_Main& s = *editor.scene;
    QRKWColorLogSelectWindow<QRKWFrame>& log = s.colorLogWnd;
    QDXPalette& palette = *s.document.PaletteTables;
    palette.Palette1[1] = 0x00336699;
    for (uint32_t i = 0; i < 128; ++i) {
        uint64_t entry = 0xFF000000u | i * 0x010203u;
        if (i % 4 == 1) entry = ColorLogReference(0x40000000u | (i << 16));
        if (i % 4 == 2) entry = ColorLogReference(0x80000000u | (i << 16) | 0x0300);
        if (i % 4 == 3) entry = ColorLogReference(0xC0000000u | (i << 16) | 0x0201);
        log.PushColor(entry, nullptr);
    }
    const uint32_t copies[4] = {0x00112233u, 0x40000000u | (120u << 18) | (200u << 9) | 100u,
                                0x80000000u | (0x7E2u << 18) | (256u << 9) | 128u, 0x00445566u};
    RichTextLine line(editor.ok);
    CQRKTileFontCore& font = editor.host->GetTileFont();
    double seconds = 0, lineSeconds = 0;
    bench::TimeInTurns(
        state, [&] { log.Hide(); },
        [&] { editor.ok &= log.BuildRows(&s.modeWnd, 300, 200, palette, copies); }, [&] { line.Draw(font); },
        seconds, lineSeconds);
    log.Hide();
    if (!editor.ok || log.Log.GetCount() != 128 || log.GetList().GetRowCount() != 133)
        bench::Fail(state, "the full log's rows were not built");
    Report(state, seconds, lineSeconds, 2.0);
}
BENCHMARK(BM_ColorLogBuildRows)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

OC_BENCH_MAIN();
