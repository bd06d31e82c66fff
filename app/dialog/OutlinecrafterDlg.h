#pragma once
// COutlinecrafterDlg: the program's main dialog, derived from the host. It
// holds the scenes and the application's document state (path, title,
// modified flag, busy count), builds the menu bar from its table, dispatches
// the menu's commands by a table of handlers, keeps the client area at least
// 640 x 625 with a width that is a multiple of 4, shows the About box from the
// system menu and asks to save a modified document before the program ends.
//
// The desktop services (menu bar, file dialogs, busy cursor) are interfaces:
// the window's own in the program, scripted ones in tests.
//
// The start-up scene hands over to the editor scene (SC_Main), which the
// dialog embeds and serves through IEditorShell: the host, the menu bar, the
// busy count, the modified flag, the commands and the command line. The
// document commands work on the scene's document, settings and panels.
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "app/dialog/ClipboardBitmap.h"
#include "app/dialog/CommandLine.h"
#include "editor/EditorShell.h"
#include "editor/Scene.h"
#include "foundation/strings/Str.h"
#include "host/Scene.h"
#include "host/StartupScene.h"
#include "host/WindowCtrl.h"
#include "platform/DesktopServices.h"

namespace platform {
class QtHostWindow;
}

class COutlinecrafterDlg : public CQRKWindowCtrl {
public:
    // With the window's own desktop services.
    explicit COutlinecrafterDlg(platform::QtHostWindow& window);
    COutlinecrafterDlg(platform::QtHostWindow& window, const platform::DesktopServices& services);
    ~COutlinecrafterDlg() override;

    // Shows the window, initialises the dialog and runs its modal loop until
    // Quit; returns the result (the cancel result after Quit).
    int32_t DoModal();

    // The program's command line, which the editor scene takes when it is
    // entered: a line that is not exact (see CommandLine) opens nothing; the
    // open failure is shown and a new document started instead.
    void SetCommandLine(CommandLine line) { m_commandLine = std::move(line); }

    // ---- the application's document state ----
    // Full path of the document file (code page 932); empty until the
    // document is loaded from or saved to a file.
    CStr_base<64> DocumentPath;
    // The file title of DocumentPath, or "未保存の新規イメージ".
    CStr_base<64> DocumentTitle;
    // The document has changes that are not saved.
    uint8_t Modified = 0;
    // Modal interactions open inside the editor; while above 0 the
    // document-level commands do nothing.
    int32_t BusyCount = 0;

    // ---- overrides of the host ----
    // The program's end: asks to save a modified document first (Cancel, or a
    // save that fails, keeps the program running), then the host's shutdown.
    // Reached from the Exit command, the close box and the cancel command.
    void Quit() override;
    // "FPS:%d WAIT:%d " with the presented frames and the wait figure, the
    // document title, " *" when modified, " - Tarn Outline Crafter Tool".
    void MakeTitle(CStr_base<64>& out, int32_t presents, int32_t updates, int32_t wait) override;
    // The host's processing first, then the dialog's own messages: menu
    // commands, system commands (the About box), sizing, dropped files.
    intptr_t WindowProc(const platform::WindowMessage& message) override;

    // ---- window messages ----
    // Runs a menu command by the dispatch table; false for an id without a
    // handler.
    bool OnCommand(uint32_t id);
    // The About box for the system ids 16..31 (id AND 0xFFF0 equal to 16).
    void OnSysCommand(uint32_t id);
    // Keeps the client area at least 640 x 625 and its width a multiple of 4,
    // moving the dragged edge; rect is the proposed window rectangle.
    void OnSizing(uint32_t edge, platform::Rect& rect);
    // F1: no help. Always true.
    bool OnHelpInfo() { return true; }
    // Files dropped on the window, in order: an image becomes an image-link
    // object named after the file (with its path's backslashes doubled in
    // the definition); a document is opened after the save prompt and ends
    // the drop; other files are skipped. Nothing while BusyCount is above 0.
    void OnDropFiles(const platform::DroppedFile* files, int32_t count);

    // ---- document commands ----
    void OnFileNew();
    void OnFileOpen();
    bool OnFileSave();
    bool OnFileSaveAs();
    // True: go on (saved, or not to be saved); false: stop.
    bool ConfirmSaveChanges();
    // Always true: a failure is shown here and leaves an untitled document.
    bool LoadDocument(const char* path);
    // True when the document was written to path.
    bool SaveDocument(const char* path);
    // True when a file was chosen and written.
    bool SaveDocumentAs();

    // ---- menu commands ----
    void OnAppExit() { Quit(); }
    void OnAppAbout();
    void OnFileRasterize();
    void OnAddPredictionModel();
    void OnEditUndo();
    void OnEditRedo();
    void OnApplyPrediction1();
    void OnApplyPrediction2();
    void OnApplyPrediction3();
    void OnChangeModelList();
    void OnToggleFullScreen() { ToggleFullScreen(); }
    void OnRefreshAllObjects();
    void OnBulkAddLinks();
    void OnToggleAnimationPreview();
    void OnAnimationPreviewSettings();
    void OnToggleGrid();
    void OnGridSettings();

    // The apply commands' common part (number 1..3): the candidate of that
    // number into the method editor's factor, keeping its kind, committed
    // with the tag "pred<number>"; nothing while busy, while that prediction
    // frame is hidden, without that candidate or without a factor of a
    // vector object; a candidate that does not read changes nothing and is
    // reported.
    void ApplyPrediction(int32_t number);
    // The commands of the editor's switches (the view and edit menus' check
    // items): inverts the switch of the command, sets the check mark of its
    // menu item to its new value and asks for the refresh its row of the
    // switch table names. Switches do not wait for a busy editor.
    void ToggleSwitch(uint32_t command);
    // Runs the About box modally.
    void RunAboutBox();

    // One row of the command dispatch table.
    struct CommandRow {
        uint32_t id;
        void (*run)(COutlinecrafterDlg& dialog, uint32_t id);
    };
    static std::span<const CommandRow> CommandTable();

    // Runs the desktop's file dialog for `request`, started where the user
    // works: in the document's folder; for a document never saved, in the
    // folder last chosen in a file dialog (kept in the settings), else in the
    // home folder. A chosen file's folder becomes the folder last chosen.
    // Cancelled when there are no file dialogs.
    platform::FileDialogResult RunFileDialog(platform::FileDialogRequest request, std::string& path);

    const platform::DesktopServices& Services() const noexcept { return m_services; }
    SC_Startup& GetStartupScene() noexcept { return m_startup; }
    SC_Main& GetEditorScene() noexcept { return m_editor; }
    IEditorShell& GetEditorShell() noexcept { return m_shell; }

private:
    // The dialog as the editor scene sees it. The scene's view of the
    // commands has no results; the dialog's own keep theirs for the menu
    // and the save prompt.
    class EditorShell final : public IEditorShell {
    public:
        explicit EditorShell(COutlinecrafterDlg& dialog) noexcept
            : m_dialog(dialog), m_clipboard(dialog.m_services.imageClipboard) {}
        CQRKWindowCtrl& GetHost() override { return m_dialog; }
        platform::IMenuBar* GetMenuBar() override { return m_dialog.m_services.menuBar; }
        platform::ICursor* GetCursor() override { return m_dialog.m_services.cursor; }
        platform::IWaitCursor* GetWaitCursor() override { return m_dialog.m_services.waitCursor; }
        platform::IFontDialog* GetFontDialog() override { return m_dialog.m_services.fontDialog; }
        IClipboardBitmap* GetClipboardBitmap() override { return &m_clipboard; }
        int32_t& BusyCount() override { return m_dialog.BusyCount; }
        void SetModified(bool modified) override { m_dialog.Modified = modified ? 1 : 0; }
        bool IsModified() override { return m_dialog.Modified != 0; }
        void OnCommand(uint32_t id) override { m_dialog.OnCommand(id); }
        void LoadDocument(const char* path) override { m_dialog.LoadDocument(path); }
        void OnFileNew() override;
        const char* GetCommandLine() override;
        bool RunAnimationSettings(AnimationPreviewSettings& values, bool& presetsChanged) override;
        bool RunGridSettings(GridViewSettings& values) override;
        bool RunObjectDialog(QDXObject* object, CStr_base<64>& name) override;
        void RunDependencyDialog(QDXObject& object) override;

    private:
        COutlinecrafterDlg& m_dialog;
        CClipboardBitmap m_clipboard;
        // The command line named no file exactly: the new document the scene
        // then asks for comes after the open failure.
        bool m_commandLineRefused = false;
    };

    void OnInitDialog();

    // ---- the editor's parts of the document commands ----
    // Before a command that replaces, changes or exports the document: the
    // palette editor and its preview editors close (their changes become one
    // undo step; left open they would keep the busy count up and the command
    // would do nothing); then, unless another sub-editor, drag or text edit
    // keeps the editor busy (false: the command waits), the editor is settled
    // (SC_Main::SettleEditor), with takeFocus the focus taken from text
    // fields.
    bool ReadyForCommand(bool takeFocus);
    // The editor's background window takes the focus from text fields.
    void TakeFocusFromTextFields();
    // Drops: whether the file loads as an image (read into `image`);
    // whether the document has an object of that name; creating the
    // image-link object from its definition with the image read as its
    // picture (the file is read once), recording the "NewObject" edit and
    // rebuilding the object list (false when it cannot be created).
    bool ReadImageFile(const char* path, CSprite& image);
    bool ObjectExists(const char* name);
    bool AddLinkObject(const char* name, const char* definition, CSprite&& image);
    // New: the document cleared with its settings, "Master" created, the
    // editor view reset, the trace settings at their defaults.
    void StartNewDocument();
    // Load: the file read into the document; its error code (0 success).
    // The editor holds nothing of the old content afterwards.
    int32_t ReadDocumentFile(const char* path);
    // Load, after success or failure: the settings parsed from the metadata,
    // empty vector objects filled, "Master" made sure of, the editor view
    // reset, the trace settings read.
    void AfterDocumentRead(bool succeeded);
    // Save: the editor settled, the settings written into the metadata, the
    // document written to path; true when written.
    bool WriteDocumentFile(const char* path);
    // The editor view after the document's content changed: "Master" current
    // and in the factor list, the object list rebuilt, the journals emptied,
    // undo and redo grayed, the pens reset, the per-document sections of the
    // draw area read.
    void ResetEditorView();
    // The trace level and object name into the mode bar.
    void SetTrace(uint8_t level, const char* name);
    // The bitmap pens of the bound bitmap object into the settings'
    // "BitmapPalette".
    void StoreBitmapPalette() { m_editor.methodWnd.SaveBitmapPalette(); }
    // Re-renders the current object up to the method editor's factor after
    // the document's objects were marked stale; the view refreshed.
    void RedrawAfterInvalidate(bool allButBitmaps);

    platform::QtHostWindow& m_hostWindow;
    platform::DesktopServices m_services;
    CommandLine m_commandLine;
    EditorShell m_shell{*this};
    SC_Main m_editor;
    SC_Startup m_startup;
};
