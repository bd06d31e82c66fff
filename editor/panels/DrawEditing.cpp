// The draw area's editing input: the pixel read-out, the measuring point,
// selections, pasting, painting of bitmaps and the temporary edit.
//
// Every paint step is journalled before its pixels change, so that undo can
// put them back: a pen pixel as one ModBitmap record, a fill or a stamp as one
// ModBitmapArea record of the rectangle it changes. The fill keeps the
// canvas's old pixels on a scratch copy, fills the canvas and compares the
// two; the record then holds only the old pixels of the filled region's
// bounding box, not the whole canvas.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "document/model/QDXCtrl.h"
#include "document/text/Text128Codec.h"
#include "editor/Scene.h"
#include "editor/panels/DrawWnd.h"
#include "foundation/util/Saturate.h"
#include "foundation/util/Utilities.h"
#include "host/InputMgr.h"
#include "imagefiles/ImageFiles.h"
#include "platform/MessageBox.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace draw_editing {

// Logical inputs of the editing input beside those the draw area names.
constexpr uint32_t kLeftButton = editor_input::kLeftButton;
constexpr uint32_t kRightButton = 1;
constexpr uint32_t kKeyT = 63;
constexpr uint32_t kKeyDelete = 69;

// Labels of the read-out from another image: "最終描画", "トレース".
constexpr char kFinalLabel[] = "\x8D\xC5\x8F\x49\x95\x60\x89\xE6";
constexpr char kTraceLabel[] = "\x83\x67\x83\x8C\x81\x5B\x83\x58";

// Painting stops this many pixels before the animation preview box, where its
// border begins.
constexpr int32_t kBoxMargin = 3;


bool IsReadyBitmap(const QDXObject* object) noexcept { return object != nullptr && object->IsReadyBitmap(); }

bool IsInside(const QDXObject& object, int32_t x, int32_t y) noexcept {
    return object.Canvas.HasImage() && x >= 0 && y >= 0 && x < object.Canvas.GetWidth() &&
           y < object.Canvas.GetHeight();
}

// The pixel of a canvas, 0 while the raster library is not ready.
uint32_t ReadPixel(const QDXObject& object, int32_t x, int32_t y) noexcept {
    return IsRasterReady() ? *object.Canvas.PixelAt(x, y) : 0u;
}

// The colour bytes differ and the pixel is not fully transparent: what the
// colour-only tools change.
bool ColourOnlyChanges(uint32_t pixel, uint32_t colour) noexcept {
    return (pixel >> 24) != 0 && ((pixel ^ colour) & 0xFFFFFFu) != 0;
}

// Widens the box (left, right) by the pixels in which row p and row q
// differ; whether they differ at all. Only the columns outside the box so
// far can widen it.
bool WidenByRow(const uint32_t* p, const uint32_t* q, int32_t w, int32_t& left, int32_t& right) {
    if (std::memcmp(p, q, size_t(w) * sizeof(uint32_t)) == 0) return false;
    for (int32_t x = 0; x < left; ++x)
        if (p[x] != q[x]) {
            left = x;
            break;
        }
    for (int32_t x = w - 1; x > right; --x)
        if (p[x] != q[x]) {
            right = x;
            break;
        }
    return true;
}

// The bounding box of the pixels in which two canvases of one size differ,
// when they differ in one 4-connected region that reaches row `seedY` (a
// flood fill's): the region's rows are one run through the seed's row, so
// the rows are compared from there up and down only until the first equal
// row. False when the seed's row is equal.
bool DifferenceBox(const CSprite& a, const CSprite& b, int32_t seedY, int32_t& left, int32_t& top, int32_t& right,
                   int32_t& bottom) {
    const int32_t w = a.GetWidth(), h = a.GetHeight();
    left = w;
    right = -1;
    if (!WidenByRow(a.PixelAt(0, seedY), b.PixelAt(0, seedY), w, left, right)) return false;
    top = bottom = seedY;
    while (top > 0 && WidenByRow(a.PixelAt(0, top - 1), b.PixelAt(0, top - 1), w, left, right)) --top;
    while (bottom + 1 < h && WidenByRow(a.PixelAt(0, bottom + 1), b.PixelAt(0, bottom + 1), w, left, right)) ++bottom;
    return true;
}

}  // namespace draw_editing

using namespace draw_editing;
using Tool = SC_Main::BitmapTool;

// ---------------------------------------------------------------------------
// The temporary edit

bool QRKWDrawWnd::BeginTemporaryObject(QDXObject* object) {
    if (m_temporaryObject != nullptr || !IsReadyBitmap(object)) throw 0;
    const CSprite& canvas = object->Canvas;
    bool sized = false;
    try {
        sized = m_savedCanvas.ResizeUncleared(canvas.GetWidth(), canvas.GetHeight());
    } catch (const std::bad_alloc&) {
        sized = false;
    }
    if (!sized) {
        ShowMessageBox(SC_Main::kNoMemoryMessage, platform::MB_OK);
        return false;
    }
    if (IsRasterReady()) m_savedCanvas.DrawCopy(0, 0, canvas, 0, 0, canvas.GetWidth(), canvas.GetHeight());
    m_temporaryObject = object;
    m_temporaryModified = 0;
    return true;
}

bool QRKWDrawWnd::ReleaseTemporaryObject() {
    if (m_temporaryObject == nullptr) throw 0;
    QDXObject& object = *m_temporaryObject;
    if (m_temporaryModified != 0) {
        if (IsRasterReady())
            object.Canvas.DrawCopy(0, 0, m_savedCanvas, 0, 0, m_savedCanvas.GetWidth(), m_savedCanvas.GetHeight());
        object.Canvas.DropOpacityMask();
        m_scene.document.InvalidateDependents(object.Name.GetText());
    }
    m_temporaryObject = nullptr;
    m_temporaryModified = 0;
    return true;
}

bool QRKWDrawWnd::CommitFloatingPaste() {
    if (m_temporaryObject == nullptr) return false;
    return ReleaseTemporaryObject();
}

void QRKWDrawWnd::ForgetObject(const QDXObject* object) {
    if (object == nullptr) return;
    if (m_temporaryObject == object) ReleaseTemporaryObject();
    if (m_shownObject == object) {
        m_shownObject = nullptr;
        redrawRequest = 1;
    }
    // An object made later may take this one's place and count its draws
    // from the start again: the picture noted for this one must not stand
    // for it.
    if (m_shownPicture.object == object) m_shownPicture.valid = false;
    m_previewedFactor = -1;
    // A click or stroke of a skipped frame was aimed at what that frame
    // showed: an object made later in this one's place must not take it.
    // Its toggle keys were aimed at no object and stay, as they do when
    // another object is merely shown.
    int32_t kept = 0;
    for (int32_t i = 0; i < m_keptEditCount; ++i) {
        const EditInput& in = m_keptEdits[i];
        if (in.shown != object && in.current != object) {
            m_keptEdits[kept++] = in;
        } else if (in.toggles != 0) {
            EditInput keys;
            keys.toggles = in.toggles;
            m_keptEdits[kept++] = keys;
        }
    }
    m_keptEditCount = kept;
}

void QRKWDrawWnd::ForgetDocument() {
    ForgetObject(m_temporaryObject);
    ForgetObject(m_shownObject);
    m_shownPicture.valid = false;
    // Every object goes, and with them all the kept input, toggle keys too:
    // as the presses the input manager forgets, they were aimed at the
    // document that goes.
    m_keptEditCount = 0;
}

void QRKWDrawWnd::ReapplyBitmapTool() {
    SC_Main& scene = m_scene;
    const Tool state = scene.GetBitmapTool();
    if (m_temporaryObject == nullptr || (!SC_Main::IsSelectionMade(state) && state != Tool::kFloatingPaste)) return;
    QDXObject& object = *m_temporaryObject;
    if (IsRasterReady())
        object.Canvas.DrawCopy(0, 0, m_savedCanvas, 0, 0, m_savedCanvas.GetWidth(), m_savedCanvas.GetHeight());
    scene.methodWnd.ApplyBitmapTool(object.Canvas, -2);
    object.Canvas.DropOpacityMask();
    scene.document.InvalidateDependents(object.Name.GetText());
    m_temporaryModified = state == Tool::kFloatingPaste || scene.methodWnd.HoverBitmapTool != -1 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Shared parts

void QRKWDrawWnd::ImagePoint(tagPOINT point, int32_t& x, int32_t& y) const {
    x = draw_view::ImageCoordinate(m_scrollX, point.x, m_scene.zoom);
    y = draw_view::ImageCoordinate(m_scrollY, point.y, m_scene.zoom);
}

void QRKWDrawWnd::RefreshMethodEditor() {
    QRKWFactorMethodWnd& method = m_scene.methodWnd;
    method.BuildParameterRows();
    method.RebuildRows = true;
}

// ---------------------------------------------------------------------------
// The pixel read-out

void QRKWDrawWnd::ReadPixelOnRightClick(CQRKInputMgr* input, tagPOINT point) {
    if (input == nullptr || !HasFocus()) return;
    SC_Main& scene = m_scene;
    // During a selection drag the right button cancels the drag: the
    // read-out would show the factor information, which takes the focus, and
    // the drag could then be neither cancelled nor ended.
    if (scene.GetBitmapTool() == Tool::kCopyDrag || scene.GetBitmapTool() == Tool::kCutDrag) return;
    if (!input->TakePressedOrDouble(kRightButton)) return;
    int32_t x = 0, y = 0;
    ImagePoint(point, x, y);
    const auto push = [&scene, this](uint32_t colour) {
        scene.colorLogWnd.Requester = nullptr;
        scene.colorLogWnd.PushColor(ColorLogColor(colour), this);
    };

    int32_t kind = 1;
    const char* label = "";
    uint32_t other = 0;
    const int32_t mode = scene.modeWnd.GetDisplayMode();
    if (mode == QRKWModeWnd::kModeFinal || mode == QRKWModeWnd::kModeFinalDensity ||
        mode == QRKWModeWnd::kModeTrace) {
        const bool trace = mode == QRKWModeWnd::kModeTrace;
        QDXObject* seen = FindViewObject(trace ? scene.modeWnd.traceName.GetText() : SC_Main::kMasterName);
        if (seen != nullptr && IsInside(*seen, x, y)) {
            other = ReadPixel(*seen, x, y);
            push(other);
        }
        kind = 2;
        label = trace ? kTraceLabel : kFinalLabel;
    }
    QDXObject* current = scene.GetCurrentObject();
    if (current == nullptr) return;
    scene.factorInfoWnd.AnalysePixel(x, y, current, kind, label, other);
    if (IsInside(*current, x, y)) push(ReadPixel(*current, x, y));
}

// ---------------------------------------------------------------------------
// Selections and pasting

QRKWDrawWnd::EditInput QRKWDrawWnd::ReadEditInput(CQRKInputMgr* input, tagPOINT point) {
    EditInput in;
    in.point = point;
    if (input == nullptr) return in;
    in.focused = HasFocus();
    in.areaFocused = IQRKWnd::HasFocus();
    in.ctrl = input->IsModifierDown(kInputCtrl);
    in.shift = input->IsModifierDown(kInputShift);
    in.left = input->IsHeld(kLeftButton);
    in.right = input->IsHeld(kRightButton);
    in.mark = input->IsHeld(kInputMark);
    in.erase = input->IsHeld(kKeyDelete) || input->IsHeld(kKeyT);
    // A press on a scroll bar starts no selection.
    in.press = input->PeekPressed(kLeftButton) && in.areaFocused;
    in.pressOrDouble = input->PeekPressedOrDouble(kLeftButton);
    in.release = input->PeekReleased(kLeftButton);
    in.keyA = input->PeekPressed(editor_input::kA);
    in.keyV = input->PeekPressed(editor_input::kV);
    const uint32_t toggleKeys[3] = {kInputAnimation, kInputGrid, kInputMark};
    for (uint32_t i = 0; i < 3; ++i) {
        if (input->PeekPressed(toggleKeys[i])) in.toggles = uint8_t(in.toggles | (1u | (in.ctrl ? 8u : 0u)) << i);
    }
    return in;
}

void QRKWDrawWnd::KeepEditInput(CQRKInputMgr* input, tagPOINT point) {
    EditInput in = ReadEditInput(input, point);
    // A frame with the button held counts too: its pixel of a stroke.
    if (!in.HasEdge() && !in.left) return;
    in.shown = m_shownObject;
    in.current = m_scene.GetCurrentObject();
    if (m_keptEditCount < kKeptEditFrames) {
        m_keptEdits[m_keptEditCount++] = in;
    } else {
        EditInput& last = m_keptEdits[kKeptEditFrames - 1];
        last.release |= in.release;
        last.toggles = MergeToggles(last.toggles, in.toggles);
    }
}

void QRKWDrawWnd::HandleEditingInput(const EditInput& in) {
    const tagPOINT point = in.point;
    m_editMouse = point;
    // A stroke ends with the button, redrawn or not: the next click paints
    // even on the pixel the last stroke ended on (a second stamp there).
    if (!in.left) m_lastPaintX = m_lastPaintY = -1;
    if (!in.focused) return;
    SC_Main& scene = m_scene;
    QDXObject* current = scene.GetCurrentObject();
    const bool readyBitmap = IsReadyBitmap(current);
    const bool ctrl = in.ctrl;
    const bool shift = in.shift;
    const bool left = in.left;
    int32_t x = 0, y = 0;
    ImagePoint(point, x, y);

    // The measuring point follows the mouse while "H" and the button are held.
    if (left && in.mark) redrawRequest = 1;
    // Painting shows at once.
    if (readyBitmap && scene.GetBitmapTool() == Tool::kIdle && left) redrawRequest = 1;

    const bool leftPressed = in.press;
    // A new drag leaves whatever the last selection or paste showed in the
    // bitmap: it was never committed, and nothing painted after this point
    // may be recorded over its pixels.
    if ((ctrl || (readyBitmap && shift)) && leftPressed && HasTemporaryObject()) ReleaseTemporaryObject();
    if (ctrl && leftPressed) {
        scene.SetBitmapTool(Tool::kCopyDrag);
        scene.SelectionX = x;
        scene.SelectionY = y;
        scene.SelectionWidth = scene.SelectionHeight = 1;
        RefreshMethodEditor();
    }
    if (readyBitmap && shift && leftPressed) {
        scene.SetBitmapTool(Tool::kCutDrag);
        scene.SelectionX = x;
        scene.SelectionY = y;
        scene.SelectionWidth = scene.SelectionHeight = 1;
        RefreshMethodEditor();
    }
    if (ctrl && in.keyA) {
        if (HasTemporaryObject()) ReleaseTemporaryObject();
        if (readyBitmap && !BeginTemporaryObject(current)) return;
        scene.SetBitmapTool(readyBitmap && shift ? Tool::kCutSelection : Tool::kCopySelection);
        const QDXObject* shown = m_shownObject != nullptr ? m_shownObject : current;
        int32_t width = 0, height = 0;
        if (shown != nullptr) {
            width = shown->Canvas.HasImage() ? shown->Canvas.GetWidth() : std::max(shown->Width, 0);
            height = shown->Canvas.HasImage() ? shown->Canvas.GetHeight() : std::max(shown->Height, 0);
        }
        scene.SelectionX = scene.SelectionY = 0;
        scene.SelectionWidth = width;
        scene.SelectionHeight = height;
        RefreshMethodEditor();
    }

    if (scene.paletteWnd.IsShown() || scene.palettePreviewWnd.IsShown()) return;
    const Tool state = scene.GetBitmapTool();
    if (state == Tool::kCopyDrag || state == Tool::kCutDrag) {
        if (in.right) {
            if (HasTemporaryObject()) ReleaseTemporaryObject();
            scene.SetBitmapTool(Tool::kIdle);
            RefreshMethodEditor();
        } else if (in.release) {
            if (HasTemporaryObject()) ReleaseTemporaryObject();
            if (readyBitmap && !BeginTemporaryObject(current)) return;
            scene.SetBitmapTool(state == Tool::kCopyDrag ? Tool::kCopySelection : Tool::kCutSelection);
            RefreshMethodEditor();
        } else {
            // The rectangle grows only to the right and down from the press.
            const int32_t width = SaturateToInt32(std::max<int64_t>(1, int64_t{x} - scene.SelectionX));
            const int32_t height = SaturateToInt32(std::max<int64_t>(1, int64_t{y} - scene.SelectionY));
            if (width != scene.SelectionWidth || height != scene.SelectionHeight) {
                scene.SelectionWidth = width;
                scene.SelectionHeight = height;
                RefreshMethodEditor();
            }
        }
        return;
    }
    if (state != Tool::kIdle || !readyBitmap) return;

    const bool pasteKey = ctrl && in.keyV;
    if (pasteKey && shift) {
        // The system clipboard's bitmap becomes the copied image; without one
        // the image copied last stays and is pasted.
        if (IClipboardBitmap* clipboard = scene.Shell().GetClipboardBitmap(); clipboard != nullptr)
            LoadFromClipboard(scene.CopyBuffer, *clipboard);
        if (QDXObject* copied = scene.document.FindObject(SC_Main::kCopiedImageName))
            copied->Invalidate();
        scene.document.InvalidateDependents(SC_Main::kCopiedImageName);
    }
    const CSprite& copy = scene.CopyBuffer;
    if (!pasteKey || !copy.HasImage() || copy.GetWidth() == 0 || copy.GetHeight() == 0) return;
    if (HasTemporaryObject()) ReleaseTemporaryObject();
    if (!BeginTemporaryObject(current)) return;
    const int64_t Z = std::max(scene.zoom, 1);
    scene.SetBitmapTool(Tool::kFloatingPaste);
    scene.PasteFlags &= ~0xCu;
    scene.SelectionX = SaturateToInt32(int64_t{m_scrollX} * 100 / Z);
    scene.SelectionY = SaturateToInt32(int64_t{m_scrollY} * 100 / Z);
    scene.SelectionWidth = copy.GetWidth();
    scene.SelectionHeight = copy.GetHeight();
    scene.PasteSourceName.Assign(SC_Main::kCopiedImageName);
    scene.methodWnd.BuildParameterRows();
    scene.RefreshCopiedImage();
    scene.methodWnd.RebuildRows = true;
    scene.methodWnd.ApplyBitmapTool(current->Canvas, -2);
    current->Canvas.DropOpacityMask();
    // The paste lies in the canvas now: ending the edit must put the saved
    // pixels back even when nothing re-applies it before.
    m_temporaryModified = 1;
    scene.document.InvalidateDependents(current->Name.GetText());
    redrawRequest = 1;
}

// ---------------------------------------------------------------------------
// Painting

void QRKWDrawWnd::PaintOnRedraw(const EditInput& in) {
    SC_Main& scene = m_scene;
    const tagPOINT point = in.point;
    // The draw area's own focus: a drag of one of its scroll bars gives the
    // bar the focus, and must not paint the pixels under the bar.
    if (!in.areaFocused) {
        m_lastPaintX = m_lastPaintY = -1;
        return;
    }
    const bool left = in.left;
    int32_t x = 0, y = 0;
    ImagePoint(point, x, y);
    if (left && in.mark) {
        markX = x;
        markY = y;
        markOn = true;
        return;
    }
    QDXObject* current = scene.GetCurrentObject();
    if (!IsReadyBitmap(current) || scene.GetBitmapTool() != Tool::kIdle || scene.palettePreviewWnd.IsShown() ||
        scene.palettePreviewWnd2.IsShown() || in.ctrl || in.shift || !left) {
        m_lastPaintX = m_lastPaintY = -1;
        return;
    }

    QRKWFactorMethodWnd& method = scene.methodWnd;
    const int32_t tool = method.DrawTool;
    const bool alpha = method.ProcessAlpha;
    uint32_t colour = method.PenColors[std::clamp(method.CurrentPen, 0, QRKWFactorMethodWnd::kPenCount - 1)];
    if (method.DrawSettingsChanged) {
        method.DrawSettingsChanged = false;
        m_lastPaintX = m_lastPaintY = -1;
    }
    const bool erase = in.erase;
    if (erase != m_eraseMode) {
        m_eraseMode = erase;
        m_lastPaintX = m_lastPaintY = -1;
    }
    if (erase) colour = 0;

    // The animation preview box and the 3 pixels before it are not painted
    // through.
    if (animation.on && m_scene.document.FindObject(animation.objectName.GetText()) != nullptr) {
        const int64_t boxX = int64_t{m_width} - animation.outputWidth - (m_vBar.IsVisible() ? kBarThickness : 0);
        const int64_t boxY = int64_t{m_height} - animation.outputHeight - (m_hBar.IsVisible() ? kBarThickness : 0);
        if (point.x >= boxX - kBoxMargin && point.y >= boxY - kBoxMargin) {
            m_lastPaintX = m_lastPaintY = -1;
            return;
        }
    }

    if (x == m_lastPaintX && y == m_lastPaintY) return;
    // Outside the image nothing is painted, but the pixel is remembered, so
    // that coming back onto the image paints again. A stroke carried beyond
    // the visible image (over another panel) paints nothing either: those
    // pixels are not on screen.
    m_lastPaintX = x;
    m_lastPaintY = y;
    const bool visible = point.x >= 0 && point.y >= 0 && point.x < m_imageWidth && point.y < m_imageHeight;
    if (!visible || !IsInside(*current, x, y)) return;
    switch (tool) {
    case QRKWFactorMethodWnd::kToolPen:
        PaintPen(*current, x, y, colour, alpha);
        break;
    case QRKWFactorMethodWnd::kToolFill:
        PaintFill(*current, x, y, colour, alpha);
        break;
    case QRKWFactorMethodWnd::kToolStamp:
        if (in.pressOrDouble) PaintStamp(*current, x, y, alpha);
        break;
    default:
        break;
    }
}

void QRKWDrawWnd::PaintPen(QDXObject& object, int32_t x, int32_t y, uint32_t colour, bool alpha) {
    const uint32_t old = ReadPixel(object, x, y);
    if (alpha ? old == colour : !ColourOnlyChanges(old, colour)) return;
    m_scene.RecordEdit(journal::PixelRecord(object.Name.GetText(), x, y, old));
    if (IsRasterReady()) {
        uint32_t* pixel = object.Canvas.PixelAt(x, y);
        *pixel = alpha ? colour : (*pixel & 0xFF000000u) | (colour & 0xFFFFFFu);
        object.Canvas.DropOpacityMask();
    }
    m_scene.document.InvalidateDependents(object.Name.GetText());
}

void QRKWDrawWnd::PaintFill(QDXObject& object, int32_t x, int32_t y, uint32_t colour, bool alpha) {
    const uint32_t old = ReadPixel(object, x, y);
    if (alpha ? old == colour : !ColourOnlyChanges(old, colour)) return;
    CSprite& canvas = object.Canvas;
    const int32_t w = canvas.GetWidth(), h = canvas.GetHeight();
    const char* name = object.Name.GetText();
    if (!IsRasterReady()) {
        // Nothing can be read or filled: the record holds the seed alone (its
        // pixel reads as 0).
        m_scene.RecordEdit(journal::AreaRecord(name, journal::Area{x, y, 1, 1}, canvas));
        m_scene.document.InvalidateDependents(name);
        return;
    }
    // The canvas is filled in place with its old pixels kept on a scratch
    // copy; the two compared give the filled region's box, and the record of
    // the box's old pixels is encoded from the copy, straight into the
    // journal. Outside a temporary edit the saved canvas is free and serves
    // as the scratch: its block is kept from fill to fill, and a large canvas
    // is not paged in afresh for every click.
    CSprite local;
    CSprite& before = m_temporaryObject == nullptr ? m_savedCanvas : local;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool filled = false;
    try {
        if (!before.ResizeUncleared(w, h)) throw std::bad_alloc();
        before.DrawCopy(0, 0, canvas, 0, 0, w, h);
        filled = true;
        if (alpha)
            canvas.FloodFill(0, 0, w, h, x, y, colour);
        else
            canvas.FloodFillC(0, 0, w, h, x, y, colour);
        if (!DifferenceBox(before, canvas, y, left, top, right, bottom)) return;
        const int32_t bw = right - left + 1, bh = bottom - top + 1;
        m_scene.RecordEdit(journal::AreaRecord(name, journal::Area{left, top, bw, bh}, before));
        canvas.DropOpacityMask();
    } catch (const std::bad_alloc&) {
        // Neither journalled nor filled.
        if (filled) canvas.DrawCopy(0, 0, before, 0, 0, w, h);
        ShowMessageBox(SC_Main::kNoMemoryMessage, platform::MB_OK);
        return;
    } catch (int) {
        // A record larger than a string can hold: neither journalled nor
        // filled.
        if (filled) canvas.DrawCopy(0, 0, before, 0, 0, w, h);
        ShowMessageBox(SC_Main::kNoMemoryMessage, platform::MB_OK);
        return;
    }
    m_scene.document.InvalidateDependents(name);
}

void QRKWDrawWnd::PaintStamp(QDXObject& object, int32_t x, int32_t y, bool alpha) {
    SC_Main& scene = m_scene;
    const QRKWFactorMethodWnd& method = scene.methodWnd;
    QDXObject* source = FindViewObject(method.StampSourceName.GetText());
    if (source == nullptr || !source->Render(false, nullptr)) return;
    // The source rectangle is in pixels of the source; the stamped area is
    // what of it fits on the canvas from (x, y).
    const int32_t sx = method.StampCellX, sy = method.StampCellY;
    const int32_t w = SaturateToInt32(std::min<int64_t>(method.StampWidth, int64_t{object.Canvas.GetWidth()} - x));
    const int32_t h = SaturateToInt32(std::min<int64_t>(method.StampHeight, int64_t{object.Canvas.GetHeight()} - y));
    // An empty stamp changes nothing and is not journalled: its record would
    // be an empty area whose undo leaves a counterpart that blocks redo.
    if (w <= 0 || h <= 0) return;
    const char* name = object.Name.GetText();
    try {
        scene.RecordEdit(journal::AreaRecord(name, journal::Area{x, y, w, h}, object.Canvas));
        if (IsRasterReady()) {
            // A stamp cut from the canvas itself is read from a copy, not
            // from pixels the stamp is overwriting.
            CSprite own;
            const CSprite* from = &source->Canvas;
            int32_t fx = sx, fy = sy;
            if (source == &object) {
                if (!own.RecreateIfReady(w, h)) throw std::bad_alloc();
                own.DrawCopy(0, 0, source->Canvas, sx, sy, w, h);
                from = &own;
                fx = fy = 0;
            }
            CSprite& canvas = object.Canvas;
            if (m_eraseMode) {
                if (alpha)
                    canvas.BlendSubImmediate(x, y, *from, fx, fy, w, h);
                else
                    canvas.BlendSubCImmediate(x, y, *from, fx, fy, w, h);
            } else if (alpha) {
                DrawSpriteMixAlpha(canvas, x, y, *from, fx, fy, w, h);
            } else {
                DrawSpriteAlpha(canvas, x, y, *from, fx, fy, w, h);
            }
            canvas.DropOpacityMask();
        }
    } catch (const std::bad_alloc&) {
        ShowMessageBox(SC_Main::kNoMemoryMessage, platform::MB_OK);
        return;
    } catch (int) {
        ShowMessageBox(SC_Main::kNoMemoryMessage, platform::MB_OK);
        return;
    }
    scene.document.InvalidateDependents(name);
}

// ---------------------------------------------------------------------------
// The stamp preview

void QRKWDrawWnd::DrawStampPreview(int32_t y, int32_t rows) {
    SC_Main& scene = m_scene;
    const QRKWFactorMethodWnd& method = scene.methodWnd;
    QDXObject* source = FindViewObject(method.StampSourceName.GetText());
    if (source == nullptr || !source->Render(false, nullptr)) return;
    const int64_t Z = std::max(scene.zoom, 1);
    // The mouse snapped down to the zoomed pixel grid.
    const int64_t mx = 100 * int64_t{m_editMouse.x}, my = 100 * int64_t{m_editMouse.y};
    const int32_t px = SaturateToInt32((mx - mx % Z) / 100);
    const int32_t py = SaturateToInt32((my - my % Z) / 100);
    const int32_t sw = method.StampWidth, sh = method.StampHeight;
    const int32_t dw = SaturateToInt32(int64_t{sw} * Z / 100);
    const int32_t dh = SaturateToInt32(int64_t{sh} * Z / 100);
    // Only this band's rows: the rows below are drawn (or copied) by their
    // own bands.
    m_cache.SetClipRect(0, y, m_imageWidth, y + rows);
    m_cache.DrawAlphaStretchedOpacity(px, py, dw, dh, source->Canvas, method.StampCellX, method.StampCellY, sw, sh,
                                      128);
    m_cache.SetClipRect(0, 0, m_cache.GetWidth(), m_cache.GetHeight());
}
