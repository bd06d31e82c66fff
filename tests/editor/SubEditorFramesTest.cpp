// The frames of the sub-editors: where each popup and each of its children is
// made, and what the openers show and hold.
#include <gtest/gtest.h>

#include <memory>

#include "document/model/QDXFactor.h"
#include "editor/subeditors/DisplacementMapWnd.h"
#include "raster/surface/sprite/DrawMode.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

using editortest::EditorSceneTest;
using editortest::RectOf;

// One expected placement: the window, the parent it must report (null for the matrix and
// displacement popups), its rectangle as left, top, width and height, and whether it must be
// visible.
struct Place {
    const char* name;
    IQRKWnd* window;
    IQRKWnd* parent;
    int32_t x, y, w, h;
    bool shown;
};

// Checks each place under a trace of its name, so a failure names the window. The ASSERT on
// creation returns from this function, so one uncreated window also skips every later place in the
// list. Width and height come from right minus left and bottom minus top of RectOf.
void ExpectPlaces(const std::vector<Place>& places) {
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(p.window->IsCreated());
        EXPECT_EQ(p.window->GetParent(), p.parent);
        const tagRECT r = RectOf(*p.window);
        EXPECT_EQ(r.left, p.x);
        EXPECT_EQ(r.top, p.y);
        EXPECT_EQ(r.right - r.left, p.w);
        EXPECT_EQ(r.bottom - r.top, p.h);
        EXPECT_EQ(p.window->IsVisible(), p.shown);
    }
}

class SubEditorFramesTest : public EditorSceneTest {
protected:
    // Enters the editor and runs two frames so the method editor and its popups exist. It then
    // takes the current object's first factor as the one the openers in later tests bind.
    void SetUp() override {
        EditorSceneTest::SetUp();
        Enter();
        Frames(2);
        QDXObject* master = scene->GetCurrentObject();
        ASSERT_NE(master, nullptr);
        factor = master->Factors.GetAt(0);
    }
    QRKWFactorMethodWnd& method() { return scene->methodWnd; }

    QDXFactor* factor = nullptr;
};

// The method editor's left edge must be 600 (800 - 200). The four parentless popups share that
// left edge at top 0, while the path popup sits inside the editor at 0, 30. The path popup's
// fields report themselves visible although the popup is hidden. They step down by 25 from y 5, or
// by 50 after the 48-high pair, as at 5, 55, 80.
TEST_F(SubEditorFramesTest, ThePopupsAreMadeHiddenWhereTheMethodEditorPutsThem) {
    QRKWFactorMethodWnd& m = method();
    const int32_t x = m.GetX();
    ASSERT_EQ(x, 800 - 200);
    QRKWVectorExCtrlWnd& ex = m.ExCtrl;
    ExpectPlaces({
        {"path popup over the panel", &ex, &m, 0, 30, 200, 285, false},
        {"colour matrix", &m.ColorMatrixEditor, nullptr, x, 0, 200, 540, false},
        {"XY matrix", &m.XYMatrixEditor, nullptr, x, 0, 200, 565, false},
        {"RA matrix", &m.RAMatrixEditor, nullptr, x, 0, 200, 565, false},
        {"displacement", &m.DisplacementEditor, nullptr, x, 0, 200, 345, false},
        {"reference pair", &ex.ReferenceField, &ex, 5, 5, 190, 48, true},
        {"angle 1", &ex.AngleField1, &ex, 5, 55, 190, 23, true},
        {"scale 1", &ex.ScaleField1, &ex, 5, 80, 190, 23, true},
        {"angle 2", &ex.AngleField2, &ex, 5, 180, 190, 23, true},
        {"scale 2", &ex.ScaleField2, &ex, 5, 205, 190, 23, true},
    });
    // Each popup is created but not opened: IsShown stays false while its redraw flag is already
    // 1.
    for (QRKWSubEditorPopup* p : {static_cast<QRKWSubEditorPopup*>(&ex), static_cast<QRKWSubEditorPopup*>(&m.ColorMatrixEditor),
                                  static_cast<QRKWSubEditorPopup*>(&m.XYMatrixEditor),
                                  static_cast<QRKWSubEditorPopup*>(&m.RAMatrixEditor),
                                  static_cast<QRKWSubEditorPopup*>(&m.DisplacementEditor)}) {
        EXPECT_FALSE(p->IsShown());
        EXPECT_EQ(p->redraw, 1);
    }
    EXPECT_EQ(m.ExCtrl.GetDrawMode(), draw_mode::Code(draw_mode::kCopy));
    EXPECT_EQ(m.ColorMatrixEditor.pages[0].GetDrawMode(), draw_mode::Code(draw_mode::kAlpha));
}

// Each matrix editor has two pages at the same spot, and only the first is visible. Fields on a
// page are spaced 25 apart from y 5, so y = 5 + 25 times the slot. Colour R+= (field 8) at 105 is
// slot 4, and A+= (field 35) at 480 is slot 19, the last that fits a 510-high page. The XY editor
// holds fields 0 to 20 on page one and 21 to 41 on page two, each ending at 505.
TEST_F(SubEditorFramesTest, MatrixFieldsSitOnTheirPages) {
    QRKWColorMatrixWnd& c = method().ColorMatrixEditor;
    QRKWXYMatrixWnd& xy = method().XYMatrixEditor;
    QRKWRAMatrixWnd& ra = method().RAMatrixEditor;
    ExpectPlaces({
        {"colour page 1", &c.pages[0], &c, 0, 0, 200, 510, true},
        {"colour page 2", &c.pages[1], &c, 0, 0, 200, 510, false},
        {"R<-R", &c.Fields[0], &c.pages[0], 5, 5, 190, 23, true},
        {"R<-IR", &c.Fields[1], &c.pages[1], 5, 5, 190, 23, true},
        {"R<-G", &c.Fields[2], &c.pages[0], 5, 30, 190, 23, true},
        {"R<-IA", &c.Fields[7], &c.pages[1], 5, 80, 190, 23, true},
        {"R+=", &c.Fields[8], &c.pages[0], 5, 105, 190, 23, true},
        {"G<-R", &c.Fields[9], &c.pages[0], 5, 130, 190, 23, true},
        {"A<-IA", &c.Fields[34], &c.pages[1], 5, 455, 190, 23, true},
        {"A+=", &c.Fields[35], &c.pages[0], 5, 480, 190, 23, true},
        {"XY page 1", &xy.pages[0], &xy, 0, 0, 200, 535, true},
        {"XY page 2", &xy.pages[1], &xy, 0, 0, 200, 535, false},
        {"X<-dx", &xy.Fields[0], &xy.pages[0], 5, 5, 190, 23, true},
        {"A+=", &xy.Fields[20], &xy.pages[0], 5, 505, 190, 23, true},
        {"R<-dx", &xy.Fields[21], &xy.pages[1], 5, 5, 190, 23, true},
        {"B+=B+", &xy.Fields[41], &xy.pages[1], 5, 505, 190, 23, true},
        {"RA r<-Das", &ra.Fields[5], &ra.pages[0], 5, 130, 190, 23, true},
        {"RA R<-ID", &ra.Fields[22], &ra.pages[1], 5, 30, 190, 23, true},
    });
}

// Number and pair fields, and the colour and HSV/L/Y editors, are created hidden on the palette
// window. The corner editors stack 100 apart from y 5, so corner 4 sits at 305. Only the first
// corner of each preview is shown.
TEST_F(SubEditorFramesTest, PaletteEditorsMakeTheirChildrenHidden) {
    QRKWPaletteWnd& p = scene->paletteWnd;
    QRKWPalettePreviewEditWnd& pc = scene->palettePreviewWnd;
    QRKWPalettePreviewEditWnd2& ph = scene->palettePreviewWnd2;
    ExpectPlaces({
        {"number field 1", &p.divisionField, &p, 430, 480, 200, 23, false},
        {"number field 2", &p.pixelField, &p, 430, 505, 200, 23, false},
        {"pair field 1", &p.divisionPair, &p, 430, 460, 200, 48, false},
        {"pair field 2", &p.pixelPair, &p, 430, 510, 200, 48, false},
        {"colour editor", &p.colorEditor, &p, 0, 0, 200, 105, false},
        {"HSV/L/Y editor", &p.hsvlEditor, &p, 0, 0, 200, 105, false},
        {"corner 1", &pc.editors[0], &pc, 5, 5, 190, 100, true},
        {"corner 2", &pc.editors[1], &pc, 5, 105, 190, 100, false},
        {"corner 4", &pc.editors[3], &pc, 5, 305, 190, 100, false},
        {"HSVL corner 1", &ph.editors[0], &ph, 5, 5, 190, 100, true},
        {"HSVL corner 3", &ph.editors[2], &ph, 5, 205, 190, 100, false},
    });
    EXPECT_EQ(p.shownTable, 0);
    EXPECT_EQ(p.redraw, 1);
    EXPECT_EQ(pc.countdown, 0);
    EXPECT_EQ(ph.paletteRef, 0x40000000u);
    // The redraw flag is cleared first, so the 1 read after Refresh comes from Refresh itself.
    p.redraw = 0;
    p.Refresh();
    EXPECT_EQ(p.redraw, 1) << "refresh asks for a redraw";
}

TEST_F(SubEditorFramesTest, ModelListResizeLaysTheListOutAgain) {
    QRKWModelListWnd& w = scene->modelListWnd;
    auto& list = w.GetListWindow().GetList();
    const struct {
        int32_t width;
        int32_t columns;
    } cases[] = {{1000, 5}, {640, 3}, {399, 1}, {150, 0}};
    // Each case presets the margins, the row, the scroll and the flags to other values. This shows
    // that ResizeWindow overwrites them all rather than leaving them. The column count follows
    // width divided by 200, with the remainder dropped: 640 gives 3 and 150 gives 0. The strip
    // sits 30 pixels above the given bottom and is 10 narrower than the given width.
    for (const auto& c : cases) {
        list.marginLeft = list.marginRight = list.marginTop = list.marginBottom = 9;
        list.topRow = 4;
        list.scrollPos = 30;
        list.relayoutNeeded = false;
        w.redraw = 0;
        ASSERT_TRUE(w.ResizeWindow(0, 0, c.width, 600)) << c.width;
        EXPECT_EQ(list.columns, c.columns) << c.width << ": one column per 200 pixels (the list reads 0 as 1)";
        EXPECT_EQ(list.marginLeft, 3);
        EXPECT_EQ(list.marginRight, 2);
        EXPECT_EQ(list.marginTop, 3);
        EXPECT_EQ(list.marginBottom, 2);
        EXPECT_EQ(list.topRow, 0);
        EXPECT_EQ(list.scrollPos, 0);
        EXPECT_TRUE(list.relayoutNeeded);
        EXPECT_EQ(w.redraw, 1);
        const tagRECT strip = RectOf(w);
        EXPECT_EQ(strip.top, 600 - 30);
        EXPECT_EQ(strip.right - strip.left, c.width - 10);
    }
}

// Matrix elements are read with 65536 as 1: -98304 shows as -1.5, and 655 shows as 0.009995.
// Moving the popup to 10, 50 first shows that Open puts it back at the column. It also takes focus
// and asks the draw window to redraw.
TEST_F(SubEditorFramesTest, MatrixOpenersShowTheElementsAndHoldTheBusyCount) {
    QRKWColorMatrixWnd& c = method().ColorMatrixEditor;
    factor->ColorExMatrix[0] = 65536;
    factor->ColorExMatrix[1] = -98304;
    factor->ColorExMatrix[2] = 0;
    factor->ColorExMatrix[3] = 655;
    // 6400 * 65536 is 419430400, which still fits an int32 and shows as 6400.
    factor->ColorExMatrix[8] = 6400 * 65536;
    c.Fields[0].Changed = 0;
    c.MoveWindow(10, 50);
    ASSERT_TRUE(c.Open(factor));
    EXPECT_EQ(shell.busy, 1);
    EXPECT_TRUE(c.IsShown());
    EXPECT_TRUE(c.IsVisible());
    EXPECT_EQ(c.factor, factor);
    EXPECT_EQ(RectOf(c).left, 800 - 200) << "moved to the column";
    EXPECT_EQ(RectOf(c).top, 0);
    EXPECT_EQ(scene->wndMgr.GetFocusWindow(), &c);
    EXPECT_EQ(scene->drawWnd.redrawRequest, 1);
    const struct {
        uint32_t i;
        const char* text;
    } shown[] = {{0, "1"}, {1, "-1.5"}, {2, "0"}, {3, "0.009995"}, {8, "6400"}, {11, "1"}, {12, "0"}};
    // Each field is bound to the int element of the same index, and its double and byte bindings
    // stay null.
    for (const auto& s : shown) {
        EXPECT_STREQ(c.Fields[s.i].ValueText.GetText(), s.text) << s.i;
        EXPECT_EQ(c.Fields[s.i].BoundInt, &factor->ColorExMatrix[s.i]) << s.i;
        EXPECT_EQ(c.Fields[s.i].BoundDouble, nullptr);
        EXPECT_EQ(c.Fields[s.i].BoundByte, nullptr);
    }
    EXPECT_EQ(c.Fields[0].Changed, 0) << "what the opener shows is not an edit";
    // A second Open while shown is refused and does not count against busy again.
    EXPECT_FALSE(c.Open(factor)) << "refused while open";
    EXPECT_EQ(shell.busy, 1);

    QRKWXYMatrixWnd& xy = method().XYMatrixEditor;
    QRKWRAMatrixWnd& ra = method().RAMatrixEditor;
    // Every successful open adds one to shell.busy: colour, XY and RA make 3.
    ASSERT_TRUE(xy.Open(factor));
    ASSERT_TRUE(ra.Open(factor));
    EXPECT_EQ(shell.busy, 3);
    EXPECT_STREQ(xy.Fields[0].ValueText.GetText(), "1") << "the identity's x term";
    EXPECT_STREQ(xy.Fields[20].ValueText.GetText(), "256");
    EXPECT_EQ(xy.Fields[41].BoundInt, &factor->XYMatrix[41]);
    EXPECT_STREQ(ra.Fields[9].ValueText.GetText(), "1");
    EXPECT_EQ(ra.Fields[0].BoundInt, &factor->RAMatrix[0]);
    // Open with no factor fails without touching the count, so the displacement open below takes
    // it from 3 to 4.
    EXPECT_FALSE(method().DisplacementEditor.Open(nullptr)) << "no factor, no opening";
    ASSERT_TRUE(method().DisplacementEditor.Open(factor));
    EXPECT_EQ(method().DisplacementEditor.factor, factor);
    EXPECT_EQ(shell.busy, 4);
}

// A displacement popup made on its own, top-level and hidden. Destroying it while open through the
// unique_ptr brings the busy count from 1 back to 0.
TEST_F(SubEditorFramesTest, APopupGoneWhileOpenGivesTheBusyCountBack) {
    auto popup = std::make_unique<QRKWDisplacementMapWnd>(*scene);
    ASSERT_TRUE(popup->Create(0, 0, 200, 345, &scene->wndMgr, nullptr, kQRKLinkTopLevel));
    EXPECT_FALSE(popup->IsVisible());
    ASSERT_TRUE(popup->Open(factor));
    EXPECT_EQ(shell.busy, 1);
    popup.reset();
    EXPECT_EQ(shell.busy, 0);
}

}  // namespace
