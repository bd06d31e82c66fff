// The method editor while a bitmap object is current and no area tool runs:
// the fifty pens in ten rows of five, the draw tools (pen, fill, stamp), the
// alpha option and the stamp's source and cell; and the two pixel operations
// of a selection, ApplyBitmapTool and the scene's DrawPasteImage, which the
// area tools commit and the draw area previews.
//
// Nothing here is journalled: the pens and options are editor state, kept
// with the document through the per-document settings. The pixels are
// journalled by whoever commits a change to the canvas.
#include <algorithm>
#include <cstdint>

#include "document/model/QDXCtrl.h"
#include "document/model/QDXObject.h"
#include "document/model/QDXPalette.h"
#include "editor/EditorInputs.h"
#include "editor/Scene.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/method/FactorTypeVocabulary.h"
#include "editor/method/PenGrid.h"
#include "editor/panels/BarPainting.h"
#include "editor/panels/FrameRect.h"
#include "host/InputMgr.h"
#include "host/WindowCtrl.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace bitmap_pen_panel {

namespace in = editor_input;

// The letters that pick pen n of the current pair of rows.
constexpr uint32_t kPenLetters[10] = {in::kA, in::kS, in::kD, in::kF, in::kG, in::kZ, in::kX, in::kC, in::kV, in::kB};

// ---- texts (code page 932) ----
constexpr char kAlphaLabel[] = "A\x92l\x82\xF0\x8F\x88\x97\x9D";  // A値を処理
constexpr char kSourceLabel[] = "\x8C\xB3\x89\xE6\x91\x9C";       // 元画像
constexpr char kCellFormat[] = "%%lc\x91I\x91\xF0 (%d,%d)";       // %%lc選択 (%d,%d)

// ---- pictures: rectangles of the interface image "parts" ----
constexpr int32_t kToolIconSize = 30;
constexpr int32_t kToolIconSourceX[3] = {119, 149, 179};
constexpr int32_t kToolIconChosenY = 60, kToolIconHoverY = 30, kToolIconIdleY = 0;
constexpr uint32_t kCellBoxFace = 0xE0E0E0u;

bool Inside(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) noexcept {
    return x >= left && x <= right && y >= top && y <= bottom;
}

}  // namespace bitmap_pen_panel

namespace bpp = bitmap_pen_panel;

static_assert(pen_grid::kPens == QRKWFactorMethodWnd::kPenCount, "the grid shows every pen");

int32_t QRKWFactorMethodWnd::PenAt(int32_t x, int32_t y) noexcept { return pen_grid::PenAt(x, y); }

// ---------------------------------------------------------------------------
// The pixel operations of a selection

int32_t QRKWFactorMethodWnd::ApplyBitmapTool(CSprite& canvas, int32_t operation) {
    SC_Main& s = m_scene;
    const int32_t tool = operation == -2 ? HoverBitmapTool : operation;
    if (s.GetBitmapTool() == SC_Main::BitmapTool::kFloatingPaste)
        return s.DrawPasteImage(canvas, s.SelectionX, s.SelectionY) ? 3 : 0;
    if (!SC_Main::IsSelectionMade(s.GetBitmapTool())) return 0;
    if (!IsRasterReady() || !canvas.HasImage()) return 0;
    int32_t x = s.SelectionX, y = s.SelectionY, w = s.SelectionWidth, h = s.SelectionHeight;
    if (ClipRectToBounds(0, 0, canvas.GetWidth(), canvas.GetHeight(), x, y, w, h) == 0) return 0;
    const auto pen = [this](int32_t i) { return PenColors[i >= 0 && i < kPenCount ? i : 0]; };
    switch (tool) {
    case 4:
        canvas.FillRect(x, y, w, h, pen(CurrentPen));
        break;
    case 5: {
        const uint32_t key = pen(ReplacePenA);
        const uint32_t value = pen(ReplacePenB);
        // Bit 0 writes the alpha as well, bit 1 compares it as well.
        switch (ReplaceFlags & 3u) {
        case 0: canvas.ReplaceColor(x, y, w, h, key, value); break;
        case 1: canvas.ReplaceDataFromColorFull(x, y, w, h, key, value); break;
        case 2: canvas.ReplaceColorFromDataFull(x, y, w, h, key, value); break;
        default: canvas.ReplaceData(x, y, w, h, key, value); break;
        }
        break;
    }
    case 6:
        canvas.FillRect(x, y, w, h, 0u);
        break;
    default:
        return 0;
    }
    canvas.DropOpacityMask();
    return tool;
}

bool SC_Main::DrawPasteImage(CSprite& target, int32_t x, int32_t y) {
    if (!IsRasterReady() || !target.HasImage() || !PasteImage.HasImage()) return false;
    const uint32_t method = (PasteFlags >> 8) & 0xFFu;
    if (method > 9) return false;
    // The selection's size of the paste image (a paste image that could not
    // be made is a single pixel), clipped to the target here so that the
    // tiled kernels, which pair the clipped corners of source and target,
    // keep the image in place at the target's edges.
    int32_t dx = x, dy = y;
    int32_t w = std::min(SelectionWidth, PasteImage.GetWidth());
    int32_t h = std::min(SelectionHeight, PasteImage.GetHeight());
    if (ClipRectToBounds(0, 0, target.GetWidth(), target.GetHeight(), dx, dy, w, h) == 0) return true;
    const int32_t sx = static_cast<int32_t>(int64_t{dx} - x);
    const int32_t sy = static_cast<int32_t>(int64_t{dy} - y);
    const uint8_t d = PasteDensity;
    const bool full = d == 255;
    const bool masked = full && PasteImage.GetOpacityMask() != nullptr;
    const CSprite& src = PasteImage;
    switch (method) {
    case 0:  // Copy: all four channels
        if (full)
            target.DrawCopy(dx, dy, src, sx, sy, w, h);
        else
            target.ReplaceDataIfGETiled(dx, dy, w, h, 0u, src, sx, sy, w, h, d);
        break;
    case 1:  // Alpha
        if (masked)
            target.DrawAlphaMasked(dx, dy, src, sx, sy, w, h);
        else
            target.DrawAlphaOpacity(dx, dy, src, sx, sy, w, h, d);
        break;
    case 2:  // Blend
        target.DrawBlend(dx, dy, src, sx, sy, w, h, d);
        break;
    case 3:  // Layer
        if (masked)
            target.DrawLayerMasked(dx, dy, src, sx, sy, w, h);
        else
            target.DrawLayerOpacity(dx, dy, src, sx, sy, w, h, d);
        break;
    case 4:  // Back
        target.DrawBackOpacity(dx, dy, src, sx, sy, w, h, d);
        break;
    case 5:  // Copy, colour only
        if (full)
            target.DrawCopyC(dx, dy, src, sx, sy, w, h);
        else
            target.ReplaceColorIfGETiled(dx, dy, w, h, 0u, src, sx, sy, w, h, d);
        break;
    case 6:  // Alpha, colour only
        if (masked)
            target.DrawAlphaCMasked(dx, dy, src, sx, sy, w, h);
        else
            target.DrawAlphaCOpacity(dx, dy, src, sx, sy, w, h, d);
        break;
    case 7:  // Blend, colour only
        target.DrawBlendC(dx, dy, src, sx, sy, w, h, d);
        break;
    case 8:  // Layer, colour only
        if (masked)
            target.DrawLayerCMasked(dx, dy, src, sx, sy, w, h);
        else
            target.DrawLayerCOpacity(dx, dy, src, sx, sy, w, h, d);
        break;
    default:  // 9: Back, colour only
        target.DrawBackCOpacity(dx, dy, src, sx, sy, w, h, d);
        break;
    }
    target.DropOpacityMask();
    return true;
}

// ---------------------------------------------------------------------------
// The frame of objects other than vector objects

bool QRKWFactorMethodWnd::IsReadyBitmap() const noexcept {
    return m_object != nullptr && m_object->IsReadyBitmap();
}

void QRKWFactorMethodWnd::ProcessOtherObject(CQRKInputMgr& input, tagPOINT point, bool hasFocus, bool drawFrame) {
    if (m_object->Kind == QDXObject::kBitmap) {
        if (m_object->RenderState == QDXObject::kNotDrawn) m_object->Render(false, nullptr);
        if (m_object->RenderState == QDXObject::kImageReady) {
            ProcessBitmapPenPanel(input, point, hasFocus, drawFrame);
            return;
        }
        // An image that is not ready shows nothing and takes no input; the
        // rows of the object before it are taken down all the same, so that
        // none is left editing a factor of another object.
        if (RebuildRows) BuildParameterRows();
        return;
    }
    // Image links, document links and built-ins: their rows (none) and the
    // bare frame.
    if (RebuildRows) BuildParameterRows();
    if (!m_redraw || !drawFrame) return;
    m_redraw = false;
    m_panelKept = false;
    if (m_cache.HasImage()) bar_paint::Background(m_scene.defaultFrame, m_cache);
    Invalidate();
}

void QRKWFactorMethodWnd::ProcessBitmapPenPanel(CQRKInputMgr& input, tagPOINT point, bool hasFocus,
                                                bool drawFrame) {
    SC_Main& s = m_scene;
    // The palette editor changes what the pens show: they are refreshed
    // once it closes.
    if (s.paletteWnd.IsShown()) {
        RebuildRows = true;
        return;
    }
    if (s.palettePreviewWnd.JustClosed() || s.palettePreviewWnd2.JustClosed()) RebuildRows = true;

    if (Interaction == kSourceObjectPick) {
        if (s.ActivateObjectListRow()) {
            s.GetSelectedObjectName(&StampSourceName);
            DrawSettingsChanged = true;
            Interaction = kIdle;
            s.objectPickRequester = nullptr;
            s.drawWnd.redrawRequest = 1;
            m_redraw = true;
        } else if (QRKWSpriteIconList& list = s.objectListPopup.GetList(); list.cancelled) {
            list.cancelled = false;
            Interaction = kIdle;
            s.objectPickRequester = nullptr;
            s.drawWnd.redrawRequest = 1;
        }
    } else {
        // The letters pick within the current pair of rows; with Ctrl or
        // Shift they belong to other commands.
        if (!input.IsModifierDown(bpp::in::kCtrl) && !input.IsModifierDown(bpp::in::kShift)) {
            for (int32_t n = 0; n < 10; ++n) {
                if (!input.PeekPressed(bpp::kPenLetters[n])) continue;
                CurrentPen = 10 * (CurrentPen / 10) + n;
                RebuildRows = true;
            }
        }
        if (input.TakePressed(bpp::in::kE) && CurrentPen >= 10) {
            CurrentPen -= 10;
            RebuildRows = true;
        }
        if (input.TakePressed(bpp::in::kR) && CurrentPen < 40) {
            CurrentPen += 10;
            RebuildRows = true;
        }
        for (int32_t tool = 0; tool < 3; ++tool) {
            if (!input.TakePressed(bpp::in::kDigit0 + 1 + uint32_t(tool))) continue;
            DrawTool = tool;
            RebuildRows = true;
        }

        const bool click = hasFocus && input.TakePressedOrDouble(bpp::in::kLeftButton);
        if (click) ClickBitmapPenPanel(point.x, point.y);
        const int32_t hovered = point.x - 5 >= 0 && point.x - 5 <= 89 && point.y - 350 >= 0 && point.y - 350 <= 29
                                    ? (point.x - 5) / 30
                                    : -1;
        if (hovered != HoverDrawTool) {
            HoverDrawTool = hovered;
            m_redraw = true;
        }
    }

    if (Interaction == kStampCellPick && !s.gridSelectWnd.IsShown()) {
        Interaction = kIdle;
        DrawSettingsChanged = true;
        m_redraw = true;
    }
    if (ColorWndPool[0].Changed) {
        ColorWndPool[0].Changed = false;
        DrawSettingsChanged = true;
        m_redraw = true;
    }
    // The stamp's size: no factor to commit it to, but the stamp changes.
    for (QRKWEditWnd2& field : EditWnd2Pool) {
        if (field.Changed == 0) continue;
        field.Changed = 0;
        DrawSettingsChanged = true;
        m_redraw = true;
    }

    if (RebuildRows) {
        RefreshPalettePens();
        DrawSettingsChanged = true;
        BuildParameterRows();
    } else if (!m_redraw) {
        return;
    }
    if (drawFrame) DrawBitmapPenPanel();
}

void QRKWFactorMethodWnd::ClickBitmapPenPanel(int32_t x, int32_t y) {
    SC_Main& s = m_scene;
    if (const int32_t pen = PenAt(x, y); pen >= 0) {
        CurrentPen = pen;
        RebuildRows = true;
    }
    if (bpp::Inside(x, y, 5, 350, 94, 379)) {
        const int32_t icon = (x - 5) / 30;
        if (icon != DrawTool) {
            DrawTool = icon;
            RebuildRows = true;
        }
    }
    if (bpp::Inside(x, y, 100, 350, 194, 379)) {
        ProcessAlpha = !ProcessAlpha;
        DrawSettingsChanged = true;
        m_redraw = true;
    }
    if (DrawTool != kToolStamp) return;
    if (bpp::Inside(x, y, 55, 380, 194, 402) && s.objectPickRequester == nullptr) {
        s.OpenObjectListAt(StampSourceName.GetText(), -1, m_y + 380);
        s.objectPickRequester = this;
        Interaction = kSourceObjectPick;
        s.objectListPopup.Popup();
        s.drawWnd.redrawRequest = 1;
    }
    if (bpp::Inside(x, y, 5, 405, 194, 434)) {
        if (QDXObject* source = s.document.FindObject(StampSourceName.GetText());
            source != nullptr) {
            // The hidden pair field is bound to StampCellX and StampCellY.
            s.gridSelectWnd.Open(source, &EditWnd2Pool[1], StampWidth, StampHeight);
            Interaction = kStampCellPick;
        }
    }
}

void QRKWFactorMethodWnd::RefreshPalettePens() {
    const QDXPalette* palette = m_scene.document.PaletteTables;
    if (palette == nullptr) return;
    bool changed = false;
    for (int32_t i = 0; i < kPenCount; ++i) {
        if (!IsPaletteReference(PenCodes[i])) continue;
        const uint32_t colour = (PenColors[i] & 0xFF000000u) | (palette->ResolveColor(PenCodes[i]) & 0xFFFFFFu);
        changed = changed || colour != PenColors[i];
        PenColors[i] = colour;
    }
    if (!changed) return;
    DrawSettingsChanged = true;
    m_redraw = true;
}

void QRKWFactorMethodWnd::DrawBitmapPenPanel() {
    m_redraw = false;
    m_panelKept = false;
    if (!m_cache.HasImage()) {
        Invalidate();
        return;
    }
    SC_Main& s = m_scene;
    CSprite& cache = m_cache;
    const bool ready = IsRasterReady();
    bar_paint::Background(s.defaultFrame, cache);

    const int32_t current = CurrentPen >= 0 && CurrentPen < kPenCount ? CurrentPen : 0;
    s.listCursorFrame.DrawFrame(6, 5 + pen_grid::kPairPitch * (current / 10), cache, 168, 72);
    pen_grid::Paint(cache, s.listCursorFrame, PenColors, current, ready);

    if (ready) {
        for (int32_t tool = 0; tool < 3; ++tool) {
            const int32_t sy = tool == DrawTool        ? bpp::kToolIconChosenY
                               : tool == HoverDrawTool ? bpp::kToolIconHoverY
                                                       : bpp::kToolIconIdleY;
            cache.DrawCopy(5 + 30 * tool, 350, s.parts, bpp::kToolIconSourceX[tool], sy, bpp::kToolIconSize,
                           bpp::kToolIconSize);
        }
        bar_paint::CheckIcon(cache, s.parts, 100, 354, ProcessAlpha);
    }
    PaintText(bpp::kAlphaLabel, 120, 350, 72);

    if (DrawTool == kToolStamp) {
        PaintText(bpp::kSourceLabel, 5, 380, 50);
        if (ready) cache.FillRectC(55, 380, 140, 23, bar_paint::kFieldFace);
        CStr_base<64> name;
        bar_paint::EscapePercent(StampSourceName.GetText(), name);
        PaintText(name.GetText(), 55, 380, 140);
        if (ready) cache.FillRectC(5, 405, 190, 25, bpp::kCellBoxFace);
        DrawFrameRect(cache, 5, 405, 190, 25, 96, 6496, 3104, 6864, 32, 0x000000u, 16, nullptr, 255);
        CStr_base<64> cell;
        cell.Format(bpp::kCellFormat, StampCellX, StampCellY);
        PaintText(cell.GetText(), 5, 405, 190, 21);
    }
    Invalidate();
}
