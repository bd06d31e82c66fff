// A test program, not part of the shipped program: the real program (the
// same entry as main, RunProgram) opens the object dialogs one after the
// other through the toolkit's dialog runner, each with its real handler, and
// holds each one for the screenshot harness to photograph before closing it
// through its Cancel path (as Escape or the close box do):
//
//   objects   the object properties dialog in new mode, over a document of
//             three objects, Master -> frame -> shape (Master is current, so
//             the name "Master-2" and Master's size are proposed)
//   select    the object selection dialog on objects-other.qdx with "star"
//             chosen in its list, as a click would, so that its preview shows
//   depend    the dependency list of "frame"
//   bulkadd   the bulk-add dialog after objects-one.png, objects-two.png and
//             objects-other.qdx were dropped on it (a drop event to the
//             dialog, as the desktop sends it)
//
// The three dropped files must be in the working folder; the document is
// written there by the program (dialogs-sample.qdx). The bulk-add dialog
// lists full paths, so the files are named through /proc/self/cwd: the
// listed paths then read the same in every checkout and build folder.
//
//   dialogs_sample               open, photograph and close the four
//                                dialogs, then end with 0 (1 when a dialog
//                                did not show what it should, or a message
//                                box came up, which is answered Cancel)
//   dialogs_sample --face-check  exit 0 when the interface face covers
//                                Japanese, 77 (skip) when it does not
//
// Each checkpoint names the dialog's own window, so the harness measures
// (and may crop to) the dialog alone. Without the harness every checkpoint
// passes at once and the dialogs flash by.
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/dialog/DependDlg.h"
#include "app/dialog/EditObjectDlg.h"
#include "app/dialog/MenuTable.h"
#include "editor/EditorCommands.h"
#include "app/dialog/OutlinecrafterDlg.h"
#include "app/dialog/QDXSelectDlg.h"
#include "app/dialog/RenameDropDlg.h"
#include "app/main/Program.h"
#include "document/model/QDXCtrl.h"
#include "platform/MessageBox.h"
#include "platform/Utf8.h"
#include "platform/qt/QtDialogRunner.h"
#include "platform/qt/QtHostWindow.h"
#include "platform/qt/QtText.h"
#include "tests/app/SampleProgram.h"

namespace {

constexpr char kDocumentName[] = "dialogs-sample.qdx";
// Master copies frame, which copies shape: frame is used by one object and
// uses one.
constexpr char kDocument[] =
    "QDXTextFormat1.2\n"
    "[Palette]\n"
    "Palette1()\n"
    "Palette2()\n"
    "Palette4()\n"
    "[QDXObject]\n"
    "Master=Render(320,240,ffffffff,1,1,1,0,array(Fill(0,0,1,1,ffffff,255),Copy(0,0,320,240,\"frame\",0,0)))\n"
    "frame=Render(320,240,0,1,1,1,0,array(Square(256,256,2304,1664,3366cc,255),Copy(64,48,192,144,\"shape\",0,0)))\n"
    "shape=Render(192,144,0,1,1,1,0,array(Circle(768,576,480,e08020,255)))\n"
    "[MetaData]\n"
    "TraceName=Master\n"
    "TraceAlphaLv=128\n"
    "[AnimationTest]\n"
    "[EndSection]\n"
    "[BitmapPalette]\n"
    "[EndSection]\n"
    "[GridInfo]\n"
    "[EndSection]\n";

constexpr char kOtherDocument[] = "objects-other.qdx";
constexpr const char* kDropped[] = {"objects-one.png", "objects-two.png", "objects-other.qdx"};
// Where the dropped files are found, the same text wherever the test runs.
constexpr char kDropFolder[] = "/proc/self/cwd/";

// The update period of a dialog's script, and how many periods a dialog is
// given to show itself before the run counts as failed (the harness's own
// timeout ends a photograph that never comes).
constexpr int kTickMs = 50;
constexpr int kShowTicks = 400;

std::string Utf8FromCp932(const std::string& text) { return platform::QStringFromCp932(text.c_str()).toStdString(); }

// What went wrong, printed as it is found; any entry fails the run.
class Failures {
public:
    void Add(std::string what) {
        std::printf("dialogs_sample: %s\n", what.c_str());
        std::fflush(stdout);
        m_list.push_back(std::move(what));
    }
    bool Empty() const noexcept { return m_list.empty(); }

private:
    std::vector<std::string> m_list;
};

// No dialog here should raise a message box; one would wait for a click that
// nobody gives, so it is answered Cancel and counted as a failure.
class NoMessageBoxes final : public platform::IMessageBoxPresenter {
public:
    explicit NoMessageBoxes(Failures& failures) : m_failures(failures) {}
    int32_t Show(void*, const char16_t* text, const char16_t*, uint32_t) override {
        std::string utf8;
        size_t n = 0;
        while (text[n] != 0) ++n;
        platform::Utf16ToUtf8(text, n, utf8);
        m_failures.Add("a message box came up: " + utf8);
        return platform::IDCANCEL;
    }

private:
    Failures& m_failures;
};

// One dialog's part of the run: what is done to it once it shows, what it
// must show then, and the photograph's name.
struct DialogScript {
    int32_t templateId;
    const char* photo;
    // Called once the dialog shows; may act on it as a user would.
    void (*prepare)(QDialog& dialog, Failures& failures);
    // Called before it is announced: what it must show.
    void (*check)(platform::IDialogControls& controls, Failures& failures);
};

template <typename Widget>
Widget* Control(QDialog& dialog, int32_t id) {
    return dialog.findChild<Widget*>(QString::number(id));
}

void NoPreparation(QDialog&, Failures&) {}

// "star" chosen in the object list, as a click chooses it: the list tells the
// handler, which draws the preview.
void ChooseStar(QDialog& dialog, Failures& failures) {
    auto* list = Control<QListWidget>(dialog, CQDXSelectDlg::kObjectList);
    const QList<QListWidgetItem*> found =
        list != nullptr ? list->findItems(QStringLiteral("star"), Qt::MatchExactly) : QList<QListWidgetItem*>{};
    if (found.isEmpty()) {
        failures.Add("the object selection dialog lists no \"star\"");
        return;
    }
    list->setCurrentItem(found.front());
}

// The three files dropped on the dialog, as the desktop drops them: the drag
// enters the dialog's window, which finds the widget that takes it, and is
// dropped there.
void DropFiles(QDialog& dialog, Failures& failures) {
    QMimeData data;
    QList<QUrl> urls;
    for (const char* name : kDropped) urls.push_back(QUrl::fromLocalFile(QString::fromUtf8(kDropFolder) + name));
    data.setUrls(urls);
    QWindow* window = dialog.windowHandle();
    const QPointF at(dialog.width() / 2.0, dialog.height() / 3.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    if (!enter.isAccepted() || !drop.isAccepted()) failures.Add("the bulk-add dialog did not take the drop");
}

void ExpectText(platform::IDialogControls& controls, int32_t id, const char* utf8, const char* what,
                Failures& failures) {
    std::string text;
    controls.GetText(id, text);
    if (Utf8FromCp932(text) != utf8)
        failures.Add(std::string(what) + " shows \"" + Utf8FromCp932(text) + "\", not \"" + utf8 + "\"");
}

void CheckObjects(platform::IDialogControls& controls, Failures& failures) {
    ExpectText(controls, CEditObjectDlg::kName, "Master-2", "the proposed name", failures);
    ExpectText(controls, CEditObjectDlg::kVectorWidth, "320", "the proposed width", failures);
}

void CheckSelect(platform::IDialogControls& controls, Failures& failures) {
    ExpectText(controls, CQDXSelectDlg::kStatusLine, "大きさ：64 x 64", "the selection's status line", failures);
}

// The list it opens on: the objects that draw with "frame".
void CheckDepend(platform::IDialogControls& controls, Failures& failures) {
    ExpectText(controls, CDependDlg::kList, "Master", "the dependency list of \"frame\"", failures);
}

void CheckBulkAdd(platform::IDialogControls& controls, Failures& failures) {
    const int32_t listed = controls.ItemCount(CRenameDropDlg::kFileList);
    if (listed != 3) failures.Add("the bulk-add dialog lists " + std::to_string(listed) + " files, not 3");
}

constexpr DialogScript kScripts[] = {
    {CEditObjectDlg::kTemplateId, "objects", NoPreparation, CheckObjects},
    {CQDXSelectDlg::kTemplateId, "select", ChooseStar, CheckSelect},
    {CDependDlg::kTemplateId, "depend", NoPreparation, CheckDepend},
    {CRenameDropDlg::kTemplateId, "bulkadd", DropFiles, CheckBulkAdd},
};

const DialogScript* ScriptOf(int32_t templateId) {
    for (const DialogScript& script : kScripts)
        if (script.templateId == templateId) return &script;
    return nullptr;
}

// Stands between the toolkit's dialog and its handler: passes everything on
// and, once the dialog shows, runs its script on a timer of the dialog's own
// (inside the dialog's modal loop): prepare, check, announce, and after the
// photograph the Cancel path.
class ScriptedHandler final : public platform::IDialogHandler {
public:
    ScriptedHandler(platform::IDialogHandler& handler, const DialogScript& script, Failures& failures)
        : m_handler(handler), m_script(script), m_failures(failures) {}

    void OnInitDialog(platform::IDialogControls& controls) override {
        m_handler.OnInitDialog(controls);
        // The runner's dialog is both the controls and the window.
        auto* dialog = dynamic_cast<QDialog*>(&controls);
        if (dialog == nullptr) {
            m_failures.Add(std::string("no window for the dialog ") + m_script.photo);
            controls.End(platform::IDCANCEL);
            return;
        }
        m_checkpoints.emplace(*dialog);
        auto* timer = new QTimer(dialog);
        timer->setInterval(kTickMs);
        QObject::connect(timer, &QTimer::timeout, dialog, [this, dialog, &controls] { Tick(*dialog, controls); });
        timer->start();
    }
    void OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) override {
        m_handler.OnCommand(controls, id, notification);
    }
    void OnDropFiles(platform::IDialogControls& controls, std::span<const platform::DroppedFile> files) override {
        m_handler.OnDropFiles(controls, files);
    }

    bool Photographed() const noexcept { return m_photographed; }

private:
    void Tick(QDialog& dialog, platform::IDialogControls& controls) {
        if (m_closing) return;
        ++m_ticks;
        if (m_step == 0) {
            const bool shown = dialog.isVisible() && dialog.windowHandle() != nullptr &&
                               dialog.windowHandle()->isExposed();
            if (!shown) {
                if (m_ticks > kShowTicks) {
                    m_failures.Add(std::string("the dialog ") + m_script.photo + " did not show");
                    Close(dialog);
                }
                return;
            }
            m_script.prepare(dialog, m_failures);
            m_step = 1;
            return;
        }
        if (m_step == 1) {
            // A period for the prepared state to be drawn before it is checked.
            m_script.check(controls, m_failures);
            m_step = 2;
        }
        if (!m_checkpoints->Passed(m_script.photo)) return;
        m_photographed = true;
        Close(dialog);
    }
    // Escape's and the close box's way out: the handler's Cancel.
    void Close(QDialog& dialog) {
        m_closing = true;
        dialog.reject();
    }

    platform::IDialogHandler& m_handler;
    const DialogScript& m_script;
    Failures& m_failures;
    std::optional<sample_program::Checkpoints> m_checkpoints;
    int m_ticks = 0;
    int m_step = 0;
    bool m_closing = false;
    bool m_photographed = false;
};

// The toolkit's dialog runner over the program's window, with each scripted
// dialog's handler wrapped; dialogs without a script fail the run.
class ScriptedDialogs final : public platform::IDialogRunner {
public:
    explicit ScriptedDialogs(Failures& failures) : m_failures(failures) {}
    void SetParent(QWidget* parent) { m_runner.emplace(parent); }

    int32_t RunModal(const platform::DialogTemplate& dialog, platform::IDialogHandler& handler) override {
        const DialogScript* script = ScriptOf(dialog.id);
        if (script == nullptr || !m_runner) {
            m_failures.Add("an unexpected dialog " + std::to_string(dialog.id));
            return 0;
        }
        ScriptedHandler scripted(handler, *script, m_failures);
        const int32_t result = m_runner->RunModal(dialog, scripted);
        if (!scripted.Photographed()) m_failures.Add(std::string("the dialog ") + script->photo + " was not photographed");
        ++m_shown;
        return result;
    }
    int Shown() const noexcept { return m_shown; }

private:
    Failures& m_failures;
    std::optional<platform::QtDialogRunner> m_runner;
    int m_shown = 0;
};

class DialogsHooks final : public IProgramHooks {
public:
    DialogsHooks() : m_boxes(m_failures), m_dialogs(m_failures) {}

    platform::IMessageBoxPresenter* MessageBoxes() override { return &m_boxes; }
    platform::IDialogRunner* Dialogs() override { return &m_dialogs; }
    void Started(ProgramSession& session) override {
        m_dialogs.SetParent(&session.window);
        // The pointer away from where the dialogs show, so that no control
        // is drawn hovered.
        QCursor::setPos(0, 0);
        // A steady caret: a blinking one in the focused field would show in
        // some photographs and not in others.
        QApplication::setCursorFlashTime(0);
    }
    // Between frames: once the editor has opened the document and drawn a
    // few frames, the dialogs one after the other (each holds this call in
    // its own modal loop), then the end.
    void AfterFrame(ProgramSession& session) override {
        if (m_done || !session.dialog.GetEditorScene().IsEntered() || ++m_frames < kFramesBefore) return;
        m_done = true;
        COutlinecrafterDlg& dialog = session.dialog;
        IEditorShell& shell = dialog.GetEditorShell();

        // As the object window's "追加" opens it.
        CStr_base<64> name;
        if (shell.RunObjectDialog(nullptr, name)) m_failures.Add("the object properties dialog was not cancelled");

        CQDXSelectDlg select(dialog.Services().dialogs);
        if (select.DoModalForFile(kOtherDocument) != platform::IDCANCEL)
            m_failures.Add("the object selection dialog was not cancelled");

        auto* frame = dialog.GetEditorScene().document.Objects.Find("frame");
        if (frame == nullptr) m_failures.Add("the document has no \"frame\"");
        else shell.RunDependencyDialog(frame->GetValue());

        // The menu's item.
        dialog.OnCommand(editor_cmd::kBulkAddLinks);

        if (m_dialogs.Shown() != int(std::size(kScripts)))
            m_failures.Add(std::to_string(m_dialogs.Shown()) + " dialogs were shown, not " +
                           std::to_string(std::size(kScripts)));
        // The host's own shutdown, without the save question.
        dialog.CQRKWindowCtrl::Quit();
    }
    int Finished(int status) override {
        if (status != 0) return status;
        if (!m_done) m_failures.Add("the program ended before the dialogs were shown");
        return m_failures.Empty() ? 0 : 1;
    }

private:
    static constexpr int kFramesBefore = 10;
    Failures m_failures;
    NoMessageBoxes m_boxes;
    ScriptedDialogs m_dialogs;
    int m_frames = 0;
    bool m_done = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--face-check") == 0) {
        if (sample_program::InterfaceFaceIsJapanese()) return 0;
        std::printf("SKIP: the interface face covers no Japanese here\n");
        return 77;
    }
    {
        std::ofstream document(kDocumentName, std::ios::binary | std::ios::trunc);
        document << kDocument;
        if (!document.flush()) {
            std::fprintf(stderr, "dialogs_sample: cannot write %s in the working folder\n", kDocumentName);
            return 1;
        }
    }
    // The program's command line: the document to open.
    std::string document(kDocumentName);
    char* programArgs[] = {argv[0], document.data(), nullptr};
    DialogsHooks hooks;
    return RunProgram(2, programArgs, &hooks);
}
