// The method editor's descriptors of the kind codes and the document's flag of
// the kinds that name a source object, walked over every code 1..5099 and
// compared with the ranges the editor and the document are built to.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "document/model/QDXCtrl.h"
#include "document/model/QDXFactor.h"
#include "document/vocabulary/FactorTable.h"
#include "editor/method/FactorKindTable.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/method/FactorTypeVocabulary.h"
#include "editor/method/RowTables.h"

namespace {

struct Span {
    uint32_t first, last;
};
bool InSpans(uint32_t kind, std::initializer_list<Span> spans) {
    for (const Span& s : spans)
        if (kind >= s.first && kind <= s.last) return true;
    return false;
}

// ---- the reference ranges ----

// The list a kind row opens and names its kind from; -1 for none.
int ListOf(uint32_t k) {
    struct ListSpan {
        uint32_t first, last;
        FactorTypeList types;
    };
    static constexpr ListSpan kLists[] = {
        {1, 99, FactorTypeList::kShapeAlpha},   {101, 199, FactorTypeList::kShape},
        {201, 300, FactorTypeList::kDraw},      {301, 329, FactorTypeList::kColorSpace},
        {330, 390, FactorTypeList::kDraw},      {391, 399, FactorTypeList::kColorSpace},
        {400, 499, FactorTypeList::kDraw},      {501, 799, FactorTypeList::kGradient},
        {801, 899, FactorTypeList::kFill},      {900, 999, FactorTypeList::kChannel},
        {1001, 1099, FactorTypeList::kText},    {1101, 1199, FactorTypeList::kSpecial},
        {1201, 1299, FactorTypeList::kBlend},   {1300, 1399, FactorTypeList::kChannel},
        {1401, 1417, FactorTypeList::kEffect},  {5001, 5007, FactorTypeList::kColorSpaceOp},
    };
    for (const ListSpan& s : kLists)
        if (k >= s.first && k <= s.last) return int(s.types);
    return -1;
}

int RowTopOf(uint32_t k) {
    if (InSpans(k, {{301, 399}, {931, 934}})) return 180;
    if (InSpans(k, {{1101, 1102}, {1104, 1104}, {1116, 1118}})) return 55;
    if (InSpans(k, {{1105, 1106}})) return 80;
    if (InSpans(k, {{1107, 1108}, {1112, 1112}})) return 205;
    if (InSpans(k, {{1201, 1299}, {1301, 1301}, {1351, 1351}, {1381, 1381}})) return 180;
    if (InSpans(k, {{1302, 1302}, {1352, 1352}, {1382, 1382}})) return 253;
    if (InSpans(k, {{1303, 1307}, {1353, 1357}, {1383, 1387}})) return 278;
    return 155;
}

SourceRowLabel LabelOf(uint32_t k) {
    if (InSpans(k, {{1101, 1102}})) return SourceRowLabel::kProjectionSource;
    if (k == 1109) return SourceRowLabel::kProvisionalImage;
    if (InSpans(k, {{831, 833}})) return SourceRowLabel::kMask;
    if (InSpans(k, {{835, 840}, {1409, 1411}, {1413, 1415}})) return SourceRowLabel::kMap;
    return SourceRowLabel::kSourceImage;
}

bool CellsFromSource(uint32_t k) {
    return InSpans(k, {{231, 299}, {331, 389}, {431, 499}, {1105, 1106}, {1301, 1399}, {5007, 5007}});
}

bool ReplacesBelow(uint32_t k) {
    const uint32_t op = k % 100;
    return InSpans(k, {{501, 507}, {1402, 1402}}) || (InSpans(k, {{201, 499}}) && (op == 1 || op == 31 || op == 61));
}

bool InSixteenths(uint32_t k) { return InSpans(k, {{1, 99}, {101, 199}}); }

bool ListsGradientPoints(uint32_t k) { return k == 504 || k == 604 || k == 704; }

bool PreviewedOverPicture(uint32_t k) {
    return IsColorOnlyFactorType(k) ||
           InSpans(k, {{802, 803}, {812, 813}, {834, 852}, {1113, 1113}, {1115, 1115}, {1301, 1356}});
}

bool MaskStep(uint32_t k) { return InSpans(k, {{1113, 1115}}); }

bool NamesSource(uint32_t k) {
    return InSpans(k, {{201, 499}, {831, 840}, {901, 999}, {1102, 1109}, {1112, 1113}, {1116, 1118}, {1201, 1387},
                       {1409, 1411}, {1413, 1415}, {5005, 5007}});
}

}  // namespace

TEST(FactorKindTableTest, EveryCodeFollowsTheRanges) {
    for (uint32_t k = 1; k <= 5099; ++k) {
        SCOPED_TRACE(k);
        const FactorKindEditing* e = FindFactorKindEditing(k);
        EXPECT_EQ(e != nullptr ? int(e->types) : -1, ListOf(k));
        EXPECT_EQ(QRKWFactorMethodWnd::ObjectRowTop(k), RowTopOf(k));
        EXPECT_EQ(e != nullptr ? e->label : SourceRowLabel::kSourceImage, LabelOf(k));
        EXPECT_EQ(FactorKindCellSizeFromSource(k), CellsFromSource(k));
        EXPECT_EQ(FactorKindReplacesBelow(k), ReplacesBelow(k));
        // The replacing kinds are the dark red rows.
        EXPECT_EQ(std::string(FactorTypeColorMark(k)) == "%c[AA0000]", ReplacesBelow(k));
        EXPECT_EQ(FactorKindCoordUnit(k), InSixteenths(k) ? 16 : 1);
        EXPECT_EQ(FactorKindHasGradientPoints(k), ListsGradientPoints(k));
        EXPECT_EQ(FactorKindWorksOnPixelsBelow(k), PreviewedOverPicture(k));
        EXPECT_EQ(FactorKindIsMaskStep(k), MaskStep(k));
    }
    EXPECT_EQ(FindFactorKindEditing(0), nullptr);
    EXPECT_EQ(FindFactorKindEditing(5100), nullptr);
    EXPECT_EQ(QRKWFactorMethodWnd::ObjectRowTop(0), 155);
}

// Every kind the document reads has a descriptor whose list offers it (only
// AntiMoire, 1417, is in no list), and names a source object exactly by the
// ranges; a code without a kind names none, since no factor can hold it. Its
// unit and its gradient points agree with the document and the row tables.
TEST(FactorKindTableTest, EveryDocumentKindHasItsListAndSourceFlag) {
    uint32_t kinds = 0;
    QDXFactor factor;
    for (uint32_t k = 1; k <= 5099; ++k) {
        SCOPED_TRACE(k);
        const vocabulary::FactorRow* row = vocabulary::FindFactorKind(k);
        factor.Kind = int32_t(k);
        if (row == nullptr) {
            EXPECT_FALSE(FactorKindNamesSourceObject(k));
            EXPECT_FALSE(IsObjectReferencingFactorType(factor));
            continue;
        }
        ++kinds;
        EXPECT_EQ(FactorKindNamesSourceObject(k), NamesSource(k));
        EXPECT_EQ(IsObjectReferencingFactorType(factor), NamesSource(k));
        const FactorKindEditing* e = FindFactorKindEditing(k);
        ASSERT_NE(e, nullptr);
        if (k != 1417) {
            EXPECT_GE(FactorTypeListRow(e->types, k), 0);
        }
        // The kind row's list has a popup that the row opens.
        EXPECT_NE(QRKWFactorMethodWnd::FindTypeListPopup(e->types), nullptr);
        // The unit is the document's: a move by a pixel (16 sixteenths)
        // adds 16 to a shape's place and 1 to any other kind's. A ghost
        // factor has no place of its own.
        if (k != QDXFactor::kGhostFactor) {
            factor.X1 = 0;
            factor.Translate(16, 0);
            EXPECT_EQ(factor.X1, FactorKindCoordUnit(k));
        }
        // The gradient points are the element list of the kind's rows.
        const rowtables::KindRows* rows = rowtables::FindKindRows(k);
        EXPECT_EQ(rows != nullptr && rows->list == rowtables::ElementList::kGradientPoints,
                  FactorKindHasGradientPoints(k));
    }
    EXPECT_GT(kinds, 300u);
}

// The descriptor runs are ascending and apart, so the lookup by halving finds
// each code's run.
TEST(FactorKindTableTest, RunsAreAscendingAndApart) {
    uint32_t count = 0;
    const FactorKindEditing* runs = AllFactorKindEditing(count);
    ASSERT_GT(count, 0u);
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_LE(runs[i].first, runs[i].last) << i;
        if (i > 0) {
            EXPECT_LT(runs[i - 1].last, runs[i].first) << i;
        }
        EXPECT_EQ(FindFactorKindEditing(runs[i].first), &runs[i]);
        EXPECT_EQ(FindFactorKindEditing(runs[i].last), &runs[i]);
    }
}

// Each type list that a kind row opens has its own popup state, and the
// states are the numbered ones the interaction uses.
TEST(FactorKindTableTest, TypeListPopupStates) {
    using M = QRKWFactorMethodWnd;
    const struct {
        FactorTypeList types;
        int32_t state;
    } cases[] = {
        {FactorTypeList::kDraw, 2},          {FactorTypeList::kShape, 3},       {FactorTypeList::kShapeAlpha, 100003},
        {FactorTypeList::kGradient, 5},      {FactorTypeList::kFill, 7},        {FactorTypeList::kEffect, 8},
        {FactorTypeList::kText, 9},          {FactorTypeList::kBlend, 10},      {FactorTypeList::kSpecial, 11},
        {FactorTypeList::kColorSpace, 12},   {FactorTypeList::kChannel, 13},    {FactorTypeList::kColorSpaceOp, 16},
    };
    for (const auto& c : cases) {
        const M::TypeListPopup* popup = M::FindTypeListPopup(c.types);
        ASSERT_NE(popup, nullptr) << c.state;
        EXPECT_EQ(popup->state, c.state);
    }
    static_assert(M::kCategoryPopup == 1 && M::kStepTypePopup == 4 && M::kPointModePopup == 6 &&
                  M::kColorModelPopup == 14 && M::kOperandModePopup == 15 && M::kSourceObjectPick == 101 &&
                  M::kTemplateNamePick + 1 == 111 && M::kTargetNamePick + 1 == 121 && M::kExInfoModePopup == 401);
}
