// The editor's preview against a full render.
//
// Edit50: a 1280 x 720 object of 50 factors (fills, circles, boxes, lines,
// squares, alpha draws of another object, with a gradient, a colour-only fill
// and a blur among them) whose factor 25, a circle, is being edited: each
// iteration moves and recolours it, then draws the object once with the
// preview (QDXObject::RenderEditable over the cache CQDXCtrl::RenderForEditor
// built) and once in full (QDXObject::Render of a twin document), taking turns.
// speedup = full render time / preview time (the aim: 5 or more).
// breaking_after=1: the colour-only fill and the blur come after the edited
// factor (redrawn every frame, and they split the cached layers);
// breaking_after=0: they are ordinary fills instead, so everything after the
// edited factor is one cached layer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/AimReport.h"
#include "bench/BenchSupport.h"
#include "bench/PreviewMix.h"
#include "bench/TimeInTurns.h"
#include "document/model/QDXCtrl.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace {

using benchsupport::PreviewFactor;

bool PreviewLoad(CQDXCtrl& doc, uint32_t seed, bool breaking) {
    std::mt19937 rng(seed);
    const int32_t w = 1280, h = 720;
    std::string frame = "Render(1280,720,ffffffff,1,1,1,0,array(";
    for (int i = 0; i < 50; ++i) {
        if (i > 0) frame += ',';
        frame += PreviewFactor(rng, i, w, h, breaking);
    }
    frame += "))";
    const std::string text = "QDXTextFormat1.2\n[Palette]\nPalette1()\nPalette2()\nPalette4()\n[QDXObject]\n"
                             "Sprite=Render(256,256,0,1,1,1,0,array(Circle(2048,2048,1800,3366cc,255),"
                             "Circle(2048,2048,900,ffcc00,200)))\nFrame=" +
                             frame + "\n[MetaData]\n";
    return doc.LoadString(text.c_str()) == 0;
}

void BM_Edit50(benchmark::State& state) {
    const bool breaking = state.range(0) != 0;
    CQDXCtrl preview;
    CQDXCtrl full;
    if (!PreviewLoad(preview, 7, breaking) || !PreviewLoad(full, 7, breaking)) {
        bench::Fail(state, "the document does not load");
        return;
    }
    QDXObject* edited = preview.FindObject("Frame", nullptr, "");
    QDXObject* twin = full.FindObject("Frame", nullptr, "");
    CStr_base<64> error;
    // Both canvases drawn once before the timing, as the twin's render already
    // did for the full side: the first preview draws the whole picture on a
    // canvas it has just made, which is the start of an edit, not a frame of it.
    if (edited == nullptr || twin == nullptr || !preview.RenderForEditor("Frame", 25, false, &error) ||
        !twin->Render(false, &error) ||
        !edited->RenderEditable(preview.AffectedObjects, false, &error)) {
        bench::Fail(state, error.GetText());
        return;
    }
    QDXFactor* previewCircle = edited->Factors.GetAt(25);
    QDXFactor* fullCircle = twin->Factors.GetAt(25);
    int32_t step = 0;
    int64_t prepared = 0;
    double previewSeconds = 0;
    double fullSeconds = 0;
    bool drawn = true;
    bench::TimeInTurns(
        state,
        [&] {
            // Called before each of the two draws of an iteration: the edit
            // moves once an iteration, so that both draw the same picture.
            if (prepared++ % 2 == 0) {
                step = (step + 1) % 64;
                for (QDXFactor* circle : {previewCircle, fullCircle}) {
                    circle->X3 = 4000 + step * 160;
                    circle->Color1 = 0xFF000000u | uint32_t(step * 0x030507);
                }
            }
            edited->RenderState = QDXObject::kNotDrawn;
            twin->RenderState = QDXObject::kNotDrawn;
        },
        [&] { drawn &= edited->RenderEditable(preview.AffectedObjects, false, nullptr); },
        [&] { drawn &= twin->Render(false, nullptr); }, previewSeconds, fullSeconds);
    if (!drawn) return bench::Fail(state, "a preview or full render failed");
    // The preview draws the picture the full render draws, but for the
    // rounding of its cached layers (within 2 a channel): a preview that
    // skipped work it is timed against would differ by more.
    const CSprite& previewCanvas = edited->Canvas;
    const CSprite& fullCanvas = twin->Canvas;
    bool same =
        previewCanvas.GetWidth() == fullCanvas.GetWidth() && previewCanvas.GetHeight() == fullCanvas.GetHeight();
    for (int32_t y = 0; same && y < fullCanvas.GetHeight(); ++y)
        for (int32_t x = 0; x < fullCanvas.GetWidth(); ++x) {
            const uint32_t p = *previewCanvas.PixelAt(x, y), q = *fullCanvas.PixelAt(x, y);
            for (int shift = 0; shift < 32; shift += 8)
                same &= std::abs(int32_t((p >> shift) & 0xFF) - int32_t((q >> shift) & 0xFF)) <= 2;
        }
    if (!same || !bench::HoldsDrawing(fullCanvas, 0xFFFFFFFFu))
        return bench::Fail(state, "the preview's picture differs from the full render's");
    state.counters["preview_ms"] = previewSeconds * 1000.0 / double(state.iterations());
    state.counters["full_ms"] = fullSeconds * 1000.0 / double(state.iterations());
    state.counters["speedup"] = previewSeconds > 0 ? fullSeconds / previewSeconds : 0.0;
    state.counters["layers"] = double(edited->CacheSprites.GetCount()) - (edited->CacheStartIndex > 0 ? 1.0 : 0.0);
    const double speedup = previewSeconds > 0 ? fullSeconds / previewSeconds : 0.0;
    char line[96];
    std::snprintf(line, sizeof line, "Edit50 breaking_after=%d: speedup %.2f (aim 5: %s)", breaking ? 1 : 0, speedup,
                  bench::AimWord(speedup >= 5));
    bench::AimReport::Set(state, "Edit50/" + std::to_string(state.range(0)), line);
}
BENCHMARK(BM_Edit50)->ArgName("breaking_after")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

OC_BENCH_MAIN();
