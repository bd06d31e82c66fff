// The method editor while an area tool runs (the scene's bitmap tool is not
// idle): the selection being dragged, the copy and cut panel with fill,
// colour replace and clear, the floating paste with its options, the pickers
// of the two replace pens and the popups of the paste.
//
// The draw area keeps the bitmap as its temporary object while a tool runs
// and previews the hovered tool or the floating paste on it each time it is
// asked to refresh (repredictRequest). A commit releases that object first,
// so that the journal takes the pixels from before the preview, then writes
// the area record and changes the canvas.
//
// The area record holds the selection clipped to the canvas: the fields let
// a selection reach far outside it (origin -10000..10000, sizes up to
// 10000), and pixels outside the canvas never change, so recording them
// would cost hundreds of megabytes for nothing. When even the clipped
// pixels cannot be held the change is neither journalled nor made.
#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "document/model/QDXObject.h"
#include "document/text/Text128Codec.h"
#include "editor/EditorInputs.h"
#include "editor/Scene.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/method/PenGrid.h"
#include "editor/panels/BarPainting.h"
#include "foundation/util/Utilities.h"
#include "host/InputMgr.h"
#include "host/WindowCtrl.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace bitmap_tool_panel {

// ---- texts (code page 932) ----
constexpr char kSelectingTitle[] = "\x94\xCD\x88\xCD\x91I\x91\xF0\x92\x86";  // 範囲選択中
constexpr char kSelectedTitle[] = "\x94\xCD\x88\xCD\x91I\x91\xF0";           // 範囲選択
constexpr char kCopyCaption[] = "\x83R\x83s\x81[";                           // コピー
constexpr char kCutCaption[] = "\x90\xD8\x8E\xE6\x82\xE8";                    // 切取り
constexpr char kCancelCaption[] = "\x83L\x83\x83\x83\x93\x83Z\x83\x8B";       // キャンセル
constexpr char kFillCaption[] = "\x93h\x82\xE9";                             // 塗る
constexpr char kClearCaption[] = "\x8D\xED\x8F\x9C";                         // 削除
constexpr char kReplaceCaption[] = "\x90" "F\x92u\x8A\xB7";                  // 色置換
constexpr char kArrow[] = "\x81\xA8";                                        // →
constexpr char kCompareAlpha[] = "A\x82\xE0\x94\xE4\x8Ar";                   // Aも比較
constexpr char kReplaceAlpha[] = "A\x82\xE0\x92u\x8A\xB7";                   // Aも置換
constexpr char kPasteTitle[] = "\x93\x5C\x95t\x90\xE6\x91I\x91\xF0";         // 貼付先選択
constexpr char kPasteCaption[] = "\x93\x5C\x95t";                            // 貼付
constexpr char kSourceLabel[] = "\x8C\xB3\x89\xE6\x91\x9C";                  // 元画像
constexpr char kMirrorX[] = "\x8D\xB6\x89" "E\x94\xBD\x93]";                 // 左右反転
constexpr char kMirrorY[] = "\x8F\xE3\x89\xBA\x94\xBD\x93]";                 // 上下反転
constexpr char kTurnLeft[] = "\x8D\xB6\x89\xF1";                             // 左回
constexpr char kTurnRight[] = "\x89" "E\x89\xF1";                            // 右回
constexpr char kMethodLabel[] = "\x95\xFB\x96\x40";                          // 方法

// ---- pictures ----
constexpr uint32_t kBlack = 0x000000u;
constexpr uint32_t kWhite = 0xFFFFFFu;
constexpr uint32_t kHoverFace = 0xFFFF00u;

using Tool = SC_Main::BitmapTool;

bool Inside(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) noexcept {
    return x >= left && x <= right && y >= top && y <= bottom;
}

// The pen pickers over a made selection, and the way back from them.
bool IsPickerState(Tool state) noexcept {
    return state == Tool::kCopyPickPenA || state == Tool::kCutPickPenA || state == Tool::kCopyPickPenB ||
           state == Tool::kCutPickPenB;
}
bool PicksPenA(Tool state) noexcept { return state == Tool::kCopyPickPenA || state == Tool::kCutPickPenA; }
Tool SelectionOfPicker(Tool state) noexcept {
    return state == Tool::kCutPickPenA || state == Tool::kCutPickPenB ? Tool::kCutSelection : Tool::kCopySelection;
}
Tool PickerOf(Tool selection, bool penA) noexcept {
    if (selection == Tool::kCutSelection) return penA ? Tool::kCutPickPenA : Tool::kCutPickPenB;
    return penA ? Tool::kCopyPickPenA : Tool::kCopyPickPenB;
}

// The area tool button under (x, y) of the copy and cut panel: 4 fill, 5
// colour replace with its pens and options, 6 clear (cut only); -1 none.
int32_t HoveredTool(int32_t x, int32_t y, bool cut) noexcept {
    if (Inside(x, y, 5, 210, 94, 239)) return 4;
    if (Inside(x, y, 95, 210, 184, 324)) return 5;
    if (cut && Inside(x, y, 5, 270, 94, 299)) return 6;
    return -1;
}

// The paste image made again for the selection. A selection too large to
// hold keeps the image before it (the paste draws no more of it than it
// has), and the scene says so.
void RefreshPasteImage(SC_Main& scene) { scene.RefreshCopiedImage(); }


}  // namespace bitmap_tool_panel

namespace btp = bitmap_tool_panel;
using Tool = SC_Main::BitmapTool;

// ---------------------------------------------------------------------------
// The frame

void QRKWFactorMethodWnd::ProcessBitmapTools(CQRKInputMgr& input, tagPOINT point, bool hasFocus, bool drawFrame) {
    SC_Main& s = m_scene;
    // The palette editor abandons whatever tool runs: its edits would
    // change the pens under the preview.
    if (s.paletteWnd.IsShown()) {
        if (s.drawWnd.HasTemporaryObject()) s.drawWnd.ReleaseTemporaryObject();
        if (s.objectPickRequester == this) {
            s.objectListPopup.Hide();
            s.objectPickRequester = nullptr;
        }
        if (s.GetBitmapTool() == Tool::kPasteMethodPopup) DrawTypeList.Hide();
        RebuildRows = true;
        s.SetBitmapTool(Tool::kIdle);
        if (HoverBitmapTool != -1) {
            s.drawWnd.repredictRequest = 1;
            HoverBitmapTool = -1;
        }
        return;
    }

    const bool ready = IsReadyBitmap();
    const Tool state = s.GetBitmapTool();
    if (SC_Main::IsSelectionMade(state)) {
        if (ready) {
            const int32_t hovered = btp::HoveredTool(point.x, point.y, state == Tool::kCutSelection);
            if (hovered != HoverBitmapTool) {
                HoverBitmapTool = hovered;
                RebuildRows = true;
            }
        }
    } else if (HoverBitmapTool != -1) {
        HoverBitmapTool = -1;
        RebuildRows = true;
    }

    if (state == Tool::kFloatingPaste) {
        if (EditWnd2Pool[2].Changed != 0) {
            EditWnd2Pool[2].Changed = 0;
            btp::RefreshPasteImage(s);
            RebuildRows = true;
            s.drawWnd.repredictRequest = 1;
        }
        if (EditWnd1Pool[0].Changed != 0) {
            EditWnd1Pool[0].Changed = 0;
            s.drawWnd.repredictRequest = 1;
        }
    }

    if (state == Tool::kPasteSourcePopup) {
        if (s.ActivateObjectListRow()) {
            s.GetSelectedObjectName(&s.PasteSourceName);
            s.SetBitmapTool(Tool::kFloatingPaste);
            s.objectPickRequester = nullptr;
            btp::RefreshPasteImage(s);
            m_redraw = true;
            s.drawWnd.repredictRequest = 1;
        } else if (QRKWSpriteIconList& list = s.objectListPopup.GetList(); list.cancelled) {
            list.cancelled = false;
            s.SetBitmapTool(Tool::kFloatingPaste);
            s.objectPickRequester = nullptr;
            m_redraw = true;
            s.drawWnd.repredictRequest = 1;
        }
    }

    if (state == Tool::kPasteMethodPopup) {
        QRKWSpriteIconList& list = DrawTypeList.GetList();
        if (list.decided) {
            list.decided = false;
            // No row selected leaves the method as it was.
            if (const int32_t row = DrawTypeList.GetFirstSelected(); row >= 0 && row <= 0xFF)
                s.PasteFlags = (s.PasteFlags & ~0xFF00u) | (uint32_t(row) << 8);
            s.SetBitmapTool(Tool::kFloatingPaste);
            m_redraw = true;
            s.drawWnd.repredictRequest = 1;
        } else if (list.cancelled) {
            list.cancelled = false;
            s.SetBitmapTool(Tool::kFloatingPaste);
            m_redraw = true;
        }
    }

    if (hasFocus && input.TakePressedOrDouble(editor_input::kLeftButton) && ClickBitmapTools(point.x, point.y)) return;
    // A cancel ends the tool: the pen panel or the factor rows take the next
    // frame, and paint themselves.
    if (s.GetBitmapTool() == Tool::kIdle) return;

    for (int32_t i : {0, 2}) {
        if (EditWnd2Pool[i].Changed == 0) continue;
        EditWnd2Pool[i].Changed = 0;
        RebuildRows = true;
    }
    if (ColorWndPool[0].Changed) {
        ColorWndPool[0].Changed = false;
        m_redraw = true;
    }
    if (RebuildRows) {
        s.drawWnd.repredictRequest = 1;
        RebuildRows = false;
        m_redraw = true;
    }
    if (!m_redraw || !drawFrame) return;
    DrawBitmapToolPanel();
}

// ---------------------------------------------------------------------------
// Clicks

bool QRKWFactorMethodWnd::ClickBitmapTools(int32_t x, int32_t y) {
    SC_Main& s = m_scene;
    const Tool state = s.GetBitmapTool();
    const bool ready = IsReadyBitmap();

    if (btp::IsPickerState(state)) {
        const int32_t pen = PenAt(x, y);
        if (pen < 0) return false;
        (btp::PicksPenA(state) ? ReplacePenA : ReplacePenB) = pen;
        s.SetBitmapTool(btp::SelectionOfPicker(state));
        EditWnd2Pool[0].ShowWindow(true);
        EditWnd2Pool[2].ShowWindow(true);
        if (ready) ColorWndPool[0].ShowWindow(true);
        m_redraw = true;
        s.drawWnd.repredictRequest = 1;
        return false;
    }
    if (state == Tool::kPasteSourcePopup || state == Tool::kPasteMethodPopup) return false;

    if (btp::Inside(x, y, 95, 150, 184, 179)) {
        CancelBitmapTool();
        return false;
    }

    if (SC_Main::IsSelectionMade(state)) {
        if (btp::Inside(x, y, 5, 150, 94, 179)) {
            CopySelection();
        } else if (!ready) {
            return false;
        } else if (btp::Inside(x, y, 5, 210, 94, 239)) {
            return CommitBitmapTool(4);
        } else if (state == Tool::kCutSelection && btp::Inside(x, y, 5, 270, 94, 299)) {
            return CommitBitmapTool(6);
        } else if (btp::Inside(x, y, 95, 210, 184, 239)) {
            return CommitBitmapTool(5);
        } else if (btp::Inside(x, y, 95, 245, 124, 274) || btp::Inside(x, y, 145, 245, 174, 274)) {
            s.SetBitmapTool(btp::PickerOf(state, x <= 124));
            EditWnd2Pool[0].ShowWindow(false);
            EditWnd2Pool[2].ShowWindow(false);
            ColorWndPool[0].ShowWindow(false);
            m_redraw = true;
        } else if (btp::Inside(x, y, 95, 275, 189, 299)) {
            ReplaceFlags ^= 2u;
            m_redraw = true;
            s.drawWnd.repredictRequest = 1;
        } else if (btp::Inside(x, y, 95, 300, 189, 324)) {
            ReplaceFlags ^= 1u;
            m_redraw = true;
            s.drawWnd.repredictRequest = 1;
        }
        return false;
    }

    if (state != Tool::kFloatingPaste || !ready) return false;
    if (btp::Inside(x, y, 5, 150, 94, 179)) return CommitPaste();
    if (btp::Inside(x, y, 55, 185, 194, 214)) {
        if (s.objectPickRequester != nullptr) return false;
        s.OpenObjectListAt(s.PasteSourceName.GetText(), -1, m_y + 185);
        s.objectPickRequester = this;
        s.SetBitmapTool(Tool::kPasteSourcePopup);
        s.objectListPopup.Popup();
        s.drawWnd.redrawRequest = 1;
    } else if (btp::Inside(x, y, 5, 220, 99, 244) || btp::Inside(x, y, 5, 250, 99, 274)) {
        s.PasteFlags ^= y <= 244 ? 1u : 2u;
        btp::RefreshPasteImage(s);
        m_redraw = true;
        s.drawWnd.repredictRequest = 1;
    } else if (btp::Inside(x, y, 100, 220, 144, 244)) {
        TurnPaste(3);
    } else if (btp::Inside(x, y, 145, 220, 189, 244)) {
        TurnPaste(1);
    } else if (btp::Inside(x, y, 5, 280, 189, 304)) {
        SelectOnlyOrNone(DrawTypeList, int32_t((s.PasteFlags >> 8) & 0xFFu));
        DrawTypeList.Popup();
        s.SetBitmapTool(Tool::kPasteMethodPopup);
    }
    return false;
}

void QRKWFactorMethodWnd::TurnPaste(int32_t quarters) {
    SC_Main& s = m_scene;
    const uint32_t turns = (((s.PasteFlags >> 2) & 3u) + uint32_t(quarters)) & 3u;
    s.PasteFlags = (s.PasteFlags & ~0xCu) | (turns << 2);
    std::swap(s.SelectionWidth, s.SelectionHeight);
    EditWnd2Pool[2].SetIntValue1(s.SelectionWidth);
    EditWnd2Pool[2].SetIntValue2(s.SelectionHeight);
    btp::RefreshPasteImage(s);
    m_redraw = true;
    s.drawWnd.repredictRequest = 1;
}

// ---------------------------------------------------------------------------
// The committed operations

bool QRKWFactorMethodWnd::CancelBitmapTool() {
    SC_Main& s = m_scene;
    const Tool state = s.GetBitmapTool();
    if (state != Tool::kCopyDrag && state != Tool::kCutDrag && !SC_Main::IsSelectionMade(state) &&
        state != Tool::kFloatingPaste)
        return false;
    if (s.drawWnd.HasTemporaryObject()) s.drawWnd.ReleaseTemporaryObject();
    EndBitmapTool();
    return true;
}

void QRKWFactorMethodWnd::EndBitmapTool() {
    SC_Main& s = m_scene;
    RebuildRows = true;
    s.SetBitmapTool(Tool::kIdle);
    // The next selection starts without a previewed tool.
    HoverBitmapTool = -1;
    BuildParameterRows();
    s.drawWnd.repredictRequest = 1;
}

bool QRKWFactorMethodWnd::CommitBitmapTool(int32_t tool) {
    SC_Main& s = m_scene;
    const Tool state = s.GetBitmapTool();
    if (!SC_Main::IsSelectionMade(state) || !IsReadyBitmap()) return false;
    if (tool != 4 && tool != 5 && !(tool == 6 && state == Tool::kCutSelection)) return false;
    if (s.drawWnd.HasTemporaryObject()) s.drawWnd.ReleaseTemporaryObject();
    if (RecordBitmapArea()) {
        ApplyBitmapTool(m_object->Canvas, tool);
        s.document.InvalidateDependents(m_object->Name.GetText());
    }
    EndBitmapTool();
    return true;
}

bool QRKWFactorMethodWnd::CopySelection() {
    SC_Main& s = m_scene;
    const Tool state = s.GetBitmapTool();
    if (!SC_Main::IsSelectionMade(state)) return false;
    if (s.drawWnd.HasTemporaryObject()) s.drawWnd.ReleaseTemporaryObject();

    const int32_t x = s.SelectionX, y = s.SelectionY, w = s.SelectionWidth, h = s.SelectionHeight;
    try {
        if (s.CopyBuffer.RecreateIfReady(w, h) && m_object != nullptr)
            s.CopyBuffer.DrawCopy(0, 0, m_object->Canvas, x, y, w, h);
    } catch (const std::bad_alloc&) {
        // No room for the copy: the tool ends and the old copy stays.
        ShowMessageBox(SC_Main::kNoMemoryMessage, platform::MB_OK);
        EndBitmapTool();
        return true;
    }
    if (QDXObject* copied = s.document.FindObject(SC_Main::kCopiedImageName);
        copied != nullptr) {
        copied->Invalidate();
        s.document.InvalidateDependents(SC_Main::kCopiedImageName);
    }

    if (!IsReadyBitmap()) {
        EndBitmapTool();
        return true;
    }
    if (state == Tool::kCutSelection && RecordBitmapArea()) {
        if (IsRasterReady()) {
            m_object->Canvas.FillRect(x, y, w, h, 0u);
            m_object->Canvas.DropOpacityMask();
        }
        s.document.InvalidateDependents(m_object->Name.GetText());
    }

    s.SetBitmapTool(Tool::kFloatingPaste);
    s.PasteFlags &= ~0xCu;
    s.PasteSourceName.Assign(SC_Main::kCopiedImageName);
    btp::RefreshPasteImage(s);
    s.drawWnd.BeginTemporaryObject(m_object);
    RebuildRows = true;
    BuildParameterRows();
    s.drawWnd.repredictRequest = 1;
    return true;
}

bool QRKWFactorMethodWnd::CommitPaste() {
    SC_Main& s = m_scene;
    if (s.GetBitmapTool() != Tool::kFloatingPaste || !IsReadyBitmap()) return false;
    if (s.drawWnd.HasTemporaryObject()) s.drawWnd.ReleaseTemporaryObject();
    if (RecordBitmapArea()) {
        ApplyBitmapTool(m_object->Canvas, -2);
        s.document.InvalidateDependents(m_object->Name.GetText());
    }
    EndBitmapTool();
    return true;
}

bool QRKWFactorMethodWnd::RecordBitmapArea() {
    SC_Main& s = m_scene;
    QDXObject& object = *m_object;
    const CSprite& canvas = object.Canvas;
    const int32_t canvasWidth = canvas.HasImage() ? canvas.GetWidth() : object.Width;
    const int32_t canvasHeight = canvas.HasImage() ? canvas.GetHeight() : object.Height;
    // The selection within the canvas, in 64 bits: the fields reach
    // -10000..20000.
    const int64_t left = std::max<int64_t>(s.SelectionX, 0);
    const int64_t top = std::max<int64_t>(s.SelectionY, 0);
    const int64_t right = std::min<int64_t>(int64_t{s.SelectionX} + s.SelectionWidth, canvasWidth);
    const int64_t bottom = std::min<int64_t>(int64_t{s.SelectionY} + s.SelectionHeight, canvasHeight);
    // Nothing of the canvas is covered: nothing can change, nothing to undo.
    if (right <= left || bottom <= top) return true;
    const int32_t x = int32_t(left), y = int32_t(top), w = int32_t(right - left), h = int32_t(bottom - top);
    try {
        s.RecordEdit(journal::AreaRecord(object.Name.GetText(), journal::Area{x, y, w, h}, canvas));
    } catch (const std::bad_alloc&) {
        ShowMessageBox(SC_Main::kNoMemoryMessage, platform::MB_OK);
        return false;
    } catch (int) {
        // A text larger than a string can hold.
        ShowMessageBox(SC_Main::kNoMemoryMessage, platform::MB_OK);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Drawing

void QRKWFactorMethodWnd::DrawBitmapToolPanel() {
    m_redraw = false;
    m_panelKept = false;
    if (!m_cache.HasImage()) {
        Invalidate();
        return;
    }
    SC_Main& s = m_scene;
    CSprite& cache = m_cache;
    const bool ready = IsRasterReady();
    const Tool state = s.GetBitmapTool();
    bar_paint::Background(s.defaultFrame, cache);

    const auto fill = [&](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
        if (ready) cache.FillRectC(x, y, w, h, colour);
    };
    const auto check = [&](int32_t x, int32_t y, bool on) {
        if (ready) bar_paint::CheckIcon(cache, s.parts, x, y, on);
    };
    // A 90 x 30 button: black, its face white or, for the hovered tool,
    // yellow.
    const auto button = [&](int32_t x, int32_t y, int32_t tool) {
        fill(x, y, 90, 30, btp::kBlack);
        fill(x + 2, y + 2, 86, 26, tool == HoverBitmapTool ? btp::kHoverFace : btp::kWhite);
    };
    const auto buttonBar = [&]() {
        fill(5, 150, 180, 30, btp::kBlack);
        fill(7, 152, 86, 26, btp::kWhite);
        fill(97, 152, 86, 26, btp::kWhite);
        PaintText(btp::kCancelCaption, 99, 152, 86);
    };
    const auto penOf = [this](int32_t i) { return PenColors[i >= 0 && i < kPenCount ? i : 0]; };

    if (state == Tool::kCopyDrag || state == Tool::kCutDrag) {
        PaintText(btp::kSelectingTitle, 5, 5, 150);
    } else if (SC_Main::IsSelectionMade(state)) {
        PaintText(btp::kSelectedTitle, 5, 5, 150);
        buttonBar();
        PaintText(state == Tool::kCopySelection ? btp::kCopyCaption : btp::kCutCaption, 25, 152, 50);
        if (IsReadyBitmap()) {
            button(5, 210, 4);
            PaintText(btp::kFillCaption, 30, 212, 50);
            if (state == Tool::kCutSelection) {
                button(5, 270, 6);
                PaintText(btp::kClearCaption, 30, 272, 50);
            }
            button(95, 210, 5);
            PaintText(btp::kReplaceCaption, 115, 212, 60);
            fill(95, 245, 30, 30, penOf(ReplacePenA));
            PaintText(btp::kArrow, 125, 247, 25);
            fill(145, 245, 30, 30, penOf(ReplacePenB));
            check(95, 279, (ReplaceFlags & 2u) != 0);
            PaintText(btp::kCompareAlpha, 113, 275, 70);
            check(95, 304, (ReplaceFlags & 1u) != 0);
            PaintText(btp::kReplaceAlpha, 113, 300, 70);
        }
    } else if (state == Tool::kFloatingPaste) {
        PaintText(btp::kPasteTitle, 5, 5, 150);
        buttonBar();
        PaintText(btp::kPasteCaption, 35, 152, 50);
        PaintText(btp::kSourceLabel, 5, 185, 50);
        fill(55, 185, 140, 23, bar_paint::kFieldFace);
        CStr_base<64> name;
        bar_paint::EscapePercent(s.PasteSourceName.GetText(), name);
        PaintText(name.GetText(), 55, 185, 140);
        check(5, 224, (s.PasteFlags & 1u) != 0);
        PaintText(btp::kMirrorX, 23, 220, 70);
        check(5, 254, (s.PasteFlags & 2u) != 0);
        PaintText(btp::kMirrorY, 23, 250, 70);
        fill(100, 220, 90, 30, btp::kBlack);
        fill(102, 222, 41, 26, btp::kWhite);
        fill(147, 222, 41, 26, btp::kWhite);
        PaintText(btp::kTurnLeft, 102, 222, 41);
        PaintText(btp::kTurnRight, 147, 222, 41);
        PaintText(btp::kMethodLabel, 5, 280, 45);
        fill(50, 280, 140, 23, bar_paint::kFieldFace);
        PaintText(ListRowText(DrawTypeList, int64_t((s.PasteFlags >> 8) & 0xFFu)), 50, 280, 140);
    } else if (btp::IsPickerState(state)) {
        const int32_t picked = btp::PicksPenA(state) ? ReplacePenA : ReplacePenB;
        pen_grid::Paint(cache, s.listCursorFrame, PenColors, picked >= 0 && picked < kPenCount ? picked : 0, ready);
    }
    Invalidate();
}
