// The editor's preview: the affected objects, the cache a preparation builds,
// and above all that a preview render equals the full render of the same
// document while the edited factor changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "tests/document/renderer/RenderTestSupport.h"

namespace rendertest {
namespace {

constexpr int32_t kPreviewW = 48;
constexpr int32_t kPreviewH = 40;

// The largest difference of one channel between two canvases of one size.
int32_t PreviewMaxDifference(const CSprite& a, const CSprite& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return 1000;
    int32_t worst = 0;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x) {
            const uint32_t p = *a.PixelAt(x, y);
            const uint32_t q = *b.PixelAt(x, y);
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int32_t((p >> shift) & 0xFF) - int32_t((q >> shift) & 0xFF)));
        }
    return worst;
}

// The same with the colour channels weighed by their alpha (premultiplied,
// rounded): what the pixel contributes when it is laid over anything. The
// colour of a nearly transparent pixel is held in few steps of its own, so a
// rounding of the alpha moves it far; what it shows moves by the rounding.
// Also counts the pixels that differ by more than 2 that way.
int32_t PreviewMaxVisibleDifference(const CSprite& a, const CSprite& b, int32_t& above2) {
    above2 = 0;
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return 1000;
    int32_t worst = 0;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x) {
            const uint32_t p = *a.PixelAt(x, y);
            const uint32_t q = *b.PixelAt(x, y);
            const int32_t pa = int32_t(p >> 24), qa = int32_t(q >> 24);
            int32_t pixel = std::abs(pa - qa);
            for (int shift = 0; shift < 24; shift += 8) {
                const int32_t d = std::abs(int32_t((p >> shift) & 0xFF) * pa - int32_t((q >> shift) & 0xFF) * qa);
                pixel = std::max(pixel, (d + 127) / 255);
            }
            worst = std::max(worst, pixel);
            above2 += pixel > 2 ? 1 : 0;
        }
    return worst;
}

std::set<std::string> PreviewSetNames(CQDXCtrl& doc) {
    std::set<std::string> names;
    doc.AffectedObjects.ForEach([&](const char* key, QDXObject*&) { names.insert(key); });
    return names;
}

// What the editors do after a change of the edited factor: the object and its
// dependants back to "not drawn".
void PreviewInvalidate(CQDXCtrl& doc, const char* name) {
    doc.FindObject(name, nullptr, "")->RenderState = QDXObject::kNotDrawn;
    doc.InvalidateDependents(name);
}

// ---- random documents ----

class PreviewDocumentMaker {
public:
    explicit PreviewDocumentMaker(uint32_t seed) : m_rng(seed) {}

    int R(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    std::string Colour() {
        static const char* const kColours[] = {"ff0000", "00ff00", "0000ff", "ffcc00", "336699", "ffffff", "000000",
                                               "884422", "20c0a0", "c040c0"};
        return kColours[R(0, 9)];
    }
    std::string AColour() {
        static const char* const kAlphas[] = {"ff", "80", "40", "c0", "00"};
        return std::string(kAlphas[R(0, 4)]) + Colour();
    }
    std::string N(int lo, int hi) { return std::to_string(R(lo, hi)); }
    // A pixel rectangle x, y, w, h partly inside the canvas.
    std::string Rect() { return N(-8, 40) + "," + N(-8, 32) + "," + N(1, 40) + "," + N(1, 36); }
    std::string Level() { return std::to_string(R(0, 3) == 0 ? 255 : R(1, 254)); }

    // One factor text; sources are the objects this one may draw, counts their
    // factor counts (for GhostFactor numbers).
    std::string Factor(const std::vector<std::string>& sources, const std::vector<int>& counts, int index) {
        const bool haveSource = !sources.empty();
        std::string src;
        int srcIndex = 0;
        if (haveSource) {
            srcIndex = R(0, int(sources.size()) - 1);
            src = "\"" + sources[srcIndex] + "\"";
            if (index > 0 && R(0, 9) == 0) src = "\"_PrevObject\"";
        }
        const int pick = R(0, haveSource ? 25 : 13);
        switch (pick) {
        case 0: return "Circle(" + N(0, 768) + "," + N(0, 640) + "," + N(32, 400) + "," + Colour() + "," + Level() + ")";
        case 1: return "Box(" + N(0, 700) + "," + N(0, 600) + "," + N(100, 768) + "," + N(100, 640) + "," + N(16, 96) + "," + Colour() + "," + Level() + ")";
        case 2: return "Line(" + N(0, 768) + "," + N(0, 640) + "," + N(0, 768) + "," + N(0, 640) + "," + N(16, 120) + "," + Colour() + "," + Level() + ")";
        case 3: return "Square(" + N(0, 600) + "," + N(0, 500) + "," + N(100, 600) + "," + N(100, 500) + "," + Colour() + "," + Level() + ")";
        case 4: return "Ellipse(" + N(0, 300) + "," + N(0, 300) + "," + N(400, 768) + "," + N(300, 640) + "," + N(300, 500) + "," + N(200, 400) + "," + Colour() + "," + Level() + ")";
        case 5: return "CircleA(" + N(0, 768) + "," + N(0, 640) + "," + N(32, 300) + "," + Level() + ")";
        case 6: return "Fill(" + Rect() + "," + Colour() + "," + Level() + ")";
        case 7: return "FillC(" + Rect() + "," + Colour() + "," + Level() + ")";
        case 8: return "GradationH(" + Rect() + "," + AColour() + "," + AColour() + ")";
        case 9: return "GradationV(" + Rect() + "," + AColour() + "," + AColour() + ")";
        case 10: return "MulSaturation(" + Rect() + ",65536,65536," + N(0, 90000) + ",0,3)";
        case 11: return "MulAddBrightness(" + Rect() + "," + N(20000, 70000) + "," + N(0, 3276800) + ")";
        case 12: return "Blur(" + Rect() + "," + N(1, 4) + ",0,255)";
        case 13: return "Mosaic(" + Rect() + "," + N(2, 6) + "," + N(2, 6) + ")";
        case 14:
        case 15: return "Alpha(" + Rect() + "," + src + "," + N(0, 20) + "," + N(0, 20) + "," + Level() + ")";
        case 16: return "Blend(" + Rect() + "," + src + "," + N(0, 20) + "," + N(0, 20) + "," + Level() + ")";
        case 17: return "Copy(" + Rect() + "," + src + "," + N(0, 20) + "," + N(0, 20) + ")";
        case 18: return "Layer(" + Rect() + "," + src + "," + N(0, 20) + "," + N(0, 20) + "," + Level() + ")";
        case 19: return "ResizeAlpha(" + Rect() + "," + src + ",0,0," + N(4, 48) + "," + N(4, 40) + "," + Level() + ")";
        case 20: return "RotateAlpha(" + Rect() + "," + src + "," + N(0, 40) + "," + N(0, 30) + "," + N(0, 6) + ".5,1,1,0,0,48,40," + Level() + ")";
        case 21: return "AlphaTone(" + Rect() + "," + src + ",0,0," + N(0, 256) + "," + N(0, 256) + "," + N(0, 256) + "," + N(64, 256) + "," + Colour() + "," + Level() + ")";
        case 22: return std::string(R(0, 1) ? "Mul(" : "Screen(") + Rect() + ",0," + src + ",0,0," + Level() + ")";
        case 23: return "Back(" + Rect() + "," + src + ",0,0," + Level() + ")";
        case 24: {
            const int count = counts[size_t(srcIndex)];
            return "GhostFactor(\"" + sources[size_t(srcIndex)] + "\"," + N(0, count - 1) + ")";
        }
        default: return "GhostObject(\"" + sources[size_t(srcIndex)] + "\",\"\",\"\",\"\",\"\")";
        }
    }

    // Objects O0..O(n-1); each may draw the ones before it.
    std::vector<std::string> Texts(int objects, std::vector<int>& counts) {
        std::vector<std::string> names;
        std::vector<std::string> texts;
        for (int o = 0; o < objects; ++o) {
            const int wanted = R(5, 50);
            std::string list;
            std::vector<int> outlines;  // the factors a FrameRef or SetMaskRef may name
            int count = 0;
            while (count < wanted) {
                if (count > 0) list += ",";
                // Now and then a mask, a reference to an outline or a Foreach.
                const int structure = R(0, 15);
                if (structure == 0) {
                    list += R(0, 1) ? "SetMask(" + Rect() + ",\"\",0,0)" : std::string("ClearMask()");
                } else if (structure == 1 && !outlines.empty()) {
                    const std::string k = std::to_string(outlines[size_t(R(0, int(outlines.size()) - 1))]);
                    list += R(0, 1) ? "FrameRef(" + k + "," + N(16, 64) + "," + Colour() + "," + Level() + ")"
                                    : "SetMaskRef(" + k + ")";
                } else if (structure == 2 && !names.empty()) {
                    const std::string first = names[size_t(R(0, int(names.size()) - 1))];
                    const std::string second = names[size_t(R(0, int(names.size()) - 1))];
                    list += "TargetList(FTI(\"" + first + "\",\"\",\"\",\"\"),FTI(\"" + second +
                            "\",\"\",\"\",\"\")),!Alpha(" + Rect() + ",\"_Template1\",0,0," + Level() +
                            "),Foreach(" + std::to_string(count + 1) + "," + std::to_string(count) + ",0,-1)";
                    count += 3;
                    continue;
                } else {
                    if (R(0, 11) == 0) list += "!";
                    const std::string factor = Factor(names, counts, count);
                    for (const char* outline : {"Circle(", "Box(", "Line(", "Ellipse(", "CircleA("})
                        if (factor.rfind(outline, 0) == 0) outlines.push_back(count);
                    list += factor;
                }
                ++count;
            }
            const char* background = R(0, 2) == 0 ? "0" : (R(0, 1) ? "ff203040" : "80ffffff");
            texts.push_back(Recipe(kPreviewW, kPreviewH, list, background));
            names.push_back("O" + std::to_string(o));
            counts.push_back(count);
        }
        return texts;
    }

    // The same change in both copies of the edited factor.
    void Change(QDXFactor& a, QDXFactor& b) {
        const int scale = a.Kind < 200 ? 16 : 1;
        const int dx = R(-6, 6) * scale;
        const int dy = R(-6, 6) * scale;
        const uint32_t colour = uint32_t(R(0, 0xFFFFFF)) | 0xFF000000u;
        const uint8_t level = uint8_t(R(1, 255));
        for (QDXFactor* f : {&a, &b}) {
            f->X1 += dx;
            f->Y1 += dy;
            if (f->Kind < 200) {
                f->X3 += dx;
                f->Y3 += dy;
            }
            f->Color1 = colour;
            f->Alpha = level;
        }
    }

private:
    std::mt19937 m_rng;
};

class PreviewCacheTest : public RenderTest {};

// The main property: for random documents of objects drawing each other and
// a random edited factor, each preview render (RenderEditable over the
// caches) equals the full render of a twin document after the same changes:
// within 2 per channel of the premultiplied pixel where layers were
// composited (8-bit source-over is not associative; 3 on a handful of the
// pixels), and exactly where none was.
TEST_F(PreviewCacheTest, PreviewEqualsTheFullRenderWhileTheEditedFactorChanges) {
    int compared = 0;
    int layered = 0;
    int cached = 0;
    int worstAbove2 = 0;  // pixels beyond 2 over all comparisons
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        PreviewDocumentMaker maker(seed);
        std::vector<int> counts;
        const int objects = maker.R(2, 5);
        const std::vector<std::string> texts = maker.Texts(objects, counts);
        CQDXCtrl preview;
        CQDXCtrl full;
        for (int o = 0; o < objects; ++o) {
            const std::string name = "O" + std::to_string(o);
            ASSERT_TRUE(preview.AddObjectFromText(name.c_str(), texts[size_t(o)].c_str())) << texts[size_t(o)];
            ASSERT_TRUE(full.AddObjectFromText(name.c_str(), texts[size_t(o)].c_str()));
        }
        const int editedObject = maker.R(0, objects - 1);
        const std::string editedName = "O" + std::to_string(editedObject);
        const uint32_t position = uint32_t(maker.R(0, counts[size_t(editedObject)] - 1));
        SCOPED_TRACE("seed " + std::to_string(seed) + ", edited " + editedName + "?" + std::to_string(position));

        CStr_base<64> error;
        preview.RenderForEditor(editedName.c_str(), position, false, &error);
        const std::set<std::string> affected = PreviewSetNames(preview);
        // On these documents the affected objects are the edited one and its
        // dependants by the document's own dependency walk.
        CMapSingle<QDXObject*, 64, 32> dependents;
        full.CollectDependents(editedName.c_str(), dependents, true, true);
        std::set<std::string> expected{editedName};
        dependents.ForEach([&](const char* key, QDXObject*&) { expected.insert(key); });
        ASSERT_EQ(affected, expected);
        for (const std::string& name : affected)
            if (name != editedName) preview.RenderAffectedObject(name.c_str(), false, &error);

        QDXFactor& previewFactor = *preview.FindObject(editedName.c_str(), nullptr, "")->Factors.GetAt(position);
        QDXFactor& fullFactor = *full.FindObject(editedName.c_str(), nullptr, "")->Factors.GetAt(position);
        for (int round = 0; round < 3; ++round) {
            if (round > 0) maker.Change(previewFactor, fullFactor);
            PreviewInvalidate(preview, editedName.c_str());
            PreviewInvalidate(full, editedName.c_str());
            // Render every affected object in both documents, then compare:
            // exact unless a layer was composited somewhere in the set (a
            // source drawn from layers passes its rounding on).
            std::vector<bool> rendered;
            bool anyLayers = false;
            for (const std::string& name : affected) {
                QDXObject& p = *preview.FindObject(name.c_str(), nullptr, "");
                QDXObject& f = *full.FindObject(name.c_str(), nullptr, "");
                CStr_base<64> previewError;
                CStr_base<64> fullError;
                const bool previewOk = p.RenderEditable(preview.AffectedObjects, false, &previewError);
                const bool fullOk = f.Render(false, &fullError);
                ASSERT_EQ(previewOk, fullOk) << name << "\npreview: " << previewError.GetText()
                                             << "\nfull: " << fullError.GetText();
                rendered.push_back(fullOk);
                cached += p.CacheActive ? 1 : 0;
                anyLayers |= p.CacheActive && p.CacheSprites.GetCount() > (p.CacheStartIndex > 0 ? 1u : 0u);
            }
            layered += anyLayers ? 1 : 0;
            size_t k = 0;
            for (const std::string& name : affected) {
                if (!rendered[k++]) continue;
                ++compared;
                QDXObject& p = *preview.FindObject(name.c_str(), nullptr, "");
                QDXObject& f = *full.FindObject(name.c_str(), nullptr, "");
                const std::string where = name + " round " + std::to_string(round) + ", cache " +
                                          std::to_string(p.CacheSprites.GetCount()) + " canvases from " +
                                          std::to_string(p.CacheStartIndex);
                if (!anyLayers) {
                    EXPECT_EQ(PreviewMaxDifference(p.Canvas, f.Canvas), 0) << where;
                    continue;
                }
                // The roundings of several translucent draws that overlap in
                // one layer add up, and a later brightness or saturation gain
                // can carry a difference of 2 to 3 on a rare pixel.
                int32_t above2 = 0;
                EXPECT_LE(PreviewMaxVisibleDifference(p.Canvas, f.Canvas, above2), 3) << where;
                EXPECT_LE(above2, 2) << where;
                worstAbove2 += above2;
            }
        }
    }
    // The documents exercise what they are meant to.
    EXPECT_GT(compared, 200);
    EXPECT_GT(layered, 150);
    EXPECT_GT(cached, 400);
    EXPECT_LE(worstAbove2, 20);
}

}  // namespace
}  // namespace rendertest

namespace rendertest {
namespace {

// The premise of the layers: a factor that does not break the layer cache,
// drawn on a transparent canvas and laid over a picture with the Alpha rule,
// gives what it gives drawn on that picture directly. (The rotated Alpha and
// Blend draws are supersampled over the canvas itself and fail this by up to
// ten per channel at their edges: they break the layer cache.)
TEST_F(PreviewCacheTest, LayerSafeFactorsDrawTheSameOnALayer) {
    const char* const kFactors[] = {
        "Circle(384,320,300,ff8800,200)",
        "Circle(384,320,300,ff8800,255)",
        "Box(100,100,600,500,40,3366cc,180)",
        "Line(20,30,700,600,60,cc2222,255)",
        "Square(50,60,500,400,40a060,140)",
        "Ellipse(100,100,600,500,350,300,8040c0,200)",
        "Fill(3,4,30,20,ffffff,160)",
        "Fill(3,4,30,20,ffffff,255)",
        "Alpha(2,3,30,30,\"S\",0,0,255)",
        "Alpha(2,3,30,30,\"S\",0,0,120)",
        "Blend(2,3,30,30,\"S\",0,0,90)",
        "Blend(2,3,30,30,\"S\",0,0,255)",
        "ResizeAlpha(2,3,40,30,\"S\",0,0,16,16,255)",
        "ResizeBlend(2,3,40,30,\"S\",0,0,16,16,100)",
        "AlphaTone(2,3,30,30,\"S\",0,0,100,50,200,180,00ff00,200)",
        "BlendTone(2,3,30,30,\"S\",0,0,100,50,200,180,00ff00,200)",
        "RotateAlphaTone(2,3,40,30,\"T\",20,15,2.5,1,1,0,0,48,40,100,50,200,180,00ff00,180)",
    };
    Add("S", Recipe(16, 16, "GradationHV(0,0,16,16,ffff0000,8000ff00,400000ff,00ffffff)", "0"));
    Add("T", Recipe(kPreviewW, kPreviewH, "GradationHV(0,0,48,40,ffff0000,8000ff00,400000ff,00ffffff)", "0"));
    for (const char* text : kFactors) {
        SCOPED_TRACE(text);
        const std::string under =
            "GradationH(0,0,48,40,ff204080,20e0c040),Circle(200,200,200,ffffff,90),Fill(30,0,18,40,00000000,255)";
        Add("Direct", Recipe(kPreviewW, kPreviewH, under + "," + text));
        Add("Under", Recipe(kPreviewW, kPreviewH, under));
        Add("Alone", Recipe(kPreviewW, kPreviewH, text));
        ASSERT_FALSE(Object("Direct").Factors.GetLast()->BreaksLayerCache());
        ASSERT_TRUE(Render("Direct")) << this->text;
        ASSERT_TRUE(Render("Under"));
        ASSERT_TRUE(Render("Alone"));
        Object("Under").Canvas.DrawAlpha(0, 0, Object("Alone").Canvas, 0, 0, kPreviewW, kPreviewH);
        // Exact but for the tone kinds, whose tint is mixed over the pixel
        // below in sixteenths before it is rounded.
        EXPECT_LE(PreviewMaxDifference(Object("Direct").Canvas, Object("Under").Canvas),
                  std::string(text).find("Tone") != std::string::npos ? 1 : 0);
        for (const char* name : {"Direct", "Under", "Alone"}) ASSERT_TRUE(doc.DeleteObject(name));
    }
}

}  // namespace
}  // namespace rendertest

namespace rendertest {
namespace {

// A document prepared for the preview (doc) and its twin rendered in full.
class PreviewTwinTest : public RenderTest {
protected:
    void AddBoth(const char* name, const std::string& text) {
        Add(name, text);
        ASSERT_TRUE(twin.AddObjectFromText(name, text.c_str())) << text;
    }
    QDXObject& Twin(const char* name) { return *twin.FindObject(name, nullptr, ""); }
    bool Prepare(const char* name, uint32_t position) {
        CStr_base<64> error("left over");
        const bool ok = doc.RenderForEditor(name, position, false, &error);
        text = error.GetText();
        return ok;
    }
    // The same change to factor `position` of `name` in both documents, then
    // both back to "not drawn" with their dependants.
    template <class Change>
    void ChangeBoth(const char* name, uint32_t position, Change change) {
        change(*Object(name).Factors.GetAt(position));
        change(*Twin(name).Factors.GetAt(position));
        PreviewInvalidate(doc, name);
        PreviewInvalidate(twin, name);
    }
    // Draws the object with the preview and its twin in full; both must
    // succeed. The largest channel difference.
    int32_t Compare(const char* name) {
        CStr_base<64> previewError;
        CStr_base<64> fullError;
        const bool previewOk = Object(name).RenderEditable(doc.AffectedObjects, false, &previewError);
        const bool fullOk = Twin(name).Render(false, &fullError);
        EXPECT_TRUE(previewOk) << previewError.GetText();
        EXPECT_TRUE(fullOk) << fullError.GetText();
        return PreviewMaxDifference(Object(name).Canvas, Twin(name).Canvas);
    }

    CQDXCtrl twin;
};

const std::string kPreviewSource = Recipe(16, 16, "Circle(128,128,100,ff0000,200)", "40ffffff");

void MoveAndRecolour(QDXFactor& f) {
    f.X3 += 40;
    f.Width += 16;
    f.Color1 = 0xFF2080C0u;
}

// Runs of layer-safe factors share a layer; a disabled factor does not split
// a run, a layer-breaking one does. Where no two draws of a layer overlap the
// preview is exact.
TEST_F(PreviewTwinTest, LayerRunsAndExactPreview) {
    AddBoth("S", kPreviewSource);
    for (const bool copyEnabled : {false, true}) {
        SCOPED_TRACE(copyEnabled ? "copy enabled" : "copy disabled");
        const std::string copy = std::string(copyEnabled ? "" : "!") + "Copy(0,30,8,8,\"S\",0,0)";
        AddBoth("A", Recipe(kPreviewW, kPreviewH,
                            "Fill(0,0,48,40,336699,255),Circle(384,320,120,ffcc00,180),"
                            "Alpha(0,0,16,16,\"S\",0,0,255),Alpha(16,0,16,16,\"S\",0,0,120)," +
                                copy + ",Circle(700,100,60,00ff00,255),Copy(32,24,16,16,\"S\",0,0),"
                                "Blend(0,24,16,16,\"S\",0,0,90)"));
        ASSERT_TRUE(Prepare("A", 1));
        QDXObject& a = Object("A");
        EXPECT_TRUE(a.CacheActive);
        EXPECT_EQ(a.CacheStartIndex, 1);
        EXPECT_EQ(a.CacheEditIndex, 1);
        // The base canvas and a layer per run: (2, 3, 5) and (7), or (2, 3),
        // (5) and (7) with the Copy between them.
        EXPECT_EQ(a.CacheSprites.GetCount(), copyEnabled ? 4u : 3u);
        for (int round = 0; round < 3; ++round) {
            if (round > 0) ChangeBoth("A", 1, MoveAndRecolour);
            EXPECT_EQ(Compare("A"), 0) << "round " << round;
        }
        ASSERT_TRUE(doc.DeleteObject("A"));
        ASSERT_TRUE(twin.DeleteObject("A"));
    }
}

// A layer is composited over the rectangle its factors drew on only; a layer
// whose factors left it transparent adds nothing. The picture is the same.
TEST_F(PreviewTwinTest, LayerCoversOnlyWhatItsFactorsDrew) {
    AddBoth("S", kPreviewSource);
    AddBoth("A", Recipe(kPreviewW, kPreviewH,
                        "Fill(0,0,48,40,336699,255),Circle(384,320,120,ffcc00,180),"
                        "Alpha(20,10,16,16,\"S\",0,0,255),Copy(32,24,16,16,\"S\",0,0),"
                        "Alpha(4,4,16,16,\"S\",0,0,0)"));
    ASSERT_TRUE(Prepare("A", 1));
    QDXObject& a = Object("A");
    ASSERT_EQ(a.CacheSprites.GetCount(), 3u);
    // The source's circle (radius 100/16 about 8,8) drawn at (20, 10).
    const CSprite& small = *a.CacheSprites.GetAt(1);
    EXPECT_GE(small.GetClipLeft(), 20);
    EXPECT_GE(small.GetClipTop(), 10);
    EXPECT_LE(small.GetClipRight(), 36);
    EXPECT_LE(small.GetClipBottom(), 26);
    EXPECT_LT(small.GetClipLeft(), small.GetClipRight());
    EXPECT_LT(small.GetClipTop(), small.GetClipBottom());
    for (int32_t y = 0; y < small.GetHeight(); ++y)
        for (int32_t x = 0; x < small.GetWidth(); ++x)
            if (x < small.GetClipLeft() || x >= small.GetClipRight() || y < small.GetClipTop() ||
                y >= small.GetClipBottom()) {
                ASSERT_EQ(*small.PixelAt(x, y), 0u) << x << "," << y;
            }
    const CSprite& empty = *a.CacheSprites.GetAt(2);
    EXPECT_EQ(empty.GetClipRight() - empty.GetClipLeft(), 0);
    for (int round = 0; round < 3; ++round) {
        if (round > 0) ChangeBoth("A", 1, MoveAndRecolour);
        EXPECT_EQ(Compare("A"), 0) << "round " << round;
    }
}

// The shape of the cache: no base canvas when nothing comes before the first
// factor that depends on the edit; the factors before it otherwise.
TEST_F(PreviewTwinTest, BaseCanvasAndRestartIndex) {
    struct Case {
        const char* factors;
        uint32_t position;
        int32_t restart;
        uint32_t canvases;
    };
    const Case kCases[] = {
        // Position 0: no base canvas; the Alpha after it has a layer.
        {"Circle(384,320,120,ffcc00,180),Alpha(0,0,16,16,\"S\",0,0,255)", 0, 0, 1},
        // Everything before the edited factor in the base canvas.
        {"Fill(0,0,48,40,336699,255),Circle(100,100,80,ff0000,255),Circle(384,320,120,ffcc00,180)", 2, 2, 1},
        // A FrameRef naming the edited factor moves the restart to itself.
        {"Fill(0,0,48,40,336699,255),FrameRef(2,16,ff0000,255),Circle(384,320,120,ffcc00,180)", 2, 1, 1},
        // The first factor depends on the edit: the base canvas goes again.
        {"FrameRef(1,16,ff0000,255),Circle(384,320,120,ffcc00,180)", 1, 0, 0},
        // Disabled factors before the edited one: a base canvas of the
        // background alone.
        {"!Fill(0,0,48,40,336699,255),Circle(384,320,120,ffcc00,180)", 1, 1, 1},
        // A mask before the edited factor ends the base canvas there.
        {"Fill(0,0,48,40,336699,255),SetMask(4,4,20,20,\"\",0,0),Circle(384,320,120,ffcc00,180)", 2, 1, 1},
        // A draw of the edited object's user ends it too.
        {"Fill(0,0,48,40,336699,255),Alpha(0,0,16,16,\"U\",0,0,255),Circle(384,320,120,ffcc00,180)", 2, 1, 1},
    };
    AddBoth("S", kPreviewSource);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.factors);
        AddBoth("A", Recipe(kPreviewW, kPreviewH, c.factors, "ff808080"));
        AddBoth("U", Recipe(16, 16, "GhostFactor(\"A\"," + std::to_string(c.position) + ")"));
        ASSERT_TRUE(Prepare("A", c.position)) << text;
        EXPECT_EQ(Object("A").CacheStartIndex, c.restart);
        EXPECT_EQ(Object("A").CacheSprites.GetCount(), c.canvases);
        for (int round = 0; round < 2; ++round) {
            if (round > 0) ChangeBoth("A", c.position, MoveAndRecolour);
            EXPECT_EQ(Compare("A"), 0) << "round " << round;
        }
        for (const char* name : {"A", "U"}) {
            ASSERT_TRUE(doc.DeleteObject(name));
            ASSERT_TRUE(twin.DeleteObject(name));
        }
    }
}

TEST_F(PreviewTwinTest, PreparationsThatAreRefused) {
    Add("A", Recipe(8, 8, "Circle(64,64,40,ff0000,255)"));
    Add("B", Recipe(8, 8, "Alpha(0,0,8,8,\"A\",0,0,255)"));
    ASSERT_TRUE(Prepare("A", 0));
    QDXFactor* edited = doc.EditedFactor;
    const std::set<std::string> before = PreviewSetNames(doc);
    EXPECT_EQ(before, (std::set<std::string>{"A", "B"}));

    // No such object; a position at the end of a vector object's list: false,
    // and nothing but the error text changes.
    EXPECT_FALSE(Prepare("Nobody", 0));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(Prepare("A", 1));
    EXPECT_EQ(text, "");
    EXPECT_EQ(doc.EditedFactor, edited);
    EXPECT_EQ(PreviewSetNames(doc), before);
    EXPECT_TRUE(Object("A").CacheActive);

    // An object outside the set: false, nothing changes.
    Add("C", Recipe(8, 8, "Circle(64,64,40,ff0000,255)"));
    CStr_base<64> error;
    EXPECT_FALSE(doc.RenderAffectedObject("C", false, &error));
    EXPECT_FALSE(Object("C").CacheActive);
    EXPECT_EQ(Object("C").CacheSprites.GetCount(), 0u);
    EXPECT_TRUE(doc.RenderAffectedObject("B", false, &error));
    EXPECT_TRUE(Object("B").CacheActive);
    EXPECT_EQ(Object("B").CacheStartIndex, 0);
}

// A non-vector object: the set is collected, no cache becomes active, and
// RenderEditable is the plain renderer.
TEST_F(PreviewTwinTest, NonVectorObjectCollectsItsUsersOnly) {
    Add("B", Recipe(8, 8, "Alpha(0,0,8,8,\"_Template1\",0,0,255)"));
    Add("C", Recipe(8, 8, "Circle(64,64,40,ff0000,255)"));
    Object("C").CacheActive = true;  // left over from an earlier preparation
    ASSERT_TRUE(Prepare("_Template1", 3));
    EXPECT_EQ(doc.EditedFactor, nullptr);
    EXPECT_EQ(PreviewSetNames(doc), (std::set<std::string>{"B", "_Template1"}));
    EXPECT_FALSE(Object("C").CacheActive);
    EXPECT_FALSE(Object("_Template1").CacheActive);
    CStr_base<64> error;
    EXPECT_TRUE(Object("_Template1").RenderEditable(doc.AffectedObjects, false, &error));
    EXPECT_EQ(Object("_Template1").RenderState, QDXObject::kDrawn);
}

// The affected objects: every object that uses the edited one, directly or
// through others, whatever order the document's map keeps them in.
TEST_F(PreviewTwinTest, AffectedObjects) {
    const char* const kNameSets[][3] = {{"a", "b", "c"}, {"c", "b", "a"}, {"q", "zz", "m"}, {"Obj9", "Obj1", "x"}};
    for (const auto& names : kNameSets) {
        CQDXCtrl chain;
        const std::string a = names[0], b = names[1], c = names[2];
        ASSERT_TRUE(chain.AddObjectFromText(c.c_str(), Recipe(8, 8, "Alpha(0,0,8,8,\"" + b + "\",0,0,255)").c_str()));
        ASSERT_TRUE(chain.AddObjectFromText(b.c_str(), Recipe(8, 8, "Copy(0,0,8,8,\"" + a + "\",0,0)").c_str()));
        ASSERT_TRUE(chain.AddObjectFromText(a.c_str(), Recipe(8, 8, "Circle(64,64,40,ff0000,255)").c_str()));
        ASSERT_TRUE(chain.AddObjectFromText("other", Recipe(8, 8, "Circle(64,64,40,ff0000,255)").c_str()));
        ASSERT_TRUE(chain.RenderForEditor(a.c_str(), 0, false, nullptr));
        EXPECT_EQ(PreviewSetNames(chain), (std::set<std::string>{a, b, c})) << a << b << c;
    }

    struct Case {
        const char* user;  // the factors of object X
        bool affected;
        bool ghosted;
    };
    const Case kCases[] = {
        {"Alpha(0,0,8,8,\"A\",0,0,255)", true, false},
        {"!Alpha(0,0,8,8,\"A\",0,0,255)", false, false},
        {"Alpha(0,0,8,8,\"U\",0,0,255)", false, false},
        // "_PrevObject" stands for the object drawn before.
        {"Alpha(0,0,8,8,\"U\",0,0,255),Alpha(0,0,8,8,\"_PrevObject\",0,0,255)", false, false},
        {"Alpha(0,0,8,8,\"B\",0,0,255),Alpha(0,0,8,8,\"_PrevObject\",0,0,255)", true, false},
        // A GhostFactor is affected by its object's name, and flags a
        // borrowing of the edited factor.
        {"GhostFactor(\"A\",1)", true, true},
        {"GhostFactor(\"A\",0)", true, false},
        {"GhostFactor(\"U\",0)", false, false},
        // ... and stands for the factor it borrows.
        {"GhostFactor(\"G\",0)", true, false},
        // A GhostObject by its object or a template name as written.
        {"GhostObject(\"U\",\"\",\"\",\"\",\"\")", false, false},
        {"GhostObject(\"U\",\"\",\"A\",\"\",\"\")", true, false},
        {"GhostObject(\"B\",\"\",\"\",\"\",\"\")", true, false},
        // A Foreach by the entries of its target list and its repeated factor,
        // a borrowed one included.
        {"TargetList(FTI(\"U\",\"\",\"\",\"\"),FTI(\"A\",\"\",\"\",\"\")),!Alpha(0,0,8,8,\"_Template1\",0,0,255),"
         "Foreach(1,0,0,-1)",
         true, false},
        {"TargetList(FTI(\"U\",\"\",\"\",\"\")),!Alpha(0,0,8,8,\"_Template1\",0,0,255),Foreach(1,0,0,-1)", false,
         false},
        {"TargetList(FTI(\"U\",\"\",\"\",\"\")),GhostFactor(\"A\",1),Foreach(1,0,0,-1)", true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.user);
        CQDXCtrl d;
        ASSERT_TRUE(d.AddObjectFromText("A", Recipe(8, 8, "Fill(0,0,8,8,ff0000,255),Circle(64,64,40,00ff00,255)").c_str()));
        ASSERT_TRUE(d.AddObjectFromText("B", Recipe(8, 8, "Copy(0,0,8,8,\"A\",0,0)").c_str()));
        ASSERT_TRUE(d.AddObjectFromText("G", Recipe(8, 8, "Alpha(0,0,8,8,\"B\",0,0,255)").c_str()));
        ASSERT_TRUE(d.AddObjectFromText("U", Recipe(8, 8, "Circle(64,64,40,ff0000,255)").c_str()));
        ASSERT_TRUE(d.AddObjectFromText("X", Recipe(8, 8, c.user).c_str()));
        d.EditedFactorGhosted = true;  // a preparation starts from a cleared flag
        ASSERT_TRUE(d.RenderForEditor("A", 1, false, nullptr));
        std::set<std::string> expected{"A", "B", "G"};
        if (c.affected) expected.insert("X");
        EXPECT_EQ(PreviewSetNames(d), expected);
        EXPECT_EQ(d.EditedFactorGhosted, c.ghosted);
    }
}

// Each preparation clears every cache and starts the flag afresh.
TEST_F(PreviewTwinTest, PreparationStartsAfresh) {
    Add("A", Recipe(8, 8, "Circle(64,64,40,ff0000,255),Circle(64,64,20,00ff00,255)"));
    Add("B", Recipe(8, 8, "GhostFactor(\"A\",1)"));
    ASSERT_TRUE(Prepare("A", 1));
    EXPECT_TRUE(doc.EditedFactorGhosted);
    CStr_base<64> error;
    ASSERT_TRUE(doc.RenderAffectedObject("B", false, &error));
    EXPECT_TRUE(Object("B").CacheActive);
    ASSERT_TRUE(Prepare("A", 0));
    EXPECT_FALSE(doc.EditedFactorGhosted);
    EXPECT_FALSE(Object("B").CacheActive);
    EXPECT_EQ(doc.EditedFactor, Object("A").Factors.GetAt(0));
}

// Object B draws the edited object A: its cache holds everything before that
// draw, and its preview follows the edit.
TEST_F(PreviewTwinTest, AffectedObjectCacheFollowsTheEdit) {
    AddBoth("S", kPreviewSource);
    AddBoth("A", Recipe(kPreviewW, kPreviewH, "Circle(384,320,120,ffcc00,180)"));
    AddBoth("B", Recipe(kPreviewW, kPreviewH,
                        "GradationH(0,0,48,40,ff204080,ffe0c040),Copy(0,0,16,16,\"S\",0,0),"
                        "Alpha(0,0,48,40,\"A\",0,0,200),Alpha(30,20,16,16,\"S\",0,0,255),Mul(0,0,10,10,0,\"S\",0,0,255),"
                        "Circle(100,500,60,ffffff,255)",
                        "ff000000"));
    ASSERT_TRUE(Prepare("A", 0));
    CStr_base<64> error;
    ASSERT_TRUE(doc.RenderAffectedObject("B", false, &error)) << error.GetText();
    QDXObject& b = Object("B");
    EXPECT_EQ(b.CacheStartIndex, 2);
    EXPECT_EQ(b.CacheEditIndex, -1);
    EXPECT_EQ(b.CacheSprites.GetCount(), 3u);  // base, (3), (5)
    for (int round = 0; round < 3; ++round) {
        if (round > 0) ChangeBoth("A", 0, MoveAndRecolour);
        EXPECT_EQ(Compare("A"), 0);
        EXPECT_EQ(Compare("B"), 0) << "round " << round;
    }
}

// A factor of the edited object that draws the object itself: the base
// canvas ends before it, and the preview reports the cycle.
TEST_F(PreviewTwinTest, EditedObjectDrawingItselfIsACycle) {
    Add("A", Recipe(8, 8, "Fill(0,0,8,8,ff0000,255),Alpha(0,0,8,8,\"A\",0,0,255),Circle(64,64,40,00ff00,255)"));
    ASSERT_TRUE(Prepare("A", 2));
    EXPECT_EQ(Object("A").CacheStartIndex, 1);
    Object("A").RenderState = QDXObject::kNotDrawn;
    CStr_base<64> error;
    EXPECT_FALSE(Object("A").RenderEditable(doc.AffectedObjects, false, &error));
    EXPECT_EQ(std::string(error.GetText()), Quoted("A") + kAnd + Quoted("A") + kCyclic);
    EXPECT_EQ(Object("A").RenderState, QDXObject::kNotDrawn);
    EXPECT_FALSE(Object("A").ActiveMask.IsActive());
}

}  // namespace
}  // namespace rendertest

namespace rendertest {
namespace {

TEST(PreviewLayerSafetyTest, KindsThatBreakTheLayerCache) {
    struct Case {
        uint32_t kind;
        const char* source;
        bool breaks;
    };
    const Case kCases[] = {
        {1, "", true},       {6, "", true},       {101, "", false},    {106, "", false},    {112, "", false},
        {201, "S", true},    {202, "S", false},   {203, "S", false},   {204, "S", true},    {205, "S", true},
        {217, "S", true},    {232, "S", false},   {233, "S", false},   {234, "S", true},    {262, "S", true},
        {263, "S", true},    {332, "S", false},   {362, "S", true},    {402, "S", false},   {403, "S", false},
        {462, "S", false},   {463, "S", false},   {404, "S", true},    {501, "", true},     {711, "", true},
        {801, "", false},    {811, "", true},     {831, "S", true},    {901, "S", true},    {1001, "", false},
        {1014, "", false},   {1101, "", false},   {1102, "S", true},   {1103, "S", false},  {1104, "S", false},
        {1105, "S", false},  {1106, "S", false},  {1107, "S", false},  {1108, "S", false},  {1109, "S", true},
        {1110, "", false},   {1111, "", true},    {1112, "S", false},  {1113, "S", true},   {1114, "", true},
        {1115, "", true},    {1116, "S", false},  {1117, "S", false},  {1118, "S", false},  {1201, "S", true},
        {1405, "", true},    {5001, "", true},    {5007, "S", true},
        // "_PrevObject" is never cached; map mode writes codes, not pixels.
        {202, "_PrevObject", true},                {1104, "_PrevObject", true},
        {1105, "_ReplacementMap", true},           {1106, "_ReplacementMap", true},
        {1104, "_ReplacementMap", false},
    };
    for (const Case& c : kCases) {
        QDXFactor factor;
        factor.Reset();
        factor.Kind = c.kind;
        factor.SourceName.Assign(c.source);
        EXPECT_EQ(factor.BreaksLayerCache(), c.breaks) << c.kind << " " << c.source;
    }
}

TEST(PreviewIndependenceTest, ReferenceNumbersThatReachTheEditedFactor) {
    CQDXCtrl doc;
    ASSERT_TRUE(doc.AddObjectFromText(
        "A", Recipe(8, 8, "Circle(64,64,40,ff0000,255),Circle(64,64,20,00ff00,255),GhostFactor(\"B\",0),"
                          "GhostFactor(\"Nobody\",0),GhostFactor(\"B\",5)")
                 .c_str()));
    ASSERT_TRUE(doc.AddObjectFromText("B", Recipe(8, 8, "Circle(64,64,40,ff0000,255)").c_str()));
    QDXObject& a = *doc.FindObject("A", nullptr, "");
    QDXObject& b = *doc.FindObject("B", nullptr, "");
    const QDXFactor* edited = b.Factors.GetAt(0);
    struct Case {
        uint32_t kind;
        int32_t first, second;
        bool independent;
    };
    const Case kCases[] = {
        {112, 0, 0, true},    {112, 2, 0, false},  {12, 2, 0, false},   {1105, 2, 0, false},
        {1105, 0, 2, true},   {1106, 0, 2, false}, {1111, 1, 2, false}, {1111, 2, 1, false},
        {112, 3, 0, false},   {112, 4, 0, false},  {112, 5, 0, true},   {112, -1, 0, true},
        {801, 2, 2, true},    {1115, 2, 2, true},
    };
    for (const Case& c : kCases) {
        QDXFactor factor;
        factor.Reset();
        factor.Kind = c.kind;
        factor.RefNumber1 = c.first;
        factor.RefNumber2 = c.second;
        EXPECT_EQ(factor.IsIndependentOf(doc, edited, a.Factors), c.independent)
            << c.kind << " " << c.first << " " << c.second;
    }
    EXPECT_FALSE(edited->IsIndependentOf(doc, edited, a.Factors));
}

// Where the preparation as first designed leaves a cache that does not stand
// for the full render, the preview is still the full render's picture.
TEST_F(PreviewTwinTest, CachesThatWouldNotStandForTheFullRender) {
    AddBoth("S", kPreviewSource);
    struct Case {
        const char* what;
        const char* edited;  // the edited object A (its factor `position` changes)
        uint32_t position;
        const char* user;    // object B, cached as an affected object when not empty
        const char* lender;  // object L
    };
    const Case kCases[] = {
        {"an affected object whose first dependent factor follows only disabled ones",
         "Circle(384,320,120,ffcc00,180)", 0,
         "!Fill(0,0,48,40,ff0000,255),!Circle(100,100,80,ffffff,255),Alpha(0,0,48,40,\"A\",0,0,200),"
         "Alpha(30,20,16,16,\"S\",0,0,255)",
         ""},
        {"masks before the first dependent factor of an affected object",
         "Circle(384,320,120,ffcc00,180)", 0,
         "SetMask(4,4,30,20,\"\",0,0),Fill(0,0,48,40,ff0000,255),ClearMask(),Alpha(0,0,48,40,\"A\",0,0,200),"
         "SetMaskRef(5),Circle(300,300,200,ffffff,255),Fill(34,0,14,40,0000ff,120)",
         ""},
        {"a Foreach before the edited factor drawing an object that borrows it",
         "TargetList(FTI(\"B\",\"\",\"\",\"\")),!Alpha(0,0,48,40,\"_Template1\",0,0,255),Foreach(1,0,0,-1),"
         "Circle(384,320,120,ffcc00,180)",
         3, "GhostFactor(\"A\",3)", ""},
        {"a borrowed FrameRef whose number names the edited factor where it is drawn",
         "Fill(0,0,48,40,336699,255),GhostFactor(\"L\",1),Circle(384,320,120,ffcc00,180)", 2, "",
         "Circle(64,64,40,ff0000,255),FrameRef(2,24,ff0000,255)"},
        {"\"_PrevObject\" after a GhostFactor before the restart",
         "GhostFactor(\"L\",0),Circle(384,320,120,ffcc00,180),Blend(20,10,16,16,\"_PrevObject\",0,0,200)", 1, "",
         "Alpha(0,0,16,16,\"S\",0,0,255)"},
        {"a GhostFactor through \"_PrevObject\" after a factor that ends a layer run",
         "Circle(384,320,120,ffcc00,180),Copy(30,0,16,16,\"L\",0,0),GhostFactor(\"_PrevObject\",0),"
         "Circle(600,100,100,00ff00,200)",
         0, "", "Circle(64,64,40,ff0000,255)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        AddBoth("A", Recipe(kPreviewW, kPreviewH, c.edited, "ff808080"));
        if (*c.user != '\0') AddBoth("B", Recipe(kPreviewW, kPreviewH, c.user, "ff204060"));
        if (*c.lender != '\0') AddBoth("L", Recipe(16, 16, c.lender));
        ASSERT_TRUE(Prepare("A", c.position)) << text;
        EXPECT_EQ(text, "");
        EXPECT_TRUE(Object("A").CacheActive);
        if (*c.user != '\0') {
            CStr_base<64> error;
            ASSERT_TRUE(doc.RenderAffectedObject("B", false, &error));
            EXPECT_STREQ(error.GetText(), "");
            EXPECT_TRUE(Object("B").CacheActive);
        }
        for (int round = 0; round < 3; ++round) {
            if (round > 0) ChangeBoth("A", c.position, MoveAndRecolour);
            EXPECT_EQ(Compare("A"), 0) << "round " << round;
            if (*c.user != '\0') {
                EXPECT_EQ(Compare("B"), 0) << "round " << round;
            }
        }
        for (const char* name : {"A", "B", "L"}) {
            doc.DeleteObject(name);
            twin.DeleteObject(name);
        }
    }
}

// A factor the cache would hold fails: the preparation says so, the cache
// stays inactive, and the preview fails as the full render does instead of
// showing a picture without that factor.
TEST_F(PreviewTwinTest, FailuresInTheCacheAreNotHidden) {
    struct Case {
        const char* factors;
        uint32_t position;
    };
    const Case kCases[] = {
        {"Alpha(0,0,8,8,\"Nobody\",0,0,255),Circle(64,64,40,00ff00,255)", 1},  // in the base canvas
        {"Circle(64,64,40,00ff00,255),Alpha(0,0,8,8,\"Nobody\",0,0,255)", 0},  // in a layer
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.factors);
        Add("A", Recipe(8, 8, c.factors));
        EXPECT_FALSE(Prepare("A", c.position));
        EXPECT_EQ(text, FactorNames("A?" + std::to_string(1 - c.position), "Nobody", kNotFound));
        EXPECT_FALSE(Object("A").CacheActive);
        EXPECT_EQ(PreviewSetNames(doc), std::set<std::string>{"A"});
        CStr_base<64> error;
        EXPECT_FALSE(Object("A").RenderEditable(doc.AffectedObjects, false, &error));
        EXPECT_EQ(Object("A").RenderState, QDXObject::kNotDrawn);
        ASSERT_TRUE(doc.DeleteObject("A"));
    }

    // An affected object's cache the same way.
    Add("A", Recipe(8, 8, "Circle(64,64,40,00ff00,255)"));
    Add("B", Recipe(8, 8, "Copy(0,0,8,8,\"Nobody\",0,0),Alpha(0,0,8,8,\"A\",0,0,255)"));
    ASSERT_TRUE(Prepare("A", 0));
    CStr_base<64> error;
    EXPECT_FALSE(doc.RenderAffectedObject("B", false, &error));
    EXPECT_EQ(std::string(error.GetText()), FactorNames("B?0", "Nobody", kNotFound));
    EXPECT_FALSE(Object("B").CacheActive);
}

}  // namespace
}  // namespace rendertest

namespace rendertest {
namespace {

// ---- redrawing only what the edit changes ----

// A factor of the drag mix: mostly kinds whose reach the preview knows
// (shapes, fills, the colour-only and alpha-only fills, blurs, draws of the
// source), now and then one it does not (a mask, a blend mode, a rotation, a
// mosaic, a gradient), which makes it draw the whole picture.
std::string DragFactor(PreviewDocumentMaker& m, bool knownOnly) {
    const int pick = m.R(0, knownOnly ? 13 : 19);
    switch (pick) {
    case 0:
    case 1: return "Circle(" + m.N(-64, 832) + "," + m.N(-64, 704) + "," + m.N(16, 300) + "," + m.Colour() + "," + m.Level() + ")";
    case 2: return "Box(" + m.N(0, 700) + "," + m.N(0, 600) + "," + m.N(100, 768) + "," + m.N(100, 640) + "," + m.N(16, 96) + "," + m.Colour() + "," + m.Level() + ")";
    case 3: return "Line(" + m.N(0, 768) + "," + m.N(0, 640) + "," + m.N(0, 768) + "," + m.N(0, 640) + "," + m.N(16, 120) + "," + m.Colour() + "," + m.Level() + ")";
    case 4: return "Square(" + m.N(-40, 600) + "," + m.N(-40, 500) + "," + m.N(100, 800) + "," + m.N(100, 700) + "," + m.Colour() + "," + m.Level() + ")";
    case 5: return "CircleA(" + m.N(0, 768) + "," + m.N(0, 640) + "," + m.N(32, 300) + "," + m.Level() + ")";
    case 6: return "Fill(" + m.Rect() + "," + m.Colour() + "," + m.Level() + ")";
    case 7: return "FillC(" + m.Rect() + "," + m.Colour() + "," + m.Level() + ")";
    case 8: return "FillA(" + m.Rect() + "," + m.Level() + ")";
    case 9:
    case 10: return "Blur(" + m.Rect() + "," + m.N(1, 5) + ",0,255)";
    case 11: return std::string(m.R(0, 1) ? "BlurC(" : "BlurA(") + m.Rect() + "," + m.N(1, 4) + "," + m.N(0, 80) + "," + m.N(120, 255) + ")";
    case 12:
    case 13: return "Alpha(" + m.Rect() + ",\"S\"," + m.N(0, 8) + "," + m.N(0, 8) + "," + m.Level() + ")";
    case 14: return "Ellipse(" + m.N(0, 300) + "," + m.N(0, 300) + "," + m.N(400, 768) + "," + m.N(300, 640) + "," + m.N(300, 500) + "," + m.N(200, 400) + "," + m.Colour() + "," + m.Level() + ")";
    case 15: return m.R(0, 1) ? "SetMask(" + m.Rect() + ",\"\",0,0)" : std::string("ClearMask()");
    case 16: return std::string(m.R(0, 1) ? "Mul(" : "Screen(") + m.Rect() + ",0,\"S\",0,0," + m.Level() + ")";
    case 17: return "RotateAlpha(" + m.Rect() + ",\"S\"," + m.N(0, 16) + "," + m.N(0, 16) + "," + m.N(0, 6) + ".5,1,1,0,0,16,16," + m.Level() + ")";
    case 18: return "Mosaic(" + m.Rect() + "," + m.N(2, 6) + "," + m.N(2, 6) + ")";
    default: return "GradationH(" + m.Rect() + "," + m.AColour() + "," + m.AColour() + ")";
    }
}

// The pixels of `after` that differ from `before` outside the part the
// trace reports as changed.
int32_t PreviewChangesOutside(const CSprite& before, const CSprite& after, const QDXCanvasTrace& trace) {
    int32_t outside = 0;
    for (int32_t y = 0; y < after.GetHeight(); ++y)
        for (int32_t x = 0; x < after.GetWidth(); ++x) {
            const bool inside = x >= trace.Left && x < trace.Right && y >= trace.Top && y < trace.Bottom;
            outside += !inside && *before.PixelAt(x, y) != *after.PixelAt(x, y) ? 1 : 0;
        }
    return outside;
}

// Random drags: the edited factor of an object moved, resized and recoloured
// frame after frame, the canvas now and then made anew. Each preview render
// that follows the previous one redraws only the part the edit changes; it
// must give exactly the picture of a preview drawn whole (a fresh preparation
// of a twin document after the same changes), and it must change nothing
// outside the part it reports as changed.
TEST_F(PreviewCacheTest, PartialRedrawsEqualWholeRedrawsAndStayInsideTheirReport) {
    int partial = 0;
    int partialWithBlur = 0;
    int frames = 0;
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        PreviewDocumentMaker maker(seed * 7919u);
        const int count = maker.R(3, 30);
        // Every other document only of kinds whose reach is known, so that
        // most of its frames are drawn in part.
        const bool knownOnly = seed % 2 == 0;
        std::string list;
        bool blurs = false;
        std::vector<uint32_t> shapes;  // the factors whose footprint is known
        for (int i = 0; i < count; ++i) {
            const std::string factor = DragFactor(maker, knownOnly);
            blurs |= factor.rfind("Blur", 0) == 0;
            for (const char* known : {"Circle(", "Box(", "Line(", "Square(", "CircleA(", "Fill"})
                if (factor.rfind(known, 0) == 0) shapes.push_back(uint32_t(i));
            list += (i > 0 ? "," : "") + factor;
        }
        const std::string source = Recipe(16, 16, "Circle(128,128,100,ff0000,200)", "40ffffff");
        const std::string text = Recipe(kPreviewW, kPreviewH, list, maker.R(0, 1) ? "0" : "ff203040");
        CQDXCtrl drag;
        CQDXCtrl whole;
        for (CQDXCtrl* d : {&drag, &whole}) {
            ASSERT_TRUE(d->AddObjectFromText("S", source.c_str()));
            ASSERT_TRUE(d->AddObjectFromText("O", text.c_str())) << text;
        }
        const uint32_t position = !shapes.empty() && maker.R(0, 4) != 0
                                      ? shapes[size_t(maker.R(0, int(shapes.size()) - 1))]
                                      : uint32_t(maker.R(0, count - 1));
        SCOPED_TRACE("seed " + std::to_string(seed) + ", factor " + std::to_string(position) + "\n" + text);
        ASSERT_TRUE(drag.RenderForEditor("O", position, false, nullptr));
        QDXObject& object = *drag.FindObject("O", nullptr, "");
        QDXObject& twin = *whole.FindObject("O", nullptr, "");
        QDXFactor& edited = *object.Factors.GetAt(position);
        QDXFactor& twinEdited = *twin.Factors.GetAt(position);
        CSprite before;
        for (int frame = 0; frame < 8; ++frame) {
            if (frame > 0) {
                const int scale = edited.Kind < 200 ? 16 : 1;
                const int dx = maker.R(-12, 12) * scale, dy = maker.R(-12, 12) * scale;
                const int grow = maker.R(-2, 2) * scale;
                const uint32_t colour = uint32_t(maker.R(0, 0xFFFFFF)) | 0xFF000000u;
                for (QDXFactor* f : {&edited, &twinEdited}) {
                    f->X1 += dx;
                    f->Y1 += dy;
                    f->X2 += grow;
                    f->X3 += dx;
                    f->Y3 += dy;
                    f->Width = std::max(f->Width + grow, 1);
                    f->Color1 = colour;
                }
            }
            // Now and then the canvas is made anew (an object edit of the
            // same size): nothing of the previous picture is left to keep.
            if (frame > 0 && maker.R(0, 11) == 0) {
                ASSERT_TRUE(object.CreateSurface(kPreviewW, kPreviewH));
            }
            PreviewInvalidate(drag, "O");
            PreviewInvalidate(whole, "O");
            ASSERT_TRUE(whole.RenderForEditor("O", position, false, nullptr));
            before.Release();
            if (object.Canvas.HasImage()) {
                before.Create(object.Canvas.GetWidth(), object.Canvas.GetHeight(), false);
                before.DrawCopy(0, 0, object.Canvas, 0, 0, object.Canvas.GetWidth(), object.Canvas.GetHeight());
            }
            CStr_base<64> dragError;
            CStr_base<64> wholeError;
            const bool dragOk = object.RenderEditable(drag.AffectedObjects, false, &dragError);
            const bool wholeOk = twin.RenderEditable(whole.AffectedObjects, false, &wholeError);
            ASSERT_EQ(dragOk, wholeOk) << dragError.GetText() << " / " << wholeError.GetText();
            if (!dragOk) break;
            ++frames;
            const std::string where = "frame " + std::to_string(frame);
            ASSERT_EQ(PreviewMaxDifference(object.Canvas, twin.Canvas), 0) << where;
            const QDXCanvasTrace& trace = object.CanvasTrace;
            if (!trace.Partial) continue;
            ++partial;
            partialWithBlur += blurs ? 1 : 0;
            ASSERT_TRUE(before.HasImage());
            EXPECT_EQ(PreviewChangesOutside(before, object.Canvas, trace), 0) << where << ": changed [" << trace.Left << "," << trace.Right << ") x ["
                                  << trace.Top << "," << trace.Bottom << ")";
        }
    }
    // The drags exercise what they are meant to: most frames after the first
    // redraw only a part, blurs among them.
    EXPECT_GT(frames, 1000);
    EXPECT_GT(partial, 300);
    EXPECT_GT(partialWithBlur, 200);
}

// A circle dragged across the edges of blurred rectangles, in layouts where
// the blurs read past the part the drag changes: one blur, blurs side by
// side, a blur within a blur with a colour fill between, blurs at the canvas
// edge with cached layers between them. The part redrawn reaches as far as
// the blurs read, and what they leave wrong there must be put back: every
// frame after the first is drawn in part, equals a preview drawn whole and
// changes nothing outside the part it reports.
TEST_F(PreviewCacheTest, DragsAcrossBlurEdgesEqualWholeRedraws) {
    constexpr int32_t kW = 96, kH = 64;
    struct Layout {
        const char* name;
        const char* background;
        std::string after;  // the factors after the circle
    };
    const Layout layouts[] = {
        {"one blur", "ff203040", "Blur(30,10,40,44,3,0,255)"},
        {"blurs side by side", "0",
         "Line(640,0,640,1024,24,ffffff,255),Line(736,0,736,1024,24,000000,255),Blur(20,8,30,48,4,0,255),Square(320,320,560,480,00ff00,200),Blur(44,8,30,48,1,0,255)"},
        {"a blur within a blur", "ff203040",
         "Blur(10,4,76,56,2,0,255),FillC(30,20,20,20,00ff00,128),Blur(36,24,14,14,5,0,255)"},
        {"blurs at the edge", "0",
         "Box(0,0,1536,1024,48,8040c0,255),Blur(0,0,96,20,3,0,255),Circle(800,480,240,40c080,180),"
         "BlurC(60,0,36,64,2,0,200),Line(0,1000,1500,40,32,ffffff,255),BlurA(0,30,50,34,4,40,220)"},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string text = Recipe(
            kW, kH, "Fill(0,0,96,64,336699,160),Circle(160,512,200,cc3300,220)," + layout.after, layout.background);
        CQDXCtrl drag;
        CQDXCtrl whole;
        for (CQDXCtrl* d : {&drag, &whole}) ASSERT_TRUE(d->AddObjectFromText("O", text.c_str())) << text;
        ASSERT_TRUE(drag.RenderForEditor("O", 1, false, nullptr));
        QDXObject& object = *drag.FindObject("O", nullptr, "");
        QDXObject& twin = *whole.FindObject("O", nullptr, "");
        CSprite before;
        before.Create(kW, kH, false);
        for (int frame = 0; frame < 64; ++frame) {
            for (QDXObject* o : {&object, &twin}) {
                QDXFactor& circle = *o->Factors.GetAt(1);
                circle.X1 = circle.X3 = 160 + frame * 24;
                circle.Y1 = circle.Y3 = 512 - frame * 4;
                circle.Color1 = 0xFF000000u | uint32_t(frame * 0x0A0B0C);
            }
            PreviewInvalidate(drag, "O");
            PreviewInvalidate(whole, "O");
            ASSERT_TRUE(whole.RenderForEditor("O", 1, false, nullptr));
            if (object.Canvas.HasImage()) before.DrawCopy(0, 0, object.Canvas, 0, 0, kW, kH);
            ASSERT_TRUE(object.RenderEditable(drag.AffectedObjects, false, nullptr));
            ASSERT_TRUE(twin.RenderEditable(whole.AffectedObjects, false, nullptr));
            const std::string where = "frame " + std::to_string(frame);
            ASSERT_EQ(PreviewMaxDifference(object.Canvas, twin.Canvas), 0) << where;
            if (frame == 0) continue;
            ASSERT_TRUE(object.CanvasTrace.Partial) << where;
            EXPECT_EQ(PreviewChangesOutside(before, object.Canvas, object.CanvasTrace), 0) << where;
        }
    }
}

}  // namespace
}  // namespace rendertest
