// The object window in the running scene: the object list opened by a click on
// the name and what a pick or a cancel does, the operations menu, the deletion
// of the current object with its journal records and its pen-palette entry,
// the refusals, and what the window paints.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "editor/Scene.h"
#include "editor/method/FactorBinding.h"
#include "editor/panels/DrawWnd.h"
#include "editor/panels/ObjectWnd.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

constexpr uint8_t kVkReturn = 0x0D;
constexpr uint8_t kVkEscape = 0x1B;
constexpr char kRecipe[] = "Render(8,8,0,array(Fill(0,0,1,1,0,255))";
// The client is 800 x 625: the window lies at (600, 0).
constexpr int32_t kLeft = 600;

class ObjectWndTest : public EditorSceneTest {
protected:
    void EnterScene() {
        Enter("", 800, 625);
        Frames(1);
        ASSERT_EQ(RectOf(scene->objectWnd).left, kLeft);
    }
    void Click(int32_t x, int32_t y) {
        window.cursorX = x;
        window.cursorY = y;
        window.Send(platform::WM_MOUSEMOVE, 0, (uintptr_t(y) << 16) | uintptr_t(x));
        Frames(1);
        window.Send(platform::WM_LBUTTONDOWN, 1, (uintptr_t(y) << 16) | uintptr_t(x));
        Frames(1);
        window.Send(platform::WM_LBUTTONUP, 0, (uintptr_t(y) << 16) | uintptr_t(x));
        Frames(1);
    }
    QDXObject* Find(const char* name) { return scene->document.FindObject(name); }
    // Makes the named object current as a pick does (the factor list and the
    // method editor bound to it).
    void MakeCurrent(const char* name) {
        scene->objectWnd.SetCurrentObject(name);
        scene->factorWnd.AttachObject(Find(name));
        scene->Bind(Find(name), 0);
    }
    int32_t RowOf(const char* text) {
        QRKWSpriteIconList& list = scene->objectListPopup.GetList();
        for (int32_t i = 0; i < list.GetRowCount(); ++i)
            if (std::string(list.GetAt(i)->content.Text().GetText()) == text) return i;
        return -1;
    }
    // Opens the menu and decides on a row.
    void RunMenuEntry(int32_t row) {
        Click(kLeft + 170, 15);
        ASSERT_EQ(scene->objectWnd.mode, QRKWObjectWnd::kMenuOpen);
        scene->objectWnd.menuWnd.GetList().cursor = row;
        PressKey(kVkReturn);
    }
    // The journal records as lines; the journal's format aside, each record
    // holds its texts as whole lines.
    std::vector<std::vector<std::string>> Records() {
        std::vector<std::vector<std::string>> records;
        const CQueueCtrl<CStr_base<1024>>& journal = scene->UndoJournal();
        std::vector<std::string> texts;
        for (uint32_t i = 0; i < journal.GetCount(); ++i) texts.emplace_back(journal.PeekFromNewest(i)->GetText());
        for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
            std::vector<std::string> lines;
            size_t start = 0;
            for (size_t end; (end = it->find('\n', start)) != std::string::npos; start = end + 1)
                lines.push_back(it->substr(start, end - start));
            lines.push_back(it->substr(start));
            records.push_back(lines);
        }
        return records;
    }
    static bool Holds(const std::vector<std::string>& lines, const std::string& text) {
        for (const std::string& line : lines)
            if (line == text) return true;
        return false;
    }
};

TEST_F(ObjectWndTest, ClickOnTheNamePicksAnObjectFromTheList) {
    EnterScene();
    SC_Main& s = *scene;
    QRKWObjectWnd& w = s.objectWnd;
    ASSERT_TRUE(s.document.AddObjectFromText("g!one", kRecipe));
    ASSERT_TRUE(s.document.AddObjectFromText("g!two", kRecipe));
    MakeCurrent("g!one");

    Click(kLeft + 50, 15);
    ASSERT_EQ(w.mode, QRKWObjectWnd::kListOpen);
    EXPECT_EQ(s.objectPickRequester, &w);
    EXPECT_TRUE(s.objectListPopup.IsVisible());
    EXPECT_EQ(RectOf(s.objectListPopup).left, kLeft);
    EXPECT_EQ(RectOf(s.objectListPopup).top, 0);
    EXPECT_STREQ(s.groupPath.GetText(), "g!");
    EXPECT_EQ(s.objectListPopup.GetFirstSelected(), RowOf("one"));

    s.targetSlot = 4;
    s.objectListPopup.GetList().cursor = RowOf("two");
    PressKey(kVkReturn);
    EXPECT_STREQ(w.currentObject.GetText(), "g!two");
    EXPECT_EQ(s.GetCurrentObject(), Find("g!two"));
    EXPECT_EQ(w.mode, QRKWObjectWnd::kIdle);
    EXPECT_EQ(s.objectPickRequester, nullptr);
    EXPECT_EQ(s.targetSlot, -1);
    EXPECT_TRUE(s.factorWnd.IsVisible()) << "a recipe shows the factor list";
    // The focus is back on the window with the mouse over its name: the list
    // stays closed until the next click.
    Frames(3);
    EXPECT_FALSE(s.objectListPopup.IsVisible());
    EXPECT_EQ(w.mode, QRKWObjectWnd::kIdle);

    // A cancel changes nothing; a pick while another window picks is not
    // started.
    Click(kLeft + 50, 15);
    ASSERT_EQ(w.mode, QRKWObjectWnd::kListOpen);
    s.objectListPopup.GetList().cursor = 0;
    PressKey(kVkEscape);
    EXPECT_STREQ(w.currentObject.GetText(), "g!two");
    EXPECT_EQ(w.mode, QRKWObjectWnd::kIdle);
    EXPECT_EQ(s.objectPickRequester, nullptr);
    s.objectPickRequester = &s.modeWnd;
    Click(kLeft + 50, 15);
    EXPECT_EQ(w.mode, QRKWObjectWnd::kIdle);
    s.objectPickRequester = nullptr;
}

// The draw area shows the object under the list's cursor as the pointer
// passes the rows. An object whose first drawing takes long keeps that frame
// busy, and the user's pointer moves on meanwhile (here: its drawing moves
// the pointer to the row above). A click that came in with the pointer
// before that frame is still the click on the row the frame found the
// pointer on: it picks the object and closes the list, and the rows passed
// afterwards change nothing.
struct SlowDrawing {
    hosttest::FakeHostWindow* window = nullptr;
    tagPOINT movedTo{0, 0};
    int32_t drawings = 0;
};
SlowDrawing g_slow;

bool DrawSlowly(QDXObject*, bool, CStr_base<64>*) {
    if (g_slow.drawings++ == 0 && g_slow.window != nullptr) {
        g_slow.window->cursorX = g_slow.movedTo.x;
        g_slow.window->cursorY = g_slow.movedTo.y;
    }
    return true;
}

TEST_F(ObjectWndTest, AClickOnARowPicksItHoweverLongItsObjectTakesToDraw) {
    EnterScene();
    SC_Main& s = *scene;
    QRKWObjectWnd& w = s.objectWnd;
    ASSERT_TRUE(s.document.CreateBuiltInObject("slow", &DrawSlowly, nullptr));
    Click(kLeft + 50, 15);
    ASSERT_EQ(w.mode, QRKWObjectWnd::kListOpen);
    QRKWSpriteIconList& list = s.objectListPopup.GetList();
    const int32_t row = RowOf("slow");
    ASSERT_GT(row, 0);
    tagPOINT origin{};
    ASSERT_TRUE(list.GetScreenPos(&origin));
    const auto rowY = [&](int32_t r) {
        const auto* at = list.GetAt(r);
        return origin.y + at->GetTop() + at->GetHeight() / 2 - list.scrollPos;
    };
    const int32_t x = origin.x + 40;
    g_slow = SlowDrawing{&window, tagPOINT{x, rowY(row - 1)}, 0};

    // The pointer onto the row and a click, all before the next frame.
    window.cursorX = x;
    window.cursorY = rowY(row);
    const uintptr_t at = (uintptr_t(window.cursorY) << 16) | uintptr_t(x);
    window.Send(platform::WM_MOUSEMOVE, 0, at);
    window.Send(platform::WM_LBUTTONDOWN, 1, at);
    window.Send(platform::WM_LBUTTONUP, 0, at);
    Frames(2);
    EXPECT_GT(g_slow.drawings, 0) << "the row's object was never drawn";
    EXPECT_STREQ(w.currentObject.GetText(), "slow");
    EXPECT_EQ(w.mode, QRKWObjectWnd::kIdle);
    EXPECT_FALSE(s.objectListPopup.IsVisible());
    // Over the other rows: nothing changes.
    for (const int32_t other : {row - 1, 0, row}) {
        window.cursorY = rowY(other);
        window.Send(platform::WM_MOUSEMOVE, 0, (uintptr_t(window.cursorY) << 16) | uintptr_t(x));
        Frames(1);
    }
    EXPECT_STREQ(w.currentObject.GetText(), "slow");
    EXPECT_FALSE(s.objectListPopup.IsVisible());
    g_slow = SlowDrawing{};
}

// Leaving a bitmap stores its pens under its name first.
TEST_F(ObjectWndTest, LeavingABitmapStoresItsPens) {
    EnterScene();
    SC_Main& s = *scene;
    MakeBitmapObject(s, "bm", 2, 2, [](int32_t, int32_t) { return 0xFF000000u; });
    MakeCurrent("bm");
    s.methodWnd.CurrentPen = 12;
    Click(kLeft + 50, 15);
    ASSERT_EQ(s.objectWnd.mode, QRKWObjectWnd::kListOpen);
    s.objectListPopup.GetList().cursor = 0;  // "Master"
    PressKey(kVkReturn);
    EXPECT_STREQ(s.objectWnd.currentObject.GetText(), "Master");
    EXPECT_EQ(s.GetCurrentObject(), Find("Master"));
    const auto* stored = s.documentSettings.FindValue("/BitmapPalette/bm");
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->GetText(), "12,0,1");
}

TEST_F(ObjectWndTest, MenuOpensBesideTheButton) {
    EnterScene();
    SC_Main& s = *scene;
    QRKWObjectWnd& w = s.objectWnd;
    ASSERT_EQ(w.menuWnd.GetList().GetRowCount(), QRKWObjectWnd::kMenuRows);
    for (int32_t row = 0; row < QRKWObjectWnd::kMenuRows; ++row)
        EXPECT_STREQ(w.menuWnd.GetItem(row)->content.Text().GetText(), QRKWObjectWnd::MenuText(row));

    Click(kLeft + 170, 15);
    ASSERT_EQ(w.mode, QRKWObjectWnd::kMenuOpen);
    ASSERT_TRUE(w.menuWnd.IsVisible());
    tagPOINT at{};
    ASSERT_TRUE(w.menuWnd.GetScreenPos(&at));
    EXPECT_EQ(at.x, kLeft + 40);
    EXPECT_EQ(at.y, 5);
    PressKey(kVkEscape);
    EXPECT_EQ(w.mode, QRKWObjectWnd::kIdle);
}

// "追加" runs the object dialog for a new object; after OK the object it
// names is current (list, factor list, a new prediction); a cancelled dialog
// changes nothing.
TEST_F(ObjectWndTest, AddRunsTheObjectDialogAndMakesTheNewObjectCurrent) {
    EnterScene();
    SC_Main& s = *scene;
    QRKWObjectWnd& w = s.objectWnd;
    RunMenuEntry(QRKWObjectWnd::kMenuAdd);
    ASSERT_EQ(shell.objectDialogRuns.size(), 1u);
    EXPECT_EQ(shell.objectDialogRuns[0], nullptr);
    EXPECT_STREQ(w.currentObject.GetText(), "Master");
    EXPECT_EQ(w.mode, QRKWObjectWnd::kIdle);

    shell.objectDialog = [&](QDXObject*, CStr_base<64>& name) {
        name.Assign("g!made");
        return s.document.AddObjectFromText("g!made", kRecipe);
    };
    RunMenuEntry(QRKWObjectWnd::kMenuAdd);
    EXPECT_STREQ(w.currentObject.GetText(), "g!made");
    EXPECT_EQ(s.factorWnd.GetAttachedObject(), Find("g!made"));
    // The list opened on the object's level, the object selected.
    CStr_base<64> picked;
    ASSERT_TRUE(s.GetSelectedObjectName(&picked));
    EXPECT_STREQ(picked.GetText(), "g!made");
    EXPECT_TRUE(Boxes().empty());
}

// "設定変更": built-ins are refused before any dialog; after OK a renamed
// bitmap's pen palette follows its name (both keys journalled), and the
// object is current under its new name, its ready image kept.
TEST_F(ObjectWndTest, SettingsRunTheObjectDialogAndARenamedBitmapKeepsItsPens) {
    EnterScene();
    SC_Main& s = *scene;
    QRKWObjectWnd& w = s.objectWnd;
    s.objectWnd.SetCurrentObject("_PrevObject");
    RunMenuEntry(QRKWObjectWnd::kMenuSettings);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes().back(), u"このオブジェクトの設定を変更することはできません。");
    EXPECT_TRUE(shell.objectDialogRuns.empty());

    MakeBitmapObject(s, "bm", 2, 2, [](int32_t, int32_t) { return 0xFF000000u; });
    MakeCurrent("bm");
    // The pens in use are stored as the menu opens, then moved.
    s.methodWnd.CurrentPen = 7;
    s.documentSettings.SetString("/BitmapPalette/nb", "old");
    shell.objectDialog = [&](QDXObject* object, CStr_base<64>& name) {
        EXPECT_EQ(object, Find("bm"));
        // The dialog's own records come first; the entries chain onto them.
        EXPECT_TRUE(s.RecordEdit(SC_Main::kJournalNop, "", 0, "", nullptr));
        EXPECT_TRUE(s.document.RenameObject("bm", "nb", true, nullptr));
        name.Assign("nb");
        return true;
    };
    const size_t before = Records().size();
    RunMenuEntry(QRKWObjectWnd::kMenuSettings);
    EXPECT_STREQ(w.currentObject.GetText(), "nb");
    EXPECT_EQ(s.factorWnd.GetAttachedObject(), Find("nb"));
    EXPECT_EQ(Find("nb")->RenderState, QDXObject::kImageReady);
    EXPECT_STREQ(s.documentSettings.FindValue("/BitmapPalette/nb")->GetText(), "7,0,1");
    EXPECT_STREQ(s.documentSettings.FindValue("/BitmapPalette/bm")->GetText(), "");
    const auto records = Records();
    ASSERT_EQ(records.size(), before + 3);
    EXPECT_EQ(records[before + 1][0], "ModMetaEntry");
    EXPECT_EQ(records[before + 1][1], "/BitmapPalette/bm");
    EXPECT_EQ(records[before + 2][1], "/BitmapPalette/nb");
    EXPECT_NE(std::find(records[before + 2].begin(), records[before + 2].end(), "old"), records[before + 2].end());
}

// "依存関係リスト" shows the dependency list of the current object.
TEST_F(ObjectWndTest, DependenciesShowTheCurrentObjectsList) {
    EnterScene();
    SC_Main& s = *scene;
    RunMenuEntry(QRKWObjectWnd::kMenuDependencies);
    ASSERT_EQ(shell.dependencyRuns.size(), 1u);
    EXPECT_EQ(shell.dependencyRuns[0], Find("Master"));
    EXPECT_EQ(s.objectWnd.mode, QRKWObjectWnd::kIdle);
}

// "Master" and the built-in objects stay, with their messages.
TEST_F(ObjectWndTest, DeletingMasterOrABuiltInIsRefused) {
    EnterScene();
    SC_Main& s = *scene;
    struct Case {
        const char* name;
        std::u16string message;
    };
    const Case cases[] = {
        {"Master", u"Master オブジェクトを削除することはできません。"},
        {"_PrevObject", u"このオブジェクトを削除することはできません。"},
        {SC_Main::kCopiedImageName, u"このオブジェクトを削除することはできません。"},
    };
    size_t boxes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.objectWnd.SetCurrentObject(c.name);
        RunMenuEntry(QRKWObjectWnd::kMenuDelete);
        ASSERT_EQ(Boxes().size(), ++boxes);
        EXPECT_EQ(Boxes().back(), c.message);
        EXPECT_NE(Find(c.name), nullptr);
        EXPECT_STREQ(s.objectWnd.currentObject.GetText(), c.name);
        EXPECT_TRUE(Records().empty());
        EXPECT_EQ(s.objectWnd.mode, QRKWObjectWnd::kIdle);
    }
}

// Deleting a bitmap: the bitmap tools settled, its definition and its
// palette entry's value journalled in that order, the entry emptied (the key
// kept), the object gone from the document and the list, "Master" current.
TEST_F(ObjectWndTest, DeletingABitmapJournalsItAndEmptiesItsPaletteEntry) {
    EnterScene();
    SC_Main& s = *scene;
    ASSERT_TRUE(s.document.AddObjectFromText("g!keep", kRecipe));
    QDXObject* bm = MakeBitmapObject(s, "g!bm", 2, 2, [](int32_t, int32_t) { return 0xFF102030u; });
    CStr_base<16384> definition;
    ASSERT_TRUE(bm->WriteText(definition));
    MakeCurrent("g!bm");
    s.methodWnd.CurrentPen = 3;
    s.methodWnd.ReplacePenA = 7;
    s.SetBitmapTool(SC_Main::BitmapTool(12));
    // The list was last shown on the object's level.
    s.OpenObjectListAt("g!bm", -1, 0);

    RunMenuEntry(QRKWObjectWnd::kMenuDelete);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Find("g!bm"), nullptr);
    EXPECT_NE(Find("g!keep"), nullptr);
    EXPECT_EQ(int32_t(s.GetBitmapTool()), 0);
    EXPECT_STREQ(s.objectWnd.currentObject.GetText(), "Master");
    EXPECT_EQ(s.GetCurrentObject(), Find("Master"));
    EXPECT_NE(s.methodWnd.Object(), bm) << "no binding to the freed object";
    EXPECT_EQ(RowOf("bm"), -1) << "the list was rebuilt without it";
    EXPECT_EQ(RowOf("keep"), 1) << "its level is still shown";

    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(Holds(records[0], "g!bm"));
    EXPECT_TRUE(Holds(records[0], definition.GetText())) << "the definition before the deletion";
    EXPECT_TRUE(Holds(records[1], "/BitmapPalette/g!bm"));
    EXPECT_TRUE(Holds(records[1], "3,7,1")) << "the pens stored before the deletion, then journalled";
    const auto* entry = s.documentSettings.FindValue("/BitmapPalette/g!bm");
    ASSERT_NE(entry, nullptr) << "the key stays";
    EXPECT_STREQ(entry->GetText(), "");
    EXPECT_TRUE(shell.modified);
}

// A recipe never had a palette entry: one record, and no key is made.
TEST_F(ObjectWndTest, DeletingARecipeWritesNoPaletteEntry) {
    EnterScene();
    SC_Main& s = *scene;
    ASSERT_TRUE(s.document.AddObjectFromText("r", kRecipe));
    const QDXObject* r = Find("r");
    MakeCurrent("r");
    RunMenuEntry(QRKWObjectWnd::kMenuDelete);
    EXPECT_EQ(Find("r"), nullptr);
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_EQ(s.documentSettings.FindValue("/BitmapPalette/r"), nullptr);
    EXPECT_NE(s.methodWnd.Object(), r) << "no binding to the freed object";
}

TEST_F(ObjectWndTest, PaintsTheNameFieldAndTheButton) {
    EnterScene();
    SC_Main& s = *scene;
    QRKWObjectWnd& w = s.objectWnd;
    w.SetCurrentObject("");
    Frames(1);
    const CSprite& cache = w.GetCache();
    ASSERT_EQ(cache.GetWidth(), 200);
    EXPECT_EQ(*cache.PixelAt(100, 20), 0xFFF0F0F0u) << "the name field";
    for (int32_t x : {155, 156, 193, 194}) EXPECT_EQ(*cache.PixelAt(x, 15) & 0xFFFFFFu, 0u) << "the button's frame at " << x;
    EXPECT_EQ(*cache.PixelAt(197, 32), kTileColours[1]) << "the default window frame";
    EXPECT_EQ(w.redraw, 0);
}

// Keys typed while the program is behind are the user's whatever happens to
// the object shown before the frame that acts on them: H and ";" pressed in a
// frame the draw area skipped, then the shown bitmap deleted through the
// menu in the next skipped frame, still switch the measuring point and the
// grid once the loop has caught up, and only once.
TEST_F(ObjectWndTest, ToggleKeysKeptWhileBehindOutliveTheDeletedObject) {
    EnterScene();
    SC_Main& s = *scene;
    QRKWDrawWnd& d = s.drawWnd;
    QDXObject* bm = MakeBitmapObject(s, "g!bm", 4, 4, [](int32_t, int32_t) { return 0xFF102030u; });
    MakeCurrent("g!bm");
    Frames(2);
    ASSERT_EQ(d.GetShownObject(), bm);
    ASSERT_FALSE(d.markOn);
    ASSERT_FALSE(d.grid.enabled);
    Click(kLeft + 170, 15);
    ASSERT_EQ(s.objectWnd.mode, QRKWObjectWnd::kMenuOpen);
    s.objectWnd.menuWnd.GetList().cursor = QRKWObjectWnd::kMenuDelete;

    for (const uint8_t key : {uint8_t('H'), uint8_t(0xBB)}) {
        window.Send(platform::WM_KEYDOWN, key);
        window.Send(platform::WM_KEYUP, key);
    }
    SceneFrame(true);
    ASSERT_TRUE(d.HasKeptInput());
    window.Send(platform::WM_KEYDOWN, kVkReturn);
    SceneFrame(true);
    window.Send(platform::WM_KEYUP, kVkReturn);
    SceneFrame(true);
    ASSERT_EQ(Find("g!bm"), nullptr) << "deleted while the loop was behind";
    EXPECT_FALSE(d.markOn) << "nothing runs while the loop is behind";

    SceneFrame(false);
    EXPECT_TRUE(d.markOn);
    EXPECT_TRUE(d.grid.enabled);
    SceneFrame(false);
    EXPECT_TRUE(d.markOn) << "the kept presses were taken once";
    EXPECT_TRUE(d.grid.enabled);
}

}  // namespace
}  // namespace editortest
