// Window manager: hit testing and focus changes in a tree of 1,000 windows;
// reference: the frame budget of 60 frames per second (16.7 ms).
//
// Composition of a 1920 x 1080 screen of 30 cached windows (a full-screen
// COPY background, 20 COPY panels, 9 ALPHA windows with opacity masks owned
// by panels):
//   ComposeFull30       every cell repainted and the screen copied to the
//                       back buffer; against one memcpy of the same pixels
//                       (the least a frame that writes every pixel costs).
//                       Aim: under 4 ms (frame_ms / aim_ms below 1).
//   CellUnderOpaque     the background changes one 16 x 16 cell that a COPY
//                       panel hides: the frame finds nothing to repaint and
//                       presents nothing. Aim: under 20 us a frame.
//   CellVisible         a panel changes one 16 x 16 cell: one cell composed,
//                       then the whole screen copied (for comparison, no aim).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/TimeInTurns.h"

#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "windows/WndMgr.h"

namespace {

struct Tree {
    CQRKWndMgr mgr;
    std::vector<std::unique_ptr<IQRKWnd>> windows;
    bool ok = true;
    Tree() {
        mgr.SetScreenSize(1920, 1080);
        // 100 top-level windows with 9 children each, spread over the screen.
        for (int i = 0; i < 100; ++i) {
            auto top = std::make_unique<IQRKWnd>();
            ok &= top->NewWindow((i % 10) * 190, (i / 10) * 100, 180, 90, &mgr, nullptr, kQRKLinkTopLevel,
                                 draw_mode::Code(draw_mode::kCopy), 0, true, 255);
            IQRKWnd* parent = top.get();
            windows.push_back(std::move(top));
            for (int j = 0; j < 9; ++j) {
                auto child = std::make_unique<IQRKWnd>();
                ok &= child->NewWindow(j * 20, 10, 16, 16, &mgr, parent, kQRKLinkChild,
                                       draw_mode::Code(draw_mode::kCopy), 0, true, 255);
                windows.push_back(std::move(child));
            }
        }
    }
    ~Tree() {
        for (auto& w : windows) w->Close();
    }
};

void BM_FindWindowAt1000(benchmark::State& state) {
    Tree tree;
    if (!tree.ok) return bench::Fail(state, "the windows were not opened");
    int32_t i = 0;
    for (auto _ : state) {
        // Points over the lowest top-level window: the search visits every
        // window above it and their children first.
        benchmark::DoNotOptimize(tree.mgr.FindWindowAt(170 + (i & 7), 80 + (i & 7)));
        ++i;
    }
    if (tree.mgr.FindWindowAt(170, 80) == nullptr) bench::Fail(state, "no window found where one lies");
}
BENCHMARK(BM_FindWindowAt1000);

void BM_SetFocusWindow1000(benchmark::State& state) {
    Tree tree;
    if (!tree.ok) return bench::Fail(state, "the windows were not opened");
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.mgr.SetFocusWindow(tree.windows[i % tree.windows.size()].get()));
        i += 37;
    }
}
BENCHMARK(BM_SetFocusWindow1000);

// ---- composition ----

constexpr int32_t kScreenW = 1920;
constexpr int32_t kScreenH = 1080;

struct Screen30 {
    CQRKWndMgr mgr;
    std::vector<std::unique_ptr<CQRKWnd>> windows;
    CQRKWnd* background = nullptr;
    CQRKWnd* panel = nullptr;
    CSprite backBuffer;
    bool ok = true;

    CQRKWnd* Open(int32_t x, int32_t y, int32_t w, int32_t h, IQRKWnd* relative, int32_t link, uint32_t mode) {
        windows.push_back(std::make_unique<CQRKWnd>());
        CQRKWnd* wnd = windows.back().get();
        ok &= wnd->NewWindow(x, y, w, h, &mgr, relative, link, draw_mode::Code(mode), 0, true, 255);
        CSprite& cache = wnd->GetCache();
        const uint32_t seed = uint32_t(windows.size()) * 2654435761u;
        for (int32_t py = 0; py < h; ++py) {
            uint32_t* row = cache.PixelAt(0, py);
            for (int32_t px = 0; px < w; ++px) {
                uint32_t alpha = 255;
                // ALPHA windows: an opaque body with a soft, partly clear border.
                if (mode != draw_mode::kCopy && (px < 12 || py < 12 || px >= w - 12 || py >= h - 12))
                    alpha = uint32_t((px * 37 + py * 11) & 0xFF);
                row[px] = (alpha << 24) | ((seed + uint32_t(px * 3 + py * 5)) & 0x00FFFFFFu);
            }
        }
        if (mode != draw_mode::kCopy) cache.BuildOpacityMask();
        return wnd;
    }

    Screen30() {
        InitRasterLibrary(1);
        ok &= mgr.SetScreenSize(kScreenW, kScreenH);
        ok &= backBuffer.Create(kScreenW, kScreenH, true);
        // Top level, created bottom first (each new one heads the list).
        background = Open(0, 0, kScreenW, kScreenH, nullptr, kQRKLinkTopLevel, draw_mode::kCopy);
        std::vector<CQRKWnd*> panels;
        for (int32_t i = 0; i < 20; ++i) {
            // Off the cell lines, overlapping their neighbours a little.
            const int32_t x = 5 + (i % 5) * 380, y = 7 + (i / 5) * 265;
            panels.push_back(Open(x, y, 390, 270, nullptr, kQRKLinkTopLevel, draw_mode::kCopy));
        }
        for (int32_t i = 0; i < 9; ++i)
            Open(200 + (i % 3) * 10, 120 + (i / 3) * 9, 300, 200, panels[size_t(i * 2)], kQRKLinkOwned,
                 draw_mode::kAlpha);
        panel = panels[12];
        ok &= mgr.ProcessFrame(true);
        mgr.Draw(0, 0, backBuffer, 0, 0, kScreenW, kScreenH, true);
    }
    bool Frame() { return mgr.Draw(0, 0, backBuffer, 0, 0, kScreenW, kScreenH, true); }
};

void BM_ComposeFull30(benchmark::State& state) {
    Screen30 screen;
    std::vector<uint32_t> from(size_t(kScreenW) * kScreenH, 0xFF336699u), to(from.size());
    double frameSeconds = 0, copySeconds = 0;
    bool changed = true;
    bench::TimeInTurns(
        state, [&] { screen.mgr.AddScreenDirtyRect(0, 0, kScreenW, kScreenH); },
        [&] { changed &= screen.Frame(); },
        [&] { std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t)); }, frameSeconds, copySeconds);
    if (!screen.ok || !changed) bench::Fail(state, "the screen could not be set up or did not change");
    const double n = double(state.iterations());
    state.counters["frame_ms"] = frameSeconds / n * 1e3;
    state.counters["memcpy_ms"] = copySeconds / n * 1e3;
    state.counters["aim_ms"] = 4.0;
    state.counters["of_aim"] = frameSeconds / n * 1e3 / 4.0;
}
BENCHMARK(BM_ComposeFull30)->Unit(benchmark::kMillisecond)->UseRealTime();

// One changed cell per frame; `hidden` puts it under the opaque panel.
void ComposeOneCell(benchmark::State& state, bool hidden, double aimMicroseconds) {
    Screen30 screen;
    const tagPOINT at{screen.panel->GetX() + 40, screen.panel->GetY() + 40};
    bool expected = true;
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    for (auto _ : state) {
        if (hidden) {
            screen.background->InvalidateRect(at.x, at.y, 16, 16);
        } else {
            screen.panel->InvalidateRect(40, 40, 16, 16);
        }
        const auto t0 = Clock::now();
        expected &= screen.Frame() == !hidden;
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    if (!screen.ok || !expected) bench::Fail(state, "the frame repainted what it should not, or nothing");
    const double us = seconds / double(state.iterations()) * 1e6;
    state.counters["frame_us"] = us;
    if (aimMicroseconds > 0) {
        state.counters["aim_us"] = aimMicroseconds;
        state.counters["of_aim"] = us / aimMicroseconds;
    }
}
void BM_CellUnderOpaque(benchmark::State& state) { ComposeOneCell(state, true, 20.0); }
void BM_CellVisible(benchmark::State& state) { ComposeOneCell(state, false, 0.0); }
BENCHMARK(BM_CellUnderOpaque)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CellVisible)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

OC_BENCH_MAIN();
