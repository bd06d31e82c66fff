// The factor information window in the running scene: which factors a
// pixel's analysis lists and with what shares, the list's selection and
// cursor, the two views and their sizes, the refusal of pixels outside the
// object, the single-factor preview it names, and its frame work (a picked
// row selects the factor, focus loss hides, the header switches views).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/Scene.h"
#include "editor/panels/DrawWnd.h"
#include "editor/panels/FactorInfoWindow.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

constexpr uint32_t kOpaqueRed = 0xFFFF0000u;
constexpr uint32_t kOpaqueGreen = 0xFF00FF00u;
constexpr uint32_t kOpaqueBlue = 0xFF0000FFu;

// Whole-object squares (40 x 40 pixels, coordinates in 1/16 pixel).
const std::string kRedSquare = "Square(0,0,640,640,ff0000,255)";
const std::string kBlueSquare = "Square(0,0,640,640,0000ff,255)";
const std::string kGreenSquare = "Square(0,0,640,640,00ff00,255)";
// The bottom-right quarter only: never touches pixel (10, 10).
const std::string kFarSquare = "Square(320,320,640,640,00ff00,255)";
const std::string kGreenGradient = "GradationH(0,0,40,40,ff00ff00,ff00ff00)";

class FactorInfoWindowTest : public EditorSceneTest {
protected:
    // A 40 x 40 vector object of the given factors (a new one each call),
    // current, its factor `current` selected, drawn on white with the
    // overlays off. The scene is entered on the first call.
    QDXObject* EnterWith(const std::vector<std::string>& factors, int32_t current = 0, int32_t height = 625) {
        if (!scene) Enter("", 800, height);
        SC_Main& s = *scene;
        std::string list;
        for (const std::string& f : factors) list += (list.empty() ? "" : ",") + f;
        const std::string name = "v" + std::to_string(m_objects++);
        EXPECT_TRUE(s.document.AddObjectFromText(name.c_str(), ("Render(40,40,0,array(" + list + "))").c_str()));
        QDXObject* object = s.document.FindObject(name.c_str());
        s.factorWnd.AttachObject(object);
        s.factorWnd.SelectFactor(current);
        s.trackFrame = s.guide = s.predict1 = s.predict2 = s.predict3 = 0;
        s.modeWnd.bgColor = 0xFFFFFF;
        Frames(2);
        return object;
    }
    QRKWFactorInfoWindow& Info() { return scene->factorInfoWnd; }
    bool Analyse(int32_t x = 10, int32_t y = 10, int32_t kind = 1, const char* label = "", uint32_t other = 0) {
        return Info().AnalysePixel(x, y, scene->GetCurrentObject(), kind, label, other);
    }
    std::vector<int32_t> ListedFactors() {
        std::vector<int32_t> out;
        for (const FactorInfoIndex* e : Info().GetEntries()) out.push_back(e->factorIndex);
        return out;
    }
    const FactorInfoIndex& Entry(uint32_t i) { return *Info().GetEntries().GetAt(i); }

private:
    int32_t m_objects = 0;
};

// A factor that draws the very colour already there is listed; one that does
// not reach the pixel is not, although both leave the pixel as it was.
TEST_F(FactorInfoWindowTest, TheSameColourDrawnAgainIsListedAndAnUntouchedPixelIsNot) {
    EnterWith({kRedSquare, kRedSquare, kFarSquare});
    ASSERT_TRUE(Analyse());
    EXPECT_EQ(ListedFactors(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Entry(1).colour, kOpaqueRed);
    EXPECT_EQ(Entry(1).category, FactorInfoIndex::kBlended);
    EXPECT_DOUBLE_EQ(Entry(0).visibleShare, 0.0) << "covered by the opaque square over it";
    EXPECT_DOUBLE_EQ(Entry(1).visibleShare, 1.0);
    EXPECT_EQ(Info().GetFinalColour(), kOpaqueRed);
    EXPECT_TRUE(Info().IsShown());
    EXPECT_EQ(std::string(Info().GetTitleText()), "(10,10)\x82\xCC\x90" "F\x82\xC6\x8D\x5C\x90\xAC");  // の色と構成
    EXPECT_EQ(std::string(Info().GetOwnLabel()), "\x95\xD2\x8FW\x92\x86(10,10)");                    // 編集中
}

// A replacing factor drawn last takes every share from the factors below;
// the list's cursor starts on the first entry of the last run of equal
// colours.
TEST_F(FactorInfoWindowTest, AReplacingFactorZeroesEarlierSharesAndTheCursorStartsOnTheLastRun) {
    const struct {
        const char* name;
        std::vector<std::string> factors;
        std::vector<double> shares;
        std::vector<double> weights;
        std::vector<int32_t> categories;
        int32_t cursor;
    } cases[] = {
        {"replacing last",
         {kRedSquare, kBlueSquare, kGreenGradient},
         {0.0, 0.0, 1.0},
         {0.0, 0.0, 1.0},
         {FactorInfoIndex::kBlended, FactorInfoIndex::kBlended, FactorInfoIndex::kReplacing},
         2},
        {"a run of two green entries",
         {kRedSquare, kGreenGradient, kGreenSquare},
         {0.0, 0.0, 1.0},
         {0.0, 0.0, 1.0},
         {FactorInfoIndex::kBlended, FactorInfoIndex::kReplacing, FactorInfoIndex::kBlended},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnterWith(c.factors);
        ASSERT_TRUE(Analyse());
        ASSERT_EQ(Info().GetEntries().GetCount(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(Entry(i).visibleShare, c.shares[i]) << i;
            EXPECT_DOUBLE_EQ(Entry(i).weight, c.weights[i]) << i;
            EXPECT_EQ(Entry(i).category, c.categories[i]) << i;
        }
        EXPECT_EQ(Info().GetList().cursor, c.cursor);
        EXPECT_EQ(Info().GetFinalColour(), kOpaqueGreen);
    }
}

// Half-transparent layers share the pixel: each keeps what the ones above
// leave of it.
TEST_F(FactorInfoWindowTest, TranslucentLayersShareThePixel) {
    EnterWith({kRedSquare, "Square(0,0,640,640,0000ff,128)"});
    ASSERT_TRUE(Analyse());
    ASSERT_EQ(Info().GetEntries().GetCount(), 2u);
    const double L = 128.0 / 255.0;
    EXPECT_NEAR(Entry(1).visibleShare, L, 1e-9);
    EXPECT_NEAR(Entry(1).weight, L / ((1.0 - L) + L), 1e-9);
    EXPECT_NEAR(Entry(0).visibleShare, 1.0 - L, 1e-9);
    EXPECT_NEAR(Entry(0).weight, 1.0 - Entry(1).weight, 1e-9);
    EXPECT_EQ(Entry(1).colour >> 24, 128u) << "the factor's own colour, drawn alone";
}

// The category follows the kind: a factor that scales the alpha scales the
// shares below it, a colour-only factor leaves them, and a mask factor is
// listed with the colour it finds without being replayed.
TEST_F(FactorInfoWindowTest, TheKindDecidesTheCategoryAndTheSharesBelow) {
    EnterWith({kRedSquare, "SquareA(0,0,640,640,128)", "GradationHC(0,0,40,40,ff0000ff,ff0000ff)", "ClearMask()"});
    ASSERT_TRUE(Analyse());
    ASSERT_EQ(ListedFactors(), (std::vector<int32_t>{0, 1, 2, 3}));
    const int32_t expected[] = {FactorInfoIndex::kBlended, FactorInfoIndex::kAlphaScaling, FactorInfoIndex::kColorOnly,
                                FactorInfoIndex::kReplacing};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Entry(i).category, expected[i]) << i;

    const double scaledAlpha = double(Entry(1).colour >> 24);
    ASSERT_LT(scaledAlpha, 255.0) << "the alpha was scaled";
    EXPECT_NEAR(Entry(0).visibleShare, scaledAlpha / 255.0, 1e-9) << "scaled with the alpha";
    EXPECT_EQ(Entry(2).colour & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(Entry(2).colour >> 24, Entry(1).colour >> 24) << "a colour-only factor keeps the alpha";
    EXPECT_NEAR(Entry(1).visibleShare, scaledAlpha / 255.0, 1e-9) << "untouched by the colour-only factor";

    EXPECT_EQ(Entry(3).colour, Entry(2).colour) << "the mask shows the colour it finds";
    EXPECT_DOUBLE_EQ(Entry(3).weight, 1.0);
    EXPECT_DOUBLE_EQ(Entry(3).visibleShare, 0.0);
}

// A disabled factor that would change the pixel is listed in grey with the
// colour it would give, and the running colour goes on as before: a later
// factor that leaves the pixel alone is still recognised as such.
TEST_F(FactorInfoWindowTest, ADisabledFactorIsListedGreyAndLeavesTheRunningColour) {
    EnterWith({kRedSquare, "!" + kBlueSquare, kFarSquare});
    ASSERT_TRUE(Analyse());
    EXPECT_EQ(ListedFactors(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Entry(1).category, FactorInfoIndex::kDisabled);
    EXPECT_EQ(Entry(1).colour, kOpaqueBlue);
    EXPECT_DOUBLE_EQ(Entry(0).visibleShare, 1.0) << "a disabled factor covers nothing";
    EXPECT_EQ(Info().GetFinalColour(), kOpaqueRed);

    // The row: the swatch of the colour it would give, the text in grey.
    QRKWDRFactorInfo& row = Info().GetList().GetAt(1)->content;
    ASSERT_TRUE(row.rowImage.HasImage());
    EXPECT_EQ(row.rowImage.GetWidth(), 240);
    EXPECT_EQ(row.rowImage.GetHeight(), 22);
    EXPECT_EQ(*row.rowImage.PixelAt(10, 10), kOpaqueBlue);
    bool grey = false;
    for (int32_t y = 0; y < 22; ++y)
        for (int32_t x = 23; x < 240; ++x) grey = grey || (*row.rowImage.PixelAt(x, y) & 0xFFFFFFu) == 0x555555u;
    EXPECT_TRUE(grey) << "the disabled row's text is grey";
}

// A ghost stands for the factor it names; with option bit 0 it is drawn
// only while that factor is enabled.
TEST_F(FactorInfoWindowTest, AGhostIsReplayedAsTheFactorItNames) {
    EnterWith({kRedSquare});
    ASSERT_TRUE(scene->document.AddObjectFromText("src", ("Render(40,40,0,array(!" + kBlueSquare + "))").c_str()));
    EnterWith({kRedSquare, "GhostFactor(\"src\",0,1)", "GhostFactor(\"src\",0,0)"});
    ASSERT_TRUE(Analyse());
    ASSERT_EQ(ListedFactors(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(Entry(1).category, FactorInfoIndex::kDisabled) << "its factor is disabled";
    EXPECT_EQ(Entry(1).colour, kOpaqueBlue);
    EXPECT_EQ(Entry(2).category, FactorInfoIndex::kBlended);
    EXPECT_EQ(Entry(2).colour, kOpaqueBlue);
    EXPECT_DOUBLE_EQ(Entry(0).visibleShare, 0.0);
    EXPECT_EQ(Info().GetFinalColour(), kOpaqueBlue) << "the object's own draw agrees";
}

// The colour view is 165 high with one read-out when only the object's own
// colour is known, 293 high with the other image's read-out as well; the
// composition view is as tall as its rows.
TEST_F(FactorInfoWindowTest, TheViewsFollowTheSourceKind) {
    EnterWith({kRedSquare, kBlueSquare});
    const char* kFinal = "\x8D\xC5\x8FI\x95`\x89\xE6";  // 最終描画
    const struct {
        int32_t kind;
        int32_t asked;
        int32_t shown;
        int32_t height;
    } cases[] = {
        {1, 1, 1, 165},
        {1, 2, 1, 165},  // no second section to highlight
        {2, 1, 1, 293},
        {2, 2, 2, 293},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Analyse(3, 4, c.kind, kFinal, 0xFF123456u)) << c.kind;
        ASSERT_TRUE(Info().ShowView(c.asked));
        EXPECT_EQ(Info().view, c.shown) << c.kind << " " << c.asked;
        EXPECT_EQ(RectOf(Info()).right - RectOf(Info()).left, 200);
        EXPECT_EQ(RectOf(Info()).bottom - RectOf(Info()).top, c.height) << c.kind;
        EXPECT_FALSE(Info().GetList().IsShown());
        if (c.kind == 2) {
            EXPECT_EQ(std::string(Info().GetOtherLabel()), std::string(kFinal) + "(3,4)");
        }
        EXPECT_EQ(Info().GetOtherColour(), 0xFF123456u);
    }
    // The view is kept for the next analysis.
    ASSERT_TRUE(Analyse(3, 4, 1, "", 0));
    EXPECT_EQ(Info().view, 1);

    ASSERT_TRUE(Info().ShowView(0));
    EXPECT_FALSE(Info().ShowView(3));
    EXPECT_FALSE(Info().ShowView(-1));
    const tagRECT r = RectOf(Info());
    EXPECT_EQ(r.left, 800 - 250);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom - r.top, 2 * 27 + 140);
    EXPECT_TRUE(Info().GetList().IsShown());
    EXPECT_EQ(RectOf(Info().GetList()).top, 135);
    EXPECT_EQ(RectOf(Info().GetList()).bottom - RectOf(Info().GetList()).top, 2 * 27);
}

// Many rows: the window stops at the client height and the list takes what
// is left.
TEST_F(FactorInfoWindowTest, ManyRowsAreLimitedByTheClientHeight) {
    std::vector<std::string> factors;
    for (int32_t i = 0; i < 30; ++i) factors.push_back(i % 2 == 0 ? kRedSquare : kBlueSquare);
    EnterWith(factors, 0, 570);
    ASSERT_TRUE(Analyse());
    ASSERT_EQ(Info().GetEntries().GetCount(), 30u);
    EXPECT_EQ(RectOf(Info()).bottom - RectOf(Info()).top, 570);
    EXPECT_EQ(RectOf(Info().GetList()).bottom - RectOf(Info().GetList()).top, 570 - 140);
    EXPECT_EQ(Info().GetList().cursor, 29);
}

// A click outside the object does nothing: the window keeps what it had.
TEST_F(FactorInfoWindowTest, APixelOutsideTheObjectIsRefused) {
    EnterWith({kRedSquare, kBlueSquare});
    for (const auto& p : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{40, 0}, std::pair{0, 40}})
        EXPECT_FALSE(Analyse(p.first, p.second)) << p.first << "," << p.second;
    EXPECT_FALSE(Info().IsShown());
    EXPECT_EQ(Info().GetEntries().GetCount(), 0u);

    ASSERT_TRUE(Analyse(39, 39));
    EXPECT_FALSE(Analyse(40, 39));
    EXPECT_EQ(Info().GetEntries().GetCount(), 2u) << "the last analysis stays";
    EXPECT_FALSE(Info().AnalysePixel(0, 0, nullptr, 1, "", 0));
}

// The row of the method editor's factor starts selected and names the
// factor the draw area previews; when that factor does not touch the pixel
// no row is selected and there is no preview (not a crash).
TEST_F(FactorInfoWindowTest, TheSelectedRowNamesThePreviewedFactor) {
    const struct {
        int32_t current;
        int32_t selectedRow;
        int32_t previewed;
    } cases[] = {
        {1, 1, 1},
        {2, -1, -1},  // the far square is not listed
    };
    for (const auto& c : cases) {
        EnterWith({kRedSquare, kBlueSquare, kFarSquare}, c.current);
        ASSERT_TRUE(Analyse());
        Info().view = 0;
        ASSERT_TRUE(Info().ShowView(0));
        EXPECT_EQ(Info().GetList().GetFirstSelected(), c.selectedRow) << c.current;
        EXPECT_EQ(Info().GetSelectedFactorIndex(scene->GetCurrentObject()), c.previewed);
        EXPECT_EQ(Info().GetSelectedFactorIndex(nullptr), -1) << "filled for another object";
        Frames(2);
        EXPECT_TRUE(Info().IsShown()) << "the list holds the focus";
        EXPECT_EQ(scene->drawWnd.GetPreviewedFactor(), c.previewed) << c.current;
    }
}

// Picking a row selects its factor in the factor list and hides the window.
TEST_F(FactorInfoWindowTest, APickedRowSelectsItsFactor) {
    EnterWith({kRedSquare, kFarSquare, kBlueSquare}, 0);
    ASSERT_TRUE(Analyse());
    ASSERT_EQ(ListedFactors(), (std::vector<int32_t>{0, 2}));
    QRKWFactorRowList& list = Info().GetList();
    list.SelectOnly(1);
    list.decided = true;
    Frames(1);
    EXPECT_FALSE(Info().IsShown());
    EXPECT_FALSE(list.decided) << "taken";
    EXPECT_EQ(scene->methodWnd.FactorIndex(), 2);
    EXPECT_EQ(scene->factorWnd.listWindow.GetList().GetFirstSelected(), 2);
}

// The window hides when the focus goes elsewhere, and asks the draw area to
// predict again.
TEST_F(FactorInfoWindowTest, LosingTheFocusHides) {
    EnterWith({kRedSquare});
    ASSERT_TRUE(Analyse());
    Frames(1);
    ASSERT_TRUE(Info().IsShown());
    scene->drawWnd.repredictRequest = 0;
    scene->drawWnd.SetFocus();
    Frames(1);
    EXPECT_FALSE(Info().IsShown());
}

// A click on the header button switches between the views.
TEST_F(FactorInfoWindowTest, TheHeaderButtonSwitchesViews) {
    EnterWith({kRedSquare, kBlueSquare});
    ASSERT_TRUE(Analyse(10, 10, 2, "x", 0));
    ASSERT_EQ(Info().view, 0);
    const auto click = [&](int32_t x, int32_t y) {
        const tagRECT r = RectOf(Info());
        window.cursorX = r.left + x;
        window.cursorY = r.top + y;
        const uintptr_t at = (uintptr_t(window.cursorY) << 16) | uintptr_t(window.cursorX);
        window.Send(platform::WM_MOUSEMOVE, 0, at);
        Frames(1);
        window.Send(platform::WM_LBUTTONDOWN, 1, at);
        Frames(1);
        window.Send(platform::WM_LBUTTONUP, 0, at);
        Frames(1);
    };
    click(100, 15);
    EXPECT_EQ(Info().view, 1);
    click(100, 200);
    EXPECT_EQ(Info().view, 2);
    click(100, 15);
    EXPECT_EQ(Info().view, 0);
    EXPECT_TRUE(Info().IsShown());
}

}  // namespace
}  // namespace editortest
