#pragma once
// The font dialog on Qt Widgets: a modal form of the toolkit's widgets that
// offers what the system's font dialog offered for screen fonts with effects
// and no script choice: every face the desktop's font configuration knows
// (QFontDatabase), the four styles regular, italic, bold and bold italic for
// every face, a size in points, underline and strike-out, and a sample.
//
// The toolkit's QFontDialog is not used: it offers only the styles a face
// file has (the Japanese faces have one, so bold and italic could not be
// chosen for them, though the renderer draws both) and picks a wrong style
// for a regular font of some faces (DejaVu Sans opens oblique), so that
// confirming it unchanged would change the font.
//
// Sizes: the request's GDI height is read at 96 dots per inch and shown in
// whole points, as the system's font dialog showed it (-19 pixels: 14
// points); the answer gives the chosen size in tenths of a point.
//
// Faces: the program's own aliases (platform/fonts) map the Windows names
// the documents use to installed faces; ShownFace gives that face, and the
// dialog opens on it. While the user keeps the face the dialog opened on,
// the answer names it exactly as the request did. A chosen face without a
// code page 932 name cannot be stored: the dialog then answers as cancelled.
//
// The form's widgets carry object names for tests: "faceEdit", "faceList",
// "styleList" (rows regular, italic, bold, bold italic), "sizeEdit",
// "sizeList", "underlineCheck", "strikeOutCheck", "sample", "buttons".
#include <QDialog>
#include <QFont>

#include <memory>
#include <string>

#include "platform/FontDialog.h"

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

namespace platform {

class FontEngine;

// The largest size the dialog takes, in points; a document may name any.
inline constexpr int32_t kQtFontDialogMaxPoints = 1000;

// The whole points a GDI height shows as (1 to kQtFontDialogMaxPoints).
int32_t QtFontDialogPoints(int32_t height) noexcept;

// The form itself, opened on a request.
class QtFontForm final : public QDialog {
public:
    QtFontForm(const FontDialogRequest& request, QWidget* parent);

    // The font as the form shows it: face (as typed), size in tenths of a
    // point (0 while the size does not read), weight 400 or 700, styles.
    QString Face() const;
    int32_t SizeTenths() const;
    int32_t Weight() const;
    bool Italic() const;
    bool Underline() const;
    bool StrikeOut() const;

    // OK is taken only with a face and a size of 1 to
    // kQtFontDialogMaxPoints points.
    void accept() override;

private:
    void SelectFace(const QString& text);
    void UpdateSample();

    QLineEdit* m_faceEdit;
    QListWidget* m_faceList;
    QListWidget* m_styleList;
    QLineEdit* m_sizeEdit;
    QListWidget* m_sizeList;
    QCheckBox* m_underline;
    QCheckBox* m_strikeOut;
    QLabel* m_sample;
    QDialogButtonBox* m_buttons;
};

class QtFontDialog final : public IFontDialog {
public:
    // Dialogs are shown over `parent` (may be null).
    explicit QtFontDialog(QWidget* parent);
    ~QtFontDialog() override;

    std::string ShownFace(const std::string& face) override;
    bool ChooseFont(const FontDialogRequest& request, FontDialogChoice& choice) override;

private:
    QWidget* m_parent;
    // The program's font configuration, started on the first question.
    std::unique_ptr<FontEngine> m_fonts;
};

}  // namespace platform
