// The parameter rows of the factors that combine the canvas with another
// object pixel by pixel: the channel kinds (901-904), the colour-space
// composites (931-934), the alpha arithmetic (961-967), the blend modes
// (1201-1219) with their colour-only forms (1251-1269), and the conditional
// replacements (1301-1307, 1351-1357, 1381-1387).
//
// Every kind edits the processed rectangle in whole pixels (corner on P0, size
// on P2, the size handle measured from the corner) and the top-left corner of
// the part taken from the other object on P1; the conditional replacements add
// that part's size on P3, repeated over the rectangle. The panel draws the
// other object's row in the gap the rows leave, which is why the composites
// and blend modes start 25 lower and the conditional kinds put the source
// rows under their condition.
//
// The kinds fall into two runs of kinds (901-967, 1201-1387) with the text
// and structure kinds between them, so the file gives two families.
#include <iterator>

#include "editor/method/rows/RowMakers.h"

namespace rowtables {
namespace channel_rows {

using namespace makers;
using namespace labels;

// ---- labels (cp932) ----
constexpr char kAlphaStrength[] = "A\x8B\xAD\x93x";              // A強度
constexpr char kRedStrength[] = "R\x8B\xAD\x93x";                // R強度
constexpr char kGreenStrength[] = "G\x8B\xAD\x93x";              // G強度
constexpr char kBlueStrength[] = "B\x8B\xAD\x93x";               // B強度

// ---- the rectangle and the part of the other object ----
constexpr Row Corner(int16_t y) { return P(0, y, kStartX, kStartY, ff::PointX[0], ff::PointY[0], -10000, 10000, 1, 1); }
constexpr Row Area(int16_t y) { return P(2, y, kAreaWidth, kAreaHeight, ff::PointX[1], ff::PointY[1], 1, 10000, 1, 1); }
constexpr Row Source(int16_t y) {
    return P(1, y, kSourceX, kSourceY, ff::PointX[2], ff::PointY[2], -10000, 10000, 1, 1);
}
constexpr Row SourceSize(int16_t y) {
    return P(3, y, kSourceWidth, kSourceHeight, ff::PointX[3], ff::PointY[3], 1, 10000, 1, 1);
}
constexpr Row LevelRow(uint8_t pool, int16_t y, const char* label, uint8_t level) {
    return N(pool, y, label, ff::Level[level], 0, 255, 1, 1);
}
// A channel weight: a 16.16 matrix entry shown as its value.
constexpr Row Weight(uint8_t pool, int16_t y, const char* label, uint8_t entry) {
    return N(pool, y, label, ff::Matrix[entry], -10, 10, 1.0 / 256, 5);
}

constexpr uint32_t kAreaFlags = 0x40005;

// ---- channels and alpha arithmetic ----
constexpr Row kSourceOnly[] = {Corner(55), Area(105), Source(180)};
constexpr Row kChannelCopy[] = {Corner(55),
                                Area(105),
                                Source(180),
                                LevelRow(0, 230, kAlphaStrength, 0),
                                LevelRow(1, 255, kRedStrength, 1),
                                LevelRow(2, 280, kGreenStrength, 2),
                                LevelRow(3, 305, kBlueStrength, 3)};
// The weights of red, green and blue on the matrix diagonal.
constexpr Row kMulSaturationBitmap[] = {Corner(55),
                                        Area(105),
                                        Source(180),
                                        Weight(2, 230, kRedAmount, 0),
                                        Weight(3, 255, kGreenAmount, 11),
                                        Weight(4, 280, kBlueAmount, 22)};
// The composites and Xor have no opacity of their own.
constexpr Row kComposite[] = {Corner(80), Area(130), Source(205)};

constexpr KindRows kChannelKinds[] = {
    Kind(901, kSourceOnly, kAreaFlags),
    Kind(902, kChannelCopy, kAreaFlags),
    Kind(903, kMulSaturationBitmap, kAreaFlags),
    Kind(904, kSourceOnly, kAreaFlags),
    Kind(931, kComposite, kAreaFlags),
    Kind(932, kComposite, kAreaFlags),
    Kind(933, kComposite, kAreaFlags),
    Kind(934, kComposite, kAreaFlags),
    Kind(961, kSourceOnly, kAreaFlags),
    Kind(962, kSourceOnly, kAreaFlags),
    Kind(963, kSourceOnly, kAreaFlags),
    Kind(964, kSourceOnly, kAreaFlags),
    Kind(965, kSourceOnly, kAreaFlags),
    Kind(966, kSourceOnly, kAreaFlags),
    Kind(967, kSourceOnly, kAreaFlags),
};
static_assert(InKindOrder(kChannelKinds), "the kinds are looked up in kind order");

// ---- blend modes ----
constexpr Row kBlend[] = {Corner(80), Area(130), Source(205), LevelRow(0, 255, kDensity, 0)};

// ---- conditional replacement: the condition, then the source part ----
constexpr Row kFromAlpha[] = {Corner(55),      Area(105),      LevelRow(0, 155, kTargetAlpha, 0),
                              Source(205),     SourceSize(255), LevelRow(2, 305, kStrength, 2)};
// The colour looked for has no alpha: C8, which shows none.
constexpr Row kFromColor[] = {Corner(55),  Area(105),       C(8, 155, kTargetColour, ff::Color[0], ff::ColorRef[0], false),
                              Source(278), SourceSize(328), LevelRow(2, 378, kStrength, 2)};
constexpr Row kFromData[] = {Corner(55),  Area(105),       C(0, 155, kTargetValue, ff::Color[0], ff::ColorRef[0], true),
                             Source(303), SourceSize(353), LevelRow(2, 403, kStrength, 2)};
// The comparisons keep their strength in the opacity byte, shown in N2 all
// the same.
constexpr Row kCompare[] = {Corner(55),  Area(105),       C(0, 155, kConditionValue, ff::Color[0], ff::ColorRef[0], true),
                            Source(303), SourceSize(353), LevelRow(2, 403, kStrength, 0)};

constexpr KindRows kBlendKinds[] = {
    Kind(1201, kBlend, kAreaFlags),      Kind(1202, kBlend, kAreaFlags),      Kind(1203, kBlend, kAreaFlags),
    Kind(1204, kBlend, kAreaFlags),      Kind(1205, kBlend, kAreaFlags),      Kind(1206, kBlend, kAreaFlags),
    Kind(1207, kBlend, kAreaFlags),      Kind(1208, kBlend, kAreaFlags),      Kind(1209, kBlend, kAreaFlags),
    Kind(1210, kBlend, kAreaFlags),      Kind(1211, kBlend, kAreaFlags),      Kind(1212, kBlend, kAreaFlags),
    Kind(1213, kComposite, kAreaFlags),  Kind(1214, kBlend, kAreaFlags),      Kind(1215, kBlend, kAreaFlags),
    Kind(1216, kBlend, kAreaFlags),      Kind(1217, kBlend, kAreaFlags),      Kind(1218, kBlend, kAreaFlags),
    Kind(1219, kBlend, kAreaFlags),
    Kind(1251, kBlend, kAreaFlags),      Kind(1252, kBlend, kAreaFlags),      Kind(1253, kBlend, kAreaFlags),
    Kind(1254, kBlend, kAreaFlags),      Kind(1255, kBlend, kAreaFlags),      Kind(1256, kBlend, kAreaFlags),
    Kind(1257, kBlend, kAreaFlags),      Kind(1258, kBlend, kAreaFlags),      Kind(1259, kBlend, kAreaFlags),
    Kind(1260, kBlend, kAreaFlags),      Kind(1261, kBlend, kAreaFlags),      Kind(1262, kBlend, kAreaFlags),
    Kind(1263, kComposite, kAreaFlags),  Kind(1264, kBlend, kAreaFlags),      Kind(1265, kBlend, kAreaFlags),
    Kind(1266, kBlend, kAreaFlags),      Kind(1267, kBlend, kAreaFlags),      Kind(1268, kBlend, kAreaFlags),
    Kind(1269, kBlend, kAreaFlags),
    Kind(1301, kFromAlpha, kAreaFlags),  Kind(1302, kFromColor, kAreaFlags),  Kind(1303, kFromData, kAreaFlags),
    Kind(1304, kCompare, kAreaFlags),    Kind(1305, kCompare, kAreaFlags),    Kind(1306, kCompare, kAreaFlags),
    Kind(1307, kCompare, kAreaFlags),
    Kind(1351, kFromAlpha, kAreaFlags),  Kind(1352, kFromColor, kAreaFlags),  Kind(1353, kFromData, kAreaFlags),
    Kind(1354, kCompare, kAreaFlags),    Kind(1355, kCompare, kAreaFlags),    Kind(1356, kCompare, kAreaFlags),
    Kind(1357, kCompare, kAreaFlags),
    Kind(1381, kFromAlpha, kAreaFlags),  Kind(1382, kFromColor, kAreaFlags),  Kind(1383, kFromData, kAreaFlags),
    Kind(1384, kCompare, kAreaFlags),    Kind(1385, kCompare, kAreaFlags),    Kind(1386, kCompare, kAreaFlags),
    Kind(1387, kCompare, kAreaFlags),
};
static_assert(InKindOrder(kBlendKinds), "the kinds are looked up in kind order");

}  // namespace channel_rows

constinit const RowFamily kChannelRows = MakeRowFamily(channel_rows::kChannelKinds);
constinit const RowFamily kBlendRows = MakeRowFamily(channel_rows::kBlendKinds);

}  // namespace rowtables
