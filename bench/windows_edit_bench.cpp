// The text edit core with the interface tile font (cells 23 x 23, the
// interface face at 11 points, proportional), as every text field has it:
//   - key to screen: one typed character (then one Backspace, so the line
//     keeps its length) followed by the redraw of the field's cache: the
//     status text, the cache cleared and the visible rows drawn; on a line of
//     200 characters and on one of 100,000 bytes. Reference: the aim of 1 ms
//     per key; "x_aim" is 1 ms / our time per key (above 1: within the aim).
//   - paste of 10,000 lines (CR LF, as the clipboard gives them) into an
//     empty multi-line core: the conversion from UTF-16, the line split and
//     the undo record.
//   - 1,000 undos then 1,000 redos of typed characters, Returns and pastes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/BenchSupport.h"
#include "host/text/TileFont.h"
#include "platform/fonts/FontEngine.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "windows/edit/EditCore.h"

namespace {

// "メイリオ": aliased to an installed Japanese face.
constexpr const char* kInterfaceFace = "\x83\x81\x83\x43\x83\x8A\x83\x49";

struct Font {
    platform::FontEngine engine;
    CQRKTileFontCore tile;
    bool ok = false;
    Font() {
        InitRasterLibrary(1);
        ok = tile.CreateA(engine, 23, 23, 0x000000, 0xFFFFFF, kInterfaceFace, 110, 0x100, nullptr);
    }
};

Font& SharedFont() {
    static Font font;
    return font;
}

class Clipboard final : public IQRKEditClipboard {
public:
    bool SetUnicodeText(const char16_t* t, uint32_t n) override {
        text.assign(t, n);
        return true;
    }
    bool GetUnicodeText(CUStr_base<64>& out) override {
        out.Assign(text.c_str());
        return true;
    }
    bool HasText(bool* opened) override {
        *opened = true;
        return !text.empty();
    }
    std::u16string text;
};

// A line of mixed ASCII, tabs and Japanese (code page 932) of n characters,
// or of n bytes when bytes is set.
std::string MixedLine(size_t n, bool bytes) {
    const char* pieces[] = {"File ", "\x83\x74\x83\x40\x83\x43\x83\x8B", "Edit 12.5% ", "\x95\xD2\x8F\x57", "\t"};
    std::string out;
    size_t chars = 0;
    for (size_t i = 0;; ++i) {
        for (const char* p = pieces[i % 5]; *p != 0;) {
            const size_t len = IsCp932Lead(static_cast<unsigned char>(*p)) ? 2 : 1;
            if ((bytes ? out.size() + len : chars + 1) > n) return out;
            out.append(p, len);
            p += len;
            ++chars;
        }
    }
}

void KeyToScreen(benchmark::State& state, size_t length, bool bytes) {
    Font& font = SharedFont();
    if (!font.ok) {
        bench::Fail(state, "no interface font");
        return;
    }
    CQRKEditCore core;
    core.Create(&font.tile, 0, 0, 400, 21, "", false, 100);
    core.SetText(MixedLine(length, bytes).c_str());
    core.MoveCaret(0, INT32_MAX);
    core.ScrollToCaret();
    CSprite cache;
    if (!cache.Create(400, 23, false)) return bench::Fail(state, "no field cache");
    // The field's cache on an opaque white background, as a field shows it
    // (the text is drawn colour-only over it).
    auto redraw = [&] {
        core.FormatStatus();
        cache.FillRect(0, 0, 400, 23, 0xFFFFFFFFu);
        core.DrawContents(0, 0, cache, true);
        core.SetRedraw(false);
    };
    int64_t keys = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        core.TypeChar('x');
        redraw();
        core.DeleteBackward(false);
        redraw();
        keys += 2;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!bench::HoldsDrawing(cache, 0xFFFFFFFFu)) return bench::Fail(state, "the line was not drawn");
    const double perKey = seconds / double(keys);
    state.counters["us_per_key"] = perKey * 1e6;
    state.counters["x_aim"] = 1e-3 / perKey;
}

void BM_KeyToScreen200Chars(benchmark::State& state) { KeyToScreen(state, 200, false); }
BENCHMARK(BM_KeyToScreen200Chars)->Unit(benchmark::kMicrosecond);

void BM_KeyToScreen100000Bytes(benchmark::State& state) { KeyToScreen(state, 100000, true); }
BENCHMARK(BM_KeyToScreen100000Bytes)->Unit(benchmark::kMillisecond);

void BM_Paste10000Lines(benchmark::State& state) {
    Clipboard clip;
    for (int i = 0; i < 10000; ++i) clip.text += u"\tline " + std::u16string(1, char16_t(u'0' + i % 10)) + u" \u3042\u3044\r\n";
    CQRKEditCore core;
    core.SetClipboard(&clip);
    for (auto _ : state) {
        state.PauseTiming();
        core.Create(nullptr, 0, 0, 400, 400, "", true, 100);
        state.ResumeTiming();
        core.Paste();
        benchmark::DoNotOptimize(core.GetLineCount());
    }
    if (core.GetLineCount() < 10000) return bench::Fail(state, "the lines were not pasted");
    state.counters["lines"] = double(core.GetLineCount());
}
BENCHMARK(BM_Paste10000Lines)->Unit(benchmark::kMillisecond);

void BM_UndoRedo1000(benchmark::State& state) {
    Font& font = SharedFont();
    Clipboard clip;
    clip.text = u"pasted \u3042\r\ntext";
    CQRKEditCore core;
    core.Create(font.ok ? &font.tile : nullptr, 0, 0, 400, 400, "", true, 1000);
    core.SetClipboard(&clip);
    for (int i = 0; i < 1000; ++i) {
        if (i % 50 == 49)
            core.BreakLine(false);
        else if (i % 100 == 98)
            core.Paste();
        else
            core.TypeChar(char('a' + i % 26));
    }
    int n = 0;
    for (auto _ : state) {
        n = 0;
        while (core.Undo()) ++n;
        while (core.Redo()) ++n;
        benchmark::DoNotOptimize(n);
    }
    if (n == 0) return bench::Fail(state, "nothing was undone");
    state.counters["steps"] = double(n);
}
BENCHMARK(BM_UndoRedo1000)->Unit(benchmark::kMillisecond);

}  // namespace

OC_BENCH_MAIN();
