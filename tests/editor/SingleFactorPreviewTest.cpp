// The draw area's single-factor preview in the running scene: the factor
// under the factor list popup's cursor drawn alone (wrapping past the rows),
// nothing drawn again while the index stays, the factor information window's
// page rule, the mask kinds shown by what they keep, and the normal view back
// when the popup closes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "editor/Scene.h"
#include "editor/panels/DrawWnd.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

class SingleFactorPreviewTest : public EditorSceneTest {
protected:
    // A 40 x 40 vector object "v" of the given factors, current and drawn, in
    // the normal view at 100 percent on white; all overlays off.
    QDXObject* EnterWith(const std::string& factors) {
        Enter("", 800, 570);
        SC_Main& s = *scene;
        EXPECT_TRUE(s.document.AddObjectFromText("v", ("Render(40,40,0,array(" + factors + "))").c_str()));
        QDXObject* object = s.document.FindObject("v");
        s.factorWnd.AttachObject(object);
        s.trackFrame = s.guide = s.predict1 = s.predict2 = s.predict3 = 0;
        s.modeWnd.bgColor = 0xFFFFFF;
        Frames(2);
        return object;
    }
    // The popup of the factor list open with its cursor on `row`, one frame.
    void PopupAt(int32_t row) {
        scene->factorWnd.mode = QRKWFactorWnd::kListPopup;
        scene->factorWnd.listWindow.GetList().cursor = row;
        Frames(1);
    }
    void ClosePopup() {
        scene->factorWnd.mode = QRKWFactorWnd::kIdle;
        Frames(1);
    }
    uint32_t At(int32_t x, int32_t y) { return *scene->drawWnd.GetCache().PixelAt(x, y) & 0xFFFFFFu; }
    // The left half (x 0..19) and the right half (20..39) of the object.
    uint32_t Left() { return At(5, 20); }
    uint32_t Right() { return At(30, 20); }
};

// Red on the left half, blue on the right half.
const std::string kTwoHalves = "Square(0,0,320,640,ff0000,255),Square(320,0,640,640,0000ff,255)";

TEST_F(SingleFactorPreviewTest, TheFactorUnderThePopupsCursorIsShownAlone) {
    EnterWith(kTwoHalves);
    QRKWDrawWnd& d = scene->drawWnd;
    ASSERT_EQ(Left(), kRed);
    ASSERT_EQ(Right(), kBlue);

    // Each factor alone at full strength; the rest of the picture only as a
    // faint ghost (never its full colour).
    const struct {
        int32_t cursor;
        int32_t shown;  // the factor previewed
        bool leftFull;
        bool rightFull;
    } cases[] = {
        {1, 1, false, true},
        {0, 0, true, false},
        {2, 0, true, false},  // past the last row: wraps to the first
    };
    for (const auto& c : cases) {
        PopupAt(c.cursor);
        EXPECT_EQ(d.GetPreviewedFactor(), c.shown) << c.cursor;
        EXPECT_EQ(Left() == kRed, c.leftFull) << c.cursor;
        EXPECT_EQ(Right() == kBlue, c.rightFull) << c.cursor;
        EXPECT_NE(Left(), 0xFFFFFFu) << c.cursor << ": the picture shows faintly";
        EXPECT_NE(Right(), 0xFFFFFFu) << c.cursor;
    }
    EXPECT_EQ(scene->factorWnd.listWindow.GetList().cursor, 0) << "the wrapped cursor is stored back";

    // Closing the popup brings the normal view back.
    ClosePopup();
    EXPECT_EQ(d.GetPreviewedFactor(), -1);
    EXPECT_EQ(Left(), kRed);
    EXPECT_EQ(Right(), kBlue);
}

// While the previewed index stays the same nothing is drawn again; a new
// index draws afresh.
TEST_F(SingleFactorPreviewTest, AnUnchangedIndexDrawsNothing) {
    EnterWith(kTwoHalves);
    QRKWDrawWnd& d = scene->drawWnd;
    PopupAt(1);
    ASSERT_EQ(d.GetPreviewedFactor(), 1);
    d.GetCache().FillRect(0, 0, 4, 4, 0xFF00FF00u);
    d.redrawRequest = 1;
    Frames(2);
    EXPECT_EQ(At(1, 1), 0x00FF00u) << "not drawn again";
    EXPECT_EQ(d.GetPreviewedFactor(), 1);
    PopupAt(0);
    EXPECT_NE(At(1, 1), 0x00FF00u) << "drawn afresh for another factor";
    EXPECT_EQ(Left(), kRed);
}

// The factor information window, while shown, decides instead of the popup:
// its first page shows its selected factor (none while it has no rows), any
// other page no preview.
TEST_F(SingleFactorPreviewTest, TheInformationWindowsPageDecides) {
    EnterWith(kTwoHalves);
    QRKWDrawWnd& d = scene->drawWnd;
    QRKWFactorInfoWindow& info = scene->factorInfoWnd;
    ASSERT_TRUE(info.IsCreated());
    info.ShowWindow(true);
    info.SetFocus();  // the window hides when it loses the focus
    for (int32_t page : {0, 1, 2}) {
        info.view = page;
        PopupAt(1);
        EXPECT_EQ(d.GetPreviewedFactor(), -1) << page;
        EXPECT_EQ(Left(), kRed) << page << ": the normal view";
    }
    info.ShowWindow(false);
    info.view = 0;
    PopupAt(1);
    EXPECT_EQ(d.GetPreviewedFactor(), 1);
}

// A mask is previewed by what it keeps: the picture's colours inside the
// outline the mask is cut by, nothing outside.
TEST_F(SingleFactorPreviewTest, AReferenceMaskShowsThePictureInsideItsOutline) {
    // Red everywhere, the right half filled blue by a path, the mask cut by
    // that path.
    EnterWith("Square(0,0,640,640,ff0000,255),"
              "Diagram(320,0,0000ff,255,qdxpath(Line(640,0),Line(640,640),Line(320,640),Line(320,0))),"
              "SetMaskRef(1)");
    ASSERT_EQ(Left(), kRed);
    ASSERT_EQ(Right(), kBlue);
    PopupAt(2);
    EXPECT_EQ(scene->drawWnd.GetPreviewedFactor(), 2);
    EXPECT_EQ(Right(), kBlue) << "inside the outline";
    EXPECT_NE(Left(), kRed) << "outside it only the faint picture";
    EXPECT_NE(Left(), 0xFFFFFFu);
}

// The preview lays its view out by the normal view's rule: a partial zoomed
// pixel counts as a whole one, so below 100 percent the preview, like the
// normal view, still shows the image's last column and row; above it the
// visible area holds whole image pixels; a wide image scrolls alike.
TEST_F(SingleFactorPreviewTest, ThePreviewIsLaidOutAsTheNormalView) {
    EnterWith(kTwoHalves);
    SC_Main& s = *scene;
    QRKWDrawWnd& d = s.drawWnd;
    struct Case {
        int32_t zoom, width, height;
        int32_t scrollX = 0;  // asked of the horizontal bar
    };
    const Case cases[] = {
        {10, 63, 41},   {20, 7, 3},           {25, 63, 41},        {25, 1, 1},          {50, 39, 77},
        {100, 40, 40},  {200, 63, 41},        {300, 41, 7},        {800, 9, 11},        {25, 2999, 30, 100},
        {50, 1001, 5},  {200, 401, 13, 151},  {300, 401, 13, 621}, {100, 900, 20, 500},
    };
    struct View {
        int32_t width, height, scrollX, scrollY;
        bool operator==(const View&) const = default;
    };
    const auto view = [&] {
        return View{d.GetImageAreaWidth(), d.GetImageAreaHeight(), d.GetScrollX(), d.GetScrollY()};
    };
    int32_t n = 0;
    for (const Case& c : cases) {
        const std::string name = "z" + std::to_string(++n);
        const std::string where = std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                                  std::to_string(c.zoom) + " percent";
        const std::string definition = "Render(" + std::to_string(c.width) + "," + std::to_string(c.height) +
                                       ",0,array(" + kTwoHalves + "))";
        ASSERT_TRUE(s.document.AddObjectFromText(name.c_str(), definition.c_str()));
        s.factorWnd.AttachObject(s.document.FindObject(name.c_str()));
        s.zoom = c.zoom;
        d.redrawRequest = 1;
        Frames(2);
        if (c.scrollX != 0) {
            d.GetHorizontalBar().SetPos(c.scrollX);
            d.redrawRequest = 1;
            Frames(1);
            ASSERT_NE(d.GetScrollX(), 0) << where;
        }
        const View normal = view();
        PopupAt(1);
        ASSERT_EQ(d.GetPreviewedFactor(), 1) << where;
        const View preview = view();
        EXPECT_EQ(preview.width, normal.width) << where;
        EXPECT_EQ(preview.height, normal.height) << where;
        EXPECT_EQ(preview.scrollX, normal.scrollX) << where;
        EXPECT_EQ(preview.scrollY, normal.scrollY) << where;
        ClosePopup();
        EXPECT_EQ(view(), normal) << where << ": the normal view back";
    }
    s.zoom = 100;
}

}  // namespace
}  // namespace editortest
