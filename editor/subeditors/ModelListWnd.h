#pragma once
// QRKWModelListWnd: the prediction model-list window. It lives in a framed list
// window that covers the editor (the list of model lists by name) as a bar of
// buttons along the frame's bottom edge with its name field. The scene sizes
// the whole by resizing this window to the client area: the frame takes that
// rectangle and the bar its bottom.
//
// The catalogue of model lists is kept in the settings under "/ModelList":
// "ModelNames[i]" holds one entry per list in creation order, written
// "name\nfile" with the file "<number>.qdml" in the model-list folder;
// "NextID" the number of the next file, "SelectedModel" the entry text of the
// active list ("\n\n" for none) and "Mode" the sort order of the chooser.
//
// The bar: state 0 closed (the list hidden), 1 choosing (新規作成, 名前変更,
// the sort-mode label, OK, キャンセル), 2 creating and 3 renaming (the name box,
// 作成実行 / 変更実行, 中止). OK makes the selected list active by loading its
// file into the prediction engine's database.
//
// The active list is remembered by its file, not by the list's selection: a
// rebuild of the list (a new sort mode, a new or renamed entry) finds it again
// by that file, so the add-model command always writes the models back to the
// file they were loaded from. File names in the settings are taken only in
// the form the window writes them ("<digits>.qdml"); anything else counts as a
// list that cannot be read, and no path is made from it.
#include <cstdint>

#include "foundation/containers/StrArray.h"
#include "foundation/strings/Str.h"
#include "windows/Window.h"
#include "windows/widgets/EditWidget.h"
#include "windows/widgets/ListWindow.h"

class SC_Main;

class QRKWModelListWnd : public CQRKWnd {
public:
    enum : int32_t { kClosed = 0, kChoosing = 1, kCreating = 2, kRenaming = 3 };

    explicit QRKWModelListWnd(SC_Main& scene) noexcept : m_scene(scene) {}
    ~QRKWModelListWnd() override = default;

    // ---- window operations ----
    // Makes the three windows, each only when the one before it was made: the
    // framed list over (0, 0, W, H) with its list at (5, 5, W - 10, H - 35),
    // then this window as a child of the frame at (5, H - 30, W - 10, 25), then
    // the name field as its child at (1, 1, 200, 25) with a white background.
    // All hidden. When a step fails the windows made before it are closed.
    bool Create(CQRKWndMgr* manager, int32_t width, int32_t height);
    // The frame over (x, y, w, h), its list inset and laid out again
    // (SetupList), and this window along the frame's bottom: (5, h - 30,
    // w - 10, 25). Sets the redraw flag. False when a step fails.
    bool ResizeWindow(int32_t x, int32_t y, int32_t width, int32_t height) override;
    // The list's margins (left 3, right 2, top 3, bottom 2), one column per
    // 200 pixels of the list window's width, the view back at the top, and a
    // relayout. True.
    bool SetupList();
    // Every child, then the own redraw flag.
    void Refresh() override;
    // The name field, the bar's clicks and the drawing of the bar.
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;

    // ---- the model lists ----
    // First set-up when the editor starts (after Create): the list's look, the
    // catalogue, and the active list loaded into the engine. A list that
    // cannot be loaded is reported and none is active. False when the
    // catalogue cannot be read.
    bool Setup();
    // Rebuilds Entries (in the sort mode) and the list from the settings,
    // keeping the list's selected entry selected; CurrentIndex is the active
    // list's entry in the new order. False, with a message, at an entry
    // without a line break (the rows before it stay).
    bool FillFromSettings();
    // The menu's "change model list": from state 0, opens the chooser (state 1,
    // the list shown). False when the window was not closed.
    bool OpenChooser();
    // Selects only the list's row `index`; an index outside the rows leaves
    // no row selected.
    void SelectEntry(int32_t index);
    // The path of the active list's file; false when no list is active (or
    // the model-list folder is unknown).
    bool GetActiveFilePath(CStr_base<64>& path) const;

    // The file name of a catalogue entry: its text after the first line break
    // (the whole text without one). False unless that name is "<digits>.qdml"
    // with 1 to 9 digits.
    static bool EntryFileName(const char* entry, CStr_base<64>& file);
    // The sort-mode label of a mode, null outside 0..3.
    static const char* ModeLabel(int32_t mode) noexcept;

    // ---- state ----
    uint8_t redraw = 1;
    int32_t State = kClosed;
    bool EditOpen = false;
    CStr_base<64> NameText;
    // The catalogue entries in display order.
    CStrArray_base<64> Entries;
    // The active list's index in Entries, -1 for none.
    int32_t CurrentIndex = -1;
    // The file the engine's models were loaded from ("" for none).
    CStr_base<64> ActiveFile;

    QRKWListWindow<QRKWFrame>& GetListWindow() noexcept { return ListWindow; }
    QRKWEdit& GetNameField() noexcept { return NameEdit; }

    // Declared before the name field so that it goes last: this window and
    // the field are its children.
    QRKWListWindow<QRKWFrame> ListWindow;
    QRKWEdit NameEdit;

private:
    void Click(int32_t x);
    void ClickChoosing(int32_t x);
    void ClickEnteringName(int32_t x);
    // OK: false (the chooser stays open) when the chosen list cannot be read.
    bool Choose();
    // The two name commands; false when nothing was made or changed.
    bool CreateList();
    bool RenameSelected();
    // Opens the name field on NameText.
    void OpenNameField();
    // The sort mode stored in the settings (0 when missing or unreadable).
    int32_t ReadMode();
    // The models of the entry loaded; the path (or the refused file name)
    // in `shown` for the message. False when the entry names no readable list.
    bool LoadEntry(const char* entry, CStr_base<64>& shown);
    // Forgets the active list: no models, "SelectedModel" none.
    void DropActiveList();
    // Saves the settings file; reports a failure.
    void SaveSettings();
    // Index in Entries of the entry whose file is ActiveFile, -1 for none.
    int32_t FindActiveEntry() const;
    void PaintBar();

    SC_Main& m_scene;
};
