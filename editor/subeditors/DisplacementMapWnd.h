#pragma once
// QRKWDisplacementMapWnd ("disp_ch"): the popup that chooses the channels of
// the displacement-map kinds. It has no child windows: its rows are drawn
// boxes that cycle their value on a click, which comes with the displacement
// editing; here are its frame and its opener.
#include <cstdint>

#include "editor/subeditors/SubEditorPopup.h"

class QDXFactor;

class QRKWDisplacementMapWnd : public QRKWSubEditorPopup {
public:
    explicit QRKWDisplacementMapWnd(SC_Main& scene) noexcept : QRKWSubEditorPopup(scene) {}
    ~QRKWDisplacementMapWnd() override = default;

    // The window only (hidden); the method editor makes it at (its own x, 0)
    // with 200 x 345, top level. Sets the redraw mark.
    bool Create(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* parent,
                int32_t linkType);
    // Opens the popup for the factor; false while open or without a factor.
    bool Open(QDXFactor* edited);

    // The factor being edited (owned by the document); null until opened.
    QDXFactor* factor = nullptr;
};
