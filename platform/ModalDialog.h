#pragma once
// Modal dialogs made from a template: a table of controls (kind, id, text and
// rectangle in dialog units) that the program's window glue builds with the
// toolkit (platform/qt/QtDialogRunner) and that tests and the acceptance
// driver run in memory (tests/support/FakeDialogs.h). The dialog's behaviour
// is a handler of our own, free of any toolkit: it fills the controls when
// the dialog opens, answers button clicks and list selections, reads the
// controls and ends the dialog with a result.
//
// Texts are code page 932 on both sides. Control ids and result codes keep
// the numbers the dialogs were designed with (IDOK 1, IDCANCEL 2, see
// MessageBox.h), because handlers compare them as plain numbers.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/HostWindow.h"

namespace platform {

enum class DialogControlKind : uint8_t {
    kButton,         // push button
    kDefaultButton,  // the push button that Enter clicks
    kStatic,         // a label
    kGroupBox,       // a titled frame around other controls
    kEdit,           // one-line text field, scrolling horizontally
    kDropDownList,   // a list to choose one entry from (no typing), unsorted
    kCheckBox,       // a check box that toggles itself
    // A radio button that checks itself when clicked. A run of radio buttons
    // next to each other in tab order is one group: checking one (by a click
    // or by SetChecked) clears the others of its run.
    kRadioButton,
    kReadOnlyEdit,   // a one-line field that only the program fills
    // A read-only text of many lines (CR LF between lines): lines are not
    // wrapped but scroll across; a vertical scroll bar.
    kTextView,
    // A list box showing its entries in the order added; the user selects one
    // entry (a selection change is reported).
    kListBox,
    // A list box that keeps its entries sorted (ListBoxSortsBefore): AddItem
    // inserts in order and returns the entry's place.
    kSortedListBox,
    // A black frame that shows a picture the handler sets (SetPicture),
    // copied 1:1 from the control's top-left corner over the frame line and
    // clipped to the control.
    kPicture,
};

// The order of a sorted list box: the code page 932 texts compared byte by
// byte with the ASCII letters folded to upper case; texts equal so far by
// their plain bytes; shorter first.
bool ListBoxSortsBefore(const char* a, const char* b) noexcept;

// Pixels of `units` dialog units across (horizontal) or down: the
// template's 8-point face has 6 x 13-pixel base units, 4 units across and 8
// down. Rounded to the nearest pixel, halves away from zero.
constexpr int32_t DialogUnitsToPixels(int32_t units, bool horizontal) noexcept {
    const int64_t base = horizontal ? 6 : 13;
    const int64_t parts = horizontal ? 4 : 8;
    const int64_t scaled = int64_t{units} * base;
    const int64_t pixels = scaled >= 0 ? (scaled + parts / 2) / parts : -((-scaled + parts / 2) / parts);
    return static_cast<int32_t>(pixels);
}

struct DialogControl {
    DialogControlKind kind = DialogControlKind::kStatic;
    // -1 for a label or frame that nothing refers to.
    int32_t id = -1;
    // The control's text (code page 932); a list's is ignored.
    const char* text = "";
    // Dialog units of the template's 8-point face (a unit is a quarter of
    // the average character width across, an eighth of its height down). A
    // drop-down list's height is that of its opened list.
    int16_t x = 0, y = 0, width = 0, height = 0;
};

struct DialogTemplate {
    // The template's number (the window's object name).
    int32_t id = 0;
    // The title bar's text (code page 932).
    const char* title = "";
    // The client area in dialog units.
    int16_t width = 0, height = 0;
    // In tab order.
    std::span<const DialogControl> controls;
    // Files dropped on the dialog reach the handler's OnDropFiles.
    bool acceptsFiles = false;
};

// Notifications of OnCommand.
inline constexpr uint32_t kButtonClicked = 0;  // a button was pressed (also OK and Cancel)
inline constexpr uint32_t kSelectionChanged = 1;  // the user chose another entry of a list

// The controls of a dialog while it runs.
class IDialogControls {
public:
    virtual ~IDialogControls() = default;

    // A field's, label's or button's text. GetText is false for an unknown id.
    virtual bool GetText(int32_t id, std::string& text) = 0;
    virtual void SetText(int32_t id, const char* text) = 0;
    // The most bytes (code page 932) an edit field takes; 0: no limit.
    virtual void SetTextLimit(int32_t id, int32_t bytes) = 0;

    // Check boxes and radio buttons.
    virtual bool IsChecked(int32_t id) = 0;
    virtual void SetChecked(int32_t id, bool checked) = 0;

    // A disabled control shows grey and takes no input; all start enabled.
    virtual void Enable(int32_t id, bool enabled) = 0;
    virtual bool IsEnabled(int32_t id) = 0;

    // The control's size in pixels; false for an unknown id.
    virtual bool GetControlSize(int32_t id, int32_t& width, int32_t& height) = 0;
    // A picture control shows these pixels (0xAARRGGBB, alpha ignored;
    // `stride` in pixels), copied; the rest of the frame shows its own
    // background. Null pixels or a size of 0 clear the picture.
    virtual void SetPicture(int32_t id, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) = 0;

    // Drop-down lists and list boxes. Entries are counted from 0; a
    // selection of -1 is none.
    virtual void ClearItems(int32_t id) = 0;
    // Appends an entry; its index, or -1 when the list cannot take it.
    virtual int32_t AddItem(int32_t id, const char* text) = 0;
    virtual void RemoveItem(int32_t id, int32_t index) = 0;
    virtual int32_t ItemCount(int32_t id) = 0;
    // False for an index out of range.
    virtual bool GetItemText(int32_t id, int32_t index, std::string& text) = 0;
    virtual int32_t GetSelection(int32_t id) = 0;
    // -1 or an index out of range: no selection. No notification follows.
    virtual void SetSelection(int32_t id, int32_t index) = 0;

    // Gives a control the keyboard focus (an edit field's text selected).
    virtual void SetFocus(int32_t id) = 0;
    // Closes the dialog with `result` once the handler returns.
    virtual void End(int32_t result) = 0;
};

class IDialogHandler {
public:
    virtual ~IDialogHandler() = default;
    // Once, after the controls were made with the template's texts and
    // before the dialog shows.
    virtual void OnInitDialog(IDialogControls& controls) = 0;
    // A button pressed (kButtonClicked) or a list's entry chosen by the user
    // (kSelectionChanged). Enter presses the default button; Escape and the
    // close box press Cancel (id 2). A dialog that does not End goes on.
    virtual void OnCommand(IDialogControls& controls, int32_t id, uint32_t notification) = 0;
    // Files dropped on a dialog whose template accepts them, in the order the
    // desktop gave them (valid for the call only).
    virtual void OnDropFiles(IDialogControls& controls, std::span<const DroppedFile> files) {
        (void)controls;
        (void)files;
    }
};

class IDialogRunner {
public:
    virtual ~IDialogRunner() = default;
    // Shows the dialog modally over the program's window until the handler
    // ends it; that result, or 0 when the dialog cannot be shown. Handlers
    // may run further dialogs, boxes and file dialogs meanwhile.
    virtual int32_t RunModal(const DialogTemplate& dialog, IDialogHandler& handler) = 0;
};

}  // namespace platform
