#include "app/dialog/OutlinecrafterDlg.h"

#include <cstring>
#include <string>

#include "app/dialog/AboutDlg.h"
#include "app/dialog/AppIcon.h"
#include "app/dialog/DialogTexts.h"
#include "app/dialog/DropFiles.h"
#include "app/dialog/MenuTable.h"
#include "foundation/pattern/StrRegexMatch.h"
#include "foundation/strings/UStr.h"
#include "foundation/util/Utilities.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtHostWindow.h"

namespace {

using platform::FileDialogRequest;
using platform::FileDialogResult;

// The system-menu id of the About item.
constexpr uint32_t kSysCommandAbout = 0x0010;

// The smallest client area that mouse sizing leaves.
constexpr int32_t kMinClientWidth = 640;
constexpr int32_t kMinClientHeight = 625;

// A command of the table: a captureless function calling the handler.
template <auto Handler>
void Run(COutlinecrafterDlg& dialog) {
    (dialog.*Handler)();
}

// Every menu command that has a handler, by id.
constexpr COutlinecrafterDlg::CommandRow kCommands[] = {
    {menu_id::kFileNew, Run<&COutlinecrafterDlg::OnFileNew>},
    {menu_id::kFileOpen, Run<&COutlinecrafterDlg::OnFileOpen>},
    {menu_id::kFileSaveAs, Run<&COutlinecrafterDlg::OnFileSaveAs>},
    {menu_id::kFileSave, Run<&COutlinecrafterDlg::OnFileSave>},
    {menu_id::kFileRasterize, Run<&COutlinecrafterDlg::OnFileRasterize>},
    {menu_id::kAppExit, Run<&COutlinecrafterDlg::OnAppExit>},
    {menu_id::kAppAbout, Run<&COutlinecrafterDlg::OnAppAbout>},
    {menu_id::kAddPredictionModel, Run<&COutlinecrafterDlg::OnAddPredictionModel>},
    {menu_id::kEditUndo, Run<&COutlinecrafterDlg::OnEditUndo>},
    {menu_id::kEditRedo, Run<&COutlinecrafterDlg::OnEditRedo>},
    {menu_id::kCoordinateGuide, Run<&COutlinecrafterDlg::OnToggleCoordinateGuide>},
    {menu_id::kTrackFrame, Run<&COutlinecrafterDlg::OnToggleTrackFrame>},
    {menu_id::kPredictionFrame1, Run<&COutlinecrafterDlg::OnTogglePredictionFrame1>},
    {menu_id::kPredictionFrame2, Run<&COutlinecrafterDlg::OnTogglePredictionFrame2>},
    {menu_id::kPredictionFrame3, Run<&COutlinecrafterDlg::OnTogglePredictionFrame3>},
    {menu_id::kTraceOnTop, Run<&COutlinecrafterDlg::OnToggleTraceOnTop>},
    {menu_id::kApplyPrediction1, Run<&COutlinecrafterDlg::OnApplyPrediction1>},
    {menu_id::kApplyPrediction2, Run<&COutlinecrafterDlg::OnApplyPrediction2>},
    {menu_id::kApplyPrediction3, Run<&COutlinecrafterDlg::OnApplyPrediction3>},
    {menu_id::kChangeModelList, Run<&COutlinecrafterDlg::OnChangeModelList>},
    {menu_id::kQuarterSensitivity, Run<&COutlinecrafterDlg::OnToggleQuarterSensitivity>},
    {menu_id::kEighthSensitivity, Run<&COutlinecrafterDlg::OnToggleEighthSensitivity>},
    {menu_id::kProvisionalDraw, Run<&COutlinecrafterDlg::OnToggleProvisionalDraw>},
    {menu_id::kFullScreen, Run<&COutlinecrafterDlg::OnToggleFullScreen>},
    {menu_id::kRefreshAllObjects, Run<&COutlinecrafterDlg::OnRefreshAllObjects>},
    {menu_id::kBulkAddLinks, Run<&COutlinecrafterDlg::OnBulkAddLinks>},
    {menu_id::kHighQualityDraw, Run<&COutlinecrafterDlg::OnToggleHighQualityDraw>},
    {menu_id::kAnimationPreview, Run<&COutlinecrafterDlg::OnToggleAnimationPreview>},
    {menu_id::kAnimationPreviewSettings, Run<&COutlinecrafterDlg::OnAnimationPreviewSettings>},
    {menu_id::kGrid, Run<&COutlinecrafterDlg::OnToggleGrid>},
    {menu_id::kGridSettings, Run<&COutlinecrafterDlg::OnGridSettings>},
};

int32_t Message(const char* text, uint32_t type) { return ShowMessageBox(text, type); }

}  // namespace

COutlinecrafterDlg::COutlinecrafterDlg(platform::QtHostWindow& window)
    : COutlinecrafterDlg(window, window.Services()) {}

COutlinecrafterDlg::COutlinecrafterDlg(platform::QtHostWindow& window, const platform::DesktopServices& services)
    : CQRKWindowCtrl(window),
      DocumentTitle(dialog_text::kUntitledDocumentTitle),
      m_hostWindow(window),
      m_services(services),
      m_startup(*this, &m_empty) {
    m_hostWindow.SetClient(this);
    // The window has its menu from the start, so that the frame measured by
    // the host's placement includes it.
    if (m_services.menuBar != nullptr) BuildMenu(*m_services.menuBar, MainMenuTable());
}

COutlinecrafterDlg::~COutlinecrafterDlg() { m_hostWindow.SetClient(nullptr); }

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
    m_hostWindow.setWindowIcon(ApplicationIcon());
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
            row.run(*this);
            return true;
        }
    }
    return false;
}

void COutlinecrafterDlg::OnSysCommand(uint32_t id) {
    if ((id & 0xFFF0) == kSysCommandAbout) RunAboutBox();
}

void COutlinecrafterDlg::RunAboutBox() {
    CAboutDlg about(&m_hostWindow);
    about.exec();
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
    if (BusyCount != 0 || files == nullptr) return;
    TakeFocusFromTextFields();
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
        if (IsImageFile(path.GetText())) {
            CStr_base<64> name;
            ExtractFileTitle(path.GetText(), name);
            CStr_base<64> text;
            if (ObjectExists(name.GetText())) {
                text.Format(dialog_text::kAlreadyRegistered, name.GetText());
                Message(text.GetText(), platform::MB_OK);
                continue;
            }
            CStr_base<64> definition;
            MakeLinkPathDefinition(path.GetText(), definition);
            if (!AddLinkObject(name.GetText(), definition.GetText())) {
                text.Format(dialog_text::kRegisterFailed, name.GetText());
                Message(text.GetText(), platform::MB_OK);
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
    if (BusyCount != 0) return;
    SettleEditor(true);
    if (!ConfirmSaveChanges()) return;
    Modified = 0;
    DocumentPath.Assign("");
    DocumentTitle.Assign(dialog_text::kUntitledDocumentTitle);
    StartNewDocument();
}

void COutlinecrafterDlg::OnFileOpen() {
    if (BusyCount != 0) return;
    SettleEditor(true);
    if (!ConfirmSaveChanges()) return;
    if (m_services.fileDialogs == nullptr) return;
    FileDialogRequest request;
    request.save = false;
    request.defaultExtension = "";
    request.initialName = "";
    request.flags = platform::OFN_FILEMUSTEXIST | platform::OFN_HIDEREADONLY;
    request.filter = dialog_text::kDocumentFilter;
    std::string path;
    switch (m_services.fileDialogs->Run(request, path)) {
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

bool COutlinecrafterDlg::SaveDocumentAs() {
    if (m_services.fileDialogs == nullptr) return false;
    FileDialogRequest request;
    request.save = true;
    request.defaultExtension = "";
    request.initialName = DocumentTitle.GetText();
    request.flags = platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT;
    request.filter = dialog_text::kDocumentFilter;
    std::string path;
    switch (m_services.fileDialogs->Run(request, path)) {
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

void COutlinecrafterDlg::ToggleSwitch(bool& value, uint32_t popup, uint32_t position) {
    value = !value;
    if (m_services.menuBar != nullptr) m_services.menuBar->CheckItem(popup, position, value);
}

// ---------------------------------------------------------------------------
// The editor's parts: empty until the editor scene is wired.

void COutlinecrafterDlg::SettleEditor(bool takeFocus) {
    if (takeFocus) TakeFocusFromTextFields();
}
void COutlinecrafterDlg::TakeFocusFromTextFields() {}
bool COutlinecrafterDlg::IsImageFile(const char*) { return false; }
bool COutlinecrafterDlg::ObjectExists(const char*) { return false; }
// No document to add to yet.
bool COutlinecrafterDlg::AddLinkObject(const char*, const char*) { return false; }
void COutlinecrafterDlg::StartNewDocument() {}
// No document to read into yet: the file cannot be read.
int32_t COutlinecrafterDlg::ReadDocumentFile(const char*) { return 3; }
void COutlinecrafterDlg::AfterDocumentRead(bool) {}
// No document to write yet.
bool COutlinecrafterDlg::WriteDocumentFile(const char*) { return false; }

void COutlinecrafterDlg::OnFileRasterize() {}
void COutlinecrafterDlg::OnAddPredictionModel() {}
void COutlinecrafterDlg::OnEditUndo() {}
void COutlinecrafterDlg::OnEditRedo() {}
void COutlinecrafterDlg::OnToggleCoordinateGuide() {}
void COutlinecrafterDlg::OnToggleTrackFrame() {}
void COutlinecrafterDlg::OnToggleTraceOnTop() {}
void COutlinecrafterDlg::OnTogglePredictionFrame1() {}
void COutlinecrafterDlg::OnTogglePredictionFrame2() {}
void COutlinecrafterDlg::OnTogglePredictionFrame3() {}
void COutlinecrafterDlg::OnApplyPrediction1() {}
void COutlinecrafterDlg::OnApplyPrediction2() {}
void COutlinecrafterDlg::OnApplyPrediction3() {}
void COutlinecrafterDlg::OnChangeModelList() {}
void COutlinecrafterDlg::OnToggleQuarterSensitivity() {}
void COutlinecrafterDlg::OnToggleEighthSensitivity() {}
void COutlinecrafterDlg::OnToggleProvisionalDraw() {}
void COutlinecrafterDlg::OnRefreshAllObjects() {}
void COutlinecrafterDlg::OnBulkAddLinks() {}
void COutlinecrafterDlg::OnToggleHighQualityDraw() {}
void COutlinecrafterDlg::OnToggleAnimationPreview() {}
void COutlinecrafterDlg::OnAnimationPreviewSettings() {}
void COutlinecrafterDlg::OnToggleGrid() {}
void COutlinecrafterDlg::OnGridSettings() {}
