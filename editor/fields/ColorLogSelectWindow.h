#pragma once
// QRKWColorLogSelectWindow<F>: the colour-history picker, a framed list of
// colour rows (fill icon and text) opened from a colour field. It remembers
// the field it was opened for and the source of the last colour pushed; the
// log itself comes with the colour editing.
#include "windows/widgets/ListWindow.h"

template <class F>
class QRKWColorLogSelectWindow
    : public QRKWListWindow_base<F, QRKWFillIconList, QRKWDRIconTextInfo<QRKWDRFillInfo, QRKWDRFontInfo>> {
public:
    ~QRKWColorLogSelectWindow() override = default;

    // The colour field the picker was opened for (null: none); undo and redo
    // clear it.
    void* requester = nullptr;
    // What pushed the newest entry, so that a run of pushes from one source
    // replaces that entry instead of filling the log.
    const void* lastSource = nullptr;
};
