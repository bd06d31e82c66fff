// The animation preview's settings dialog run over the main dialog's
// document: the source list, the snapshot preset and the user's presets,
// the fields' checks, what is handed back after OK and Cancel, presets kept
// in the saved document, and the animated WebP export from the dialog.
#include <gtest/gtest.h>
#include <webp/demux.h>

#include <QString>

#include <sys/resource.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/dialog/AnimeTestSettingDlg.h"
#include "app/dialog/OutlinecrafterDlg.h"
#include "editor/EditorCommands.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtHostWindow.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/app/QtTestSupport.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/ScriptedBoxes.h"
#include "tests/support/TempFolder.h"

namespace anime_test_setting_dlg_test {
namespace {

using namespace platform;
using testsupport::FakeDialog;
using testsupport::FakeDialogRunner;
using Dlg = CAnimeTestSettingDlg;

// The label of the preset list's first entry, the snapshot of the values the dialog opened with,
// held as bytes in the program's multibyte encoding.
constexpr char kCurrent[] = "(\x8c\xbb\x8d\xdd\x82\xcc\x8d\\\x90\xac)";  // (現在の構成)
// The definition each added object gets unless another is passed; the tests only need
// AddObjectFromText to accept it.
constexpr char kRecipe[] = "Render(8,8,0,array(Fill(0,0,1,1,0,255))";

// Boxes answered from a queue; with none left, the box's default button.
struct ScriptedBoxes : testsupport::ScriptedBoxes {
    // With no answers queued, each box returns its default button. The delete confirmation in
    // OkHandsBackTheValuesAndOnlyTheUsersPresets is answered Yes this way.
    ScriptedBoxes() : testsupport::ScriptedBoxes(kDefaultButton) {}
};

// A unique folder made with mkdtemp for one test; the destructor removes the whole tree and
// ignores any error.
struct TempFolder {
    std::string path;
    TempFolder() {
        char pattern[] = "/tmp/oc-anime-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "/tmp";
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    // Counts only the folder's direct entries, so the export tests can check that no file, and no
    // leftover temporary file, remains.
    size_t Count() const { return size_t(std::distance(std::filesystem::directory_iterator(path), {})); }
};

// A main dialog on a new document with scripted desktop services and dialogs.
struct EditorDialog {
    // Started is declared first, so it is built first: the application exists and the raster
    // library is started before the window and the main dialog are constructed.
    struct Started {
        Started() {
            app_test::Application();
            InitRasterLibrary(1);
        }
    } started;
    testsupport::FakeMenuBar menu;
    testsupport::FakeFileDialogs files;
    testsupport::FakeWaitCursor cursor;
    FakeDialogRunner runner;
    QtHostWindow window;
    // The dialog gets its menu bar, file dialogs, wait cursor and dialog runner from the fakes
    // above; the two null slots stay empty.
    COutlinecrafterDlg dialog{window, DesktopServices{&menu, &files, &cursor, nullptr, nullptr, &runner}};

    // A new document already holds objects besides those the tests add, such as Master,
    // _PrevObject and _Template1 to _Template4, which the source list shows.
    EditorDialog() { dialog.OnFileNew(); }
    CQDXCtrl& Doc() { return dialog.GetEditorScene().document; }
    QRKWDrawWnd& Draw() { return dialog.GetEditorScene().drawWnd; }

    void Add(const char* name, const char* definition = kRecipe) {
        // ASSERT inside a void helper returns only from the helper; the calling test carries on.
        ASSERT_TRUE(Doc().AddObjectFromText(name, definition)) << name;
    }
    // A ready bitmap object whose pixel (x, y) is pixel(x, y).
    template <class Pixel>
    void AddBitmap(const char* name, int32_t w, int32_t h, Pixel pixel) {
        Add(name);
        QDXObject* object = Doc().FindObject(name);
        object->Kind = QDXObject::kBitmap;
        object->Factors.RemoveAll();
        ASSERT_TRUE(object->Canvas.RecreateIfReady(w, h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) *object->Canvas.PixelAt(x, y) = pixel(x, y);
        object->Width = w;
        object->Height = h;
        object->RenderState = QDXObject::kImageReady;
    }

    // Queues what the user does in the next dialog.
    void Then(FakeDialogRunner::Script script) { runner.scripts.push_back(std::move(script)); }
    bool Run(AnimationPreviewSettings& values, bool& changed) {
        // Returns true only when the dialog ended with OK; values and changed are written by the
        // dialog function.
        return RunAnimeTestSettingDialog(dialog, values, changed);
    }
};

// The values the tests open the dialog with.
AnimationPreviewSettings Opening() {
    // Chosen so that the fields read kOpeningShown: syncScroll on with syncCentre off gives option
    // bits 3, and roundTrip ticks ping-pong.
    AnimationPreviewSettings v;
    v.objectName.Assign("Master");
    v.x = 3;
    v.y = 4;
    v.sourceWidth = 16;
    v.sourceHeight = 24;
    v.syncScroll = true;
    v.syncCentre = false;
    v.zoom = 200;
    v.sceneCount = 6;
    v.framesPerScene = 12;
    v.stepX = 16;
    v.stepY = 2;
    v.outputWidth = 48;
    v.outputHeight = 72;
    v.roundTrip = true;
    return v;
}

// at() throws on an id the fake dialog lacks, so a missing control fails the test instead of
// reading an empty entry.
std::vector<std::string> Items(FakeDialog& dlg, int32_t id) { return dlg.controls.at(id).items; }
std::string Field(FakeDialog& dlg, int32_t id) { return dlg.controls.at(id).text; }
std::vector<std::string> Presets(const AnimationPreviewSettings& v) {
    std::vector<std::string> out;
    for (const CStr_base<64>* p : v.presets) out.emplace_back(p->GetText());
    return out;
}

// The fields as the user sees them, in the preset order of numbers
// (option bits in place of the two check boxes), with the source object.
std::string Shown(FakeDialog& dlg) {
    // A selection of -1 means no entry is chosen; Shown prints "(none)" for it.
    const int32_t selection = dlg.controls.at(Dlg::kSourceObject).selection;
    // Bit 1 is set when sync scroll is ticked, and bit 2 when centring is not ticked. Opening()
    // has scroll on and centre off, so the value is 1 | 2 = 3.
    const int32_t options = (dlg.controls.at(Dlg::kSyncScroll).checked ? 1 : 0) |
                            (dlg.controls.at(Dlg::kSyncCentre).checked ? 0 : 2);
    std::string text = selection >= 0 ? Items(dlg, Dlg::kSourceObject)[size_t(selection)] : "(none)";
    text += "|";
    for (int32_t id : {Dlg::kBaseX, Dlg::kBaseY, Dlg::kSourceWidth, Dlg::kSourceHeight}) text += Field(dlg, id) + ",";
    text += std::to_string(options) + "," + Field(dlg, Dlg::kZoom) + ",";
    text += Field(dlg, Dlg::kFrameCount) + "," + Field(dlg, Dlg::kSwitchTime) + ",";
    text += std::string(dlg.controls.at(Dlg::kPingPong).checked ? "1" : "0") + ",";
    for (int32_t id : {Dlg::kMoveX, Dlg::kMoveY, Dlg::kOutputWidth}) text += Field(dlg, id) + ",";
    return text + Field(dlg, Dlg::kOutputHeight);
}

// Opening() as Shown prints it: the source, x, y, width, height, options 3, zoom 200, 6 scenes, 12
// frames, ping-pong 1, step 16,2 and output 48 by 72.
constexpr char kOpeningShown[] = "Master|3,4,16,24,3,200,6,12,1,16,2,48,72";

// Master, a and b form the first group in byte order ('M' sorts before 'a'). c is the only bitmap.
// The new document's underscore objects and the image link d form the last group, where '_' sorts
// before 'd'.
TEST(AnimeTestSettingDlgTest, SourceListGroupsVectorsBitmapsAndTheRestEachInByteOrder) {
    EditorDialog d;
    d.Add("b");
    d.Add("a");
    d.AddBitmap("c", 2, 2, [](int32_t, int32_t) { return 0xFF000000u; });
    d.Add("d", "LinkPath(\"/nowhere/d.png\")");
    // Confirms that LinkPath made an image link, which places d in the last group.
    ASSERT_EQ(d.Doc().FindObject("d")->Kind, QDXObject::kImageLink);
    const std::vector<std::string> expected = {"Master",     "a",          "b",          "c",          "_PrevObject",
                                               "_Template1", "_Template2", "_Template3", "_Template4", "d"};
    struct Row {
        const char* opened;
        int32_t selected;
    };
    // A name the document no longer has opens with "Master".
    for (const Row row : {Row{"c", 3}, Row{"_Template2", 6}, Row{"Master", 0}, Row{"gone", 0}}) {
        AnimationPreviewSettings values = Opening();
        values.objectName.Assign(row.opened);
        bool changed = false;
        d.Then([&](FakeDialog& dlg) {
            EXPECT_EQ(Items(dlg, Dlg::kSourceObject), expected);
            EXPECT_EQ(dlg.controls.at(Dlg::kSourceObject).selection, row.selected) << row.opened;
            dlg.Press(IDOK);
        });
        ASSERT_TRUE(d.Run(values, changed));
        EXPECT_STREQ(values.objectName.GetText(), expected[size_t(row.selected)].c_str());
        // No preset was added or deleted, so changed stays false even when the object name was
        // rewritten.
        EXPECT_FALSE(changed);
    }
}

TEST(AnimeTestSettingDlgTest, TheSnapshotComesFirstAndRestoresTheOpeningValues) {
    EditorDialog d;
    d.Add("Hero");
    AnimationPreviewSettings values = Opening();
    // A preset is its name, the object's name and thirteen numbers in Shown's order, separated by
    // newlines.
    values.presets.Add("walk\nHero\n0,0,32,48,0,100,4,8,0,32,0,64,96");
    bool changed = false;
    d.Then([&](FakeDialog& dlg) {
        EXPECT_EQ(Items(dlg, Dlg::kPresetList), (std::vector<std::string>{kCurrent, "walk"}));
        EXPECT_EQ(dlg.controls.at(Dlg::kPresetList).selection, 0);
        EXPECT_EQ(Shown(dlg), kOpeningShown);
        // Choosing a user preset fills every field from it. Editing the fields and then choosing
        // the snapshot again discards the edits (77, ping-pong) and brings back the opening
        // values.
        dlg.Choose(Dlg::kPresetList, 1);
        EXPECT_EQ(Shown(dlg), "Hero|0,0,32,48,0,100,4,8,0,32,0,64,96");
        dlg.Type(Dlg::kBaseX, "77");
        dlg.Tick(Dlg::kPingPong, true);
        dlg.Choose(Dlg::kPresetList, 0);
        EXPECT_EQ(Shown(dlg), kOpeningShown);
        dlg.Press(IDCANCEL);
    });
    EXPECT_FALSE(d.Run(values, changed));
    // runs holds each dialog the runner ended, with its result.
    EXPECT_EQ(d.runner.runs.at(0).result, IDCANCEL);
}

TEST(AnimeTestSettingDlgTest, PresetsSetOptionBitsAndMalformedOnesAreIgnored) {
    EditorDialog d;
    d.Add("Hero");
    AnimationPreviewSettings values = Opening();
    // Every text is added to the list, malformed or not, as the checks on entries 3 and 4 show.
    // Malformed texts are: fewer than three lines, a fourth line, twelve numbers, a word, and a
    // space before a comma.
    for (const char* text : {
             "sync\nHero\n1,2,3,4,3,50,5,6,7,8,9,10,11",       // 1: sync, not centred; ping-pong 7 is on
             "plain\nHero\n1,2,3,4,0,50,5,6,0,8,9,10,11",      // 2: no sync, centred
             "gone\nVillain\n1,2,3,4,1,50,5,6,0,8,9,10,11",    // 3: the object fell back to Master
             "one line only",                                  // 4 ..: malformed
             "two\nlines",
             "four\nHero\n1,2,3,4,0,50,5,6,0,8,9,10,11\nmore",
             "twelve\nHero\n1,2,3,4,0,50,5,6,0,8,9,10",
             "word\nHero\n1,2,3,4,0,50,5,6,0,8,9,10,x",
             "blank\nHero\n1,2,3,4,0,50,5,6,0,8,9,10 ,11",
         }) {
        values.presets.Add(text);
    }
    struct Row {
        int32_t preset;
        const char* shown;
    };
    const Row rows[] = {
        {1, "Hero|1,2,3,4,3,50,5,6,1,8,9,10,11"},
        {2, "Hero|1,2,3,4,0,50,5,6,0,8,9,10,11"},
        {3, "Master|1,2,3,4,1,50,5,6,0,8,9,10,11"},
        {4, kOpeningShown}, {5, kOpeningShown}, {6, kOpeningShown}, {7, kOpeningShown}, {8, kOpeningShown},
        {9, kOpeningShown},
    };
    bool changed = false;
    d.Then([&](FakeDialog& dlg) {
        EXPECT_EQ(Items(dlg, Dlg::kPresetList)[3], "gone");
        EXPECT_EQ(Items(dlg, Dlg::kPresetList)[4], "one line only");
        for (const Row& row : rows) {
            // Choosing the snapshot first resets the fields, so a malformed preset, which changes
            // nothing, reads kOpeningShown rather than the previous row's values.
            dlg.Choose(Dlg::kPresetList, 0);
            dlg.Choose(Dlg::kPresetList, row.preset);
            EXPECT_EQ(Shown(dlg), row.shown) << row.preset;
        }
    });
    d.Run(values, changed);
}

TEST(AnimeTestSettingDlgTest, OkRefusesWhatAPresetShowsOutOfRange) {
    ScriptedBoxes boxes;
    EditorDialog d;
    AnimationPreviewSettings values = Opening();
    // A zoom of 5 is below the field's range. Choosing the preset fills it without a message; the
    // check comes only with OK.
    values.presets.Add("close\nMaster\n0,0,32,48,0,5,4,8,0,32,0,64,96");
    bool changed = false;
    d.Then([&](FakeDialog& dlg) {
        dlg.Choose(Dlg::kPresetList, 1);
        EXPECT_EQ(Field(dlg, Dlg::kZoom), "5");
        EXPECT_TRUE(boxes.shown.empty());
        dlg.Press(IDOK);
        // The refused OK leaves the dialog open and moves the focus to the offending field.
        EXPECT_FALSE(dlg.ended);
        EXPECT_EQ(dlg.focus, Dlg::kZoom);
    });
    EXPECT_FALSE(d.Run(values, changed));
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"10 から 800 までの整数を入力してください。"});
    // Nothing is handed back, so zoom keeps its opening 200.
    EXPECT_EQ(values.zoom, 200);
}

TEST(AnimeTestSettingDlgTest, OkHandsBackTheValuesAndOnlyTheUsersPresets) {
    ScriptedBoxes boxes;
    EditorDialog d;
    d.Add("Hero");
    d.Add("Villain");
    AnimationPreviewSettings values = Opening();
    values.presets.Add("old1\nHero\n0,0,32,48,0,100,4,8,0,32,0,64,96");
    values.presets.Add("old2\nHero\n0,0,32,48,0,100,4,8,0,32,0,64,96");
    bool changed = false;
    d.Then([&](FakeDialog& dlg) {
        dlg.Choose(Dlg::kSourceObject, 2);  // Villain
        dlg.Type(Dlg::kFrameCount, "9");
        dlg.Tick(Dlg::kSyncScroll, false);
        dlg.Tick(Dlg::kSyncCentre, true);
        dlg.Tick(Dlg::kPingPong, false);
        // The new preset captures the fields as they stand: Villain, 9 scenes, sync off and
        // centred (options 0), ping-pong off. The preset list then keeps the snapshot selected.
        dlg.Press(Dlg::kAddPreset);  // named "new" below
        EXPECT_EQ(Items(dlg, Dlg::kPresetList), (std::vector<std::string>{kCurrent, "old1", "old2", "new"}));
        EXPECT_EQ(dlg.controls.at(Dlg::kPresetList).selection, 0);
        dlg.Choose(Dlg::kPresetList, 1);
        dlg.Press(Dlg::kDeletePreset);  // "old1", answered Yes
        // After the deletion nothing is selected, but the fields keep old1's values. OK therefore
        // hands back old1's x of 0, 8 frames per scene, zoom 100 and output width 64, with source
        // and scene count re-entered as Villain and 9.
        EXPECT_EQ(dlg.controls.at(Dlg::kPresetList).selection, -1);
        EXPECT_EQ(Items(dlg, Dlg::kPresetList), (std::vector<std::string>{kCurrent, "old2", "new"}));
        dlg.Choose(Dlg::kSourceObject, 2);  // old1 chose Hero
        dlg.Type(Dlg::kFrameCount, "9");
        dlg.Press(IDOK);
    });
    d.Then([](FakeDialog& name) {
        // The name dialog's template is 142, and its name field accepts at most 64 characters.
        EXPECT_EQ(name.templateId, 142);
        EXPECT_EQ(name.controls.at(CAddPresetDlg::kName).limit, 64);
        name.Type(CAddPresetDlg::kName, "new");
        name.Press(IDOK);
    });
    ASSERT_TRUE(d.Run(values, changed));
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"プリセット\"old1\"を削除しますか？"});
    EXPECT_EQ(boxes.types, std::vector<uint32_t>{MB_YESNO});
    EXPECT_TRUE(changed);
    // Only user presets come back, in list order; the snapshot is never among them.
    EXPECT_EQ(Presets(values), (std::vector<std::string>{"old2\nHero\n0,0,32,48,0,100,4,8,0,32,0,64,96",
                                                         "new\nVillain\n3,4,16,24,0,200,9,12,0,16,2,48,72"}));
    EXPECT_STREQ(values.objectName.GetText(), "Villain");
    EXPECT_EQ(values.x, 0);  // from old1, chosen before it was deleted
    EXPECT_EQ(values.sceneCount, 9);
    EXPECT_EQ(values.framesPerScene, 8);
    EXPECT_FALSE(values.syncScroll);
    // old1's options value of 0 means sync off and centred.
    EXPECT_TRUE(values.syncCentre);
    EXPECT_EQ(values.zoom, 100);
    EXPECT_EQ(values.outputWidth, 64);
}

TEST(AnimeTestSettingDlgTest, CancelLeavesThePresetsAfterAddingAndDeleting) {
    ScriptedBoxes boxes;
    EditorDialog d;
    AnimationPreviewSettings values = Opening();
    values.presets.Add("kept\nMaster\n0,0,32,48,0,100,4,8,0,32,0,64,96");
    bool changed = false;
    d.Then([&](FakeDialog& dlg) {
        dlg.Press(Dlg::kAddPreset);
        dlg.Press(Dlg::kAddPreset);
        dlg.Choose(Dlg::kPresetList, 1);
        dlg.Press(Dlg::kDeletePreset);
        dlg.Press(IDCANCEL);
    });
    for (const char* entered : {"x", "y"}) {
        d.Then([entered](FakeDialog& name) {
            name.Type(CAddPresetDlg::kName, entered);
            name.Press(IDOK);
        });
    }
    // Cancel hands back neither the two added presets nor the deletion.
    EXPECT_FALSE(d.Run(values, changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(Presets(values), std::vector<std::string>{"kept\nMaster\n0,0,32,48,0,100,4,8,0,32,0,64,96"});
    // Three dialogs ran: the settings dialog and two name dialogs. The delete confirmation is a
    // message box, not a dialog of the runner.
    EXPECT_EQ(d.runner.runs.size(), 3u);
}

TEST(AnimeTestSettingDlgTest, TheSnapshotCannotBeDeletedAndNoKeepsAPreset) {
    ScriptedBoxes boxes;
    EditorDialog d;
    AnimationPreviewSettings values = Opening();
    values.presets.Add("mine\nMaster\n0,0,32,48,0,100,4,8,0,32,0,64,96");
    boxes.answers = {IDNO};
    bool changed = false;
    d.Then([&](FakeDialog& dlg) {
        // With the snapshot selected, Delete does nothing and asks nothing.
        dlg.Press(Dlg::kDeletePreset);  // the snapshot is selected
        EXPECT_TRUE(boxes.shown.empty());
        dlg.Choose(Dlg::kPresetList, 1);
        // The queued No keeps the preset; that confirmation is the only box shown in this test.
        dlg.Press(Dlg::kDeletePreset);  // No
        EXPECT_EQ(Items(dlg, Dlg::kPresetList).size(), 2u);
        dlg.Press(IDOK);
    });
    ASSERT_TRUE(d.Run(values, changed));
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_FALSE(changed);
}

TEST(AnimeTestSettingDlgTest, AddingChecksTheFieldsFirstAndNeedsAName) {
    ScriptedBoxes boxes;
    EditorDialog d;
    AnimationPreviewSettings values = Opening();
    bool changed = false;
    d.Then([&](FakeDialog& dlg) {
        dlg.Type(Dlg::kSourceWidth, "4097");
        // 4097 is above 1 to 4096. runs lists only dialogs that have ended, so 0 here means no
        // name dialog was opened.
        dlg.Press(Dlg::kAddPreset);  // refused before any name is asked
        EXPECT_EQ(d.runner.runs.size(), 0u);
        EXPECT_EQ(dlg.focus, Dlg::kSourceWidth);
        dlg.Type(Dlg::kSourceWidth, "abc");
        dlg.Press(Dlg::kAddPreset);
        dlg.Type(Dlg::kSourceWidth, "16");
        dlg.Press(Dlg::kAddPreset);  // an empty name first, then "walk"
        EXPECT_EQ(Items(dlg, Dlg::kPresetList), (std::vector<std::string>{kCurrent, "walk"}));
        dlg.Press(IDOK);
    });
    d.Then([&](FakeDialog& name) {
        // An empty name shows a message and leaves the name dialog open.
        name.Press(IDOK);
        EXPECT_FALSE(name.ended);
        name.Type(CAddPresetDlg::kName, "walk");
        name.Press(IDOK);
    });
    ASSERT_TRUE(d.Run(values, changed));
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{"1 から 4096 までの整数を入力してください。",
                                                     "整数を入力してください。",
                                                     "プリセット名を入力してください。"}));
    EXPECT_TRUE(changed);
    // The preset records Opening()'s values with Master: options 3 and ping-pong 1.
    EXPECT_EQ(Presets(values), std::vector<std::string>{"walk\nMaster\n3,4,16,24,3,200,6,12,1,16,2,48,72"});
}

TEST(AnimeTestSettingDlgTest, AWalkPresetOfHeroIsWrittenInThePresetForm) {
    EditorDialog d;
    d.Add("Hero");
    // Fields left unset read as 0 and false, which puts x, y, options, ping-pong and step y at 0
    // in the written preset.
    AnimationPreviewSettings values;  // sync off, centred
    values.objectName.Assign("Hero");
    values.sourceWidth = 32;
    values.sourceHeight = 48;
    values.zoom = 100;
    values.sceneCount = 4;
    values.framesPerScene = 8;
    values.stepX = 32;
    values.outputWidth = 64;
    values.outputHeight = 96;
    bool changed = false;
    d.Then([](FakeDialog& dlg) {
        dlg.Press(Dlg::kAddPreset);
        dlg.Press(IDOK);
    });
    d.Then([](FakeDialog& name) {
        name.Type(CAddPresetDlg::kName, "walk");
        name.Press(IDOK);
    });
    ASSERT_TRUE(d.Run(values, changed));
    EXPECT_EQ(Presets(values), std::vector<std::string>{"walk\nHero\n0,0,32,48,0,100,4,8,0,32,0,64,96"});
}

// With no dialog runner among the desktop services, the call returns false and leaves both changed
// and values as they were.
TEST(AnimeTestSettingDlgTest, WithoutADialogRunnerNothingChanges) {
    app_test::Application();
    testsupport::FakeMenuBar menu;
    QtHostWindow window;
    COutlinecrafterDlg dialog{window, DesktopServices{&menu}};
    AnimationPreviewSettings values = Opening();
    bool changed = true;
    EXPECT_FALSE(RunAnimeTestSettingDialog(dialog, values, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(values.zoom, 200);
}

TEST(AnimeTestSettingDlgTest, PresetsTravelWithTheSavedDocument) {
    ScriptedBoxes boxes;
    TempFolder folder;
    EditorDialog d;
    d.Add("Hero");
    d.Then([](FakeDialog& dlg) {
        // Index 1 is Hero. Both presets are added with the new document's own settings: zoom 100,
        // 1 scene, 30 frames and output 32 by 48.
        dlg.Choose(Dlg::kSourceObject, 1);
        dlg.Press(Dlg::kAddPreset);
        dlg.Press(Dlg::kAddPreset);
        dlg.Press(IDOK);
    });
    // 表示: the second byte of 表 is a backslash.
    for (const char* entered : {"\x95\\\x8e\xa6", "run, fast"}) {
        d.Then([entered](FakeDialog& name) {
            name.Type(CAddPresetDlg::kName, entered);
            name.Press(IDOK);
        });
    }
    // Opens the settings dialog through the editor command, as the menu would; presets added with
    // OK mark the document modified.
    d.dialog.OnCommand(editor_cmd::kAnimationPreviewSettings);
    EXPECT_EQ(d.dialog.Modified, 1);
    const std::vector<std::string> expected = {"\x95\\\x8e\xa6\nHero\n0,0,32,48,0,100,1,30,0,32,0,32,48",
                                               "run, fast\nHero\n0,0,32,48,0,100,1,30,0,32,0,32,48"};
    ASSERT_EQ(Presets(d.Draw().animation), expected);

    const std::string path = folder / "presets.qdx";
    ASSERT_TRUE(d.dialog.SaveDocument(path.c_str()));
    // A new document has no presets, so the presets checked after loading must come from the file.
    d.dialog.OnFileNew();
    EXPECT_EQ(d.Draw().animation.presets.GetCount(), 0u);
    d.dialog.LoadDocument(path.c_str());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Presets(d.Draw().animation), expected);
    EXPECT_STREQ(d.Draw().animation.objectName.GetText(), "Hero");
}

// ---------------------------------------------------------------------------
// Export

struct DecodedFrames {
    std::vector<std::vector<uint32_t>> frames;  // 0xAARRGGBB, alpha-0 pixels as 0
    std::vector<int> ends;                      // end timestamps
};

DecodedFrames Decode(const std::string& bytes) {
    DecodedFrames out;
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    // libwebp writes each pixel as the bytes B, G, R, A; the loop below repacks them as
    // 0xAARRGGBB.
    options.color_mode = MODE_BGRA;
    const WebPData data = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    // Input that cannot be decoded yields no frames, which the tests' size checks then report.
    if (decoder == nullptr) return out;
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        uint8_t* frame = nullptr;
        int timestamp = 0;
        // A decode error stops the loop and keeps the frames read so far.
        if (!WebPAnimDecoderGetNext(decoder, &frame, &timestamp)) break;
        std::vector<uint32_t> pixels;
        // Each frame is a whole canvas, width times height pixels, counted in size_t.
        for (size_t i = 0; i < size_t(info.canvas_width) * info.canvas_height; ++i) {
            const uint8_t* p = frame + 4 * i;
            const uint32_t argb = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            pixels.push_back(p[3] == 0 ? 0u : argb);
        }
        out.frames.push_back(pixels);
        out.ends.push_back(timestamp);
    }
    WebPAnimDecoderDelete(decoder);
    return out;
}

// A 4-cell sprite sheet of 2 x 2 cells, every pixel telling its place.
uint32_t SheetPixel(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 20 + 5) << 16 | uint32_t(y * 50) << 8; }

// The 8 by 2 sheet holds four 2 by 2 cells along x. A step of 2 moves one cell per scene, and the
// 4 by 4 output shows each source pixel as 2 by 2.
struct ExportDialog : EditorDialog {
    TempFolder folder;
    ExportDialog() {
        AddBitmap("sheet", 8, 2, SheetPixel);
        values.objectName.Assign("sheet");
        values.sourceWidth = 2;
        values.sourceHeight = 2;
        values.stepX = 2;
        values.outputWidth = 4;
        values.outputHeight = 4;
        values.sceneCount = 3;
        values.framesPerScene = 30;
        values.roundTrip = true;
    }
    // Presses the export button (and then Cancel) with the file dialog
    // answering `path` (empty: cancelled).
    void Export(const std::string& path, FakeDialogRunner::Script before = nullptr) {
        // With an empty path no answer is queued, which the tests treat as a cancelled file
        // dialog.
        if (!path.empty()) files.answers.push_back({FileDialogResult::Chosen, path});
        Then([before](FakeDialog& dlg) {
            if (before) before(dlg);
            dlg.Press(Dlg::kSaveAnimation);
            // Exporting keeps the settings dialog open. The script then ends without OK, so Run
            // reports false.
            EXPECT_FALSE(dlg.ended);
        });
        bool changed = false;
        EXPECT_FALSE(Run(values, changed));
    }
    AnimationPreviewSettings values;
};

TEST(AnimeTestSettingDlgTest, ExportWritesTheFramesForwardAndBack) {
    ScriptedBoxes boxes;
    ExportDialog d;
    const std::string path = d.folder / "walk.webp";
    d.Export(path);
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_EQ(d.files.requests.size(), 1u);
    const auto& request = d.files.requests[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.defaultExtension, "webp");
    EXPECT_EQ(request.initialName, "");
    EXPECT_EQ(request.flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    // The filter is compared as the exact bytes the dialog passes.
    EXPECT_EQ(request.filter, "Animated WebP(*.webp)|*.webp|\x91S\x82\xc4\x82\xcc\x83t\x83@\x83" "C\x83\x8b(*.*)|*.*||");
    EXPECT_EQ(d.cursor.shows, 1);
    // The wait cursor was shown once and hidden again, so its depth is back to 0.
    EXPECT_EQ(d.cursor.depth, 0);

    const DecodedFrames decoded = Decode(testsupport::ReadText(path));
    // 30 frames of 16 ms each make 480 ms per scene. With round trip, 3 scenes play 0, 1, 2, 1,
    // giving four frames that end at 480, 960, 1440 and 1920.
    EXPECT_EQ(decoded.ends, (std::vector<int>{480, 960, 1440, 1920}));
    ASSERT_EQ(decoded.frames.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        // The way back passes through cell 1 only; neither end cell is repeated.
        const int32_t cell = k == 3 ? 1 : int32_t(k);
        std::vector<uint32_t> expected;
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x) expected.push_back(SheetPixel(cell * 2 + x / 2, y / 2));
        EXPECT_EQ(decoded.frames[k], expected) << "frame " << k;
    }
}

// A name typed without an extension is written as an animated WebP file.
TEST(AnimeTestSettingDlgTest, ExportOfANameWithoutExtensionWritesAWebPFile) {
    ScriptedBoxes boxes;
    ExportDialog d;
    d.Export(d.folder / "walk");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(std::filesystem::exists(d.folder / "walk.webp"));
    EXPECT_FALSE(std::filesystem::exists(d.folder / "walk"));
}

// The export's dialog starts in the document's folder; the folder chosen in
// it is where the dialogs of a document never saved start.
TEST(AnimeTestSettingDlgTest, TheExportDialogStartsInTheDocumentsFolder) {
    ScriptedBoxes boxes;
    ExportDialog d;
    std::filesystem::create_directories(d.folder / "out");
    // The first export runs with a saved path, so it starts in that file's folder. The second runs
    // with no path, so it starts in out, the folder the first export chose.
    d.dialog.DocumentPath.Assign((d.folder / "doc.qdx").c_str());
    d.Export(d.folder / "out/walk.webp");
    d.dialog.DocumentPath.Assign("");
    d.Export("");
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_EQ(d.files.requests.size(), 2u);
    EXPECT_EQ(d.files.requests[0].initialFolder, d.folder.path);
    EXPECT_EQ(d.files.requests[1].initialFolder, d.folder / "out");
}

TEST(AnimeTestSettingDlgTest, ExportUsesTheFieldsAsTheyStand) {
    ScriptedBoxes boxes;
    ExportDialog d;
    const std::string path = d.folder / "two.webp";
    d.Export(path, [](FakeDialog& dlg) {
        dlg.Type(Dlg::kFrameCount, "4");
        dlg.Type(Dlg::kSwitchTime, "1");
    });
    // 4 scenes with round trip play 0, 1, 2, 3, 2, 1, and a switch time of 1 frame is 16 ms, so
    // the six frames end at 16 to 96.
    EXPECT_EQ(Decode(testsupport::ReadText(path)).ends, (std::vector<int>{16, 32, 48, 64, 80, 96}));
    EXPECT_EQ(d.values.sceneCount, 3);  // nothing handed back without OK
}

TEST(AnimeTestSettingDlgTest, ExportStopsQuietlyOrWithItsMessage) {
    ScriptedBoxes boxes;
    ExportDialog d;
    // A cancelled file dialog: nothing written, nothing said.
    d.Export("");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(d.folder.Count(), 0u);
    EXPECT_EQ(d.cursor.shows, 0);

    // A field out of range: its message, no file dialog.
    d.Export("", [](FakeDialog& dlg) { dlg.Type(Dlg::kOutputWidth, "0"); });
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"1 から 4096 までの整数を入力してください。"});
    // The range message comes before the file dialog, so the request count stays at the 1 left by
    // the first export.
    EXPECT_EQ(d.files.requests.size(), 1u);
    boxes.shown.clear();

    // A folder that does not exist: the file cannot be made.
    d.Export(d.folder / "missing/walk.webp");
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"ファイルの保存に失敗しました。(1)"});
    EXPECT_EQ(d.folder.Count(), 0u);
    boxes.shown.clear();

    // An object that cannot be drawn.
    d.Add("link", "LinkPath(\"/nowhere/link.png\")");
    d.values.objectName.Assign("link");
    d.Export(d.folder / "link.webp");
    // The link's file does not exist, so the object cannot be drawn and no file is made.
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"指定したオブジェクトを描画できませんでした。"});
    EXPECT_EQ(d.folder.Count(), 0u);
}

TEST(AnimeTestSettingDlgTest, AFailedExportLeavesTheOldFile) {
    ScriptedBoxes boxes;
    ExportDialog d;
    const std::string path = d.folder / "kept.webp";
    {
        // Three bytes, so they fit below the 16-byte limit set further down.
        std::ofstream out(path, std::ios::binary);
        out << "old";
    }
    {
        // Files of this process cannot grow past 16 bytes meanwhile, as on a
        // full disk: the write fails (EFBIG) rather than ending the process.
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // SIGXFSZ, whose default action ends the process, is ignored, so an oversized write fails
        // with EFBIG instead.
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 16;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        d.Export(path);
        // The limit and the handler are restored straight after the export, so nothing the process
        // writes later is held to 16 bytes.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
    }
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"ファイルの保存に失敗しました。(2)"});
    EXPECT_EQ(testsupport::ReadText(path), "old");
    // The old file, still with its three bytes, is the only entry left in the folder.
    EXPECT_EQ(d.folder.Count(), 1u);  // no temporary file left
}

}  // namespace
}  // namespace anime_test_setting_dlg_test
