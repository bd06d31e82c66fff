#pragma once
// CRasterizeDlg: the rasterize-and-export dialog (template 134). The user
// picks an object of the edited document and an image format; OK renders the
// object, asks for a file name and writes the canvas as PNG, BMP, JPEG, RCG
// or WebP at one of five settings, and, when the box is ticked, the canvas's
// alpha channel as a grey 32-bit BMP (the alpha mask). Any failure is shown
// and leaves the dialog open with the user's choices, so that OK can be
// pressed again; only a complete export or Cancel closes it.
//
// The dialog is a template dialog: the owner's dialog runner shows it, and
// this handler fills and reads its controls.
#include <cstdint>
#include <span>

#include "foundation/strings/Str.h"
#include "platform/ModalDialog.h"

class COutlinecrafterDlg;
class CSprite;

class CRasterizeDlg final : public platform::IDialogHandler {
public:
    static constexpr int32_t kTemplateId = 134;
    // Control ids.
    static constexpr int32_t kFormatList = 1008;
    static constexpr int32_t kAlphaMaskCheck = 1018;
    static constexpr int32_t kObjectList = 1019;

    // What a format-list entry writes, by its index.
    enum class Writer : uint8_t { Png, Bmp, Jpeg, Rcg, WebP };
    struct Format {
        const char* listText;   // the entry's text
        const char* extension;  // the save dialog's default extension
        const char* filter;     // the save dialog's filter
        const char* failure;    // the message of a failed write
        Writer writer;
        float quality;  // WebP only; below 0 lossless
    };
    // The nine formats of the list, in its order.
    static std::span<const Format> Formats();

    static const platform::DialogTemplate& Template();

    // The owner is set by the opener before the dialog runs; it gives the
    // document, the editor's current object, the draw area and DocumentPath.
    COutlinecrafterDlg* Owner = nullptr;

    // Runs the dialog modally through the owner's dialog runner; its result,
    // or 0 when there is no owner or no runner (nothing happens then).
    int32_t DoModal();

    // ---- the handler ----
    void OnInitDialog(platform::IDialogControls& controls) override;
    void OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) override;
    void OnBnClickedOk(platform::IDialogControls& controls);
    void OnBnClickedCancel(platform::IDialogControls& controls) { controls.End(2); }

    // The file name the save dialog proposes for an object: for "Master" the
    // file title of the document's path (empty for an untitled document),
    // for any other the part after its last "!" (code page 932 aware).
    static void DefaultFileName(const char* objectName, const char* documentPath, CStr_base<64>& out);

    // Writes the canvas with the format's writer; false when it fails (for
    // PNG, JPEG and BMP also before the raster library is ready or without
    // pixels).
    static bool WriteCanvas(const Format& format, const CSprite& canvas, const char* path);

    // Makes `mask` the grey image of the canvas's alpha channel (every pixel
    // its alpha in all four bytes). False, with nothing made, when the size
    // is beyond the sprite limits, the raster library is not ready or the
    // memory cannot be had.
    static bool MakeAlphaMask(const CSprite& canvas, CSprite& mask);

private:
    // Asks for a file to write; false when the dialog was left without one
    // (or there are no file dialogs).
    bool AskForPath(const char* extension, const char* initialName, const char* filter, const char* title,
                    CStr_base<64>& path);
    // Every vector object back to stale, so that the editor draws it anew.
    void InvalidateVectorObjects();
};
