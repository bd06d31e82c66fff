// The mode bar: its display-mode list, the per-frame procedure (the list's
// choice, the clicks, the editors' changes) and its painting.
#include "editor/panels/ModeWnd.h"

#include "editor/Scene.h"
#include "editor/panels/BarPainting.h"
#include "editor/panels/PanelLists.h"
#include "host/InputMgr.h"
#include "host/WindowCtrl.h"
#include "raster/surface/sprite/DrawMode.h"

namespace {

// The rows of the display-mode list, in display-mode order.
constexpr const char* kDisplayModeTexts[QRKWModeWnd::kDisplayModeCount] = {
    "\x8D\xC5\x8FI\x95`\x89\xE6",                  // 最終描画
    "\x91I\x91\xF0\x82\xCC\x82\xDD",                // 選択のみ
    "\x8D\xC5\x8FI\x95`\x89\xE6(\x94Z\x93x)",      // 最終描画(濃度)
    "\x91I\x91\xF0\x82\xCC\x82\xDD(\x94Z\x93x)",    // 選択のみ(濃度)
    "\x83g\x83\x8C\x81[\x83X",                      // トレース
};

constexpr char kBackgroundLabel[] = "\x94\x77\x8C\x69";  // 背景
constexpr char kBackgroundCaption[] = "\x94\x77\x8C\x69\x90\x46";  // 背景色
constexpr char kTrailCaption[] = "\x83\x4B\x83\x43\x83\x68\x90\x46";  // ガイド色
constexpr char kDensityLabel[] = "\x94\x5A\x93\x78";  // 濃度
constexpr char kTrailLabel[] = "\x8B\x4F\x90\xD5";       // 軌跡

}  // namespace

// Returns nullptr outside 0..4; PaintBar relies on this to skip the text.
const char* QRKWModeWnd::DisplayModeText(int32_t mode) noexcept {
    return mode >= 0 && mode < kDisplayModeCount ? kDisplayModeTexts[mode] : nullptr;
}

QRKWModeWnd::QRKWModeWnd(SC_Main& scene)
    : bgColorWnd(scene), frameColorWnd(scene), densityField(scene), m_scene(scene) {}

// A popup colour editor of a colour 0x00RRGGBB: no alpha row (the popup's
// 105 pixels hold three), bound to the colour alone.
static void SetUpColourEditor(QRKWColorWnd& editor, const char* caption, uint32_t* colour) {
    editor.IsPopup = true;
    editor.ShowAlphaField(false);
    editor.SetLabel(caption);
    editor.BoundColor = colour;
    editor.BoundRef = nullptr;
    // The editor starts on the colour's current value, so colour must not be null.
    editor.SetColor(*colour);
}

bool QRKWModeWnd::Setup() {
    QRKWSpriteIconList& list = modeList.GetList();
    ConfigurePanelList(list, m_scene.PanelListStyle(), true, 1);
    for (const char* text : kDisplayModeTexts) AddTextRow(list, text, 0, 110, -1);
    modeList.SelectRow(kModeSelected);

    SetUpColourEditor(bgColorWnd, kBackgroundCaption, &bgColor);
    SetUpColourEditor(frameColorWnd, kTrailCaption, &frameColor);
    densityField.SetLabel(kDensityLabel);
    densityField.LabelWidth = 35;
    densityField.SetUnit(1);
    densityField.Min = 0;
    densityField.Max = 255.0;
    // Only the byte is bound. Min 0 and Max 255 keep the value within uint8_t.
    densityField.BoundInt = nullptr;
    densityField.BoundDouble = nullptr;
    densityField.BoundByte = &traceAlphaLevel;
    // The field starts on the level already stored.
    densityField.SetIntValue(traceAlphaLevel);
    return true;
}

void QRKWModeWnd::SetTraceLevel(uint8_t level) {
    traceAlphaLevel = level;
    // The field is updated too; otherwise it would keep showing the old level.
    densityField.SetIntValue(level);
}

bool QRKWModeWnd::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                            IQRKWnd* relative, int32_t linkType, uint32_t drawMode, uint32_t focusRouting,
                            bool visible, uint8_t level) {
    if (!CQRKWnd::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting, visible, level))
        return false;
    constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
    // The density field is a child inside the bar at x 250..334, just left of the trace name field
    // at 340. It is created hidden, and PaintBar shows it in trace mode.
    if (!modeList.CreateFramed(0, 0, 120, 145, 5, 5, 110, 135, manager, this, kQRKLinkOwned, kCopy,
                               draw_mode::Code(draw_mode::kAlpha), 0, false, 128, 128) ||
        !bgColorWnd.NewWindow(140, 0, 200, 105, manager, this, kQRKLinkOwned, kCopy, 0, false, 128) ||
        !frameColorWnd.NewWindow(205, 0, 200, 105, manager, this, kQRKLinkOwned, kCopy, 0, false, 128) ||
        !densityField.NewWindow(250, 5, 85, 25, manager, this, kQRKLinkChild, kCopy, 0, false, 128)) {
        // Any one failure closes the whole bar.
        Close();
        return false;
    }
    popupState = kIdle;
    redraw = 1;
    return true;
}

void QRKWModeWnd::RenderTraceObject() {
    CStr_base<64>& sink = m_scene.drawWnd.sideErrorText;
    // Cleared first, so the draw area's side text holds only this render's messages.
    sink.Assign("");
    m_scene.document.RenderAffectedObject(traceName.GetText(), false, &sink);
}

int32_t QRKWModeWnd::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) {
    const int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    if (!m_active || m_manager == nullptr) return result;
    QRKWDrawWnd& drawArea = m_scene.drawWnd;
    tagPOINT point = mouse;
    ParentToClient(&point);

    // While the list or the object pick is open, clicks on the bar are not handled.
    switch (popupState) {
    case kModeListOpen: {
        QRKWSpriteIconList& list = modeList.GetList();
        if (list.decided) {
            list.decided = false;
            redraw = 1;
            // Choosing the trace mode renders the trace object again, so the view uses its current
            // state.
            if (GetDisplayMode() == kModeTrace) RenderTraceObject();
            popupState = kIdle;
            // A decision asks for a new prediction, while a cancel only asks for a redraw.
            drawArea.repredictRequest = 1;
        } else if (list.cancelled) {
            list.cancelled = false;
            popupState = kIdle;
            drawArea.redrawRequest = 1;
        }
        break;
    }
    case kTracePickPending:
        // Polled each frame until the pick is decided or cancelled.
        FollowTraceObjectPick();
        break;
    default:
        if (focus == this && input != nullptr && input->TakePressedOrDouble(kInputClick) && point.y >= 5 &&
            point.y <= 29)
            Click(point.x, point.y);
        break;
    }

    // The editors write their colours themselves; the view keeps 0x00RRGGBB.
    for (QRKWColorWnd* editor : {&bgColorWnd, &frameColorWnd}) {
        if (!editor->Changed) continue;
        editor->Changed = false;
        *editor->BoundColor &= 0xFFFFFFu;
        redraw = 1;
        drawArea.redrawRequest = 1;
    }
    if (densityField.Changed) {
        densityField.Changed = 0;
        // The density has no readout of its own besides the field, so only the draw area is asked
        // to redraw.
        drawArea.redrawRequest = 1;
    }

    // Painting happens only in frames with drawFrame; otherwise redraw stays set until one comes.
    if (redraw && drawFrame) PaintBar();
    return result;
}

void QRKWModeWnd::Click(int32_t x, int32_t y) {
    (void)y;
    // This is the display-mode field painted at x 5 with width 110.
    if (x >= 5 && x <= 114) {
        if (modeList.Popup()) popupState = kModeListOpen;
        return;
    }
    // Each editor opens on the colour as it is now (the settings may have
    // changed it since Setup).
    if (x >= 150 && x <= 179) {
        bgColorWnd.SetColor(bgColor);
        bgColorWnd.ShowWindow(true);
        bgColorWnd.SetFocus();
        return;
    }
    if (x >= 215 && x <= 244) {
        frameColorWnd.SetColor(frameColor);
        frameColorWnd.ShowWindow(true);
        frameColorWnd.SetFocus();
        return;
    }
    // The trace name field runs from 340 to m_width - 6. It opens only while no other window holds
    // the shared object list.
    if (GetDisplayMode() == kModeTrace && x > 339 && x < m_width - 5 && m_scene.objectPickRequester == nullptr &&
        OpenTraceObjectPick()) {
        popupState = kTracePickPending;
        m_scene.drawWnd.redrawRequest = 1;
    }
}

bool QRKWModeWnd::OpenTraceObjectPick() {
    SC_Main& scene = m_scene;
    // The list opens even when the trace object is gone: nothing is
    // selected then, and the user picks another.
    scene.OpenObjectListAt(traceName.GetText(), 340, m_y);
    // If the popup fails, objectPickRequester stays unset and the state stays idle.
    if (!scene.objectListPopup.Popup()) return false;
    scene.objectPickRequester = this;
    return true;
}

void QRKWModeWnd::FollowTraceObjectPick() {
    SC_Main& scene = m_scene;
    // A chosen row ends the pick. If no name can be read, traceName is kept but the pick still
    // closes.
    if (scene.ActivateObjectListRow()) {
        CStr_base<64> picked;
        if (scene.GetSelectedObjectName(&picked)) {
            traceName.AssignString(picked);
            RenderTraceObject();
        }
        redraw = 1;
    } else {
        QRKWSpriteIconList& list = scene.objectListPopup.GetList();
        // Neither chosen nor cancelled: the pick stays pending and keeps the requester.
        if (!list.cancelled) return;
        list.cancelled = false;
    }
    // The shared object list is released, so another window may pick with it.
    scene.objectPickRequester = nullptr;
    popupState = kIdle;
    scene.drawWnd.redrawRequest = 1;
}

void QRKWModeWnd::PaintBar() {
    CSprite& cache = m_cache;
    if (!cache.HasImage()) return;
    CQRKTileFontCore& font = m_scene.Host().GetTileFont();
    bar_paint::Background(m_scene.defaultFrame, cache);

    // The grey field is painted even when the mode has no text.
    bar_paint::GreyField(cache, 5, 5, 110, 25);
    // The list always has its five rows; a mode outside them shows nothing.
    if (const char* text = DisplayModeText(GetDisplayMode()); text != nullptr)
        bar_paint::Text(font, cache, text, 5, 5, 110, 25);
    bar_paint::Text(font, cache, kBackgroundLabel, 115, 5, 35, 25);
    bar_paint::Swatch(cache, 150, 5, 30, 25, bgColor);
    bar_paint::Text(font, cache, kTrailLabel, 180, 5, 35, 25);
    bar_paint::Swatch(cache, 215, 5, 30, 25, frameColor);

    const bool trace = GetDisplayMode() == kModeTrace;
    // The field's visibility follows the mode on every paint.
    densityField.ShowWindow(trace);
    if (trace) {
        // Ends at m_width - 5, the same bound the click test uses.
        bar_paint::GreyField(cache, 340, 5, m_width - 345, 25);
        CStr_base<64> name;
        // The name is escaped so that a "%" in it is not read as rich-text markup.
        bar_paint::EscapePercent(traceName.GetText(), name);
        bar_paint::Text(font, cache, name.GetText(), 340, 5, m_width - 345, 25);
    }
    redraw = 0;
    Invalidate();
}
