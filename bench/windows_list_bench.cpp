// The list widget with 10,000 icon-and-text rows 22 pixels high in a list of
// 300 x 400 (18 rows in view), single selection with its cursor window and
// scroll bar. References: the aims of the list's frame, 1 ms for a frame in
// which nothing changed and 2 ms for a frame after a one-row scroll (the
// cache image is shifted and only the exposed strip is drawn); the others
// are printed against the idle-frame aim.
//   Relayout          every row's top and height again
//   IdleFrame         one drawing frame with nothing changed
//   OneRowScrollFrame the view moved by one row, then one drawing frame
//   PageDownFrame     PageDown (cursor and view by a page), then one frame
//   HoverLastRow      the pointer over the last row while the cursor is
//                     still on the first row (a view moved by the bar before
//                     the cursor follows): the hover steps from the cursor
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/BenchSupport.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "windows/WndMgr.h"
#include "windows/widgets/ListWidget.h"

namespace {

constexpr int32_t kRows = 10000;
constexpr int32_t kRowHeight = 22;
constexpr double kIdleAimMs = 1.0;
constexpr double kScrollAimMs = 2.0;

struct ListScene {
    CQRKWndMgr mgr;
    QRKWFillIconList list;
    QRKWDRFillInfo selection;
    QRKWDRFillInfo cursorFrame;

    ListScene() {
        InitRasterLibrary(1);
        mgr.SetScreenSize(640, 480);
        list.NewWindow(10, 10, 300, 400, &mgr, nullptr, kQRKLinkTopLevel, 0x70000002, 0, true, 128);
        list.marginLeft = 3;
        list.marginRight = 2;
        list.marginTop = 1;
        list.marginBottom = 1;
        selection.colour = 0x3366CC;
        list.defaultSelected = &selection;
        cursorFrame.colour = 0xFFFFFF;
        list.GetCursorWindow().SetDrawResource(&cursorFrame);
        list.SetListMode(QRKWFillIconList::kSelectSingle);
        for (int32_t i = 0; i < kRows; ++i) {
            auto* row = list.AddRow(QRKWFillIconList::kRowSelectable, nullptr, nullptr, nullptr);
            QRKWDRFillInfo* icon = nullptr;
            row->SetLayout(QRKWListRowLayout{0, 20, 0, kRowHeight - 2, 22, 150, 0}, &icon, nullptr);
            icon->colour = 0x010203u * uint32_t(i & 0x3F);
        }
        Frame();
        Frame();
    }
    ~ListScene() { list.Close(); }

    void Frame() {
        IQRKWnd::ProcessList(mgr.GetFirstTopLevel(), nullptr, nullptr, tagPOINT{-1, -1}, tagPOINT{0, 0}, true);
    }
};

void Report(benchmark::State& state, double seconds, double aimMs) {
    const double ms = seconds / double(state.iterations()) * 1e3;
    state.counters["ms"] = ms;
    state.counters["aim_ms"] = aimMs;
    state.counters["ratio_vs_aim"] = ms / aimMs;
    state.counters["aim_met"] = ms < aimMs ? 1 : 0;
}

template <class F>
double Timed(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Relayout(benchmark::State& state) {
    ListScene scene;
    double seconds = 0;
    for (auto _ : state) seconds += Timed([&] { scene.list.Relayout(); });
    Report(state, seconds, kIdleAimMs);
}
BENCHMARK(BM_Relayout);

void BM_IdleFrame(benchmark::State& state) {
    ListScene scene;
    scene.list.scrollPos = kRows / 2 * kRowHeight;
    scene.list.cursor = kRows / 2 + 3;
    scene.Frame();
    double seconds = 0;
    for (auto _ : state) seconds += Timed([&] { scene.Frame(); });
    Report(state, seconds, kIdleAimMs);
}
BENCHMARK(BM_IdleFrame);

void BM_OneRowScrollFrame(benchmark::State& state) {
    ListScene scene;
    scene.list.scrollPos = kRows / 2 * kRowHeight;
    scene.Frame();
    double seconds = 0;
    int32_t direction = 1;
    for (auto _ : state) {
        seconds += Timed([&] {
            scene.list.scrollPos += direction * kRowHeight;
            scene.Frame();
        });
        direction = -direction;
    }
    Report(state, seconds, kScrollAimMs);
}
BENCHMARK(BM_OneRowScrollFrame);

void BM_PageDownFrame(benchmark::State& state) {
    ListScene scene;
    double seconds = 0;
    for (auto _ : state) {
        if (scene.list.cursor >= kRows - 1) {
            scene.list.cursor = 0;
            scene.list.ScrollToCursor();
            scene.Frame();
        }
        const int32_t before = scene.list.cursor;
        seconds += Timed([&] {
            scene.list.PageDown();
            scene.Frame();
        });
        if (scene.list.cursor <= before) {
            bench::Fail(state, "a page down did not move the cursor");
            break;
        }
    }
    Report(state, seconds, kIdleAimMs);
}
BENCHMARK(BM_PageDownFrame);

void BM_HoverLastRow(benchmark::State& state) {
    ListScene scene;
    scene.list.scrollPos = kRows * kRowHeight;  // the view at the end
    scene.Frame();
    // The last row's middle, in the list's parent frame.
    int32_t point[2] = {10 + 100, 10 + (kRows - 1) * kRowHeight - scene.list.scrollPos + kRowHeight / 2};
    double seconds = 0;
    for (auto _ : state) {
        scene.list.cursor = 0;
        seconds += Timed([&] { scene.list.OnMessage(nullptr, kQRKMsgMouseMoved, 0, 0, point); });
        if (scene.list.cursor != kRows - 1) {
            bench::Fail(state, "the hover missed the last row");
            break;
        }
    }
    Report(state, seconds, kIdleAimMs);
}
BENCHMARK(BM_HoverLastRow);

}  // namespace

OC_BENCH_MAIN();
