#pragma once
// The busy cursor as the toolkit's override cursor over the whole program.
// Shows nest: each Show is undone by one Restore; a Restore without a Show
// does nothing.
#include <cstdint>

#include "platform/WaitCursor.h"

namespace platform {

class QtWaitCursor final : public IWaitCursor {
public:
    ~QtWaitCursor() override;
    void Show() override;
    void Restore() override;
    int32_t Depth() const noexcept { return m_depth; }

private:
    int32_t m_depth = 0;
};

}  // namespace platform
