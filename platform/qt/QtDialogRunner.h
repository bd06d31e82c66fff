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
//   one-line edits (QLineEdit; SetTextLimit counts code page 932 bytes),
//   drop-down lists (a non-editable, unsorted QComboBox: the template's
//   height is that of the opened list, the closed box is one row high) and
//   check boxes that toggle themselves. A label or check box whose text does
//   not fit its rectangle grows to the right, as far as the dialog's edge.
// - The handler hears of clicks of buttons and check boxes (kButtonClicked)
//   and of an entry the user chose in a list (kSelectionChanged; changes made
//   through IDialogControls are not reported).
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
