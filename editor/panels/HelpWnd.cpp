// The help bar: its zoom list, the per-frame procedure (the mouse, the zoom
// list's choice, the clicks) and the status line it paints.
#include "editor/panels/HelpWnd.h"

#include <algorithm>
#include <cmath>

#include "document/model/QDXCtrl.h"
#include "editor/method/FactorTypeVocabulary.h"
#include "editor/EditorCommands.h"
#include "editor/Scene.h"
#include "editor/panels/BarPainting.h"
#include "editor/panels/DrawView.h"
#include "editor/panels/PanelLists.h"
#include "host/InputMgr.h"
#include "host/WindowCtrl.h"
#include "raster/surface/sprite/DrawMode.h"

namespace {

// The zoom list, row by row: the rows alternate between the left column (10,
// 20, 25, 50, 100) and the right (200, 300, 400, 600, 800).
struct ZoomRow {
    const char* text;  // rich text: "%%" shows "%"
    int32_t percent;
};
// Setup adds the rows in this order, so a list row index is also an index into this table.
// kZoomRow100 (8) is the entry for 100.
constexpr ZoomRow kZoomTable[QRKWHelpWnd::kZoomRows] = {
    {"10%%", 10},   {"200%%", 200}, {"20%%", 20},   {"300%%", 300}, {"25%%", 25},
    {"400%%", 400}, {"50%%", 50},   {"600%%", 600}, {"100%%", 100}, {"800%%", 800},
};

// The three prediction colours: the label and swatch of each in the status
// line, the x range of its swatch group that opens the colour editor, where
// the editor opens, and its caption.
struct PredictColourPlace {
    const char* label;
    int32_t labelX;
    int32_t swatchX;
    int32_t clickFirst, clickLast;
    int32_t editorX;
    const char* caption;
};
// Each click range covers the 30-pixel swatch painted at swatchX: 35 + 29 = 64. The editor opens
// at the label's x.
constexpr PredictColourPlace kPredictPlaces[3] = {
    {"\x97\x5C" "1", 5, 35, 35, 64, 5, "\x97\x5C\x91\xAA\x98\x67" "1"},        // 予1, 予測枠1
    {"\x97\x5C" "2", 70, 100, 100, 129, 70, "\x97\x5C\x91\xAA\x98\x67" "2"},   // 予2, 予測枠2
    {"\x97\x5C" "3", 135, 165, 165, 194, 135, "\x97\x5C\x91\xAA\x98\x67" "3"}, // 予3, 予測枠3
};

// "相対(%d,%d,%.3f,%.2f°) 絶対": the offset from the measuring mark, its
// distance and its angle in degrees.
constexpr char kRelativeFormat[] =
    "\x91\x8A\x91\xCE(%d,%d,%.3f,%.2f\x81\x8B) \x90\xE2\x91\xCE";

// Converts the result of atan2 from radians to degrees in the relative readout.
constexpr double kPi = 3.141592653589793;

}  // namespace

int32_t QRKWHelpWnd::ZoomRowPercent(int32_t row) noexcept {
    // Any row outside 0..9, -1 included, gives 0.
    return row >= 0 && row < kZoomRows ? kZoomTable[row].percent : 0;
}

int32_t QRKWHelpWnd::ZoomRowOf(int32_t percent) noexcept {
    // This is a linear scan that returns the first match. The percents in the table are distinct,
    // so at most one row matches.
    for (int32_t row = 0; row < kZoomRows; ++row)
        if (kZoomTable[row].percent == percent) return row;
    return -1;
}

QRKWHelpWnd::QRKWHelpWnd(SC_Main& scene) : colorWnd(scene), m_scene(scene) {}

bool QRKWHelpWnd::Setup() {
    // Plain colours 0x00RRGGBB: no palette references, no alpha row (the
    // popup's 105 pixels hold three).
    colorWnd.IsPopup = true;
    colorWnd.AllowPalette = false;
    colorWnd.ShowAlphaField(false);
    colorWnd.BoundRef = nullptr;
    QRKWSpriteIconList& list = zoomList.GetList();
    ConfigurePanelList(list, m_scene.PanelListStyle(), true, 2);
    for (const ZoomRow& row : kZoomTable) AddTextRow(list, row.text, 0, 150, -1);
    // The selection is made after all ten rows exist, because row 8 must already be there.
    zoomList.SelectRow(kZoomRow100);
    return true;
}

bool QRKWHelpWnd::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                            IQRKWnd* relative, int32_t linkType, uint32_t drawMode, uint32_t focusRouting,
                            bool visible, uint8_t level) {
    // The bar is created first, because the zoom list and the colour editor are created as owned
    // windows of this.
    if (!CQRKWnd::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting, visible, level))
        return false;
    constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
    // The frame is 170 by 145 with a 160 by 135 list inset by 5. Both popups are created hidden
    // (visible false).
    if (!zoomList.CreateFramed(0, 0, 170, 145, 5, 5, 160, 135, manager, this, kQRKLinkOwned, kCopy,
                               draw_mode::Code(draw_mode::kAlpha), 0, false, 128, 128) ||
        !colorWnd.NewWindow(120, 0, 200, 105, manager, this, kQRKLinkOwned, kCopy, 0, false, 128)) {
        // If either popup fails, the bar is closed as well, so no half-built bar remains.
        Close();
        return false;
    }
    // Makes the first frame that has drawFrame set paint the bar.
    redraw = 1;
    popupState = kIdle;
    return true;
}

bool QRKWHelpWnd::ResizeWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Because the width has changed, the next frame repaints, and the right-hand fields move with
    // the new m_width.
    redraw = 1;
    return CQRKWnd::ResizeWindow(x, y, width, height);
}

// ---------------------------------------------------------------------------
// The frame

int32_t QRKWHelpWnd::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) {
    // Each path returns the base pass's result unchanged; the bar's own work only has side
    // effects.
    const int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    if (!m_active || m_manager == nullptr) return result;
    tagPOINT point = mouse;
    // point is in the bar's coordinates for the click test and the readout. mouse stays as it was
    // for the draw-area test in TrackMouse.
    ParentToClient(&point);
    TrackMouse(mouse, point);

    // While the list is open, clicks on the bar are not handled. Both flags are cleared here, so
    // each choice is acted on once.
    if (popupState == kZoomListOpen) {
        QRKWSpriteIconList& list = zoomList.GetList();
        if (list.decided) {
            list.decided = false;
            // Example: deciding row 3 sets the zoom to 300.
            m_scene.drawWnd.SetZoom(ZoomRowPercent(zoomList.GetFirstSelected()));
            popupState = kIdle;
            redraw = 1;
        } else if (list.cancelled) {
            list.cancelled = false;
            // A cancel leaves the zoom as it was, so no repaint is requested.
            popupState = kIdle;
        }
    } else if (focus == this && input != nullptr && input->TakePressedOrDouble(kInputClick) && point.y >= 5 &&
               point.y <= 29) {
        Click(point.x);
    }

    if (colorWnd.Changed) {
        colorWnd.Changed = false;
        // The frames' colours stay 0x00RRGGBB.
        if (colorWnd.BoundColor != nullptr) *colorWnd.BoundColor &= 0xFFFFFFu;
        redraw = 1;
        // The draw area is asked to repaint as well as the bar.
        m_scene.drawWnd.redrawRequest = 1;
    }

    if (drawFrame) {
        // A draw-area redraw only costs a status rebuild and a comparison; the bar is repainted
        // just when what it shows would differ.
        if (redraw == 0 && statusRedraw != 0) {
            CStr_base<64> status;
            if (ShowsOtherValues(status)) redraw = 1;
        }
        // Cleared on every drawn frame, whether or not the bar was painted.
        statusRedraw = 0;
        if (redraw) PaintBar();
    }
    return result;
}

bool QRKWHelpWnd::ShowsOtherValues(CStr_base<64>& status) {
    BuildStatusText(status);
    const Shown& s = m_shown;
    // Before the first PaintBar, valid is false, so the first check always asks for a repaint.
    return !s.valid || !(s.status == status.GetText()) || s.markOn != m_scene.drawWnd.markOn || s.zoom != m_scene.zoom ||
           s.sensitivity != SensitivityLabel() || !std::equal(predictColors, predictColors + 3, s.colours);
}

void QRKWHelpWnd::TrackMouse(tagPOINT mouse, tagPOINT point) {
    // If the point has not moved, nothing changes, so a still mouse never causes repaints.
    if (point.x == lastMouseX && point.y == lastMouseY) return;
    tagRECT area{};
    m_scene.drawWnd.GetRect(&area);
    if (mouse.x >= area.left && mouse.x < area.right && mouse.y >= area.top && mouse.y < area.bottom) {
        lastMouseX = point.x;
        lastMouseY = point.y;
        redraw = 1;
    } else if (lastMouseX != kMouseOutside) {
        lastMouseX = kMouseOutside;
        redraw = 1;
    }
}

void QRKWHelpWnd::Click(int32_t x) {
    const int32_t w = m_width;
    // This is the sensitivity button, painted at w - 20 with width 15.
    if (x >= w - 20 && x < w - 5) {
        IEditorShell& shell = m_scene.Shell();
        // Cycles 1, 4, 8, F: the eighth switch follows the quarter one off.
        if (m_scene.detailCtrl != 0) shell.OnCommand(editor_cmd::kToggleEighthSensitivity);
        shell.OnCommand(editor_cmd::kToggleQuarterSensitivity);
        redraw = 1;
        return;
    }
    // Anything outside the zoom field, w - 85 to w - 26, goes to the swatch test. Example with w
    // 600: the zoom field is 515..574, and a click at 580 matches no swatch and does nothing.
    if (x < w - 85 || x >= w - 25) {
        for (int32_t i = 0; i < 3; ++i)
            if (x >= kPredictPlaces[i].clickFirst && x <= kPredictPlaces[i].clickLast) EditPredictColour(i);
        return;
    }
    // Puts the 170-pixel list's right edge at the bar's right edge, 110 pixels above the bar.
    zoomList.MoveWindow(w - 170, -110);
    // The state changes only if the popup actually opened.
    if (zoomList.Popup()) popupState = kZoomListOpen;
}

void QRKWHelpWnd::EditPredictColour(int32_t i) {
    const PredictColourPlace& place = kPredictPlaces[i];
    colorWnd.SetColor(predictColors[i]);
    colorWnd.SetLabel(place.caption);
    // The editor writes straight into predictColors[i]; Process then masks the value and repaints.
    colorWnd.BoundColor = &predictColors[i];
    colorWnd.MoveWindow(place.editorX, -70);
    colorWnd.ShowWindow(true);
    colorWnd.SetFocus();
}

// ---------------------------------------------------------------------------
// The status line

const char* QRKWHelpWnd::SensitivityLabel() const noexcept {
    const bool quarter = m_scene.detailCtrl != 0, eighth = m_scene.detailCtrl2 != 0;
    return quarter && eighth ? "F" : quarter ? "4" : eighth ? "8" : "1";
}

void QRKWHelpWnd::BuildStatusText(CStr_base<64>& text) {
    const QRKWDrawWnd& drawArea = m_scene.drawWnd;
    // With the mouse outside, no coordinates or relative part appear, and only the path step
    // length can be appended.
    const bool over = lastMouseX != kMouseOutside;
    text.Assign("");
    int32_t ix = 0, iy = 0;
    if (over) {
        // The mouse in the editor's coordinates; the draw area begins 35
        // pixels below the top.
        const int64_t editorX = int64_t{lastMouseX} + m_x;
        const int64_t editorY = int64_t{lastMouseY} + m_y;
        ix = draw_view::ImageCoordinate(drawArea.GetScrollX(), editorX, m_scene.zoom);
        // Removing the 35 pixels makes y count from the top of the draw area.
        iy = draw_view::ImageCoordinate(drawArea.GetScrollY(), editorY - 35, m_scene.zoom);
    }
    CStr_base<64> part;
    if (drawArea.markOn && over) {
        const int32_t dx = static_cast<int32_t>(int64_t{ix} - drawArea.markX);
        const int32_t dy = static_cast<int32_t>(int64_t{iy} - drawArea.markY);
        // Distance and angle are taken from the exact 64-bit differences. Example: image point
        // (13, 4) with the mark at (10, 0) shows 3, 4, 5.000 and 53.13.
        const double fx = static_cast<double>(int64_t{ix} - drawArea.markX);
        const double fy = static_cast<double>(int64_t{iy} - drawArea.markY);
        part.Format(kRelativeFormat, dx, dy, std::sqrt(fx * fx + fy * fy), std::atan2(fy, fx) * 180.0 / kPi);
        text.AppendString(part);
    }
    if (over) {
        part.Format("(%d,%d) ", ix, iy);
        text.AppendString(part);
    }
    // Appended whether or not the mouse is over the draw area.
    AppendPathStepLength(text);
}

void QRKWHelpWnd::AppendPathStepLength(CStr_base<64>& text) {
    QRKWFactorMethodWnd& method = m_scene.methodWnd;
    QDXFactor* factor = method.Factor();
    if (factor == nullptr || !IsPathKind(factor->Kind)) return;
    const int32_t step = method.SelectedRow;
    // The selected row outlives factor changes until the next layout: a row
    // beyond the steps has no length.
    if (step < 0 || static_cast<uint32_t>(step) >= factor->Path.GetCount()) return;
    // Steps with a type beyond kJump show no length.
    if (factor->Path.GetAt(static_cast<uint32_t>(step))->Type > QDXPath::kJump) return;

    const QDXObject* object = m_scene.GetCurrentObject();
    // With no current object, the outline is built at scale 1.
    const double sx = object != nullptr ? object->ScaleX : 1.0;
    const double sy = object != nullptr ? object->ScaleY : 1.0;
    const double st = object != nullptr ? object->ScaleThickness : 1.0;
    // If the diagram cannot be built, nothing is appended.
    if (!factor->BuildDiagram(sx, sy, st, nullptr)) return;
    DiagramInfo& outline = factor->Diagram.Get();
    // Element 0 is the start point, element i + 1 the step i.
    const uint32_t element = static_cast<uint32_t>(step) + 1;
    // The length is measured from the element after the previous drawing step; a return of -1
    // starts from element 0, the start point.
    const uint32_t start = static_cast<uint32_t>(method.PreviousDrawStepIndex() + 1);
    // Both indices are checked, because the built outline may hold fewer elements than the path
    // has steps.
    if (element >= outline.GetCount() || start >= outline.GetCount()) return;
    DiagramInfoFactor& e = outline[element];
    e.ComputeLength(outline[start].X, outline[start].Y);
    CStr_base<64> part;
    // The length is in sixteenths of a pixel: 40 shows as 2.50Px.
    part.Format("%.2fPx", e.Length * 0.0625);
    text.AppendString(part);
}

void QRKWHelpWnd::PaintBar() {
    CSprite& cache = m_cache;
    // With no cache, redraw stays set, so the next drawn frame tries again.
    if (!cache.HasImage()) return;
    CQRKTileFontCore& font = m_scene.Host().GetTileFont();
    const int32_t w = m_width;
    bar_paint::Background(m_scene.defaultFrame, cache);

    const bool markOn = m_scene.drawWnd.markOn;
    // While the mark is on, the swatches are not painted, and the status text starts at x 5
    // instead.
    if (!markOn) {
        for (int32_t i = 0; i < 3; ++i) {
            const PredictColourPlace& place = kPredictPlaces[i];
            bar_paint::Text(font, cache, place.label, place.labelX, 5, 30, 25);
            bar_paint::Swatch(cache, place.swatchX, 5, 30, 25, predictColors[i]);
        }
    }
    CStr_base<64> text;
    BuildStatusText(text);
    // What is recorded here is what ShowsOtherValues compares against.
    m_shown.status.AssignString(text);
    m_shown.markOn = markOn;
    m_shown.zoom = m_scene.zoom;
    m_shown.sensitivity = SensitivityLabel();
    std::copy(predictColors, predictColors + 3, m_shown.colours);
    m_shown.valid = true;
    // Both layouts end the text at w - 85, where the zoom field begins.
    if (markOn)
        bar_paint::Text(font, cache, text.GetText(), 5, 5, w - 90, 25);
    else
        bar_paint::Text(font, cache, text.GetText(), 200, 5, w - 285, 25);

    bar_paint::GreyField(cache, w - 85, 5, 60, 25);
    // Format turns "%%%%" into "%%", which the rich text shows as one "%". Example: "100%".
    text.Format("%d%%%%", m_scene.zoom);
    bar_paint::Text(font, cache, text.GetText(), w - 85, 5, 60, 25);
    bar_paint::GreyField(cache, w - 20, 5, 15, 25);
    bar_paint::Text(font, cache, SensitivityLabel(), w - 20, 5, 15, 25);

    // The cache is complete before the invalidate, and redraw is cleared only after a full paint.
    Invalidate();
    redraw = 0;
}
