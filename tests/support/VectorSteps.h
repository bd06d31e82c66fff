#pragma once
// Vector lists made from steps of (angle, length), as the prediction tests and
// benchmarks build their inputs and models.
#include <cmath>
#include <vector>

#include "prediction/FactorVector.h"

namespace vector_steps {

struct Step {
    double angle, length;
};

// A list as the model-list reader makes it: starts are the running sums, so
// each vector starts exactly where the previous one ends. With fromPens, as
// the input builder makes it (and so a model added from the drawing): the
// starts are the pen positions and each vector's angle and length are taken
// from the step to the next position, so a vector's computed end usually
// misses the next start in the last bits.
inline void Fill(FactorVectorList& list, const std::vector<Step>& steps, bool closed = false, bool separator = false,
          bool fromPens = false) {
    list.RemoveAll();
    list.Closed = closed ? 1 : 0;
    list.HasSeparator = separator ? 1 : 0;
    double x = 0.0, y = 0.0;
    for (const Step& s : steps) {
        FactorVector* v = list.AddNew();
        *v = FactorVector{};
        v->Angle = s.angle;
        v->Length = s.length;
        v->Kind = 1;
        v->StartX = x;
        v->StartY = y;
        const double nextX = x + s.length * std::cos(s.angle);
        const double nextY = y + s.length * std::sin(s.angle);
        if (fromPens) {
            const double dx = nextX - x, dy = nextY - y;
            v->Angle = std::atan2(dy, dx);
            v->Length = std::sqrt(dx * dx + dy * dy);
        }
        x = nextX;
        y = nextY;
    }
}

}  // namespace vector_steps
