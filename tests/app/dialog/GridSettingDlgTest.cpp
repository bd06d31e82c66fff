// The grid's settings dialog: the draw area's values shown, read back and
// checked on OK (a refused field keeps the dialog open with the focus on it),
// left alone on Cancel; through the main dialog's command, the grid is shown
// whichever way the dialog ends.
#include "app/dialog/GridSettingDlg.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

#include "app/dialog/OutlinecrafterDlg.h"
#include "editor/EditorCommands.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtHostWindow.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/app/QtTestSupport.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/ScriptedBoxes.h"

namespace grid_setting_dlg_test {
namespace {

using namespace platform;
using testsupport::FakeDialog;

using Boxes = testsupport::ScriptedBoxes;  // answers OK unless told otherwise

// Only the five fields the dialog edits are set; any other field, such as enabled, keeps whatever
// a default GridViewSettings holds.
GridViewSettings Values(int32_t x, int32_t y, int32_t ox, int32_t oy, bool behind) {
    GridViewSettings v;
    v.stepX = x;
    v.stepY = y;
    v.offsetX = ox;
    v.offsetY = oy;
    v.drawBehind = behind;
    return v;
}

// Compares only the five edited fields, so enabled is asserted on its own where it matters.
void ExpectValues(const GridViewSettings& v, int32_t x, int32_t y, int32_t ox, int32_t oy, bool behind) {
    EXPECT_EQ(v.stepX, x);
    EXPECT_EQ(v.stepY, y);
    EXPECT_EQ(v.offsetX, ox);
    EXPECT_EQ(v.offsetY, oy);
    EXPECT_EQ(v.drawBehind, behind);
}

// The script first checks the fields are filled from the record: 1000 shows stepX, 1004 stepY,
// 1005 offsetX, 1009 offsetY, and 1018's tick shows drawBehind, so Values(16, 24, 3, 0, true)
// appears as "16", "24", "3", "0" and ticked.
TEST(GridSettingDlgTest, ShowsTheValuesAndReadsThemBackOnOk) {
    Boxes boxes;
    testsupport::FakeDialogRunner runner;
    runner.scripts.push_back([](FakeDialog& d) {
        EXPECT_EQ(d.templateId, 138);
        EXPECT_EQ(d.controls[1000].text, "16");
        EXPECT_EQ(d.controls[1004].text, "24");
        EXPECT_EQ(d.controls[1005].text, "3");
        EXPECT_EQ(d.controls[1009].text, "0");
        EXPECT_TRUE(d.controls[1018].checked);
        d.Type(1000, "32");
        // The spaced " 8 " is read back as 8 below, so blanks around a number do not make the
        // field refused.
        d.Type(1004, " 8 ");
        d.Type(1005, "0");
        d.Type(1009, "5");
        d.Tick(1018, false);
        d.Press(IDOK);
        EXPECT_TRUE(d.ended);
    });
    GridViewSettings values = Values(16, 24, 3, 0, true);
    EXPECT_TRUE(RunGridSettingDialog(&runner, values));
    ExpectValues(values, 32, 8, 0, 5, false);
    EXPECT_EQ(runner.runs.at(0).result, IDOK);
    // An accepted OK shows no message box at all.
    EXPECT_TRUE(boxes.shown.empty());
}

// Each row types all four fields and presses OK; steps accept 1 to 8192 and offsets 0 to 8192, so
// the first two rows try both ends at once. The empty height, the -1 X offset and the 2^32 X
// offset expect the non-negative-integer message rather than the range one.
TEST(GridSettingDlgTest, FieldsOutOfRangeAreRefusedAndTheEndsAccepted) {
    const struct {
        const char* width;
        const char* height;
        const char* offsetX;
        const char* offsetY;
        int32_t refused;  // the field given the focus; 0: accepted
        const char* message;
    } cases[] = {
        {"1", "8192", "8192", "0", 0, ""},
        {"8192", "1", "0", "8192", 0, ""},
        {"0", "4", "0", "0", 1000, "1 から 8192 までの整数を入力してください。"},
        {"8193", "4", "0", "0", 1000, "1 から 8192 までの整数を入力してください。"},
        {"4", "0", "0", "0", 1004, "1 から 8192 までの整数を入力してください。"},
        {"4", "4", "-1", "0", 1005, "0 以上の整数を入力してください。"},
        {"4", "4", "0", "8193", 1009, "0 から 8192 までの整数を入力してください。"},
        {"4", "", "0", "0", 1004, "0 以上の整数を入力してください。"},
        {"4", "4", "4294967296", "0", 1005, "0 以上の整数を入力してください。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " " + c.height + " " + c.offsetX + " " + c.offsetY);
        Boxes boxes;
        testsupport::FakeDialogRunner runner;
        // The lambda captures the row by reference; it runs inside RunGridSettingDialog within the
        // same iteration, so the row is still alive.
        runner.scripts.push_back([&](FakeDialog& d) {
            d.Type(1000, c.width);
            d.Type(1004, c.height);
            d.Type(1005, c.offsetX);
            d.Type(1009, c.offsetY);
            d.Press(IDOK);
            EXPECT_EQ(d.ended, c.refused == 0);
            if (c.refused != 0) {
                EXPECT_EQ(d.focus, c.refused);
                // The user's input stays as typed.
                EXPECT_EQ(d.controls[1000].text, c.width);
                // After a refusal the dialog stays open, so the script must end it; Cancel makes
                // the result show that the refused OK wrote nothing.
                d.Press(IDCANCEL);
            }
        });
        // The starting values differ from every row, so any partial write before the refusal would
        // show in the record.
        GridViewSettings values = Values(2, 3, 4, 5, false);
        const bool ok = RunGridSettingDialog(&runner, values);
        EXPECT_EQ(ok, c.refused == 0);
        if (c.refused == 0) {
            EXPECT_TRUE(boxes.shown.empty());
            // std::stoi runs only on accepted rows, whose strings are all plain numbers;
            // drawBehind stays false because the box is never ticked.
            ExpectValues(values, std::stoi(c.width), std::stoi(c.height), std::stoi(c.offsetX), std::stoi(c.offsetY),
                         false);
        } else {
            // A refused OK shows exactly one box, holding the message for the field that got the
            // focus.
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0], c.message);
            ExpectValues(values, 2, 3, 4, 5, false);  // Cancel after the refusal
            EXPECT_EQ(runner.runs.at(0).result, IDCANCEL);
        }
    }
}

// Text typed and a box ticked before Cancel must not reach the record, and without a runner the
// call cannot show the dialog at all.
TEST(GridSettingDlgTest, CancelAndNoDialogLeaveTheValues) {
    testsupport::FakeDialogRunner runner;
    runner.scripts.push_back([](FakeDialog& d) {
        d.Type(1000, "77");
        d.Tick(1018, true);
        d.Press(IDCANCEL);
        EXPECT_TRUE(d.ended);  // the handler ends on Cancel itself
    });
    GridViewSettings values = Values(10, 11, 12, 13, false);
    EXPECT_FALSE(RunGridSettingDialog(&runner, values));
    ExpectValues(values, 10, 11, 12, 13, false);
    EXPECT_EQ(runner.runs.at(0).result, IDCANCEL);
    // The run must not be flagged forced, so Cancel was ended by the dialog's handler and not by
    // the runner.
    EXPECT_FALSE(runner.runs.at(0).forced);

    // With no runner the call returns false and leaves the record as it was.
    EXPECT_FALSE(RunGridSettingDialog(nullptr, values));
    ExpectValues(values, 10, 11, 12, 13, false);
}

// The main dialog's grid settings command (Ctrl+;) over the draw area.
struct GridDialog {
    // Started is the first member and members are built in declaration order, so the application
    // and raster library are up before the window and main dialog are constructed.
    struct Started {
        Started() {
            app_test::Application();
            InitRasterLibrary(1);  // false when an earlier test started it
        }
    } started;
    testsupport::FakeMenuBar menu;
    testsupport::FakeFileDialogs files;
    testsupport::FakeWaitCursor cursor;
    testsupport::FakeDialogRunner dialogs;
    QtHostWindow window;
    // dialogs is the runner the grid settings command opens its dialog through, so scripts pushed
    // onto it drive each command.
    COutlinecrafterDlg dialog{window, DesktopServices{&menu, &files, &cursor, nullptr, nullptr, &dialogs}};

    // A reference into the scene, so tests can seed and read the draw area's grid directly.
    GridViewSettings& Grid() { return dialog.GetEditorScene().drawWnd.grid; }
    // Delivers WM_COMMAND with the command id in its first parameter, as a menu pick or
    // accelerator arrives.
    void Command(uint32_t id) { window.Deliver(WindowMessage{WM_COMMAND, id, 0, nullptr, nullptr, 0}); }
    // The grid item of the View menu (popup 2).
    bool GridChecked() {
        const auto& items = menu.bar.at(2).children;
        for (uint32_t i = 0; i < items.size(); ++i)
            if (items[i].id == editor_cmd::kGrid) return menu.IsItemChecked(2, i);
        // A missing item is reported as a failure of its own, because returning false alone would
        // satisfy checks that expect the item unchecked.
        ADD_FAILURE() << "no grid item";
        return false;
    }
};

// The grid starts hidden; even Cancel shows it and ticks the View menu's grid item, while the
// typed 20 is dropped. After the plain switch hides it, OK shows it again and stores 20, 8, 0, 6
// and ticked.
TEST(GridSettingDlgTest, TheCommandShowsTheGridAfterOkAndAfterCancel) {
    GridDialog d;
    d.Grid() = Values(8, 8, 0, 0, false);
    // The premise is checked, not set: Values never touches enabled.
    ASSERT_FALSE(d.Grid().enabled);
    ASSERT_FALSE(d.GridChecked());

    d.dialogs.scripts.push_back([](FakeDialog& dlg) {
        EXPECT_EQ(dlg.controls[1000].text, "8");
        dlg.Type(1000, "20");
        dlg.Press(IDCANCEL);
    });
    d.Command(editor_cmd::kGridSettings);
    // Each command opens the dialog exactly once.
    ASSERT_EQ(d.dialogs.runs.size(), 1u);
    EXPECT_TRUE(d.Grid().enabled);
    EXPECT_TRUE(d.GridChecked());
    ExpectValues(d.Grid(), 8, 8, 0, 0, false);

    d.Command(editor_cmd::kGrid);  // the plain switch hides it again
    EXPECT_FALSE(d.Grid().enabled);
    d.dialogs.scripts.push_back([](FakeDialog& dlg) {
        dlg.Type(1000, "20");
        dlg.Type(1009, "6");
        dlg.Tick(1018, true);
        dlg.Press(IDOK);
    });
    d.Command(editor_cmd::kGridSettings);
    EXPECT_TRUE(d.Grid().enabled);
    EXPECT_TRUE(d.GridChecked());
    ExpectValues(d.Grid(), 20, 8, 0, 6, true);
}

}  // namespace
}  // namespace grid_setting_dlg_test
