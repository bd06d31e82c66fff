// The size-fit keys of the method editor over the rows of the object draws
// and the gradients: M fits the drawn area to the object being edited (the
// position to 0, 0 and the size to the object's) wherever the rows hold a
// position and a size; N fits the drawn size to the source object of a kind
// that draws one; B takes the whole source (its corner to 0, 0 and its size)
// for the resized and rotated draws. A key that does not apply, or whose
// source object is missing, changes nothing and records nothing.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "document/model/QDXFactor.h"
#include "document/model/QDXObject.h"
#include "tests/editor/MethodTestSupport.h"

namespace editortest {
namespace {

// The five coordinate pairs of a factor, PointX[i], PointY[i].
using Points = std::array<int32_t, 10>;

Points PointsOf(const QDXFactor& f) { return {f.X1, f.Y1, f.X2, f.Y2, f.X3, f.Y3, f.X4, f.Y4, f.X5, f.Y5}; }

class SizeFitKeysTest : public MethodSceneTest {
protected:
    static constexpr int32_t kWidth = 90;   // of the edited object
    static constexpr int32_t kHeight = 70;
    static constexpr int32_t kSourceWidth = 33;
    static constexpr int32_t kSourceHeight = 21;

    void SetUp() override {
        MethodSceneTest::SetUp();
        EnterScene();
        ASSERT_TRUE(scene->document.AddObjectFromText("S", "Render(33,21,0,array(Fill(0,0,1,1,0,255)))"));
    }

    // A recipe object of kWidth x kHeight holding the one factor, current,
    // its factor bound.
    QDXFactor& BindSized(const std::string& factor) {
        const std::string name = "F" + std::to_string(m_objects++);
        const std::string definition =
            "Render(" + std::to_string(kWidth) + "," + std::to_string(kHeight) + ",0,array(" + factor + "))";
        EXPECT_TRUE(scene->document.AddObjectFromText(name.c_str(), definition.c_str())) << factor;
        QDXObject* object = scene->document.FindObject(name.c_str());
        scene->objectWnd.SetCurrentObject(name.c_str());
        scene->factorWnd.AttachObject(object);
        scene->UpdateFactorWndVisibility();
        Frames(1);
        EXPECT_EQ(M().Object(), object) << factor;
        EXPECT_NE(M().Factor(), nullptr) << factor;
        return F();
    }

private:
    int32_t m_objects = 0;
};

TEST_F(SizeFitKeysTest, KeysFitTheAreaAndTheSourceByKind) {
    constexpr int32_t W = kWidth, H = kHeight, SW = kSourceWidth, SH = kSourceHeight;
    struct Case {
        const char* name;
        std::string factor;
        uint8_t key;
        const char* tag;  // null: nothing happens
        // (index, value) of the coordinates that change, PointX[i] at 2i,
        // PointY[i] at 2i + 1.
        std::vector<std::pair<int32_t, int32_t>> changes;
        int32_t raised = 0;
    };
    const std::string place = "11,12,48,40,";
    const Case cases[] = {
        {"M: a plain draw's position and size", "Alpha(" + place + "\"S\",3,4,200)", 'M', "fitsize",
         {{0, 0}, {1, 0}, {2, W}, {3, H}}},
        {"N: its size to the source's", "Alpha(" + place + "\"S\",3,4,200)", 'N', "fitsize2", {{2, SW}, {3, SH}}},
        {"B: not for a plain draw", "Alpha(" + place + "\"S\",3,4,200)", 'B', nullptr, {}},
        {"B: the whole source of a resized draw", "ResizeAlpha(" + place + "\"S\",3,4,30,20,200)", 'B', "fitsize3",
         {{4, 0}, {5, 0}, {6, SW}, {7, SH}}},
        {"M: a rotated colour-space draw", "RotateAlphaColorSpace(" + place + "\"S\",5,6,30.5,1.25,-0.75,3,4,30,20,0,-20,30,-40,200)",
         'M', "fitsize", {{0, 0}, {1, 0}, {2, W}, {3, H}}},
        {"B: a rotated colour-space draw", "RotateAlphaColorSpace(" + place + "\"S\",5,6,30.5,1.25,-0.75,3,4,30,20,0,-20,30,-40,200)",
         'B', "fitsize3", {{4, 0}, {5, 0}, {6, SW}, {7, SH}}},
        {"N: a tone draw", "AlphaTone(" + place + "\"S\",3,4,64,128,192,256,336699,200)", 'N', "fitsize2",
         {{2, SW}, {3, SH}}},
        {"N: a colour-space blend", "ColorSpaceAlphaBlend(" + place + "\"S\",3,4,0,200)", 'N', "fitsize2",
         {{2, SW}, {3, SH}}},
        {"M: a gradient's area", "GradationH(3,4,50,40,ff0000ff,ffff0000)", 'M', "fitsize",
         {{0, 0}, {1, 0}, {2, W}, {3, H}}},
        {"N: a gradient draws no source", "GradationH(3,4,50,40,ff0000ff,ffff0000)", 'N', nullptr, {}},
        {"M: a mixed gradient with its list raised over the area rows",
         "MixGradationA(3,4,50,40,128,array(mixgradinfo(10,20,5,40,1,1,1,1,90,0,0,0,1,MIX)))", 'M', "fitsize",
         {{0, 0}, {1, 0}, {2, W}, {3, H}}, 1},
        {"M: a line has no position and size", "LineA(16,32,48,64,24,200)", 'M', nullptr, {}},
        {"N: the source is missing", "Alpha(" + place + "\"Gone\",3,4,200)", 'N', nullptr, {}},
        {"B: the source is missing", "ResizeAlpha(" + place + "\"Gone\",3,4,30,20,200)", 'B', nullptr, {}},
    };
    for (const Case& c : cases) {
        M().GradientListRaised = c.raised;
        QDXFactor& f = BindSized(c.factor);
        Points expected = PointsOf(f);
        for (const auto& [i, v] : c.changes) expected[size_t(i)] = v;
        const uint32_t records = Records();
        PressKey(c.key);
        EXPECT_EQ(PointsOf(f), expected) << c.name;
        EXPECT_EQ(Records(), records + (c.tag != nullptr ? 1u : 0u)) << c.name;
        if (c.tag != nullptr) {
            EXPECT_EQ(NewestTag(), c.tag) << c.name;
        }
    }
}

// The resized and rotated tone draws show no rows: B and N find no source
// corner or size bound, so the factor (and any factor laid out before it)
// keeps its coordinates, and no empty undo step is journalled.
TEST_F(SizeFitKeysTest, BLeavesTheToneDrawsWithoutRowsAlone) {
    QDXFactor& before = BindSized("ResizeAlpha(11,12,48,40,\"S\",3,4,30,20,200)");
    const Points earlier = PointsOf(before);
    for (const char* text : {"ResizeAlphaTone(11,12,48,40,\"S\",3,4,30,20,64,128,192,256,336699,200)",
                             "RotateToneC(11,12,48,40,\"S\",5,6,30,1,1,3,4,30,20,64,128,192,256,336699)"}) {
        QDXFactor& f = BindSized(text);
        const Points points = PointsOf(f);
        const uint32_t records = Records();
        PressKey('B');
        PressKey('N');
        EXPECT_EQ(PointsOf(f), points) << text;
        EXPECT_EQ(Records(), records) << text;
    }
    EXPECT_EQ(PointsOf(before), earlier);
}

}  // namespace
}  // namespace editortest
