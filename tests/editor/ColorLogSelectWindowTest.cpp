// The colour log: the push rules (replace for the same source, move an equal
// entry up, keep 128), the colours of a palette reference, the popup's rows
// and where it is placed, the row -> entry answer, the popup's own hiding, and
// the colour read-out's lines and swatches.
#include "editor/fields/ColorLogSelectWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/QDXPalette.h"
#include "editor/method/FactorTypeVocabulary.h"
#include "raster/colour/ColorModel.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

using Log = QRKWColorLogSelectWindow<QRKWFrame>;

// Reads the log in stored order, index 0 being the newest entry, so that a whole log can be
// compared with one EXPECT_EQ against a list written newest first.
std::vector<uint64_t> Entries(const Log& log) {
    std::vector<uint64_t> out;
    for (const uint64_t* e : log.Log) out.push_back(*e);
    return out;
}

// Row 0 is the cancel row, then one row per copied colour, then one row per log entry, so these
// texts show the whole popup in order.
std::vector<std::string> RowTexts(Log& log) {
    std::vector<std::string> out;
    QRKWFillIconList& list = log.GetList();
    for (int32_t i = 0; i < list.GetRowCount(); ++i) out.emplace_back(list.GetAt(i)->content.Text().GetText());
    return out;
}

// Every slot holds the end mark 0xFFFFFFFF, so BuildRows finds no copied colours and CopiedCount
// stays 0.
const uint32_t kNoCopies[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

class ColorLogTest : public EditorSceneTest {
protected:
    void SetUp() override {
        EditorSceneTest::SetUp();
        Enter();
    }
    Log& log() { return scene->colorLogWnd; }
    QDXPalette& palette() { return *scene->document.PaletteTables; }
    // Three distinct windows to push from.
    IQRKWnd* src(int i) {
        // The three windows serve only as distinct sources for PushColor, which tells them apart
        // by pointer through LastSource.
        IQRKWnd* w[] = {&scene->modeWnd, &scene->helpWnd, &scene->objectWnd};
        return w[i];
    }
};

TEST_F(ColorLogTest, PushRules) {
    struct Push {
        uint64_t entry;
        int source;  // -1: no source
    };
    struct Case {
        const char* name;
        std::vector<Push> pushes;
        std::vector<uint64_t> expected;
    };
    // C wraps a Palette1 code with ColorLogReference; the last case shows that the wrapped value
    // and the plain colour 0x40050000 with the same bits are kept as two entries.
    const uint64_t A = 0xFF112233, B = 0x80445566, C = ColorLogReference(0x40050000);
    const std::vector<Case> cases = {
        {"A, B, A from three sources leaves A, B", {{A, 0}, {B, 1}, {A, 2}}, {A, B}},
        {"A then B from one source on an empty log leaves B", {{A, 0}, {B, 0}}, {B}},
        {"a drag replaces only the newest entry", {{A, 0}, {B, 1}, {C, 1}}, {C, A}},
        {"the drag's entry is not merged with an older equal one", {{A, 0}, {B, 1}, {A, 1}}, {A, A}},
        {"a change by another editor adds a new entry", {{A, 0}, {B, 0}, {C, 1}}, {C, B}},
        {"pushes without a source always insert", {{A, -1}, {B, -1}, {C, -1}}, {C, B, A}},
        {"a reference and a colour with the same bits differ", {{0x40050000, 0}, {C, 1}}, {C, 0x40050000}},
    };
    for (const Case& c : cases) {
        // Both the log and LastSource are reset, so each case starts empty and its first push
        // inserts instead of replacing an entry left from the previous case.
        log().Log.RemoveAll();
        log().LastSource = nullptr;
        // While the popup is hidden every push is accepted, with or without a source.
        for (const Push& p : c.pushes) EXPECT_TRUE(log().PushColor(p.entry, p.source < 0 ? nullptr : src(p.source)));
        EXPECT_EQ(Entries(log()), c.expected) << c.name;
    }
}

TEST_F(ColorLogTest, KeepsTheNewest128) {
    // The sources alternate between 0 and 1, so each push comes from a new source and inserts; the
    // 129th push drops the oldest entry, 0xFF000000.
    for (uint32_t i = 0; i < 129; ++i) ASSERT_TRUE(log().PushColor(0xFF000000u + i, src(int(i % 2))));
    const std::vector<uint64_t> e = Entries(log());
    ASSERT_EQ(e.size(), 128u);
    EXPECT_EQ(e.front(), 0xFF000000u + 128) << "newest first";
    EXPECT_EQ(e.back(), 0xFF000001u) << "the first colour is dropped";
    // An equal entry moves up instead of dropping the oldest.
    ASSERT_TRUE(log().PushColor(0xFF000001u, src(2)));
    EXPECT_EQ(log().Log.GetCount(), 128u);
    EXPECT_EQ(*log().Log.GetAt(0), 0xFF000001u);
    EXPECT_EQ(*log().Log.GetAt(127), 0xFF000002u);
}

TEST_F(ColorLogTest, PaletteReferencePushesTheEntryColoursFirstOnTop) {
    QDXPalette& p = palette();
    p.Palette1[3] = 0x00123456;
    p.Palette2[7] = Palette2Entry{0x00AA0000, 0x0000BB00, 4};
    // Top-left in HSL (hue 0, saturation 256, lightness 128: pure red).
    p.Palette4[9] = Palette4Entry{{0x80000000u | (256u << 9) | 128u, 0x00000011, 0x00000022, 0x00000033}, 2, 2};
    log().PushColor(0xFF999999u, src(0));

    // 0x40030000 refers to Palette1 entry 3, as the resolved 0xFF123456 shows.
    EXPECT_TRUE(log().PushColorReference(p, 0x40030000));
    EXPECT_EQ(*log().Log.GetAt(0), 0xFF123456u) << "Palette1: the resolved colour made opaque";

    // A Palette2 reference inserts both colours of its entry, made opaque, with the first one on
    // top and the earlier entries kept below them.
    EXPECT_TRUE(log().PushColorReference(p, 0x80070000));
    EXPECT_EQ(Entries(log()), (std::vector<uint64_t>{0xFFAA0000u, 0xFF00BB00u, 0xFF123456u, 0xFF999999u}));

    log().Log.RemoveAll();
    const std::vector<uint64_t> four = {0xFFFF0000u, 0xFF000011u, 0xFF000022u, 0xFF000033u};
    // A Palette4 reference inserts its four corners; the top-left corner is given in HSL and
    // resolves to opaque pure red.
    EXPECT_TRUE(log().PushColorReference(p, 0xC0090000));
    EXPECT_EQ(Entries(log()), four) << "top-left, top-right, bottom-left, bottom-right";
    EXPECT_TRUE(log().PushColorReference(p, 0xC0090000));
    EXPECT_EQ(Entries(log()), four) << "pushed again: no duplicates";
    // After a reference push LastSource is cleared, so the next push from an editor inserts (count
    // 5) instead of replacing the newest corner.
    EXPECT_EQ(log().LastSource, nullptr);
    // The next push of an editor inserts.
    log().PushColor(0xFF000001u, src(0));
    EXPECT_EQ(log().Log.GetCount(), 5u);
}

TEST_F(ColorLogTest, InvalidReferencesAreRefused) {
    // Each of these codes fails IsPaletteReference, and PushColorReference refuses it without
    // touching the log.
    for (uint32_t code : {0u, 0x00123456u, 0x40000001u, 0x40000100u, 0x44000000u, 0x80000001u, 0x88000000u,
                          0xF0000000u, 0xFC000000u}) {
        EXPECT_FALSE(IsPaletteReference(code)) << std::hex << code;
        EXPECT_FALSE(log().PushColorReference(palette(), code)) << std::hex << code;
    }
    EXPECT_EQ(log().Log.GetCount(), 0u);
    // These codes lie at the ends of the accepted ranges.
    for (uint32_t code : {0x40000000u, 0x43FF0000u, 0x8000FF00u, 0xC3FFFFFFu}) EXPECT_TRUE(IsPaletteReference(code));
}

TEST_F(ColorLogTest, RowsShowCopiesAndTheLog) {
    palette().Palette1[5] = 0x00336699;
    // The sources alternate, so each push inserts; newest first, the log then gives rows 3 to 6
    // below in reverse push order.
    log().PushColor(ColorLogReference(0xC00A0203), src(0));
    log().PushColor(ColorLogReference(0x80030700), src(1));
    log().PushColor(ColorLogReference(0x40050000), src(0));
    log().PushColor(0x80FF0010u, src(1));
    // Plain RGB, then HSL with hue -30 (0x7E2), then the end mark.
    const uint32_t copies[4] = {0x00102030u, 0x80000000u | (0x7E2u << 18) | (200u << 9) | 300u, 0xFFFFFFFFu, 0x1u};
    // Copies are read up to the end mark, so the 0x1 after it is ignored and CopiedCount is 2.
    ASSERT_TRUE(log().BuildRows(&scene->modeWnd, 10, 10, palette(), copies));
    EXPECT_EQ(log().CopiedCount, 2);
    EXPECT_EQ(log().CopiedColors[0], 0x00102030u);

    // The HSL copy's hue of -30 is shown as H330 and its lightness of 300 as L256; the RGB copy
    // 0x00102030 is shown as R16, G32 and B48.
    const std::vector<std::string> expected = {
        "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b",
        "Palette Copied[0]%wh[10]%x[130]%c[AA0000]R 16%x[175]%c[007700]G 32%x[220]%c[0000FF]B 48",
        "Palette Copied[1]%wh[10]%x[130]H330%x[175]S200%x[220]L256",
        "[0]%wh[10]%x[50]A128%x[95]%c[AA0000]R255%x[140]%c[007700]G  0%x[185]%c[0000FF]B 16",
        "[1]%x[50]Palette %wh[10]1\x90\x46   5\x94\xd4",
        "[2]%x[50]Palette %wh[10]2\x90\x46   3\x94\xd4%xr[5]X  7",
        "[3]%x[50]Palette %wh[10]4\x90\x46  10\x94\xd4%xr[5]X  2%xr[5]Y  3",
    };
    EXPECT_EQ(RowTexts(log()), expected);

    QRKWFillIconList& list = log().GetList();
    // The cancel row has no swatch and its text starts at x 1, while swatch rows start their text
    // at 34, after a 32-pixel icon.
    const QRKWDRIconTextInfo<QRKWDRFillInfo, QRKWDRFontInfo>& cancel = list.GetAt(0)->content;
    EXPECT_EQ(cancel.iconWidth, 0);
    EXPECT_EQ(cancel.textX, 1);
    struct Swatch {
        int32_t row;
        uint32_t colour, mode;
        uint8_t level;
    };
    // The log colour 0x80FF0010 gets level 0x80, its alpha; the Palette1 reference row gets level
    // 255.
    for (const Swatch& s : {Swatch{1, 0x102030, 0x70000001, 128}, Swatch{3, 0xFF0010, 0x7000000B, 0x80},
                            Swatch{4, 0x336699, 0x7000000B, 255}}) {
        auto& content = list.GetAt(s.row)->content;
        EXPECT_EQ(content.Icon().colour, s.colour) << s.row;
        EXPECT_EQ(content.Icon().mode, s.mode) << s.row;
        EXPECT_EQ(content.Icon().level, s.level) << s.row;
        EXPECT_EQ(content.iconWidth, 32);
        EXPECT_EQ(content.iconHeight, 22);
        EXPECT_EQ(content.textX, 34);
        EXPECT_EQ(list.GetAt(s.row)->GetFlags() & 0x3u, 0x2u) << "selectable, not selected";
    }
}

TEST_F(ColorLogTest, PickedRowAnswersItsEntry) {
    log().PushColor(ColorLogReference(0x80030700), src(0));
    log().PushColor(0x80FF0010u, src(1));
    const uint32_t copies[4] = {0x00102030u, 0xFFFFFFFFu, 0, 0};
    ASSERT_TRUE(log().BuildRows(&scene->modeWnd, 0, 0, palette(), copies));
    struct Case {
        int32_t row;
        int32_t answer;
        uint32_t value;
    };
    // No selection and the cancel row both answer kPickNone and leave value at 7; a copy answers
    // opaque 0xFF102030; the reference row answers the plain code 0x80030700 without the
    // ColorLogReference wrapping.
    for (const Case& c : {Case{-1, Log::kPickNone, 7}, Case{0, Log::kPickNone, 7},
                          Case{1, Log::kPickColor, 0xFF102030u}, Case{2, Log::kPickColor, 0x80FF0010u},
                          Case{3, Log::kPickReference, 0x80030700u}}) {
        QRKWFillIconList& list = log().GetList();
        // Every row is deselected first, so each case sees only its own selection.
        for (int32_t i = 0; i < list.GetRowCount(); ++i) list.SetSelected(i, false);
        if (c.row >= 0) list.SelectOnly(c.row);
        uint32_t value = 7;
        EXPECT_EQ(log().GetPickedEntry(&value), c.answer) << c.row;
        EXPECT_EQ(value, c.value) << c.row;
    }
    // Without copies, row i is log entry i - 1.
    log().Hide();
    ASSERT_TRUE(log().BuildRows(&scene->modeWnd, 0, 0, palette(), kNoCopies));
    EXPECT_EQ(log().CopiedCount, 0);
    // Cancel plus two log entries gives 3 rows, so selecting row 1 picks the newest entry.
    EXPECT_EQ(log().GetList().GetRowCount(), 3);
    log().GetList().SelectOnly(1);
    uint32_t value = 0;
    EXPECT_EQ(log().GetPickedEntry(&value), Log::kPickColor);
    EXPECT_EQ(value, 0x80FF0010u);
}

TEST_F(ColorLogTest, PopupIsPlacedInsideTheScreen) {
    const int32_t W = scene->wndMgr.GetScreenWidth(), H = scene->wndMgr.GetScreenHeight();
    ASSERT_EQ(W, 800);
    ASSERT_EQ(H, 625);
    struct Case {
        const char* name;
        uint32_t entries;
        int32_t x, y;
        tagRECT expected;
    };
    // Three rows (cancel plus 2 entries) of 27 pixels each, plus 10, give a popup 91 high; the
    // cases below show it is 340 wide.
    const int32_t h3 = 3 * 27 + 10;
    // A popup that would overhang the right or bottom edge is shifted back inside, negative
    // positions are clamped to 0, and a popup taller than the screen spans from 0 to H.
    const std::vector<Case> cases = {
        {"where asked", 2, 100, 50, {100, 50, 440, 50 + h3}},
        {"near the right edge", 2, 700, 50, {W - 340, 50, W, 50 + h3}},
        {"near the bottom edge", 2, 10, 600, {10, H - h3, 350, H}},
        {"left of the screen", 2, -40, -5, {0, 0, 340, h3}},
        {"taller than the screen", 128, 300, 300, {300, 0, 640, H}},
    };
    for (const Case& c : cases) {
        log().Hide();
        log().Log.RemoveAll();
        // Pushes without a source always insert, so the log holds exactly c.entries entries.
        for (uint32_t i = 0; i < c.entries; ++i) log().PushColor(0xFF000000u + i, nullptr);
        ASSERT_TRUE(log().BuildRows(&scene->helpWnd, c.x, c.y, palette(), kNoCopies)) << c.name;
        const tagRECT r = RectOf(log());
        EXPECT_EQ(r.left, c.expected.left) << c.name;
        EXPECT_EQ(r.top, c.expected.top) << c.name;
        EXPECT_EQ(r.right, c.expected.right) << c.name;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
        EXPECT_TRUE(log().IsVisible()) << c.name;
        EXPECT_EQ(log().Requester, &scene->helpWnd) << c.name;
        EXPECT_TRUE(log().GetList().HasFocus()) << c.name;
    }
}

TEST_F(ColorLogTest, ShownPopupRefusesPushesAndHidesWhenDone) {
    log().PushColor(0xFF000001u, src(0));
    ASSERT_TRUE(log().BuildRows(&scene->modeWnd, 0, 0, palette(), kNoCopies));
    // While the popup is shown, pushes return false and the log stays as it was.
    EXPECT_FALSE(log().PushColor(0xFF000002u, src(1)));
    EXPECT_FALSE(log().PushColorReference(palette(), 0x40000000)) << "nothing pushed while shown";
    EXPECT_EQ(Entries(log()), (std::vector<uint64_t>{0xFF000001u}));

    // A decided row: the popup hides, the mark stays for the requester.
    log().GetList().SelectOnly(1);
    log().GetList().decided = true;
    Frames(1);
    EXPECT_FALSE(log().IsVisible());
    EXPECT_TRUE(log().GetList().decided);
    EXPECT_FALSE(log().GetList().cancelled);
    // Once the popup is hidden, pushes are accepted again.
    EXPECT_TRUE(log().PushColor(0xFF000002u, src(1)));

    // The focus elsewhere: the popup hides and reports a cancel.
    ASSERT_TRUE(log().BuildRows(&scene->modeWnd, 0, 0, palette(), kNoCopies));
    // BuildRows clears the decided and cancelled marks left from the previous opening.
    EXPECT_FALSE(log().GetList().decided) << "fresh marks";
    Frames(1);
    EXPECT_TRUE(log().IsVisible()) << "the focus is inside";
    scene->wndMgr.SetFocusWindow(&scene->methodWnd);
    Frames(1);
    EXPECT_FALSE(log().IsVisible());
    EXPECT_TRUE(log().GetList().cancelled);
    // Hidden, it does not cancel again.
    log().GetList().cancelled = false;
    // Two frames while hidden are enough to show that the cancel is reported only on the frame
    // that hides the popup.
    Frames(2);
    EXPECT_FALSE(log().GetList().cancelled);
}

// The Y of the HSY line is 76 for pure red and 29 for pure blue, so the two cases weigh different
// channels; blue's hue reads 240.
TEST(ColorReadoutTest, Lines) {
    struct Case {
        uint32_t colour;
        const char* argb;
        const char* hsv;
        const char* hsl;
        const char* hsy;
    };
    const Case cases[] = {
        {0xFFFF0000u, "%wh[10]A255%x[45]%c[AA0000]R255%x[90]%c[007700]G  0%x[135]%c[0000FF]B  0",
         "%wh[10]H  0%x[45]S256%x[90]V256", "%wh[10]H  0%x[45]S256%x[90]L128", "%wh[10]H  0%x[45]S256%x[90]Y 76"},
        {0x400000FFu, "%wh[10]A 64%x[45]%c[AA0000]R  0%x[90]%c[007700]G  0%x[135]%c[0000FF]B255",
         "%wh[10]H240%x[45]S256%x[90]V256", "%wh[10]H240%x[45]S256%x[90]L128", "%wh[10]H240%x[45]S256%x[90]Y 29"},
    };
    for (const Case& c : cases) {
        const ColorReadoutLines lines = MakeColorReadoutLines(c.colour);
        EXPECT_STREQ(lines.argb.GetText(), c.argb);
        EXPECT_STREQ(lines.hsv.GetText(), c.hsv);
        EXPECT_STREQ(lines.hsl.GetText(), c.hsl);
        EXPECT_STREQ(lines.hsy.GetText(), c.hsy);
    }
}

TEST_F(ColorLogTest, ReadoutSwatches) {
    ASSERT_TRUE(IsRasterReady());
    CSprite target;
    // The target is filled with opaque black, so a probe that lands off a swatch reads 0xFF000000
    // and fails.
    ASSERT_TRUE(target.Create(220, 130, true));
    target.FillRect(0, 0, 220, 130, 0xFF000000u);
    // Half-transparent orange: the swatch is opaque.
    DrawColorReadout(target, 0, 0, "Label", 0x80FF8000u, host->GetTileFont());
    struct Probe {
        int32_t x, y;
        uint32_t colour;
    };
    int32_t h = 0, s = 0, v = 0, lh = 0, ls = 0, l = 0;
    RGBToHSV(0xFF8000, h, s, v);
    RGBToHSL(0xFF8000, lh, ls, l);
    const uint32_t grey = uint32_t(LumaOf(0xFF8000));
    // The expected colours come from the same conversions, each with one channel set to its
    // maximum or to 128, so each probe checks where a swatch is drawn and which component it
    // varies, not the conversion arithmetic itself.
    for (const Probe& p : {Probe{6, 6, 0xFFFF8000u}, Probe{6, 120, 0xFF000000u | HSVToRGB(h, 256, 256)},
                           Probe{21, 56, 0xFF000000u | HSVToRGB(h, s, 256)},
                           Probe{36, 56, 0xFF000000u | HSVToRGB(h, 256, v)},
                           Probe{21, 120, 0xFF000000u | HSLToRGB(lh, ls, 128)},
                           Probe{36, 79, 0xFF000000u | HSLToRGB(lh, 256, l)},
                           Probe{36, 121, 0xFF000000u | grey << 16 | grey << 8 | grey}})
        EXPECT_EQ(*target.PixelAt(p.x, p.y), p.colour) << p.x << "," << p.y;
}

}  // namespace
}  // namespace editortest
