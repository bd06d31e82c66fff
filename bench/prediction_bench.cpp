// Model scoring, the exact search against the literal depth-first search it
// replaces (the reference; same results bit for bit, see prediction/Scoring.cpp).
// One call scores every model of a set against one input, as a prediction run
// does:
//   Everyday set: 1000 models of 4-20 vectors (polygons, rectangles, freehand
//     strokes, random zigzags)                       (aim: exact < 5 ms per call)
//   Adversarial set: 20 freehand models of 60 vectors that all head the same
//     way (near-straight jittered strokes, slow arcs, gentle zigzags, slowly
//     wandering strokes): long runs of straight, parallel vectors, where the
//     number of cuts explodes                        (aim: exact < 16 ms per call)
// Inputs of 3, 8 and 16 vectors, open (a stroke heading the same way) and
// closed (a regular polygon). Counters: chain evaluations per call; for the
// literal search on the adversarial set only the 3-vector inputs are run (the
// others take far too long), and one adversarial model alone against the open
// 8-vector input (set 2).
//   ExactWorstOpen/k: the adversarial set against the k-th of the slowest
//     open 16-vector inputs prediction_adversary found, four from each of
//     two searches (tests/support/PredictionAdversary.h) (aim: under
//     16 ms per call in processor time; the label says met or missed).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/PredictionSets.h"
#include "bench/TimeInTurns.h"
#include "prediction/Scoring.h"

namespace {

using namespace predictbench;

// The first adversarial model alone: the literal search's cost for one long
// model against an 8-vector input.
const ModelSet& FirstAdversarial() {
    static const ModelSet set = [] {
        ModelSet s;
        s.models.push_back(std::make_unique<FactorVectorList>());
        s.models.back()->CopyFrom(*Adversarial().models[0]);
        return s;
    }();
    return set;
}

// Open: a stroke heading 0 (each vector a few model vectors long); closed: a
// regular polygon starting at heading 0.
FactorVectorList MakeInput(int n, bool closed) {
    FactorVectorList input;
    if (closed) {
        Fill(input, Polygon(n, 12, 0.0), true);
    } else {
        std::mt19937 rng(5);
        Fill(input, Stroke(rng, n, 0.0, 0.08, 0.0, 4, 8), false);
    }
    return input;
}

template <bool kLiteral>
void BM_Score(benchmark::State& state) {
    const ModelSet& set = state.range(0) == 0 ? Everyday() : state.range(0) == 1 ? Adversarial() : FirstAdversarial();
    const FactorVectorList input = MakeInput(int(state.range(1)), state.range(2) != 0);
    CPredict_Eval eval;
    CArrayAuto<CPredict_StackData> stack;
    CArrayAuto<CPredict_PointData> points;
    CPredict_Score score;
    // The exact search scores from the set-ups a model list makes on loading.
    std::vector<CPredict_ModelSetup> setups(set.models.size());
    for (size_t k = 0; k < set.models.size(); ++k) setups[k].Prepare(*set.models[k]);
    double matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (size_t k = 0; k < set.models.size(); ++k) {
            const FactorVectorList* model = set.models[k].get();
            if (kLiteral)
                eval.ScoreLiteralSearch(input, *model, score, stack, points);
            else
                eval.Score(input, setups[k], score, stack, points);
            benchmark::DoNotOptimize(score);
            if (score.InputStart1 >= 0) ++matched;
        }
    }
    state.counters["evals/call"] = double(eval.ChainEvaluations) / double(state.iterations());
    if (kLiteral) {
        // The exact search must give the same records, bit for bit.
        CPredict_Eval exact;
        for (const auto& model : set.models) {
            CPredict_Score a, b;
            eval.ScoreLiteralSearch(input, *model, a, stack, points);
            exact.Score(input, *model, b, stack, points);
            if (std::memcmp(&a, &b, sizeof a) != 0) bench::Fail(state, "exact search differs from the literal one");
        }
    }
    state.counters["matched"] = matched;
    state.SetLabel(std::string(state.range(0) == 0 ? "1000 x 4-20" : state.range(0) == 1 ? "20 x 60" : "1 x 60") + ", input " +
                   std::to_string(state.range(1)) + (state.range(2) ? " closed" : " open"));
}

void AllInputs(benchmark::internal::Benchmark* b, bool literal) {
    for (int set = 0; set < 2; ++set)
        for (int n : {3, 8, 16})
            for (int closed = 0; closed < 2; ++closed) {
                if (literal && set == 1 && n > 3) continue;
                b->Args({set, n, closed});
            }
    b->Args({2, 8, 0});
    b->Unit(benchmark::kMillisecond);
}

// The adversarial set against each of the worst open inputs: a prediction
// run's scoring; aim: under one 16 ms frame (processor time per call).
void BM_WorstOpen(benchmark::State& state) {
    const ModelSet& set = Adversarial();
    const std::vector<Step>& steps = WorstOpenInputs()[size_t(state.range(0))];
    FactorVectorList input;
    Fill(input, steps, false);
    std::vector<CPredict_ModelSetup> setups(set.models.size());
    for (size_t k = 0; k < set.models.size(); ++k) setups[k].Prepare(*set.models[k]);
    CPredict_Eval eval;
    CArrayAuto<CPredict_StackData> stack;
    CArrayAuto<CPredict_PointData> points;
    CPredict_Score score;
    double matched = 0;
    const double t0 = bench::ThreadSeconds();
    for (auto _ : state) {
        matched = 0;
        for (const CPredict_ModelSetup& setup : setups) {
            eval.Score(input, setup, score, stack, points);
            benchmark::DoNotOptimize(score);
            if (score.InputStart1 >= 0) ++matched;
        }
    }
    const double perCall = (bench::ThreadSeconds() - t0) / double(state.iterations());
    // The aim is judged only on a search that ran.
    if (setups.empty() || eval.ChainEvaluations == 0) return bench::Fail(state, "no model was scored");
    state.counters["evals/call"] = double(eval.ChainEvaluations) / double(state.iterations());
    state.counters["matched"] = matched;
    state.counters["cpu_ms"] = perCall * 1e3;
    state.SetLabel("20 x 60, worst open input " + std::to_string(state.range(0)) + ", aim 16 ms: " +
                   (perCall < 0.016 ? "met" : "missed"));
}
BENCHMARK(BM_WorstOpen)->Name("ExactWorstOpen")->DenseRange(0, int(WorstOpenInputs().size()) - 1)->Unit(benchmark::kMillisecond);

// Preparing every model of a set, as a model list does on loading (the 1000
// everyday models, the 20 adversarial ones); reports the set-up's size.
void BM_Prepare(benchmark::State& state) {
    const ModelSet& set = state.range(0) == 0 ? Everyday() : Adversarial();
    std::vector<CPredict_ModelSetup> setups(set.models.size());
    for (auto _ : state)
        for (size_t k = 0; k < set.models.size(); ++k) setups[k].Prepare(*set.models[k]);
    double bytes = 0;
    for (const CPredict_ModelSetup& s : setups)
        bytes += double(s.Source.size() * sizeof(double) + s.ChainBegin.size() * sizeof(uint32_t) +
                        s.Chains.size() * sizeof(CPredict_ModelSetup::StraightChain));
    state.counters["bytes/model"] = bytes / double(setups.size());
    state.SetLabel(state.range(0) == 0 ? "1000 x 4-20" : "20 x 60");
}
BENCHMARK(BM_Prepare)->Name("Prepare")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Score<false>)->Name("Exact")->Apply([](auto* b) { AllInputs(b, false); });
BENCHMARK(BM_Score<true>)->Name("Literal")->Apply([](auto* b) { AllInputs(b, true); });

}  // namespace

OC_BENCH_MAIN();
