// The palette preview editors in a running scene: the live apply (at most one
// write every ten frames, a change made in between applied at the next turn),
// the reload of the slots from the entry on opening, the strip they show, the
// close button, and the busy count they hold while shown.
#include <gtest/gtest.h>

#include "document/model/QDXPalette.h"
#include "editor/subeditors/PaletteStrips.h"
#include "editor/subeditors/PaletteWnd.h"
#include "raster/colour/ColorModel.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace palette_preview_test {

class PalettePreviewTest : public EditorSceneTest {
protected:
    void SetUp() override {
        EditorSceneTest::SetUp();
        Enter();
        Frames(2);
        QDXPalette& p = palette();
        p.Palette1[3] = 0x00112233;
        ASSERT_TRUE(SetPaletteRampPreviewRGB(p, 5, 0x100000, 0x200000, 10));
        ASSERT_TRUE(SetPaletteQuadPreviewRGB(p, 9, 0x10, 0x20, 0x30, 0x40, 6, 4));
        ASSERT_TRUE(SetPaletteRampPreviewHSV(p, 6, -30, 200, 100, 60, 256, 256, 4));
    }
    QDXPalette& palette() { return *scene->document.PaletteTables; }
    QRKWPalettePreviewEditWnd& C() { return scene->palettePreviewWnd; }
    QRKWPalettePreviewEditWnd2& H() { return scene->palettePreviewWnd2; }
    // What a colour editor does when the user changes it.
    void UserSets(QRKWColorWnd& e, uint32_t colour) {
        e.Color = colour;
        e.Changed = true;
    }
};

TEST_F(PalettePreviewTest, AppliesAtMostEveryTenFramesAndLosesNoChange) {
    C().Open(0x80050000u);
    Frames(1);
    const Palette2Entry& e = palette().Palette2[5];
    // Both slots changed in one frame: the first apply writes both colours.
    UserSets(C().editors[0], 0x0000AA);
    UserSets(C().editors[1], 0x0000BB);
    Frames(1);
    EXPECT_EQ(e.StartColor, 0x0000AAu);
    EXPECT_EQ(e.EndColor, 0x0000BBu);
    EXPECT_EQ(*palette().Palette2Strips[5].PixelAt(9, 0), 0xFF0000BBu);
    EXPECT_TRUE(C().editors[1].Changed) << "the second flag waits for the next turn";
    EXPECT_EQ(C().countdown, 10);

    // A drag goes on: nothing is written before the tenth frame, then the
    // newest colour.
    UserSets(C().editors[0], 0x0000CC);
    Frames(8);
    EXPECT_EQ(e.StartColor, 0x0000AAu);
    UserSets(C().editors[0], 0x0000DD);
    Frames(1);
    EXPECT_EQ(e.StartColor, 0x0000AAu) << "nine frames";
    Frames(1);
    EXPECT_EQ(e.StartColor, 0x0000DDu);
    Frames(10);
    EXPECT_FALSE(C().editors[0].Changed);
    EXPECT_FALSE(C().editors[1].Changed) << "the waiting flag was applied ten frames later";
    EXPECT_EQ(C().countdown, 10) << "on this very frame";

    // A change made just before the close is written, not lost.
    UserSets(C().editors[1], 0x0000EE);
    Frames(1);
    UserSets(C().editors[1], 0x0000FF);
    C().CloseEditor();
    EXPECT_EQ(e.EndColor, 0x0000FFu);
    EXPECT_TRUE(C().JustClosed());
    EXPECT_EQ(e.Length, 10u);
}

TEST_F(PalettePreviewTest, OpeningReloadsTheSlotsOfTheTable) {
    struct Case {
        const char* name;
        uint32_t reference;
        int32_t shown;  // editors shown
        uint32_t colours[4];
    };
    const Case cases[] = {
        {"Palette1", 0x40030000u, 1, {0x112233}},
        {"Palette2", 0x80050000u, 2, {0x100000, 0x200000}},
        {"Palette4", 0xC0090000u, 4, {0x10, 0x20, 0x30, 0x40}},
        {"Palette1 again", 0x40030000u, 1, {0x112233}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C().Open(c.reference);
        Frames(1);
        EXPECT_EQ(C().reload, 0);
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(C().editors[size_t(k)].IsVisible(), k < c.shown) << k;
            if (k < c.shown) {
                EXPECT_EQ(C().editors[size_t(k)].Color, c.colours[k]) << k;
            }
        }
        C().CloseEditor();
    }
    EXPECT_EQ(C().editors[0].Label, "\x8e\x77\x92\xe8\x90\x46");          // 指定色
    C().Open(0xC0090000u);
    Frames(1);
    EXPECT_EQ(C().editors[3].Label, "\x89\x45\x89\xba\x90\x46");          // 右下色
    // The 2D strip stretched into (20, 410, 160, 160): its top-left pixel.
    EXPECT_EQ(*C().GetCache().PixelAt(20, 410) & 0xFFFFFFu, 0x10u);
    EXPECT_EQ(*C().GetCache().PixelAt(179, 569) & 0xFFFFFFu, 0x40u);
    C().CloseEditor();

    // The model editors take the decoded components.
    H().OpenWithModel(0x80060000u, 0);
    Frames(1);
    EXPECT_TRUE(H().editors[1].IsVisible());
    EXPECT_FALSE(H().editors[2].IsVisible());
    EXPECT_EQ(H().editors[0].Hue, -30);
    EXPECT_EQ(H().editors[0].Saturation, 200);
    EXPECT_EQ(H().editors[0].Level, 100);
    EXPECT_EQ(H().editors[1].Hue, 60);
    EXPECT_EQ(H().editors[1].Label, "\x89\x45\x90\x46");  // 右色
    EXPECT_EQ(*H().GetCache().PixelAt(10, 230) & 0xFFFFFFu, HSVToRGB(-30, 200, 100)) << "the strip at (10, 230)";
    H().editors[1].Hue = 90;
    H().editors[1].Changed = true;
    Frames(1);
    EXPECT_EQ(palette().Palette2[6].EndColor, 0x40000000u | (90u << 18) | (256u << 9) | 256u);
    EXPECT_EQ(palette().Palette2[6].StartColor, 0x40000000u | (0x7E2u << 18) | (200u << 9) | 100u);
    H().CloseEditor();
}

TEST_F(PalettePreviewTest, TheCloseButtonAndTheBusyCount) {
    EXPECT_EQ(shell.busy, 0);
    C().Open(0x40030000u);
    EXPECT_EQ(shell.busy, 1) << "no new document while the preview is open";
    Frames(1);
    const int32_t x = C().GetX();
    ScreenMouseAt(x + 140, 580);
    Down();
    EXPECT_FALSE(C().IsShown());
    EXPECT_EQ(shell.busy, 0);
    EXPECT_TRUE(scene->rootWnd.HasFocus());
    Up();
    EXPECT_FALSE(C().JustClosed()) << "cleared on the next frame";

    // Hidden, it writes nothing, even with a flag left over.
    UserSets(C().editors[0], 0x00ABCDEF);
    Frames(12);
    EXPECT_EQ(palette().Palette1[3], 0x112233u);
    C().editors[0].Changed = false;

    // However it is hidden, the count goes back.
    H().OpenWithModel(0x80060000u, 0);
    EXPECT_EQ(shell.busy, 1);
    H().ShowWindow(false);
    EXPECT_EQ(shell.busy, 0);
}

}  // namespace palette_preview_test
}  // namespace editortest
