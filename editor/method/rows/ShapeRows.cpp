// The parameter rows of the shapes and paths (kinds 1-12, which draw into
// the alpha channel, and 101-112, the same shapes drawn in a colour).
//
// Geometry is kept in sixteenths of a pixel and shown in pixels; a colour
// form adds its colour editor (without alpha, 98 high) and moves the rows
// after it down by its height. The path kinds put their step list under
// their rows; the list and the rows of the selected step are laid out by the
// layout itself.
#include <iterator>

#include "editor/method/rows/RowMakers.h"

namespace rowtables {
namespace shape_rows {

using namespace makers;
using namespace labels;

// ---- labels (cp932) ----
constexpr char kEndX[] = "\x8FI\x93\x5FX";                  // 終点X
constexpr char kEndY[] = "\x8FI\x93\x5FY";                  // 終点Y
constexpr char kThickness[] = "\x91\xBE\x82\xB3";           // 太さ
constexpr char kStartAngle[] = "\x8En\x8Ap\x93x";            // 始角度
constexpr char kEndAngle[] = "\x8FI\x8Ap\x93x";              // 終角度

// The rows the shapes share. Geometry is in sixteenths of a pixel, shown in
// pixels (unit 3); angles in radians shown in degrees (unit 4).
constexpr Row Start(int16_t y) { return P(0, y, kStartX, kStartY, ff::PointX[0], ff::PointY[0], -10000, 10000, 1, 3); }
constexpr Row End(int16_t y) { return P(1, y, kEndX, kEndY, ff::PointX[1], ff::PointY[1], -10000, 10000, 1, 3); }
constexpr Row Centre(int16_t y) { return P(2, y, kCentreX, kCentreY, ff::PointX[2], ff::PointY[2], -10000, 10000, 1, 3); }
constexpr Row Thickness(uint8_t n, int16_t y) { return N(n, y, kThickness, ff::Width, 0, 1000, 0.1, 3, kDragZoom); }
constexpr Row Radius(uint8_t n, int16_t y) { return N(n, y, kRadius, ff::Width, 0, 1000, 1, 3, kDragZoom); }
constexpr Row Density(uint8_t n, int16_t y) { return N(n, y, kDensity, ff::Level[0], 0, 255, 1, 1); }
constexpr Row StartAngle(int16_t y) { return N(1, y, kStartAngle, ff::Real[0], -360, 360, 0.5, 4, kDragSensitivity); }
constexpr Row EndAngle(int16_t y) { return N(2, y, kEndAngle, ff::Real[1], -360, 360, 0.5, 4, kDragSensitivity); }
constexpr Row Scale(uint8_t n, int16_t y, const char* label, uint8_t real) {
    return N(n, y, label, ff::Real[real], -1000, 1000, 0.01, 2, kDragSensitivity);
}
constexpr Row Reference(int16_t y) { return N(0, y, kRefNumber, ff::RefNumber[0], 0, 1000, 0.1, 1); }
// The colour editor of the colour forms, without its alpha field (98 high).
constexpr Row DrawColour(int16_t y) { return C(0, y, kDrawColour, ff::Color[0], ff::ColorRef[0], false); }

// ---- shapes and paths, alpha forms (1-12) ----
constexpr Row kDiagramA[] = {Density(2, 55)};
constexpr Row kLineA[] = {Start(55), End(105), Thickness(0, 155), Density(7, 180)};
constexpr Row kCircleCurveA[] = {Start(55), End(105), Centre(155), Thickness(0, 205), Density(7, 255)};
constexpr Row kArcA[] = {Start(55),      End(105),          Centre(155),   StartAngle(205),
                         EndAngle(230), Thickness(0, 255), Density(7, 280)};
constexpr Row kArc2A[] = {Start(55),
                          End(105),
                          Centre(155),
                          StartAngle(205),
                          EndAngle(230),
                          Thickness(0, 255),
                          Scale(3, 280, kLeftScale, 3),
                          Scale(4, 305, kTopScale, 4),
                          Scale(5, 330, kRightScale, 5),
                          Scale(6, 355, kBottomScale, 6),
                          Density(7, 380)};
constexpr Row kCircleA[] = {Centre(55), Radius(0, 105), Density(1, 130)};
constexpr Row kEllipseA[] = {Start(55), End(105), Centre(155), Density(7, 205)};
constexpr Row kSquareA[] = {Start(55), End(105), Density(7, 155)};
constexpr Row kPieA[] = {Start(55), End(105), Centre(155), StartAngle(205), EndAngle(230), Density(7, 255)};
constexpr Row kFrameA[] = {Density(2, 55), Thickness(1, 80)};
constexpr Row kFrameRefA[] = {Reference(55), Thickness(1, 80), Density(2, 105)};

// ---- colour forms (101-112): the colour editor, the rows after it 98 lower ----
constexpr Row kDiagram[] = {DrawColour(55), Density(2, 153)};
constexpr Row kLine[] = {Start(55), End(105), Thickness(0, 155), DrawColour(180), Density(7, 278)};
constexpr Row kCircleCurve[] = {Start(55),         End(105),        Centre(155),
                                Thickness(0, 205), DrawColour(255), Density(7, 353)};
constexpr Row kArc[] = {Start(55),         End(105),        Centre(155),    StartAngle(205),
                        EndAngle(230),     Thickness(0, 255), DrawColour(280), Density(7, 378)};
constexpr Row kArc2[] = {Start(55),
                         End(105),
                         Centre(155),
                         StartAngle(205),
                         EndAngle(230),
                         Thickness(0, 255),
                         Scale(3, 280, kLeftScale, 3),
                         Scale(4, 305, kTopScale, 4),
                         Scale(5, 330, kRightScale, 5),
                         Scale(6, 355, kBottomScale, 6),
                         DrawColour(380),
                         Density(7, 478)};
constexpr Row kCircle[] = {Centre(55), Radius(0, 105), DrawColour(130), Density(1, 228)};
constexpr Row kEllipse[] = {Start(55), End(105), Centre(155), DrawColour(205), Density(7, 303)};
constexpr Row kSquare[] = {Start(55), End(105), DrawColour(155), Density(7, 253)};
constexpr Row kPie[] = {Start(55),     End(105),        Centre(155),   StartAngle(205),
                        EndAngle(230), DrawColour(255), Density(7, 353)};
constexpr Row kFrame[] = {DrawColour(55), Density(2, 153), Thickness(1, 178)};
constexpr Row kFrameRef[] = {Reference(55), Thickness(1, 80), DrawColour(105), Density(2, 203)};

// A path kind: its rows, then the step list from listTop (the list sets
// RowFlags by the selected step).
template <size_t K>
constexpr KindRows PathKind(uint32_t kind, const Row (&rows)[K], int16_t listTop) {
    return KindRows{kind, rows, uint32_t(K), 0, ElementList::kPathSteps, listTop};
}

// In kind order (looked up by binary search).
constexpr KindRows kKinds[] = {
    PathKind(1, kDiagramA, 80),
    Kind(2, kLineA, 0x3),
    Kind(3, kCircleCurveA, 0x7),
    Kind(4, kArcA, 0x7),
    Kind(5, kArc2A, 0x7),
    Kind(6, kCircleA, 0x4),
    Kind(7, kEllipseA, 0x7),
    Kind(8, kLineA, 0x3),  // BoxA: the rows of LineA
    Kind(9, kSquareA, 0x3),
    Kind(10, kPieA, 0x7),
    PathKind(11, kFrameA, 105),
    Kind(12, kFrameRefA, 0x0),
    PathKind(101, kDiagram, 178),
    Kind(102, kLine, 0x3),
    Kind(103, kCircleCurve, 0x7),
    Kind(104, kArc, 0x7),
    Kind(105, kArc2, 0x7),
    Kind(106, kCircle, 0x4),
    Kind(107, kEllipse, 0x7),
    Kind(108, kLine, 0x3),  // Box: the rows of Line
    Kind(109, kSquare, 0x3),
    Kind(110, kPie, 0x7),
    PathKind(111, kFrame, 203),
    Kind(112, kFrameRef, 0x0),
};

static_assert(InKindOrder(kKinds), "the kinds are looked up in kind order");

}  // namespace shape_rows

constinit const RowFamily kShapeRows = MakeRowFamily(shape_rows::kKinds);

}  // namespace rowtables
