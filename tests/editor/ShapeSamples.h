#pragma once
// Factor texts of the kinds with parameter rows (shapes and paths, draws of
// another object, gradients) for the editor's row tests and benchmarks.
#include <cstdint>
#include <string>

namespace editortest {

// A factor text of each draw of another object (201-480, the colour-space
// blends 391-394), its values distinct from the defaults. Kind = 200 + 100 x
// form (plain, colour space, tone) + 30 x geometry (plain, Resize, Rotate) +
// 15 x colour-only + base word (Copy, Alpha, Blend, Layer, Back).
inline std::string ObjectDrawSampleText(uint32_t kind) {
    const std::string place = "11,12,48,40,\"S\",";
    if (kind >= 391 && kind <= 394) {
        const bool range = kind % 2 == 0;
        const std::string word = std::string(range ? "ColorSpaceRangeAlphaBlend" : "ColorSpaceAlphaBlend") +
                                 (kind >= 393 ? "C" : "");
        return word + "(" + place + "3,4,0," + (range ? "-30,60,10,200,20,240," : "") + "200)";
    }
    if (kind < 201 || kind > 480) return "";
    const uint32_t form = (kind - 200) / 100;
    const uint32_t code = (kind - 200) % 100;
    if (code == 0 || code > 90) return "";
    const uint32_t geometry = (code - 1) / 30;
    const uint32_t base = (code - 1) % 15 + 1;
    const bool colourOnly = (code - 1) % 30 >= 15;
    if (geometry > 2 || base > 5) return "";
    const char* const bases[] = {"Copy", "Alpha", "Blend", "Layer", "Back"};
    const char* const geometries[] = {"", "Resize", "Rotate"};
    std::string word = geometries[geometry];
    if (base != 1 || geometry == 0) word += bases[base - 1];
    word += form == 1 ? "ColorSpace" : form == 2 ? "Tone" : "";
    if (colourOnly) word += "C";
    const char* const sources[] = {"3,4", "3,4,30,20", "5,6,30.5,1.25,-0.75,3,4,30,20"};
    std::string text = word + "(" + place + sources[geometry];
    if (form == 1) text += ",0,-20,30,-40";
    if (form == 2) text += ",64,128,192,200,336699";
    if (base != 1) text += ",200";
    return text + ")";
}

// A factor text of each gradient (501-511, 601-606, 701-711); the mixed
// gradients hold two points, the first with distinct scales (left, up, right,
// down in the text).
inline std::string GradientSampleText(uint32_t kind) {
    const std::string area = "3,4,90,80,";
    const std::string points =
        "array(mixgradinfo(10,20,5,40,1.5,1.25,0.5,2,128,10,20,30,0.75,MIX),"
        "mixgradinfo(30,40,0,60,1,1,1,1,255,0,0,0,1,ADD))";
    const std::string codes = "41e190b4,200,8051e0c8,100";  // colour-space codes, each with its alpha
    switch (kind) {
        case 501: return "GradationH(" + area + "c0102030,80405060)";
        case 502: return "GradationV(" + area + "c0102030,80405060)";
        case 503: return "GradationHV(" + area + "c0102030,80405060,ff708090,40a0b0c0)";
        case 504: return "MixGradation(" + area + "ff336699," + points + ")";
        case 505: return "GradationColorSpaceH(" + area + "0," + codes + ")";
        case 506: return "GradationColorSpaceV(" + area + "0," + codes + ")";
        case 507: return "GradationColorSpaceHV(" + area + "0," + codes + ",c0a0b0c0,150,40102030,50)";
        case 508: return "InterpolationGradationH(3,4,90,80)";
        case 509: return "InterpolationGradationV(3,4,90,80)";
        case 510: return "InterpolationGradationColorSpaceH(" + area + "0,-100)";
        case 511: return "InterpolationGradationColorSpaceV(" + area + "0,-100)";
        case 601: return "GradationHA(" + area + "10,20)";
        case 602: return "GradationVA(" + area + "10,20)";
        case 603: return "GradationHVA(" + area + "10,20,30,40)";
        case 604: return "MixGradationA(" + area + "128," + points + ")";
        case 605: return "InterpolationGradationHA(3,4,90,80)";
        case 606: return "InterpolationGradationVA(3,4,90,80)";
        case 701: return "GradationHC(" + area + "102030,405060)";
        case 702: return "GradationVC(" + area + "102030,405060)";
        case 703: return "GradationHVC(" + area + "102030,405060,708090,a0b0c0)";
        case 704: return "MixGradationC(" + area + "336699," + points + ")";
        case 705: return "GradationColorSpaceHC(" + area + "0,41e190b4,8051e0c8)";
        case 706: return "GradationColorSpaceVC(" + area + "0,41e190b4,8051e0c8)";
        case 707: return "GradationColorSpaceHVC(" + area + "0,41e190b4,8051e0c8,c0a0b0c0,40102030)";
        case 708: return "InterpolationGradationHC(3,4,90,80)";
        case 709: return "InterpolationGradationVC(3,4,90,80)";
        case 710: return "InterpolationGradationColorSpaceHC(" + area + "0,-100)";
        case 711: return "InterpolationGradationColorSpaceVC(" + area + "0,-100)";
        default: return "";
    }
}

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
        default: return kind < 500 ? ObjectDrawSampleText(kind) : GradientSampleText(kind);
    }
}

}  // namespace editortest
