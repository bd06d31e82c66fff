#pragma once
// CRenameDropDlg: "外部画像リンク/外部QDX内オブジェクトの一斉追加" (template
// 137). Image files and documents dropped on it are listed; "実行" turns
// every listed image into an image-link object and copies every object of
// every listed document into a group of the edited document, naming them by
// two rules with a running number and the file's title. A taken name is
// overwritten, asked about or skipped, as chosen. Every object added or
// overwritten is journalled. A Cancel answer to any question stops the run
// and leaves the dialog open with its list.
#include <cstdint>

#include "foundation/strings/Str.h"
#include "platform/ModalDialog.h"

class COutlinecrafterDlg;

class CRenameDropDlg final : public platform::IDialogHandler {
public:
    static constexpr int32_t kTemplateId = 137;
    // Control ids.
    enum : int32_t {
        kImageRule = 1000,
        kOverwrite = 1001,
        kAsk = 1002,
        kSkip = 1003,
        kFirstNumber = 1004,
        kDocumentRule = 1005,
        kFileList = 1015,
    };

    static const platform::DialogTemplate& Template();

    // Set by the opener: the main dialog (its editor scene and document).
    COutlinecrafterDlg* Owner = nullptr;

    // Runs the dialog modally through the owner's dialog runner; its result,
    // or 0 when there is no owner or no runner.
    int32_t DoModal();

    void OnInitDialog(platform::IDialogControls& controls) override;
    void OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) override;
    void OnDropFiles(platform::IDialogControls& controls, std::span<const platform::DroppedFile> files) override;
    void OnBnClickedOk(platform::IDialogControls& controls);

    // A naming rule applied: every "\d" becomes the number ("%03d"), then
    // every "\s" the file title (code page 932 aware).
    static void ApplyRule(const char* rule, int32_t number, const char* fileTitle, CStr_base<64>& out);
    // Whether a path names a document (ends in ".qdx", any letter case).
    static bool IsDocumentPath(const char* path) noexcept;
};
