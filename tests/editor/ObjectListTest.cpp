// The object list in the running scene: the rows of each group level, the
// group block and the first object row, going down and up the levels by the
// list's decisions, opening on a name, the popup's placement, and the mode
// bar's pick of the trace object through it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "editor/Scene.h"
#include "host/draw/SpriteInfo.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

constexpr uint8_t kVkReturn = 0x0D;
constexpr uint8_t kVkEscape = 0x1B;
constexpr char kRecipe[] = "Render(8,8,0,array(Fill(0,0,1,1,0,255))";
// "%c[0000FF]↑上へ"
constexpr char kUpRow[] = "%c[0000FF]\x81\xAA\x8F\xE3\x82\xD6";
// The built-in objects, sorted: "(コピーした画像)" and the document's five.
const std::vector<std::string> kBuiltIns = {SC_Main::kCopiedImageName, "_PrevObject", "_Template1",
                                            "_Template2", "_Template3", "_Template4"};

// Icon column of a row: -1 without a sprite.
constexpr int32_t kNoIcon = -1;

class ObjectListTest : public EditorSceneTest {
protected:
    void EnterScene() {
        Enter("", 800, 625);
        Frames(1);
    }
    void AddRecipe(const char* name) { ASSERT_TRUE(scene->document.AddObjectFromText(name, kRecipe)); }
    void AddOfKind(const char* name, int32_t kind) {
        AddRecipe(name);
        QDXObject* object = scene->document.FindObject(name);
        object->Kind = kind;
        object->Factors.RemoveAll();
    }
    QRKWSpriteIconList& List() { return scene->objectListPopup.GetList(); }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < List().GetRowCount(); ++i) rows.emplace_back(List().GetAt(i)->content.Text().GetText());
        return rows;
    }
    int32_t IconOf(int32_t row) {
        QRKWDRSpriteInfo& icon = List().GetAt(row)->content.Icon();
        if (ResolveSpriteReference(icon.Reference()) == nullptr) return kNoIcon;
        EXPECT_EQ(ResolveSpriteReference(icon.Reference()), &scene->parts);
        EXPECT_EQ(icon.sourceY, 80);
        return icon.sourceX;
    }
    // The user decides on a row of the open list.
    bool Decide(int32_t row) {
        EXPECT_TRUE(scene->objectListPopup.SelectRow(row));
        List().decided = true;
        return scene->ActivateObjectListRow();
    }
    static std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

// a!x, a!b!y, z and the object a! (empty text inside a), a bitmap and a link:
// each level lists its first row, its groups, then recipes, bitmaps and other
// objects, each sorted, and the built-ins only at the top.
TEST_F(ObjectListTest, EachLevelListsItsGroupsThenItsObjectsByKind) {
    EnterScene();
    SC_Main& s = *scene;
    AddRecipe("z");
    AddRecipe("a!x");
    AddRecipe("a!b!y");
    AddRecipe("a!");
    AddRecipe("a!b!c");
    MakeBitmapObject(s, "bm", 2, 2, [](int32_t, int32_t) { return 0xFF000000u; });
    MakeBitmapObject(s, "a!b!bm", 2, 2, [](int32_t, int32_t) { return 0xFF000000u; });
    AddOfKind("ln", QDXObject::kImageLink);
    AddOfKind("doc", QDXObject::kDocumentLink);
    AddOfKind("k", 0);

    struct Case {
        const char* path;
        std::vector<std::string> rows;
        std::vector<int32_t> icons;  // the first rows' icons
        int32_t groupStart, groupLength, firstObjectRow;
    };
    const Case cases[] = {
        {"", Concat({"Master", "a", "z", "bm", "doc", "k", "ln"}, kBuiltIns), {0, 80, 0, 20, 40, 40, 40, kNoIcon},
         1, 1, 2},
        {"a!", {kUpRow, "b", "", "x"}, {80, 80, 0, 0}, 0, 2, 2},
        {"a!b!", {kUpRow, "c", "y", "bm"}, {80, 0, 0, 20}, 0, 1, 1},
        {"q!", {kUpRow}, {80}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        s.groupPath.Assign(c.path);
        s.BuildObjectList();
        EXPECT_EQ(Rows(), c.rows);
        for (size_t i = 0; i < c.icons.size() && i < size_t(List().GetRowCount()); ++i)
            EXPECT_EQ(IconOf(int32_t(i)), c.icons[i]) << "row " << i;
        EXPECT_EQ(s.objectListPopup.groupStart, c.groupStart);
        EXPECT_EQ(s.objectListPopup.groupLength, c.groupLength);
        EXPECT_EQ(s.firstObjectRow, c.firstObjectRow);
        EXPECT_EQ(s.objectListPopup.GetFirstSelected(), -1) << "nothing selected";
    }
}

TEST_F(ObjectListTest, TopLevelWithoutGroupsHasNoGroupBlock) {
    EnterScene();
    SC_Main& s = *scene;
    s.BuildObjectList();
    EXPECT_EQ(Rows(), Concat({"Master"}, kBuiltIns));
    EXPECT_EQ(s.objectListPopup.groupStart, -1);
    EXPECT_EQ(s.objectListPopup.groupLength, 0);
    EXPECT_EQ(s.firstObjectRow, 1);
}

// Down into groups by their rows, up by the first row, across two-byte group
// names (one whose second byte lies in the lead range); an object row or the
// top's first row ends the pick with its name.
TEST_F(ObjectListTest, DecisionsWalkTheLevelsAndPickObjects) {
    EnterScene();
    SC_Main& s = *scene;
    AddRecipe("a!b!y");
    AddRecipe("\x95\x5C!\x81\x81!w");
    CStr_base<64> picked;

    ASSERT_TRUE(s.OpenObjectListAt("a!b!y", -1, 0));
    EXPECT_STREQ(s.groupPath.GetText(), "a!b!");
    EXPECT_FALSE(s.ActivateObjectListRow()) << "nothing decided";

    EXPECT_FALSE(Decide(0));
    EXPECT_STREQ(s.groupPath.GetText(), "a!") << "up one level";
    EXPECT_EQ(Rows(), (std::vector<std::string>{kUpRow, "b"}));
    EXPECT_TRUE(s.objectListPopup.IsVisible()) << "the list is shown again";
    EXPECT_FALSE(List().decided);

    EXPECT_FALSE(Decide(1));
    EXPECT_STREQ(s.groupPath.GetText(), "a!b!") << "into the group b";
    EXPECT_TRUE(Decide(1));
    ASSERT_TRUE(s.GetSelectedObjectName(&picked));
    EXPECT_STREQ(picked.GetText(), "a!b!y");

    s.groupPath.Assign("\x95\x5C!\x81\x81!");
    s.BuildObjectList();
    EXPECT_FALSE(Decide(0));
    EXPECT_STREQ(s.groupPath.GetText(), "\x95\x5C!");
    EXPECT_EQ(Rows(), (std::vector<std::string>{kUpRow, "\x81\x81"}));
    EXPECT_FALSE(Decide(0));
    EXPECT_STREQ(s.groupPath.GetText(), "") << "up to the top";

    EXPECT_TRUE(Decide(0)) << "the first row at the top picks Master";
    ASSERT_TRUE(s.GetSelectedObjectName(&picked));
    EXPECT_STREQ(picked.GetText(), "Master");
}

// Opening on a name shows its level with the object's row selected, even when
// a group of that level has the same name; a name not on its level selects
// nothing.
TEST_F(ObjectListTest, OpeningOnANameSelectsTheObjectNotTheGroup) {
    EnterScene();
    SC_Main& s = *scene;
    AddRecipe("a!x");
    AddRecipe("a!x!deep");
    AddRecipe("a!b!y");

    ASSERT_TRUE(s.OpenObjectListAt("a!x", 600, 0));
    EXPECT_STREQ(s.groupPath.GetText(), "a!");
    ASSERT_EQ(Rows(), (std::vector<std::string>{kUpRow, "b", "x", "x"}));
    EXPECT_EQ(s.objectListPopup.GetFirstSelected(), 3);
    EXPECT_EQ(List().cursor, 3);

    ASSERT_TRUE(s.OpenObjectListAt("a!b!y", 600, 0));
    EXPECT_EQ(s.objectListPopup.GetFirstSelected(), 1);
    ASSERT_TRUE(s.OpenObjectListAt("Master", 600, 0));
    EXPECT_STREQ(s.groupPath.GetText(), "");
    EXPECT_EQ(s.objectListPopup.GetFirstSelected(), 0);

    EXPECT_FALSE(s.OpenObjectListAt("a!gone", 600, 0));
    EXPECT_STREQ(s.groupPath.GetText(), "a!");
    EXPECT_EQ(s.objectListPopup.GetFirstSelected(), -1);
    EXPECT_FALSE(s.OpenObjectListAt("a", 600, 0)) << "a group is not an object";
    EXPECT_EQ(s.objectListPopup.GetFirstSelected(), -1);
}

// 800 x 625: n rows take 27 n + 10 pixels. A list longer than the client
// fills its height from y 0; a short one stays where asked unless it would
// pass the bottom, then it ends at the bottom edge.
TEST_F(ObjectListTest, PlacementKeepsTheListInsideTheClientArea) {
    EnterScene();
    SC_Main& s = *scene;
    struct Case {
        const char* what;
        int32_t extraObjects;
        int32_t x, y;
        tagRECT rect;
    };
    // The top level holds Master and six built-ins: 7 rows, 199 pixels.
    const Case cases[] = {
        {"short, right-hand column", 0, -1, 0, {600, 0, 800, 199}},
        {"short, at a given point", 0, 340, 100, {340, 100, 540, 299}},
        {"short, reaching exactly the bottom", 0, 340, 426, {340, 426, 540, 625}},
        {"short, near the bottom", 0, 340, 600, {340, 426, 540, 625}},
        {"longer than the client", 20, -1, 300, {600, 0, 800, 625}},
    };
    int32_t added = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (; added < c.extraObjects; ++added) AddRecipe(("o" + std::to_string(added)).c_str());
        s.groupPath.Assign("");
        s.BuildObjectList();
        ASSERT_TRUE(s.PlaceObjectList(c.x, c.y));
        const tagRECT r = RectOf(s.objectListPopup);
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.right, c.rect.right);
        EXPECT_EQ(r.bottom, c.rect.bottom);
        EXPECT_EQ(s.listX, c.rect.left);
        EXPECT_EQ(s.listY, c.y);
    }
}

// In the trace view the name field beside the density field opens the list
// on the trace object; a pick makes it the trace object, a cancel keeps it,
// and either ends the wait so that the next pick can start.
TEST_F(ObjectListTest, ModeBarPicksTheTraceObjectFromTheList) {
    EnterScene();
    SC_Main& s = *scene;
    AddRecipe("g!t");
    AddRecipe("g!u");
    QRKWModeWnd& bar = s.modeWnd;
    ASSERT_TRUE(bar.modeList.SelectRow(QRKWModeWnd::kModeTrace));
    bar.traceName.Assign("g!t");
    bar.redraw = 1;
    Frames(1);

    const auto click = [&](int32_t x, int32_t y) {
        window.cursorX = x;
        window.cursorY = y;
        window.Send(platform::WM_MOUSEMOVE, 0, (uintptr_t(y) << 16) | uintptr_t(x));
        Frames(1);
        window.Send(platform::WM_LBUTTONDOWN, 1, (uintptr_t(y) << 16) | uintptr_t(x));
        Frames(1);
        window.Send(platform::WM_LBUTTONUP, 0, (uintptr_t(y) << 16) | uintptr_t(x));
        Frames(1);
    };
    click(400, 15);
    ASSERT_EQ(bar.popupState, QRKWModeWnd::kTracePickPending);
    EXPECT_EQ(s.objectPickRequester, &bar);
    EXPECT_TRUE(s.objectListPopup.IsVisible());
    EXPECT_EQ(RectOf(s.objectListPopup).left, 340);
    EXPECT_STREQ(s.groupPath.GetText(), "g!");
    EXPECT_EQ(s.objectListPopup.GetFirstSelected(), 1) << "the trace object's row";

    List().cursor = 2;  // "u"
    s.drawWnd.sideErrorText.Assign("old");
    PressKey(kVkReturn);
    EXPECT_STREQ(bar.traceName.GetText(), "g!u");
    EXPECT_STREQ(s.drawWnd.sideErrorText.GetText(), "") << "the new trace object was rendered";
    EXPECT_EQ(bar.popupState, QRKWModeWnd::kIdle);
    EXPECT_EQ(s.objectPickRequester, nullptr);
    EXPECT_FALSE(s.objectListPopup.IsVisible());

    click(400, 15);
    ASSERT_EQ(bar.popupState, QRKWModeWnd::kTracePickPending);
    List().cursor = 0;
    PressKey(kVkEscape);
    EXPECT_STREQ(bar.traceName.GetText(), "g!u") << "a cancel changes nothing";
    EXPECT_EQ(bar.popupState, QRKWModeWnd::kIdle);
    EXPECT_EQ(s.objectPickRequester, nullptr);

    // While another window picks, the field opens nothing.
    s.objectPickRequester = &s.objectWnd;
    click(400, 15);
    EXPECT_EQ(bar.popupState, QRKWModeWnd::kIdle);
    s.objectPickRequester = nullptr;
}

}  // namespace
}  // namespace editortest
