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
// is faster) together with both times per call.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <immintrin.h>

#include <cstdint>

#include "bench/BenchSupport.h"

namespace {

using bench::Compare;
using bench::Scene;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

using Member = void (CSprite::*)(int32_t, int32_t, const CSprite&, int32_t, int32_t, int32_t, int32_t);

void VsPixmanAdd(benchmark::State& state, Member member) {
    Scene scene(kWidth, kHeight, state.range(0) != 0 ? bench::kRandom : bench::kOpaque, bench::DimOpaqueCanvas, 1);
    Compare(
        state, scene, [&] { (scene.target.*member)(0, 0, scene.source, 0, 0, kWidth, kHeight); },
        [&] {
            pixman_image_composite32(PIXMAN_OP_ADD, scene.pixSource, nullptr, scene.pixTarget, 0, 0, 0, 0, 0, 0,
                                     kWidth, kHeight);
        });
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
    Compare(
        state, scene, [&] { FloorRows<kReadDestination>(scene.target, scene.source); },
        [&] {
            pixman_image_composite32(PIXMAN_OP_ADD, scene.pixSource, nullptr, scene.pixTarget, 0, 0, 0, 0, 0, 0,
                                     kWidth, kHeight);
        });
}

void BM_AddImmediateVsPixmanAdd(benchmark::State& state) { VsPixmanAdd(state, &CSprite::BlendAddImmediate); }
void BM_MulImmediateVsPixmanAdd(benchmark::State& state) { VsPixmanAdd(state, &CSprite::BlendMulImmediate); }
void BM_SubImmediateVsPixmanAdd(benchmark::State& state) { VsPixmanAdd(state, &CSprite::BlendSubImmediate); }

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
