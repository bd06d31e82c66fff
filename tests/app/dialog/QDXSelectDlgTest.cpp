// The object selection dialog of another document: the objects it lists, the
// preview it draws (size rule, placement, background, grey elsewhere), the
// status line, one render per change of selection, the reference it gives on
// OK and Cancel, and the files and objects it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/dialog/QDXSelectDlg.h"
#include "document/model/QDXCtrl.h"
#include "document/renderer/ObjectRender.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtText.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/ScriptedBoxes.h"
#include "tests/support/TempFolder.h"

namespace qdx_select_dlg_test {
namespace {

using Dlg = CQDXSelectDlg;
using testsupport::FakeDialog;

// Opaque red in ARGB. Shown() drops the alpha byte, so every comparison against it uses kRed &
// 0xFFFFFF.
constexpr uint32_t kRed = 0xFFFF0000u;
// Given to the dialog as BackgroundColor. It is expected wherever the object's clear right half
// lies inside the drawn area.
constexpr uint32_t kBackground = 0x3060A0u;
// Expected in the preview outside the drawn object, and over the whole preview after a failed
// draw.
constexpr uint32_t kGrey = 0xCCCCCCu;
// The preview frame's pixels: 304 x 209 dialog units.
constexpr int32_t kPreviewWidth = 456;
// Together with kPreviewWidth this bounds the fit. For 1200 x 400, 1200/456 exceeds 400/340, so
// the width rules: 456 x (400 * 456 / 1200) = 456 x 152.
constexpr int32_t kPreviewHeight = 340;

// The single message box expected for each refused file. It is compared as written, without the
// Utf8 conversion that the status line needs.
constexpr char kCannotOpen[] = "指定されたファイルを開けません。";

// Dialog text is code page 932, so it is converted to UTF-8 before being compared with this
// source's literals.
std::string Utf8(const std::string& cp932) { return platform::QStringFromCp932(cp932.c_str()).toStdString(); }

// Counts the draws of the dialog's document, drawing as the document would.
class CountingRenderer final : public IObjectRenderer {
public:
    // Tests read this counter before and after a Choose and compare only the differences. One
    // selection may render more than once, so no exact count is assumed.
    int32_t calls = 0;
    // Forwards to RenderDocumentObject, so the preview still gets real pixels and errorText still
    // carries a failure's reason.
    bool Render(QDXObject& object, bool fast, CStr_base<64>* errorText) override {
        ++calls;
        return RenderDocumentObject(object, fast, errorText);
    }
};

// Fixture: Path() names files in a per-test temporary folder, runner plays the queued scripts, and
// boxes records every message box shown.
class QDXSelectDlgTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        InitRasterLibrary(1);  // false when an earlier test started it
    }

    // A bitmap object whose left half is opaque red and right half clear.
    static void AddHalfRed(CQDXCtrl& document, const char* name, int32_t w, int32_t h) {
        // The object starts from a render recipe and is then turned into a bitmap whose pixels are
        // written straight into its canvas.
        ASSERT_TRUE(document.AddObjectFromText(name, "Render(8,8,0,array(Fill(0,0,1,1,0,255))"));
        QDXObject& object = document.Objects.Find(name)->GetValue();
        object.Kind = QDXObject::kBitmap;
        // With no factors left, the canvas is the object's only source of pixels.
        object.Factors.RemoveAll();
        // The ASSERT returns from this helper if the size is refused, before PixelAt could touch a
        // missing canvas.
        ASSERT_TRUE(object.Canvas.RecreateIfReady(w, h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) *object.Canvas.PixelAt(x, y) = x < w / 2 ? kRed : 0u;
        object.Width = w;
        object.Height = h;
        // Marks the canvas as already drawn, so the dialog uses these pixels as they are.
        object.RenderState = QDXObject::kImageReady;
    }

    // A document file with "Small" (100 x 50), "Wide" (1200 x 400), "Star"
    // and "Bad" (it draws a missing object).
    std::string WriteDocument(const std::string& name = "b.qdx") {
        // Built in memory and saved, so the dialog loads it from disk like any other document.
        CQDXCtrl document;
        AddHalfRed(document, "Small", 100, 50);
        AddHalfRed(document, "Wide", 1200, 400);
        EXPECT_TRUE(document.AddObjectFromText("Star", "Render(8,8,0,array(Fill(0,0,1,1,0,255))"));
        // Copies from "Missing", which the document never defines, so drawing "Bad" fails.
        EXPECT_TRUE(document.AddObjectFromText("Bad", "Render(8,8,0,array(Copy(0,0,1,1,\"Missing\",0,0)))"));
        const std::string path = Path(name);
        EXPECT_TRUE(document.SaveFile(path.c_str()));
        return path;
    }

    // Returns the entry's position in the list. An unlisted name records a failure and yields -1,
    // which Choose treats as clearing the selection.
    static int32_t IndexOf(FakeDialog& dlg, const std::string& name) {
        const std::vector<std::string>& items = dlg.controls.at(Dlg::kObjectList).items;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == name) return static_cast<int32_t>(i);
        ADD_FAILURE() << "not listed: " << name;
        return -1;
    }
    static void Choose(FakeDialog& dlg, const std::string& name) { dlg.Choose(Dlg::kObjectList, IndexOf(dlg, name)); }

    static std::string Status(FakeDialog& dlg) { return Utf8(dlg.controls.at(Dlg::kStatusLine).text); }

    // The shown picture's colour at (x, y), alpha left out.
    static uint32_t Shown(FakeDialog& dlg, int32_t x, int32_t y) {
        // The picture is stored row by row with pictureWidth pixels per row. (0, 50) is at index
        // 50 * 456, computed in size_t.
        const FakeDialog::Control& c = dlg.controls.at(Dlg::kPreviewFrame);
        return c.picture.at(static_cast<size_t>(y) * static_cast<size_t>(c.pictureWidth) + static_cast<size_t>(x)) &
               0xFFFFFFu;
    }

    // Each DoModal pops the next queued script and appends a record to runs.
    testsupport::FakeDialogRunner runner;
    testsupport::ScriptedBoxes boxes;
};

// Scales by the larger of cw/pw and ch/ph, truncating, and never scales up. For 1200 x 1200 in 600
// x 400 the height ratio 3 beats 2, giving 1200 / 3 = 400 for both sides.
TEST(QDXSelectDlgFit, ShrinksByTheLargerRatioAndNeverEnlarges) {
    struct Case {
        int32_t cw, ch, pw, ph, width, height;
    } cases[] = {
        {100, 50, 600, 400, 100, 50},      // fits: kept
        {600, 400, 600, 400, 600, 400},    // exactly the preview
        {1200, 400, 600, 400, 600, 200},   // too wide
        {400, 1200, 600, 400, 133, 400},   // too tall: 400 / 3 truncated
        {1200, 1200, 600, 400, 400, 400},  // both: the height's ratio is larger
        {1000, 333, 600, 400, 600, 199},   // 199.8 truncated
        {1200, 800, 600, 400, 600, 400},   // equal ratios: by the height
        {0, 0, 600, 400, 0, 0},
        {100, 50, 0, 0, 0, 0},  // no preview: nothing drawn
    };
    for (const Case& c : cases) {
        // Outputs start at -1, so a call that leaves them unset fails the check.
        int32_t width = -1, height = -1;
        Dlg::FitPreview(c.cw, c.ch, c.pw, c.ph, width, height);
        EXPECT_EQ(width, c.width) << c.cw << " x " << c.ch << " in " << c.pw << " x " << c.ph;
        EXPECT_EQ(height, c.height) << c.cw << " x " << c.ch << " in " << c.pw << " x " << c.ph;
    }
}

TEST_F(QDXSelectDlgTest, OpensWithEveryNameUnselectedAndAWhitePreview) {
    const std::string path = WriteDocument();
    Dlg dialog(&runner);
    runner.scripts.push_back([](FakeDialog& dlg) {
        // The names sort bytewise, which puts upper-case letters before '_'. Entries the test
        // never wrote are listed too.
        EXPECT_EQ(dlg.controls.at(Dlg::kObjectList).items,
                  (std::vector<std::string>{"Bad", "Small", "Star", "Wide", "_PrevObject", "_Template1", "_Template2",
                                            "_Template3", "_Template4"}));
        EXPECT_EQ(dlg.controls.at(Dlg::kObjectList).selection, -1);
        EXPECT_EQ(Status(dlg), "未選択");
        const FakeDialog::Control& picture = dlg.controls.at(Dlg::kPreviewFrame);
        ASSERT_EQ(picture.pictureWidth, kPreviewWidth);
        ASSERT_EQ(picture.pictureHeight, kPreviewHeight);
        // Before any selection the preview is opaque white, and here the alpha byte is checked as
        // well.
        for (const uint32_t pixel : picture.picture) ASSERT_EQ(pixel, 0xFFFFFFFFu);
    });
    // The script returns without pressing a button, and the run ends as a cancel.
    EXPECT_EQ(dialog.DoModalForFile(path.c_str()), platform::IDCANCEL);
    ASSERT_EQ(runner.runs.size(), 1u);
    EXPECT_EQ(runner.runs[0].templateId, Dlg::kTemplateId);
    EXPECT_FALSE(runner.runs[0].forced);
}

TEST_F(QDXSelectDlgTest, DrawsTheObjectTopLeftOverTheBackgroundAndGreyElsewhere) {
    const std::string path = WriteDocument();
    Dlg dialog(&runner);
    // Set before DoModalForFile, because the preview reads it when drawing.
    dialog.BackgroundColor = kBackground;
    runner.scripts.push_back([](FakeDialog& dlg) {
        // 100 x 50 fits: drawn at its size; its clear half shows the background.
        Choose(dlg, "Small");
        EXPECT_EQ(Status(dlg), "大きさ：100 x 50");
        // 100 x 50 fits inside 456 x 340, so it is drawn at 1:1 and columns 0..49 are red.
        EXPECT_EQ(Shown(dlg, 0, 0), kRed & 0xFFFFFFu);
        EXPECT_EQ(Shown(dlg, 49, 49), kRed & 0xFFFFFFu);
        EXPECT_EQ(Shown(dlg, 50, 0), kBackground);
        EXPECT_EQ(Shown(dlg, 99, 49), kBackground);
        EXPECT_EQ(Shown(dlg, 100, 0), kGrey);
        EXPECT_EQ(Shown(dlg, 0, 50), kGrey);
        EXPECT_EQ(Shown(dlg, kPreviewWidth - 1, kPreviewHeight - 1), kGrey);

        // 1200 x 400 is shrunk by the width's ratio to 456 x 152; the status
        // gives the object's own size.
        Choose(dlg, "Wide");
        EXPECT_EQ(Status(dlg), "大きさ：1200 x 400");
        EXPECT_EQ(Shown(dlg, 0, 0), kRed & 0xFFFFFFu);
        // After shrinking to 456 x 152, the red half spans columns 0..227 (456 / 2 = 228), and row
        // 151 is the last drawn row.
        EXPECT_EQ(Shown(dlg, 227, 151), kRed & 0xFFFFFFu);
        EXPECT_EQ(Shown(dlg, 228, 0), kBackground);
        EXPECT_EQ(Shown(dlg, kPreviewWidth - 1, 151), kBackground);
        EXPECT_EQ(Shown(dlg, 0, 152), kGrey);
        EXPECT_EQ(Shown(dlg, kPreviewWidth - 1, kPreviewHeight - 1), kGrey);
    });
    dialog.DoModalForFile(path.c_str());
    // A successful draw shows no message box.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(QDXSelectDlgTest, DrawsOncePerChangeOfSelection) {
    const std::string path = WriteDocument();
    Dlg dialog(&runner);
    CountingRenderer renderer;
    // Swapped in so draws can be counted. It is detached at the end, before renderer leaves scope.
    dialog.Document().SetObjectRenderer(&renderer);
    runner.scripts.push_back([&](FakeDialog& dlg) {
        Choose(dlg, "Star");
        const int32_t first = renderer.calls;
        EXPECT_GT(first, 0);
        // DrawnName keeps the last drawn object. Choosing that same name again reuses the kept
        // picture.
        EXPECT_STREQ(dialog.DrawnName().GetText(), "Star");
        const std::vector<uint32_t> shown = dlg.controls.at(Dlg::kPreviewFrame).picture;
        // The same entry again: the kept picture, no drawing.
        Choose(dlg, "Star");
        EXPECT_EQ(renderer.calls, first);
        EXPECT_EQ(dlg.controls.at(Dlg::kPreviewFrame).picture, shown);
        // Another entry draws; back to the first draws it again.
        Choose(dlg, "Small");
        EXPECT_GT(renderer.calls, first);
        const int32_t second = renderer.calls;
        Choose(dlg, "Star");
        EXPECT_GT(renderer.calls, second);
        // No selection changes nothing.
        const int32_t third = renderer.calls;
        // Clearing the selection leaves the preview and DrawnName as they were, and draws nothing.
        dlg.Choose(Dlg::kObjectList, -1);
        EXPECT_EQ(renderer.calls, third);
        EXPECT_STREQ(dialog.DrawnName().GetText(), "Star");
    });
    dialog.DoModalForFile(path.c_str());
    dialog.Document().SetObjectRenderer(nullptr);
}

TEST_F(QDXSelectDlgTest, AnObjectThatCannotBeDrawnIsReportedOnceAndLeftGrey) {
    const std::string path = WriteDocument();
    Dlg dialog(&runner);
    runner.scripts.push_back([&](FakeDialog& dlg) {
        Choose(dlg, "Small");
        // "Small" goes first so the preview has content that the failure must replace with grey.
        Choose(dlg, "Bad");
        ASSERT_EQ(boxes.shown.size(), 1u);
        const std::string first = "指定したオブジェクトは以下の理由で描画できませんでした。\n";
        // rfind(first, 0) == 0 means the message starts with the fixed line.
        EXPECT_EQ(boxes.shown[0].rfind(first, 0), 0u) << boxes.shown[0];
        EXPECT_GT(boxes.shown[0].size(), first.size()) << "the reason follows";
        // Only the button bits are compared, so any icon flags do not matter.
        EXPECT_EQ(boxes.types[0] & platform::MB_TYPEMASK, platform::MB_OK);
        EXPECT_EQ(Status(dlg), "無効");
        for (const uint32_t pixel : dlg.controls.at(Dlg::kPreviewFrame).picture) ASSERT_EQ(pixel & 0xFFFFFFu, kGrey);
        // Choosing the same entry again does not redraw, so no second box appears.
        Choose(dlg, "Bad");
        EXPECT_EQ(boxes.shown.size(), 1u);
    });
    dialog.DoModalForFile(path.c_str());
}

TEST_F(QDXSelectDlgTest, OkGivesPathQuestionMarkNameAndCancelGivesNothing) {
    const std::string path = WriteDocument();
    {
        Dlg dialog(&runner);
        runner.scripts.push_back([&](FakeDialog& dlg) {
            // ReferenceText holds the file path before anything is chosen.
            EXPECT_STREQ(dialog.ReferenceText.GetText(), path.c_str());
            // OK without a selection: asked to choose, the dialog stays.
            dlg.Press(platform::IDOK);
            EXPECT_FALSE(dlg.ended);
            EXPECT_EQ(boxes.shown, std::vector<std::string>{"オブジェクトを選択してください。"});
            Choose(dlg, "Star");
            dlg.Press(platform::IDOK);
        });
        EXPECT_EQ(dialog.DoModalForFile(path.c_str()), platform::IDOK);
        // The reference is the path, then '?', then the object name. A path that already holds '?'
        // could not be split, which is why such files are refused.
        EXPECT_EQ(std::string(dialog.ReferenceText.GetText()), path + "?Star");
    }
    {
        Dlg dialog(&runner);
        runner.scripts.push_back([&](FakeDialog& dlg) {
            Choose(dlg, "Star");
            dlg.Press(platform::IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModalForFile(path.c_str()), platform::IDCANCEL);
        // Cancel empties the reference even though an object was chosen.
        EXPECT_TRUE(dialog.ReferenceText.IsEmpty());
        EXPECT_FALSE(runner.runs.back().forced);
    }
}

TEST_F(QDXSelectDlgTest, AFileThatCannotBeReferencedIsRefusedWithoutADialog) {
    // This name contains the same '?' that separates path and object in a reference.
    const std::string questionMark = WriteDocument("a?b.qdx");
    testsupport::WriteText(Path("broken.qdx"), "not a document");
    for (const std::string& path : {Path("missing.qdx"), Path("broken.qdx"), questionMark}) {
        boxes.shown.clear();
        Dlg dialog(&runner);
        EXPECT_EQ(dialog.DoModalForFile(path.c_str()), platform::IDCANCEL) << path;
        // Refused files never reach the dialog runner.
        EXPECT_TRUE(runner.runs.empty()) << path;
        EXPECT_EQ(boxes.shown, std::vector<std::string>{kCannotOpen}) << path;
        EXPECT_TRUE(dialog.ReferenceText.IsEmpty()) << path;
    }
}

}  // namespace
}  // namespace qdx_select_dlg_test
