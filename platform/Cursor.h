#pragma once
// The mouse cursor as a value drag needs it: where it is on the screen, moving
// it there, hiding and showing it. A drag hides the cursor and pins it at a
// fixed screen point, reads how far it moved each frame and puts it back, so
// that a long drag never runs into the screen's edge.
//
// Some displays refuse to move the cursor (Wayland): SetPos then answers
// false, and the drag measures the motion since the previous frame instead.
//
// The window glue hands out its own (platform/qt/QtCursor); tests hand out a
// scripted one (tests/support/FakeDesktop.h).
#include <cstdint>

namespace platform {

class ICursor {
public:
    virtual ~ICursor() = default;
    // The cursor's position in screen pixels; false when it cannot be read.
    virtual bool GetPos(int32_t& x, int32_t& y) = 0;
    // Moves the cursor; false when the display refuses.
    virtual bool SetPos(int32_t x, int32_t y) = 0;
    // Hides and shows the cursor over the program. Hides nest: each Hide is
    // undone by one Show; a Show without a Hide does nothing.
    virtual void Hide() = 0;
    virtual void Show() = 0;
};

// A hidden cursor pinned at one screen point for the life of a drag. Release
// (or the destructor) puts the cursor back where the drag began and shows it,
// on every way the drag ends: the button released, the focus lost, the window
// destroyed, the program leaving.
class CursorPin {
public:
    CursorPin() noexcept = default;
    ~CursorPin() { Release(); }
    CursorPin(const CursorPin&) = delete;
    CursorPin& operator=(const CursorPin&) = delete;

    // Saves the position, hides the cursor and moves it to the pin. False,
    // nothing changed, while held or without a cursor service.
    bool Begin(ICursor* cursor, int32_t pinX, int32_t pinY) {
        if (m_cursor != nullptr || cursor == nullptr) return false;
        m_cursor = cursor;
        m_pinX = pinX;
        m_pinY = pinY;
        if (!cursor->GetPos(m_savedX, m_savedY)) m_savedX = m_savedY = 0;
        cursor->Hide();
        m_warps = cursor->SetPos(pinX, pinY);
        m_lastX = m_warps ? pinX : m_savedX;
        m_lastY = m_warps ? pinY : m_savedY;
        return true;
    }
    // The motion since the pin was last set (or, where the display refuses
    // to move the cursor, since the previous call). 0, 0 while not held or
    // when the position cannot be read.
    void Motion(int32_t& dx, int32_t& dy) {
        dx = dy = 0;
        int32_t x = 0, y = 0;
        if (m_cursor == nullptr || !m_cursor->GetPos(x, y)) return;
        // 64 bits: positions come from the display and may be anything.
        dx = Clamp(int64_t{x} - m_lastX);
        dy = Clamp(int64_t{y} - m_lastY);
        if (!m_warps) {
            m_lastX = x;
            m_lastY = y;
        }
    }
    // Puts the cursor back on the pin for the next frame's motion.
    void Repin() {
        if (m_cursor != nullptr && m_warps) m_warps = m_cursor->SetPos(m_pinX, m_pinY);
        if (m_cursor != nullptr && !m_warps) {
            // Refused now: measure from where the cursor is from here on.
            int32_t x = 0, y = 0;
            if (m_cursor->GetPos(x, y)) {
                m_lastX = x;
                m_lastY = y;
            }
        }
    }
    // The cursor back where the drag began, shown again; nothing when not held.
    void Release() {
        if (m_cursor == nullptr) return;
        ICursor* cursor = m_cursor;
        m_cursor = nullptr;
        cursor->SetPos(m_savedX, m_savedY);
        cursor->Show();
    }

    bool IsHeld() const noexcept { return m_cursor != nullptr; }
    // Whether the display moved the cursor to the pin.
    bool IsWarping() const noexcept { return m_warps; }
    int32_t SavedX() const noexcept { return m_savedX; }
    int32_t SavedY() const noexcept { return m_savedY; }

private:
    static int32_t Clamp(int64_t v) noexcept {
        return v < -1000000 ? -1000000 : v > 1000000 ? 1000000 : static_cast<int32_t>(v);
    }

    ICursor* m_cursor = nullptr;
    int32_t m_pinX = 0, m_pinY = 0;
    int32_t m_savedX = 0, m_savedY = 0;
    int32_t m_lastX = 0, m_lastY = 0;
    bool m_warps = false;
};

}  // namespace platform
