// The model-list window over a running editor: the catalogue of model lists in
// the settings, the files in the model-list folder of the test's own data
// folder, and the bar's buttons clicked where a user clicks them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/subeditors/ModelListWnd.h"
#include "tests/editor/EditorTestSupport.h"

namespace model_list_wnd_test {
namespace {

constexpr char kHeader[] = "Tarn_Predict_Outlinecrafter_ModelList\n";
constexpr char kModelA[] = "FactorVectorList(0,o,(0.000000000,10.000000000,1,0.000000000,0.000000000,false))\n";
constexpr char kModelB[] = "FactorVectorList(ff,c,(1.000000000,5.000000000,1,0.000000000,0.000000000,false))\n";
constexpr uint8_t kVkReturn = 0x0D;

// The bar's buttons, by their x in the bar.
constexpr int32_t kNewButton = 50;
constexpr int32_t kRenameButton = 150;
constexpr int32_t kModeLabel = 260;
constexpr int32_t kNameBox = 100;
constexpr int32_t kExecuteButton = 250;
constexpr int32_t kAbortButton = 350;

class ModelListWndTest : public editortest::EditorSceneTest {
protected:
    void SetUp() override {
        EditorSceneTest::SetUp();
        // The old value, or its absence, is saved so that TearDown can restore the process
        // environment for the tests that run after this one.
        const char* old = std::getenv("XDG_DATA_HOME");
        m_hadData = old != nullptr;
        if (m_hadData) m_oldData = old;
        // The data home is pointed at this test's own folder before any test starts the editor
        // through EnterWith, so the list files each test writes lie in the folder the window
        // reads.
        setenv("XDG_DATA_HOME", (m_folder + "/data").c_str(), 1);
        // Every list file a test writes or reads sits here; for example, List("1.qdml") is m_lists
        // + "/1.qdml".
        m_lists = m_folder + "/data/outlinecrafter/modellist";
        // The folder is made in advance so that list files can be written before the editor
        // starts; one test removes it and puts a file in its place.
        std::filesystem::create_directories(m_lists);
    }
    void TearDown() override {
        // The base fixture tears down first. Then the variable is set back to its saved value, or
        // removed again if it was absent, so no empty value is left behind.
        EditorSceneTest::TearDown();
        if (m_hadData)
            setenv("XDG_DATA_HOME", m_oldData.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

    // Starts the editor with "[ModelList]" holding `lines` ("key=value", with
    // "\n" written as the settings text escapes it).
    void EnterWith(const std::vector<std::string>& lines) {
        // For example, {"Mode=1"} gives "[ModelList]\nMode=1\n[EndSection]\n". The "\\n" in the
        // source is a backslash and an n in the settings text, and it reads back as a line break,
        // as Setting() returning "A\n7.qdml" shows.
        std::string text = "[ModelList]\n";
        for (const std::string& line : lines) text += line + "\n";
        text += "[EndSection]\n";
        Enter(text);
        // Two frames pass after the start, so the start-up loading and any message box it raises
        // have happened before the test checks Models() or Boxes().
        Frames(2);
        ASSERT_TRUE(scene->IsEntered());
    }

    QRKWModelListWnd& W() { return scene->modelListWnd; }
    std::string List(const std::string& file) const { return m_lists + "/" + file; }
    void WriteList(const std::string& file, const std::string& text) { testsupport::WriteText(List(file), text); }
    // This counts the models the predictor holds, which are those of the active list; it is zero
    // when no list is active.
    uint32_t Models() { return scene->predictor.DataBase.Models.GetCount(); }

    // An absent key gives "(missing)" rather than an empty string, so a test can tell a key that
    // was never stored from a key stored empty.
    std::string Setting(const char* key) {
        const auto* value = host->GetSettings().FindValue(key);
        return value != nullptr ? value->GetText() : "(missing)";
    }
    // These are the catalogue entries as stored in the settings, in stored order. Entries() gives
    // the window's copy in its current sort order instead.
    std::vector<std::string> Names() {
        CStrArray_base<64> names;
        host->GetSettings().GetStringList("/ModelList/ModelNames", names);
        std::vector<std::string> out;
        for (const CStr_base<64>* n : names) out.emplace_back(n->GetText());
        return out;
    }
    std::vector<std::string> Entries() {
        std::vector<std::string> out;
        for (const CStr_base<64>* e : W().Entries) out.emplace_back(e->GetText());
        return out;
    }
    // Each row shows only the display name, as rich text, so a '%' in a name appears doubled (for
    // example "A%" is shown as "A%%").
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        auto& list = W().ListWindow.GetList();
        for (int32_t i = 0; i < list.GetRowCount(); ++i) out.emplace_back(list.GetAt(i)->content.Text().GetText());
        return out;
    }

    // A click at x of the bar (whose top-left corner is (5, H - 30) on screen).
    void ClickBar(int32_t x) {
        // The x is counted from the bar's left edge and the y lies 10 pixels below its top. The OK
        // and Cancel buttons sit near the right edge, so tests pass GetWidth() - 150 and
        // GetWidth() - 50.
        const tagRECT bar = editortest::RectOf(W());
        ScreenMouseAt(bar.left + x, bar.top + 10);
        Down();
        Up();
    }
    // Enters a name in the name box and ends it with Return.
    void TypeName(const char* name) {
        // The text is put straight into the edit core, and one frame passes so the window has it
        // before Return ends the edit. The name then stays in NameText.
        ClickBar(kNameBox);
        ASSERT_TRUE(W().EditOpen);
        W().NameEdit.core.SetText(name);
        Frames(1);
        PressKey(kVkReturn);
        EXPECT_FALSE(W().EditOpen) << "Return closes the field";
    }
    // This needs the chooser to be open. New moves the window to kCreating, the name is typed, and
    // Execute writes the file and the catalogue entry.
    void CreateList(const char* name) {
        ClickBar(kNewButton);
        ASSERT_EQ(W().State, QRKWModelListWnd::kCreating);
        TypeName(name);
        ClickBar(kExecuteButton);
    }

    // This member is protected because one test replaces the folder itself with a plain file.
    std::string m_lists;

private:
    bool m_hadData = false;
    std::string m_oldData;
};

// The expected box text is the head, then the quoted path or name, then a fixed closing line. Each
// byte of `shown` is widened to one char16_t, which is exact for the ASCII paths these tests use.
std::u16string LoadMessage(const char16_t* head, const std::string& shown) {
    return head + std::u16string(u"\"") + std::u16string(shown.begin(), shown.end()) +
           u"\"\nを読み込めませんでした。";
}

// ---- start-up ----

TEST_F(ModelListWndTest, FirstStartHasNoListsAndNoModels) {
    // An empty section gives an empty catalogue. CurrentIndex -1 means no list is active, and the
    // chooser stays hidden until OpenChooser.
    EnterWith({});
    EXPECT_TRUE(W().Entries.GetCount() == 0);
    EXPECT_EQ(W().CurrentIndex, -1);
    EXPECT_EQ(Models(), 0u);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(W().ListWindow.IsVisible());
}

TEST_F(ModelListWndTest, StartUpLoadsTheSelectedList) {
    WriteList("1.qdml", std::string(kHeader) + kModelA);
    WriteList("2.qdml", std::string(kHeader) + kModelA + "\n" + kModelB);
    // 2.qdml holds both models with a blank line between them, and it still loads as 2 models.
    // Mode 1 puts ModelNames[1] (B) before ModelNames[0] (A).
    EnterWith({"ModelNames[0]=A\\n1.qdml", "ModelNames[1]=B\\n2.qdml", "SelectedModel=B\\n2.qdml", "Mode=1"});
    EXPECT_EQ(Entries(), (std::vector<std::string>{"B\n2.qdml", "A\n1.qdml"})) << "mode 1: newest first";
    EXPECT_EQ(Rows(), (std::vector<std::string>{"B", "A"}));
    // CurrentIndex indexes the sorted entries, so B, the active list, is at 0.
    EXPECT_EQ(W().CurrentIndex, 0);
    EXPECT_EQ(W().ListWindow.GetFirstSelected(), 0);
    EXPECT_EQ(Models(), 2u);
    EXPECT_TRUE(Boxes().empty());
}

// The selected entry names a list that cannot be read: reported with what was
// looked for, nothing loaded, the setting kept for the next start.
void ExpectUnreadableAtStart(uint32_t models, QRKWModelListWnd& w, const std::vector<std::u16string>& boxes,
                             const std::string& shown) {
    // After a failed start-up load, the index, the selection and the model count are all empty,
    // and exactly one message box is shown.
    EXPECT_EQ(w.CurrentIndex, -1);
    EXPECT_EQ(w.ListWindow.GetFirstSelected(), -1);
    EXPECT_EQ(models, 0u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], LoadMessage(u"設定されているモデルリスト\n", shown));
    CStr_base<64> path;
    // With no active list, GetActiveFilePath returns false.
    EXPECT_FALSE(w.GetActiveFilePath(path));
}

TEST_F(ModelListWndTest, StartUpReportsAMissingFile) {
    WriteList("1.qdml", std::string(kHeader) + kModelA);
    // Only 1.qdml exists, so the message names the full path of the missing 7.qdml.
    EnterWith({"ModelNames[0]=A\\n7.qdml", "SelectedModel=A\\n7.qdml"});
    ExpectUnreadableAtStart(Models(), W(), Boxes(), List("7.qdml"));
    EXPECT_EQ(Setting("/ModelList/SelectedModel"), "A\n7.qdml") << "the setting keeps its value";
}

TEST_F(ModelListWndTest, StartUpRefusesAFileNameItNeverWrites) {
    // No path is made from it: the message shows the name alone.
    WriteList("1.qdml", std::string(kHeader) + kModelA);
    // This path would lead to the existing 1.qdml, but EntryFileName only takes a plain number
    // followed by ".qdml", so the message shows the raw name rather than a path.
    EnterWith({"ModelNames[0]=A\\n../modellist/1.qdml", "SelectedModel=A\\n../modellist/1.qdml"});
    ExpectUnreadableAtStart(Models(), W(), Boxes(), "../modellist/1.qdml");
}

TEST_F(ModelListWndTest, AnEntryWithoutALineBreakStopsTheCatalogue) {
    // Reading the catalogue stops at "broken": A is kept, C is dropped, and one message is raised.
    EnterWith({"ModelNames[0]=A\\n1.qdml", "ModelNames[1]=broken", "ModelNames[2]=C\\n3.qdml"});
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], u"モデルリスト情報を読み込めませんでした");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A"})) << "the rows before it stay";
    EXPECT_EQ(W().CurrentIndex, -1);
}

// ---- create and rename ----

TEST_F(ModelListWndTest, CreateWritesNumberedEmptyListsAndRenameKeepsTheFile) {
    EnterWith({});
    // OpenChooser returns true only from the closed state; the second call returns false.
    ASSERT_TRUE(W().OpenChooser());
    Frames(1);
    EXPECT_TRUE(W().ListWindow.IsVisible());
    EXPECT_FALSE(W().OpenChooser()) << "only from the closed state";

    // An empty name is refused with a message.
    ClickBar(kNewButton);
    // Execute with an empty name shows a message and leaves the window in kCreating; Abort then
    // goes back to choosing.
    ClickBar(kExecuteButton);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], u"名前が入力されていません。");
    EXPECT_EQ(W().State, QRKWModelListWnd::kCreating);
    ClickBar(kAbortButton);
    EXPECT_EQ(W().State, QRKWModelListWnd::kChoosing);

    CreateList("A%");
    EXPECT_EQ(W().State, QRKWModelListWnd::kChoosing);
    CreateList("B");
    EXPECT_EQ(testsupport::ReadText(List("1.qdml")), kHeader);
    EXPECT_EQ(testsupport::ReadText(List("2.qdml")), kHeader);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A%\n1.qdml", "B\n2.qdml"}));
    // NextID starts at 1 when it is absent. Each create takes the next number: A% gets 1.qdml, B
    // gets 2.qdml, and the stored NextID becomes 3.
    EXPECT_EQ(Setting("/ModelList/NextID"), "3");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A%%", "B"})) << "names are rich text: a percent sign doubled";
    EXPECT_EQ(W().ListWindow.GetFirstSelected(), 1) << "the new list is selected";
    EXPECT_EQ(W().CurrentIndex, -1) << "but not active until OK";
    // The catalogue reached the settings file.
    const std::string saved = testsupport::ReadText(SettingsPath());
    EXPECT_NE(saved.find("ModelNames[1]=B\\n2.qdml"), std::string::npos) << saved;

    // Rename A: the name box starts with the old name; file and place stay.
    W().SelectEntry(0);
    // With A selected, Rename opens the name box filled with A's current name.
    ClickBar(kRenameButton);
    ASSERT_EQ(W().State, QRKWModelListWnd::kRenaming);
    EXPECT_STREQ(W().NameText.GetText(), "A%");
    EXPECT_FALSE(W().ListWindow.GetList().mouseEnabled) << "the list keeps still while the name is entered";
    TypeName("C");
    ClickBar(kExecuteButton);
    EXPECT_EQ(W().State, QRKWModelListWnd::kChoosing);
    EXPECT_TRUE(W().ListWindow.GetList().mouseEnabled);
    EXPECT_EQ(Names(), (std::vector<std::string>{"C\n1.qdml", "B\n2.qdml"}));
    EXPECT_EQ(W().ListWindow.GetFirstSelected(), 0);
    // The only box is the earlier message for the empty name; a rename raises none.
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(ModelListWndTest, RenameWithNothingSelectedFallsThroughToTheLaterButtons) {
    EnterWith({"ModelNames[0]=A\\n1.qdml"});
    W().OpenChooser();
    Frames(1);
    // With nothing selected, x 150 hits no button. The state stays choosing, and no Mode is
    // stored, so the click did not reach the mode label either.
    ClickBar(kRenameButton);
    EXPECT_EQ(W().State, QRKWModelListWnd::kChoosing) << "a wide window has no button there";
    EXPECT_EQ(Setting("/ModelList/Mode"), "(missing)");
}

TEST_F(ModelListWndTest, CreateNeverReplacesAnExistingList) {
    // The settings were reset while the files stayed; 2.qdml is also named by
    // a catalogue entry whose file is gone.
    WriteList("1.qdml", std::string(kHeader) + kModelA);
    // The new number skips 1 and 3, whose files exist, and 2, which a catalogue entry names. That
    // leaves 4, and NextID then becomes 5.
    WriteList("3.qdml", std::string(kHeader) + kModelB);
    EnterWith({"ModelNames[0]=Gone\\n2.qdml"});
    W().OpenChooser();
    Frames(1);
    CreateList("New");
    EXPECT_EQ(testsupport::ReadText(List("1.qdml")), std::string(kHeader) + kModelA);
    EXPECT_EQ(testsupport::ReadText(List("3.qdml")), std::string(kHeader) + kModelB);
    EXPECT_EQ(testsupport::ReadText(List("4.qdml")), kHeader);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Gone\n2.qdml", "New\n4.qdml"}));
    EXPECT_EQ(Setting("/ModelList/NextID"), "5");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ModelListWndTest, CreateReportsAFolderItCannotWriteTo) {
    EnterWith({"NextID=1"});
    // The model-list folder is a file.
    std::filesystem::remove_all(m_lists);
    // Writing into the folder now fails. The create reports it, stays in kCreating, and leaves
    // both the catalogue and NextID unchanged.
    testsupport::WriteText(m_lists, "not a folder");
    W().OpenChooser();
    Frames(1);
    CreateList("A");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], u"モデルリストの作成に失敗しました。");
    EXPECT_EQ(W().State, QRKWModelListWnd::kCreating);
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(Setting("/ModelList/NextID"), "1");
}

// ---- sort mode ----

TEST_F(ModelListWndTest, ModeLabelCyclesTheSortOrder) {
    EnterWith({"ModelNames[0]=b\\n1.qdml", "ModelNames[1]=c\\n2.qdml", "ModelNames[2]=a\\n3.qdml", "Mode=7"});
    // Mode 7 is unknown. The first click on the label stores 0, which also keeps the catalogue
    // order.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"b", "c", "a"})) << "an unknown mode keeps the catalogue order";
    W().OpenChooser();
    Frames(1);
    // Mode 1 reverses the catalogue (b, c, a becomes a, c, b). Mode 2 sorts by name ascending and
    // mode 3 by name descending; after 3 the cycle wraps to 0.
    const struct {
        const char* stored;
        std::vector<std::string> rows;
    } steps[] = {
        {"0", {"b", "c", "a"}},
        {"1", {"a", "c", "b"}},
        {"2", {"a", "b", "c"}},
        {"3", {"c", "b", "a"}},
        {"0", {"b", "c", "a"}},
    };
    for (const auto& s : steps) {
        ClickBar(kModeLabel);
        EXPECT_EQ(Setting("/ModelList/Mode"), s.stored);
        EXPECT_EQ(Rows(), s.rows) << "mode " << s.stored;
    }
    // Clicking the label re-sorts the rows but never leaves the choosing state.
    EXPECT_EQ(W().State, QRKWModelListWnd::kChoosing);
}

// ---- choosing ----

TEST_F(ModelListWndTest, OkLoadsTheSelectedListAndCancelKeepsTheActiveOne) {
    WriteList("1.qdml", std::string(kHeader) + kModelA);
    WriteList("2.qdml", std::string(kHeader) + kModelA + kModelB);
    EnterWith({"ModelNames[0]=A\\n1.qdml", "ModelNames[1]=B\\n2.qdml", "SelectedModel=A\\n1.qdml"});
    ASSERT_EQ(Models(), 1u);
    // The width is read once; OK sits at W_ - 150 and Cancel at W_ - 50.
    const int32_t W_ = W().GetWidth();

    // Cancel puts the selection back on the active list.
    W().OpenChooser();
    // Cancel closes the chooser, puts the selection back on the active list A at row 0, and loads
    // nothing.
    Frames(1);
    W().SelectEntry(1);
    ClickBar(W_ - 50);
    EXPECT_EQ(W().State, QRKWModelListWnd::kClosed);
    EXPECT_FALSE(W().ListWindow.IsVisible());
    EXPECT_EQ(W().ListWindow.GetFirstSelected(), 0);
    EXPECT_EQ(Models(), 1u);

    // OK on B loads it.
    W().OpenChooser();
    Frames(1);
    W().SelectEntry(1);
    ClickBar(W_ - 150);
    EXPECT_EQ(W().State, QRKWModelListWnd::kClosed);
    EXPECT_EQ(W().CurrentIndex, 1);
    EXPECT_EQ(Models(), 2u);
    EXPECT_EQ(Setting("/ModelList/SelectedModel"), "B\n2.qdml");

    // OK on the active list closes the chooser without reading the file again.
    std::filesystem::remove(List("2.qdml"));
    // 2.qdml has been deleted, yet OK on B, which is already active, raises no message and keeps
    // both models, so that file is not read again.
    W().OpenChooser();
    Frames(1);
    ClickBar(W_ - 150);
    EXPECT_EQ(W().State, QRKWModelListWnd::kClosed);
    EXPECT_EQ(Models(), 2u);
    EXPECT_TRUE(Boxes().empty());

    // OK with nothing selected: no list is active.
    W().OpenChooser();
    Frames(1);
    W().SelectEntry(-1);
    ClickBar(W_ - 150);
    EXPECT_EQ(W().CurrentIndex, -1);
    EXPECT_EQ(Models(), 0u);
    // Choosing no list clears the models and stores "\n\n" as SelectedModel.
    EXPECT_EQ(Setting("/ModelList/SelectedModel"), "\n\n");
}

TEST_F(ModelListWndTest, ChoosingAListWhoseFileWasDeletedKeepsTheChooserOpen) {
    WriteList("1.qdml", std::string(kHeader) + kModelA);
    EnterWith({"ModelNames[0]=A\\n1.qdml", "ModelNames[1]=B\\n2.qdml", "SelectedModel=A\\n1.qdml"});
    ASSERT_EQ(Models(), 1u);
    W().OpenChooser();
    Frames(1);
    W().SelectEntry(1);
    // B's file is missing. The failed load also drops A: the models go to 0, the index to -1 and
    // the setting is cleared, while the chooser stays open for another pick.
    ClickBar(W().GetWidth() - 150);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], LoadMessage(u"選択されたモデルリスト\n", List("2.qdml")));
    EXPECT_EQ(W().State, QRKWModelListWnd::kChoosing);
    EXPECT_TRUE(W().ListWindow.IsVisible());
    EXPECT_EQ(Models(), 0u);
    EXPECT_EQ(W().CurrentIndex, -1);
    EXPECT_EQ(Setting("/ModelList/SelectedModel"), "\n\n");
}

TEST_F(ModelListWndTest, TheActiveListIsTheLoadedOneNotTheSelection) {
    WriteList("1.qdml", std::string(kHeader) + kModelA);
    WriteList("2.qdml", std::string(kHeader) + kModelB);
    EnterWith({"ModelNames[0]=A\\n1.qdml", "ModelNames[1]=B\\n2.qdml", "SelectedModel=A\\n1.qdml"});
    // Select B, change the sort order (B now first), cancel.
    W().OpenChooser();
    Frames(1);
    W().SelectEntry(1);
    ClickBar(kModeLabel);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(W().ListWindow.GetFirstSelected(), 0) << "the selection follows B";
    // After the re-sort the entries are B, A. CurrentIndex follows the loaded list A to 1, while
    // the selection follows B to 0.
    EXPECT_EQ(W().CurrentIndex, 1) << "A stays active, at its new place";
    ClickBar(W().GetWidth() - 50);
    // Cancel moves the selection onto the active list, not onto the previously selected B.
    EXPECT_EQ(W().ListWindow.GetFirstSelected(), 1);
    CStr_base<64> path;
    ASSERT_TRUE(W().GetActiveFilePath(path));
    EXPECT_EQ(std::string(path.GetText()), List("1.qdml"));

    // Renaming the active list keeps it active, also for the next start.
    W().OpenChooser();
    // The selection is on A again after the cancel, so Rename acts on the active list;
    // SelectedModel takes the new name and keeps the same file.
    Frames(1);
    ClickBar(kRenameButton);
    TypeName("Z");
    ClickBar(kExecuteButton);
    EXPECT_EQ(Setting("/ModelList/SelectedModel"), "Z\n1.qdml");
    ASSERT_TRUE(W().GetActiveFilePath(path));
    EXPECT_EQ(std::string(path.GetText()), List("1.qdml"));
}

// A catalogue that stops at an entry without a line break after a new sort
// order still names the loaded list as the active one.
TEST_F(ModelListWndTest, ABrokenCatalogueKeepsTheActiveIndexOnTheLoadedList) {
    WriteList("1.qdml", std::string(kHeader) + kModelA);
    EnterWith({"ModelNames[0]=A\\n1.qdml", "ModelNames[1]=B\\n2.qdml", "ModelNames[2]=broken"});
    // The rows stop before "broken"; A is chosen all the same.
    W().OpenChooser();
    // The rows stop before "broken", but A and B are still entries, and A can be chosen and
    // loaded.
    Frames(1);
    W().SelectEntry(0);
    ClickBar(W().GetWidth() - 150);
    ASSERT_EQ(W().CurrentIndex, 0);
    ASSERT_EQ(Models(), 1u);
    W().OpenChooser();
    Frames(1);
    ClickBar(kModeLabel);  // newest first: broken, B, A; the rows stop at once
    EXPECT_EQ(Entries(), (std::vector<std::string>{"broken", "B\n2.qdml", "A\n1.qdml"}));
    // The reversed order puts "broken" first, so no rows are shown, yet CurrentIndex still follows
    // A to entry 2.
    EXPECT_EQ(W().CurrentIndex, 2) << "the index follows A to its new place";
    CStr_base<64> path;
    ASSERT_TRUE(W().GetActiveFilePath(path));
    EXPECT_EQ(std::string(path.GetText()), List("1.qdml"));
}

TEST_F(ModelListWndTest, TheBarShowsTheButtonsOfItsState) {
    EnterWith({"Mode=7"});
    W().OpenChooser();
    Frames(1);
    const int32_t w = W().GetWidth();
    // Pixels are read from the window's own cache, and the mask drops the top byte so that only
    // the colour is compared.
    const auto colour = [this](int32_t x, int32_t y) { return *W().GetCache().PixelAt(x, y) & 0xFFFFFFu; };
    // Spots away from the captions: button faces, the mode field, the bar.
    const struct {
        const char* name;
        int32_t x, y;
        uint32_t colour;
    } choosing[] = {
        {"new face", 4, 21, 0xF0F0F0}, {"rename face", 104, 21, 0xF0F0F0}, {"mode field", 203, 22, 0xF0F0F0},
        {"bar", 400, 12, 0xC0C0C0},    {"ok face", w - 196, 21, 0xF0F0F0}, {"cancel face", w - 96, 21, 0xF0F0F0},
        {"frame", 1, 12, 0x000000},
    };
    for (const auto& c : choosing) EXPECT_EQ(colour(c.x, c.y), c.colour) << c.name;

    // While naming, the bar swaps in the name box, Execute and Abort, and the place where the OK
    // button stood shows plain bar colour.
    ClickBar(kNewButton);
    Frames(1);
    const struct {
        const char* name;
        int32_t x, y;
        uint32_t colour;
    } naming[] = {
        {"name box", 195, 22, 0xF0F0F0}, {"execute face", 204, 21, 0xF0F0F0}, {"abort face", 304, 21, 0xF0F0F0},
        {"bar", 500, 12, 0xC0C0C0},      {"no ok button", w - 196, 21, 0xC0C0C0},
    };
    for (const auto& c : naming) EXPECT_EQ(colour(c.x, c.y), c.colour) << c.name;
}

// The text after the first line break is taken as the file; an entry with no break is taken whole.
// Only 1 to 9 digits followed by a lowercase ".qdml" are accepted (ten digits are refused).
TEST(ModelListEntryFileName, OnlyNumberedListFilesAreTaken) {
    const struct {
        const char* entry;
        const char* file;
        bool taken;
    } cases[] = {
        {"A\n12.qdml", "12.qdml", true},
        {"12.qdml", "12.qdml", true},
        {"A\nB\n3.qdml", "B\n3.qdml", false},
        {"A\n../1.qdml", "../1.qdml", false},
        {"A\n/etc/1.qdml", "/etc/1.qdml", false},
        {"A\n-1.qdml", "-1.qdml", false},
        {"A\n.qdml", ".qdml", false},
        {"A\n1.qdml ", "1.qdml ", false},
        {"A\n1.QDML", "1.QDML", false},
        {"A\n1234567890.qdml", "1234567890.qdml", false},
        {"\x83\n\n5.qdml", "5.qdml", true},  // the first LF is a trail byte
    };
    for (const auto& c : cases) {
        CStr_base<64> file;
        // EntryFileName is static and needs no scene. It fills `file` even when it refuses the
        // entry, so both the flag and the text are checked.
        EXPECT_EQ(QRKWModelListWnd::EntryFileName(c.entry, file), c.taken) << c.entry;
        EXPECT_STREQ(file.GetText(), c.file) << c.entry;
    }
}

}  // namespace
}  // namespace model_list_wnd_test
