// The editor's framed list windows: the sprite-icon list window and its
// popup form, and the framed fill-icon list.
#include "windows/widgets/ListWindow.h"

template class QRKWWindow_base<QRKWFrame, QRKWSpriteIconList>;
template class QRKWWindow_base<QRKWFrame, QRKWFillIconList>;
template class QRKWListWindow_base<QRKWFrame, QRKWSpriteIconList,
                                   QRKWDRIconTextInfo<QRKWDRSpriteInfo, QRKWDRFontInfo>>;
template class QRKWListWindow_base<QRKWFrame, QRKWFillIconList, QRKWDRIconTextInfo<QRKWDRFillInfo, QRKWDRFontInfo>>;
template class QRKWListWindow<QRKWFrame>;
template class QRKWTempListWindow<QRKWFrame>;
