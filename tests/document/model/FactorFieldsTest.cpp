// The editors' names of the factor record's slots: every name spelled one
// way and read back, each field a slot of its own of the stated type, and the
// names that are no field refused.
#include "document/model/FactorFields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

namespace ff = factor_fields;

// Every field of the mapping, group by group.
std::vector<ff::FieldId> AllFields() {
    std::vector<ff::FieldId> all;
    for (uint8_t g = uint8_t(ff::Group::kOption); g <= uint8_t(ff::Group::kMatrix); ++g)
        for (uint8_t i = 0; i < 64; ++i) {
            const ff::FieldId id{ff::Group(g), i};
            if (ff::TypeOf(id) == ff::Type::kNone) break;
            all.push_back(id);
        }
    return all;
}

void* AnySlot(QDXFactor& f, ff::FieldId id) {
    if (int32_t* p = ff::IntSlot(f, id)) return p;
    if (uint8_t* p = ff::ByteSlot(f, id)) return p;
    if (uint32_t* p = ff::ColourSlot(f, id)) return p;
    return ff::DoubleSlot(f, id);
}

TEST(FactorFieldsTest, EveryFieldIsOneSlotOfItsTypeUnderOneName) {
    const std::vector<ff::FieldId> all = AllFields();
    // Option, 6 colour-space amounts, 4 levels, 4 + 4 colours, 5 + 5 points,
    // Width, 2 references, the Foreach range, 12 reals, 6 params, 36 matrix.
    ASSERT_EQ(all.size(), 1u + 6 + 4 + 8 + 10 + 1 + 2 + 2 + 12 + 6 + 36);
    QDXFactor factor;
    std::set<const void*> slots;
    std::set<std::string> names;
    for (const ff::FieldId id : all) {
        char name[32];
        ff::FormatName(id, name, sizeof name);
        ff::FieldId back;
        ASSERT_TRUE(ff::ParseName(name, back)) << name;
        EXPECT_EQ(back, id) << name;
        EXPECT_TRUE(names.insert(name).second) << name;
        // Exactly one typed accessor answers.
        const int answers = (ff::IntSlot(factor, id) != nullptr) + (ff::ByteSlot(factor, id) != nullptr) +
                            (ff::ColourSlot(factor, id) != nullptr) + (ff::DoubleSlot(factor, id) != nullptr);
        EXPECT_EQ(answers, 1) << name;
        EXPECT_TRUE(slots.insert(AnySlot(factor, id)).second) << name << " shares a slot";
    }
}

TEST(FactorFieldsTest, NamesMeetTheRecordsSlots) {
    QDXFactor f;
    const struct {
        const char* name;
        const void* slot;
    } cases[] = {
        {"Option", &f.Options},           {"ColorSpaceParam[0]", &f.SpaceParam1},
        {"ColorSpaceParam[5]", &f.RangeParam3}, {"Level[0]", &f.Alpha},
        {"Level[3]", &f.ByteParam3},      {"Color[0]", &f.Color1},
        {"ColorRef[3]", &f.ColorRef4},    {"PointX[0]", &f.X1},
        {"PointY[4]", &f.Y5},             {"Width", &f.Width},
        {"RefNumber[1]", &f.RefNumber2},  {"ForeachFirst", &f.ForeachFirst},
        {"ForeachLast", &f.ForeachLast},  {"Real[0]", &f.Real1},
        {"Real[11]", &f.Real12},          {"Param[0]", &f.IntParam1},
        {"Param[5]", &f.IntParam6},
    };
    for (const auto& c : cases) {
        ff::FieldId id;
        ASSERT_TRUE(ff::ParseName(c.name, id)) << c.name;
        EXPECT_EQ(AnySlot(f, id), c.slot) << c.name;
    }
    // A matrix entry written through its field stores the colour matrix.
    ff::FieldId m;
    ASSERT_TRUE(ff::ParseName("Matrix[35]", m));
    EXPECT_FALSE(f.ColorExMatrix.IsStored());
    *ff::IntSlot(f, m) = 7;
    EXPECT_TRUE(f.ColorExMatrix.IsStored());
    EXPECT_EQ(f.ColorExMatrix[35], 7);
}

TEST(FactorFieldsTest, TextsThatNameNoFieldAreRefused) {
    for (const char* text : {"", "PointX", "PointX[5]", "PointX[01]", "PointX[-1]", "PointX[0]x", "Width[0]",
                             "Colour[0]", "Colorx", "Level[]", "Real[12]", "Matrix[36]", "pointx[0]"}) {
        ff::FieldId id;
        EXPECT_FALSE(ff::ParseName(text, id)) << text;
    }
    QDXFactor f;
    EXPECT_EQ(ff::IntSlot(f, ff::None), nullptr);
    EXPECT_EQ(ff::IntSlot(f, ff::FieldId{ff::Group::kPointX, 5}), nullptr) << "index beyond the group";
    EXPECT_EQ(ff::IntSlot(f, ff::Level[0]), nullptr) << "a byte is no int";
    EXPECT_EQ(ff::DoubleSlot(f, ff::Width), nullptr);
    char name[4];
    EXPECT_EQ(ff::FormatName(ff::PointX[2], name, sizeof name), 3u) << "cut to the buffer";
    EXPECT_STREQ(name, "Poi");
}

}  // namespace
