/*
 * Implements the shared base of the colour editors. NewWindow builds the window and then its four
 * stacked numeric fields. A frame ends in FinishFrame: a set Redraw runs the owner's Layout and
 * marks the cache pending, and the cache is drawn only on a drawing frame. Refresh and SetLabel
 * only mark Redraw.
 */
#include "editor/fields/ColourFieldsWnd.h"

QRKWColourFieldsWnd::QRKWColourFieldsWnd(SC_Main& scene)
    : Fields{QRKWEditWnd1(scene), QRKWEditWnd1(scene), QRKWEditWnd1(scene), QRKWEditWnd1(scene)}, m_scene(scene) {}

QRKWColourFieldsWnd::~QRKWColourFieldsWnd() = default;

bool QRKWColourFieldsWnd::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                                    IQRKWnd* relative, int32_t linkType, uint32_t drawMode, uint32_t focusRouting,
                                    bool visible, uint8_t level) {
    if (!CQRKWnd::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting, visible, level))
        return false;
    // ShowAlpha as it stands at creation decides whether row 4 starts shown. A failure part way
    // closes the editor so it does not stay open half built.
    if (!CreateStackedFields(Fields, *this, width, manager, ShowAlpha)) {
        Close();
        return false;
    }
    Redraw = true;
    return true;
}

void QRKWColourFieldsWnd::FinishFrame(bool drawFrame) {
    if (Redraw) {
        Layout();
        // Layout may run on a frame that does not draw; m_drawPending carries the drawing over to
        // the next drawing frame.
        m_drawPending = true;
    }
    if (m_drawPending && drawFrame) {
        DrawCache();
        Invalidate();
        m_drawPending = false;
    }
    // Runs on every drawing frame, even with no cache pending, because the fields may have been
    // given new values by this frame's Layout after they processed.
    if (drawFrame) PaintFieldsPending();
}

void QRKWColourFieldsWnd::PaintFieldsPending() {
    for (QRKWEditWnd1& field : Fields)
        if (field.IsVisible()) field.PaintPending();
}

void QRKWColourFieldsWnd::Refresh() {
    CQRKWnd::Refresh();
    Redraw = true;
}

bool QRKWColourFieldsWnd::SetLabel(const char* text) {
    Label.Assign(text != nullptr ? text : "");
    Redraw = true;
    return true;
}

bool QRKWColourFieldsWnd::ShowAlphaField(bool show) {
    // An unchanged request returns at once, so the field window is not shown or hidden again.
    if (show == ShowAlpha) return true;
    Fields[3].ShowWindow(show);
    ShowAlpha = show;
    return true;
}

bool QRKWColourFieldsWnd::ShowWindow(bool shown) {
    if (!shown) EndFieldInteractions();
    return CQRKWnd::ShowWindow(shown);
}

void QRKWColourFieldsWnd::EndFieldInteractions() {
    for (QRKWEditWnd1& field : Fields) field.EndInteraction();
}
