// The separable modes' vector rows against their per-pixel rules: the SSE2
// row, the AVX2 row where this processor runs it, and the member's whole row
// (AVX2 chosen at run time, then SSE2, then the rule), each finished by the
// rule where it stops. Every mode with every method (Alpha, Merge; full and
// colour-only forms; with and without an opacity) must give the same bytes:
//   - over every pair of channel bytes (each channel of a pixel sees all
//     65536), with opaque sources, which write the blend colour itself, and
//     with alphas that come in runs, so the rows' opaque, transparent and
//     mixed destination steps all run;
//   - over every pair of source and destination alphas;
//   - on runs of 0 to 40 pixels at every alignment.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "raster/blend/SeparableFormulas.h"
#include "tests/raster/blend/BlendTestSupport.h"
#include "tests/support/Sanitizers.h"

namespace separable_rows_test {

using blend::Form;
namespace sep = blend::separable;

// A row: processes a prefix of n pixels and returns its length.
using RowFn = std::function<int32_t(uint32_t* d, const uint32_t* s, int32_t n)>;

struct Path {
    const char* name;
    int32_t step;  // the returned prefix is a multiple of it
    RowFn row;
};

struct RuleCase {
    std::string name;
    std::function<uint32_t(uint32_t s, uint32_t d)> pixel;
    std::vector<Path> paths;
};

template <class Formula, bool kMerge, Form F, bool kOpacity>
RuleCase MakeCase(const char* mode, uint32_t opacity) {
    using Rule = sep::SeparableRule<Formula, kMerge, F, kOpacity>;
    const Rule rule{opacity};
    char name[96];
    std::snprintf(name, sizeof name, "%s %s%s%s", mode, kMerge ? "Merge" : "Alpha", F == Form::C ? " C" : "",
                  kOpacity ? (" opacity " + std::to_string(opacity)).c_str() : "");
    RuleCase c{name, [rule](uint32_t s, uint32_t d) { return rule(s, d); }, {}};
    c.paths.push_back({"SSE2", 4, [rule](uint32_t* d, const uint32_t* s, int32_t n) { return rule.RowSse2(d, s, n); }});
#if defined(OC_BLEND_AVX2)
    if (blend::avx2::Available()) {
        c.paths.push_back({"AVX2", 8, [opacity](uint32_t* d, const uint32_t* s, int32_t n) {
                               return blend::avx2::SeparableRow(Formula::kMode, Rule::kAvx2Method, d, s, n, opacity,
                                                                SoftLightCurve.data());
                           }});
    }
#endif
    c.paths.push_back({"Row", 1, [rule](uint32_t* d, const uint32_t* s, int32_t n) {
                           rule.Row(d, s, n);
                           return n;
                       }});
    return c;
}

template <class Formula>
void AddMode(std::vector<RuleCase>& cases, const char* mode, const std::vector<uint32_t>& opacities) {
    cases.push_back(MakeCase<Formula, false, Form::Full, false>(mode, 255));
    cases.push_back(MakeCase<Formula, false, Form::C, false>(mode, 255));
    cases.push_back(MakeCase<Formula, true, Form::Full, false>(mode, 255));
    cases.push_back(MakeCase<Formula, true, Form::C, false>(mode, 255));
    for (const uint32_t opacity : opacities) {
        cases.push_back(MakeCase<Formula, false, Form::Full, true>(mode, opacity));
        cases.push_back(MakeCase<Formula, false, Form::C, true>(mode, opacity));
        cases.push_back(MakeCase<Formula, true, Form::Full, true>(mode, opacity));
        cases.push_back(MakeCase<Formula, true, Form::C, true>(mode, opacity));
    }
}

std::vector<RuleCase> AllCases(const std::vector<uint32_t>& opacities) {
    std::vector<RuleCase> cases;
    AddMode<sep::DarkenFormula>(cases, "Darken", opacities);
    AddMode<sep::LightenFormula>(cases, "Lighten", opacities);
    AddMode<sep::DifferenceFormula>(cases, "Difference", opacities);
    AddMode<sep::ExclusionFormula>(cases, "Exclusion", opacities);
    AddMode<sep::ColorBurnFormula>(cases, "ColorBurn", opacities);
    AddMode<sep::ColorDodgeFormula>(cases, "ColorDodge", opacities);
    AddMode<sep::ScreenFormula>(cases, "Screen", opacities);
    AddMode<sep::OverlayFormula>(cases, "Overlay", opacities);
    AddMode<sep::HardLightFormula>(cases, "HardLight", opacities);
    AddMode<sep::SoftLightFormula>(cases, "SoftLight", opacities);
    AddMode<sep::LinearBurnFormula>(cases, "LinearBurn", opacities);
    AddMode<sep::LinearLightFormula>(cases, "LinearLight", opacities);
    AddMode<sep::VividLightFormula>(cases, "VividLight", opacities);
    return cases;
}

// Runs every path of the case over d[0..n) under s[0..n) (both at any
// address), finishing each with the rule, and expects the rule's bytes.
void ExpectRowsMatch(const RuleCase& c, const uint32_t* s, const uint32_t* d, int32_t n, const std::string& where) {
    std::vector<uint32_t> expected(d, d + n);
    for (int32_t k = 0; k < n; ++k) expected[k] = c.pixel(s[k], d[k]);
    std::vector<uint32_t> buffer(static_cast<size_t>(n) + 8);
    const size_t offset = reinterpret_cast<uintptr_t>(d) / 4 % 8;  // keep the destination's alignment
    for (const Path& path : c.paths) {
        uint32_t* out = buffer.data() + offset;
        std::copy(d, d + n, out);
        const int32_t done = path.row(out, s, n);
        ASSERT_TRUE(done >= 0 && done <= n && done % path.step == 0)
            << c.name << ", " << path.name << ", " << where << ": returned " << done << " of " << n;
        for (int32_t k = done; k < n; ++k) out[k] = c.pixel(s[k], out[k]);
        for (int32_t k = 0; k < n; ++k) {
            if (out[k] == expected[k]) continue;
            ADD_FAILURE() << c.name << ", " << path.name << ", " << where << ", pixel " << k << ": source " << std::hex
                          << s[k] << " over " << d[k] << " gives " << out[k] << ", the rule " << expected[k];
            break;
        }
    }
}

class SeparableRowsTest : public blend_test::KernelTest {};

// The channel bytes of pixel k: every (destination, source) pair in each
// channel, red and green on a shifted copy of blue's pairs.
uint32_t PairColour(uint32_t v) { return (((v + 170) & 0xFF) << 16) | (((v + 85) & 0xFF) << 8) | v; }

// Every pair of bytes (high << 8 | low) in order; under the sanitizers the
// swept ones.
std::vector<uint32_t> BytePairs() {
    std::vector<uint32_t> pairs;
    for (uint32_t k = 0; k < 65536; ++k)
        if (testsupport::SweptBytePair(k)) pairs.push_back(k);
    return pairs;
}

TEST_F(SeparableRowsTest, EveryBytePairThroughEveryMethod) {
    const std::vector<uint32_t> pairs = BytePairs();
    const auto n = static_cast<int32_t>(pairs.size());
    std::vector<uint32_t> s(pairs.size()), d(pairs.size()), sRuns(pairs.size()), dRuns(pairs.size());
    std::mt19937 rng(4711);
    // Alphas in runs of 8 to 24 pixels: all opaque, all transparent or random,
    // independently for source and destination.
    auto runAlphas = [&rng](std::vector<uint32_t>& alphas) {
        for (size_t k = 0; k < alphas.size();) {
            const uint32_t kind = rng() % 3;
            const size_t end = std::min(alphas.size(), k + 8 + rng() % 17);
            for (; k < end; ++k) alphas[k] = kind == 0 ? 255 : kind == 1 ? 0 : rng() & 0xFF;
        }
    };
    std::vector<uint32_t> sA(pairs.size()), dA(pairs.size());
    runAlphas(sA);
    runAlphas(dA);
    for (size_t k = 0; k < pairs.size(); ++k) {
        s[k] = 0xFF000000u | PairColour(pairs[k] >> 8);
        d[k] = (dA[k] << 24) | PairColour(pairs[k] & 0xFF);
        sRuns[k] = (sA[k] << 24) | PairColour(pairs[k] >> 8);
        dRuns[k] = d[k];
    }
    for (const RuleCase& c : AllCases({200})) {
        ExpectRowsMatch(c, s.data(), d.data(), n, "opaque sources");
        ExpectRowsMatch(c, sRuns.data(), dRuns.data(), n, "alphas in runs");
    }
}

// The vector formulas themselves: an opaque source under the Alpha method
// writes the blend colour, which must be the channel formula's in all three
// channels for every byte pair.
TEST_F(SeparableRowsTest, OpaqueSourcesWriteTheChannelFormula) {
    struct Mode {
        const char* name;
        uint32_t (*channel)(uint32_t, uint32_t);
    };
    const Mode modes[] = {
        {"Darken", sep::Darken},         {"Lighten", sep::Lighten},       {"Difference", sep::Difference},
        {"Exclusion", sep::Exclusion},   {"ColorBurn", sep::ColorBurn},   {"ColorDodge", sep::ColorDodge},
        {"Screen", sep::Screen},         {"Overlay", sep::Overlay},       {"HardLight", sep::HardLight},
        {"SoftLight", sep::SoftLight},   {"LinearBurn", sep::LinearBurn}, {"LinearLight", sep::LinearLight},
        {"VividLight", sep::VividLight},
    };
    const std::vector<RuleCase> cases = AllCases({});
    ASSERT_EQ(cases.size(), std::size(modes) * 4);
    std::vector<uint32_t> s(65536), d(65536);
    for (uint32_t k = 0; k < 65536; ++k) {
        s[k] = 0xFF000000u | PairColour(k >> 8);
        d[k] = ((k * 2654435761u) & 0xFF000000u) | PairColour(k & 0xFF);
    }
    for (size_t m = 0; m < std::size(modes); ++m) {
        const RuleCase& alphaFull = cases[4 * m];
        ASSERT_EQ(alphaFull.name, std::string(modes[m].name) + " Alpha");
        for (const Path& path : alphaFull.paths) {
            std::vector<uint32_t> out = d;
            const int32_t done = path.row(out.data(), s.data(), 65536);
            ASSERT_EQ(done, 65536) << path.name;
            int mismatches = 0;
            for (uint32_t k = 0; k < 65536 && mismatches < 3; ++k) {
                const uint32_t ds = k & 0xFF, ss = k >> 8;
                const uint32_t want = 0xFF000000u | (modes[m].channel((ds + 170) & 0xFF, (ss + 170) & 0xFF) << 16) |
                                      (modes[m].channel((ds + 85) & 0xFF, (ss + 85) & 0xFF) << 8) |
                                      modes[m].channel(ds, ss);
                if (out[k] != want) {
                    ++mismatches;
                    ADD_FAILURE() << modes[m].name << ", " << path.name << ": d " << ds << ", s " << ss << " gives "
                                  << std::hex << out[k] << ", the formula " << want;
                }
            }
        }
    }
}

TEST_F(SeparableRowsTest, EveryAlphaPairThroughEveryMethod) {
    const std::vector<uint32_t> pairs = BytePairs();
    std::vector<uint32_t> s(pairs.size()), d(pairs.size());
    std::mt19937 rng(90210);
    for (size_t k = 0; k < pairs.size(); ++k) {
        s[k] = ((pairs[k] >> 8) << 24) | (rng() & 0xFFFFFFu);
        d[k] = ((pairs[k] & 0xFF) << 24) | (rng() & 0xFFFFFFu);
    }
    for (const RuleCase& c : AllCases({1, 128, 254, 255}))
        ExpectRowsMatch(c, s.data(), d.data(), static_cast<int32_t>(pairs.size()), "alphas");
}

TEST_F(SeparableRowsTest, RunsOfZeroToFortyPixelsAtEveryAlignment) {
    std::mt19937 rng(31337);
    using Canvas = uint32_t (*)(std::mt19937&);
    const struct {
        const char* name;
        Canvas pixel;
    } canvases[] = {
        {"random", [](std::mt19937& r) { return blend_test::RandomPixel(r); }},
        {"opaque", [](std::mt19937& r) { return 0xFF000000u | static_cast<uint32_t>(r() & 0xFFFFFFu); }},
        {"transparent", [](std::mt19937& r) { return static_cast<uint32_t>(r() & 0xFFFFFFu); }},
    };
    std::vector<uint32_t> s(48), d(48);
    for (const RuleCase& c : AllCases({77})) {
        for (const auto& canvas : canvases)
            for (int32_t n = 0; n <= 40; ++n)
                for (int32_t offset = 0; offset < 8; ++offset) {
                    for (auto& p : s) p = blend_test::RandomPixel(rng);
                    for (auto& p : d) p = canvas.pixel(rng);
                    ExpectRowsMatch(c, s.data() + (offset * 5) % 8, d.data() + offset, n,
                                    std::string(canvas.name) + " canvas, " + std::to_string(n) + " pixels at " +
                                        std::to_string(offset));
                }
    }
}

}  // namespace separable_rows_test
