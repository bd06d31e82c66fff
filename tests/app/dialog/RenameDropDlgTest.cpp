// The bulk-add dialog (the Edit menu's bulk-add command): what a drop lists,
// the names the rules give, the three ways of meeting a taken name, a Cancel answer that
// stops a run and leaves the dialog open, copied documents whose references
// and links keep working, the paths and names the document cannot hold, the
// editor letting go of an overwritten object, and undo of everything.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/dialog/RenameDropDlg.h"
#include "foundation/strings/UStr.h"
#include "imagefiles/GdiPlus.h"
#include "tests/app/dialog/ObjectDialogTestSupport.h"

namespace rename_drop_dlg_test {
namespace {

using namespace platform;
using object_dialog_test::Folder;
using testsupport::FakeDialog;
using testsupport::FakeDialogRunner;

constexpr int32_t kList = CRenameDropDlg::kFileList;

// A small opaque PNG (test paths are ASCII, so the wide path is a copy).
void WritePng(const std::string& path) {
    const uint32_t pixels[4] = {0xFF336699u, 0xFF000000u, 0xFFFFFFFFu, 0xFF123456u};
    const std::u16string wide(path.begin(), path.end());
    ASSERT_TRUE(GDIPlusDLL::SavePng32(wide.c_str(), pixels, 2, 2)) << path;
}

// A document file's text with the given object lines.
std::string QdxText(const std::string& objects) {
    return "QDXTextFormat1.2\n[Palette]\nPalette1()\nPalette2()\nPalette4()\n[QDXObject]\n" + objects + "[MetaData]\n";
}

// A path as the document holds it once made full.
std::string Full(const std::string& path) {
    CStr_base<64> full;
    EXPECT_TRUE(MakeFullPath(path.c_str(), full));
    return full.GetText();
}

struct BulkAdd : object_dialog_test::ObjectDialogFixture {
    Folder folder;

    std::string Png(const std::string& name) {
        WritePng(folder / name);
        return folder / name;
    }
    // Runs the menu command; `acts` is what the user does in the dialog.
    FakeDialogRunner::Run Run(std::function<void(FakeDialog&)> acts) {
        Then(std::move(acts));
        const size_t before = runner.runs.size();
        dialog.OnBulkAddLinks();
        EXPECT_EQ(runner.runs.size(), before + 1);
        return runner.runs.empty() ? FakeDialogRunner::Run{} : runner.runs.back();
    }
    uint32_t Records() { return Scene().UndoJournal().GetCount(); }
    // The record `back` places below the newest, up to its view lines.
    std::string Record(uint32_t back) {
        const std::string text = Scene().UndoJournal().PeekFromNewest(back)->GetText();
        size_t end = text.size();
        for (int lines = 0; lines < 2 && end != std::string::npos; ++lines) end = text.rfind('\n', end - 1);
        return text.substr(0, end);
    }
    void UndoAll() {
        while (Scene().Undo()) {
        }
    }
};

TEST(RenameDropDlgTest, DefaultsNameImagesInTurnAndCopyADocumentAsItsGroup) {
    BulkAdd f;
    const std::string before = f.DocumentText();
    const std::string cat = f.Png("cat.png"), dog = f.Png("dog.png");
    f.folder.Write("chars.qdx", QdxText("Master=Render(8,8,0,array(Fill(0,0,1,1,0,255)))\n"
                                        "A=Render(8,8,0,array(Copy(0,0,8,8,\"B\",0,0)))\n"
                                        "B=Render(8,8,0,array(Fill(0,0,1,1,0,255)))\n"));
    const std::string chars = f.folder / "chars.qdx";

    const FakeDialogRunner::Run run = f.Run([&](FakeDialog& d) {
        EXPECT_EQ(d.controls.at(CRenameDropDlg::kImageRule).text, "Drop\\d");
        EXPECT_EQ(d.controls.at(CRenameDropDlg::kFirstNumber).text, "0");
        EXPECT_EQ(d.controls.at(CRenameDropDlg::kDocumentRule).text, "\\s");
        EXPECT_TRUE(d.controls.at(CRenameDropDlg::kOverwrite).checked);
        EXPECT_FALSE(d.controls.at(CRenameDropDlg::kAsk).checked || d.controls.at(CRenameDropDlg::kSkip).checked);
        d.Drop({cat, dog});
        d.Drop({chars});
        EXPECT_EQ(d.controls.at(kList).items, (std::vector<std::string>{Full(cat), Full(dog), Full(chars)}));
        d.Press(IDOK);
    });
    EXPECT_EQ(run.templateId, CRenameDropDlg::kTemplateId);
    EXPECT_EQ(run.result, IDOK);
    EXPECT_TRUE(f.boxes.shown.empty());

    EXPECT_EQ(f.Definition("Drop000"), "LinkPath(\"" + Full(cat) + "\")");
    EXPECT_EQ(f.Definition("Drop001"), "LinkPath(\"" + Full(dog) + "\")");
    ASSERT_NE(f.Find("chars!Master"), nullptr);
    ASSERT_NE(f.Find("chars!B"), nullptr);
    EXPECT_STREQ(f.Find("chars!A")->Factors.GetAt(0)->SourceName.GetText(), "chars!B");
    // One record for every object, each its own undo step.
    EXPECT_EQ(f.Records(), 5u);
    for (uint32_t back = 0; back < 5; ++back) EXPECT_EQ(f.Record(back).rfind("NewObject\n", 0), 0u) << back;
    EXPECT_EQ(f.dialog.Modified, 1);

    f.UndoAll();
    EXPECT_EQ(f.DocumentText(), before);
}

TEST(RenameDropDlgTest, RulesNumberEveryRowAlsoOnesThatFail) {
    const struct {
        const char* rule;
        int32_t number;
        const char* title;
        const char* name;
    } rules[] = {
        {"Drop\\d", 0, "cat", "Drop000"},
        {"\\s_\\d", 5, "sea", "sea_005"},
        {"\\d-\\d", 1234, "x", "1234-1234"},
        {"n\\d", -5, "x", "n-05"},
        {"\\s", 0, "a\\d", "a\\d"},              // the title is not read as a rule
        {"\x95\\d", 1, "t", "\x95\\d"},           // 表 then "d": no "\d" there
        {"\\s\\d", 2, "\x95\\", "\x95\\002"},     // a title ending in 表
    };
    for (const auto& r : rules) {
        CStr_base<64> out("previous");
        CRenameDropDlg::ApplyRule(r.rule, r.number, r.title, out);
        EXPECT_STREQ(out.GetText(), r.name) << r.rule;
    }

    BulkAdd f;
    const std::string sea = f.Png("sea.png"), gone = f.Png("gone.png"), sky = f.Png("sky.png");
    f.Run([&](FakeDialog& d) {
        d.Drop({sea, gone, sky});
        std::filesystem::remove(gone);
        d.Type(CRenameDropDlg::kImageRule, "\\s_\\d");
        d.Type(CRenameDropDlg::kFirstNumber, "5");
        d.Press(IDOK);
        EXPECT_TRUE(d.ended);
    });
    EXPECT_EQ(f.boxes.shown, std::vector<std::string>{Full(gone) + "を読み込めませんでした。"});
    EXPECT_EQ(f.boxes.types, std::vector<uint32_t>{MB_OKCANCEL});
    EXPECT_NE(f.Find("sea_005"), nullptr);
    EXPECT_EQ(f.Find("gone_006"), nullptr);
    EXPECT_NE(f.Find("sky_007"), nullptr);

    // The first number's field: a signed number with blanks around it, and
    // anything else as 0.
    const struct {
        const char* text;
        const char* name;
    } firsts[] = {{" -3 ", "a-03"}, {"+7", "b007"},          {"x1", "c000"},
                  {"1x", "d000"},   {"99999999999", "e000"}, {"", "f000"}};
    for (const auto& c : firsts) {
        f.Run([&](FakeDialog& d) {
            d.Drop({sea});
            d.Type(CRenameDropDlg::kImageRule, std::string(1, c.name[0]) + "\\d");
            d.Type(CRenameDropDlg::kFirstNumber, c.text);
            d.Press(IDOK);
        });
        EXPECT_NE(f.Find(c.name), nullptr) << c.text;
    }
}

// A taken name: overwritten, asked about or skipped; the row after it is
// handled unless the answer stopped the run.
TEST(RenameDropDlgTest, TakenNamesAreOverwrittenAskedAboutOrSkipped) {
    constexpr char kAsked[] = "picは既に登録されています。\n上書きしますか？";
    constexpr char kSkipped[] = "picは既に登録されています。";
    const struct {
        int32_t mode;
        int32_t answer;  // 0: no box
        uint32_t type;
        const char* box;
        bool overwritten, stopped;
    } cases[] = {
        {CRenameDropDlg::kOverwrite, 0, 0, nullptr, true, false},
        {CRenameDropDlg::kAsk, IDYES, MB_YESNOCANCEL, kAsked, true, false},
        {CRenameDropDlg::kAsk, IDNO, MB_YESNOCANCEL, kAsked, false, false},
        {CRenameDropDlg::kAsk, IDCANCEL, MB_YESNOCANCEL, kAsked, false, true},
        {CRenameDropDlg::kSkip, IDOK, MB_OKCANCEL, kSkipped, false, false},
        {CRenameDropDlg::kSkip, IDCANCEL, MB_OKCANCEL, kSkipped, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.answer);
        BulkAdd f;
        f.Add("pic");
        const std::string recipe = f.Definition("pic");
        const std::string before = f.DocumentText();
        const std::string pic = f.Png("pic.png"), other = f.Png("other.png");
        if (c.answer != 0) f.boxes.answers = {c.answer};
        const FakeDialogRunner::Run run = f.Run([&](FakeDialog& d) {
            d.Drop({pic, other});
            d.Type(CRenameDropDlg::kImageRule, "\\s");
            d.Tick(c.mode, true);
            d.Press(IDOK);
            EXPECT_EQ(d.ended, !c.stopped);
            EXPECT_EQ(d.controls.at(kList).items.size(), 2u);
        });
        EXPECT_EQ(run.result, c.stopped ? IDCANCEL : IDOK);
        EXPECT_FALSE(run.forced);
        EXPECT_EQ(f.boxes.shown, c.box != nullptr ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        EXPECT_EQ(f.boxes.types, c.box != nullptr ? std::vector<uint32_t>{c.type} : std::vector<uint32_t>{});
        EXPECT_EQ(f.Definition("pic"), c.overwritten ? "LinkPath(\"" + Full(pic) + "\")" : recipe);
        EXPECT_EQ(f.Find("other") != nullptr, !c.stopped);
        const uint32_t records = (c.overwritten ? 1u : 0u) + (c.stopped ? 0u : 1u);
        ASSERT_EQ(f.Records(), records);
        // The overwrite's record holds the recipe as it was.
        if (c.overwritten) {
            EXPECT_EQ(f.Record(records - 1), "ModObject\npic\n" + recipe);
        }
        f.UndoAll();
        EXPECT_EQ(f.DocumentText(), before);
    }
}

TEST(RenameDropDlgTest, CancelStopsTheRunWithTheListKeptAndTheNextRunStartsOver) {
    BulkAdd f;
    const std::string a = f.Png("a.png"), b = f.Png("b.png"), c = f.Png("c.png");
    f.boxes.answers = {IDCANCEL, IDNO, IDOK};
    const FakeDialogRunner::Run run = f.Run([&](FakeDialog& d) {
        d.Drop({a, b, c});
        d.Tick(CRenameDropDlg::kAsk, true);
        std::filesystem::remove(b);
        d.Press(IDOK);
        // Stopped at b: a stays added, c was not looked at.
        EXPECT_FALSE(d.ended);
        EXPECT_NE(f.Find("Drop000"), nullptr);
        EXPECT_EQ(f.Find("Drop002"), nullptr);
        EXPECT_EQ(d.controls.at(kList).items.size(), 3u);
        EXPECT_EQ(d.controls.at(CRenameDropDlg::kImageRule).text, "Drop\\d");
        // Again from the first row, which is now taken.
        d.Press(IDOK);
        EXPECT_TRUE(d.ended);
    });
    EXPECT_EQ(run.result, IDOK);
    const std::string unread = Full(b) + "を読み込めませんでした。";
    EXPECT_EQ(f.boxes.shown,
              (std::vector<std::string>{unread, "Drop000は既に登録されています。\n上書きしますか？", unread}));
    EXPECT_NE(f.Find("Drop002"), nullptr);
    EXPECT_EQ(f.Records(), 2u);
}

// prefix!A draws prefix!B, reserved names stay, and a link stored relative to
// the copied document names the same file from the edited one.
TEST(RenameDropDlgTest, CopiedObjectsKeepTheirReferencesAndLinks) {
    BulkAdd f;
    std::filesystem::create_directories(f.folder / "sub/pics");
    WritePng(f.folder / "sub/pics/img.png");
    f.folder.Write("sub/doc.qdx",
                   QdxText("A=Render(8,8,0,array(Copy(0,0,8,8,\"B\",0,0),Copy(0,0,8,8,\"_PrevObject\",0,0),"
                           "Copy(0,0,8,8,\"_Template2\",0,0)))\n"
                           "B=Render(8,8,0,array(Copy(0,0,8,8,\"L\",0,0)))\n"
                           "L=LinkPath(\"pics/img.png\")\n"));
    f.Run([&](FakeDialog& d) {
        d.Drop({f.folder / "sub/doc.qdx"});
        d.Type(CRenameDropDlg::kDocumentRule, "g\\d");
        d.Type(CRenameDropDlg::kFirstNumber, "3");
        d.Press(IDOK);
    });
    EXPECT_TRUE(f.boxes.shown.empty());
    const QDXObject* a = f.Find("g003!A");
    ASSERT_NE(a, nullptr);
    const char* const sources[] = {"g003!B", "_PrevObject", "_Template2"};
    for (uint32_t i = 0; i < 3; ++i) EXPECT_STREQ(a->Factors.GetAt(i)->SourceName.GetText(), sources[i]) << i;
    EXPECT_STREQ(f.Find("g003!B")->Factors.GetAt(0)->SourceName.GetText(), "g003!L");
    EXPECT_EQ(f.Definition("g003!L"), "LinkPath(\"" + Full(f.folder / "sub/pics/img.png") + "\")");
    // The chain draws: the link is read from its full path.
    CSprite* canvas = nullptr;
    ASSERT_TRUE(f.Doc().RenderObject("g003!A", &canvas, false, nullptr));
    EXPECT_EQ(f.Find("g003!L")->Canvas.GetWidth(), 2);
}

TEST(RenameDropDlgTest, DropsListDocumentsAndReadableImagesOnly) {
    BulkAdd f;
    const std::string png = f.Png("pic.png");
    f.folder.Write("notes.txt", "text");
    f.folder.Write("fake.png", "not an image");
    const std::string upper = f.folder / "DOC.QDX";  // not read when dropped: need not exist
    const std::string notes = f.folder / "notes.txt", fake = f.folder / "fake.png";

    CRenameDropDlg dialog;
    dialog.Owner = &f.dialog;
    const DialogTemplate& t = CRenameDropDlg::Template();
    EXPECT_EQ(t.id, 137);
    EXPECT_TRUE(t.acceptsFiles);
    FakeDialog d(t, dialog);
    dialog.OnInitDialog(d);
    EXPECT_EQ(d.controls.at(kList).kind, DialogControlKind::kListBox);
    const DroppedFile files[] = {
        {notes.c_str(), true}, {fake.c_str(), true}, {upper.c_str(), true}, {"/ab", true},
        {png.c_str(), false},  // its real name has characters code page 932 cannot hold
        {png.c_str(), true},   {upper.c_str(), true},
    };
    dialog.OnDropFiles(d, files);
    EXPECT_EQ(d.controls.at(kList).items, (std::vector<std::string>{Full(upper), Full(png), Full(upper)}));
    EXPECT_TRUE(f.boxes.shown.empty());
    // The images are read to know they are images: a wait.
    EXPECT_EQ(f.cursor.shows, 1);
    EXPECT_EQ(f.cursor.depth, 0);
    EXPECT_TRUE(CRenameDropDlg::IsDocumentPath("a.Qdx"));
    EXPECT_FALSE(CRenameDropDlg::IsDocumentPath("a.qdx.png"));
}

TEST(RenameDropDlgTest, EmptyListClosesAtOnceAndAnEmptyImageRuleIsRefused) {
    BulkAdd f;
    const std::string before = f.DocumentText();
    EXPECT_EQ(f.Run([](FakeDialog& d) { d.Press(IDOK); }).result, IDOK);
    EXPECT_TRUE(f.boxes.shown.empty());

    const std::string pic = f.Png("pic.png");
    const FakeDialogRunner::Run run = f.Run([&](FakeDialog& d) {
        d.Drop({pic});
        d.Type(CRenameDropDlg::kImageRule, "");
        d.Press(IDOK);
        EXPECT_FALSE(d.ended);
    });
    EXPECT_EQ(run.result, IDCANCEL);
    EXPECT_EQ(f.boxes.shown, std::vector<std::string>{"命名規則が設定されていません。"});
    EXPECT_EQ(f.boxes.types, std::vector<uint32_t>{MB_OK});
    EXPECT_EQ(f.DocumentText(), before);
    EXPECT_EQ(f.Records(), 0u);

    // Nothing at all while an editor interaction is open.
    f.dialog.BusyCount = 1;
    const size_t runs = f.runner.runs.size();
    f.dialog.OnBulkAddLinks();
    EXPECT_EQ(f.runner.runs.size(), runs);
}

// Names and paths the document cannot hold are refused with the registration
// failure, OK going on with the next row or object and Cancel stopping: a
// built-in (neither written nor replaceable, so undo could not restore it),
// a path with a double quote (the link's quoted text would end there) or a
// line break (the saved document would not open again), and a copied link
// whose full path holds a quote.
TEST(RenameDropDlgTest, NamesAndPathsTheDocumentCannotHoldAreRefused) {
    BulkAdd f;
    const std::string before = f.DocumentText();
    const std::string quoted = f.Png("say\"hi\".png"), broken = f.Png("line\nbreak.png"),
                      builtIn = f.Png("_Template1.png"), last = f.Png("last.png");
    f.boxes.answers = {IDOK, IDOK, IDOK, IDCANCEL};
    f.Run([&](FakeDialog& d) {
        d.Drop({quoted, broken, builtIn, builtIn, last});
        d.Type(CRenameDropDlg::kImageRule, "\\s");
        d.Press(IDOK);
        EXPECT_FALSE(d.ended);
    });
    EXPECT_EQ(f.boxes.shown,
              (std::vector<std::string>{"say\"hi\"の登録に失敗しました。", "line\nbreakの登録に失敗しました。",
                                        "_Template1の登録に失敗しました。", "_Template1の登録に失敗しました。"}));
    EXPECT_EQ(f.Find("_Template1")->Kind, QDXObject::kBuiltIn);
    EXPECT_EQ(f.Find("last"), nullptr);
    EXPECT_EQ(f.Records(), 0u);
    EXPECT_EQ(f.DocumentText(), before);

    // The same document copied from a folder whose name holds a quote: its
    // link is left out and the next object is copied.
    std::filesystem::create_directory(f.folder / "q\"dir");
    WritePng(f.folder / "q\"dir/img.png");
    f.folder.Write("q\"dir/d.qdx", QdxText("L=LinkPath(\"img.png\")\nM=Render(8,8,0,array(Fill(0,0,1,1,0,255)))\n"));
    f.boxes.shown.clear();
    f.Run([&](FakeDialog& d) {
        d.Drop({f.folder / "q\"dir/d.qdx"});
        d.Press(IDOK);
    });
    EXPECT_EQ(f.boxes.shown, std::vector<std::string>{"d!Lの登録に失敗しました。"});
    EXPECT_EQ(f.Find("d!L"), nullptr);
    EXPECT_NE(f.Find("d!M"), nullptr);
}

// The factor list and the method editor bound to an overwritten object let
// go of it before its factors are replaced; a refused overwrite changes and
// journals nothing.
TEST(RenameDropDlgTest, OverwriteLetsTheEditorGoAndARefusalChangesNothing) {
    BulkAdd f;
    SC_Main& s = f.Scene();
    f.Add("pic", "Render(8,8,0,array(Fill(0,0,1,1,0,255),Line(0,0,16,16,16,ff0000,255)))");
    QDXObject* pic = f.Find("pic");
    s.objectWnd.SetCurrentObject("pic");
    s.factorWnd.AttachObject(pic);
    s.factorWnd.SelectFactor(1);
    ASSERT_EQ(s.methodWnd.Object(), pic);
    ASSERT_NE(s.methodWnd.Factor(), nullptr);

    const std::string png = f.Png("pic.png");
    f.Run([&](FakeDialog& d) {
        d.Drop({png});
        d.Type(CRenameDropDlg::kImageRule, "\\s");
        d.Press(IDOK);
    });
    EXPECT_EQ(pic->Kind, QDXObject::kImageLink);
    EXPECT_NE(s.methodWnd.Object(), pic);
    EXPECT_EQ(s.factorWnd.GetAttachedObject(), f.Find("Master"));
    EXPECT_STREQ(s.objectWnd.currentObject.GetText(), "Master");

    // Refusals: a text that does not read, a built-in, and a bitmap whose
    // pixels are gone (its definition cannot be written, so undo could not
    // give it back).
    f.AddBitmap("bits", 2, 2, [](int32_t, int32_t) { return 0xFF000000u; });
    f.Find("bits")->Canvas.Release();
    f.Find("bits")->ImageText.Free();
    const std::string master = f.Definition("Master");
    const uint32_t records = f.Records();
    EXPECT_FALSE(CRenameDropDlg::OverwriteObject(s, *f.Find("Master"), "Render(8,8,0,array(Oops(", nullptr));
    EXPECT_FALSE(CRenameDropDlg::OverwriteObject(s, *f.Find("_Template1"), "LinkPath(\"x.png\")", nullptr));
    EXPECT_FALSE(CRenameDropDlg::OverwriteObject(s, *f.Find("bits"), "LinkPath(\"x.png\")", nullptr));
    EXPECT_EQ(f.Definition("Master"), master);
    EXPECT_EQ(f.Find("_Template1")->Kind, QDXObject::kBuiltIn);
    EXPECT_EQ(f.Find("bits")->Kind, QDXObject::kBitmap);
    EXPECT_EQ(f.Records(), records);
}

}  // namespace
}  // namespace rename_drop_dlg_test
