/*
 * Adapts the edit core's input-method, clipboard and popup-menu interfaces to the host window. The
 * IME adapter sends composition placement to the window and reads the committed text from the one
 * message it was built with. Clipboard calls pass straight to a text clipboard and fail when none
 * is set. The menu holder creates the menu on the host's window in Get and registers a teardown
 * callback that resets it; the destructor withdraws that record if the holder goes first, and
 * every menu call does nothing until Get succeeds.
 */
#include "windows/edit/EditHost.h"

#include <string>

#include "host/HostContext.h"
#include "host/WindowCtrl.h"

// ---------------------------------------------------------------------------
// Input method

void QRKEditHostIme::SetCompositionPoint(int32_t clientX, int32_t clientY) {
    if (m_window != nullptr) m_window->SetImeCompositionPoint(clientX, clientY);
}

void QRKEditHostIme::SetCompositionFontHeight(int32_t height) {
    if (m_window != nullptr) m_window->SetImeCompositionFontHeight(height);
}

bool QRKEditHostIme::GetResultString(CUStr_base<64>& out) {
    // Only a composition message whose lParam carries the result flag holds committed text; any
    // other message leaves out untouched.
    if (m_message.code != platform::WM_IME_COMPOSITION || (m_message.lParam & platform::GCS_RESULTSTR) == 0)
        return false;
    if (m_message.text == nullptr || m_message.textLength < 0) return false;
    out.SetLength(0);
    out.AppendN(m_message.text, m_message.textLength);
    return true;
}

// ---------------------------------------------------------------------------
// Clipboard

bool QRKEditHostClipboard::SetUnicodeText(const char16_t* text, uint32_t length) {
    return m_clipboard != nullptr && text != nullptr && m_clipboard->SetText(text, length);
}

bool QRKEditHostClipboard::GetUnicodeText(CUStr_base<64>& out) {
    std::u16string text;
    if (m_clipboard == nullptr || !m_clipboard->GetText(text)) return false;
    out.SetLength(0);
    // AppendN takes an int32 length, so a clipboard text longer than INT32_MAX units is cut at
    // that count.
    out.AppendN(text.c_str(), static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX)));
    return true;
}

bool QRKEditHostClipboard::HasText(bool* opened) {
    if (m_clipboard == nullptr) {
        // Without a clipboard, opened reads false so the caller never takes the clipboard as open.
        if (opened != nullptr) *opened = false;
        return false;
    }
    return m_clipboard->HasText(opened);
}

// ---------------------------------------------------------------------------
// The shared popup menu

QRKSharedPopupMenu::~QRKSharedPopupMenu() {
    // A holder that goes before its host takes its teardown record back.
    if (m_registeredWith != nullptr && QRKCurrentHost() != nullptr && QRKCurrentHost()->host == m_registeredWith)
        m_registeredWith->RemoveTeardown(CQRKWindowCtrl::kTeardownLists - 1, &DestroyMenuCallback, this);
}

bool QRKSharedPopupMenu::Get() {
    if (m_menu != nullptr) return true;
    CQRKWindowCtrl* host = m_host;
    // With no host set, the host published in the current context owns the menu.
    if (host == nullptr && QRKCurrentHost() != nullptr) host = QRKCurrentHost()->host;
    if (host == nullptr) return false;
    m_owner = &host->GetWindow();
    // A freshly made menu is empty, so the built flag returns to 0 and the next field shown
    // appends its items again.
    m_built = 0;
    m_menu = m_owner->CreatePopupMenu();
    if (m_menu == nullptr) return false;
    // Registering only for a different host keeps one teardown record per host; because
    // DestroyMenuCallback clears m_registeredWith, a menu made after teardown registers anew.
    if (m_registeredWith != host) {
        host->AddTeardown(CQRKWindowCtrl::kTeardownLists - 1, &DestroyMenuCallback, this);
        m_registeredWith = host;
    }
    return true;
}

void QRKSharedPopupMenu::DestroyMenuCallback(void* holder) {
    auto* self = static_cast<QRKSharedPopupMenu*>(holder);
    self->m_menu.reset();
    self->m_registeredWith = nullptr;
}

bool QRKSharedPopupMenu::AppendItem(uint32_t id, const char* text) {
    return m_menu != nullptr && m_menu->AppendItem(id, text);
}

bool QRKSharedPopupMenu::AppendSeparator() { return m_menu != nullptr && m_menu->AppendSeparator(); }

void QRKSharedPopupMenu::EnableItemAt(uint32_t position, bool enabled) {
    if (m_menu != nullptr) m_menu->EnableItemAt(position, enabled);
}

uint32_t QRKSharedPopupMenu::Track(int32_t clientX, int32_t clientY) {
    // Without a menu nothing is shown and 0 is returned.
    return m_menu != nullptr ? m_menu->Track(clientX, clientY) : 0;
}
