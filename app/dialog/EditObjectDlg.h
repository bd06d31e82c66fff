#pragma once
// CEditObjectDlg: the object properties dialog "オブジェクト基本情報の編集"
// (template 132). The object window opens it for the object it shows (edit
// mode) or without one (new mode). The user names the object and chooses its
// kind (vector, bitmap, link, copy), its size, where a bitmap's pixels come
// from (a blank canvas, another object, an image file, another document's
// object, the clipboard), what a link points to, and two flags. OK checks
// the name, then creates the object (new mode, EditObjectCreate.cpp) or
// changes it (edit mode, EditObjectChange.cpp), journalling every change so
// that it can be undone. Any refusal is shown and leaves the dialog open
// with the user's input; only a completed operation closes it with OK.
//
// The dialog is a template dialog: the owner's dialog runner shows it, and
// this handler fills and reads its controls.
#include <cstdint>
#include <string>
#include <memory>

#include "foundation/settings/IniExCtrl.h"
#include "foundation/strings/Str.h"
#include "platform/ModalDialog.h"

class COutlinecrafterDlg;
class CQDXCtrl;
class CSprite;
class QDXObject;
class SC_Main;

class CEditObjectDlg final : public platform::IDialogHandler {
public:
    static constexpr int32_t kTemplateId = 132;
    // Control ids.
    enum : int32_t {
        kVectorWidth = 1000,
        kVectorKind = 1001,
        kBitmapKind = 1002,
        kLinkKind = 1003,
        kVectorHeight = 1004,
        kName = 1005,
        kSourceObject = 1006,
        kSourceImage = 1007,
        kSourceObjectList = 1008,
        kSourceImagePath = 1009,
        kBrowseSourceImage = 1010,
        kSourceDocument = 1011,
        kSourceDocumentReference = 1012,
        kBrowseSourceDocument = 1013,
        kSourceBlank = 1014,
        kBitmapWidth = 1015,
        kBitmapHeight = 1016,
        kSourceClipboard = 1017,
        kHighQuality = 1019,
        kCompleteSave = 1020,
        kLinkImage = 1025,
        kLinkDocument = 1026,
        kLinkImagePath = 1027,
        kBrowseLinkImage = 1028,
        kLinkDocumentReference = 1029,
        kBrowseLinkDocument = 1030,
        kCopyKind = 1038,
        kCopyObject = 1039,
        kCopyObjectList = 1040,
        kCopyDocument = 1041,
        kCopyDocumentReference = 1042,
        kBrowseCopyDocument = 1043,
    };

    // What OK does, chosen by the radio buttons (first match wins).
    enum class Operation : uint8_t {
        Vector,            // 1001
        Bitmap,            // 1002, the source by 1014, 1006, 1007, 1011, 1017
        ImageLink,         // 1003 with 1025
        DocumentLink,      // 1003 without 1025
        CopyObject,        // 1038 with 1039
        CopyOtherDocument, // 1038 without 1039
        None,              // no kind checked: nothing to do
    };

    static const platform::DialogTemplate& Template();

    // Set by the opener before the dialog runs: the main dialog (the editor
    // scene, its document, journal and settings) and, in edit mode, the
    // object to change. After OK in new mode Object is the created object.
    COutlinecrafterDlg* Owner = nullptr;
    QDXObject* Object = nullptr;

    // Runs the dialog modally through the owner's dialog runner; its result
    // (1 after OK), or 0 when there is no owner or no runner.
    int32_t DoModal();

    // ---- the handler ----
    void OnInitDialog(platform::IDialogControls& controls) override;
    void OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) override;
    void OnBnClickedOk(platform::IDialogControls& controls);
    void OnBnClickedCancel(platform::IDialogControls& controls) { controls.End(2); }
    // An image file chosen in the open dialog into `field` (1009, 1027).
    void BrowseImage(platform::IDialogControls& controls, int32_t field);
    // A document file chosen, then one of its objects in the object
    // selection dialog: the reference "path?object" into `field` (1012,
    // 1029, 1042). Cancelling either leaves the field as it was.
    void BrowseDocument(platform::IDialogControls& controls, int32_t field);

    static Operation ChooseOperation(platform::IDialogControls& controls);
    // The name new mode proposes for a copy of `current`: "current-2", or
    // the first of "current-3", "current-4", ... that no object has.
    static void ProposeName(CQDXCtrl& document, const char* current, CStr_base<64>& out);

    // ---- the operations (after the name passed its checks) ----
    // New mode: creates the object named `name`; true when it was created
    // (the dialog then closes), false after a message.
    bool CreateObject(platform::IDialogControls& controls, const char* name, Operation operation);
    // Edit mode: changes Object and gives it the name `name`; true when the
    // change is complete (the dialog then closes), false after a message.
    bool ChangeObject(platform::IDialogControls& controls, const char* name, Operation operation);

    // ---- routines both modes use (EditObjectCreate.cpp) ----
    // Cuts a document reference ("path?object") at "?" into exactly two
    // parts; false otherwise.
    static bool SplitDocumentReference(const char* reference, CStr_base<64>& file, CStr_base<64>& object);
    // Loads the reference's file into `document` (a temporary one of the
    // caller's) and gives the object part; false when the reference does not
    // cut into two parts or the file does not load.
    static bool LoadDocumentReference(const char* reference, CQDXCtrl& document, CStr_base<64>& objectName);
    // The document the reference in `field` (1012, 1042) names, opened into
    // a new document that draws with the edited document's renderer, and the
    // reference's object part; null after the message when the field is
    // empty or the reference does not load.
    std::unique_ptr<CQDXCtrl> OpenReferencedDocument(platform::IDialogControls& controls, int32_t field,
                                                     CStr_base<64>& objectName);
    // The text of the entry chosen in a drop-down list; empty without one.
    static std::string SelectedEntry(platform::IDialogControls& controls, int32_t list);
    // The width and height typed into two fields, each a whole number from
    // 1 to 6000 with nothing else around it but blanks; false after the size
    // message otherwise.
    static bool ReadSize(platform::IDialogControls& controls, int32_t widthField, int32_t heightField,
                         int32_t& width, int32_t& height);
    // The image of the file the path in `field` (1009) names, loaded into
    // `image`; false after the message when the field is empty or the file
    // does not load.
    static bool LoadImageOfField(platform::IDialogControls& controls, int32_t field, CSprite& image);
    // The definition of a link to the reference in 1029; false after the
    // message when the field is empty or the reference could not be stored
    // and read back.
    static bool ReadDocumentLink(platform::IDialogControls& controls, CStr_base<16384>& definition);
    // The image-link check: the link path resolved as the renderer resolves
    // it (against the edited document's folder, or the program's folder for
    // an unsaved document) and the image loaded into `canvas`; false when it
    // cannot be read.
    bool LoadLinkedImage(const char* linkPath, CSprite& canvas);
    // Copies the bitmap pen-palette entry of `sourceName` in `source` to
    // `destinationName` in the per-document settings, journalled as a
    // ModMetaEntry record first. True.
    bool CopyBitmapPalette(CIniExCtrl_base<32, 32, 64>& source, const char* sourceName, const char* destinationName);
    // CopyBitmapPalette from the settings `other` (an opened document, not
    // the edited one) carries, read as when it is opened.
    bool CopyOtherDocumentPalette(CQDXCtrl& other, const char* sourceName, const char* destinationName);
    // Takes back the newest journal record without a trace in either
    // journal: undo, then the redo record it made dropped.
    void Revert();

    // The editor scene of the owner.
    SC_Main& Scene();
    CQDXCtrl& Document();
};
