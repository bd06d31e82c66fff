// The row tables against the factor vocabulary: every kind whose rows are
// built has its table, and every field a row lets the user change is a slot
// that kind's descriptor reads and writes (a value put there survives the
// factor's text), the selected gradient point's doubles included. The tables'
// own shape: pool widgets only where rows may go, each widget once per kind,
// rows top to bottom, and units that fit the bound slot. The labels that
// follow the colour model.
#include "editor/method/RowTables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "document/model/FactorFields.h"
#include "document/model/QDXFactor.h"
#include "document/vocabulary/FactorTable.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"
#include "raster/surface/gradient/MixGradation.h"

namespace {

namespace ff = factor_fields;
using rowtables::Row;
using rowtables::Widget;

// The resized and rotated tone draws, GhostObject and ClearMask have no
// rows at all, and TargetList shows only its entry list, which the
// layout builds without a table.
bool HasNoRows(uint32_t kind) { return (kind >= 431 && kind <= 480) || kind == 1102 || kind == 1110 || kind == 1114; }

std::string Utf8(const char* cp932) {
    char16_t wide[64];
    const ptrdiff_t n = platform::Cp932ToUtf16(cp932, std::char_traits<char>::length(cp932), wide, 64);
    std::string out;
    if (n < 0 || !platform::Utf16ToUtf8(wide, size_t(n), out)) return "?";
    return out;
}

std::string Name(ff::FieldId id) {
    char name[32];
    ff::FormatName(id, name, sizeof name);
    return name;
}

// A value put into the field of a factor of the kind comes back from its text.
void ExpectSurvivesText(uint32_t kind, ff::FieldId id) {
    QDXFactor factor;
    factor.Kind = kind;
    switch (ff::TypeOf(id)) {
        case ff::Type::kInt: *ff::IntSlot(factor, id) = 12345; break;
        case ff::Type::kByte: *ff::ByteSlot(factor, id) = 77; break;
        case ff::Type::kDouble: *ff::DoubleSlot(factor, id) = 0.375; break;
        case ff::Type::kColour:
            // A palette reference (Palette1 entry 5), or a plain colour.
            *ff::ColourSlot(factor, id) = id.group == ff::Group::kColorRef ? 0x40050000u : 0x00ABCDEFu;
            break;
        case ff::Type::kNone: FAIL() << "kind " << kind << ": a row binds no field";
    }
    CStr_base<1024> text;
    ASSERT_TRUE(factor.WriteText(text)) << "kind " << kind;
    QDXFactor back;
    ASSERT_TRUE(back.ParseText(text.GetText())) << text.GetText();
    ASSERT_EQ(back.Kind, kind);
    switch (ff::TypeOf(id)) {
        case ff::Type::kInt: EXPECT_EQ(*ff::IntSlot(back, id), 12345) << Name(id) << " in " << text.GetText(); break;
        case ff::Type::kByte: EXPECT_EQ(*ff::ByteSlot(back, id), 77) << Name(id) << " in " << text.GetText(); break;
        case ff::Type::kDouble:
            EXPECT_EQ(*ff::DoubleSlot(back, id), 0.375) << Name(id) << " in " << text.GetText();
            break;
        case ff::Type::kColour:
            EXPECT_EQ(*ff::ColourSlot(back, id), *ff::ColourSlot(factor, id)) << Name(id) << " in " << text.GetText();
            break;
        case ff::Type::kNone: break;
    }
}

TEST(RowTablesTest, EveryKindOfTheVocabularyHasRowsBoundToSlotsItsTextCarries) {
    uint32_t count = 0;
    const vocabulary::KeywordEntry* entries = vocabulary::GetKeywordOrder(count);
    std::set<uint32_t> seen;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t kind = entries[i].row->kind;
        if (!seen.insert(kind).second) continue;
        const rowtables::KindRows* rows = rowtables::FindKindRows(kind);
        if (HasNoRows(kind)) {
            EXPECT_EQ(rows, nullptr) << "kind " << kind << " shows no rows";
            seen.erase(kind);
            continue;
        }
        ASSERT_NE(rows, nullptr) << "kind " << kind << " has no rows";
        for (uint32_t r = 0; r < rows->count; ++r) {
            const Row& row = rows->rows[r];
            // An HSV/L/Y editor only ever clears its palette reference (the
            // colour-space kinds keep plain codes), and with its alpha field
            // hidden it writes back the alpha it was given.
            const bool hsvl = row.widget == Widget::kHSVL;
            const ff::FieldId edited[] = {row.field, hsvl ? ff::None : row.field2,
                                          hsvl && !row.showAlpha ? ff::None : row.field3};
            for (ff::FieldId id : edited) {
                if (!id.IsNone()) ExpectSurvivesText(kind, id);
            }
        }
    }
    EXPECT_EQ(seen.size(), 24u + 74u + 28u + 29u + 15u + 29u + 59u + 24u)
        << "shapes and paths, draws of another object, gradients, fills, channels, text and structure, blends and "
           "conditionals, filters and colour-space kinds";
    // And no table for a kind the vocabulary does not have.
    uint32_t tabled = 0;
    const rowtables::KindRows* all = rowtables::AllKindRows(tabled);
    for (uint32_t k = 0; k < tabled; ++k) EXPECT_EQ(seen.count(all[k].kind), 1u) << all[k].kind;
    EXPECT_STREQ(rowtables::CheckRowTables(), "");
}

// The doubles of the selected gradient point that the rows bind are those
// the point's text carries, in both its forms (own colour, palette word).
TEST(RowTablesTest, GradientPointRowsBindDoublesThePointsTextCarries) {
    uint32_t count = 0;
    const rowtables::PointRow* rows = rowtables::GradientPointRows(count);
    ASSERT_GT(count, 0u);
    for (const char* word : {"", "40050000,"}) {
        // A palette point writes its colour word in place of red, green and
        // blue; its alpha stays a double of its own.
        const std::string colour = *word != 0 ? word : "1,2,3,";
        for (uint32_t kind : {504u, 604u, 704u}) {
            QDXFactor factor;
            const std::string base = kind == 604 ? "128," : "ff,";
            const std::string keyword = kind == 504 ? "MixGradation(" : kind == 604 ? "MixGradationA(" : "MixGradationC(";
            ASSERT_TRUE(factor.ParseText((keyword + "0,0,10,10," + base + "array(mixgradinfo(0,0,0,0,0,0,0,0,0," +
                                          colour + "0,MIX)))")
                                             .c_str()))
                << kind << " " << word;
            MixGradationPoint& point = factor.GradationPoints.GetBuffer()[0];
            double value = 1.5;
            for (uint32_t r = 0; r < count; ++r) {
                point.*rows[r].field = value += 1;
                if (rows[r].field2 != nullptr) point.*rows[r].field2 = value += 1;
            }
            CStr_base<1024> text;
            ASSERT_TRUE(factor.WriteText(text));
            QDXFactor back;
            ASSERT_TRUE(back.ParseText(text.GetText())) << text.GetText();
            const MixGradationPoint& read = back.GradationPoints.GetBuffer()[0];
            for (uint32_t r = 0; r < count; ++r) {
                EXPECT_EQ(read.*rows[r].field, point.*rows[r].field) << "row " << r << " in " << text.GetText();
                if (rows[r].field2 != nullptr) {
                    EXPECT_EQ(read.*rows[r].field2, point.*rows[r].field2) << "row " << r;
                }
            }
        }
    }
}

// The rows naming a component of the colour model follow the option word:
// 0 HSV, 1 HSL, anything else HSY; the hue keeps its label.
TEST(RowTablesTest, ColourModelLabelsFollowTheOption) {
    struct Case {
        uint32_t kind;
        uint8_t widget;  // N index
        const char* labels[4];  // for the options 0, 1, 2, 5
    };
    const Case cases[] = {
        {302, 1, {"H(色)", "H(色)", "H(色)", "H(色)"}},
        {302, 2, {"S(彩)", "S(鮮)", "S(鮮)", "S(鮮)"}},
        {302, 3, {"V(明)", "L(輝)", "Y(輝)", "Y(輝)"}},
        {361, 3, {"V(明)", "L(輝)", "Y(輝)", "Y(輝)"}},
        {392, 2, {"H2(色)", "H2(色)", "H2(色)", "H2(色)"}},
        {392, 3, {"S1(彩)", "S1(鮮)", "S1(鮮)", "S1(鮮)"}},
        {394, 4, {"S2(彩)", "S2(鮮)", "S2(鮮)", "S2(鮮)"}},
        {392, 5, {"V1(明)", "L1(輝)", "Y1(輝)", "Y1(輝)"}},
        {394, 6, {"V2(明)", "L2(輝)", "Y2(輝)", "Y2(輝)"}},
        {392, 0, {"濃度", "濃度", "濃度", "濃度"}},
    };
    const uint32_t options[4] = {0, 1, 2, 5};
    for (const Case& c : cases) {
        const rowtables::KindRows* kind = rowtables::FindKindRows(c.kind);
        ASSERT_NE(kind, nullptr) << c.kind;
        const Row* row = nullptr;
        for (uint32_t r = 0; r < kind->count; ++r)
            if (kind->rows[r].widget == Widget::kNumeric && kind->rows[r].index == c.widget) row = &kind->rows[r];
        ASSERT_NE(row, nullptr) << c.kind << " N" << int(c.widget);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Utf8(rowtables::RowLabel(*row, options[i])), c.labels[i])
                << c.kind << " N" << int(c.widget) << " option " << options[i];
    }
}

TEST(RowTablesTest, RowsUseRowWidgetsOnceEachTopToBottomWithFittingUnits) {
    uint32_t tabled = 0;
    const rowtables::KindRows* all = rowtables::AllKindRows(tabled);
    for (uint32_t k = 0; k < tabled; ++k) {
        const rowtables::KindRows& kind = all[k];
        std::set<std::string> used;
        int32_t lastY = 0;
        for (uint32_t r = 0; r < kind.count; ++r) {
            const Row& row = kind.rows[r];
            const std::string where = "kind " + std::to_string(kind.kind) + " row " + std::to_string(r);
            if (row.alphaFieldOnly) {
                // Not a row on the panel: the alpha setting of an editor the
                // kind does not show.
                EXPECT_EQ(row.widget, Widget::kColour) << where;
                EXPECT_LT(row.index, 4) << where;
                continue;
            }
            EXPECT_GT(row.y, lastY) << where;
            lastY = row.y;
            const ff::Type type = ff::TypeOf(row.field);
            switch (row.widget) {
                case Widget::kNumeric:
                    EXPECT_LT(row.index, 13) << where;
                    EXPECT_TRUE(used.insert("N" + std::to_string(row.index)).second) << where;
                    // Integers shown as integers or sixteenths, reals as reals
                    // or degrees, a level byte as 0..255.
                    if (row.unit == 1 || row.unit == 3 || row.unit == 5) {
                        EXPECT_TRUE(type == ff::Type::kInt || (row.unit == 1 && type == ff::Type::kByte)) << where;
                    } else {
                        EXPECT_EQ(type, ff::Type::kDouble) << where;
                    }
                    if (type == ff::Type::kByte) {
                        EXPECT_TRUE(row.min >= 0 && row.max <= 255) << where;
                    }
                    break;
                case Widget::kPair:
                    EXPECT_LT(row.index, 5) << where;
                    EXPECT_TRUE(used.insert("P" + std::to_string(row.index)).second) << where;
                    EXPECT_LE(row.unit, 3) << where;
                    EXPECT_EQ(ff::TypeOf(row.field2), type) << where;
                    break;
                case Widget::kColour:
                    // C6 and C7 are the option popups.
                    EXPECT_TRUE(row.index <= 5 || row.index == 8) << where;
                    EXPECT_TRUE(used.insert("C" + std::to_string(row.index)).second) << where;
                    EXPECT_EQ(row.field.group, ff::Group::kColor) << where;
                    EXPECT_EQ(row.field2.group, ff::Group::kColorRef) << where;
                    EXPECT_EQ(row.field2.index, row.field.index) << where;
                    break;
                case Widget::kHSVL:
                    EXPECT_LT(row.index, 4) << where;
                    EXPECT_TRUE(used.insert("H" + std::to_string(row.index)).second) << where;
                    EXPECT_EQ(ff::TypeOf(row.field3), ff::Type::kByte) << where;
                    break;
            }
            EXPECT_GT(row.widget == Widget::kColour || row.widget == Widget::kHSVL ? 1.0 : row.step, 0.0) << where;
        }
    }
}

TEST(RowTablesTest, PathStepTextsByType) {
    EXPECT_EQ(rowtables::PathStepText(0), nullptr);
    EXPECT_EQ(rowtables::PathStepText(8), nullptr);
    for (int32_t type = 1; type <= 7; ++type) EXPECT_NE(rowtables::PathStepText(type), nullptr) << type;
    EXPECT_EQ(rowtables::FindKindRows(13), nullptr);
    EXPECT_EQ(rowtables::FindKindRows(0), nullptr);
    EXPECT_EQ(rowtables::FindKindRows(1)->list, rowtables::ElementList::kPathSteps);
}

}  // namespace
