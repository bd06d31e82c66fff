// The colour-matrix popup of the method editor, opened from the panel of the
// colour-matrix kinds and driven as the user drives it: values typed into its
// fields, clicks on its page and close buttons, the focus moved elsewhere.
#include <gtest/gtest.h>

#include <string>

#include "editor/subeditors/ColorMatrixWnd.h"
#include "tests/editor/MethodTestSupport.h"

namespace {

constexpr uint8_t kVkReturn = 0x0D;
constexpr int32_t kUnit = 65536;

// A colour matrix text: the identity with a distinct constant in every row.
std::string ColorMatrixText() {
    std::string text;
    for (int32_t i = 0; i < 36; ++i) {
        const int32_t row = i / 9, column = i % 9;
        const int32_t v = column == 2 * row ? kUnit : column == 8 ? (row + 1) * 1000 : 0;
        text += std::to_string(v) + ",";
    }
    return text;
}

class ColorMatrixWndTest : public editortest::MethodSceneTest {
protected:
    void SetUp() override {
        MethodSceneTest::SetUp();
        EnterScene();
        Bind("CM", "ApplyColorMatrix(3,4,90,80," + ColorMatrixText() + "200)");
        ASSERT_EQ(F().Kind, 852u);
    }
    QRKWColorMatrixWnd& C() { return M().ColorMatrixEditor; }
    int32_t Term(uint32_t i) { return F().ColorExMatrix[i]; }
    std::string FactorText() {
        CStr_base<1024> text;
        EXPECT_TRUE(F().WriteText(text));
        return text.GetText();
    }

    // The panel's button opens the popup (kind 852's at y 180).
    void OpenFromPanel(int32_t buttonY = 190) {
        MethodClick(100, buttonY);
        ASSERT_TRUE(C().IsShown());
    }
    // A click at (x, y) of the popup.
    void PopupClick(int32_t x, int32_t y) {
        tagPOINT at{};
        ASSERT_TRUE(C().GetScreenPos(&at));
        ScreenMouseAt(at.x + x, at.y + y);
        Down();
        Up();
    }
    void SwitchPage() { PopupClick(50, 520); }
    // Types into the field under (x, y) of the popup and ends with Return.
    void TypeAt(int32_t x, int32_t y, QRKWEditWnd1& expected, const char* text) {
        PopupClick(x, y);
        ASSERT_EQ(expected.State, 1) << text;
        expected.Edit.core.SetText(text);
        Frames(1);
        Key(kVkReturn);
        Frames(1);
    }
    void Type(uint32_t i, const char* text) {
        QRKWEditWnd1& field = C().Fields[i];
        const tagRECT r = editortest::RectOf(field);
        TypeAt(r.left + field.LabelWidth + 5, r.top + 5, field, text);
    }
    // Shows the page of field i.
    void ShowPageOf(uint32_t i) {
        const bool inverted = i % 9 != 8 && i % 9 % 2 == 1;
        if (C().pages[inverted ? 1 : 0].IsVisible()) return;
        SwitchPage();
        ASSERT_TRUE(C().pages[inverted ? 1 : 0].IsVisible());
    }
};

TEST_F(ColorMatrixWndTest, FieldsAreLabelledAndRangedByTerm) {
    const struct {
        uint32_t i;
        const char* label;
    } labels[] = {
        {0, "R\x81\xA9R"},   // R←R
        {1, "R\x81\xA9IR"},  // R←IR
        {7, "R\x81\xA9IA"},  // R←IA
        {8, "R+="},
        {13, "G\x81\xA9" "B"},  // G←B
        {25, "B\x81\xA9IA"},    // B←IA
        {30, "A\x81\xA9IG"},    // A←IG
        {35, "A+="},
    };
    for (const auto& l : labels) EXPECT_STREQ(C().Fields[l.i].Label.GetText(), l.label) << l.i;
    for (uint32_t i = 0; i < QRKWColorMatrixWnd::kFieldCount; ++i) {
        const QRKWEditWnd1& f = C().Fields[i];
        const bool constant = i % 9 == 8;
        EXPECT_EQ(f.Unit, 5) << i;
        EXPECT_EQ(f.Step, constant ? 1.0 : 0.01) << i;
        EXPECT_EQ(f.Min, constant ? -6400.0 : -25.0) << i;
        EXPECT_EQ(f.Max, constant ? 6400.0 : 25.0) << i;
        EXPECT_FALSE(f.ZoomScaledDrag) << i;
        EXPECT_EQ(f.LabelWidth, 50) << i;
    }
}

TEST_F(ColorMatrixWndTest, BothColourMatrixKindsOpenItFromTheirPanel) {
    const struct {
        const char* factor;
        int32_t buttonY;
    } kinds[] = {
        {"ApplyColorMatrix(3,4,90,80,", 190},
        {"MaskApplyColorMatrix(-3,4,90,80,\"S\",5,6,80405060,", 390},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.factor);
        const std::string suffix = std::string(k.factor).rfind("Mask", 0) == 0 ? "128)" : "200)";
        Bind(k.buttonY == 190 ? "A852" : "A834", k.factor + ColorMatrixText() + suffix);
        OpenFromPanel(k.buttonY);
        EXPECT_EQ(C().factor, &F());
        for (uint32_t i = 0; i < QRKWColorMatrixWnd::kFieldCount; ++i)
            EXPECT_EQ(C().Fields[i].BoundInt, &F().ColorExMatrix[i]) << i;
        EXPECT_EQ(shell.busy, 1);
        EXPECT_STREQ(C().Fields[0].ValueText.GetText(), "1");
        EXPECT_STREQ(C().Fields[17].ValueText.GetText(), "0.030518") << "2000 / 65536";
        EXPECT_TRUE(C().pages[0].IsVisible());
        EXPECT_FALSE(C().pages[1].IsVisible());
        PopupClick(150, 520);
        EXPECT_FALSE(C().IsShown());
        EXPECT_EQ(shell.busy, 0);
    }
}

// What is typed lands in the factor as 16.16 fixed point, rounded and held
// inside the term's range, and the field shows what was stored.
TEST_F(ColorMatrixWndTest, TypedTermsAreStoredInFixedPointWithinTheirRange) {
    const struct {
        uint32_t i;
        const char* typed;
        int32_t stored;
        const char* shown;
    } cases[] = {
        {0, "1", kUnit, "1"},
        {0, "0.01", 655, "0.009995"},
        {0, "-0.01", -655, "-0.009995"},
        {8, "6400", 6400 * kUnit, "6400"},
        {8, "7000", 6400 * kUnit, "6400"},
        {35, "-1e9", -6400 * kUnit, "-6400"},
        {2, "30", 25 * kUnit, "25"},
        {20, "-25.5", -25 * kUnit, "-25"},
        {1, "0.5", kUnit / 2, "0.5"},
        {33, "-30", -25 * kUnit, "-25"},
    };
    OpenFromPanel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ShowPageOf(c.i);
        Type(c.i, c.typed);
        EXPECT_EQ(Term(c.i), c.stored) << c.i;
        EXPECT_STREQ(C().Fields[c.i].ValueText.GetText(), c.shown) << c.i;
        EXPECT_EQ(NewestTag(), "colormatrix");
    }
    EXPECT_TRUE(C().IsShown());
}

// Every place edits its own term and no other: page 1 holds the direct
// terms and the constants, the page button puts the inverted terms of every
// row where the direct terms were; the constants' places stay empty there.
TEST_F(ColorMatrixWndTest, EveryPlaceEditsItsTermAndThePageSwitchShowsTheInvertedTerms) {
    OpenFromPanel();
    int32_t expected[36];
    for (uint32_t i = 0; i < 36; ++i) expected[i] = Term(i);
    const auto expectMatrix = [&](uint32_t typed) {
        for (uint32_t i = 0; i < 36; ++i) EXPECT_EQ(Term(i), expected[i]) << "typed " << typed << ", term " << i;
    };
    for (int32_t row = 0; row < 4; ++row) {
        for (int32_t k = 0; k < 5; ++k) {
            const uint32_t direct = uint32_t(9 * row + (k < 4 ? 2 * k : 8));
            const int32_t y = 5 + 125 * row + 25 * k;
            const std::string typed = std::to_string(int32_t(direct) - 20);
            TypeAt(60, y + 5, C().Fields[direct], typed.c_str());
            expected[direct] = (int32_t(direct) - 20) * kUnit;
            expectMatrix(direct);
        }
    }
    SwitchPage();
    EXPECT_FALSE(C().pages[0].IsVisible());
    EXPECT_TRUE(C().pages[1].IsVisible());
    EXPECT_TRUE(C().IsShown());
    for (int32_t row = 0; row < 4; ++row) {
        for (int32_t k = 0; k < 4; ++k) {
            const uint32_t inverted = uint32_t(9 * row + 2 * k + 1);
            const int32_t y = 5 + 125 * row + 25 * k;
            TypeAt(60, y + 5, C().Fields[inverted], "0.25");
            expected[inverted] = kUnit / 4;
            expectMatrix(inverted);
        }
        // Nothing sits at the constant's place.
        PopupClick(60, 110 + 125 * row);
        for (const QRKWEditWnd1& f : C().Fields) EXPECT_EQ(f.State, 0);
    }
    SwitchPage();
    EXPECT_TRUE(C().pages[0].IsVisible());
    EXPECT_FALSE(C().pages[1].IsVisible());
    TypeAt(60, 10, C().Fields[0], "2");
    expected[0] = 2 * kUnit;
    expectMatrix(0);
}

// However many fields change on a frame, the frame makes one commit; the
// commits of one opening are one undo step back to the factor as opened.
TEST_F(ColorMatrixWndTest, OneCommitPerFrameAndOneUndoStep) {
    const std::string opened = FactorText();
    OpenFromPanel();
    Frames(1);
    EXPECT_EQ(C().redraw, 0) << "painted on the drawing frame";
    const uint32_t records = Records();
    M().RebuildRows = false;
    for (uint32_t i : {0u, 5u, 8u, 19u, 35u}) {
        *C().Fields[i].BoundInt = int32_t(i + 1) * 1000;
        C().Fields[i].Changed = 1;
    }
    Frames(1);
    EXPECT_EQ(Records(), records + 1);
    EXPECT_EQ(NewestTag(), "colormatrix");
    EXPECT_TRUE(M().RebuildRows) << "committed with the rebuild flag";
    for (const QRKWEditWnd1& f : C().Fields) EXPECT_EQ(f.Changed, 0);
    EXPECT_EQ(M().BeforeText.GetText(), FactorText()) << "the method editor holds the committed text";

    Type(26, "-3");
    ShowPageOf(27);
    Type(27, "4");
    EXPECT_EQ(Records(), records + 1) << "later changes merge";
    const std::string edited = FactorText();
    ASSERT_NE(edited, opened);

    PopupClick(150, 520);
    ASSERT_FALSE(C().IsShown());
    EXPECT_EQ(shell.busy, 0);
    ASSERT_TRUE(scene->Undo());
    EXPECT_EQ(FactorText(), opened);
    ASSERT_TRUE(scene->Redo());
    EXPECT_EQ(FactorText(), edited);
}

// The popup stays open while the user works in the draw area and closes when
// the focus goes anywhere else, giving the busy count back once.
TEST_F(ColorMatrixWndTest, ClosingRulesGiveTheBusyCountBackOnce) {
    OpenFromPanel();
    ASSERT_EQ(shell.busy, 1);
    ScreenMouseAt(300, 300);
    Down();
    Up();
    ASSERT_TRUE(scene->drawWnd.HasFocus());
    Frames(2);
    EXPECT_TRUE(C().IsShown()) << "the draw area keeps it open";
    EXPECT_TRUE(C().IsVisible());
    EXPECT_EQ(shell.busy, 1);

    const struct {
        const char* name;
        IQRKWnd* focus;
    } elsewhere[] = {
        {"the object list", &scene->objectWnd},
        {"the factor list", &scene->factorWnd},
        {"the method editor", &M()},
    };
    for (const auto& e : elsewhere) {
        SCOPED_TRACE(e.name);
        if (!C().IsShown()) OpenFromPanel();
        ASSERT_EQ(shell.busy, 1);
        // The factor picked again in the factor list: what the popup commits
        // next starts a record of its own instead of merging into the last
        // opening's.
        scene->factorWnd.SelectFactor(0);
        ASSERT_TRUE(C().IsShown());
        scene->drawWnd.redrawRequest = 0;
        // A change the closing frame still reports is committed before the
        // popup goes: it is already in the factor.
        const uint32_t records = Records();
        *C().Fields[4].BoundInt = 3 * kUnit;
        C().Fields[4].Changed = 1;
        scene->wndMgr.SetFocusWindow(e.focus);
        Frames(1);
        EXPECT_FALSE(C().IsShown());
        EXPECT_FALSE(C().IsVisible());
        EXPECT_EQ(shell.busy, 0);
        EXPECT_EQ(scene->drawWnd.redrawRequest, 1);
        EXPECT_EQ(Records(), records + 1);
        EXPECT_EQ(C().Fields[4].Changed, 0);
        Frames(2);
        EXPECT_EQ(shell.busy, 0) << "lowered once";
    }
}

TEST_F(ColorMatrixWndTest, ClosesWithoutCommitWhenTheEditorLeavesTheFactor) {
    QDXObject* object = Attach("Two", "ApplyColorMatrix(3,4,90,80," + ColorMatrixText() + "200),Fill(0,0,1,1,0,255)");
    ASSERT_NE(object, nullptr);
    // Bound afresh, so a commit now would start a record of its own.
    ASSERT_TRUE(scene->Bind(object, 0));
    OpenFromPanel();
    const uint32_t records = Records();
    C().Fields[2].Changed = 1;
    ASSERT_TRUE(scene->Bind(object, 1));
    Frames(1);
    EXPECT_FALSE(C().IsShown());
    EXPECT_EQ(shell.busy, 0);
    EXPECT_EQ(Records(), records) << "nothing is committed to the other factor";
}

}  // namespace
