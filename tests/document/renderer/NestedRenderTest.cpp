// Renders inside renders, as the editor's previews draw them: a render of
// document B begun from inside a factor of document A's render (every factor
// of A, the factors of the sources A draws on demand among them) leaves both
// documents with the same pixels as rendering each apart, in normal and fast
// mode, over the golden documents; every factor draws with its own render's
// context and raster workspace (the font service is lent down), and A's are
// bound again once B's render is over.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "document/renderer/FactorFrame.h"
#include "document/renderer/ObjectRender.h"
#include "document/renderer/RenderTable.h"
#include "document/vocabulary/FactorTable.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/RasterWorkspace.h"
#include "tests/raster/RasterTestSupport.h"

namespace {

const std::string kGolden = std::string(OC_SOURCE_DIR) + "/tests/document/data/render/families.qdx";
const char* const kObjects[] = {"Sprite", "Shapes",    "ShapesA",   "Scaled", "Gradients",
                                "Draws",  "Channels", "Structure", "Colours"};

using raster_test::Pixels;

// Every golden object of the document drawn afresh; the canvases by name.
std::map<std::string, std::vector<uint32_t>> DrawAll(CQDXCtrl& doc, bool fast) {
    for (const char* name : kObjects) doc.FindObject(name, nullptr, "")->RenderState = QDXObject::kNotDrawn;
    std::map<std::string, std::vector<uint32_t>> out;
    for (const char* name : kObjects) {
        QDXObject* object = doc.FindObject(name, nullptr, "");
        CStr_base<64> error;
        EXPECT_TRUE(object->Render(fast, &error)) << name << ": " << error.GetText();
        out[name] = Pixels(object->Canvas);
    }
    return out;
}

// What the stand-in branches see and do. Outside B's render each factor first
// draws the whole of document B, then its own kind's branch.
struct Nesting {
    CQDXCtrl* inner = nullptr;
    bool fast = false;
    bool insideInner = false;
    std::map<std::string, std::vector<uint32_t>> innerExpected;
    int innerRenders = 0;
    int innerMismatches = 0;
    int rebindFailures = 0;      // the outer workspace not bound again after B's render
    int unboundFactors = 0;      // a factor drawing with another workspace than its context's
    platform::FontEngine* outerFonts = nullptr;
    int ownFontServices = 0;     // B's factors with a font service other than A's
    std::set<const RenderContext*> outerContexts;
    std::set<const RenderContext*> innerContexts;
    FactorBranch original[vocabulary::kMaxFactorKind + 1] = {};
};
Nesting g_nesting;

bool NestingBranch(FactorFrame& frame) {
    Nesting& n = g_nesting;
    RenderContext& context = frame.Context();
    if (&CurrentRasterWorkspace() != &context.Raster) ++n.unboundFactors;
    if (n.insideInner) {
        n.innerContexts.insert(&context);
        if (&context.Fonts() != n.outerFonts) ++n.ownFontServices;
    } else {
        n.outerContexts.insert(&context);
        n.outerFonts = &context.Fonts();
        n.insideInner = true;
        const auto drawn = DrawAll(*n.inner, n.fast);
        n.insideInner = false;
        ++n.innerRenders;
        if (drawn != n.innerExpected) ++n.innerMismatches;
        if (&CurrentRasterWorkspace() != &context.Raster) ++n.rebindFailures;
    }
    return n.original[frame.Factor.Kind](frame);
}

// Every kind with a branch answered by NestingBranch for one scope.
class NestingBranches {
public:
    NestingBranches() {
        for (uint32_t kind = 0; kind <= vocabulary::kMaxFactorKind; ++kind) {
            if (FindRenderBranch(kind) != nullptr)
                g_nesting.original[kind] = ReplaceRenderBranchForTest(kind, &NestingBranch);
        }
    }
    ~NestingBranches() {
        for (uint32_t kind = 0; kind <= vocabulary::kMaxFactorKind; ++kind) {
            if (g_nesting.original[kind] != nullptr) ReplaceRenderBranchForTest(kind, g_nesting.original[kind]);
            g_nesting.original[kind] = nullptr;
        }
    }
    NestingBranches(const NestingBranches&) = delete;
    NestingBranches& operator=(const NestingBranches&) = delete;
};

class NestedRenderTest : public testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() { InitRasterLibrary(1); }
};

TEST_P(NestedRenderTest, ADocumentDrawnInsideAFactorOfAnotherDrawsAsApart) {
    const bool fast = GetParam();
    // Apart: each document on its own.
    CQDXCtrl apartA;
    CQDXCtrl apartB;
    ASSERT_EQ(apartA.LoadFile(kGolden.c_str()), 0);
    ASSERT_EQ(apartB.LoadFile(kGolden.c_str()), 0);
    const auto expectedA = DrawAll(apartA, fast);
    const auto expectedB = DrawAll(apartB, fast);

    CQDXCtrl a;
    CQDXCtrl b;
    ASSERT_EQ(a.LoadFile(kGolden.c_str()), 0);
    ASSERT_EQ(b.LoadFile(kGolden.c_str()), 0);
    g_nesting = Nesting{};
    g_nesting.inner = &b;
    g_nesting.fast = fast;
    g_nesting.innerExpected = expectedB;
    std::map<std::string, std::vector<uint32_t>> drawnA;
    {
        NestingBranches nesting;
        drawnA = DrawAll(a, fast);
    }
    for (const char* name : kObjects) EXPECT_TRUE(drawnA[name] == expectedA.at(name)) << name;
    EXPECT_GT(g_nesting.innerRenders, 50) << "B was drawn from inside the factors of A";
    EXPECT_EQ(g_nesting.innerMismatches, 0) << "B drawn inside A differs from B drawn apart";
    EXPECT_EQ(g_nesting.rebindFailures, 0);
    EXPECT_EQ(g_nesting.unboundFactors, 0);
    EXPECT_EQ(g_nesting.ownFontServices, 0) << "B's render borrows the font service of A's";
    for (const RenderContext* inner : g_nesting.innerContexts)
        EXPECT_EQ(g_nesting.outerContexts.count(inner), 0u) << "A and B drew with one context";
    // The documents keep their contexts for the next draw, all counters at zero.
    for (CQDXCtrl* doc : {&a, &b}) {
        ASSERT_NE(doc->IdleRenderContext(), nullptr);
        EXPECT_EQ(doc->IdleRenderContext()->RenderDepth, 0);
        EXPECT_EQ(doc->IdleRenderContext()->GhostDepth, 0);
        EXPECT_EQ(doc->IdleRenderContext()->ForeachDepth, 0);
    }
    EXPECT_NE(a.IdleRenderContext().get(), b.IdleRenderContext().get());
}

INSTANTIATE_TEST_SUITE_P(NormalAndFast, NestedRenderTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Fast" : "Normal"; });

// A draw begun inside a draw of the same document (another object of it, as a
// preview of the document being drawn would be) gets a context of its own,
// and the document keeps one context for its next draw.
bool g_innerDrawn = false;
const RenderContext* g_outerContext = nullptr;
const RenderContext* g_innerContext = nullptr;
CQDXCtrl* g_sameDocument = nullptr;
FactorBranch g_fillBranch = nullptr;

bool SameDocumentBranch(FactorFrame& frame) {
    if (std::string(frame.Call.Object->Name.GetText()) == "Outer" && !g_innerDrawn) {
        g_innerDrawn = true;
        g_outerContext = &frame.Context();
        QDXObject* inner = g_sameDocument->FindObject("Inner", nullptr, "");
        CStr_base<64> error;
        EXPECT_TRUE(inner->Render(false, &error)) << error.GetText();
        EXPECT_EQ(&CurrentRasterWorkspace(), &frame.Context().Raster);
    } else if (std::string(frame.Call.Object->Name.GetText()) == "Inner") {
        g_innerContext = &frame.Context();
    }
    return g_fillBranch(frame);
}

TEST(NestedRenderSameDocumentTest, ADrawInsideADrawOfTheSameDocumentHasItsOwnContext) {
    InitRasterLibrary(1);
    CQDXCtrl doc;
    ASSERT_TRUE(doc.AddObjectFromText("Outer", "Render(8,8,0,array(Fill(0,0,8,8,ff0000,255)))"));
    ASSERT_TRUE(doc.AddObjectFromText("Inner", "Render(8,8,0,array(Fill(0,0,4,4,ff,255)))"));
    g_sameDocument = &doc;
    constexpr uint32_t kFill = 801;
    g_fillBranch = ReplaceRenderBranchForTest(kFill, &SameDocumentBranch);
    CStr_base<64> error;
    const bool drawn = doc.FindObject("Outer", nullptr, "")->Render(false, &error);
    ReplaceRenderBranchForTest(kFill, g_fillBranch);
    ASSERT_TRUE(drawn) << error.GetText();
    ASSERT_TRUE(g_innerDrawn);
    EXPECT_NE(g_outerContext, nullptr);
    EXPECT_NE(g_innerContext, nullptr);
    EXPECT_NE(g_outerContext, g_innerContext);
    EXPECT_EQ(*doc.FindObject("Inner", nullptr, "")->Canvas.PixelAt(1, 1), 0xFF0000FFu);
    EXPECT_EQ(*doc.FindObject("Outer", nullptr, "")->Canvas.PixelAt(1, 1), 0xFFFF0000u);
    ASSERT_NE(doc.IdleRenderContext(), nullptr);
    // The later of the two went back to the document first; either serves.
    EXPECT_TRUE(doc.IdleRenderContext().get() == g_outerContext || doc.IdleRenderContext().get() == g_innerContext);
}

}  // namespace
