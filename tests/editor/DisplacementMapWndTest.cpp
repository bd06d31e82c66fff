// The displacement-map channel popup, opened from its kinds' buttons and
// clicked as the user clicks it: each box cycles its own digit of the
// factor's words, every click is a commit, and the popup closes as the other
// sub-editors do.
#include <gtest/gtest.h>

#include <string>

#include "editor/subeditors/DisplacementMapWnd.h"
#include "tests/editor/MethodTestSupport.h"

namespace {

using editortest::MethodSceneTest;

// The channel words as a document writes them (hexadecimal), last two.
std::string DisplacementText(uint32_t kind, const char* first, const char* second) {
    const char* keyword = kind == 1409 ? "DisplacementMap" : kind == 1410 ? "DisplacementMapC" : "DisplacementMapA";
    const char* colour = kind == 1411 ? "141" : "3366c2";
    return std::string(keyword) + "(11,14,17,20,\"\",23,26,29,32,35,38," + colour + "," + first + "," + second + ")";
}

class DisplacementMapWndTest : public MethodSceneTest {
protected:
    void SetUp() override {
        MethodSceneTest::SetUp();
        EnterScene();
    }
    QRKWDisplacementMapWnd& Popup() { return M().DisplacementEditor; }

    // A current factor of the kind with the words, the popup opened with the
    // panel's button.
    void OpenFromPanel(const char* name, uint32_t kind, const char* first, const char* second) {
        Bind(name, DisplacementText(kind, first, second));
        ASSERT_EQ(F().Kind, kind);
        const int32_t top = kind == 1409 ? 453 : kind == 1410 ? 426 : 355;
        MethodClick(100, top + 10);
        ASSERT_TRUE(Popup().IsShown()) << kind;
        ASSERT_EQ(Popup().factor, &F());
    }
    void PopupClick(int32_t x, int32_t y) {
        tagPOINT at{};
        ASSERT_TRUE(Popup().GetScreenPos(&at));
        ScreenMouseAt(at.x + x, at.y + y);
        Down();
        Up();
    }
    std::string Text() {
        CStr_base<1024> out;
        EXPECT_TRUE(F().WriteText(out));
        return out.GetText();
    }
};

// Every box changes its own field and nothing else; the fields read back as
// the words were written.
TEST_F(DisplacementMapWndTest, EachBoxCyclesItsOwnField) {
    OpenFromPanel("D", 1409, "76543210", "32100123");
    ASSERT_EQ(F().IntParam1, 0x76543210u);
    ASSERT_EQ(F().IntParam2, 0x32100123u);
    const struct {
        const char* name;
        int32_t x, y;
        bool second;
        uint32_t shift, mask, next;
    } table[] = {
        {"A x", 80, 5, false, 28, 7, 3},     // none (7) -> A
        {"A y", 179, 29, false, 24, 7, 3},   // none (6) -> A
        {"R x", 80, 65, false, 20, 7, 3},    // none (5) -> A
        {"R y", 150, 89, false, 16, 7, 3},   // none (4) -> A
        {"G x", 109, 125, false, 12, 7, 2},  // A -> R
        {"G y", 150, 149, false, 8, 7, 1},   // R -> G
        {"B x", 80, 185, false, 4, 7, 0},    // G -> B
        {"B y", 150, 209, false, 0, 7, 7},   // B -> none
        {"A density", 80, 35, true, 12, 7, 1},    // B -> G
        {"R density", 109, 119, true, 8, 7, 2},   // G -> R
        {"G density", 80, 155, true, 4, 7, 3},    // R -> A
        {"B density", 95, 239, true, 0, 7, 7},    // A -> none
        {"A multiplier", 80, 250, true, 28, 3, 0},   // x8 -> x1
        {"R multiplier", 179, 279, true, 24, 3, 3},  // x4 -> x8
        {"G multiplier", 80, 280, true, 20, 3, 2},   // x2 -> x4
        {"B multiplier", 150, 309, true, 16, 3, 1},  // x1 -> x2
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        const uint32_t first = F().IntParam1, second = F().IntParam2;
        const uint32_t word = t.second ? second : first;
        const uint32_t expected = (word & ~(t.mask << t.shift)) | (t.next << t.shift);
        PopupClick(t.x, t.y);
        EXPECT_EQ(t.second ? F().IntParam2 : F().IntParam1, expected);
        EXPECT_EQ(t.second ? F().IntParam1 : F().IntParam2, t.second ? first : second) << "the other word kept";
        EXPECT_EQ(NewestTag(), "disp_ch");
    }
    // Between the boxes, nothing.
    const uint32_t first = F().IntParam1, second = F().IntParam2;
    for (const auto& at : {std::pair<int32_t, int32_t>{79, 5}, {110, 5}, {120, 35}, {150, 35}, {80, 240}, {50, 310}}) {
        PopupClick(at.first, at.second);
        EXPECT_EQ(F().IntParam1, first) << at.first << ", " << at.second;
        EXPECT_EQ(F().IntParam2, second) << at.first << ", " << at.second;
    }
    EXPECT_TRUE(Popup().IsShown());
}

// The three cycles, click after click.
TEST_F(DisplacementMapWndTest, TheCyclesGoRound) {
    OpenFromPanel("D", 1410, "50000000", "0");
    const struct {
        const char* name;
        int32_t x, y;
        bool second;
        uint32_t shift, mask;
        uint32_t codes[6];
    } table[] = {
        {"source", 80, 5, false, 28, 7, {5, 3, 2, 1, 0, 7}},      // -, A, R, G, B, -
        {"density", 80, 215, true, 0, 7, {0, 1, 2, 3, 7, 0}},     // B, G, R, A, -, B
        {"multiplier", 150, 250, true, 24, 3, {0, 1, 2, 3, 0, 1}},  // 1, 2, 4, 8, 1, 2
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        for (int32_t k = 0; k < 6; ++k) {
            const uint32_t word = t.second ? F().IntParam2 : F().IntParam1;
            EXPECT_EQ((word >> t.shift) & t.mask, t.codes[k]) << "click " << k;
            if (k < 5) PopupClick(t.x, t.y);
        }
    }
    // The cycle of each code, as a table: 4..7 of the source all become A.
    const uint32_t source[8] = {7, 0, 1, 2, 3, 3, 3, 3};
    const uint32_t density[8] = {1, 2, 3, 7, 7, 7, 7, 0};
    for (uint32_t code = 0; code < 8; ++code) {
        EXPECT_EQ(QRKWDisplacementMapWnd::NextSource(code), source[code]) << code;
        EXPECT_EQ(QRKWDisplacementMapWnd::NextDensity(code), density[code]) << code;
    }
}

// Bit 3 of every digit is the editor's to clear: a word read with such bits
// loses them all on the first click into it; the other word keeps its own
// until it is clicked.
TEST_F(DisplacementMapWndTest, TheFirstEditClearsBitThreeOfEveryDigit) {
    OpenFromPanel("D", 1411, "f9abcdef", "ffffffff");
    ASSERT_EQ(F().IntParam1, 0xF9ABCDEFu);
    Frames(1);
    EXPECT_EQ(Popup().redraw, 0) << "painted on the drawing frame";
    PopupClick(80, 35);  // A density: 7 -> B (0)
    EXPECT_EQ(F().IntParam2, 0x77770777u);
    EXPECT_EQ(F().IntParam1, 0xF9ABCDEFu);
    PopupClick(150, 185);  // B y: 7 -> A (3)
    EXPECT_EQ(F().IntParam1, 0x71234563u);
}

// Each click is committed with the popup's tag; the clicks of one opening
// merge into one record, which undo takes back to the exact text of the
// factor and redo brings again.
TEST_F(DisplacementMapWndTest, ClicksAreCommittedAndUndoneExactly) {
    OpenFromPanel("D", 1409, "1010101", "7777");
    const std::string before = Text();
    scene->StopMerging();
    const uint32_t records = Records();
    PopupClick(80, 5);
    EXPECT_EQ(Records(), records + 1);
    EXPECT_EQ(NewestTag(), "disp_ch");
    PopupClick(150, 280);
    PopupClick(80, 95);
    EXPECT_EQ(Records(), records + 1) << "merged";
    const std::string after = Text();
    ASSERT_NE(after, before);

    M().SetFocus();
    Frames(1);
    ASSERT_FALSE(Popup().IsShown());
    ASSERT_TRUE(scene->Undo());
    Frames(1);
    EXPECT_EQ(Text(), before);
    ASSERT_TRUE(scene->Redo());
    Frames(1);
    EXPECT_EQ(Text(), after);
}

// The draw area keeps the popup open; the focus anywhere else, the close
// button, or the method editor on another factor closes it, each giving the
// busy count back once.
TEST_F(DisplacementMapWndTest, ClosingRulesGiveTheBusyCountBackOnce) {
    const struct {
        const char* name;
        int32_t way;  // 0: focus, 1: close button, 2: another factor
        IQRKWnd* focus;
        bool staysOpen;
    } table[] = {
        {"the draw area", 0, &scene->drawWnd, true},
        {"the popup", 0, &Popup(), true},
        {"the object list", 0, &scene->objectWnd, false},
        {"the method editor", 0, &M(), false},
        {"the close button", 1, nullptr, false},
        {"another factor", 2, nullptr, false},
    };
    int32_t objects = 0;
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        const std::string name = "D" + std::to_string(++objects);
        OpenFromPanel(name.c_str(), 1409, "0", "0");
        ASSERT_EQ(shell.busy, 1);
        if (t.way == 0) {
            scene->wndMgr.SetFocusWindow(t.focus);
        } else if (t.way == 1) {
            PopupClick(135, 315);
        } else {
            Bind("Other", "Fill(0,0,1,1,0,255)");
            scene->wndMgr.SetFocusWindow(&Popup());
        }
        Frames(2);
        EXPECT_EQ(Popup().IsShown(), t.staysOpen);
        EXPECT_EQ(Popup().IsVisible(), t.staysOpen);
        EXPECT_EQ(shell.busy, t.staysOpen ? 1 : 0);
        if (t.staysOpen) {
            M().SetFocus();
            Frames(1);
            ASSERT_EQ(shell.busy, 0);
        }
    }
}

}  // namespace
