#include "app/dialog/RasterizeDlg.h"

#include "app/dialog/OutlinecrafterDlg.h"

void COutlinecrafterDlg::OnFileRasterize() {}
