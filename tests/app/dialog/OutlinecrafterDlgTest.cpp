#include "app/dialog/OutlinecrafterDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "app/dialog/AboutDlg.h"
#include "editor/EditorCommands.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/FakeDialogs.h"

#include "platform/MessageBox.h"
#include "platform/qt/QtHostWindow.h"
#include "platform/qt/QtText.h"
#include "tests/app/QtTestSupport.h"

namespace {

using namespace platform;

struct CountingScene final : IScene {
    int32_t enters = 0;
    int32_t leaves = 0;
    void Enter() override { ++enters; }
    void Leave() override { ++leaves; }
};

std::vector<std::string>* g_teardown = nullptr;
void Record(void* name) { g_teardown->push_back(static_cast<const char*>(name)); }

TEST(OutlinecrafterDlgTest, TheProgramRunsShowsItsRateAndQuitsCleanly) {
    app_test::Application();
    QtHostWindow window;
    COutlinecrafterDlg dialog(window);
    std::vector<std::string> teardown;
    g_teardown = &teardown;
    static char first[] = "list0-first", second[] = "list0-second", last[] = "list9";
    dialog.AddTeardown(9, Record, last);
    dialog.AddTeardown(0, Record, first);
    dialog.AddTeardown(0, Record, second);

    CountingScene a, b;
    QString title;
    IScene* currentBeforeQuit = nullptr;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The title comes at the first change of the calendar second, which
        // may fall before the start-up scene's tenth frame: wait for both.
        if (!window.windowTitle().startsWith(QStringLiteral("FPS:"))) return;
        if (dialog.GetCurrentScene() != &dialog.GetEditorScene()) return;
        poll.stop();
        title = window.windowTitle();
        currentBeforeQuit = dialog.GetCurrentScene();
        dialog.PushScene(&a);
        dialog.PushScene(&b);
        window.close();  // the close box: WM_CLOSE, the cancel path, Quit
    });
    poll.start();
    QTimer::singleShot(app_test::kHangMs, &window, [&] { window.EndDialog(-1); });  // never hang the suite

    const int32_t result = dialog.DoModal();
    g_teardown = nullptr;

    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(title.endsWith(QString::fromUtf8(" 未保存の新規イメージ - Tarn Outline Crafter Tool")))
        << title.toStdString();
    EXPECT_TRUE(title.contains(QStringLiteral(" WAIT:"))) << title.toStdString();
    // The tenth start-up update handed over to the editor.
    EXPECT_EQ(dialog.GetStartupScene().GetUpdateCount(), 10);
    EXPECT_EQ(currentBeforeQuit, &dialog.GetEditorScene());
    EXPECT_FALSE(title.isEmpty());
    // Every scene left exactly once.
    EXPECT_EQ(a.enters, 1);
    EXPECT_EQ(a.leaves, 1);
    EXPECT_EQ(b.enters, 1);
    EXPECT_EQ(b.leaves, 1);
    EXPECT_TRUE(dialog.IsClosing());
    EXPECT_EQ(dialog.GetTimerId(), 0u);
    // Teardown: list 0 newest first, then list 9.
    EXPECT_EQ(teardown, (std::vector<std::string>{"list0-second", "list0-first", "list9"}));
}

TEST(OutlinecrafterDlgTest, TheTitleNamesTheDocument) {
    app_test::Application();
    QtHostWindow window;
    COutlinecrafterDlg dialog(window);
    // A new dialog names an untitled document.
    EXPECT_STREQ(dialog.DocumentTitle.GetText(), "\x96\xA2\x95\xDB\x91\xB6\x82\xCC\x90V\x8BK\x83\x43\x83\x81\x81[\x83W");
    EXPECT_EQ(dialog.Modified, 0);
    EXPECT_EQ(dialog.BusyCount, 0);
    EXPECT_TRUE(dialog.DocumentPath.IsEmpty());
    const struct {
        const char* document;  // null: as constructed
        uint8_t modified;
        int32_t presents, wait;
        const char* expected;  // UTF-8
    } cases[] = {
        {nullptr, 0, 62, 1, "FPS:62 WAIT:1 未保存の新規イメージ - Tarn Outline Crafter Tool"},
        {nullptr, 1, 62, 1, "FPS:62 WAIT:1 未保存の新規イメージ * - Tarn Outline Crafter Tool"},
        {"sample", 1, 60, 0, "FPS:60 WAIT:0 sample * - Tarn Outline Crafter Tool"},
        {"sample", 0, 60, 0, "FPS:60 WAIT:0 sample - Tarn Outline Crafter Tool"},
    };
    for (const auto& c : cases) {
        if (c.document != nullptr) dialog.DocumentTitle.Assign(c.document);
        dialog.Modified = c.modified;
        CStr_base<64> title;
        dialog.MakeTitle(title, c.presents, 70, c.wait);  // the update count is never shown
        EXPECT_EQ(QStringFromCp932(title.GetText()), QString::fromUtf8(c.expected));
    }
}

// Input reaches the host's tables both through its own entry (the window's
// delivery: PreTranslateMessage, then WindowProc) and from toolkit events.
TEST(OutlinecrafterDlgTest, InputReachesTheHostsTables) {
    app_test::Application();
    QtHostWindow window;
    COutlinecrafterDlg dialog(window);
    window.show();
    QRKHostInputTables& in = dialog.GetInputTables();

    window.Deliver(WindowMessage{WM_KEYDOWN, 0x41, 1, nullptr, nullptr, 0});
    window.Deliver(WindowMessage{WM_KEYDOWN, 0x41, 1 | (1 << 30), nullptr, nullptr, 0});  // auto-repeat
    EXPECT_EQ(in.keyPressed[0x41], 1);
    EXPECT_EQ(in.keyDown[0x41], 1);
    window.Deliver(WindowMessage{WM_CHAR, 'a', 1, nullptr, nullptr, 0});  // nothing recorded for characters
    window.Deliver(WindowMessage{WM_LBUTTONDOWN, 1, 0x00050005, nullptr, nullptr, 0});
    EXPECT_EQ(in.mouse[0].pressed, 1);
    EXPECT_TRUE(window.HasCapture());
    window.Deliver(WindowMessage{WM_MOUSEWHEEL, static_cast<uintptr_t>(0xFF88u) << 16, 0, nullptr, nullptr, 0});
    EXPECT_EQ(in.wheel, -120);

    // Deactivation releases what is held, and the capture.
    window.Deliver(WindowMessage{WM_ACTIVATE, WA_INACTIVE, 0, nullptr, nullptr, 0});
    EXPECT_EQ(in.keyDown[0x41], 0);
    EXPECT_EQ(in.keyReleased[0x41], 1);
    EXPECT_EQ(in.mouse[0].down, 0);
    EXPECT_EQ(in.mouse[0].released, 1);
    EXPECT_FALSE(window.HasCapture());

    // From the toolkit: the keypad 5 and F10 go to the same tables.
    in.Clear();
    for (const auto& [key, mods] : {std::pair{Qt::Key_5, Qt::KeypadModifier}, std::pair{Qt::Key_F10, Qt::NoModifier}}) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QCoreApplication::sendEvent(window.ClientArea(), &press);
    }
    EXPECT_EQ(in.keyPressed[0x65], 1);
    EXPECT_EQ(in.keyPressed[0x79], 1);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F10, Qt::NoModifier);
    QCoreApplication::sendEvent(window.ClientArea(), &release);
    EXPECT_EQ(in.keyDown[0x79], 0);
    EXPECT_EQ(in.keyReleased[0x79], 1);
}

}  // namespace

namespace {

using testsupport::FakeFileDialogs;
using testsupport::FakeMenuBar;
using testsupport::FakeWaitCursor;

// Answers message boxes from a queue (none left: Cancel) and records their
// texts (UTF-8) and types.
class ScriptedBoxes final : public IMessageBoxPresenter {
public:
    ScriptedBoxes() { m_previous = SetMessageBoxPresenter(this); }
    ~ScriptedBoxes() override { SetMessageBoxPresenter(m_previous); }
    std::deque<int32_t> answers;
    std::vector<std::pair<std::string, uint32_t>> shown;
    int32_t Show(void*, const char16_t* text, const char16_t*, uint32_t type) override {
        shown.emplace_back(QString::fromUtf16(text).toStdString(), type);
        if (answers.empty()) return IDCANCEL;
        const int32_t answer = answers.front();
        answers.pop_front();
        return answer;
    }

private:
    IMessageBoxPresenter* m_previous = nullptr;
};

// A dialog on an offscreen window with scripted desktop services.
struct FakeDesktopDialog {
    FakeMenuBar menu;
    FakeFileDialogs files;
    FakeWaitCursor cursor;
    testsupport::FakeDialogRunner runner;
    QtHostWindow window;
    COutlinecrafterDlg dialog{window, DesktopServices{&menu, &files, &cursor, nullptr, nullptr, &runner}};
};

constexpr char kUntitledUtf8[] = "未保存の新規イメージ";

TEST(OutlinecrafterDlgTest, TheMenuIsBuiltAndEveryHandledCommandHasARow) {
    app_test::Application();
    FakeDesktopDialog d;
    ASSERT_EQ(d.menu.bar.size(), 5u);
    EXPECT_EQ(QStringFromCp932(d.menu.bar[4].text.c_str()), QString::fromUtf8("ヘルプ(&H)"));

    // The commands of the dialog's message map, as the menu resource names them.
    std::vector<uint32_t> expected;
    {
        using namespace editor_cmd;
        expected = {kFileNew, kFileOpen, kFileSaveAs, kFileSave, kAppExit, kAppAbout, kFileRasterize,
                    kAddPredictionModel, kUndo, kRedo, kToggleGuide, kToggleTrackFrame, kTogglePredictFrame1,
                    kTogglePredictFrame2, kTogglePredictFrame3, kToggleTraceOnTop, kApplyPrediction1,
                    kApplyPrediction2, kApplyPrediction3, kChangeModelList, kToggleQuarterSensitivity,
                    kToggleEighthSensitivity, kToggleFastDraw, kFullScreen, kRefreshAllObjects, kBulkAddLinks,
                    kToggleHighQuality, kAnimationPreview, kAnimationPreviewSettings, kGrid, kGridSettings};
    }
    std::vector<uint32_t> table;
    for (const auto& row : COutlinecrafterDlg::CommandTable()) table.push_back(row.id);
    std::sort(expected.begin(), expected.end());
    std::sort(table.begin(), table.end());
    EXPECT_EQ(table, expected);

    // Every handled id is an item of the menu (full screen only in a nested popup).
    std::vector<uint32_t> menuIds;
    auto walk = [&](auto&& self, const std::vector<FakeMenuBar::Item>& items) -> void {
        for (const auto& item : items) {
            if (item.popup) self(self, item.children);
            else if (!item.separator) menuIds.push_back(item.id);
        }
    };
    walk(walk, d.menu.bar);
    for (uint32_t id : expected)
        EXPECT_NE(std::find(menuIds.begin(), menuIds.end(), id), menuIds.end()) << id;

    // An id without a handler (a reference-list item) does nothing.
    EXPECT_FALSE(d.dialog.OnCommand(32827));
    // Full screen through the command, there and back.
    d.window.show();
    d.window.Deliver(WindowMessage{WM_COMMAND, editor_cmd::kFullScreen, 0, nullptr, nullptr, 0});
    EXPECT_TRUE(d.dialog.IsFullScreen());
    d.window.Deliver(WindowMessage{WM_COMMAND, editor_cmd::kFullScreen, 0, nullptr, nullptr, 0});
    EXPECT_FALSE(d.dialog.IsFullScreen());
}

TEST(OutlinecrafterDlgTest, ASwitchFlipsAndSetsItsCheckMarkByPosition) {
    app_test::Application();
    FakeDesktopDialog d;
    uint8_t& guide = d.dialog.GetEditorScene().guide;
    const uint8_t before = guide;
    d.dialog.ToggleSwitch(editor_cmd::kToggleGuide);
    EXPECT_EQ(guide, before != 0 ? 0 : 1);
    EXPECT_EQ(d.menu.IsItemChecked(2, 0), guide != 0);
    d.dialog.ToggleSwitch(editor_cmd::kToggleGuide);  // J twice: as it was
    EXPECT_EQ(guide, before);
    EXPECT_EQ(d.menu.IsItemChecked(2, 0), guide != 0);
}

// Sizing by the mouse: the host's own correction first, then the dialog's.
TEST(OutlinecrafterDlgTest, SizingKeepsTheMinimumClientAndAWidthOfFours) {
    app_test::Application();
    FakeDesktopDialog d;
    d.window.show();
    QCoreApplication::processEvents();
    const struct {
        const char* name;
        uint32_t edge;
        int32_t width, height;                // proposed client size
        int32_t left, right, top, bottom;     // resulting client edges, proposed at (100, 100)
    } cases[] = {
        {"641 from the left", WMSZ_LEFT, 641, 700, 101, 741, 100, 800},
        {"700 from the left", WMSZ_LEFT, 700, 700, 100, 800, 100, 800},
        {"703 from the right", WMSZ_RIGHT, 703, 700, 100, 800, 100, 800},
        {"703 from the top-left", WMSZ_TOPLEFT, 703, 700, 103, 803, 100, 800},
        {"703 from the bottom-right", WMSZ_BOTTOMRIGHT, 703, 700, 100, 800, 100, 800},
        {"703 from the top alone", WMSZ_TOP, 703, 700, 100, 803, 100, 800},
        {"height 600", WMSZ_BOTTOM, 700, 600, 100, 800, 100, 725},
        {"too narrow from the left", WMSZ_LEFT, 300, 700, 100, 740, 100, 800},
    };
    for (const auto& c : cases) {
        Rect window = d.window.AdjustWindowRect(Rect{100, 100, 100 + c.width, 100 + c.height});
        d.window.Deliver(WindowMessage{WM_SIZING, c.edge, 0, &window, nullptr, 0});
        const Rect client = d.window.ClientFromWindowRect(window);
        EXPECT_EQ(client.left, c.left) << c.name;
        EXPECT_EQ(client.right, c.right) << c.name;
        EXPECT_EQ(client.top, c.top) << c.name;
        EXPECT_EQ(client.bottom, c.bottom) << c.name;
    }
}

// The host's own modal windows that open while commands run, each closed at
// once: by object name (a template dialog's is its number), "other" without.
struct ModalWatcher {
    std::vector<std::string> opened;
    QTimer timer;
    ModalWatcher() {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            auto* box = qobject_cast<QDialog*>(modal);
            if (box == nullptr) return;
            opened.push_back(box->objectName().isEmpty() ? "other" : box->objectName().toStdString());
            box->reject();
        });
        timer.start();
    }
};

TEST(OutlinecrafterDlgTest, TheAboutBoxOpensForSystemIds16To31AndItsCommand) {
    app_test::Application();
    FakeDesktopDialog d;
    d.window.show();
    ModalWatcher watcher;
    // The template dialogs run since the last look; each must have ended
    // itself (the fake presses Cancel, as Escape or the close box would).
    auto templatesRun = [&d] {
        std::vector<int32_t> ids;
        for (const auto& run : d.runner.runs) {
            ids.push_back(run.templateId);
            EXPECT_EQ(run.result, IDCANCEL);
            EXPECT_FALSE(run.forced);
        }
        d.runner.runs.clear();
        return ids;
    };
    for (uint32_t id = 16; id <= 31; ++id) d.window.Deliver(WindowMessage{WM_SYSCOMMAND, id, 0, nullptr, nullptr, 0});
    EXPECT_EQ(templatesRun(), std::vector<int32_t>(16, CAboutDlg::kTemplateId));
    // 32 is the host's environment dialog (a window of its own), 0 and 15
    // nothing of ours.
    for (uint32_t id : {0u, 15u, 32u}) d.window.Deliver(WindowMessage{WM_SYSCOMMAND, id, 0, nullptr, nullptr, 0});
    EXPECT_TRUE(templatesRun().empty());
    EXPECT_EQ(watcher.opened, std::vector<std::string>{"other"});
    watcher.opened.clear();
    d.window.Deliver(WindowMessage{WM_COMMAND, editor_cmd::kAppAbout, 0, nullptr, nullptr, 0});
    EXPECT_EQ(templatesRun(), std::vector<int32_t>{CAboutDlg::kTemplateId});
    EXPECT_TRUE(watcher.opened.empty());
}

// The About box is a template dialog that needs no window system: the icon
// comes from the desktop's icon service.
TEST(OutlinecrafterDlgTest, TheAboutBoxShowsTheIconOverTheBackgroundAndEndsWithOk) {
    // The template: its caption, its two lines of text, OK (id 1) the only
    // default button.
    const DialogTemplate& about = CAboutDlg::Template();
    EXPECT_EQ(about.id, 100);
    EXPECT_EQ(std::string(about.title), "Outlinecrafter\x82\xCC\xCA\xDE\xB0\xBC\xDE\xAE\xDD\x8F\xEE\x95\xF1");
    std::vector<int32_t> defaults;
    std::vector<std::string> texts;
    for (const DialogControl& c : about.controls) {
        if (c.kind == DialogControlKind::kDefaultButton) defaults.push_back(c.id);
        if (c.kind == DialogControlKind::kStatic) texts.emplace_back(c.text);
    }
    EXPECT_EQ(defaults, std::vector<int32_t>{IDOK});
    EXPECT_EQ(texts, (std::vector<std::string>{"Outlinecrafter Version 1.0",
                                               "Tarn Outline Crafter Tool\nCopyright (C) Tarn"}));

    testsupport::FakeApplicationIcon programIcon;
    CAboutDlg dialog;
    EXPECT_EQ(dialog.DoModal(nullptr, &programIcon), 0);
    testsupport::FakeDialogRunner runner;
    runner.scripts.push_back([](testsupport::FakeDialog& f) { f.Press(IDOK); });
    EXPECT_EQ(dialog.DoModal(&runner, &programIcon), IDOK);
    ASSERT_EQ(runner.runs.size(), 1u);
    EXPECT_EQ(programIcon.paints, 1);

    // The picture covers its whole control (no frame line shows), at least
    // the icon's 32 x 32 pixels, with the icon in its middle.
    const testsupport::FakeDialog::Control& icon = runner.runs[0].controls.at(CAboutDlg::kIconId);
    EXPECT_EQ(icon.kind, DialogControlKind::kPicture);
    ASSERT_GE(icon.width, CAboutDlg::kIconPixels);
    ASSERT_GE(icon.height, CAboutDlg::kIconPixels);
    ASSERT_EQ(icon.pictureWidth, icon.width);
    ASSERT_EQ(icon.pictureHeight, icon.height);
    const auto at = [&icon](int32_t x, int32_t y) {
        return icon.picture[static_cast<size_t>(y) * static_cast<size_t>(icon.pictureWidth) + static_cast<size_t>(x)];
    };
    const int32_t left = (icon.width - CAboutDlg::kIconPixels) / 2;
    const int32_t top = (icon.height - CAboutDlg::kIconPixels) / 2;
    for (int32_t y = 0; y < icon.height; ++y)
        for (int32_t x = 0; x < icon.width; ++x) {
            const bool inside = x >= left && x < left + CAboutDlg::kIconPixels && y >= top &&
                                y < top + CAboutDlg::kIconPixels;
            EXPECT_EQ(at(x, y), inside ? programIcon.icon : programIcon.background) << x << "," << y;
        }

    // Without an icon service the box still runs, its picture left empty.
    runner.runs.clear();
    runner.scripts.push_back([](testsupport::FakeDialog& f) { f.Press(IDOK); });
    EXPECT_EQ(dialog.DoModal(&runner, nullptr), IDOK);
    ASSERT_EQ(runner.runs.size(), 1u);
    EXPECT_TRUE(runner.runs[0].controls.at(CAboutDlg::kIconId).picture.empty());
}

TEST(OutlinecrafterDlgTest, F1OpensNothing) {
    app_test::Application();
    FakeDesktopDialog d;
    d.window.show();
    ModalWatcher watcher;
    EXPECT_TRUE(d.dialog.OnHelpInfo());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(d.window.ClientArea(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(d.window.ClientArea(), &release);
    app_test::RunUntil([] { return false; }, 30);
    EXPECT_TRUE(watcher.opened.empty());
    EXPECT_EQ(d.dialog.GetInputTables().keyPressed[0x70], 1);  // the editor's key tables still see it
}

TEST(OutlinecrafterDlgTest, QuittingAModifiedDocumentAsksFirst) {
    app_test::Application();
    ScriptedBoxes boxes;
    const std::string prompt = "イメージが更新されています。保存しますか？";
    const std::string saveFailed = "ファイルの保存に失敗しました。";
    {
        // Cancel keeps the program running; so does Yes when the save dialog
        // that follows for an untitled document is cancelled.
        FakeDesktopDialog d;
        d.dialog.Modified = 1;
        boxes.answers = {IDCANCEL, IDYES};
        d.dialog.Quit();
        EXPECT_FALSE(d.dialog.IsClosing());
        d.window.Deliver(WindowMessage{WM_COMMAND, editor_cmd::kAppExit, 0, nullptr, nullptr, 0});  // the Exit command
        EXPECT_FALSE(d.dialog.IsClosing());
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[0], (std::pair{prompt, MB_YESNOCANCEL}));
        ASSERT_EQ(d.files.requests.size(), 1u);
        const auto& save = d.files.requests[0];
        EXPECT_TRUE(save.save);
        EXPECT_EQ(save.flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
        EXPECT_EQ(save.defaultExtension, "");
        EXPECT_EQ(QStringFromCp932(save.initialName.c_str()), QString::fromUtf8(kUntitledUtf8));
        EXPECT_EQ(QStringFromCp932(save.filter.c_str()),
                  QString::fromUtf8("Tarn Outline Crafter File(*.qdx)|*.qdx|全てのファイル(*.*)|*.*||"));
        EXPECT_EQ(d.dialog.Modified, 1);

        // A chosen name that no program text can hold is not saved.
        boxes.shown.clear();
        boxes.answers = {IDYES};
        d.files.answers.push_back({FileDialogResult::NotRepresentable, "/tmp/%u[1F600].qdx"});
        d.dialog.Quit();
        EXPECT_FALSE(d.dialog.IsClosing());
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[1].first, saveFailed);
        EXPECT_TRUE(d.dialog.DocumentPath.IsEmpty());

        // No: the program ends without saving.
        boxes.answers = {IDNO};
        d.dialog.Quit();
        EXPECT_TRUE(d.dialog.IsClosing());
    }
    {
        // Unmodified: nothing asked.
        FakeDesktopDialog d;
        boxes.shown.clear();
        d.dialog.Quit();
        EXPECT_TRUE(d.dialog.IsClosing());
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_TRUE(d.files.requests.empty());
    }
}

TEST(OutlinecrafterDlgTest, OpenAsksForAnExistingDocumentAndWaitsForNoBusyEditor) {
    app_test::Application();
    ScriptedBoxes boxes;
    FakeDesktopDialog d;
    d.dialog.DocumentPath.Assign("/home/u/old.qdx");
    d.dialog.DocumentTitle.Assign("old");

    d.dialog.BusyCount = 1;  // a value drag in the editor: open and new do nothing
    d.window.Deliver(WindowMessage{WM_COMMAND, editor_cmd::kFileOpen, 0, nullptr, nullptr, 0});
    d.window.Deliver(WindowMessage{WM_COMMAND, editor_cmd::kFileNew, 0, nullptr, nullptr, 0});
    EXPECT_TRUE(d.files.requests.empty());
    EXPECT_STREQ(d.dialog.DocumentTitle.GetText(), "old");
    d.dialog.BusyCount = 0;

    d.window.Deliver(WindowMessage{WM_COMMAND, editor_cmd::kFileOpen, 0, nullptr, nullptr, 0});  // cancelled
    ASSERT_EQ(d.files.requests.size(), 1u);
    EXPECT_FALSE(d.files.requests[0].save);
    EXPECT_EQ(d.files.requests[0].flags, 0x1004u);
    EXPECT_EQ(d.files.requests[0].initialName, "");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_STREQ(d.dialog.DocumentPath.GetText(), "/home/u/old.qdx");

    // A name no program text can hold: the read failure, the document kept.
    d.files.answers.push_back({FileDialogResult::NotRepresentable, "/tmp/%u[1F600].qdx"});
    d.window.Deliver(WindowMessage{WM_COMMAND, editor_cmd::kFileOpen, 0, nullptr, nullptr, 0});
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, "ファイルの読み込みに失敗しました。\nエラーコード：3");
    EXPECT_STREQ(d.dialog.DocumentPath.GetText(), "/home/u/old.qdx");
    EXPECT_EQ(d.cursor.shows, 0);

    // Save and Save As do not wait for the editor.
    d.dialog.BusyCount = 2;
    d.window.Deliver(WindowMessage{WM_COMMAND, editor_cmd::kFileSaveAs, 0, nullptr, nullptr, 0});
    ASSERT_EQ(d.files.requests.size(), 3u);
    EXPECT_TRUE(d.files.requests[2].save);
    EXPECT_EQ(d.files.requests[2].initialName, "old");
}

TEST(OutlinecrafterDlgTest, NewNamesAnUntitledDocument) {
    app_test::Application();
    ScriptedBoxes boxes;
    FakeDesktopDialog d;
    d.dialog.DocumentPath.Assign("/home/u/old.qdx");
    d.dialog.DocumentTitle.Assign("old");
    d.dialog.Modified = 1;
    boxes.answers = {IDNO};
    d.window.Deliver(WindowMessage{WM_COMMAND, editor_cmd::kFileNew, 0, nullptr, nullptr, 0});
    EXPECT_TRUE(d.dialog.DocumentPath.IsEmpty());
    EXPECT_EQ(QStringFromCp932(d.dialog.DocumentTitle.GetText()), QString::fromUtf8(kUntitledUtf8));
    EXPECT_EQ(d.dialog.Modified, 0);
}

}  // namespace

namespace {

TEST(OutlinecrafterDlgTest, DroppedFilesWaitForNoBusyEditorAndADocumentEndsTheDrop) {
    app_test::Application();
    ScriptedBoxes boxes;
    FakeDesktopDialog d;
    const DroppedFile files[] = {
        {"ab", true},                        // too short to name anything
        {"/tmp/%u[1F600].png", false},       // no program text names it
        {"/tmp/doc.qdx", true},              // opened after the save prompt, and the end
        {"/tmp/other.qdx", true},            // not looked at
    };
    WindowMessage drop{WM_DROPFILES, 0, 0, nullptr, nullptr, 0};
    drop.files = files;
    drop.fileCount = 4;

    d.dialog.BusyCount = 1;
    d.dialog.Modified = 1;
    d.window.Deliver(drop);
    EXPECT_TRUE(boxes.shown.empty());

    d.dialog.BusyCount = 0;
    boxes.answers = {IDOK, IDCANCEL};
    d.window.Deliver(drop);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].first, "%u[1F600]の登録に失敗しました。");
    EXPECT_EQ(boxes.shown[1].first, "イメージが更新されています。保存しますか？");
    EXPECT_EQ(d.dialog.Modified, 1);  // cancelled: the document stays

    // A document whose name no program text can hold: the read failure.
    boxes.shown.clear();
    const DroppedFile unnamed[] = {{"/tmp/%u[1F600].qdx", false}, {"/tmp/doc.qdx", true}};
    drop.files = unnamed;
    drop.fileCount = 2;
    d.window.Deliver(drop);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, "ファイルの読み込みに失敗しました。\nエラーコード：3");
}

}  // namespace
