// program_driver: runs the real program (the same entry as main, RunProgram)
// and drives it from a script, frame by frame, as a person at the window
// would: keys, characters, the pointer, buttons, the wheel, menu commands and
// dropped files go through the window's input entry; message boxes, file
// dialogs, font dialogs and the template dialogs (settings, export, object
// dialogs) are answered from the script; photographs are taken by the
// screenshot harness at the script's checkpoints.
//
//   program_driver SCRIPT [PROGRAM ARGUMENTS...]
//
// The arguments after the script are the program's command line. Relative
// paths in the script are taken from the driver's working folder. Under the
// screenshot harness (tests/app/xvfb-harness.sh, as program-acceptance.sh
// runs it) `photo` announces its checkpoint and holds the state until the
// harness has photographed it; without the harness a photograph passes at
// once, so a script can be tried on any display.
//
// Exit status: 0 when every command ran, every expectation held, every
// queued answer was taken and the program ended through the script's quit;
// 1 when the script failed while running (the reason is printed with its
// line, and the program is ended); 2 for a usage error or a script that does
// not parse (nothing is run then).
//
// ---- The script ---------------------------------------------------------------
//
// One command a line; blank lines and lines starting with "#" are skipped.
// Arguments are separated by blanks; an argument in double quotes may hold
// blanks. Quoted arguments and free text know the escapes \\ \" \n \r \t and
// \uXXXX. Coordinates are client-area pixels (x right, y down from the top
// left of the area under the menu bar). A command that gives input takes
// frames as a person would: every input command ends with the next frame, so
// that the program has seen it before the next command.
//
//   frames N                 let N frames pass (1..100000)
//   key [MOD+...]KEY         press and release a key: the modifiers (ctrl,
//                            shift, alt) and the key go down, one frame
//                            later they come up. KEY: a letter or digit,
//                            a Windows name (VK_RETURN, VK_ESCAPE, VK_F5,
//                            VK_NUMPAD3, VK_OEM_PLUS, ...) or 0xNN.
//                            e.g. "key ctrl+Z", "key VK_DELETE"
//   keydown KEY, keyup KEY   one half of a key press (hold a key over other
//                            commands)
//   char TEXT                types TEXT (the rest of the line, or one quoted
//                            argument): one WM_CHAR per UTF-16 unit. Keys
//                            are not translated into characters: a text
//                            field gets its text from char
//   move X Y                 the pointer to (X, Y)
//   click X Y, rclick X Y    the pointer to (X, Y); a frame later the left
//                            (right) button goes down, a frame later up
//   drag X1 Y1 X2 Y2         left button down at (X1, Y1), moved to (X2, Y2)
//                            in 8 steps, one a frame, then up
//   tap X Y                  the pointer to (X, Y) and the left button down
//                            and up again, all before the next frame (a
//                            quick click, a touchpad tap)
//   buttondown X Y, buttonup the left button down at (X, Y) (the pointer
//                            there, a frame later the button), or up where
//                            the pointer is: hold the button over other
//                            commands
//   busy-move X Y            queues a pointer move to (X, Y), made the next
//                            time the program shows its busy cursor (a first
//                            render, a document read), in the middle of that
//                            frame: a person moving on while the program
//                            works. Queued like an answer, before the command
//                            whose frame gets busy; no frame passes
//   busy-click X Y [X2 Y2]   queues a click, made the next time the program
//                            shows its busy cursor, in the middle of that
//                            frame: the pointer to (X, Y), the left button
//                            down and up there, and the pointer on to
//                            (X2, Y2). The button's messages reach the
//                            program after that frame, as the window system
//                            holds a click made while the program works.
//                            Queued like busy-move; no frame passes
//   cursor X Y               the mouse cursor to the SCREEN point (X, Y)
//                            through the program's cursor service, no
//                            message: a value drag pins the hidden cursor at
//                            screen (320, 240) and reads how far it moved,
//                            so "cursor 360 240" drags 40 pixels right
//   wheel X Y N [ctrl|shift] the pointer to (X, Y), then N notches (negative:
//                            towards the user), one a frame, with the
//                            modifier key held around them
//   menu ID                  the menu bar's command ID (WM_COMMAND),
//                            decimal or 0x hex
//   drop PATH...             the files dropped on the window (WM_DROPFILES)
//   answer-box ANSWER        queues the answer to the next message box:
//                            IDOK, IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY,
//                            IDIGNORE, IDTRYAGAIN, IDCONTINUE. Boxes appear
//                            inside the command that causes them, so the
//                            answer comes before that command
//   answer-file PATH|cancel  queues the answer to the next file dialog
//   answer-font FACE SIZE STYLE, answer-font cancel
//                            queues the answer to the next font dialog (the
//                            method editor's font row of a text factor):
//                            FACE (UTF-8) at SIZE tenths of a point
//                            (1..100000), STYLE letters of "bius" (bold,
//                            italic, underline, strike-out) or "-" for none.
//                            The dialog opens on the face as the factor
//                            names it, so answering with that face keeps it
//                            as written. e.g. answer-font "MS UI Gothic" 240 -
//   answer-dialog TEMPLATE   queues the answer to the next template dialog
//     ...                    (settings, export, object dialogs ...), which
//   end-dialog               must be the one of dialog template TEMPLATE
//                            (e.g. 138, the grid settings). The lines
//                            between, in order, are what the user does in it
//                            once it has opened; ID is a control's id:
//     dialog-type ID "TEXT"  types TEXT (UTF-8; the field keeps what its
//                            limit allows) into edit field ID, replacing
//                            what it held (not into a read-only field)
//     dialog-tick ID 0|1     clears or ticks check box ID (a click, which the
//                            dialog hears of, when that changes it); on a
//                            radio button only 1: a click that checks it
//                            and clears the others of its group (when it is
//                            checked already, nothing happens); no click
//                            clears a radio button, so 0 is an error there
//     dialog-choose ID INDEX, dialog-choose ID "ENTRY"
//                            chooses an entry of list ID (a drop-down list
//                            or a list box) by its index from 0 or (in
//                            quotes) by its exact text; the dialog hears of
//                            the choice
//     dialog-press ID        presses button ID (1 is OK, 2 Cancel)
//     dialog-close           the dialog's close box (or Escape): Cancel
//                            (id 2) reaches the dialog, also one without a
//                            Cancel button
//     dialog-drop PATH...    drops the files on the dialog, in this order,
//                            as the desktop would: relative paths are taken
//                            from the working folder, each path reaches the
//                            dialog in code page 932 (a name code page 932
//                            cannot hold arrives marked as not
//                            representable); only for a dialog that takes
//                            dropped files (e.g. 137, the bulk add)
//     dialog-expect ID "TEXT"
//                            checks that control ID (a text view, a label,
//                            an edit or read-only field, a button) shows
//                            exactly TEXT (UTF-8); the lines of a text view
//                            are separated by "\r\n", e.g.
//                              dialog-expect 1000 "B\r\nC"
//     dialog-picture ID FILE writes what picture control ID shows (the
//                            picture the dialog set, from the control's
//                            corner, clipped to it, as opaque pixels) as a PNG
//                            file FILE, relative to the working folder. The
//                            acceptance runner compares it byte for byte
//                            with a reviewed copy: program-acceptance.sh
//                            --file FILE=REVIEWED.png (the PNG writer is the
//                            program's own, so equal pixels give equal
//                            files); review the first run's work/FILE and
//                            keep it as REVIEWED.png
//                            The last action must close the dialog. An
//                            action fails on a control the dialog does not
//                            have, on one of another kind and on a disabled
//                            one (reading one with dialog-expect or
//                            dialog-picture is allowed). Boxes and file
//                            dialogs that a press (or a drop) opens take
//                            their own queued answers, queued before the
//                            command that opens the dialog (a block holds no
//                            other command); a dialog that a press opens
//                            takes the next block, written after this one.
//                            e.g.
//                              answer-box IDOK
//                              answer-dialog 138
//                                dialog-type 1000 "0"
//                                dialog-press 1
//                                dialog-type 1000 "16"
//                                dialog-press 1
//                              end-dialog
//                              menu 32894
//                            refuses a grid width of 0 (the box), then takes 16
//   expect-box TEXT          a message box whose text holds TEXT (UTF-8) has
//                            been shown since the last expect-box
//   photo NAME               holds the state until the harness has
//                            photographed it as NAME.png (letters, digits,
//                            "-", "_", "."; each name once)
//   quit                     the window's close box (the program may ask
//                            first: queue the answer before)
//
// Failures, each reported with its line: a box, a file dialog, a font
// dialog or a template dialog that comes with no answer queued (the box gets
// its default button, the dialog is cancelled), an answer that names no
// button of its box, a dialog answer for another template, an action on a
// control the dialog does not have (or of another kind), on a disabled
// control ("control ID of the dialog (template N) is disabled"), typing into
// a read-only field, a radio button "ticked" 0, a drop on a dialog that takes
// no files, a dialog-expect whose text differs (both texts are shown), a
// dialog-picture of a picture control that shows nothing or a file that
// cannot be written, a dialog still open after its answer, an expect-box
// that finds no box, the script ending while the program still runs, the
// program ending before the script does, and answers (or busy-moves) queued
// that were never asked for.
#include <QCursor>
#include <QMetaObject>
#include <QPoint>
#include <QWidget>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/dialog/OutlinecrafterDlg.h"
#include "app/main/Program.h"
#include "editor/panels/DrawWnd.h"
#include "platform/WaitCursor.h"
#include "platform/qt/QtHostWindow.h"
#include "tests/app/ProgramScript.h"
#include "tests/app/SampleProgram.h"

namespace {

constexpr int kPassed = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
// A script is a few hundred lines; anything near this is not one.
constexpr std::streamsize kMaxScriptBytes = 1 << 20;

// The running program as the script reaches it.
class ProgramInput final : public acceptance::IProgramInput {
public:
    ProgramInput(ProgramSession& session, sample_program::Checkpoints& checkpoints)
        : m_session(session), m_checkpoints(checkpoints) {}

    void Deliver(const platform::WindowMessage& message) override { m_session.window.Deliver(message); }
    void Post(const platform::WindowMessage& message) override {
        platform::QtHostWindow* window = &m_session.window;
        QMetaObject::invokeMethod(window, [window, message] { window->Deliver(message); }, Qt::QueuedConnection);
    }
    void MovePointer(int32_t clientX, int32_t clientY) override {
        QCursor::setPos(m_session.window.ClientArea()->mapToGlobal(QPoint(clientX, clientY)));
    }
    void MoveCursor(int32_t screenX, int32_t screenY) override {
        m_session.window.Cursor().SetPos(screenX, screenY);
    }
    void ClientToScreen(int32_t& x, int32_t& y) override {
        const QPoint p = m_session.window.ClientArea()->mapToGlobal(QPoint(x, y));
        x = p.x();
        y = p.y();
    }
    bool PhotoTaken(const std::string& name) override { return m_checkpoints.Passed(name.c_str()); }
    bool Behind() override {
        const QRKFramePacing& pacing = m_session.dialog.GetPacing();
        return pacing.resync || pacing.accumulator > QRKWDrawWnd::kBacklogLimit;
    }
    // The host's own shutdown, without the main dialog's questions.
    void EndProgram() override { m_session.dialog.CQRKWindowCtrl::Quit(); }

private:
    ProgramSession& m_session;
    sample_program::Checkpoints& m_checkpoints;
};

// The program's busy cursor: while it is shown the program is working in
// the middle of a frame, and the script's queued busy-move is made then.
class BusyCursor final : public platform::IWaitCursor {
public:
    BusyCursor(acceptance::ScriptRunner& runner, std::unique_ptr<ProgramInput>& input)
        : m_runner(runner), m_input(input) {}
    void Show() override {
        if (m_input != nullptr) m_runner.Busy(*m_input);
    }
    void Restore() override {}

private:
    acceptance::ScriptRunner& m_runner;
    std::unique_ptr<ProgramInput>& m_input;
};

class ScriptHooks final : public IProgramHooks {
public:
    explicit ScriptHooks(acceptance::ScriptRunner& runner) : m_runner(runner), m_busy(runner, m_input) {}

    platform::IMessageBoxPresenter* MessageBoxes() override { return &m_runner; }
    platform::IFileDialogs* FileDialogs() override { return &m_runner; }
    platform::IFontDialog* FontDialog() override { return &m_runner; }
    platform::IDialogRunner* Dialogs() override { return &m_runner; }
    platform::IWaitCursor* WaitCursor() override { return &m_busy; }
    void Started(ProgramSession& session) override {
        m_checkpoints = std::make_unique<sample_program::Checkpoints>(session.window);
        m_input = std::make_unique<ProgramInput>(session, *m_checkpoints);
    }
    void AfterFrame(ProgramSession&) override {
        if (m_input != nullptr) m_runner.Frame(*m_input);
    }
    int Finished(int status) override {
        m_input.reset();
        m_checkpoints.reset();
        const int verdict = m_runner.Finish();
        return status != 0 ? status : verdict;
    }

private:
    acceptance::ScriptRunner& m_runner;
    std::unique_ptr<sample_program::Checkpoints> m_checkpoints;
    std::unique_ptr<ProgramInput> m_input;
    BusyCursor m_busy;
};

bool ReadScript(const char* path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream content;
    std::vector<char> chunk(65536);
    std::streamsize total = 0;
    while (file.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || file.gcount() > 0) {
        total += file.gcount();
        if (total > kMaxScriptBytes) return false;
        content.write(chunk.data(), file.gcount());
    }
    text = content.str();
    return !file.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: program_driver SCRIPT [PROGRAM ARGUMENTS...]\n");
        return kUsage;
    }
    std::string text;
    if (!ReadScript(argv[1], text)) {
        std::fprintf(stderr, "program_driver: cannot read the script %s (or it is over %lld bytes)\n", argv[1],
                     static_cast<long long>(kMaxScriptBytes));
        return kUsage;
    }
    std::vector<acceptance::Step> steps;
    std::string error;
    if (!acceptance::ParseScript(text, steps, error)) {
        std::fprintf(stderr, "program_driver: %s: %s\n", argv[1], error.c_str());
        return kUsage;
    }
    std::string folder(PATH_MAX, '\0');
    if (getcwd(folder.data(), folder.size()) == nullptr) {
        std::fprintf(stderr, "program_driver: no working folder: %s\n", std::strerror(errno));
        return kUsage;
    }
    folder.resize(std::strlen(folder.c_str()));

    // The program's command line: its own name, then what follows the script.
    std::vector<char*> programArgs{argv[0]};
    for (int i = 2; i < argc; ++i) programArgs.push_back(argv[i]);
    programArgs.push_back(nullptr);
    int programArgc = static_cast<int>(programArgs.size()) - 1;

    acceptance::ScriptRunner runner(std::move(steps), folder, stdout);
    ScriptHooks hooks(runner);
    const int status = RunProgram(programArgc, programArgs.data(), &hooks);
    if (status == kPassed) {
        std::printf("program_driver: %s: every command ran\n", argv[1]);
        return kPassed;
    }
    for (const std::string& failure : runner.Errors()) std::printf("program_driver: %s: %s\n", argv[1], failure.c_str());
    return kFailed;
}
