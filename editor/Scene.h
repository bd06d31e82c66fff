#pragma once
// SC_Main: the editor scene, the one scene the program runs after the start-up
// scene. It owns everything the editor screen is made of: the edited document
// and the scratch document of the prediction, the two edit journals, the path
// predictor, the per-document settings, the bitmap-tool and paste state, every
// editor window, the skin resources that give frames and scroll bars their look,
// and its own window manager and input manager.
//
// The main dialog embeds it and hands it the dialog's services (IEditorShell);
// the editor's windows reach it through the reference each is built with, never
// through a global.
//
// Enter (once): the keys, the skin, the windows, the default objects, the
// editor settings and the command line. Update (every frame): input, the
// keyboard shortcuts, the window manager's frame, the layout after a change of
// the client size, composition and presenting. Leave (once, when the program
// quits): the editor settings and the window placement are written and the
// settings file saved. Nothing walks the document in a frame in which nothing
// changed.
//
// Members are declared, and so built, in the editor's order; they are destroyed
// in reverse. The window manager comes after every window, so it closes them
// all before any of them goes, and after the skin resources, which outlive the
// windows that show them.
#include <cstdint>
#include <optional>

#include "document/model/QDXCtrl.h"
#include "editor/EditorShell.h"
#include "editor/JournalKinds.h"
#include "editor/JournalTags.h"
#include "editor/fields/ColorLogSelectWindow.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/panels/DrawWnd.h"
#include "editor/panels/FactorInfoWindow.h"
#include "editor/panels/FactorWnd.h"
#include "editor/panels/HelpWnd.h"
#include "editor/panels/ModeWnd.h"
#include "editor/panels/ObjectWnd.h"
#include "editor/panels/PanelLists.h"
#include "editor/subeditors/GridSelectWnd.h"
#include "editor/subeditors/ModelListWnd.h"
#include "editor/subeditors/PaletteWnd.h"
#include "editor/subeditors/VectorScaleWnd.h"
#include "foundation/containers/QueueCtrl.h"
#include "foundation/settings/IniExCtrl.h"
#include "foundation/strings/Str.h"
#include "host/InputMgr.h"
#include "host/Scene.h"
#include "host/draw/FillInfo.h"
#include "host/draw/FrameInfo.h"
#include "host/draw/SpriteInfo.h"
#include "prediction/Predict.h"
#include "raster/surface/sprite/Sprite.h"
#include "windows/WndMgr.h"
#include "windows/widgets/FillWindow.h"
#include "windows/widgets/FrameWindow.h"
#include "windows/widgets/ListWindow.h"
#include "windows/widgets/ScrollBar.h"

class CQRKWindowCtrl;
namespace journal {
struct Access;
}

class SC_Main : public IScene {
public:
    // The size of each edit journal's ring.
    static constexpr uint32_t kJournalCapacity = 4096;
    // Logical inputs: the standard 41 and the editor's 41 to 69.
    static constexpr uint32_t kEditorInputs = 29;
    static constexpr uint32_t kFirstEditorInput = 41;
    // The right-hand column's width and the bars' height.
    static constexpr int32_t kColumnWidth = 200;
    static constexpr int32_t kBarHeight = 35;

    // Names of the objects the editor makes.
    static const char* const kMasterName;         // "Master"
    // The definition of "Master" in a new document, stored exactly so: without
    // Render's own closing parenthesis, which the object reader accepts.
    static const char* const kMasterDefinition;
    static const char* const kCopiedImageName;    // "(コピーした画像)"
    static const char* const kPredictObjectName;  // "Predict" (scratch document)
    // The message box of an edit refused for want of memory.
    static const char* const kNoMemoryMessage;  // "メモリ不足のため、処理できません。"

    // Builds every member; nothing is created on screen, no image loaded, the
    // journals have no ring.
    explicit SC_Main(IEditorShell& shell);
    ~SC_Main() override;
    SC_Main(const SC_Main&) = delete;
    SC_Main& operator=(const SC_Main&) = delete;

    // ---- the scene ----
    void Enter() override;
    void Update() override;
    void Leave() override;
    void PreUpdate() override {}
    void Draw() override {}

    // ---- editor settings ("/QDXEditor" and the window placement) ----
    // Reads the switches, the display mode and the colours, and sets the menu
    // check marks of the switches that are on. Makes the section exist first.
    void ReadSettings();
    // Writes the switches, the display mode, the colours and the main window's
    // restored placement into the settings tree (not the file).
    void WriteSettings();
    // The folder last chosen in a file dialog ("LastFolder", program text),
    // where the file dialogs of a document never saved start; null when none.
    const char* LastFolder();
    void SetLastFolder(const char* folder);

    // ---- shared operations ----
    // Renders an object for the editors up to a factor, and with it the trace
    // object when the trace view is chosen and the animation preview's object
    // when it plays. False when the main render fails.
    bool RedrawObject(const char* name, int32_t index);
    // The render callback of the built-in object "(コピーした画像)": its canvas
    // becomes the copied image (a transparent pixel while nothing is copied).
    static bool RenderCopiedImageObject(QDXObject* object, bool fast, CStr_base<64>* message);
    // Renders the paste source and makes the paste image of the selection's
    // size from it, mirrored and turned by the paste options; a transparent
    // pixel and false when the source is missing, does not render or the
    // sprite refuses the size. When the memory for it cannot be had the paste
    // image stays as it was, kNoMemoryMessage is shown, and the answer is
    // false.
    bool RefreshCopiedImage();
    // Draws the paste image, the selection's size of it, at (x, y) of target
    // by the paste method and density (bits 8-15 of PasteFlags, PasteDensity);
    // clipped to target. False, nothing drawn, before the raster library is
    // ready or for a method outside 0..9.
    bool DrawPasteImage(CSprite& target, int32_t x, int32_t y);
    // Shows the factor list for a recipe object, hides it otherwise. True.
    bool UpdateFactorWndVisibility();
    // The object chosen in the object-list popup (its group path and the
    // selected row's text); false, out untouched, when no row is selected.
    bool GetSelectedObjectName(CStr_base<64>* out);
    // Fills the object-list popup with the level of the group path: the
    // first row, the groups, then the recipes, bitmaps and other objects
    // (and at the top the built-ins), each sorted; nothing selected.
    void BuildObjectList();
    // A dropped image: the image-link object `name` made from its definition,
    // with `image` (the file as the drop read it to know it is an image) as
    // its picture, so the file is read once; one "NewObject" record (the
    // document marked modified) and the object list rebuilt. False, nothing
    // changed, when the object cannot be made.
    bool AddDroppedImage(const char* name, const char* definition, CSprite&& image);
    // The name of the row under the object-list popup's cursor, with the group
    // path (the object being looked at while picking); false when none.
    bool GetHighlightedObjectName(CStr_base<64>& out);

    // ---- edit journal, undo and redo ----
    // Record kinds of RecordEdit (the table of kinds: JournalKinds.h).
    using JournalKind = journal::JournalKind;
    using enum journal::JournalKind;
    // Writes one record into the undo journal (merged away when mergeTag
    // equals the newest record's tag), clears the redo journal, enables Undo,
    // greys Redo and marks the document modified. False only for a kind
    // outside 0-14.
    // The tag is a text here (see journal::MergeTag::FromText); writers use
    // the typed form below.
    bool RecordEdit(int32_t kind, const char* text1, uint32_t index, const char* text2, const char* mergeTag);
    // The same for a record made by a builder of JournalKinds.h.
    bool RecordEdit(const journal::Record& record, const journal::MergeTag& mergeTag = journal::kNoTag);
    // One SyncGhostEdit (SyncGhostEditNR with nrFlag) record per other recipe
    // object with a ghost factor of `object`; the count written.
    int32_t RecordGhostReferrers(const QDXObject* object, bool nrFlag);
    // Take back the newest record / apply the newest counterpart again; false
    // when nothing was done. Each settles the editor first (SettleEditor).
    bool Undo();
    bool Redo();
    // A dialog's take-back of the change it just recorded: the newest record
    // is undone and its counterpart forgotten, so that nothing can redo it.
    // False when nothing was undone.
    bool RevertLast();
    // The next change starts a record of its own whatever its merge tag (a
    // newly bound factor's first edit never merges into the last one's).
    void StopMerging() { m_mergeTag.Stop(); }
    // Gives both journals their ring (Enter does; a dialog that never enters
    // the scene may too). False when a ring cannot be had.
    bool CreateJournals();
    // What the journals hold, for the views that show them; nothing outside
    // the journal's own code writes into them.
    const CQueueCtrl<CStr_base<1024>>& UndoJournal() const noexcept { return m_undoJournal; }
    const CQueueCtrl<CStr_base<1024>>& RedoJournal() const noexcept { return m_redoJournal; }
    const journal::MergeState& MergeTag() const noexcept { return m_mergeTag; }

    // ---- the editor's rules over the document ----
    // Brings the editor to rest before anything outside the method editor
    // changes or replaces the document: a floating paste or any temporary
    // edit of a bitmap ends (its pixels were never committed), an active text
    // edit, value drag or popup of the method editor ends, the palette
    // editor and its preview editors close (their changes become one
    // journalled edit), the sub-editor popups close, the object pick ends and
    // the bitmap tools go idle. Safe to call at any time.
    void SettleEditor();
    // The one way to let go of an object that is about to go away or be read
    // anew: the method editor's binding (with its sub-editor popups and the
    // bitmap tools), the object-scale popup, the editor preview's edited
    // factor and affected set, the draw area's shown object, temporary edit
    // and single-factor preview, and the factor information window all stop
    // pointing into it. The view stays where it is (LetGoOfObject moves it).
    // Null does nothing.
    void ForgetObject(const QDXObject* object);
    // ForgetObject, and when the factor list shows the object the view goes
    // to "Master" (none when the object is "Master" itself): before an
    // object is deleted or read anew while the editor shows it.
    void LetGoOfObject(QDXObject* object);
    // Before the whole document is replaced: the editor settled and nothing
    // of it pointing into the document (the method editor unbound, the factor
    // list detached, the view's shown object forgotten).
    void LetGoOfDocument();
    // Binds the method editor to `object` and, for a recipe, its factor at
    // `index` (QRKWFactorMethodWnd::SetFactor); false, nothing changed, when
    // a recipe has no such factor.
    bool Bind(QDXObject* object, int32_t index);
    // The method editor bound to nothing.
    void Unbind();
    // The bound factor moved within its object to `index` (the binding keeps
    // the factor it edits).
    void FollowBoundFactor(int32_t index);

    // ---- object list ----
    // Sizes and places the object-list popup at (x, y); x < 0: the right-hand
    // column. True.
    bool PlaceObjectList(int32_t x, int32_t y);
    // Builds the list on the level of `name`, places it and selects the name;
    // the popup is not shown. False when the name is not on its level.
    bool OpenObjectListAt(const char* name, int32_t x, int32_t y);
    // Handles a decision in the popup: true when an object was picked (read
    // it with GetSelectedObjectName), false when nothing was decided or the
    // list went to another group level.
    bool ActivateObjectListRow();

    // Empties both edit journals, releasing their texts, and forgets the
    // merge tag (a new or loaded document starts afresh).
    void ClearJournals();
    // Before the document is saved away or replaced: the palette editor, if
    // open, closes as its close button does (its changes become one
    // "ModPalette" edit and mark the document modified), and the two preview
    // editors close, so that none of them writes into the next document.
    void ClosePaletteEditors();

    // ---- layout ----
    // Places every window for a client area of width x height, as after a
    // change of the client size.
    void PlaceWindows(int32_t width, int32_t height);

    // ---- access ----
    IEditorShell& Shell() noexcept { return m_shell; }
    CQRKWindowCtrl& Host() noexcept { return m_shell.GetHost(); }
    // The current object: the object attached to the factor list.
    QDXObject* GetCurrentObject() const noexcept { return factorWnd.GetAttachedObject(); }
    // The skin resources the panels' lists show.
    QRKWPanelListStyle PanelListStyle() noexcept {
        return QRKWPanelListStyle{&listSelectionFill, &listDisabledFill, &listCursorFrame};
    }
    bool IsEntered() const noexcept { return m_entered; }

    // ---- the bitmap tools ----
    // The tool operation the draw area and the method editor share: a
    // selection being dragged, made or floating as a paste, and the method
    // editor's pickers over a made selection or a paste.
    enum class BitmapTool : int32_t {
        kIdle = 0,
        kCopyDrag = 1,          // Ctrl + left button held
        kCopySelection = 2,     // a copy selection made
        kFloatingPaste = 3,     // the paste image lies at the selection's corner
        kCutDrag = 11,          // Shift + left button held
        kCutSelection = 12,     // a cut selection made
        kCopyPickPenA = 1002,   // picking replace pen A over a copy selection
        kCutPickPenA = 1012,    // ... over a cut selection
        kCopyPickPenB = 2002,   // picking replace pen B
        kCutPickPenB = 2012,
        kPasteSourcePopup = 5001,  // the object list picks the paste source
        kPasteMethodPopup = 5002,  // the draw-method list of the paste is open
    };
    BitmapTool GetBitmapTool() const noexcept { return m_bitmapTool; }
    void SetBitmapTool(BitmapTool tool) noexcept { m_bitmapTool = tool; }
    // A made selection (copy or cut), with or without a pen picker open.
    static bool IsSelectionMade(BitmapTool tool) noexcept {
        return tool == BitmapTool::kCopySelection || tool == BitmapTool::kCutSelection;
    }

    // ---- members, in the editor's order ----
private:
    // The journals and the tool state are kept by the scene's operations
    // alone (RecordEdit, Undo, Redo, RevertLast, ClearJournals,
    // SetBitmapTool).
    CQueueCtrl<CStr_base<1024>> m_undoJournal;
    CQueueCtrl<CStr_base<1024>> m_redoJournal;
    // Merge tag of the newest journal record.
    journal::MergeState m_mergeTag;
    // The largest text block the journals released, for the next large text.
    journal::SpareText m_spareText;
    BitmapTool m_bitmapTool = BitmapTool::kIdle;

public:
    // The edited document.
    CQDXCtrl document;
    // Holds only the object "Predict" in which the candidates are drawn.
    CQDXCtrl scratchDocument;
    CPredict<3> predictor;
    // The factor texts copied by the factor list.
    CStr_base<1024> factorClipboard;
    // What was last copied from a bitmap selection or pasted from the
    // clipboard; the object "(コピーした画像)" shows it.
    CSprite CopyBuffer;
    // Per-document settings, kept in the document's metadata text.
    CIniExCtrl_base<32, 32, 64> documentSettings;
    // The bitmap tools' selection (image pixels).
    int32_t SelectionX = 0;
    int32_t SelectionY = 0;
    int32_t SelectionWidth = 0;
    int32_t SelectionHeight = 0;
    // The object whose image is pasted.
    CStr_base<64> PasteSourceName;
    // The paste source rendered with the paste transform.
    CSprite PasteImage;
    // Bits 0-1 mirror (1 left-right, 2 top-bottom, 3 both), bits 2-3 quarter
    // turns clockwise, bits 8-15 the paste draw form.
    uint32_t PasteFlags = 0x100;
    uint8_t PasteDensity = 255;
    // View switches.
    uint8_t guide = 0;
    uint8_t trackFrame = 0;
    uint8_t traceOnTop = 0;
    uint8_t detailCtrl = 0;
    uint8_t detailCtrl2 = 0;
    uint8_t predict1 = 0;
    uint8_t predict2 = 0;
    uint8_t predict3 = 0;
    // The background under every panel.
    QRKWFillWindow rootWnd;
    QRKWModeWnd modeWnd;
    QRKWHelpWnd helpWnd;
    QRKWObjectWnd objectWnd;
    QRKWFactorWnd factorWnd;
    QRKWVectorScaleWnd vectorScaleWnd;
    QRKWFactorMethodWnd methodWnd;
    QRKWTempListWindow<QRKWFrame> objectListPopup;
    QRKWColorLogSelectWindow<QRKWFrame> colorLogWnd;
    QRKWGridSelectWnd gridSelectWnd;
    // Where the object-list popup was last placed, and the "!"-separated group
    // level it shows ("" at the top).
    int32_t listX = 0;
    int32_t listY = 0;
    CStr_base<64> groupPath;
    // The object-list popup's first object row (the group rows plus 1), and
    // the method editor's parameter slot the list picks for (-1: none).
    int32_t firstObjectRow = 1;
    int32_t targetSlot = -1;
    QRKWModelListWnd modelListWnd;
    QRKWPaletteWnd paletteWnd;
    QRKWPalettePreviewEditWnd palettePreviewWnd;
    QRKWPalettePreviewEditWnd2 palettePreviewWnd2;
    QRKWFactorInfoWindow factorInfoWnd;
    // The draw area's scroll position kept while an object is picked (x = -1:
    // none), the window that has the object list open to pick an object (null:
    // no pick pending), the zoom percent and the "FastDraw" switch.
    int32_t savedScrollX = -1;
    int32_t savedScrollY = 0;
    IQRKWnd* objectPickRequester = nullptr;
    int32_t zoom = 100;
    uint8_t fastDraw = 0;
    QRKWDrawWnd drawWnd;
    // Skin resources.
    QRKWDRFillInfo listSelectionFill;
    QRKWDRFillInfo listDisabledFill;
    QRKWDRFrameInfo listCursorFrame;
    QRKWDRFrameInfo defaultFrame;
    QRKWDRFrameInfo thumbFrame;
    QRKWDRSpriteInfo pieces[6];
    // Three tiles cut from "frames" and the image "parts".
    CSprite frameTiles[3];
    CSprite parts;
    CQRKWndMgr wndMgr;
    CQRKInputMgr inputMgr;

private:
    friend struct journal::Access;

    // Withdraws the scroll bars' class-wide defaults when they are this
    // scene's, so that no bar made later connects a resource that is gone.
    struct ScrollBarDefaultsGuard {
        SC_Main* scene = nullptr;
        ~ScrollBarDefaultsGuard();
    };

    void SetUpInputs();
    // The method editor's sub-editor popups close as leaving them does
    // (each commits only into the factor still bound).
    void CloseSubEditorPopups();
    void BuildSkin();
    void CreateWindows(int32_t width, int32_t height);
    void TakeCommandLine();
    void RunShortcuts();
    void FollowClientSize();

    IEditorShell& m_shell;
    bool m_entered = false;
    // The default frame of QRKWFrame while the scene lives (after the frame
    // resource it names, so that it goes first).
    std::optional<QRKWFrame::DefaultFrameRegistration> m_defaultFrameRegistration;
    ScrollBarDefaultsGuard m_scrollBarDefaults;
};
