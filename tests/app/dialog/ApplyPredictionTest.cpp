// The main dialog's apply commands (kApplyPrediction1-3, keys 1, 2, 3): the candidate
// of that number replaces the path and parameters of the method editor's
// factor, which keeps its kind, in one journalled change; a candidate that
// does not read changes nothing and records nothing; the commands do nothing
// while busy, with their frame hidden or without their candidate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QString>

#include "app/dialog/OutlinecrafterDlg.h"
#include "editor/EditorCommands.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtHostWindow.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/app/QtTestSupport.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/ScriptedBoxes.h"

namespace apply_prediction_test {
namespace {

using namespace platform;

using RecordedBoxes = testsupport::ScriptedBoxes;  // answers OK unless told otherwise

// A frame factor (kind 111) of width 24 whose path the candidates replace.
constexpr char kFactor[] = "Frame(16,16,24,ff0000,qdxpath(Line(160,16)))";

struct ApplyDialog {
    struct Started {
        Started() {
            app_test::Application();
            InitRasterLibrary(1);  // false when an earlier test started it
        }
    } started;
    testsupport::FakeMenuBar menu;
    testsupport::FakeFileDialogs files;
    testsupport::FakeWaitCursor cursor;
    QtHostWindow window;
    COutlinecrafterDlg dialog{window, DesktopServices{&menu, &files, &cursor}};
    RecordedBoxes boxes;

    ApplyDialog() {
        SC_Main& s = Scene();
        // The journals are made when the editor is entered; this dialog never runs it.
        EXPECT_TRUE(s.CreateJournals());
        const std::string definition = std::string("Render(64,64,0,array(") + kFactor + "))";
        EXPECT_TRUE(s.document.AddObjectFromText("v", definition.c_str()));
        QDXObject* object = s.document.FindObject("v");
        s.objectWnd.SetCurrentObject("v");
        EXPECT_TRUE(s.Bind(object, 0));
        s.predict1 = s.predict2 = s.predict3 = 1;
        s.predictor.Candidates[0].Assign("Diagram(32,48,0,qdxpath(Line(320,48),Line(320,320)))");
        s.predictor.Candidates[1].Assign("Diagram(0,0,0,qdxpath(Line(64,64)))");
        s.predictor.Candidates[2].Assign("Diagram(8,8,0,qdxpath(Line(96,8)))");
        s.predictor.CandidateCount = 3;
    }

    SC_Main& Scene() { return dialog.GetEditorScene(); }
    QDXFactor& Factor() { return *Scene().document.FindObject("v")->Factors.GetAt(0); }
    std::string FactorText() {
        CStr_base<1024> text;
        EXPECT_TRUE(Factor().WriteText(text));
        return text.GetText();
    }
    void Command(uint32_t id) { window.Deliver(WindowMessage{WM_COMMAND, id, 0, nullptr, nullptr, 0}); }
};

TEST(ApplyPredictionTest, CandidateTakesThePathKeepsTheKindAndUndoesInOneStep) {
    ApplyDialog d;
    SC_Main& s = d.Scene();
    const std::string before = d.FactorText();
    d.Command(editor_cmd::kApplyPrediction1);
    QDXFactor& f = d.Factor();
    EXPECT_EQ(f.Kind, 111u) << "the factor keeps its kind";
    EXPECT_EQ(f.X1, 32);
    EXPECT_EQ(f.Y1, 48);
    EXPECT_EQ(f.Path.GetCount(), 2u);
    EXPECT_EQ(s.UndoJournal().GetCount(), 1u);
    EXPECT_STREQ(s.MergeTag().GetText(), "pred1");
    EXPECT_TRUE(s.methodWnd.RebuildRows);
    EXPECT_TRUE(d.boxes.shown.empty());
    EXPECT_EQ(d.dialog.Modified, 1);

    // Candidate 3 by its own command and tag: a second record.
    d.Command(editor_cmd::kApplyPrediction3);
    EXPECT_EQ(d.Factor().Path.GetCount(), 1u);
    EXPECT_EQ(d.Factor().X1, 8);
    EXPECT_EQ(s.UndoJournal().GetCount(), 2u);
    EXPECT_STREQ(s.MergeTag().GetText(), "pred3");

    ASSERT_TRUE(s.Undo());
    ASSERT_TRUE(s.Undo());
    EXPECT_EQ(d.FactorText(), before);
}

TEST(ApplyPredictionTest, CandidateThatDoesNotReadChangesNothing) {
    ApplyDialog d;
    SC_Main& s = d.Scene();
    // Fails inside the path, after the head has been read.
    s.predictor.Candidates[1].Assign("Diagram(5,6,0,qdxpath(Line(1,1),Bogus(2)))");
    const std::string before = d.FactorText();
    d.Command(editor_cmd::kApplyPrediction2);
    EXPECT_EQ(d.FactorText(), before);
    EXPECT_EQ(d.Factor().Kind, 111u);
    EXPECT_EQ(s.UndoJournal().GetCount(), 0u);
    EXPECT_EQ(d.dialog.Modified, 0);
    ASSERT_EQ(d.boxes.shown.size(), 1u);
    EXPECT_EQ(d.boxes.shown[0], "適用に失敗しました。");
}

TEST(ApplyPredictionTest, NothingWithoutItsFrameCandidateOrFactor) {
    struct Case {
        const char* name;
        uint32_t command;
        void (*prepare)(ApplyDialog& d);
    };
    const Case cases[] = {
        {"busy", editor_cmd::kApplyPrediction1, [](ApplyDialog& d) { d.dialog.BusyCount = 1; }},
        {"frame 2 hidden", editor_cmd::kApplyPrediction2, [](ApplyDialog& d) { d.Scene().predict2 = 0; }},
        {"two candidates, command 3", editor_cmd::kApplyPrediction3,
         [](ApplyDialog& d) { d.Scene().predictor.CandidateCount = 2; }},
        {"no candidates", editor_cmd::kApplyPrediction1,
         [](ApplyDialog& d) { d.Scene().predictor.CandidateCount = 0; }},
        {"no current object", editor_cmd::kApplyPrediction1,
         [](ApplyDialog& d) { d.Scene().objectWnd.SetCurrentObject("none"); }},
        {"no factor bound", editor_cmd::kApplyPrediction1, [](ApplyDialog& d) { d.Scene().Unbind(); }},
    };
    for (const Case& c : cases) {
        ApplyDialog d;
        c.prepare(d);
        const std::string before = d.FactorText();
        d.Command(c.command);
        EXPECT_EQ(d.FactorText(), before) << c.name;
        EXPECT_EQ(d.Scene().UndoJournal().GetCount(), 0u) << c.name;
        EXPECT_TRUE(d.boxes.shown.empty()) << c.name;
    }
}

}  // namespace
}  // namespace apply_prediction_test
