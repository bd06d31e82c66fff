#pragma once
// The edit core's platform services on the program's host window: the input
// method of the window for one message, the window's clipboard text, and the
// one popup menu that every text field shares (created on first use, its
// items appended once by the first field that shows it, destroyed by the
// host's teardown).
#include <cstdint>
#include <memory>

#include "platform/HostWindow.h"
#include "windows/edit/EditPlatform.h"

class CQRKWindowCtrl;

// The longest IME result a field takes (UTF-16 units): a longer result is
// refused whole and reported, never cut.
inline constexpr int32_t kQRKEditImeResultLimit = 65536;

// The input method of the host window while one message is handled: the
// composition window and font go to the window, the result string is the
// message's text.
class QRKEditHostIme final : public IQRKEditIme {
public:
    QRKEditHostIme(platform::IHostWindow* window, const platform::WindowMessage& message) noexcept
        : m_window(window), m_message(message) {}

    void SetCompositionPoint(int32_t clientX, int32_t clientY) override;
    void SetCompositionFontHeight(int32_t height) override;
    // The message's text when it is a composition message with a result.
    bool GetResultString(CUStr_base<64>& out) override;

private:
    platform::IHostWindow* m_window;
    const platform::WindowMessage& m_message;
};

// The window's clipboard text for the core; without a clipboard every call fails.
class QRKEditHostClipboard final : public IQRKEditClipboard {
public:
    explicit QRKEditHostClipboard(platform::ITextClipboard* clipboard = nullptr) noexcept : m_clipboard(clipboard) {}
    void SetTarget(platform::ITextClipboard* clipboard) noexcept { m_clipboard = clipboard; }

    bool SetUnicodeText(const char16_t* text, uint32_t length) override;
    bool GetUnicodeText(CUStr_base<64>& out) override;
    bool HasText(bool* opened) override;

private:
    platform::ITextClipboard* m_clipboard;
};

// QRKSharedPopupMenu: the holder of the shared context menu. Get makes the
// menu on the host's window the first time (registering its destruction in
// the host's last teardown list); the fields set the built flag once they
// have appended their items.
class QRKSharedPopupMenu final : public IQRKEditPopupMenu {
public:
    QRKSharedPopupMenu() noexcept = default;
    explicit QRKSharedPopupMenu(CQRKWindowCtrl* host) noexcept : m_host(host) {}
    ~QRKSharedPopupMenu() override;
    QRKSharedPopupMenu(const QRKSharedPopupMenu&) = delete;
    QRKSharedPopupMenu& operator=(const QRKSharedPopupMenu&) = delete;

    // The host whose window the menu belongs to (null: the published host).
    void SetHost(CQRKWindowCtrl* host) noexcept { m_host = host; }

    bool Get() override;
    int32_t GetBuilt() const override { return m_built; }
    void SetBuilt(int32_t built) override { m_built = built; }
    bool AppendItem(uint32_t id, const char* text) override;
    bool AppendSeparator() override;
    void EnableItemAt(uint32_t position, bool enabled) override;
    uint32_t Track(int32_t clientX, int32_t clientY) override;

    platform::IPopupMenu* GetMenu() const noexcept { return m_menu.get(); }
    platform::IHostWindow* GetOwner() const noexcept { return m_owner; }
    // The teardown callback: destroys the menu (the holder stays usable and
    // makes a new one on its next Get).
    static void DestroyMenuCallback(void* holder);

private:
    CQRKWindowCtrl* m_host = nullptr;
    std::unique_ptr<platform::IPopupMenu> m_menu;
    platform::IHostWindow* m_owner = nullptr;
    int32_t m_built = 0;
    // The teardown record is registered once per host.
    CQRKWindowCtrl* m_registeredWith = nullptr;
};
