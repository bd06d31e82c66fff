#pragma once
// The mouse cursor on the toolkit: QCursor's position, and hiding as a blank
// override cursor over the whole program. Where the display refuses to move
// the cursor (Wayland), SetPos answers false and leaves it where it is; a
// drag then follows the pointer's motion since the last frame.
#include <cstdint>

#include "platform/Cursor.h"

namespace platform {

class QtCursor final : public ICursor {
public:
    // Shows the cursor again if the program leaves with it hidden.
    ~QtCursor() override;
    bool GetPos(int32_t& x, int32_t& y) override;
    bool SetPos(int32_t x, int32_t y) override;
    void Hide() override;
    void Show() override;
    int32_t HiddenDepth() const noexcept { return m_hidden; }
    // Whether this display moves the cursor at all (false on Wayland).
    static bool CanWarp();

private:
    int32_t m_hidden = 0;
};

}  // namespace platform
