#include "app/dialog/OutlinecrafterDlg.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/dialog/AboutDlg.h"
#include "app/dialog/AnimeTestSettingDlg.h"
#include "app/dialog/DependDlg.h"
#include "app/dialog/DialogTexts.h"
#include "app/dialog/DropFiles.h"
#include "app/dialog/EditObjectDlg.h"
#include "app/dialog/GridSettingDlg.h"
#include "app/dialog/MenuTable.h"
#include "app/dialog/RenameDropDlg.h"
#include "foundation/pattern/StrRegexMatch.h"
#include "foundation/strings/UStr.h"
#include "foundation/util/Utilities.h"
#include "editor/EditorCommands.h"
#include "editor/SceneTables.h"
#include "editor/method/FactorBinding.h"
#include "imagefiles/ImageFiles.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtHostWindow.h"

namespace {

using platform::FileDialogRequest;
using platform::FileDialogResult;

// The folder of a path (program text, "\\" or "/" between folders, relative to
// the working folder), absolute and with "/" between folders; false when no
// full path can be made.
bool FolderOfPath(const char* path, CStr_base<64>& folder) {
    CStr_base<64> full;
    if (!MakeFullPath(path, full)) return false;
    // "/" is never the second byte of a two-byte character.
    const char* text = full.GetText();
    const char* slash = std::strrchr(text, '/');
    if (slash == nullptr) return false;
    const int32_t length = slash == text ? 1 : int32_t(slash - text);
    folder.AssignN(text, length);
    return true;
}

// The system-menu id of the About item.
constexpr uint32_t kSysCommandAbout = 0x0010;

// The smallest client area that mouse sizing leaves.
constexpr int32_t kMinClientWidth = 640;
constexpr int32_t kMinClientHeight = 625;

// A command of the table: a captureless function calling the handler.
template <auto Handler>
void Run(COutlinecrafterDlg& dialog, uint32_t) {
    (dialog.*Handler)();
}

// A command of one of the editor's switches: its row of the switch table says
// what it toggles and refreshes.
void Toggle(COutlinecrafterDlg& dialog, uint32_t id) { dialog.ToggleSwitch(id); }

using namespace editor_cmd;

// Every menu command that has a handler, by id.
constexpr COutlinecrafterDlg::CommandRow kCommands[] = {
    {kFileNew, Run<&COutlinecrafterDlg::OnFileNew>},
    {kFileOpen, Run<&COutlinecrafterDlg::OnFileOpen>},
    {kFileSaveAs, Run<&COutlinecrafterDlg::OnFileSaveAs>},
    {kFileSave, Run<&COutlinecrafterDlg::OnFileSave>},
    {kFileRasterize, Run<&COutlinecrafterDlg::OnFileRasterize>},
    {kAppExit, Run<&COutlinecrafterDlg::OnAppExit>},
    {kAppAbout, Run<&COutlinecrafterDlg::OnAppAbout>},
    {kAddPredictionModel, Run<&COutlinecrafterDlg::OnAddPredictionModel>},
    {kUndo, Run<&COutlinecrafterDlg::OnEditUndo>},
    {kRedo, Run<&COutlinecrafterDlg::OnEditRedo>},
    {kToggleGuide, Toggle},
    {kToggleTrackFrame, Toggle},
    {kTogglePredictFrame1, Toggle},
    {kTogglePredictFrame2, Toggle},
    {kTogglePredictFrame3, Toggle},
    {kToggleTraceOnTop, Toggle},
    {kApplyPrediction1, Run<&COutlinecrafterDlg::OnApplyPrediction1>},
    {kApplyPrediction2, Run<&COutlinecrafterDlg::OnApplyPrediction2>},
    {kApplyPrediction3, Run<&COutlinecrafterDlg::OnApplyPrediction3>},
    {kChangeModelList, Run<&COutlinecrafterDlg::OnChangeModelList>},
    {kToggleQuarterSensitivity, Toggle},
    {kToggleEighthSensitivity, Toggle},
    {kToggleFastDraw, Toggle},
    {kFullScreen, Run<&COutlinecrafterDlg::OnToggleFullScreen>},
    {kRefreshAllObjects, Run<&COutlinecrafterDlg::OnRefreshAllObjects>},
    {kBulkAddLinks, Run<&COutlinecrafterDlg::OnBulkAddLinks>},
    {kToggleHighQuality, Toggle},
    {kAnimationPreview, Run<&COutlinecrafterDlg::OnToggleAnimationPreview>},
    {kAnimationPreviewSettings, Run<&COutlinecrafterDlg::OnAnimationPreviewSettings>},
    {kGrid, Run<&COutlinecrafterDlg::OnToggleGrid>},
    {kGridSettings, Run<&COutlinecrafterDlg::OnGridSettings>},
};

int32_t Message(const char* text, uint32_t type) { return ShowMessageBox(text, type); }

// The per-document settings keys of the trace image.
constexpr char kTraceLevelKey[] = "/TraceAlphaLv";
constexpr char kTraceNameKey[] = "/TraceName";
constexpr uint8_t kDefaultTraceLevel = 128;

bool IsBlank(unsigned char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A "%d" reading of the trace level: white space, an optional sign, at least
// one digit; false when the text does not start with a number. Only the low
// 8 bits count (300 is 44, -1 is 255), so the magnitude may wrap freely.
bool ScanTraceLevel(const char* text, uint8_t& level) noexcept {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (IsBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + uint32_t(*p - '0');
    level = static_cast<uint8_t>(negative ? 0u - value : value);
    return true;
}

}  // namespace

COutlinecrafterDlg::COutlinecrafterDlg(platform::QtHostWindow& window)
    : COutlinecrafterDlg(window, window.Services()) {}

COutlinecrafterDlg::COutlinecrafterDlg(platform::QtHostWindow& window, const platform::DesktopServices& services)
    : CQRKWindowCtrl(window),
      DocumentTitle(dialog_text::kUntitledDocumentTitle),
      m_hostWindow(window),
      m_services(services),
      m_editor(m_shell),
      m_startup(*this, &m_editor) {
    m_hostWindow.SetClient(this);
    // The window has its menu from the start, so that the frame measured by
    // the host's placement includes it.
    if (m_services.menuBar != nullptr) BuildMenu(*m_services.menuBar, MainMenuTable());
}

COutlinecrafterDlg::~COutlinecrafterDlg() { m_hostWindow.SetClient(nullptr); }

void COutlinecrafterDlg::EditorShell::OnFileNew() {
    if (std::exchange(m_commandLineRefused, false)) {
        CStr_base<64> text;
        text.Format(dialog_text::kLoadFailed, 3);
        Message(text.GetText(), platform::MB_OK);
    }
    m_dialog.OnFileNew();
}

bool COutlinecrafterDlg::EditorShell::RunAnimationSettings(AnimationPreviewSettings& values, bool& presetsChanged) {
    return RunAnimeTestSettingDialog(m_dialog, values, presetsChanged);
}

bool COutlinecrafterDlg::EditorShell::RunGridSettings(GridViewSettings& values) {
    return RunGridSettingDialog(m_dialog.m_services.dialogs, values);
}

bool COutlinecrafterDlg::EditorShell::RunObjectDialog(QDXObject* object, CStr_base<64>& name) {
    CEditObjectDlg dialog;
    dialog.Owner = &m_dialog;
    dialog.Object = object;
    if (dialog.DoModal() != platform::IDOK || dialog.Object == nullptr) return false;
    name.Assign(dialog.Object->Name.GetText());
    return true;
}

void COutlinecrafterDlg::EditorShell::RunDependencyDialog(QDXObject& object) {
    CDependDlg dialog;
    dialog.Document = &m_dialog.m_editor.document;
    dialog.Object = &object;
    dialog.DoModal(m_dialog.m_services.dialogs);
}

const char* COutlinecrafterDlg::EditorShell::GetCommandLine() {
    // A line that does not name its file exactly must not open another one
    // (a "?" stands where a character could not be held): the scene is told
    // the line is empty, and its new document follows the open failure.
    if (!m_dialog.m_commandLine.exact) {
        m_commandLineRefused = true;
        return "";
    }
    return m_dialog.m_commandLine.text.c_str();
}

std::span<const COutlinecrafterDlg::CommandRow> COutlinecrafterDlg::CommandTable() { return kCommands; }

int32_t COutlinecrafterDlg::DoModal() {
    return m_hostWindow.RunModal([this] { OnInitDialog(); });
}

void COutlinecrafterDlg::OnInitDialog() {
    SetStartScene(&m_startup);
    Initialize();
    if (dialog_text::kAboutMenuText[0] != 0 &&
        GetWindow().AppendSystemMenuItem(platform::MF_SEPARATOR, 0, ""))
        GetWindow().AppendSystemMenuItem(platform::MF_STRING, kSysCommandAbout, dialog_text::kAboutMenuText);
    if (m_services.appIcon != nullptr) m_services.appIcon->ShowOnWindow();
}

// ---------------------------------------------------------------------------
// The host's operations

void COutlinecrafterDlg::Quit() {
    if (IsClosing()) return;
    if (!ConfirmSaveChanges()) return;
    CQRKWindowCtrl::Quit();
}

void COutlinecrafterDlg::MakeTitle(CStr_base<64>& out, int32_t presents, int32_t, int32_t wait) {
    out.Format("FPS:%d WAIT:%d ", presents, wait);
    out.AppendString(DocumentTitle);
    if (Modified != 0) out.Append(" *");
    out.Append(dialog_text::kTitleTail);
}

intptr_t COutlinecrafterDlg::WindowProc(const platform::WindowMessage& message) {
    switch (message.code) {
        case platform::WM_COMMAND:
            OnCommand(static_cast<uint32_t>(message.wParam & 0xFFFF));
            return 0;
        case platform::WM_SYSCOMMAND:
            // The host's own items first (it ignores the others).
            CQRKWindowCtrl::WindowProc(message);
            OnSysCommand(static_cast<uint32_t>(message.wParam));
            return 0;
        case platform::WM_SIZING:
            CQRKWindowCtrl::WindowProc(message);
            if (message.rect != nullptr) OnSizing(static_cast<uint32_t>(message.wParam), *message.rect);
            return 0;
        case platform::WM_DROPFILES:
            OnDropFiles(message.files, message.fileCount);
            return 0;
        default:
            return CQRKWindowCtrl::WindowProc(message);
    }
}

// ---------------------------------------------------------------------------
// Window messages

bool COutlinecrafterDlg::OnCommand(uint32_t id) {
    for (const CommandRow& row : kCommands) {
        if (row.id == id) {
            row.run(*this, id);
            return true;
        }
    }
    return false;
}

void COutlinecrafterDlg::OnSysCommand(uint32_t id) {
    if ((id & 0xFFF0) == kSysCommandAbout) RunAboutBox();
}

void COutlinecrafterDlg::RunAboutBox() {
    CAboutDlg about;
    about.DoModal(m_services.dialogs, m_services.appIcon);
}

void COutlinecrafterDlg::OnAppAbout() { RunAboutBox(); }

void COutlinecrafterDlg::OnSizing(uint32_t edge, platform::Rect& rect) {
    platform::IHostWindow& window = GetWindow();
    platform::Rect client = window.ClientFromWindowRect(rect);
    if (client.Width() < kMinClientWidth) client.right = client.left + kMinClientWidth;
    if (client.Height() < kMinClientHeight) client.bottom = client.top + kMinClientHeight;
    // The width becomes a multiple of 4 at the edge being dragged.
    const int32_t width = client.Width() & ~3;
    switch (edge) {
        case platform::WMSZ_LEFT:
        case platform::WMSZ_TOPLEFT:
        case platform::WMSZ_BOTTOMLEFT:
            client.left = client.right - width;
            break;
        case platform::WMSZ_RIGHT:
        case platform::WMSZ_TOPRIGHT:
        case platform::WMSZ_BOTTOMRIGHT:
            client.right = client.left + width;
            break;
        default:
            break;
    }
    rect = window.AdjustWindowRect(client);
}

void COutlinecrafterDlg::OnDropFiles(const platform::DroppedFile* files, int32_t count) {
    if (files == nullptr || !ReadyForCommand(true)) return;
    // Only the last image of the drop keeps the picture the drop read, so that
    // a drop of many large images does not hold them all; the others read
    // their files again when they are drawn.
    CStr_base<64> keptPicture;
    const auto forgetKeptPicture = [&] {
        if (keptPicture.IsEmpty()) return;
        if (QDXObject* kept = m_editor.document.FindObject(keptPicture.GetText()))
            kept->ForgetLinkedImage();
        keptPicture.Assign("");
    };
    for (int32_t i = 0; i < count; ++i) {
        const platform::DroppedFile& file = files[i];
        if (file.path == nullptr || std::strlen(file.path) < 4) continue;
        if (!file.representable) {
            // No program text can name the file: a document cannot be read,
            // an image cannot be linked.
            if (HasDocumentExtension(file.path)) {
                CStr_base<64> text;
                text.Format(dialog_text::kLoadFailed, 3);
                Message(text.GetText(), platform::MB_OK);
                return;
            }
            CStr_base<64> title;
            ExtractFileTitle(file.path, title);
            CStr_base<64> text;
            text.Format(dialog_text::kRegisterFailed, title.GetText());
            Message(text.GetText(), platform::MB_OK);
            continue;
        }
        CStr_base<64> path;
        if (!MakeFullPath(file.path, path)) continue;
        CSprite image;
        bool readAsImage = false;
        forgetKeptPicture();
        {
            // Reading a file (a large image takes seconds) is a wait; the
            // boxes that follow are not.
            platform::ScopedWaitCursor wait(m_services.waitCursor);
            readAsImage = ReadImageFile(path.GetText(), image);
        }
        if (readAsImage) {
            CStr_base<64> name;
            ExtractFileTitle(path.GetText(), name);
            CStr_base<64> text;
            if (ObjectExists(name.GetText())) {
                text.Format(dialog_text::kAlreadyRegistered, name.GetText());
                Message(text.GetText(), platform::MB_OK);
                continue;
            }
            CStr_base<64> definition;
            if (!MakeLinkPathDefinition(path.GetText(), definition) ||
                !AddLinkObject(name.GetText(), definition.GetText(), std::move(image))) {
                text.Format(dialog_text::kRegisterFailed, name.GetText());
                Message(text.GetText(), platform::MB_OK);
            } else {
                keptPicture.AssignString(name);
            }
            continue;
        }
        if (HasDocumentExtension(path.GetText())) {
            // A document ends the drop; the files after it are not looked at.
            if (ConfirmSaveChanges()) LoadDocument(path.GetText());
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Document commands

bool COutlinecrafterDlg::ConfirmSaveChanges() {
    // An open palette editor's changes count as an edit from here on.
    m_editor.ClosePaletteEditors();
    if (Modified == 0) return true;
    switch (Message(dialog_text::kSavePrompt, platform::MB_YESNOCANCEL)) {
        case platform::IDYES:
            return DocumentPath.IsEmpty() ? SaveDocumentAs() : SaveDocument(DocumentPath.GetText());
        case platform::IDNO:
            return true;
        default:
            return false;
    }
}

void COutlinecrafterDlg::OnFileNew() {
    if (!ReadyForCommand(true)) return;
    if (!ConfirmSaveChanges()) return;
    Modified = 0;
    DocumentPath.Assign("");
    DocumentTitle.Assign(dialog_text::kUntitledDocumentTitle);
    StartNewDocument();
}

void COutlinecrafterDlg::OnFileOpen() {
    if (!ReadyForCommand(true)) return;
    if (!ConfirmSaveChanges()) return;
    if (m_services.fileDialogs == nullptr) return;
    FileDialogRequest request;
    request.save = false;
    request.defaultExtension = "";
    request.initialName = "";
    request.flags = platform::OFN_FILEMUSTEXIST | platform::OFN_HIDEREADONLY;
    request.filter = dialog_text::kDocumentFilter;
    std::string path;
    switch (RunFileDialog(request, path)) {
        case FileDialogResult::Chosen:
            LoadDocument(path.c_str());
            break;
        case FileDialogResult::NotRepresentable: {
            // No program text can name the file, so it cannot be read: the
            // read failure (code 3), and the open document stays as it is.
            CStr_base<64> text;
            text.Format(dialog_text::kLoadFailed, 3);
            Message(text.GetText(), platform::MB_OK);
            break;
        }
        case FileDialogResult::Cancelled:
            break;
    }
}

bool COutlinecrafterDlg::OnFileSave() {
    return DocumentPath.IsEmpty() ? SaveDocumentAs() : SaveDocument(DocumentPath.GetText());
}

bool COutlinecrafterDlg::OnFileSaveAs() { return SaveDocumentAs(); }

bool COutlinecrafterDlg::LoadDocument(const char* path) {
    platform::ScopedWaitCursor wait(m_services.waitCursor);
    const int32_t code = ReadDocumentFile(path);
    if (code != 0) {
        CStr_base<64> text;
        text.Format(dialog_text::kLoadFailed, code);
        Message(text.GetText(), platform::MB_OK);
        DocumentPath.Assign("");
        DocumentTitle.Assign(dialog_text::kUntitledDocumentTitle);
    } else {
        DocumentPath.Assign(path);
        ExtractFileTitle(path, DocumentTitle);
    }
    Modified = 0;
    AfterDocumentRead(code == 0);
    return true;
}

bool COutlinecrafterDlg::SaveDocument(const char* path) {
    platform::ScopedWaitCursor wait(m_services.waitCursor);
    if (!WriteDocumentFile(path)) {
        Message(dialog_text::kSaveFailed, platform::MB_OK);
        return false;
    }
    // path may be DocumentPath's own text: the title is taken first.
    CStr_base<64> title;
    ExtractFileTitle(path, title);
    DocumentPath.Assign(path);
    DocumentTitle = title;
    Modified = 0;
    return true;
}

FileDialogResult COutlinecrafterDlg::RunFileDialog(FileDialogRequest request, std::string& path) {
    if (m_services.fileDialogs == nullptr) return FileDialogResult::Cancelled;
    std::string start;
    CStr_base<64> folder;
    if (!DocumentPath.IsEmpty() && FolderOfPath(DocumentPath.GetText(), folder)) {
        PathToSystem(folder.GetText(), start);
    } else if (const char* last = m_editor.LastFolder(); last != nullptr) {
        PathToSystem(last, start);
    } else if (const char* home = std::getenv("HOME"); home != nullptr) {
        start = home;
    }
    request.initialFolder = start.c_str();
    const FileDialogResult result = m_services.fileDialogs->Run(request, path);
    if (result == FileDialogResult::Chosen && FolderOfPath(path.c_str(), folder)) m_editor.SetLastFolder(folder.GetText());
    return result;
}

bool COutlinecrafterDlg::SaveDocumentAs() {
    if (m_services.fileDialogs == nullptr) return false;
    FileDialogRequest request;
    request.save = true;
    request.defaultExtension = "";
    request.initialName = DocumentTitle.GetText();
    request.flags = platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT;
    request.filter = dialog_text::kDocumentFilter;
    std::string path;
    switch (RunFileDialog(request, path)) {
        case FileDialogResult::Chosen:
            return SaveDocument(path.c_str());
        case FileDialogResult::NotRepresentable:
            // A name no program text can hold cannot be written back later.
            Message(dialog_text::kSaveFailed, platform::MB_OK);
            return false;
        case FileDialogResult::Cancelled:
            break;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Switches

namespace {

// The switch of a command in the editor's table of switches, the one its
// settings are read and written by; null for another command.
const SceneSwitch* SwitchOfCommand(uint32_t command) {
    for (const SceneSwitch& row : kSceneSwitches)
        if (row.command == command) return &row;
    return nullptr;
}

}  // namespace

void COutlinecrafterDlg::ToggleSwitch(uint32_t command) {
    const SceneSwitch* row = SwitchOfCommand(command);
    if (row == nullptr) return;
    bool on = false;
    if (row->field != nullptr) {
        uint8_t& value = m_editor.*row->field;
        value = value != 0 ? 0 : 1;
        on = value != 0;
    } else {
        // High quality: checked while fast drawing is off.
        CQDXCtrl& document = m_editor.document;
        document.ForceFast = !document.ForceFast;
        on = !document.ForceFast;
    }
    if (m_services.menuBar != nullptr) m_services.menuBar->CheckItem(row->menuPopup, row->menuPosition, on);
    if ((row->refresh & SceneSwitch::kRepaint) != 0) m_editor.drawWnd.redrawRequest = 1;
    if ((row->refresh & SceneSwitch::kRepredict) != 0) m_editor.drawWnd.repredictRequest = 1;
    if ((row->refresh & SceneSwitch::kRelabel) != 0) m_editor.helpWnd.redraw = 1;
    if ((row->refresh & SceneSwitch::kRerender) != 0) RedrawAfterInvalidate(false);
}

// Image and document links are read again when next drawn; the pixels of
// bitmap objects are their own and stay.
void COutlinecrafterDlg::OnRefreshAllObjects() { RedrawAfterInvalidate(true); }

void COutlinecrafterDlg::RedrawAfterInvalidate(bool allButBitmaps) {
    CQDXCtrl& document = m_editor.document;
    document.FreeCachedSprites();
    document.InvalidateObjects(allButBitmaps);
    m_editor.RedrawObject(m_editor.objectWnd.currentObject.GetText(), m_editor.methodWnd.FactorIndex());
    m_editor.drawWnd.repredictRequest = 1;
}

// ---------------------------------------------------------------------------
// The editor's parts of the document commands

bool COutlinecrafterDlg::ReadyForCommand(bool takeFocus) {
    m_editor.ClosePaletteEditors();
    if (BusyCount != 0) return false;
    m_editor.SettleEditor();
    if (takeFocus) TakeFocusFromTextFields();
    return true;
}

void COutlinecrafterDlg::TakeFocusFromTextFields() { m_editor.rootWnd.SetFocus(); }

bool COutlinecrafterDlg::ReadImageFile(const char* path, CSprite& image) { return LoadImageFile(path, image); }

bool COutlinecrafterDlg::ObjectExists(const char* name) {
    return m_editor.document.FindObject(name) != nullptr;
}

bool COutlinecrafterDlg::AddLinkObject(const char* name, const char* definition, CSprite&& image) {
    if (!m_editor.AddDroppedImage(name, definition, std::move(image))) return false;
    Modified = 1;
    return true;
}

void COutlinecrafterDlg::StartNewDocument() {
    CQDXCtrl& document = m_editor.document;
    // Nothing of the editor may point into the objects the clearing frees.
    m_editor.LetGoOfDocument();
    document.Clear();
    m_editor.documentSettings.Clear();
    document.AddObjectFromText(SC_Main::kMasterName, SC_Main::kMasterDefinition);
    ResetEditorView();
    SetTrace(kDefaultTraceLevel, SC_Main::kMasterName);
}

int32_t COutlinecrafterDlg::ReadDocumentFile(const char* path) {
    // Nothing of the editor may point into the objects the load frees, and
    // the read failure's box runs frames before the view is reset.
    m_editor.LetGoOfDocument();
    const int32_t code = m_editor.document.LoadFile(path);
    // A file that was not read leaves an empty document, whatever the
    // reader got to before it stopped.
    if (code != 0) m_editor.document.Clear();
    return code;
}

void COutlinecrafterDlg::AfterDocumentRead(bool) {
    CQDXCtrl& document = m_editor.document;
    CIniExCtrl_base<32, 32, 64>& settings = m_editor.documentSettings;
    // The settings the document carries; what does not parse is left out.
    settings.Clear();
    settings.Parse(document.MetaData.GetText(), true);
    settings.ChangeSection("/");
    auto& sections = settings.GetRoot()->sections;
    if (sections.Find(kOldBitmapPaletteSection) != nullptr && sections.Find(kBitmapPaletteSection) == nullptr)
        sections.RenameKey(kOldBitmapPaletteSection, kBitmapPaletteSection);

    // A recipe without factors would draw nothing at all: it gets the white
    // fill of a new object (the document refuses it for the other kinds).
    document.Objects.ForEach([](const char*, QDXObject& object) {
        if (object.Factors.GetCount() == 0) object.AppendFactor(dialog_text::kDefaultFactor);
    });
    if (ObjectExists(SC_Main::kMasterName) == false)
        document.AddObjectFromText(SC_Main::kMasterName, SC_Main::kMasterDefinition);
    ResetEditorView();

    uint8_t level = kDefaultTraceLevel;
    if (const auto* text = settings.FindValue(kTraceLevelKey); text == nullptr || !ScanTraceLevel(text->GetText(), level))
        level = kDefaultTraceLevel;
    const auto* name = settings.FindValue(kTraceNameKey);
    SetTrace(level, name != nullptr ? name->GetText() : SC_Main::kMasterName);
}

bool COutlinecrafterDlg::WriteDocumentFile(const char* path) {
    SC_Main& editor = m_editor;
    editor.SettleEditor();
    const QDXObject* current = editor.document.FindObject(editor.objectWnd.currentObject.GetText());
    if (current != nullptr && current->Kind == QDXObject::kBitmap) StoreBitmapPalette();

    // The file leaves out the pens of names that are no bitmap now; the
    // editor's own settings keep them, so that an undo after the save finds
    // them (a recipe made a bitmap again gets its pens back).
    CIniExCtrl_base<32, 32, 64>& settings = editor.documentSettings;
    std::vector<std::pair<std::string, std::string>> pruned;
    PruneBitmapPalettes(settings, editor.document, &pruned);
    CStr_base<64> text;
    text.Format("%d", static_cast<int32_t>(editor.modeWnd.traceAlphaLevel));
    settings.SetString(kTraceLevelKey, text.GetText());
    settings.SetString(kTraceNameKey, editor.modeWnd.traceName.GetText());
    CStr_base<1024> metadata;
    settings.WriteSectionToString(metadata, settings.GetRoot(), 0, false);
    RestoreBitmapPalettes(settings, pruned);
    editor.document.MetaData.AssignString(metadata);
    // The document replaces the file only once the whole text is written.
    return editor.document.SaveFile(path);
}

void COutlinecrafterDlg::ResetEditorView() {
    SC_Main& editor = m_editor;
    CQDXCtrl& document = editor.document;
    // The editor let go of the old content before it was replaced
    // (StartNewDocument, ReadDocumentFile).

    editor.objectWnd.SetCurrentObject(SC_Main::kMasterName);
    editor.factorWnd.AttachObject(document.FindObject(SC_Main::kMasterName));
    editor.factorWnd.RebuildList();
    editor.factorWnd.SelectFactor(0);
    editor.BuildObjectList();
    // A new or loaded document starts with empty journals (kept journals
    // would undo into a document they were not made for).
    editor.ClearJournals();
    editor.objectPickRequester = nullptr;
    editor.UpdateFactorWndVisibility();
    editor.drawWnd.repredictRequest = 1;
    if (platform::IMenuBar* menu = m_services.menuBar; menu != nullptr) {
        menu->EnableItem(editor_cmd::kMenuEdit, editor_cmd::kUndoPosition, false);
        menu->EnableItem(editor_cmd::kMenuEdit, editor_cmd::kRedoPosition, false);
    }
    editor.methodWnd.ResetBitmapPenColors();

    CIniExCtrl_base<32, 32, 64>& settings = editor.documentSettings;
    settings.ChangeSection("/");
    settings.AddSection("AnimationTest");
    editor.drawWnd.LoadAnimationTestSettings();
    settings.ChangeSection("/");
    settings.AddSection("GridInfo");
    editor.drawWnd.LoadGridSettings();
}

void COutlinecrafterDlg::SetTrace(uint8_t level, const char* name) {
    QRKWModeWnd& mode = m_editor.modeWnd;
    mode.SetTraceLevel(level);
    mode.traceName.Assign(name);
    mode.redraw = 1;
}

// ---------------------------------------------------------------------------
// Undo and redo: nothing while a sub-editor, a drag or a text edit is open in
// the editor (it would change the document under it).

void COutlinecrafterDlg::OnEditUndo() {
    if (BusyCount != 0) return;
    m_editor.Undo();
}

void COutlinecrafterDlg::OnEditRedo() {
    if (BusyCount != 0) return;
    m_editor.Redo();
}

// ---------------------------------------------------------------------------
// Applying a predicted candidate: the current factor takes the candidate's
// path and parameters and keeps its kind.

void COutlinecrafterDlg::OnApplyPrediction1() { ApplyPrediction(1); }
void COutlinecrafterDlg::OnApplyPrediction2() { ApplyPrediction(2); }
void COutlinecrafterDlg::OnApplyPrediction3() { ApplyPrediction(3); }

void COutlinecrafterDlg::ApplyPrediction(int32_t number) {
    if (number < 1 || number > CPredict<3>::kCandidates || !ReadyForCommand(false)) return;
    SC_Main& editor = m_editor;
    const uint8_t shown[3] = {editor.predict1, editor.predict2, editor.predict3};
    if (shown[number - 1] == 0 || editor.predictor.CandidateCount < number) return;
    const QDXObject* current =
        editor.document.FindObject(editor.objectWnd.currentObject.GetText());
    QRKWFactorMethodWnd& method = editor.methodWnd;
    if (current == nullptr || current->Kind != QDXObject::kVector || method.Factor() == nullptr) return;

    // The candidate is read into a copy: a text the reader refuses leaves the
    // factor as it was, with nothing to journal.
    QDXFactor& factor = *method.Factor();
    QDXFactor candidate;
    candidate.CopyContentsFrom(factor);
    if (!candidate.ParseText(editor.predictor.Candidates[number - 1].GetText())) {
        Message(dialog_text::kApplyFailed, platform::MB_OK);
        return;
    }
    candidate.Kind = factor.Kind;
    factor.SwapContents(candidate);
    method.CommitFactorEdit(journal::MergeTag(journal::Tag::kPrediction, number), true);
}

// ---------------------------------------------------------------------------
// The animation preview and the grid of the draw area: "Q", Ctrl+"Q", ";" and
// Ctrl+";" of the view menu, also while a sub-editor is open.

void COutlinecrafterDlg::OnToggleAnimationPreview() { m_editor.drawWnd.AnimationTestCommand(false); }
void COutlinecrafterDlg::OnAnimationPreviewSettings() { m_editor.drawWnd.AnimationTestCommand(true); }
void COutlinecrafterDlg::OnToggleGrid() { m_editor.drawWnd.GridCommand(false); }
void COutlinecrafterDlg::OnGridSettings() { m_editor.drawWnd.GridCommand(true); }

// ---------------------------------------------------------------------------
// Bulk adding of image links and of other documents' objects

void COutlinecrafterDlg::OnBulkAddLinks() {
    if (!ReadyForCommand(false)) return;
    CRenameDropDlg dialog;
    dialog.Owner = this;
    dialog.DoModal();
    // Whatever the dialog did before it ended: the object list, and the factor
    // panels of the current object, which an overwrite may have turned into
    // another kind.
    m_editor.BuildObjectList();
    m_editor.UpdateFactorWndVisibility();
    m_editor.factorWnd.RebuildList();
    m_editor.factorWnd.SelectFactor(0);
    m_editor.drawWnd.repredictRequest = 1;
}
