// The main dialog's document commands on the editor scene's document: new,
// open, save, the save prompt and dropped files, the switches and their check
// marks, and (through the real frame loop) the command line and the editor
// settings written when the program ends.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/dialog/CommandLine.h"
#include "app/dialog/OutlinecrafterDlg.h"
#include "editor/EditorCommands.h"
#include "platform/MessageBox.h"
#include "platform/XdgPaths.h"
#include "platform/qt/QtHostWindow.h"
#include "platform/qt/QtText.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/app/QtTestSupport.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/ScriptedBoxes.h"

namespace document_commands_test {
namespace {

using namespace platform;
using testsupport::FakeFileDialogs;
using testsupport::FakeMenuBar;
using testsupport::FakeWaitCursor;

constexpr char kUntitled[] = "\x96\xA2\x95\xDB\x91\xB6\x82\xCC\x90V\x8BK\x83\x43\x83\x81\x81[\x83W";  // 未保存の新規イメージ
constexpr char kPrompt[] = "イメージが更新されています。保存しますか？";
constexpr char kMasterLine[] = "Master=Render(640,480,0,1.000000,1.000000,1.000000,0,array(Fill(0,0,1,1,0,255)))";

// Boxes answered from a queue; with none left, Cancel.
struct ScriptedBoxes : testsupport::ScriptedBoxes {
    ScriptedBoxes() : testsupport::ScriptedBoxes(IDCANCEL) {}
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void WritePng(const std::string& path) {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(0xFF3366CCu);
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
}

// A document text with the objects' lines and a metadata text.
std::string Document(const std::string& objects, const std::string& metadata) {
    return "QDXTextFormat1.2\n[Palette]\nPalette1()\nPalette2()\nPalette4()\n[QDXObject]\n" + objects +
           "[MetaData]\n" + metadata;
}

// A folder of the test's own, removed with it.
struct TempFolder {
    std::string path;
    TempFolder() {
        char pattern[] = "/tmp/oc-doc-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "/tmp";
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// A dialog with scripted desktop services; its editor scene is not entered
// (the document commands do not need the frame loop).
struct EditorDialog {
    // The toolkit and the raster library before the window.
    struct Started {
        Started() {
            app_test::Application();
            InitRasterLibrary(1);  // false when an earlier test started it
        }
    } started;
    FakeMenuBar menu;
    FakeFileDialogs files;
    FakeWaitCursor cursor;
    QtHostWindow window;
    COutlinecrafterDlg dialog{window, DesktopServices{&menu, &files, &cursor}};

    SC_Main& Scene() { return dialog.GetEditorScene(); }
    CQDXCtrl& Doc() { return dialog.GetEditorScene().document; }
    QDXObject* Find(const char* name) { return Doc().FindObject(name); }
    void Command(uint32_t id) { window.Deliver(WindowMessage{WM_COMMAND, id, 0, nullptr, nullptr, 0}); }

    // The objects a document file holds (the built-ins left out), sorted.
    std::vector<std::string> UserObjects() {
        std::vector<std::string> names;
        Doc().Objects.ForEach([&names](const char* name, QDXObject& object) {
            if (object.Kind != QDXObject::kBuiltIn) names.emplace_back(name);
        });
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Text() {
        CStr_base<16384> text;
        EXPECT_TRUE(Doc().SaveString(text));
        return text.GetText();
    }
    const char* Setting(const char* path) {
        const auto* value = Scene().documentSettings.FindValue(path);
        return value != nullptr ? value->GetText() : nullptr;
    }
};

TEST(DocumentCommandsTest, NewGivesOneWhiteMasterAndWaitsForNoBusyEditor) {
    ScriptedBoxes boxes;
    EditorDialog d;
    ASSERT_TRUE(d.Doc().AddObjectFromText("old", "Render(8,8,0,array(Fill(0,0,1,1,0,255))"));
    d.dialog.BusyCount = 1;
    d.Command(editor_cmd::kFileNew);
    EXPECT_EQ(d.UserObjects(), std::vector<std::string>{"old"});

    d.dialog.BusyCount = 0;
    d.dialog.DocumentPath.Assign("/tmp/old.qdx");
    d.Scene().modeWnd.traceAlphaLevel = 7;
    d.Scene().modeWnd.traceName.Assign("old");
    d.Scene().documentSettings.SetString("/Stale", "1");
    d.Command(editor_cmd::kFileNew);
    EXPECT_TRUE(boxes.shown.empty());  // nothing to save: nothing asked
    EXPECT_EQ(d.UserObjects(), std::vector<std::string>{"Master"});
    const QDXObject* master = d.Find("Master");
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->Kind, QDXObject::kVector);
    EXPECT_EQ(master->Width, 640);
    EXPECT_EQ(master->Height, 480);
    EXPECT_EQ(master->Factors.GetCount(), 1u);
    EXPECT_NE(d.Text().find(kMasterLine), std::string::npos) << d.Text();
    EXPECT_STREQ(d.dialog.DocumentTitle.GetText(), kUntitled);
    EXPECT_TRUE(d.dialog.DocumentPath.IsEmpty());
    EXPECT_EQ(d.dialog.Modified, 0);
    EXPECT_EQ(d.Scene().modeWnd.traceAlphaLevel, 128);
    EXPECT_STREQ(d.Scene().modeWnd.densityField.ValueText.GetText(), "128");
    EXPECT_STREQ(d.Scene().modeWnd.traceName.GetText(), "Master");
    // The editor shows "Master"; undo and redo are grayed; the settings are
    // the new document's (the draw area's sections only).
    EXPECT_STREQ(d.Scene().objectWnd.currentObject.GetText(), "Master");
    EXPECT_EQ(d.Scene().factorWnd.GetAttachedObject(), master);
    EXPECT_EQ(d.Scene().factorWnd.GetSelectedIndex(), 0);
    EXPECT_FALSE(d.menu.IsItemEnabled(1, 0));
    EXPECT_FALSE(d.menu.IsItemEnabled(1, 1));
    EXPECT_TRUE(d.menu.IsItemEnabled(1, 3));
    EXPECT_EQ(d.Setting("/Stale"), nullptr);
    EXPECT_NE(d.Scene().documentSettings.FindSection("/AnimationTest"), nullptr);
    EXPECT_NE(d.Scene().documentSettings.FindSection("/GridInfo"), nullptr);
}

TEST(DocumentCommandsTest, AnsweringYesAndCancellingTheSaveKeepsTheDocument) {
    ScriptedBoxes boxes;
    EditorDialog d;
    d.Command(editor_cmd::kFileNew);
    ASSERT_TRUE(d.Doc().AddObjectFromText("kept", "Render(8,8,0,array(Fill(0,0,1,1,0,255))"));
    d.dialog.Modified = 1;
    boxes.answers = {IDYES};  // the save dialog that follows is cancelled
    d.Command(editor_cmd::kFileNew);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], kPrompt);
    ASSERT_EQ(d.files.requests.size(), 1u);
    EXPECT_TRUE(d.files.requests[0].save);
    EXPECT_EQ(d.UserObjects(), (std::vector<std::string>{"Master", "kept"}));
    EXPECT_EQ(d.dialog.Modified, 1);
}

// What a loaded document becomes: empty recipes filled, "Master" made sure
// of, the trace settings read, the old name of the pens' section renamed.
TEST(DocumentCommandsTest, LoadingMendsTheDocumentAndReadsItsSettings) {
    TempFolder folder;
    const std::string objects = "a=Render(10,10,ffffffff,1,1,1,0,array())\nb=LinkPath(\"missing.png\")\n";
    const struct {
        const char* name;
        const char* metadata;
        int32_t level;
        const char* trace;
        bool oldSection, newSection;  // BitmapPallet, BitmapPalette after the load
    } cases[] = {
        {"nothing", "", 128, "Master", false, false},
        {"300 wraps", "TraceAlphaLv=300\n", 44, "Master", false, false},
        {"-1 wraps", "TraceAlphaLv=-1\n", 255, "Master", false, false},
        {"leading blank", "TraceAlphaLv=\t 12x\nTraceName=a\n", 12, "a", false, false},
        {"not a number", "TraceAlphaLv=abc\nTraceName=b\n", 128, "b", false, false},
        {"old section", "[BitmapPallet]\n\tb=1\n[EndSection]\n", 128, "Master", false, true},
        {"both sections", "[BitmapPallet]\n\tb=1\n[EndSection]\n[BitmapPalette]\n\tb=2\n[EndSection]\n", 128,
         "Master", true, true},
    };
    for (const auto& c : cases) {
        ScriptedBoxes boxes;
        EditorDialog d;
        const std::string path = folder / "doc.qdx";
        WriteFile(path, Document(objects, c.metadata));
        d.dialog.Modified = 1;  // a load does not ask: the caller has
        EXPECT_TRUE(d.dialog.LoadDocument(path.c_str()));
        EXPECT_TRUE(boxes.shown.empty()) << c.name;
        EXPECT_STREQ(d.dialog.DocumentPath.GetText(), path.c_str()) << c.name;
        EXPECT_STREQ(d.dialog.DocumentTitle.GetText(), "doc") << c.name;
        EXPECT_EQ(d.dialog.Modified, 0) << c.name;
        EXPECT_EQ(d.UserObjects(), (std::vector<std::string>{"Master", "a", "b"})) << c.name;
        EXPECT_EQ(d.Find("a")->Factors.GetCount(), 1u) << c.name;
        EXPECT_NE(d.Text().find("a=Render(10,10,ffffffff,1.000000,1.000000,1.000000,0,array(Fill(0,0,1,1,0,255)))"),
                  std::string::npos)
            << c.name << "\n" << d.Text();
        EXPECT_EQ(d.Find("b")->Kind, QDXObject::kImageLink) << c.name;
        EXPECT_EQ(d.Find("b")->Factors.GetCount(), 0u) << c.name;
        EXPECT_EQ(d.Scene().modeWnd.traceAlphaLevel, c.level) << c.name;
        EXPECT_EQ(d.Scene().modeWnd.densityField.ValueText.GetText(), std::to_string(c.level)) << c.name;
        EXPECT_STREQ(d.Scene().modeWnd.traceName.GetText(), c.trace) << c.name;
        CIniExCtrl_base<32, 32, 64>& settings = d.Scene().documentSettings;
        EXPECT_EQ(settings.FindSection("/BitmapPallet") != nullptr, c.oldSection) << c.name;
        EXPECT_EQ(settings.FindSection("/BitmapPalette") != nullptr, c.newSection) << c.name;
        if (c.newSection) {
            EXPECT_STREQ(d.Setting("/BitmapPalette/b"), c.oldSection ? "2" : "1") << c.name;
        }
        EXPECT_FALSE(d.menu.IsItemEnabled(1, 0)) << c.name;

        // Saved back under the new name, with the trace keys.
        const std::string saved = folder / "saved.qdx";
        ASSERT_TRUE(d.dialog.SaveDocument(saved.c_str())) << c.name;
        const std::string text = ReadFile(saved);
        EXPECT_EQ(text.find("[BitmapPallet]") != std::string::npos, c.oldSection) << c.name;
        EXPECT_EQ(text.find("[BitmapPalette]") != std::string::npos, c.newSection) << c.name;
        EXPECT_NE(text.find("TraceAlphaLv=" + std::to_string(c.level) + "\n"), std::string::npos) << c.name;
    }
}

TEST(DocumentCommandsTest, AFailedLoadShowsItsCodeAndLeavesAnUntitledMaster) {
    TempFolder folder;
    ScriptedBoxes boxes;
    EditorDialog d;
    const std::string good = folder / "good.qdx";
    WriteFile(good, Document("x=Render(10,10,ffffffff,1,1,1,0,array(Fill(0,0,1,1,0,255)))\n", "TraceAlphaLv=9\n"));
    ASSERT_TRUE(d.dialog.LoadDocument(good.c_str()));
    const std::string broken = folder / "broken.qdx";
    WriteFile(broken, "QDXTextFormat1.2\n[Palette]\nPalette1(\n");
    const struct {
        std::string path;
        const char* message;
    } cases[] = {
        {folder / "missing.qdx", "ファイルの読み込みに失敗しました。\nエラーコード：1"},
        {broken, "ファイルの読み込みに失敗しました。\nエラーコード：4"},
    };
    for (const auto& c : cases) {
        boxes.shown.clear();
        d.dialog.Modified = 1;
        EXPECT_TRUE(d.dialog.LoadDocument(c.path.c_str()));  // never reports failure: it was shown
        ASSERT_EQ(boxes.shown.size(), 1u) << c.path;
        EXPECT_EQ(boxes.shown[0], c.message);
        EXPECT_TRUE(d.dialog.DocumentPath.IsEmpty());
        EXPECT_STREQ(d.dialog.DocumentTitle.GetText(), kUntitled);
        EXPECT_EQ(d.dialog.Modified, 0);
        EXPECT_EQ(d.UserObjects(), std::vector<std::string>{"Master"}) << c.path;
        EXPECT_EQ(d.Scene().modeWnd.traceAlphaLevel, 128);
        EXPECT_EQ(d.Scene().factorWnd.GetAttachedObject(), d.Find("Master"));
    }
}

TEST(DocumentCommandsTest, SaveAndReopenGiveTheSameText) {
    TempFolder folder;
    ScriptedBoxes boxes;
    EditorDialog d;
    d.Command(editor_cmd::kFileNew);
    ASSERT_TRUE(d.Doc().AddObjectFromText("shape", "Render(32,16,ff000000,array(Square(0,0,160,160,ff0000,255)))"));
    d.Scene().modeWnd.traceAlphaLevel = 200;
    d.Scene().modeWnd.traceName.Assign("shape");
    d.Scene().documentSettings.SetString("/GridInfo/Step", "4");
    d.dialog.Modified = 1;

    const std::string first = folder / "first.qdx";
    d.files.answers.push_back({FileDialogResult::Chosen, first});
    EXPECT_TRUE(d.dialog.OnFileSaveAs());
    EXPECT_STREQ(d.dialog.DocumentPath.GetText(), first.c_str());
    EXPECT_STREQ(d.dialog.DocumentTitle.GetText(), "first");
    EXPECT_EQ(d.dialog.Modified, 0);
    const std::string text = ReadFile(first);
    EXPECT_NE(text.find("\n[MetaData]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TraceAlphaLv=200\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TraceName=shape\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tStep=4\n"), std::string::npos) << text;

    EditorDialog again;
    ASSERT_TRUE(again.dialog.LoadDocument(first.c_str()));
    EXPECT_EQ(again.Scene().modeWnd.traceAlphaLevel, 200);
    EXPECT_STREQ(again.Scene().modeWnd.traceName.GetText(), "shape");
    const std::string second = folder / "second.qdx";
    ASSERT_TRUE(again.dialog.SaveDocument(second.c_str()));
    EXPECT_EQ(ReadFile(second), text);
    // Save goes to the document's own file without a dialog.
    again.dialog.Modified = 1;
    EXPECT_TRUE(again.dialog.OnFileSave());
    EXPECT_TRUE(again.files.requests.empty());
    EXPECT_EQ(ReadFile(first), text);
    EXPECT_TRUE(boxes.shown.empty());
}

// A name typed without an extension is saved with the document filter's
// ".qdx", so that the open dialog, which lists "*.qdx", shows it again.
TEST(DocumentCommandsTest, SaveAsANameWithoutExtensionWritesAQdxFile) {
    TempFolder folder;
    ScriptedBoxes boxes;
    EditorDialog d;
    d.Command(editor_cmd::kFileNew);
    d.dialog.Modified = 1;
    const std::string typed = folder / "\x96\xBC\x91O";  // 名前, as the program names it
    d.files.answers.push_back({FileDialogResult::Chosen, typed});
    d.Command(editor_cmd::kFileSaveAs);
    EXPECT_TRUE(std::filesystem::exists(folder / "名前.qdx"));
    EXPECT_FALSE(std::filesystem::exists(folder / "名前"));
    EXPECT_EQ(std::string(d.dialog.DocumentPath.GetText()), typed + ".qdx");
    EXPECT_STREQ(d.dialog.DocumentTitle.GetText(), "\x96\xBC\x91O");
    EXPECT_EQ(d.dialog.Modified, 0);
    // Under the filter of every file the name is kept as typed.
    d.files.answers.push_back({FileDialogResult::Chosen, typed, 1});
    d.Command(editor_cmd::kFileSaveAs);
    EXPECT_TRUE(std::filesystem::exists(folder / "名前"));
    EXPECT_TRUE(boxes.shown.empty());
}

// The pens of names that are no bitmap any more (deleted, made a recipe,
// emptied) are not written: undoing every change and saving gives back the
// file the document was read from.
TEST(DocumentCommandsTest, SavingForgetsThePensOfNamesThatAreNoBitmap) {
    TempFolder folder;
    ScriptedBoxes boxes;
    EditorDialog d;
    d.Command(editor_cmd::kFileNew);
    ASSERT_TRUE(d.Doc().AddObjectFromText("bm", "Render(8,8,0,array(Fill(0,0,1,1,0,255))"));
    QDXObject* bitmap = d.Find("bm");
    bitmap->Kind = QDXObject::kBitmap;
    bitmap->Factors.RemoveAll();
    ASSERT_TRUE(bitmap->Canvas.RecreateIfReady(2, 2));
    bitmap->Width = bitmap->Height = 2;
    bitmap->RenderState = QDXObject::kImageReady;
    ASSERT_TRUE(d.Doc().AddObjectFromText("recipe", "Render(8,8,0,array(Fill(0,0,1,1,0,255))"));
    CIniExCtrl_base<32, 32, 64>& settings = d.Scene().documentSettings;
    settings.ChangeSection("/");
    ASSERT_TRUE(settings.AddSection("BitmapPalette"));
    settings.SetString("/BitmapPalette/bm", "1,0,1");
    settings.SetString("/BitmapPalette/recipe", "2,0,1");
    settings.SetString("/BitmapPalette/gone", "3,0,1");
    settings.SetString("/BitmapPalette/emptied", "");

    const std::string path = folder / "pens.qdx";
    ASSERT_TRUE(d.dialog.SaveDocument(path.c_str()));
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("[BitmapPalette]\n\tbm=1,0,1\n[EndSection]\n"), std::string::npos) << text;
    for (const char* key : {"\trecipe=", "\tgone=", "\temptied="}) EXPECT_EQ(text.find(key), std::string::npos) << key;
    // Only the file leaves them out: the editor's settings are the document
    // being edited, and an undo may yet make "recipe" a bitmap again.
    EXPECT_STREQ(d.Setting("/BitmapPalette/bm"), "1,0,1");
    EXPECT_STREQ(d.Setting("/BitmapPalette/recipe"), "2,0,1");
    EXPECT_STREQ(d.Setting("/BitmapPalette/gone"), "3,0,1");
    EXPECT_STREQ(d.Setting("/BitmapPalette/emptied"), "");
}

// A bitmap with pens of its own becomes a recipe (journalled), the document
// is saved, and the change is undone: the bitmap has its pens again.
TEST(DocumentCommandsTest, UndoAfterASaveGivesABitmapBackItsPens) {
    TempFolder folder;
    ScriptedBoxes boxes;
    EditorDialog d;
    d.Command(editor_cmd::kFileNew);
    d.Scene().ClearJournals();
    ASSERT_TRUE(d.Scene().CreateJournals());
    ASSERT_TRUE(d.Doc().AddObjectFromText("pic", "Render(8,8,0,array(Fill(0,0,1,1,0,255))"));
    QDXObject* pic = d.Find("pic");
    pic->Kind = QDXObject::kBitmap;
    pic->Factors.RemoveAll();
    ASSERT_TRUE(pic->Canvas.RecreateIfReady(2, 2));
    pic->Canvas.FillAllIfReady(0xFF112233u);
    pic->Width = pic->Height = 2;
    pic->RenderState = QDXObject::kImageReady;
    CIniExCtrl_base<32, 32, 64>& settings = d.Scene().documentSettings;
    settings.ChangeSection("/");
    ASSERT_TRUE(settings.AddSection("BitmapPalette"));
    settings.SetString("/BitmapPalette/pic", "7,0,1");

    CStr_base<16384> before;
    ASSERT_TRUE(pic->WriteText(before));
    ASSERT_TRUE(d.Scene().RecordEdit(SC_Main::kJournalModObject, "pic", 0, before.GetText(), nullptr));
    ASSERT_TRUE(pic->ReplaceDefinition("Render(8,8,0,array(Fill(0,0,1,1,0,255))"));
    ASSERT_EQ(pic->Kind, QDXObject::kVector);

    const std::string path = folder / "pens.qdx";
    ASSERT_TRUE(d.dialog.SaveDocument(path.c_str()));
    EXPECT_EQ(ReadFile(path).find("pic=7,0,1"), std::string::npos) << "the file holds no pens of a recipe";

    d.Command(editor_cmd::kUndo);  // 元に戻す
    pic = d.Find("pic");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->Kind, QDXObject::kBitmap);
    EXPECT_STREQ(d.Setting("/BitmapPalette/pic"), "7,0,1");
}

TEST(DocumentCommandsTest, SavingAnUntitledDocumentAsksForANameAndCancelChangesNothing) {
    TempFolder folder;
    ScriptedBoxes boxes;
    EditorDialog d;
    d.Command(editor_cmd::kFileNew);
    d.dialog.Modified = 1;
    EXPECT_FALSE(d.dialog.OnFileSave());
    ASSERT_EQ(d.files.requests.size(), 1u);
    EXPECT_TRUE(d.files.requests[0].save);
    EXPECT_EQ(d.files.requests[0].initialName, kUntitled);
    EXPECT_EQ(d.dialog.Modified, 1);
    EXPECT_TRUE(d.dialog.DocumentPath.IsEmpty());
    EXPECT_STREQ(d.dialog.DocumentTitle.GetText(), kUntitled);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

// The document writes a new file beside the old one and replaces it only
// when the whole text is written: a save that fails half way leaves the old
// file as it was, and the dialog's state with it.
TEST(DocumentCommandsTest, AFailedSaveKeepsTheOldFileByteForByte) {
    TempFolder folder;
    ScriptedBoxes boxes;
    EditorDialog d;
    const std::string path = folder / "doc.qdx";
    WriteFile(path, Document("x=Render(10,10,ffffffff,1,1,1,0,array(Fill(0,0,1,1,0,255)))\n", "TraceAlphaLv=9\n"));
    ASSERT_TRUE(d.dialog.LoadDocument(path.c_str()));
    const std::string before = ReadFile(path);
    ASSERT_TRUE(d.Doc().AddObjectFromText("zz", "Render(8,8,0,array(Fill(0,0,1,1,0,255))"));
    d.dialog.Modified = 1;
    // An object the writer cannot write (no kind it knows) stops the save
    // after the objects before it were written.
    QDXObject* broken = d.Find("zz");
    broken->Kind = 0;
    EXPECT_FALSE(d.dialog.OnFileSave());
    broken->Kind = QDXObject::kVector;
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], "ファイルの保存に失敗しました。");
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(d.dialog.Modified, 1);
    EXPECT_STREQ(d.dialog.DocumentTitle.GetText(), "doc");
    // Nothing of the attempt is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
}

TEST(DocumentCommandsTest, DroppedImagesBecomeLinksOnceAndADocumentEndsTheDrop) {
    TempFolder folder;
    ScriptedBoxes boxes;
    EditorDialog d;
    d.Command(editor_cmd::kFileNew);
    for (const char* name : {"a.png", "b.png", "image.png", "other.png"}) WritePng(folder / name);
    WriteFile(folder / "doc.qdx", Document("fromdoc=Render(10,10,ffffffff,1,1,1,0,array())\n", ""));
    WriteFile(folder / "notes.txt", "text");
    const std::string a = folder / "a.png", b = folder / "b.png", image = folder / "image.png",
                      other = folder / "other.png", doc = folder / "doc.qdx", notes = folder / "notes.txt";

    const DroppedFile pair[] = {{a.c_str(), true}, {notes.c_str(), true}, {b.c_str(), true}};
    d.dialog.OnDropFiles(pair, 3);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(d.UserObjects(), (std::vector<std::string>{"Master", "a", "b"}));
    EXPECT_EQ(d.Find("a")->Kind, QDXObject::kImageLink);
    EXPECT_STREQ(d.Find("a")->LinkPath.GetText(), a.c_str());
    EXPECT_EQ(d.dialog.Modified, 1);
    // Dropped again: one message for each.
    d.dialog.OnDropFiles(pair, 3);
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{"aは既に登録されています。", "bは既に登録されています。"}));

    // An image, a document and another image: the first becomes an object,
    // the document ends the drop after the prompt (cancelled here) ...
    boxes.shown.clear();
    const DroppedFile three[] = {{image.c_str(), true}, {doc.c_str(), true}, {other.c_str(), true}};
    boxes.answers = {IDCANCEL};
    d.dialog.OnDropFiles(three, 3);
    EXPECT_EQ(boxes.shown, std::vector<std::string>{kPrompt});
    EXPECT_EQ(d.UserObjects(), (std::vector<std::string>{"Master", "a", "b", "image"}));
    // ... or opens it when the user lets the changes go; the image after it
    // is never looked at.
    boxes.shown.clear();
    boxes.answers = {IDOK, IDNO};
    d.dialog.OnDropFiles(three, 3);
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{"imageは既に登録されています。", kPrompt}));
    EXPECT_STREQ(d.dialog.DocumentTitle.GetText(), "doc");
    EXPECT_EQ(d.UserObjects(), (std::vector<std::string>{"Master", "fromdoc"}));
    EXPECT_EQ(d.dialog.Modified, 0);

    // Nothing while an editor interaction is open.
    d.dialog.BusyCount = 1;
    d.dialog.OnDropFiles(three, 3);
    EXPECT_EQ(d.UserObjects(), (std::vector<std::string>{"Master", "fromdoc"}));
    d.dialog.BusyCount = 0;

    // A double quote in the path would end the definition's quoted text
    // early: the image is refused with its message, nothing half stored.
    boxes.shown.clear();
    WritePng(folder / "say\"hi\".png");
    const std::string quoted = folder / "say\"hi\".png";
    const DroppedFile withQuote[] = {{quoted.c_str(), true}};
    d.dialog.OnDropFiles(withQuote, 1);
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"say\"hi\"の登録に失敗しました。"});
    EXPECT_EQ(d.UserObjects(), (std::vector<std::string>{"Master", "fromdoc"}));

    // The same for a quote in a folder's name, where the object's name is
    // fine: the link must not point at the path cut at the quote.
    boxes.shown.clear();
    std::filesystem::create_directory(folder / "q\"dir");
    WritePng(folder / "q\"dir/pic.png");
    const std::string inQuotedFolder = folder / "q\"dir/pic.png";
    const DroppedFile quotedFolder[] = {{inQuotedFolder.c_str(), true}};
    d.dialog.OnDropFiles(quotedFolder, 1);
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"picの登録に失敗しました。"});
    EXPECT_EQ(d.UserObjects(), (std::vector<std::string>{"Master", "fromdoc"}));
}

// A drop reads each file once, under the busy cursor: the image read to see
// that it is one becomes the new object's picture (the view's first draw
// reads nothing again), and a dropped document is opened as File > Open
// opens it.
TEST(DocumentCommandsTest, ADropReadsUnderTheBusyCursorAndAnImageOnce) {
    TempFolder folder;
    ScriptedBoxes boxes;
    EditorDialog d;
    d.Command(editor_cmd::kFileNew);
    WritePng(folder / "a.png");
    WriteFile(folder / "doc.qdx", Document("fromdoc=Render(10,10,ffffffff,1,1,1,0,array())\n", ""));
    struct Case {
        const char* name;
        std::string path;
        const char* object;
    };
    const Case cases[] = {
        {"an image", folder / "a.png", "a"},
        {"a document", folder / "doc.qdx", "fromdoc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.answers = {IDNO};
        const int32_t shows = d.cursor.shows;
        const DroppedFile drop[] = {{c.path.c_str(), true}};
        d.dialog.OnDropFiles(drop, 1);
        ASSERT_NE(d.Find(c.object), nullptr);
        EXPECT_GT(d.cursor.shows, shows);
        EXPECT_EQ(d.cursor.depth, 0);
    }

    // The image's object holds the picture already: gone from the disk, it
    // still draws.
    d.Command(editor_cmd::kFileNew);
    WritePng(folder / "b.png");
    const std::string b = folder / "b.png";
    const DroppedFile drop[] = {{b.c_str(), true}};
    d.dialog.OnDropFiles(drop, 1);
    QDXObject* object = d.Find("b");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->RenderState, QDXObject::kImageReady);
    std::filesystem::remove(b);
    CStr_base<64> error;
    ASSERT_TRUE(object->Render(false, &error)) << error.GetText();
    ASSERT_EQ(object->Canvas.GetWidth(), 4);
    ASSERT_EQ(object->Canvas.GetHeight(), 3);
    EXPECT_EQ(*object->Canvas.PixelAt(3, 2), 0xFF3366CCu);
    EXPECT_EQ(object->Width, 4);
    EXPECT_EQ(object->Height, 3);

    // Of several images dropped together only the last keeps its picture, so
    // that a drop of many large images does not hold them all; the others
    // are read when they are drawn.
    d.Command(editor_cmd::kFileNew);
    WritePng(folder / "c.png");
    WritePng(folder / "e.png");
    const std::string c = folder / "c.png", e = folder / "e.png";
    const DroppedFile two[] = {{c.c_str(), true}, {e.c_str(), true}};
    d.dialog.OnDropFiles(two, 2);
    QDXObject* first = d.Find("c");
    QDXObject* last = d.Find("e");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->RenderState, QDXObject::kImageReady);
    EXPECT_EQ(first->RenderState, QDXObject::kNotDrawn);
    EXPECT_FALSE(first->Canvas.HasImage());
    ASSERT_TRUE(first->Render(false, &error)) << error.GetText();
    EXPECT_EQ(*first->Canvas.PixelAt(3, 2), 0xFF3366CCu);
}

// A dropped image becomes a link object in one undo step: undo takes it
// away, redo brings it back, and the drop forgets what could be redone.
TEST(DocumentCommandsTest, ADroppedImageIsOneUndoStep) {
    TempFolder folder;
    ScriptedBoxes boxes;
    EditorDialog d;
    d.Command(editor_cmd::kFileNew);
    ASSERT_TRUE(d.Scene().CreateJournals());
    // An earlier step, taken back: it must not come again after the drop.
    ASSERT_TRUE(d.Doc().AddObjectFromText("early", "Render(8,8,0,array(Fill(0,0,1,1,0,255))"));
    ASSERT_TRUE(d.Scene().RecordEdit(SC_Main::kJournalNewObject, "early", 0, "", nullptr));
    d.Command(editor_cmd::kUndo);
    ASSERT_EQ(d.Find("early"), nullptr);
    const std::string start = d.Text();

    WritePng(folder / "a.png");
    const std::string a = folder / "a.png";
    const DroppedFile drop[] = {{a.c_str(), true}};
    d.dialog.OnDropFiles(drop, 1);
    ASSERT_NE(d.Find("a"), nullptr);
    const std::string dropped = d.Text();
    EXPECT_TRUE(d.menu.IsItemEnabled(1, 0)) << "undo is offered";
    EXPECT_FALSE(d.menu.IsItemEnabled(1, 1)) << "nothing to redo";

    d.Command(editor_cmd::kRedo);  // redo: nothing
    EXPECT_EQ(d.Find("early"), nullptr);
    d.Command(editor_cmd::kUndo);  // undo: the drop
    EXPECT_EQ(d.Find("a"), nullptr);
    EXPECT_EQ(d.Text(), start);
    d.Command(editor_cmd::kRedo);  // redo: the drop again
    ASSERT_NE(d.Find("a"), nullptr);
    EXPECT_EQ(d.Find("a")->Kind, QDXObject::kImageLink);
    EXPECT_EQ(d.Text(), dropped);
    EXPECT_TRUE(boxes.shown.empty());
}

// The switches of the view and edit menus: each flips its editor switch and
// the check mark at its position, and asks for exactly its own refresh (the
// view painted again, predicted again, the help bar's sensitivity label);
// twice restores both.
TEST(DocumentCommandsTest, EverySwitchFlipsWithItsCheckMarkAndTwiceRestores) {
    EditorDialog d;
    SC_Main& s = d.Scene();
    const struct {
        uint32_t id;
        uint8_t* value;
        uint32_t popup, position;
        bool repaints, repredicts, relabels;
    } cases[] = {
        {editor_cmd::kToggleGuide, &s.guide, 2, 0, true, false, false},
        {editor_cmd::kToggleTrackFrame, &s.trackFrame, 2, 1, true, false, false},
        {editor_cmd::kToggleTraceOnTop, &s.traceOnTop, 2, 2, true, false, false},
        {editor_cmd::kTogglePredictFrame1, &s.predict1, 2, 9, true, false, false},
        {editor_cmd::kTogglePredictFrame2, &s.predict2, 2, 10, true, false, false},
        {editor_cmd::kTogglePredictFrame3, &s.predict3, 2, 11, true, false, false},
        {editor_cmd::kToggleQuarterSensitivity, &s.detailCtrl, 1, 3, false, true, true},
        {editor_cmd::kToggleEighthSensitivity, &s.detailCtrl2, 1, 4, false, true, true},
        {editor_cmd::kToggleFastDraw, &s.fastDraw, 1, 5, false, true, false},
    };
    for (const auto& c : cases) {
        const uint8_t before = *c.value;
        const bool checked = d.menu.IsItemChecked(c.popup, c.position);
        s.drawWnd.redrawRequest = 0;
        s.drawWnd.repredictRequest = 0;
        s.helpWnd.redraw = 0;
        d.dialog.BusyCount = 1;  // the switches do not wait for the editor
        d.Command(c.id);
        d.dialog.BusyCount = 0;
        EXPECT_NE(*c.value, before) << c.id;
        EXPECT_EQ(d.menu.IsItemChecked(c.popup, c.position), *c.value != 0) << c.id;
        EXPECT_EQ(s.drawWnd.redrawRequest, c.repaints ? 1 : 0) << c.id;
        EXPECT_EQ(s.drawWnd.repredictRequest, c.repredicts ? 1 : 0) << c.id;
        EXPECT_EQ(s.helpWnd.redraw, c.relabels ? 1 : 0) << c.id;
        d.Command(c.id);
        EXPECT_EQ(*c.value, before) << c.id;
        EXPECT_EQ(d.menu.IsItemChecked(c.popup, c.position), checked) << c.id;
    }
}

// High quality drops the cached canvases and re-renders the vector objects;
// refreshing all objects also reads linked files again, but leaves bitmaps.
TEST(DocumentCommandsTest, HighQualityAndRefreshAllMarkTheirObjectsStale) {
    TempFolder folder;
    ScriptedBoxes boxes;
    EditorDialog d;
    d.Command(editor_cmd::kFileNew);
    WritePng(folder / "pic.png");
    const std::string link = "LinkPath(\"" + (folder / "pic.png") + "\")";
    ASSERT_TRUE(d.Doc().AddObjectFromText("pic", link.c_str()));
    ASSERT_TRUE(d.Doc().AddObjectFromText("shape", "Render(8,8,0,array(Fill(0,0,1,1,0,255))"));
    const auto render = [&d](const char* name) { ASSERT_TRUE(d.Doc().RenderObject(name, nullptr, false, nullptr)); };
    const auto state = [&d](const char* name) { return static_cast<int32_t>(d.Find(name)->RenderState); };
    render("pic");
    render("shape");
    const int32_t picDrawn = state("pic");
    ASSERT_NE(picDrawn, QDXObject::kNotDrawn);
    ASSERT_EQ(state("shape"), QDXObject::kDrawn);

    d.Scene().drawWnd.repredictRequest = 0;
    const bool fastBefore = d.Doc().ForceFast;
    d.Command(editor_cmd::kToggleHighQuality);
    EXPECT_NE(d.Doc().ForceFast, fastBefore);
    EXPECT_EQ(d.menu.IsItemChecked(1, 6), !d.Doc().ForceFast);
    EXPECT_EQ(state("shape"), QDXObject::kNotDrawn);
    EXPECT_EQ(state("pic"), picDrawn);
    EXPECT_EQ(d.Scene().drawWnd.repredictRequest, 1);
    d.Command(editor_cmd::kToggleHighQuality);
    EXPECT_EQ(d.Doc().ForceFast, fastBefore);
    EXPECT_EQ(d.menu.IsItemChecked(1, 6), !fastBefore);

    render("shape");
    d.Command(editor_cmd::kRefreshAllObjects);
    EXPECT_EQ(state("shape"), QDXObject::kNotDrawn);
    EXPECT_EQ(state("pic"), QDXObject::kNotDrawn);
    EXPECT_TRUE(boxes.shown.empty());
}

// ---------------------------------------------------------------------------
// Through the frame loop: the start-up scene hands over to the editor, which
// takes the command line; quitting writes the editor's settings.

// The interface images beside the test program, where the host looks for
// them (a missing image would be reported in a message box).
void InstallPictures() {
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::filesystem::create_directories(exe / "pic");
    // The suite's shards run side by side and may be reading these while
    // another installs them: each picture is copied under a name of this
    // process's own and renamed into place, so a reader sees the old file or
    // the new one whole, never one being written.
    for (const char* name : {"frames.png", "parts.png"}) {
        const std::filesystem::path target = exe / "pic" / name;
        const std::filesystem::path copy = exe / "pic" / (std::string(name) + "." + std::to_string(getpid()));
        std::filesystem::copy_file(std::filesystem::path(OC_BINARY_DIR "/app/pic") / name, copy,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::rename(copy, target);
    }
}

// Runs the dialog until the editor is current, then `body`, then quits.
bool RunInEditor(EditorDialog& d, const std::function<void()>& body) {
    InstallPictures();
    bool ran = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (d.dialog.GetCurrentScene() != &d.dialog.GetEditorScene()) return;
        poll.stop();
        body();
        ran = true;
        d.dialog.Quit();
    });
    poll.start();
    QTimer::singleShot(app_test::kHangMs, &d.window, [&] { d.window.EndDialog(-1); });  // never hang the suite
    d.dialog.DoModal();
    return ran;
}

CommandLine LineOf(std::vector<std::string> arguments) {
    std::vector<const char*> argv{"outlinecrafter"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    return MakeCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(DocumentCommandsTest, TheEditorOpensTheCommandLinesDocumentAndWritesItsSettingsAtQuit) {
    TempFolder folder;
    ScriptedBoxes boxes;
    app_test::Application();  // the test's own settings folder first
    std::string settingsPath;
    ASSERT_TRUE(SettingsFilePath(settingsPath));
    std::filesystem::remove(settingsPath);
    const std::string path = folder / "with blank.qdx";
    WriteFile(path, Document("Master=Render(40,30,ffffffff,1,1,1,0,array(Fill(0,0,1,1,0,255)))\n", "TraceAlphaLv=77\n"));

    EditorDialog d;
    d.dialog.SetCommandLine(LineOf({path}));
    const bool ran = RunInEditor(d, [&] {
        SC_Main& s = d.Scene();
        EXPECT_TRUE(s.IsEntered());
        EXPECT_STREQ(d.dialog.DocumentTitle.GetText(), "with blank");
        EXPECT_EQ(d.Find("Master")->Width, 40);
        EXPECT_EQ(s.modeWnd.traceAlphaLevel, 77);
        EXPECT_EQ(s.factorWnd.GetAttachedObject(), d.Find("Master"));
        // The settings file had no editor section: the defaults, and their
        // check marks (guide on, high quality on).
        EXPECT_TRUE(d.menu.IsItemChecked(2, 0));
        EXPECT_TRUE(d.menu.IsItemChecked(1, 6));
        EXPECT_FALSE(d.menu.IsItemChecked(1, 3));
        d.Command(editor_cmd::kToggleGuide);  // the guide off
        d.Command(editor_cmd::kToggleHighQuality);  // fast drawing on
        d.Command(editor_cmd::kToggleQuarterSensitivity);  // quarter sensitivity on
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(d.dialog.IsClosing());
    const std::string settings = ReadFile(settingsPath);
    for (const char* line : {"\tGuide=OFF\n", "\tHighQuality=OFF\n", "\tDetailCtrl=ON\n", "\tFastDraw=ON\n",
                             "\tFrame=ON\n", "\tMode=1\n", "\tBGColor=FFFFFF\n"})
        EXPECT_NE(settings.find(line), std::string::npos) << line << "\n" << settings;
    std::filesystem::remove(settingsPath);  // the next test starts from the defaults again
}

// A palette preview editor stays in the right-hand column while the user
// works; the document commands close it (its changes one undo step) instead
// of silently doing nothing because it holds the editor busy.
TEST(DocumentCommandsTest, TheDocumentCommandsCloseThePalettePreviewEditorsFirst) {
    TempFolder folder;
    ScriptedBoxes boxes;
    EditorDialog d;
    const bool ran = RunInEditor(d, [&] {
        SC_Main& s = d.Scene();
        for (const int32_t which : {1, 2}) {
            SCOPED_TRACE(which);
            if (which == 1) s.palettePreviewWnd.Open(0x40000000);
            else s.palettePreviewWnd2.Open(0x40000000);
            ASSERT_GT(d.dialog.BusyCount, 0) << "the preview editor holds the editor busy";
            ASSERT_TRUE(d.Doc().AddObjectFromText("old", "Render(8,8,0,array(Fill(0,0,1,1,0,255))"));
            boxes.answers = {IDNO};  // the document changed: do not save
            d.Command(editor_cmd::kFileNew);
            EXPECT_EQ(d.Find("old"), nullptr) << "New ran";
            EXPECT_FALSE(s.palettePreviewWnd.IsShown());
            EXPECT_FALSE(s.palettePreviewWnd2.IsShown());
            EXPECT_EQ(d.dialog.BusyCount, 0);
        }
        // Bulk add and rasterize, too, are not refused while it is shown.
        s.palettePreviewWnd.Open(0x40000000);
        ASSERT_GT(d.dialog.BusyCount, 0);
        d.dialog.OnDropFiles(nullptr, 0);
        EXPECT_TRUE(s.palettePreviewWnd.IsShown()) << "an empty drop is no command";
        WritePng(folder / "a.png");
        const std::string a = folder / "a.png";
        const DroppedFile drop[] = {{a.c_str(), true}};
        d.dialog.OnDropFiles(drop, 1);
        EXPECT_NE(d.Find("a"), nullptr) << "the drop was taken";
        EXPECT_FALSE(s.palettePreviewWnd.IsShown());
        EXPECT_EQ(d.dialog.BusyCount, 0);
    });
    EXPECT_TRUE(ran);
}

TEST(DocumentCommandsTest, ACommandLineThatNamesNoFileExactlyOpensNothing) {
    TempFolder folder;
    ScriptedBoxes boxes;
    EditorDialog d;
    // "?" stands for the character code page 932 cannot hold; a file of
    // that name must not be opened in its place.
    const std::string decoy = folder / "x?.qdx";
    WriteFile(decoy, Document("decoy=Render(10,10,ffffffff,1,1,1,0,array(Fill(0,0,1,1,0,255)))\n", ""));
    CommandLine line = LineOf({folder / "x\xF0\x9F\x98\x80.qdx"});
    ASSERT_FALSE(line.exact);
    ASSERT_EQ(line.text, decoy);
    d.dialog.SetCommandLine(line);
    const bool ran = RunInEditor(d, [&] {
        EXPECT_STREQ(d.dialog.DocumentTitle.GetText(), kUntitled);
        EXPECT_EQ(d.UserObjects(), std::vector<std::string>{"Master"});
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"ファイルの読み込みに失敗しました。\nエラーコード：3"});
}

// A message box runs its own loop, in which the editor's frames go on: while
// the read failure is shown, the old document's objects are gone, and the
// editor must not be holding on to them.
TEST(DocumentCommandsTest, TheEditorHoldsNoObjectOfTheOldDocumentWhileTheReadFailureIsShown) {
    TempFolder folder;
    const std::string good = folder / "good.qdx";
    WriteFile(good, Document("x=Render(10,10,ffffffff,1,1,1,0,array(Fill(0,0,1,1,0,255)))\n", ""));
    const std::string broken = folder / "broken.qdx";
    WriteFile(broken, "QDXTextFormat1.2\n[Palette]\nPalette1(\n");

    EditorDialog d;
    // Answers after letting the frame loop run, as a user reading the box does.
    struct FramesWhileShown final : IMessageBoxPresenter {
        EditorDialog& d;
        int32_t boxes = 0;
        int32_t staleAtShow = 0;
        explicit FramesWhileShown(EditorDialog& dialog) : d(dialog) { m_previous = SetMessageBoxPresenter(this); }
        ~FramesWhileShown() override { SetMessageBoxPresenter(m_previous); }
        bool InDocument(const QDXObject* object) {
            bool found = false;
            d.Doc().Objects.ForEach([&](const char*, QDXObject& o) { found |= &o == object; });
            return found;
        }
        int32_t Show(void*, const char16_t*, const char16_t*, uint32_t) override {
            ++boxes;
            SC_Main& s = d.Scene();
            const QDXObject* attached = s.factorWnd.GetAttachedObject();
            const QDXObject* method = s.methodWnd.Object();
            if ((attached != nullptr && !InDocument(attached)) || (method != nullptr && !InDocument(method)))
                ++staleAtShow;
            app_test::RunUntil([] { return false; }, 100);
            return IDOK;
        }

    private:
        IMessageBoxPresenter* m_previous = nullptr;
    } boxes(d);

    const bool ran = RunInEditor(d, [&] {
        d.dialog.LoadDocument(good.c_str());
        d.Scene().factorWnd.SelectFactor(0);
        ASSERT_EQ(d.Scene().factorWnd.GetAttachedObject(), d.Find("Master"));
        // The current object is the one the failed read removes.
        d.Scene().objectWnd.SetCurrentObject("x");
        d.Scene().factorWnd.AttachObject(d.Find("x"));
        d.dialog.LoadDocument(broken.c_str());
        EXPECT_EQ(d.Scene().factorWnd.GetAttachedObject(), d.Find("Master"));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(boxes.boxes, 1);
    EXPECT_EQ(boxes.staleAtShow, 0);
}

TEST(DocumentCommandsTest, AnEmptyCommandLineStartsANewDocumentAndAModifiedOneAsksAtQuit) {
    ScriptedBoxes boxes;
    EditorDialog d;
    const bool ran = RunInEditor(d, [&] {
        EXPECT_STREQ(d.dialog.DocumentTitle.GetText(), kUntitled);
        EXPECT_EQ(d.UserObjects(), std::vector<std::string>{"Master"});
        EXPECT_FALSE(d.menu.IsItemEnabled(1, 0));
        d.dialog.Modified = 1;
        boxes.answers = {IDCANCEL};
        d.dialog.Quit();  // cancelled: the editor goes on
        EXPECT_FALSE(d.dialog.IsClosing());
        boxes.answers = {IDNO};
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{kPrompt, kPrompt}));
    EXPECT_TRUE(d.dialog.IsClosing());
}

// ---------------------------------------------------------------------------
// Where the file dialogs start: in the document's folder; for a document that
// was never saved, in the folder last chosen in one of them (kept in the
// settings), else in the home folder.

constexpr char kLastFolderKey[] = "/QDXEditor/LastFolder";

// HOME for the span of a test.
class ScopedHome {
public:
    explicit ScopedHome(const char* home) {
        if (const char* old = std::getenv("HOME"); old != nullptr) m_old = old;
        if (home != nullptr) setenv("HOME", home, 1);
        else unsetenv("HOME");
    }
    ~ScopedHome() {
        if (m_old) setenv("HOME", m_old->c_str(), 1);
        else unsetenv("HOME");
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    std::optional<std::string> m_old;
};

// The folder the open dialog starts in (the dialog cancelled).
std::string OpenDialogFolder(EditorDialog& d) {
    const size_t before = d.files.requests.size();
    d.Command(editor_cmd::kFileOpen);
    if (d.files.requests.size() != before + 1) {
        ADD_FAILURE() << "no open dialog";
        return "(no dialog)";
    }
    return d.files.requests.back().initialFolder;
}

std::string LastFolder(EditorDialog& d) {
    const auto* value = d.dialog.GetSettings().FindValue(kLastFolderKey);
    return value != nullptr ? value->GetText() : "(none)";
}

TEST(DocumentCommandsTest, TheFileDialogsStartInTheDocumentsFolderElseTheLastChosenElseHome) {
    TempFolder folder;
    ScriptedBoxes boxes;
    ScopedHome home((folder / "home").c_str());
    EditorDialog d;
    d.Command(editor_cmd::kFileNew);
    EXPECT_EQ(OpenDialogFolder(d), folder / "home") << "nothing chosen yet";
    EXPECT_EQ(LastFolder(d), "(none)") << "a cancelled dialog chose nothing";

    // Opened: the document's folder, which is also the last chosen.
    std::filesystem::create_directories(folder / "docs");
    WriteFile(folder / "docs/a.qdx", Document("Master=Render(4,4,ffffffff,1,1,1,0,array(Fill(0,0,1,1,0,255)))\n", ""));
    d.files.answers.push_back({FileDialogResult::Chosen, folder / "docs/a.qdx"});
    d.Command(editor_cmd::kFileOpen);
    ASSERT_STREQ(d.dialog.DocumentTitle.GetText(), "a");
    EXPECT_EQ(LastFolder(d), folder / "docs");
    EXPECT_FALSE(d.dialog.OnFileSaveAs());
    EXPECT_EQ(d.files.requests.back().initialFolder, folder / "docs");

    // Saved under another folder: that folder from now on.
    std::filesystem::create_directories(folder / "out");
    d.files.answers.push_back({FileDialogResult::Chosen, folder / "out/b.qdx"});
    ASSERT_TRUE(d.dialog.OnFileSaveAs());
    EXPECT_EQ(OpenDialogFolder(d), folder / "out");

    // A new document: the folder last chosen, as the settings hold it (what
    // the settings file gave at start) ...
    d.Command(editor_cmd::kFileNew);
    EXPECT_EQ(OpenDialogFolder(d), folder / "out");
    d.dialog.GetSettings().SetString(kLastFolderKey, (folder / "kept").c_str());
    EXPECT_EQ(OpenDialogFolder(d), folder / "kept");
    // ... else home, else the desktop's choice.
    d.dialog.GetSettings().SetString(kLastFolderKey, "");
    EXPECT_EQ(OpenDialogFolder(d), folder / "home");
    {
        ScopedHome noHome(nullptr);
        EXPECT_EQ(OpenDialogFolder(d), "");
    }

    // A name no program text can hold is refused and not remembered.
    d.files.answers.push_back({FileDialogResult::NotRepresentable, folder / "x/%u[1F600].qdx"});
    d.Command(editor_cmd::kFileOpen);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(LastFolder(d), "");
}

// The document's path is program text (code page 932, "\" or "/" between
// folders, relative to the working folder when the command line named it so);
// the dialog is given the folder as the file system names it.
TEST(DocumentCommandsTest, TheDocumentsFolderReachesTheFileDialogsAsTheFileSystemNamesIt) {
    ScriptedBoxes boxes;
    ScopedHome home("/home/nobody");
    EditorDialog d;
    const std::string cwd = std::filesystem::current_path().string();
    const struct {
        const char* document;
        std::string folder;
    } cases[] = {
        {"/home/u/old.qdx", "/home/u"},
        {"/old.qdx", "/"},
        {"rel.qdx", cwd},
        {"sub\\deeper/rel.qdx", cwd + "/sub/deeper"},
        {"/tmp/../srv/./a.qdx", "/srv"},
        // 資料/絵.qdx
        {"/\x8E\x91\x97\xBF/\x8A\x47.qdx", "/資料"},
        // 表: its second byte is the code of "\", which separates nothing here.
        {"/x/\x95\x5C.qdx", "/x"},
        {"/\x95\x5C/a.qdx", "/表"},
    };
    for (const auto& c : cases) {
        d.dialog.DocumentPath.Assign(c.document);
        EXPECT_EQ(OpenDialogFolder(d), c.folder) << c.document;
    }
    EXPECT_EQ(LastFolder(d), "(none)");
    EXPECT_TRUE(boxes.shown.empty());
}

// The folder last chosen outlives the program: written into the settings file
// at quit and read from it by the next run.
TEST(DocumentCommandsTest, TheFolderLastChosenIsKeptInTheSettingsFileForTheNextRun) {
    TempFolder folder;
    ScriptedBoxes boxes;
    ScopedHome home("/home/nobody");
    app_test::Application();  // the test's own settings folder first
    std::string settingsPath;
    ASSERT_TRUE(SettingsFilePath(settingsPath));
    std::filesystem::remove(settingsPath);
    WriteFile(folder / "a.qdx", Document("Master=Render(4,4,ffffffff,1,1,1,0,array(Fill(0,0,1,1,0,255)))\n", ""));
    {
        EditorDialog d;
        const bool ran = RunInEditor(d, [&] {
            d.files.answers.push_back({FileDialogResult::Chosen, folder / "a.qdx"});
            d.Command(editor_cmd::kFileOpen);
            EXPECT_STREQ(d.dialog.DocumentTitle.GetText(), "a");
        });
        EXPECT_TRUE(ran);
    }
    const std::string settings = ReadFile(settingsPath);
    EXPECT_NE(settings.find("\tLastFolder=" + folder.path + "\n"), std::string::npos) << settings;
    {
        EditorDialog d;
        const bool ran = RunInEditor(d, [&] { EXPECT_EQ(OpenDialogFolder(d), folder.path); });
        EXPECT_TRUE(ran);
    }
    EXPECT_TRUE(boxes.shown.empty());
    std::filesystem::remove(settingsPath);  // the next test starts from the defaults again
}

}  // namespace
}  // namespace document_commands_test
