#pragma once
// Template dialogs on Qt Widgets: each run builds a QDialog from the template
// in code, lets the handler fill it, and runs it modally over the parent.
//
// - The dialog's object name is the template's number, every control with an
//   id has that id (decimal) as its object name, so tests and tools find them.
// - Dialog units become pixels by one fixed rule (DialogUnitsToPixels): the
//   template's 8-point face has 6 x 13-pixel base units, that is 6 pixels per
//   4 units across and 13 pixels per 8 units down. The dialog's size is fixed.
// - Kinds: push buttons (the default one is what Enter presses), labels,
//   group boxes (drawn under the controls they frame, never taking clicks),
//   one-line edits (QLineEdit; SetTextLimit counts code page 932 bytes) and
//   read-only ones, drop-down lists (a non-editable, unsorted QComboBox: the
//   template's height is that of the opened list, the closed box is one row
//   high), check boxes that toggle themselves, radio buttons (each run of
//   radio buttons next to each other in the table is one exclusive group;
//   SetChecked(true) clears the rest of the run, SetChecked(false) clears the
//   button alone), read-only text views (QPlainTextEdit: CR LF separated
//   lines, not wrapped, a vertical scroll bar), list boxes (QListWidget, one
//   entry selected at a time; the sorted kind inserts each entry in
//   ListBoxSortsBefore order) and pictures (a black one-pixel frame with the
//   handler's picture copied 1:1 at the top-left of its inside, alpha
//   ignored, clipped to the inside; the rest shows the dialog's background).
//   A label, check box or radio button whose text does not fit its rectangle
//   takes a smaller face, then grows to the right, as far as the dialog's
//   edge. Every control can be disabled.
// - The handler hears of clicks of buttons, check boxes and radio buttons (a
//   radio button when the click leaves it checked; kButtonClicked) and of an
//   entry the user chose in a list or list box (kSelectionChanged; changes
//   made through IDialogControls are not reported).
// - A template that accepts files takes drops of local files anywhere on the
//   dialog (also over its fields) and hands them to the handler's
//   OnDropFiles as code page 932 paths, as the main window does
//   (QtDroppedFiles.h); a handler may End the dialog there.
// - Escape and the close box press Cancel (id 2) through the handler, like
//   the Cancel button does. Handlers end the dialog on 2 themselves (End with
//   IDCANCEL); one that does not keeps the dialog open.
// - Texts are code page 932 on the handler's side; a character typed that
//   code page 932 cannot hold reads back as "?".
#include <cstdint>

#include "platform/ModalDialog.h"

class QWidget;

namespace platform {

class QtDialogRunner final : public IDialogRunner {
public:
    // Dialogs are shown over `parent` (may be null).
    explicit QtDialogRunner(QWidget* parent) : m_parent(parent) {}

    int32_t RunModal(const DialogTemplate& dialog, IDialogHandler& handler) override;

private:
    QWidget* m_parent;
};

}  // namespace platform
