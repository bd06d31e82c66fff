// The parameter rows of the gradients: the two- and four-colour, mixed,
// colour-space and interpolation gradients (501-511), their alpha-only forms
// (601-606) and their colour-only forms (701-711, keyword ending in C).
//
// Every gradient edits its area: the top-left corner on P0 and the size on P2,
// the size handle measured from the corner. The corner may be negative except
// for the mixed and interpolation gradients. The end colours sit in colour
// editors (the vertical kinds in the narrower C4 and C5) or, for the
// colour-space kinds, in HSV/L/Y editors whose model the layout takes from the
// option word. The four corner colours of 503, 507, 703 and 707 are edited in
// the panel's popups and have no rows; 503 and 703 still set the alpha field
// of the colour editors C0 to C3.
//
// The mixed gradients (504, 604, 704) list their points under the area rows;
// the layout places the list, shows the area rows only while the list is not
// raised over them, and shows the selected point's rows (the point table
// below) under the list.
#include <iterator>

#include "editor/method/rows/RowMakers.h"

namespace rowtables {
namespace gradient_rows {

using namespace makers;
using namespace labels;

// ---- labels (cp932) ----
constexpr char kLeftColour[] = "\x8D\xB6\x8A\xEE\x8F\x80\x90" "F";     // 左基準色
constexpr char kRightColour[] = "\x89" "E\x8A\xEE\x8F\x80\x90" "F";    // 右基準色
constexpr char kTopColour[] = "\x8F\xE3\x90" "F";                      // 上色
constexpr char kBottomColour[] = "\x89\xBA\x90" "F";                   // 下色
constexpr char kHueBase[] = "\x90" "F\x8A\xEE\x8F\x80";                // 色基準
constexpr char kLeftDensity[] = "\x8D\xB6\x94Z\x93x";                  // 左濃度
constexpr char kRightDensity[] = "\x89" "E\x94Z\x93x";                 // 右濃度
constexpr char kTopDensity[] = "\x8F\xE3\x94Z\x93x";                   // 上濃度
constexpr char kBottomDensity[] = "\x89\xBA\x94Z\x93x";                // 下濃度
constexpr char kTopLeft[] = "\x8D\xB6\x8F\xE3";                        // 左上
constexpr char kTopRight[] = "\x89" "E\x8F\xE3";                       // 右上
constexpr char kBottomLeft[] = "\x8D\xB6\x89\xBA";                     // 左下
constexpr char kBottomRight[] = "\x89" "E\x89\xBA";                    // 右下
constexpr char kBaseDensity[] = "\x8A\xEE\x96{\x94Z";                  // 基本濃
constexpr char kZeroDistance[] = "\x96\xB3\x8B\x97\x97\xA3";           // 無距離
constexpr char kFullDistance[] = "\x91\xE5\x8B\x97\x97\xA3";           // 大距離
constexpr char kWeight[] = "\x89" "e\x8B\xBF\x97\xA6";                 // 影響率

// ---- the area ----
// The corner; the mixed and interpolation gradients keep it inside the canvas.
constexpr Row Corner(int16_t y) { return P(0, y, kStartX, kStartY, ff::PointX[0], ff::PointY[0], -10000, 10000, 1, 1); }
constexpr Row InnerCorner(int16_t y) { return P(0, y, kStartX, kStartY, ff::PointX[0], ff::PointY[0], 0, 10000, 1, 1); }
constexpr Row Area(int16_t y) { return P(2, y, kAreaWidth, kAreaHeight, ff::PointX[1], ff::PointY[1], 1, 10000, 1, 1); }

// ---- end colours: the first end Color[0], the second Color[1], each with
// its palette reference; in the colour-space kinds each with its own alpha
// byte (Level[0], Level[1]) ----
constexpr Row First(uint8_t pool, int16_t y, const char* label, bool alpha) {
    return C(pool, y, label, ff::Color[0], ff::ColorRef[0], alpha);
}
constexpr Row Second(uint8_t pool, int16_t y, const char* label, bool alpha) {
    return C(pool, y, label, ff::Color[1], ff::ColorRef[1], alpha);
}
constexpr Row FirstSpace(uint8_t pool, int16_t y, const char* label, bool alpha) {
    return H(pool, y, label, ff::Color[0], ff::ColorRef[0], ff::Level[0], alpha);
}
constexpr Row SecondSpace(uint8_t pool, int16_t y, const char* label, bool alpha) {
    return H(pool, y, label, ff::Color[1], ff::ColorRef[1], ff::Level[1], alpha);
}
constexpr Row LevelRow(uint8_t pool, int16_t y, const char* label, uint8_t level) {
    return N(pool, y, label, ff::Level[level], 0, 255, 1, 1);
}

constexpr uint32_t kAreaFlags = 0x40005;

constexpr Row kHorizontal[] = {Corner(55), Area(105), First(0, 155, kLeftColour, true),
                               Second(1, 298, kRightColour, true)};
constexpr Row kVertical[] = {Corner(55), Area(105), First(4, 155, kTopColour, true),
                             Second(5, 278, kBottomColour, true)};
constexpr Row kFourCorners[] = {Corner(55),         Area(105),          AlphaFieldOnly(0, true),
                                AlphaFieldOnly(1, true), AlphaFieldOnly(2, true), AlphaFieldOnly(3, true)};
constexpr Row kArea[] = {Corner(55), Area(105)};
constexpr Row kMixArea[] = {InnerCorner(55), Area(105)};
constexpr Row kSpaceHorizontal[] = {Corner(55), Area(105), FirstSpace(0, 180, kLeftColour, true),
                                    SecondSpace(1, 323, kRightColour, true)};
constexpr Row kSpaceVertical[] = {Corner(55), Area(105), FirstSpace(2, 180, kTopColour, true),
                                  SecondSpace(3, 303, kBottomColour, true)};
constexpr Row kInterpolation[] = {InnerCorner(55), Area(105)};
constexpr Row kSpaceInterpolation[] = {InnerCorner(80), Area(130),
                                       N(0, 180, kHueBase, ff::ColorSpaceParam[0], -1023, 663, 1, 1)};

// ---- alpha-only forms ----
constexpr Row kHorizontalAlpha[] = {Corner(55), Area(105), LevelRow(0, 155, kLeftDensity, 0),
                                    LevelRow(1, 200, kRightDensity, 1)};
// The vertical form's rows sit far apart, in the narrower N9 and N8.
constexpr Row kVerticalAlpha[] = {Corner(55), Area(105), LevelRow(9, 155, kTopDensity, 0),
                                  LevelRow(8, 378, kBottomDensity, 1)};
constexpr Row kFourCornersAlpha[] = {Corner(55),
                                     Area(105),
                                     LevelRow(0, 155, kTopLeft, 0),
                                     LevelRow(1, 180, kTopRight, 1),
                                     LevelRow(2, 205, kBottomLeft, 2),
                                     LevelRow(3, 230, kBottomRight, 3)};
constexpr Row kMixAreaAlpha[] = {InnerCorner(55), Area(105), LevelRow(10, 155, kBaseDensity, 0)};

// ---- colour-only forms: the same editors without their alpha fields ----
constexpr Row kHorizontalC[] = {Corner(55), Area(105), First(0, 155, kLeftColour, false),
                                Second(1, 298, kRightColour, false)};
constexpr Row kVerticalC[] = {Corner(55), Area(105), First(4, 155, kTopColour, false),
                              Second(5, 278, kBottomColour, false)};
constexpr Row kFourCornersC[] = {Corner(55),          Area(105),           AlphaFieldOnly(0, false),
                                 AlphaFieldOnly(1, false), AlphaFieldOnly(2, false), AlphaFieldOnly(3, false)};
constexpr Row kSpaceHorizontalC[] = {Corner(55), Area(105), FirstSpace(0, 180, kLeftColour, false),
                                     SecondSpace(1, 323, kRightColour, false)};
constexpr Row kSpaceVerticalC[] = {Corner(55), Area(105), FirstSpace(2, 180, kTopColour, false),
                                   SecondSpace(3, 303, kBottomColour, false)};

// A mixed gradient: its area rows, then the point list (which raises
// RowFlags to 0x4000D while a point is selected).
template <size_t K>
constexpr KindRows MixKind(uint32_t kind, const Row (&rows)[K]) {
    return KindRows{kind, rows, uint32_t(K), kAreaFlags, ElementList::kGradientPoints, 0};
}

// In kind order (looked up by binary search).
constexpr KindRows kKinds[] = {
    Kind(501, kHorizontal, kAreaFlags),
    Kind(502, kVertical, kAreaFlags),
    Kind(503, kFourCorners, kAreaFlags),
    MixKind(504, kMixArea),
    Kind(505, kSpaceHorizontal, kAreaFlags),
    Kind(506, kSpaceVertical, kAreaFlags),
    Kind(507, kArea, kAreaFlags),
    Kind(508, kInterpolation, kAreaFlags),
    Kind(509, kInterpolation, kAreaFlags),
    Kind(510, kSpaceInterpolation, kAreaFlags),
    Kind(511, kSpaceInterpolation, kAreaFlags),
    Kind(601, kHorizontalAlpha, kAreaFlags),
    Kind(602, kVerticalAlpha, kAreaFlags),
    Kind(603, kFourCornersAlpha, kAreaFlags),
    MixKind(604, kMixAreaAlpha),
    Kind(605, kInterpolation, kAreaFlags),
    Kind(606, kInterpolation, kAreaFlags),
    Kind(701, kHorizontalC, kAreaFlags),
    Kind(702, kVerticalC, kAreaFlags),
    Kind(703, kFourCornersC, kAreaFlags),
    MixKind(704, kMixArea),
    Kind(705, kSpaceHorizontalC, kAreaFlags),
    Kind(706, kSpaceVerticalC, kAreaFlags),
    Kind(707, kArea, kAreaFlags),
    Kind(708, kInterpolation, kAreaFlags),
    Kind(709, kInterpolation, kAreaFlags),
    Kind(710, kSpaceInterpolation, kAreaFlags),
    Kind(711, kSpaceInterpolation, kAreaFlags),
};

static_assert(InKindOrder(kKinds), "the kinds are looked up in kind order");

// ---- the selected point of a mixed gradient ----
// A point holds thirteen doubles, which the file format and the panel count
// from 1: 1 x and 2 y (the centre), 3 zeroRadius (no-reach distance, "無距離"),
// 4 fullRadius (full-reach distance, "大距離"), 5 scaleUp, 6 scaleDown,
// 7 scaleLeft, 8 scaleRight, 9 alpha, 10 red, 11 green, 12 blue and
// 13 strength (the weight, "影響率"). The rows show them as they are (unit 2);
// the scales are listed left, up, right, down, not in the record's order.
using Point = MixGradationPoint;

constexpr PointRow kPointRows[] = {
    {Widget::kPair, 3, 0, kCentreX, kCentreY, &Point::x, &Point::y, -10000, 10000, 1, 2, kDragNone, false},
    {Widget::kNumeric, 0, 50, kZeroDistance, nullptr, &Point::zeroRadius, nullptr, 0, 10000, 1, 2, kDragZoom, false},
    {Widget::kNumeric, 1, 75, kFullDistance, nullptr, &Point::fullRadius, nullptr, 0, 10000, 1, 2, kDragZoom, false},
    {Widget::kNumeric, 2, 100, kLeftScale, nullptr, &Point::scaleLeft, nullptr, 0, 10000, 0.01, 2, kDragSensitivity,
     false},
    {Widget::kNumeric, 3, 125, kTopScale, nullptr, &Point::scaleUp, nullptr, 0, 10000, 0.01, 2, kDragSensitivity,
     false},
    {Widget::kNumeric, 4, 150, kRightScale, nullptr, &Point::scaleRight, nullptr, 0, 10000, 0.01, 2, kDragSensitivity,
     false},
    {Widget::kNumeric, 5, 175, kBottomScale, nullptr, &Point::scaleDown, nullptr, 0, 10000, 0.01, 2, kDragSensitivity,
     false},
    {Widget::kNumeric, 7, 200, kDensity, nullptr, &Point::alpha, nullptr, 0, 255, 1, 2, kDragNone, true},
    {Widget::kNumeric, 6, 225, kWeight, nullptr, &Point::strength, nullptr, 0, 100, 0.01, 2, kDragSensitivity, false},
};

}  // namespace gradient_rows

constinit const RowFamily kGradientRows = MakeRowFamily(gradient_rows::kKinds);

const PointRow* GradientPointRows(uint32_t& count) noexcept {
    count = uint32_t(std::size(gradient_rows::kPointRows));
    return gradient_rows::kPointRows;
}

}  // namespace rowtables
