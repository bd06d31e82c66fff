/*
 * Builds one sample factor text per kind number for the editor's row tests and benchmarks,
 * returning an empty string for any number a function does not know. ShapeSampleText is the entry
 * point: it handles the shape and path kinds itself and hands every other number, by range, to one
 * of the six family builders above it. Each builder assembles its text from short constant
 * argument prefixes plus per-kind words and suffixes. The functions share no state and can be
 * called in any order.
 */
#pragma once
// Factor texts of the kinds with parameter rows (shapes and paths, draws of
// another object, gradients, fills, channel and blend kinds, text and
// structure, filters and colour-space kinds) for the editor's row tests and
// benchmarks.
#include <cstdint>
#include <string>

namespace editortest {

// A factor text of each draw of another object (201-480, the colour-space
// blends 391-394), its values distinct from the defaults. Kind = 200 + 100 x
// form (plain, colour space, tone) + 30 x geometry (plain, Resize, Rotate) +
// 15 x colour-only + base word (Copy, Alpha, Blend, Layer, Back).
inline std::string ObjectDrawSampleText(uint32_t kind) {
    // Rectangle and source-name prefix shared by every draw text; its trailing comma lets the
    // source arguments follow directly.
    const std::string place = "11,12,48,40,\"S\",";
    // This check must come before the general decoding: 391-394 would decode as form 1 with code
    // 91-94, which the code > 90 test turns into an empty string.
    if (kind >= 391 && kind <= 394) {
        // The even kinds, 392 and 394, are the range variants and get six extra values; for
        // example 392 gives
        // "ColorSpaceRangeAlphaBlend(11,12,48,40,"S",3,4,0,-30,60,10,200,20,240,200)".
        const bool range = kind % 2 == 0;
        const std::string word = std::string(range ? "ColorSpaceRangeAlphaBlend" : "ColorSpaceAlphaBlend") +
                                 (kind >= 393 ? "C" : "");
        return word + "(" + place + "3,4,0," + (range ? "-30,60,10,200,20,240," : "") + "200)";
    }
    // Any number outside 201-480 has no draw text.
    if (kind < 201 || kind > 480) return "";
    // The hundreds pick the form, so 201-299 give 0, 300-399 give 1 and 400-480 give 2. The
    // remainder, code, runs 1-90 for real kinds. Codes 0 (kinds 300 and 400) and anything above 90
    // return empty.
    const uint32_t form = (kind - 200) / 100;
    const uint32_t code = (kind - 200) % 100;
    if (code == 0 || code > 90) return "";
    const uint32_t geometry = (code - 1) / 30;
    // Only the first five slots of each block of 15 name a base word. Example: kind 233 has code
    // 33, so geometry (32 / 30) is 1 and base (32 % 15 + 1) is 3, giving
    // "ResizeBlend(...,3,4,30,20,200)".
    const uint32_t base = (code - 1) % 15 + 1;
    // Codes 16-30, 46-60 and 76-90 are the colour-only halves of their geometry block, so their
    // base slots start again at 1.
    const bool colourOnly = (code - 1) % 30 >= 15;
    // Rejects base slots 6-15 (for example code 22, base 7), which name no draw.
    if (geometry > 2 || base > 5) return "";
    const char* const bases[] = {"Copy", "Alpha", "Blend", "Layer", "Back"};
    const char* const geometries[] = {"", "Resize", "Rotate"};
    std::string word = geometries[geometry];
    // A plain Copy keeps its word, but with a geometry the word stands alone: kind 231 gives
    // "Resize(...)" rather than "ResizeCopy(...)".
    if (base != 1 || geometry == 0) word += bases[base - 1];
    word += form == 1 ? "ColorSpace" : form == 2 ? "Tone" : "";
    if (colourOnly) word += "C";
    // Source arguments by geometry: the plain draw takes two values, Resize four and Rotate nine.
    const char* const sources[] = {"3,4", "3,4,30,20", "5,6,30.5,1.25,-0.75,3,4,30,20"};
    std::string text = word + "(" + place + sources[geometry];
    // The colour-space form adds four values and the tone form five, in that order after the
    // source.
    if (form == 1) text += ",0,-20,30,-40";
    if (form == 2) text += ",64,128,192,200,336699";
    // Every base except Copy ends with an alpha of 200.
    if (base != 1) text += ",200";
    return text + ")";
}

// A factor text of each gradient (501-511, 601-606, 701-711); the mixed
// gradients hold two points, the first with distinct scales (left, up, right,
// down in the text).
inline std::string GradientSampleText(uint32_t kind) {
    const std::string area = "3,4,90,80,";
    // Two mixgradinfo points shared by MixGradation, MixGradationA and MixGradationC.
    const std::string points =
        "array(mixgradinfo(10,20,5,40,1.5,1.25,0.5,2,128,10,20,30,0.75,MIX),"
        "mixgradinfo(30,40,0,60,1,1,1,1,255,0,0,0,1,ADD))";
    const std::string codes = "41e190b4,200,8051e0c8,100";  // colour-space codes, each with its alpha
    // The 5xx kinds take full colours with alpha, 6xx only alpha values, and 7xx only RGB colours
    // without alpha.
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
        // Numbers between the listed cases, such as 512 or 607, have no gradient text.
        default: return "";
    }
}

// A factor text of each fill, replacement, mask and colour formula (801-857),
// its values distinct from the defaults.
inline std::string FillSampleText(uint32_t kind) {
    const std::string area = "3,4,90,80,";
    // Mask prefix: a rectangle, the source name "S" and its two offsets, followed by each mask
    // kind's own values.
    const std::string mask = "-3,4,90,80,\"S\",5,6,";
    // A colour matrix of 36 distinct entries, its diagonal near 1.
    std::string matrix;
    // Entries whose index is a multiple of 10 get 65536 + index, and the rest get 256 x index -
    // 4096. So entry 0 is 65536, entry 1 is -3840 and entry 16 is 0. Each entry ends with a comma,
    // so the next argument can be appended directly.
    for (int e = 0; e < 36; ++e) matrix += std::to_string(e % 10 == 0 ? 65536 + e : 256 * e - 4096) + ",";
    switch (kind) {
        case 801: return "Fill(" + area + "102030,200)";
        case 802: return "ReplaceDataFromAlpha(" + area + "102030,200,64,128)";
        case 803: return "ReplaceDataFromColor(" + area + "102030,200,405060,128)";
        case 804: return "ReplaceData(" + area + "102030,200,80405060,128)";
        case 811: return "FillC(" + area + "102030,200)";
        case 812: return "ReplaceColorFromAlpha(" + area + "102030,64,128)";
        case 813: return "ReplaceColor(" + area + "102030,405060,128)";
        case 814: return "ReplaceColorFromData(" + area + "80102030,405060,128)";
        case 821: return "FillA(" + area + "200)";
        case 822: return "ReplaceAlpha(" + area + "64,200,128)";
        case 823: return "ReplaceAlphaFromColor(" + area + "102030,200,128)";
        case 824: return "ReplaceAlphaFromData(" + area + "80102030,200,128)";
        case 831: return "MaskFill(" + mask + "102030,200,128,80405060)";
        case 832: return "MaskFillC(" + mask + "102030,128,80405060)";
        case 833: return "MaskFillA(" + mask + "200,128,80405060)";
        // The matrix's trailing comma puts 128 right after its last entry.
        case 834: return "MaskApplyColorMatrix(" + mask + "80405060," + matrix + "128)";
        case 835: return "ReplaceDataMap(" + mask + "300,80405060)";
        case 836: return "ReplaceColorMap(" + mask + "300,80405060)";
        case 837: return "ReplaceAlphaMap(" + mask + "300,80405060)";
        case 838: return "ReplaceDataArray(-3,4,90,80,\"S\",7)";
        case 839: return "ReplaceColorArray(-3,4,90,80,\"S\",7)";
        case 840: return "ReplaceAlphaArray(-3,4,90,80,\"S\",7)";
        case 851: return "ReplaceDataFromPixel(" + area + "7,8,102030,200,128)";
        case 852: return "ApplyColorMatrix(" + area + matrix + "200)";
        case 853: return "ApplyFormula(" + area + "7,16,240,65536,-32768,16384,8192,-4096,2048,1024)";
        case 854: return "RegionFill(" + area + "7,8,102030,200)";
        case 855: return "RegionFillC(" + area + "7,8,102030)";
        case 856: return "MulSaturation(" + area + "19595,38470,7471,98304,1)";
        case 857: return "MulAddBrightness(" + area + "98304,655360)";
        default: return "";
    }
}

// A factor text of each kind that combines the canvas with another object:
// channels and alpha arithmetic (901-967), blend modes (1201-1269),
// conditional replacement (1301-1387).
inline std::string ChannelSampleText(uint32_t kind) {
    const std::string rect = "-3,4,90,80,";
    const std::string source = "\"S\",5,6";
    // Only 902 and 903 take extra values after the source; the other channel kinds come from the
    // tables below.
    switch (kind) {
        case 902: return "ChannelCopy(" + rect + source + ",10,20,30,40)";
        case 903: return "MulSaturationBitmap(" + rect + source + ",19595,38470,7471,1)";
        default: break;
    }
    const struct {
        uint32_t kind;
        const char* word;
    } plain[] = {{901, "Primary"}, {904, "MulAddBrightnessBitmap"}, {961, "CopyA"}, {962, "MulA"}, {963, "AddA"},
                 {964, "SubA"},    {965, "XorA"},                   {966, "DivA"},  {967, "RevMulA"}};
    // The plain kinds take just the rectangle and the source.
    for (const auto& p : plain)
        if (p.kind == kind) return std::string(p.word) + "(" + rect + source + ")";
    const char* const composites[] = {"Hue", "Saturation", "HueSaturation", "Luminosity"};
    // The four composite kinds, like the blend modes below, put the value 1 between the rectangle
    // and the source.
    if (kind >= 931 && kind <= 934) return std::string(composites[kind - 931]) + "(" + rect + "1," + source + ")";
    const char* const modes[] = {"Mul",        "Add",        "Sub",     "Screen", "Overlay",  "HardLight", "ColorBurn",
                                 "ColorDodge", "Exclusion",  "Difference", "Lighten", "Darken", "Xor",     "Div",
                                 "RevMul",     "SoftLight",  "VividLight", "LinearLight", "LinearBurn"};
    // 1201-1219 map in order onto the 19 mode words; for example 1205 gives
    // "Overlay(-3,4,90,80,1,"S",5,6,200)".
    if (kind >= 1201 && kind <= 1219) return std::string(modes[kind - 1201]) + "(" + rect + "1," + source + ",200)";
    // 1251-1269 use the same words with a C suffix, so 1251 gives "MulC(...)".
    if (kind >= 1251 && kind <= 1269) return std::string(modes[kind - 1251]) + "C(" + rect + "1," + source + ",200)";
    // Splits the conditional replacements into three blocks: 1380-1389, then 1351 and up, then
    // everything else. Example: 1356 gets base 1350 and condition 6.
    const uint32_t base = kind / 10 * 10 == 1380 ? 1380 : kind >= 1351 ? 1350 : 1300;
    const uint32_t condition = kind - base;
    // For kinds below 1300 the unsigned subtraction wraps to a large condition, but the range test
    // rejects them anyway. Conditions outside 1-7, such as 1345 (condition 45), return empty.
    if (kind < 1301 || kind > 1387 || condition < 1 || condition > 7) return "";
    const char* const bases[] = {"ReplaceCopy", "ReplaceDraw", "ReplaceDrawAlpha"};
    const char* const conditions[] = {"FromAlpha", "FromColor", "FromData", "IfGE", "IfLE", "IfGrOr", "IfLeOr"};
    const char* const arguments[] = {"64,128", "102030,128", "80102030,128", "80102030,200"};
    std::string word = bases[base == 1300 ? 0 : base == 1350 ? 1 : 2];
    // Kind 1381 is the only one whose word has no condition suffix, giving
    // "ReplaceDrawAlpha(...)".
    if (kind != 1381) word += conditions[condition - 1];
    // Conditions 1-3 each have their own value pair, and 4-7 share the last one. Example: 1356
    // gives "ReplaceDrawIfGrOr(-3,4,90,80,"S",5,6,30,20,80102030,200)".
    return word + "(" + rect + source + ",30,20," + arguments[condition < 4 ? condition - 1 : 3] + ")";
}

// A factor text of each text and structure kind with rows (1001-1118).
inline std::string TextStructureSampleText(uint32_t kind) {
    // The seven text words repeat for 1001-1007 and again for 1008-1014.
    if (kind >= 1001 && kind <= 1014) {
        const char* const words[] = {"Text", "TextShadow1", "TextShadow2", "TextBorder1",
                                     "TextBorder2", "TextShadowBorder1", "TextShadowBorder2"};
        // The second group appends Blend to the word and an extra 135 argument. Example: 1011
        // selects word 3 and gives "TextBorder1Blend(11,14,17,20,"Ab",3366b0,3366b6,"",135)".
        const bool blend = kind >= 1008;
        return std::string(words[(kind - 1001) % 7]) + (blend ? "Blend" : "") +
               "(11,14,17,20,\"Ab\",3366b0,3366b6,\"\"" + (blend ? ",135)" : ")");
    }
    // Only the listed numbers have texts; gaps such as 1102, 1110 and 1114 return empty.
    switch (kind) {
        case 1101: return "GhostFactor(\"\",11,0)";
        case 1103: return "DrawFrame(11,14,17,20,\"\",23,26,29,32,135,0)";
        case 1104: return "Transform(\"\",11,14,17,20,23,26,29,32,0)";
        case 1105: return "DiagramTransform(11,\"\",14,17,20,23)";
        case 1106: return "DiagramTransform2(11,\"\",14)";
        case 1107: return "XYMappingMatrix(11,14,17,20,23,26,\"\",38,41,29,32,0.610865,65536,0,0,0,0,0,0,0,65536,0,0,0,0,0,0,0,0,0,0,0,16777216,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,144,0)";
        case 1108: return "RAMappingMatrix(11,14,17,20,23,26,\"\",38,41,29,32,0.610865,44.5,0,0,0,0,0,0,0,0,0,65536,0,0,0,0,0,0,0,0,0,0,16777216,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,153,0,47.5,50.5)";
        case 1109: return "ExInfo(11,14,17,20,0,123,\"\",\"\")";
        case 1111: return "Foreach(11,14,17,20)";
        case 1112: return "AffineTransform(11,14,17,20,23,26,\"\",29,32,156,35.5,38.5,0.715585,44.5,47.5,50,53,0)";
        case 1113: return "SetMask(11,14,17,20,\"\",23,26)";
        case 1115: return "SetMaskRef(11)";
        case 1116: return "HomographyTransform(\"\",11,14,17,20,23,26,29,32,135)";
        case 1117: return "3DDraw(\"\",11,14,17,20,23.5,26.5,29.5,0.55850536,0.61086524,0.66322512,44,47,50,53,56.5,141,0)";
        case 1118: return "3DSphere(\"\",11,14,17,20,23.5,26,0.50614548,0.55850536,0.61086524,50.5,38,41,44,47,153,0)";
        default: return "";
    }
}

// A factor text of each filter and colour-space kind (1401-1417, 5001-5007).
inline std::string FilterSampleText(uint32_t kind) {
    // A plain table: each listed filter or colour-space kind maps to one fixed text, and any other
    // number returns empty.
    switch (kind) {
        case 1401: return "DistAlpha(11,14,17,20,23.5,26.5,129,132)";
        case 1402: return "Mirror(11,14,17,20,0)";
        case 1403: return "BlurC(11,14,17,20,23,126,129)";
        case 1404: return "BlurA(11,14,17,20,23,126,129)";
        case 1405: return "Blur(11,14,17,20,23,126,129)";
        case 1406: return "RasterScroll(11,14,17,20,0.230000,26,29,0.320000,35,38,0)";
        case 1407: return "RasterScroll2(11,14,17,20,0.230000,26,0.290000,32,0)";
        case 1408: return "Mosaic(11,14,17,20,23,26)";
        case 1409: return "DisplacementMap(11,14,17,20,\"\",23,26,29,32,35,38,3366c2,1010101,7777)";
        case 1410: return "DisplacementMapC(11,14,17,20,\"\",23,26,29,32,35,38,3366c2,1010101,7777)";
        case 1411: return "DisplacementMapA(11,14,17,20,\"\",23,26,29,32,35,38,141,1010101,7777)";
        case 1412: return "DisplacementCalc(11,14,17,20,106496,118784,131072,94208)";
        case 1413: return "ReplacementMap(11,14,17,20,\"\",23,26)";
        case 1414: return "ReplacementMapC(11,14,17,20,\"\",23,26)";
        case 1415: return "ReplacementMapA(11,14,17,20,\"\",23,26)";
        case 1416: return "ReplacementCalc(11,14,17,20,94208,106496,118784,131072)";
        case 1417: return "AntiMoire(11,114,117)";
        case 5001: return "RGB2ColorSpace(11,14,17,20,0)";
        case 5002: return "ColorSpace2RGB(11,14,17,20,0)";
        case 5003: return "AddForColorSpace(11,14,17,20,23,26,29)";
        case 5004: return "AddForColorSpaceRange(11,14,17,20,23,26,29,32,35,38,41,44,47)";
        case 5005: return "AddForColorSpace2(11,14,17,20,\"\",23,26,0)";
        case 5006: return "SubForColorSpace2(11,14,17,20,\"\",23,26,0)";
        case 5007: return "ReplaceFactor(11,14,17,20,\"\",23,26,29,32,0,135)";
        default: return "";
    }
}

// A factor text of each shape and path kind, its values distinct from the
// defaults; the path kinds hold `path` (a "qdxpath(...)" text).
inline std::string ShapeSampleText(uint32_t kind, const std::string& path = "qdxpath()") {
    // Kinds 1-12 are the alpha-only forms with no colour argument. Kinds 101-112 are the same
    // shapes with a colour ff0000 before the alpha.
    switch (kind) {
        // The diagram and frame kinds take the path text as their last argument, so a caller can
        // pass a filled-in path.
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
        // Any number that is not a shape goes to a family builder by range, and the test order
        // matters. Everything below 500 goes to the draws, whose builder also returns empty for
        // 13-100 and 113-200.
        default:
            if (kind < 500) return ObjectDrawSampleText(kind);
            if (kind < 800) return GradientSampleText(kind);
            if (kind < 900) return FillSampleText(kind);
            // This test comes before the text test, so 900-999 and 1201-1399 go to the channel
            // kinds. For example, 1356 reaches ChannelSampleText.
            if (kind < 1000 || (kind > 1200 && kind < 1400)) return ChannelSampleText(kind);
            if (kind < 1200) return TextStructureSampleText(kind);
            // This range also covers the colour-space kinds 5001-5007.
            if (kind > 1400) return FilterSampleText(kind);
            // Exactly 1200 and 1400 fall through every range and have no text.
            return "";
    }
}

}  // namespace editortest
