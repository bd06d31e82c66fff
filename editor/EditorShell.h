#pragma once
// IEditorShell: what the editor scene needs of the main dialog that owns it.
//
// The dialog (app/) implements it and hands it to the scene at construction;
// tests implement it with a fake. Everything the scene and its windows ask of
// the dialog goes through here: the host it runs in, the menu bar whose check
// marks and grayed items follow the editor's switches, the document state the
// dialog keeps (the modified flag, the busy count) and the dialog's commands
// that the scene's keyboard shortcuts and its start-up run.
//
// CBusyHold is the one way to raise the busy count: an interaction that must
// keep the document commands away (a sub-editor open, a value drag, a text
// edit) holds one for as long as it lasts. Lowering is tied to the hold, so an
// interaction that ends early, or a window destroyed while it is open, never
// leaves the count raised.
#include <cstdint>

#include "foundation/strings/Str.h"

class CQRKWindowCtrl;
class QDXObject;
struct AnimationPreviewSettings;
struct GridViewSettings;
class IClipboardBitmap;

namespace platform {
class ICursor;
class IFontDialog;
class IMenuBar;
class IWaitCursor;
}

class IEditorShell {
public:
    virtual ~IEditorShell() = default;

    // The host whose frame loop runs the scene (the dialog itself).
    virtual CQRKWindowCtrl& GetHost() = 0;
    // The main menu bar; null when there is none (tests, a dialog without one).
    virtual platform::IMenuBar* GetMenuBar() = 0;
    // The mouse cursor that value drags hide and pin; null when there is none
    // (a drag then moves by the arrow keys only).
    virtual platform::ICursor* GetCursor() = 0;
    // The busy cursor, shown while the draw area loads or renders an object
    // the user waits for; null when there is none.
    virtual platform::IWaitCursor* GetWaitCursor() { return nullptr; }
    // The font dialog of the text factors' font row; null when there is none
    // (the row then does nothing).
    virtual platform::IFontDialog* GetFontDialog() { return nullptr; }
    // The system clipboard's bitmap, read by the draw area's paste from the
    // clipboard; null when there is no clipboard (the paste then uses the
    // image copied last).
    virtual IClipboardBitmap* GetClipboardBitmap() { return nullptr; }
    // The animation preview's settings dialog over a copy of the draw area's
    // values and presets: true after OK, with `values` as the user left them
    // and `presetsChanged` set when presets were added or deleted; false
    // (Cancel, or no dialog can be shown) leaves both alone.
    virtual bool RunAnimationSettings(AnimationPreviewSettings& values, bool& presetsChanged) {
        (void)values;
        presetsChanged = false;
        return false;
    }
    // The grid's settings dialog over a copy of the draw area's values: true
    // after OK with `values` changed; false leaves them alone.
    virtual bool RunGridSettings(GridViewSettings& values) {
        (void)values;
        return false;
    }
    // The object properties dialog, for `object` or, when it is null, for a
    // new object: true after OK, with `name` the name of the object created
    // or changed (the dialog has journalled its changes); false (Cancel, or
    // no dialog can be shown) with nothing changed.
    virtual bool RunObjectDialog(QDXObject* object, CStr_base<64>& name) {
        (void)object;
        (void)name;
        return false;
    }
    // The dependency list of `object`, modal; it changes nothing.
    virtual void RunDependencyDialog(QDXObject& object) { (void)object; }
    // The dialog's count of open editor interactions; raised and lowered only
    // through CBusyHold. While it is above 0 the dialog ignores its document
    // commands, drops, undo, redo and the prediction keys.
    virtual int32_t& BusyCount() = 0;
    // The document-modified flag shown in the title.
    virtual void SetModified(bool modified) = 0;
    virtual bool IsModified() = 0;
    // Runs the dialog's handler of a menu command id, as choosing the item does.
    virtual void OnCommand(uint32_t id) = 0;
    // Opens a document file (code page 932 path); a failure is the dialog's to
    // report (it then leaves an empty untitled document).
    virtual void LoadDocument(const char* path) = 0;
    // The new-document command.
    virtual void OnFileNew() = 0;
    // The program's command line without the program itself: the arguments
    // joined by blanks, code page 932; never null.
    virtual const char* GetCommandLine() = 0;
};

// A raise of the busy count that lasts as long as the hold (or until Lower).
class CBusyHold {
public:
    CBusyHold() noexcept = default;
    explicit CBusyHold(IEditorShell& shell) noexcept { Raise(shell); }
    ~CBusyHold() { Lower(); }
    CBusyHold(const CBusyHold&) = delete;
    CBusyHold& operator=(const CBusyHold&) = delete;

    // Raises the count once; false, nothing changed, while already held.
    bool Raise(IEditorShell& shell) noexcept {
        if (m_count != nullptr) return false;
        m_count = &shell.BusyCount();
        ++*m_count;
        return true;
    }
    // Lowers what this hold raised; nothing when it holds nothing.
    void Lower() noexcept {
        if (m_count == nullptr) return;
        --*m_count;
        m_count = nullptr;
    }
    bool IsHeld() const noexcept { return m_count != nullptr; }

private:
    int32_t* m_count = nullptr;
};
