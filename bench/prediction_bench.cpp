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
//   ExactWorstOpen/k: the adversarial set against the k-th of the four
//     slowest open 16-vector inputs prediction_adversary found (aim: under
//     16 ms per call in processor time; the label says met or missed).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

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
            if (std::memcmp(&a, &b, sizeof a) != 0) state.SkipWithError("exact search differs from the literal one");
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

// The slowest open 16-vector inputs that prediction_adversary found against
// the adversarial set (its output, pasted), one family each.
const std::vector<std::vector<Step>>& WorstOpenInputs() {
    static const std::vector<std::vector<Step>> inputs = {
        // straight
        {{0.12854992709634269, 0.53859393625288166}, {0.15682887339123611, 0.33043724134516483}, {0.14938634591145103, 0.33043724134516483}, {0.12803644323237207, 0.53859393625288166}, {0.15972149929300944, 0.33043724134516483}, {0.1361984434024279, 0.33043724134516483}, {0.16105047915713336, 0.33043724134516483}, {0.1391164187654112, 0.33043724134516483}, {0.14092725572023981, 0.33043724134516483}, {0.1631661235680294, 0.53859393625288166}, {0.11790512617145009, 0.33043724134516483}, {0.13105428805175345, 0.33043724134516483}, {0.14981431939025308, 0.56592308345505382}, {0.1305840622114626, 0.33043724134516483}, {0.15865390034395047, 0.33043724134516483}, {0.15539681670076846, 0.53859393625288166}},
        // zigzag
        {{-0.17954945149486967, 0.50749268116174651}, {0.19608333577838563, 0.26975259269456747}, {0.15443984191340393, 0.26975259269456747}, {0.16389335129185614, 0.26975259269456747}, {-0.1646329951136323, 0.50749268116174651}, {0.16997770175683133, 0.26975259269456747}, {-0.12911664401427417, 0.50749268116174651}, {0.17401309111110438, 0.26975259269456747}, {-0.15935107302619658, 0.50749268116174651}, {0.16736552447267575, 0.26975259269456747}, {-0.1489228483564371, 0.50749268116174651}, {0.17822560795569034, 0.34273323314726806}, {-0.16473856914617124, 0.50749268116174651}, {-0.16800298942434649, 0.50749268116174651}, {-0.16568985126669133, 0.50749268116174651}, {0.16476648058218601, 0.26975259269456747}},
        // straight
        {{-0.00059934350164655981, 0.32907178281580107}, {-0.015099544604179371, 0.2630000165417859}, {0.001243735284890574, 0.32907178281580107}, {-0.014937273155404959, 0.2630000165417859}, {0.0017659755983438414, 0.32907178281580107}, {-0.0018041172694024661, 0.2630000165417859}, {-0.014767669723972952, 0.2630000165417859}, {0.019289907664926768, 0.2630000165417859}, {0.0024687810073779678, 0.24144829912366284}, {-0.014803786909706379, 0.2630000165417859}, {0.0048440668127506352, 0.32907178281580107}, {0.011607478739549371, 0.2630000165417859}, {0.0037896785272429423, 0.32907178281580107}, {-0.01704717767167134, 0.2630000165417859}, {0.028455763455925272, 0.32907178281580107}, {-0.030284312152490302, 0.2630000165417859}},
        // straight
        {{0.19337344351238725, 35.516297139251456}, {0.19516221014082588, 14.312483156198276}, {0.19081940474461057, 14.312483156198276}, {0.18940428917250951, 10.460234694817375}, {0.18940428917250951, 10.460234694817375}, {0.18431942253449193, 14.312483156198276}, {0.18771338052627204, 27.590732177059035}, {0.19523225290136498, 14.312483156198276}, {0.15179484391569614, 14.312483156198276}, {0.18794100124632898, 35.516297139251456}, {0.18926502096204215, 14.312483156198276}, {0.19228135378366323, 11.714976138300367}, {0.19186387609895866, 35.516297139251456}, {0.19560651312594876, 14.312483156198276}, {0.19560651312594876, 14.312483156198276}, {0.16872624953497076, 43.883980032870447}},
    };
    return inputs;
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
    state.counters["evals/call"] = double(eval.ChainEvaluations) / double(state.iterations());
    state.counters["matched"] = matched;
    state.counters["cpu_ms"] = perCall * 1e3;
    state.SetLabel("20 x 60, worst open input " + std::to_string(state.range(0)) + ", aim 16 ms: " +
                   (perCall < 0.016 ? "met" : "missed"));
}
BENCHMARK(BM_WorstOpen)->Name("ExactWorstOpen")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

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
