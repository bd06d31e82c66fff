// The XY and radius/angle mapping-matrix popups, opened from their kinds'
// buttons and edited as the user edits them: typed values, the page switch,
// the commit of a frame's changes, undo and redo, and the ways they close.
#include <gtest/gtest.h>

#include <string>

#include "editor/subeditors/XYMatrixWnd.h"
#include "tests/editor/MethodTestSupport.h"
#include "tests/editor/ShapeSamples.h"

namespace {

using editortest::MethodSceneTest;
using editortest::TextStructureSampleText;

constexpr uint8_t kVkReturnKey = 0x0D;

class MappingMatrixWndTest : public MethodSceneTest {
protected:
    void SetUp() override {
        MethodSceneTest::SetUp();
        EnterScene();
    }

    // A current factor of the kind, its popup opened with its panel's button.
    QRKWMappingMatrixWnd& OpenFromPanel(uint32_t kind, const char* name = nullptr) {
        Bind(name != nullptr ? name : kind == 1107 ? "XY" : "RA", TextStructureSampleText(kind));
        EXPECT_EQ(F().Kind, kind);
        MethodClick(100, kind == 1107 ? 440 : 515);
        QRKWMappingMatrixWnd& popup = Popup(kind);
        EXPECT_TRUE(popup.IsShown()) << kind;
        return popup;
    }
    QRKWMappingMatrixWnd& Popup(uint32_t kind) {
        if (kind == 1107) return M().XYMatrixEditor;
        return M().RAMatrixEditor;
    }
    int32_t* Terms(uint32_t kind) { return kind == 1107 ? F().XYMatrix.Get() : F().RAMatrix.Get(); }

    // A click at (x, y) of the popup.
    void PopupClick(QRKWMappingMatrixWnd& popup, int32_t x, int32_t y) {
        tagPOINT at{};
        ASSERT_TRUE(popup.GetScreenPos(&at));
        ScreenMouseAt(at.x + x, at.y + y);
        Down();
        Up();
    }
    // Types a value into field i (on the page shown) and ends with Return.
    void Type(QRKWMappingMatrixWnd& popup, uint32_t i, const char* text) {
        QRKWEditWnd1& field = popup.Fields[i];
        PopupClick(popup, field.LabelWidth + 5, 5 + 25 * int32_t(i % 21) + 5);
        ASSERT_EQ(field.State, 1) << i << ": " << text;
        field.Edit.core.SetText(text);
        Frames(1);
        Key(kVkReturnKey);
    }
    void SwitchPages(QRKWMappingMatrixWnd& popup) { PopupClick(popup, 50, 545); }
    std::string Text() {
        CStr_base<1024> out;
        EXPECT_TRUE(F().WriteText(out));
        return out.GetText();
    }
};

// Every field of both popups: its label, its 16.16 unit, its step and range
// (the constants wide, the radius/angle terms of r and angle wider than the
// others), and its binding to its own term once opened.
TEST_F(MappingMatrixWndTest, EveryTermIsLaidOutAndBoundToItsElement) {
    const struct {
        uint32_t kind;
        uint32_t i;
        const char* label;
        double step, range;
    } table[] = {
        {1107, 0, "X\x81\xA9" "dx", 0.01, 25},        // X←dx
        {1107, 5, "X\x81\xA9\x83\xC6", 0.01, 25},     // X←θ
        {1107, 6, "X+=x+", 1.0, 6400},
        {1107, 13, "Y+=y+", 1.0, 6400},
        {1107, 20, "A+=", 1.0, 6400},
        {1107, 23, "R\x81\xA9" "dxy", 0.01, 25},      // R←dxy
        {1107, 41, "B+=B+", 1.0, 6400},
        {1108, 0, "r\x81\xA9" "D", 0.01, 127},        // r←D
        {1108, 2, "r\x81\xA9\x83\xC6", 0.01, 127},    // r←θ
        {1108, 3, "r\x81\xA9" "dx", 0.01, 25},        // r←dx
        {1108, 5, "r\x81\xA9" "Das", 0.01, 25},       // r←Das
        {1108, 6, "r+=r+", 1.0, 6400},
        {1108, 9, "\x83\xC6\x81\xA9\x83\xC6", 0.01, 127},  // θ←θ
        {1108, 10, "\x83\xC6\x81\xA9" "dx", 0.01, 25},     // θ←dx
        {1108, 13, "\x83\xC6+=", 1.0, 6400},               // θ+=
        {1108, 14, "A\x81\xA9" "D", 0.01, 25},              // A←D: only r and θ are wide
        {1108, 27, "R+=R+", 1.0, 6400},
        {1108, 36, "B\x81\xA9" "ID", 0.01, 25},             // B←ID
    };
    for (const auto& t : table) {
        const QRKWEditWnd1& f = Popup(t.kind).Fields[t.i];
        SCOPED_TRACE(std::to_string(t.kind) + " field " + std::to_string(t.i));
        EXPECT_STREQ(f.Label.GetText(), t.label);
        EXPECT_EQ(f.Step, t.step);
        EXPECT_EQ(f.Min, -t.range);
        EXPECT_EQ(f.Max, t.range);
    }
    for (uint32_t kind : {1107u, 1108u}) {
        QRKWMappingMatrixWnd& popup = Popup(kind);
        for (const QRKWEditWnd1& f : popup.Fields) {
            EXPECT_EQ(f.Unit, 5);
            EXPECT_EQ(f.LabelWidth, 60);
            EXPECT_FALSE(f.ZoomScaledDrag);
        }
        // Distinct values in every term: each field shows its own.
        Bind(kind == 1107 ? "XYb" : "RAb", TextStructureSampleText(kind));
        int32_t* terms = Terms(kind);
        for (uint32_t i = 0; i < QRKWMappingMatrixWnd::kFieldCount; ++i) terms[i] = int32_t(i + 1) * 65536 / 4;
        MethodClick(100, kind == 1107 ? 440 : 515);
        ASSERT_TRUE(popup.IsShown()) << kind;
        EXPECT_EQ(popup.factor, &F());
        for (uint32_t i = 0; i < QRKWMappingMatrixWnd::kFieldCount; ++i) {
            const QRKWEditWnd1& f = popup.Fields[i];
            EXPECT_EQ(f.BoundInt, &terms[i]) << kind << " field " << i;
            CStr_base<64> shown;
            editfield::FormatReal(double(i + 1) / 4, shown);
            EXPECT_STREQ(f.ValueText.GetText(), shown.GetText()) << kind << " field " << i;
        }
        M().SetFocus();
        Frames(1);
        ASSERT_FALSE(popup.IsShown());
    }
}

// Typed values land clamped and in 16.16, on either page.
TEST_F(MappingMatrixWndTest, TypedValuesAreStoredClampedInFixedPoint) {
    const struct {
        uint32_t kind;
        uint32_t i;
        const char* typed;
        int32_t stored;
    } table[] = {
        {1107, 0, "1", 65536},                      // X←dx
        {1107, 1, "0.01", 655},                     // 655.36 rounded
        {1107, 2, "-30", -25 * 65536},              // X←dxy clamped
        {1107, 6, "-6400", -6400 * 65536},          // X+=x+
        {1107, 13, "7000", 6400 * 65536},           // Y+=y+ clamped
        {1107, 27, "12.5", 819200},                 // R+=R+, page 2
        {1108, 0, "127", 127 * 65536},              // r←D
        {1108, 0, "200", 127 * 65536},              // clamped to its own range
        {1108, 8, "-150", -127 * 65536},            // θ←ID
        {1108, 3, "30", 25 * 65536},                // r←dx keeps the narrow range
        {1108, 16, "30", 25 * 65536},               // A←θ too
        {1108, 41, "6400", 6400 * 65536},           // B+=B+, page 2
    };
    for (uint32_t kind : {1107u, 1108u}) {
        QRKWMappingMatrixWnd& popup = OpenFromPanel(kind);
        for (const auto& t : table) {
            if (t.kind != kind) continue;
            SCOPED_TRACE(std::to_string(kind) + " field " + std::to_string(t.i) + " typed " + t.typed);
            const bool onPageTwo = t.i >= 21;
            if (onPageTwo != popup.pages[1].IsVisible()) SwitchPages(popup);
            ASSERT_EQ(popup.pages[1].IsVisible(), onPageTwo);
            Type(popup, t.i, t.typed);
            EXPECT_EQ(Terms(kind)[t.i], t.stored);
            EXPECT_EQ(NewestTag(), popup.Tag());
        }
        M().SetFocus();
        Frames(1);
    }
}

// The page button swaps the pages: rows X (r), Y (θ) and A on the first, the
// colour rows on the second.
TEST_F(MappingMatrixWndTest, ThePageButtonSwapsTheRows) {
    QRKWMappingMatrixWnd& popup = OpenFromPanel(1107);
    Frames(1);
    EXPECT_EQ(popup.redraw, 0) << "painted on the drawing frame";
    EXPECT_TRUE(popup.Fields[20].IsVisible() && popup.pages[0].IsVisible());
    EXPECT_FALSE(popup.pages[1].IsVisible());
    SwitchPages(popup);
    EXPECT_FALSE(popup.pages[0].IsVisible()) << "the alpha row stays on page 1";
    EXPECT_TRUE(popup.pages[1].IsVisible()) << "R, G and B";
    EXPECT_TRUE(popup.IsShown());
    SwitchPages(popup);
    EXPECT_TRUE(popup.pages[0].IsVisible());
    EXPECT_FALSE(popup.pages[1].IsVisible());
    EXPECT_EQ(shell.busy, 1);
}

// All the fields changed on one frame make one commit, one undo step: undo
// gives back the exact text of the factor before them, redo the text after.
TEST_F(MappingMatrixWndTest, AFramesChangesAreOneCommitThatUndoAndRedoExactly) {
    for (uint32_t kind : {1107u, 1108u}) {
        SCOPED_TRACE(kind);
        QRKWMappingMatrixWnd& popup = OpenFromPanel(kind);
        const std::string before = Text();
        scene->StopMerging();
        const uint32_t records = Records();
        Frames(2);
        EXPECT_EQ(Records(), records) << "no change, no commit";
        EXPECT_EQ(NewestTag(), "nop");

        int32_t* terms = Terms(kind);
        for (uint32_t i : {0u, 9u, 27u, 41u}) {
            terms[i] += 65536;
            popup.Fields[i].Changed = 1;
        }
        Frames(1);
        const std::string after = Text();
        ASSERT_NE(after, before);
        EXPECT_EQ(Records(), records + 1);
        EXPECT_EQ(NewestTag(), popup.Tag());
        for (const QRKWEditWnd1& f : popup.Fields) EXPECT_EQ(f.Changed, 0) << "all taken";

        M().SetFocus();
        Frames(1);
        ASSERT_FALSE(popup.IsShown());
        ASSERT_TRUE(scene->Undo());
        Frames(1);
        EXPECT_EQ(Text(), before);
        ASSERT_TRUE(scene->Redo());
        Frames(1);
        EXPECT_EQ(Text(), after);
    }
}

// The popup stays open while the focus is on it, a page, a field or the draw
// area; anywhere else, or its close button, closes it and gives the busy
// count back once.
TEST_F(MappingMatrixWndTest, ClosingRulesGiveTheBusyCountBackOnce) {
    QRKWMappingMatrixWnd& popup = OpenFromPanel(1108);
    ASSERT_EQ(shell.busy, 1);
    const struct {
        const char* name;
        IQRKWnd* focus;
        bool staysOpen;
    } table[] = {
        {"the draw area", &scene->drawWnd, true},
        {"page 1", &popup.pages[0], true},
        {"page 2", &popup.pages[1], true},
        {"a field", &popup.Fields[4], true},
        {"the popup", &popup, true},
        {"the object list", &scene->objectWnd, false},
        {"the method editor", &M(), false},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        if (!popup.IsShown()) {
            MethodClick(100, 515);
            ASSERT_TRUE(popup.IsShown());
        }
        scene->wndMgr.SetFocusWindow(t.focus);
        Frames(2);
        EXPECT_EQ(popup.IsShown(), t.staysOpen);
        EXPECT_EQ(popup.IsVisible(), t.staysOpen);
        EXPECT_EQ(shell.busy, t.staysOpen ? 1 : 0);
    }

    MethodClick(100, 515);
    ASSERT_EQ(shell.busy, 1);
    PopupClick(popup, 150, 545);
    EXPECT_FALSE(popup.IsShown()) << "the close button";
    EXPECT_EQ(shell.busy, 0);
    Frames(2);
    EXPECT_EQ(shell.busy, 0);
}

// A change still reported on the frame the focus leaves (a drag ended by the
// focus loss) is committed before the popup goes; and the popup never
// commits into another factor's record.
TEST_F(MappingMatrixWndTest, ALastChangeIsCommittedAndAnotherFactorClosesIt) {
    QRKWMappingMatrixWnd& popup = OpenFromPanel(1107);
    const std::string before = Text();
    scene->StopMerging();
    const uint32_t records = Records();
    F().XYMatrix[3] = 2 * 65536;
    popup.Fields[3].Changed = 1;
    scene->wndMgr.SetFocusWindow(&scene->objectWnd);
    Frames(1);
    EXPECT_FALSE(popup.IsShown());
    EXPECT_EQ(Records(), records + 1);
    EXPECT_EQ(NewestTag(), "xymatrix");
    EXPECT_EQ(shell.busy, 0);
    ASSERT_TRUE(scene->Undo());
    Frames(1);
    EXPECT_EQ(Text(), before);

    QRKWMappingMatrixWnd& again = OpenFromPanel(1107, "XY2");
    QDXFactor* opened = again.factor;
    Bind("Other", "Fill(0,0,1,1,0,255)");
    ASSERT_NE(M().Factor(), opened);
    scene->StopMerging();
    again.Fields[0].Changed = 1;
    scene->wndMgr.SetFocusWindow(&again);
    Frames(1);
    EXPECT_FALSE(again.IsShown());
    EXPECT_EQ(NewestTag(), "nop") << "nothing committed for the other factor";
    EXPECT_EQ(shell.busy, 0);
}

}  // namespace
