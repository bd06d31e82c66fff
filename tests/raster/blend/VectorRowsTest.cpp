// The vector rows of the compositing kernels (SSE2, and AVX2 and AVX-512 where
// the processor has them) against the per-pixel rule they stand beside.
//
// The per-pixel rule is the member itself drawn one column at a time: a row of
// one pixel is too short for any vector step, so only the scalar rule runs.
// Every row function is then run on its own over the same pixels, in runs of
// every length from 0 up (so every tail shorter than a vector occurs), and the
// member is drawn whole, which takes whatever rows this processor chooses.
// The scenes: every (source alpha, destination alpha) pair with random
// colours, the same pairs in runs of 8 (whole vectors of opaque, transparent
// or equal alphas, which take the rows' shortcuts), every pair of colour bytes
// under a set of alphas, stretches of transparent, opaque and mixed alphas,
// and random pixels whose bytes are often 0 or 255. (Under the sanitizers the
// pairs are the swept ones and the random pixels fewer: every row and every
// run length still runs.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "raster/blend/ArithRules.h"
#include "raster/blend/Avx2Rows.h"
#include "raster/blend/Avx512Rows.h"
#include "tests/raster/blend/BlendTestSupport.h"
#include "tests/support/Sanitizers.h"

namespace {

using namespace blend_test;
using blend::Form;

constexpr int32_t kWidth = 259;  // not a multiple of any vector step

// Draws columns x .. x + w - 1 of the whole source onto the target.
using ColumnDraw = std::function<void(CSprite& target, const CSprite& source, int32_t x, int32_t w)>;
// A row function: does a leading part of the n pixels and returns its length.
using RowFn = std::function<int32_t(uint32_t* d, const uint32_t* s, int32_t n)>;

struct NamedRow {
    std::string name;
    // Pixels per vector step: a row leaves fewer than this many. (A row may
    // stop short of a whole number of steps: the AVX2 rows that keep their
    // stores within 32-byte blocks do a partial first step.)
    int32_t step;
    RowFn row;
};

struct RowCase {
    std::string name;
    ColumnDraw draw;
    std::vector<NamedRow> rows;
};

// A scene: source and destination pixels kWidth wide.
struct Scene {
    std::string name;
    std::vector<uint32_t> source, target;
};

uint32_t Biased(std::mt19937& rng) {
    uint32_t p = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t b = rng() & 0xFF;
        switch (rng() & 7) {
            case 0: b = 0; break;
            case 1: b = 255; break;
            default: break;
        }
        p |= b << shift;
    }
    return p;
}

std::vector<Scene> Scenes() {
    std::mt19937 rng(11);
    std::vector<Scene> scenes;
    auto padded = [](Scene s) {
        while (s.source.size() % kWidth != 0) {
            s.source.push_back(0x80808080u);
            s.target.push_back(0x80808080u);
        }
        return s;
    };
    // Every alpha pair, each `repeat` times in a row.
    for (int32_t repeat : {1, 8}) {
        Scene s{"alpha pairs x" + std::to_string(repeat), {}, {}};
        for (uint32_t i = 0; i < 65536u * repeat; ++i) {
            const uint32_t pair = i / repeat;
            if (!testsupport::SweptBytePair(pair)) continue;
            s.source.push_back((rng() & 0x00FFFFFFu) | (pair & 0xFF) << 24);
            s.target.push_back((rng() & 0x00FFFFFFu) | (pair >> 8) << 24);
        }
        scenes.push_back(padded(std::move(s)));
    }
    // Every pair of colour bytes (source x, destination y in all three
    // channels) under alphas where the rules change course, and under a
    // transparent source, whose colour some rows replace before multiplying.
    const uint32_t alphas[][2] = {{255, 255}, {255, 128}, {128, 255}, {128, 1}, {1, 254}, {255, 0}, {0, 255}};
    for (const auto [sA, dA] : alphas) {
        Scene s{"colour pairs sA " + std::to_string(sA) + " dA " + std::to_string(dA), {}, {}};
        for (uint32_t i = 0; i < 65536u; ++i) {
            if (!testsupport::SweptBytePair(i)) continue;
            s.source.push_back((sA << 24) | (i & 0xFF) * 0x010101u);
            s.target.push_back((dA << 24) | (i >> 8) * 0x010101u);
        }
        scenes.push_back(padded(std::move(s)));
    }
    // Stretches of 1 to 40 pixels of transparent, opaque and mixed alphas, the
    // source's and the destination's changing at different places, so that
    // the rows' runs of mixed steps meet their ends at every offset.
    Scene stretches{"alpha stretches", {}, {}};
    for (int side = 0; side < 2; ++side) {
        std::vector<uint32_t>& pixels = side == 0 ? stretches.source : stretches.target;
        while (pixels.size() < static_cast<size_t>(kWidth) * 60) {
            const uint32_t kind = rng() % 3, length = 1 + rng() % 40;
            for (uint32_t k = 0; k < length; ++k) {
                const uint32_t alpha = kind == 0 ? 0u : kind == 1 ? 255u : 1 + rng() % 254;
                pixels.push_back((rng() & 0x00FFFFFFu) | alpha << 24);
            }
        }
    }
    stretches.source.resize(static_cast<size_t>(kWidth) * 60);
    stretches.target.resize(static_cast<size_t>(kWidth) * 60);
    scenes.push_back(std::move(stretches));
    Scene random{"random", {}, {}};
    for (int i = 0; i < kWidth * testsupport::SweepCount(400); ++i) {
        random.source.push_back(Biased(rng));
        random.target.push_back(Biased(rng));
    }
    scenes.push_back(std::move(random));
    return scenes;
}

void ToSprite(CSprite& sprite, const std::vector<uint32_t>& pixels) {
    Make(sprite, kWidth, static_cast<int32_t>(pixels.size() / kWidth));
    for (size_t i = 0; i < pixels.size(); ++i)
        *sprite.PixelAt(static_cast<int32_t>(i % kWidth), static_cast<int32_t>(i / kWidth)) = pixels[i];
}

// The first few differing pixels, with their inputs.
void ExpectSame(const std::vector<uint32_t>& got, const std::vector<uint32_t>& expected, const Scene& scene,
                const std::string& what) {
    int failures = 0;
    for (size_t i = 0; i < got.size() && failures < 4; ++i) {
        if (got[i] == expected[i]) continue;
        ++failures;
        ADD_FAILURE() << what << ", " << scene.name << ", pixel " << i << std::hex << ": source 0x" << scene.source[i]
                      << " destination 0x" << scene.target[i] << " gave 0x" << got[i] << ", expected 0x"
                      << expected[i];
    }
}

// The scene drawn by the rule, one column at a time.
std::vector<uint32_t> Ruled(const ColumnDraw& draw, const Scene& scene) {
    CSprite source, target;
    ToSprite(source, scene.source);
    ToSprite(target, scene.target);
    CSprite ruled;
    CopyState(target, ruled);
    for (int32_t x = 0; x < kWidth; ++x) draw(ruled, source, x, 1);
    return Pixels(ruled);
}

void ExpectRowsFollowTheRule(const RowCase& c) {
    for (const Scene& scene : Scenes()) {
        CSprite source, target;
        ToSprite(source, scene.source);
        ToSprite(target, scene.target);
        const std::vector<uint32_t> expected = Ruled(c.draw, scene);

        CSprite whole;
        CopyState(target, whole);
        c.draw(whole, source, 0, kWidth);
        ExpectSame(Pixels(whole), expected, scene, c.name + " drawn whole");

        for (const NamedRow& r : c.rows) {
            // Runs of 0, 1, 2, ... pixels over the scene's pixels in order; the
            // pixels a row leaves (fewer than one step) take the rule's values.
            std::vector<uint32_t> d = scene.target;
            const int32_t total = static_cast<int32_t>(d.size());
            int32_t length = 0;
            bool shortRow = false;
            for (int32_t i = 0; i < total; i += length, length = (length + 1) % 41) {
                const int32_t n = std::min(length, total - i);
                const int32_t done = r.row(d.data() + i, scene.source.data() + i, n);
                if (done < 0 || done > n || n - done >= r.step) shortRow = true;
                for (int32_t k = std::max(done, 0); k < n; ++k) d[i + k] = expected[i + k];
            }
            EXPECT_FALSE(shortRow) << r.name << " did a wrong number of pixels";
            ExpectSame(d, expected, scene, c.name + " by " + r.name);
        }
    }
}

// The SSE2 row and, where the processor has them, the AVX2 row and the AVX-512
// row (which does every pixel itself, so it leaves none).
std::vector<NamedRow> Rows([[maybe_unused]] NamedRow sse2, [[maybe_unused]] RowFn avx2,
                           [[maybe_unused]] RowFn avx512 = {}) {
    std::vector<NamedRow> rows;
#if defined(__SSE2__)
    rows.push_back(std::move(sse2));
#endif
#if defined(OC_BLEND_AVX2)
    if (blend::avx2::Available()) rows.push_back({"AVX2", 8, std::move(avx2)});
#endif
#if defined(OC_BLEND_AVX512)
    if (avx512 && blend::avx512::Available()) rows.push_back({"AVX-512", 1, std::move(avx512)});
#endif
    return rows;
}

class VectorRowsTest : public KernelTest {};

#if defined(OC_BLEND_AVX2)
#define OC_AVX2_ROW(...) [=](uint32_t* d, const uint32_t* s, int32_t n) { return blend::avx2::__VA_ARGS__; }
#else
#define OC_AVX2_ROW(...) RowFn{}
#endif
#if defined(OC_BLEND_AVX512)
#define OC_AVX512_ROW(...)                           \
    [=](uint32_t* d, const uint32_t* s, int32_t n) { \
        blend::avx512::__VA_ARGS__;                  \
        return n;                                    \
    }
#else
#define OC_AVX512_ROW(...) RowFn{}
#endif

TEST_F(VectorRowsTest, SourceOverRowsFollowTheRule) {
    using blend::SourceOverRowSse2;
    ExpectRowsFollowTheRule(
        {"DrawAlpha",
         [](CSprite& t, const CSprite& s, int32_t x, int32_t w) { t.DrawAlpha(x, 0, s, x, 0, w, s.GetHeight()); },
         Rows({"SSE2", 4, [](uint32_t* d, const uint32_t* s, int32_t n) { return SourceOverRowSse2<false>(d, s, n, 0); }},
              OC_AVX2_ROW(SourceOverRow(d, s, n)), OC_AVX512_ROW(SourceOverRow(d, s, n)))});
    for (uint32_t opacity : {1u, 128u, 254u}) {
        SCOPED_TRACE(opacity);
        ExpectRowsFollowTheRule(
            {"DrawAlphaOpacity",
             [=](CSprite& t, const CSprite& s, int32_t x, int32_t w) {
                 t.DrawAlphaOpacity(x, 0, s, x, 0, w, s.GetHeight(), static_cast<uint8_t>(opacity));
             },
             Rows({"SSE2", 4,
                   [=](uint32_t* d, const uint32_t* s, int32_t n) { return SourceOverRowSse2<true>(d, s, n, opacity); }},
                  OC_AVX2_ROW(SourceOverOpacityRow(d, s, n, opacity)),
                  OC_AVX512_ROW(SourceOverOpacityRow(d, s, n, opacity)))});
    }
}

// The AVX2 rows whose loops go past the short runs above (source over, whose
// runs of mixed steps go to a loop of their own, Mul Immediate, two steps an
// iteration, and Add and Sub Immediate, whose first and last steps overlap the
// aligned ones as those of the others do) on long runs: the runs above stop at
// 40 pixels, and the whole draws take the AVX-512 rows where the processor has
// them. Whole scenes from every alignment, runs of some hundreds of pixels
// ending at every position within a step, and short runs of every length from
// every alignment, against the rule. The pixels a row leaves (fewer than a
// step) take the rule's values.
TEST_F(VectorRowsTest, Avx2RowsFollowTheRuleOnLongRuns) {
#if defined(OC_BLEND_AVX2)
    if (!blend::avx2::Available()) GTEST_SKIP() << "this processor has no AVX2 row";
    struct LongRunCase {
        std::string name;
        ColumnDraw draw;
        RowFn row;
    };
    std::vector<LongRunCase> cases = {
        {"DrawAlpha",
         [](CSprite& t, const CSprite& s, int32_t x, int32_t w) { t.DrawAlpha(x, 0, s, x, 0, w, s.GetHeight()); },
         OC_AVX2_ROW(SourceOverRow(d, s, n))},
        {"BlendMulImmediate",
         [](CSprite& t, const CSprite& s, int32_t x, int32_t w) { t.BlendMulImmediate(x, 0, s, x, 0, w, s.GetHeight()); },
         OC_AVX2_ROW(MulImmediateRow(d, s, n, false))},
        {"BlendMulCImmediate",
         [](CSprite& t, const CSprite& s, int32_t x, int32_t w) {
             t.BlendMulCImmediate(x, 0, s, x, 0, w, s.GetHeight());
         },
         OC_AVX2_ROW(MulImmediateRow(d, s, n, true))},
        {"BlendAddImmediate",
         [](CSprite& t, const CSprite& s, int32_t x, int32_t w) { t.BlendAddImmediate(x, 0, s, x, 0, w, s.GetHeight()); },
         OC_AVX2_ROW(AddSaturateRow(d, s, n, 0))},
        {"BlendSubCImmediate",
         [](CSprite& t, const CSprite& s, int32_t x, int32_t w) {
             t.BlendSubCImmediate(x, 0, s, x, 0, w, s.GetHeight());
         },
         OC_AVX2_ROW(SubClampRow(d, s, n, 0xFF000000u))},
    };
    for (const uint32_t opacity : {1u, 128u, 254u}) {
        cases.push_back({"DrawAlphaOpacity " + std::to_string(opacity),
                         [=](CSprite& t, const CSprite& s, int32_t x, int32_t w) {
                             t.DrawAlphaOpacity(x, 0, s, x, 0, w, s.GetHeight(), static_cast<uint8_t>(opacity));
                         },
                         OC_AVX2_ROW(SourceOverOpacityRow(d, s, n, opacity))});
    }
    for (const LongRunCase& c : cases) {
        for (const Scene& scene : Scenes()) {
            const int32_t total = static_cast<int32_t>(scene.target.size());
            const std::vector<uint32_t> expected = Ruled(c.draw, scene);
            struct Run {
                int32_t start, n;
            };
            std::vector<Run> runs;
            for (int32_t start = 0; start < 8; ++start) runs.push_back({start, total - start});
            for (int32_t length : {8 * 16, 8 * 128})
                for (int32_t n = length - 9; n <= length + 9; ++n) runs.push_back({100, n});
            std::vector<uint32_t> d(scene.target.size() + 8);
            uint32_t* base = d.data();
            while (reinterpret_cast<uintptr_t>(base) % 32 != 0) ++base;
            for (const Run& r : runs) {
                std::copy(scene.target.begin(), scene.target.end(), base);
                const int32_t done = c.row(base + r.start, scene.source.data() + r.start, r.n);
                ASSERT_GE(done, r.n - 7);
                for (int32_t i = r.start + done; i < r.start + r.n; ++i) base[i] = expected[static_cast<size_t>(i)];
                for (int32_t i = r.start; i < r.start + r.n; ++i) {
                    if (base[i] == expected[static_cast<size_t>(i)]) continue;
                    FAIL() << c.name << ", " << scene.name << ", run " << r.start << "+" << r.n << ", pixel " << i
                           << std::hex << ": source 0x" << scene.source[static_cast<size_t>(i)] << " destination 0x"
                           << scene.target[static_cast<size_t>(i)] << " gave 0x" << base[i] << ", expected 0x"
                           << expected[static_cast<size_t>(i)];
                }
                EXPECT_TRUE(std::equal(scene.target.begin() + r.start + r.n, scene.target.end(), base + r.start + r.n))
                    << c.name << ": a store past the run";
            }
            // Short runs from every place within a 32-byte block, of every
            // length up to nine steps, each at a place of its own in the
            // scene: the rows' first and last steps, which overlap the aligned
            // steps between them, meet them at every offset. The pixels on
            // either side of the run stay as they were.
            std::copy(scene.target.begin(), scene.target.end(), base);
            constexpr int32_t kBefore = 16, kAfter = 64;
            int32_t place = 0;
            for (int32_t offset = 0; offset < 8; ++offset) {
                for (int32_t n = 0; n <= 72; ++n) {
                    place = (place + 97) % ((total - 256) / 8);
                    const int32_t start = kBefore + 8 * place + offset;
                    const int32_t done = c.row(base + start, scene.source.data() + start, n);
                    ASSERT_GE(done, n - 7) << c.name << ", run " << start << "+" << n;
                    for (int32_t i = start + done; i < start + n; ++i) base[i] = expected[static_cast<size_t>(i)];
                    for (int32_t i = start - kBefore; i < start + n + kAfter; ++i) {
                        const bool inRun = i >= start && i < start + n;
                        const uint32_t want = (inRun ? expected : scene.target)[static_cast<size_t>(i)];
                        if (base[i] == want) continue;
                        FAIL() << c.name << ", " << scene.name << ", run " << start << "+" << n << ", pixel " << i
                               << (inRun ? "" : " outside the run") << std::hex << ": source 0x"
                               << scene.source[static_cast<size_t>(i)] << " destination 0x"
                               << scene.target[static_cast<size_t>(i)] << " gave 0x" << base[i] << ", expected 0x"
                               << want;
                    }
                    std::copy(scene.target.begin() + start, scene.target.begin() + start + n, base + start);
                }
            }
        }
    }
#else
    GTEST_SKIP() << "built without the AVX2 rows";
#endif
}

// A fill of a row: n copies of the value at every alignment of its start, and
// nothing on either side written; the same on three rows at once, nothing
// between them written.
TEST_F(VectorRowsTest, FillRowsWriteExactlyTheirRuns) {
#if defined(OC_BLEND_AVX2)
    if (!blend::avx2::Available()) GTEST_SKIP() << "no AVX2";
    alignas(32) uint32_t row[96];
    for (int32_t start = 0; start < 8; ++start) {
        for (int32_t n = 0; n <= 70; ++n) {
            std::fill(std::begin(row), std::end(row), 0x5A5A5A5Au);
            blend::avx2::FillRow(row + 8 + start, n, 0xFF3366CCu);
            for (int32_t i = 0; i < 96; ++i) {
                const bool inside = i >= 8 + start && i < 8 + start + n;
                ASSERT_EQ(row[i], inside ? 0xFF3366CCu : 0x5A5A5A5Au) << "start " << start << ", n " << n << ", at " << i;
            }
        }
    }
    constexpr int32_t kStride = 83;  // rows at every alignment too
    alignas(32) uint32_t rows[5 * kStride];
    for (int32_t start = 0; start < 8; ++start) {
        for (int32_t n = 0; n <= 70; ++n) {
            std::fill(std::begin(rows), std::end(rows), 0x5A5A5A5Au);
            blend::avx2::FillRows(rows + kStride + start, n, 3, kStride, 0xFF3366CCu);
            for (int32_t i = 0; i < 5 * kStride; ++i) {
                const int32_t y = i / kStride, x = i % kStride;
                const bool inside = y >= 1 && y <= 3 && x >= start && x < start + n;
                ASSERT_EQ(rows[i], inside ? 0xFF3366CCu : 0x5A5A5A5Au)
                    << "start " << start << ", n " << n << ", at " << x << ", " << y;
            }
        }
    }
#else
    GTEST_SKIP() << "built without the AVX2 rows";
#endif
}

TEST_F(VectorRowsTest, MulImmediateRowsFollowTheRule) {
    using blend::arith::MulImmediateRowSse2;
    ExpectRowsFollowTheRule(
        {"BlendMulImmediate",
         [](CSprite& t, const CSprite& s, int32_t x, int32_t w) { t.BlendMulImmediate(x, 0, s, x, 0, w, s.GetHeight()); },
         Rows({"SSE2", 4, [](uint32_t* d, const uint32_t* s, int32_t n) { return MulImmediateRowSse2<Form::Full>(d, s, n); }},
              OC_AVX2_ROW(MulImmediateRow(d, s, n, false)))});
    ExpectRowsFollowTheRule(
        {"BlendMulCImmediate",
         [](CSprite& t, const CSprite& s, int32_t x, int32_t w) { t.BlendMulCImmediate(x, 0, s, x, 0, w, s.GetHeight()); },
         Rows({"SSE2", 4, [](uint32_t* d, const uint32_t* s, int32_t n) { return MulImmediateRowSse2<Form::C>(d, s, n); }},
              OC_AVX2_ROW(MulImmediateRow(d, s, n, true)))});
}

TEST_F(VectorRowsTest, MulMergeRowsFollowTheRule) {
    using blend::arith::MulMergeRowSse2;
    ExpectRowsFollowTheRule(
        {"BlendMulMerge",
         [](CSprite& t, const CSprite& s, int32_t x, int32_t w) { t.BlendMulMerge(x, 0, s, x, 0, w, s.GetHeight()); },
         Rows({"SSE2", 4,
               [](uint32_t* d, const uint32_t* s, int32_t n) { return MulMergeRowSse2<Form::Full, false>(d, s, n, 255); }},
              OC_AVX2_ROW(MulMergeRow(d, s, n, false)))});
    ExpectRowsFollowTheRule(
        {"BlendMulCMerge",
         [](CSprite& t, const CSprite& s, int32_t x, int32_t w) { t.BlendMulCMerge(x, 0, s, x, 0, w, s.GetHeight()); },
         Rows({"SSE2", 4,
               [](uint32_t* d, const uint32_t* s, int32_t n) { return MulMergeRowSse2<Form::C, false>(d, s, n, 255); }},
              OC_AVX2_ROW(MulMergeRow(d, s, n, true)))});
    for (uint32_t opacity : {1u, 128u, 254u}) {
        SCOPED_TRACE(opacity);
        const auto o = static_cast<uint8_t>(opacity);
        ExpectRowsFollowTheRule(
            {"BlendMulMergeOpacity",
             [=](CSprite& t, const CSprite& s, int32_t x, int32_t w) {
                 t.BlendMulMergeOpacity(x, 0, s, x, 0, w, s.GetHeight(), o);
             },
             Rows({"SSE2", 4,
                   [=](uint32_t* d, const uint32_t* s, int32_t n) {
                       return MulMergeRowSse2<Form::Full, true>(d, s, n, opacity);
                   }},
                  OC_AVX2_ROW(MulMergeOpacityRow(d, s, n, false, opacity)))});
        ExpectRowsFollowTheRule(
            {"BlendMulCMergeOpacity",
             [=](CSprite& t, const CSprite& s, int32_t x, int32_t w) {
                 t.BlendMulCMergeOpacity(x, 0, s, x, 0, w, s.GetHeight(), o);
             },
             Rows({"SSE2", 4,
                   [=](uint32_t* d, const uint32_t* s, int32_t n) {
                       return MulMergeRowSse2<Form::C, true>(d, s, n, opacity);
                   }},
                  OC_AVX2_ROW(MulMergeOpacityRow(d, s, n, true, opacity)))});
    }
}

TEST_F(VectorRowsTest, AddAndSubImmediateRowsFollowTheRule) {
    using blend::arith::SelectRowSse2;
    using blend::arith::VectorOp;
    constexpr uint32_t kAll = 0xFFFFFFFFu;
    constexpr uint32_t kAlpha = 0xFF000000u;
    struct Member {
        const char* name;
        void (CSprite::*member)(int32_t, int32_t, const CSprite&, int32_t, int32_t, int32_t, int32_t);
        bool subtract;
        uint32_t keepAlways;
    } members[] = {
        {"BlendAddImmediate", &CSprite::BlendAddImmediate, false, 0},
        {"BlendAddCImmediate", &CSprite::BlendAddCImmediate, false, kAlpha},
        {"BlendSubImmediate", &CSprite::BlendSubImmediate, true, 0},
        {"BlendSubCImmediate", &CSprite::BlendSubCImmediate, true, kAlpha},
    };
    for (const Member& m : members) {
        const uint32_t keep = m.keepAlways;
        RowFn sse2 = m.subtract ? RowFn([=](uint32_t* d, const uint32_t* s, int32_t n) {
            return SelectRowSse2<VectorOp::SubClamp>(d, s, n, kAll, keep);
        })
                                : RowFn([=](uint32_t* d, const uint32_t* s, int32_t n) {
                                      return SelectRowSse2<VectorOp::AddSaturate>(d, s, n, kAll, keep);
                                  });
        RowFn avx2 = m.subtract ? RowFn(OC_AVX2_ROW(SubClampRow(d, s, n, keep)))
                                : RowFn(OC_AVX2_ROW(AddSaturateRow(d, s, n, keep)));
        const auto member = m.member;
        ExpectRowsFollowTheRule(
            {m.name,
             [=](CSprite& t, const CSprite& s, int32_t x, int32_t w) { (t.*member)(x, 0, s, x, 0, w, s.GetHeight()); },
             Rows({"SSE2", 4, sse2}, avx2)});
    }
}

}  // namespace
