// The draw area's editing overlays and the prediction run: the trail (the
// outline of the selected vector factor with one path step picked out), the
// predicted continuations of the path being drawn, the coordinate guides of
// the factor being edited, and the apply commands' menu items that follow the
// number of candidates; and the single-factor preview, which shows the factor
// the factor list's popup or the factor information window names drawn alone
// over a faint copy of the picture.
//
// Outlines are in 1/16 pixel. The window position of an image coordinate v
// (already scaled by the object's scales) is (v - origin16) x Z / 100, with
// origin16 = scroll x 1600 / Z. An object may be 500,000 pixels wide, that is
// 8,000,000 sixteenths, and Z reaches 800: every step of that is done in 64
// bits and only the window position, which fits easily, is narrowed.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "document/model/QDXCtrl.h"
#include "document/model/QDXFactor.h"
#include "document/renderer/FactorFrame.h"
#include "document/renderer/ObjectRender.h"
#include "editor/EditorCommands.h"
#include "editor/Scene.h"
#include "editor/method/FactorKindTable.h"
#include "editor/panels/DrawView.h"
#include "editor/panels/DrawWnd.h"
#include "foundation/util/Saturate.h"
#include "platform/MenuBar.h"
#include "raster/surface/shape/DiagramInfo.h"

namespace draw_overlays {

// Far beyond any window (2^52): what a scale or a value out of all measure
// gives, small enough that a zoom factor on top of it stays in 64 bits.
constexpr int64_t kFar = int64_t{1} << 52;

// An image coordinate scaled by an object's scale: unchanged at exactly 1.0,
// else the nearest integer, halves away from zero.
int64_t Scaled(int64_t v, double scale) noexcept {
    if (scale == 1.0) return v;
    const double r = static_cast<double>(v) * scale;
    if (!(std::fabs(r) < double(kFar))) return r < 0 ? -kFar : kFar;
    return std::llround(r);
}


// Image coordinates (1/16 pixel) to window coordinates (1/16 pixel) for the
// view of the last redraw.
struct WindowMap {
    int64_t zoom;
    int64_t originX16;
    int64_t originY16;
    double scaleX;
    double scaleY;

    int32_t X(int32_t v) const noexcept { return SaturateToInt32((Scaled(v, scaleX) - originX16) * zoom / 100); }
    int32_t Y(int32_t v) const noexcept { return SaturateToInt32((Scaled(v, scaleY) - originY16) * zoom / 100); }
};

// The outlines the trail and the candidate frames are converted into: made
// once and kept for the process, so that a frame allocates nothing.
DiagramInfo& TrailOutline() {
    static DiagramInfo outline;
    return outline;
}
DiagramInfo& CandidateOutline() {
    static DiagramInfo outline;
    return outline;
}

// Appends source element e converted through map; a Tip is left out.
void AppendConverted(DiagramInfo& out, const DiagramInfoFactor& e, const WindowMap& map, bool enabled) {
    const int32_t x = map.X(e.X), y = map.Y(e.Y);
    const uint8_t on = enabled ? 1 : 0;
    switch (e.Type) {
    case DiagramInfoFactor::kLine:
        out.AddLine(x, y, on);
        break;
    case DiagramInfoFactor::kCircleCurve:
        out.AddCircleCurve(x, y, map.X(e.X2), map.Y(e.Y2), e.CurveFlag, on);
        break;
    case DiagramInfoFactor::kArc:
        out.AddArc(x, y, map.X(e.X2), map.Y(e.Y2), on);
        break;
    case DiagramInfoFactor::kJump:
        out.AddJump(x, y);
        break;
    case DiagramInfoFactor::kReturn:
        out.AddReturn();
        break;
    case DiagramInfoFactor::kSeparator:
        out.AddSeparator();
        break;
    default:  // a start point past element 0, or a Tip: nothing to stroke
        return;
    }
    out[out.GetCount() - 1].Enabled = on;
}

// Builds out from source: element 0 as the start point, the rest converted,
// every element enabled except source element `dark` (none when out of range).
void ConvertOutline(DiagramInfo& out, const DiagramInfo& source, const WindowMap& map, int64_t dark) {
    out.Reset();
    if (source.GetCount() == 0) return;
    out.SetStartPoint(map.X(source[0].X), map.Y(source[0].Y));
    for (uint32_t i = 1; i < source.GetCount(); ++i) {
        const DiagramInfoFactor& e = source[i];
        if (e.Type == DiagramInfoFactor::kTip) continue;
        AppendConverted(out, e, map, int64_t{i} != dark);
    }
}

// A guide point: the two values a pair field is bound to (its integers, or
// its doubles truncated when no integers are bound).
struct GuidePoint {
    bool bound = false;
    int64_t x = 0;
    int64_t y = 0;
};

GuidePoint ReadGuidePoint(const QRKWEditWnd2& field) noexcept {
    GuidePoint p;
    if (field.BoundInt1 != nullptr && field.BoundInt2 != nullptr) {
        p = GuidePoint{true, *field.BoundInt1, *field.BoundInt2};
    } else if (field.BoundDouble1 != nullptr && field.BoundDouble2 != nullptr) {
        const auto trunc = [](double v) -> int64_t {
            if (!(std::fabs(v) < double(kFar))) return v < 0 ? -kFar : kFar;
            return static_cast<int64_t>(v);
        };
        p = GuidePoint{true, trunc(*field.BoundDouble1), trunc(*field.BoundDouble2)};
    }
    return p;
}

struct GuideStyle {
    uint32_t flag;
    uint32_t dark;
    uint32_t light;
};

// The five guide points, by pair field P0..P4.
constexpr GuideStyle kGuideStyles[QRKWFactorMethodWnd::kEditWnd2Count] = {
    {0x1, 0xC00000, 0xFFE0E0},  // red
    {0x2, 0x0000C0, 0xE0E0FF},  // blue
    {0x4, 0x00C000, 0xE0FFE0},  // green
    {0x8, 0xC000C0, 0xFFE0FF},  // purple
    {0x10, 0x00A0A0, 0xFFE0E0},  // cyan
};
constexpr uint32_t kReferenceDark = 0x00A0A0;
constexpr uint32_t kReferenceLight = 0xFFE0E0;

// The offset bits: point 2 and 3 relative to point 1; points 4 and 5
// relative to point 1, or to the centre point 1 + point 3 / 2 (which wins).
constexpr uint32_t kRelativeToFirst[QRKWFactorMethodWnd::kEditWnd2Count] = {0, 0x20000, 0x40000, 0x80000, 0x100000};
constexpr uint32_t kRelativeToCentre[QRKWFactorMethodWnd::kEditWnd2Count] = {0, 0, 0, 0x8000000, 0x10000000};

}  // namespace draw_overlays

using namespace draw_overlays;

// ---------------------------------------------------------------------------
// Prediction

int32_t QRKWDrawWnd::PredictCandidates() {
    SC_Main& scene = m_scene;
    const QDXObject* current = scene.GetCurrentObject();
    const QRKWFactorMethodWnd& method = scene.methodWnd;
    int32_t count = 0;
    if (current != nullptr && current->Kind == QDXObject::kVector && method.Factor() != nullptr) {
        if (scene.predictor.Predict(*method.Factor(), method.SelectedRow))
            count = std::clamp(scene.predictor.CandidateCount, 0, CPredict<3>::kCandidates);
    }
    if (platform::IMenuBar* menu = scene.Shell().GetMenuBar(); menu != nullptr)
        for (int32_t i = 0; i < CPredict<3>::kCandidates; ++i)
            menu->EnableItem(editor_cmd::kMenuPrediction, editor_cmd::kApplyPredictionPosition + uint32_t(i),
                             count > i);
    return count;
}

// ---------------------------------------------------------------------------
// Trail and candidate frames

namespace draw_overlays {

// The factor selected in the factor list, a GhostFactor replaced by the
// factor it names; null when none is selected.
QDXFactor* SelectedFactor(SC_Main& scene, QDXObject& object) {
    const int32_t row = scene.factorWnd.GetSelectedIndex();
    if (row < 0 || uint32_t(row) >= object.Factors.GetCount()) return nullptr;
    QDXFactor* factor = object.Factors.GetAt(uint32_t(row));
    if (factor->Kind == QDXFactor::kGhostFactor) {
        QDXObject* source = scene.document.FindObject(factor->SourceName.GetText());
        if (source != nullptr && factor->RefNumber1 >= 0 && uint32_t(factor->RefNumber1) < source->Factors.GetCount())
            factor = source->Factors.GetAt(uint32_t(factor->RefNumber1));
    }
    return factor;
}

WindowMap MapOf(const QRKWDrawWnd& d, int32_t zoom, const QDXObject& object) {
    const int64_t Z = std::max(zoom, 1);
    return WindowMap{Z, int64_t{d.GetScrollX()} * 1600 / Z, int64_t{d.GetScrollY()} * 1600 / Z, object.ScaleX,
                     object.ScaleY};
}

}  // namespace draw_overlays

void QRKWDrawWnd::DrawTrail() {
    SC_Main& scene = m_scene;
    // The step is flashed by one drawing only.
    const int32_t step = highlightedStep;
    highlightedStep = -1;
    QDXObject* current = scene.GetCurrentObject();
    if (current == nullptr) return;
    QDXFactor* factor = SelectedFactor(scene, *current);
    if (factor == nullptr || !IsPathKind(factor->Kind)) return;
    CStr_base<64> error;
    if (!factor->BuildDiagram(current->ScaleX, current->ScaleY, current->ScaleThickness, &error)) return;
    // BuildDiagram has applied the scales already.
    WindowMap map = MapOf(*this, scene.zoom, *current);
    map.scaleX = map.scaleY = 1.0;
    const DiagramInfo& source = factor->Diagram.Get();
    const int64_t dark = step >= 0 && uint32_t(step) < source.GetCount() ? int64_t{step} + 1 : -1;
    DiagramInfo& outline = TrailOutline();
    ConvertOutline(outline, source, map, dark);
    const uint32_t colour = scene.modeWnd.frameColor & 0xFFFFFFu;
    m_cache.StrokeDiagramColor(0, 0, m_imageWidth, m_imageHeight, outline, 32, colour, 0, nullptr, 255);
    if (dark < 0) return;
    // Only the picked element is left enabled, and drawn in the complement.
    for (uint32_t i = 1; i < outline.GetCount(); ++i) outline[i].Enabled = outline[i].Enabled != 0 ? 0 : 1;
    m_cache.StrokeDiagramColor(0, 0, m_imageWidth, m_imageHeight, outline, 32, ~colour & 0xFFFFFFu, 0, nullptr, 255);
}

void QRKWDrawWnd::DrawPredictedFrames() {
    SC_Main& scene = m_scene;
    if (candidateCount < 1) return;
    QDXObject* current = scene.GetCurrentObject();
    if (current == nullptr) return;
    const int32_t row = scene.factorWnd.GetSelectedIndex();
    if (row < 0 || uint32_t(row) >= current->Factors.GetCount() ||
        !IsPathKind(current->Factors.GetAt(uint32_t(row))->Kind))
        return;
    QDXObject* predict = scene.scratchDocument.FindObject(SC_Main::kPredictObjectName);
    if (predict == nullptr || predict->Factors.GetCount() == 0) return;
    QDXFactor& slot = *predict->Factors.GetAt(0);
    const uint8_t shown[3] = {scene.predict1, scene.predict2, scene.predict3};
    const WindowMap map = MapOf(*this, scene.zoom, *current);
    const int32_t count = std::min(candidateCount, CPredict<3>::kCandidates);
    for (int32_t i = 0; i < count; ++i) {
        if (shown[i] == 0) continue;
        // A text the factor reader refuses would leave the slot half written:
        // that frame is not drawn.
        if (!slot.ParseText(scene.predictor.Candidates[i].GetText())) continue;
        if (!predict->IsReadyBitmap())
            predict->RenderState = QDXObject::kNotDrawn;
        predict->Render(true, nullptr);
        if (!slot.BuildDiagram(1.0, 1.0, 1.0, nullptr)) continue;
        DiagramInfo& outline = CandidateOutline();
        ConvertOutline(outline, slot.Diagram.Get(), map, -1);
        m_cache.StrokeDiagramColor(0, 0, m_imageWidth, m_imageHeight, outline, 32,
                                   scene.helpWnd.predictColors[i] & 0xFFFFFFu, 0, nullptr, 255);
    }
}

// ---------------------------------------------------------------------------
// Coordinate guides

void QRKWDrawWnd::DrawGuideCross(int64_t x, int64_t y, uint32_t dark, uint32_t light) {
    const int32_t wx = SaturateToInt32(x), wy = SaturateToInt32(y);
    m_cache.FillRect(SaturateToInt32(int64_t{wx} - 1), 0, 3, m_height, dark | 0xFF000000u);
    m_cache.FillRect(0, SaturateToInt32(int64_t{wy} - 1), m_width, 3, dark | 0xFF000000u);
    m_cache.FillRect(wx, 0, 1, m_height, light | 0xFF000000u);
    m_cache.FillRect(0, wy, m_width, 1, light | 0xFF000000u);
}

int32_t QRKWDrawWnd::CollectGuideCrosses(GuideCross* crosses) {
    static_assert(kMaxGuideCrosses >= QRKWFactorMethodWnd::kEditWnd2Count + 1);
    SC_Main& scene = m_scene;
    const QRKWFactorMethodWnd& method = scene.methodWnd;
    const QDXObject* current = scene.GetCurrentObject();
    const double scaleX = current != nullptr ? current->ScaleX : 1.0;
    const double scaleY = current != nullptr ? current->ScaleY : 1.0;
    const int64_t Z = std::max(scene.zoom, 1);
    int64_t D = 100;
    if (current != nullptr && current->Kind == QDXObject::kVector && scene.GetBitmapTool() == SC_Main::BitmapTool::kIdle)
        D = 100 * int64_t{std::max(method.CoordUnit, 1)};
    int32_t count = 0;
    const auto place = [&](int64_t x, int64_t y, uint32_t dark, uint32_t light) {
        crosses[count++] = {SaturateToInt32(Z * Scaled(x, scaleX) / D - m_scrollX),
                            SaturateToInt32(Z * Scaled(y, scaleY) / D - m_scrollY), dark, light};
    };

    GuidePoint points[QRKWFactorMethodWnd::kEditWnd2Count];
    for (int32_t i = 0; i < QRKWFactorMethodWnd::kEditWnd2Count; ++i) points[i] = ReadGuidePoint(method.EditWnd2Pool[i]);
    const uint32_t flags = method.RowFlags;
    for (int32_t i = 0; i < QRKWFactorMethodWnd::kEditWnd2Count; ++i) {
        const GuideStyle& style = kGuideStyles[i];
        if ((flags & style.flag) == 0 || !points[i].bound) continue;
        int64_t x = points[i].x, y = points[i].y;
        if ((flags & kRelativeToCentre[i]) != 0) {
            x += points[2].x / 2 + points[0].x;
            y += points[2].y / 2 + points[0].y;
        } else if ((flags & kRelativeToFirst[i]) != 0) {
            x += points[0].x;
            y += points[0].y;
        }
        place(x, y, style.dark, style.light);
    }
    if (method.ExCtrl.IsVisible())
        place(method.ExCtrl.ReferenceX, method.ExCtrl.ReferenceY, kReferenceDark, kReferenceLight);
    return count;
}

void QRKWDrawWnd::DrawCoordinateGuides() {
    m_drawnCrossCount = CollectGuideCrosses(m_drawnCrosses);
    for (int32_t i = 0; i < m_drawnCrossCount; ++i) {
        const GuideCross& c = m_drawnCrosses[i];
        DrawGuideCross(c.x, c.y, c.dark, c.light);
    }
}

bool QRKWDrawWnd::DrawsPathOverlays(const Choice& choice) {
    SC_Main& scene = m_scene;
    QDXObject* current = scene.GetCurrentObject();
    if (current == nullptr || current->Kind != QDXObject::kVector || !choice.overlays) return false;
    if (scene.trackFrame == 0 && candidateCount < 1) return false;
    // As DrawTrail and DrawPredictedFrames find the factor: through a
    // GhostFactor, and as it stands in the list.
    const int32_t row = scene.factorWnd.GetSelectedIndex();
    if (row < 0 || uint32_t(row) >= current->Factors.GetCount()) return false;
    const QDXFactor* selected = SelectedFactor(scene, *current);
    return IsPathKind(current->Factors.GetAt(uint32_t(row))->Kind) || (selected != nullptr && IsPathKind(selected->Kind));
}

// ---------------------------------------------------------------------------
// Single-factor preview

namespace draw_overlays {

// The factor a GhostFactor names in its source object (when the number is
// valid), else the factor itself.
QDXFactor* ThroughGhost(CQDXCtrl& document, QDXFactor* factor) {
    if (factor->Kind != QDXFactor::kGhostFactor) return factor;
    QDXObject* source = document.FindObject(factor->SourceName.GetText());
    if (source == nullptr || factor->RefNumber1 < 0 || uint32_t(factor->RefNumber1) >= source->Factors.GetCount())
        return factor;
    return source->Factors.GetAt(uint32_t(factor->RefNumber1));
}

}  // namespace draw_overlays

int32_t QRKWDrawWnd::PreviewFactorIndex() {
    SC_Main& scene = m_scene;
    int32_t index = -1;
    QRKWFactorWnd& factors = scene.factorWnd;
    if (factors.mode == QRKWFactorWnd::kListPopup || factors.mode == QRKWFactorWnd::kMultiSelect) {
        auto& list = factors.listWindow.GetList();
        if (list.cursor >= list.GetRowCount()) list.cursor = 0;
        index = list.cursor;
    }
    QRKWFactorInfoWindow& info = scene.factorInfoWnd;
    if (info.IsShown()) index = info.view == 0 ? info.GetSelectedFactorIndex(scene.GetCurrentObject()) : -1;
    return index;
}

bool QRKWDrawWnd::DrawSingleFactorPreview() {
    SC_Main& scene = m_scene;
    const int32_t index = PreviewFactorIndex();
    if (index == m_previewedFactor) return index != -1;
    // Only a factor of the current recipe object can be shown alone; anything
    // else (no popup, a cursor on no row) is the normal view.
    QDXObject* object = scene.GetCurrentObject();
    if (index < 0 || object == nullptr || object->Kind != QDXObject::kVector ||
        uint32_t(index) >= object->Factors.GetCount())
        return false;

    CQDXCtrl& document = scene.document;
    const CSprite& picture = object->Canvas;
    CSprite& preview = m_previewCanvas;
    if (preview.GetWidth() != picture.GetWidth() || preview.GetHeight() != picture.GetHeight()) {
        if (!preview.RecreateIfReady(picture.GetWidth(), picture.GetHeight())) return false;
    }
    preview.FillRect(0, 0, preview.GetWidth(), preview.GetHeight(), 0x00000000u);

    QDXFactor& factor = *ThroughGhost(document, object->Factors.GetAt(uint32_t(index)));
    const bool fast = object->FastDraw;
    CStr_base<64> error;
    const auto render = [&](QDXFactor& f) {
        try {
            RenderScope scope(&document);
            FactorCall call;
            call.Context = &scope.Context();
            call.Canvas = &preview;
            call.Document = &document;
            call.Object = object;
            call.Fast = fast;
            call.ErrorText = &error;
            call.ScaleX = object->ScaleX;
            call.ScaleY = object->ScaleY;
            call.ScaleThickness = object->ScaleThickness;
            RenderFactor(f, call);
        } catch (...) {
            // A preview that cannot be drawn (memory refused) shows what it
            // has; the normal render reports the failure.
        }
    };
    if (FactorKindWorksOnPixelsBelow(uint32_t(factor.Kind))) {
        const int32_t x = ScaleCoordinate(factor.X1, object->ScaleX);
        const int32_t y = ScaleCoordinate(factor.Y1, object->ScaleY);
        const int32_t w = ScaleCoordinate(factor.X2, object->ScaleX);
        const int32_t h = ScaleCoordinate(factor.Y2, object->ScaleY);
        if (factor.Kind == 1113) {
            // The mask itself: the picture under the rectangle, kept where
            // the named object is opaque.
            CSprite* mask = nullptr;
            if (document.RenderObject(factor.SourceName.GetText(), &mask, fast, nullptr) && mask != nullptr) {
                preview.DrawCopy(x, y, picture, x, y, w, h);
                preview.BlendMulA(x, y, *mask, factor.X3, factor.Y3, w, h);
            }
        } else if (factor.Kind == QDXFactor::kSetMaskRef) {
            // The outline the mask is cut by, filled into the alpha of the
            // picture's colours.
            const int32_t ref = factor.RefNumber1;
            if (ref >= 0 && uint32_t(ref) < object->Factors.GetCount()) {
                QDXFactor& shape = *ThroughGhost(document, object->Factors.GetAt(uint32_t(ref)));
                if (shape.BuildDiagram(object->ScaleX, object->ScaleY, object->ScaleThickness, nullptr)) {
                    preview.DrawCopyC(0, 0, picture, 0, 0, picture.GetWidth(), picture.GetHeight());
                    preview.FillDiagramAlphaAa16(0, 0, preview.GetWidth(), preview.GetHeight(),
                                                 shape.Diagram.Get(), 255);
                }
            }
        } else {
            preview.DrawCopy(x, y, picture, x, y, w, h);
            render(factor);
        }
    } else {
        render(factor);
    }
    m_previewedFactor = index;
    m_shownPicture.valid = false;  // the cache shows the preview from here

    // The view of the preview: the scroll bars' positions as they are, the
    // visible area by the rule a redraw lays it out by, the bars left
    // untouched.
    const int64_t W = m_width, H = m_height;
    const int64_t Z = std::max(scene.zoom, 1);
    const int64_t zw = draw_view::Zoomed(preview.GetWidth(), Z);
    const int64_t zh = draw_view::Zoomed(preview.GetHeight(), Z);
    const int64_t innerWidth = std::max<int64_t>(W - kBarThickness, 0);
    const bool horizontal = zw > innerWidth;
    const int64_t innerHeight = std::max<int64_t>(H - kBarThickness, 0);
    const int64_t VH = horizontal || zh > innerHeight ? innerHeight : zh;
    const draw_view::VisibleArea area =
        draw_view::AlignVisibleArea(zw, zh, Z, horizontal ? innerWidth : zw, VH,
                                    std::max(GetHorizontalBar().GetPos(), 0), std::max(GetVerticalBar().GetPos(), 0));
    const int64_t VW = std::clamp<int64_t>(area.width, 0, innerWidth);
    const int64_t VHd = std::clamp<int64_t>(area.height, 0, std::max<int64_t>(H, 0));
    const draw_view::SourceRect source = KeepView({area.scrollX, area.scrollY, VW, VHd}, Z);
    const int32_t srcX = source.x, srcY = source.y, srcW = source.width, srcH = source.height;
    const int32_t w = m_imageWidth, h = m_imageHeight;
    if (h < H) m_cache.FillRect(0, h, SaturateToInt32(innerWidth), SaturateToInt32(H - h), kOutsideColour);
    if (w < innerWidth) m_cache.FillRect(w, 0, SaturateToInt32(innerWidth - w), SaturateToInt32(H), kOutsideColour);

    const int32_t displayMode = scene.modeWnd.GetDisplayMode();
    if (displayMode == QRKWModeWnd::kModeFinalDensity || displayMode == QRKWModeWnd::kModeSelectedDensity) {
        m_cache.DrawCopyStretched(0, 0, w, h, preview, srcX, srcY, srcW, srcH);
        m_cache.DrawAlphaStretchedOpacity(0, 0, w, h, picture, srcX, srcY, srcW, srcH, 64);
        m_cache.AlphaToGray(0, 0, w, h);
    } else {
        m_cache.FillRect(0, 0, w, h, (scene.modeWnd.bgColor & 0xFFFFFFu) | 0xFF000000u);
        m_cache.DrawAlphaCStretched(0, 0, w, h, preview, srcX, srcY, srcW, srcH);
        m_cache.DrawAlphaCStretchedOpacity(0, 0, w, h, picture, srcX, srcY, srcW, srcH, 64);
    }
    Invalidate();
    return true;
}
