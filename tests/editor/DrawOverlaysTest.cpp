// The draw area's overlays in the running scene: the trail with its one-frame
// highlight in the complement colour, the predicted frames by their switches
// and colours, the coordinate guides, all of them in 64 bits on a 500,000
// pixel wide object at 800 percent, and the apply commands' menu items that
// follow the number of candidates.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "document/model/ObjectRenderer.h"
#include "editor/EditorCommands.h"
#include "editor/Scene.h"
#include "editor/panels/DrawWnd.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

// Leaves every object drawn, without a canvas: only the view matters.
class NoCanvasRenderer : public IObjectRenderer {
public:
    bool Render(QDXObject& object, bool, CStr_base<64>*) override {
        object.RenderState = QDXObject::kDrawn;
        return true;
    }
};

uint32_t Rgb(uint32_t pixel) { return pixel & 0xFFFFFFu; }

class DrawOverlaysTest : public EditorSceneTest {
protected:
    // A draw area of 600 x 500 with a vector object "v" of one factor made
    // current and its factor selected; all overlays off.
    QDXObject* EnterWithPath(const char* factor, int32_t width = 64, int32_t height = 64) {
        Enter("", 800, 570);
        SC_Main& s = *scene;
        s.document.SetObjectRenderer(&renderer);
        std::string definition = "Render(8,8,0,array(" + std::string(factor) + "))";
        EXPECT_TRUE(s.document.AddObjectFromText("v", definition.c_str()));
        QDXObject* object = s.document.FindObject("v");
        object->Width = width;
        object->Height = height;
        s.factorWnd.AttachObject(object);
        s.trackFrame = s.guide = s.predict1 = s.predict2 = s.predict3 = 0;
        s.modeWnd.bgColor = 0xFFFFFF;
        Frames(1);
        return object;
    }
    void TearDown() override {
        if (scene) scene->document.SetObjectRenderer(nullptr);
        EditorSceneTest::TearDown();
    }
    // One frame that redraws the view (without a new prediction).
    void Redraw() {
        scene->drawWnd.redrawRequest = 1;
        Frames(1);
    }
    uint32_t At(int32_t x, int32_t y) { return Rgb(*scene->drawWnd.GetCache().PixelAt(x, y)); }
    // Pixels of the image area whose colour bytes are `rgb`.
    int32_t Count(uint32_t rgb) {
        QRKWDrawWnd& d = scene->drawWnd;
        int32_t n = 0;
        for (int32_t y = 0; y < d.GetImageAreaHeight(); ++y)
            for (int32_t x = 0; x < d.GetImageAreaWidth(); ++x) n += At(x, y) == rgb ? 1 : 0;
        return n;
    }

    NoCanvasRenderer renderer;
};

// Start (10, 10), right to (40, 10), down to (40, 40) (pixels; the path's
// values are sixteenths).
constexpr char kElbow[] = "Diagram(160,160,0,qdxpath(Line(640,160),Line(640,640)))";

TEST_F(DrawOverlaysTest, TrailPicksOutTheHighlightedStepOnceInTheComplement) {
    QDXObject* object = EnterWithPath(kElbow);
    SC_Main& s = *scene;
    // The path's outline as the trail builds it: element 1 the top edge,
    // element 2 the right edge.
    QDXFactor& factor = *object->Factors.GetAt(0);
    ASSERT_TRUE(factor.BuildDiagram(1.0, 1.0, 1.0, nullptr));
    const DiagramInfo& outline = factor.Diagram.Get();
    ASSERT_EQ(outline.GetCount(), 3u);
    ASSERT_EQ(outline[1].X, 640);
    ASSERT_EQ(outline[2].Y, 640);

    constexpr uint32_t kFrame = 0x0000FF, kInverse = 0xFFFF00;
    s.modeWnd.frameColor = kFrame;
    s.trackFrame = 1;
    // A 2-pixel stroke centred on pixel edge 10 covers rows 9 and 10 fully.
    const auto topEdge = [&] { return std::pair{At(25, 9), At(25, 10)}; };
    const auto rightEdge = [&] { return std::pair{At(39, 25), At(40, 25)}; };

    Redraw();
    EXPECT_EQ(topEdge(), std::pair(kFrame, kFrame));
    EXPECT_EQ(rightEdge(), std::pair(kFrame, kFrame));

    s.drawWnd.highlightedStep = 1;
    Redraw();
    EXPECT_EQ(topEdge(), std::pair(kFrame, kFrame)) << "only the highlighted step changes";
    EXPECT_EQ(rightEdge(), std::pair(kInverse, kInverse));
    EXPECT_EQ(s.drawWnd.highlightedStep, -1);

    Redraw();
    EXPECT_EQ(rightEdge(), std::pair(kFrame, kFrame)) << "the highlight is forgotten after one drawing";

    // A step beyond the outline highlights nothing (and is forgotten too).
    s.drawWnd.highlightedStep = 7;
    Redraw();
    EXPECT_EQ(rightEdge(), std::pair(kFrame, kFrame));
    EXPECT_EQ(s.drawWnd.highlightedStep, -1);

    // Without the switch there is no trail (row 9 lies outside the filled
    // path), and the request is dropped.
    s.trackFrame = 0;
    s.drawWnd.highlightedStep = 1;
    Redraw();
    EXPECT_EQ(At(25, 9), 0xFFFFFFu);
    EXPECT_EQ(s.drawWnd.highlightedStep, -1);
}

TEST_F(DrawOverlaysTest, PredictedFramesFollowTheirSwitchesAndColours) {
    EnterWithPath(kElbow);
    SC_Main& s = *scene;
    constexpr uint32_t kColours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    for (int32_t i = 0; i < 3; ++i) s.helpWnd.predictColors[i] = kColours[i];
    // Three candidates, each a horizontal line of its own.
    s.predictor.Candidates[0].Assign("Diagram(160,320,0,qdxpath(Line(800,320)))");
    s.predictor.Candidates[1].Assign("Diagram(160,480,0,qdxpath(Line(800,480)))");
    s.predictor.Candidates[2].Assign("Diagram(160,800,0,qdxpath(Line(800,800)))");
    s.predictor.CandidateCount = 3;
    s.drawWnd.candidateCount = 3;

    struct Case {
        uint8_t on[3];
        bool drawn[3];
    };
    const Case cases[] = {
        {{1, 0, 1}, {true, false, true}},
        {{1, 1, 1}, {true, true, true}},
        {{0, 0, 0}, {false, false, false}},
        {{0, 1, 0}, {false, true, false}},
    };
    for (const Case& c : cases) {
        s.predict1 = c.on[0];
        s.predict2 = c.on[1];
        s.predict3 = c.on[2];
        Redraw();
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Count(kColours[i]) > 0, c.drawn[i])
                << "frame " << i + 1 << " with switches " << int(c.on[0]) << int(c.on[1]) << int(c.on[2]);
    }
    // Only as many frames as candidates.
    s.predict1 = s.predict2 = s.predict3 = 1;
    s.drawWnd.candidateCount = 1;
    Redraw();
    EXPECT_GT(Count(kColours[0]), 0);
    EXPECT_EQ(Count(kColours[1]), 0);
    EXPECT_EQ(Count(kColours[2]), 0);
}

TEST_F(DrawOverlaysTest, GuidesAddTheirOffsetsAndScale) {
    QDXObject* object = EnterWithPath(kElbow, 400, 400);
    SC_Main& s = *scene;
    QRKWFactorMethodWnd& m = s.methodWnd;
    s.guide = 1;
    m.CoordUnit = 16;
    m.RebuildRows = false;
    int32_t p[5][2] = {{1600, 800}, {160, 320}, {320, 640}, {480, 160}, {160, 160}};
    for (int32_t i = 0; i < 5; ++i) {
        m.EditWnd2Pool[i].BoundInt1 = &p[i][0];
        m.EditWnd2Pool[i].BoundInt2 = &p[i][1];
    }
    // Window x of a value at 100 percent, 1/16 pixel: v / 16.
    struct Case {
        const char* name;
        uint32_t flags;
        double scale;
        int32_t point;  // the cross looked for
        int32_t x, y;   // its place
        uint32_t light;
    };
    const Case cases[] = {
        {"point 1", 0x1, 1.0, 0, 100, 50, 0xFFE0E0},
        {"point 2 alone", 0x2, 1.0, 1, 10, 20, 0xE0E0FF},
        {"point 2 relative to point 1", 0x20002, 1.0, 1, 110, 70, 0xE0E0FF},
        {"point 4 relative to the centre", 0x8000000 | 0x80000 | 0x8, 1.0, 3, 30 + 10 + 100, 10 + 20 + 50, 0xFFE0FF},
        {"point 5 relative to point 1", 0x100010, 1.0, 4, 110, 60, 0xFFE0E0},
        {"point 1 at scale 1.5", 0x1, 1.5, 0, 150, 75, 0xFFE0E0},
    };
    for (const Case& c : cases) {
        object->ScaleX = object->ScaleY = c.scale;
        m.RowFlags = c.flags;
        Redraw();
        // A whole column of the light colour with the dark bands beside it.
        EXPECT_EQ(At(c.x, 5), c.light) << c.name;
        EXPECT_EQ(At(c.x, 390), c.light) << c.name;
        EXPECT_EQ(At(5, c.y), c.light) << c.name;
        EXPECT_NE(At(c.x - 1, 5), 0xFFFFFFu) << c.name;
        EXPECT_NE(At(c.x + 1, 5), 0xFFFFFFu) << c.name;
    }
    // Unbound pair fields show no cross.
    object->ScaleX = object->ScaleY = 1.0;
    for (auto& field : m.EditWnd2Pool) field.BoundInt1 = field.BoundInt2 = nullptr;
    m.RowFlags = 0x1F;
    Redraw();
    EXPECT_EQ(At(100, 5), 0xFFFFFFu);
}

// At 800 percent on a 500,000 pixel wide object scrolled to its right end the
// origin (scroll x 1600 / Z) and (x - origin) x Z pass 2^31: the trail, the
// candidate frames and the guides still land where the view shows their
// points.
TEST_F(DrawOverlaysTest, OverlaysOnAVeryWideObjectIn64Bits) {
    QDXObject* object = EnterWithPath("Fill(0,0,1,1,0,255)", 500000, 256);
    SC_Main& s = *scene;
    QRKWDrawWnd& d = s.drawWnd;
    ASSERT_TRUE(d.SetZoom(800));
    Frames(1);
    ASSERT_TRUE(d.GetHorizontalBar().SetPos(3999000));
    ASSERT_TRUE(d.GetVerticalBar().SetPos(0));
    Redraw();
    ASSERT_EQ(d.GetScrollY(), 0);
    const int64_t S = d.GetScrollX();
    ASSERT_GT(S, 3990000);
    // Window x 300 is image sixteenth 2 S + 600 at 800 percent.
    const int64_t X = 2 * S + 600;
    const std::string path = "Diagram(" + std::to_string(X) + ",64,0,qdxpath(Line(" + std::to_string(X) + ",3200)))";
    QDXFactor& factor = *object->Factors.GetAt(0);
    ASSERT_TRUE(factor.ParseText(path.c_str()));
    s.modeWnd.frameColor = 0x0000FF;
    s.trackFrame = 1;

    // Guide point 1 ten pixels (80 window pixels) to the right.
    int32_t guide[2] = {static_cast<int32_t>(X + 160), 320};
    QRKWFactorMethodWnd& m = s.methodWnd;
    m.CoordUnit = 16;
    m.RebuildRows = false;
    m.EditWnd2Pool[0].BoundInt1 = &guide[0];
    m.EditWnd2Pool[0].BoundInt2 = &guide[1];
    m.RowFlags = 0x1;
    s.guide = 1;

    // A candidate forty pixels (320 window pixels) down.
    s.helpWnd.predictColors[0] = 0xFF0000;
    s.predictor.Candidates[0].Assign(("Diagram(" + std::to_string(X - 320) + ",640,0,qdxpath(Line(" +
                                      std::to_string(X + 320) + ",640)))").c_str());
    s.predictor.CandidateCount = 1;
    d.candidateCount = 1;
    s.predict1 = 1;
    Redraw();

    // The trail: a vertical 2-pixel line over columns 299 and 300.
    EXPECT_EQ(At(299, 100), 0x0000FFu);
    EXPECT_EQ(At(300, 100), 0x0000FFu);
    // The guide: x (X + 160) x 800 / 1600 - S = 380, y 320 x 800 / 1600 = 160.
    EXPECT_EQ(At(380, 50), 0xFFE0E0u);
    EXPECT_EQ(At(379, 50), 0xC00000u);
    EXPECT_EQ(At(381, 50), 0xC00000u);
    EXPECT_EQ(At(200, 160), 0xFFE0E0u);
    // The candidate: a horizontal line over rows 319 and 320 from x 140 to 460.
    EXPECT_EQ(At(200, 319), 0xFF0000u);
    EXPECT_EQ(At(200, 320), 0xFF0000u);
}

TEST_F(DrawOverlaysTest, MenuItemsFollowTheCandidateCount) {
    QDXObject* object = EnterWithPath("Diagram(0,0,0,qdxpath(Line(160,0)))");
    SC_Main& s = *scene;
    const auto enabled = [&](uint32_t i) {
        return shell.menu.IsItemEnabled(editor_cmd::kMenuPrediction, editor_cmd::kApplyPredictionPosition + i);
    };
    // No models: no candidates, the three items greyed.
    s.drawWnd.repredictRequest = 1;
    Frames(1);
    EXPECT_EQ(s.drawWnd.candidateCount, 0);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_FALSE(enabled(i)) << i;

    // Models like the path: as many items enabled as candidates found.
    for (const char* model : {"Diagram(0,0,a,qdxpath(Line(160,0),Line(160,160)))",
                              "Diagram(0,0,b,qdxpath(Line(160,0),Line(320,0)))",
                              "Diagram(0,0,c,qdxpath(Line(160,0),Line(160,-160)))"}) {
        QDXFactor factor;
        factor.Reset();
        ASSERT_TRUE(factor.ParseText(model));
        ASSERT_TRUE(s.predictor.AddModelFromFactor(factor, 0));
    }
    s.drawWnd.repredictRequest = 1;
    Frames(1);
    const int32_t count = s.drawWnd.candidateCount;
    EXPECT_GE(count, 1);
    EXPECT_EQ(count, s.predictor.CandidateCount);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(enabled(i), int32_t(i) < count) << i;

    // A bitmap object predicts nothing: the items are greyed again.
    QDXObject* bitmap = MakeBitmapObject(s, "b", 8, 8, [](int32_t, int32_t) { return 0xFF000000u; });
    s.factorWnd.AttachObject(bitmap);
    s.drawWnd.repredictRequest = 1;
    Frames(1);
    EXPECT_EQ(s.drawWnd.candidateCount, 0);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_FALSE(enabled(i)) << i;
    (void)object;
}

}  // namespace
}  // namespace editortest
