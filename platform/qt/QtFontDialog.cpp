/*
 * Builds a modal font form on Qt Widgets and turns its answer into a font choice. QtFontForm lays
 * out face, style and size columns, two effect boxes and a sample. It fills them from the request
 * and keeps each edit and its list in step through signals, and every change redraws the sample
 * through UpdateSample. Its getters read the controls back, and accept keeps the form open while
 * the face is empty or the size cannot be read. QtFontDialog runs the form and hands back the face
 * in code page 932. ShownFace maps a face to the family the font engine matches, creating that
 * engine on first use.
 */
#include "platform/qt/QtFontDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/Cp932.h"
#include "platform/fonts/FontEngine.h"
#include "platform/qt/QtText.h"

namespace platform {
namespace {

// Texts of the form (code page 932).
constexpr char kFontFormTitle[] = "\x83t\x83H\x83\x93\x83g";                           // フォント
constexpr char kFontFormFace[] = "\x83t\x83H\x83\x93\x83g\x96\xBC:";                   // フォント名:
constexpr char kFontFormStyle[] = "\x83X\x83^\x83" "C\x83\x8B:";                       // スタイル:
constexpr char kFontFormSize[] = "\x83T\x83" "C\x83Y:";                                // サイズ:
constexpr char kFontFormEffects[] = "\x8C\xF8\x89\xCA";                                // 効果
constexpr char kFontFormStrikeOut[] = "\x8E\xE6\x82\xE8\x8F\xC1\x82\xB5\x90\xFC";      // 取り消し線
constexpr char kFontFormUnderline[] = "\x89\xBA\x90\xFC";                              // 下線
constexpr char kFontFormSampleTitle[] = "\x83T\x83\x93\x83v\x83\x8B";                  // サンプル
constexpr char kFontFormCancel[] = "\x83L\x83\x83\x83\x93\x83Z\x83\x8B";                 // キャンセル
constexpr char kFontFormSampleText[] = "Aa\x82\xA0\x82\x9F\x83" "A\x83@\x88\x9F\x89" "F";  // Aaあぁアァ亜宇
// The styles, in the rows of the style list: bit 0 italic, bit 1 bold.
constexpr const char* kFontFormStyles[4] = {
    "\x95W\x8F\x80",                          // 標準
    "\x8E\xCE\x91\xCC",                       // 斜体
    "\x91\xBE\x8E\x9A",                       // 太字
    "\x91\xBE\x8E\x9A \x8E\xCE\x91\xCC",      // 太字 斜体
};
// The sizes offered in the list, in points (any other can be typed).
constexpr int kFontFormSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// A toolkit text as code page 932; false when a character has no form there.
bool QtFontCp932(const QString& text, std::string& out) {
    // QString holds UTF-16 code units, so the count is in units, not characters.
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    const size_t count = size_t(text.size());
    // The buffer is sized for the worst case, plus one byte.
    std::vector<char> bytes(Utf16ToCp932MaxBytes(count) + 1);
    bool usedDefault = false;
    const ptrdiff_t n = Utf16ToCp932(units, count, bytes.data(), bytes.size(), &usedDefault);
    // A negative result is a failure. usedDefault means some character was replaced, and that
    // counts as failure too, rather than handing back a substituted name.
    if (n < 0 || usedDefault) return false;
    out.assign(bytes.data(), size_t(n));
    return true;
}

}  // namespace

// Converts pixels to points at 96 pixels per inch. For example, height -13 gives (936 + 48) / 96 =
// 10, and height 0 gives 0, which is clamped up to 1.
int32_t QtFontDialogPoints(int32_t height) noexcept {
    // MulDiv(|height|, 72, 96), rounded half up; 64 bits for any height.
    const int64_t pixels = height < 0 ? -int64_t{height} : int64_t{height};
    return int32_t(std::clamp<int64_t>((pixels * 72 + 48) / 96, 1, kQtFontDialogMaxPoints));
}

QtFontForm::QtFontForm(const FontDialogRequest& request, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringFromCp932(kFontFormTitle));
    setModal(true);

    m_faceEdit = new QLineEdit(this);
    m_faceEdit->setObjectName(QStringLiteral("faceEdit"));
    m_faceList = new QListWidget(this);
    m_faceList->setObjectName(QStringLiteral("faceList"));
    // Private families are left out of the list.
    for (const QString& family : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(family)) m_faceList->addItem(family);

    m_styleList = new QListWidget(this);
    m_styleList->setObjectName(QStringLiteral("styleList"));
    // The row index doubles as the style bits, so Weight and Italic can read them straight from
    // currentRow.
    for (const char* style : kFontFormStyles) m_styleList->addItem(QStringFromCp932(style));

    m_sizeEdit = new QLineEdit(this);
    m_sizeEdit->setObjectName(QStringLiteral("sizeEdit"));
    m_sizeList = new QListWidget(this);
    m_sizeList->setObjectName(QStringLiteral("sizeList"));
    for (const int size : kFontFormSizes) m_sizeList->addItem(QString::number(size));

    auto* effects = new QGroupBox(QStringFromCp932(kFontFormEffects), this);
    m_strikeOut = new QCheckBox(QStringFromCp932(kFontFormStrikeOut), effects);
    m_strikeOut->setObjectName(QStringLiteral("strikeOutCheck"));
    m_underline = new QCheckBox(QStringFromCp932(kFontFormUnderline), effects);
    m_underline->setObjectName(QStringLiteral("underlineCheck"));
    auto* effectsLayout = new QVBoxLayout(effects);
    effectsLayout->addWidget(m_strikeOut);
    effectsLayout->addWidget(m_underline);

    auto* sampleBox = new QGroupBox(QStringFromCp932(kFontFormSampleTitle), this);
    m_sample = new QLabel(QStringFromCp932(kFontFormSampleText), sampleBox);
    m_sample->setObjectName(QStringLiteral("sample"));
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setMinimumSize(200, 60);
    auto* sampleLayout = new QVBoxLayout(sampleBox);
    sampleLayout->addWidget(m_sample);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttons"));
    // The program's texts are Japanese, as its message boxes' buttons are.
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringFromCp932(kFontFormCancel));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringFromCp932(kFontFormFace), this), 0, 0);
    grid->addWidget(new QLabel(QStringFromCp932(kFontFormStyle), this), 0, 1);
    grid->addWidget(new QLabel(QStringFromCp932(kFontFormSize), this), 0, 2);
    grid->addWidget(m_faceEdit, 1, 0);
    grid->addWidget(m_faceList, 2, 0);
    grid->addWidget(m_styleList, 1, 1, 2, 1);
    grid->addWidget(m_sizeEdit, 1, 2);
    grid->addWidget(m_sizeList, 2, 2);
    grid->addWidget(effects, 3, 0);
    grid->addWidget(sampleBox, 3, 1, 1, 2);
    grid->addWidget(m_buttons, 4, 0, 1, 3);

    // The request, as the form shows it.
    const QString face = QStringFromCp932(request.face.c_str());
    m_faceEdit->setText(face);
    SelectFace(face);
    // A weight above 500 picks the bold rows. For example, weight 700 with italic picks row 2 + 1
    // = 3.
    m_styleList->setCurrentRow((request.weight > 500 ? 2 : 0) + (request.italic ? 1 : 0));
    const QString points = QString::number(QtFontDialogPoints(request.height));
    m_sizeEdit->setText(points);
    // Only an exact text match selects a row. A size that is not in the list leaves the edit
    // filled but no row selected.
    const QList<QListWidgetItem*> sizes = m_sizeList->findItems(points, Qt::MatchExactly);
    if (!sizes.isEmpty()) m_sizeList->setCurrentItem(sizes.front());
    m_underline->setChecked(request.underline);
    m_strikeOut->setChecked(request.strikeOut);

    // A row picked fills its edit; typing in an edit finds its row.
    QObject::connect(m_faceList, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        // The text is copied only while the list has focus, so a current-row change the user did
        // not make there cannot overwrite what was typed.
        if (!text.isEmpty() && m_faceList->hasFocus()) m_faceEdit->setText(text);
        UpdateSample();
    });
    // itemClicked also covers clicking the row that is already current, where currentTextChanged
    // does not fire.
    QObject::connect(m_faceList, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem* item) { m_faceEdit->setText(item->text()); });
    // textEdited fires only on typing, not on setText, so a pick from the list does not start a
    // fresh search.
    QObject::connect(m_faceEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        SelectFace(text);
        UpdateSample();
    });
    QObject::connect(m_sizeList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_sizeEdit->setText(item->text());
        UpdateSample();
    });
    QObject::connect(m_sizeList, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        if (!text.isEmpty() && m_sizeList->hasFocus()) m_sizeEdit->setText(text);
        UpdateSample();
    });
    // textChanged also fires on setText, so the sample follows both typing and list picks.
    QObject::connect(m_sizeEdit, &QLineEdit::textChanged, this, [this] { UpdateSample(); });
    QObject::connect(m_faceEdit, &QLineEdit::textChanged, this, [this] { UpdateSample(); });
    QObject::connect(m_styleList, &QListWidget::currentRowChanged, this, [this] { UpdateSample(); });
    QObject::connect(m_underline, &QCheckBox::toggled, this, [this] { UpdateSample(); });
    QObject::connect(m_strikeOut, &QCheckBox::toggled, this, [this] { UpdateSample(); });
    QObject::connect(m_buttons, &QDialogButtonBox::accepted, this, &QtFontForm::accept);
    QObject::connect(m_buttons, &QDialogButtonBox::rejected, this, &QtFontForm::reject);
    UpdateSample();
}

QString QtFontForm::Face() const { return m_faceEdit->text().trimmed(); }

// Returns tenths of a point, with 0 meaning unusable. "10.5" gives 105. "abc", "0.5" or anything
// above kQtFontDialogMaxPoints gives 0, and accept and UpdateSample treat 0 as invalid.
int32_t QtFontForm::SizeTenths() const {
    bool ok = false;
    const double points = m_sizeEdit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(points) || points < 1 || points > kQtFontDialogMaxPoints) return 0;
    return int32_t(std::lround(points * 10));
}

// No style row chosen reads as regular.
int32_t QtFontForm::Weight() const { return (std::max(m_styleList->currentRow(), 0) & 2) != 0 ? 700 : 400; }
// With no row chosen, currentRow is -1, which is clamped to row 0, so the style reads as not
// italic.
bool QtFontForm::Italic() const { return (std::max(m_styleList->currentRow(), 0) & 1) != 0; }
bool QtFontForm::Underline() const { return m_underline->isChecked(); }
bool QtFontForm::StrikeOut() const { return m_strikeOut->isChecked(); }

// An invalid field takes the focus and the form stays open. The size text is also selected so that
// typing replaces it.
void QtFontForm::accept() {
    if (Face().isEmpty()) {
        m_faceEdit->setFocus();
        return;
    }
    if (SizeTenths() == 0) {
        m_sizeEdit->setFocus();
        m_sizeEdit->selectAll();
        return;
    }
    QDialog::accept();
}

// MatchFixedString is a whole, case-insensitive match. The prefix search runs only for non-empty
// text, because an empty prefix would match the first row.
void QtFontForm::SelectFace(const QString& text) {
    // The row of the face, else the first row it begins; the edit keeps what
    // was typed.
    QList<QListWidgetItem*> rows = m_faceList->findItems(text, Qt::MatchFixedString);
    if (rows.isEmpty() && !text.isEmpty()) rows = m_faceList->findItems(text, Qt::MatchStartsWith);
    if (rows.isEmpty()) return;
    // Blocking the signals stops currentTextChanged from replacing a partly typed name in the edit
    // with the row's full name.
    const QSignalBlocker quiet(m_faceList);
    m_faceList->setCurrentItem(rows.front());
    m_faceList->scrollToItem(rows.front());
}

void QtFontForm::UpdateSample() {
    QFont font(Face());
    const int32_t tenths = SizeTenths();
    // An unusable size draws the sample at 12 points. Larger sizes are capped at 720 tenths.
    font.setPointSizeF(tenths > 0 ? std::min(tenths, 720) / 10.0 : 12.0);  // the box shows up to 72 points
    // Weight gives only 400 or 700, used directly as the QFont weight.
    font.setWeight(QFont::Weight(Weight()));
    font.setItalic(Italic());
    font.setUnderline(Underline());
    font.setStrikeOut(StrikeOut());
    m_sample->setFont(font);
}

QtFontDialog::QtFontDialog(QWidget* parent) : m_parent(parent) {}
QtFontDialog::~QtFontDialog() = default;

// The engine is made once and kept. The face comes back unchanged when no family matches or the
// family's name has no code page 932 form.
std::string QtFontDialog::ShownFace(const std::string& face) {
    if (m_fonts == nullptr) m_fonts = std::make_unique<FontEngine>();
    const QByteArray utf8 = QStringFromCp932(face.c_str()).toUtf8();
    const std::string family = m_fonts->MatchedFamily(std::string(utf8.constData(), size_t(utf8.size())));
    std::string shown;
    if (family.empty() || !QtFontCp932(QString::fromUtf8(family.data(), qsizetype(family.size())), shown))
        return face;
    return shown;
}

// The choice is written only when true is returned. A face that equals the request's, ignoring
// case, keeps the request's own bytes. Any other face that code page 932 cannot hold makes the
// call return false, the same answer as a cancel.
bool QtFontDialog::ChooseFont(const FontDialogRequest& request, FontDialogChoice& choice) {
    QtFontForm form(request, m_parent);
    if (form.exec() != QDialog::Accepted) return false;
    FontDialogChoice answer;
    const QString face = form.Face();
    if (face.compare(QStringFromCp932(request.face.c_str()), Qt::CaseInsensitive) == 0)
        answer.face = request.face;
    else if (!QtFontCp932(face, answer.face))
        return false;
    answer.pointSizeTenths = form.SizeTenths();
    answer.weight = form.Weight();
    answer.italic = form.Italic();
    answer.underline = form.Underline();
    answer.strikeOut = form.StrikeOut();
    choice = std::move(answer);
    return true;
}

}  // namespace platform
