// Conditional replacement over a 1920 x 1080 sprite against memcpy of the same
// bytes (a copy reads and writes each pixel once, as an in-place replacement
// does).
//
// Inputs: noise (random pixels, a quarter of them the key, so the test result
// changes from pixel to pixel) and smooth (a gradient whose alpha and colour
// change slowly, with long runs of keyed pixels). Each benchmark restores the
// sprite untimed before every call, times the member and memcpy in the same
// iteration taking turns, and reports
//   speed = memcpy time / member time   (1: memory speed; aim >= 0.7 for the
//   exact and colour-mixing members, which run four pixels at a time)
// with Mpixel/s of the member.
//
// Untimed, each benchmark then checks the member's picture against its rule
// written out here one pixel at a time (the test on the pixel as it was, then
// the exact write or the mix at the opacity; the tile repeated from the
// corner), and a pixel that differs fails it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/TimeInTurns.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

constexpr int32_t kW = 1920, kH = 1080;
constexpr uint32_t kKey = 0x80336699u;

enum Input { kNoise, kSmooth };

struct Scene {
    CSprite target, tile;
    std::vector<uint32_t> initial, copy;

    explicit Scene(Input input) {
        if (!target.Create(kW, kH, false)) bench::Abandon("no sprite of the size the benchmark draws");
        if (!tile.Create(64, 64, false)) bench::Abandon("no sprite of the size the benchmark draws");
        std::mt19937 rng(3);
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                uint32_t p;
                if (input == kNoise) {
                    p = (rng() & 3) == 0 ? kKey : static_cast<uint32_t>(rng());
                } else {
                    p = ((x / 64 + y / 64) & 1) != 0 ? kKey
                                                     : (uint32_t((x * 255) / kW) << 24) | (uint32_t(y & 0xFF) << 8);
                }
                *target.PixelAt(x, y) = p;
            }
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x) *tile.PixelAt(x, y) = static_cast<uint32_t>(rng());
        initial.assign(target.GetPixels(), target.GetPixels() + size_t(kW) * kH);
        copy.resize(initial.size());
    }
    void Reset() { std::memcpy(target.GetPixels(), initial.data(), initial.size() * 4); }
};

using Member = std::function<void(Scene&)>;
// The new pixel from the pixel as it was and the tile's pixel at the same
// place (unused by the single-value members).
using Rule = uint32_t (*)(uint32_t p, uint32_t tile);

using bench::Byte;

// Red, green and blue each (C x (256 - w) + V x w) >> 8, the alpha byte 0.
uint32_t MixedColour(uint32_t p, uint32_t v, uint32_t w) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) out |= ((Byte(p, shift) * (256 - w) + Byte(v, shift) * w) >> 8) << shift;
    return out;
}

bool SameColourAsKey(uint32_t p) { return (p & 0xFFFFFFu) == (kKey & 0xFFFFFFu); }

// The members' rules one pixel at a time, with the values the calls below pass.
uint32_t DataFromColorFull(uint32_t p, uint32_t) { return SameColourAsKey(p) ? 0xFF102030u : p; }
uint32_t ColorFromColor128(uint32_t p, uint32_t) {
    return SameColourAsKey(p) ? (p & 0xFF000000u) | MixedColour(p, 0x102030u, 128) : p;
}
uint32_t AlphaFromData128(uint32_t p, uint32_t) {
    if (p != kKey) return p;
    return (p & 0xFFFFFFu) | ((((p >> 24) * (256 - 128) + 0x20u * 128) >> 8) << 24);
}
// Laid on as a union: the colour weight is the union table's for the value's
// share (the opacity) over the pixel's alpha, the alpha the two shares added.
uint32_t DataFromAlpha128(uint32_t p, uint32_t) {
    const uint32_t a = p >> 24;
    if (a != 0x80) return p;
    const uint32_t weight = (AlphaUnionTable[(128u << 8) | a] >> 8) + 1;
    const uint32_t alpha = (((256 - 128) * a) >> 8) + ((0xFFu * 128) >> 8);
    return (alpha << 24) | MixedColour(p, 0xFF102030u, weight);
}
uint32_t DataIfGETiledFull(uint32_t p, uint32_t tile) {
    for (int shift = 0; shift < 32; shift += 8)
        if (Byte(p, shift) < 0x40) return p;
    return tile;
}
uint32_t ColorIfLeOrTiled128(uint32_t p, uint32_t tile) {
    for (int shift = 0; shift < 32; shift += 8)
        if (Byte(p, shift) < 0x80) return (p & 0xFF000000u) | MixedColour(p, tile, 128);
    return p;
}

void BM_Replace(benchmark::State& state, Input input, Member member, Rule rule) {
    Scene scene(input);
    double ours = 0, reference = 0;
    bench::TimeInTurns(
        state, [&] { scene.Reset(); }, [&] { member(scene); },
        [&] { std::memcpy(scene.copy.data(), scene.target.GetPixels(), scene.initial.size() * 4); }, ours,
        reference);
    // Once more, untimed: the noise holds pixels that every member replaces
    // (the smooth picture may hold none that a threshold takes).
    scene.Reset();
    member(scene);
    if (input == kNoise && std::memcmp(scene.target.GetPixels(), scene.initial.data(), scene.initial.size() * 4) == 0)
        return bench::Fail(state, "the replacement changed nothing");
    // The tile is repeated from the canvas's corner: row y takes the tile's
    // row y mod 64, column x its column x mod 64.
    bench::CheckPicture(
        state, scene.target, [&] { scene.Reset(); }, [&] { member(scene); },
        [&] {
            for (int32_t y = 0; y < kH; ++y) {
                uint32_t* d = scene.target.PixelAt(0, y);
                const uint32_t* tile = scene.tile.PixelAt(0, y % 64);
                for (int32_t x = 0; x < kW; ++x) d[x] = rule(d[x], tile[x % 64]);
            }
        },
        "the replacement's rule");
    state.counters["speed_vs_memcpy"] = ours > 0 ? reference / ours : 0;
    state.counters["Mpixel/s"] = ours > 0 ? double(state.iterations()) * kW * kH / ours / 1e6 : 0;
}

struct Case {
    const char* name;
    Member member;
    Rule rule;
};

void Register() {
    const Case cases[] = {
        {"DataFromColorFull", [](Scene& s) { s.target.ReplaceDataFromColorFull(0, 0, kW, kH, kKey, 0xFF102030u); },
         DataFromColorFull},
        {"ColorFromColor/128", [](Scene& s) { s.target.ReplaceColorFromColor(0, 0, kW, kH, kKey, 0x102030u, 128); },
         ColorFromColor128},
        {"AlphaFromData/128", [](Scene& s) { s.target.ReplaceAlphaFromData(0, 0, kW, kH, kKey, 0x20, 128); },
         AlphaFromData128},
        {"DataFromAlpha/128 (union)",
         [](Scene& s) { s.target.ReplaceDataFromAlpha(0, 0, kW, kH, 0x80, 0xFF102030u, 128); }, DataFromAlpha128},
        {"DataIfGETiledFull",
         [](Scene& s) { s.target.ReplaceDataIfGETiledFull(0, 0, kW, kH, 0x40404040u, s.tile, 0, 0, 64, 64); },
         DataIfGETiledFull},
        {"ColorIfLeOrTiled/128",
         [](Scene& s) { s.target.ReplaceColorIfLeOrTiled(0, 0, kW, kH, 0x80808080u, s.tile, 0, 0, 64, 64, 128); },
         ColorIfLeOrTiled128},
    };
    for (const Case& c : cases) {
        for (const auto& [inputName, input] : {std::pair{"noise", kNoise}, std::pair{"smooth", kSmooth}}) {
            benchmark::RegisterBenchmark(("Replace/" + std::string(c.name) + "/" + inputName).c_str(), BM_Replace,
                                         input, c.member, c.rule);
        }
    }
}

const int kRegistered = (Register(), 0);

}  // namespace

OC_BENCH_MAIN();
