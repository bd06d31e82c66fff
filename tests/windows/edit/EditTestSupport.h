/*
 * Gives the edit core tests a core built with no font, its text read back per line or joined,
 * caret and selection ends as comparable pairs, and recording clipboard and popup-menu doubles.
 * Every double keeps its state in public fields: a test sets what the core will find (clipboard
 * text present, a clipboard that will not open, a refused set, the command to choose) before it
 * acts, then reads the counters and recorded arguments afterwards.
 */
#pragma once
// Helpers of the edit core tests: cores over given lines, the lines read
// back, and plain clipboard and menu objects that record what the core asks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/edit/EditCore.h"

namespace edit_test {

using Lines = std::vector<std::string>;

inline Lines LinesOf(const CQRKEditCore& core) {
    Lines out;
    for (uint32_t i = 0; i < core.GetLineCount(); ++i) out.emplace_back(core.GetLine(i).GetText());
    return out;
}

inline std::string TextOf(const CQRKEditCore& core) {
    CStr_base<64> text;
    core.GetText(text);
    return text.GetText();
}

// A core without a font (the model needs none) holding text.
inline void Make(CQRKEditCore& core, const std::string& text, bool multiLine = true, uint32_t capacity = 100) {
    // A failed ASSERT here returns only from Make, so the calling test goes on with a half-built
    // core.
    ASSERT_TRUE(core.Create(nullptr, 0, 0, 200, 100, "", multiLine, capacity));
    ASSERT_TRUE(core.SetText(text.c_str()));
}

struct Pos {
    uint32_t line, column;
    // The defaulted comparison lets EXPECT_EQ compare positions directly.
    bool operator==(const Pos&) const = default;
};
inline Pos Caret(const CQRKEditCore& c) { return {c.GetCaretLine(), c.GetCaretColumn()}; }
inline Pos SelStart(const CQRKEditCore& c) { return {c.GetSelStartLine(), c.GetSelStartColumn()}; }
inline Pos SelEnd(const CQRKEditCore& c) { return {c.GetSelEndLine(), c.GetSelEndColumn()}; }

class FakeClipboard final : public IQRKEditClipboard {
public:
    bool SetUnicodeText(const char16_t* t, uint32_t length) override {
        // Counted before the refusal check, so a count of 0 proves the core never tried to set the
        // text.
        ++sets;
        if (refuse) return false;
        text.assign(t, length);
        has = true;
        return true;
    }
    bool GetUnicodeText(CUStr_base<64>& out) override {
        if (!opens || !has) return false;
        out.Assign(text.c_str());
        return true;
    }
    // The open state is reported apart from the result, so the core can tell a clipboard that
    // would not open from one holding no text.
    bool HasText(bool* opened) override {
        *opened = opens;
        return opens && has;
    }
    std::u16string text;
    bool has = false;
    bool opens = true;
    bool refuse = false;
    int sets = 0;
};

class FakeMenu final : public IQRKEditPopupMenu {
public:
    bool Get() override { return available; }
    int32_t GetBuilt() const override { return built; }
    // The core stores its build state here; the menu tests expect 1 after the first showing and no
    // new items for later fields.
    void SetBuilt(int32_t b) override { built = b; }
    bool AppendItem(uint32_t id, const char* text) override {
        items.push_back({id, text, true});
        return true;
    }
    bool AppendSeparator() override {
        // A separator is recorded as id 0 with empty text.
        items.push_back({0, "", true});
        return true;
    }
    void EnableItemAt(uint32_t position, bool enabled) override {
        if (position < items.size()) items[position].enabled = enabled;
    }
    // Keeps the requested position for the tests and returns the preset choice; 0 stands for a
    // dismissed menu.
    uint32_t Track(int32_t x, int32_t y) override {
        ++tracks;
        trackX = x;
        trackY = y;
        return choice;
    }
    struct Item {
        uint32_t id;
        std::string text;
        bool enabled;
    };
    std::vector<Item> items;
    int32_t built = 0;
    bool available = true;
    uint32_t choice = 0;
    int tracks = 0;
    int32_t trackX = 0, trackY = 0;
};

}  // namespace edit_test
