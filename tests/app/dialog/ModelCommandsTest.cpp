// The main dialog's prediction-model commands: "add model" adds the
// current path as a model of the active model list and writes the whole list
// back to that list's file, replacing it only once the new file is complete;
// "change model list" opens the chooser.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <QString>

#include "app/dialog/OutlinecrafterDlg.h"
#include "editor/EditorCommands.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtHostWindow.h"
#include "prediction/PredictDataBase.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/app/QtTestSupport.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ScriptedBoxes.h"

namespace model_commands_test {
namespace {

using namespace platform;

// Every list file starts with this header line; kModelA and kModelB are one model line each, so
// the seeded 1.qdml holds one model and 2.qdml two.
constexpr char kHeader[] = "Tarn_Predict_Outlinecrafter_ModelList\n";
constexpr char kModelA[] = "FactorVectorList(0,o,(0.000000000,10.000000000,1,0.000000000,0.000000000,false))\n";
constexpr char kModelB[] = "FactorVectorList(ff,c,(1.000000000,5.000000000,1,0.000000000,0.000000000,false))\n";
// What the frame factor's path becomes: colour ff0000, open, one step to the right.
constexpr char kNewModelStart[] = "FactorVectorList(ff0000,o,(0.000000000,";

using ScriptedBoxes = testsupport::ScriptedBoxes;  // answers OK unless told otherwise

// XDG_DATA_HOME in a fresh folder for the life of the fixture.
struct DataFolder {
    // root is mkdtemp's fresh folder and becomes XDG_DATA_HOME; lists is the modellist folder
    // under it where the dialog's list files are written and read.
    std::string root;
    std::string lists;
    // had and old remember an earlier XDG_DATA_HOME, so the destructor can restore it or unset it.
    bool had = false;
    std::string old;
    DataFolder() {
        // mkdtemp rewrites the X characters in place, so the pattern must be a writable array, not
        // a string literal.
        char pattern[] = "/tmp/oc-model-commands-XXXXXX";
        root = mkdtemp(pattern);
        lists = root + "/outlinecrafter/modellist";
        std::filesystem::create_directories(lists);
        const char* previous = std::getenv("XDG_DATA_HOME");
        had = previous != nullptr;
        if (had) old = previous;
        // This runs before COutlinecrafterDlg is built, because ModelDialog declares data ahead of
        // the dialog.
        setenv("XDG_DATA_HOME", root.c_str(), 1);
    }
    ~DataFolder() {
        if (had)
            setenv("XDG_DATA_HOME", old.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::error_code error;
        // Owner permissions are restored first because a test may leave the folder at 0555, which
        // would stop remove_all deleting its files; the error_code overloads keep the destructor
        // from throwing.
        std::filesystem::permissions(lists, std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(root, error);
    }
};

// Member order matters: started and data come before the window and dialog, so the application,
// raster library and XDG_DATA_HOME are ready when the dialog is built; boxes answers the message
// boxes the commands show.
struct ModelDialog {
    struct Started {
        Started() {
            app_test::Application();
            InitRasterLibrary(1);  // false when an earlier test started it
        }
    } started;
    DataFolder data;
    testsupport::FakeMenuBar menu;
    testsupport::FakeFileDialogs files;
    testsupport::FakeWaitCursor cursor;
    QtHostWindow window;
    COutlinecrafterDlg dialog{window, DesktopServices{&menu, &files, &cursor}};
    ScriptedBoxes boxes;

    // Lists A (1.qdml, one model) and B (2.qdml, two models), A active; the
    // current object a vector object whose frame factor has a one-step path.
    ModelDialog() {
        // Seeds both list files, then the settings naming them, each value a name and a file
        // joined by a newline, with A selected; Setup loads the selected list, giving one model.
        testsupport::WriteText(List("1.qdml"), std::string(kHeader) + kModelA);
        testsupport::WriteText(List("2.qdml"), std::string(kHeader) + kModelA + kModelB);
        CIniExCtrl_base<32, 32, 64>& ini = dialog.GetSettings();
        ini.ChangeSection("/");
        ini.AddSection("ModelList");
        ini.SetString("/ModelList/ModelNames[0]", "A\n1.qdml");
        ini.SetString("/ModelList/ModelNames[1]", "B\n2.qdml");
        ini.SetString("/ModelList/SelectedModel", "A\n1.qdml");
        SC_Main& s = Scene();
        EXPECT_TRUE(s.modelListWnd.Setup());
        EXPECT_EQ(s.predictor.DataBase.Models.GetCount(), 1u);

        // The current object holds one Frame factor with a one-line path; binding factor 0 and
        // selecting method row 0 make it the item the add command registers.
        EXPECT_TRUE(s.document.AddObjectFromText("v", "Render(64,64,0,array(Frame(16,16,24,ff0000,qdxpath(Line(160,16)))))"));
        QDXObject* object = s.document.FindObject("v");
        s.objectWnd.SetCurrentObject("v");
        s.factorWnd.AttachObject(object);
        EXPECT_TRUE(s.Bind(object, 0));
        s.methodWnd.SelectedRow = 0;
    }

    SC_Main& Scene() { return dialog.GetEditorScene(); }
    std::string List(const std::string& file) const { return data.lists + "/" + file; }
    void Command(uint32_t id) { window.Deliver(WindowMessage{WM_COMMAND, id, 0, nullptr, nullptr, 0}); }
    uint32_t Models() { return Scene().predictor.DataBase.Models.GetCount(); }
};

const char kConfirm[] = "選択中の項目をモデルとして登録しますか？";
const char kRegistered[] = "モデルを登録しました";

// Yes to the confirmation gives exactly two boxes; the rewritten 1.qdml must keep its old lines
// byte for byte and end with one new model line, while 2.qdml stays as seeded.
TEST(ModelCommandsTest, AddingAModelRewritesTheActiveListWithTheNewModelLast) {
    ModelDialog d;
    d.boxes.answers = {IDYES};
    d.Command(editor_cmd::kAddPredictionModel);
    ASSERT_EQ(d.boxes.shown, (std::vector<std::string>{kConfirm, kRegistered}));
    EXPECT_EQ(d.boxes.types[0] & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(d.boxes.types[1], MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(d.Models(), 2u);

    const std::string written = testsupport::ReadText(d.List("1.qdml"));
    const std::string head = std::string(kHeader) + kModelA;
    ASSERT_EQ(written.compare(0, head.size(), head), 0) << written;
    const std::string added = written.substr(head.size());
    EXPECT_EQ(added.rfind(kNewModelStart, 0), 0u) << added;
    // The only newline is the last character, so the added model is a single line with its
    // terminator.
    EXPECT_EQ(added.find('\n'), added.size() - 1) << "one line: " << added;
    EXPECT_EQ(testsupport::ReadText(d.List("2.qdml")), std::string(kHeader) + kModelA + kModelB);

    // The file reads back as the list in memory.
    CPredict_DataBase reread;
    // Loading the file back gives the same count as the list in memory.
    ASSERT_TRUE(reread.Load(d.List("1.qdml").c_str()));
    EXPECT_EQ(reread.Models.GetCount(), 2u);
}

// Each row builds a fresh fixture, breaks one precondition and checks the boxes shown, in order;
// the model count and 1.qdml must stay as seeded. Refusals found before asking show no
// confirmation, while a factor that is not a path is only found after Yes.
TEST(ModelCommandsTest, RefusalsChangeNothing) {
    const struct {
        const char* name;
        void (*prepare)(ModelDialog& d);
        std::vector<int32_t> answers;
        std::vector<std::string> shown;
    } cases[] = {
        {"busy", [](ModelDialog& d) { d.dialog.BusyCount = 1; }, {}, {}},
        {"not a vector object",
         [](ModelDialog& d) {
             SC_Main& s = d.Scene();
             EXPECT_TRUE(s.document.AddObjectFromText("b", "Render(8,8,0,array(Fill(0,0,1,1,0,255))"));
             QDXObject* bitmap = s.document.FindObject("b");
             // The kind is forced to bitmap after parsing, so the refusal rests on Kind alone.
             bitmap->Kind = QDXObject::kBitmap;
             s.factorWnd.AttachObject(bitmap);
         },
         {},
         {"モデルの登録に失敗しました。\n登録するにはベクトルオブジェクトである必要があります"}},
        {"no list chosen",
         [](ModelDialog& d) {
             // A selected value with no name or file, reloaded by Setup, leaves no active list to
             // write to.
             d.dialog.GetSettings().SetString("/ModelList/SelectedModel", "\n\n");
             EXPECT_TRUE(d.Scene().modelListWnd.Setup());
         },
         {},
         {"モデルの登録に失敗しました。\n登録するには登録対象のモデルリストを設定しておく必要があります"}},
        {"answered No", [](ModelDialog&) {}, {IDNO}, {kConfirm}},
        {"not a path factor",
         [](ModelDialog& d) {
             SC_Main& s = d.Scene();
             EXPECT_TRUE(s.document.AddObjectFromText("f", "Render(8,8,0,array(Fill(0,0,1,1,0,255)))"));
             QDXObject* object = s.document.FindObject("f");
             s.factorWnd.AttachObject(object);
             EXPECT_TRUE(s.Bind(object, 0));
         },
         {IDYES},
         {kConfirm, "モデルの登録に失敗しました。\n登録するにはベクトルファクターである必要があります"}},
    };
    for (const auto& c : cases) {
        ModelDialog d;
        c.prepare(d);
        // Answers are used in order; rows with none rely on ScriptedBoxes answering OK, and the
        // expected shown list proves whether a box appeared.
        d.boxes.answers.assign(c.answers.begin(), c.answers.end());
        d.Command(editor_cmd::kAddPredictionModel);
        EXPECT_EQ(d.boxes.shown, c.shown) << c.name;
        EXPECT_EQ(d.Models(), 1u) << c.name;
        EXPECT_EQ(testsupport::ReadText(d.List("1.qdml")), std::string(kHeader) + kModelA) << c.name;
    }
}

TEST(ModelCommandsTest, AFailedSaveKeepsTheOldListAndSaysOnlySo) {
    ModelDialog d;
    // The folder takes no new file: no write permission, and (for a user
    // whom permissions do not stop) a file-size limit below the new list.
    ASSERT_EQ(chmod(d.data.lists.c_str(), 0555), 0);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored, so writing past the limit makes the write call fail instead of ending
    // the test process.
    void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // The limit is the old file plus 8 bytes; the new line begins with kNewModelStart, far longer
    // than 8, so the complete new file cannot fit.
    limited.rlim_cur = std::string(kHeader).size() + std::string(kModelA).size() + 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    d.boxes.answers = {IDYES};
    d.Command(editor_cmd::kAddPredictionModel);

    // Limit, handler and folder mode are restored right after the command and before the checks,
    // so the fixture's cleanup and later tests run with normal limits.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    chmod(d.data.lists.c_str(), 0755);

    // Only the save failure follows the confirmation; the success box must not appear.
    EXPECT_EQ(d.boxes.shown, (std::vector<std::string>{kConfirm, "モデルの保存に失敗しました。"}));
    EXPECT_EQ(testsupport::ReadText(d.List("1.qdml")), std::string(kHeader) + kModelA);
    // Entries lists the folder, so any leftover temporary name beside the two seeded files fails
    // this check.
    EXPECT_EQ(testsupport::Entries(d.data.lists), (std::vector<std::string>{"1.qdml", "2.qdml"}))
        << "no half-written file is left";
    EXPECT_EQ(d.Models(), 2u) << "the model stays in memory";
}

// The chooser is opened, B is highlighted and the list is rebuilt under another sort mode, then
// State is set to closed rather than confirmed with OK; the new model must still go to A, the list
// whose models are loaded.
TEST(ModelCommandsTest, TheFileWrittenIsTheLoadedListsNotTheSelectedOne) {
    ModelDialog d;
    SC_Main& s = d.Scene();
    QRKWModelListWnd& lists = s.modelListWnd;
    // The chooser opens; B is selected and the sort order changes (the list
    // is rebuilt), then the chooser is left without OK.
    d.Command(editor_cmd::kChangeModelList);
    EXPECT_EQ(lists.State, QRKWModelListWnd::kChoosing);
    lists.SelectEntry(1);
    d.dialog.GetSettings().SetString("/ModelList/Mode", "1");
    ASSERT_TRUE(lists.FillFromSettings());
    lists.SelectEntry(lists.CurrentIndex);
    lists.State = QRKWModelListWnd::kClosed;

    d.boxes.answers = {IDYES};
    d.Command(editor_cmd::kAddPredictionModel);
    EXPECT_EQ(d.boxes.shown, (std::vector<std::string>{kConfirm, kRegistered}));
    // B's file unchanged shows the write went to A and not to the highlighted entry.
    EXPECT_EQ(testsupport::ReadText(d.List("2.qdml")), std::string(kHeader) + kModelA + kModelB) << "B untouched";
    CPredict_DataBase reread;
    ASSERT_TRUE(reread.Load(d.List("1.qdml").c_str()));
    EXPECT_EQ(reread.Models.GetCount(), 2u) << "A holds its model and the new one";
}

// Opening depends only on the chooser's state: with BusyCount set it still opens and asks for one
// redraw, while in the renaming state the command changes neither State nor redraw.
TEST(ModelCommandsTest, ChangeModelListOpensTheChooserOnlyWhenClosed) {
    ModelDialog d;
    QRKWModelListWnd& lists = d.Scene().modelListWnd;
    d.dialog.BusyCount = 1;  // not held back by an open interaction
    lists.redraw = 0;
    d.Command(editor_cmd::kChangeModelList);
    EXPECT_EQ(lists.State, QRKWModelListWnd::kChoosing);
    EXPECT_EQ(lists.redraw, 1);
    lists.State = QRKWModelListWnd::kRenaming;
    lists.redraw = 0;
    d.Command(editor_cmd::kChangeModelList);
    EXPECT_EQ(lists.State, QRKWModelListWnd::kRenaming);
    EXPECT_EQ(lists.redraw, 0);
}

}  // namespace
}  // namespace model_commands_test
