#pragma once
// The program's entry, shared by main() and the acceptance driver
// (tests/app/program_driver.cpp): the toolkit, the message boxes, the main
// dialog and its modal loop. main() runs it as it is; a driver runs the same
// program with hooks through which it answers the desktop's questions and
// feeds input frame by frame, as a user at the window would.
class QTranslator;

namespace platform {
class IDialogRunner;
class IFileDialogs;
class IFontDialog;
class IMessageBoxPresenter;
class IWaitCursor;
class QtHostWindow;
}  // namespace platform
class COutlinecrafterDlg;

// What a driver reaches of the running program: the window, whose input entry
// (QtHostWindow::Deliver) takes the Windows-style messages a user's input
// becomes, and the main dialog.
struct ProgramSession {
    platform::QtHostWindow& window;
    COutlinecrafterDlg& dialog;
};

// A driver's hooks. Every call runs on the GUI thread.
class IProgramHooks {
public:
    virtual ~IProgramHooks() = default;
    // The message boxes to show instead of the toolkit's (null: the
    // toolkit's). Asked once, before the window exists.
    virtual platform::IMessageBoxPresenter* MessageBoxes() { return nullptr; }
    // The file dialogs of the main dialog's commands instead of the
    // toolkit's (null: the toolkit's), handed to the dialog with its other
    // desktop services.
    virtual platform::IFileDialogs* FileDialogs() { return nullptr; }
    // The font dialog of the method editor's font row instead of the
    // toolkit's (null: the toolkit's), handed over the same way.
    virtual platform::IFontDialog* FontDialog() { return nullptr; }
    // The template dialogs (settings and export dialogs) instead of the
    // toolkit's (null: the toolkit's), handed over the same way.
    virtual platform::IDialogRunner* Dialogs() { return nullptr; }
    // The busy cursor of the main dialog's commands instead of the window's
    // (null: the window's).
    virtual platform::IWaitCursor* WaitCursor() { return nullptr; }
    // The window and the dialog exist; the window is not shown yet.
    virtual void Started(ProgramSession& /*session*/) {}
    // After every frame message the host has handled (the host runs the
    // frames that are due, normally one), outside any frame: input delivered
    // here reaches the host as the window's own events would, between frames.
    virtual void AfterFrame(ProgramSession& /*session*/) {}
    // The modal loop has ended and the window is gone; `status` is what the
    // program returns. The result is what RunProgram returns.
    virtual int Finished(int status) { return status; }
};

// Runs the program with its command line; null hooks: the plain program.
// Returns the process's exit status.
int RunProgram(int argc, char** argv, IProgramHooks* hooks);

// The program's title, the caption of its message boxes.
inline constexpr char16_t kProgramTitle[] = u"Tarn Outline Crafter Tool";

// Loads the toolkit's own Japanese texts (the buttons and labels of its file,
// font and message dialogs) into `translator` and installs it in the running
// application; false, nothing installed, when the translation file is not
// there. The translator leaves the application when it is destroyed.
bool InstallToolkitTranslations(QTranslator& translator);
