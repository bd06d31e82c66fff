// The method editor's descriptors of the factor kinds (FactorKindTable.h),
// one per run of codes treated alike, in code order.
#include "editor/method/FactorKindTable.h"

#include <algorithm>
#include <iterator>

namespace {

using KindFlag = FactorKindEditing;
using KindList = FactorTypeList;
using KindLabel = SourceRowLabel;

// Runs of codes, ascending and apart; a code in none of them has no kind row,
// its referenced-object row at the usual place, no cell fit, replaces
// nothing and holds whole pixels. The draw-another-object families (200 +
// 100v + 30p + 15c + k) split at their copy operations, which replace what
// lies below them; their resized and rotated forms (231-299, 331-389,
// 431-499) size cells by the source-size pair. The colour-space codes 301-329
// and 391-399 open the colour-space list, the other codes 201-499 the draw
// list. Only the shapes and paths (1-99, 101-199) hold sixteenths of a pixel;
// the mixed gradients 504, 604 and 704 list their points; the fills that
// reshape or take channels of the pixels below (802, 803, 812, 813,
// 834-852), the masks drawn from an object (1113, 1115) and the channel
// operations 1301-1356 work on the picture below them.
constexpr FactorKindEditing kKindEditing[] = {
    {1, 99, KindList::kShapeAlpha, 155, KindLabel::kSourceImage, KindFlag::kSixteenths},
    {101, 199, KindList::kShape, 155, KindLabel::kSourceImage, KindFlag::kSixteenths},
    {201, 201, KindList::kDraw, 155, KindLabel::kSourceImage, KindFlag::kReplacesBelow},
    {202, 230, KindList::kDraw, 155, KindLabel::kSourceImage, 0},
    {231, 231, KindList::kDraw, 155, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource | KindFlag::kReplacesBelow},
    {232, 260, KindList::kDraw, 155, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource},
    {261, 261, KindList::kDraw, 155, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource | KindFlag::kReplacesBelow},
    {262, 299, KindList::kDraw, 155, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource},
    {300, 300, KindList::kDraw, 155, KindLabel::kSourceImage, 0},
    {301, 301, KindList::kColorSpace, 180, KindLabel::kSourceImage, KindFlag::kReplacesBelow},
    {302, 329, KindList::kColorSpace, 180, KindLabel::kSourceImage, 0},
    {330, 330, KindList::kDraw, 180, KindLabel::kSourceImage, 0},
    {331, 331, KindList::kDraw, 180, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource | KindFlag::kReplacesBelow},
    {332, 360, KindList::kDraw, 180, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource},
    {361, 361, KindList::kDraw, 180, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource | KindFlag::kReplacesBelow},
    {362, 389, KindList::kDraw, 180, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource},
    {390, 390, KindList::kDraw, 180, KindLabel::kSourceImage, 0},
    {391, 399, KindList::kColorSpace, 180, KindLabel::kSourceImage, 0},
    {400, 400, KindList::kDraw, 155, KindLabel::kSourceImage, 0},
    {401, 401, KindList::kDraw, 155, KindLabel::kSourceImage, KindFlag::kReplacesBelow},
    {402, 430, KindList::kDraw, 155, KindLabel::kSourceImage, 0},
    {431, 431, KindList::kDraw, 155, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource | KindFlag::kReplacesBelow},
    {432, 460, KindList::kDraw, 155, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource},
    {461, 461, KindList::kDraw, 155, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource | KindFlag::kReplacesBelow},
    {462, 499, KindList::kDraw, 155, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource},
    {501, 503, KindList::kGradient, 155, KindLabel::kSourceImage, KindFlag::kReplacesBelow},
    {504, 504, KindList::kGradient, 155, KindLabel::kSourceImage, KindFlag::kReplacesBelow | KindFlag::kGradientPoints},
    {505, 507, KindList::kGradient, 155, KindLabel::kSourceImage, KindFlag::kReplacesBelow},
    {508, 603, KindList::kGradient, 155, KindLabel::kSourceImage, 0},
    {604, 604, KindList::kGradient, 155, KindLabel::kSourceImage, KindFlag::kGradientPoints},
    {605, 703, KindList::kGradient, 155, KindLabel::kSourceImage, 0},
    {704, 704, KindList::kGradient, 155, KindLabel::kSourceImage, KindFlag::kGradientPoints},
    {705, 799, KindList::kGradient, 155, KindLabel::kSourceImage, 0},
    {801, 801, KindList::kFill, 155, KindLabel::kSourceImage, 0},
    {802, 803, KindList::kFill, 155, KindLabel::kSourceImage, KindFlag::kWorksOnPixelsBelow},
    {804, 811, KindList::kFill, 155, KindLabel::kSourceImage, 0},
    {812, 813, KindList::kFill, 155, KindLabel::kSourceImage, KindFlag::kWorksOnPixelsBelow},
    {814, 830, KindList::kFill, 155, KindLabel::kSourceImage, 0},
    {831, 833, KindList::kFill, 155, KindLabel::kMask, 0},
    {834, 834, KindList::kFill, 155, KindLabel::kSourceImage, KindFlag::kWorksOnPixelsBelow},
    {835, 840, KindList::kFill, 155, KindLabel::kMap, KindFlag::kWorksOnPixelsBelow},
    {841, 852, KindList::kFill, 155, KindLabel::kSourceImage, KindFlag::kWorksOnPixelsBelow},
    {853, 899, KindList::kFill, 155, KindLabel::kSourceImage, 0},
    {900, 930, KindList::kChannel, 155, KindLabel::kSourceImage, 0},
    {931, 934, KindList::kChannel, 180, KindLabel::kSourceImage, 0},
    {935, 999, KindList::kChannel, 155, KindLabel::kSourceImage, 0},
    {1001, 1099, KindList::kText, 155, KindLabel::kSourceImage, 0},
    {1101, 1102, KindList::kSpecial, 55, KindLabel::kProjectionSource, 0},
    {1103, 1103, KindList::kSpecial, 155, KindLabel::kSourceImage, 0},
    {1104, 1104, KindList::kSpecial, 55, KindLabel::kSourceImage, 0},
    {1105, 1106, KindList::kSpecial, 80, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource},
    {1107, 1108, KindList::kSpecial, 205, KindLabel::kSourceImage, 0},
    {1109, 1109, KindList::kSpecial, 155, KindLabel::kProvisionalImage, 0},
    {1110, 1111, KindList::kSpecial, 155, KindLabel::kSourceImage, 0},
    {1112, 1112, KindList::kSpecial, 205, KindLabel::kSourceImage, 0},
    {1113, 1113, KindList::kSpecial, 155, KindLabel::kSourceImage, KindFlag::kMaskStep | KindFlag::kWorksOnPixelsBelow},
    {1114, 1114, KindList::kSpecial, 155, KindLabel::kSourceImage, KindFlag::kMaskStep},
    {1115, 1115, KindList::kSpecial, 155, KindLabel::kSourceImage, KindFlag::kMaskStep | KindFlag::kWorksOnPixelsBelow},
    {1116, 1118, KindList::kSpecial, 55, KindLabel::kSourceImage, 0},
    {1119, 1199, KindList::kSpecial, 155, KindLabel::kSourceImage, 0},
    {1201, 1299, KindList::kBlend, 180, KindLabel::kSourceImage, 0},
    {1300, 1300, KindList::kChannel, 155, KindLabel::kSourceImage, 0},
    {1301, 1301, KindList::kChannel, 180, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource | KindFlag::kWorksOnPixelsBelow},
    {1302, 1302, KindList::kChannel, 253, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource | KindFlag::kWorksOnPixelsBelow},
    {1303, 1307, KindList::kChannel, 278, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource | KindFlag::kWorksOnPixelsBelow},
    {1308, 1350, KindList::kChannel, 155, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource | KindFlag::kWorksOnPixelsBelow},
    {1351, 1351, KindList::kChannel, 180, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource | KindFlag::kWorksOnPixelsBelow},
    {1352, 1352, KindList::kChannel, 253, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource | KindFlag::kWorksOnPixelsBelow},
    {1353, 1356, KindList::kChannel, 278, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource | KindFlag::kWorksOnPixelsBelow},
    {1357, 1357, KindList::kChannel, 278, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource},
    {1358, 1380, KindList::kChannel, 155, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource},
    {1381, 1381, KindList::kChannel, 180, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource},
    {1382, 1382, KindList::kChannel, 253, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource},
    {1383, 1387, KindList::kChannel, 278, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource},
    {1388, 1399, KindList::kChannel, 155, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource},
    {1401, 1401, KindList::kEffect, 155, KindLabel::kSourceImage, 0},
    {1402, 1402, KindList::kEffect, 155, KindLabel::kSourceImage, KindFlag::kReplacesBelow},
    {1403, 1408, KindList::kEffect, 155, KindLabel::kSourceImage, 0},
    {1409, 1411, KindList::kEffect, 155, KindLabel::kMap, 0},
    {1412, 1412, KindList::kEffect, 155, KindLabel::kSourceImage, 0},
    {1413, 1415, KindList::kEffect, 155, KindLabel::kMap, 0},
    {1416, 1417, KindList::kEffect, 155, KindLabel::kSourceImage, 0},
    {5001, 5006, KindList::kColorSpaceOp, 155, KindLabel::kSourceImage, 0},
    {5007, 5007, KindList::kColorSpaceOp, 155, KindLabel::kSourceImage, KindFlag::kCellSizeFromSource},
};

// This is checked at compile time. Every run must have first <= last, and each run must start
// strictly after the previous run's last, so the runs are ascending and never overlap. Gaps
// between runs are allowed. For {1, 99} followed by {101, 199}, the checks read 1 <= 99 and 99 <
// 101. A run {99, 120} placed after {1, 99} fails, because 99 >= 99.
constexpr bool KindRunsAscending() {
    // std::size works on the array inside a constant expression, so this whole loop runs in the
    // compiler.
    for (size_t i = 0; i < std::size(kKindEditing); ++i) {
        // A run with first above last would hold no code. It would also mislead the halving
        // search, which orders the runs by last but then tests first.
        if (kKindEditing[i].first > kKindEditing[i].last) return false;
        // The >= rejects a run that shares even its first code with the previous run, so each code
        // belongs to at most one descriptor. Adjacent single-code runs such as {201, 201} then
        // {202, 230} pass, because 201 < 202.
        if (i > 0 && kKindEditing[i - 1].last >= kKindEditing[i].first) return false;
    }
    return true;
}
// FindFactorKindEditing depends on this order. With overlapping or unsorted runs, its halving
// search could return a run that does not hold the code, or miss one that does. An edit that
// breaks the order therefore fails the build instead.
static_assert(KindRunsAscending(), "the runs are searched by halving: keep them ascending and apart");

// ---- texts (code page 932) ----
constexpr char kRowLabelSourceImage[] = "\x8C\xB3\x89\xE6\x91\x9C";         // 元画像
// The literal is split in two so that the letter after the escape is not read as one more digit of
// it. A hex escape takes every hex digit that follows, and e is one.
constexpr char kRowLabelProjectionSource[] = "\x93\x8A\x89" "e\x8C\xB3";   // 投影元
constexpr char kRowLabelProvisionalImage[] = "\x89\xBC\x89\xE6\x91\x9C";    // 仮画像
// No split is needed here, since none of the characters following an escape is a hex digit.
constexpr char kRowLabelMask[] = "\x83}\x83X\x83N";                         // マスク
// This literal is split for the same reason as the one above, because b is a hex digit.
constexpr char kRowLabelMap[] = "\x83}\x83" "b\x83v";                       // マップ

}  // namespace

// The lookup halves the table rather than scanning it, and keeps no state. The order asserted
// above is what makes its result correct.
const FactorKindEditing* FindFactorKindEditing(uint32_t kind) noexcept {
    const FactorKindEditing* end = std::end(kKindEditing);
    // lower_bound with the comparator last < kind returns the first run whose last is at least
    // kind, which is the only run that could hold it. For kind 250, the search passes {231, 231}
    // and stops at {232, 260}.
    const FactorKindEditing* it = std::lower_bound(std::begin(kKindEditing), end, kind,
                                                   [](const FactorKindEditing& e, uint32_t k) { return e.last < k; });
    // That run holds the code only if its first is not above the code; otherwise the code falls in
    // a gap. Kind 200 stops at {201, 201} and gets null, and kind 0 gets null at {1, 99}. Kind
    // 5008 lies above every last, reaches end and also gets null.
    return it != end && it->first <= kind ? it : nullptr;
}

// Returns the table itself, which has static storage, so the pointer stays valid for the whole
// run. The count entries come in the same ascending code order that FindFactorKindEditing
// searches.
const FactorKindEditing* AllFactorKindEditing(uint32_t& count) noexcept {
    count = uint32_t(std::size(kKindEditing));
    return kKindEditing;
}

// Maps a label to its code page 932 text. Every pointer returned is to a string literal of this
// file, so it is never null and never needs freeing.
const char* SourceRowLabelText(SourceRowLabel label) noexcept {
    switch (label) {
    case SourceRowLabel::kProjectionSource: return kRowLabelProjectionSource;
    case SourceRowLabel::kProvisionalImage: return kRowLabelProvisionalImage;
    case SourceRowLabel::kMask: return kRowLabelMask;
    case SourceRowLabel::kMap: return kRowLabelMap;
    // kSourceImage has no return of its own and falls through to the return below. That return
    // also answers any value outside the named labels, for instance SourceRowLabel(9).
    case SourceRowLabel::kSourceImage: break;
    }
    return kRowLabelSourceImage;
}
