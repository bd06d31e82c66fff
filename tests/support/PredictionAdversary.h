#pragma once
// The adversarial case of model scoring, shared by its tests and benchmarks:
// 20 freehand models of 60 vectors that all head the same way (long runs of
// straight, parallel vectors, where the cuts into chains explode) and the
// open 16-vector inputs found slowest against them. Built from fixed seeds,
// so every run scores the same vectors.
#include <cmath>
#include <random>
#include <vector>

#include "tests/support/VectorSteps.h"

namespace prediction_adversary {

constexpr double kPi = 3.141592653589793;

using vector_steps::Step;

inline double Wrapped(double a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

// A stroke whose heading wanders by up to turn per step.
inline std::vector<Step> Stroke(std::mt19937& rng, int count, double heading, double turn, double bend, double lengthLow,
                         double lengthHigh) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Step> steps;
    for (int k = 0; k < count; ++k) {
        heading += bend + (unit(rng) - 0.5) * 2 * turn;
        steps.push_back({Wrapped(heading), lengthLow + unit(rng) * (lengthHigh - lengthLow)});
    }
    return steps;
}

// Near-straight jittered strokes, slow arcs, gentle zigzags and slowly
// wandering strokes, five of each, open.
inline const std::vector<std::vector<Step>>& AdversarialModels() {
    static const std::vector<std::vector<Step>> models = [] {
        std::vector<std::vector<Step>> models;
        std::mt19937 rng(29);
        for (int i = 0; i < 20; ++i) {
            switch (i % 4) {
            case 0:  // near-straight, jittered
                models.push_back(Stroke(rng, 60, 0.0, 0.05, 0.0, 1, 3));
                break;
            case 1:  // a slow arc, counter-clockwise like the closed inputs
                models.push_back(Stroke(rng, 60, 0.0, 0.01, 2 * kPi / 60 * (0.5 + 0.25 * (i % 3)), 1, 2));
                break;
            case 2: {  // a gentle zigzag around heading 0
                std::vector<Step> steps;
                for (int k = 0; k < 60; ++k) steps.push_back({k % 2 ? 0.3 : -0.3, 1.0 + 0.1 * (k % 3)});
                models.push_back(steps);
                break;
            }
            default:  // slowly wandering
                models.push_back(Stroke(rng, 60, 0.0, 0.15, 0.0, 1, 4));
                break;
            }
        }
        return models;
    }();
    return models;
}

// The slowest open 16-vector inputs that prediction_adversary found against
// the adversarial set (its output, pasted), one family each.
inline const std::vector<std::vector<Step>>& WorstOpenInputs() {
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

}  // namespace prediction_adversary
