// The grid select: opening over an object's image, the bars and the wheel,
// picking a cell and drawing the view.
#include "editor/subeditors/GridSelectWnd.h"

#include <algorithm>

#include "document/model/QDXObject.h"
#include "editor/EditorInputs.h"
#include "editor/Scene.h"
#include "editor/fields/EditWnd.h"
#include "editor/panels/FrameRect.h"
#include "foundation/util/Saturate.h"
#include "host/InputMgr.h"
#include "host/WindowCtrl.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace {

constexpr char kGridSelectCloseCaption[] = "%lc\x95\xC2\x82\xB6\x82\xE9";  // %lc閉じる
constexpr uint32_t kGridSelectCloseFill = 0xE0E0E0;

// A cell size as the window takes it: 8..512, compared as unsigned so that a
// negative size is taken as the largest.
int32_t GridSelectCellSize(int32_t size) noexcept {
    return static_cast<int32_t>(std::min<uint32_t>(std::max<uint32_t>(static_cast<uint32_t>(size), 8u), 512u));
}

// A bar of `cells` cells (the image) showing `page` of them: range, page,
// then the current cell brought near the middle. Hidden at position 0 when
// the image fits.
void GridSelectPlaceBar(QRKWScrollBar_base& bar, bool needed, int32_t x, int32_t y, int32_t w, int32_t h,
                        int32_t page, int32_t lastCell, int32_t current) {
    if (!needed) {
        bar.SetPos(bar.GetMin());
        bar.ShowWindow(false);
        return;
    }
    bar.ResizeWindow(x, y, w, h);
    bar.SetPage(page);
    bar.SetRange(0, std::max(lastCell, 0));
    bar.SetPos(0);
    bar.ScrollBy(SaturateToInt32(int64_t{current} - page / 2));
    bar.ShowWindow(true);
}

}  // namespace

bool QRKWGridSelectWnd::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                                  IQRKWnd* relative, int32_t linkType, uint32_t drawMode, uint32_t focusRouting,
                                  bool visible, uint8_t level) {
    if (!CQRKWnd::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting, visible, level))
        return false;
    const uint32_t copy = draw_mode::Code(draw_mode::kCopy);
    if (!m_vBar.NewWindow(0, 0, kBarThickness, 50, manager, this, kQRKLinkChild, copy, 0, false, 128) ||
        !m_hBar.NewWindow(0, 0, 50, kBarThickness, manager, this, kQRKLinkChild, copy, 0, false, 128)) {
        Close();
        return false;
    }
    redraw = 1;
    return true;
}

void QRKWGridSelectWnd::Refresh() {
    CQRKWnd::Refresh();
    redraw = 1;
}

int32_t QRKWGridSelectWnd::GetOffsetX() const noexcept {
    return m_hBar.IsVisible() ? SaturateToInt32(int64_t{m_hBar.GetPos()} * cellWidth) : 0;
}

int32_t QRKWGridSelectWnd::GetOffsetY() const noexcept {
    return m_vBar.IsVisible() ? SaturateToInt32(int64_t{m_vBar.GetPos()} * cellHeight) : 0;
}

bool QRKWGridSelectWnd::Open(QDXObject* target, QRKWEditWnd2* field, int32_t cw, int32_t ch) {
    if (target == nullptr || field == nullptr || !IsCreated()) return false;
    object = target;
    sourceField = field;
    cellWidth = GridSelectCellSize(cw);
    cellHeight = GridSelectCellSize(ch);
    // The cell nearest the corner the field holds now.
    const int64_t cornerX = field->BoundInt1 != nullptr ? *field->BoundInt1 : 0;
    const int64_t cornerY = field->BoundInt2 != nullptr ? *field->BoundInt2 : 0;
    cellX = SaturateToInt32((cellWidth / 2 + cornerX) / cellWidth);
    cellY = SaturateToInt32((cellHeight / 2 + cornerY) / cellHeight);

    const int32_t W = m_scene.Host().GetClientWidth();
    const int32_t H = m_scene.Host().GetClientHeight();
    MoveWindow(0, 0);
    ResizeWindow(0, 0, W, H);
    viewWidth = cellWidth * (std::max(W - 26, 0) / cellWidth);
    viewHeight = cellHeight * (std::max(H - 51, 0) / cellHeight);

    object->Render(false, nullptr);
    const CSprite& canvas = object->Canvas;
    const int32_t imageWidth = canvas.HasImage() ? canvas.GetWidth() : 0;
    const int32_t imageHeight = canvas.HasImage() ? canvas.GetHeight() : 0;
    viewWidth = std::min(viewWidth, imageWidth);
    viewHeight = std::min(viewHeight, imageHeight);
    if (viewWidth <= 0 || viewHeight <= 0) return false;

    GridSelectPlaceBar(m_hBar, viewWidth < imageWidth, kMargin, viewHeight + kMargin, viewWidth, kBarThickness,
                       viewWidth / cellWidth, (imageWidth - 1) / cellWidth, cellX);
    // A view shorter than one cell keeps the bar's page as it was.
    const int32_t rows = viewHeight / cellHeight;
    GridSelectPlaceBar(m_vBar, viewHeight < imageHeight, viewWidth + kMargin, kMargin, kBarThickness, viewHeight,
                       rows != 0 ? rows : m_vBar.GetPage(), (imageHeight - 1) / cellHeight, cellY);

    // Full screen over every other window of the editor.
    BringToFront();
    ShowWindow(true);
    SetFocus();
    // While it is open the factor it writes into must stay: undo, redo and
    // the document commands wait (the count comes down once it is hidden).
    m_busy.Raise(m_scene.Shell());
    redraw = 1;
    return true;
}

int32_t QRKWGridSelectWnd::OnMessage(IQRKWnd* sender, uint32_t code, int32_t first, int32_t second, int32_t* point) {
    if (code == kQRKMsgWheel) {
        CQRKInputMgr& input = m_scene.inputMgr;
        // One notch (120) is one cell; turned away from the user: up or left.
        const int32_t cells = input.GetAnalog(editor_input::kWheel) / -100;
        // A hidden bar keeps the range of an earlier opening: it must not
        // move, or a pick would land cells away from what the view shows.
        QRKWScrollBar_base& bar =
            input.IsModifierDown(editor_input::kShift) ? static_cast<QRKWScrollBar_base&>(m_hBar) : m_vBar;
        if (bar.IsVisible()) bar.ScrollBy(cells);
        redraw = 1;
    } else if (code == kQRKMsgScrollPosition) {
        redraw = 1;
    }
    return CQRKWnd::OnMessage(sender, code, first, second, point);
}

int32_t QRKWGridSelectWnd::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin,
                                   bool drawFrame) {
    const int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    if (!m_visible) m_busy.Lower();
    // A hidden window takes no clicks, even while the focus stays on it.
    if (!m_active || !m_visible || m_manager == nullptr) return result;
    // The focus left the window and its bars: it closes.
    if ((result & 1) == 0 && m_manager->GetFocusWindow() != this) {
        ShowWindow(false);
        return result;
    }

    tagPOINT point = mouse;
    ParentToClient(&point);
    if (focus == this && input != nullptr && input->PeekPressedOrDouble(editor_input::kLeftButton)) {
        const int32_t x = point.x, y = point.y;
        if (x >= kMargin && x < viewWidth + kMargin && y >= kMargin && y < viewHeight + kMargin) {
            // The first click of a double click has picked the cell already.
            if (input->PeekDouble(editor_input::kLeftButton)) {
                ShowWindow(false);
                return result;
            }
            PickCell(x, y);
        }
        const int32_t W = m_width, H = m_height;
        if (x >= W - kCloseWidth - 5 && x < W - 5 && y >= H - kCloseHeight - 5 && y < H - 5) {
            ShowWindow(false);
            return result;
        }
    }
    if (redraw && drawFrame) PaintView();
    return result;
}

void QRKWGridSelectWnd::PickCell(int32_t x, int32_t y) {
    // The cell under the point in the view as drawn (hidden bars scroll
    // nothing).
    cellX = SaturateToInt32(int64_t{GetOffsetX() / cellWidth} + (x - kMargin) / cellWidth);
    cellY = SaturateToInt32(int64_t{(y - kMargin) / cellHeight} + GetOffsetY() / cellHeight);
    const int32_t cornerX = SaturateToInt32(int64_t{cellWidth} * cellX);
    const int32_t cornerY = SaturateToInt32(int64_t{cellHeight} * cellY);
    if (sourceField != nullptr) {
        sourceField->SetIntValue1(cornerX);
        sourceField->SetIntValue2(cornerY);
        if (sourceField->BoundInt1 != nullptr) *sourceField->BoundInt1 = cornerX;
        if (sourceField->BoundInt2 != nullptr) *sourceField->BoundInt2 = cornerY;
    }
    m_scene.methodWnd.CommitFactorEdit(journal::Tag::kGridSelect, false);
    redraw = 1;
}

void QRKWGridSelectWnd::PaintView() {
    CSprite& cache = GetCache();
    redraw = 0;
    if (!cache.HasImage()) return;
    const int32_t W = m_width, H = m_height;
    m_scene.defaultFrame.DrawFrame(0, 0, cache, W, H);

    // The close button.
    const int32_t bx = W - kCloseWidth - 5, by = H - kCloseHeight - 5;
    if (IsRasterReady()) cache.FillRectC(bx, by, kCloseWidth, kCloseHeight, kGridSelectCloseFill);
    DrawFrameRectOnSprite(cache, bx * 16, by * 16, (W - 6) * 16, (H - 6) * 16, 16, 0, 0, nullptr, 255);
    m_scene.Host().GetTileFont().DrawRichTextA(kGridSelectCloseCaption, cache, bx, H - 28, kCloseWidth, 21, 1,
                                               nullptr, nullptr, 128);

    // The image from the bars' offset, and the cursor on the chosen cell.
    if (object == nullptr || !object->Canvas.HasImage() || !IsRasterReady()) {
        Invalidate();
        return;
    }
    const CSprite& canvas = object->Canvas;
    const int32_t offsetX = GetOffsetX(), offsetY = GetOffsetY();
    if (canvas.GetOpacityMask() != nullptr)
        cache.DrawAlphaCMasked(kMargin, kMargin, canvas, offsetX, offsetY, viewWidth, viewHeight);
    else
        cache.DrawAlphaC(kMargin, kMargin, canvas, offsetX, offsetY, viewWidth, viewHeight);

    const int64_t left = (int64_t{cellWidth} * cellX - offsetX) * 16 + 104;
    const int64_t top = (int64_t{cellHeight} * cellY - offsetY) * 16 + 104;
    const int64_t right = (int64_t{cellWidth} * (int64_t{cellX} + 1) - offsetX) * 16 + 56;
    const int64_t bottom = (int64_t{cellHeight} * (int64_t{cellY} + 1) - offsetY) * 16 + 56;
    // A cell far outside the view draws nothing (the frame only needs to
    // reach the view's edges).
    const int64_t reachX = int64_t{viewWidth + 16} * 16, reachY = int64_t{viewHeight + 16} * 16;
    const auto frameCoordinate = [](int64_t v, int64_t reach) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, -reach, reach * 2));
    };
    if (right > 0 && bottom > 0 && left < reachX && top < reachY) {
        const int32_t l = frameCoordinate(left, reachX), t = frameCoordinate(top, reachY);
        const int32_t r = frameCoordinate(right, reachX), b = frameCoordinate(bottom, reachY);
        DrawFrameRect(cache, kMargin, kMargin, viewWidth + kMargin, viewHeight + kMargin, l, t, r, b, 48, 0x000000, 0,
                      nullptr, 255);
        DrawFrameRect(cache, kMargin, kMargin, viewWidth + kMargin, viewHeight + kMargin, l, t, r, b, 16, 0xFFFFFF, 0,
                      nullptr, 255);
    }
    Invalidate();
}
