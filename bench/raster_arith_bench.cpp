// Arithmetic blend families against pixman's ADD on the same buffers:
//   BlendAddImmediate  vs pixman ADD a8r8g8b8 -> a8r8g8b8
//   BlendMulImmediate  vs pixman ADD
//   BlendSubImmediate  vs pixman ADD
// Aim for each: speed >= 1 with AVX2 alone (a build with -DOC_AVX512=OFF);
// each row's label says met or missed.
// Sprites of 1920 x 1080; sources opaque or with random alpha, onto an opaque
// canvas that is restored before every timed call. pixman's ADD is a
// saturating byte add of premultiplied pixels, the same work as Add Immediate
// and the cheapest operator it has, so it is the floor for these kernels.
//
// Two floors on the same buffers, without an aim: a bare AVX2 copy of the
// source rows and a load-load-store loop (both pixels read, one operation,
// the destination written), stores within 32-byte blocks as the kernels keep
// theirs. A kernel that does more than that much work a pixel can reach the
// load-load-store loop's speed only where the memory, not the arithmetic,
// bounds it.
//
// Each benchmark times both sides in the same iteration, taking turns at going
// first, and reports speed = reference time / kernel time (above 1: the kernel
// is faster) together with both times per call. Untimed, it then checks the
// kernel's picture against its rule written out here one pixel at a time (and
// the floors' against a copy and an or); a difference fails the benchmark.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "bench/BenchSupport.h"

namespace {

using bench::Compare;
using bench::Scene;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

using Member = void (CSprite::*)(int32_t, int32_t, const CSprite&, int32_t, int32_t, int32_t, int32_t);
using PixelRule = uint32_t (*)(uint32_t s, uint32_t d);

using bench::Byte;

// The Immediate rules, byte by byte as they are defined: a source pixel of
// alpha 0 leaves Add's and Sub's pixel alone; Add saturates at 255, Sub stops
// at 0.
uint32_t AddImmediate(uint32_t s, uint32_t d) {
    if ((s >> 24) == 0) return d;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) out |= std::min(255u, Byte(d, shift) + Byte(s, shift)) << shift;
    return out;
}
uint32_t SubImmediate(uint32_t s, uint32_t d) {
    if ((s >> 24) == 0) return d;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= (Byte(d, shift) > Byte(s, shift) ? Byte(d, shift) - Byte(s, shift) : 0) << shift;
    return out;
}
// Mul: colour (d x (s + 1)) >> 8 (kept under a transparent source), alpha
// ((sA + 1) x (dA x 256 + dR)) >> 16, the red byte a fraction below it.
uint32_t MulImmediate(uint32_t s, uint32_t d) {
    const uint32_t sA = s >> 24;
    const uint32_t alpha = ((sA + 1) * ((d >> 24) * 256 + Byte(d, 16))) >> 16;
    uint32_t colour = d & 0xFFFFFFu;
    if (sA != 0) {
        colour = 0;
        for (int shift = 0; shift < 24; shift += 8) colour |= ((Byte(d, shift) * (Byte(s, shift) + 1)) >> 8) << shift;
    }
    return alpha << 24 | colour;
}

void VsPixmanAdd(benchmark::State& state, Member member, PixelRule rule) {
    Scene scene(kWidth, kHeight, state.range(0) != 0 ? bench::kRandom : bench::kOpaque, bench::DimOpaqueCanvas, 1);
    const auto ours = [&] { (scene.target.*member)(0, 0, scene.source, 0, 0, kWidth, kHeight); };
    Compare(state, scene, ours, [&] {
        pixman_image_composite32(PIXMAN_OP_ADD, scene.pixSource, nullptr, scene.pixTarget, 0, 0, 0, 0, 0, 0, kWidth,
                                 kHeight);
    });
    bench::CheckPicture(
        state, scene, ours, [&] { bench::EachPixel(scene.target, scene.source, rule); }, "the Immediate rule");
    bench::ReportAim(state, 1.0);
}

// The floor loops over the scene's rows: each row's first pixels up to the
// destination's 32-byte boundary and its last few one at a time, two 32-byte
// steps an iteration between.
template <bool kReadDestination>
__attribute__((target("avx2"))) void FloorRows(CSprite& target, const CSprite& source) {
    const auto pixel = [](uint32_t d, uint32_t s) { return kReadDestination ? d | s : s; };
    for (int32_t y = 0; y < kHeight; ++y) {
        uint32_t* d = target.PixelAt(0, y);
        const uint32_t* s = source.PixelAt(0, y);
        int32_t i = 0;
        for (; (reinterpret_cast<uintptr_t>(d + i) & 31) != 0; ++i) d[i] = pixel(d[i], s[i]);
        for (; i + 16 <= kWidth; i += 16) {
            __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
            __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8));
            if constexpr (kReadDestination) {
                a = _mm256_or_si256(a, _mm256_load_si256(reinterpret_cast<const __m256i*>(d + i)));
                b = _mm256_or_si256(b, _mm256_load_si256(reinterpret_cast<const __m256i*>(d + i + 8)));
            }
            _mm256_store_si256(reinterpret_cast<__m256i*>(d + i), a);
            _mm256_store_si256(reinterpret_cast<__m256i*>(d + i + 8), b);
        }
        for (; i < kWidth; ++i) d[i] = pixel(d[i], s[i]);
    }
}

template <bool kReadDestination>
void BM_FloorVsPixmanAdd(benchmark::State& state) {
    if (!__builtin_cpu_supports("avx2")) {
        bench::Skip(state, "no AVX2 on this processor");
        return;
    }
    Scene scene(kWidth, kHeight, bench::kRandom, bench::DimOpaqueCanvas, 1);
    const auto ours = [&] { FloorRows<kReadDestination>(scene.target, scene.source); };
    Compare(state, scene, ours, [&] {
        pixman_image_composite32(PIXMAN_OP_ADD, scene.pixSource, nullptr, scene.pixTarget, 0, 0, 0, 0, 0, 0, kWidth,
                                 kHeight);
    });
    bench::CheckPicture(
        state, scene, ours,
        [&] {
            bench::EachPixel(scene.target, scene.source,
                             [](uint32_t s, uint32_t d) { return kReadDestination ? d | s : s; });
        },
        kReadDestination ? "an or of the pixels" : "a copy");
}

void BM_AddImmediateVsPixmanAdd(benchmark::State& state) {
    VsPixmanAdd(state, &CSprite::BlendAddImmediate, AddImmediate);
}
void BM_MulImmediateVsPixmanAdd(benchmark::State& state) {
    VsPixmanAdd(state, &CSprite::BlendMulImmediate, MulImmediate);
}
void BM_SubImmediateVsPixmanAdd(benchmark::State& state) {
    VsPixmanAdd(state, &CSprite::BlendSubImmediate, SubImmediate);
}

void Sources(benchmark::internal::Benchmark* b) {
    b->ArgNames({"random_alpha"});
    b->Arg(0)->Arg(1);
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_FloorVsPixmanAdd<false>)->Name("BM_FloorCopyVsPixmanAdd")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorVsPixmanAdd<true>)->Name("BM_FloorLoadLoadStoreVsPixmanAdd")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddImmediateVsPixmanAdd)->Apply(Sources);
BENCHMARK(BM_MulImmediateVsPixmanAdd)->Apply(Sources);
BENCHMARK(BM_SubImmediateVsPixmanAdd)->Apply(Sources);

OC_BENCH_MAIN();
