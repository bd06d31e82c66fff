#pragma once
// CRasterizeDlg: the rasterize-and-export dialog.
