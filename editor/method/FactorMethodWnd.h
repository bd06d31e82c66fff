#pragma once
// QRKWFactorMethodWnd: the factor method editor in the right-hand column. It is
// bound to the current object and, for a recipe object, to one of its factors,
// and carries the bitmap pens and options of the pixel editing.
//
// It owns every widget it can show (pools of numeric, pair, colour and HSV/L/Y
// fields, the category, type, option and element-row lists, a text edit, the
// sub-editor popups), made once and laid out per factor kind by moving and
// binding them to the factor record (BuildParameterRows); its Process commits
// each change through CommitFactorEdit. For a bitmap it shows the pen panel
// (BitmapPenPanel.cpp) and, while a rectangle is selected or a paste floats,
// the area tools (BitmapToolPanel.cpp, ApplyBitmapTool).
#include <cstdint>

#include "editor/EditorShell.h"
#include "editor/JournalTags.h"
#include "editor/fields/ColorWnd.h"
#include "editor/fields/EditWnd.h"
#include "editor/fields/HSVLWnd.h"
#include "editor/subeditors/ColorMatrixWnd.h"
#include "editor/subeditors/DisplacementMapWnd.h"
#include "editor/subeditors/VectorExCtrlWnd.h"
#include "editor/subeditors/XYMatrixWnd.h"
#include "foundation/strings/Str.h"
#include "platform/Cursor.h"
#include "windows/Window.h"
#include "windows/widgets/EditWidget.h"
#include "windows/widgets/ListWindow.h"

class SC_Main;
enum class FactorTypeList : uint8_t;
enum class MethodTarget : uint8_t;
class QDXObject;
class QDXFactor;
class CSprite;
namespace rowtables {
struct Row;
}

class QRKWFactorMethodWnd : public CQRKWnd {
public:
    static constexpr int32_t kPenCount = 50;
    // DrawTool values.
    enum : int32_t { kToolPen = 0, kToolFill = 1, kToolStamp = 2 };

    explicit QRKWFactorMethodWnd(SC_Main& scene) noexcept : m_scene(scene) {}
    ~QRKWFactorMethodWnd() override = default;

    // The base window, then every child hidden: the widget pools, the
    // element-row list, the category, type and option lists, the sub-editors
    // and the text edit. A child that cannot be made closes the editor; false.
    bool NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* relative,
                   int32_t linkType, uint32_t drawMode, uint32_t focusRouting, bool visible, uint8_t level) override;
    // Gives the lists the panels' look and fills them (the categories, every
    // type list through the vocabulary, the option lists' texts); resets the
    // pens. Called once, after NewWindow; true.
    bool Setup();
    // Sets RebuildRows, then the base resize.
    bool ResizeWindow(int32_t x, int32_t y, int32_t width, int32_t height) override;

    // Lays out the parameter rows for the current factor's kind; clears
    // RebuildRows.
    void BuildParameterRows();
    // What laying the rows out again shows after the bound factor was only
    // moved (QDXFactor::Translate), which changes no row, kind, list or
    // colour: the visible numeric and pair fields show their bound values
    // again; the popup editors close, as at a layout.
    void ShowMovedRows();
    // Applies an area tool to the selection rectangle of a canvas, by the
    // scene's tool state: in state 3 the floating paste is drawn at the
    // selection's corner; in states 2 and 12 the fill (4), colour replace (5)
    // or clear (6); -2 stands for the hovered tool. Nothing in any other
    // state or before the raster library is ready. The tool applied, or 0.
    int32_t ApplyBitmapTool(CSprite& canvas, int32_t operation);
    // ---- the area tools' committed operations (BitmapToolPanel.cpp), what
    // the panel's buttons do; each answers false, nothing done, outside its
    // state or without a ready bitmap bound ----
    // States 2 and 12: fill (4), colour replace (5) or clear (6; state 12
    // only) of the selection, journalled, then back to state 0.
    bool CommitBitmapTool(int32_t tool);
    // States 2 and 12: the selection copied into the copy buffer; a cut
    // (state 12) journals and clears it; then the copy floats as a paste
    // (state 3). From an object that is not a ready bitmap the copy ends the
    // tool (state 0).
    bool CopySelection();
    // State 3: the floating paste drawn into the bitmap, journalled; state 0.
    bool CommitPaste();
    // States 1, 2, 3, 11 and 12: the tool ended without a change; state 0.
    bool CancelBitmapTool();
    // The pen whose cell of the pen grid holds the editor point (x, y); -1
    // for the gaps between the pairs of rows and everything outside.
    static int32_t PenAt(int32_t x, int32_t y) noexcept;
    // The default pens: pen i refers to Palette1 entry i of the edited
    // document, with that entry's colour made opaque; pens 0, 0 and 1 for the
    // current pen and the two replace pens.
    void ResetBitmapPenColors();
    // Stores the bound bitmap object's pen palette in the per-document
    // settings. True.
    bool SaveBitmapPalette();
    // Pens that follow the palette take its colours again, each its own
    // alpha kept. Whoever changes the document's palette calls it (the
    // palette editor as it closes, undo and redo of a palette record), so
    // that the pens never wait for a layout another window may have taken
    // first. A pen that changed repaints the pen grid and restarts the draw
    // area's stroke.
    void RefreshPalettePens();
    // Turns a change of the bound factor into a re-render and a ModFactor
    // record (merged by `tag`; no tag: never merged); sets RebuildRows with
    // `rebuild`. `moveOnly`: the change only moved the bound factor (its
    // coordinates), so an edit cache prepared for it stays valid. False
    // unless the bound object is a recipe object.
    bool CommitFactorEdit(const journal::MergeTag& tag, bool rebuild, bool moveOnly = false);
    // The same with the tag as a text (null: no tag).
    bool CommitFactorEdit(const char* tag, bool rebuild, bool moveOnly = false) {
        return CommitFactorEdit(journal::MergeTag::FromText(tag), rebuild, moveOnly);
    }
    // The y of the referenced-object row for a factor kind.
    static int32_t ObjectRowTop(uint32_t kind) noexcept;
    // The category (0..16) of a factor kind: the row of the category list.
    static uint32_t FactorTypeCategory(uint32_t kind) noexcept;
    // Appends the row of a kind to a type list: its colour mark and display
    // name, selectable, text at x 0 with width 150. True.
    static bool AddTypeRow(QRKWListWindow<QRKWFrame>& list, uint32_t kind);

    // The path step whose point starts the selected step (`SelectedRow`) of
    // the bound path factor, -1 when it starts at the factor's start point (no
    // step selected, none drawn before it, or no factor). Walking the steps
    // before the selected one: a Return goes back to the step before the last
    // drawn one, a Tip or Separator changes nothing, any other step becomes
    // the last. A selected row beyond the steps throws its index, as the
    // step list does for a bad index.
    int32_t PreviousDrawStepIndex() const;
    // The same for any path factor and selected step (null: -1).
    static int32_t PreviousDrawStepIndex(const QDXFactor* factor, int32_t selectedRow);

    // ---- state, in the editor's order ----
    // The parameter rows must be laid out again before the next drawing.
    bool RebuildRows = true;
    // Set by every commit of a parameter change; the draw area takes it and
    // then predicts again and redraws.
    bool CommitNotice = false;
    bool CopyOnAdd = false;
    int32_t Interaction = 0;
    // 16 for factor kinds below 200 (geometry in 1/16 pixel), else 1.
    int32_t CoordUnit = 1;
    int32_t GradientListRaised = 0;
    uint32_t PointColor = 0;
    const void* PointColorOwner = nullptr;
    bool HoverDragBox = false;
    bool HoverExtraBox = false;
    tagPOINT SavedCursor{0, 0};
    // Pen panel state.
    uint32_t PenColors[kPenCount] = {};
    uint32_t PenCodes[kPenCount] = {};
    int32_t CurrentPen = 0;
    int32_t ReplacePenA = 0;
    int32_t ReplacePenB = 1;
    uint32_t ReplaceFlags = 3;
    int32_t DrawTool = kToolPen;
    bool DrawSettingsChanged = true;
    int32_t HoverDrawTool = -1;
    bool ProcessAlpha = true;
    CStr_base<64> StampSourceName;
    int32_t StampCellX = 0;
    int32_t StampCellY = 0;
    int32_t StampWidth = 32;
    int32_t StampHeight = 32;
    int32_t HoverBitmapTool = -1;
    // The selected path step, gradient point or target entry.
    int32_t SelectedRow = 0;
    uint32_t RowFlags = 0;
    // The factor's text at the last commit.
    CStr_base<64> BeforeText;

    // The binding: the object edited, for a recipe its factor and that
    // factor's index. Set only through the scene (SC_Main::Bind, Unbind,
    // ForgetObject), which keeps what depends on it in step.
    QDXObject* Object() const noexcept { return m_object; }
    QDXFactor* Factor() const noexcept { return m_factor; }
    int32_t FactorIndex() const noexcept { return m_factorIndex; }

private:
    friend class SC_Main;

    SC_Main& m_scene;
    QDXObject* m_object = nullptr;
    QDXFactor* m_factor = nullptr;
    int32_t m_factorIndex = 0;

    // Binds the editor to an object and, for a recipe object, the factor at
    // `index` (a bitmap reads its pen palette). False, nothing changed, when
    // a recipe object has no factor at `index`.
    bool SetFactor(QDXObject* object, int32_t index);

    // The parameter rows (ParameterRows.cpp): one tabled row bound to the
    // factor, and the path step list with the selected step's rows under it.
    void LayOutRow(const rowtables::Row& row, QDXFactor& factor);
    void LayOutPathSteps(int32_t top);
    // The point list of a mixed gradient, raised or lowered, and the entry
    // list of a target list.
    void LayOutGradientPoints();
    void LayOutTargetEntries();
    // Hides and unbinds the popup colour editors of the option rows.
    void ClosePopupEditors();

public:
    // ---- sub-editors (after the scene reference they are built with) ----
    // Sets up and creates them, hidden: the path popup as this editor's child
    // over its panel at (0, 30) with 200 x 285; the colour-matrix (200 x 540),
    // XY and radius/angle matrix (200 x 565) and displacement (200 x 345)
    // popups as top-level windows at (this editor's x, 0). Part of NewWindow.
    // False when one cannot be made.
    bool CreateSubEditors(CQRKWndMgr* manager);
    QRKWVectorExCtrlWnd ExCtrl{m_scene};
    QRKWColorMatrixWnd ColorMatrixEditor{m_scene};
    QRKWXYMatrixWnd XYMatrixEditor{m_scene};
    QRKWRAMatrixWnd RAMatrixEditor{m_scene};
    QRKWDisplacementMapWnd DisplacementEditor{m_scene};

    // ---- the lists: categories, the sixteen type and option lists, the
    // element rows (path steps, gradient points, target entries) ----
    QRKWTempListWindow<QRKWFrame> CategoryList;
    QRKWTempListWindow<QRKWFrame> DrawTypeList;
    QRKWTempListWindow<QRKWFrame> ShapeTypeList;
    QRKWTempListWindow<QRKWFrame> ShapeAlphaTypeList;
    QRKWTempListWindow<QRKWFrame> StepTypeList;
    QRKWTempListWindow<QRKWFrame> GradientTypeList;
    QRKWTempListWindow<QRKWFrame> PointModeList;
    QRKWTempListWindow<QRKWFrame> FillTypeList;
    QRKWTempListWindow<QRKWFrame> EffectTypeList;
    QRKWTempListWindow<QRKWFrame> TextTypeList;
    QRKWTempListWindow<QRKWFrame> BlendTypeList;
    QRKWTempListWindow<QRKWFrame> SpecialTypeList;
    QRKWTempListWindow<QRKWFrame> ColorSpaceTypeList;
    QRKWTempListWindow<QRKWFrame> ChannelTypeList;
    QRKWTempListWindow<QRKWFrame> ColorModelList;
    QRKWTempListWindow<QRKWFrame> OperandModeList;
    QRKWTempListWindow<QRKWFrame> ColorSpaceOpTypeList;
    QRKWListWindow<QRKWFrame> RowList;

    // ---- the widget pools the parameter rows are laid out with (N0..N12,
    // P0..P4, C0..C8, H0..H5); nothing is made or freed while the editor
    // runs ----
    static constexpr int32_t kEditWnd1Count = 13;
    static constexpr int32_t kEditWnd2Count = 5;
    static constexpr int32_t kColorWndCount = 9;
    static constexpr int32_t kHSVLWndCount = 6;
    QRKWEditWnd1 EditWnd1Pool[kEditWnd1Count] = {QRKWEditWnd1(m_scene), QRKWEditWnd1(m_scene), QRKWEditWnd1(m_scene), QRKWEditWnd1(m_scene), QRKWEditWnd1(m_scene), QRKWEditWnd1(m_scene), QRKWEditWnd1(m_scene), QRKWEditWnd1(m_scene), QRKWEditWnd1(m_scene), QRKWEditWnd1(m_scene), QRKWEditWnd1(m_scene), QRKWEditWnd1(m_scene), QRKWEditWnd1(m_scene)};
    QRKWEditWnd2 EditWnd2Pool[kEditWnd2Count] = {QRKWEditWnd2(m_scene), QRKWEditWnd2(m_scene), QRKWEditWnd2(m_scene), QRKWEditWnd2(m_scene), QRKWEditWnd2(m_scene)};
    QRKWColorWnd ColorWndPool[kColorWndCount] = {QRKWColorWnd(m_scene), QRKWColorWnd(m_scene), QRKWColorWnd(m_scene), QRKWColorWnd(m_scene), QRKWColorWnd(m_scene), QRKWColorWnd(m_scene), QRKWColorWnd(m_scene), QRKWColorWnd(m_scene), QRKWColorWnd(m_scene)};
    QRKWHSVLWnd HSVLWndPool[kHSVLWndCount] = {QRKWHSVLWnd(m_scene), QRKWHSVLWnd(m_scene), QRKWHSVLWnd(m_scene), QRKWHSVLWnd(m_scene), QRKWHSVLWnd(m_scene), QRKWHSVLWnd(m_scene)};

    // The one-line text edit of texts, object names and path-step rows.
    QRKWEdit TextEdit;

    // ---- the per-frame editing and the element rows ----
public:
    // Interaction states: 0 idle, a list popup (the list's state), an
    // object-list popup, the value drag or the text edit.
    enum : int32_t {
        kIdle = 0,
        kCategoryPopup = 1,          // CategoryList
        kDrawTypePopup = 2,          // DrawTypeList
        kShapeTypePopup = 3,         // ShapeTypeList
        kStepTypePopup = 4,          // StepTypeList
        kGradientTypePopup = 5,      // GradientTypeList
        kPointModePopup = 6,         // PointModeList
        kFillTypePopup = 7,          // FillTypeList
        kEffectTypePopup = 8,        // EffectTypeList
        kTextTypePopup = 9,          // TextTypeList
        kBlendTypePopup = 10,        // BlendTypeList
        kSpecialTypePopup = 11,      // SpecialTypeList
        kColorSpaceTypePopup = 12,   // ColorSpaceTypeList
        kChannelTypePopup = 13,      // ChannelTypeList
        kColorModelPopup = 14,       // ColorModelList
        kOperandModePopup = 15,      // OperandModeList
        kColorSpaceOpTypePopup = 16, // ColorSpaceOpTypeList
        kSourceObjectPick = 101,     // the object list for the source name
        // The pen panel waits for the grid select of the stamp cell.
        kStampCellPick = 102,
        // The object list for template name k (1..4) of kind 1102: 110 + k.
        kTemplateNamePick = 110,
        // The object list for name k (1..4) of the selected target entry: 120 + k.
        kTargetNamePick = 120,
        kValueDragByMouse = 201,
        kValueDragByKeys = 202,
        kTextEditing = 301,
        kExInfoModePopup = 401,         // DrawTypeList choosing the option of kind 1109
        kShapeAlphaTypePopup = 100003,  // ShapeAlphaTypeList
    };
    // The popup of a type list: its state, its window and the kind row's
    // target that opens it (the popup table of MethodProcess.cpp). Null for
    // a list without a popup.
    struct TypeListPopup {
        int32_t state;
        QRKWTempListWindow<QRKWFrame> QRKWFactorMethodWnd::*list;
        MethodTarget kindRow;
    };
    static const TypeListPopup* FindTypeListPopup(FactorTypeList types) noexcept;
    // Where the value drag pins the cursor (screen pixels).
    static constexpr int32_t kPinX = 320;
    static constexpr int32_t kPinY = 240;

    // The frame: the base, then for a vector object the element rows, the
    // size-fit keys, the interaction state, Space, the widgets' changes and
    // the layout; the base result with bit 0 set while the editor has the
    // focus.
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;
    // A Line step appended (or inserted after step `index`) at the start point
    // of its place, selected and committed; false, nothing changed, when the
    // path is full (with a message) or the step cannot be made.
    bool AppendPathStep();
    bool InsertPathStepAfter(int32_t index);
    // Opens the text edit on the factor's text at (x, y) (the text rows of
    // single kinds call it). False while another interaction runs.
    bool BeginTextEdit(int32_t x, int32_t y);
    // Ends whatever interaction is open without touching the factor: the
    // cursor and the busy count come back, popups hide. The editor's owner
    // calls it before it replaces the document.
    void DropInteraction();

private:
    // Process less the painting of the fields it set.
    int32_t ProcessEditor(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame);
    // The element list's bottom B of the factor's kind (the buttons under
    // the list are measured from it).
    int32_t ElementListBottom();
    void ProcessElementRows(CQRKInputMgr& input, tagPOINT point);
    void ClickElementRows(int32_t x, int32_t y);
    void ClickPathRows(int32_t x, int32_t y, int32_t bottom);
    void ClickGradientRows(int32_t x, int32_t y, int32_t bottom);
    void ClickTargetRows(int32_t x, int32_t y, int32_t bottom);
    // The up and down buttons of an element list: the selected element
    // swapped with its neighbour when there is one, the row list following,
    // one commit with `tag`.
    template <class Items>
    void MoveSelectedElement(Items& items, bool up, bool down, bool selectedValid, journal::Tag tag);
    // Snapping of the selected path step (B, N, M); false when nothing was
    // near enough.
    bool SnapStartPoint();
    bool SnapOwnPoint();
    bool SnapSegment();
    // Makes RowList select only SelectedRow, with the cursor on it.
    void FollowSelectedRow();
    bool InsertPathStep(uint32_t at);

    // The frame of an object that is not a vector object: a ready bitmap's
    // pen panel (BitmapPenPanel.cpp), the bare frame of the other kinds.
    void ProcessOtherObject(CQRKInputMgr& input, tagPOINT point, bool hasFocus, bool drawFrame);
    void ProcessBitmapPenPanel(CQRKInputMgr& input, tagPOINT point, bool hasFocus, bool drawFrame);
    void ClickBitmapPenPanel(int32_t x, int32_t y);
    void DrawBitmapPenPanel();
    // The frame of a bitmap-tool state (BitmapToolPanel.cpp).
    void ProcessBitmapTools(CQRKInputMgr& input, tagPOINT point, bool hasFocus, bool drawFrame);
    // A click in a tool state; true when it committed a change (the frame
    // ends there).
    bool ClickBitmapTools(int32_t x, int32_t y);
    // The journal record of the selection's pixels before a change, the
    // selection clipped to the canvas; false (with a message, nothing
    // written) when its pixels cannot be held.
    bool RecordBitmapArea();
    // One turn of the paste, clockwise (1) or anticlockwise (3).
    void TurnPaste(int32_t quarters);
    // State 0 again after a tool: rows laid out, the draw area refreshed.
    void EndBitmapTool();
    void DrawBitmapToolPanel();
    bool IsReadyBitmap() const noexcept;
    void ProcessSizeFitKeys(CQRKInputMgr& input);
    // Z over a factor that draws part of another object opens the grid select
    // on the source object (GridSelectKey.cpp).
    void ProcessGridSelectKey(CQRKInputMgr& input);
    void ClickIdle(int32_t x, int32_t y);
    // The click targets of single kinds (SingleKindTargets.cpp): the entry
    // of kKindTargets of the factor's kind that holds the point does its
    // effect (a switch or cycle of the option word committed with its tag,
    // a list, the object list, the text edit, a corner colour popup, the
    // font dialog); nothing when none holds it.
    void ClickSingleKindTargets(int32_t x, int32_t y);
    // What a pick in the list of popup state `state` (the category list or a
    // type list) does to the option word, and to a new 1103's size, besides
    // the kind already set: the defaults of the kinds it gives.
    void ApplySingleKindDefaults(int32_t state);
    void OpenTypeList(int32_t state);
    void StepListPopup();
    void StepObjectListPick();
    void StepValueDrag(CQRKInputMgr& input, bool hasFocus);
    void EndValueDrag();
    void StepTextEdit();
    void PollWidgetChanges();
    // The panel's painting (MethodPanel.cpp): the whole panel of a recipe
    // factor repainted into the window cache, every clickable picture at the
    // rectangle its click acts on (ClickTargets.h).
    void DrawPanel();
    // Marks the rows of the panel that its painting changed: the panel as
    // last marked is kept, and a drag frame changes few of its rows, if any.
    // Marked whole when nothing is kept, or what is kept is not what was
    // painted last (another panel painted, the size changed).
    void MarkPanelChanges();
    // Rows [top, bottom) of the cache copied into `kept` (of the cache's size).
    void CopyPanelRows(CSprite& kept, int32_t top, int32_t bottom);
    // The gradient section (GradientPanel.cpp): previews, corner swatches,
    // the list switch, the selected point's colour row and the point bar
    // (the kind row is painted after it).
    void DrawGradientSection(QDXFactor& factor);
    // Whether the panel shows any value a move changes (QDXFactor::Translate):
    // only the raised point list of a mixed gradient, whose corner row shows
    // the factor's position. Kept beside that painting.
    bool PanelShowsPosition() const noexcept;
    // The selected point of a mixed gradient and PointColor kept in step:
    // a newly selected point (or one changed behind the panel's back, as by
    // undo) packs PointColor from its truncated colour doubles; then the
    // point takes PointColor's four bytes.
    void SyncPointColor(QDXFactor& factor);
    // The drawing elements over the window cache: a text box of the tile
    // font (always), a field face (0xF0F0F0, alpha kept) and a button (frame
    // always; its face only while the raster library is ready).
    void PaintText(const char* text, int32_t x, int32_t y, int32_t w, int32_t h = 23);
    void PaintFace(int32_t x, int32_t y, int32_t w, int32_t h);
    void PaintButton(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* caption);
    // What SyncPointColor last wrote into the owner point.
    uint32_t m_pointColorWritten = 0;

public:
    // The font summary of a text factor's font text ("size;style;
    // face"): "face\nsize.1Pt\n" and the style words; "無効な指定" unless
    // the font text has exactly three parts.
    static void FormatFontSummary(const char* fontText, CStr_base<64>& out);
    // The display text of row `row` of a list; null when it has no such row.
    static const char* ListRowText(QRKWListWindow<QRKWFrame>& list, int64_t row);
    // Selects only `row` of a list, or no row at all for a row the list does
    // not have (-1: a kind the list does not hold).
    static void SelectOnlyOrNone(QRKWTempListWindow<QRKWFrame>& window, int32_t row);

private:

    platform::CursorPin m_dragPin;
    platform::ICursor* m_dragCursor = nullptr;
    int64_t m_dragResidualX = 0;
    int64_t m_dragResidualY = 0;
    CBusyHold m_dragBusy;
    CBusyHold m_textBusy;
    bool m_redraw = true;
    // The panel as last marked, and whether it is what the cache holds.
    CSprite m_panelShown;
    bool m_panelKept = false;
};
