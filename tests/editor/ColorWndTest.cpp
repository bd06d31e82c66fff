// The colour editor in a running scene: the mode buttons and what they write,
// the rows per mode and palette table, palette references refused or taken,
// the colour log's answer and the log entries a drag leaves, the palette
// editor's hand-back, a popup's hiding, and that an editor bound to a colour
// only (or to nothing) never writes through a missing pointer.
#include "editor/fields/ColorWnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/model/QDXPalette.h"
#include "editor/fields/ColorLogSelectWindow.h"
#include "raster/colour/ColorModel.h"
#include "raster/surface/sprite/DrawMode.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

constexpr uint32_t kUntouched = 0xDEADBEEFu;
constexpr int32_t kX = 100, kY = 100;  // where the editor is on the screen

class ColorEditorTest : public EditorSceneTest {
protected:
    void SetUp() override {
        EditorSceneTest::SetUp();
        Enter();
        QDXPalette& p = palette();
        p.Palette1[0] = 0x00445566;
        p.Palette1[2] = 0x80000000u | (256u << 9) | 128u;  // HSL pure red
        // Palette2 entry 3: a strip of 5 pixels; Palette4 entry 9: 4 x 3.
        p.Palette2[3] = Palette2Entry{0x000000FF, 0x0000FF00, 5};
        ASSERT_TRUE(p.Palette2Strips[3].Create(5, 1, true));
        for (int32_t x = 0; x < 5; ++x) *p.Palette2Strips[3].PixelAt(x, 0) = 0xFF000000u | uint32_t(x * 0x10);
        p.Palette4[9] = Palette4Entry{{0x10, 0x20, 0x30, 0x40}, 4, 3};
        ASSERT_TRUE(p.Palette4Strips[9].Create(4, 3, true));
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x)
                *p.Palette4Strips[9].PixelAt(x, y) = 0xFF000000u | uint32_t(y << 16 | x << 8 | 0x77);
        editor = Make(kX, kY, 190, 123);
    }
    void TearDown() override {
        others.clear();
        editor.reset();
        EditorSceneTest::TearDown();
    }

    std::unique_ptr<QRKWColorWnd> Make(int32_t x, int32_t y, int32_t w, int32_t h) {
        auto e = std::make_unique<QRKWColorWnd>(*scene);
        EXPECT_TRUE(e->NewWindow(x, y, w, h, &scene->wndMgr, nullptr, kQRKLinkTopLevel,
                                 draw_mode::Code(draw_mode::kCopy), 0, true, 128));
        return e;
    }
    QDXPalette& palette() { return *scene->document.PaletteTables; }
    QRKWColorLogSelectWindow<QRKWFrame>& log() { return scene->colorLogWnd; }
    uint32_t Resolve(uint32_t ref) { return palette().ResolveColor(ref); }

    void Bind(QRKWColorWnd& e, bool colour, bool ref) {
        boundColour = kUntouched;
        boundRef = kUntouched;
        e.BoundColor = colour ? &boundColour : nullptr;
        e.BoundRef = ref ? &boundRef : nullptr;
    }
    // A click of a button at the editor's point (x, y): down in one frame, up
    // in the next.
    void Click(int32_t x, int32_t y, bool right = false) {
        window.cursorX = kX + x;
        window.cursorY = kY + y;
        const int32_t lp = (kY + y) << 16 | (kX + x);
        window.Send(right ? platform::WM_RBUTTONDOWN : platform::WM_LBUTTONDOWN, right ? 2 : 1, lp);
        Frames(1);
        window.Send(right ? platform::WM_RBUTTONUP : platform::WM_LBUTTONUP, 0, lp);
        Frames(1);
    }
    // What a field does when the user changes its value.
    void UserSets(QRKWColorWnd& e, int32_t row, int32_t value) {
        e.Components[row] = value;
        e.Fields[row].Changed = 1;
        Frames(1);
    }
    // The palette editor closes on `code` as it does when the focus is
    // elsewhere: shown without it, it closes in the next frame and hands its
    // selection to the requesting editor.
    void PaletteEditorClosesOn(QRKWColorWnd& e, uint32_t code) {
        scene->paletteWnd.request.Open(&e.PaletteRef);
        scene->paletteWnd.selection = code;
        scene->paletteWnd.ShowWindow(true);
        Frames(1);
    }
    // The colour preview editor, opened on its entry, closes by its button
    // (client 90..189 x 570..594 of the window at the right-hand column).
    void PreviewCloses() {
        QRKWPalettePreviewEditWnd& preview = scene->palettePreviewWnd;
        preview.Open(preview.paletteRef);
        Click(preview.GetX() + 140 - kX, 580 - kY);
    }
    std::vector<uint64_t> LogEntries() {
        std::vector<uint64_t> out;
        for (const uint64_t* v : log().Log) out.push_back(*v);
        return out;
    }

    std::unique_ptr<QRKWColorWnd> editor;
    std::vector<std::unique_ptr<QRKWColorWnd>> others;
    uint32_t boundColour = kUntouched;
    uint32_t boundRef = kUntouched;
};

TEST_F(ColorEditorTest, RgbPaletteRgbRestoresTheColourAndClearsTheReference) {
    QRKWColorWnd& e = *editor;
    e.SetColor(0x80112233u);
    Bind(e, true, true);
    Frames(1);
    EXPECT_EQ(e.PaletteRef, 0x40000000u) << "a 0 reference becomes Palette1 entry 0 while shown";
    EXPECT_EQ(e.Fields[0].ValueText, "17");
    EXPECT_EQ(e.Fields[3].ValueText, "128");
    EXPECT_EQ(boundColour, kUntouched) << "SetColor commits nothing";
    EXPECT_FALSE(e.Changed);

    Click(106, 12);  // palette button
    EXPECT_EQ(e.Mode, QRKWColorWnd::kModePalette);
    EXPECT_EQ(e.SavedColor, 0x80112233u);
    EXPECT_EQ(e.Color, 0x80445566u);
    EXPECT_EQ(boundColour, 0x80445566u);
    EXPECT_EQ(boundRef, 0x40000000u);
    EXPECT_TRUE(e.Changed);
    EXPECT_FALSE(e.Fields[0].IsVisible()) << "the palette line replaces row 1";

    e.Changed = false;
    Click(58, 12);  // RGB button
    EXPECT_EQ(e.Mode, QRKWColorWnd::kModeRGB);
    EXPECT_EQ(e.Color, 0x80112233u);
    EXPECT_EQ(boundColour, 0x80112233u);
    EXPECT_EQ(boundRef, 0u);
    EXPECT_TRUE(e.Changed);
    EXPECT_EQ(e.Fields[2].ValueText, "51");

    // HSV and HSL show the same colour in their components, nothing written.
    boundColour = kUntouched;
    e.Changed = false;
    Click(74, 12);
    EXPECT_EQ(e.Mode, QRKWColorWnd::kModeHSV);
    int32_t h = 0, s = 0, v = 0;
    RGBToHSV(0x112233, h, s, v);
    EXPECT_EQ(e.Components[0], h);
    EXPECT_EQ(e.Components[1], s);
    EXPECT_EQ(e.Components[2], v);
    EXPECT_EQ(e.Fields[0].Max, 359);
    EXPECT_EQ(boundColour, kUntouched);
    EXPECT_FALSE(e.Changed);
    // A change of the saturation rebuilds the colour through HSV.
    UserSets(e, 1, 100);
    EXPECT_EQ(e.Color, 0x80000000u | HSVToRGB(h, 100, v));
    EXPECT_EQ(boundColour, e.Color);
    EXPECT_EQ(boundRef, 0u);
}

// A colour set by the program shows in the frame that takes it: the fields
// are processed before the editor lays them out with the new values, and
// would otherwise show the old numbers until the next frame.
TEST_F(ColorEditorTest, AColourSetShowsInTheFrameThatTakesIt) {
    QRKWColorWnd& e = *editor;
    Frames(2);
    const std::function<void()> sets[] = {
        [&] { e.SetColor(0xFF123456u); },
        [&] { e.SetColor(0x80FEDCBAu); },
        [&] { ASSERT_TRUE(e.SetPaletteReference(0x40000000u, palette())); },
        [&] { ASSERT_TRUE(e.SetPaletteReference(0, palette())); },
    };
    for (size_t i = 0; i < std::size(sets); ++i) {
        SCOPED_TRACE("set " + std::to_string(i));
        sets[i]();
        Frames(1);
        const std::vector<uint32_t> taken = Presented(kX, kY, e.GetWidth(), e.GetHeight());
        Frames(1);
        ASSERT_FALSE(taken.empty());
        EXPECT_TRUE(taken == Presented(kX, kY, e.GetWidth(), e.GetHeight()))
            << "a frame without input changed what the editor shows";
    }
}

TEST_F(ColorEditorTest, WritesOnlyWhatIsBound) {
    // The mode bar binds a colour only; a bare editor binds nothing.
    struct Binding {
        bool colour, ref;
    };
    for (const Binding b : {Binding{true, false}, Binding{false, true}, Binding{false, false}, Binding{true, true}}) {
        SCOPED_TRACE(std::to_string(b.colour) + std::to_string(b.ref));
        QRKWColorWnd& e = *editor;
        e.SetColor(0xFF010203u);
        Bind(e, b.colour, b.ref);
        Frames(1);
        // Mode switches.
        Click(106, 12);
        EXPECT_EQ(boundColour, b.colour ? 0xFF445566u : kUntouched);
        EXPECT_EQ(boundRef, b.ref ? 0x40000000u : kUntouched);
        Click(58, 12);
        EXPECT_EQ(boundColour, b.colour ? 0xFF010203u : kUntouched);
        EXPECT_EQ(boundRef, b.ref ? 0u : kUntouched);

        // A pick from the log.
        Bind(e, b.colour, b.ref);
        log().Log.RemoveAll();
        log().PushColor(ColorLogReference(0x40020000u), nullptr);
        ASSERT_TRUE(log().BuildRows(&e, 0, 0, palette(), scene->paletteWnd.copyBuffer));
        log().GetList().SelectOnly(1);
        log().GetList().decided = true;
        Frames(2);
        EXPECT_EQ(e.Mode, QRKWColorWnd::kModePalette);
        EXPECT_EQ(boundColour, b.colour ? 0xFFFF0000u : kUntouched);
        EXPECT_EQ(boundRef, b.ref ? 0x40020000u : kUntouched);

        // The palette editor's and a preview editor's closing.
        Bind(e, b.colour, b.ref);
        e.PaletteRef = 0x40000000u;
        PaletteEditorClosesOn(e, 0x40000000u);
        EXPECT_EQ(boundColour, b.colour ? 0xFF445566u : kUntouched);
        EXPECT_EQ(boundRef, b.ref ? 0x40000000u : kUntouched);
        Bind(e, b.colour, b.ref);
        palette().Palette1[0] = 0x00778899;
        PreviewCloses();
        EXPECT_EQ(boundColour, b.colour ? 0xFF778899u : kUntouched);
        EXPECT_EQ(boundRef, kUntouched) << "a preview's closing hands on the colour only";
        palette().Palette1[0] = 0x00445566;
        scene->paletteWnd.request.Forget();
        e.SetColor(0);
        Frames(1);
    }
}

TEST_F(ColorEditorTest, RowsPerPaletteTable) {
    struct Case {
        const char* name;
        uint32_t ref;
        bool x, y;
        double maxX, maxY;
        uint32_t colour;
    };
    const Case cases[] = {
        {"Palette1: the line and the alpha", 0x40000000u, false, false, 0, 0, 0x445566},
        {"Palette2: the strip position", 0x80030300u, true, false, 4, 0, 0x000030},
        {"Palette4: both coordinates", 0xC0090201u, true, true, 3, 2, 0x010277},
    };
    for (const Case& c : cases) {
        QRKWColorWnd& e = *editor;
        e.SetColor(0x40000000u);
        ASSERT_TRUE(e.SetPaletteReference(c.ref, palette())) << c.name;
        EXPECT_EQ(e.Mode, QRKWColorWnd::kModePalette);
        EXPECT_EQ(e.Color, 0x40000000u | c.colour) << c.name << ": the alpha is kept";
        Frames(1);
        EXPECT_FALSE(e.Fields[0].IsVisible()) << c.name;
        EXPECT_EQ(e.Fields[1].IsVisible(), c.x) << c.name;
        EXPECT_EQ(e.Fields[2].IsVisible(), c.y) << c.name;
        EXPECT_TRUE(e.Fields[3].IsVisible()) << c.name;
        if (c.x) {
            EXPECT_EQ(e.Fields[1].Label, "\x89\xa1\x8d\xc0\x95\x57") << c.name;
            EXPECT_EQ(e.Fields[1].Max, c.maxX) << c.name;
            EXPECT_EQ(e.Fields[1].Step, 0.1) << c.name << ": a tenth of a strip pixel per dragged pixel";
            EXPECT_EQ(e.Components[1], int32_t((c.ref >> 8) & 0xFF)) << c.name;
        }
        if (c.y) {
            EXPECT_EQ(e.Fields[2].Label, "\x8f\x63\x8d\xc0\x95\x57") << c.name;
            EXPECT_EQ(e.Fields[2].Max, c.maxY) << c.name;
            EXPECT_EQ(e.Components[2], int32_t(c.ref & 0xFF)) << c.name;
        }
    }
    // Moving the strip position picks another pixel; a Palette2 reference
    // keeps its row bits at 0.
    QRKWColorWnd& e = *editor;
    Bind(e, true, true);
    e.Components[2] = 2;
    UserSets(e, 1, 1);
    EXPECT_EQ(e.PaletteRef, 0xC0090102u);
    EXPECT_EQ(boundRef, 0xC0090102u);
    EXPECT_EQ(boundColour, 0x40020177u);
    e.SetPaletteReference(0x80030000u, palette());
    Frames(1);
    e.Components[2] = 5;
    UserSets(e, 1, 4);
    EXPECT_EQ(e.PaletteRef, 0x80030400u);
    EXPECT_EQ(boundColour, 0x40000040u);
    // The palette line names the entry.
    EXPECT_EQ(e.Mode, QRKWColorWnd::kModePalette);

    // SetColor leaves palette mode without writing anything.
    Bind(e, true, true);
    e.Changed = false;
    EXPECT_TRUE(e.SetColor(0xFF0000FFu));
    Frames(1);
    EXPECT_EQ(e.Mode, QRKWColorWnd::kModeRGB);
    EXPECT_EQ(boundColour, kUntouched);
    EXPECT_EQ(boundRef, kUntouched);
    EXPECT_FALSE(e.Changed);
    EXPECT_TRUE(e.Fields[0].IsVisible());
    EXPECT_EQ(e.Fields[2].ValueText, "255");
}

TEST_F(ColorEditorTest, ReferencesRefused) {
    QRKWColorWnd& e = *editor;
    e.SetColor(0xFF123456u);
    for (uint32_t code : {0x00123456u, 0x40000001u, 0x80000001u, 0x44000000u, 0x3C000000u}) {
        EXPECT_FALSE(e.SetPaletteReference(code, palette())) << std::hex << code;
        EXPECT_EQ(e.Mode, QRKWColorWnd::kModeRGB);
        EXPECT_EQ(e.Color, 0xFF123456u);
    }
    e.AllowPalette = false;
    EXPECT_FALSE(e.SetPaletteReference(0x40000000u, palette())) << "no references without AllowPalette";
    EXPECT_TRUE(e.SetPaletteReference(0, palette())) << "clearing is always allowed";
    EXPECT_EQ(e.PaletteRef, 0u);
}

TEST_F(ColorEditorTest, WithoutPaletteTheButtonIsNeitherDrawnNorUsable) {
    // An interface image with the button cells in known colours.
    CSprite& parts = scene->parts;
    parts.Release();
    ASSERT_TRUE(parts.Create(96, 80, true));
    parts.FillRect(0, 0, 96, 80, 0xFF0000FFu);
    QRKWColorWnd& e = *editor;
    e.SetColor(0xFF010203u);
    Frames(1);
    EXPECT_EQ(*e.GetCache().PixelAt(106, 12), 0xFF0000FFu) << "the palette button is drawn";

    e.AllowPalette = false;
    e.Refresh();
    Bind(e, true, true);
    Frames(1);
    EXPECT_EQ(*e.GetCache().PixelAt(106, 12) & 0xFFFFFFu, 0xC3C3C3u) << "not drawn";
    Click(106, 12);
    EXPECT_EQ(e.Mode, QRKWColorWnd::kModeRGB);
    EXPECT_EQ(boundColour, kUntouched);
    EXPECT_FALSE(e.Changed);

    // A reference picked from the log becomes a plain colour.
    log().PushColor(ColorLogReference(0x40020000u), nullptr);
    ASSERT_TRUE(log().BuildRows(&e, 0, 0, palette(), scene->paletteWnd.copyBuffer));
    log().GetList().SelectOnly(1);
    log().GetList().decided = true;
    Frames(2);
    EXPECT_EQ(e.Mode, QRKWColorWnd::kModeRGB);
    EXPECT_EQ(e.Color, 0xFFFF0000u);
    EXPECT_EQ(boundColour, 0xFFFF0000u);
    EXPECT_EQ(boundRef, 0u);
}

TEST_F(ColorEditorTest, RightClickOpensTheLogAndAPickGoesOnTop) {
    QRKWColorWnd& e = *editor;
    e.SetColor(0xFF000001u);
    Bind(e, true, true);
    Frames(1);
    log().PushColor(0xFF0000AAu, nullptr);
    log().PushColor(0xFF0000BBu, nullptr);
    log().PushColor(0xFF0000CCu, nullptr);
    e.SetFocus();
    Click(10, 10, true);
    ASSERT_TRUE(log().IsVisible());
    EXPECT_EQ(log().Requester, &e);
    const tagRECT r = RectOf(log());
    EXPECT_EQ(r.left, kX + 10);
    EXPECT_EQ(r.top, kY + 10);
    EXPECT_EQ(log().GetList().GetRowCount(), 4);

    log().GetList().SelectOnly(3);  // the oldest entry
    log().GetList().decided = true;
    Frames(2);
    EXPECT_FALSE(log().IsVisible());
    EXPECT_EQ(log().Requester, nullptr);
    EXPECT_FALSE(log().GetList().decided) << "taken";
    EXPECT_TRUE(e.HasFocus());
    EXPECT_EQ(e.Color, 0xFF0000AAu);
    EXPECT_EQ(boundColour, 0xFF0000AAu);
    EXPECT_EQ(boundRef, 0u);
    EXPECT_TRUE(e.Changed);
    EXPECT_EQ(LogEntries(), (std::vector<uint64_t>{0xFF0000AAu, 0xFF000001u, 0xFF0000CCu, 0xFF0000BBu}))
        << "the pick on top, the colour it replaced right below";

    // A cancel hands the focus back and changes nothing.
    e.Changed = false;
    Click(10, 10, true);
    ASSERT_TRUE(log().IsVisible());
    log().GetList().cancelled = true;
    Frames(2);
    EXPECT_EQ(log().Requester, nullptr);
    EXPECT_FALSE(log().GetList().cancelled);
    EXPECT_TRUE(e.HasFocus());
    EXPECT_FALSE(e.Changed);
    EXPECT_EQ(e.Color, 0xFF0000AAu);
}

TEST_F(ColorEditorTest, ADragKeepsOneLogEntryAndAnotherEditorAddsOne) {
    QRKWColorWnd& e = *editor;
    e.SetColor(0xFF000000u);
    Frames(1);
    for (int32_t red : {10, 20, 30}) UserSets(e, 0, red);
    EXPECT_EQ(LogEntries(), (std::vector<uint64_t>{0xFF1E0000u}));
    // Without the alpha row the log gets the colour made opaque.
    others.push_back(Make(300, 100, 190, 98));
    QRKWColorWnd& second = *others.back();
    second.ShowAlphaField(false);
    second.SetColor(0x00000000u);
    Frames(1);
    EXPECT_FALSE(second.Fields[3].IsVisible());
    UserSets(second, 2, 7);
    EXPECT_EQ(second.Color, 0x00000007u);
    EXPECT_EQ(LogEntries(), (std::vector<uint64_t>{0xFF000007u, 0xFF1E0000u}));
}

TEST_F(ColorEditorTest, RealDragsOfTheFields) {
    QRKWColorWnd& e = *editor;
    e.SetColor(0xFF000000u);
    Bind(e, true, true);
    Frames(1);
    // The red knob: one component per dragged pixel, one log entry that
    // follows the drag.
    const auto grab = [&](int32_t y) {
        shell.cursor.x = 700;
        shell.cursor.y = 500;
        window.cursorX = kX + 190 - 8;
        window.cursorY = kY + y;
        window.Send(platform::WM_LBUTTONDOWN, 1, (kY + y) << 16 | (kX + 190 - 8));
        Frames(1);
    };
    const auto drag = [&](int32_t dx) {
        shell.cursor.x += dx;
        Frames(1);
    };
    const auto release = [&] {
        window.Send(platform::WM_LBUTTONUP, 0, window.cursorY << 16 | window.cursorX);
        Frames(2);
    };
    grab(23 + 12);
    ASSERT_EQ(e.Fields[0].State, 3);
    for (int32_t i = 0; i < 3; ++i) drag(5);
    release();
    EXPECT_EQ(e.Color, 0xFF0F0000u);
    EXPECT_EQ(boundColour, 0xFF0F0000u);
    EXPECT_EQ(boundRef, 0u);
    EXPECT_EQ(LogEntries(), (std::vector<uint64_t>{0xFF0F0000u}));
    EXPECT_EQ(shell.busy, 0);

    // The strip position of a Palette4 reference: a tenth of a pixel per
    // dragged pixel.
    ASSERT_TRUE(e.SetPaletteReference(0xC0090000u, palette()));
    Frames(1);
    grab(48 + 12);
    ASSERT_EQ(e.Fields[1].State, 3);
    drag(5);
    EXPECT_EQ(e.PaletteRef, 0xC0090000u) << "half a pixel";
    drag(6);
    EXPECT_EQ(e.PaletteRef, 0xC0090100u);
    EXPECT_EQ(boundRef, 0xC0090100u);
    EXPECT_EQ(boundColour, 0xFF000177u);
    release();
    EXPECT_EQ(LogEntries(), (std::vector<uint64_t>{ColorLogReference(0xC0090100u)}))
        << "the same editor's changes keep replacing its entry";
    EXPECT_EQ(shell.busy, 0);
}

TEST_F(ColorEditorTest, PaletteEditorHandsBackAReference) {
    QRKWColorWnd& e = *editor;
    e.SetColor(0x80000000u);
    ASSERT_TRUE(e.SetPaletteReference(0xC0090000u, palette()));
    Bind(e, true, true);
    Frames(1);
    // The palette editor writes its selection into the bound code and closes.
    PaletteEditorClosesOn(e, 0xC0090302u);
    EXPECT_EQ(e.Components[1], 3);
    EXPECT_EQ(e.Components[2], 2);
    EXPECT_EQ(e.Color, 0x80020377u);
    EXPECT_EQ(boundColour, 0x80020377u);
    EXPECT_EQ(boundRef, 0xC0090302u);
    EXPECT_TRUE(e.Changed);
    EXPECT_EQ(LogEntries(), (std::vector<uint64_t>{ColorLogReference(0xC0090302u)}));
    Frames(1);
    EXPECT_EQ(e.Fields[1].ValueText, "3");
    EXPECT_EQ(e.Fields[2].ValueText, "2");
}

TEST_F(ColorEditorTest, PopupHidesWhenTheFocusLeavesButNotForItsLog) {
    QRKWColorWnd& e = *editor;
    e.IsPopup = true;
    e.Refresh();
    e.SetFocus();
    Frames(2);
    EXPECT_TRUE(e.IsVisible());
    EXPECT_EQ(e.Fields[0].GetX(), 5) << "a popup's rows are inset";
    EXPECT_EQ(e.Fields[0].GetY(), 28);
    EXPECT_EQ(e.Fields[0].GetWidth(), 180);

    // Its log open: the focus is in the log, the editor stays.
    Click(15, 15, true);  // the swatch, inset by 5
    ASSERT_TRUE(log().IsVisible());
    Frames(2);
    EXPECT_TRUE(e.IsVisible());
    log().GetList().cancelled = true;
    Frames(2);
    EXPECT_TRUE(e.IsVisible()) << "the cancel gives the focus back";
    EXPECT_TRUE(e.HasFocus());

    // The focus elsewhere: hidden on the next frame.
    scene->wndMgr.SetFocusWindow(&scene->drawWnd);
    Frames(1);
    EXPECT_FALSE(e.IsVisible());
}

}  // namespace
}  // namespace editortest
