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
class QDXObject;
class SC_Main;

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
    // "実行": RunList on the owner's editor scene.
    void OnBnClickedOk(platform::IDialogControls& controls);
    // One run over the listed files with the rules and clash mode of the
    // controls, on `scene`'s document and journal; ends the dialog with IDOK
    // unless the rule is missing or an answer stopped the run.
    static void RunList(SC_Main& scene, platform::IDialogControls& controls);

    // A naming rule applied: every "\d" becomes the number ("%03d"), then
    // every "\s" the file title (code page 932 aware).
    static void ApplyRule(const char* rule, int32_t number, const char* fileTitle, CStr_base<64>& out);
    // Whether a path names a document (ends in ".qdx", any letter case).
    static bool IsDocumentPath(const char* path) noexcept;

    // An overwrite of a run: the object takes `definition` (its references
    // then prefixed, when a prefix is given) and a "ModObject" record of its
    // previous definition is journalled. The editor lets go of the object
    // first. False, with the object as it was and nothing journalled, for a
    // built-in, an object whose definition cannot be written (undo could not
    // restore it) and a definition that does not read.
    static bool OverwriteObject(SC_Main& scene, QDXObject& object, const char* definition, const char* prefix);
};
