// The method editor's painted panel read back from its window cache as the
// user sees it: check icons against the places of the interface image
// "parts" they are copied from, field faces and button frames where a click
// acts on them, texts compared glyph for glyph with the same text drawn by
// the same font, the formula graph of kind 853 column by column, the gradient
// previews and swatches, and the selected gradient point's colour kept in
// step with its editor. Last, the panel of one factor of each family beside
// a reviewed picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "editor/method/ClickTargets.h"
#include "editor/method/FactorTypeVocabulary.h"
#include "editor/fields/HSVLWnd.h"
#include "host/StartupScene.h"
#include "platform/image/ImageCodec.h"
#include "raster/colour/ColorModel.h"
#include "tests/editor/MethodTestSupport.h"

namespace editortest {
namespace {

// Texts of the panel (code page 932).
constexpr char kPanelTextAdd[] = "\x92\xC7\x89\xC1";              // 追加
constexpr char kPanelTextDelete[] = "\x8D\xED\x8F\x9C";           // 削除
constexpr char kPanelTextInsert[] = "\x91}\x93\xFC";              // 挿入
constexpr char kPanelTextDuplicate[] = "\x95\xA1\x90\xBB";        // 複製
constexpr char kPanelTextDuplicateInsert[] = "\x95\xA1\x91}";     // 複挿
constexpr char kPanelTextClose[] = "\x8Cq\x82\xAE";               // 繋ぐ
constexpr char kPanelTextClockwise[] = "\x8E\x9E\x8Cv\x89\xF1\x82\xE8\x82\xC9\x89\xF1\x93]";  // 時計回りに回転
constexpr char kPanelTextMirrorH[] = "\x8D\xB6\x89" "E\x94\xBD\x93]";  // 左右反転
constexpr char kPanelTextProjectionSource[] = "\x93\x8A\x89" "e\x8C\xB3";  // 投影元
constexpr char kPanelTextProvisionalImage[] = "\x89\xBC\x89\xE6\x91\x9C";  // 仮画像
constexpr char kPanelTextMask[] = "\x83}\x83X\x83N";                       // マスク
constexpr char kPanelTextMap[] = "\x83}\x83" "b\x83v";                     // マップ
constexpr char kPanelTextSourceImage[] = "\x8C\xB3\x89\xE6\x91\x9C";       // 元画像
constexpr char kPanelTextBlue[] = "%lc\x90\xC2";                           // %lc青
constexpr char kPanelTextDensity[] = "%lc\x94Z\x93x";                      // %lc濃度
constexpr char kPanelTextNone[] = "%lc\x82\xC8\x82\xB5";                   // %lcなし
constexpr char kPanelTextOrderScaleSkew[] = "\x94{\x97\xA6-\x8CX\x8E\xCE-\x89\xF1\x93]-\x88\xDA\x93\xAE";    // 倍率-傾斜-回転-移動
constexpr char kPanelTextOrderScaleRotate[] = "\x94{\x97\xA6-\x89\xF1\x93]-\x8CX\x8E\xCE-\x88\xDA\x93\xAE";  // 倍率-回転-傾斜-移動
constexpr char kPanelTextTargetLuma[] = "VLY(\x96\xBE\x93x/\x8BP\x93x)";  // VLY(明度/輝度)
constexpr char kPanelTextFixedCompose[] = "\x8D\x87\x90\xAC\x96@%x[50]Default(\x8C\xC5\x92\xE8)";  // 合成法%x[50]Default(固定)
constexpr char kPanelTextConditionNote[] =
    "\x81\xAB\x8F\xF0\x8C\x8F\x82\xC6\x82\xB5\x82\xC4\x95]\x89\xBF\x82\xB7\x82\xE9\x97v\x91" "f";  // ↓条件として評価する要素
constexpr char kPanelTextBold[] = "\x91\xBE\x8E\x9A ";        // 太字 
constexpr char kPanelTextItalic[] = "\x8E\xCE\x91\xCC ";      // 斜体 
constexpr char kPanelTextUnderline[] = "\x89\xBA\x90\xFC ";   // 下線 
constexpr char kPanelTextStrikeOut[] = "\x8F\xC1\x90\xFC ";   // 消線 
constexpr char kPanelTextInvalidFont[] = "\x96\xB3\x8C\xF8\x82\xC8\x8Ew\x92\xE8";  // 無効な指定
constexpr char kPanelTextTemplate1[] = "\x92u\x8A\xB7" "1";   // 置換1
constexpr char kPanelTextTemplate4[] = "\x92u\x8A\xB7" "4";   // 置換4
constexpr char kPanelTextTopLeft[] = "\x8D\xB6\x8F\xE3\x90" "F";  // 左上色
constexpr char kPanelTextBaseColour[] = "\x8A\xEE\x96{\x90" "F";  // 基本色
constexpr char kPanelTextLower[] = "\x81\xAB\x93W\x8AJ";          // ↓展開
constexpr char kPanelTextRaise[] = "\x81\xAA\x8F\xF4\x82\xDE";    // ↑畳む
constexpr char kPanelTextPointColour[] = "\x95`\x89\xE6\x90" "F";  // 描画色
constexpr char kPanelTextPointMode[] = "\x89\x89\x8EZ\x95\xFB\x96@";  // 演算方法
constexpr char kPanelTextPosition12m3[] = "\x88\xCA\x92u:12,-3";       // 位置:12,-3

constexpr uint32_t kPanelFace = 0xF0F0F0;
constexpr uint32_t kPanelBlack = 0x000000;

// The test's "parts": every pixel names its own place, so a copied icon tells
// where it was copied from.
uint32_t PanelPartsPixel(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x5Au; }

struct PanelPlace {
    int32_t x, y;
};

class MethodPanelTest : public MethodSceneTest {
protected:
    void SetUp() override {
        MethodSceneTest::SetUp();
        // Tall enough for the lowest rows (the graph of kind 853 ends at y 601).
        Enter("", 800, 900);
        Frames(1);
        CSprite& parts = scene->parts;
        parts.Release();
        ASSERT_TRUE(parts.Create(128, 128, true));
        for (int32_t y = 0; y < 128; ++y)
            for (int32_t x = 0; x < 128; ++x) *parts.PixelAt(x, y) = PanelPartsPixel(x, y);
        Bind("Panel", "Fill(0,0,1,1,0,255)");
    }

    // The bound factor made a factor of `kind` with option 0, then `setup`,
    // and the panel laid out and painted again.
    QDXFactor& Show(uint32_t kind, const std::function<void(QDXFactor&)>& setup = {}) {
        QDXFactor& f = F();
        f.Kind = kind;
        f.Options = 0;
        if (setup) setup(f);
        Repaint();
        return f;
    }
    // The rows laid out again, then the panel painted: the draw area may take
    // the layout first, which does not ask the panel for a paint, so the
    // pointer passes over the drag box (each hover change repaints).
    void Repaint() {
        M().RebuildRows = true;
        Frames(1);
        MethodAt(185, 15);
        MethodAt(-100, 300);
    }

    const CSprite& Panel() { return M().GetCache(); }
    uint32_t At(int32_t x, int32_t y) { return *Panel().PixelAt(x, y) & 0xFFFFFFu; }
    // The panel's background where nothing is painted over the frame skin.
    uint32_t Background() { return At(2, 300); }
    // The element list's bottom of a gradient or target list.
    int32_t ListBottom() { return M().RowList.GetY() + M().RowList.GetHeight(); }

    // The 16 x 16 picture at (x, y) is the one of "parts" at (sx, sy).
    ::testing::AssertionResult ShowsIcon(int32_t x, int32_t y, int32_t sx, int32_t sy) {
        for (int32_t j = 0; j < 16; ++j)
            for (int32_t i = 0; i < 16; ++i)
                if (*Panel().PixelAt(x + i, y + j) != PanelPartsPixel(sx + i, sy + j))
                    return ::testing::AssertionFailure()
                           << "pixel (" << x + i << ", " << y + j << ") is not parts (" << sx + i << ", " << sy + j
                           << ")";
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult ShowsCheck(PanelPlace p, bool on) { return ShowsIcon(p.x, p.y, on ? 64 : 48, 64); }

    // Every pixel of the rectangle has the colour (its alpha not looked at).
    ::testing::AssertionResult Uniform(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i)
                if (At(x + i, y + j) != colour) {
                    char text[96];
                    std::snprintf(text, sizeof text, "pixel (%d, %d) is %06X, not %06X", int(x + i), int(y + j),
                                  unsigned(At(x + i, y + j)), unsigned(colour));
                    return ::testing::AssertionFailure() << text;
                }
        return ::testing::AssertionSuccess();
    }
    // A field face over the rectangle: its corners and edges are the face colour.
    ::testing::AssertionResult ShowsFace(int32_t x, int32_t y, int32_t w, int32_t h) {
        if (auto r = Uniform(x, y, w, 1, kPanelFace); !r) return r;
        if (auto r = Uniform(x, y + h - 1, w, 1, kPanelFace); !r) return r;
        if (auto r = Uniform(x, y, 1, h, kPanelFace); !r) return r;
        return Uniform(x + w - 1, y, 1, h, kPanelFace);
    }
    // A button whose frame is centred on the rectangle (left, top)-(right,
    // bottom): its two-pixel black bands around a face just inside.
    ::testing::AssertionResult ShowsButton(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        const int32_t midY = (top + bottom) / 2;
        if (auto r = Uniform(left - 1, midY, 2, 1, kPanelBlack); !r) return r << " (left band)";
        if (auto r = Uniform(right - 1, midY, 2, 1, kPanelBlack); !r) return r << " (right band)";
        if (auto r = Uniform(left + 2, top - 1, 2, 2, kPanelBlack); !r) return r << " (top band)";
        if (auto r = Uniform(left + 2, bottom - 1, 2, 2, kPanelBlack); !r) return r << " (bottom band)";
        if (auto r = Uniform(left + 1, top + 1, 1, bottom - top - 2, kPanelFace); !r) return r << " (face)";
        return Uniform(right - 2, top + 1, 1, bottom - top - 2, kPanelFace);
    }

    // The text as the font draws it into the box (x, y, w, h) over
    // `background`: every pixel that the text changes there is the panel's.
    ::testing::AssertionResult ShowsText(const std::string& text, int32_t x, int32_t y, int32_t w,
                                         uint32_t background, int32_t h = 23) {
        CSprite expected;
        if (!expected.Create(w, h, true)) return ::testing::AssertionFailure() << "no scratch image";
        expected.FillRect(0, 0, w, h, 0xFF000000u | background);
        host->GetTileFont().DrawRichTextA(text.c_str(), expected, 0, 0, w, h, 1, nullptr, nullptr, 128);
        int32_t glyphPixels = 0;
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i) {
                const uint32_t e = *expected.PixelAt(i, j) & 0xFFFFFFu;
                if (e == background) continue;
                ++glyphPixels;
                if (At(x + i, y + j) != e) {
                    char where[96];
                    std::snprintf(where, sizeof where, "pixel (%d, %d) is %06X, the text's %06X", int(x + i),
                                  int(y + j), unsigned(At(x + i, y + j)), unsigned(e));
                    return ::testing::AssertionFailure() << where;
                }
            }
        if (glyphPixels == 0) return ::testing::AssertionFailure() << "the text draws nothing";
        return ::testing::AssertionSuccess();
    }
    std::string KindName(uint32_t kind) { return std::string(FactorTypeColorMark(kind)) + FactorTypeDisplayName(kind); }
};

// ---------------------------------------------------------------------------
// Header rows

TEST_F(MethodPanelTest, DragBoxShowsIdleHoverAndDrag) {
    Show(201);
    EXPECT_TRUE(ShowsIcon(179, 9, 48, 32)) << "idle";
    EXPECT_TRUE(ShowsFace(40, 5, 139, 23)) << "the category field";
    EXPECT_TRUE(ShowsText(FactorCategoryName(0), 40, 5, 139, kPanelFace));

    MethodAt(185, 15);
    EXPECT_TRUE(ShowsIcon(179, 9, 64, 32)) << "under the pointer";
    Down();
    ASSERT_EQ(M().Interaction, QRKWFactorMethodWnd::kValueDragByMouse);
    EXPECT_TRUE(ShowsIcon(179, 9, 80, 32)) << "dragging";
    Up();
    EXPECT_EQ(M().Interaction, QRKWFactorMethodWnd::kIdle);
}

// The value drag of a factor of each family, frame after frame: pushes of
// the hidden cursor, now and then none. After every frame the screen shows
// of the editor what a whole repaint of the same state shows there: every
// picture that a frame changes is also marked for the composition.
TEST_F(MethodPanelTest, DragFramesShowWhatAWholeRepaintShows) {
    struct Case {
        const char* name;
        uint32_t kind;
        std::function<void(QDXFactor&)> setup;
        int32_t selected;
    };
    const Case cases[] = {
        {"circle", 106, {}, 0},
        {"path", 101,
         [](QDXFactor& f) {
             f.Path.RemoveAll();
             for (const char* step : {"Line(160,160)", "CircleCurve(480,320,320,160,t)", "Line(640,160)"})
                 ASSERT_TRUE(f.Path.AddNew()->ParseText(step));
         },
         1},
        {"draw of another object", 201, [](QDXFactor& f) { f.SourceName.Assign("Sprite"); }, 0},
        {"gradient", 501, [](QDXFactor& f) { f.Color1 = 0xFFFF0000u; }, 0},
        // The raised point list shows the factor's position in the panel.
        {"mixed gradient, list raised", 504,
         [this](QDXFactor& f) {
             f.GradationPoints.Free();
             f.GradationColors.RemoveAll();
             MixGradationPoint* p = f.GradationPoints.Alloc(2);
             p[0] = MixGradationPoint{40, 40, 60, 10, 1, 1, 1, 1, 255, 255, 0, 0, 1, 0};
             p[1] = MixGradationPoint{120, 60, 80, 20, 1, 1, 1, 1, 255, 0, 160, 255, 1, 1};
             for (int i = 0; i < 2; ++i) *f.GradationColors.AddNew() = 0;
             f.GradationCount = 2;
             M().GradientListRaised = 1;
         },
         1},
        {"text", 1004, [](QDXFactor& f) { f.Text.Assign("Hello"); }, 0},
    };
    IQRKWnd& m = M();
    tagPOINT at{0, 0};
    for (IQRKWnd* w = &m; w != nullptr; w = w->GetParent()) {
        at.x += w->GetX();
        at.y += w->GetY();
    }
    const auto onScreen = [&] { return Presented(at.x, at.y, m.GetWidth(), m.GetHeight()); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(c.kind, c.setup);
        SelectElement(c.selected);
        Repaint();
        PressDragBox();
        ASSERT_EQ(M().Interaction, QRKWFactorMethodWnd::kValueDragByMouse);
        for (int32_t frame = 0; frame < 12; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            if (frame % 4 != 3) {
                shell.cursor.x += 3 + frame;
                shell.cursor.y += frame % 3 - 1;
            }
            Frames(1);
            const std::vector<uint32_t> shown = onScreen();
            // The same state painted whole and composed whole.
            M().RebuildRows = true;
            m.GetManager()->AddScreenDirtyRect(at.x, at.y, m.GetWidth(), m.GetHeight());
            Frames(1);
            const std::vector<uint32_t> whole = onScreen();
            int32_t wrong = 0, left = m.GetWidth(), top = m.GetHeight(), right = -1, bottom = -1;
            for (int32_t y = 0; y < m.GetHeight(); ++y)
                for (int32_t x = 0; x < m.GetWidth(); ++x) {
                    const size_t i = size_t(y) * size_t(m.GetWidth()) + size_t(x);
                    if (shown[i] == whole[i]) continue;
                    ++wrong;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            EXPECT_EQ(wrong, 0) << "differing pixels in (" << left << ".." << right << ", " << top << ".." << bottom
                                << ")";
        }
        Up();
        ASSERT_EQ(M().Interaction, QRKWFactorMethodWnd::kIdle);
    }
}

// The referenced-object row: its label by kind (a GhostFactor has one though
// it names no drawn source), the name shown as written.
TEST_F(MethodPanelTest, ReferencedObjectRowLabelsAndLiteralName) {
    const struct {
        uint32_t kind;
        const char* label;
    } cases[] = {
        {1101, kPanelTextProjectionSource}, {1102, kPanelTextProjectionSource}, {1109, kPanelTextProvisionalImage}, {831, kPanelTextMask},
        {835, kPanelTextMap},               {840, kPanelTextMap},               {1413, kPanelTextMap},              {834, kPanelTextSourceImage},
        {201, kPanelTextSourceImage},       {1301, kPanelTextSourceImage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Show(c.kind, [](QDXFactor& f) { f.SourceName.Assign("Src 50%"); });
        const int32_t y = QRKWFactorMethodWnd::ObjectRowTop(c.kind);
        EXPECT_TRUE(ShowsText(c.label, 5, y, 50, Background()));
        EXPECT_TRUE(ShowsFace(55, y, 140, 23));
        EXPECT_TRUE(ShowsText("Src 50%%", 55, y, 140, kPanelFace)) << "the name as written";
    }
    Show(501);
    EXPECT_TRUE(Uniform(55, QRKWFactorMethodWnd::ObjectRowTop(501), 140, 23, Background())) << "no source row";
}

// The kind row names the kind through the row of its list; a code that no
// list offers shows the kind's own name (AntiMoire) or an empty face, and
// never looks up a row that is not there.
TEST_F(MethodPanelTest, KindRowShowsTheListRowOrTheKindsName) {
    const struct {
        uint32_t kind;
        int32_t faceX, faceWidth;
        bool named;
    } cases[] = {
        {1, 50, 129, true},    {103, 50, 129, true},  {204, 50, 140, true},  {334, 50, 140, true},
        {392, 50, 140, true},  {503, 50, 140, true},  {801, 40, 150, true},  {857, 40, 150, true},
        {904, 50, 140, true},  {1005, 40, 150, true}, {1118, 50, 140, true}, {1263, 40, 150, true},
        {1387, 50, 140, true}, {1416, 50, 140, true}, {5007, 50, 140, true}, {1417, 50, 140, true},
        {211, 50, 140, false}, {395, 50, 140, false}, {1050, 40, 150, false}, {1250, 40, 150, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Show(c.kind);
        EXPECT_TRUE(ShowsFace(c.faceX, 30, c.faceWidth, 23));
        if (c.named)
            EXPECT_TRUE(ShowsText(KindName(c.kind), c.faceX, 30, c.faceWidth, kPanelFace));
        else
            EXPECT_TRUE(Uniform(c.faceX, 30, c.faceWidth, 23, kPanelFace)) << "an empty face";
    }
    // The channel kinds open their list from x 50: the face begins there.
    Show(1302);
    EXPECT_EQ(At(45, 40), Background());
}

// A layout made outside the editor's frame (a factor bound from the factor
// list, undo, the draw area's own edits) repaints the panel on the editor's
// next frame, with no hover or click to ask for it.
TEST_F(MethodPanelTest, ALayoutFromOutsideIsPaintedOnTheNextFrame) {
    Show(204);
    ASSERT_TRUE(ShowsText(KindName(204), 50, 30, 140, kPanelFace));
    F().Kind = 1005;
    M().BuildParameterRows();
    Frames(1);
    EXPECT_TRUE(ShowsText(KindName(1005), 40, 30, 150, kPanelFace));
}

// ---------------------------------------------------------------------------
// Checks, fields and buttons of single kinds

TEST_F(MethodPanelTest, ChecksShowTheirBitsAtTheirRows) {
    const struct {
        uint32_t kind;
        uint32_t option;
        std::vector<std::pair<PanelPlace, bool>> checks;
    } cases[] = {
        {835, 0x0F10, {{{5, 364}, true}, {{50, 364}, true}, {{95, 364}, true}, {{140, 364}, true}}},
        {836, 0x0510, {{{5, 364}, false}, {{50, 364}, true}, {{95, 364}, false}, {{140, 364}, true}}},
        {839, 0xA, {{{5, 209}, true}, {{50, 209}, false}, {{95, 209}, true}, {{140, 209}, false}}},
        {853, 0x5, {{{5, 159}, false}, {{50, 159}, true}, {{95, 159}, false}, {{140, 159}, true}}},
        {1101, 1, {{{5, 109}, true}}},
        {1101, 0, {{{5, 109}, false}}},
        {1103, 1, {{{5, 309}, true}}},
        {1104, 3, {{{5, 284}, true}}},
        {1104, 4, {{{5, 284}, false}}},
        {1107, 2, {{{5, 384}, false}, {{5, 409}, true}}},
        {1108, 1, {{{5, 459}, true}, {{5, 484}, false}}},
        {1112, 0x10002, {{{5, 484}, true}}},
        {1118, 1, {{{5, 459}, true}}},
        {1402, 0x81, {{{5, 159}, true}, {{5, 184}, false}, {{5, 209}, true}, {{5, 234}, false}, {{5, 259}, false},
                      {{5, 284}, false}}},
        {1406, 1, {{{5, 309}, true}}},
        {1407, 0x1001, {{{5, 259}, true}, {{5, 284}, false}, {{5, 309}, false}, {{5, 334}, true}}},
        {5005, 0x9, {{{5, 234}, true}, {{5, 259}, false}, {{5, 284}, false}, {{5, 309}, true}}},
        {5007, 0x106, {{{5, 334}, false}, {{5, 359}, true}, {{5, 384}, true}, {{5, 409}, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " option " << std::hex << c.option);
        Show(c.kind, [&](QDXFactor& f) { f.Options = c.option; });
        for (const auto& [place, on] : c.checks) EXPECT_TRUE(ShowsCheck(place, on)) << place.y;
    }
    Show(1402, [](QDXFactor& f) { f.Options = 1; });
    EXPECT_TRUE(ShowsText(kPanelTextMirrorH, 23, 155, 167, Background()));

    // The clockwise switch of kinds 3 and 103 follows the curve flag.
    for (const bool flag : {true, false}) {
        Show(103, [&](QDXFactor& f) { f.CurveFlag = flag; });
        EXPECT_TRUE(ShowsCheck({5, 234}, flag));
        EXPECT_TRUE(ShowsText(kPanelTextClockwise, 23, 230, 167, Background()));
    }
}

TEST_F(MethodPanelTest, FieldsShowTheOptionsValue) {
    const struct {
        uint32_t kind;
        uint32_t option;
        int32_t faceX, faceY, faceW, faceH;
        const char* text;  // null: an empty face
        int32_t textX, textW;
    } cases[] = {
        {835, 0x0F10, 30, 390, 65, 25, kPanelTextBlue, 30, 65},
        {835, 0x0F10, 130, 390, 65, 25, kPanelTextNone, 130, 65},
        {835, 0x0F18, 130, 390, 65, 25, kPanelTextDensity, 130, 65},
        {835, 0x0F08, 30, 390, 65, 25, nullptr, 30, 65},
        {835, 0x0F08, 130, 390, 65, 25, kPanelTextDensity, 130, 65},
        {856, 2, 60, 260, 130, 25, "HSL", 65, 130},
        {903, 3, 60, 310, 130, 25, "HSLY", 65, 130},
        {1112, 0x10002, 55, 455, 140, 23, kPanelTextOrderScaleSkew, 55, 140},
        {1112, 5, 55, 455, 140, 23, kPanelTextOrderScaleRotate, 55, 140},
        {5007, 0x106, 75, 305, 120, 25, kPanelTextTargetLuma, 75, 120},
        {5007, 0x306, 75, 305, 120, 25, "???", 75, 120},
        {1204, 1, 55, 55, 100, 23, "Merge", 57, 90},
        {1266, 0, 55, 55, 100, 23, "Alpha", 57, 90},
        {1204, 2, 55, 55, 100, 23, nullptr, 57, 90},
        {1264, 4, 55, 55, 100, 23, "Alpha", 55, 100},
        {301, 1, 55, 55, 100, 23, "HSL", 55, 100},
        {931, 5, 55, 55, 100, 23, "HSLY", 55, 100},
        {5002, 0, 55, 55, 100, 23, "HSV", 55, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " option " << std::hex << c.option);
        Show(c.kind, [&](QDXFactor& f) { f.Options = c.option; });
        EXPECT_TRUE(ShowsFace(c.faceX, c.faceY, c.faceW, c.faceH));
        if (c.text != nullptr)
            EXPECT_TRUE(ShowsText(c.text, c.textX, c.faceY, c.textW, kPanelFace, c.faceH));
        else
            EXPECT_TRUE(Uniform(c.faceX, c.faceY, c.faceW, c.faceH, kPanelFace));
    }

    // XOR has neither an operand list nor a mix mode: one fixed text, no face.
    Show(1213);
    EXPECT_TRUE(ShowsText(kPanelTextFixedCompose, 5, 55, 190, Background()));
    EXPECT_EQ(At(150, 56), Background());

    Show(838);
    EXPECT_TRUE(ShowsText(kPanelTextConditionNote, 5, 180, 190, Background()));
}

TEST_F(MethodPanelTest, ButtonsOfSingleKindsLieOnTheirTargets) {
    const struct {
        uint32_t kind;
        int32_t top, bottom;  // the click rows, x 5..194
    } cases[] = {
        {834, 378, 402}, {852, 180, 204}, {1107, 430, 454}, {1108, 505, 529},
        {1409, 453, 477}, {1410, 426, 450}, {1411, 355, 379},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Show(c.kind);
        EXPECT_TRUE(ShowsButton(6, c.top + 1, 194, c.bottom));
    }
}

// The text row shows the text as written; the information row of kind 1109
// lets its tags act.
TEST_F(MethodPanelTest, TextRowsShowLiteralAndTaggedTexts) {
    Show(1001, [](QDXFactor& f) {
        f.Text.Assign("100%");
        f.FontSpec.Assign("140;bu;MS UI Gothic");
    });
    EXPECT_TRUE(ShowsText("100%%", 40, 155, 155, kPanelFace));
    EXPECT_TRUE(ShowsFace(55, 180, 140, 73));
    CStr_base<64> summary;
    QRKWFactorMethodWnd::FormatFontSummary("140;bu;MS UI Gothic", summary);
    EXPECT_TRUE(ShowsText(summary.GetText(), 55, 180, 140, kPanelFace, 73));

    Show(1109, [](QDXFactor& f) {
        f.Text.Assign("%c[FF0000]red");
        f.Options = 3;
    });
    EXPECT_TRUE(ShowsText("%c[FF0000]red", 40, 230, 155, kPanelFace));
    EXPECT_TRUE(ShowsText(QRKWFactorMethodWnd::ListRowText(M().DrawTypeList, 3), 50, 180, 140, kPanelFace));

    Show(1102, [](QDXFactor& f) {
        f.TemplateNames[0].Assign("T%1");
        f.TemplateNames[3].Assign("Four");
    });
    EXPECT_TRUE(ShowsText(kPanelTextTemplate1, 5, 80, 50, Background()));
    EXPECT_TRUE(ShowsText("T%%1", 55, 80, 140, kPanelFace));
    EXPECT_TRUE(ShowsText(kPanelTextTemplate4, 5, 155, 50, Background()));
    EXPECT_TRUE(ShowsText("Four", 55, 155, 140, kPanelFace));
}

TEST(MethodFontSummary, ThreePartsGiveFaceSizeAndStyles) {
    const struct {
        const char* fontText;
        std::string summary;
    } cases[] = {
        {"140;bu;MS UI Gothic", std::string("MS UI Gothic\n14.0Pt\n") + kPanelTextBold + kPanelTextUnderline},
        {"95;suib;Face", std::string("Face\n9.5Pt\n") + kPanelTextBold + kPanelTextItalic + kPanelTextUnderline + kPanelTextStrikeOut},
        {"abc;;Face", "Face\n0.0Pt\n"},
        // A style letter only at a character start: the trail byte of "ッ"
        // is a "b".
        {"120;\x83" "b;Face", "Face\n12.0Pt\n"},
        {"140;bu", kPanelTextInvalidFont},
        {"1;2;3;4", kPanelTextInvalidFont},
        {"", kPanelTextInvalidFont},
    };
    for (const auto& c : cases) {
        CStr_base<64> out;
        QRKWFactorMethodWnd::FormatFontSummary(c.fontText, out);
        EXPECT_EQ(std::string(out.GetText()), c.summary) << c.fontText;
    }
    // Any size a document holds makes a summary.
    CStr_base<64> out;
    QRKWFactorMethodWnd::FormatFontSummary("1e300;b;Face", out);
    EXPECT_EQ(std::string(out.GetText()).substr(0, 6), "Face\n1");
}

// ---------------------------------------------------------------------------
// The formula graph of kind 853

TEST_F(MethodPanelTest, FormulaGraphFollowsTheWorkedExample) {
    // The coefficient of x 1.0 and all others 0 (the identity's entry 22).
    const QDXFactor& f = Show(853, [](QDXFactor& g) {
        g.ByteParam2 = 0;
        g.ByteParam3 = 255;
        for (int i = 20; i <= 27; ++i) g.ColorExMatrix[i] = i == 22 ? 65536 : 0;
    });
    ASSERT_EQ(f.ColorExMatrix[22], 65536);
    for (int32_t x = 3; x <= 195; ++x) {
        SCOPED_TRACE(x);
        const int32_t n = x >= 4 ? x - 4 : 0;
        int32_t white = 0;
        for (int32_t y = 410; y <= 601; ++y) {
            const uint32_t p = At(x, y);
            if (y == 604 - x) {
                EXPECT_EQ(p, 0xFF0000u) << "the red diagonal";
            } else if (y >= 602 - n) {
                white += p == 0xFFFFFFu;
            } else {
                ASSERT_EQ(p, 0x606060u) << y;
            }
        }
        EXPECT_EQ(white, n);
    }
    EXPECT_EQ(At(195, 409), 0xFF0000u) << "the last red pixel a row above the graph";

    Show(853, [](QDXFactor& g) {
        g.ByteParam2 = 128;
        g.ByteParam3 = 255;
    });
    EXPECT_TRUE(Uniform(3, 410, 97, 192, 0x000000)) << "t x 255 below 128";
    EXPECT_EQ(At(100, 410), 0x606060u) << "the first curve column";
    EXPECT_EQ(At(100, 601), 0xFFFFFFu);
}

// ---------------------------------------------------------------------------
// The path bar and the target bar

TEST_F(MethodPanelTest, PathBarShowsTheSelectedStepAndTheCloseRule) {
    const struct {
        std::vector<std::string> steps;
        int32_t selected;
        bool curve;     // the clockwise check row shown
        bool closable;  // the close button shown
    } cases[] = {
        {{"Line(16,16)", "Line(32,32)", "Line(48,16)"}, 1, false, true},  // J = -1, E = 2
        {{"Jump(16,16)", "Line(32,32)"}, 1, false, false},                // E - J = 1
        {{"Line(16,16)", "CircleCurve(32,32,8,8,t)", "Line(48,16)"}, 1, true, true},
        {{"Line(16,16)", "Line(32,32)", "Jump(0,0)", "Line(48,16)"}, 0, false, true},   // J = -1, E = 1
        {{"Line(16,16)", "Line(32,32)", "Jump(0,0)", "Line(48,16)"}, 3, false, false},  // J = 2, E = 3
        {{"Line(16,16)", "Line(32,32)", "Tip"}, 1, false, false},                       // E is a Tip
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps.size());
        QDXFactor& f = Show(101, [&](QDXFactor& g) {
            g.Path.RemoveAll();
            for (const std::string& step : c.steps) ASSERT_TRUE(g.Path.AddNew()->ParseText(step.c_str())) << step;
        });
        SelectElement(c.selected);
        Repaint();
        ASSERT_EQ(M().SelectedRow, c.selected);
        const int32_t b = M().RowList.GetHeight() + 178;
        EXPECT_TRUE(ShowsIcon(179, 35, 0, 103)) << "the extra-control box";
        EXPECT_TRUE(ShowsButton(6, b + 1, 49, b + 24));
        EXPECT_TRUE(ShowsText(kPanelTextAdd, 7, b + 1, 41, kPanelFace));
        EXPECT_TRUE(ShowsButton(51, b + 1, 94, b + 24));
        EXPECT_TRUE(ShowsText(kPanelTextDelete, 52, b + 1, 41, kPanelFace));
        EXPECT_TRUE(ShowsButton(96, b + 1, 139, b + 24));
        EXPECT_TRUE(ShowsText(kPanelTextInsert, 97, b + 1, 41, kPanelFace));
        EXPECT_TRUE(ShowsButton(141, b + 1, 162, b + 24));
        EXPECT_TRUE(ShowsButton(164, b + 1, 185, b + 24));
        EXPECT_TRUE(ShowsFace(50, b + 27, 140, 25)) << "the step type field";
        const int32_t type = f.Path.GetAt(uint32_t(c.selected))->Type;
        EXPECT_TRUE(ShowsText(QRKWFactorMethodWnd::ListRowText(M().StepTypeList, type - 1), 50, b + 27, 140, kPanelFace));
        if (c.curve) {
            EXPECT_TRUE(ShowsCheck({5, b + 206}, true));
            EXPECT_TRUE(ShowsText(kPanelTextClockwise, 23, b + 202, 122, Background()));
        } else {
            EXPECT_TRUE(Uniform(5, b + 206, 16, 16, Background()));
        }
        if (c.closable) {
            EXPECT_TRUE(ShowsButton(146, b + 203, 194, b + 224));
            EXPECT_TRUE(ShowsText(kPanelTextClose, 147, b + 203, 46, kPanelFace));
        } else {
            EXPECT_TRUE(Uniform(144, b + 202, 52, 24, Background()));
        }
    }
}

TEST_F(MethodPanelTest, TargetBarShowsCopyCaptionsAndTheSelectedEntrysNames) {
    QDXFactor& f = Show(1110, [](QDXFactor& g) {
        g.Targets.RemoveAll();
        for (const char* names : {"ABCD", "E%GH"}) {
            QDXForeachTargetInfo& entry = *g.Targets.AddNew();
            entry.Clear();
            for (int i = 0; i < 4; ++i) entry.Names[i].Assign(std::string(1, names[i]).c_str());
        }
        g.Targets.GetAt(1)->Names[0].Assign("E%1");
    });
    SelectElement(1);
    Repaint();
    const int32_t b = ListBottom();
    EXPECT_TRUE(ShowsButton(6, b + 1, 49, b + 24));
    EXPECT_TRUE(ShowsText(kPanelTextAdd, 7, b + 1, 41, kPanelFace));
    EXPECT_TRUE(ShowsText(kPanelTextInsert, 97, b + 1, 41, kPanelFace));
    EXPECT_TRUE(ShowsText(kPanelTextTemplate1, 5, b + 27, 50, Background()));
    EXPECT_TRUE(ShowsText("E%%1", 55, b + 27, 140, kPanelFace));
    EXPECT_TRUE(ShowsText("H", 55, b + 102, 140, kPanelFace));

    KeyDown(kVkControl);
    ASSERT_TRUE(M().CopyOnAdd);
    EXPECT_TRUE(ShowsText(kPanelTextDuplicate, 7, b + 1, 41, kPanelFace));
    EXPECT_TRUE(ShowsText(kPanelTextDuplicateInsert, 97, b + 1, 41, kPanelFace));
    LetGo(kVkControl);
    EXPECT_TRUE(ShowsText(kPanelTextAdd, 7, b + 1, 41, kPanelFace));

    // No entry selected: no name rows.
    f.Targets.RemoveAll();
    Repaint();
    ASSERT_EQ(M().SelectedRow, -1);
    EXPECT_TRUE(Uniform(5, ListBottom() + 27, 190, 100, Background()));
}

// ---------------------------------------------------------------------------
// The gradient section

class GradientPanelTest : public MethodPanelTest {
protected:
    static constexpr uint32_t kEntry1 = 0x40010000u;  // Palette1 entry 1
    static constexpr uint32_t kEntry1Colour = 0x123456u;

    void SetUp() override {
        MethodPanelTest::SetUp();
        scene->document.PaletteTables->Palette1[1] = kEntry1Colour;
    }
    // A colour-space code of hue, saturation and value.
    static uint32_t Code(uint32_t hue, uint32_t saturation, uint32_t value) {
        return hue << 18 | saturation << 9 | value;
    }
    static uint32_t ModelRGB(uint32_t model, uint32_t code) {
        int32_t hue = 0;
        uint16_t saturation = 0, value = 0;
        UnpackColorSpaceValue(code, &hue, &saturation, &value);
        switch (model) {
        case 0: return HSVToRGB(hue, saturation, value) & 0xFFFFFF;
        case 1: return HSLToRGB(hue, saturation, value) & 0xFFFFFF;
        default: return HSLYToRGB(hue, saturation, value) & 0xFFFFFF;
        }
    }
    // A mixed gradient of `kind` with the points (alpha, red, green, blue,
    // mode) and their palette words.
    struct PointSpec {
        double alpha, red, green, blue;
        int32_t mode;
        uint32_t word;
    };
    QDXFactor& ShowMixed(uint32_t kind, const std::vector<PointSpec>& points, int32_t selected) {
        QDXFactor& f = Show(kind, [&](QDXFactor& g) {
            g.GradationPoints.Free();
            g.GradationColors.RemoveAll();
            g.GradationCount = uint32_t(points.size());
            if (points.empty()) return;
            MixGradationPoint* block = g.GradationPoints.Alloc(uint32_t(points.size()));
            for (size_t i = 0; i < points.size(); ++i) {
                const PointSpec& p = points[i];
                block[i] = MixGradationPoint{8, 8, 4, 2, 1, 1, 1, 1, p.alpha, p.red, p.green, p.blue, 1, p.mode};
                *g.GradationColors.AddNew() = p.word;
            }
        });
        SelectElement(selected);
        Repaint();
        return f;
    }
    MixGradationPoint& Point(int32_t i) { return F().GradationPoints.GetBuffer()[i]; }
};

// Ends that refer to the palette preview the entry's current colour; the
// corner swatches show the colour words as stored.
TEST_F(GradientPanelTest, PreviewsResolvePaletteColoursAndSwatchesShowStoredOnes) {
    Show(501, [](QDXFactor& f) {
        f.Color1 = 0xFFFF0000u;
        f.ColorRef1 = kEntry1;
        f.Color2 = 0xFF0000FFu;
        f.ColorRef2 = 0;
    });
    EXPECT_TRUE(Uniform(5, 278, 1, 20, kEntry1Colour)) << "the left end";
    EXPECT_TRUE(Uniform(194, 278, 1, 20, 0x0000FF)) << "the right end";

    Show(502, [](QDXFactor& f) {
        f.ColorRef1 = 0;
        f.Color1 = 0xFF00FF00u;
        f.ColorRef2 = kEntry1;
    });
    EXPECT_TRUE(Uniform(175, 155, 20, 1, 0x00FF00)) << "the top";
    EXPECT_TRUE(Uniform(175, 400, 20, 1, kEntry1Colour)) << "the bottom";

    Show(503, [](QDXFactor& f) {
        f.Color1 = 0xFFABCDEFu;
        f.ColorRef1 = kEntry1;
        f.Color2 = 0xFF111111u;
        f.ColorRef2 = 0;
        f.Color3 = 0xFF222222u;
        f.ColorRef3 = 0;
        f.Color4 = 0xFF333333u;
        f.ColorRef4 = 0;
    });
    const uint32_t stored[4] = {0xABCDEF, 0x111111, 0x222222, 0x333333};
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_TRUE(Uniform(55, 182 + 25 * k, 140, 23, stored[k])) << "corner " << k;
        EXPECT_TRUE(Uniform(55, 205 + 25 * k, 140, 2, Background())) << "the gap under corner " << k;
    }
    EXPECT_TRUE(ShowsText(kPanelTextTopLeft, 5, 182, 50, Background()));
    EXPECT_EQ(At(5, 282), kEntry1Colour) << "the preview's top left resolved";
    EXPECT_EQ(At(194, 282), 0x111111u);
    EXPECT_EQ(At(5, 471), 0x222222u);
    EXPECT_EQ(At(194, 471), 0x333333u);
}

TEST_F(GradientPanelTest, AlphaGradientsPreviewGreysOfTheirLevels) {
    Show(601, [](QDXFactor& f) {
        f.Alpha = 0;
        f.ByteParam1 = 255;
        f.Color1 = 0xFFFF0000u;
        f.Color2 = 0xFF00FF00u;
    });
    EXPECT_TRUE(Uniform(5, 180, 1, 20, 0x000000));
    EXPECT_TRUE(Uniform(194, 180, 1, 20, 0xFFFFFF));

    Show(603, [](QDXFactor& f) {
        f.Alpha = 0x10;
        f.ByteParam1 = 0x20;
        f.ByteParam2 = 0x30;
        f.ByteParam3 = 0x40;
    });
    EXPECT_EQ(At(5, 255), 0x101010u);
    EXPECT_EQ(At(194, 255), 0x202020u);
    EXPECT_EQ(At(5, 444), 0x303030u);
    EXPECT_EQ(At(194, 444), 0x404040u);
}

// The colour-space kinds draw in the model of their option; an option beyond
// the three models leaves the label and the empty field only.
TEST_F(GradientPanelTest, ColourSpaceGradientsPreviewInTheirModel) {
    const uint32_t left = Code(120, 256, 128), right = Code(300, 128, 200);
    for (const uint32_t model : {0u, 1u, 2u}) {
        SCOPED_TRACE(model);
        Show(505, [&](QDXFactor& f) {
            f.Options = model;
            f.Color1 = left;
            f.Color2 = right;
        });
        EXPECT_TRUE(Uniform(5, 303, 1, 20, ModelRGB(model, left)));
        EXPECT_TRUE(Uniform(194, 303, 1, 20, ModelRGB(model, right)));
        EXPECT_TRUE(ShowsFace(55, 155, 100, 23));
        EXPECT_TRUE(ShowsText(std::vector<const char*>{"HSV", "HSL", "HSLY"}[model], 57, 155, 90, kPanelFace));
    }
    Show(505, [&](QDXFactor& f) {
        f.Options = 3;
        f.Color1 = left;
        f.Color2 = right;
    });
    EXPECT_TRUE(Uniform(5, 303, 190, 20, Background())) << "no preview";
    EXPECT_TRUE(Uniform(55, 155, 100, 23, kPanelFace)) << "an empty field";

    Show(706, [&](QDXFactor& f) {
        f.Options = 1;
        f.Color1 = left;
        f.Color2 = right;
    });
    EXPECT_TRUE(Uniform(175, 180, 20, 1, ModelRGB(1, left)));
    EXPECT_TRUE(Uniform(175, 425, 20, 1, ModelRGB(1, right)));

    const uint32_t corners[4] = {Code(0, 256, 128), Code(90, 200, 100), Code(180, 100, 200), Code(270, 256, 60)};
    Show(507, [&](QDXFactor& f) {
        f.Color1 = corners[0];
        f.Color2 = corners[1];
        f.Color3 = corners[2];
        f.Color4 = corners[3];
    });
    for (int32_t k = 0; k < 4; ++k) EXPECT_TRUE(Uniform(55, 182 + 25 * k, 140, 23, ModelRGB(0, corners[k]))) << k;
    EXPECT_EQ(At(5, 282), ModelRGB(0, corners[0]));
    EXPECT_EQ(At(194, 282), ModelRGB(0, corners[1]));
    EXPECT_EQ(At(5, 471), ModelRGB(0, corners[2]));
    EXPECT_EQ(At(194, 471), ModelRGB(0, corners[3]));
    EXPECT_TRUE(ShowsText("HSV", 57, 155, 90, kPanelFace));
    F().Options = 7;
    Repaint();
    EXPECT_TRUE(ShowsText(kPanelTextTopLeft, 5, 182, 50, Background())) << "the corner labels stay";
    EXPECT_TRUE(Uniform(55, 182, 140, 100, Background())) << "no swatches";
    EXPECT_TRUE(Uniform(5, 282, 190, 190, Background())) << "no preview";

    Show(510, [](QDXFactor& f) { f.Options = 4; });
    EXPECT_TRUE(ShowsText("HSL", 55, 55, 100, kPanelFace)) << "the colour-model row, option mod 3";
}

TEST_F(GradientPanelTest, ListSwitchShowsBaseColourOrTheHiddenCorner) {
    ShowMixed(504, {{255, 1, 2, 3, 0, 0}}, 0);
    F().Color1 = 0xFF445566u;
    F().ColorRef1 = kEntry1;
    Repaint();
    EXPECT_TRUE(ShowsText(kPanelTextBaseColour, 5, 155, 50, Background()));
    EXPECT_TRUE(Uniform(55, 155, 90, 23, 0x445566)) << "the base colour as stored";
    EXPECT_TRUE(ShowsButton(146, 156, 194, 176));
    EXPECT_TRUE(ShowsText(kPanelTextRaise, 147, 156, 46, kPanelFace));

    ShowMixed(604, {{255, 0, 0, 0, 0, 0}}, 0);
    M().GradientListRaised = 1;
    F().X1 = 12;
    F().Y1 = -3;
    Repaint();
    EXPECT_TRUE(ShowsText(kPanelTextPosition12m3, 5, 55, 140, Background()));
    EXPECT_TRUE(ShowsButton(146, 56, 194, 76));
    EXPECT_TRUE(ShowsText(kPanelTextLower, 147, 56, 46, kPanelFace));
    EXPECT_TRUE(Uniform(5, 155, 190, 23, Background())) << "neither base colour nor raise button";

    M().GradientListRaised = 0;
    Repaint();
    EXPECT_TRUE(ShowsButton(146, 156, 194, 176));
    EXPECT_TRUE(Uniform(5, 155, 140, 23, Background())) << "an alpha gradient has no base colour";
}

// The selected point takes the colour its editor holds; a newly selected
// point packs it from its truncated doubles first.
TEST_F(GradientPanelTest, SelectedPointsColourFollowsPointColor) {
    ShowMixed(504, {{127.9, 10.5, 20.0, 30.99, 1, 0}, {255, 0, 0, 0, 2, kEntry1}}, 0);
    const int32_t b = ListBottom();
    EXPECT_EQ(M().PointColor, 0x7F0A141Eu);
    EXPECT_EQ(M().PointColorOwner, &Point(0));
    EXPECT_EQ(Point(0).alpha, 127.0);
    EXPECT_EQ(Point(0).red, 10.0);
    EXPECT_EQ(Point(0).blue, 30.0);
    EXPECT_TRUE(ShowsText(kPanelTextPointColour, 5, b + 252, 50, Background()));
    EXPECT_TRUE(Uniform(55, b + 252, 140, 23, 0x0A141E));

    // The popup editor changes PointColor: the point follows.
    M().PointColor = 0xFF102030u;
    Repaint();
    EXPECT_EQ(Point(0).alpha, 255.0);
    EXPECT_EQ(Point(0).red, 16.0);
    EXPECT_EQ(Point(0).green, 32.0);
    EXPECT_EQ(Point(0).blue, 48.0);
    EXPECT_TRUE(Uniform(55, b + 252, 140, 23, 0x102030));

    // The point changed behind the panel (its factor read again, as by undo,
    // into the same memory): its own colour counts, not the stale PointColor.
    Point(0).alpha = 5.0;
    Repaint();
    EXPECT_EQ(M().PointColor, 0x05102030u);
    EXPECT_EQ(Point(0).alpha, 5.0);

    // A point that follows the palette shows the entry's colour.
    SelectElement(1);
    Repaint();
    EXPECT_EQ(M().PointColorOwner, &Point(1));
    EXPECT_EQ(M().PointColor, 0xFF000000u);
    EXPECT_TRUE(Uniform(55, b + 252, 140, 23, kEntry1Colour));

    // The point bar and the mode row.
    EXPECT_TRUE(ShowsButton(6, b + 1, 64, b + 24));
    EXPECT_TRUE(ShowsText(kPanelTextAdd, 7, b + 1, 56, kPanelFace));
    EXPECT_TRUE(ShowsButton(66, b + 1, 124, b + 24));
    EXPECT_TRUE(ShowsText(kPanelTextDelete, 67, b + 1, 56, kPanelFace));
    EXPECT_TRUE(ShowsText(kPanelTextPointMode, 5, b + 27, 70, Background()));
    EXPECT_TRUE(ShowsFace(75, b + 27, 120, 23));
    EXPECT_TRUE(ShowsText(QRKWFactorMethodWnd::ListRowText(M().PointModeList, 2), 75, b + 27, 120, kPanelFace));
}

TEST_F(GradientPanelTest, GradientWithoutPointsShowsOnlyAddAndDelete) {
    ShowMixed(704, {}, 0);
    ASSERT_EQ(M().SelectedRow, -1);
    const int32_t b = ListBottom();
    EXPECT_TRUE(ShowsButton(6, b + 1, 64, b + 24));
    EXPECT_TRUE(ShowsButton(66, b + 1, 124, b + 24));
    EXPECT_TRUE(Uniform(5, b + 27, 190, 23, Background())) << "no mode row";
    EXPECT_TRUE(Uniform(5, b + 252, 190, 23, Background())) << "no colour row";
}

// ---------------------------------------------------------------------------
// Reviewed pictures: the panel of one factor of each family, painted with the
// program's interface images and interface font, beside a picture a person
// has looked at. Glyph edges depend on the installed fonts' versions, so up
// to kPanelAllowedPixels pixels may differ (by more than kPanelChannelSlack in a
// channel). A missing picture, or one that differs more, is written beside
// the test program (panel-pictures/) and the test fails naming it.

constexpr int32_t kPanelAllowedPixels = 600;
constexpr int32_t kPanelChannelSlack = 16;

class PanelPictureTest : public MethodSceneTest {
protected:
    void SetUp() override {
        MethodSceneTest::SetUp();
        // The program's own "frames" and "parts" in the picture folder.
        withPictures = false;
        const std::filesystem::path pictures = std::filesystem::path(m_folder) / "nopic";
        std::filesystem::create_directories(pictures);
        for (const char* name : {"frames.png", "parts.png"})
            std::filesystem::copy_file(std::filesystem::path(OC_SOURCE_DIR) / "app/pic" / name, pictures / name);
        EnterScene();
        // The program's interface font, as its start-up scene makes it.
        if (!host->GetTileFont().CreateA(host->GetFontEngine(), SC_Startup::kTileFontCell, SC_Startup::kTileFontCell,
                                         SC_Startup::kTileFontTextColour, SC_Startup::kTileFontEffectColour,
                                         SC_Startup::InterfaceFace(), SC_Startup::kTileFontSize,
                                         SC_Startup::kTileFontFlags, nullptr))
            GTEST_SKIP() << "no interface font";
        Bind("Panel", "Fill(0,0,1,1,0,255)");
        scene->document.PaletteTables->Palette1[1] = 0x2E8B57;
    }

    QDXFactor& Show(uint32_t kind, const std::function<void(QDXFactor&)>& setup) {
        QDXFactor& f = F();
        f.Kind = kind;
        f.Options = 0;
        setup(f);
        M().RebuildRows = true;
        Frames(1);
        MethodAt(185, 15);
        MethodAt(-100, 300);
        return f;
    }

    void ExpectReviewed(const std::string& name) {
        const CSprite& panel = M().GetCache();
        const int32_t w = panel.GetWidth(), h = panel.GetHeight();
        const std::string reference = std::string(OC_SOURCE_DIR) + "/tests/editor/data/panel-" + name + ".png";
        platform::DecodedPixels reviewed;
        std::string problem;
        if (!platform::DecodeImageFile(reference.c_str(), reviewed)) {
            problem = "no reviewed picture " + reference;
        } else if (reviewed.width != w || reviewed.height != h) {
            problem = "the reviewed picture is " + std::to_string(reviewed.width) + " x " +
                      std::to_string(reviewed.height);
        } else {
            int32_t differing = 0;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const uint32_t a = *panel.PixelAt(x, y), b = reviewed.Row(y)[x];
                    for (int shift = 0; shift < 32; shift += 8) {
                        const int32_t d = int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF);
                        if (d > kPanelChannelSlack || d < -kPanelChannelSlack) {
                            ++differing;
                            break;
                        }
                    }
                }
            if (differing <= kPanelAllowedPixels) return;
            problem = std::to_string(differing) + " pixels differ from " + reference;
        }
        const std::filesystem::path out =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "panel-pictures" / ("panel-" + name + ".png");
        std::filesystem::create_directories(out.parent_path());
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) pixels[size_t(y) * size_t(w) + size_t(x)] = *panel.PixelAt(x, y);
        testsupport::WriteText(out.string(), Png(pixels, w, h));
        ADD_FAILURE() << problem << "; the panel as painted: " << out.string();
    }
};

TEST_F(PanelPictureTest, ShapesAndPaths) {
    Show(101, [](QDXFactor& f) {
        f.Path.RemoveAll();
        for (const char* step : {"Line(160,160)", "CircleCurve(480,320,320,160,t)", "Line(640,160)"})
            ASSERT_TRUE(f.Path.AddNew()->ParseText(step));
    });
    SelectElement(1);
    MethodAt(185, 15);
    MethodAt(-100, 300);
    ExpectReviewed("path");

    Show(103, [](QDXFactor& f) { f.CurveFlag = true; });
    ExpectReviewed("circle-curve");
}

TEST_F(PanelPictureTest, DrawsOfOtherObjects) {
    Show(201, [](QDXFactor& f) { f.SourceName.Assign("Sprite"); });
    ExpectReviewed("draw");
    Show(302, [](QDXFactor& f) {
        f.SourceName.Assign("Sprite");
        f.Options = 1;
    });
    ExpectReviewed("colour-space-draw");
    Show(403, [](QDXFactor& f) { f.SourceName.Assign("Sprite"); });
    ExpectReviewed("tone-draw");
}

TEST_F(PanelPictureTest, Gradients) {
    Show(501, [](QDXFactor& f) {
        f.Color1 = 0xFFFF0000u;
        f.ColorRef1 = 0x40010000u;
        f.Color2 = 0xFF2040FFu;
        f.ColorRef2 = 0;
    });
    ExpectReviewed("gradient-501");

    Show(504, [](QDXFactor& f) {
        f.Color1 = 0xFFFFFFFFu;
        f.ColorRef1 = 0;
        f.GradationPoints.Free();
        f.GradationColors.RemoveAll();
        MixGradationPoint* p = f.GradationPoints.Alloc(3);
        p[0] = MixGradationPoint{40, 40, 60, 10, 1, 1, 1, 1, 255, 255, 0, 0, 1, 0};
        p[1] = MixGradationPoint{120, 60, 80, 20, 1, 1, 1, 1, 255, 0, 160, 255, 1, 1};
        p[2] = MixGradationPoint{80, 120, 50, 5, 1, 1, 1, 1, 255, 0, 0, 0, 1, 2};
        for (int i = 0; i < 3; ++i) *f.GradationColors.AddNew() = 0;
        f.GradationCount = 3;
    });
    SelectElement(1);
    MethodAt(185, 15);
    MethodAt(-100, 300);
    ExpectReviewed("gradient-504");

    Show(505, [](QDXFactor& f) {
        f.Options = 1;
        f.Color1 = 0u << 18 | 256u << 9 | 128u;
        f.Color2 = 300u << 18 | 256u << 9 | 128u;
    });
    ExpectReviewed("gradient-505");

    Show(507, [](QDXFactor& f) {
        f.Color1 = 0u << 18 | 256u << 9 | 256u;
        f.Color2 = 90u << 18 | 256u << 9 | 256u;
        f.Color3 = 180u << 18 | 128u << 9 | 200u;
        f.Color4 = 270u << 18 | 256u << 9 | 64u;
    });
    ExpectReviewed("gradient-507");
}

TEST_F(PanelPictureTest, TextAndGhost) {
    Show(1004, [](QDXFactor& f) {
        f.Text.Assign("Hello 100%");
        f.FontSpec.Assign("140;bu;MS UI Gothic");
    });
    ExpectReviewed("text");
    Show(1101, [](QDXFactor& f) {
        f.SourceName.Assign("Base");
        f.Options = 1;
    });
    ExpectReviewed("ghost");
}

}  // namespace
}  // namespace editortest
