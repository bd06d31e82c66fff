#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "prediction/PredictDataBase.h"
#include "prediction/Scoring.h"
#include "tests/support/PredictionAdversary.h"
#include "tests/support/VectorSteps.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kW = kPi / 6;

using vector_steps::Fill;
using vector_steps::Step;

struct Scorer {
    CPredict_Eval eval;
    CArrayAuto<CPredict_StackData> stack;
    CArrayAuto<CPredict_PointData> points;

    CPredict_Score Fast(const FactorVectorList& input, const FactorVectorList& model) {
        CPredict_Score score;
        EXPECT_TRUE(eval.Score(input, model, score, stack, points));
        return score;
    }
    CPredict_Score Literal(const FactorVectorList& input, const FactorVectorList& model) {
        CPredict_Score score;
        EXPECT_TRUE(eval.ScoreLiteralSearch(input, model, score, stack, points));
        return score;
    }
};

const double R = 0.0, U = kPi / 2, L = kPi, D = -kPi / 2;  // right, up, left, down

// Worked examples, each checked against both searches.
struct Case {
    const char* name;
    std::vector<Step> input;
    bool closed, separator;
    std::vector<Step> model;
    double score1, score2, scale1;
    int32_t inputStart1, modelStart1;
};

TEST(Scoring, WorkedExamples) {
    const double noMatch = -65536.0;
    const Case cases[] = {
        {"identical lists", {{R, 10}, {U, 5}, {L, 7}}, false, false, {{R, 10}, {U, 5}, {L, 7}}, 1.0, 1.0, 1.0, 0, 0},
        {"two sides of a square twice as large", {{R, 20}, {U, 20}}, false, false,
         {{R, 10}, {U, 10}, {L, 10}, {D, 10}}, 1.0, 1.0, 2.0, 0, 0},
        {"tie: the one-vector chain found first keeps its scale", {{R, 20}}, false, false, {{R, 10}, {R, 10}}, 1.0, 1.0,
         2.0, 0, 0},
        {"first input vector of 0.1 never matches", {{R, 0.1}, {U, 5}}, false, false, {{R, 10}, {U, 5}}, noMatch / 2,
         noMatch / 2, 0.0, -1, 0},
        {"ratio exactly 0.5 is accepted and adds 0", {{R, 10}, {U, 5}}, false, false, {{R, 10}, {U, 10}}, 0.5, 0.5, 1.0,
         0, 0},
        {"ratio exactly 2 is accepted and adds 0", {{R, 10}, {U, 20}}, false, false, {{R, 10}, {U, 10}}, 0.5, 0.5, 1.0,
         0, 0},
        {"ratio just above 2 is rejected", {{R, 10}, {U, 20.001}}, false, false, {{R, 10}, {U, 10}}, noMatch / 2,
         noMatch / 2, 0.0, -1, 0},
        {"a direction exactly 30 degrees off is rejected", {{kW, 10}}, false, false, {{R, 10}}, noMatch, noMatch, 0.0,
         -1, 0},
        {"only the start matching from the second model vector", {{U, 10}}, false, false, {{R, 10}, {U, 10}}, 1.0, 1.0,
         1.0, 0, 1},
        {"a separator allows only model start 0", {{U, 10}}, false, true, {{R, 10}, {U, 10}}, noMatch, noMatch, 0.0, -1,
         0},
        {"an open input is not rotated", {{U, 10}, {L, 10}, {D, 10}, {R, 10}}, false, false,
         {{R, 10}, {U, 10}, {L, 10}, {D, 10}}, noMatch / 4, noMatch / 4, 0.0, -1, 0},
        {"a closed input is matched from every start", {{U, 10}, {L, 10}, {D, 10}, {R, 10}}, true, false,
         {{R, 10}, {U, 10}, {L, 10}, {D, 10}}, 1.0, 1.0, 1.0, 3, 0},
        // With a separator only model start 0 counts, so the input vector must
        // match a chain from the first model vector. Bent by 50 degrees at the
        // inner vertex, the chain of two equal sides points 25 degrees up: its
        // inner vertex is 25 degrees off (factor 5/30) and, against an input
        // at 24 degrees, Score2 29/30 while Score1 only (5/30)(29/30); the
        // first vector alone, straight and 24 degrees off, gives Score1 6/30.
        // With the second side four times as long the chain points 40.6
        // degrees up, its inner vertex too far off: rejected, though the input
        // points exactly that way.
        {"an inner vertex 25 degrees off counts in Score1 only", {{24 * kPi / 180, 10}}, false, true,
         {{R, 10}, {50 * kPi / 180, 10}}, 6.0 / 30.0, 29.0 / 30.0, 1.0, 0, 0},
        // Inner vertices 29 degrees above and below the chain's direction: a
        // zigzag that is still straight enough; only this chain is parallel to
        // the input (Score2 1), while the first vector alone, 29 degrees off,
        // gives the better Score1 1/30.
        {"inner vertices 29 degrees either side of the chain", {{R, 10}}, false, true,
         {{29 * kPi / 180, 1},
          {D, 2 * std::sin(29 * kPi / 180)},
          {std::atan2(std::sin(29 * kPi / 180), 10 - std::cos(29 * kPi / 180)),
           std::hypot(std::sin(29 * kPi / 180), 10 - std::cos(29 * kPi / 180))}},
         1.0 / 30.0, 1.0, 10.0, 0, 0},
        {"an inner vertex 30 degrees or more off rejects the chain",
         {{std::atan2(40 * std::sin(50 * kPi / 180), 10 + 40 * std::cos(50 * kPi / 180)), 10}}, false, true,
         {{R, 10}, {50 * kPi / 180, 40}}, noMatch, noMatch, 0.0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FactorVectorList input, model;
        Fill(input, c.input, c.closed, c.separator);
        Fill(model, c.model);
        Scorer scorer;
        for (int pass = 0; pass < 2; ++pass) {
            const CPredict_Score s = pass == 0 ? scorer.Fast(input, model) : scorer.Literal(input, model);
            EXPECT_NEAR(s.Score1, c.score1, 1e-12) << "pass " << pass;
            EXPECT_EQ(s.InputStart1, c.inputStart1) << "pass " << pass;
            if (c.inputStart1 >= 0) {
                EXPECT_NEAR(s.Score2, c.score2, 1e-12) << "pass " << pass;
                EXPECT_NEAR(s.Scale1, c.scale1, 1e-12) << "pass " << pass;
                EXPECT_EQ(s.ModelStart1, c.modelStart1) << "pass " << pass;
            } else {
                EXPECT_EQ(s.Score2, c.score2) << "pass " << pass;
                EXPECT_EQ(s.InputStart2, -1) << "pass " << pass;
            }
        }
    }
}

TEST(Scoring, StraightnessCountsInScore1Only) {
    // One input vector at 0.1 rad, a model of two equal vectors at 0 and 0.2:
    // the two-vector chain is exactly parallel (Score2 1) but bent by 0.1 at
    // its inner vertex, the one-vector chain is straight but 0.1 off; Score1
    // is (W - 0.1) / W either way.
    FactorVectorList input, model;
    Fill(input, {{0.1, 20}});
    Fill(model, {{0.0, 10}, {0.2, 10}});
    Scorer scorer;
    const CPredict_Score s = scorer.Fast(input, model);
    EXPECT_NEAR(s.Score2, 1.0, 1e-12);
    EXPECT_NEAR(s.Scale2, 20.0 / (20 * std::cos(0.1)), 1e-12);
    EXPECT_NEAR(s.Score1, (kW - 0.1) / kW, 1e-12);
}

TEST(Scoring, EmptyListsFailAndLeaveTheScore) {
    FactorVectorList empty, one;
    Fill(one, {{R, 10}});
    Scorer scorer;
    CPredict_Score s;
    s.Score1 = 7.0;
    s.InputStart1 = 3;
    EXPECT_FALSE(scorer.eval.Score(empty, one, s, scorer.stack, scorer.points));
    EXPECT_FALSE(scorer.eval.Score(one, empty, s, scorer.stack, scorer.points));
    EXPECT_FALSE(scorer.eval.ScoreLiteralSearch(empty, one, s, scorer.stack, scorer.points));
    EXPECT_FALSE(scorer.eval.ScoreLiteralSearch(one, empty, s, scorer.stack, scorer.points));
    EXPECT_EQ(s.Score1, 7.0);
    EXPECT_EQ(s.InputStart1, 3);
}

// --- the exact search against the literal one ---

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

void ExpectSame(const CPredict_Score& a, const CPredict_Score& b, const std::string& what) {
    EXPECT_EQ(Bits(a.Score1), Bits(b.Score1)) << what << " Score1 " << a.Score1 << " vs " << b.Score1;
    EXPECT_EQ(Bits(a.Score2), Bits(b.Score2)) << what << " Score2 " << a.Score2 << " vs " << b.Score2;
    EXPECT_EQ(Bits(a.Scale1), Bits(b.Scale1)) << what << " Scale1";
    EXPECT_EQ(Bits(a.Scale2), Bits(b.Scale2)) << what << " Scale2";
    EXPECT_EQ(a.InputStart1, b.InputStart1) << what;
    EXPECT_EQ(a.ModelStart1, b.ModelStart1) << what;
    EXPECT_EQ(a.InputStart2, b.InputStart2) << what;
    EXPECT_EQ(a.ModelStart2, b.ModelStart2) << what;
}

enum class Shape { Random, Grid, Freehand, NearTies, Polygon };

std::vector<Step> MakeModel(std::mt19937& rng, Shape shape, int m) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Step> steps;
    double heading = (unit(rng) * 2 - 1) * kPi;
    if (shape == Shape::Polygon) {
        // A regular polygon, each side cut into 1 to 3 equal vectors: the
        // symmetric cuts of a closed input give many sums that differ only
        // in the last digits.
        const double size = 5 + unit(rng) * 50;
        if (unit(rng) < 0.5) {  // a rectangle with m vectors along its sides
            const double w = 10 + unit(rng) * 60, h = 10 + unit(rng) * 60;
            for (int k = 0; k < m; ++k) {
                double angle = heading + kPi / 2 * (k * 4 / m);
                if (angle > kPi) angle -= 2 * kPi;
                steps.push_back({angle, ((k * 4 / m) % 2 ? h : w) / (m / 4.0)});
            }
            return steps;
        }
        const int cuts = 1 + int(unit(rng) * 3);
        const int sides = std::max(3, m / cuts);
        for (int k = 0; k < sides && int(steps.size()) < m; ++k) {
            double angle = heading + 2 * kPi * k / sides;
            if (angle > kPi) angle -= 2 * kPi;
            for (int c = 0; c < cuts && int(steps.size()) < m; ++c) steps.push_back({angle, size / cuts});
        }
        return steps;
    }
    for (int k = 0; k < m; ++k) {
        switch (shape) {
        case Shape::Random:
            steps.push_back({(unit(rng) * 2 - 1) * kPi, 0.05 + unit(rng) * 20});
            break;
        case Shape::Grid: {
            // Angles on a 15-degree grid (exact window edges, parallel chains,
            // ties) and lengths including the degenerate ones.
            static const double lengths[] = {0.0, 0.05, 0.1, 1.0, 2.0, 2.0, 4.0, 10.0};
            steps.push_back({double(int(unit(rng) * 24) - 11) * kPi / 12, lengths[int(unit(rng) * 8)]});
            break;
        }
        case Shape::Polygon:  // made above
            break;
        case Shape::NearTies:
            // Nearly collinear vectors of nearly equal lengths: many cuts
            // whose sums differ only in the last few digits, where a
            // comparison made on rounded-off sums would pick the wrong one.
            steps.push_back({heading + (unit(rng) - 0.5) * 1e-7, 1.0 + (unit(rng) - 0.5) * 1e-6});
            break;
        case Shape::Freehand:
            // A slowly turning hand-drawn stroke: long straight chains.
            heading += (unit(rng) - 0.5) * 0.5;
            if (heading > kPi) heading -= 2 * kPi;
            if (heading < -kPi) heading += 2 * kPi;
            steps.push_back({heading, 1.0 + unit(rng) * 3});
            break;
        }
    }
    return steps;
}

// An input made from the model: consecutive runs summed into one vector each,
// scaled and disturbed a little, so that complete matches are common.
std::vector<Step> InputFromModel(std::mt19937& rng, const std::vector<Step>& model, int n, double noise = 1.0) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Step> steps;
    const double scale = 0.5 + unit(rng) * 2;
    size_t k = size_t(unit(rng) * double(model.size()) * 0.3);
    for (int j = 0; j < n; ++j) {
        double x = 0, y = 0;
        const int run = 1 + int(unit(rng) * 3);
        for (int r = 0; r < run && k < model.size(); ++r, ++k) {
            x += model[k].length * std::cos(model[k].angle);
            y += model[k].length * std::sin(model[k].angle);
        }
        const double angle = std::atan2(y, x) + (unit(rng) - 0.5) * 0.3 * noise;
        const double stretch = noise == 1.0 ? 0.8 + unit(rng) * 0.4 : 1.0 + (unit(rng) - 0.5) * 0.4 * noise;
        steps.push_back({angle, std::sqrt(x * x + y * y) * scale * stretch});
    }
    return steps;
}

struct Family {
    const char* name;
    Shape shape;
    int maxModel, maxInput, cases;
    bool fromPens;  // models placed as the input builder places them
};

TEST(Scoring, ExactSearchEqualsLiteralSearch) {
    // Sizes stay where the literal search finishes quickly: its cost grows
    // exponentially with runs of straight, parallel model vectors.
    const Family families[] = {
        {"random directions", Shape::Random, 60, 16, 1500, false},
        {"15-degree grid, degenerate lengths", Shape::Grid, 16, 6, 1500, false},
        {"freehand strokes", Shape::Freehand, 28, 5, 600, false},
        // Longer inputs, mostly made from the model: good records early, so
        // the bound on the remaining levels drops many groups and states.
        {"freehand strokes, longer inputs", Shape::Freehand, 24, 10, 400, false},
        {"15-degree grid, longer inputs", Shape::Grid, 18, 10, 400, false},
        // Vectors that do not start exactly where the previous one ends: the
        // directions to the vertices must be computed, not carried over.
        {"freehand strokes from pen positions", Shape::Freehand, 28, 6, 400, true},
        {"15-degree grid from pen positions", Shape::Grid, 16, 6, 400, true},
        {"near ties", Shape::NearTies, 16, 6, 400, false},
        {"regular polygons", Shape::Polygon, 20, 8, 600, false},
    };
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Scorer fast, literal;
    int matched = 0, total = 0;
    for (const Family& f : families) {
        for (int c = 0; c < f.cases; ++c) {
            const int m = 1 + int(unit(rng) * f.maxModel);
            const int n = 1 + int(unit(rng) * f.maxInput);
            const std::vector<Step> modelSteps = MakeModel(rng, f.shape, m);
            const bool derived = unit(rng) < 0.6;
            const std::vector<Step> inputSteps =
                derived ? InputFromModel(rng, modelSteps, n, f.shape == Shape::NearTies ? 1e-6 : 1.0)
                        : MakeModel(rng, f.shape, n);
            FactorVectorList input, model;
            const bool closed = unit(rng) < 0.5 || f.shape == Shape::Polygon;
            Fill(input, inputSteps, closed, unit(rng) < 0.15);
            Fill(model, modelSteps, false, false, f.fromPens);
            // Both records start from the same garbage: fields that are not
            // written must stay alike too.
            CPredict_Score a, b;
            a.Scale1 = b.Scale1 = a.Scale2 = b.Scale2 = 123.0;
            a.ModelStart1 = b.ModelStart1 = a.ModelStart2 = b.ModelStart2 = 77;
            ASSERT_TRUE(fast.eval.Score(input, model, a, fast.stack, fast.points));
            ASSERT_TRUE(literal.eval.ScoreLiteralSearch(input, model, b, literal.stack, literal.points));
            ExpectSame(a, b, std::string(f.name) + " case " + std::to_string(c) + " n " + std::to_string(n) + " m " +
                                 std::to_string(m));
            if (HasFailure()) return;
            ++total;
            if (b.InputStart1 >= 0) ++matched;
        }
    }
    // The differential means something only when many cases do match.
    EXPECT_GT(matched, total / 4) << matched << " of " << total;
}

TEST(Scoring, ExactSearchEqualsLiteralSearchOnRegularPolygons) {
    // Regular polygons against closed regular polygons: every rotation and
    // model start fits about as well as the next, so the same end is reached
    // by many cuts whose sums differ in the last bits only; the exact search
    // must keep the largest, not one that looks as large.
    std::mt19937 rng(1029);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Scorer fast, literal;
    for (int m = 12; m <= 20; ++m) {
        for (int n : {3, 5, 8, 16}) {
            for (int c = 0; c < 5; ++c) {
                std::vector<Step> modelSteps, inputSteps;
                // Case 0: a 20-gon and octagon pair found where this went wrong.
                double heading = (unit(rng) * 2 - 1) * kPi, size = 5 + unit(rng) * 50;
                if (c == 0) {
                    heading = 1.1782911941898588;
                    size = 38.756065499686898;
                }
                for (int k = 0; k < m; ++k) {
                    double angle = heading + 2 * kPi * k / m;
                    if (angle > kPi) angle -= 2 * kPi;
                    modelSteps.push_back({angle, size});
                }
                for (int k = 0; k < n; ++k) {
                    double angle = 2 * kPi * k / n;
                    if (angle > kPi) angle -= 2 * kPi;
                    inputSteps.push_back({angle, 12.0});
                }
                FactorVectorList input, model;
                Fill(input, inputSteps, true);
                Fill(model, modelSteps, true);
                CPredict_Score a, b;
                ASSERT_TRUE(fast.eval.Score(input, model, a, fast.stack, fast.points));
                ASSERT_TRUE(literal.eval.ScoreLiteralSearch(input, model, b, literal.stack, literal.points));
                ExpectSame(a, b, "m " + std::to_string(m) + " n " + std::to_string(n) + " case " + std::to_string(c));
                if (HasFailure()) return;
            }
        }
    }
}

// --- the rest of the input must fit into the rest of the model ---

// A model of vectors that start where given, not where the previous one ends.
void Place(FactorVectorList& list, const std::vector<std::vector<double>>& vectors) {
    list.RemoveAll();
    for (const std::vector<double>& v : vectors) {  // angle, length, start x, start y
        FactorVector* f = list.AddNew();
        *f = FactorVector{};
        f->Angle = v[0];
        f->Length = v[1];
        f->Kind = 1;
        f->StartX = v[2];
        f->StartY = v[3];
    }
}

TEST(Scoring, AnInputWhoseRestJustFitsTheModelIsMatched) {
    // Each later chain needs at least a length of L / (2s). Where the rest of
    // the input needs exactly what the rest of the model offers (every later
    // ratio exactly 2), the match stands; a little more and nothing matches.
    const double noMatch = -65536.0;
    const std::vector<Step> fourUnits(4, Step{R, 1});
    FactorVectorList fourUnitModel, gapped;
    Fill(fourUnitModel, fourUnits);
    Place(gapped, {{R, 1, 0, 0}, {R, 1, 3, 0}, {R, 1, 6, 0}, {R, 1, 9, 0}});
    struct FitCase {
        const char* name;
        std::vector<Step> input;
        bool closed;
        const FactorVectorList* model;
        double score1;
        int32_t inputStart1;
    };
    const FitCase cases[] = {
        {"collinear, every later ratio exactly 2", {{R, 2}, {R, 4}, {R, 4}, {R, 4}}, false, &fourUnitModel, 0.25, 0},
        {"collinear, the last vector a little too long", {{R, 2}, {R, 4}, {R, 4}, {R, 4.000001}}, false,
         &fourUnitModel, noMatch / 4, -1},
        {"closed: the rest judged from each rotation's own first vector", {{R, 4}, {R, 4}, {R, 4}, {R, 2}}, true,
         &fourUnitModel, 0.75, 0},
        // Unit vectors 3 apart: the chain over the last three is 7 long, more
        // than their lengths together; the gaps count.
        {"the gaps between vectors count", {{R, 1}, {R, 14}}, false, &gapped, 0.5, 0},
    };
    Scorer fast, literal;
    for (const FitCase& c : cases) {
        FactorVectorList input;
        Fill(input, c.input, c.closed);
        const CPredict_Score a = fast.Fast(input, *c.model);
        const CPredict_Score b = literal.Literal(input, *c.model);
        ExpectSame(a, b, c.name);
        EXPECT_EQ(a.InputStart1, c.inputStart1) << c.name;
        EXPECT_NEAR(a.Score1, c.score1, 1e-12) << c.name;
    }
}

// The same model without the lengths that let the rest of an input be
// judged too long for it: every group and chain end is searched.
CPredict_ModelSetup WithoutReach(const FactorVectorList& model) {
    CPredict_ModelSetup setup;
    setup.Prepare(model);
    std::fill(setup.Reach.begin(), setup.Reach.end(), std::numeric_limits<double>::infinity());
    return setup;
}

TEST(Scoring, JudgingTheRestByTheModelsLengthChangesNoResult) {
    // Long models, where the literal search cannot follow: the adversarial
    // strokes and their slowest inputs, open and closed, strokes heading the
    // same way, inputs made from the model (many matches), near-degenerate
    // lengths and directions, and models at extreme scales. Each is scored
    // with the model's lengths and without them; the results must be equal
    // bit for bit.
    using prediction_adversary::AdversarialModels;
    using prediction_adversary::Stroke;
    using prediction_adversary::WorstOpenInputs;
    std::mt19937 rng(8675309);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::vector<Step>> models = AdversarialModels();
    for (int k = 0; k < 6; ++k) models.push_back(MakeModel(rng, k % 2 ? Shape::NearTies : Shape::Freehand, 40 + k * 4));
    Scorer with, without;
    int matched = 0, total = 0;
    for (size_t mi = 0; mi < models.size(); ++mi) {
        for (const bool fromPens : {false, true}) {
            if (fromPens && mi % 3 != 0) continue;
            // Extreme scales for some of the models: the lengths may
            // overflow or fall into subnormal numbers.
            const double scale = mi % 7 == 3 ? 1e-155 : mi % 7 == 5 ? 1e152 : 1.0;
            std::vector<Step> modelSteps = models[mi];
            for (Step& step : modelSteps) step.length *= scale;
            FactorVectorList model;
            Fill(model, modelSteps, false, false, fromPens);
            CPredict_ModelSetup setup;
            setup.Prepare(model);
            const CPredict_ModelSetup plain = WithoutReach(model);

            std::vector<std::pair<std::vector<Step>, bool>> inputs;  // steps, closed
            for (const std::vector<Step>& worst : WorstOpenInputs()) {
                inputs.push_back({worst, false});
                if (mi % 4 == 0) inputs.push_back({worst, true});
            }
            for (int c = 0; c < 6; ++c) {
                const int n = 2 + int(unit(rng) * 15);
                const double low = 0.2 * std::pow(100.0, unit(rng));
                inputs.push_back({Stroke(rng, n, (unit(rng) - 0.5) * 0.6, unit(rng) * 0.3, 0.0, low, low * 3), false});
                inputs.push_back({InputFromModel(rng, models[mi], n, 0.3), unit(rng) < 0.3});
                std::vector<Step> degenerate;
                static const double lengths[] = {0.0, 0.1, 0.1 + 1e-12, 0.2, 1.0, 1.0, 4.0, 40.0};
                for (int k = 0; k < n; ++k)
                    degenerate.push_back({unit(rng) < 0.3 ? (unit(rng) < 0.5 ? -1 : 1) * kW * (1 - 1e-12) : 0.1,
                                          lengths[int(unit(rng) * 8)]});
                inputs.push_back({degenerate, false});
            }
            for (auto& [steps, closed] : inputs) {
                for (Step& step : steps) step.length *= scale;
                FactorVectorList input;
                Fill(input, steps, closed);
                CPredict_Score a, b;
                ASSERT_TRUE(with.eval.Score(input, setup, a, with.stack, with.points));
                ASSERT_TRUE(without.eval.Score(input, plain, b, without.stack, without.points));
                ExpectSame(a, b, "model " + std::to_string(mi) + (fromPens ? " from pens" : "") + " input " +
                                     std::to_string(total) + (closed ? " closed" : " open"));
                if (HasFailure()) return;
                ++total;
                if (a.InputStart1 >= 0) ++matched;
            }
        }
    }
    // Meaningful only when many match and the lengths did drop work.
    EXPECT_GT(matched, total / 3) << matched << " of " << total;
    EXPECT_LT(with.eval.ChainEvaluations, without.eval.ChainEvaluations);
}

TEST(Scoring, ModelListSetUpFollowsEveryChangeOfItsModel) {
    // The list prepares each model when it enters; a model edited in place
    // afterwards (a vector moved, one added, one removed) must be scored as it
    // is now, never from the set-up of what it was.
    CPredict_DataBase database;
    FactorVectorList square, input;
    Fill(square, {{0.0, 10.0}, {kPi / 2, 10.0}, {kPi, 10.0}, {-kPi / 2, 10.0}});
    Fill(input, {{0.0, 20.0}, {kPi / 2, 20.0}});
    database.AddModel(square);
    Scorer literal, fast;
    auto check = [&](const char* what) {
        CPredict_Score a, b;
        ASSERT_TRUE(fast.eval.Score(input, database.Setup(0), a, fast.stack, fast.points)) << what;
        ASSERT_TRUE(literal.eval.ScoreLiteralSearch(input, *database.Models.GetAt(0), b, literal.stack, literal.points));
        ExpectSame(a, b, what);
    };
    check("as added");
    FactorVectorList& model = *database.Models.GetAt(0);
    model.GetAt(0)->Angle = kPi / 2;  // in place: the first side turns upward
    check("first vector turned");
    model.GetAt(1)->StartX = 0.0;
    check("second start moved");
    model.AddNew()->Length = 5.0;
    check("vector added");
    model.RemoveAt(0);
    model.RemoveAt(0);
    check("vectors removed");
    FactorVectorList other;
    Fill(other, {{0.0, 7.0}, {kPi / 2, 7.0}, {0.1, 3.0}});
    ASSERT_TRUE(database.ReplaceModel(0, other));
    check("replaced");
    EXPECT_FALSE(database.ReplaceModel(1, other));
}

}  // namespace

// A long run of collinear vectors makes every pair of its vertices a straight
// chain. Within the limits such a model scores as any other; beyond what a
// model may cost to prepare, or to hold against one input, it never matches
// (both scores -65536 / n) instead of taking minutes and gigabytes.
TEST(Scoring, ModelsBeyondTheCostLimitsNeverMatch) {
    Scorer scorer;
    FactorVectorList model, one, ten;
    Fill(one, {{R, 50}});
    Fill(ten, std::vector<Step>(10, Step{R, 5}));

    Fill(model, std::vector<Step>(700, Step{R, 1}));
    CPredict_ModelSetup setup;
    setup.Prepare(model);
    EXPECT_FALSE(setup.TooCostly);
    EXPECT_EQ(setup.Chains.size(), size_t(700) * 701 / 2);
    CPredict_Score score;
    ASSERT_TRUE(scorer.eval.Score(one, setup, score, scorer.stack, scorer.points));
    EXPECT_EQ(score.Score1, 1.0);
    EXPECT_EQ(score.InputStart1, 0);
    // Ten input vectors along the run: ten links per chain, beyond a query's limit.
    ASSERT_TRUE(scorer.eval.Score(ten, setup, score, scorer.stack, scorer.points));
    EXPECT_EQ(score.Score1, -65536.0 / 10);
    EXPECT_EQ(score.Score2, -65536.0 / 10);
    EXPECT_EQ(score.InputStart1, -1);
    EXPECT_EQ(score.InputStart2, -1);

    Fill(model, std::vector<Step>(3000, Step{R, 1}));
    setup.Prepare(model);
    EXPECT_TRUE(setup.TooCostly);
    EXPECT_TRUE(setup.Chains.empty());
    EXPECT_TRUE(setup.Matches(model));  // not prepared again at every query
    ASSERT_TRUE(scorer.eval.Score(one, setup, score, scorer.stack, scorer.points));
    EXPECT_EQ(score.Score1, -65536.0);
    EXPECT_EQ(score.InputStart1, -1);
}
