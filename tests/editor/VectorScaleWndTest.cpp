// The object-scale popup, made and opened as the factor list makes and opens
// it, edited by typing into its fields.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/subeditors/VectorScaleWnd.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

using editortest::EditorSceneTest;

// The virtual-key code of Return, sent to commit a typed value.
constexpr uint8_t kVkReturn = 0x0D;

// Splits a journal record at each '\n'; an empty record gives one empty line, and a trailing '\n'
// gives an empty last line.
std::vector<std::string> Lines(const char* record) {
    std::vector<std::string> lines(1);
    for (const char* p = record; *p != '\0'; ++p) {
        if (*p == '\n')
            lines.emplace_back();
        else
            lines.back() += *p;
    }
    return lines;
}

class VectorScaleWndTest : public EditorSceneTest {
protected:
    void SetUp() override {
        EditorSceneTest::SetUp();
        Enter();
        Frames(2);
        object = scene->GetCurrentObject();
        ASSERT_NE(object, nullptr);
        popup = std::make_unique<QRKWVectorScaleWnd>(*scene);
        // The factor window is made the parent, as the first test checks, and the popup starts
        // hidden until Open.
        ASSERT_TRUE(popup->Create(0, 5, 200, 115, &scene->wndMgr, &scene->factorWnd, kQRKLinkOwned));
    }
    void TearDown() override {
        // The popup is destroyed first, while the scene it was made from still exists.
        popup.reset();
        EditorSceneTest::TearDown();
    }
    // The object's text form, compared with the opening text that an undo record carries on its
    // third line.
    std::string ObjectText() {
        CStr_base<16384> text;
        EXPECT_TRUE(object->WriteText(text));
        return text.GetText();
    }
    // A click at (x, y) of the popup.
    void Click(int32_t x, int32_t y) {
        tagPOINT at{};
        ASSERT_TRUE(popup->GetScreenPos(&at));
        window.cursorX = at.x + x;
        window.cursorY = at.y + y;
        // Packed as in a button message: y in the high 16 bits, x in the low.
        const uintptr_t where = (uintptr_t(window.cursorY) << 16) | uintptr_t(window.cursorX);
        window.Send(platform::WM_LBUTTONDOWN, 1, where);
        Frames(1);
        window.Send(platform::WM_LBUTTONUP, 0, where);
        Frames(1);
    }
    // Types a value into a field (y: its top in the popup) and ends with Return.
    void Type(QRKWEditWnd1& field, int32_t y, const char* text) {
        // Five pixels past the label and below the field's top lands in the edit part; State must
        // be 1 before the text is put in.
        Click(field.LabelWidth + 5, y + 5);
        ASSERT_EQ(field.State, 1) << text;
        field.Edit.core.SetText(text);
        Frames(1);
        // Return commits the text; the field's value, the object's scales and the journal change
        // in the frames that follow.
        window.Send(platform::WM_KEYDOWN, kVkReturn);
        Frames(1);
        window.Send(platform::WM_KEYUP, kVkReturn);
        Frames(1);
    }

    QDXObject* object = nullptr;
    std::unique_ptr<QRKWVectorScaleWnd> popup;
};

TEST_F(VectorScaleWndTest, MadeHiddenWithTwoFieldsOnScreen) {
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(popup->GetParent(), &scene->factorWnd);
    EXPECT_TRUE(popup->CoordinateField.IsCreated());
    EXPECT_TRUE(popup->ThicknessField.IsCreated());
    EXPECT_FALSE(popup->YScaleField.IsCreated()) << "the y scale follows the x scale";
    const tagRECT c = editortest::RectOf(popup->CoordinateField);
    const tagRECT t = editortest::RectOf(popup->ThicknessField);
    // These tops are the y values that Type is given below.
    EXPECT_EQ(c.top, 30);
    EXPECT_EQ(t.top, 55);
    for (QRKWEditWnd1* f : {&popup->CoordinateField, &popup->ThicknessField}) {
        EXPECT_EQ(f->Unit, 2);
        EXPECT_EQ(f->Step, 0.01);
        EXPECT_EQ(f->Min, 0.01);
        EXPECT_EQ(f->Max, 100.0);
        EXPECT_FALSE(f->ZoomScaledDrag);
    }
}

TEST_F(VectorScaleWndTest, TypedScalesAreJournalledAsOneObjectRecord) {
    // Known scales before opening, so the fields' texts and the record's opening text are
    // predictable.
    object->ScaleX = object->ScaleY = 1.5;
    object->ScaleThickness = 0.5;
    const std::string opening = ObjectText();
    ASSERT_TRUE(popup->Open(object));
    // A second Open while shown is refused and leaves busy at 1.
    EXPECT_FALSE(popup->Open(object)) << "refused while open";
    EXPECT_EQ(shell.busy, 1);
    EXPECT_STREQ(popup->CoordinateField.ValueText.GetText(), "1.5");
    EXPECT_STREQ(popup->ThicknessField.ValueText.GetText(), "0.5");
    EXPECT_EQ(popup->changed, 0);

    // The journal count before the edit; the first typed value must add at least one record.
    const uint32_t records = scene->UndoJournal().GetCount();
    Type(popup->CoordinateField, 30, "2");
    EXPECT_EQ(object->ScaleX, 2.0);
    EXPECT_EQ(object->ScaleY, 2.0) << "the coordinate scale sets both";
    EXPECT_EQ(object->ScaleThickness, 0.5);
    EXPECT_EQ(popup->changed, 1) << "the factor list re-renders";
    ASSERT_GT(scene->UndoJournal().GetCount(), records);
    // The newest record holds a kind, a target and the object's text as opened, one per line.
    const std::vector<std::string> record = Lines(scene->UndoJournal().PeekNewest()->GetText());
    ASSERT_GE(record.size(), 4u);
    EXPECT_EQ(record[0], "ModObject");
    EXPECT_EQ(record[1], "Master");
    EXPECT_EQ(record[2], opening) << "the object as it was opened";

    // Cleared so the next check shows the thickness edit alone raising it again.
    popup->changed = 0;
    Type(popup->ThicknessField, 55, "3");
    EXPECT_EQ(object->ScaleThickness, 3.0);
    EXPECT_EQ(object->ScaleX, 2.0) << "the thickness alone";
    EXPECT_EQ(object->ScaleY, 2.0);
    EXPECT_EQ(popup->changed, 1);
    // The second edit adds no record of its own: it joins the one made for this opening, whose
    // opening text is unchanged.
    EXPECT_EQ(scene->UndoJournal().GetCount(), records + 1) << "merged into the opening's record";
    EXPECT_EQ(Lines(scene->UndoJournal().PeekNewest()->GetText())[2], opening);
    EXPECT_TRUE(popup->IsShown());
}

TEST_F(VectorScaleWndTest, ClosesOnFocusLossAndOnItsButton) {
    ASSERT_TRUE(popup->Open(object));
    Frames(1);
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_EQ(popup->redraw, 0) << "painted on the drawing frame";
    // Focus moves to the draw area, which closes this popup, drops busy and asks the draw area to
    // redraw.
    scene->wndMgr.SetFocusWindow(&scene->drawWnd);
    Frames(1);
    EXPECT_FALSE(popup->IsShown()) << "unlike the path popup, the draw area does not keep it";
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_EQ(shell.busy, 0);
    EXPECT_EQ(scene->drawWnd.redrawRequest, 1);

    ASSERT_TRUE(popup->Open(object));
    EXPECT_EQ(shell.busy, 1);
    // (150, 95) of the popup is its close button.
    Click(150, 95);
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(shell.busy, 0);

    // A change the closing frame still reports is journalled before it goes.
    ASSERT_TRUE(popup->Open(object));
    Frames(1);
    const uint32_t records = scene->UndoJournal().GetCount();
    // The object is changed directly and the field's flag raised, as a typed value would, on the
    // frame in which focus loss also closes the popup.
    object->ScaleThickness = 4;
    popup->ThicknessField.Changed = 1;
    scene->wndMgr.SetFocusWindow(&scene->rootWnd);
    Frames(1);
    EXPECT_FALSE(popup->IsShown());
    EXPECT_GT(scene->UndoJournal().GetCount(), records);
    EXPECT_EQ(popup->changed, 1);
    EXPECT_EQ(shell.busy, 0);
}

}  // namespace
