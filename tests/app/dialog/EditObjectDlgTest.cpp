// The object properties dialog's frame: the two object lists, the name new
// mode proposes, how edit mode shows each kind, what Master leaves open, the
// name's checks, and the browse buttons with the object selection.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/dialog/EditObjectDlg.h"
#include "app/dialog/QDXSelectDlg.h"
#include "tests/app/dialog/ObjectDialogTestSupport.h"

namespace edit_object_dlg_test {
namespace {

using D = CEditObjectDlg;
using object_dialog_test::Folder;
using testsupport::FakeDialog;
using testsupport::FakeDialogRunner;
using Strings = std::vector<std::string>;

// Readable text that SC_Main::kCopiedImageName is rewritten to before the lists are compared, so
// the expected names can be written plainly; only the source list's expectation gets it appended.
constexpr char kCopied[] = "(コピーした画像)";

// Runs a real CEditObjectDlg against the shared object-dialog fixture's document, fake dialog
// runner, boxes and file dialogs, and keeps the object a new-mode run produced.
struct Dialog : object_dialog_test::ObjectDialogFixture {
    // Set by Run only after a new-mode run; an edit-mode run resets it to null, so a pointer from
    // an earlier run is never read by mistake.
    QDXObject* created = nullptr;
    // Runs the dialog for `object` (null: new mode); `acts` is what the user
    // does. The dialog's last state.
    FakeDialogRunner::Run Run(QDXObject* object, std::function<void(FakeDialog&)> acts = nullptr) {
        // Queued before DoModal so the fake runner applies the actions once this dialog's run
        // starts; with no actions the run records the dialog's initial state.
        if (acts) Then(std::move(acts));
        CEditObjectDlg dlg;
        dlg.Owner = &dialog;
        dlg.Object = object;
        dlg.DoModal();
        // In new mode the dialog fills Object with what it created; when an object was passed in,
        // there is nothing new to remember.
        created = object == nullptr ? dlg.Object : nullptr;
        // Nested dialogs opened from inside this one finish first, so the outer dialog's run is
        // the last one recorded.
        return runner.runs.back();
    }
    // New mode takes its default size and its list selections from the object attached to the
    // scene's factor window.
    void MakeCurrent(const char* name) { Scene().factorWnd.AttachObject(Find(name)); }
};

// Each helper reads through at(), so a control id the run never recorded throws std::out_of_range
// and fails the test instead of yielding a default.
std::string Text(const FakeDialogRunner::Run& run, int32_t id) { return run.controls.at(id).text; }
bool Checked(const FakeDialogRunner::Run& run, int32_t id) { return run.controls.at(id).checked; }
std::string Selected(const FakeDialogRunner::Run& run, int32_t id) {
    const auto& c = run.controls.at(id);
    // A negative selection means nothing is chosen; it prints as "(none)" so a mismatch reads
    // clearly.
    return c.selection < 0 ? "(none)" : c.items[static_cast<size_t>(c.selection)];
}

TEST(EditObjectDlgTest, TheTemplateCutsTheRadioButtonsIntoFourRuns) {
    Dialog f;
    const FakeDialogRunner::Run run = f.Run(nullptr);
    EXPECT_EQ(run.templateId, 132);
    auto group = [&run](int32_t id) { return run.controls.at(id).radioGroup; };
    const int32_t kinds = group(D::kVectorKind), sources = group(D::kSourceBlank);
    const int32_t links = group(D::kLinkImage), copies = group(D::kCopyObject);
    // The bitmap, link and copy kind buttons must share the vector kind button's group, making the
    // kinds one run.
    EXPECT_EQ(std::vector<int32_t>({group(D::kBitmapKind), group(D::kLinkKind), group(D::kCopyKind)}),
              std::vector<int32_t>(3, kinds));
    for (const int32_t id : {D::kSourceObject, D::kSourceImage, D::kSourceDocument, D::kSourceClipboard})
        EXPECT_EQ(group(id), sources) << id;
    EXPECT_EQ(group(D::kLinkDocument), links);
    EXPECT_EQ(group(D::kCopyDocument), copies);
    // The set holds four values only if the four runs are distinct; two merged runs would shrink
    // it.
    EXPECT_EQ(std::set<int32_t>({kinds, sources, links, copies}).size(), 4u);
}

TEST(EditObjectDlgTest, BothListsOfferMasterThenRecipesBitmapsAndLinksEachSortedByBytes) {
    Dialog f;
    f.Add("b");
    // "B" is byte 0x42 and "b" is 0x62, so "B" is expected first even though it was added second.
    f.Add("B");
    f.Add("\x83" "A");  // ア: a double-byte name sorts after the letters
    f.AddBitmap("z", 1, 1, [](int32_t, int32_t) { return 0u; });
    f.AddBitmap("c", 1, 1, [](int32_t, int32_t) { return 0u; });
    // Links come after bitmaps, and "L1" precedes "L2" by bytes although it was added later.
    f.Add("L2", "LinkPath(\"x.png\")");
    f.Add("L1", "QDXLinkPath(\"x.qdx?y\")");
    const FakeDialogRunner::Run run = f.Run(nullptr);
    const Strings objects = {"Master", "B", "b", "ア", "c", "z", "L1", "L2"};
    // The items are code page 932; compare the names as shown.
    Strings copyItems = run.controls.at(D::kCopyObjectList).items;
    Strings sourceItems = run.controls.at(D::kSourceObjectList).items;
    // Both lists get the same rewrites so that one expected vector covers them.
    for (Strings* items : {&copyItems, &sourceItems})
        for (std::string& item : *items) {
            if (item == "\x83" "A") item = "ア";
            if (item == SC_Main::kCopiedImageName) item = kCopied;
        }
    // The copy list has no copied-image entry; the source list ends with it, after all the
    // objects.
    EXPECT_EQ(copyItems, objects);
    Strings withCopied = objects;
    withCopied.push_back(kCopied);
    EXPECT_EQ(sourceItems, withCopied);
}

TEST(EditObjectDlgTest, NewModeProposesAFreeNameAndTakesTheCurrentObjectsSize) {
    struct Case {
        Strings present;
        const char* proposal;
    };
    // The proposal takes the lowest free numbered suffix: with Star-2 and Star-3 taken it is
    // Star-4, but with only Star-3 present Star-2 is free and is chosen.
    for (const Case& c : {Case{{"Star-2", "Star-3"}, "Star-4"}, Case{{"Star-3"}, "Star-2"}}) {
        Dialog f;
        // Render's first two arguments give the 30 by 20 size that both size field pairs are
        // expected to show.
        f.Add("Star", "Render(30,20,0,array(Fill(0,0,1,1,0,255))");
        for (const std::string& name : c.present) f.Add(name.c_str());
        f.MakeCurrent("Star");
        const FakeDialogRunner::Run run = f.Run(nullptr);
        EXPECT_EQ(Text(run, D::kName), c.proposal);
        EXPECT_EQ(run.focus, D::kName);
        EXPECT_EQ(Text(run, D::kVectorWidth), "30");
        EXPECT_EQ(Text(run, D::kBitmapWidth), "30");
        EXPECT_EQ(Text(run, D::kVectorHeight), "20");
        EXPECT_EQ(Text(run, D::kBitmapHeight), "20");
        // The first button of each of the four runs is checked, along with high quality.
        for (const int32_t id : {D::kVectorKind, D::kSourceBlank, D::kLinkImage, D::kCopyObject, D::kHighQuality})
            EXPECT_TRUE(Checked(run, id)) << id;
        EXPECT_FALSE(Checked(run, D::kCompleteSave));
        // "Star" exactly, though "Star-2" and "Star-3" come first.
        EXPECT_EQ(Selected(run, D::kSourceObjectList), "Star");
        EXPECT_EQ(Selected(run, D::kCopyObjectList), "Star");
    }
}

TEST(EditObjectDlgTest, EditModeShowsEachKindWithItsSizeFlagsAndLink) {
    Dialog f;
    // Rec has FastDraw set, and its case expects high quality unchecked; the other three objects
    // leave FastDraw alone and expect it checked.
    f.Add("Rec", "Render(12,34,0,array(Fill(0,0,1,1,0,255))");
    f.Find("Rec")->FastDraw = true;
    f.AddBitmap("Bmp", 3, 4, [](int32_t, int32_t) { return 0u; });
    f.Find("Bmp")->CompleteSave = true;
    // The doubled backslash is escaping inside the document's string, so the path field is
    // expected to show a single one.
    f.Add("Img", "LinkPath(\"pics\\\\a.png\")");
    f.Add("Doc", "QDXLinkPath(\"d.qdx?Star\")");
    f.Add("Bmp-2");  // listed before Bmp's own entry comes up
    struct Case {
        const char* name;
        int32_t kind, link;
        bool highQuality, complete;
        const char* imagePath;
        const char* reference;
    };
    const Case cases[] = {
        {"Rec", D::kVectorKind, D::kLinkImage, false, false, "", ""},
        {"Bmp", D::kBitmapKind, D::kLinkImage, true, true, "", ""},
        {"Img", D::kLinkKind, D::kLinkImage, true, false, "pics\\a.png", ""},
        {"Doc", D::kLinkKind, D::kLinkDocument, true, false, "", "d.qdx?Star"},
    };
    for (const Case& c : cases) {
        QDXObject* object = f.Find(c.name);
        const FakeDialogRunner::Run run = f.Run(object);
        EXPECT_EQ(Text(run, D::kName), c.name);
        EXPECT_EQ(Text(run, D::kVectorWidth), std::to_string(object->Width)) << c.name;
        EXPECT_EQ(Text(run, D::kBitmapHeight), std::to_string(object->Height)) << c.name;
        EXPECT_TRUE(Checked(run, c.kind)) << c.name;
        EXPECT_TRUE(Checked(run, c.link)) << c.name;
        // In edit mode the source and copy runs stay on their first buttons whatever the object's
        // kind.
        EXPECT_TRUE(Checked(run, D::kSourceBlank) && Checked(run, D::kCopyObject)) << c.name;
        EXPECT_EQ(Checked(run, D::kHighQuality), c.highQuality) << c.name;
        EXPECT_EQ(Checked(run, D::kCompleteSave), c.complete) << c.name;
        EXPECT_EQ(Text(run, D::kLinkImagePath), c.imagePath) << c.name;
        EXPECT_EQ(Text(run, D::kLinkDocumentReference), c.reference) << c.name;
        EXPECT_EQ(Selected(run, D::kSourceObjectList), c.name);
        EXPECT_EQ(Selected(run, D::kCopyObjectList), c.name);
        // Ordinary objects keep the name editable, unlike Master below.
        EXPECT_TRUE(run.controls.at(D::kName).enabled);
    }
}

TEST(EditObjectDlgTest, MasterLeavesOnlyItsKindSizeAndQualityOpen) {
    Dialog f;
    const FakeDialogRunner::Run run = f.Run(f.Find("Master"));
    // The read-only fields stay as they are: nothing can type into them.
    const std::set<int32_t> open = {1, 2, D::kVectorKind, D::kVectorWidth, D::kVectorHeight, D::kHighQuality,
                                    D::kSourceImagePath, D::kSourceDocumentReference, D::kLinkImagePath,
                                    D::kLinkDocumentReference, D::kCopyDocumentReference};
    // Every recorded control is enabled exactly when its id is in the open set, so any extra
    // control left enabled, or any listed one disabled, fails.
    for (const auto& [id, control] : run.controls) EXPECT_EQ(control.enabled, open.count(id) == 1) << id;
    EXPECT_EQ(Text(run, D::kVectorWidth), "640");
}

TEST(EditObjectDlgTest, TheNameIsTrimmedAndCheckedBeforeAnythingElse) {
    struct Case {
        const char* typed;
        const char* message;  // empty: created
    };
    // A name made of spaces fails as empty; "?" and "," are refused characters; "Master" and
    // "_Template2" are expected to be refused as names the fixture's document already holds; "
    // Fresh " is trimmed and accepted.
    const Case cases[] = {
        {"   ", "オブジェクト名を入力してください"},
        {"a?b", "オブジェクト名に無効な文字が含まれています"},
        {"a,b", "オブジェクト名に無効な文字が含まれています"},
        {"Master", "指定した名前のオブジェクトは既に存在しています。\n別の名前を指定してください。"},
        {"_Template2", "指定した名前のオブジェクトは既に存在しています。\n別の名前を指定してください。"},
        {"  Fresh ", ""},
    };
    for (const Case& c : cases) {
        Dialog f;
        const std::string before = f.DocumentText();
        const FakeDialogRunner::Run run = f.Run(nullptr, [&c](FakeDialog& d) {
            d.Type(D::kName, c.typed);
            // A size that would be refused too: the name comes first.
            d.Type(D::kVectorWidth, *c.message != 0 ? "0" : "5");
            d.Type(D::kVectorHeight, "5");
            d.Press(platform::IDOK);
        });
        // Whatever the outcome, the cursor depth ends at zero and the cursor was shown at least
        // once.
        EXPECT_EQ(f.cursor.depth, 0);
        EXPECT_GE(f.cursor.shows, 1);
        if (*c.message == 0) {
            EXPECT_TRUE(f.boxes.shown.empty()) << c.typed;
            EXPECT_EQ(run.result, platform::IDOK);
            ASSERT_NE(f.created, nullptr);
            EXPECT_STREQ(f.created->Name.GetText(), "Fresh");
            // An accepted name skips the refusal checks below.
            continue;
        }
        EXPECT_EQ(f.boxes.shown, Strings{c.message}) << c.typed;
        // The refusal keeps the dialog open until the script ends, so the run ends as IDCANCEL
        // with the typed text still untrimmed and neither the document text nor the undo journal
        // changed.
        EXPECT_EQ(run.result, platform::IDCANCEL) << c.typed;
        EXPECT_EQ(Text(run, D::kName), c.typed);
        EXPECT_EQ(f.DocumentText(), before);
        EXPECT_EQ(f.Scene().UndoJournal().GetCount(), 0u);
    }
}

TEST(EditObjectDlgTest, BrowseImageWritesTheChosenPathAndACancelLeavesTheField) {
    Dialog f;
    // The answers are consumed in order: one per browse press.
    f.files.answers.push_back({platform::FileDialogResult::Chosen, "/pics/a.png"});
    f.files.answers.push_back({platform::FileDialogResult::Cancelled, ""});
    f.files.answers.push_back({platform::FileDialogResult::NotRepresentable, "/pics/\\u00e9.png"});
    std::vector<std::string> seen;
    f.Run(nullptr, [&seen](FakeDialog& d) {
        d.Press(D::kBrowseSourceImage);
        seen.push_back(d.controls.at(D::kSourceImagePath).text);
        d.Press(D::kBrowseSourceImage);
        seen.push_back(d.controls.at(D::kSourceImagePath).text);
        d.Press(D::kBrowseLinkImage);
        seen.push_back(d.controls.at(D::kLinkImagePath).text);
    });
    // A cancel leaves the earlier path in place, while a path that cannot be represented leaves
    // the link field empty and shows a message.
    EXPECT_EQ(seen, (Strings{"/pics/a.png", "/pics/a.png", ""}));
    EXPECT_EQ(f.boxes.shown, Strings{"指定されたファイルを読み込めませんでした。"});
    ASSERT_EQ(f.files.requests.size(), 3u);
    EXPECT_FALSE(f.files.requests[0].save);
    EXPECT_EQ(f.files.requests[0].flags, platform::OFN_FILEMUSTEXIST | platform::OFN_HIDEREADONLY);
    EXPECT_EQ(f.files.requests[0].defaultExtension, "");
    // The filter must start with the prefix noted beside it and list the image extensions in the
    // middle.
    EXPECT_EQ(f.files.requests[0].filter.rfind("\x91\xCE\x89\x9E\x82\xB7\x82\xE9", 0), 0u);  // 対応する
    EXPECT_NE(f.files.requests[0].filter.find("|*.jpg;*.jpeg;*.png;*.bmp;*.webp|"), std::string::npos);
    // The document was never saved: the next browse starts where the last
    // one chose.
    EXPECT_EQ(f.files.requests[1].initialFolder, "/pics");
    EXPECT_EQ(f.files.requests[2].initialFolder, "/pics");
}

TEST(EditObjectDlgTest, BrowseDocumentChoosesAnObjectAndACancelLeavesTheField) {
    Dialog f;
    Folder folder;
    // A minimal saved document holding one object, Star, for the selection dialog to list.
    folder.Write("other.qdx",
                 "QDXTextFormat1.2\n[Palette]\nPalette1()\nPalette2()\nPalette4()\n[QDXObject]\n"
                 "Star=Render(8,8,0,array(Fill(0,0,1,1,0,255)))\n[MetaData]\n");
    const std::string path = folder / "other.qdx";
    for (int i = 0; i < 3; ++i) f.files.answers.push_back({platform::FileDialogResult::Chosen, path});
    std::vector<std::string> seen;
    // Queued actions go to dialogs in the order they open: this one to the properties dialog, the
    // next two to the first and second selection dialogs.
    f.Then([&](FakeDialog& d) {
        d.Press(D::kBrowseLinkDocument);  // the selection dialog: OK on Star
        seen.push_back(d.controls.at(D::kLinkDocumentReference).text);
        d.Press(D::kBrowseLinkDocument);  // the selection dialog cancelled
        seen.push_back(d.controls.at(D::kLinkDocumentReference).text);
        d.Press(D::kBrowseCopyDocument);  // the file dialog cancelled
        seen.push_back(d.controls.at(D::kCopyDocumentReference).text);
    });
    f.Then([](FakeDialog& select) {
        const auto& items = select.controls.at(CQDXSelectDlg::kObjectList).items;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == "Star") select.Choose(CQDXSelectDlg::kObjectList, static_cast<int32_t>(i));
        select.Press(platform::IDOK);
    });
    f.Then([](FakeDialog& select) { select.Press(platform::IDCANCEL); });
    // Only two answers remain, so the third browse gets no choice from the file dialog and its
    // field stays empty.
    f.files.answers.resize(2);
    // Run directly because all three actions are already queued and the test reads every recorded
    // run, not just the last.
    CEditObjectDlg dlg;
    dlg.Owner = &f.dialog;
    dlg.DoModal();
    // The cancelled selection leaves the reference from the first browse; a reference is the path
    // followed by "?" and the object's name.
    EXPECT_EQ(seen, (Strings{path + "?Star", path + "?Star", ""}));
    // The third browse still records a request even though no answer was left for it.
    ASSERT_EQ(f.files.requests.size(), 3u);
    EXPECT_EQ(f.files.requests[0].filter, "QDX \x83t\x83@\x83" "C\x83\x8B(*.qdx)|*.qdx|\x91S\x82\xC4\x82\xCC\x83t\x83@\x83" "C\x83\x8B(*.*)|*.*||");
    EXPECT_EQ(f.files.requests[0].flags, platform::OFN_FILEMUSTEXIST | platform::OFN_HIDEREADONLY);
    // Two selection dialogs ran inside the properties dialog.
    ASSERT_EQ(f.runner.runs.size(), 3u);
    EXPECT_EQ(f.runner.runs[0].templateId, CQDXSelectDlg::kTemplateId);
    EXPECT_EQ(f.runner.runs[1].templateId, CQDXSelectDlg::kTemplateId);
}

}  // namespace
}  // namespace edit_object_dlg_test
