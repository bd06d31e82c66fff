#pragma once
// QRKWDrawWnd: the draw area, the large panel in the middle of the editor. It
// shows one object of the edited document as a zoomed image, renders that
// object when it changed, and draws the editing overlays over it.
//
// The view. With Z the zoom percent, window pixel (wx, wy) shows image pixel
// ((scroll x + wx) x 100 / Z, (scroll y + wy) x 100 / Z); an image of w x h
// pixels is (Z w + 99) / 100 x (Z h + 99) / 100 zoomed pixels. The two scroll
// bars hold the scroll position in zoomed pixels; above 100 percent every
// position and every visible width is a multiple of Z / 100, so a window pixel
// never shows part of an image pixel. The vertical bar lets the view scroll on
// until only the top quarter of the window shows the image. All view arithmetic
// is done in 64 bits: a strip 500,000 pixels wide is 4,000,000 zoomed pixels at
// 800 percent, and a centre scaled from one zoom to another passes 2^31.
//
// The frame. Process runs once per frame: it chooses the object to show (the
// object being picked in the object list, the factor information's page, or
// the display mode of the mode bar), renders it on demand (provisionally while
// "FastDraw" is on, then once in full quality 10 or 30 frames after the change)
// and repaints the cache only when its redraw request is set. The image and its
// layers are composed by stretched draws over the visible area alone; the
// object's canvas is never scaled into an intermediate image.
//
// The overlays of the factor being edited and the prediction run are in
// DrawOverlays.cpp, with the single-factor preview; editing input on the
// canvas (selections, pasting, painting, the temporary edit, the pixel
// read-out) in DrawEditing.cpp; the animation preview and the grid settings
// in DrawAnimation.cpp.
#include <cstdint>

#include "editor/EditorInputs.h"
#include "editor/panels/DrawView.h"
#include "editor/panels/ViewSettings.h"
#include "foundation/containers/StrArray.h"
#include "foundation/strings/Str.h"
#include "raster/surface/sprite/Sprite.h"
#include "windows/Window.h"
#include "windows/widgets/ScrollBar.h"

class SC_Main;
class QDXObject;

class QRKWDrawWnd : public CQRKWnd {
public:
    static constexpr int32_t kBarThickness = 16;
    // The background outside the image, and behind the error text.
    static constexpr uint32_t kOutsideColour = 0xFFCCCCCC;
    static constexpr uint32_t kErrorBackground = 0xFFD0D0D0;
    // Frames after a change at which "FastDraw" renders once in full quality:
    // soon while a fine-sensitivity drag is on, later otherwise.
    static constexpr int32_t kDetailFrameFine = 10;
    static constexpr int32_t kDetailFrame = 30;
    // Nothing heavy runs while the frame loop is more than two frames behind
    // (the host's accumulator, in 1/4000 frame).
    static constexpr int32_t kBacklogLimit = 8000;
    // One wheel notch scrolls 50 zoomed pixels.
    static constexpr int32_t kWheelPixels = 50;

    // Logical inputs read by the draw area.
    static constexpr uint32_t kInputWheel = editor_input::kWheel;
    static constexpr uint32_t kInputCtrl = editor_input::kCtrl;
    static constexpr uint32_t kInputShift = editor_input::kShift;
    static constexpr uint32_t kInputMark = editor_input::kH;  // H
    static constexpr uint32_t kInputAnimation = editor_input::kQ;  // Q
    static constexpr uint32_t kInputGrid = editor_input::kSemicolon;  // ";"

    // The animation preview's and the grid's settings (ViewSettings.h).
    using AnimationSettings = AnimationPreviewSettings;
    using GridSettings = GridViewSettings;

    explicit QRKWDrawWnd(SC_Main& scene) noexcept : m_scene(scene) {}
    ~QRKWDrawWnd() override = default;

    // ---- window operations ----
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;
    // The wheel (zoom with Ctrl, horizontal with Shift, else vertical) and the
    // bars' position messages; everything else goes to the base.
    int32_t OnMessage(IQRKWnd* sender, uint32_t code, int32_t first, int32_t second, int32_t* point) override;
    // The base window, then the two bars as children along the right and
    // bottom edges; when a bar cannot be made the draw area closes itself.
    bool NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* relative,
                   int32_t linkType, uint32_t drawMode, uint32_t focusRouting, bool visible, uint8_t level) override;
    // Sets the redraw request, then the base resize.
    bool ResizeWindow(int32_t x, int32_t y, int32_t width, int32_t height) override;
    // True when the draw area or one of its bars has the focus.
    bool HasFocus() override;

    // ---- the scene's operations ----
    // Called once before NewWindow: no previewed factor, frames since change
    // 0, and the defaults of the animation preview and the grid. True.
    bool Setup();
    // Changes the zoom percent keeping the view's centre. True.
    bool SetZoom(int32_t percent);
    // Draws the grid lines into (0, 0, width, height) of target for a view
    // whose top-left shows image pixel (sourceX, sourceY) at the zoom; false,
    // nothing drawn, when a cell would be narrower than 4 window pixels.
    bool DrawGrid(CSprite& target, int32_t width, int32_t height, int32_t sourceX, int32_t sourceY, int32_t zoom,
                  uint32_t colour) const;

    // ---- the animation preview and the grid (DrawAnimation.cpp) ----
    // The animation preview's and the grid's commands: toggle, or (edit) run
    // the settings dialog; the "Q" and ";" keys and the view menu call them.
    bool AnimationTestCommand(bool edit);
    bool GridCommand(bool edit);
    // Read and write "/AnimationTest" and "/GridInfo" of the per-document
    // settings; false when the section does not exist.
    bool LoadAnimationTestSettings();
    bool SaveAnimationTestSettings();
    bool LoadGridSettings();
    bool SaveGridSettings();

    // ---- the temporary edit of a bitmap (DrawEditing.cpp) ----
    // Makes a ready bitmap the temporary object, keeping a copy of its canvas;
    // false (with a message) when the copy cannot be made.
    bool BeginTemporaryObject(QDXObject* object);
    // Ends the temporary edit, putting the saved pixels back when the canvas
    // was changed. ReleaseTemporaryObject requires one to exist;
    // CommitFloatingPaste answers false when there is none.
    bool ReleaseTemporaryObject();
    bool CommitFloatingPaste();
    bool HasTemporaryObject() const noexcept { return m_temporaryObject != nullptr; }
    // Input of frames skipped while the loop was behind, waiting for the
    // next frame that runs.
    bool HasKeptInput() const noexcept { return m_keptEditCount > 0; }
    // Nothing of the view keeps pointing at `object`, which is about to go
    // or to be read anew: a temporary edit of it ends (its saved pixels put
    // back), the input of skipped frames aimed at it is dropped, and the
    // shown object and the single-factor preview are chosen again on the
    // next frame.
    void ForgetObject(const QDXObject* object);
    // ForgetObject for every object of the document, which is about to be
    // replaced: all input of skipped frames goes too.
    void ForgetDocument();

    // ---- state other parts read and set ----
    // Anyone who wants the view drawn again sets it; a full redraw clears it.
    uint8_t redrawRequest = 0;
    // Predict again and re-apply the bitmap tool on the next frame.
    uint8_t repredictRequest = 0;
    // Predicted candidates of the last prediction (0..3).
    int32_t candidateCount = 0;
    // A path step to flash in the trail, -1 none.
    int32_t highlightedStep = -1;
    // Error texts of the last editor-path render of the trace object or the
    // animation preview's object.
    CStr_base<64> sideErrorText;
    // Texts of a failed render of the shown object; while not empty the view
    // shows them instead of the image.
    CStr_base<64> errorText;
    // The measuring mark (image pixels).
    bool markOn = false;
    int32_t markX = 0;
    int32_t markY = 0;
    GridSettings grid;
    AnimationSettings animation;

    // The zoom row the Ctrl + wheel goes to from `row` (rows of the help
    // bar's zoom list): up (zoom in) two rows on, except 100 percent to 200
    // and 800 staying; down two rows back, except 10 staying and 200 to 100.
    static int32_t NextZoomRow(int32_t row, bool up) noexcept;

    // ---- read-outs for tests and the bars ----
    QDXObject* GetShownObject() const noexcept { return m_shownObject; }
    int32_t GetScrollX() const noexcept { return m_scrollX; }
    int32_t GetScrollY() const noexcept { return m_scrollY; }
    int32_t GetZoomedHeight() const noexcept { return m_zoomedHeight; }
    int32_t GetFramesSinceChange() const noexcept { return m_framesSinceChange; }
    int32_t GetPreviewedFactor() const noexcept { return m_previewedFactor; }
    // A single-factor preview is drawn afresh (the factor list changed the rows).
    void ForgetPreviewedFactor() noexcept { m_previewedFactor = -1; }
    QRKWScrollBar& GetVerticalBar() noexcept { return m_vBar; }
    QRKWHScrollBar& GetHorizontalBar() noexcept { return m_hBar; }
    // The image area of the last redraw: (0, 0, width, height) of the cache.
    int32_t GetImageAreaWidth() const noexcept { return m_imageWidth; }
    int32_t GetImageAreaHeight() const noexcept { return m_imageHeight; }

private:
    // What a frame shows.
    struct Choice {
        QDXObject* object = nullptr;
        bool density = false;
        bool overlays = false;
        // The trace image drawn with the object (display mode 4), or null.
        QDXObject* trace = nullptr;
    };

    Choice ChooseObject(int32_t displayMode);
    // The object a view name stands for: a name that begins with
    // "_PrevObject" is that reserved name itself; every other name as it is.
    QDXObject* FindViewObject(const char* name) const;
    // The object a display mode other than the trace shows: "Master" for the
    // final picture and its density view, the current object for the
    // selection's; null for a mode outside the list.
    QDXObject* ModeObject(int32_t displayMode, QDXObject* current) const;
    // Keeps the scroll position across the objects browsed while an object
    // pick is pending.
    void KeepScrollWhilePicking(QDXObject* object);
    void RenderOnDemand(QDXObject* object);
    void RenderNow(QDXObject* object, bool provisional);
    // Draws the view again: true when it drew the whole area (the caller
    // marks it changed), false when it drew and marked only the parts that
    // changed since the redraw before (PlanChangedParts).
    bool Redraw(const Choice& choice);
    // The scroll bars laid out for the object at the current zoom (the first
    // part of a redraw), and the image area they leave: the room inside the
    // bars, the visible size and the scroll position.
    struct BarLayout {
        int64_t innerWidth = 0, VH = 0;
        int64_t VW = 0, VHd = 0;
        int64_t sx = 0, sy = 0;
        bool horizontal = false;
    };
    BarLayout LayOutBars(const QDXObject& object);
    // A guide cross at window point (x, y) (DrawGuideCross).
    struct GuideCross {
        int32_t x = 0;
        int32_t y = 0;
        uint32_t dark = 0;
        uint32_t light = 0;
        bool operator==(const GuideCross&) const = default;
    };
    static constexpr int32_t kMaxGuideCrosses = 8;
    // A window rectangle x, y, width, height.
    struct WindowPart {
        int32_t x = 0;
        int32_t y = 0;
        int32_t w = 0;
        int32_t h = 0;
    };
    // The changed object's part and the bands of the guide crosses that
    // moved (those before and after): at most that many.
    static constexpr int32_t kMaxChangedParts = 1 + 4 * kMaxGuideCrosses;
    // True when a redraw of this choice draws the background and the object
    // one to one with no overlay but the coordinate guides: no trace, grid,
    // trail, predicted frames, mark, stamp, animation box or density view.
    bool DrawsOnlyObjectAndGuides(const Choice& choice);
    // When the cache shows what the last redraw drew in this same view, and
    // since then the object's canvas changed only in the part its latest
    // render reports (or not at all) and the guides moved or not: the window
    // parts to draw again (maybe none) and true; false when the whole area
    // must be drawn.
    bool PlanChangedParts(const Choice& choice, const draw_view::SourceRect& source, WindowPart* parts,
                          int32_t& count);
    // Notes what a whole redraw showed, for PlanChangedParts.
    void KeepShownPicture(const Choice& choice, const draw_view::SourceRect& source);
    // The guide crosses DrawCoordinateGuides draws now, in drawing order; the
    // number (DrawOverlays.cpp).
    int32_t CollectGuideCrosses(GuideCross* crosses);
    // Whether the trail or the predicted frames would be drawn (the selected
    // factor is a path) (DrawOverlays.cpp).
    bool DrawsPathOverlays(const Choice& choice);
    // The trail, the predicted frames, the guides and the mark over the
    // layers of a redraw.
    void DrawOverlayLayers(const Choice& choice);
    void DrawLayers(const Choice& choice, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
    // The layers up to the object and the trace image in front, over the
    // window rows y .. y + rows of the image area, from the source rows sy ..
    // sy + sh.
    void DrawBand(const Choice& choice, int32_t y, int32_t rows, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
    void DrawTraceImage(QDXObject* trace, int32_t y, int32_t rows, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
    void DrawErrorText();
    void DrawMeasuringMark();
    void FillOutside(int32_t x, int32_t y, int32_t w, int32_t h);
    // Keeps the view a redraw or the single-factor preview laid out (its
    // scroll position and image area, which the overlays and the editing
    // input read) and returns the image pixels it shows at `zoom` percent.
    draw_view::SourceRect KeepView(const draw_view::VisibleArea& area, int64_t zoom);
    // True when the stamp tool's preview follows the mouse over a ready
    // bitmap (idle tool state, no palette preview shown).
    bool IsStampPreviewActive();

    // The single-factor preview: true when it is shown this frame (drawn
    // afresh only when the previewed factor changed). The factor is the one
    // under the factor list popup's cursor (wrapped to 0 past the rows) or,
    // while the factor information window shows its first page, its selected
    // factor; -1 for none (DrawOverlays.cpp).
    bool DrawSingleFactorPreview();
    int32_t PreviewFactorIndex();
    // The prediction engine's candidates for the factor being edited; the
    // number found. The apply commands' menu items follow it.
    int32_t PredictCandidates();

    // ---- editing input on the canvas (DrawEditing.cpp) ----
    // The pixel read-out of a right click on the canvas: the factor
    // information analyses the pixel and the colour log takes its colour.
    void ReadPixelOnRightClick(CQRKInputMgr* input, tagPOINT point);
    // Re-applies the bitmap tool to a bitmap under a temporary edit: the saved
    // pixels back, then the pending selection operation or the floating paste
    // drawn again, so that results never pile up.
    void ReapplyBitmapTool();
    // What the canvas editing and the toggle keys read of one frame's input,
    // read once: the modifiers and what is held, and the one-frame edges (the
    // left press, double click and release, A and V, the toggle keys) with the
    // point and the focus they came with.
    struct EditInput {
        tagPOINT point{0, 0};
        bool focused = false;      // the draw area or one of its bars has the focus
        bool areaFocused = false;  // the draw area itself
        bool ctrl = false;
        bool shift = false;
        bool left = false;  // held; a tap is held for its frame
        bool right = false;
        bool mark = false;   // "H" held
        bool erase = false;  // Delete or T held
        bool press = false;  // the left button went down on the area itself
        bool pressOrDouble = false;
        bool release = false;
        bool keyA = false;
        bool keyV = false;
        // Q, ";" and H pressed (bits 0, 1, 2), each with Ctrl down (the same
        // bits << 3).
        uint8_t toggles = 0;
        // Kept input only: what the frame it came in showed and edited. Its
        // clicks and strokes were aimed at these and act on nothing else.
        const QDXObject* shown = nullptr;
        const QDXObject* current = nullptr;
        bool HasEdge() const noexcept { return press || pressOrDouble || release || keyA || keyV || toggles != 0; }
    };
    // The toggle presses of a later frame added to those of an earlier one.
    static uint8_t MergeToggles(uint8_t earlier, uint8_t later);
    EditInput ReadEditInput(CQRKInputMgr* input, tagPOINT point);
    // A frame the backlog guard skips would drop its edges, and with them a
    // click, a chord or the end of a drag, and the pixel a stroke crossed in
    // it: its input is kept, in order, for the next frame that runs, which
    // acts on it before its own.
    void KeepEditInput(CQRKInputMgr* input, tagPOINT point);
    // Selections, select-all and pasting on the canvas while focused.
    void HandleEditingInput(const EditInput& in);
    // The paint step of a full redraw: the measuring point while "H" and the
    // left button are held, else one step of the pen, fill or stamp, each
    // change journalled before the pixels change.
    void PaintOnRedraw(const EditInput& in);
    // The stamp tool's preview under the mouse, drawn into the window rows
    // y .. y + rows of the image area (one band of the redraw).
    void DrawStampPreview(int32_t y, int32_t rows);
    // The image pixel under a window point of the current view.
    void ImagePoint(tagPOINT point, int32_t& x, int32_t& y) const;
    // The method editor lays its rows out again and refreshes them.
    void RefreshMethodEditor();
    // One paint step of a tool at image pixel (x, y) of a ready bitmap.
    void PaintPen(QDXObject& object, int32_t x, int32_t y, uint32_t colour, bool alpha);
    void PaintFill(QDXObject& object, int32_t x, int32_t y, uint32_t colour, bool alpha);
    void PaintStamp(QDXObject& object, int32_t x, int32_t y, bool alpha);

    // ---- the animation preview (DrawAnimation.cpp) ----
    // One tick of the animation preview: true when it advanced.
    bool StepAnimation();
    // The animation preview box in the bottom-right corner.
    void DrawAnimationBox();

    // The outline of the selected vector factor, its predicted continuations
    // and the guides of the factor being edited (editor/panels/DrawOverlays.cpp).
    void DrawTrail();
    void DrawPredictedFrames();
    void DrawCoordinateGuides();
    // A guide cross through window point (x, y) over the whole window: 3-pixel
    // bands in `dark`, 1-pixel lines in `light`.
    void DrawGuideCross(int64_t x, int64_t y, uint32_t dark, uint32_t light);

    // The prediction step of the frame: candidates, then frames since change
    // restart and the error text is cleared.
    void RunPrediction();

    SC_Main& m_scene;
    QRKWScrollBar m_vBar;
    QRKWHScrollBar m_hBar;
    QDXObject* m_shownObject = nullptr;
    int32_t m_framesSinceChange = 0;
    CSprite m_previewCanvas;
    tagPOINT m_lastMouse{0, 0};
    // The input of skipped frames that held an edge or the left button (a
    // backlog past a few frames is dropped by the loop itself). Past the last
    // slot only a release and the toggle presses are still taken (into the
    // last), so that a drag always ends. Each belongs to the objects it was
    // aimed at (EditInput::shown, current): forgotten with them, and not
    // acted on once another object is shown or edited.
    static constexpr int32_t kKeptEditFrames = 8;
    EditInput m_keptEdits[kKeptEditFrames];
    int32_t m_keptEditCount = 0;
    int32_t m_previewedFactor = -1;
    int32_t m_scrollX = 0;
    int32_t m_scrollY = 0;
    int32_t m_zoomedHeight = 1;
    // The zoom the bars were last laid out for.
    int32_t m_laidOutZoom = 0;
    // The image area of the last redraw.
    int32_t m_imageWidth = 0;
    int32_t m_imageHeight = 0;
    // What the cache shows after a redraw that drew only the object, with
    // everything that decides those pixels; valid false once anything else
    // was drawn into the cache (the next redraw then draws it all).
    struct ShownPicture {
        bool valid = false;
        const QDXObject* object = nullptr;
        uint32_t draws = 0;  // the object's canvas draw count (QDXCanvasTrace)
        const uint32_t* cachePixels = nullptr;
        int32_t cacheWidth = 0;
        int32_t cacheHeight = 0;
        int32_t canvasWidth = 0;
        int32_t canvasHeight = 0;
        draw_view::SourceRect source{};
        int32_t imageWidth = 0;
        int32_t imageHeight = 0;
        uint32_t background = 0;
        GuideCross crosses[kMaxGuideCrosses];
        int32_t crossCount = 0;
    };
    ShownPicture m_shownPicture;
    // The guide crosses the last redraw drew.
    GuideCross m_drawnCrosses[kMaxGuideCrosses];
    int32_t m_drawnCrossCount = 0;
    // Bitmap editing state (the canvas editing fills it in, with the last
    // painted pixel).
    bool m_eraseMode = false;
    // The image pixel the last paint step painted; -1 when none, so that the
    // next step paints.
    int32_t m_lastPaintX = -1;
    int32_t m_lastPaintY = -1;
    // The mouse of this frame (window coordinates), for the stamp preview.
    tagPOINT m_editMouse{0, 0};
    // The pixels of the temporary object from before its edit; outside a
    // temporary edit the fill's scratch copy.
    CSprite m_savedCanvas;
    QDXObject* m_temporaryObject = nullptr;
    int32_t m_temporaryModified = 0;
};
