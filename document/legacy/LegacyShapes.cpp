// The format-1.0 shapes (kinds 1-12 and 101-112): the current shapes without
// their alpha item (the factor's alpha is always 255). The alpha shapes end in
// "Alpha(" where the current ones end in "A("; a colour shape has its alpha
// shape's items with the colour (slot 0) added last, or just before the path
// in "Diagram(" and "Frame(". Every count is exact.
#include <iterator>

#include "document/legacy/LegacyFields.h"
#include "document/legacy/LegacyTable.h"

namespace legacy {
namespace shapes {
namespace {

using namespace fields;
using vocabulary::Colour;
using vocabulary::Flag;
using vocabulary::Int;
using vocabulary::List;
using vocabulary::Real;

// The path codec used by both forms of "Diagram(" and "Frame("; in all four tables the path is the
// last item, so it takes up whatever text comes after the fixed numbers.
constexpr const vocabulary::ListCodec* kPath = &vocabulary::kPathList;

// The alpha shapes.
constexpr vocabulary::FactorField kDiagramAlpha[] = {Int(0, Ints[0]), Int(1, Ints[5]), List(2, kPath)};
// Items are stored in pairs across the Ints array: items 0 and 1 go to Ints[0] and Ints[5], and
// items 2 and 3 go to Ints[1] and Ints[6]. Each pair fills Ints[n] and Ints[n+5], and the other
// shapes follow the same rule.
constexpr vocabulary::FactorField kLineAlpha[] = {Int(0, Ints[0]), Int(1, Ints[5]), Int(2, Ints[1]),
                                                  Int(3, Ints[6]), Int(4, F::Width)};
// Item 7 is a flag, not a number, and goes to CurveFlag; the six numbers before the width fill the
// first three Ints pairs.
constexpr vocabulary::FactorField kCircleCurveAlpha[] = {Int(0, Ints[0]), Int(1, Ints[5]),    Int(2, Ints[1]),
                                                         Int(3, Ints[6]), Int(4, Ints[2]),    Int(5, Ints[7]),
                                                         Int(6, F::Width), Flag(7, F::CurveFlag)};
// The two reals, items 6 and 7, fill Reals[0] and Reals[1], and the width comes after them as item
// 8.
constexpr vocabulary::FactorField kArcAlpha[] = {Int(0, Ints[0]),   Int(1, Ints[5]),   Int(2, Ints[1]),
                                                 Int(3, Ints[6]),   Int(4, Ints[2]),   Int(5, Ints[7]),
                                                 Real(6, Reals[0]), Real(7, Reals[1]), Int(8, F::Width)};
// After the width, items 9 to 12 fill Reals[3] to Reals[6]; Reals[2] is never written by this
// table.
constexpr vocabulary::FactorField kArc2Alpha[] = {
    Int(0, Ints[0]),   Int(1, Ints[5]),   Int(2, Ints[1]),  Int(3, Ints[6]),   Int(4, Ints[2]),
    Int(5, Ints[7]),   Real(6, Reals[0]), Real(7, Reals[1]), Int(8, F::Width), Real(9, Reals[3]),
    Real(10, Reals[4]), Real(11, Reals[5]), Real(12, Reals[6])};
// Its first pair goes to Ints[2] and Ints[7], the third pair slot. Ints[0], Ints[5], Ints[1] and
// Ints[6] are left as they are, unlike the shapes that start at item 0 with Ints[0].
constexpr vocabulary::FactorField kCircleAlpha[] = {Int(0, Ints[2]), Int(1, Ints[7]), Int(2, F::Width)};
constexpr vocabulary::FactorField kEllipseAlpha[] = {Int(0, Ints[0]), Int(1, Ints[5]), Int(2, Ints[1]),
                                                     Int(3, Ints[6]), Int(4, Ints[2]), Int(5, Ints[7])};
// Has the same four numbers as "SquareAlpha(" plus a width as item 4; a square row has no width
// item.
constexpr vocabulary::FactorField kBoxAlpha[] = {Int(0, Ints[0]), Int(1, Ints[5]), Int(2, Ints[1]), Int(3, Ints[6]),
                                                 Int(4, F::Width)};
constexpr vocabulary::FactorField kSquareAlpha[] = {Int(0, Ints[0]), Int(1, Ints[5]), Int(2, Ints[1]),
                                                    Int(3, Ints[6])};
constexpr vocabulary::FactorField kPieAlpha[] = {Int(0, Ints[0]), Int(1, Ints[5]),   Int(2, Ints[1]),
                                                 Int(3, Ints[6]), Int(4, Ints[2]),   Int(5, Ints[7]),
                                                 Real(6, Reals[0]), Real(7, Reals[1])};
// The width, item 2, comes right after the first pair, and the path follows as item 3.
constexpr vocabulary::FactorField kFrameAlpha[] = {Int(0, Ints[0]), Int(1, Ints[5]), Int(2, F::Width),
                                                   List(3, kPath)};
// Item 0 is a reference number stored in RefNumbers[0], not a coordinate.
constexpr vocabulary::FactorField kFrameRefAlpha[] = {Int(0, RefNumbers[0]), Int(1, F::Width)};

// The colour shapes.
constexpr uint32_t kSlot0 = ColourSlot(0);
// The colour takes item 2, ahead of the path, so the path moves to item 3. In the other colour
// tables the colour is simply appended after the alpha shape's last item.
constexpr vocabulary::FactorField kDiagram[] = {Int(0, Ints[0]), Int(1, Ints[5]), Colour(2, kSlot0),
                                                List(3, kPath)};
constexpr vocabulary::FactorField kLine[] = {Int(0, Ints[0]),   Int(1, Ints[5]), Int(2, Ints[1]),
                                             Int(3, Ints[6]),   Int(4, F::Width), Colour(5, kSlot0)};
constexpr vocabulary::FactorField kCircleCurve[] = {Int(0, Ints[0]),   Int(1, Ints[5]),       Int(2, Ints[1]),
                                                    Int(3, Ints[6]),   Int(4, Ints[2]),       Int(5, Ints[7]),
                                                    Int(6, F::Width), Flag(7, F::CurveFlag), Colour(8, kSlot0)};
constexpr vocabulary::FactorField kArc[] = {Int(0, Ints[0]),   Int(1, Ints[5]),   Int(2, Ints[1]),
                                            Int(3, Ints[6]),   Int(4, Ints[2]),   Int(5, Ints[7]),
                                            Real(6, Reals[0]), Real(7, Reals[1]), Int(8, F::Width),
                                            Colour(9, kSlot0)};
// Has the same thirteen items as kArc2Alpha, with the colour as item 13. The row count must
// therefore be 14.
constexpr vocabulary::FactorField kArc2[] = {
    Int(0, Ints[0]),    Int(1, Ints[5]),    Int(2, Ints[1]),    Int(3, Ints[6]),    Int(4, Ints[2]),
    Int(5, Ints[7]),    Real(6, Reals[0]),  Real(7, Reals[1]),  Int(8, F::Width),  Real(9, Reals[3]),
    Real(10, Reals[4]), Real(11, Reals[5]), Real(12, Reals[6]), Colour(13, kSlot0)};
constexpr vocabulary::FactorField kCircle[] = {Int(0, Ints[2]), Int(1, Ints[7]), Int(2, F::Width),
                                               Colour(3, kSlot0)};
constexpr vocabulary::FactorField kEllipse[] = {Int(0, Ints[0]), Int(1, Ints[5]), Int(2, Ints[1]), Int(3, Ints[6]),
                                                Int(4, Ints[2]), Int(5, Ints[7]), Colour(6, kSlot0)};
constexpr vocabulary::FactorField kBox[] = {Int(0, Ints[0]),   Int(1, Ints[5]), Int(2, Ints[1]),
                                            Int(3, Ints[6]),   Int(4, F::Width), Colour(5, kSlot0)};
constexpr vocabulary::FactorField kSquare[] = {Int(0, Ints[0]), Int(1, Ints[5]), Int(2, Ints[1]), Int(3, Ints[6]),
                                               Colour(4, kSlot0)};
constexpr vocabulary::FactorField kPie[] = {Int(0, Ints[0]),   Int(1, Ints[5]),   Int(2, Ints[1]),
                                            Int(3, Ints[6]),   Int(4, Ints[2]),   Int(5, Ints[7]),
                                            Real(6, Reals[0]), Real(7, Reals[1]), Colour(8, kSlot0)};
// Like kDiagram, the colour sits before the path: the width is item 2, the colour item 3 and the
// path item 4.
constexpr vocabulary::FactorField kFrame[] = {Int(0, Ints[0]), Int(1, Ints[5]), Int(2, F::Width),
                                              Colour(3, kSlot0), List(4, kPath)};
// The reference number and width keep their alpha-form positions, and the colour is added as item
// 2.
constexpr vocabulary::FactorField kFrameRef[] = {Int(0, RefNumbers[0]), Int(1, F::Width), Colour(2, kSlot0)};

constexpr LegacyCount kExact = LegacyCount::kExact;
constexpr uint8_t kA255 = LegacyRow::kAlpha255;

// Each row gives the keyword, kind, count mode, item count, a second count and field list left
// empty (0 and {}), and the alpha flag, and no hook. Each count equals its table's length; for
// example, "Arc2Alpha(" has 13 items and "Arc2(" has 14. Each colour kind is its alpha kind plus
// 100, so "Line(" is 102 against 2.
const LegacyRow kShapeRows[] = {
    {"DiagramAlpha(", 1, kExact, 3, 0, kDiagramAlpha, {}, kA255},
    {"LineAlpha(", 2, kExact, 5, 0, kLineAlpha, {}, kA255},
    {"CircleCurveAlpha(", 3, kExact, 8, 0, kCircleCurveAlpha, {}, kA255},
    {"ArcAlpha(", 4, kExact, 9, 0, kArcAlpha, {}, kA255},
    {"Arc2Alpha(", 5, kExact, 13, 0, kArc2Alpha, {}, kA255},
    {"CircleAlpha(", 6, kExact, 3, 0, kCircleAlpha, {}, kA255},
    {"EllipseAlpha(", 7, kExact, 6, 0, kEllipseAlpha, {}, kA255},
    {"BoxAlpha(", 8, kExact, 5, 0, kBoxAlpha, {}, kA255},
    {"SquareAlpha(", 9, kExact, 4, 0, kSquareAlpha, {}, kA255},
    {"PieAlpha(", 10, kExact, 8, 0, kPieAlpha, {}, kA255},
    {"FrameAlpha(", 11, kExact, 4, 0, kFrameAlpha, {}, kA255},
    {"FrameRefAlpha(", 12, kExact, 2, 0, kFrameRefAlpha, {}, kA255},
    {"Diagram(", 101, kExact, 4, 0, kDiagram, {}, kA255},
    {"Line(", 102, kExact, 6, 0, kLine, {}, kA255},
    {"CircleCurve(", 103, kExact, 9, 0, kCircleCurve, {}, kA255},
    {"Arc(", 104, kExact, 10, 0, kArc, {}, kA255},
    {"Arc2(", 105, kExact, 14, 0, kArc2, {}, kA255},
    {"Circle(", 106, kExact, 4, 0, kCircle, {}, kA255},
    {"Ellipse(", 107, kExact, 7, 0, kEllipse, {}, kA255},
    {"Box(", 108, kExact, 6, 0, kBox, {}, kA255},
    {"Square(", 109, kExact, 5, 0, kSquare, {}, kA255},
    {"Pie(", 110, kExact, 9, 0, kPie, {}, kA255},
    {"Frame(", 111, kExact, 5, 0, kFrame, {}, kA255},
    {"FrameRef(", 112, kExact, 3, 0, kFrameRef, {}, kA255},
};

}  // namespace
}  // namespace shapes

// The row count comes from std::size, so adding or removing a row needs no other change here; the
// table currently holds 24 rows.
const LegacyFamily kLegacyShapeFamily = {shapes::kShapeRows, uint32_t(std::size(shapes::kShapeRows))};

}  // namespace legacy
