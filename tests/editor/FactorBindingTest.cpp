// Binding the method editor: a recipe's factor (its unit and kept text), a
// bitmap with its pen palette read from the per-document settings, the other
// kinds; the refusal past the last factor; the merge tag that stops merging;
// and the stored pen palette's text, both ways.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "document/model/QDXFactor.h"
#include "editor/Scene.h"
#include "editor/method/FactorBinding.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

constexpr int32_t kPens = QRKWFactorMethodWnd::kPenCount;

// Pen i's default reference, Palette1 entry i.
constexpr uint32_t DefaultCode(int32_t i) { return (uint32_t(i) | 0x4000u) << 16; }

// The 50 pen fields of a stored value with the given fields in place of the
// defaults ("P4000xxxx|ff").
std::string PenFields(const std::vector<std::pair<int32_t, std::string>>& replaced) {
    std::string text;
    for (int32_t i = 0; i < kPens; ++i) {
        std::string field;
        for (const auto& r : replaced)
            if (r.first == i) field = r.second;
        if (field.empty()) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "P%08x|ff", DefaultCode(i));
            field = buffer;
        }
        text += field + ",";
    }
    return text;
}

class FactorBindingTest : public EditorSceneTest {
protected:
    void EnterScene() {
        Enter("", 800, 625);
        Frames(1);
        // Palette1 entry i is the colour 0x0i0i0i (i < 16 shows in every byte).
        for (uint32_t i = 0; i < 64; ++i) scene->document.PaletteTables->Palette1[i] = i * 0x010101u;
    }
    QDXObject* Bitmap(const char* name) {
        return MakeBitmapObject(*scene, name, 2, 2, [](int32_t, int32_t) { return 0xFF000000u; });
    }
    std::string Stored(const char* name) {
        CStr_base<64> key;
        BitmapPaletteKey(name, key);
        const auto* value = scene->documentSettings.FindValue(key.GetText());
        return value != nullptr ? value->GetText() : "<absent>";
    }
    // The bound factor committed as applying prediction candidate 1 commits
    // it: the newest record's merge tag is then "pred1".
    void CommitAsPrediction() {
        ASSERT_TRUE(scene->methodWnd.CommitFactorEdit(journal::MergeTag(journal::Tag::kPrediction, 1), true));
        ASSERT_STREQ(scene->MergeTag().GetText(), "pred1");
    }
    void Store(const char* name, const std::string& value) {
        EnsureBitmapPaletteSection(scene->documentSettings);
        CStr_base<64> key;
        BitmapPaletteKey(name, key);
        ASSERT_NE(scene->documentSettings.SetString(key.GetText(), value.c_str()), nullptr);
    }
};

TEST_F(FactorBindingTest, RecipeBindingKeepsTheFactorItsUnitAndItsText) {
    EnterScene();
    SC_Main& s = *scene;
    ASSERT_TRUE(s.document.AddObjectFromText(
        "r", "Render(64,64,0,array(Fill(0,0,1,1,0,255),Diagram(0,0,0,qdxpath(Line(16,16))))"));
    QDXObject* r = s.document.FindObject("r");
    QRKWFactorMethodWnd& m = s.methodWnd;
    ASSERT_TRUE(s.Bind(r, 1));
    struct Case {
        int32_t index;
        int32_t unit;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 16}}) {
        SCOPED_TRACE(c.index);
        CommitAsPrediction();
        m.SelectedRow = 5;
        s.drawWnd.repredictRequest = 0;
        ASSERT_TRUE(s.Bind(r, c.index));
        EXPECT_EQ(m.Object(), r);
        EXPECT_EQ(m.Factor(), r->Factors.GetAt(uint32_t(c.index)));
        EXPECT_EQ(m.FactorIndex(), c.index);
        EXPECT_EQ(m.CoordUnit, c.unit) << "1/16 pixel for the drawing kinds below 200";
        CStr_base<1024> text;
        ASSERT_TRUE(m.Factor()->WriteText(text));
        EXPECT_STREQ(m.BeforeText.GetText(), text.GetText());
        EXPECT_EQ(m.SelectedRow, 0);
        EXPECT_TRUE(m.RebuildRows);
        EXPECT_STREQ(s.MergeTag().GetText(), "nop") << "the next change starts its own record";
        EXPECT_EQ(s.drawWnd.repredictRequest, 1);
        EXPECT_EQ(s.document.EditedFactor, m.Factor()) << "rendered for the editor up to the factor";
    }

    // Past the last factor, or no object: refused, the binding and the tag
    // as they were.
    CommitAsPrediction();
    for (int32_t bad : {2, -1}) {
        EXPECT_FALSE(s.Bind(r, bad));
        EXPECT_EQ(m.Factor(), r->Factors.GetAt(1));
        EXPECT_EQ(m.FactorIndex(), 1);
        EXPECT_EQ(m.CoordUnit, 16);
    }
    EXPECT_FALSE(s.Bind(nullptr, 0));
    EXPECT_EQ(m.Object(), r);
    EXPECT_STREQ(s.MergeTag().GetText(), "pred1");
}

TEST_F(FactorBindingTest, OtherKindsBindTheObjectAlone) {
    EnterScene();
    SC_Main& s = *scene;
    QRKWFactorMethodWnd& m = s.methodWnd;
    QDXObject* builtIn = s.document.FindObject("_PrevObject");
    ASSERT_NE(builtIn, nullptr);
    QDXObject* bitmap = Bitmap("bm");
    for (QDXObject* object : {builtIn, bitmap}) {
        m.BeforeText.Assign("old");
        s.drawWnd.redrawRequest = 0;
        ASSERT_TRUE(s.Bind(object, 0));
        EXPECT_EQ(m.Object(), object);
        EXPECT_EQ(m.Factor(), nullptr);
        EXPECT_EQ(m.CoordUnit, 1);
        EXPECT_STREQ(m.BeforeText.GetText(), "");
        EXPECT_EQ(s.drawWnd.redrawRequest, 1);
        EXPECT_STREQ(s.MergeTag().GetText(), "nop");
    }
}

// The stored value read on binding: 53 fields (pens and slots), 3 fields
// (slots over the default pens), anything else the default palette; slots
// above 49 read as 0, a field that does not read keeps its default.
TEST_F(FactorBindingTest, BindingABitmapReadsItsPenPalette) {
    EnterScene();
    SC_Main& s = *scene;
    QRKWFactorMethodWnd& m = s.methodWnd;
    QDXObject* bm = Bitmap("bm");
    struct Pen {
        int32_t index;
        uint32_t code, colour;
    };
    struct Case {
        const char* what;
        std::string value;  // "<absent>": no key
        int32_t current, replaceA, replaceB;
        std::vector<Pen> pens;  // pens that are not the default
    };
    const Case cases[] = {
        {"no entry", "<absent>", 0, 0, 1, {}},
        {"the default stored", "0,0,1", 0, 0, 1, {}},
        {"slots only, one above 49", "3,7,99", 3, 7, 0, {}},
        {"slots 49 and 50", "49,50,2", 49, 0, 2, {}},
        {"an emptied entry", "", 0, 0, 1, {}},
        {"two fields", "3,7", 0, 0, 1, {}},
        {"a trailing comma makes four", "3,7,9,", 0, 0, 1, {}},
        {"every pen and the slots",
         PenFields({{5, "P40050000|80"}, {0, "ff123456"}, {7, "00000000"}, {9, "P40090000|0"}}) + "4,5,6",
         4,
         5,
         6,
         {{0, 0, 0xFF123456u}, {5, 0x40050000u, 0x80050505u}, {7, 0, 0}, {9, 0x40090000u, 0x00090909u}}},
        {"a pen that follows another entry", PenFields({{2, "P400a0000|ff"}}) + "0,0,1", 0, 0, 1,
         {{2, 0x400A0000u, 0xFF0A0A0Au}}},
        {"unreadable pen fields keep the default", PenFields({{3, "zz"}, {4, "P|80"}}) + "1,x,2", 1, 0, 2, {}},
        {"52 fields", PenFields({}).substr(0, PenFields({}).size() - 1) + ",1,2", 0, 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pens left by the binding before must not show through.
        for (uint32_t& colour : m.PenColors) colour = 0x12345678;
        m.CurrentPen = m.ReplacePenA = m.ReplacePenB = 33;
        // The case without an entry binds a bitmap that never had one.
        QDXObject* object = bm;
        if (c.value == "<absent>") {
            object = Bitmap("never stored");
        } else {
            Store("bm", c.value);
        }
        ASSERT_TRUE(s.Bind(object, 0));
        EXPECT_EQ(m.CurrentPen, c.current);
        EXPECT_EQ(m.ReplacePenA, c.replaceA);
        EXPECT_EQ(m.ReplacePenB, c.replaceB);
        for (int32_t i = 0; i < kPens; ++i) {
            uint32_t code = DefaultCode(i), colour = 0xFF000000u | (uint32_t(i) * 0x010101u);
            for (const Pen& p : c.pens)
                if (p.index == i) code = p.code, colour = p.colour;
            EXPECT_EQ(m.PenCodes[i], code) << "pen " << i;
            EXPECT_EQ(m.PenColors[i], colour) << "pen " << i;
        }
    }
}

// A pen that follows the palette takes the palette's colour at the time of
// reading: a palette edit between storing and reading shows in the pen.
TEST_F(FactorBindingTest, PaletteFollowingPenRoundTripsAndRecomputesItsColour) {
    EnterScene();
    SC_Main& s = *scene;
    QRKWFactorMethodWnd& m = s.methodWnd;
    QDXObject* bm = Bitmap("bm");
    ASSERT_TRUE(s.Bind(bm, 0));
    m.PenCodes[5] = 0x40050000u;
    m.PenColors[5] = 0x80050505u;
    m.PenCodes[6] = 0;
    m.PenColors[6] = 0x7F00FF00u;
    m.CurrentPen = 5;
    m.ReplacePenA = 6;
    m.ReplacePenB = 49;
    ASSERT_TRUE(m.SaveBitmapPalette());
    EXPECT_EQ(Stored("bm"), PenFields({{5, "P40050000|80"}, {6, "7f00ff00"}}) + "5,6,49");

    s.document.PaletteTables->Palette1[5] = 0xABCDEF;
    m.ResetBitmapPenColors();
    ASSERT_TRUE(s.Bind(bm, 0));
    EXPECT_EQ(m.PenCodes[5], 0x40050000u);
    EXPECT_EQ(m.PenColors[5], 0x80ABCDEFu) << "the alpha kept, the colour from the palette now";
    EXPECT_EQ(m.PenCodes[6], 0u);
    EXPECT_EQ(m.PenColors[6], 0x7F00FF00u);
    EXPECT_EQ(m.CurrentPen, 5);
    EXPECT_EQ(m.ReplacePenA, 6);
    EXPECT_EQ(m.ReplacePenB, 49);
}

// Default pens store the three slots alone; one pen off its default (its
// reference or its alpha) stores all fifty.
TEST_F(FactorBindingTest, StoringDropsDefaultPens) {
    EnterScene();
    SC_Main& s = *scene;
    QRKWFactorMethodWnd& m = s.methodWnd;
    QDXObject* bm = Bitmap("b\tm");
    ASSERT_TRUE(s.Bind(bm, 0));
    ASSERT_TRUE(m.SaveBitmapPalette());
    EXPECT_EQ(Stored("b\tm"), "0,0,1");
    EXPECT_NE(s.documentSettings.FindValue("/BitmapPalette/b\\tm"), nullptr) << "the name escaped as a key";

    m.CurrentPen = 3;
    m.ReplacePenA = 7;
    m.ReplacePenB = 9;
    ASSERT_TRUE(m.SaveBitmapPalette());
    EXPECT_EQ(Stored("b\tm"), "3,7,9");

    m.PenColors[49] &= 0x00FFFFFFu;
    ASSERT_TRUE(m.SaveBitmapPalette());
    EXPECT_EQ(Stored("b\tm"), PenFields({{49, "P40310000|00"}}) + "3,7,9");

    // Only a bound bitmap stores anything.
    ASSERT_TRUE(s.Bind(s.document.FindObject("Master"), 0));
    ASSERT_TRUE(m.SaveBitmapPalette());
    EXPECT_EQ(Stored("Master"), "<absent>");
}

}  // namespace
}  // namespace editortest
