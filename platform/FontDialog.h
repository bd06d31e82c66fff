#pragma once
// The desktop's font dialog, reached through an interface that the program's
// window glue answers with the toolkit (platform/qt/QtFontDialog) and tests
// answer from a script (tests/support/FakeDesktop.h).
//
// The dialog offers the screen fonts with their effects (underline and
// strike-out) and no choice of script. It opens on a font given the way text
// is asked for everywhere in the program (a face name, a GDI-style height,
// weight, italic, underline, strike-out) and answers with the chosen face,
// its size in tenths of a point and its style.
//
// Face names are code page 932 on both sides. A name the documents use for a
// Windows face ("MS UI Gothic", "ＭＳ ゴシック") is not a face of this
// desktop: ShownFace tells the installed face the dialog shows for it, so
// that the caller can tell whether the user kept that face or chose another.
#include <cstdint>
#include <string>

namespace platform {

struct FontDialogRequest {
    // The face the dialog opens on, as ShownFace gave it (code page 932).
    std::string face;
    // Negative: the em size in pixels at 96 dots per inch (-MulDiv(points,
    // 96, 72)); positive: the cell height (ascent + descent).
    int32_t height = -16;
    // 100 (thin) to 900 (black); 400 regular, 700 bold.
    int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

struct FontDialogChoice {
    // The chosen face (code page 932); exactly the request's face when the
    // user kept the face the dialog opened on.
    std::string face;
    // The chosen size in tenths of a point (120 for 12 points).
    int32_t pointSizeTenths = 0;
    int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

class IFontDialog {
public:
    virtual ~IFontDialog() = default;
    // The installed face the dialog shows for a face name: the program's font
    // aliases applied, then the desktop's best match; the name itself when
    // nothing can be told. Code page 932 both ways.
    virtual std::string ShownFace(const std::string& face) = 0;
    // Shows the dialog modally, opened on `request`. True with `choice`
    // filled when the user confirmed a font; false, `choice` untouched, when
    // the user cancelled (or the chosen face has no code page 932 name).
    virtual bool ChooseFont(const FontDialogRequest& request, FontDialogChoice& choice) = 0;
};

}  // namespace platform
