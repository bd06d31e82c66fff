// The draw area: the per-frame procedure, choosing the object to show, render
// on demand, the view (scroll bars, visible area, pixel alignment), the layers
// of a full redraw, the grid, the wheel and the zoom.
#include "editor/panels/DrawWnd.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "document/model/QDXCtrl.h"
#include "editor/Scene.h"
#include "editor/panels/DrawView.h"
#include "foundation/util/Saturate.h"
#include "host/InputMgr.h"
#include "host/WindowCtrl.h"
#include "platform/WaitCursor.h"
#include "raster/surface/sprite/DrawMode.h"

namespace {

constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
constexpr int64_t kThickness = QRKWDrawWnd::kBarThickness;

// A bar's range end: maximum - minimum + 1 must stay an int32.
int32_t ClampRange(int64_t v) noexcept { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX - 1)); }

using draw_view::Zoomed;

// v moved down to a multiple of step (towards minus infinity).
int64_t RoundDown(int64_t v, int64_t step) noexcept {
    if (step <= 1) return v;
    int64_t r = v % step;
    if (r < 0) r += step;
    return v - r;
}

// The mathematical remainder, in 0..m-1 for m > 0.
int64_t FloorMod(int64_t v, int64_t m) noexcept {
    const int64_t r = v % m;
    return r < 0 ? r + m : r;
}

// The size the view works with: the canvas once it has pixels, else the size
// the object asks for.
void ImageSize(const QDXObject& object, int64_t& width, int64_t& height) noexcept {
    if (object.Canvas.HasImage()) {
        width = object.Canvas.GetWidth();
        height = object.Canvas.GetHeight();
    } else {
        width = std::max(object.Width, 0);
        height = std::max(object.Height, 0);
    }
}

// A position set on a bar when the bar takes it.
void SetBarPos(QRKWScrollBar_base& bar, int64_t position) {
    if (position >= bar.GetMin() && position <= int64_t{bar.GetMax()} - bar.GetPage() + 1)
        bar.SetPos(static_cast<int32_t>(position));
}

// A bar whose image is larger than its page: range (0, maximum), the page,
// the position clamped into the valid range and moved down to a whole image
// pixel (a multiple of the zoom step above 100 percent), line step the step.
void SetScrollingBar(QRKWScrollBar_base& bar, int64_t maximum, int64_t page, int64_t step) {
    bar.SetRange(0, ClampRange(maximum));
    bar.SetPage(SaturateToInt32(page));
    const int64_t position = std::clamp<int64_t>(bar.GetPos(), 0, std::max<int64_t>(maximum - page + 1, 0));
    bar.SetLineStep(step >= 1 ? SaturateToInt32(step) : 1);
    SetBarPos(bar, RoundDown(position, step));
}

}  // namespace

void AnimationPreviewSettings::AssignValues(const AnimationPreviewSettings& other) {
    objectName.Assign(other.objectName.GetText());
    x = other.x;
    y = other.y;
    sourceWidth = other.sourceWidth;
    sourceHeight = other.sourceHeight;
    syncScroll = other.syncScroll;
    syncCentre = other.syncCentre;
    zoom = other.zoom;
    sceneCount = other.sceneCount;
    framesPerScene = other.framesPerScene;
    roundTrip = other.roundTrip;
    stepX = other.stepX;
    stepY = other.stepY;
    outputWidth = other.outputWidth;
    outputHeight = other.outputHeight;
}

void AnimationPreviewSettings::Reset() {
    on = false;
    objectName.Assign("Master");
    x = y = 0;
    sourceWidth = 32;
    sourceHeight = 48;
    syncScroll = false;
    syncCentre = true;
    zoom = 100;
    sceneCount = 1;
    framesPerScene = 30;
    frameCounter = 0;
    stepX = 32;
    stepY = 0;
    outputWidth = 32;
    outputHeight = 48;
    roundTrip = false;
    presets.RemoveAll();
}

// ---------------------------------------------------------------------------
// Window operations

bool QRKWDrawWnd::Setup() {
    m_previewedFactor = -1;
    m_framesSinceChange = 0;
    animation.Reset();
    grid = GridSettings{};
    return true;
}

bool QRKWDrawWnd::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                            IQRKWnd* relative, int32_t linkType, uint32_t drawMode, uint32_t focusRouting,
                            bool visible, uint8_t level) {
    if (!CQRKWnd::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting, visible, level))
        return false;
    const int32_t inner = std::max(width - kBarThickness, 0);
    const int32_t innerHeight = std::max(height - kBarThickness, 0);
    if (!m_vBar.NewWindow(inner, 0, kBarThickness, innerHeight, manager, this, kQRKLinkChild, kCopy, 0, true, 128) ||
        !m_hBar.NewWindow(0, innerHeight, inner, kBarThickness, manager, this, kQRKLinkChild, kCopy, 0, true, 128)) {
        Close();
        return false;
    }
    m_shownObject = nullptr;
    redrawRequest = 1;
    repredictRequest = 1;
    m_scrollX = m_scrollY = 0;
    m_zoomedHeight = 1;
    highlightedStep = -1;
    candidateCount = 0;
    markOn = false;
    markX = markY = 0;
    m_lastMouse = tagPOINT{0, 0};
    m_eraseMode = false;
    m_lastPaintX = m_lastPaintY = -1;
    m_temporaryObject = nullptr;
    m_temporaryModified = 0;
    return true;
}

bool QRKWDrawWnd::ResizeWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
    redrawRequest = 1;
    m_shownPicture.valid = false;
    return CQRKWnd::ResizeWindow(x, y, width, height);
}

uint8_t QRKWDrawWnd::MergeToggles(uint8_t earlier, uint8_t later) {
    for (uint32_t i = 0; i < 3; ++i) {
        // A key pressed twice before it was read toggles once, as it would
        // have with no frame skipped.
        const uint8_t key = uint8_t(1u << i);
        if ((later & key) != 0 && (earlier & key) == 0) earlier = uint8_t(earlier | (later & (key | key << 3)));
    }
    return earlier;
}

bool QRKWDrawWnd::HasFocus() { return IQRKWnd::HasFocus() || m_vBar.HasFocus() || m_hBar.HasFocus(); }

// ---------------------------------------------------------------------------
// The frame

int32_t QRKWDrawWnd::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) {
    const int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    if (!m_active || m_manager == nullptr) return result;
    SC_Main& scene = m_scene;
    QRKWFactorMethodWnd& method = scene.methodWnd;

    if (method.RebuildRows) method.BuildParameterRows();
    tagPOINT point = mouse;
    ParentToClient(&point);
    const int32_t displayMode = scene.modeWnd.GetDisplayMode();
    ReadPixelOnRightClick(input, point);

    if (scene.Host().GetPacing().accumulator > kBacklogLimit) {
        KeepEditInput(input, point);
        return result;
    }
    // The input of the frames the guard skipped is this frame's too: acted on
    // before its own, or dropped with it when the frame shows no object.
    const int32_t keptEdits = std::exchange(m_keptEditCount, 0);

    if (method.CommitNotice) {
        method.CommitNotice = false;
        repredictRequest = 1;
    }

    if (DrawSingleFactorPreview()) return result;
    if (m_previewedFactor != -1) {
        m_previewedFactor = -1;
        m_framesSinceChange = 0;
        redrawRequest = 1;
    }

    const Choice choice = ChooseObject(displayMode);
    if (choice.object == nullptr) return result;
    if (choice.object != m_shownObject) {
        if (scene.objectPickRequester != nullptr) KeepScrollWhilePicking(choice.object);
        redrawRequest = 1;
        errorText.Assign("");
    }

    // Counts on to the detail pass and stops; it never wraps.
    if (m_framesSinceChange < INT32_MAX) ++m_framesSinceChange;
    if (repredictRequest) {
        redrawRequest = 1;
        repredictRequest = 0;
        RunPrediction();
        ReapplyBitmapTool();
    }

    RenderOnDemand(choice.object);
    uint8_t presses = 0;
    QDXObject* const current = scene.GetCurrentObject();
    for (int32_t i = 0; i < keptEdits; ++i) {
        const EditInput& kept = m_keptEdits[i];
        // Aimed at what its frame showed and edited: once either changed,
        // the click or stroke has nothing left to act on.
        if (kept.shown == choice.object && kept.current == current) {
            HandleEditingInput(kept);
            if (redrawRequest) PaintOnRedraw(kept);
        }
        presses = MergeToggles(presses, kept.toggles);
    }
    const EditInput edit = ReadEditInput(input, point);
    HandleEditingInput(edit);
    const bool animationAdvanced = StepAnimation();

    bool forceAnimationBox = false;
    presses = MergeToggles(presses, edit.toggles);
    if (presses != 0) {
        if (presses & 1) {
            AnimationTestCommand((presses & 8) != 0);
            forceAnimationBox = true;
        }
        if (presses & 2) {
            GridCommand((presses & 16) != 0);
            forceAnimationBox = true;
        }
        if (presses & 4) {
            markOn = !markOn;
            redrawRequest = 1;
        }
    }

    if (IsStampPreviewActive() && (point.x != m_lastMouse.x || point.y != m_lastMouse.y)) redrawRequest = 1;

    bool redrew = false;
    if (redrawRequest) {
        PaintOnRedraw(edit);
        if (Redraw(choice)) Invalidate();
        redrawRequest = 0;
        m_shownObject = choice.object;
        scene.helpWnd.statusRedraw = 1;
        redrew = true;
    }
    if (animation.on && (redrew || animationAdvanced || forceAnimationBox)) {
        m_shownPicture.valid = false;
        DrawAnimationBox();  // invalidates the box's area
    }
    m_lastMouse = point;
    return result;
}

void QRKWDrawWnd::RunPrediction() {
    candidateCount = PredictCandidates();
    m_framesSinceChange = 0;
    errorText.Assign("");
}

bool QRKWDrawWnd::IsStampPreviewActive() {
    SC_Main& scene = m_scene;
    const QDXObject* current = scene.GetCurrentObject();
    return current != nullptr && current->IsReadyBitmap() && scene.GetBitmapTool() == SC_Main::BitmapTool::kIdle &&
           !scene.palettePreviewWnd.IsVisible() && !scene.palettePreviewWnd2.IsVisible() &&
           scene.methodWnd.DrawTool == QRKWFactorMethodWnd::kToolStamp;
}

QDXObject* QRKWDrawWnd::FindViewObject(const char* name) const {
    static constexpr char kPrev[] = "_PrevObject";
    if (std::strncmp(name, kPrev, sizeof kPrev - 1) == 0) name = kPrev;
    return m_scene.document.FindObject(name, nullptr, kPrev);
}

QRKWDrawWnd::Choice QRKWDrawWnd::ChooseObject(int32_t displayMode) {
    SC_Main& scene = m_scene;
    Choice choice;
    const bool densityMode =
        displayMode == QRKWModeWnd::kModeFinalDensity || displayMode == QRKWModeWnd::kModeSelectedDensity;

    // An object pick: the object under the list's cursor, without overlays.
    if (scene.objectPickRequester != nullptr) {
        CStr_base<64> name;
        if (scene.GetHighlightedObjectName(name)) choice.object = FindViewObject(name.GetText());
        choice.density = densityMode;
        return choice;
    }

    QDXObject* current = scene.GetCurrentObject();
    QRKWFactorInfoWindow& info = scene.factorInfoWnd;
    choice.overlays = true;
    choice.density = densityMode;
    if (info.IsShown() && info.view != 0) {
        if (info.view == 1) {
            choice.object = current;
            return choice;
        }
        if (displayMode == QRKWModeWnd::kModeTrace) {
            QDXObject* trace = FindViewObject(scene.modeWnd.traceName.GetText());
            choice.object = trace != nullptr ? trace : current;
        } else {
            choice.object = ModeObject(displayMode, current);
        }
        return choice;
    }

    // Back from a pick: the scroll position kept while browsing returns.
    if (scene.savedScrollX >= 0) {
        m_hBar.SetRange(0, ClampRange(int64_t{scene.savedScrollX} + 1));
        m_hBar.SetPage(1);
        SetBarPos(m_hBar, scene.savedScrollX);
        m_vBar.SetRange(0, ClampRange(int64_t{std::max(scene.savedScrollY, 0)} + 1));
        m_vBar.SetPage(1);
        SetBarPos(m_vBar, scene.savedScrollY);
        scene.savedScrollX = -1;
    }
    if (displayMode == QRKWModeWnd::kModeTrace) {
        choice.object = current;
        choice.trace = FindViewObject(scene.modeWnd.traceName.GetText());
    } else {
        choice.object = ModeObject(displayMode, current);
    }
    return choice;
}

QDXObject* QRKWDrawWnd::ModeObject(int32_t displayMode, QDXObject* current) const {
    switch (displayMode) {
    case QRKWModeWnd::kModeFinal:
    case QRKWModeWnd::kModeFinalDensity:
        return FindViewObject(SC_Main::kMasterName);
    case QRKWModeWnd::kModeSelected:
    case QRKWModeWnd::kModeSelectedDensity:
        return current;
    default:
        return nullptr;
    }
}

void QRKWDrawWnd::KeepScrollWhilePicking(QDXObject* object) {
    SC_Main& scene = m_scene;
    if (scene.savedScrollX < 0) {
        scene.savedScrollX = m_hBar.GetPos();
        scene.savedScrollY = m_vBar.GetPos();
        return;
    }
    int64_t width = 0, height = 0;
    ImageSize(*object, width, height);
    const int64_t zoomedHeight = Zoomed(height, std::max(scene.zoom, 1));
    const int64_t position = std::max<int64_t>(0, std::min<int64_t>(scene.savedScrollY, zoomedHeight - m_height / 4));
    m_hBar.SetRange(0, ClampRange(int64_t{scene.savedScrollX} + 1));
    m_hBar.SetPage(1);
    SetBarPos(m_hBar, scene.savedScrollX);
    m_vBar.SetRange(0, ClampRange(position + 1));
    m_vBar.SetPage(1);
    SetBarPos(m_vBar, position);
}

// ---------------------------------------------------------------------------
// Render on demand

void QRKWDrawWnd::RenderOnDemand(QDXObject* object) {
    if (!errorText.IsEmpty()) return;
    SC_Main& scene = m_scene;
    const int32_t state = object->RenderState;
    if (m_framesSinceChange == 0 || state < QDXObject::kDrawn) {
        RenderNow(object, scene.fastDraw != 0 || scene.document.ForceFast);
        return;
    }
    // The detail pass: once, in full quality, after a provisional render.
    if (scene.fastDraw == 0) return;
    const int32_t detailFrame = scene.detailCtrl != 0 || scene.detailCtrl2 != 0 ? kDetailFrameFine : kDetailFrame;
    if (m_framesSinceChange == detailFrame) RenderNow(object, false);
}

void QRKWDrawWnd::RenderNow(QDXObject* object, bool provisional) {
    SC_Main& scene = m_scene;
    redrawRequest = 1;
    // The first render of an object just chosen (an image file read, a large
    // recipe drawn) is one the user waits for; the renders that follow the
    // edits of the object shown run every few frames and do not flash it.
    platform::ScopedWaitCursor wait(object != m_shownObject ? scene.Shell().GetWaitCursor() : nullptr);
    object->RenderEditable(scene.document.AffectedObjects, provisional, &errorText);
    if (object == scene.GetCurrentObject()) errorText.AppendString(sideErrorText);
    // A failed object is drawn again after the next change; a bitmap keeps
    // its decoded image.
    if (!errorText.IsEmpty() &&
        !object->IsReadyBitmap())
        object->RenderState = QDXObject::kNotDrawn;
}

// ---------------------------------------------------------------------------
// The redraw

QRKWDrawWnd::BarLayout QRKWDrawWnd::LayOutBars(const QDXObject& object) {
    const int64_t W = m_width, H = m_height;
    const int64_t Z = std::max(m_scene.zoom, 1);
    const int64_t step = Z / 100;
    m_laidOutZoom = m_scene.zoom;
    int64_t imageWidth = 0, imageHeight = 0;
    ImageSize(object, imageWidth, imageHeight);
    BarLayout bars;
    const int64_t zw = Zoomed(imageWidth, Z);
    const int64_t zh = Zoomed(imageHeight, Z);
    m_zoomedHeight = SaturateToInt32(zh);
    const int64_t innerWidth = bars.innerWidth = std::max<int64_t>(W - kThickness, 0);

    // Horizontal bar: shown while the image is wider than the room beside the
    // vertical bar.
    const bool horizontal = bars.horizontal = zw > W - kThickness;
    if (horizontal) {
        m_hBar.ShowWindow(true);
        m_hBar.ResizeWindow(0, SaturateToInt32(H - kThickness), SaturateToInt32(innerWidth), kBarThickness);
        SetScrollingBar(m_hBar, zw + (Z - 1) / 100, innerWidth, step);
    } else {
        m_hBar.ShowWindow(false);
        m_hBar.SetRange(0, ClampRange(innerWidth));
        m_hBar.SetPage(SaturateToInt32(innerWidth));
        SetBarPos(m_hBar, 0);
    }
    const int64_t VH = bars.VH = horizontal ? std::max<int64_t>(H - kThickness, 0) : std::max<int64_t>(H, 0);
    const int64_t VW = horizontal ? innerWidth : zw;

    // Vertical bar, always shown: it scrolls on until only the top quarter of
    // the window shows the image.
    m_vBar.ShowWindow(true);
    m_vBar.ResizeWindow(SaturateToInt32(innerWidth), 0, kBarThickness, SaturateToInt32(VH));
    const int64_t quarter = VH / 4;
    if (zh > quarter) {
        SetScrollingBar(m_vBar, zh + 3 * quarter, VH, step);
    } else {
        m_vBar.SetRange(0, ClampRange(VH));
        m_vBar.SetPage(SaturateToInt32(VH));
        m_vBar.SetLineStep(1);
        SetBarPos(m_vBar, 0);
    }

    // Whole image pixels: above 100 percent the visible width is a multiple of
    // Z / 100 and ends at the image's last column.
    const draw_view::VisibleArea area =
        draw_view::AlignVisibleArea(zw, zh, Z, VW, VH, m_hBar.GetPos(), m_vBar.GetPos());
    bars.sx = area.scrollX;
    bars.sy = area.scrollY;
    bars.VW = std::max<int64_t>(area.width, 0);
    bars.VHd = area.height;
    if (bars.sx != m_hBar.GetPos()) SetBarPos(m_hBar, bars.sx);
    if (bars.sy + bars.VHd > zh + 3 * quarter) {
        bars.sy = std::max<int64_t>(zh + 3 * quarter - bars.VHd, 0);
        SetBarPos(m_vBar, bars.sy);
    }
    bars.VHd = std::max<int64_t>(bars.VHd, 0);
    return bars;
}

bool QRKWDrawWnd::Redraw(const Choice& choice) {
    QDXObject& object = *choice.object;
    const int64_t H = m_height;
    const int64_t Z = std::max(m_scene.zoom, 1);
    const BarLayout bars = LayOutBars(object);
    const bool horizontal = bars.horizontal;
    const int64_t innerWidth = bars.innerWidth, VH = bars.VH, VW = bars.VW, VHd = bars.VHd;
    const int64_t sx = bars.sx, sy = bars.sy;
    const draw_view::SourceRect source = KeepView({sx, sy, VW, VHd}, Z);

    // The background outside the image and the layers inside it.
    const auto drawBase = [&] {
        if (horizontal) {
            if (VHd < VH) FillOutside(0, m_imageHeight, SaturateToInt32(innerWidth), SaturateToInt32(VH - VHd));
            FillOutside(SaturateToInt32(innerWidth), SaturateToInt32(VH), kBarThickness, SaturateToInt32(H - VH));
        } else if (VHd < H) {
            FillOutside(0, m_imageHeight, m_imageWidth, SaturateToInt32(H - VHd));
        }
        if (VW < innerWidth) FillOutside(m_imageWidth, 0, SaturateToInt32(innerWidth - VW), SaturateToInt32(H));
        if (errorText.IsEmpty()) DrawLayers(choice, source.x, source.y, source.width, source.height);
    };

    WindowPart parts[kMaxChangedParts];
    int32_t partCount = 0;
    if (PlanChangedParts(choice, source, parts, partCount)) {
        // Each part drawn as the whole area would draw it there (every layer
        // is a per-pixel draw), then the guides over all of it: they cover
        // what they covered before wherever nothing changed.
        for (int32_t i = 0; i < partCount; ++i) {
            const WindowPart& part = parts[i];
            m_cache.SetClipRect(part.x, part.y, part.x + part.w, part.y + part.h);
            drawBase();
        }
        m_cache.SetClipRect(0, 0, m_cache.GetWidth(), m_cache.GetHeight());
        if (partCount > 0) DrawOverlayLayers(choice);
        for (int32_t i = 0; i < partCount; ++i) InvalidateRect(parts[i].x, parts[i].y, parts[i].w, parts[i].h);
        return false;
    }
    m_shownPicture.valid = false;
    drawBase();
    if (!errorText.IsEmpty()) {
        DrawErrorText();
        return true;
    }
    DrawOverlayLayers(choice);
    KeepShownPicture(choice, source);
    return true;
}

bool QRKWDrawWnd::DrawsOnlyObjectAndGuides(const Choice& choice) {
    SC_Main& scene = m_scene;
    if (choice.density || choice.trace != nullptr || grid.enabled || markOn || animation.on || scene.zoom != 100 ||
        IsStampPreviewActive())
        return false;
    return !DrawsPathOverlays(choice);
}

void QRKWDrawWnd::KeepShownPicture(const Choice& choice, const draw_view::SourceRect& source) {
    const QDXObject& object = *choice.object;
    ShownPicture& shown = m_shownPicture;
    // A vector object's canvas changes only through renders, which count
    // themselves; any other canvas may change unseen.
    shown.valid = object.Kind == QDXObject::kVector && !HasTemporaryObject() && DrawsOnlyObjectAndGuides(choice) &&
                  m_cache.HasImage();
    shown.object = &object;
    shown.draws = object.CanvasTrace.Draws;
    shown.cachePixels = m_cache.HasImage() ? m_cache.PixelAt(0, 0) : nullptr;
    shown.cacheWidth = m_cache.GetWidth();
    shown.cacheHeight = m_cache.GetHeight();
    shown.canvasWidth = object.Canvas.GetWidth();
    shown.canvasHeight = object.Canvas.GetHeight();
    shown.source = source;
    shown.imageWidth = m_imageWidth;
    shown.imageHeight = m_imageHeight;
    shown.background = m_scene.modeWnd.bgColor;
    shown.crossCount = m_drawnCrossCount;
    std::copy(m_drawnCrosses, m_drawnCrosses + m_drawnCrossCount, shown.crosses);
}

bool QRKWDrawWnd::PlanChangedParts(const Choice& choice, const draw_view::SourceRect& source, WindowPart* parts,
                                   int32_t& count) {
    count = 0;
    ShownPicture& shown = m_shownPicture;
    const QDXObject& object = *choice.object;
    if (!shown.valid || shown.object != &object || !errorText.IsEmpty() || HasTemporaryObject() ||
        !DrawsOnlyObjectAndGuides(choice) || !m_cache.HasImage())
        return false;
    if (shown.cachePixels != m_cache.PixelAt(0, 0) || shown.cacheWidth != m_cache.GetWidth() ||
        shown.cacheHeight != m_cache.GetHeight() || shown.canvasWidth != object.Canvas.GetWidth() ||
        shown.canvasHeight != object.Canvas.GetHeight() || shown.source.x != source.x || shown.source.y != source.y ||
        shown.source.width != source.width || shown.source.height != source.height ||
        shown.imageWidth != m_imageWidth || shown.imageHeight != m_imageHeight ||
        shown.background != m_scene.modeWnd.bgColor)
        return false;
    // Unchanged, or changed by one render in the part it reports.
    const QDXCanvasTrace& trace = object.CanvasTrace;
    const bool canvasChanged = trace.Draws != shown.draws;
    if (canvasChanged && (trace.Draws != shown.draws + 1 || !trace.Partial)) return false;
    GuideCross crosses[kMaxGuideCrosses];
    const int32_t crossCount = choice.overlays && m_scene.guide != 0 ? CollectGuideCrosses(crosses) : 0;
    if (crossCount < 0) return false;

    const auto add = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        x0 = std::max<int64_t>(x0, 0);
        y0 = std::max<int64_t>(y0, 0);
        x1 = std::min<int64_t>(x1, m_cache.GetWidth());
        y1 = std::min<int64_t>(y1, m_cache.GetHeight());
        if (x0 < x1 && y0 < y1)
            parts[count++] = {int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
    };
    if (canvasChanged) {
        // One to one: canvas pixel (x, y) shows at window (x - source.x, y - source.y).
        add(std::max<int64_t>(int64_t{trace.Left} - source.x, 0), std::max<int64_t>(int64_t{trace.Top} - source.y, 0),
            std::min<int64_t>(int64_t{trace.Right} - source.x, m_imageWidth),
            std::min<int64_t>(int64_t{trace.Bottom} - source.y, m_imageHeight));
    }
    if (crossCount != shown.crossCount || !std::equal(crosses, crosses + crossCount, shown.crosses)) {
        // The bands of every cross before and after (DrawGuideCross).
        for (const auto& [list, n] : {std::pair{shown.crosses, shown.crossCount}, std::pair{crosses, crossCount}}) {
            for (int32_t i = 0; i < n; ++i) {
                add(int64_t{list[i].x} - 1, 0, int64_t{list[i].x} + 2, m_height);
                add(0, int64_t{list[i].y} - 1, m_width, int64_t{list[i].y} + 2);
            }
        }
    }
    shown.draws = trace.Draws;
    shown.crossCount = crossCount;
    std::copy(crosses, crosses + crossCount, shown.crosses);
    highlightedStep = -1;  // as a redraw without the trail leaves it
    return true;
}

draw_view::SourceRect QRKWDrawWnd::KeepView(const draw_view::VisibleArea& area, int64_t zoom) {
    m_scrollX = SaturateToInt32(area.scrollX);
    m_scrollY = SaturateToInt32(area.scrollY);
    m_imageWidth = SaturateToInt32(area.width);
    m_imageHeight = SaturateToInt32(area.height);
    return draw_view::SourceOf(area, zoom);
}

// The layers are drawn band by band. Above 100 percent, at a whole number k of
// window pixels per image pixel, the k window rows of one image row are equal
// as long as every layer drawn so far is a stretched draw of the same source
// rows (the background, the trace image, the object); each band is then the
// first window row of an image row, drawn once and copied to the k - 1 rows
// below it, which makes a zoomed redraw cost about what a redraw at 100 percent
// does. A grid behind the object makes the rows differ: the whole area is then
// one band. At 100 percent the one-to-one kernels are used, the object through
// its block opacity mask; the kernel tables keep each equal to its stretched
// twin at scale 1.
void QRKWDrawWnd::DrawLayers(const Choice& choice, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    SC_Main& scene = m_scene;
    const int32_t w = m_imageWidth, h = m_imageHeight;
    const uint32_t frameColor = scene.modeWnd.frameColor;
    const int32_t Z = std::max(scene.zoom, 1);
    const int32_t k = Z % 100 == 0 ? Z / 100 : 0;
    const bool gridBehind = !choice.density && grid.enabled && grid.drawBehind;
    const bool repeatRows = k >= 2 && !gridBehind && int64_t{sh} * k == h;
    // The trace image is made once per redraw, not once per band: a render
    // that fails leaves the object undrawn, and each band would try it again.
    if (!choice.density && choice.trace != nullptr && choice.trace->RenderState == QDXObject::kNotDrawn)
        scene.document.RenderObject(choice.trace->Name.GetText(), nullptr, false, nullptr);

    if (repeatRows) {
        const int32_t rows = std::min(h, m_cache.GetHeight());
        const int32_t width = std::min(w, m_cache.GetWidth());
        for (int32_t band = 0; band < sh; ++band) {
            const int32_t y = band * k;
            DrawBand(choice, y, 1, sx, sy + band, sw, 1);
            if (width <= 0) continue;
            const uint32_t* first = m_cache.PixelAt(0, y);
            for (int32_t r = y + 1; r < y + k && r < rows; ++r)
                std::memcpy(m_cache.PixelAt(0, r), first, size_t(width) * sizeof(uint32_t));
        }
    } else {
        DrawBand(choice, 0, h, sx, sy, sw, sh);
    }
    if (!choice.density && grid.enabled && !grid.drawBehind) DrawGrid(m_cache, w, h, sx, sy, Z, frameColor);
}

void QRKWDrawWnd::DrawOverlayLayers(const Choice& choice) {
    SC_Main& scene = m_scene;
    m_drawnCrossCount = 0;
    const QDXObject* current = scene.GetCurrentObject();
    const bool vector = current != nullptr && current->Kind == QDXObject::kVector;
    if (vector && choice.overlays && scene.trackFrame != 0)
        DrawTrail();
    else
        highlightedStep = -1;
    if (vector && choice.overlays) DrawPredictedFrames();
    if (choice.overlays && scene.guide != 0) DrawCoordinateGuides();
    if (markOn) DrawMeasuringMark();
}

void QRKWDrawWnd::DrawBand(const Choice& choice, int32_t y, int32_t rows, int32_t sx, int32_t sy, int32_t sw,
                           int32_t sh) {
    SC_Main& scene = m_scene;
    const CSprite& canvas = choice.object->Canvas;
    const int32_t w = m_imageWidth;
    const bool oneToOne = scene.zoom == 100;
    const bool stamp = IsStampPreviewActive();

    if (choice.density) {
        if (oneToOne)
            m_cache.DrawCopy(0, y, canvas, sx, sy, w, rows);
        else
            m_cache.DrawCopyStretched(0, y, w, rows, canvas, sx, sy, sw, sh);
        if (stamp) DrawStampPreview(y, rows);
        m_cache.AlphaToGray(0, y, w, rows);
        return;
    }
    m_cache.FillRect(0, y, w, rows, (scene.modeWnd.bgColor & 0xFFFFFFu) | 0xFF000000u);
    if (choice.trace != nullptr && scene.traceOnTop == 0) DrawTraceImage(choice.trace, y, rows, sx, sy, sw, sh);
    if (grid.enabled && grid.drawBehind)
        DrawGrid(m_cache, w, rows, sx, sy, std::max(scene.zoom, 1), scene.modeWnd.frameColor);
    if (!oneToOne)
        m_cache.DrawAlphaCStretched(0, y, w, rows, canvas, sx, sy, sw, sh);
    else if (canvas.GetOpacityMask() != nullptr)
        m_cache.DrawAlphaCMasked(0, y, canvas, sx, sy, w, rows);
    else
        m_cache.DrawAlphaC(0, y, canvas, sx, sy, w, rows);
    if (stamp) DrawStampPreview(y, rows);
    if (choice.trace != nullptr && scene.traceOnTop != 0) DrawTraceImage(choice.trace, y, rows, sx, sy, sw, sh);
}

void QRKWDrawWnd::DrawTraceImage(QDXObject* trace, int32_t y, int32_t rows, int32_t sx, int32_t sy, int32_t sw,
                                 int32_t sh) {
    SC_Main& scene = m_scene;
    const uint8_t level = scene.modeWnd.traceAlphaLevel;
    if (scene.zoom == 100)
        m_cache.DrawAlphaCOpacity(0, y, trace->Canvas, sx, sy, m_imageWidth, rows, level);
    else
        m_cache.DrawAlphaCStretchedOpacity(0, y, m_imageWidth, rows, trace->Canvas, sx, sy, sw, sh, level);
}

void QRKWDrawWnd::FillOutside(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w > 0 && h > 0) m_cache.FillRect(x, y, w, h, kOutsideColour);
}

void QRKWDrawWnd::DrawErrorText() {
    m_cache.FillRect(0, 0, m_width, m_height, kErrorBackground);
    CQRKTileFontCore& font = m_scene.Host().GetTileFont();
    if (!font.IsCreated()) return;
    // The renderer's texts are shown as they are: a "%" is not a tag.
    CStr_base<64> text, scratch;
    text.AssignString(errorText);
    text.ReplaceAll("%", "%%", scratch);
    font.DrawRichTextA(text.GetText(), m_cache, 0, 0, m_width, m_height, 1, nullptr, nullptr, 128);
}

void QRKWDrawWnd::DrawMeasuringMark() {
    const int64_t Z = std::max(m_scene.zoom, 1);
    const int32_t x = SaturateToInt32(Z * markX / 100 - m_scrollX);
    const int32_t y = SaturateToInt32(Z * markY / 100 - m_scrollY);
    m_cache.FillRect(SaturateToInt32(int64_t{x} - 1), 0, 3, m_height, 0xFF000000u);
    m_cache.FillRect(0, SaturateToInt32(int64_t{y} - 1), m_width, 3, 0xFF000000u);
    m_cache.FillRect(x, 0, 1, m_height, 0xFFFFFFFFu);
    m_cache.FillRect(0, y, m_width, 1, 0xFFFFFFFFu);
}

bool QRKWDrawWnd::DrawGrid(CSprite& target, int32_t width, int32_t height, int32_t sourceX, int32_t sourceY,
                           int32_t zoom, uint32_t colour) const {
    const int64_t Z = zoom;
    const int64_t gx = grid.stepX, gy = grid.stepY;
    // A cell narrower than 4 window pixels (steps below 1 included) is not drawn.
    if (Z * gx < 400 || Z * gy < 400) return false;
    const uint32_t line = (colour & 0xFFFFFFu) | 0xFF000000u;
    // Lines lie on the left (top) edge of every column x (row y) with
    // (x + offset) mod step = 0; positions advance in 1/16 pixel.
    const int64_t firstX = Z * (gx - 1 - FloorMod(int64_t{sourceX} + gx + grid.offsetX - 1, gx)) / 100;
    const int64_t advanceX = Z * gx * 16 / 100;
    for (int64_t t = 16 * firstX; t / 16 < width; t += advanceX)
        target.FillRect(static_cast<int32_t>(t / 16), 0, 1, height, line);
    const int64_t firstY = Z * (gy - 1 - FloorMod(int64_t{sourceY} + gy + grid.offsetY - 1, gy)) / 100;
    const int64_t advanceY = Z * gy * 16 / 100;
    for (int64_t t = 16 * firstY; t / 16 < height; t += advanceY)
        target.FillRect(0, static_cast<int32_t>(t / 16), width, 1, line);
    return true;
}

// ---------------------------------------------------------------------------
// Wheel, scroll and zoom

int32_t QRKWDrawWnd::NextZoomRow(int32_t row, bool up) noexcept {
    if (up) {
        if (row == QRKWHelpWnd::kZoomRow100) return 1;
        if (row == QRKWHelpWnd::kZoomRows - 1) return row;
        return std::min(row + 2, QRKWHelpWnd::kZoomRows - 1);
    }
    if (row == 0) return 0;
    if (row == 1) return QRKWHelpWnd::kZoomRow100;
    return std::max(row - 2, 0);
}

int32_t QRKWDrawWnd::OnMessage(IQRKWnd* sender, uint32_t code, int32_t first, int32_t second, int32_t* point) {
    SC_Main& scene = m_scene;
    if (code == kQRKMsgWheel) {
        if (m_previewedFactor == -1) {
            // The wheel amount of this frame, as the manager read it from the
            // wheel input.
            const int32_t d = first;
            CQRKInputMgr& input = scene.inputMgr;
            if (input.IsModifierDown(kInputCtrl)) {
                QRKWListWindow<QRKWFrame>& list = scene.helpWnd.zoomList;
                int32_t row = list.GetFirstSelected();
                if (row < 0) row = QRKWHelpWnd::ZoomRowOf(scene.zoom);
                if (row < 0) row = QRKWHelpWnd::kZoomRow100;
                row = NextZoomRow(row, d > 0);
                list.SelectRow(row);
                SetZoom(QRKWHelpWnd::ZoomRowPercent(row));
            } else {
                QRKWScrollBar_base& bar =
                    input.IsModifierDown(kInputShift) ? static_cast<QRKWScrollBar_base&>(m_hBar) : m_vBar;
                const int64_t unit = std::max(scene.zoom / 100, 1);
                int64_t position = int64_t{bar.GetPos()} - int64_t{d / 100} * kWheelPixels;
                position = RoundDown(position, unit);
                position = std::min<int64_t>(position, int64_t{bar.GetMax()} - bar.GetPage());
                position = std::max<int64_t>(position, 0);
                SetBarPos(bar, position);
            }
            redrawRequest = 1;
        }
        return IQRKWnd::OnMessage(sender, code, first, second, point);
    }
    if (code == kQRKMsgScrollPosition) {
        if (sender == &m_hBar || sender == &m_vBar) {
            QRKWScrollBar_base& bar = sender == &m_hBar ? static_cast<QRKWScrollBar_base&>(m_hBar) : m_vBar;
            const int64_t unit = scene.zoom / 100;
            if (scene.zoom > 100 && unit > 1 && bar.GetPos() % unit != 0)
                SetBarPos(bar, RoundDown(bar.GetPos(), unit));
            redrawRequest = 1;
        }
        return 0;
    }
    return IQRKWnd::OnMessage(sender, code, first, second, point);
}

bool QRKWDrawWnd::SetZoom(int32_t percent) {
    if (percent <= 0) return false;
    SC_Main& scene = m_scene;
    // A zoom that no redraw has laid out yet (its frame skipped while the loop
    // was behind): the bars are laid out for it first, so that this zoom
    // scales the view the last one left, as it does after a redraw.
    if (m_shownObject != nullptr && m_laidOutZoom != scene.zoom) LayOutBars(*m_shownObject);
    const int64_t Z = std::max(scene.zoom, 1);
    const int64_t Zn = percent;

    {
        const int64_t page = m_hBar.GetPage();
        const int64_t centre = Zn * (int64_t{m_hBar.GetPos()} + page / 2) / Z;
        const int64_t maximum = Zn * int64_t{m_hBar.GetMax()} / Z;
        if (maximum >= 0) m_hBar.SetRange(0, ClampRange(maximum));
        SetBarPos(m_hBar, std::max<int64_t>(0, std::min(maximum - page, centre - page / 2)));
    }
    {
        const int64_t page = m_vBar.GetPage();
        const int64_t centre = Zn * (int64_t{m_vBar.GetPos()} + page / 2) / Z;
        const int64_t height = Zn * int64_t{m_zoomedHeight} / Z;
        const int64_t barHeight = m_vBar.GetHeight();
        const int64_t maximum = height > barHeight / 4 ? height + 3 * (barHeight / 4) : height;
        if (maximum >= 0) m_vBar.SetRange(0, ClampRange(maximum));
        SetBarPos(m_vBar, std::max<int64_t>(0, std::min(height - page, centre - page / 2)));
    }
    redrawRequest = 1;
    scene.zoom = percent;
    return true;
}
