#pragma once
// The factor mix of the preview benchmarks: fifty factors over a w x h canvas,
// mostly kinds that can be laid over the picture from a cached layer, a few
// that cannot ("breaking"), factor 25 the circle being edited.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace benchsupport {

inline std::string PreviewHex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%06x", v);
    return text;
}

// One factor; shape coordinates in 1/16 pixel. Mostly kinds that can be laid
// over the picture from a cached layer, with a few that cannot.
inline std::string PreviewFactor(std::mt19937& rng, int index, int32_t w, int32_t h, bool breaking) {
    auto n = [&rng](int32_t limit) { return std::to_string(int32_t(rng() % uint32_t(limit))); };
    const std::string colour = PreviewHex(rng() & 0xFFFFFF);
    if (index == 25) return "Circle(" + std::to_string(w * 8) + "," + std::to_string(h * 8) + ",2400," + colour + ",200)";
    if (index == 10) return "GradationH(0,0," + std::to_string(w) + "," + std::to_string(h / 4) + ",ff204080,80e0c040)";
    if (index == 33 && breaking) return "FillC(" + n(w / 2) + "," + n(h / 2) + ",300,200," + colour + ",128)";
    if (index == 41 && breaking) return "Blur(" + n(w / 2) + "," + n(h / 2) + ",200,120,3,0,255)";
    switch (rng() % 6) {
    case 0: return "Fill(" + n(w) + "," + n(h) + ",400,300," + colour + "," + n(255) + ")";
    case 1: return "Circle(" + n(w * 16) + "," + n(h * 16) + "," + n(h * 6) + "," + colour + ",180)";
    case 2:
        return "Box(" + n(w * 8) + "," + n(h * 8) + "," + std::to_string(w * 8) + "," + std::to_string(h * 8) + "," +
               n(160) + "," + colour + ",255)";
    case 3:
        return "Line(" + n(w * 16) + "," + n(h * 16) + "," + n(w * 16) + "," + n(h * 16) + "," + n(320) + "," + colour +
               ",255)";
    case 4: return "Square(" + n(w * 8) + "," + n(h * 8) + ",3200,2400," + colour + ",200)";
    default: return "Alpha(" + n(w) + "," + n(h) + ",256,256,\"Sprite\",0,0," + n(256) + ")";
    }
}

}  // namespace benchsupport
