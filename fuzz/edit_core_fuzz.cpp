// libFuzzer target for the text edit core: random user edits over
// code-page-932 text.
//
// The input's first byte chooses the mode (single- or multi-line) and the undo
// ring (large enough for every edit, or one to four records so that the ring
// wraps); the next bytes build the start text from fragments that the editor
// must survive: ASCII, two-byte characters (some with a trail byte in the lead
// range), lone lead bytes that end up at a line's end or pair with what follows,
// half-width katakana, tabs, "%" and every kind of line break. The rest is a
// sequence of user actions: keys with and without Shift, typed characters and
// the Ctrl codes, pastes of random clipboard texts, IME results, mouse clicks
// and drags (selections, moves and copies of the selected text), the wheel,
// context-menu commands, undo and redo.
//
// After every action: caret, selection and every record-free position lie
// inside the text on character starts, the selection is ordered, no line holds
// a line break and a single-line core holds one line; an undo followed by a
// redo gives the same text back. At the end, with nothing dropped from the
// ring, undoing everything gives the start text and redoing everything the
// final one; with a small ring, redoing what could be undone gives the final
// text. An input stops early once the text has grown past 8 KB.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/host/text/TileFontTestSupport.h"
#include "windows/edit/EditCore.h"

namespace {

// A failed check names its line, then aborts.
void CheckAt(bool ok, int line) {
    if (ok) return;
    std::fprintf(stderr, "edit_core_fuzz: check at line %d failed\n", line);
    std::abort();
}
#define Check(ok) CheckAt((ok), __LINE__)

class Clipboard final : public IQRKEditClipboard {
public:
    bool SetUnicodeText(const char16_t* t, uint32_t length) override {
        text.assign(t, length);
        has = true;
        return true;
    }
    bool GetUnicodeText(CUStr_base<64>& out) override {
        if (!has) return false;
        out.Assign(text.c_str());
        return true;
    }
    bool HasText(bool* opened) override {
        *opened = true;
        return has;
    }
    std::u16string text;
    bool has = false;
};

class Ime final : public IQRKEditIme {
public:
    void SetCompositionPoint(int32_t, int32_t) override {}
    void SetCompositionFontHeight(int32_t) override {}
    bool GetResultString(CUStr_base<64>& out) override {
        out.Assign(result.c_str());
        return true;
    }
    std::u16string result;
};

class Menu final : public IQRKEditPopupMenu {
public:
    bool Get() override { return true; }
    int32_t GetBuilt() const override { return built; }
    void SetBuilt(int32_t b) override { built = b; }
    bool AppendItem(uint32_t, const char*) override { return true; }
    bool AppendSeparator() override { return true; }
    void EnableItemAt(uint32_t, bool) override {}
    uint32_t Track(int32_t, int32_t) override { return choice; }
    int32_t built = 0;
    uint32_t choice = 0;
};

// The reader of the input: bytes in order, zeros once they run out.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Next() { return at < size ? data[at++] : 0; }
};

// Fragments of start texts; the last three are line breaks.
constexpr const char* kFragments[] = {
    "a",    "b",    " ",    "%",    "\t",   "\t\t", "\x82\xA0", "\x83\x83", "\x81\x40", "\x88\x9F", "\x81",
    "\x83", "\xE0", "\xFC", "\xB1", "\xA0", "@",    "\x93\xFA", "\r\n",     "\n",       "\r"};
constexpr uint32_t kFragmentCount = sizeof(kFragments) / sizeof(kFragments[0]);

// UTF-16 units of clipboard texts and IME results: ASCII, breaks, Japanese,
// characters without a code-page-932 form and a lone surrogate.
constexpr char16_t kUnits[] = {u'a', u'b', u'%', u'\t', u' ', u'\r', u'\n', u'\u3042', u'\u65E5',
                               u'\uFF71', u'\u00E9', char16_t(0xD800), u'@', u'\u30FC'};
constexpr uint32_t kUnitCount = sizeof(kUnits) / sizeof(kUnits[0]);

// Keys of the key handler.
constexpr uint32_t kKeys[] = {0x25, 0x27, 0x24, 0x23, 0x26, 0x28, 0x21, 0x22, 0x08, 0x2E, 0x09, 0x0D, 0x1B, 0x5D};
constexpr uint32_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);

// Characters: printable ones and the Ctrl codes.
constexpr uint32_t kChars[] = {'a', 'z', ' ', '%', '~', 1, 3, 22, 24, 25, 26, 8, 9, 13, 27, 127, 0xA0};
constexpr uint32_t kCharCount = sizeof(kChars) / sizeof(kChars[0]);

// Context-menu commands (0: dismissed).
constexpr uint32_t kCommands[] = {0, 35000, 35001, 35002, 35003, 35005, 35006, 35007};

std::u16string RandomUnits(Reader& in) {
    std::u16string s;
    const uint32_t n = in.Next() % 8;
    for (uint32_t i = 0; i < n; ++i) s += kUnits[in.Next() % kUnitCount];
    return s;
}

// A point in or around the 200 x 63 text area.
int32_t Coordinate(Reader& in, int32_t extent) { return int32_t(in.Next()) * (extent + 80) / 255 - 40; }

bool OnStart(const CStr_base<64>& line, uint32_t column) {
    return column <= uint32_t(line.GetLength()) && !EditLineIsInsideChar(line.GetText(), column);
}

std::string Text(const CQRKEditCore& core) {
    CStr_base<64> text;
    core.GetText(text);
    return std::string(text.GetText(), size_t(text.GetLength()));
}

void CheckState(const CQRKEditCore& core) {
    const uint32_t count = core.GetLineCount();
    Check(count >= 1);
    if (!core.IsMultiLine()) Check(count == 1);
    for (uint32_t i = 0; i < count; ++i) {
        const CStr_base<64>& line = core.GetLine(i);
        Check(std::strlen(line.GetText()) == size_t(line.GetLength()));
        Check(std::strpbrk(line.GetText(), "\r\n") == nullptr);
    }
    Check(core.GetCaretLine() < count && OnStart(core.GetLine(core.GetCaretLine()), core.GetCaretColumn()));
    if (!core.HasSelection()) return;
    const uint32_t sl = core.GetSelStartLine(), el = core.GetSelEndLine();
    Check(sl < count && el < count);
    Check(OnStart(core.GetLine(sl), core.GetSelStartColumn()));
    Check(OnStart(core.GetLine(el), core.GetSelEndColumn()));
    Check(sl < el || (sl == el && core.GetSelStartColumn() < core.GetSelEndColumn()));
    Check(core.GetDragMode() >= 0 && core.GetDragMode() <= 2);
}

CQRKTileFontCore& Font() {
    static CQRKTileFontCore font;
    if (!font.IsCreated()) Check(tilefont_test::MakeFont(font, 10, 23, 0, 6));
    return font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Reader in{data, size};
    const uint8_t mode = in.Next();
    const bool multi = (mode & 1) != 0;
    // The large ring never drops a record: each action takes at most two.
    const bool smallRing = (mode & 2) != 0;
    const uint32_t capacity = smallRing ? 1 + (mode >> 2) % 4 : uint32_t(2 * size + 8);

    std::string start;
    const uint32_t pieces = in.Next() % 24;
    for (uint32_t i = 0; i < pieces; ++i) {
        const uint32_t k = in.Next() % (multi ? kFragmentCount : kFragmentCount - 3);
        start += kFragments[k];
    }

    CQRKEditCore core;
    Clipboard clipboard;
    Ime ime;
    Menu menu;
    Check(core.Create(&Font(), 0, 0, 200, 63, "", multi, capacity));
    Check(core.SetText(start.c_str()));
    Check(Text(core) == [&] {
        // Every break reads back as LF.
        std::string s;
        for (size_t i = 0; i < start.size(); ++i) {
            if (start[i] == '\r') {
                s += '\n';
                if (i + 1 < start.size() && start[i + 1] == '\n') ++i;
            } else {
                s += start[i];
            }
        }
        return s;
    }());
    const std::string initial = Text(core);
    core.SetClipboard(&clipboard);
    core.SetPopupMenu(&menu);
    CheckState(core);

    while (in.More()) {
        const uint8_t op = in.Next();
        switch (op % 12) {
        case 0:
        case 1:
            core.OnKeyDown(kKeys[in.Next() % kKeyCount], (op & 0x10) != 0, (op & 0x20) != 0);
            break;
        case 2:
        case 3:
            core.OnChar(kChars[in.Next() % kCharCount]);
            break;
        case 4:
            clipboard.text = RandomUnits(in);
            clipboard.has = (op & 0x10) == 0;
            core.OnChar(22);
            break;
        case 5: {
            ime.result = RandomUnits(in);
            core.OnImeStartComposition(&ime);
            core.OnImeComposition(&ime, 0, (op & 0x10) != 0 ? 0 : 0x800);
            core.OnImeEndComposition();
            break;
        }
        case 6: {  // a click or a drag: press, moves, release
            const bool shift = (op & 0x10) != 0, ctrl = (op & 0x20) != 0;
            core.OnLButtonDown(Coordinate(in, 200), Coordinate(in, 63), shift, false);
            const uint32_t moves = in.Next() % 4;
            for (uint32_t i = 0; i < moves; ++i) core.OnMouseMove(Coordinate(in, 200), Coordinate(in, 63));
            core.OnLButtonUp(Coordinate(in, 200), Coordinate(in, 63), shift, ctrl);
            break;
        }
        case 7:
            if ((op & 0x10) != 0) {
                core.OnLButtonDblClk(Coordinate(in, 200), Coordinate(in, 63), false, false);
            } else {
                core.OnMouseWheel(int32_t(int8_t(in.Next())) * 20);
            }
            break;
        case 8:
            menu.choice = kCommands[in.Next() % 8];
            core.OnRButtonUp(Coordinate(in, 200), Coordinate(in, 63), false, false);
            break;
        case 9:
            core.Undo();
            break;
        case 10:
            core.Redo();
            break;
        case 11: {
            // An undo and its redo give the same text back.
            const std::string before = Text(core);
            if (core.Undo()) {
                CheckState(core);
                Check(core.Redo());
                Check(Text(core) == before);
            }
            break;
        }
        }
        CheckState(core);
        // Copies of copies double the text: stop before an input costs
        // seconds rather than find anything new.
        if (core.GetLineCount() > 512 || Text(core).size() > 8192) break;
    }

    const std::string final = Text(core);
    const int32_t redoable = core.GetRedoCount();
    uint32_t undone = 0;
    while (core.Undo()) {
        CheckState(core);
        ++undone;
    }
    if (!smallRing) Check(Text(core) == initial);
    for (uint32_t i = 0; i < undone; ++i) {
        Check(core.Redo());
        CheckState(core);
    }
    Check(core.GetRedoCount() == redoable);
    Check(Text(core) == final);
    return 0;
}
