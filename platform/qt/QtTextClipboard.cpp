/*
 * Moves UTF-16 text to and from the application's clipboard through QGuiApplication; each call
 * fails with false when the application has no clipboard.
 */
#include "platform/qt/QtTextClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform {

bool QtTextClipboard::SetText(const char16_t* text, size_t length) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Lengths above INT32_MAX are refused before the cast to qsizetype.
    if (clipboard == nullptr || text == nullptr || length > size_t(INT32_MAX)) return false;
    clipboard->setText(QString::fromUtf16(text, static_cast<qsizetype>(length)));
    return true;
}

bool QtTextClipboard::GetText(std::u16string& out) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return false;
    const QMimeData* data = clipboard->mimeData();
    if (data == nullptr || !data->hasText()) return false;
    const QString text = data->text();
    // The QString's UTF-16 units are copied as they are, with the size counted in units, not
    // characters.
    out.assign(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
    return true;
}

bool QtTextClipboard::HasText(bool* opened) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // opened tells a missing clipboard apart from a clipboard holding no text; both return false.
    if (opened != nullptr) *opened = clipboard != nullptr;
    if (clipboard == nullptr) return false;
    const QMimeData* data = clipboard->mimeData();
    return data != nullptr && data->hasText();
}

}  // namespace platform
