// The method editor's vocabulary of factor kinds, checked against the
// document's descriptor table (every kind named, categorised and offered by its
// category's list), against the arithmetic the lists were first written with,
// and against the code page 932 decoder for its texts.
#include "editor/method/FactorTypeVocabulary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/model/QDXFactor.h"
#include "document/vocabulary/FactorTable.h"
#include "editor/method/FactorMethodWnd.h"
#include "platform/Cp932.h"
#include "windows/widgets/ListWindow.h"

namespace editortest {
namespace {

constexpr uint32_t kAntiMoire = 1417;  // shown and edited, offered by no list

std::u16string Decode(const char* cp932) {
    std::u16string out(std::strlen(cp932) + 1, u'\0');
    const ptrdiff_t n = platform::Cp932ToUtf16(cp932, std::strlen(cp932), out.data(), out.size());
    if (n < 0) return u"<not code page 932>";
    out.resize(size_t(n));
    return out;
}

bool IsNamed(uint32_t kind) { return std::strcmp(FactorTypeDisplayName(kind), "???") != 0; }

// Collects every code from 0 up to and including kMaxFactorKind that the document's descriptor
// table resolves, in ascending order; the later walks treat this as the set of real kinds.
std::vector<uint32_t> DescriptorKinds() {
    std::vector<uint32_t> kinds;
    for (uint32_t k = 0; k <= vocabulary::kMaxFactorKind; ++k)
        if (vocabulary::FindFactorKind(k) != nullptr) kinds.push_back(k);
    return kinds;
}

TEST(FactorTypeVocabularyTest, EveryDescriptorKindHasANameACategoryAndItsListRow) {
    // The table's own consistency check must pass first, signalled by an empty message; any other
    // text stops the test and is printed by ASSERT_STREQ.
    ASSERT_STREQ(vocabulary::CheckFactorTable(), "");
    const std::vector<uint32_t> kinds = DescriptorKinds();
    ASSERT_GT(kinds.size(), 300u);
    for (uint32_t k : kinds) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(IsNamed(k));
        // The editor's category is taken from the kind code alone, so the list checked here is the
        // one the kind row would open for this kind.
        const uint32_t category = QRKWFactorMethodWnd::FactorTypeCategory(k);
        const FactorCategory* c = GetFactorCategory(category);
        ASSERT_NE(c, nullptr);
        const int32_t row = FactorTypeListRow(c->types, k);
        // AntiMoire is the one descriptor kind that no list offers, so its row must be -1 rather
        // than a position.
        if (k == kAntiMoire) {
            EXPECT_EQ(row, -1);
            continue;
        }
        ASSERT_GE(row, 0);
        // Row and kind must round-trip: the row found for k, read back with k as the current kind,
        // gives k again.
        EXPECT_EQ(FactorTypeListKind(c->types, row, k), k);
    }
    // Both ways: a name for a kind the document does not know would be a
    // stale row.
    for (uint32_t k = 0; k <= 6000; ++k)
        if (IsNamed(k)) {
            // The reverse direction: any code in 0..6000 with a name must also have a document
            // descriptor.
            EXPECT_NE(vocabulary::FindFactorKind(k), nullptr) << k;
        }
}

TEST(FactorTypeVocabularyTest, EveryListRowIsADescriptorKindOfACategoryThatOpensThatList) {
    // Walks every type list by index, so each list must have at least one row, and each row's kind
    // must point back to the same list through its category.
    for (uint32_t l = 0; l < kFactorTypeListCount; ++l) {
        const FactorTypeList list = FactorTypeList(l);
        const FactorTypeRows rows = GetFactorTypeRows(list);
        ASSERT_GT(rows.count, 0u) << l;
        for (uint32_t r = 0; r < rows.count; ++r) {
            const uint32_t k = rows.kinds[r];
            SCOPED_TRACE(testing::Message() << "list " << l << " row " << r << " kind " << k);
            EXPECT_NE(vocabulary::FindFactorKind(k), nullptr);
            EXPECT_EQ(GetFactorCategory(QRKWFactorMethodWnd::FactorTypeCategory(k))->types, list);
            EXPECT_EQ(FactorTypeListRow(list, k), int32_t(r));
            EXPECT_EQ(FactorTypeListKind(list, int32_t(r), k), k);
        }
        // A row before the first or past the last picks no kind, and FactorTypeListKind reports
        // that as 0.
        EXPECT_EQ(FactorTypeListKind(list, -1, rows.kinds[0]), 0u) << l;
        EXPECT_EQ(FactorTypeListKind(list, int32_t(rows.count), rows.kinds[0]), 0u) << l;
    }
}

TEST(FactorTypeVocabularyTest, CategoriesAndTheirFirstKinds) {
    for (uint32_t c = 0; c < kFactorCategoryCount; ++c) {
        const FactorCategory* category = GetFactorCategory(c);
        ASSERT_NE(category, nullptr);
        // A category's first kind maps back to that category and sits on row 0 of its list, which
        // is where the list opens for a fresh choice.
        EXPECT_EQ(QRKWFactorMethodWnd::FactorTypeCategory(category->firstKind), c) << c;
        EXPECT_EQ(FactorTypeListRow(category->types, category->firstKind), 0) << c;
        EXPECT_EQ(FactorCategoryName(c), category->name);
    }
    // One past the last category gives no descriptor and an empty name rather than reading past
    // the table.
    EXPECT_EQ(GetFactorCategory(kFactorCategoryCount), nullptr);
    EXPECT_STREQ(FactorCategoryName(kFactorCategoryCount), "");
    EXPECT_EQ(Decode(FactorCategoryName(0)), u"基本描画");
    EXPECT_EQ(Decode(FactorCategoryName(3)), u"色・透過度合成");
    EXPECT_EQ(Decode(FactorCategoryName(8)), u"グラデーション作成");
    EXPECT_EQ(Decode(FactorCategoryName(15)), u"色空間+回転");
    EXPECT_EQ(Decode(FactorCategoryName(16)), u"色空間演算");
}

TEST(FactorTypeVocabularyTest, CategoryRangesAtTheirEdges) {
    const struct {
        uint32_t kind;
        uint32_t category;
    } cases[] = {
        {0, 10},    {99, 10},    {100, 9},    {199, 9},    {200, 0},    {229, 0},    {230, 6},
        {259, 6},   {260, 7},    {299, 7},    {300, 4},    {329, 4},    {330, 14},   {359, 14},
        {360, 15},  {389, 15},   {390, 4},    {399, 4},    {400, 5},    {499, 5},    {500, 8},
        {799, 8},   {800, 2},    {899, 2},    {900, 3},    {999, 3},    {1000, 12},  {1099, 12},
        {1100, 13}, {1199, 13},  {1200, 1},   {1299, 1},   {1300, 3},   {1399, 3},   {1400, 11},
        {1499, 11}, {1500, 16},  {5000, 16},  {5099, 16},  {5100, 0},   {6000, 0},   {0xFFFFFFFFu, 0},
    };
    // Each pair holds the two edge codes of a span. For example 229 is in category 0 but 230 is in
    // 6, and 259 in 6 but 260 in 7, so the draw hundreds split into sub-ranges of thirty. Codes
    // from 5100 up, including 0xFFFFFFFF, fall back to category 0.
    for (const auto& c : cases) EXPECT_EQ(QRKWFactorMethodWnd::FactorTypeCategory(c.kind), c.category) << c.kind;
}

TEST(FactorTypeVocabularyTest, DisplayNamesDecodeToTheirTexts) {
    const struct {
        uint32_t kind;
        const char16_t* text;
    } cases[] = {
        {1, u"詳細設定"},
        {112, u"輪郭(参照)"},
        {201, u"コピー"},
        {246, u"コピー(色のみ)"},  // a family kind: the operation alone
        {480, u"Back(色のみ)"},
        {394, u"色域で合成(色のみ)"},
        {934, u"明度/輝度のみ上書き"},
        {1108, u"rθ行列で変形描画"},
        {1304, u"条件(≧,&)でコピー"},
        {1355, u"条件(≦,&)で色描画"},
        {1417, u"アンチモアレ"},
        {5001, u"RGB→色空間"},
        {5007, u"分布置換"},
    };
    // Names are stored as code page 932 bytes, so each is decoded before it is compared with the
    // UTF-16 text.
    for (const auto& c : cases) EXPECT_EQ(Decode(FactorTypeDisplayName(c.kind)), c.text) << c.kind;
    for (uint32_t kind : {0u, 13u, 100u, 206u, 300u, 481u, 1418u, 5000u, 5008u, 0xFFFFFFFFu})
        EXPECT_STREQ(FactorTypeDisplayName(kind), "???") << kind;
    // Kinds 101..112 share their names with 1..12; the comparison is by text, not by pointer.
    for (uint32_t k = 1; k <= 12; ++k) EXPECT_STREQ(FactorTypeDisplayName(k + 100), FactorTypeDisplayName(k)) << k;
    // Channel kinds 1382 and 1383 share their names with fill kinds 823 and 824.
    EXPECT_STREQ(FactorTypeDisplayName(1382), FactorTypeDisplayName(823));
    EXPECT_STREQ(FactorTypeDisplayName(1383), FactorTypeDisplayName(824));
    // Every name is valid code page 932.
    for (uint32_t k = 0; k <= vocabulary::kMaxFactorKind; ++k)
        if (IsNamed(k)) {
            // The sentinel from Decode marks a name that the code page 932 decoder rejected.
            EXPECT_NE(Decode(FactorTypeDisplayName(k)), u"<not code page 932>") << k;
        }
}

// The row and pick arithmetic of each list as the editor was first written,
// for the kinds the list holds; the tables must agree with it.
int32_t ReferenceRow(FactorTypeList list, int32_t k) {
    // The kinds of a list come in several runs, and each run has its own offset. For the gradient
    // list, rows 0..6 are 501..507, rows 7..10 are 601..604 and rows 11..17 are 701..707. Rows
    // 18..21 then wrap back to 508..511, rows 22..23 to 605..606, and rows from 24 go to 708
    // onward. So kind 601 gives 601-594 = 7.
    switch (list) {
    case FactorTypeList::kShapeAlpha: return k - 1;
    case FactorTypeList::kShape: return k - 101;
    case FactorTypeList::kGradient:
        return k <= 507   ? k - 501
               : k <= 600 ? k - 490
               : k <= 604 ? k - 594
               : k <= 700 ? k - 583
               : k <= 707 ? k - 690
                          : k - 684;
    case FactorTypeList::kEffect: return k - 1401;
    case FactorTypeList::kText: return k - 1001;
    case FactorTypeList::kBlend: return k <= 1250 ? k - 1201 : k - 1232;
    case FactorTypeList::kSpecial: return k - 1101;
    // The colour space rows are 301..305, then 316..320, then 391 onward. So 316 gives 316-311 =
    // 5, and 306 is in no run.
    case FactorTypeList::kColorSpace: return k < 316 ? k - 301 : k <= 329 ? k - 311 : k - 381;
    // The channel list begins with the 961 run and ends with 931..934 and then 901 onward. So 901
    // gives 901-869 = 32 and 931 gives 931-903 = 28.
    case FactorTypeList::kChannel:
        return k < 931     ? k - 869
               : k <= 960  ? k - 903
               : k <= 1300 ? k - 961
               : k <= 1350 ? k - 1294
               : k <= 1380 ? k - 1337
                           : k - 1360;
    case FactorTypeList::kColorSpaceOp: return k - 5001;
    default: return -1;
    }
}
// This is the inverse of ReferenceRow, tested over the same rows. For example, blend row 19 gives
// 1232+19 = 1251, the first kind after the 1201..1219 run.
int32_t ReferenceKind(FactorTypeList list, int32_t r) {
    switch (list) {
    case FactorTypeList::kShapeAlpha: return r + 1;
    case FactorTypeList::kShape: return r + 101;
    case FactorTypeList::kGradient:
        return r <= 6    ? 501 + r
               : r <= 10 ? 594 + r
               : r <= 17 ? 690 + r
               : r <= 21 ? 490 + r
               : r <= 23 ? 583 + r
                         : 684 + r;
    case FactorTypeList::kEffect: return 1401 + r;
    case FactorTypeList::kText: return 1001 + r;
    case FactorTypeList::kBlend: return r <= 18 ? 1201 + r : 1232 + r;
    case FactorTypeList::kSpecial: return 1101 + r;
    case FactorTypeList::kColorSpace: return r <= 4 ? 301 + r : r <= 9 ? 311 + r : 381 + r;
    case FactorTypeList::kChannel:
        return r <= 6    ? 961 + r
               : r <= 13 ? 1294 + r
               : r <= 20 ? 1337 + r
               : r <= 27 ? 1360 + r
               : r <= 31 ? 903 + r
                         : 869 + r;
    case FactorTypeList::kColorSpaceOp: return 5001 + r;
    default: return -1;
    }
}

TEST(FactorTypeVocabularyTest, ListRowsAgreeWithTheirArithmetic) {
    for (uint32_t l = 0; l < kFactorTypeListCount; ++l) {
        const FactorTypeList list = FactorTypeList(l);
        // The draw list picks its kinds by the current kind's family, which the family test below
        // covers. The fill list has a plain order with no arithmetic, so only samples of it are
        // checked.
        if (list == FactorTypeList::kDraw || list == FactorTypeList::kFill) continue;  // a family rule; a plain order
        const FactorTypeRows rows = GetFactorTypeRows(list);
        for (uint32_t r = 0; r < rows.count; ++r) {
            EXPECT_EQ(int32_t(rows.kinds[r]), ReferenceKind(list, int32_t(r))) << "list " << l << " row " << r;
            EXPECT_EQ(ReferenceRow(list, rows.kinds[r]), int32_t(r)) << "list " << l << " row " << r;
        }
    }
    const FactorTypeRows fill = GetFactorTypeRows(FactorTypeList::kFill);
    EXPECT_EQ(fill.count, 29u);
    EXPECT_EQ(fill.kinds[3], 852u);
    EXPECT_EQ(fill.kinds[28], 840u);
    // Kinds a list does not hold select no row.
    const struct {
        FactorTypeList list;
        uint32_t kind;
    } absent[] = {
        {FactorTypeList::kFill, 805},        {FactorTypeList::kFill, 201},  {FactorTypeList::kEffect, kAntiMoire},
        {FactorTypeList::kGradient, 512},    {FactorTypeList::kBlend, 1220}, {FactorTypeList::kChannel, 905},
        {FactorTypeList::kColorSpace, 306},  {FactorTypeList::kShape, 13},  {FactorTypeList::kColorSpaceOp, 5000},
        {FactorTypeList::kDraw, 206},        {FactorTypeList::kDraw, 300},  {FactorTypeList::kDraw, 1109},
    };
    // Each of these kinds lies in a gap or belongs to another list, and FactorTypeListRow must
    // answer -1 for it.
    for (const auto& a : absent) EXPECT_EQ(FactorTypeListRow(a.list, a.kind), -1) << a.kind;
}

TEST(FactorTypeVocabularyTest, DrawTypeListKeepsTheFamilyOfTheCurrentKind) {
    // Within a family of thirty, rows 0..4 are its 1st..5th kinds and rows 5..9 its 16th..20th.
    // For 246, m = 46 gives (46-1)%15 = 0, plus 5 because 46%30 = 16 > 15, so the row is 5.
    EXPECT_EQ(FactorTypeListRow(FactorTypeList::kDraw, 246), 5);
    // Row 2 with current kind 246: the family base is 246 - (45%30) = 231, and 231 + 2 = 233. Row
    // 7 adds another 10: 231 + 7 + 10 = 248.
    EXPECT_EQ(FactorTypeListKind(FactorTypeList::kDraw, 2, 246), 233u);
    EXPECT_EQ(FactorTypeListKind(FactorTypeList::kDraw, 7, 246), 248u);
    EXPECT_EQ(FactorTypeListKind(FactorTypeList::kDraw, 9, 461), 480u);
    EXPECT_EQ(FactorTypeListKind(FactorTypeList::kDraw, 0, 365), 361u);
    // Opened from elsewhere (the mode row of 1109, the paste method): the
    // plain family's kinds.
    EXPECT_EQ(FactorTypeListKind(FactorTypeList::kDraw, 6, 1109), 217u);
    // The family rule as first written, over every kind of the draw families
    // (91-99 past a hundred are none: 391-394 have a list of their own).
    EXPECT_EQ(FactorTypeListRow(FactorTypeList::kDraw, 391), -1);
    // 391 is outside the draw families, so a pick from the list falls back to the first family's
    // kinds, as for 1109: 201 + 7 + 10 = 218.
    EXPECT_EQ(FactorTypeListKind(FactorTypeList::kDraw, 7, 391), 218u);
    for (int32_t k = 201; k <= 499; ++k) {
        const int32_t m = k % 100;
        // Hundreds themselves and 91..99 are not members of any draw family, so they are left out
        // of the rule.
        if (m == 0 || m > 90) continue;
        // The arithmetic also lands on a row for gaps such as 206; the list
        // selects none for a kind it does not show.
        const int32_t expectedRow = vocabulary::FindFactorKind(uint32_t(k)) != nullptr
                                        ? (m - 1) % 15 + ((m % 30) > 15 ? 5 : 0)
                                        : -1;
        EXPECT_EQ(FactorTypeListRow(FactorTypeList::kDraw, uint32_t(k)), expectedRow) << k;
        // Every row 0..9 is checked, even for gap kinds, because the pick arithmetic depends only
        // on the family of the current kind.
        for (int32_t r = 0; r < 10; ++r)
            EXPECT_EQ(FactorTypeListKind(FactorTypeList::kDraw, r, uint32_t(k)),
                      uint32_t(k - (m - 1) % 30 + r + (r > 4 ? 10 : 0)))
                << k << " row " << r;
    }
}

TEST(FactorTypeVocabularyTest, OptionLists) {
    const struct {
        FactorOptionList list;
        std::vector<std::u16string> texts;
        uint32_t firstValue;
    } lists[] = {
        {FactorOptionList::kStepType, {u"直線", u"曲線", u"円周", u"移動", u"戻る", u"先端", u"区切り"}, 1},
        {FactorOptionList::kPointMode, {u"乗算", u"加算", u"減算"}, 0},
        {FactorOptionList::kColorModel, {u"HSV", u"HSL", u"HSLY"}, 0},
        {FactorOptionList::kOperandMode, {u"即値", u"Alpha", u"Merge"}, 0},
    };
    for (const auto& l : lists) {
        const FactorOptionRows rows = GetFactorOptionRows(l.list);
        ASSERT_EQ(rows.count, l.texts.size());
        for (uint32_t r = 0; r < rows.count; ++r) {
            EXPECT_EQ(Decode(rows.texts[r]), l.texts[r]);
            // Values run consecutively from firstValue, so the step type list is one-based while
            // the others start at 0.
            EXPECT_EQ(FactorOptionListValue(l.list, int32_t(r)), l.firstValue + r);
            EXPECT_EQ(FactorOptionListRow(l.list, l.firstValue + r), int32_t(r));
        }
        // A row outside the list picks the value 0, which the step type list never uses.
        EXPECT_EQ(FactorOptionListValue(l.list, int32_t(rows.count)), 0u);
        EXPECT_EQ(FactorOptionListValue(l.list, -1), 0u);
    }
    // Step type and point mode reject values outside their range with -1.
    EXPECT_EQ(FactorOptionListRow(FactorOptionList::kStepType, 0), -1);
    EXPECT_EQ(FactorOptionListRow(FactorOptionList::kStepType, 8), -1);
    EXPECT_EQ(FactorOptionListRow(FactorOptionList::kPointMode, 3), -1);
    EXPECT_EQ(FactorOptionListRow(FactorOptionList::kColorModel, 5), 2);  // option mod 3
    // The operand mode list does not reject the all-ones value: it still lands on row 0, where
    // step type and point mode would answer -1.
    EXPECT_EQ(FactorOptionListRow(FactorOptionList::kOperandMode, 0xFFFFFFFFu), 0);
}

TEST(FactorTypeVocabularyTest, RowColourMarks) {
    const char* const red = "%c[AA0000]";
    const char* const green = "%c[007700]";
    const char* const blue = "%c[0000FF]";
    const struct {
        uint32_t kind;
        const char* mark;
    } cases[] = {
        {201, red},   {231, red},   {461, red},    {501, red},   {507, red},   {1402, red},   // copies first
        {204, green}, {435, green}, {391, green},  {508, green}, {1, green},   {1417, green}, {5005, green},
        {216, blue},  {480, blue},  {393, blue},   {836, blue},  {1403, blue}, {5001, blue},
        {203, ""},    {101, ""},    {1001, ""},    {1101, ""},   {100, ""},    {6000, ""},
    };
    // The mark is a prefix code for the row colour, and kinds such as 203, 101 or 6000 get an
    // empty mark and so keep the plain colour.
    for (const auto& c : cases) EXPECT_STREQ(FactorTypeColorMark(c.kind), c.mark) << c.kind;
}

TEST(FactorTypeVocabularyTest, ColourSetsAreApartAndFollowTheNames) {
    for (uint32_t k = 0; k <= 6000; ++k)
        EXPECT_FALSE(IsAlphaScalingFactorType(k) && IsColorOnlyFactorType(k)) << k;
    EXPECT_FALSE(IsAlphaScalingFactorType(0xFFFFFFFFu));
    EXPECT_FALSE(IsColorOnlyFactorType(0xFFFFFFFFu));
    // Among real kinds the colour-only forms are blue and the alpha and
    // density forms green.
    for (uint32_t k : DescriptorKinds()) {
        const std::u16string name = Decode(FactorTypeDisplayName(k));
        // Tests the decoded UTF-16 name rather than the raw bytes, because a suffix in code page
        // 932 bytes could misalign with a double-byte character.
        auto endsWith = [&](std::u16string_view tail) {
            return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
        };
        if (endsWith(u"(色のみ)")) {
            EXPECT_TRUE(IsColorOnlyFactorType(k)) << k;
        }
        if (endsWith(u"(透過度)") || endsWith(u"(濃度のみ)")) {
            EXPECT_TRUE(IsAlphaScalingFactorType(k)) << k;
        }
    }
    // These two are colour-only without carrying the suffix, so the name check alone would miss
    // them.
    EXPECT_TRUE(IsColorOnlyFactorType(931));  // hue
    EXPECT_TRUE(IsColorOnlyFactorType(904));  // lightness
}

TEST(FactorTypeVocabularyTest, ObjectReferencingKinds) {
    const struct {
        uint32_t kind;
        bool names;
    } cases[] = {
        {200, false},  {201, true},   {480, true},   {501, false},  {830, false},  {831, true},   {840, true},
        {841, false},  {900, false},  {901, true},   {967, true},   {1101, false}, {1102, true},  {1109, true},
        {1110, false}, {1112, true},  {1113, true},  {1114, false}, {1116, true},  {1118, true},  {1200, false},
        {1201, true},  {1387, true},  {1388, false}, {1408, false}, {1409, true},  {1411, true},  {1412, false},
        {1413, true},  {1415, true},  {1416, false}, {5004, false}, {5005, true},  {5007, true},  {5008, false},
    };
    QDXFactor factor;
    for (const auto& c : cases) {
        // Only Kind is changed between cases, so the answer depends on the kind alone and not on
        // any other field of the factor.
        factor.Kind = c.kind;
        EXPECT_EQ(IsObjectReferencingFactorType(factor), c.names) << c.kind;
    }
}

TEST(FactorTypeVocabularyTest, PaletteReference) {
    // static_assert proves that the check can run at compile time; the EXPECT lines repeat it at
    // run time. The last case shows that a value without the high marker bits is not taken as a
    // reference.
    static_assert(IsPaletteReference(0x40010000u), "Palette1 entry 1");
    static_assert(!IsPaletteReference(0x40010001u), "low bits set");
    EXPECT_TRUE(IsPaletteReference(0x40010000u));
    EXPECT_FALSE(IsPaletteReference(0x40010001u));
    EXPECT_FALSE(IsPaletteReference(0x00010000u));
}

TEST(FactorTypeVocabularyTest, AddTypeRowAppendsTheMarkAndTheName) {
    QRKWTempListWindow<QRKWFrame> list;
    const struct {
        uint32_t kind;
        const char* mark;
        const char16_t* name;
    } cases[] = {
        {201, "%c[AA0000]", u"コピー"},
        {204, "%c[007700]", u"Layer"},
        {216, "%c[0000FF]", u"コピー(色のみ)"},
        {203, "", u"Blend"},
        {100, "", u"???"},
    };
    for (const auto& c : cases) ASSERT_TRUE(QRKWFactorMethodWnd::AddTypeRow(list, c.kind));
    QRKWSpriteIconList& rows = list.GetList();
    ASSERT_EQ(rows.GetRowCount(), int32_t(std::size(cases)));
    // Adding rows must flag the list for a relayout so the new rows get positions.
    EXPECT_TRUE(rows.relayoutNeeded);
    for (int32_t i = 0; i < rows.GetRowCount(); ++i) {
        const auto& c = cases[i];
        QRKWSpriteIconList::ListFactor* row = rows.GetAt(i);
        const std::string text = row->content.Text().GetText();
        // Each row's text is the raw colour mark followed by the code page 932 name, so it is
        // split at the mark's length before decoding.
        const size_t markLength = std::strlen(c.mark);
        EXPECT_EQ(text.substr(0, markLength), c.mark) << c.kind;
        EXPECT_EQ(Decode(text.c_str() + markLength), c.name) << c.kind;
        // Every type row gets the same fixed flags and text layout whatever its kind or mark.
        EXPECT_EQ(row->GetFlags(), 0x80000002u) << c.kind;
        EXPECT_EQ(row->content.textWidth, 150) << c.kind;
        EXPECT_EQ(row->content.textY, -1) << c.kind;
        EXPECT_EQ(row->content.iconWidth, 0) << c.kind;
    }
}

}  // namespace
}  // namespace editortest
