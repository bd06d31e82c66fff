#pragma once
// QRKWFactorWnd: the factor list in the right-hand column, under the object
// window. It lists the factors of the current object (a recipe object: the
// scene hides the panel for every other kind), one row per factor in factor
// order, and edits their order and presence: add, duplicate, insert, delete,
// move up and down, switch a factor's visibility, copy, cut and paste several
// factors through the editor's factor clipboard, move the whole object by its
// handle or the arrow keys, and open the object-scale popup. Selecting a row
// binds that factor to the method editor.
//
// Two presentations. Collapsed (200 x 60): a header naming the selected
// factor, a button row, and the rows as a popup over the panel while the
// header is clicked. Expanded (200 x 530): the rows stay on screen between the
// header and the button row. The list window is attached to the panel, so its
// position is in the panel's own frame, which for this top-level panel is the
// editor's screen.
//
// Every change of the document goes through the document's editing
// operations and into the edit journal, always once the change is known to
// have happened: a refused edit leaves no record behind. The object move pins
// and hides the cursor and counts as an open interaction of the main dialog
// (its busy count) until it ends; the guards that hold both are released on
// every way the move ends, the panel's destruction included.
#include <cstdint>

#include "editor/EditorInputs.h"
#include "editor/EditorShell.h"
#include "foundation/strings/Str.h"
#include "platform/Cursor.h"
#include "windows/Window.h"
#include "windows/widgets/ListWindow.h"

class SC_Main;
class QDXObject;
class QDXFactor;
class QRKWDRFontInfo;

class QRKWFactorWnd : public CQRKWnd {
public:
    // Modes.
    enum : int32_t {
        kIdle = 0,
        kListPopup = 1,
        kMultiSelect = 2,
        kMoveByMouse = 201,
        kMoveByKeys = 202,
        kScalePopup = 1001,
    };
    // Most factors an object may hold; the add buttons refuse at this count.
    static constexpr uint32_t kFactorLimit = 2000;
    // Where the object move pins the cursor (screen pixels).
    static constexpr int32_t kPinX = 320;
    static constexpr int32_t kPinY = 240;

    // Logical inputs read.
    static constexpr uint32_t kInputLeftButton = editor_input::kLeftButton;
    static constexpr uint32_t kInputLeft = editor_input::kLeft;
    static constexpr uint32_t kInputRight = editor_input::kRight;
    static constexpr uint32_t kInputUp = editor_input::kUp;
    static constexpr uint32_t kInputDown = editor_input::kDown;
    static constexpr uint32_t kInputCtrl = editor_input::kCtrl;
    static constexpr uint32_t kInputShift = editor_input::kShift;
    static constexpr uint32_t kInputScale = editor_input::kF;  // F
    static constexpr uint32_t kInputVisibility = editor_input::kV;  // V: visibility in the popup, paste in mode 2
    static constexpr uint32_t kInputCopy = editor_input::kC;  // C
    static constexpr uint32_t kInputCut = editor_input::kX;  // X

    // The factor a new or emptied object gets.
    static const char* const kDefaultFactor;  // "Fill(0,0,1,1,0,255)"

    explicit QRKWFactorWnd(SC_Main& scene) noexcept : m_scene(scene) {}
    // A move still running gives the cursor and the busy count back.
    ~QRKWFactorWnd() override;

    // Configures the list (the panels' style, single selection) and clears
    // the scale popup's changed flag. Called once before NewWindow; true.
    bool Setup();
    // The panel, its list window (attached, hidden) and the scale popup
    // (owned, at (0, 5) with 200 x 115); when a part cannot be made the panel
    // closes itself and answers false.
    bool NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* relative,
                   int32_t linkType, uint32_t drawMode, uint32_t focusRouting, bool visible, uint8_t level) override;
    // The per-frame procedure: modifiers, hover, the mode's step, the clicks
    // and the painting. The base result with bit 0 set while the panel holds
    // the focus.
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;

    // Attaches an object (null: none), rebuilds the rows and selects factor
    // 0. A popup or a move still open is ended first, without a record: the
    // object it worked on may be gone. True.
    bool AttachObject(QDXObject* object);
    // One row per factor of the attached object, no row selected; then
    // Layout. True.
    bool RebuildList();
    // Writes a factor's row text (colour mark and category name) into a text
    // resource, which counts the change. True.
    bool FormatRowText(QRKWDRFontInfo& text, const QDXFactor& factor);
    // The row text of the selected row again from its factor. True.
    bool RefreshSelectedRow();
    // Selects only row `index`, binds that factor to the method editor,
    // settles a temporary bitmap edit of the draw area and the bitmap tool.
    // True.
    bool SelectFactor(int32_t index);
    // Places the list window for the presentation. True.
    bool Layout();
    // Switches a factor's visibility (its enabled flag), journalled and
    // re-rendered; false for an index outside the factors.
    bool ToggleFactorEnabled(int32_t index);

    // ---- the factor clipboard (multiple selection) ----
    // The selected rows' factor texts, one per line, replace the clipboard.
    void CopySelectedFactors();
    // Copies, then deletes the selected factors (an emptied object gets the
    // default factor).
    void CutSelectedFactors();
    // Inserts the clipboard's lines before the cursor row, or after the last
    // factor while Shift is held.
    void PasteFactors(bool atEnd);

    QDXObject* GetAttachedObject() const noexcept { return attachedObject; }
    // The first selected row, -1 when none.
    int32_t GetSelectedIndex() const { return listWindow.GetFirstSelected(); }
    // The list selects only `row` (a row outside the list: nothing), without
    // binding its factor.
    void SelectOnlyRow(int32_t row) {
        listWindow.SelectRow(row);
        redraw = 1;
    }
    // The screen position the cursor had when the running move began.
    int32_t GetSavedCursorX() const noexcept { return m_pin.SavedX(); }
    int32_t GetSavedCursorY() const noexcept { return m_pin.SavedY(); }

    // Brings the list to rest as the user leaves it: a move under way ends as
    // its release does (what it moved is journalled), a popup closes.
    void SettleInteraction();

    // ---- state, in the panel's order ----
    // 0 collapsed (200 x 60), 1 expanded (200 x 530).
    int32_t expanded = 0;
    int32_t mode = kIdle;
    uint8_t redraw = 1;
    // The object shown, owned by the document; null until attached.
    QDXObject* attachedObject = nullptr;
    // 1 while Ctrl is held: the duplicating buttons and their labels.
    uint8_t ctrlMirror = 0;
    // 1 while the mouse is over the move handle.
    uint8_t handleHover = 0;
    // The object's definition when the running move began.
    CStr_base<16384> savedObjectText;
    // One row per factor; single selection except in mode 2.
    QRKWTempListWindow<QRKWFrame> listWindow;

private:
    // The top of the move handle: below the header of the presentation.
    int32_t HandleTop() const noexcept { return expanded ? 504 : 34; }
    // The editor's client size.
    int32_t ClientWidth();
    int32_t ClientHeight();
    // The icon of a row: the "parts" rectangle while the factor is enabled,
    // nothing while it is disabled.
    void SetRowIcon(int32_t row, bool enabled);
    void SetRowFromFactor(int32_t row);
    // Back to not drawn unless the object shows its decoded image.
    void ResetRenderState();
    // The object's definition text into out; false when it cannot be written
    // (no record is then made of a change, and the change is refused).
    bool WriteObjectText(CStr_base<16384>& out);
    // A ModObject record of the object's definition before a change; false,
    // nothing written, when the definition cannot be written.
    bool RecordObjectBeforeChange(bool withGhostReferrers);
    // Renders the object up to the selected factor with its views, then its
    // editable canvas, and lets the draw area's single-factor preview start
    // afresh.
    void RenderAfterListChange(int32_t index);
    void ShowMessage(const char* text);
    // The method editor's kept text of its factor again from the factor: an
    // edit of the list renumbers the references of the factors it moves past,
    // and the next commit journals that text as the factor before its change.
    void RefreshMethodText();

    void StepListPopup(CQRKInputMgr& input, tagPOINT point);
    void StepMultiSelect(CQRKInputMgr& input);
    void StepScalePopup();
    void Click(int32_t x, int32_t y);
    void Expand();
    void Fold();
    void AddFactor(bool duplicate);
    void InsertFactor(bool duplicate);
    void DeleteSelectedFactor();
    void MoveSelectedFactor(bool up);
    void PaintPanel();

    // ---- the object move ----
    bool BeginMove();
    void StepMove(CQRKInputMgr& input, bool hasFocus);
    void EndMove(bool record);
    // The cursor's motion since the last consumed step, in whole steps of s
    // screen pixels; the consumed part is taken off the cursor.
    void ConsumeCursorMotion(int32_t step, int64_t& dx, int64_t& dy);
    // Ends a popup or a move without touching the object.
    void DropInteraction();

    SC_Main& m_scene;
    platform::CursorPin m_pin;
    platform::ICursor* m_cursor = nullptr;
    // The cursor motion not yet consumed, where the display does not let the
    // cursor be moved back.
    int64_t m_residualX = 0;
    int64_t m_residualY = 0;
    CBusyHold m_busy;
};
