// A value typed into a kind's first numeric or pair row, over every kind that
// has rows: the running editor commits it as one ModFactor record tagged by
// the field, undo gives back the factor's text byte for byte and redo the
// edited text. A row bound to the wrong slot, a field that writes a value its
// text cannot carry, or a journal that records the text after the change all
// show up here as a kind whose round trip is not exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "document/model/QDXFactor.h"
#include "document/model/QDXObject.h"
#include "editor/fields/EditWnd.h"
#include "editor/method/RowTables.h"
#include "tests/editor/MethodTestSupport.h"
#include "tests/editor/ShapeSamples.h"

namespace editortest {
namespace {

constexpr uint8_t kRowCommitReturnKey = 0x0D;

class RowCommitUndoTest : public MethodSceneTest {
protected:
    // Types a new value into the kind's first numeric or pair row and checks
    // the commit, its undo and its redo.
    void RoundTrip(const rowtables::KindRows& kr, uint32_t& exercised);
    std::string ObjectFactorText(const char* name) {
        QDXObject* object = scene->document.FindObject(name);
        EXPECT_NE(object, nullptr) << name;
        if (object == nullptr || object->Factors.GetCount() == 0) return "";
        CStr_base<1024> text;
        EXPECT_TRUE(object->Factors.GetAt(0)->WriteText(text)) << name;
        return text.GetText();
    }
    std::string NewestKindLine() {
        if (scene->UndoJournal().IsEmpty()) return "";
        const std::string record = scene->UndoJournal().PeekNewest()->GetText();
        return record.substr(0, record.find('\n'));
    }
    // A value in [lo, hi] other than the one shown, a few steps away (whole
    // numbers for an integer field, which drops a fraction).
    static std::string OtherValue(const char* shown, int32_t unit, double step, double lo, double hi) {
        const double now = editfield::ParseNumber(shown);
        const double delta = 3 * (unit == 1 ? std::max(step, 1.0) : step > 0 ? step : 1);
        double v = now + delta <= hi ? now + delta : now - delta >= lo ? now - delta : now == lo ? hi : lo;
        char out[64];
        std::snprintf(out, sizeof out, "%.10g", v);
        return out;
    }
    // Clicks the value box at (x, y) of the field, types `text`, ends with
    // Return; false when the click did not open the edit.
    bool TypeIntoField(QRKWFieldBase& field, int32_t y, int32_t openState, const char* text) {
        tagPOINT at{};
        if (!field.GetScreenPos(&at)) return false;
        ScreenMouseAt(at.x + field.LabelWidth + 5, at.y + y + 5);
        Down();
        Up();
        if (field.State != openState) return false;
        field.Edit.core.SetText(text);
        Frames(1);
        Key(kRowCommitReturnKey);
        return true;
    }
};

TEST_F(RowCommitUndoTest, TypedRowValueOfEveryKindUndoesAndRedoesToTheExactText) {
    EnterScene();
    uint32_t tabled = 0;
    const rowtables::KindRows* all = rowtables::AllKindRows(tabled);
    ASSERT_GT(tabled, 0u);
    uint32_t exercised = 0;
    for (uint32_t k = 0; k < tabled; ++k) RoundTrip(all[k], exercised);
    EXPECT_GT(exercised, tabled / 2) << "most kinds have a numeric or pair row";
}

void RowCommitUndoTest::RoundTrip(const rowtables::KindRows& kr, uint32_t& exercised) {
    {
        const std::string sample = ShapeSampleText(kr.kind);
        const std::string name = "kind " + std::to_string(kr.kind) + " " + sample;
        ASSERT_FALSE(sample.empty()) << name << ": no sample text";
        const rowtables::Row* row = nullptr;
        for (uint32_t r = 0; r < kr.count && row == nullptr; ++r)
            if (kr.rows[r].widget == rowtables::Widget::kNumeric || kr.rows[r].widget == rowtables::Widget::kPair)
                row = &kr.rows[r];
        if (row == nullptr) return;  // colour rows only

        const std::string object = "K" + std::to_string(kr.kind);
        Bind(object.c_str(), sample);
        ASSERT_EQ(F().Kind, kr.kind) << name;
        const std::string before = ObjectFactorText(object.c_str());
        const uint32_t records = Records();

        const bool pair = row->widget == rowtables::Widget::kPair;
        std::string tag, shown;
        if (pair) {
            QRKWEditWnd2& field = M().EditWnd2Pool[row->index];
            ASSERT_TRUE(field.IsVisible()) << name << ": pair field " << int(row->index) << " hidden";
            const std::string typed = OtherValue(field.ValueText1.GetText(), field.Unit, field.Step, field.Min1, field.Max1);
            ASSERT_TRUE(TypeIntoField(field, 0, 1, typed.c_str())) << name << ": the click opened no edit";
            shown = field.ValueText1.GetText() + std::string(" typed ") + typed;
            tag = "ewnd2[" + std::to_string(row->index) + "]";
        } else {
            QRKWEditWnd1& field = M().EditWnd1Pool[row->index];
            ASSERT_TRUE(field.IsVisible()) << name << ": field " << int(row->index) << " hidden";
            const std::string typed = OtherValue(field.ValueText.GetText(), field.Unit, field.Step, field.Min, field.Max);
            ASSERT_TRUE(TypeIntoField(field, 0, 1, typed.c_str())) << name << ": the click opened no edit";
            shown = field.ValueText.GetText() + std::string(" typed ") + typed;
            tag = "ewnd1[" + std::to_string(row->index) + "]";
        }
        Frames(1);
        const std::string edited = ObjectFactorText(object.c_str());
        ASSERT_NE(edited, before) << name << ": the typed value changed nothing (" << shown << ")";
        EXPECT_EQ(Records(), records + 1) << name << ": one record for the edit";
        EXPECT_EQ(NewestKindLine() == "ModFactor" ||
                      NewestKindLine() == std::to_string(SC_Main::kJournalModFactor),
                  true)
            << name << ": " << NewestKindLine();
        EXPECT_EQ(NewestTag(), tag) << name;

        ASSERT_TRUE(scene->Undo()) << name;
        Frames(1);
        EXPECT_EQ(ObjectFactorText(object.c_str()), before) << name << ": undo";
        ASSERT_TRUE(scene->Redo()) << name;
        Frames(1);
        EXPECT_EQ(ObjectFactorText(object.c_str()), edited) << name << ": redo";
        ++exercised;
    }
}

}  // namespace
}  // namespace editortest
