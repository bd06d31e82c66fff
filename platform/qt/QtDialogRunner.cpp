#include "platform/qt/QtDialogRunner.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QValidator>

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtDroppedFiles.h"
#include "platform/qt/QtText.h"

namespace platform {

namespace qt_dialog_runner {

// The text's code page 932 bytes; a character without a form is one "?".
std::string Cp932FromQString(const QString& text) {
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const size_t count = static_cast<size_t>(text.size());
    std::string bytes(Utf16ToCp932MaxBytes(count), '\0');
    const ptrdiff_t n = Utf16ToCp932(units, count, bytes.data(), bytes.size(), nullptr);
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return bytes;
}

// Keeps an edit field's text within a number of code page 932 bytes: an
// input that would exceed it is refused whole.
class Cp932Limit final : public QValidator {
public:
    Cp932Limit(int32_t bytes, QObject* parent) : QValidator(parent), m_bytes(bytes) {}
    State validate(QString& input, int&) const override {
        const ptrdiff_t n = Utf16ToCp932Size(reinterpret_cast<const char16_t*>(input.utf16()),
                                             static_cast<size_t>(input.size()), nullptr);
        return n >= 0 && n <= m_bytes ? Acceptable : Invalid;
    }

private:
    int32_t m_bytes;
};

// A text view's lines: CR LF between lines on the handler's side, one
// paragraph a line in the view.
QString ViewTextFromCp932(const char* text) {
    QString value = QStringFromCp932(text != nullptr ? text : "");
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return value;
}
std::string Cp932FromViewText(QString text) {
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return Cp932FromQString(text);
}

// A list box entry keeps the bytes it was given, so that reading it back and
// sorting see exactly those (a round trip through Unicode is not exact for
// every code page 932 character).
constexpr int kEntryBytesRole = Qt::UserRole;

std::string EntryBytes(const QListWidgetItem* item) {
    const QByteArray bytes = item->data(kEntryBytesRole).toByteArray();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// A static black frame showing a picture: the frame's one-pixel black line,
// and over it the picture copied pixel for pixel from the control's top-left
// corner (its alpha ignored), clipped to the control, as a blit onto the
// frame's rectangle covers it; the rest shows the dialog's background. A
// picture of the control's size (GetControlSize) fills it whole.
class PictureFrame final : public QWidget {
public:
    explicit PictureFrame(QWidget* parent) : QWidget(parent) {}

    void SetPicture(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) {
        m_picture = QImage();
        if (pixels != nullptr && width > 0 && height > 0 && stride >= width) {
            m_picture = QImage(width, height, QImage::Format_RGB32);
            for (int32_t y = 0; y < height; ++y) {
                const uint32_t* from = pixels + static_cast<ptrdiff_t>(y) * stride;
                auto* to = reinterpret_cast<uint32_t*>(m_picture.scanLine(y));
                for (int32_t x = 0; x < width; ++x) to[x] = from[x] | 0xFF000000u;
            }
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (width() <= 0 || height() <= 0) return;
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, 0, width() - 1, height() - 1);
        if (m_picture.isNull()) return;
        const QRect shown = QRect(QPoint(0, 0), m_picture.size()) & rect();
        painter.drawImage(QPoint(0, 0), m_picture, shown);
    }

private:
    QImage m_picture;
};

// The pixel size of the dialogs' face: the desktop's usual Japanese interface
// size, which fits the 13-pixel rows the dialog units are measured in.
constexpr int kFacePixels = 12;
constexpr int kSmallestFacePixels = 9;

class TemplateDialog final : public QDialog, public IDialogControls {
public:
    TemplateDialog(QWidget* parent, const DialogTemplate& dialog, IDialogHandler& handler)
        : QDialog(parent), m_handler(handler), m_acceptsFiles(dialog.acceptsFiles) {
        setObjectName(QString::number(dialog.id));
        setWindowTitle(QStringFromCp932(dialog.title));
        QFont face = font();
        face.setPixelSize(kFacePixels);
        setFont(face);
        const int width = DialogUnitsToPixels(dialog.width, true);
        const int height = DialogUnitsToPixels(dialog.height, false);
        setFixedSize(width, height);
        std::vector<QWidget*> frames;
        QButtonGroup* run = nullptr;  // the radio buttons' run being built
        for (const DialogControl& c : dialog.controls) {
            QWidget* w = Make(c);
            if (c.kind != DialogControlKind::kRadioButton) run = nullptr;
            if (w == nullptr) continue;
            if (auto* radio = qobject_cast<QRadioButton*>(w)) {
                if (run == nullptr) {
                    run = new QButtonGroup(this);
                    run->setExclusive(true);
                }
                run->addButton(radio);
            }
            if (c.id >= 0) {
                w->setObjectName(QString::number(c.id));
                m_controls.emplace(c.id, w);
            }
            if (c.kind == DialogControlKind::kGroupBox) frames.push_back(w);
        }
        // Frames lie under the controls inside them and let their clicks through.
        for (QWidget* frame : frames) {
            frame->setAttribute(Qt::WA_TransparentForMouseEvents);
            frame->lower();
        }
        // Files dropped anywhere on the dialog are the dialog's, also over a
        // field that would otherwise take the path as typed text.
        if (m_acceptsFiles) {
            for (QWidget* child : findChildren<QWidget*>()) child->setAcceptDrops(false);
            setAcceptDrops(true);
        }
    }

    bool Ended() const noexcept { return m_ended; }
    int32_t Result() const noexcept { return m_result; }

    // ---- IDialogControls ----
    bool GetText(int32_t id, std::string& text) override {
        QWidget* w = Find(id);
        if (w == nullptr) return false;
        if (auto* view = qobject_cast<QPlainTextEdit*>(w)) {
            text = Cp932FromViewText(view->toPlainText());
            return true;
        }
        QString value;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) value = edit->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w)) value = button->text();
        else if (auto* label = qobject_cast<QLabel*>(w)) value = label->text();
        else if (auto* group = qobject_cast<QGroupBox*>(w)) value = group->title();
        else if (auto* combo = qobject_cast<QComboBox*>(w)) value = combo->currentText();
        text = Cp932FromQString(value);
        return true;
    }
    void SetText(int32_t id, const char* text) override {
        QWidget* w = Find(id);
        if (w == nullptr) return;
        if (auto* view = qobject_cast<QPlainTextEdit*>(w)) {
            view->setPlainText(ViewTextFromCp932(text));
            return;
        }
        const QString value = QStringFromCp932(text != nullptr ? text : "");
        if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(value);
        else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(value);
        else if (auto* label = qobject_cast<QLabel*>(w)) label->setText(value);
        else if (auto* group = qobject_cast<QGroupBox*>(w)) group->setTitle(value);
    }
    void SetTextLimit(int32_t id, int32_t bytes) override {
        auto* edit = qobject_cast<QLineEdit*>(Find(id));
        if (edit == nullptr) return;
        delete edit->validator();
        edit->setValidator(bytes > 0 ? new Cp932Limit(bytes, edit) : nullptr);
    }
    bool IsChecked(int32_t id) override {
        QAbstractButton* box = Checkable(id);
        return box != nullptr && box->isChecked();
    }
    void SetChecked(int32_t id, bool checked) override {
        QAbstractButton* box = Checkable(id);
        if (box == nullptr || box->isChecked() == checked) return;
        QButtonGroup* run = box->group();
        // An exclusive run keeps one button checked; clearing it is the
        // program's to do, so the run lets go for that moment.
        if (run != nullptr && !checked) run->setExclusive(false);
        box->setChecked(checked);
        if (run != nullptr && !checked) run->setExclusive(true);
    }
    void Enable(int32_t id, bool enabled) override {
        if (QWidget* w = Find(id)) w->setEnabled(enabled);
    }
    bool IsEnabled(int32_t id) override {
        QWidget* w = Find(id);
        return w != nullptr && w->isEnabled();
    }
    bool GetControlSize(int32_t id, int32_t& width, int32_t& height) override {
        QWidget* w = Find(id);
        if (w == nullptr) return false;
        width = w->width();
        height = w->height();
        return true;
    }
    void SetPicture(int32_t id, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) override {
        if (auto* picture = dynamic_cast<PictureFrame*>(Find(id))) picture->SetPicture(pixels, width, height, stride);
    }
    void ClearItems(int32_t id) override {
        if (QComboBox* combo = List(id)) combo->clear();
        if (QListWidget* box = ListBox(id)) {
            const QSignalBlocker quiet(box);
            box->clear();
        }
    }
    int32_t AddItem(int32_t id, const char* text) override {
        const char* bytes = text != nullptr ? text : "";
        if (QListWidget* box = ListBox(id)) return AddEntry(*box, bytes);
        QComboBox* combo = List(id);
        if (combo == nullptr) return -1;
        const int selection = combo->currentIndex();
        combo->addItem(QStringFromCp932(bytes));
        // The first entry of an empty box must not become selected by itself.
        if (combo->currentIndex() != selection) combo->setCurrentIndex(selection);
        return combo->count() - 1;
    }
    void RemoveItem(int32_t id, int32_t index) override {
        if (QListWidget* box = ListBox(id)) {
            if (index < 0 || index >= box->count()) return;
            const QSignalBlocker quiet(box);
            const bool selected = Selected(*box) == index;
            delete box->takeItem(index);
            // The removed entry's selection goes with it, not to a neighbour.
            if (selected) box->clearSelection();
            return;
        }
        QComboBox* combo = List(id);
        if (combo == nullptr || index < 0 || index >= combo->count()) return;
        const int selection = combo->currentIndex();
        combo->removeItem(index);
        // The removed entry's selection goes with it, not to a neighbour.
        if (selection == index) combo->setCurrentIndex(-1);
    }
    int32_t ItemCount(int32_t id) override {
        if (QListWidget* box = ListBox(id)) return box->count();
        QComboBox* combo = List(id);
        return combo != nullptr ? combo->count() : 0;
    }
    bool GetItemText(int32_t id, int32_t index, std::string& text) override {
        if (QListWidget* box = ListBox(id)) {
            if (index < 0 || index >= box->count()) return false;
            text = EntryBytes(box->item(index));
            return true;
        }
        QComboBox* combo = List(id);
        if (combo == nullptr || index < 0 || index >= combo->count()) return false;
        text = Cp932FromQString(combo->itemText(index));
        return true;
    }
    int32_t GetSelection(int32_t id) override {
        if (QListWidget* box = ListBox(id)) return Selected(*box);
        QComboBox* combo = List(id);
        return combo != nullptr ? combo->currentIndex() : -1;
    }
    void SetSelection(int32_t id, int32_t index) override {
        if (QListWidget* box = ListBox(id)) {
            const QSignalBlocker quiet(box);
            if (index >= 0 && index < box->count()) {
                box->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
                box->scrollToItem(box->item(index));
            } else {
                box->clearSelection();
            }
            return;
        }
        QComboBox* combo = List(id);
        if (combo == nullptr) return;
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
    void SetFocus(int32_t id) override {
        QWidget* w = Find(id);
        if (w == nullptr) return;
        w->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
    }
    void End(int32_t result) override {
        if (m_ended) return;
        m_ended = true;
        m_result = result;
        // Outside a handler (a timer's, say) there is nothing to wait for.
        if (m_depth == 0 && isVisible()) QDialog::done(result);
    }

    // Escape and the close box.
    void reject() override { Command(IDCANCEL, kButtonClicked); }

protected:
    // Enter means OK even in a dialog without a default button (one that only
    // a close box ends, say): the handler decides what OK does, as it does
    // for Escape's Cancel. Where a button would take Enter, Qt presses it.
    void keyPressEvent(QKeyEvent* e) override {
        const bool enter = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
                           (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (enter && !ButtonTakesEnter()) {
            e->accept();
            Command(IDOK, kButtonClicked);
            return;
        }
        QDialog::keyPressEvent(e);
    }
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (m_acceptsFiles && DragHoldsLocalFiles(e->mimeData())) e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override {
        if (!m_acceptsFiles) return;
        const DroppedFileList dropped(e->mimeData());
        if (dropped.Empty()) return;
        e->acceptProposedAction();
        if (m_ended) return;
        ++m_depth;
        m_handler.OnDropFiles(*this, dropped.Files());
        --m_depth;
        if (m_ended && m_depth == 0) QDialog::done(m_result);
    }

private:
    QWidget* Find(int32_t id) const {
        const auto it = m_controls.find(id);
        return it != m_controls.end() ? it->second : nullptr;
    }
    QComboBox* List(int32_t id) const { return qobject_cast<QComboBox*>(Find(id)); }
    QListWidget* ListBox(int32_t id) const { return qobject_cast<QListWidget*>(Find(id)); }
    // Check boxes and radio buttons.
    QAbstractButton* Checkable(int32_t id) const {
        QWidget* w = Find(id);
        if (auto* box = qobject_cast<QCheckBox*>(w)) return box;
        return qobject_cast<QRadioButton*>(w);
    }

    static int32_t Selected(const QListWidget& box) {
        const QList<QListWidgetItem*> selected = box.selectedItems();
        return selected.isEmpty() ? -1 : box.row(selected.front());
    }
    // Appends an entry, or in a sorted box inserts it after the entries that
    // do not sort after it; its place.
    static int32_t AddEntry(QListWidget& box, const char* bytes) {
        const QSignalBlocker quiet(&box);
        int at = box.count();
        if (box.property(kSortedProperty).toBool()) {
            at = 0;
            while (at < box.count() && !ListBoxSortsBefore(bytes, EntryBytes(box.item(at)).c_str())) ++at;
        }
        auto* item = new QListWidgetItem(QStringFromCp932(bytes));
        item->setData(kEntryBytesRole, QByteArray(bytes));
        box.insertItem(at, item);
        return at;
    }
    static constexpr const char* kSortedProperty = "ocSorted";

    // Hands a command to the handler; a dialog the handler ended closes once
    // the outermost handler call has returned.
    // Whether Enter is a button's: the default button's (which does nothing
    // while disabled), a focused button's, or a disabled OK button's.
    bool ButtonTakesEnter() const {
        for (const QPushButton* b : findChildren<QPushButton*>()) {
            if (b->isDefault() || (b->autoDefault() && b->hasFocus())) return true;
            if (b->objectName() == QString::number(IDOK) && !b->isEnabled()) return true;
        }
        return false;
    }

    void Command(int32_t id, uint32_t notification) {
        if (m_ended) return;
        ++m_depth;
        m_handler.OnCommand(*this, id, notification);
        --m_depth;
        if (m_ended && m_depth == 0) QDialog::done(m_result);
    }

    static void Place(QWidget* w, const DialogControl& c) {
        w->setGeometry(DialogUnitsToPixels(c.x, true), DialogUnitsToPixels(c.y, false),
                       DialogUnitsToPixels(c.width, true), DialogUnitsToPixels(c.height, false));
    }
    // A label (or check box) whose text does not fit takes a smaller face first (down to
    // kSmallestFacePixels), since growing would run it under the field the
    // template puts right after it; what still does not fit grows.
    void FitLabel(QWidget* w) const {
        for (int pixels = kFacePixels - 1; pixels >= kSmallestFacePixels && w->sizeHint().width() > w->width();
             --pixels) {
            QFont face = w->font();
            face.setPixelSize(pixels);
            w->setFont(face);
        }
        Widen(w);
    }
    // A label of several lines whose wrapped text is taller than its
    // rectangle takes a smaller face (down to kSmallestFacePixels), so that
    // its last lines are not cut off.
    void FitWrappedLabel(QLabel* label) const {
        for (int pixels = kFacePixels - 1;
             pixels >= kSmallestFacePixels && label->heightForWidth(label->width()) > label->height(); --pixels) {
            QFont face = label->font();
            face.setPixelSize(pixels);
            label->setFont(face);
        }
    }
    // A frame's title that is wider than the frame takes a smaller face, as
    // a label does (the frame itself keeps its size).
    void FitTitle(QGroupBox* group) const {
        const auto titleWidth = [group] { return group->fontMetrics().horizontalAdvance(group->title()) + 16; };
        for (int pixels = kFacePixels - 1; pixels >= kSmallestFacePixels && titleWidth() > group->width(); --pixels) {
            QFont face = group->font();
            face.setPixelSize(pixels);
            group->setFont(face);
        }
    }
    // A one-line text that does not fit grows to the right, up to the edge.
    void Widen(QWidget* w) const {
        const int wanted = w->sizeHint().width();
        if (wanted <= w->width()) return;
        w->resize(std::max(w->width(), std::min(wanted, width() - w->x())), w->height());
    }

    QWidget* Make(const DialogControl& c) {
        const QString text = QStringFromCp932(c.text != nullptr ? c.text : "");
        const int32_t id = c.id;
        switch (c.kind) {
            case DialogControlKind::kButton:
            case DialogControlKind::kDefaultButton: {
                auto* button = new QPushButton(text, this);
                Place(button, c);
                button->setAutoDefault(true);
                if (c.kind == DialogControlKind::kDefaultButton) button->setDefault(true);
                connect(button, &QPushButton::clicked, this, [this, id] { Command(id, kButtonClicked); });
                return button;
            }
            case DialogControlKind::kStatic: {
                auto* label = new QLabel(text, this);
                label->setTextFormat(Qt::PlainText);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                Place(label, c);
                if (label->height() >= 2 * label->fontMetrics().height()) {
                    label->setWordWrap(true);
                    FitWrappedLabel(label);
                } else {
                    FitLabel(label);
                }
                return label;
            }
            case DialogControlKind::kGroupBox: {
                auto* group = new QGroupBox(text, this);
                Place(group, c);
                FitTitle(group);
                group->setFocusPolicy(Qt::NoFocus);
                return group;
            }
            case DialogControlKind::kEdit:
            case DialogControlKind::kReadOnlyEdit: {
                auto* edit = new QLineEdit(text, this);
                Place(edit, c);
                edit->setReadOnly(c.kind == DialogControlKind::kReadOnlyEdit);
                return edit;
            }
            case DialogControlKind::kTextView: {
                auto* view = new QPlainTextEdit(this);
                view->setReadOnly(true);
                view->setLineWrapMode(QPlainTextEdit::NoWrap);
                view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
                // Read-only, but its lines can be selected and scrolled with keys.
                view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
                view->setPlainText(ViewTextFromCp932(c.text));
                Place(view, c);
                return view;
            }
            case DialogControlKind::kDropDownList: {
                auto* combo = new QComboBox(this);
                combo->setEditable(false);
                Place(combo, c);
                // Closed it is one row high; the rest of its height is the
                // opened list's.
                const int closed = std::min(combo->sizeHint().height(), combo->height());
                const int row = std::max(1, combo->fontMetrics().height() + 4);
                combo->setMaxVisibleItems(std::max(1, (combo->height() - closed) / row));
                combo->resize(combo->width(), closed);
                connect(combo, &QComboBox::activated, this, [this, id](int) { Command(id, kSelectionChanged); });
                return combo;
            }
            case DialogControlKind::kListBox:
            case DialogControlKind::kSortedListBox: {
                auto* box = new QListWidget(this);
                box->setSelectionMode(QAbstractItemView::SingleSelection);
                box->setProperty(kSortedProperty, c.kind == DialogControlKind::kSortedListBox);
                Place(box, c);
                // Changes made through the controls block the box's signals,
                // so what arrives here is the user's.
                connect(box, &QListWidget::itemSelectionChanged, this, [this, id] { Command(id, kSelectionChanged); });
                return box;
            }
            case DialogControlKind::kCheckBox: {
                auto* box = new QCheckBox(text, this);
                Place(box, c);
                FitLabel(box);
                connect(box, &QCheckBox::clicked, this, [this, id](bool) { Command(id, kButtonClicked); });
                return box;
            }
            case DialogControlKind::kRadioButton: {
                auto* radio = new QRadioButton(text, this);
                Place(radio, c);
                FitLabel(radio);
                // A click (or an arrow key moving through the run) checks it.
                connect(radio, &QRadioButton::clicked, this, [this, id](bool checked) {
                    if (checked) Command(id, kButtonClicked);
                });
                return radio;
            }
            case DialogControlKind::kPicture: {
                auto* picture = new PictureFrame(this);
                Place(picture, c);
                return picture;
            }
        }
        return nullptr;
    }

    IDialogHandler& m_handler;
    const bool m_acceptsFiles;
    std::map<int32_t, QWidget*> m_controls;
    bool m_ended = false;
    int32_t m_result = 0;
    int m_depth = 0;
};

}  // namespace qt_dialog_runner

int32_t QtDialogRunner::RunModal(const DialogTemplate& dialog, IDialogHandler& handler) {
    qt_dialog_runner::TemplateDialog window(m_parent, dialog, handler);
    handler.OnInitDialog(window);
    if (window.Ended()) return window.Result();
    window.exec();
    return window.Result();
}

}  // namespace platform
