// Undo and redo of what the right-hand column does, driven as the user drives
// it: a fixed sequence whose steps are checked one by one, and random
// sequences of the column's operations on a generated document, after which
// undoing everything gives the first document text byte for byte and redoing
// everything the last.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "editor/EditorCommands.h"
#include "editor/Scene.h"
#include "tests/editor/ColumnTestSupport.h"

namespace editortest {
namespace {

class ColumnUndoTest : public ColumnSceneTest {
protected:
    std::string DocumentText() {
        CStr_base<16384> text;
        EXPECT_TRUE(scene->document.SaveString(text));
        return text.GetText();
    }
    // The alpha (last field) of each factor: the tests' Fill factors are told
    // apart by it.
    static std::vector<int32_t> Alphas(QDXObject* object) {
        std::vector<int32_t> alphas;
        for (const QDXFactor* factor : object->Factors) alphas.push_back(factor->Alpha);
        return alphas;
    }
    static std::vector<bool> Enabled(QDXObject* object) {
        std::vector<bool> enabled;
        for (const QDXFactor* factor : object->Factors) enabled.push_back(factor->Enabled);
        return enabled;
    }
    // The keys reach undo and redo through the main dialog's commands.
    void RouteUndoCommands() {
        shell.onCommand = [this](uint32_t id) {
            if (id == editor_cmd::kUndo) scene->Undo();
            if (id == editor_cmd::kRedo) scene->Redo();
        };
    }
    void PressCtrl(uint8_t vk) {
        KeyDown(kVkControl);
        Key(vk);
        KeyUp(kVkControl);
    }
};

// Add, move up, hide; undo twice; redo once: each step is where it should be,
// and the factor list shows the object's factors.
TEST_F(ColumnUndoTest, AddMoveHideThenUndoTwiceAndRedoOnce) {
    EnterScene();
    RouteUndoCommands();
    QDXObject* object = Attach("star", "Fill(0,0,1,1,0,1),Fill(0,0,1,1,0,2),Fill(0,0,1,1,0,3)");
    QRKWFactorWnd& panel = scene->factorWnd;
    const auto rows = [&] { return panel.listWindow.GetList().GetRowCount(); };

    Click(kAddX, kButtonY);  // Fill(0,0,1,1,0,255) appended and selected
    ASSERT_EQ(Alphas(object), (std::vector<int32_t>{1, 2, 3, 255}));
    Click(kUpX, kButtonY);
    ASSERT_EQ(Alphas(object), (std::vector<int32_t>{1, 2, 255, 3}));
    ASSERT_EQ(panel.GetSelectedIndex(), 2);
    ASSERT_TRUE(panel.ToggleFactorEnabled(2));
    ASSERT_EQ(Enabled(object), (std::vector<bool>{true, true, false, true}));

    PressCtrl('Z');
    EXPECT_EQ(Enabled(object), (std::vector<bool>{true, true, true, true})) << "the hiding taken back";
    EXPECT_EQ(Alphas(object), (std::vector<int32_t>{1, 2, 255, 3}));
    PressCtrl('Z');
    EXPECT_EQ(Alphas(object), (std::vector<int32_t>{1, 2, 3, 255})) << "the move taken back";
    EXPECT_EQ(rows(), 4);
    PressCtrl('Y');
    EXPECT_EQ(Alphas(object), (std::vector<int32_t>{1, 2, 255, 3})) << "the move made again";
    EXPECT_EQ(Enabled(object), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(panel.GetSelectedIndex(), 2);
    EXPECT_EQ(rows(), 4);
}

// A ghost left naming a deleted last factor keeps naming nothing when a
// factor is added; undoing and redoing the addition gives back the document
// as it was after it.
TEST_F(ColumnUndoTest, AnAddedFactorRedoneLeavesReferencesPastTheEndAsTheyWere) {
    EnterScene();
    RouteUndoCommands();
    ASSERT_TRUE(scene->document.AddObjectFromText("user", "Render(8,8,0,array(GhostFactor(\"src\",1,0)))"));
    Attach("src", "Fill(0,0,1,1,0,1),Fill(0,0,1,1,0,2)");
    scene->factorWnd.SelectFactor(1);
    Click(kDeleteX, kButtonY);
    Click(kAddX, kButtonY);
    const std::string added = DocumentText();
    EXPECT_NE(added.find("GhostFactor(\"src\",2,"), std::string::npos) << "the ghost names no factor";
    PressCtrl('Z');
    PressCtrl('Y');
    EXPECT_EQ(DocumentText(), added);
}

// Random sequences of the column's operations (add, duplicate, insert,
// duplicate-insert, delete, up, down, the visibility of the selected and of
// another row, cut and paste of several rows, moves by the arrow keys, a row
// picked) on a document of three objects, two of which ghost the edited one,
// whose factors include a mask naming another factor by its place; then
// everything is undone and redone.
TEST_F(ColumnUndoTest, UndoingEverythingGivesTheFirstTextAndRedoingEverythingTheLast) {
    EnterScene();
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const std::string name = "edited" + std::to_string(seed);
        // A mask that names factor 0 by its place: moves, cuts and pastes
        // renumber it.
        const std::string fills =
            "Fill(0,0,1,1,0,1),Fill(0,0,1,1,0,2),SetMaskRef(0),Diagram(16,16,0,qdxpath(Line(160,160)))";
        for (const char* referrer : {"!a", "!b"}) {
            const std::string definition = "Render(8,8,0,array(GhostFactor(\"" + name + "\",0,0),Fill(0,0,1,1,0,9)))";
            ASSERT_TRUE(scene->document.AddObjectFromText((name + referrer).c_str(), definition.c_str()));
        }
        QDXObject* object = Attach(name.c_str(), fills);
        scene->ClearJournals();
        const std::string first = DocumentText();
        QRKWFactorWnd& panel = scene->factorWnd;

        int32_t done = 0;
        for (int32_t step = 0; step < 40; ++step) {
            const uint32_t count = object->Factors.GetCount();
            const int32_t row = int32_t(random() % count);
            switch (random() % 11) {
            case 0: Click(kAddX, kButtonY); break;
            case 1:
                KeyDown(kVkControl);
                Click(kAddX, kButtonY);
                KeyUp(kVkControl);
                break;
            case 2: Click(kInsertX, kButtonY); break;
            case 3: Click(kDeleteX, kButtonY); break;
            case 4: Click(kUpX, kButtonY); break;
            case 5: Click(kDownX, kButtonY); break;
            case 6: panel.ToggleFactorEnabled(row); break;
            case 7: panel.SelectFactor(row); break;
            case 8: {
                // Cut two rows, then paste them before the cursor row.
                OpenMultipleSelection();
                panel.listWindow.GetList().SelectOnly(row);
                Key('X');
                Key('V');
                LetGo(kVkControl);
                Key(0x1B);  // the popup closes
                break;
            }
            case 9: {
                // The object moved by an arrow key while the handle is held.
                MouseAt(kHandleX, kButtonY);
                Down();
                Key(kVkRight);
                Up();
                break;
            }
            default:
                KeyDown(kVkControl);
                Click(kInsertX, kButtonY);
                KeyUp(kVkControl);
                break;
            }
            ++done;
        }
        ASSERT_GT(done, 0);
        const std::string last = DocumentText();
        ASSERT_NE(last, first);

        int32_t undone = 0;
        while (scene->Undo()) ++undone;
        EXPECT_TRUE(scene->UndoJournal().IsEmpty());
        EXPECT_EQ(DocumentText(), first);
        int32_t redone = 0;
        while (scene->Redo()) ++redone;
        EXPECT_EQ(redone, undone);
        EXPECT_EQ(DocumentText(), last);
        EXPECT_EQ(panel.mode, QRKWFactorWnd::kIdle);
        EXPECT_EQ(shell.busy, 0);
    }
}

}  // namespace
}  // namespace editortest
