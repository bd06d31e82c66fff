// A search for the slowest open inputs of 16 vectors against the adversarial
// models of prediction_bench (20 freehand strokes of 60 vectors heading the
// same way). Not a measurement: it prints the slowest inputs it found as
// step lists, which prediction_bench keeps as its fixed adversarial open
// inputs.
//
// Candidates come from several families: strokes heading near the models'
// way with random wander, bend and lengths; straight runs of equal or
// patterned lengths; near-degenerate vectors (lengths at and around the 0.1
// below which a first vector sets no scale, zero lengths, directions on the
// 30-degree window's edges); gentle zigzags; random directions. The slowest
// few are then improved by hill climbing: one vector's direction or length
// disturbed, or copied from its neighbour, kept when the call got slower.
// The cost of a candidate is the fastest of two timed calls (processor time
// of the thread) scoring every model, as one prediction run does.
//
//   PREDICT_ADVERSARY_CANDIDATES  random candidates (default 3000)
//   PREDICT_ADVERSARY_CLIMB       hill-climbing steps (default 3000)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/PredictionSets.h"
#include "bench/TimeInTurns.h"

namespace {

using namespace predictbench;

constexpr int kInputVectors = 16;
constexpr double kWindow = 0.5235987755982988;  // 30 degrees

struct Candidate {
    std::vector<Step> steps;
    double seconds = 0;
    double evaluations = 0;
    const char* family = "";
};

class Judge {
public:
    Judge() {
        const ModelSet& set = Adversarial();
        m_setups.resize(set.models.size());
        for (size_t k = 0; k < set.models.size(); ++k) m_setups[k].Prepare(*set.models[k]);
    }
    void Time(Candidate& c) {
        FactorVectorList input;
        Fill(input, c.steps, false);
        double best = 1e9;
        for (int run = 0; run < 2; ++run) {
            const uint64_t before = m_eval.ChainEvaluations;
            const double t0 = bench::ThreadSeconds();
            for (const CPredict_ModelSetup& setup : m_setups) {
                m_eval.Score(input, setup, m_score, m_stack, m_points);
                benchmark::DoNotOptimize(m_score);
            }
            best = std::min(best, bench::ThreadSeconds() - t0);
            c.evaluations = double(m_eval.ChainEvaluations - before);
        }
        c.seconds = best;
    }

private:
    std::vector<CPredict_ModelSetup> m_setups;
    CPredict_Eval m_eval;
    CPredict_Score m_score;
    CArrayAuto<CPredict_StackData> m_stack;
    CArrayAuto<CPredict_PointData> m_points;
};

std::vector<Step> RandomCandidate(std::mt19937& rng, const char*& family) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto pick = [&](double low, double high) { return low + unit(rng) * (high - low); };
    const auto logPick = [&](double low, double high) { return low * std::pow(high / low, unit(rng)); };
    std::vector<Step> steps;
    switch (int(unit(rng) * 5)) {
    case 0: {
        family = "stroke";
        const double low = logPick(0.2, 20);
        steps = Stroke(rng, kInputVectors, pick(-0.3, 0.3), pick(0, 0.3), pick(-0.05, 0.05), low, low * pick(1, 4));
        break;
    }
    case 1: {
        family = "straight";
        const double angle = unit(rng) < 0.5 ? 0.0 : pick(-0.6, 0.6), length = logPick(0.2, 20);
        const int period = 1 + int(unit(rng) * 4);
        const double ratio = pick(1, 3);
        for (int k = 0; k < kInputVectors; ++k)
            steps.push_back({angle + (unit(rng) - 0.5) * pick(0, 1e-6), k % period ? length : length * ratio});
        break;
    }
    case 2: {
        family = "near-degenerate";
        static const double lengths[] = {0.0, 0.1, 0.1 + 1e-12, 0.100001, 0.2, 1.0, 1.0, 4.0};
        for (int k = 0; k < kInputVectors; ++k) {
            const double edge = (unit(rng) < 0.5 ? -1 : 1) * (kWindow - pick(0, 1e-9));
            const double angle = unit(rng) < 0.3 ? edge : pick(-0.2, 0.2);
            const double length = k == 0 && unit(rng) < 0.5 ? pick(0.1, 0.11) : lengths[int(unit(rng) * 8)];
            steps.push_back({angle, length});
        }
        break;
    }
    case 3: {
        family = "zigzag";
        const double a = pick(0, 0.6), length = logPick(0.5, 10), ratio = pick(0.5, 2);
        for (int k = 0; k < kInputVectors; ++k) steps.push_back({k % 2 ? a : -a, k % 2 ? length * ratio : length});
        break;
    }
    default:
        family = "random";
        for (int k = 0; k < kInputVectors; ++k) steps.push_back({pick(-kPi, kPi), logPick(0.05, 20)});
        break;
    }
    return steps;
}

void Mutate(std::mt19937& rng, std::vector<Step>& steps) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int k = int(unit(rng) * kInputVectors);
    switch (int(unit(rng) * 4)) {
    case 0:
        steps[k].angle = Wrapped(steps[k].angle + (unit(rng) - 0.5) * 0.1);
        break;
    case 1:
        steps[k].length *= 0.7 + unit(rng) * 0.6;
        break;
    case 2:
        steps[k] = steps[(k + 1) % kInputVectors];
        break;
    default:
        for (Step& s : steps) s.angle = Wrapped(s.angle + (unit(rng) - 0.5) * 0.02);
        break;
    }
}

int Setting(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr ? std::max(0, std::atoi(text)) : fallback;
}

void BM_Search(benchmark::State& state) {
    const int candidates = Setting("PREDICT_ADVERSARY_CANDIDATES", 3000);
    const int climbs = Setting("PREDICT_ADVERSARY_CLIMB", 3000);
    constexpr size_t kKept = 4;
    Judge judge;
    std::vector<Candidate> worst;
    for (auto _ : state) {
        std::mt19937 rng(4242);
        worst.clear();
        for (int i = 0; i < candidates; ++i) {
            Candidate c;
            c.steps = RandomCandidate(rng, c.family);
            judge.Time(c);
            worst.push_back(c);
            std::sort(worst.begin(), worst.end(), [](const Candidate& a, const Candidate& b) { return a.seconds > b.seconds; });
            if (worst.size() > kKept) worst.pop_back();
        }
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int i = 0; i < climbs && !worst.empty(); ++i) {
            Candidate& base = worst[size_t(unit(rng) * double(worst.size()))];
            Candidate c = base;
            Mutate(rng, c.steps);
            judge.Time(c);
            if (c.seconds > base.seconds) base = c;
        }
    }
    std::sort(worst.begin(), worst.end(), [](const Candidate& a, const Candidate& b) { return a.seconds > b.seconds; });
    if (worst.empty() || worst.front().evaluations <= 0) return bench::Fail(state, "no input was scored");
    for (const Candidate& c : worst) {
        std::printf("// %s: %.2f ms, %.0f evaluations\n{", c.family, c.seconds * 1e3, c.evaluations);
        for (const Step& s : c.steps) std::printf("{%.17g, %.17g},", s.angle, s.length);
        std::printf("},\n");
    }
    if (!worst.empty()) state.counters["worst_ms"] = worst.front().seconds * 1e3;
}
BENCHMARK(BM_Search)->Name("Search")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

OC_BENCH_MAIN();
