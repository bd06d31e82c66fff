// The factor list in the running scene: its buttons at one factor and at the
// limit, the journal records of its edits (written once the edit happened),
// up and down at the ends, the visibility switch of the selected and of
// another row, clicks on the popup's icon column, the factor clipboard (copy,
// cut of every factor, paste before the cursor or at the end, a refused line),
// the object move by the arrow keys and the mouse with its zoom and
// sensitivity arithmetic, the expanded and folded layouts, the handle's
// picture and the object-scale popup's mode.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "editor/Scene.h"
#include "editor/method/FactorTypeVocabulary.h"
#include "editor/panels/FactorWnd.h"
#include "tests/editor/ColumnTestSupport.h"

namespace editortest {
namespace {

// "これ以上オブジェクト内にファクターを増やせません。"
const std::u16string kLimitText =
    u"\u3053\u308c\u4ee5\u4e0a\u30aa\u30d6\u30b8\u30a7\u30af\u30c8\u5185\u306b\u30d5\u30a1\u30af\u30bf\u30fc\u3092"
    u"\u5897\u3084\u305b\u307e\u305b\u3093\u3002";
// "ファクターの挿入貼り付けに失敗しました"
const std::u16string kPasteFailedText =
    u"\u30d5\u30a1\u30af\u30bf\u30fc\u306e\u633f\u5165\u8cbc\u308a\u4ed8\u3051\u306b\u5931\u6557\u3057\u307e\u3057"
    u"\u305f";

// "Fill(0,0,n,n,0,255)": a factor that says which one it is by its X2.
std::string FillNamed(int32_t n) {
    return "Fill(0,0," + std::to_string(n) + "," + std::to_string(n) + ",0,255)";
}
std::string Fills(std::initializer_list<int32_t> names) {
    std::string out;
    for (int32_t n : names) out += (out.empty() ? "" : ",") + FillNamed(n);
    return out;
}
constexpr char kPath[] = "Diagram(0,0,0,qdxpath(Line(1,1)))";

class FactorWndTest : public ColumnSceneTest {
protected:
    // The kind of the newest undo record ("" when none), whichever way the
    // journal writes it (a kind word or its number).
    std::string NewestKind() {
        if (scene->UndoJournal().IsEmpty()) return "";
        const std::string record = scene->UndoJournal().PeekNewest()->GetText();
        const std::string first = record.substr(0, record.find('\n'));
        static const char* const kWords[] = {"NewObject", "NewFactor",    "DelObject", "DelFactor",
                                             "ModFactor", "ModObject",    "MoveFactor", "RenameObject"};
        if (!first.empty() && std::isdigit(static_cast<unsigned char>(first[0]))) {
            const size_t kind = size_t(std::stoi(first));
            return kind < std::size(kWords) ? kWords[kind] : first;
        }
        return first;
    }
    std::string NewestRecord() {
        return scene->UndoJournal().IsEmpty() ? std::string() : scene->UndoJournal().PeekNewest()->GetText();
    }
    uint32_t Records() { return scene->UndoJournal().GetCount(); }
    static std::string ObjectText(QDXObject* object) {
        CStr_base<16384> text;
        EXPECT_TRUE(object->WriteText(text));
        return text.GetText();
    }
    // The X2 of every factor: the names FillNamed gave them.
    static std::vector<int32_t> Names(QDXObject* object) {
        std::vector<int32_t> names;
        for (const QDXFactor* factor : object->Factors) names.push_back(factor->X2);
        return names;
    }
    static bool IconShown(QRKWFactorWnd& panel, int32_t row) {
        return panel.listWindow.GetItem(row)->content.Icon().sourceWidth == 20;
    }
};

// ---------------------------------------------------------------------------
// Buttons

// At the limit every button that adds refuses with the message and writes
// nothing; with one factor delete does nothing at all; one below the limit
// add still works.
TEST_F(FactorWndTest, ButtonsAtOneFactorAndAtTheLimit) {
    EnterScene();
    std::string full;
    for (uint32_t i = 0; i < QRKWFactorWnd::kFactorLimit; ++i) full += (i ? "," : "") + FillNamed(1);
    struct Case {
        const char* name;
        int32_t x;
        bool ctrl;
    };
    const Case adders[] = {{"add", kAddX, false}, {"duplicate", kAddX, true}, {"insert", kInsertX, false},
                           {"duplicate-insert", kInsertX, true}};
    QDXObject* object = Attach("Full", full);
    ASSERT_EQ(object->Factors.GetCount(), QRKWFactorWnd::kFactorLimit);
    for (const Case& c : adders) {
        const size_t boxes = Boxes().size();
        const uint32_t records = Records();
        if (c.ctrl) KeyDown(kVkControl);
        Click(c.x, kButtonY);
        if (c.ctrl) KeyUp(kVkControl);
        EXPECT_EQ(object->Factors.GetCount(), QRKWFactorWnd::kFactorLimit) << c.name;
        EXPECT_EQ(Records(), records) << c.name;
        ASSERT_EQ(Boxes().size(), boxes + 1) << c.name;
        EXPECT_EQ(Boxes().back(), kLimitText) << c.name;
    }

    // One below: add goes in as the last factor, selected, then the limit.
    object->DeleteFactor(0);
    scene->factorWnd.AttachObject(object);
    Click(kAddX, kButtonY);
    EXPECT_EQ(object->Factors.GetCount(), QRKWFactorWnd::kFactorLimit);
    EXPECT_EQ(NewestKind(), "NewFactor");
    EXPECT_EQ(scene->factorWnd.GetSelectedIndex(), int32_t(QRKWFactorWnd::kFactorLimit) - 1);
    EXPECT_EQ(scene->factorWnd.listWindow.GetList().GetRowCount(), int32_t(QRKWFactorWnd::kFactorLimit));

    QDXObject* single = Attach("Single", FillNamed(5));
    const uint32_t records = Records();
    const size_t boxes = Boxes().size();
    Click(kDeleteX, kButtonY);
    EXPECT_EQ(Names(single), std::vector<int32_t>{5});
    EXPECT_EQ(Records(), records);
    EXPECT_EQ(Boxes().size(), boxes);
}

// Each edit changes the rows and the selection as the user sees them, and
// its record is the one that undoes it.
TEST_F(FactorWndTest, AddInsertDuplicateAndDeleteWithTheirRecords) {
    EnterScene();
    QDXObject* object = Attach("T", Fills({1, 2, 3}));
    QRKWFactorWnd& panel = scene->factorWnd;

    struct Step {
        const char* name;
        int32_t select;
        int32_t x;
        bool ctrl;
        std::vector<int32_t> names;
        int32_t selected;
        const char* kind;
    };
    const Step steps[] = {
        {"insert after row 1", 1, kInsertX, false, {1, 2, 1, 3}, 2, "NewFactor"},
        {"duplicate-insert of row 3", 3, kInsertX, true, {1, 2, 1, 3, 3}, 4, "NewFactor"},
        {"duplicate of row 1 at the end", 1, kAddX, true, {1, 2, 1, 3, 3, 2}, 5, "NewFactor"},
        {"add at the end", 0, kAddX, false, {1, 2, 1, 3, 3, 2, 1}, 6, "NewFactor"},
        {"delete the last row", 6, kDeleteX, false, {1, 2, 1, 3, 3, 2}, 5, "ModObject"},
        {"delete row 0", 0, kDeleteX, false, {2, 1, 3, 3, 2}, 0, "ModObject"},
    };
    for (const Step& s : steps) {
        panel.SelectFactor(s.select);
        const std::string before = ObjectText(object);
        if (s.ctrl) KeyDown(kVkControl);
        Click(s.x, kButtonY);
        if (s.ctrl) KeyUp(kVkControl);
        EXPECT_EQ(Names(object), s.names) << s.name;
        EXPECT_EQ(panel.GetSelectedIndex(), s.selected) << s.name;
        EXPECT_EQ(scene->methodWnd.FactorIndex(), s.selected) << s.name;
        EXPECT_EQ(panel.listWindow.GetList().GetRowCount(), int32_t(s.names.size())) << s.name;
        EXPECT_EQ(NewestKind(), s.kind) << s.name;
        if (std::string(s.kind) == "ModObject") {
            EXPECT_NE(NewestRecord().find(before), std::string::npos) << s.name << ": the object before the change";
        }
    }
}

TEST_F(FactorWndTest, UpAndDownMoveTheFactorAndNeverPastTheEnds) {
    EnterScene();
    QDXObject* object = Attach("T", Fills({1, 2, 3}));
    QRKWFactorWnd& panel = scene->factorWnd;

    const uint32_t records = Records();
    panel.SelectFactor(0);
    Click(kUpX, kButtonY);
    panel.SelectFactor(2);
    Click(kDownX, kButtonY);
    EXPECT_EQ(Names(object), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(Records(), records) << "nothing moved, nothing written";

    panel.SelectFactor(1);
    QDXFactor* edited = scene->methodWnd.Factor();
    Click(kUpX, kButtonY);
    EXPECT_EQ(Names(object), (std::vector<int32_t>{2, 1, 3}));
    EXPECT_EQ(panel.GetSelectedIndex(), 0);
    EXPECT_EQ(NewestKind(), "MoveFactor");
    EXPECT_NE(NewestRecord().find("UP"), std::string::npos);
    EXPECT_EQ(scene->methodWnd.FactorIndex(), 0);
    EXPECT_EQ(scene->methodWnd.Factor(), edited) << "the method editor keeps its factor";

    Click(kDownX, kButtonY);
    Click(kDownX, kButtonY);
    EXPECT_EQ(Names(object), (std::vector<int32_t>{1, 3, 2}));
    EXPECT_EQ(panel.GetSelectedIndex(), 2);
    EXPECT_NE(NewestRecord().find("DOWN"), std::string::npos);
    EXPECT_EQ(scene->methodWnd.Factor(), edited);
}

// A move or a paste renumbers the references of the factor the method editor
// edits (a mask naming the factor by its place); the next commit of that
// factor must journal it as it was just before, or undoing the commit puts
// the old number back and the mask names another factor.
TEST_F(FactorWndTest, CommitAfterAMoveOrAPasteJournalsTheRenumberedFactor) {
    struct Case {
        const char* name;
        std::string factors;
        int32_t current;
        bool paste;  // else: up
    };
    const Case cases[] = {
        {"moved up", FillNamed(1) + ",SetMaskRef(0)," + FillNamed(3), 1, false},
        {"pasted before", FillNamed(1) + "," + FillNamed(2) + ",SetMaskRef(1)", 2, true},
    };
    EnterScene();
    int32_t n = 0;
    for (const Case& c : cases) {
        const std::string name = "R" + std::to_string(++n);
        QDXObject* object = Attach(name.c_str(), c.factors);
        QRKWFactorWnd& panel = scene->factorWnd;
        panel.SelectFactor(c.current);
        if (c.paste) {
            scene->factorClipboard.Assign(FillNamed(7).c_str());
            OpenMultipleSelection();
            panel.listWindow.GetList().cursor = 1;
            Key('V');
            KeyUp(kVkControl);
            Key(0x1B);
        } else {
            Click(kUpX, kButtonY);
        }
        const std::string changed = ObjectText(object);
        const int32_t selected = panel.GetSelectedIndex();
        ASSERT_EQ(scene->methodWnd.FactorIndex(), selected) << c.name;
        // The selected factor hidden: a commit of the method editor.
        ASSERT_TRUE(panel.ToggleFactorEnabled(selected)) << c.name;
        ASSERT_EQ(NewestKind(), "ModFactor") << c.name;
        ASSERT_TRUE(scene->Undo()) << c.name;
        EXPECT_EQ(ObjectText(object), changed) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Visibility

// Another row is journalled as the object before the change; the selected
// row goes through the method editor's commit (a ModFactor of its own), so
// the list writes no object record for it.
TEST_F(FactorWndTest, VisibilityOfTheSelectedRowAndOfAnother) {
    EnterScene();
    QDXObject* object = Attach("T", Fills({1, 2, 3}));
    QRKWFactorWnd& panel = scene->factorWnd;
    panel.SelectFactor(1);

    const std::string before = ObjectText(object);
    EXPECT_TRUE(panel.ToggleFactorEnabled(2));
    EXPECT_FALSE(object->Factors.GetAt(2)->Enabled);
    EXPECT_FALSE(IconShown(panel, 2));
    EXPECT_EQ(NewestKind(), "ModObject");
    EXPECT_NE(NewestRecord().find(before), std::string::npos);

    // The selected row, by the expanded header's switch.
    Click(170, 15);
    ASSERT_EQ(panel.expanded, 1);
    const uint32_t records = Records();
    Click(50, 15);
    EXPECT_FALSE(object->Factors.GetAt(1)->Enabled);
    EXPECT_FALSE(IconShown(panel, 1));
    EXPECT_TRUE(Records() == records || NewestKind() == "ModFactor") << NewestRecord();
    Click(50, 15);
    EXPECT_TRUE(object->Factors.GetAt(1)->Enabled);
    EXPECT_TRUE(IconShown(panel, 1));

    EXPECT_FALSE(panel.ToggleFactorEnabled(3)) << "past the last factor";
    EXPECT_FALSE(panel.ToggleFactorEnabled(-1));
}

// A click on a row's icon column switches that factor and leaves the popup
// open on the factor being edited; a click on the text picks the row.
TEST_F(FactorWndTest, IconColumnClickInThePopupSwitchesAndStaysOpen) {
    EnterScene();
    QDXObject* object = Attach("T", Fills({1, 2, 3}));
    QRKWFactorWnd& panel = scene->factorWnd;
    panel.SelectFactor(0);
    Click(50, 15);
    ASSERT_EQ(panel.mode, QRKWFactorWnd::kListPopup);
    ASSERT_TRUE(panel.listWindow.IsVisible());
    EXPECT_EQ(RectOf(panel.listWindow).left, kX);

    QRKWSpriteIconList& list = panel.listWindow.GetList();
    const auto rowY = [&](int32_t row) {
        return kY + 5 + list.GetAt(row)->GetTop() + list.GetAt(row)->GetHeight() / 2 - list.scrollPos;
    };
    ScreenMouseAt(kX + 15, rowY(2));
    Down();
    Up();
    EXPECT_FALSE(object->Factors.GetAt(2)->Enabled);
    EXPECT_FALSE(IconShown(panel, 2));
    EXPECT_EQ(panel.mode, QRKWFactorWnd::kListPopup);
    EXPECT_TRUE(panel.listWindow.IsVisible()) << "the popup stays open";
    EXPECT_EQ(panel.GetSelectedIndex(), 0) << "on the factor being edited";
    EXPECT_EQ(NewestKind(), "ModObject");

    ScreenMouseAt(kX + 100, rowY(2));
    Down();
    Up();
    EXPECT_EQ(panel.mode, QRKWFactorWnd::kIdle);
    EXPECT_FALSE(panel.listWindow.IsVisible());
    EXPECT_EQ(scene->methodWnd.FactorIndex(), 2);
    EXPECT_FALSE(object->Factors.GetAt(2)->Enabled) << "a pick changes no visibility";
}

// ---------------------------------------------------------------------------
// The factor clipboard

TEST_F(FactorWndTest, CopyWritesTheSelectedRowsAndNoRecord) {
    EnterScene();
    QDXObject* object = Attach("T", Fills({1, 2, 3}));
    OpenMultipleSelection();
    QRKWSpriteIconList& list = scene->factorWnd.listWindow.GetList();
    list.SetSelected(0, true);
    list.SetSelected(1, false);
    list.SetSelected(2, true);
    const uint32_t records = Records();
    Key('C');
    EXPECT_EQ(std::string(scene->factorClipboard.GetText()), FillNamed(1) + "\n" + FillNamed(3));
    EXPECT_EQ(Records(), records);
    EXPECT_EQ(Names(object), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(scene->factorWnd.mode, QRKWFactorWnd::kMultiSelect);
    LetGo(kVkControl);
    EXPECT_EQ(scene->factorWnd.mode, QRKWFactorWnd::kListPopup) << "Ctrl released: back to one row";
}

TEST_F(FactorWndTest, CuttingEveryFactorLeavesTheDefaultFill) {
    EnterScene();
    QDXObject* object = Attach("T", Fills({1, 2, 3}));
    const std::string before = ObjectText(object);
    OpenMultipleSelection();
    QRKWSpriteIconList& list = scene->factorWnd.listWindow.GetList();
    for (int32_t i = 0; i < 3; ++i) list.SetSelected(i, true);
    Key('X');
    ASSERT_EQ(object->Factors.GetCount(), 1u);
    CStr_base<1024> text;
    object->Factors.GetAt(0)->WriteText(text);
    EXPECT_STREQ(text.GetText(), QRKWFactorWnd::kDefaultFactor);
    EXPECT_EQ(std::string(scene->factorClipboard.GetText()), FillNamed(1) + "\n" + FillNamed(2) + "\n" + FillNamed(3));
    EXPECT_EQ(NewestKind(), "ModObject");
    EXPECT_NE(NewestRecord().find(before), std::string::npos);
    EXPECT_EQ(scene->factorWnd.GetSelectedIndex(), 0);
    EXPECT_EQ(scene->methodWnd.FactorIndex(), 0);
    EXPECT_EQ(scene->factorWnd.mode, QRKWFactorWnd::kMultiSelect) << "the selection mode stays";
    KeyUp(kVkControl);
}

// Without Shift the lines go before the cursor row in clipboard order, with
// Shift after the last factor; the method editor keeps its factor, whose
// index grows by what went in before it (a refused line stops the paste and
// counts for nothing).
TEST_F(FactorWndTest, PasteBeforeTheCursorOrAtTheEnd) {
    struct Case {
        const char* name;
        std::string clipboard;
        int32_t cursor;
        bool shift;
        int32_t current;
        std::vector<int32_t> names;
        int32_t newCurrent;
        bool refused;
    };
    const std::string two = FillNamed(7) + "\n" + FillNamed(8);
    const Case cases[] = {
        {"before the cursor, ahead of the current factor", two, 1, false, 2, {1, 7, 8, 2, 3}, 4, false},
        {"at the cursor on the current factor", two, 1, false, 1, {1, 7, 8, 2, 3}, 3, false},
        {"after the current factor", two, 2, false, 1, {1, 2, 7, 8, 3}, 1, false},
        {"with Shift at the end", two, 0, true, 0, {1, 2, 3, 7, 8}, 0, false},
        {"a refused line stops the paste", FillNamed(7) + "\nBogus(\n" + FillNamed(8), 0, false, 1, {7, 1, 2, 3}, 2,
         true},
    };
    EnterScene();
    int32_t n = 0;
    for (const Case& c : cases) {
        const std::string name = "P" + std::to_string(++n);
        QDXObject* object = Attach(name.c_str(), Fills({1, 2, 3}));
        QRKWFactorWnd& panel = scene->factorWnd;
        panel.SelectFactor(c.current);
        QDXFactor* current = scene->methodWnd.Factor();
        scene->factorClipboard.Assign(c.clipboard.c_str());
        const std::string before = ObjectText(object);
        const size_t boxes = Boxes().size();
        OpenMultipleSelection();
        panel.listWindow.GetList().cursor = c.cursor;
        if (c.shift) KeyDown(kVkShift);
        Key('V');
        if (c.shift) KeyUp(kVkShift);
        EXPECT_EQ(Names(object), c.names) << c.name;
        EXPECT_EQ(scene->methodWnd.FactorIndex(), c.newCurrent) << c.name;
        EXPECT_EQ(object->Factors.GetAt(uint32_t(c.newCurrent)), current) << c.name << ": the same factor";
        EXPECT_EQ(panel.GetSelectedIndex(), c.newCurrent) << c.name;
        EXPECT_EQ(NewestKind(), "ModObject") << c.name;
        EXPECT_NE(NewestRecord().find(before), std::string::npos) << c.name;
        EXPECT_EQ(Boxes().size(), boxes + (c.refused ? 1 : 0)) << c.name;
        if (c.refused && !Boxes().empty()) {
            EXPECT_EQ(Boxes().back(), kPasteFailedText) << c.name;
        }
        LetGo(kVkControl);
        Key(0x1B);
    }
}

// ---------------------------------------------------------------------------
// The object move

// At 300 % an arrow key moves one screen pixel: 1600 / 300 = 5 sixteenths.
// An object with a pixel-positioned factor moves by at least one image pixel
// (16), also with Shift; Ctrl moves sixteen times as far (80). An object of
// shapes alone moves by 5, by 1 with Shift and by 80 with Ctrl.
TEST_F(FactorWndTest, ArrowKeyDeltasAtThreeHundredPercent) {
    struct Case {
        const char* name;
        bool withPixels;
        bool shift;
        bool ctrl;
        uint8_t key;
        int32_t delta;  // sixteenths, on the path's start
        // Typed faster than the frames: the modifier goes up before the
        // frame that reads the arrow.
        bool fast = false;
    };
    const Case cases[] = {
        {"shapes, plain", false, false, false, kVkRight, 5},  {"shapes, Shift", false, true, false, kVkRight, 1},
        {"shapes, Ctrl", false, false, true, kVkRight, 80},   {"shapes, left", false, false, false, kVkLeft, -5},
        {"pixels, plain", true, false, false, kVkRight, 16},  {"pixels, Shift", true, true, false, kVkRight, 16},
        {"pixels, Ctrl", true, false, true, kVkRight, 80},    {"pixels, left", true, false, false, kVkLeft, -16},
        {"shapes, Shift typed fast", false, true, false, kVkRight, 1, true},
        {"shapes, Ctrl typed fast", false, false, true, kVkRight, 80, true},
    };
    EnterScene();
    int32_t n = 0;
    for (const Case& c : cases) {
        const std::string name = "M" + std::to_string(++n);
        QDXObject* object = Attach(name.c_str(), c.withPixels ? FillNamed(4) + "," + kPath : std::string(kPath));
        scene->zoom = 300;
        QDXFactor* path = object->Factors.GetLast();
        const int32_t pathX = path->X1;
        const int32_t fillX = object->Factors.GetAt(0)->X1;
        const std::string before = ObjectText(object);
        shell.cursor.x = 700;
        shell.cursor.y = 500;

        MouseAt(kHandleX, kButtonY);
        Down();
        ASSERT_EQ(scene->factorWnd.mode, QRKWFactorWnd::kMoveByMouse) << c.name;
        EXPECT_EQ(shell.busy, 1) << c.name;
        EXPECT_EQ(shell.cursor.hidden, 1) << c.name;
        if (c.fast) {
            FastChordKey({c.shift ? kVkShift : kVkControl}, c.key);
        } else {
            if (c.shift) KeyDown(kVkShift);
            if (c.ctrl) KeyDown(kVkControl);
            Key(c.key);
            if (c.ctrl) KeyUp(kVkControl);
            if (c.shift) KeyUp(kVkShift);
        }
        EXPECT_EQ(scene->factorWnd.mode, QRKWFactorWnd::kMoveByKeys) << c.name;
        Up();

        EXPECT_EQ(path->X1 - pathX, c.delta) << c.name;
        if (c.withPixels) {
            EXPECT_EQ(object->Factors.GetAt(0)->X1 - fillX, c.delta / 16) << c.name;
        }
        EXPECT_EQ(scene->factorWnd.mode, QRKWFactorWnd::kIdle) << c.name;
        EXPECT_EQ(shell.busy, 0) << c.name;
        EXPECT_EQ(shell.cursor.hidden, 0) << c.name;
        EXPECT_EQ(shell.cursor.x, 700) << c.name << ": the cursor back where the move began";
        EXPECT_EQ(shell.cursor.y, 500) << c.name;
        EXPECT_EQ(NewestKind(), "ModObject") << c.name;
        EXPECT_NE(NewestRecord().find(before), std::string::npos) << c.name << ": the object before the move";
    }
}

// The mouse moves by whole steps of the pushed distance; a step that is not
// a whole image pixel moves no factor of an object with pixel-positioned
// factors, yet the objects that use it are invalidated all the same.
TEST_F(FactorWndTest, MouseMoveStepsAndTheNonWholePixelMove) {
    struct Case {
        const char* name;
        bool withPixels;
        int32_t zoom;
        bool quarter;
        int32_t push;   // screen pixels to the right
        int32_t delta;  // sixteenths on the path's start
        int32_t cursorX;  // where the cursor is left after the frame
    };
    const Case cases[] = {
        {"shapes at 100 %: 16 per pixel", false, 100, false, 3, 48, QRKWFactorWnd::kPinX},
        {"pixels at 20 %: five pixels per screen pixel", true, 20, false, 1, 80, QRKWFactorWnd::kPinX},
        {"pixels at 20 %, quarter sensitivity: 20, no whole pixel", true, 20, true, 1, 0, QRKWFactorWnd::kPinX},
        {"pixels at 300 %: steps of 3 screen pixels", true, 300, false, 4, 16, QRKWFactorWnd::kPinX + 1},
        {"pixels at 300 %: less than a step", true, 300, false, 2, 0, QRKWFactorWnd::kPinX + 2},
    };
    EnterScene();
    int32_t n = 0;
    for (const Case& c : cases) {
        const std::string name = "M" + std::to_string(++n);
        QDXObject* object = Attach(name.c_str(), c.withPixels ? FillNamed(4) + "," + kPath : std::string(kPath));
        const std::string user = "U" + std::to_string(n);
        const std::string copy = "Copy(0,0,8,8,\"" + name + "\",0,0)";
        ASSERT_TRUE(scene->document.AddObjectFromText(user.c_str(), ("Render(8,8,0,array(" + copy + "))").c_str()));
        QDXObject* dependent = scene->document.FindObject(user.c_str());
        scene->zoom = c.zoom;
        scene->detailCtrl = c.quarter ? 1 : 0;
        QDXFactor* path = object->Factors.GetLast();
        const int32_t pathX = path->X1;

        MouseAt(kHandleX, kButtonY);
        Down();
        ASSERT_EQ(scene->factorWnd.mode, QRKWFactorWnd::kMoveByMouse) << c.name;
        ASSERT_EQ(shell.cursor.x, QRKWFactorWnd::kPinX) << c.name;
        ASSERT_TRUE(dependent->Render(false, nullptr));
        ASSERT_EQ(int32_t(dependent->RenderState), QDXObject::kDrawn);
        Frames(1);
        EXPECT_EQ(int32_t(dependent->RenderState), QDXObject::kDrawn) << c.name << ": no push, no change";

        shell.cursor.x += c.push;
        Frames(1);
        EXPECT_EQ(path->X1 - pathX, c.delta) << c.name;
        EXPECT_EQ(shell.cursor.x, c.cursorX) << c.name << ": only the consumed steps are taken back";
        const bool moved = c.push >= std::max(1, c.zoom / 100);
        EXPECT_EQ(int32_t(dependent->RenderState), moved ? QDXObject::kNotDrawn : QDXObject::kDrawn) << c.name;
        Up();
        EXPECT_EQ(scene->factorWnd.mode, QRKWFactorWnd::kIdle) << c.name;
    }
    scene->detailCtrl = 0;
}

// Losing the focus ends the move as the button's release does: the cursor is
// shown where it was, the busy count drops and the move is journalled.
TEST_F(FactorWndTest, MoveEndsWhenThePanelLosesTheFocus) {
    EnterScene();
    QDXObject* object = Attach("T", kPath);
    scene->zoom = 100;
    shell.cursor.x = 10;
    shell.cursor.y = 20;
    const uint32_t records = Records();
    MouseAt(kHandleX, kButtonY);
    Down();
    ASSERT_EQ(scene->factorWnd.mode, QRKWFactorWnd::kMoveByMouse);
    EXPECT_EQ(scene->factorWnd.GetSavedCursorX(), 10);
    shell.cursor.x += 2;
    Frames(1);
    EXPECT_EQ(object->Factors.GetAt(0)->X1, 32);
    scene->rootWnd.SetFocus();
    Frames(1);
    EXPECT_EQ(scene->factorWnd.mode, QRKWFactorWnd::kIdle);
    EXPECT_EQ(shell.busy, 0);
    EXPECT_EQ(shell.cursor.hidden, 0);
    EXPECT_EQ(shell.cursor.x, 10);
    EXPECT_EQ(shell.cursor.y, 20);
    EXPECT_EQ(Records(), records + 1);
    EXPECT_EQ(NewestKind(), "ModObject");
    Up();
}

// ---------------------------------------------------------------------------
// Presentation

TEST_F(FactorWndTest, ExpandAndFoldPlaceTheRows) {
    EnterScene();
    QRKWFactorWnd& panel = scene->factorWnd;
    Attach("Three", Fills({1, 2, 3}));
    tagRECT r = RectOf(panel.listWindow);
    EXPECT_EQ(r.left, kX);
    EXPECT_EQ(r.top, kY);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 3 * 27 + 10);
    EXPECT_FALSE(panel.listWindow.IsVisible());

    Click(170, 15);
    EXPECT_EQ(panel.expanded, 1);
    EXPECT_EQ(panel.GetHeight(), 530);
    EXPECT_TRUE(panel.listWindow.IsVisible());
    EXPECT_EQ(panel.listWindow.keepOpen, 1);
    r = RectOf(panel.listWindow);
    EXPECT_EQ(r.left, 800 - 195);
    EXPECT_EQ(r.top, 65);
    EXPECT_EQ(r.right - r.left, 190);
    EXPECT_EQ(r.bottom - r.top, 465);
    // A row picked in the expanded list binds its factor.
    panel.listWindow.GetList().cursor = 2;
    panel.listWindow.GetList().SelectAtCursor();
    Frames(1);
    EXPECT_EQ(scene->methodWnd.FactorIndex(), 2);
    EXPECT_TRUE(panel.listWindow.IsVisible());

    Click(170, 15);
    EXPECT_EQ(panel.expanded, 0);
    EXPECT_EQ(panel.GetHeight(), 60);
    EXPECT_FALSE(panel.listWindow.IsVisible());
    EXPECT_EQ(panel.listWindow.keepOpen, 0);

    // Many factors: the popup ends at the client's bottom.
    std::string many;
    for (int32_t i = 0; i < 30; ++i) many += (i ? "," : "") + FillNamed(1);
    Attach("Many", many);
    r = RectOf(panel.listWindow);
    EXPECT_EQ(r.bottom - r.top, 625 - 35);
}

// The handle shows its normal, hovered and moving pictures at the handle's
// place in both presentations.
TEST_F(FactorWndTest, HandlePictureFollowsHoverAndMove) {
    EnterScene();
    constexpr uint32_t kNormal = 0xFF112233u, kHover = 0xFF445566u, kMoving = 0xFF778899u;
    CSprite& parts = scene->parts;
    parts.Release();
    ASSERT_TRUE(parts.Create(96, 112, true));
    parts.FillRect(48, 32, 16, 16, kNormal);
    parts.FillRect(64, 32, 16, 16, kHover);
    parts.FillRect(80, 32, 16, 16, kMoving);
    Attach("T", kPath);
    QRKWFactorWnd& panel = scene->factorWnd;

    for (int32_t expanded = 0; expanded < 2; ++expanded) {
        const int32_t top = expanded ? 504 : 34;
        const auto handle = [&] { return *panel.GetCache().PixelAt(175 + 8, top + 8); };
        MouseAt(100, 15);
        EXPECT_EQ(handle(), kNormal) << expanded;
        MouseAt(kHandleX, top + 5);
        EXPECT_EQ(panel.handleHover, 1) << expanded;
        EXPECT_EQ(handle(), kHover) << expanded;
        Down();
        EXPECT_EQ(handle(), kMoving) << expanded;
        Up();
        EXPECT_EQ(handle(), kHover) << expanded;
        if (!expanded) Click(170, 15);
    }
}

// A ghost's row takes its colour from the factor it repeats and keeps its
// own category.
TEST_F(FactorWndTest, GhostRowsTakeTheRepeatedFactorsColour) {
    EnterScene();
    ASSERT_TRUE(scene->document.AddObjectFromText(
        "Src", "Render(8,8,0,array(Fill(0,0,1,1,0,255),Copy(0,0,8,8,\"Master\",0,0)))"));
    QDXObject* object = Attach("G", "GhostFactor(\"Src\",1,0),GhostFactor(\"Src\",5,0)," + FillNamed(1));
    QRKWFactorWnd& panel = scene->factorWnd;
    const auto text = [&](int32_t row) { return std::string(panel.listWindow.GetItem(row)->content.Text().GetText()); };
    const std::string ghostCategory =
        FactorCategoryName(QRKWFactorMethodWnd::FactorTypeCategory(QDXFactor::kGhostFactor));
    EXPECT_EQ(text(0), std::string(FactorTypeColorMark(201)) + ghostCategory) << "the Copy's colour";
    EXPECT_EQ(text(1), std::string(FactorTypeColorMark(QDXFactor::kGhostFactor)) + ghostCategory)
        << "no factor 5 in Src: the ghost's own colour";
    EXPECT_EQ(text(2),
              std::string(FactorTypeColorMark(801)) + FactorCategoryName(QRKWFactorMethodWnd::FactorTypeCategory(801)));
    EXPECT_EQ(object->Factors.GetAt(0)->Kind, QDXFactor::kGhostFactor);
}

// Ctrl + F opens the object-scale popup; the panel follows its changes until
// it closes.
TEST_F(FactorWndTest, ScalePopupModeFollowsThePopup) {
    EnterScene();
    QDXObject* object = Attach("T", kPath);
    const std::string user = "Copy(0,0,8,8,\"T\",0,0)";
    ASSERT_TRUE(scene->document.AddObjectFromText("U", ("Render(8,8,0,array(" + user + "))").c_str()));
    QDXObject* dependent = scene->document.FindObject("U");
    QRKWFactorWnd& panel = scene->factorWnd;
    QRKWVectorScaleWnd& popup = scene->vectorScaleWnd;

    KeyDown(kVkControl);
    Key('F');
    KeyUp(kVkControl);
    ASSERT_EQ(panel.mode, QRKWFactorWnd::kScalePopup);
    ASSERT_TRUE(popup.IsShown());
    EXPECT_EQ(popup.object, object);

    ASSERT_TRUE(dependent->Render(false, nullptr));
    popup.changed = 1;
    Frames(1);
    EXPECT_EQ(popup.changed, 0) << "taken";
    EXPECT_EQ(int32_t(dependent->RenderState), QDXObject::kNotDrawn);

    // The popup closes when the focus leaves it; a change reported in its
    // closing frame is still shown.
    ASSERT_TRUE(dependent->Render(false, nullptr));
    popup.changed = 1;
    scene->rootWnd.SetFocus();
    Frames(2);
    EXPECT_FALSE(popup.IsShown());
    EXPECT_EQ(panel.mode, QRKWFactorWnd::kIdle);
    EXPECT_EQ(popup.changed, 0) << "taken";
    EXPECT_EQ(int32_t(dependent->RenderState), QDXObject::kNotDrawn);
}

}  // namespace
}  // namespace editortest
