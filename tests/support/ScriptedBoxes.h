#pragma once
// Message boxes answered on the user's behalf: installed as the presenter for
// as long as the object lives, it answers each box with the next queued
// answer (none left: `whenEmpty`, or the box's default button for
// kDefaultButton) and keeps every box's text (as UTF-8) and type.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/Utf8.h"

namespace testsupport {

class ScriptedBoxes : public platform::IMessageBoxPresenter {
public:
    static constexpr int32_t kDefaultButton = -1;

    explicit ScriptedBoxes(int32_t whenEmpty = platform::IDOK) : m_whenEmpty(whenEmpty) {
        m_previous = platform::SetMessageBoxPresenter(this);
    }
    ~ScriptedBoxes() override { platform::SetMessageBoxPresenter(m_previous); }
    ScriptedBoxes(const ScriptedBoxes&) = delete;
    ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;

    std::deque<int32_t> answers;
    std::vector<std::string> shown;
    std::vector<uint32_t> types;

    int32_t Show(void*, const char16_t* text, const char16_t*, uint32_t type) override {
        std::u16string_view view(text);
        std::string utf8;
        platform::Utf16ToUtf8(view.data(), view.size(), utf8);
        shown.push_back(utf8);
        types.push_back(type);
        if (answers.empty())
            return m_whenEmpty == kDefaultButton ? platform::DefaultMessageBoxResult(type) : m_whenEmpty;
        const int32_t answer = answers.front();
        answers.pop_front();
        return answer;
    }

private:
    int32_t m_whenEmpty;
    platform::IMessageBoxPresenter* m_previous = nullptr;
};

}  // namespace testsupport
