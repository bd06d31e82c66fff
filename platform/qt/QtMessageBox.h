#pragma once
// Message boxes on Qt: the presenter that the program installs (see
// platform/MessageBox.h). The buttons carry the Japanese texts of the system's
// boxes; Escape and the close box answer the box's cancel button when it has
// one.
#include <string>

#include "platform/MessageBox.h"

namespace platform {

class QtMessageBoxPresenter final : public IMessageBoxPresenter {
public:
    // `title`: the caption of a box shown without one (the program's title;
    // empty: the toolkit's choice, the executable's name).
    explicit QtMessageBoxPresenter(const char16_t* title = u"") : m_title(title) {}

    int32_t Show(void* owner, const char16_t* text, const char16_t* caption, uint32_t type) override;

private:
    std::u16string m_title;
};

}  // namespace platform
