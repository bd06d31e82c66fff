#pragma once
// Factor texts of the shape and path kinds for the editor's row tests and
// benchmarks.
#include <cstdint>
#include <string>

namespace editortest {

// A factor text of each shape and path kind, its values distinct from the
// defaults; the path kinds hold `path` (a "qdxpath(...)" text).
inline std::string ShapeSampleText(uint32_t kind, const std::string& path = "qdxpath()") {
    switch (kind) {
        case 1: return "DiagramA(16,32,200," + path + ")";
        case 2: return "LineA(16,32,48,64,24,200)";
        case 3: return "CircleCurveA(16,32,48,64,80,96,24,t,200)";
        case 4: return "ArcA(16,32,48,64,80,96,0.5,1.5,24,200)";
        case 5: return "Arc2A(16,32,48,64,80,96,0.5,1.5,24,1.25,1.5,1.75,2,200)";
        case 6: return "CircleA(80,96,24,200)";
        case 7: return "EllipseA(16,32,48,64,80,96,200)";
        case 8: return "BoxA(16,32,48,64,24,200)";
        case 9: return "SquareA(16,32,48,64,200)";
        case 10: return "PieA(16,32,48,64,80,96,0.5,1.5,200)";
        case 11: return "FrameA(16,32,24,200," + path + ")";
        case 12: return "FrameRefA(0,24,200)";
        case 101: return "Diagram(16,32,ff0000,200," + path + ")";
        case 102: return "Line(16,32,48,64,24,ff0000,200)";
        case 103: return "CircleCurve(16,32,48,64,80,96,24,t,ff0000,200)";
        case 104: return "Arc(16,32,48,64,80,96,0.5,1.5,24,ff0000,200)";
        case 105: return "Arc2(16,32,48,64,80,96,0.5,1.5,24,1.25,1.5,1.75,2,ff0000,200)";
        case 106: return "Circle(80,96,24,ff0000,200)";
        case 107: return "Ellipse(16,32,48,64,80,96,ff0000,200)";
        case 108: return "Box(16,32,48,64,24,ff0000,200)";
        case 109: return "Square(16,32,48,64,ff0000,200)";
        case 110: return "Pie(16,32,48,64,80,96,0.5,1.5,ff0000,200)";
        case 111: return "Frame(16,32,24,ff0000,200," + path + ")";
        case 112: return "FrameRef(0,24,ff0000,200)";
        default: return "";
    }
}

}  // namespace editortest
