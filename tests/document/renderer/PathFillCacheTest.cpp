// The kept coverage of the path factors: draws after edits of single steps,
// of a factor's start, of the object's scales, after the factor's outline
// record was built from elsewhere, and of an outline the rasteriser refuses,
// leave the pixels, messages and outline records of a draw that keeps
// nothing; and the kept coverage stays within its bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "document/renderer/PathFillCache.h"
#include "document/renderer/RenderContext.h"
#include "tests/document/renderer/ShapeRenderTestSupport.h"

namespace shape_render_test {
namespace {

constexpr int32_t kW = 40, kH = 30;

std::string RandomPath(std::mt19937& rng, int32_t steps) {
    auto c = [&rng](int32_t extent) { return std::to_string(int32_t(rng() % uint32_t(extent * 16 + 200)) - 100); };
    std::string text = "qdxpath(";
    for (int32_t i = 0; i < steps; ++i) {
        if (i > 0) text += ",";
        switch (rng() % 8) {
        case 0:
        case 1: text += "CircleCurve(" + c(kW) + "," + c(kH) + "," + c(kW) + "," + c(kH) + (rng() & 1 ? ",t)" : ",f)"); break;
        case 3: text += "Jump(" + c(kW) + "," + c(kH) + ")"; break;
        case 4: text += "Return"; break;
        case 5: text += "!Line(" + c(kW) + "," + c(kH) + ")"; break;
        default: text += "Line(" + c(kW) + "," + c(kH) + ")"; break;
        }
    }
    return text + ")";
}

class PathFillCacheTest : public ShapeDocumentTest {
protected:
    PathFillCache& Fills() { return m_doc.IdleRenderContext()->PathFills; }

    // The object drawn again (through the kept coverage where it matches), and
    // drawn once more with nothing kept: the same pixels, messages and
    // outline records.
    void ExpectAsFresh(QDXObject& object, bool fast, const std::string& what) {
        SCOPED_TRACE(what);
        object.RenderState = QDXObject::kNotDrawn;
        const bool drawn = Draw(object, fast);
        const std::string text = Text();
        const std::vector<uint32_t> pixels = rendertest::PixelsOf(object.Canvas);
        std::vector<std::vector<Element>> outlines;
        for (const QDXFactor* f : object.Factors) outlines.push_back(Elements(f->Diagram));

        Fills().Clear();
        object.RenderState = QDXObject::kNotDrawn;
        EXPECT_EQ(Draw(object, fast), drawn);
        EXPECT_EQ(Text(), text);
        EXPECT_EQ(rendertest::PixelsOf(object.Canvas), pixels);
        uint32_t i = 0;
        for (const QDXFactor* f : object.Factors) EXPECT_EQ(Elements(f->Diagram), outlines[i++]) << "factor " << i;
    }
};

TEST_F(PathFillCacheTest, DrawsAfterEditsEqualDrawsThatKeepNothing) {
    std::mt19937 rng(3);
    for (const char* scales : {"", "0.5,1.5,2.0,"}) {
        std::string text = "Render(" + std::to_string(kW) + "," + std::to_string(kH) + ",80204060," + scales + "array(";
        for (int32_t i = 0; i < 8; ++i) {
            if (i > 0) text += ",";
            const std::string x = std::to_string(rng() % (kW * 16)), y = std::to_string(rng() % (kH * 16));
            text += i % 2 == 0 ? "DiagramA(" + x + "," + y + ",200," + RandomPath(rng, 30) + ")"
                               : "Diagram(" + x + "," + y + ",3366cc,180," + RandomPath(rng, 30) + ")";
        }
        QDXObject& object = Add("Paths", text + "))");
        for (const bool fast : {true, false}) {
            ExpectAsFresh(object, fast, "first draw");
            ExpectAsFresh(object, fast, "unchanged");
        }
        const uint64_t skippedBefore = Fills().BuildsSkipped();
        for (int32_t edit = 0; edit < 60; ++edit) {
            QDXFactor& factor = *object.Factors.GetAt(rng() % object.Factors.GetCount());
            QDXPath& node = *factor.Path.GetAt(rng() % factor.Path.GetCount());
            const int32_t change = int32_t(rng() % 7);
            switch (change) {
            case 0: node.X += 1; break;
            case 1: node.Y -= 1; break;
            case 2: node.X2 += 1; break;
            case 3: node.CurveFlag = !node.CurveFlag; break;
            case 4: node.Type = node.Type == QDXPath::kLine ? QDXPath::kJump : QDXPath::kLine; break;
            case 5: factor.X1 += 1; break;
            default:
                // Built from elsewhere at other scales: the record no longer
                // holds the draw's outline.
                factor.BuildDiagram(2.0, 0.5, 1.0, nullptr);
                break;
            }
            ExpectAsFresh(object, edit % 3 == 0, "edit " + std::to_string(edit) + " of kind " + std::to_string(change));
        }
        object.ScaleX *= 1.25;
        ExpectAsFresh(object, false, "the object's x scale");
        EXPECT_GT(Fills().BuildsSkipped(), skippedBefore + 100) << "the factors not edited were laid again";
    }
    // A refused Arc is reported again when its fill is laid from what was
    // kept.
    QDXObject& refused = Add("Refused", "Render(8,8,0,array(Diagram(0,0,ff,128,qdxpath(Line(10,0),Arc(50,60,40,40)))))");
    for (int32_t draw = 0; draw < 2; ++draw) {
        ExpectAsFresh(refused, false, "refused arc");
        EXPECT_EQ(Text(), Named("Refused?0", kArcText));
    }
}

// A small bound: the least recently used entries go, one too large for it is
// drawn without being kept, and what is drawn is the fill's all the same.
TEST_F(PathFillCacheTest, KeepsWithinItsBound) {
    CSprite canvas, direct;
    ASSERT_TRUE(canvas.Create(kW, kH, false));
    ASSERT_TRUE(direct.Create(kW, kH, false));
    std::mt19937 rng(8);
    constexpr size_t kBound = 64 * 1024;
    PathFillCache fills(kBound);
    std::vector<QDXObject*> objects;
    for (int32_t i = 0; i < 12; ++i) {
        const int32_t steps = i == 11 ? 1500 : 25;  // the last one is too large to keep
        objects.push_back(&Add("O" + std::to_string(i), "Render(" + std::to_string(kW) + "," + std::to_string(kH) +
                                                         ",0,array(DiagramA(0,0,255," + RandomPath(rng, steps) + ")))"));
    }
    for (int32_t round = 0; round < 3; ++round)
        for (QDXObject* object : objects) {
            QDXFactor& factor = *object->Factors.GetAt(0);
            canvas.FillAllIfReady(0);
            direct.FillAllIfReady(0);
            bool filled = false;
            ASSERT_TRUE(fills.DrawPath(factor, 1, 1, 1, canvas, 16, true, 0, 200, nullptr, filled));
            const bool directFilled = direct.FillDiagramAlphaAa16(0, 0, kW, kH, factor.Diagram, 200);
            EXPECT_EQ(filled, directFilled);
            EXPECT_EQ(rendertest::PixelsOf(canvas), rendertest::PixelsOf(direct));
            EXPECT_LE(fills.Bytes(), kBound);
        }
    EXPECT_GT(fills.Entries(), 1u);
    EXPECT_LT(fills.Entries(), 11u) << "the oldest entries went";
}

}  // namespace
}  // namespace shape_render_test
