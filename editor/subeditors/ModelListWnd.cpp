// The model-list window: the catalogue of model lists in the settings, the
// bar's clicks (create, rename, sort mode, choose) and its drawing.
#include "editor/subeditors/ModelListWnd.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "document/text/NumberScan.h"
#include "editor/EditorInputs.h"
#include "editor/Scene.h"
#include "editor/panels/BarPainting.h"
#include "editor/panels/FrameRect.h"
#include "editor/panels/PanelLists.h"
#include "foundation/strings/UStr.h"
#include "foundation/util/Utilities.h"
#include "host/InputMgr.h"
#include "host/WindowCtrl.h"
#include "prediction/PredictDataBase.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace model_list_wnd {

using Settings = CIniExCtrl_base<32, 32, 64>;

// Draw-mode codes handed to the window creators in Create: the frame gets both, while the bar and
// the name field use the copy code.
constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
constexpr uint32_t kAlpha = draw_mode::Code(draw_mode::kAlpha);

// Full setting paths under "/ModelList". FillFromSettings adds that section before anything is
// read, so the keys can be looked up on a first start with empty settings.
constexpr char kNamesKey[] = "/ModelList/ModelNames";
constexpr char kNextIdKey[] = "/ModelList/NextID";
constexpr char kSelectedKey[] = "/ModelList/SelectedModel";
constexpr char kModeKey[] = "/ModelList/Mode";
// "SelectedModel" when no list is active.
constexpr char kNoEntry[] = "\n\n";
constexpr char kFileSuffix[] = ".qdml";
// File numbers stay below 10^9, so a name is at most 9 digits.
constexpr int32_t kMaxFileDigits = 9;
constexpr int32_t kMaxFileNumber = 999999999;
// How many taken numbers a new list steps over before it gives up.
constexpr int32_t kMaxNumberTries = 10000;

// Indexed by the stored mode through ModeLabel, in the order FillFromSettings uses: 0 is settings
// (creation) order, 1 that order reversed, 2 sorted, 3 sorted then reversed.
constexpr const char* kModeLabels[4] = {
    "\x8D\xEC\x90\xAC\x8F\x87(\x8C\xC3\x82\xA2\x8F\x87)",  // 作成順(古い順)
    "\x8D\xEC\x90\xAC\x8F\x87(\x90V\x8BK\x8F\x87)",        // 作成順(新規順)
    "\x96\xBC\x91O\x8F\x87(\x8F\xB8\x8F\x87)",              // 名前順(昇順)
    "\x96\xBC\x91O\x8F\x87(\x8D~\x8F\x87)",                 // 名前順(降順)
};
constexpr char kNewCaption[] = "\x90V\x8BK\x8D\xEC\x90\xAC";                      // 新規作成
constexpr char kRenameCaption[] = "\x96\xBC\x91O\x95\xCF\x8DX";                   // 名前変更
constexpr char kOkCaption[] = "OK";
constexpr char kCancelCaption[] = "\x83L\x83\x83\x83\x93\x83Z\x83\x8B";           // キャンセル
constexpr char kCreateCaption[] = "\x8D\xEC\x90\xAC\x8E\xC0\x8Ds";                // 作成実行
constexpr char kChangeCaption[] = "\x95\xCF\x8DX\x8E\xC0\x8Ds";                   // 変更実行
constexpr char kAbortCaption[] = "\x92\x86\x8E~";                                 // 中止

// 名前が入力されていません。
constexpr char kNoNameMessage[] =
    "\x96\xBC\x91O\x82\xAA\x93\xFC\x97\xCD\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81" "B";
// モデルリストの作成に失敗しました。
constexpr char kCreateFailedMessage[] =
    "\x83\x82\x83" "f\x83\x8B\x83\x8A\x83X\x83g\x82\xCC\x8D\xEC\x90\xAC\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5"
    "\x82\xBD\x81" "B";
// モデルリスト情報を読み込めませんでした
constexpr char kCatalogueMessage[] =
    "\x83\x82\x83" "f\x83\x8B\x83\x8A\x83X\x83g\x8F\xEE\x95\xF1\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9"
    "\x82\xF1\x82\xC5\x82\xB5\x82\xBD";
// 設定されているモデルリスト\n
constexpr char kStartLoadHead[] =
    "\x90\xDD\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x83\x82\x83" "f\x83\x8B\x83\x8A\x83X\x83g\n";
// 選択されたモデルリスト\n
constexpr char kChooseLoadHead[] = "\x91I\x91\xF0\x82\xB3\x82\xEA\x82\xBD\x83\x82\x83" "f\x83\x8B\x83\x8A\x83X\x83g\n";
// \nを読み込めませんでした。
constexpr char kLoadTail[] =
    "\n\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B";
// 設定を保存できませんでした
constexpr char kSettingsNotSaved[] =
    "\x90\xDD\x92\xE8\x82\xF0\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD";

// The bar's background, filled over the whole cache before the buttons are drawn on it.
constexpr uint32_t kBarColour = 0xFFC0C0C0u;

// Sizes below 0 (a client area smaller than the frame's insets) are taken as
// 0: a window asked for a negative size would close itself.
int32_t AtLeastZero(int32_t v) noexcept { return std::max(v, 0); }

// An integer setting read as "%d"; `fallback` when missing or unreadable.
int32_t ReadInt(Settings& ini, const char* key, int32_t fallback) {
    const Settings::Value* value = ini.FindValue(key);
    int32_t result = fallback;
    // A missing key and text that ScanInt rejects both answer the fallback, whatever ScanInt may
    // have left in result.
    if (value == nullptr || !ScanInt(value->GetText(), result)) return fallback;
    return result;
}

void SetInt(Settings& ini, const char* key, int64_t value) {
    CStr_base<64> text;
    // Narrowed to 32 bits before formatting. Both callers stay in range: (mode + 1) % 4 is below
    // 4, and id + 1 is at most 1000000000.
    text.Format("%d", static_cast<int32_t>(value));
    ini.SetString(key, text.GetText());
}

// The text after the first line break (the whole text without one).
void EntryFilePart(const CStr_base<64>& entry, CStr_base<64>& file) {
    const int32_t lineBreak = entry.FindChar('\n', 0);
    // For "Work\n12.qdml" the break is at 4, so file becomes "12.qdml"; an entry without a break
    // is taken whole as its file.
    file.Assign(lineBreak < 0 ? entry.GetText() : entry.GetText() + lineBreak + 1);
}

// The text before the first line break (the whole text without one).
void EntryName(const CStr_base<64>& entry, CStr_base<64>& name) {
    const int32_t lineBreak = entry.FindChar('\n', 0);
    // For "Work\n12.qdml" the first 4 bytes give "Work".
    if (lineBreak < 0)
        name.AssignString(entry);
    else
        name.AssignBytesN(entry.GetText(), lineBreak);
}

// "<folder>/<file>".
bool FilePath(const char* file, CStr_base<64>& path) {
    // False when ModelListFolder gives no folder; path is then not to be used.
    if (!ModelListFolder(path, false)) return false;
    path.Append("/").Append(file);
    return true;
}

// Whether anything (a file, a folder, a link) is at the path.
bool SomethingAt(const char* path) {
    std::string system;
    // A path that PathToSystem cannot convert counts as nothing there.
    if (!PathToSystem(path, system)) return false;
    std::error_code error;
    // symlink_status reports a dangling link as something, unlike status. The error_code overload
    // does not throw; on an error other than not-found the type is none, which also counts as
    // something there.
    return std::filesystem::symlink_status(system, error).type() != std::filesystem::file_type::not_found;
}

// Whether an entry of the catalogue already names the file.
bool CatalogueNames(const CStrArray_base<64>& names, const CStr_base<64>& file) {
    CStr_base<64> part;
    for (const CStr_base<64>* entry : names) {
        // Every entry is compared by its file part, so two entries with different names but the
        // same file both count.
        EntryFilePart(*entry, part);
        if (part == file.GetText()) return true;
    }
    return false;
}

void ShowLoadFailure(const char* head, const CStr_base<64>& shown) {
    CStr_base<64> text;
    // Head, the quoted path or refused file name, then the tail.
    text.Assign(head).Append("\"").Append(shown.GetText()).Append("\"").Append(kLoadTail);
    ShowMessageBox(text.GetText(), platform::MB_OK);
}

}  // namespace model_list_wnd

namespace mlw = model_list_wnd;

// ---------------------------------------------------------------------------
// The windows

bool QRKWModelListWnd::Create(CQRKWndMgr* manager, int32_t width, int32_t height) {
    // The frame fills the given size, and its list is inset 5 at left and top and leaves 35 at the
    // bottom for the bar. For 800 x 600 the list is (5, 5, 790, 565) and the bar (5, 570, 790,
    // 25).
    if (!ListWindow.CreateFramed(0, 0, mlw::AtLeastZero(width), mlw::AtLeastZero(height), 5, 5, mlw::AtLeastZero(width - 10),
                                 mlw::AtLeastZero(height - 35), manager, nullptr, kQRKLinkTopLevel, mlw::kCopy, mlw::kAlpha, 0, false,
                                 128, 128))
        return false;
    if (!CQRKWnd::NewWindow(5, height - 30, mlw::AtLeastZero(width - 10), 25, manager, &ListWindow, kQRKLinkChild, mlw::kCopy, 0,
                            true, 128)) {
        // Only the frame exists at this point, so only it is closed.
        ListWindow.Close();
        return false;
    }
    if (!NameEdit.CreateEdit(1, 1, 200, 25, manager, this, kQRKLinkChild, mlw::kCopy, false, false, false, nullptr, 0, true,
                             128, 100, false)) {
        // This window and then the frame are closed, in the reverse order of their making.
        Close();
        ListWindow.Close();
        return false;
    }
    // Shown only while a name is entered.
    NameEdit.ShowWindow(false);
    QRKWDRFillInfo& background = NameEdit.GetBackground();
    background.colour = 0xFFFFFF;
    background.mode = mlw::kCopy;
    background.level = 128;
    // The change count is raised only after the colour, mode and level are all set.
    background.Changes().Increment();
    return true;
}

bool QRKWModelListWnd::ResizeWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Set before any step, so the bar repaints even when a later step fails.
    redraw = 1;
    if (!ListWindow.ResizeFramed(x, y, mlw::AtLeastZero(width), mlw::AtLeastZero(height), 5, 5, mlw::AtLeastZero(width - 10),
                                 mlw::AtLeastZero(height - 35)))
        return false;
    if (!SetupList()) return false;
    // The same place relative to the frame that Create gives the bar.
    return CQRKWnd::ResizeWindow(5, height - 30, mlw::AtLeastZero(width - 10), 25);
}

bool QRKWModelListWnd::SetupList() {
    auto& list = ListWindow.GetList();
    list.marginLeft = 3;
    list.marginRight = 2;
    list.marginTop = 3;
    list.marginBottom = 2;
    // The list reads fewer than one column as one.
    list.columns = ListWindow.GetWidth() / 200;
    list.scrollUnit = 0;
    // The scroll position and top row go back to 0 together with the relayout.
    list.scrollPos = 0;
    list.topRow = 0;
    list.relayoutNeeded = true;
    return true;
}

void QRKWModelListWnd::Refresh() {
    CQRKWnd::Refresh();
    redraw = 1;
}

// ---------------------------------------------------------------------------
// The catalogue

const char* QRKWModelListWnd::ModeLabel(int32_t mode) noexcept {
    // Any mode outside 0..3, including an unreadable stored value, has no label.
    return mode >= 0 && mode < 4 ? mlw::kModeLabels[mode] : nullptr;
}

bool QRKWModelListWnd::EntryFileName(const char* entry, CStr_base<64>& file) {
    CStr_base<64> whole;
    whole.Assign(entry != nullptr ? entry : "");
    mlw::EntryFilePart(whole, file);
    const char* text = file.GetText();
    int32_t digits = 0;
    while (text[digits] >= '0' && text[digits] <= '9') ++digits;
    // "12.qdml" has 2 digits and then exactly ".qdml", so it is true. "0123456789.qdml" has 10
    // digits, ".qdml" has none, and "12.qdml.bak" has more after the suffix, so all three are
    // false.
    return digits >= 1 && digits <= mlw::kMaxFileDigits && std::strcmp(text + digits, mlw::kFileSuffix) == 0;
}

int32_t QRKWModelListWnd::ReadMode() { return mlw::ReadInt(m_scene.Host().GetSettings(), mlw::kModeKey, 0); }

int32_t QRKWModelListWnd::FindActiveEntry() const {
    // With no active file, no entry is active, without scanning.
    if (ActiveFile.IsEmpty()) return -1;
    CStr_base<64> file;
    const uint32_t count = Entries.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        mlw::EntryFilePart(*Entries.GetAt(i), file);
        // The first entry with that file wins when several name it.
        if (file == ActiveFile.GetText()) return int32_t(i);
    }
    return -1;
}

bool QRKWModelListWnd::FillFromSettings() {
    mlw::Settings& ini = m_scene.Host().GetSettings();
    // The section is added from the root and then made current, so the "/ModelList/..." keys exist
    // on a first start.
    ini.ChangeSection("/");
    ini.AddSection("ModelList");
    ini.ChangeSection("/ModelList");
    const int32_t mode = ReadMode();

    CStr_base<64> remembered;
    const int32_t selected = ListWindow.GetFirstSelected();
    // The selected entry is kept by its text, because its index changes once Entries is read and
    // ordered again.
    if (selected >= 0 && uint32_t(selected) < Entries.GetCount()) remembered.AssignString(*Entries.GetAt(selected));

    ini.GetStringList(mlw::kNamesKey, Entries);
    // Entries A, B, C made in that order show as C, B, A in mode 1; mode 3 shows them sorted and
    // reversed. Any other mode keeps settings order.
    if (mode == 1) {
        Entries.Reverse();
    } else if (mode == 2 || mode == 3) {
        Entries.Sort();
        if (mode == 3) Entries.Reverse();
    }

    QRKWSpriteIconList& list = ListWindow.GetList();
    // All rows go first. When a bad entry stops the loop, only the rows before it are in the list.
    ListWindow.DeleteAllItems();
    int32_t noted = -1;
    CStr_base<64> name, shown;
    const uint32_t count = Entries.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const CStr_base<64>& entry = *Entries.GetAt(i);
        // With duplicate entry texts, the first one gets the kept selection.
        if (noted < 0 && !remembered.IsEmpty() && entry == remembered.GetText()) noted = int32_t(i);
        if (entry.FindChar('\n', 0) < 0) {
            ShowMessageBox(mlw::kCatalogueMessage, platform::MB_OK);
            // Entries were read and ordered anew: the old index may name
            // another list now.
            CurrentIndex = FindActiveEntry();
            return false;
        }
        mlw::EntryName(entry, name);
        // Names are drawn through EscapePercent, the same way PaintBar draws the typed name.
        bar_paint::EscapePercent(name.GetText(), shown);
        AddTextRow(list, shown.GetText(), 0, 190, -1);
    }
    // When the kept entry is gone, noted stays -1 and the list ends with no row selected.
    SelectEntry(noted);
    // The active list is the one whose models are loaded, wherever the
    // selection went.
    CurrentIndex = FindActiveEntry();
    return true;
}

bool QRKWModelListWnd::LoadEntry(const char* entry, CStr_base<64>& shown) {
    CStr_base<64> file;
    if (!EntryFileName(entry, file)) {
        // No path is made from a name the window never writes.
        shown.AssignString(file);
        m_scene.predictor.DataBase.Models.RemoveAll();
        return false;
    }
    // FilePath writes into shown, so on success the message would carry the full path.
    if (!mlw::FilePath(file.GetText(), shown)) {
        shown.AssignString(file);
        m_scene.predictor.DataBase.Models.RemoveAll();
        return false;
    }
    // The path stays in shown for the caller's failure message.
    return m_scene.predictor.DataBase.Load(shown.GetText());
}

void QRKWModelListWnd::DropActiveList() {
    m_scene.predictor.DataBase.Models.RemoveAll();
    // Written only in memory; it reaches the settings file at the next SaveSettings.
    m_scene.Host().GetSettings().SetString(mlw::kSelectedKey, mlw::kNoEntry);
    ActiveFile.Assign("");
    CurrentIndex = -1;
}

void QRKWModelListWnd::SaveSettings() {
    // Save is given no path.
    if (!m_scene.Host().GetSettings().Save(nullptr)) ShowMessageBox(mlw::kSettingsNotSaved, platform::MB_OK);
}

bool QRKWModelListWnd::Setup() {
    State = kClosed;
    EditOpen = false;
    ActiveFile.Assign("");
    QRKWSpriteIconList& list = ListWindow.GetList();
    ConfigurePanelList(list, m_scene.PanelListStyle(), true, list.columns);
    // A bad catalogue ends the set-up before the active list is looked up.
    if (!FillFromSettings()) return false;

    const mlw::Settings::Value* selected = m_scene.Host().GetSettings().FindValue(mlw::kSelectedKey);
    // The entry is found by the remembered entry text; without that setting kNoEntry is searched.
    CurrentIndex = Entries.FindContaining(selected != nullptr ? selected->GetText() : mlw::kNoEntry, 0, 0);
    // Guards against an index past the entries.
    if (CurrentIndex >= int32_t(Entries.GetCount())) CurrentIndex = -1;
    SelectEntry(CurrentIndex);
    if (CurrentIndex < 0) return true;

    const CStr_base<64>& entry = *Entries.GetAt(CurrentIndex);
    CStr_base<64> shown;
    if (!LoadEntry(entry.GetText(), shown)) {
        // The setting stays: the list may be readable at the next start.
        mlw::ShowLoadFailure(mlw::kStartLoadHead, shown);
        SelectEntry(-1);
        CurrentIndex = -1;
        return true;
    }
    // ActiveFile is set only after a successful load, so it always names the file the engine's
    // models came from.
    mlw::EntryFilePart(entry, ActiveFile);
    return true;
}

void QRKWModelListWnd::SelectEntry(int32_t index) {
    QRKWSpriteIconList& list = ListWindow.GetList();
    // Outside the rows, every selected row is cleared instead.
    if (index >= 0 && index < list.GetRowCount()) {
        list.SelectOnly(index);
        return;
    }
    // Stops when no row is selected or when SetSelected refuses, so a row that cannot be cleared
    // cannot loop forever.
    for (int32_t first = list.GetFirstSelected(); first >= 0; first = list.GetFirstSelected())
        if (!list.SetSelected(first, false)) break;
}

bool QRKWModelListWnd::OpenChooser() {
    // Only from the closed state, so a second menu call does not reset a name being entered.
    if (State != kClosed) return false;
    State = kChoosing;
    redraw = 1;
    ListWindow.ShowWindow(true);
    return true;
}

bool QRKWModelListWnd::GetActiveFilePath(CStr_base<64>& path) const {
    // No active file means no path, even when the folder is known.
    if (ActiveFile.IsEmpty()) return false;
    return mlw::FilePath(ActiveFile.GetText(), path);
}

// ---------------------------------------------------------------------------
// The bar

int32_t QRKWModelListWnd::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin,
                                  bool drawFrame) {
    int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    // Focus on this window sets bit 1 of the answer.
    if (focus == this) result |= 1;
    if (!m_active || m_manager == nullptr) return result;
    tagPOINT point = mouse;
    // Mouse position in client coordinates, for the bar's button tests.
    ParentToClient(&point);

    if (EditOpen) {
        if (NameEdit.PollCommitted()) {
            CStr_base<64> text;
            // NameText follows the field only when a commit arrives and its text can be read.
            if (NameEdit.core.GetText(text)) NameText.AssignString(text);
        }
        // The field closes when it loses focus or Enter is pressed. enterPressed is cleared so the
        // next opening does not close at once.
        if (!NameEdit.HasFocus() || NameEdit.core.enterPressed != 0) {
            NameEdit.ShowWindow(false);
            NameEdit.core.enterPressed = 0;
            EditOpen = false;
            redraw = 1;
        }
    }

    // Only a left press or double press with the focus on the bar itself counts.
    if (focus == this && input != nullptr && input->TakePressedOrDouble(editor_input::kLeftButton)) Click(point.x);

    // When no frame is drawn or the raster is not ready, redraw stays set and the bar is painted
    // on a later frame.
    if (redraw && drawFrame && IsRasterReady()) PaintBar();
    return result;
}

void QRKWModelListWnd::Click(int32_t x) {
    // In the closed state clicks are ignored.
    if (State == kChoosing)
        ClickChoosing(x);
    else if (State == kCreating || State == kRenaming)
        ClickEnteringName(x);
}

void QRKWModelListWnd::ClickChoosing(int32_t x) {
    const int32_t w = m_width;
    // The left buttons are tested first, so on a narrow bar where the right buttons overlap them,
    // the left ones win. Clicks in the gaps (100, 200, 201, 322 up to the OK button) do nothing.
    if (x >= 1 && x <= 99) {
        NameText.Assign("");
        State = kCreating;
        redraw = 1;
        return;
    }
    if (x >= 101 && x <= 199) {
        const int32_t selected = ListWindow.GetFirstSelected();
        if (selected >= 0 && uint32_t(selected) < Entries.GetCount()) {
            mlw::EntryName(*Entries.GetAt(selected), NameText);
            State = kRenaming;
            // The selection names the entry being renamed: the list keeps still.
            ListWindow.GetList().SetInputEnabled(false);
            redraw = 1;
            return;
        }
        // Without a selection the click goes on to the later buttons.
    }
    if (x >= 202 && x <= 321) {
        const int32_t mode = ReadMode();
        // The mode steps 0, 1, 2, 3 and back to 0; an out-of-range 7 also steps to 0. The settings
        // file is not saved here.
        mlw::SetInt(m_scene.Host().GetSettings(), mlw::kModeKey, (int64_t{mode} + 1) % 4);
        FillFromSettings();
        redraw = 1;
        return;
    }
    // OK and cancel are measured from the right edge: for a width of 790, OK covers 591..689 and
    // cancel starts at 691.
    if (x >= w - 199 && x <= w - 101) {
        if (Choose()) redraw = 1;
        return;
    }
    if (x >= w - 99) {
        // Cancel puts the selection back on the active entry and drops whatever row the user
        // picked.
        SelectEntry(CurrentIndex);
        State = kClosed;
        ListWindow.ShowWindow(false);
        redraw = 1;
    }
}

void QRKWModelListWnd::ClickEnteringName(int32_t x) {
    // The name box covers 1..199; a click there opens the edit field over it.
    if (x >= 1 && x <= 199) {
        OpenNameField();
        return;
    }
    if (x >= 202 && x <= 297) {
        // An empty name is refused before any file or setting is touched.
        if (NameText.IsEmpty()) {
            ShowMessageBox(mlw::kNoNameMessage, platform::MB_OK);
            return;
        }
        if (State == kCreating ? CreateList() : RenameSelected()) redraw = 1;
        return;
    }
    if (x >= 302 && x <= 397) {
        // A rename is abandoned, so the list takes input again; a create never disabled it.
        if (State == kRenaming) ListWindow.GetList().SetInputEnabled(true);
        State = kChoosing;
        redraw = 1;
    }
}

void QRKWModelListWnd::OpenNameField() {
    NameEdit.core.SetText(NameText.GetText());
    // The poll after SetText takes the text just set, so it is not copied back as a user commit.
    NameEdit.PollCommitted();  // the text just set is no commit
    NameEdit.core.enterPressed = 0;
    NameEdit.ShowWindow(true);
    NameEdit.SetFocus();
    EditOpen = true;
}

bool QRKWModelListWnd::Choose() {
    const int32_t selected = ListWindow.GetFirstSelected();
    const int32_t previous = CurrentIndex;
    // Choosing the entry already active loads nothing; the chooser just closes.
    if (selected != CurrentIndex) {
        if (selected < 0 || uint32_t(selected) >= Entries.GetCount()) {
            // With no row selected, OK leaves no list active.
            DropActiveList();
        } else {
            const CStr_base<64>& entry = *Entries.GetAt(selected);
            CStr_base<64> shown;
            if (!LoadEntry(entry.GetText(), shown)) {
                mlw::ShowLoadFailure(mlw::kChooseLoadHead, shown);
                // The engine's models are cleared and no list stays active, not even the one
                // active before. The chooser stays open with the false answer.
                DropActiveList();
                return false;
            }
            // The setting changes only in memory here.
            m_scene.Host().GetSettings().SetString(mlw::kSelectedKey, entry.GetText());
            mlw::EntryFilePart(entry, ActiveFile);
            CurrentIndex = selected;
        }
    }
    // A new prediction is asked for whenever the chosen index differs from the one on entry, also
    // when the list is dropped.
    if (selected != previous) m_scene.drawWnd.repredictRequest = 1;
    State = kClosed;
    ListWindow.ShowWindow(false);
    return true;
}

bool QRKWModelListWnd::CreateList() {
    mlw::Settings& ini = m_scene.Host().GetSettings();
    // A missing or unreadable NextID starts at 1.
    int32_t id = std::clamp(mlw::ReadInt(ini, mlw::kNextIdKey, 1), 1, mlw::kMaxFileNumber);
    CStrArray_base<64> names;
    ini.GetStringList(mlw::kNamesKey, names);

    // A new list never takes the file of another: numbers that a catalogue
    // entry names or that a file already holds are stepped over (the
    // settings may have been reset while the files stayed).
    CStr_base<64> folder, file, path;
    bool made = false;
    if (ModelListFolder(folder, true)) {
        // An empty database is written as the new list's file.
        const CPredict_DataBase empty;
        for (int32_t tries = 0; tries < mlw::kMaxNumberTries && id <= mlw::kMaxFileNumber; ++tries, ++id) {
            file.Format("%d.qdml", id);
            if (mlw::CatalogueNames(names, file)) continue;
            path.AssignString(folder).Append("/").Append(file.GetText());
            // Example: NextID 5, an entry already names 5.qdml, 6.qdml exists on disk, so 7.qdml
            // is written; the entry gets 7 and NextID becomes 8.
            if (empty.SaveNew(path.GetText())) {
                made = true;
                break;
            }
            // A failed write with nothing at the path is not a taken number, so the search stops
            // there instead of trying 10000 numbers.
            if (!mlw::SomethingAt(path.GetText())) break;
        }
    }
    if (!made) {
        ShowMessageBox(mlw::kCreateFailedMessage, platform::MB_OK);
        return false;
    }

    CStr_base<64> entry;
    // The new entry in the "name\nfile" form that EntryName and EntryFilePart split.
    entry.Format("%s\n%d.qdml", NameText.GetText(), id);
    names.Add(entry.GetText());
    ini.SetStringList(mlw::kNamesKey, names);
    mlw::SetInt(ini, mlw::kNextIdKey, int64_t{id} + 1);
    // The settings file is saved at once, so a new file on disk always has its catalogue entry
    // written.
    SaveSettings();

    FillFromSettings();
    // The new entry is selected by its text in the rebuilt order.
    SelectEntry(Entries.FindContaining(entry.GetText(), 0, 0));
    State = kChoosing;
    return true;
}

bool QRKWModelListWnd::RenameSelected() {
    mlw::Settings& ini = m_scene.Host().GetSettings();
    const int32_t selected = ListWindow.GetFirstSelected();
    if (selected < 0 || uint32_t(selected) >= Entries.GetCount()) return false;
    CStr_base<64> old;
    // Copied, because FillFromSettings replaces Entries below.
    old.AssignString(*Entries.GetAt(selected));

    CStrArray_base<64> names;
    ini.GetStringList(mlw::kNamesKey, names);
    // Searched in settings order, because Entries may be sorted in another order.
    const int32_t at = names.FindContaining(old.GetText(), 0, 0);
    if (at < 0 || uint32_t(at) >= names.GetCount()) return false;

    CStr_base<64> file, entry;
    mlw::EntryFilePart(old, file);
    // Only the name changes; the file part stays, so the models keep their file.
    entry.AssignString(NameText).Append("\n").Append(file.GetText());
    names.GetAt(at)->AssignString(entry);
    ini.SetStringList(mlw::kNamesKey, names);
    // The active list keeps its file under the new name: the setting follows,
    // so that the next start finds it again.
    if (!ActiveFile.IsEmpty() && file == ActiveFile.GetText()) ini.SetString(mlw::kSelectedKey, entry.GetText());
    SaveSettings();

    FillFromSettings();
    SelectEntry(Entries.FindContaining(entry.GetText(), 0, 0));
    State = kChoosing;
    // Renaming disabled the list's input; it is given back after the rebuild.
    ListWindow.GetList().SetInputEnabled(true);
    return true;
}

// ---------------------------------------------------------------------------
// Drawing

void QRKWModelListWnd::PaintBar() {
    CSprite& cache = GetCache();
    // Cleared even when there is no image, so a bar without a cache does not try again every
    // frame.
    redraw = 0;
    if (!cache.HasImage()) return;
    CQRKTileFontCore& font = m_scene.Host().GetTileFont();
    const int32_t w = m_width;
    cache.FillRect(0, 0, cache.GetWidth(), cache.GetHeight(), mlw::kBarColour);
    // A button: a two-pixel frame from x0 to x1, the face inside, the caption.
    const auto button = [&](int32_t x0, int32_t x1, int32_t face, const char* caption, int32_t textX,
                            int32_t textWidth) {
        DrawFrameRectOnSprite(cache, x0 * 16, 16, x1 * 16, 24 * 16, 32, 0, 0, nullptr, 255);
        bar_paint::GreyField(cache, face, 2, 96, 22);
        bar_paint::Text(font, cache, caption, textX, 1, textWidth, 23);
    };

    if (State == kChoosing) {
        // Each button's face starts one pixel inside its left edge.
        button(1, 99, 2, mlw::kNewCaption, 12, 86);
        button(101, 199, 102, mlw::kRenameCaption, 112, 86);
        bar_paint::GreyField(cache, 202, 0, 120, 24);
        // Only modes 0..3 get a label; any other mode leaves the grey field empty.
        if (const char* label = ModeLabel(ReadMode())) bar_paint::Text(font, cache, label, 205, 1, 117, 23);
        button(w - 199, w - 101, w - 198, mlw::kOkCaption, w - 160, 40);
        button(w - 99, w - 1, w - 98, mlw::kCancelCaption, w - 91, 89);
    } else if (State == kCreating || State == kRenaming) {
        bar_paint::GreyField(cache, 0, 0, 200, 25);
        CStr_base<64> shown;
        bar_paint::EscapePercent(NameText.GetText(), shown);
        // The name is drawn over the box that the edit field covers while open.
        bar_paint::Text(font, cache, shown.GetText(), 0, 1, 200, 23);
        button(201, 299, 202, State == kCreating ? mlw::kCreateCaption : mlw::kChangeCaption, 212, 86);
        button(301, 399, 302, mlw::kAbortCaption, 330, 40);
    }
    // The whole bar is marked for drawing once it is painted.
    Invalidate();
}
