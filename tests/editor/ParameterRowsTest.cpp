// The method editor's parameter rows in the running scene: the layout of every
// tabled kind against its reviewed expectation (widget, y, labels, range,
// step, unit, bindings, drag, RowFlags), the shown values, the path step list
// with the rows of the selected step, the gradient point list with the rows of
// the selected point, the labels and models that follow the option word, the
// bitmap rows, and the bindings of a layout always pointing into the current
// factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "document/model/FactorFields.h"
#include "document/model/QDXFactor.h"
#include "document/model/QDXObject.h"
#include "editor/Scene.h"
#include "editor/method/ClickTargets.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/method/RowTables.h"
#include "platform/Cp932.h"
#include "raster/surface/gradient/MixGradation.h"
#include "raster/surface/sprite/DrawMode.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/MethodTestSupport.h"
#include "tests/editor/ShapeSamples.h"

namespace editortest {
namespace {

namespace ff = factor_fields;

std::string Utf8(const char* cp932) {
    if (cp932 == nullptr) return "";
    char16_t wide[256];
    const ptrdiff_t n = platform::Cp932ToUtf16(cp932, std::char_traits<char>::length(cp932), wide, 256);
    std::string out;
    for (ptrdiff_t i = 0; i < n; ++i) {
        const uint32_t c = wide[i];
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

class ParameterRowsTest : public EditorSceneTest {
protected:
    void SetUp() override {
        EditorSceneTest::SetUp();
        Enter();
        QRKWFactorMethodWnd& m = method();
        // The pooled widgets as children of the editor (the structure makes
        // them so in the program).
        CQRKWndMgr* mgr = &scene->wndMgr;
        const uint32_t copy = draw_mode::Code(draw_mode::kCopy);
        auto make = [&](IQRKWnd& w, int32_t h) {
            if (!w.IsCreated()) {
                EXPECT_TRUE(w.NewWindow(5, 0, 190, h, mgr, &m, kQRKLinkChild, copy, 0, false, 128));
            }
        };
        for (auto& w : m.EditWnd1Pool) make(w, 23);
        for (auto& w : m.EditWnd2Pool) make(w, 48);
        for (auto& w : m.ColorWndPool) make(w, 123);
        for (auto& w : m.HSVLWndPool) make(w, 123);
        if (!m.RowList.IsCreated()) {
            EXPECT_TRUE(m.RowList.CreateFramed(5, 0, 190, 100, 2, 2, 186, 96, mgr, &m, kQRKLinkChild, copy, copy, 0,
                                               false, 128, 128));
        }
    }

    QRKWFactorMethodWnd& method() { return scene->methodWnd; }

    // A vector object holding the one factor `text`, bound and laid out.
    QDXFactor& Bind(const std::string& text, int32_t selectedRow = 0) {
        const std::string name = "V" + std::to_string(m_objects++);
        EXPECT_TRUE(scene->document.AddObjectFromText(name.c_str(), ("Render(64,64,0,array(" + text + "))").c_str()))
            << text;
        QDXObject* object = scene->document.FindObject(name.c_str());
        EXPECT_NE(object, nullptr);
        EXPECT_TRUE(scene->Bind(object, 0)) << text;
        method().SelectedRow = selectedRow;
        method().BuildParameterRows();
        return *method().Factor();
    }

    // The name of what a pointer is bound to: a field of the current factor,
    // a point of one of its path steps, or "?".
    std::string BoundName(const void* p) {
        if (p == nullptr) return "-";
        QDXFactor& f = *method().Factor();
        for (uint8_t g = uint8_t(ff::Group::kOption); g <= uint8_t(ff::Group::kMatrix); ++g)
            for (uint8_t i = 0; ff::TypeOf(ff::FieldId{ff::Group(g), i}) != ff::Type::kNone; ++i) {
                const ff::FieldId id{ff::Group(g), i};
                // A lookup never stores the matrix; a row bound to an entry has.
                if (id.group == ff::Group::kMatrix && !f.ColorExMatrix.IsStored()) continue;
                const void* slot = ff::IntSlot(f, id);
                if (slot == nullptr) slot = ff::ByteSlot(f, id);
                if (slot == nullptr) slot = ff::ColourSlot(f, id);
                if (slot == nullptr) slot = ff::DoubleSlot(f, id);
                if (slot == p) {
                    char name[32];
                    ff::FormatName(id, name, sizeof name);
                    return name;
                }
            }
        static const std::pair<double MixGradationPoint::*, const char*> kPointDoubles[] = {
            {&MixGradationPoint::x, "x"},
            {&MixGradationPoint::y, "y"},
            {&MixGradationPoint::zeroRadius, "zeroRadius"},
            {&MixGradationPoint::fullRadius, "fullRadius"},
            {&MixGradationPoint::scaleUp, "scaleUp"},
            {&MixGradationPoint::scaleDown, "scaleDown"},
            {&MixGradationPoint::scaleLeft, "scaleLeft"},
            {&MixGradationPoint::scaleRight, "scaleRight"},
            {&MixGradationPoint::alpha, "alpha"},
            {&MixGradationPoint::red, "red"},
            {&MixGradationPoint::green, "green"},
            {&MixGradationPoint::blue, "blue"},
            {&MixGradationPoint::strength, "strength"},
        };
        for (uint32_t i = 0; i < f.GradationPoints.GetCount(); ++i) {
            MixGradationPoint& point = f.GradationPoints.GetBuffer()[i];
            for (const auto& [member, name] : kPointDoubles)
                if (p == &(point.*member)) return "Point[" + std::to_string(i) + "]." + name;
        }
        for (uint32_t i = 0; i < f.Path.GetCount(); ++i) {
            QDXPath& s = *f.Path.GetAt(i);
            const std::string at = "Path[" + std::to_string(i) + "].";
            if (p == &s.X) return at + "X";
            if (p == &s.Y) return at + "Y";
            if (p == &s.X2) return at + "X2";
            if (p == &s.Y2) return at + "Y2";
        }
        return "?";
    }

    // The shown rows, top to bottom, one line each.
    std::string Layout() {
        QRKWFactorMethodWnd& m = method();
        std::vector<std::pair<int32_t, std::string>> rows;
        for (int32_t i = 0; i < QRKWFactorMethodWnd::kEditWnd1Count; ++i) {
            QRKWEditWnd1& f = m.EditWnd1Pool[i];
            if (!f.IsVisible()) continue;
            std::string drag = f.ZoomScaledDrag ? "Z" : f.UseSensitivity ? "S" : "";
            if (f.ShowPlusSign) drag += "+";
            const void* bound = f.BoundInt != nullptr ? static_cast<void*>(f.BoundInt)
                                : f.BoundDouble != nullptr ? static_cast<void*>(f.BoundDouble)
                                                           : static_cast<void*>(f.BoundByte);
            const int32_t y = RectOf(f).top;
            rows.emplace_back(y, "N" + std::to_string(i) + " y " + std::to_string(y) + " \"" +
                                     Utf8(f.Label.GetText()) + "\" " + BoundName(bound) + " " + Number(f.Min) + ".." +
                                     Number(f.Max) + " step " + Number(f.Step) + " unit " +
                                     std::to_string(f.Unit) + (drag.empty() ? "" : " drag " + drag));
        }
        for (int32_t i = 0; i < QRKWFactorMethodWnd::kEditWnd2Count; ++i) {
            QRKWEditWnd2& f = m.EditWnd2Pool[i];
            if (!f.IsVisible()) continue;
            const void* first = f.BoundInt1 != nullptr ? static_cast<void*>(f.BoundInt1) : f.BoundDouble1;
            const void* second = f.BoundInt2 != nullptr ? static_cast<void*>(f.BoundInt2) : f.BoundDouble2;
            const std::string range = f.Min1 == f.Min2 && f.Max1 == f.Max2
                                          ? Number(f.Min1) + ".." + Number(f.Max1)
                                          : Number(f.Min1) + ".." + Number(f.Max1) + "/" + Number(f.Min2) + ".." +
                                                Number(f.Max2);
            const int32_t y = RectOf(f).top;
            rows.emplace_back(y, "P" + std::to_string(i) + " y " + std::to_string(y) + " \"" +
                                     Utf8(f.Label.GetText()) + "\" / \"" + Utf8(f.Label2.GetText()) + "\" " +
                                     BoundName(first) + ", " + BoundName(second) + " " + range + " step " +
                                     Number(f.Step) + " unit " + std::to_string(f.Unit));
        }
        for (int32_t i = 0; i < QRKWFactorMethodWnd::kColorWndCount; ++i) {
            QRKWColorWnd& c = m.ColorWndPool[i];
            if (!c.IsVisible()) continue;
            const int32_t y = RectOf(c).top;
            rows.emplace_back(y, "C" + std::to_string(i) + " y " + std::to_string(y) + " \"" +
                                     Utf8(c.Label.GetText()) + "\" " + BoundName(c.BoundColor) + " (" +
                                     BoundName(c.BoundRef) + ")" + (c.ShowAlpha ? " alpha" : ""));
        }
        for (int32_t i = 0; i < QRKWFactorMethodWnd::kHSVLWndCount; ++i) {
            QRKWHSVLWnd& c = m.HSVLWndPool[i];
            if (!c.IsVisible()) continue;
            const int32_t y = RectOf(c).top;
            rows.emplace_back(y, "H" + std::to_string(i) + " y " + std::to_string(y) + " \"" +
                                     Utf8(c.Label.GetText()) + "\" " + BoundName(c.BoundCode) + " (" +
                                     BoundName(c.BoundRef) + ") " + BoundName(c.BoundAlpha) +
                                     (c.ShowAlpha ? " alpha" : ""));
        }
        if (m.RowList.IsVisible()) {
            const tagRECT r = RectOf(m.RowList);
            rows.emplace_back(r.top, "RowList y " + std::to_string(r.top) + " to h - " +
                                         std::to_string(m.GetHeight() - r.bottom));
        }
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string out;
        for (const auto& [y, line] : rows) out += "  " + line + "\n";
        char flags[24];
        std::snprintf(flags, sizeof flags, "  RowFlags 0x%X\n", unsigned(m.RowFlags));
        return out + flags;
    }

    // The pooled row widgets shown (N0..N12, P0..P4, C0..C8, H0..H5).
    int32_t ShownCount() {
        QRKWFactorMethodWnd& m = method();
        int32_t n = 0;
        for (auto& w : m.EditWnd1Pool) n += w.IsVisible();
        for (auto& w : m.EditWnd2Pool) n += w.IsVisible();
        for (auto& w : m.ColorWndPool) n += w.IsVisible();
        for (auto& w : m.HSVLWndPool) n += w.IsVisible();
        return n;
    }

private:
    int32_t m_objects = 0;
};

// The layout of every kind with rows, against the reviewed expectation files
// (one per family). With OC_WRITE_EXPECTED set the files are written instead
// (then reviewed against the row tables by hand before they are committed).
TEST_F(ParameterRowsTest, EveryTabledKindLaysOutAsReviewed) {
    const struct {
        const char* file;
        uint32_t first;
        uint32_t last;
        const char* what;
    } families[] = {
        {"parameter-rows-shapes.txt", 1, 199, "the shape and path kinds"},
        {"parameter-rows-draws.txt", 200, 499, "the draws of another object"},
        {"parameter-rows-gradients.txt", 500, 799, "the gradients"},
        {"parameter-rows-fills.txt", 800, 899, "the fills, replacements, masks and colour formulas"},
        {"parameter-rows-channels.txt", 900, 999, "the channel and alpha arithmetic"},
        {"parameter-rows-text-structure.txt", 1000, 1199, "the text and structure factors"},
        {"parameter-rows-blends.txt", 1200, 1399, "the blend modes and conditional replacements"},
        {"parameter-rows-filters.txt", 1400, 5999, "the filters and colour-space kinds"},
    };
    const std::string size = std::to_string(method().GetWidth()) + " x " + std::to_string(method().GetHeight());
    uint32_t count = 0;
    const rowtables::KindRows* kinds = rowtables::AllKindRows(count);
    uint32_t covered = 0;
    for (const auto& family : families) {
        const std::string path = std::string(OC_SOURCE_DIR) + "/tests/editor/data/" + family.file;
        std::string actual = "# The parameter rows of " + std::string(family.what) + " in an editor " + size +
                             (family.first == 1 ? " (paths: a new step, selected)\n"
                              : family.first == 500 ? " (mixed gradients: the first point selected)\n"
                                                    : "\n");
        for (uint32_t k = 0; k < count; ++k) {
            if (kinds[k].kind < family.first || kinds[k].kind > family.last) continue;
            ++covered;
            const std::string text = ShapeSampleText(kinds[k].kind);
            ASSERT_FALSE(text.empty()) << "no sample of kind " << kinds[k].kind;
            QDXFactor& factor = Bind(text);
            ASSERT_EQ(factor.Kind, kinds[k].kind) << text;
            actual += "kind " + std::to_string(kinds[k].kind) + " " + text.substr(0, text.find('(')) + "\n" + Layout();
        }
        if (std::getenv("OC_WRITE_EXPECTED") != nullptr) {
            std::ofstream(path, std::ios::binary) << actual;
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        std::stringstream expected;
        expected << in.rdbuf();
        EXPECT_EQ(actual, expected.str()) << family.file;
    }
    EXPECT_EQ(covered, count) << "every tabled kind is in one of the files";
    if (std::getenv("OC_WRITE_EXPECTED") != nullptr) GTEST_SKIP() << "wrote the expectation files";
}

// A value drag's move of every tabled kind (paths with a step selected,
// mixed gradients with a point selected) shows the rows without laying them
// out again: what the fields then show is what a new layout shows.
TEST_F(ParameterRowsTest, AMovedFactorShowsWhatALayoutShows) {
    QRKWFactorMethodWnd& m = method();
    const auto shown = [&m] {
        std::string texts;
        for (const QRKWEditWnd1& f : m.EditWnd1Pool)
            texts += f.IsVisible() ? std::string(f.ValueText.GetText()) + ";" : "-;";
        for (const QRKWEditWnd2& f : m.EditWnd2Pool)
            texts += f.IsVisible() ? std::string(f.ValueText1.GetText()) + "," + f.ValueText2.GetText() + ";" : "-;";
        return texts;
    };
    uint32_t count = 0;
    const rowtables::KindRows* kinds = rowtables::AllKindRows(count);
    for (uint32_t k = 0; k < count; ++k) {
        const std::string text = ShapeSampleText(kinds[k].kind, "qdxpath(Line(16,0),CircleCurve(32,8,24,4,t))");
        SCOPED_TRACE(text);
        // Moves of whole pixels and of sixteenths, both ways.
        for (const auto& [dx, dy] : {std::pair{48, -32}, std::pair{-5, 1601}}) {
            QDXFactor& f = Bind(text, 1);
            const std::string before = shown();
            f.Translate(dx, dy);
            m.ShowMovedRows();
            const std::string moved = shown();
            m.BuildParameterRows();
            EXPECT_EQ(moved, shown()) << "move " << dx << ", " << dy;
            if (kinds[k].kind == 106) {
                EXPECT_NE(moved, before) << "the circle's move shows";
            }
        }
    }
}

TEST_F(ParameterRowsTest, RowsShowTheBoundFieldsInDisplayUnits) {
    // Arc2A: points in 1/16 pixel, angles in radians, scales plain, the
    // width in 1/16 pixel, the opacity a byte.
    Bind("Arc2A(-24,32,48,64,80,96,1.5707963267948966,-0.7853981633974483,40,1.25,1.5,-2,0.01,77)");
    QRKWFactorMethodWnd& m = method();
    EXPECT_EQ(std::string(m.EditWnd2Pool[0].ValueText1.GetText()), "-1.5");
    EXPECT_EQ(std::string(m.EditWnd2Pool[0].ValueText2.GetText()), "2");
    EXPECT_EQ(std::string(m.EditWnd1Pool[1].ValueText.GetText()), "90");
    EXPECT_EQ(std::string(m.EditWnd1Pool[2].ValueText.GetText()), "-45");
    EXPECT_EQ(std::string(m.EditWnd1Pool[0].ValueText.GetText()), "2.5");
    EXPECT_EQ(std::string(m.EditWnd1Pool[5].ValueText.GetText()), "-2");
    EXPECT_EQ(std::string(m.EditWnd1Pool[7].ValueText.GetText()), "77");
    // A colour form: the editor shows the colour of the record.
    Bind("Circle(80,96,24,ff123456,200)");
    EXPECT_EQ(m.ColorWndPool[0].Color & 0xFFFFFFu, 0x123456u);
    EXPECT_FALSE(m.ColorWndPool[0].ShowAlpha);
}

TEST_F(ParameterRowsTest, AWidgetWritesIntoTheCurrentFactorAndALaterLayoutLeavesNoOldBinding) {
    QDXFactor& line = Bind("LineA(16,32,48,64,24,200)");
    QRKWFactorMethodWnd& m = method();
    ASSERT_EQ(m.EditWnd2Pool[1].BoundInt1, &line.X2);
    // Then a circle: P0 and P1 are hidden and bound to nothing, so that
    // neither the draw area nor a relative pick reads the line's fields.
    QDXFactor& circle = Bind("CircleA(80,96,24,200)");
    EXPECT_FALSE(m.EditWnd2Pool[0].IsVisible());
    for (int32_t i : {0, 1, 3, 4}) {
        EXPECT_EQ(m.EditWnd2Pool[i].BoundInt1, nullptr) << "P" << i;
        EXPECT_EQ(m.EditWnd2Pool[i].BoundInt2, nullptr) << "P" << i;
    }
    for (int32_t i = 2; i < QRKWFactorMethodWnd::kEditWnd1Count; ++i)
        EXPECT_EQ(m.EditWnd1Pool[i].BoundByte, nullptr) << "N" << i;
    EXPECT_EQ(m.EditWnd2Pool[2].BoundInt1, &circle.X3);
    EXPECT_EQ(m.EditWnd1Pool[0].BoundInt, &circle.Width);
    EXPECT_EQ(m.EditWnd1Pool[1].BoundByte, &circle.Alpha);
    EXPECT_EQ(m.RowFlags, 0x4u);
    // A kind without rows shows nothing and leaves nothing bound.
    Bind(ObjectDrawSampleText(431));
    EXPECT_EQ(ShownCount(), 0);
    EXPECT_EQ(m.RowFlags, 0u);
    EXPECT_EQ(m.EditWnd2Pool[2].BoundInt1, nullptr);
    EXPECT_FALSE(m.RowList.IsVisible());
}

TEST_F(ParameterRowsTest, APathWithoutStepsGainsALineToItsStartBeforeAnyCommit) {
    const uint32_t records = scene->UndoJournal().GetCount();
    QDXFactor& factor = Bind("DiagramA(16,32,200,qdxpath())");
    ASSERT_EQ(factor.Path.GetCount(), 1u);
    CStr_base<1024> text;
    ASSERT_TRUE(factor.WriteText(text));
    EXPECT_STREQ(text.GetText(), "DiagramA(16,32,200,qdxpath(Line(0,0)))");
    EXPECT_EQ(scene->UndoJournal().GetCount(), records) << "no commit";
    EXPECT_EQ(method().SelectedRow, 0);
    EXPECT_EQ(method().RowList.GetList().GetRowCount(), 1);
}

TEST_F(ParameterRowsTest, TheStepListShowsEveryStepAndTheSelectedStepsPoints) {
    // Steps: Line, CircleCurve, Arc, Jump, Return, Tip, Separator, disabled Line.
    const std::string path =
        "qdxpath(Line(16,16),CircleCurve(32,32,48,48,t),Arc(64,64,80,80),Jump(96,96),Return,Tip,Separator,"
        "!Line(112,112))";
    QDXFactor& factor = Bind("FrameA(8,8,16,200," + path + ")", 1);
    QRKWFactorMethodWnd& m = method();
    QRKWSpriteIconList& list = m.RowList.GetList();
    ASSERT_EQ(list.GetRowCount(), 8);
    const char* const texts[] = {"直線", "曲線", "円周", "移動", "戻る", "先端", "区切り", "直線"};
    for (int32_t i = 0; i < 8; ++i) {
        auto* row = list.GetAt(i);
        EXPECT_EQ(Utf8(row->content.Text().GetText()), texts[i]) << i;
        EXPECT_TRUE(row->IsSelectable()) << i;
        QRKWDRSpriteInfo& icon = row->content.Icon();
        if (i == 7) {
            EXPECT_EQ(icon.GetWidth(), 0) << "a disabled step shows no icon";
        } else {
            EXPECT_EQ(icon.sourceX, 60) << i;
            EXPECT_EQ(icon.sourceY, 80) << i;
            EXPECT_EQ(icon.GetWidth(), 20) << i;
            EXPECT_EQ(icon.GetHeight(), 22) << i;
        }
    }
    EXPECT_TRUE(list.GetAt(1)->IsSelected());
    // The CircleCurve: from the Line's point to its own, with its centre.
    const int32_t h = m.GetHeight();
    EXPECT_EQ(m.RowFlags, 0x7u);
    EXPECT_EQ(m.EditWnd2Pool[0].BoundInt1, &factor.Path.GetAt(0)->X);
    EXPECT_EQ(m.EditWnd2Pool[1].BoundInt2, &factor.Path.GetAt(1)->Y);
    EXPECT_EQ(m.EditWnd2Pool[2].BoundInt1, &factor.Path.GetAt(1)->X2);
    EXPECT_EQ(RectOf(m.EditWnd2Pool[0]).top, h - 180);
    EXPECT_EQ(RectOf(m.EditWnd2Pool[1]).top, h - 130);
    EXPECT_EQ(RectOf(m.EditWnd2Pool[2]).top, h - 80);
    EXPECT_EQ(RectOf(m.RowList).bottom, h - 232);
    EXPECT_EQ(std::string(m.EditWnd2Pool[1].ValueText1.GetText()), "2");

    const struct {
        int32_t selected;
        int32_t expectedRow;
        uint32_t flags;
        int32_t shownPairs;
    } cases[] = {
        {0, 0, 0x3, 2},   // the first Line: from the factor's start point
        {3, 3, 0x3, 2},   // Jump
        {4, 4, 0x0, 0},   // Return, Tip, Separator: no point rows
        {5, 5, 0x0, 0},
        {6, 6, 0x0, 0},
        {7, 7, 0x3, 2},   // after Return, Tip, Separator: from the Arc's point
        {9, 7, 0x3, 2},   // beyond the list: the last step
        {-1, 7, 0x3, 2},  // none: the last step as well
    };
    for (const auto& c : cases) {
        m.SelectedRow = c.selected;
        m.BuildParameterRows();
        EXPECT_EQ(m.SelectedRow, c.expectedRow) << c.selected;
        EXPECT_EQ(m.RowFlags, c.flags) << c.selected;
        EXPECT_EQ(ShownCount(), 2 + c.shownPairs) << c.selected << ": the two rows above the list and the pairs";
        EXPECT_TRUE(list.GetAt(c.expectedRow)->IsSelected()) << c.selected;
    }
    m.SelectedRow = 0;
    m.BuildParameterRows();
    EXPECT_EQ(m.EditWnd2Pool[0].BoundInt1, &factor.X1);
    m.SelectedRow = 7;
    m.BuildParameterRows();
    EXPECT_EQ(m.EditWnd2Pool[0].BoundInt1, &factor.Path.GetAt(2)->X) << "Return goes back over the Jump";
}

TEST_F(ParameterRowsTest, PathRowsSitAtTheSameHeightsForEveryPathKind) {
    for (const char* text : {"DiagramA(0,0,200,qdxpath(Line(1,1)))", "FrameA(0,0,16,200,qdxpath(Line(1,1)))",
                             "Diagram(0,0,ff,200,qdxpath(Line(1,1)))", "Frame(0,0,16,ff,200,qdxpath(Line(1,1)))"}) {
        Bind(text);
        QRKWFactorMethodWnd& m = method();
        const int32_t h = m.GetHeight();
        EXPECT_EQ(RectOf(m.RowList).bottom, h - 232) << text;
        EXPECT_EQ(RectOf(m.EditWnd2Pool[0]).top, h - 180) << text;
        EXPECT_EQ(RectOf(m.EditWnd2Pool[1]).top, h - 130) << text;
        EXPECT_FALSE(m.EditWnd2Pool[2].IsVisible()) << text;
    }
}

TEST_F(ParameterRowsTest, BitmapToolsAndPensGetTheirOwnRows) {
    QRKWFactorMethodWnd& m = method();
    SC_Main& s = *scene;
    // An area tool while a vector object is current: the selection only.
    Bind("LineA(16,32,48,64,24,200)");
    for (int32_t state : {1, 3}) {
        s.SetBitmapTool(SC_Main::BitmapTool(state));
        m.BuildParameterRows();
        EXPECT_EQ(m.EditWnd2Pool[0].BoundInt1, &s.SelectionX);
        EXPECT_EQ(m.EditWnd2Pool[2].BoundInt2, &s.SelectionHeight);
        EXPECT_EQ(RectOf(m.EditWnd2Pool[2]).top, 90);
        EXPECT_EQ(m.RowFlags, 0x40005u);
        EXPECT_FALSE(m.ColorWndPool[0].IsVisible()) << "no pen on a vector object";
        EXPECT_EQ(m.EditWnd1Pool[0].IsVisible(), state == 3) << "density only while pasting";
        if (state == 3) {
            EXPECT_EQ(m.EditWnd1Pool[0].BoundByte, &s.PasteDensity);
        }
        EXPECT_EQ(ShownCount(), state == 3 ? 3 : 2);
    }
    s.SetBitmapTool(SC_Main::BitmapTool(0));

    // A bitmap: no rows until its image is ready; then the pen or the stamp.
    QDXObject* bitmap = MakeBitmapObject(s, "B", 4, 4, [](int32_t, int32_t) { return 0xFF000000u; });
    s.Bind(bitmap, 0);
    bitmap->RenderState = QDXObject::kDrawing;
    m.BuildParameterRows();
    EXPECT_EQ(ShownCount(), 0);
    bitmap->RenderState = QDXObject::kImageReady;
    m.CurrentPen = 4;
    const struct {
        int32_t tool;
        const char* label;
    } tools[] = {{QRKWFactorMethodWnd::kToolPen, "ペン色"}, {QRKWFactorMethodWnd::kToolFill, "描画色"}};
    for (const auto& t : tools) {
        m.DrawTool = t.tool;
        m.BuildParameterRows();
        EXPECT_EQ(ShownCount(), 1);
        EXPECT_EQ(m.ColorWndPool[0].BoundColor, &m.PenColors[4]);
        EXPECT_EQ(m.ColorWndPool[0].BoundRef, &m.PenCodes[4]);
        EXPECT_TRUE(m.ColorWndPool[0].ShowAlpha);
        EXPECT_EQ(Utf8(m.ColorWndPool[0].Label.GetText()), t.label);
        EXPECT_EQ(m.RowFlags, 0u);
    }
    m.DrawTool = QRKWFactorMethodWnd::kToolStamp;
    m.BuildParameterRows();
    EXPECT_EQ(ShownCount(), 1);
    EXPECT_EQ(m.EditWnd2Pool[2].BoundInt1, &m.StampWidth);
    EXPECT_EQ(RectOf(m.EditWnd2Pool[2]).top, 435);
}

// The mixed gradients list their points by mode under the area rows, or
// raised in their place; the list hides when it would be 66 pixels or lower.
// Raised or not, the area handles (P0, P2) and the selected point's centre
// (P3) are bound to the factor laid out, never to an earlier one.
TEST_F(ParameterRowsTest, GradientPointsListByModeRaisedOrLowered) {
    QRKWFactorMethodWnd& m = method();
    const std::string points =
        "array(mixgradinfo(10,20,0,40,1,1,1,1,255,0,0,0,1,MIX),mixgradinfo(30,40,0,40,1,1,1,1,255,0,0,0,1,ADD),"
        "mixgradinfo(50,60,0,40,1,1,1,1,255,0,0,0,1,SUB),mixgradinfo(70,80,0,40,1,1,1,1,255,0,0,0,1,MIX))";
    const struct {
        int32_t height;  // the editor's
        int32_t raised;
        int32_t top;     // of the list
        bool listShown;
    } placements[] = {
        {705, 0, 180, true},   // 218 high
        {705, 1, 80, true},    // 318 high
        {530, 0, 180, false},  // 43 high: hidden
        {530, 1, 80, true},    // 143 high
        {450, 1, 80, false},   // 63 high: hidden, the point's handle stays
    };
    const char* const modeTexts[] = {"乗算", "加算", "減算", ""};
    for (const auto& c : placements) {
        const std::string at = "h " + std::to_string(c.height) + " raised " + std::to_string(c.raised);
        ASSERT_TRUE(m.ResizeWindow(m.GetX(), m.GetY(), m.GetWidth(), c.height)) << at;
        m.GradientListRaised = c.raised;
        // The earlier factor goes first, so that stale bindings would show.
        Bind("MixGradation(0,0,100,100,ff,array())");
        QDXFactor& f = Bind("MixGradation(3,4,90,80,ff," + points + ")", 2);
        f.GradationPoints.GetBuffer()[3].mode = 3;  // no text of its own
        m.BuildParameterRows();
        const tagRECT list = RectOf(m.RowList);
        EXPECT_EQ(list.top, c.top) << at;
        EXPECT_EQ(list.bottom, c.height - 307) << at;
        EXPECT_EQ(m.RowList.IsVisible(), c.listShown) << at;
        QRKWSpriteIconList& rows = m.RowList.GetList();
        ASSERT_EQ(rows.GetRowCount(), 4) << at;
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(Utf8(rows.GetAt(i)->content.Text().GetText()), modeTexts[i]) << at << " row " << i;
            EXPECT_EQ(rows.GetAt(i)->content.Icon().GetWidth(), 0) << at << " row " << i;
            EXPECT_EQ(rows.GetAt(i)->IsSelected(), i == 2) << at << " row " << i;
        }
        EXPECT_EQ(m.RowFlags, 0x4000Du) << at;
        EXPECT_EQ(m.EditWnd2Pool[0].BoundInt1, &f.X1) << at;
        EXPECT_EQ(m.EditWnd2Pool[0].BoundInt2, &f.Y1) << at;
        EXPECT_EQ(m.EditWnd2Pool[2].BoundInt1, &f.X2) << at;
        EXPECT_EQ(m.EditWnd2Pool[2].BoundInt2, &f.Y2) << at;
        EXPECT_EQ(m.EditWnd2Pool[3].BoundDouble1, &f.GradationPoints.GetBuffer()[2].x) << at;
        EXPECT_EQ(m.EditWnd2Pool[3].BoundDouble2, &f.GradationPoints.GetBuffer()[2].y) << at;
        EXPECT_EQ(m.EditWnd2Pool[3].BoundInt1, nullptr) << at;
    }
}

// The selection follows the list: one left beyond it becomes the last point,
// and a gradient without points has none, no point handle and no point rows.
TEST_F(ParameterRowsTest, GradientSelectionIsClampedToItsPoints) {
    QRKWFactorMethodWnd& m = method();
    const std::string two =
        "array(mixgradinfo(10,20,0,40,1,1,1,1,255,0,0,0,1,MIX),mixgradinfo(30,40,0,40,1,1,1,1,255,0,0,0,1,ADD))";
    const struct {
        const char* points;
        int32_t selected;
        int32_t expected;
    } cases[] = {
        {"array()", 0, -1},
        {"array()", -1, -1},
        {nullptr, 7, 1},
        {nullptr, -1, 1},
        {nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string points = c.points != nullptr ? c.points : two;
        const std::string at = points + " selected " + std::to_string(c.selected);
        QDXFactor& f = Bind("MixGradation(3,4,90,80,ff," + points + ")", c.selected);
        EXPECT_EQ(m.SelectedRow, c.expected) << at;
        EXPECT_EQ(m.RowList.GetFirstSelected(), c.expected) << at;
        EXPECT_EQ(m.RowFlags, c.expected < 0 ? 0x40005u : 0x4000Du) << at;
        if (c.expected < 0) {
            EXPECT_EQ(m.EditWnd2Pool[3].BoundDouble1, nullptr) << at << ": no point handle";
        } else {
            EXPECT_EQ(m.EditWnd2Pool[3].BoundDouble1, &f.GradationPoints.GetBuffer()[c.expected].x) << at;
        }
        EXPECT_EQ(m.EditWnd2Pool[0].BoundInt1, &f.X1) << at;
        // The two area rows, and the centre and seven values of a selected
        // point (its alpha goes with its colour in this form).
        EXPECT_EQ(ShownCount(), c.expected < 0 ? 2 : 10) << at;
    }
    // The alpha and colour-only forms list their points the same way.
    for (const char* keyword : {"MixGradationA", "MixGradationC"}) {
        const std::string base = keyword[12] == 'A' ? "128," : "ff,";
        QDXFactor& f = Bind(std::string(keyword) + "(3,4,90,80," + base + two + ")", 7);
        ASSERT_EQ(f.GradationCount, 2u) << keyword;
        EXPECT_EQ(m.RowList.GetList().GetRowCount(), 2) << keyword;
        EXPECT_EQ(m.SelectedRow, 1) << keyword;
    }
}

// A target list shows one row per entry: the "parts" icon while the entry is
// enabled, none while it is not, and the entry's first object name.
TEST_F(ParameterRowsTest, TargetEntriesShowTheirFirstNameAndEnabledIcon) {
    QRKWFactorMethodWnd& m = method();
    QDXFactor& f = Bind("TargetList(FTI(\"a\",\"b\",\"c\",\"d\"),FTI(\"e\",\"f\",\"g\",\"h\"),"
                        "FTI(\"i\",\"j\",\"k\",\"l\"))",
                        9);
    ASSERT_EQ(f.Kind, uint32_t(QDXFactor::kTargetList));
    ASSERT_EQ(f.Targets.GetCount(), 3u);
    f.Targets.GetAt(1)->Enabled = false;
    m.BuildParameterRows();
    const int32_t h = m.GetHeight();
    const tagRECT list = RectOf(m.RowList);
    EXPECT_TRUE(m.RowList.IsVisible());
    EXPECT_EQ(list.left, 5);
    EXPECT_EQ(list.top, 55);
    EXPECT_EQ(list.right - list.left, m.GetWidth() - 10);
    EXPECT_EQ(list.bottom, h - 132);
    QRKWSpriteIconList& rows = m.RowList.GetList();
    ASSERT_EQ(rows.GetRowCount(), 3);
    const char* const names[] = {"a", "e", "i"};
    for (int32_t i = 0; i < 3; ++i) {
        auto* row = rows.GetAt(i);
        EXPECT_EQ(std::string(row->content.Text().GetText()), names[i]) << i;
        EXPECT_TRUE(row->IsSelectable()) << i;
        QRKWDRSpriteInfo& icon = row->content.Icon();
        if (i == 1) {
            EXPECT_EQ(icon.GetWidth(), 0) << "a disabled entry shows no icon";
        } else {
            EXPECT_EQ(icon.sourceX, 60) << i;
            EXPECT_EQ(icon.sourceY, 80) << i;
            EXPECT_EQ(icon.GetWidth(), 20) << i;
            EXPECT_EQ(icon.GetHeight(), 22) << i;
        }
    }
    EXPECT_EQ(m.SelectedRow, 2) << "left beyond the entries: the last one";
    EXPECT_TRUE(rows.GetAt(2)->IsSelected());
    EXPECT_EQ(m.RowFlags, 0u);
    EXPECT_EQ(ShownCount(), 0);

    // No entries: no selection, no rows.
    Bind("TargetList()", 0);
    EXPECT_EQ(m.RowList.GetList().GetRowCount(), 0);
    EXPECT_EQ(m.SelectedRow, -1);
    EXPECT_EQ(m.RowFlags, 0u);
}

// The selected point's rows sit under the list from h - 255 and bind that
// point's own doubles, raised or lowered; only the alpha form edits the
// point's alpha there. Raised, the area rows (and the alpha form's base
// opacity) give way to the list.
TEST_F(ParameterRowsTest, SelectedPointRowsBindThatPointUnderTheList) {
    QRKWFactorMethodWnd& m = method();
    const int32_t b = m.GetHeight() - 255;
    const struct {
        uint32_t kind;
        int32_t raised;
        int32_t selected;
    } cases[] = {
        {504, 0, 0}, {504, 1, 1}, {604, 0, 1}, {604, 1, 0}, {704, 0, 1}, {704, 1, 0},
    };
    for (const auto& c : cases) {
        const std::string at = "kind " + std::to_string(c.kind) + " raised " + std::to_string(c.raised) +
                               " point " + std::to_string(c.selected);
        m.GradientListRaised = c.raised;
        QDXFactor& f = Bind(ShapeSampleText(c.kind), c.selected);
        MixGradationPoint& point = f.GradationPoints.GetBuffer()[c.selected];
        EXPECT_EQ(m.RowFlags, 0x4000Du) << at;
        QRKWEditWnd2& centre = m.EditWnd2Pool[3];
        EXPECT_TRUE(centre.IsVisible()) << at;
        EXPECT_EQ(RectOf(centre).top, b) << at;
        EXPECT_EQ(centre.BoundDouble1, &point.x) << at;
        EXPECT_EQ(centre.BoundDouble2, &point.y) << at;
        const struct {
            int32_t field;
            int32_t dy;
            double* bound;
        } rows[] = {
            {0, 50, &point.zeroRadius}, {1, 75, &point.fullRadius}, {2, 100, &point.scaleLeft},
            {3, 125, &point.scaleUp},   {4, 150, &point.scaleRight}, {5, 175, &point.scaleDown},
            {6, 225, &point.strength},
        };
        for (const auto& r : rows) {
            QRKWEditWnd1& field = m.EditWnd1Pool[r.field];
            EXPECT_TRUE(field.IsVisible()) << at << " N" << r.field;
            EXPECT_EQ(RectOf(field).top, b + r.dy) << at << " N" << r.field;
            EXPECT_EQ(field.BoundDouble, r.bound) << at << " N" << r.field;
        }
        EXPECT_EQ(m.EditWnd1Pool[7].IsVisible(), c.kind == 604) << at;
        if (c.kind == 604) {
            EXPECT_EQ(m.EditWnd1Pool[7].BoundDouble, &point.alpha) << at;
            EXPECT_EQ(RectOf(m.EditWnd1Pool[7]).top, b + 200) << at;
        }
        EXPECT_EQ(m.EditWnd2Pool[0].IsVisible(), c.raised == 0) << at;
        EXPECT_EQ(m.EditWnd2Pool[2].IsVisible(), c.raised == 0) << at;
        EXPECT_EQ(m.EditWnd1Pool[10].IsVisible(), c.kind == 604 && c.raised == 0) << at << ": the base opacity";
        if (c.kind == 604 && c.raised == 0) {
            EXPECT_EQ(m.EditWnd1Pool[10].BoundByte, &f.Alpha) << at;
        }
    }
    // The first sample point's scales are left 1.5, up 1.25, right 0.5 and
    // down 2 in its text: each row shows its own.
    m.GradientListRaised = 0;
    Bind(ShapeSampleText(504), 0);
    const char* const shown[] = {"5", "40", "1.5", "1.25", "0.5", "2", "0.75"};
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(std::string(m.EditWnd1Pool[i].ValueText.GetText()), shown[i]) << "N" << i;
}

// The four-corner gradients show only their area; 503 and 703 still leave
// the colour editors C0 to C3 with their alpha field shown or hidden, and
// unbound.
TEST_F(ParameterRowsTest, FourCornerGradientsSetTheAlphaFieldOfHiddenEditors) {
    QRKWFactorMethodWnd& m = method();
    const struct {
        uint32_t kind;
        bool alpha;
    } cases[] = {{703, false}, {503, true}, {703, false}, {507, false}, {707, false}};
    for (const auto& c : cases) {
        // A horizontal gradient first binds C0 and C1 and shows their alpha.
        Bind(ShapeSampleText(501));
        bool before[4];
        for (int32_t i = 0; i < 4; ++i) before[i] = m.ColorWndPool[i].ShowAlpha;
        Bind(ShapeSampleText(c.kind));
        EXPECT_EQ(ShownCount(), 2) << c.kind << ": the area rows";
        EXPECT_EQ(m.RowFlags, 0x40005u) << c.kind;
        for (int32_t i = 0; i < 4; ++i) {
            QRKWColorWnd& editor = m.ColorWndPool[i];
            EXPECT_FALSE(editor.IsVisible()) << c.kind << " C" << i;
            EXPECT_EQ(editor.BoundColor, nullptr) << c.kind << " C" << i;
            // The colour-space forms (507, 707) leave the editors as they were.
            EXPECT_EQ(editor.ShowAlpha, c.kind % 100 == 7 ? before[i] : c.alpha) << c.kind << " C" << i;
        }
    }
}

// The colour-space draws name the components of the model the option word
// selects; the colour-space gradients' HSV/L/Y editors take the model from
// it, and an option beyond the three models leaves them as they were.
TEST_F(ParameterRowsTest, LabelsAndModelsFollowTheOptionWord) {
    QRKWFactorMethodWnd& m = method();
    const struct {
        uint32_t option;
        const char* saturation;
        const char* value;
        const char* lower;  // 394's N5
    } labels[] = {
        {0, "S(彩)", "V(明)", "V1(明)"},
        {1, "S(鮮)", "L(輝)", "L1(輝)"},
        {2, "S(鮮)", "Y(輝)", "Y1(輝)"},
        {5, "S(鮮)", "Y(輝)", "Y1(輝)"},
    };
    for (const auto& c : labels) {
        const std::string option = std::to_string(c.option);
        Bind("RotateAlphaColorSpace(11,12,48,40,\"S\",5,6,30.5,1.25,-0.75,3,4,30,20," + option + ",-20,30,-40,200)");
        EXPECT_EQ(Utf8(m.EditWnd1Pool[1].Label.GetText()), "H(色)") << option;
        EXPECT_EQ(Utf8(m.EditWnd1Pool[2].Label.GetText()), c.saturation) << option;
        EXPECT_EQ(Utf8(m.EditWnd1Pool[3].Label.GetText()), c.value) << option;
        EXPECT_TRUE(m.EditWnd1Pool[3].ShowPlusSign) << option;
        Bind("ColorSpaceRangeAlphaBlendC(11,12,48,40,\"S\",3,4," + option + ",-30,60,10,200,20,240,200)");
        EXPECT_EQ(Utf8(m.EditWnd1Pool[5].Label.GetText()), c.lower) << option;
        EXPECT_EQ(Utf8(m.EditWnd1Pool[2].Label.GetText()), "H2(色)") << option;
        EXPECT_FALSE(m.EditWnd1Pool[5].ShowPlusSign) << option << ": bounds, not shifts";
    }

    const struct {
        const char* text;
        int32_t model;  // of the kind's two editors afterwards
        bool alpha;
    } models[] = {
        {"GradationColorSpaceH(3,4,90,80,1,41e190b4,200,8051e0c8,100)", 1, true},
        {"GradationColorSpaceH(3,4,90,80,3,41e190b4,200,8051e0c8,100)", 1, true},
        {"GradationColorSpaceVC(3,4,90,80,2,41e190b4,8051e0c8)", 2, false},
        {"GradationColorSpaceV(3,4,90,80,5,41e190b4,200,8051e0c8,100)", 2, true},
        {"GradationColorSpaceHC(3,4,90,80,0,41e190b4,8051e0c8)", 0, false},
        {"GradationColorSpaceH(3,4,90,80,-1,41e190b4,200,8051e0c8,100)", 0, true},
    };
    for (const auto& c : models) {
        QDXFactor& f = Bind(c.text);
        const bool vertical = f.Kind % 2 == 0;
        QRKWHSVLWnd& first = m.HSVLWndPool[vertical ? 2 : 0];
        QRKWHSVLWnd& second = m.HSVLWndPool[vertical ? 3 : 1];
        EXPECT_EQ(first.Model, c.model) << c.text;
        EXPECT_EQ(second.Model, c.model) << c.text;
        EXPECT_EQ(first.ShowAlpha, c.alpha) << c.text;
        EXPECT_EQ(first.BoundCode, &f.Color1) << c.text;
        EXPECT_EQ(first.BoundAlpha, &f.Alpha) << c.text;
        EXPECT_EQ(second.BoundCode, &f.Color2) << c.text;
        EXPECT_EQ(second.BoundAlpha, &f.ByteParam1) << c.text;
        EXPECT_EQ(second.BoundColor, nullptr) << c.text;
    }
}

// The draws keep whole pixels and the rotation angle in degrees; the tone
// forms show the tone's density beside the opacity.
TEST_F(ParameterRowsTest, DrawRowsShowPixelsDegreesAndTheTone) {
    QRKWFactorMethodWnd& m = method();
    QDXFactor& rotate = Bind("RotateAlpha(11,-12,48,40,\"S\",5,6,30.5,1.25,-0.75,3,4,30,20,200)");
    EXPECT_EQ(std::string(m.EditWnd2Pool[0].ValueText2.GetText()), "-12");
    EXPECT_EQ(std::string(m.EditWnd2Pool[4].ValueText1.GetText()), "5");
    EXPECT_EQ(std::string(m.EditWnd1Pool[4].ValueText.GetText()), "30.5");
    EXPECT_EQ(std::string(m.EditWnd1Pool[6].ValueText.GetText()), "-0.75");
    EXPECT_EQ(m.EditWnd1Pool[4].BoundDouble, &rotate.Real1);
    EXPECT_EQ(m.RowFlags, 0x10040015u);
    QDXFactor& tone = Bind("AlphaTone(11,12,48,40,\"S\",3,4,64,128,192,256,336699,200)");
    EXPECT_EQ(std::string(m.EditWnd1Pool[0].ValueText.GetText()), "200");
    EXPECT_EQ(std::string(m.EditWnd1Pool[4].ValueText.GetText()), "256");
    EXPECT_EQ(m.EditWnd1Pool[4].BoundInt, &tone.IntParam6);
    EXPECT_EQ(m.ColorWndPool[0].Color & 0xFFFFFFu, 0x336699u);
    EXPECT_FALSE(m.ColorWndPool[0].ShowAlpha);
}

// The resized and rotated tone draws show nothing and bind nothing, whatever
// the layout before them bound.
TEST_F(ParameterRowsTest, ResizedAndRotatedToneDrawsShowNoRows) {
    QRKWFactorMethodWnd& m = method();
    for (uint32_t kind : {431u, 435u, 446u, 461u, 477u, 480u}) {
        Bind(ShapeSampleText(362));  // every pair field and most numeric fields bound
        QDXFactor& f = Bind(ObjectDrawSampleText(kind));
        ASSERT_EQ(f.Kind, kind);
        EXPECT_EQ(ShownCount(), 0) << kind;
        EXPECT_EQ(m.RowFlags, 0u) << kind;
        for (int32_t i = 0; i < QRKWFactorMethodWnd::kEditWnd2Count; ++i)
            EXPECT_EQ(m.EditWnd2Pool[i].BoundInt1, nullptr) << kind << " P" << i;
        EXPECT_EQ(m.EditWnd1Pool[0].BoundByte, nullptr) << kind;
    }
}

// The point list driven through the panel: the buttons under the list, the
// raise and lower boxes, and the limit of 2,000 points.
class GradientPointPanelTest : public MethodSceneTest {
protected:
    int32_t ListBottom() { return M().RowList.GetY() + M().RowList.GetHeight(); }
    void ClickTarget(MethodTarget id) {
        const MethodClickTarget& t = GetMethodClickTarget(id);
        const int32_t origin = t.base == TargetBase::kFromListBottom ? ListBottom() : 0;
        MethodClick((t.left + t.right) / 2, origin + (t.top + t.bottom) / 2);
    }
    int32_t Shown() {
        int32_t n = 0;
        for (auto& w : M().EditWnd1Pool) n += w.IsVisible();
        for (auto& w : M().EditWnd2Pool) n += w.IsVisible();
        return n;
    }
};

TEST_F(GradientPointPanelTest, PointRowsFollowTheButtonsAndThePlacement) {
    EnterScene();
    QDXFactor& f = Bind("G", "MixGradationA(3,4,50,40,128,array(mixgradinfo(10,20,5,40,1,1,1,1,90,0,0,0,1,MIX)))");
    ASSERT_EQ(f.Kind, 604u);
    SelectElement(0);
    ClickTarget(MethodTarget::kGradientDelete);
    ASSERT_EQ(f.GradationCount, 0u);
    EXPECT_EQ(M().SelectedRow, -1);
    EXPECT_EQ(M().RowFlags, 0x40005u);
    EXPECT_EQ(Shown(), 3) << "the area and the base opacity";
    EXPECT_FALSE(M().EditWnd2Pool[3].IsVisible());

    ClickTarget(MethodTarget::kGradientAdd);
    ASSERT_EQ(f.GradationCount, 1u);
    EXPECT_EQ(M().SelectedRow, 0);
    EXPECT_EQ(M().RowFlags, 0x4000Du);
    EXPECT_EQ(Shown(), 3 + 9);
    EXPECT_EQ(M().EditWnd1Pool[7].BoundDouble, &f.GradationPoints.GetBuffer()[0].alpha);
    EXPECT_EQ(std::string(M().EditWnd1Pool[7].ValueText.GetText()), "255") << "a new point is opaque";

    const int32_t b = M().GetHeight() - 255;
    ClickTarget(MethodTarget::kGradientRaise);
    ASSERT_EQ(M().GradientListRaised, 1);
    EXPECT_EQ(M().RowList.GetY(), 80);
    EXPECT_FALSE(M().EditWnd2Pool[0].IsVisible());
    EXPECT_FALSE(M().EditWnd1Pool[10].IsVisible());
    EXPECT_EQ(M().EditWnd2Pool[2].BoundInt1, &f.X2) << "the size handle stays on this factor";
    EXPECT_EQ(RectOf(M().EditWnd2Pool[3]).top, b);
    EXPECT_EQ(M().RowFlags, 0x4000Du);
    ClickTarget(MethodTarget::kGradientLower);
    ASSERT_EQ(M().GradientListRaised, 0);
    EXPECT_TRUE(M().EditWnd1Pool[10].IsVisible());
    EXPECT_EQ(RectOf(M().EditWnd2Pool[3]).top, b);
}

TEST_F(GradientPointPanelTest, TheTwoThousandFirstPointIsRefused) {
    EnterScene();
    QDXFactor& f = Bind("G", "MixGradation(3,4,50,40,ff,array(mixgradinfo(10,20,5,40,1,1,1,1,255,0,0,0,1,MIX)))");
    // 1,999 points, as a long document holds them.
    CMemoryBlock<MixGradationPoint> block;
    MixGradationPoint* points = block.Alloc(1999);
    for (uint32_t i = 0; i < 1999; ++i) points[i] = f.GradationPoints.GetBuffer()[0];
    f.GradationPoints = std::move(block);
    while (f.GradationColors.GetCount() < 1999) *f.GradationColors.AddNew() = 0;
    f.GradationCount = 1999;
    M().BuildParameterRows();
    ASSERT_EQ(M().RowList.GetList().GetRowCount(), 1999);

    const size_t boxes = Boxes().size();
    uint32_t records = Records();
    ClickTarget(MethodTarget::kGradientAdd);
    ASSERT_EQ(f.GradationCount, 2000u) << "the 2,000th point is added";
    EXPECT_EQ(Records(), records + 1);
    EXPECT_EQ(M().SelectedRow, 1999);
    EXPECT_EQ(M().EditWnd2Pool[3].BoundDouble1, &f.GradationPoints.GetBuffer()[1999].x);
    EXPECT_EQ(Boxes().size(), boxes);

    records = Records();
    ClickTarget(MethodTarget::kGradientAdd);
    EXPECT_EQ(f.GradationCount, 2000u);
    EXPECT_EQ(Records(), records);
    ASSERT_EQ(Boxes().size(), boxes + 1);
    EXPECT_EQ(Boxes().back(), u"これ以上ファクター内に要素を増やせません。");
    EXPECT_EQ(M().SelectedRow, 1999);
}

}  // namespace
}  // namespace editortest
