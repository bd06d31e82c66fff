// The prediction menu's model-list commands of the main dialog.
#include "app/dialog/OutlinecrafterDlg.h"

void COutlinecrafterDlg::OnAddPredictionModel() {}
void COutlinecrafterDlg::OnChangeModelList() {}
