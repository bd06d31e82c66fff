// Creating objects in the object properties dialog: every kind and source,
// the records each writes, undo giving back the document exactly and redo
// making it again, and every refusal with its message leaving the dialog open
// and neither the document nor the journals touched.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/dialog/EditObjectDlg.h"
#include "editor/method/FactorBinding.h"
#include "imagefiles/GdiPlus.h"
#include "platform/XdgPaths.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/app/dialog/ObjectDialogTestSupport.h"

namespace edit_object_create_test {
namespace {

using D = CEditObjectDlg;
using object_dialog_test::Folder;
using testsupport::FakeDialog;

// Opaque pixels of a small PNG (test paths are ASCII, so the wide path is a copy).
constexpr uint32_t kPng[6] = {0xFF336699u, 0xFF000000u, 0xFFFFFFFFu, 0xFF123456u, 0xFF00FF00u, 0xFFAA5500u};
// The ASSERT inside this void helper only returns from the helper, so a caller goes on after a
// failed save. The pixels are read row by row at 3 wide and 2 high, so kPng[i] lands at (i % 3, i
// / 3); for example, index 5 is pixel (2, 1).
void WritePng(const std::string& path) {
    const std::u16string wide(path.begin(), path.end());
    ASSERT_TRUE(GDIPlusDLL::SavePng32(wide.c_str(), kPng, 3, 2)) << path;
}

// The menu bar of the fixture, which can stop the raster library as the
// journal enables Undo: the next canvas is then refused, as when memory runs
// out right after the object was recorded.
class StoppingMenuBar : public testsupport::FakeMenuBar {
public:
    // A one-shot switch set by MenuStops. The first EnableItem after it clears the switch, so the
    // raster library is stopped once and later menu updates behave normally.
    bool armed = false;
    // When armed, this sets RasterPixelMode to 0 before forwarding, so the stop happens at the
    // moment the journal touches the Undo item. The base call still runs, so the menu bar keeps
    // its usual state.
    bool EnableItem(uint32_t popup, uint32_t position, bool enabled) override {
        if (armed) {
            armed = false;
            RasterPixelMode = 0;
        }
        return FakeMenuBar::EnableItem(popup, position, enabled);
    }
};

// Draws nothing: every object fails with the reason "broken".
class FailingRenderer : public IObjectRenderer {
public:
    // Appends rather than assigns the reason. The tests expect "broken" as the last line of
    // kCannotDrawHere, which shows the reason reaches the message box.
    bool Render(QDXObject&, bool, CStr_base<64>* errorText) override {
        if (errorText != nullptr) errorText->Append("broken");
        return false;
    }
};

// The shared fixture's main dialog and helpers, with a menu bar that can
// stop the raster library.
struct Create : object_dialog_test::ObjectDialogFixtureWith<StoppingMenuBar> {
    // Each fixture has its own folder. `folder / name` yields a path string that the tests pass to
    // files, references and links.
    Folder folder;
    // Holds the return value of DoModal from the latest Ok call only.
    int32_t result = 0;
    // Read from the dialog after it closes. It stays null after a refusal, and the refusal test
    // checks that.
    QDXObject* created = nullptr;

    // Puts the raster library back if a stop was left pending. It also empties the clipboard,
    // which is shared by the whole process, so text or a picture set by one case does not reach
    // the next.
    ~Create() {
        if (!IsRasterReady()) RasterPixelMode = 1;
        QGuiApplication::clipboard()->clear();
    }

    // The next journal record stops the raster library as it is written.
    void MenuStops() { menu.armed = true; }

    // Opens the dialog in new mode, lets `fill` set its controls, presses OK
    // once; the dialog is cancelled afterwards when it stayed open.
    void Ok(const std::function<void(FakeDialog&)>& fill) {
        // `fill` is copied into the queued script, so the script does not hold a reference to the
        // caller's temporary. The script is queued before DoModal, so it is waiting when the
        // dialog starts.
        runner.scripts.push_back([fill](FakeDialog& d) {
            fill(d);
            d.Press(platform::IDOK);
        });
        CEditObjectDlg dlg;
        // The dialog is owned by the fixture's main dialog, whose document and journals the checks
        // read.
        dlg.Owner = &dialog;
        result = dlg.DoModal();
        // Read after DoModal, so it shows what the dialog left as its object once OK was handled.
        created = dlg.Object;
    }
    // Counts the undo records. The tests compare it before and after to see how many records one
    // OK wrote.
    uint32_t Records() { return Scene().UndoJournal().GetCount(); }
    // `back` counts from the newest record, so 0 is the latest. The tests use rfind(prefix, 0) ==
    // 0 to mean "starts with".
    std::string Record(uint32_t back) { return Scene().UndoJournal().PeekFromNewest(back)->GetText(); }
    // Looks up the pen entry under the same key that BitmapPaletteKey makes for the name. The
    // marker "(none)" stands for a missing entry and is also used as the expected value in the
    // copy cases.
    std::string PaletteEntry(const char* name) {
        CStr_base<64> key;
        BitmapPaletteKey(name, key);
        const CStr_base<64>* value = Scene().documentSettings.FindValue(key.GetText());
        return value != nullptr ? value->GetText() : "(none)";
    }
    // A document file holding the recipe Star, the 2 x 1 bitmap Pic with the
    // pen palette "pens-of-pic", and a recipe that draws Star.
    std::string OtherDocument(const std::string& file) {
        // A separate document, built in memory and saved, so the dialog has to read it back from
        // disk like any other file.
        CQDXCtrl other;
        EXPECT_TRUE(other.AddObjectFromText("Star", "Render(5,4,0,array(Fill(0,0,1,1,0,255))"));
        EXPECT_TRUE(other.AddObjectFromText("Pic", object_dialog_test::kRecipe));
        QDXObject* pic = other.FindObject("Pic");
        // Pic starts as a recipe and is turned into a bitmap: the kind is changed, its factors are
        // dropped and a 2 x 1 surface is made for the pixels below.
        pic->Kind = QDXObject::kBitmap;
        pic->Factors.RemoveAll();
        EXPECT_TRUE(pic->CreateSurface(2, 1));
        *pic->Canvas.PixelAt(0, 0) = 0xFF102030u;
        *pic->Canvas.PixelAt(1, 0) = 0x80405060u;
        // Marked ready, the state the tests expect of bitmaps the dialog makes. The second pixel
        // has alpha 0x80, so a copy must keep a half-transparent value exactly.
        pic->RenderState = QDXObject::kImageReady;
        // The pens live in a settings object of their own. It is written out as text into MetaData
        // so they are saved in the file. The section is ensured before SetString, the same order
        // the tests use on the scene's settings.
        CIniExCtrl_base<32, 32, 64> settings;
        EnsureBitmapPaletteSection(settings);
        settings.SetString("/BitmapPalette/Pic", "pens-of-pic");
        CStr_base<1024> metadata;
        EXPECT_TRUE(settings.WriteSectionToString(metadata, settings.GetRoot(), 0, false));
        other.MetaData.AssignString(metadata);
        // Each call overwrites the same file in the fixture folder. A test that calls it again
        // gets the same content.
        EXPECT_TRUE(other.SaveFile((folder / file).c_str()));
        return folder / file;
    }
};

// The settings text without empty pen entries and an empty pen section: the
// journal takes a pen entry back by emptying it (an empty entry is no entry),
// so an entry the dialog added stays, empty, after undo.
std::string WithoutEmptyPens(const std::string& text) {
    // Walks the text one line at a time, keeping each line's newline. Inside the pen section it
    // drops any line that ends in "=\n". For example, "[BitmapPalette]\nPic2=\n[EndSection]\n"
    // loses "Pic2=\n", and the empty section left behind is then removed as well.
    std::string out;
    size_t at = 0;
    bool inPens = false;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // The +1 keeps the '\n' in the line, so the section markers compare with their newline. A
        // last line without a newline keeps what it has.
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        at = end;
        if (line == "[BitmapPalette]\n") inPens = true;
        else if (line == "[EndSection]\n") inPens = false;
        else if (inPens && line.size() >= 2 && line[line.size() - 2] == '=') continue;
        out += line;
    }
    const std::string empty = "[BitmapPalette]\n[EndSection]\n";
    // Removes only the first empty pen section found.
    if (const size_t found = out.find(empty); found != std::string::npos) out.erase(found, empty.size());
    return out;
}

// After a completed OK: undo gives back the document and its settings
// exactly, redo makes the same document again.
void ExpectUndoRedo(Create& f, const std::string& before, const std::string& settingsBefore) {
    // The state after OK is taken before undo, so redo can be compared with it exactly, settings
    // included.
    const std::string after = f.DocumentText();
    const std::string settingsAfter = f.SettingsText();
    // If OK had changed nothing, the undo and redo checks below would pass without proving
    // anything.
    EXPECT_NE(after + settingsAfter, before + settingsBefore);
    ASSERT_TRUE(f.Scene().Undo());
    EXPECT_EQ(f.DocumentText(), before);
    // Only the undo comparison ignores empty pen entries. Redo must rebuild the settings text
    // exactly.
    EXPECT_EQ(WithoutEmptyPens(f.SettingsText()), WithoutEmptyPens(settingsBefore));
    ASSERT_TRUE(f.Scene().Redo());
    EXPECT_EQ(f.DocumentText(), after);
    EXPECT_EQ(f.SettingsText(), settingsAfter);
}

// Sets a kind (and a source or target) as the user clicks them.
void Choose(FakeDialog& d, int32_t kind, int32_t option = 0) {
    // The option is ticked after the kind, the order a user clicks them. An option of 0 ticks
    // nothing more.
    d.Tick(kind, true);
    if (option != 0) d.Tick(option, true);
}

// 6000 is the upper bound of the accepted sizes. The height typed with spaces around it is still
// taken as a number.
TEST(EditObjectCreateTest, VectorObjectsUpTo6000AreMadeWithTheQualitySwitch) {
    Create f;
    const std::string before = f.DocumentText(), settings = f.SettingsText();
    f.Ok([](FakeDialog& d) {
        d.Type(D::kName, "Big");
        d.Type(D::kVectorWidth, "6000");
        d.Type(D::kVectorHeight, " 6000 ");
        // Unticking high quality is what turns on FastDraw in the object checked below.
        d.Tick(D::kHighQuality, false);
    });
    EXPECT_EQ(f.result, platform::IDOK);
    EXPECT_TRUE(f.boxes.shown.empty());
    ASSERT_EQ(f.created, f.Find("Big"));
    EXPECT_EQ(f.created->Kind, QDXObject::kVector);
    EXPECT_EQ(f.created->Width, 6000);
    EXPECT_EQ(f.created->Height, 6000);
    EXPECT_TRUE(f.created->FastDraw);
    // A vector object writes one record and no pen entry.
    EXPECT_EQ(f.Records(), 1u);
    EXPECT_EQ(f.Record(0).rfind("NewObject\nBig\n", 0), 0u);
    // The cursor count is back at zero, after it was shown at least once.
    EXPECT_EQ(f.cursor.depth, 0);
    EXPECT_GE(f.cursor.shows, 1);
    ExpectUndoRedo(f, before, settings);
    // Redo must also bring back the quality switch, not only the size.
    EXPECT_TRUE(f.Find("Big")->FastDraw);
}

TEST(EditObjectCreateTest, ABlankBitmapIsTransparentAndKeepsTheCompleteSaveSwitch) {
    // A fresh fixture for each value, so the two runs share no document or journal.
    for (const bool complete : {false, true}) {
        Create f;
        const std::string before = f.DocumentText(), settings = f.SettingsText();
        f.Ok([complete](FakeDialog& d) {
            d.Type(D::kName, "Blank");
            Choose(d, D::kBitmapKind, D::kSourceBlank);
            d.Type(D::kBitmapWidth, "7");
            d.Type(D::kBitmapHeight, "3");
            d.Tick(D::kCompleteSave, complete);
        });
        EXPECT_EQ(f.result, platform::IDOK);
        ASSERT_NE(f.created, nullptr);
        EXPECT_TRUE(f.created->IsReadyBitmap());
        EXPECT_EQ(f.created->CompleteSave, complete);
        ASSERT_EQ(f.created->Canvas.GetWidth(), 7);
        ASSERT_EQ(f.created->Canvas.GetHeight(), 3);
        // Every pixel is 0, which is fully transparent, over the whole 7 x 3 canvas.
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 7; ++x) EXPECT_EQ(*f.created->Canvas.PixelAt(x, y), 0u);
        // The stored definition starts with "WebPA(" when complete save is on and "WebP(" when it
        // is off.
        EXPECT_EQ(f.Definition("Blank").rfind(complete ? "WebPA(" : "WebP(", 0), 0u);
        ExpectUndoRedo(f, before, settings);
        EXPECT_EQ(f.Find("Blank")->CompleteSave, complete);
    }
}

TEST(EditObjectCreateTest, ABitmapOfMasterHoldsMastersPictureDrawnAfresh) {
    Create f;
    QDXObject* master = f.Find("Master");
    // Rendered first, so the value a fresh drawing gives at (5, 5) is known.
    ASSERT_TRUE(master->Render(false, nullptr));
    const uint32_t drawn = *master->Canvas.PixelAt(5, 5);
    // A stale picture in the canvas: the copy must not take it.
    *master->Canvas.PixelAt(5, 5) = 0x12345678u;
    const std::string before = f.DocumentText(), settings = f.SettingsText();
    f.Ok([](FakeDialog& d) {
        d.Type(D::kName, "Shot");
        Choose(d, D::kBitmapKind, D::kSourceObject);
        d.Choose(D::kSourceObjectList, 0);  // Master
    });
    // The copy must draw Master again rather than take its canvas: the pixel matches the fresh
    // drawing, not the stale 0x12345678.
    EXPECT_EQ(f.result, platform::IDOK);
    ASSERT_NE(f.created, nullptr);
    EXPECT_TRUE(f.created->IsReadyBitmap());
    ASSERT_EQ(f.created->Canvas.GetWidth(), 640);
    ASSERT_EQ(f.created->Canvas.GetHeight(), 480);
    EXPECT_EQ(*f.created->Canvas.PixelAt(5, 5), drawn);
    EXPECT_EQ(*f.created->Canvas.PixelAt(639, 479), *f.Find("Master")->Canvas.PixelAt(639, 479));
    // Master is not a bitmap: no pens to copy.
    EXPECT_EQ(f.Records(), 1u);
    ExpectUndoRedo(f, before, settings);
}

TEST(EditObjectCreateTest, BitmapsOfThisDocumentsBitmapAndOfTheCopiedImage) {
    Create f;
    // Each pixel is 0xFF000000 | (x * 16 + y), so (1, 1) gives 0xFF000011.
    f.AddBitmap("Pic", 2, 2, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 16 + y); });
    CStr_base<64> key;
    BitmapPaletteKey("Pic", key);
    EnsureBitmapPaletteSection(f.Scene().documentSettings);
    f.Scene().documentSettings.SetString(key.GetText(), "pens");
    const std::string before = f.DocumentText(), settings = f.SettingsText();
    f.Ok([](FakeDialog& d) {
        d.Type(D::kName, "Pic2");
        Choose(d, D::kBitmapKind, D::kSourceObject);
        d.Choose(D::kSourceObjectList, 1);  // Pic
    });
    EXPECT_EQ(f.result, platform::IDOK);
    ASSERT_NE(f.created, nullptr);
    EXPECT_EQ(*f.created->Canvas.PixelAt(1, 1), 0xFF000011u);
    EXPECT_EQ(f.PaletteEntry("Pic2"), "pens");
    // Two records for a bitmap with pens. The older one makes the object and the newest one adds
    // the pen entry, so undo takes the pens back first.
    ASSERT_EQ(f.Records(), 2u);
    EXPECT_EQ(f.Record(1).rfind("NewObject\nPic2\n", 0), 0u);
    EXPECT_EQ(f.Record(0).rfind("ModMetaEntry\n", 0), 0u);
    ExpectUndoRedo(f, before, settings);

    // The copied image is offered last and makes a bitmap of what was copied
    // (the editor makes its object as it starts).
    f.Doc().CreateBuiltInObject(SC_Main::kCopiedImageName, &SC_Main::RenderCopiedImageObject, &f.Scene());
    // The copy buffer is 3 x 1, and only its last pixel is set, so the check below shows the
    // buffer itself was taken.
    ASSERT_TRUE(f.Scene().CopyBuffer.Create(3, 1, true));
    *f.Scene().CopyBuffer.PixelAt(2, 0) = 0xFFABCDEFu;
    f.Ok([](FakeDialog& d) {
        d.Type(D::kName, "FromCopy");
        Choose(d, D::kBitmapKind, D::kSourceObject);
        // Picks the last entry in the source list, which is where the copied image is offered.
        d.Choose(D::kSourceObjectList, static_cast<int32_t>(d.controls.at(D::kSourceObjectList).items.size()) - 1);
    });
    EXPECT_EQ(f.boxes.shown, std::vector<std::string>{});
    EXPECT_EQ(f.result, platform::IDOK);
    ASSERT_NE(f.created, nullptr);
    ASSERT_EQ(f.created->Canvas.GetWidth(), 3);
    EXPECT_EQ(*f.created->Canvas.PixelAt(2, 0), 0xFFABCDEFu);
    // The copied image has no pen entry to carry over.
    EXPECT_EQ(f.PaletteEntry("FromCopy"), "(none)");
}

TEST(EditObjectCreateTest, ABitmapFromAnImageFile) {
    Create f;
    WritePng(f.folder / "six.png");
    const std::string before = f.DocumentText(), settings = f.SettingsText();
    f.Ok([&f](FakeDialog& d) {
        d.Type(D::kName, "Six");
        Choose(d, D::kBitmapKind, D::kSourceImage);
        d.SetText(D::kSourceImagePath, (f.folder / "six.png").c_str());
    });
    EXPECT_EQ(f.result, platform::IDOK);
    ASSERT_NE(f.created, nullptr);
    EXPECT_TRUE(f.created->IsReadyBitmap());
    ASSERT_EQ(f.created->Canvas.GetWidth(), 3);
    ASSERT_EQ(f.created->Canvas.GetHeight(), 2);
    // Checks the index-to-pixel mapping that WritePng uses.
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(*f.created->Canvas.PixelAt(i % 3, i / 3), kPng[i]) << i;
    ExpectUndoRedo(f, before, settings);
}

TEST(EditObjectCreateTest, ABitmapFromAnotherDocumentTakesItsPensUnderTheNewName) {
    Create f;
    const std::string other = f.OtherDocument("other.qdx");
    const std::string before = f.DocumentText(), settings = f.SettingsText();
    f.Ok([&other](FakeDialog& d) {
        d.Type(D::kName, "Taken");
        Choose(d, D::kBitmapKind, D::kSourceDocument);
        d.SetText(D::kSourceDocumentReference, (other + "?Pic").c_str());
    });
    EXPECT_EQ(f.result, platform::IDOK);
    ASSERT_NE(f.created, nullptr);
    ASSERT_EQ(f.created->Canvas.GetWidth(), 2);
    // The half-transparent pixel of the other document's Pic arrives unchanged.
    EXPECT_EQ(*f.created->Canvas.PixelAt(1, 0), 0x80405060u);
    EXPECT_EQ(f.PaletteEntry("Taken"), "pens-of-pic");
    ASSERT_EQ(f.Records(), 2u);
    EXPECT_EQ(f.Record(1).rfind("NewObject\nTaken\n", 0), 0u);
    // The pen entry is recorded under the new name's key, not under Pic.
    EXPECT_EQ(f.Record(0).rfind("ModMetaEntry\n/BitmapPalette/Taken\n", 0), 0u);
    ExpectUndoRedo(f, before, settings);

    // A recipe of the other document becomes a bitmap of its picture, with
    // no pens to copy.
    f.Ok([&other](FakeDialog& d) {
        d.Type(D::kName, "StarShot");
        Choose(d, D::kBitmapKind, D::kSourceDocument);
        d.SetText(D::kSourceDocumentReference, (other + "?Star").c_str());
    });
    EXPECT_EQ(f.result, platform::IDOK);
    ASSERT_NE(f.created, nullptr);
    // The other document's Star renders 5 wide, so the bitmap takes the size of the drawing.
    EXPECT_EQ(f.created->Canvas.GetWidth(), 5);
    // The newest record is the object itself, so no pen record followed it.
    EXPECT_EQ(f.Record(0).rfind("NewObject\nStarShot\n", 0), 0u);
}

TEST(EditObjectCreateTest, ABitmapFromTheClipboard) {
    Create f;
    // An ARGB32 image whose pixel values are expected to appear unchanged on the canvas.
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(0xFF224466u);
    image.setPixel(1, 1, 0xFF996633u);
    QGuiApplication::clipboard()->setImage(image);
    const std::string before = f.DocumentText(), settings = f.SettingsText();
    f.Ok([](FakeDialog& d) {
        d.Type(D::kName, "Pasted");
        Choose(d, D::kBitmapKind, D::kSourceClipboard);
        d.Tick(D::kCompleteSave, true);
    });
    EXPECT_EQ(f.result, platform::IDOK);
    ASSERT_NE(f.created, nullptr);
    EXPECT_TRUE(f.created->IsReadyBitmap());
    EXPECT_TRUE(f.created->CompleteSave);
    EXPECT_EQ(*f.created->Canvas.PixelAt(0, 0), 0xFF224466u);
    EXPECT_EQ(*f.created->Canvas.PixelAt(1, 1), 0xFF996633u);
    ExpectUndoRedo(f, before, settings);
}

// A relative link path resolves against the document's folder, or the
// program's folder for a document never saved; the path is stored as typed
// and the process's folder never changes.
TEST(EditObjectCreateTest, ImageLinksResolveRelativePathsLikeTheRenderer) {
    // The program folder is used for a document that was never saved. The file name includes the
    // process id, so separate test runs do not collide, and the file is removed at the end.
    std::string programFolder;
    ASSERT_TRUE(platform::ProgramFolder(programFolder));
    const std::string own = "oc-link-" + std::to_string(getpid()) + ".png";
    WritePng(programFolder + "/" + own);
    // The current folder is noted so each case can prove that resolving the link did not change
    // it.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);

    struct Case {
        bool saved;
        std::string link;
    };
    // Three links: a forward slash and a backslash against a saved document's folder, and a bare
    // name against the program folder for an unsaved one.
    for (const Case& c : {Case{true, "pics/six.png"}, Case{true, "pics\\six.png"}, Case{false, own}}) {
        Create f;
        if (c.saved) {
            std::filesystem::create_directories(f.folder / "pics");
            WritePng(f.folder / "pics/six.png");
        }
        const std::string before = f.DocumentText(), settings = f.SettingsText();
        // As a saved document has it (after the text above, which forgets it).
        if (c.saved) f.Doc().BaseFolder.Assign(f.folder.path.c_str());
        f.Ok([&c](FakeDialog& d) {
            d.Type(D::kName, "Linked");
            Choose(d, D::kLinkKind, D::kLinkImage);
            d.SetText(D::kLinkImagePath, c.link.c_str());
        });
        EXPECT_EQ(f.result, platform::IDOK) << c.link;
        EXPECT_EQ(f.boxes.shown, std::vector<std::string>{}) << c.link;
        ASSERT_NE(f.created, nullptr) << c.link;
        EXPECT_EQ(f.created->Kind, QDXObject::kImageLink);
        EXPECT_EQ(f.created->RenderState, QDXObject::kImageReady);
        // The link is stored as typed, backslash included, not as the resolved path.
        EXPECT_STREQ(f.created->LinkPath.GetText(), c.link.c_str());
        ASSERT_EQ(f.created->Canvas.GetWidth(), 3) << c.link;
        // Pixel (2, 1) is kPng[5], the last pixel of the picture.
        EXPECT_EQ(*f.created->Canvas.PixelAt(2, 1), kPng[5]);
        char now[4096];
        ASSERT_NE(getcwd(now, sizeof now), nullptr);
        EXPECT_STREQ(now, cwd);
        ExpectUndoRedo(f, before, settings);
    }
    std::filesystem::remove(programFolder + "/" + own);
}

TEST(EditObjectCreateTest, ADocumentLinkStoresItsBackslashesSingle) {
    Create f;
    f.OtherDocument("other.qdx");
    const std::string before = f.DocumentText(), settings = f.SettingsText();
    // The folder written the Windows way: the file system sees "/".
    const std::string reference = f.folder.path + "\\other.qdx?Star";
    f.Ok([&reference](FakeDialog& d) {
        d.Type(D::kName, "Away");
        Choose(d, D::kLinkKind, D::kLinkDocument);
        d.SetText(D::kLinkDocumentReference, reference.c_str());
    });
    EXPECT_EQ(f.result, platform::IDOK);
    EXPECT_TRUE(f.boxes.shown.empty());
    ASSERT_NE(f.created, nullptr);
    EXPECT_EQ(f.created->Kind, QDXObject::kDocumentLink);
    // LinkPath keeps the single backslash as typed.
    EXPECT_STREQ(f.created->LinkPath.GetText(), reference.c_str());
    EXPECT_EQ(f.created->Canvas.GetWidth(), 5);
    // In the stored definition the backslash appears doubled inside the quotes, while LinkPath
    // holds it single.
    EXPECT_EQ(f.Definition("Away"), "QDXLinkPath(\"" + f.folder.path + "\\\\other.qdx?Star\")");
    ExpectUndoRedo(f, before, settings);
    // Redo rebuilds the link with the single backslash.
    EXPECT_STREQ(f.Find("Away")->LinkPath.GetText(), reference.c_str());
}

TEST(EditObjectCreateTest, CopiesTakeTheDefinitionAndABitmapsPens) {
    Create f;
    // The local Star renders 9 x 9, while the other document's Star is 5 x 4, so definitions
    // copied from the two places differ.
    f.Add("Star", "Render(9,9,0,array(Fill(0,0,1,1,0,255))");
    f.AddBitmap("Pic", 1, 1, [](int32_t, int32_t) { return 0xFF010203u; });
    EnsureBitmapPaletteSection(f.Scene().documentSettings);
    f.Scene().documentSettings.SetString("/BitmapPalette/Pic", "pens");
    const std::string other = f.OtherDocument("other.qdx");

    struct Case {
        const char* name;
        int32_t option;
        std::string source;  // the list's entry, or the reference
        const char* from;    // the source's definition, in its document
        const char* pens;
    };
    // The other document is loaded on its own so that its definitions, as written from that file,
    // can serve as the expected text.
    CQDXCtrl otherDocument;
    ASSERT_EQ(otherDocument.LoadFile(other.c_str()), 0);
    CStr_base<16384> otherStar, otherPic;
    ASSERT_TRUE(otherDocument.FindObject("Star")->WriteText(otherStar));
    ASSERT_TRUE(otherDocument.FindObject("Pic")->WriteText(otherPic));
    const std::string star = f.Definition("Star"), pic = f.Definition("Pic");
    const Case cases[] = {
        {"StarCopy", D::kCopyObject, "Star", star.c_str(), "(none)"},
        {"PicCopy", D::kCopyObject, "Pic", pic.c_str(), "pens"},
        {"FarStar", D::kCopyDocument, other + "?Star", otherStar.GetText(), "(none)"},
        {"FarPic", D::kCopyDocument, other + "?Pic", otherPic.GetText(), "pens-of-pic"},
    };
    // All cases share one fixture, so each takes its own before state and record count, and the
    // document grows from case to case.
    for (const Case& c : cases) {
        const std::string before = f.DocumentText(), settings = f.SettingsText();
        const uint32_t records = f.Records();
        f.Ok([&c](FakeDialog& d) {
            d.Type(D::kName, c.name);
            Choose(d, D::kCopyKind, c.option);
            if (c.option == D::kCopyDocument) {
                d.SetText(D::kCopyDocumentReference, c.source.c_str());
            } else {
                // Selects the list entry whose text equals the source name, rather than relying on
                // a fixed index.
                const auto& items = d.controls.at(D::kCopyObjectList).items;
                for (size_t i = 0; i < items.size(); ++i)
                    if (items[i] == c.source) d.Choose(D::kCopyObjectList, static_cast<int32_t>(i));
            }
        });
        EXPECT_EQ(f.result, platform::IDOK) << c.name;
        EXPECT_TRUE(f.boxes.shown.empty()) << c.name;
        EXPECT_EQ(f.Definition(c.name), c.from) << c.name;
        EXPECT_EQ(f.PaletteEntry(c.name), c.pens) << c.name;
        // One record for a source without pens and two for one with pens. For example, PicCopy
        // adds 2 and StarCopy adds 1.
        EXPECT_EQ(f.Records(), records + (std::string(c.pens) == "(none)" ? 1u : 2u)) << c.name;
        ExpectUndoRedo(f, before, settings);
    }
}

// ---------------------------------------------------------------------------
// Refusals

struct Refusal {
    const char* what;
    std::function<void(Create&)> prepare;
    std::function<void(Create&, FakeDialog&)> fill;
    std::string message;
    // When true, the fill script arms the menu bar, so the canvas is refused only after the
    // journal record was written.
    bool stopRaster = false;  // the canvas refused after the record was written
};

// The messages are compared in full with the text shown in the box, so these must match the
// dialog's wording exactly.
constexpr char kBadSize[] = "指定された大きさが無効です。\n1～6000の範囲を指定してください。";
constexpr char kAddFailed[] = "オブジェクトの追加に失敗しました。";
constexpr char kNoSourceFile[] = "コピー元のファイル名を指定してください。";
constexpr char kNoLinkFile[] = "リンク先のファイル名を指定してください。";
constexpr char kCannotRead[] = "指定されたファイルを読み込めませんでした。";
constexpr char kCannotDrawHere[] =
    "指定されたオブジェクトは以下の理由で描画できませんでした。\n描画できるように該当オブジェクトの設定を見直してください。\n\nbroken";
constexpr char kCannotDrawOther[] = "指定されたオブジェクトを描画できませんでした。";
constexpr char kCannotReadObject[] = "指定されたオブジェクトを読み込めませんでした。";
constexpr char kClipboardFailed[] = "クリップボードから画像を読み込めませんでした。";
constexpr char kNoMemory[] = "メモリの確保に失敗しました。";
constexpr char kContentFailed[] = "オブジェクトの内容設定に失敗しました。";
constexpr char kNoMemoryToAdd[] = "メモリ不足のため、追加できませんでした。";
constexpr char kChangeFailed[] = "オブジェクトの変更に失敗しました。";
constexpr char kChooseSource[] = "コピー元のオブジェクトを選択してください。";

// Returns a fill that types the two vector sizes as given, including text that is not a number.
auto Vector(const char* w, const char* h) {
    return [w, h](Create&, FakeDialog& d) {
        d.Type(D::kVectorWidth, w);
        d.Type(D::kVectorHeight, h);
    };
}
// A leading "@" is replaced by the fixture folder, so "@none.png" becomes folder / "none.png". A
// field of 0 types nothing and leaves the source path empty.
auto Bitmap(int32_t source, int32_t field = 0, std::string text = "") {
    return [source, field, text](Create& f, FakeDialog& d) {
        Choose(d, D::kBitmapKind, source);
        std::string value = text;
        if (value.rfind("@", 0) == 0) value = f.folder / value.substr(1);
        if (field != 0) d.SetText(field, value.c_str());
    };
}
// Unlike Bitmap, this always sets the field, even to an empty string.
auto Other(int32_t kind, int32_t option, int32_t field, std::string text) {
    return [kind, option, field, text](Create& f, FakeDialog& d) {
        Choose(d, kind, option);
        std::string value = text;
        if (value.rfind("@", 0) == 0) value = f.folder / value.substr(1);
        d.SetText(field, value.c_str());
    };
}
// Prepare steps run before the earlier-edit record, so the files they write exist when the dialog
// reads them.
void Nothing(Create&) {}
void OtherFile(Create& f) { f.OtherDocument("other.qdx"); }
void PngFile(Create& f) { WritePng(f.folder / "six.png"); }

// The failing renderer is declared outside the loop, so it outlives every fixture that points at
// it.
TEST(EditObjectCreateTest, EveryRefusalShowsItsMessageAndLeavesNoTrace) {
    FailingRenderer failing;
    const Refusal refusals[] = {
        {"vector 6001 wide", Nothing, Vector("6001", "10"), kBadSize},
        {"vector 0 wide", Nothing, Vector("0", "10"), kBadSize},
        {"vector height not a number", Nothing, Vector("10", "1x"), kBadSize},
        {"blank bitmap 6001 high", Nothing,
         [](Create&, FakeDialog& d) {
             // The width is valid, so only the height of 6001 can cause the size refusal.
             Choose(d, D::kBitmapKind, D::kSourceBlank);
             d.Type(D::kBitmapWidth, "5");
             d.Type(D::kBitmapHeight, "6001");
         },
         kBadSize},
        {"a name the document cannot store",
         Nothing,
         [](Create&, FakeDialog& d) {
             // The last byte of the name is not plain ASCII, and the sizes are valid, so the
             // refusal comes from adding the object (kAddFailed) rather than from the size check.
             d.Type(D::kName, "ab\x83");
             d.Type(D::kVectorWidth, "5");
             d.Type(D::kVectorHeight, "5");
         },
         kAddFailed},
        {"image file empty", Nothing, Bitmap(D::kSourceImage), kNoSourceFile},
        {"image file missing", Nothing, Bitmap(D::kSourceImage, D::kSourceImagePath, "@none.png"), kCannotRead},
        {"document source empty", Nothing, Bitmap(D::kSourceDocument), kNoSourceFile},
        {"document source missing", Nothing, Bitmap(D::kSourceDocument, D::kSourceDocumentReference, "@none.qdx?Star"),
         kCannotRead},
        {"document source without ?", OtherFile, Bitmap(D::kSourceDocument, D::kSourceDocumentReference, "@other.qdx"),
         kCannotRead},
        {"document source with two ?", OtherFile,
         Bitmap(D::kSourceDocument, D::kSourceDocumentReference, "@other.qdx?Star?x"), kCannotRead},
        {"document source object missing", OtherFile,
         Bitmap(D::kSourceDocument, D::kSourceDocumentReference, "@other.qdx?Nobody"), kCannotDrawOther},
        {"document source not drawable",
         [&failing](Create& f) {
             // The failing renderer is set on this document, yet the source in the other file is
             // the one that fails. The message is then the one for other documents, which carries
             // no reason text.
             OtherFile(f);
             f.Doc().SetObjectRenderer(&failing);
         },
         Bitmap(D::kSourceDocument, D::kSourceDocumentReference, "@other.qdx?Star"), kCannotDrawOther},
        {"object source not drawable", [&failing](Create& f) { f.Doc().SetObjectRenderer(&failing); },
         [](Create&, FakeDialog& d) {
             // Index 0 is Master, drawn here through the failing renderer, so the message ends
             // with its reason.
             Choose(d, D::kBitmapKind, D::kSourceObject);
             d.Choose(D::kSourceObjectList, 0);
         },
         kCannotDrawHere},
        {"clipboard without a picture", [](Create&) { QGuiApplication::clipboard()->setText("words"); },
         Bitmap(D::kSourceClipboard), kClipboardFailed},
        {"image link empty", Nothing, Other(D::kLinkKind, D::kLinkImage, D::kLinkImagePath, ""), kNoLinkFile},
        {"image link missing", Nothing, Other(D::kLinkKind, D::kLinkImage, D::kLinkImagePath, "@none.png"),
         kCannotRead},
        {"image link with a quote", PngFile, Other(D::kLinkKind, D::kLinkImage, D::kLinkImagePath, "@six.png\""),
         kCannotRead},
        {"document link empty", Nothing, Other(D::kLinkKind, D::kLinkDocument, D::kLinkDocumentReference, ""),
         kNoSourceFile},
        {"document link missing", Nothing,
         Other(D::kLinkKind, D::kLinkDocument, D::kLinkDocumentReference, "@none.qdx?Star"), kCannotRead},
        {"document link with a quote", OtherFile,
         Other(D::kLinkKind, D::kLinkDocument, D::kLinkDocumentReference, "@other.qdx?St\"ar"), kCannotRead},
        {"document link with two ?", OtherFile,
         Other(D::kLinkKind, D::kLinkDocument, D::kLinkDocumentReference, "@other.qdx?Star?x"), kCannotRead},
        {"document link object missing", OtherFile,
         Other(D::kLinkKind, D::kLinkDocument, D::kLinkDocumentReference, "@other.qdx?Nobody"), kCannotRead},
        {"copy without a selection", Nothing,
         [](Create&, FakeDialog& d) {
             // A selection of -1 leaves no entry chosen, which gives kChooseSource. A missing
             // object gives kCannotDrawOther for a bitmap source, kCannotRead for a link and
             // kCannotReadObject for a copy.
             Choose(d, D::kCopyKind, D::kCopyObject);
             d.SetSelection(D::kCopyObjectList, -1);
         },
         kChooseSource},
        {"copy from another document, empty", Nothing,
         Other(D::kCopyKind, D::kCopyDocument, D::kCopyDocumentReference, ""), kNoSourceFile},
        {"copy from another document, missing file", Nothing,
         Other(D::kCopyKind, D::kCopyDocument, D::kCopyDocumentReference, "@none.qdx?Star"), kCannotRead},
        {"copy from another document, missing object", OtherFile,
         Other(D::kCopyKind, D::kCopyDocument, D::kCopyDocumentReference, "@other.qdx?Nobody"), kCannotReadObject},
        {"blank canvas refused", Nothing,
         [](Create&, FakeDialog& d) {
             // Valid sizes, so the only failure left is the canvas refused after the record.
             Choose(d, D::kBitmapKind, D::kSourceBlank);
             d.Type(D::kBitmapWidth, "5");
             d.Type(D::kBitmapHeight, "5");
         },
         kNoMemory, true},
        {"object source canvas refused", Nothing,
         [](Create&, FakeDialog& d) {
             // The same source as the drawable case, so only the stopped raster library can refuse
             // it.
             Choose(d, D::kBitmapKind, D::kSourceObject);
             d.Choose(D::kSourceObjectList, 0);
         },
         kNoMemory, true},
        {"image file canvas refused", PngFile, Bitmap(D::kSourceImage, D::kSourceImagePath, "@six.png"),
         kContentFailed, true},
        {"document source canvas refused", OtherFile,
         Bitmap(D::kSourceDocument, D::kSourceDocumentReference, "@other.qdx?Pic"), kNoMemoryToAdd, true},
        {"clipboard canvas refused",
         [](Create&) {
             // A valid clipboard picture, so only the stopped raster library can cause
             // kChangeFailed.
             QImage image(2, 2, QImage::Format_ARGB32);
             image.fill(0xFF224466u);
             QGuiApplication::clipboard()->setImage(image);
         },
         Bitmap(D::kSourceClipboard), kChangeFailed, true},
    };
    for (const Refusal& r : refusals) {
        Create f;
        f.Add("Star", "Render(9,9,0,array(Fill(0,0,1,1,0,255))");
        r.prepare(f);
        // A record of an earlier edit, which the refusal must leave alone.
        ASSERT_TRUE(f.Scene().RecordEdit(SC_Main::kJournalNop, "", 0, "", nullptr));
        const std::string before = f.DocumentText(), settings = f.SettingsText();
        const uint32_t records = f.Records();
        const std::string newest = f.Record(0);
        const uint32_t objects = f.Doc().Objects.GetCount();
        f.Ok([&f, &r](FakeDialog& d) {
            d.Type(D::kName, "New");
            r.fill(f, d);
            // The menu bar is armed after the controls are filled, so the stop happens at the
            // journal's first Undo update after OK.
            if (r.stopRaster) f.MenuStops();
        });
        // The raster library and renderer are put back before the checks, so the text and count
        // checks run as in the other tests.
        if (!IsRasterReady()) RasterPixelMode = 1;
        f.Doc().SetObjectRenderer(nullptr);
        // Exactly one box is shown, with this case's message.
        EXPECT_EQ(f.boxes.shown, std::vector<std::string>{r.message}) << r.what;
        // The dialog stayed open with the user's input: Cancel ended it.
        ASSERT_FALSE(f.runner.runs.empty());
        // The refusal kept the dialog open, so the helper's Cancel is what ended the last run, and
        // it was not forced.
        EXPECT_EQ(f.runner.runs.back().result, platform::IDCANCEL) << r.what;
        EXPECT_FALSE(f.runner.runs.back().forced) << r.what;
        EXPECT_EQ(f.created, nullptr) << r.what;
        EXPECT_EQ(f.Doc().Objects.GetCount(), objects) << r.what;
        EXPECT_EQ(f.DocumentText(), before) << r.what;
        EXPECT_EQ(f.SettingsText(), settings) << r.what;
        EXPECT_EQ(f.Records(), records) << r.what;
        // A refused OK must not fill the redo journal either.
        EXPECT_EQ(f.Scene().RedoJournal().GetCount(), 0u) << r.what;
        // Undo finds the earlier edit, nothing newer.
        EXPECT_EQ(f.Record(0), newest) << r.what;
        EXPECT_EQ(f.cursor.depth, 0) << r.what;
    }
}

}  // namespace
}  // namespace edit_object_create_test
