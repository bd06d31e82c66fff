// The row tables against the factor vocabulary: every kind whose rows are
// built has its table, and every field a row binds is a slot that kind's
// descriptor reads and writes (a value put there survives the factor's text).
// The tables' own shape: pool widgets only where rows may go, each widget once
// per kind, rows top to bottom, and units that fit the bound slot.
#include "editor/method/RowTables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "document/model/FactorFields.h"
#include "document/model/QDXFactor.h"
#include "document/vocabulary/FactorTable.h"

namespace {

namespace ff = factor_fields;
using rowtables::Row;
using rowtables::Widget;

// The kinds whose rows are built so far.
bool RowsBuilt(uint32_t kind) { return (kind >= 1 && kind <= 12) || (kind >= 101 && kind <= 112); }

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

TEST(RowTablesTest, EveryBuiltKindOfTheVocabularyHasRowsBoundToSlotsItsTextCarries) {
    uint32_t count = 0;
    const vocabulary::KeywordEntry* entries = vocabulary::GetKeywordOrder(count);
    std::set<uint32_t> seen;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t kind = entries[i].row->kind;
        if (!RowsBuilt(kind) || !seen.insert(kind).second) continue;
        const rowtables::KindRows* rows = rowtables::FindKindRows(kind);
        ASSERT_NE(rows, nullptr) << "kind " << kind << " has no rows";
        for (uint32_t r = 0; r < rows->count; ++r) {
            const Row& row = rows->rows[r];
            for (ff::FieldId id : {row.field, row.field2, row.field3}) {
                if (!id.IsNone()) ExpectSurvivesText(kind, id);
            }
        }
    }
    EXPECT_EQ(seen.size(), 24u) << "the shape and path kinds of the vocabulary";
    // And no table for a kind the vocabulary does not have.
    uint32_t tabled = 0;
    const rowtables::KindRows* all = rowtables::AllKindRows(tabled);
    for (uint32_t k = 0; k < tabled; ++k) EXPECT_EQ(seen.count(all[k].kind), 1u) << all[k].kind;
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
