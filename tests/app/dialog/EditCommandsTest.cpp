// The main dialog's undo and redo commands (Ctrl+Z, Ctrl+Y): they take back and
// apply again the editor's journal records, and do nothing while an
// interaction in the editor holds the busy count.
#include <gtest/gtest.h>

#include "app/dialog/OutlinecrafterDlg.h"
#include "editor/EditorCommands.h"
#include "platform/qt/QtHostWindow.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/app/QtTestSupport.h"
#include "tests/support/FakeDesktop.h"

namespace edit_commands_test {
namespace {

using namespace platform;

struct EditDialog {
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

    SC_Main& Scene() { return dialog.GetEditorScene(); }
    bool Has(const char* name) { return Scene().document.FindObject(name) != nullptr; }
    void Command(uint32_t id) { window.Deliver(WindowMessage{WM_COMMAND, id, 0, nullptr, nullptr, 0}); }
};

TEST(EditCommandsTest, UndoAndRedoWaitForNoBusyEditor) {
    EditDialog d;
    SC_Main& scene = d.Scene();
    // The journals are made when the editor is entered; this dialog never runs it.
    ASSERT_TRUE(scene.CreateJournals());
    ASSERT_TRUE(scene.document.AddObjectFromText("n", "Render(8,8,0,array(Fill(0,0,1,1,0,255))"));
    ASSERT_TRUE(scene.RecordEdit(SC_Main::kJournalNewObject, "n", 0, "", nullptr));
    EXPECT_TRUE(d.menu.IsItemEnabled(1, 0));
    EXPECT_FALSE(d.menu.IsItemEnabled(1, 1));

    d.dialog.BusyCount = 1;
    d.Command(editor_cmd::kUndo);
    EXPECT_TRUE(d.Has("n"));
    d.dialog.BusyCount = 0;
    d.Command(editor_cmd::kUndo);
    EXPECT_FALSE(d.Has("n"));
    EXPECT_FALSE(d.menu.IsItemEnabled(1, 0));
    EXPECT_TRUE(d.menu.IsItemEnabled(1, 1));

    d.dialog.BusyCount = 2;
    d.Command(editor_cmd::kRedo);
    EXPECT_FALSE(d.Has("n"));
    d.dialog.BusyCount = 0;
    d.Command(editor_cmd::kRedo);
    EXPECT_TRUE(d.Has("n"));
    EXPECT_TRUE(d.menu.IsItemEnabled(1, 0));
    EXPECT_FALSE(d.menu.IsItemEnabled(1, 1));
    EXPECT_EQ(d.dialog.Modified, 1);
}

}  // namespace
}  // namespace edit_commands_test
