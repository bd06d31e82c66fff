/*
 * Builds two model sets once per process and hands out const references to them. Everyday draws
 * 1,000 shapes from one seeded mt19937, cycling through closed polygons, closed rectangles and two
 * kinds of open strokes. Adversarial wraps the step lists from prediction_adversary as open
 * models. ModelSet::Add turns each step list into its own FactorVectorList through Fill.
 */
#pragma once
// The model sets and input shapes of the prediction benchmarks
// (prediction_bench, prediction_adversary): built from fixed seeds, so every
// run scores the same vectors.
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "prediction/Scoring.h"
#include "tests/support/PredictionAdversary.h"
#include "tests/support/VectorSteps.h"

namespace predictbench {

using prediction_adversary::kPi;
using prediction_adversary::Stroke;
using prediction_adversary::Wrapped;
using prediction_adversary::WorstOpenInputs;

using vector_steps::Fill;
using vector_steps::Step;

// Makes equal steps that turn by 2π/sides each time, with every heading passed through Wrapped.
// For example, sides 4 with heading 0 gives headings 0, π/2, π and 3π/2.
inline std::vector<Step> Polygon(int sides, double size, double heading) {
    std::vector<Step> steps;
    for (int k = 0; k < sides; ++k) steps.push_back({Wrapped(heading + 2 * kPi * k / sides), size});
    return steps;
}

struct ModelSet {
    std::vector<std::unique_ptr<FactorVectorList>> models;
    // Each model sits behind a unique_ptr, so a list filled earlier keeps its address when the
    // vector grows.
    void Add(const std::vector<Step>& steps, bool closed) {
        models.push_back(std::make_unique<FactorVectorList>());
        Fill(*models.back(), steps, closed);
    }
};

inline const ModelSet& Everyday() {
    // The static local is built by the lambda on the first call only, and every later call gets
    // the same set.
    static const ModelSet set = [] {
        ModelSet s;
        std::mt19937 rng(17);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // The draws from rng happen in a fixed order, so adding, removing or reordering any
        // unit(rng) call changes every shape drawn after it.
        for (int i = 0; i < 1000; ++i) {
            const int m = 4 + int(unit(rng) * 17);  // 4..20
            const double heading = (unit(rng) * 2 - 1) * kPi;
            // The four kinds take turns by index, giving 250 models of each kind.
            switch (i % 4) {
            case 0:
                s.Add(Polygon(m, 5 + unit(rng) * 50, heading), true);
                break;
            case 1: {  // rectangles with extra vertices along the sides
                std::vector<Step> steps;
                const double w = 10 + unit(rng) * 60, h = 10 + unit(rng) * 60;
                // The term k*4/m is the side index (0..3), and each side gets m/4 of the vertices.
                // With m 8 it runs 0,0,1,1,2,2,3,3, and each step is w/2 or h/2, which closes a w
                // × h rectangle.
                for (int k = 0; k < m; ++k)
                    steps.push_back({Wrapped(heading + kPi / 2 * (k * 4 / m)), ((k * 4 / m) % 2 ? h : w) / (m / 4.0)});
                s.Add(steps, true);
                break;
            }
            case 2:
                s.Add(Stroke(rng, m, heading, 0.3, 0.0, 2, 10), false);
                break;
            default:
                s.Add(Stroke(rng, m, heading, 1.5, 0.0, 1, 20), false);
                break;
            }
        }
        return s;
    }();
    return set;
}

inline const ModelSet& Adversarial() {
    static const ModelSet set = [] {
        ModelSet s;
        for (const std::vector<Step>& steps : prediction_adversary::AdversarialModels()) s.Add(steps, false);
        return s;
    }();
    return set;
}

}  // namespace predictbench
