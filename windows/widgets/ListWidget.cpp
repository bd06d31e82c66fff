// The three list instances: sprite icon and text, fill icon and text, and
// the factor row.
#include "windows/widgets/ListWidget.h"

#include "windows/widgets/ListWidget.inc"

template class QRKWList_base<QRKWDRIconTextInfo<QRKWDRSpriteInfo, QRKWDRFontInfo>>;
template class QRKWList_base<QRKWDRIconTextInfo<QRKWDRFillInfo, QRKWDRFontInfo>>;
template class QRKWList_base<QRKWDRFactorInfo>;
