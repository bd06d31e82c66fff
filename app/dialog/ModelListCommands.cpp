// The prediction menu's model-list commands of the main dialog: adding the
// current path as a model of the active list, and opening the chooser.
#include "app/dialog/DialogTexts.h"
#include "app/dialog/OutlinecrafterDlg.h"
#include "foundation/util/Utilities.h"

void COutlinecrafterDlg::OnAddPredictionModel() {
    if (!ReadyForCommand(false)) return;
    SC_Main& editor = m_editor;
    const QDXObject* object = editor.GetCurrentObject();
    if (object == nullptr || object->Kind != QDXObject::kVector) {
        ShowMessageBox(dialog_text::kModelNeedsVectorObject, platform::MB_OK);
        return;
    }
    // The file written is the one the models were loaded from, not whichever
    // entry the chooser's list happens to select.
    QRKWModelListWnd& lists = editor.modelListWnd;
    CStr_base<64> path;
    if (lists.CurrentIndex < 0 || !lists.GetActiveFilePath(path)) {
        ShowMessageBox(dialog_text::kModelNeedsModelList, platform::MB_OK);
        return;
    }
    if (ShowMessageBox(dialog_text::kModelConfirm, platform::MB_YESNO) != platform::IDYES) return;
    QRKWFactorMethodWnd& method = editor.methodWnd;
    if (method.Factor() == nullptr || !editor.predictor.AddModelFromFactor(*method.Factor(), method.SelectedRow)) {
        ShowMessageBox(dialog_text::kModelNeedsVectorFactor, platform::MB_OK);
        return;
    }
    // The whole list is written to a new file that replaces the old one only
    // once complete; a failed write leaves the old list as it was. The model
    // stays in memory either way.
    if (!editor.predictor.DataBase.Save(path.GetText())) {
        ShowMessageBox(dialog_text::kModelSaveFailed, platform::MB_OK);
        return;
    }
    ShowMessageBox(dialog_text::kModelRegistered, platform::MB_OK | platform::MB_ICONINFORMATION);
}

void COutlinecrafterDlg::OnChangeModelList() { m_editor.modelListWnd.OpenChooser(); }
