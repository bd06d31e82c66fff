#pragma once
// The system clipboard's text on Qt: Unicode text in, Unicode text out.
#include "platform/HostWindow.h"

namespace platform {

class QtTextClipboard final : public ITextClipboard {
public:
    bool SetText(const char16_t* text, size_t length) override;
    bool GetText(std::u16string& out) override;
    bool HasText(bool* opened) override;
};

}  // namespace platform
