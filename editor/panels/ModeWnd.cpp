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
constexpr char kTrailLabel[] = "\x8B\x4F\x90\xD5";       // 軌跡

// A literal text as rich text: every "%" doubled (an object name may hold
// one, and it is a name, not a tag).
void EscapePercent(const char* text, CStr_base<64>& out) {
    out.Assign("");
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '%') out.AppendChar('%');
        out.AppendChar(*p);
    }
}

}  // namespace

const char* QRKWModeWnd::DisplayModeText(int32_t mode) noexcept {
    return mode >= 0 && mode < kDisplayModeCount ? kDisplayModeTexts[mode] : nullptr;
}

bool QRKWModeWnd::Setup() {
    QRKWSpriteIconList& list = modeList.GetList();
    ConfigurePanelList(list, m_scene.PanelListStyle(), true, 1);
    for (const char* text : kDisplayModeTexts) AddTextRow(list, text, 0, 110, -1);
    modeList.SelectRow(kModeSelected);
    return true;
}

bool QRKWModeWnd::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                            IQRKWnd* relative, int32_t linkType, uint32_t drawMode, uint32_t focusRouting,
                            bool visible, uint8_t level) {
    if (!CQRKWnd::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting, visible, level))
        return false;
    if (!modeList.CreateFramed(0, 0, 120, 145, 5, 5, 110, 135, manager, this, kQRKLinkOwned,
                               draw_mode::Code(draw_mode::kCopy), draw_mode::Code(draw_mode::kAlpha), 0, false, 128,
                               128)) {
        Close();
        return false;
    }
    popupState = kIdle;
    redraw = 1;
    return true;
}

void QRKWModeWnd::RenderTraceObject() {
    CStr_base<64>& sink = m_scene.drawWnd.sideErrorText;
    sink.Assign("");
    m_scene.document.RenderAffectedObject(traceName.GetText(), false, &sink);
}

int32_t QRKWModeWnd::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) {
    const int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    if (!m_active || m_manager == nullptr) return result;
    QRKWDrawWnd& drawArea = m_scene.drawWnd;
    tagPOINT point = mouse;
    ParentToClient(&point);

    switch (popupState) {
    case kModeListOpen: {
        QRKWSpriteIconList& list = modeList.GetList();
        if (list.decided) {
            list.decided = false;
            redraw = 1;
            if (GetDisplayMode() == kModeTrace) RenderTraceObject();
            popupState = kIdle;
            drawArea.repredictRequest = 1;
        } else if (list.cancelled) {
            list.cancelled = false;
            popupState = kIdle;
            drawArea.redrawRequest = 1;
        }
        break;
    }
    case kTracePickPending:
        FollowTraceObjectPick();
        break;
    default:
        if (focus == this && input != nullptr && input->TakePressedOrDouble(kInputClick) && point.y >= 5 &&
            point.y <= 29)
            Click(point.x, point.y);
        break;
    }

    if (redraw && drawFrame) Paint();
    return result;
}

void QRKWModeWnd::Click(int32_t x, int32_t y) {
    (void)y;
    if (x >= 5 && x <= 114) {
        if (modeList.Popup()) popupState = kModeListOpen;
        return;
    }
    if (GetDisplayMode() == kModeTrace && x > 339 && x < m_width - 5 && m_scene.objectPickRequester == nullptr &&
        OpenTraceObjectPick()) {
        popupState = kTracePickPending;
        m_scene.drawWnd.redrawRequest = 1;
    }
}

void QRKWModeWnd::Paint() {
    CSprite& cache = m_cache;
    if (!cache.HasImage()) return;
    CQRKTileFontCore& font = m_scene.Host().GetTileFont();
    bar_paint::Background(m_scene.defaultFrame, cache);

    bar_paint::GreyField(cache, 5, 5, 110, 25);
    // The list always has its five rows; a mode outside them shows nothing.
    if (const char* text = DisplayModeText(GetDisplayMode()); text != nullptr)
        bar_paint::Text(font, cache, text, 5, 5, 110, 25);
    bar_paint::Text(font, cache, kBackgroundLabel, 115, 5, 35, 25);
    bar_paint::Swatch(cache, 150, 5, 30, 25, bgColor);
    bar_paint::Text(font, cache, kTrailLabel, 180, 5, 35, 25);
    bar_paint::Swatch(cache, 215, 5, 30, 25, frameColor);

    if (GetDisplayMode() == kModeTrace) {
        bar_paint::GreyField(cache, 340, 5, m_width - 345, 25);
        CStr_base<64> name;
        EscapePercent(traceName.GetText(), name);
        bar_paint::Text(font, cache, name.GetText(), 340, 5, m_width - 345, 25);
    }
    redraw = 0;
    Invalidate();
}
