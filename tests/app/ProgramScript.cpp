/*
 * Parses a line-based script of user actions and plays it into a program one frame at a time. The
 * actions are keys, typing, pointer and wheel, menu commands, file drops, photographs, and answers
 * to message boxes, file, font and custom dialogs. ParseScript feeds each non-blank, non-comment
 * line to Parser, which expands every command into a flat list of Steps, with Wait steps marking
 * where a frame must pass. ScriptRunner::Frame walks that list, and Perform turns each step into
 * window messages, using the key, button and pointer state the runner tracks. Answer steps only
 * queue an answer: Show, Run, ChooseFont and RunModal take it when the program opens the matching
 * box or dialog, and Busy takes the queued busy moves. Every failure goes through Fail, and Finish
 * adds any steps or queued answers left unused and returns the exit code.
 */
#include "tests/app/ProgramScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdarg>
#include <cstring>
#include <set>
#include <utility>

#include "imagefiles/GdiPlus.h"
#include "platform/Cp932.h"
#include "platform/Cp932Path.h"
#include "platform/Utf8.h"
#include "tests/support/FakeDialogs.h"

namespace acceptance {
namespace {

// The mouse-key state bits of mouse messages and the keys that matter to them.
constexpr uintptr_t kMkLButton = 0x01;
// Mouse-key state bits that MouseKeyState puts in the wParam of the mouse messages that Perform
// and Busy build.
constexpr uintptr_t kMkRButton = 0x02;
constexpr uintptr_t kMkShift = 0x04;
constexpr uintptr_t kMkControl = 0x08;
constexpr uint32_t kVkShift = 0x10;
constexpr uint32_t kVkControl = 0x11;
constexpr uint32_t kVkMenu = 0x12;
// SendKey sends F10 as a system key even with Alt up.
constexpr uint32_t kVkF10 = 0x79;
// One wheel notch: Perform multiplies a wheel step's +1 or -1 by it and puts the result in the
// high word of wParam.
constexpr int32_t kWheelNotch = 120;
// Pointer moves of a drag, one a frame.
constexpr int32_t kDragSteps = 8;

// One entry of the table that VirtualKeyByName searches; the name is compared ignoring case.
struct NamedKey {
    const char* name;
    uint16_t vk;
};

// The Windows names of the keys that are not a letter or a digit.
constexpr NamedKey kKeyNames[] = {
    {"VK_BACK", 0x08},       {"VK_TAB", 0x09},        {"VK_CLEAR", 0x0C},      {"VK_RETURN", 0x0D},
    {"VK_SHIFT", 0x10},      {"VK_CONTROL", 0x11},    {"VK_MENU", 0x12},       {"VK_PAUSE", 0x13},
    {"VK_CAPITAL", 0x14},    {"VK_KANA", 0x15},       {"VK_KANJI", 0x19},      {"VK_ESCAPE", 0x1B},
    {"VK_CONVERT", 0x1C},    {"VK_NONCONVERT", 0x1D}, {"VK_SPACE", 0x20},      {"VK_PRIOR", 0x21},
    {"VK_NEXT", 0x22},       {"VK_END", 0x23},        {"VK_HOME", 0x24},       {"VK_LEFT", 0x25},
    {"VK_UP", 0x26},         {"VK_RIGHT", 0x27},      {"VK_DOWN", 0x28},       {"VK_SNAPSHOT", 0x2C},
    {"VK_INSERT", 0x2D},     {"VK_DELETE", 0x2E},     {"VK_HELP", 0x2F},       {"VK_LWIN", 0x5B},
    {"VK_RWIN", 0x5C},       {"VK_APPS", 0x5D},       {"VK_MULTIPLY", 0x6A},   {"VK_ADD", 0x6B},
    {"VK_SEPARATOR", 0x6C},  {"VK_SUBTRACT", 0x6D},   {"VK_DECIMAL", 0x6E},    {"VK_DIVIDE", 0x6F},
    {"VK_NUMLOCK", 0x90},    {"VK_SCROLL", 0x91},     {"VK_OEM_1", 0xBA},      {"VK_OEM_PLUS", 0xBB},
    {"VK_OEM_COMMA", 0xBC},  {"VK_OEM_MINUS", 0xBD},  {"VK_OEM_PERIOD", 0xBE}, {"VK_OEM_2", 0xBF},
    {"VK_OEM_3", 0xC0},      {"VK_OEM_4", 0xDB},      {"VK_OEM_5", 0xDC},      {"VK_OEM_6", 0xDD},
    {"VK_OEM_7", 0xDE},      {"VK_PROCESSKEY", 0xE5},
};

// One entry of the table that BoxAnswerByName searches, ignoring case.
struct NamedAnswer {
    const char* name;
    int32_t code;
};
constexpr NamedAnswer kAnswers[] = {
    {"IDOK", platform::IDOK},       {"IDCANCEL", platform::IDCANCEL}, {"IDABORT", platform::IDABORT},
    {"IDRETRY", platform::IDRETRY}, {"IDIGNORE", platform::IDIGNORE}, {"IDYES", platform::IDYES},
    {"IDNO", platform::IDNO},       {"IDTRYAGAIN", platform::IDTRYAGAIN}, {"IDCONTINUE", platform::IDCONTINUE},
};

// The buttons of each box type (the low four bits), by result code.
bool BoxHasButton(uint32_t type, int32_t answer) {
    // Only the box-type bits count, so icon or default-button bits in `type` do not change the
    // result. A type outside these cases has no button at all, so Show falls back to the default
    // result for any queued answer.
    switch (type & platform::MB_TYPEMASK) {
        case platform::MB_OK: return answer == platform::IDOK;
        case platform::MB_OKCANCEL: return answer == platform::IDOK || answer == platform::IDCANCEL;
        case platform::MB_ABORTRETRYIGNORE:
            return answer == platform::IDABORT || answer == platform::IDRETRY || answer == platform::IDIGNORE;
        case platform::MB_YESNOCANCEL:
            return answer == platform::IDYES || answer == platform::IDNO || answer == platform::IDCANCEL;
        case platform::MB_YESNO: return answer == platform::IDYES || answer == platform::IDNO;
        case platform::MB_RETRYCANCEL: return answer == platform::IDRETRY || answer == platform::IDCANCEL;
        case platform::MB_CANCELTRYCONTINUE:
            return answer == platform::IDCANCEL || answer == platform::IDTRYAGAIN || answer == platform::IDCONTINUE;
        default: return false;
    }
}

// The attribute lets the compiler check each call's arguments against its format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    // vsnprintf cuts anything past 511 characters and still ends the buffer with a NUL, so long
    // failure texts are cut short rather than overflowing.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The sizes are compared first so std::equal never reads past the end of `b`. Going through
// unsigned char keeps toupper defined for bytes above 0x7F.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A whole token as a number: decimal with an optional sign, or 0x hex.
bool ParseInteger(std::string_view token, int64_t& value) {
    // An empty token is no number; "" and a lone sign both end up here or at the empty check
    // below.
    if (token.empty()) return false;
    int base = 10;
    bool negative = false;
    // At most one leading sign is taken. A second sign is left in the token, and from_chars for an
    // unsigned value does not accept it, so "--5" is refused.
    if (token.front() == '-' || token.front() == '+') {
        negative = token.front() == '-';
        token.remove_prefix(1);
    }
    // The prefix is only taken when digits follow it. "0x" alone stays base 10, from_chars stops
    // at the 'x', and the token is refused.
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        base = 16;
        token.remove_prefix(2);
    }
    // No more than twelve digits, which keeps the magnitude far inside int64_t so the negation
    // below cannot overflow. The largest hex value allowed is 0xFFFFFFFFFFFF.
    if (token.empty() || token.size() > 12) return false;
    uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), magnitude, base);
    // The whole token must be digits: "12ab" or "0x1g" fail here rather than being read as their
    // prefix.
    if (ec != std::errc() || end != token.data() + token.size()) return false;
    value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// The escapes of quoted tokens and of free text: \\ \" \n \r \t \uXXXX.
// UTF-8 out; false with a reason for a bad escape.
bool Unescape(std::string_view in, std::string& out, std::string& why) {
    // `out` is cleared first, so a failed call leaves only the text decoded up to the bad escape.
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        // The backslash is the last character, so nothing follows it to escape.
        if (++i == in.size()) {
            why = "a backslash ends the text";
            return false;
        }
        switch (in[i]) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                int64_t code = 0;
                // Fewer than four characters remain after the 'u'.
                if (in.size() - i - 1 < 4) {
                    why = "\\u needs four hexadecimal digits";
                    return false;
                }
                const std::string digits = "0x" + std::string(in.substr(i + 1, 4));
                // Zero is refused, and so is the surrogate range D800 to DFFF, because a lone
                // surrogate has no valid UTF-8 form. Only characters of the basic plane can be
                // written this way.
                if (!ParseInteger(digits, code) || code <= 0 || code > 0xFFFF || (code >= 0xD800 && code < 0xE000)) {
                    why = "\\u needs four hexadecimal digits of a character";
                    return false;
                }
                char bytes[4];
                // EncodeUtf8 returns the end of what it wrote, which is one to three bytes for a
                // character of the basic plane.
                const char* end = platform::EncodeUtf8(static_cast<uint32_t>(code), bytes);
                out.append(bytes, static_cast<size_t>(end - bytes));
                // This skips the four digits; the loop's own increment then moves past the last of
                // them.
                i += 4;
                break;
            }
            default:
                why = Format("unknown escape \\%c", in[i]);
                return false;
        }
    }
    return true;
}

// Splits the arguments into tokens: runs of non-blanks, or double-quoted text
// (which may hold blanks) with the escapes. False with a reason.
bool Tokenize(std::string_view rest, std::vector<std::string>& tokens, std::string& why) {
    // Each token is appended to `tokens`; on failure the ones already read stay there.
    size_t i = 0;
    while (true) {
        while (i < rest.size() && IsBlank(rest[i])) ++i;
        if (i == rest.size()) return true;
        std::string raw;
        if (rest[i] == '"') {
            size_t j = i + 1;
            while (j < rest.size() && rest[j] != '"') j += rest[j] == '\\' ? 2 : 1;
            if (j >= rest.size()) {
                why = "a quoted argument has no closing quote";
                return false;
            }
            // A closing quote must be followed by a blank or the end of the line: "a"b is refused
            // rather than split.
            if (j + 1 < rest.size() && !IsBlank(rest[j + 1])) {
                why = "a quoted argument runs into the next one";
                return false;
            }
            // These are the contents between the quotes, still escaped.
            raw = std::string(rest.substr(i + 1, j - i - 1));
            i = j + 1;
        } else {
            size_t j = i;
            while (j < rest.size() && !IsBlank(rest[j])) ++j;
            raw = std::string(rest.substr(i, j - i));
            i = j;
        }
        std::string token;
        if (!Unescape(raw, token, why)) return false;
        tokens.push_back(std::move(token));
    }
}

// Free text: the rest of the line, or one quoted argument.
bool FreeText(std::string_view rest, std::string& out, std::string& why) {
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    // A quoted text must be exactly one token, so `"a" "b"` is refused rather than joined.
    if (!rest.empty() && rest.front() == '"') {
        std::vector<std::string> tokens;
        if (!Tokenize(rest, tokens, why)) return false;
        if (tokens.size() != 1) {
            why = "text in quotes must be the only argument";
            return false;
        }
        out = tokens.front();
        return true;
    }
    // Unquoted, the text is the rest of the line with inner blanks kept. `char hello world` types
    // "hello world"; ParseScript has already trimmed the blanks at both ends of the line.
    return Unescape(rest, out, why);
}

// At most 64 letters, digits, '-', '_' or '.', not starting with a dot, so a name holds no '/' and
// cannot be "." or "..".
bool ValidPhotoName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
    });
}

// UTF-8 to code page 932; `representable` false when a character has no
// code page 932 form (it is then a "?").
bool ToCp932(const std::string& utf8, std::string& out, bool& representable) {
    // Text that is not valid UTF-8 fails here, and `representable` is left untouched.
    std::u16string wide;
    if (!platform::Utf8ToUtf16(utf8.data(), utf8.size(), wide)) return false;
    // The buffer is sized for the worst case and then shrunk to the count actually written.
    out.assign(platform::Utf16ToCp932MaxBytes(wide.size()), '\0');
    bool usedDefault = false;
    const ptrdiff_t n = platform::Utf16ToCp932(wide.data(), wide.size(), out.data(), out.size(), &usedDefault);
    if (n < 0) return false;
    out.resize(static_cast<size_t>(n));
    // The converter reports whether it had to put in its default character for something code page
    // 932 cannot hold.
    representable = !usedDefault;
    return true;
}

// A null text gives an empty string. Otherwise the length is counted up to the terminating zero
// unit.
std::string ToUtf8(const char16_t* text) {
    std::string out;
    if (text == nullptr) return out;
    size_t length = 0;
    while (text[length] != 0) ++length;
    // A placeholder rather than a failure, so the box is still recorded and logged.
    if (!platform::Utf16ToUtf8(text, length, out)) out = "(text that is not UTF-16)";
    return out;
}

// `text` must not be null: callers pass "" in place of a missing name.
std::string Cp932ToUtf8(const char* text) {
    const size_t length = std::strlen(text);
    // Cp932DecodedLength sizes the buffer, and the converter's count then gives the length used.
    std::u16string wide(platform::Cp932DecodedLength(text, length), u'\0');
    const ptrdiff_t n = platform::Cp932ToUtf16(text, length, wide.data(), wide.size());
    if (n < 0) return "(text that is not code page 932)";
    std::string out;
    // The result of this conversion is not checked; `out` holds whatever it produced.
    platform::Utf16ToUtf8(wide.data(), static_cast<size_t>(n), out);
    return out;
}

// x goes in the low 16 bits and y in the high 16, each cut to 16 bits. For example (-1, 2) gives
// 0x0002FFFF. Point() keeps script coordinates within signed 16 bits, so nothing is lost for them.
intptr_t PackPoint(int32_t x, int32_t y) {
    return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                                 (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}

// ---- parsing ----------------------------------------------------------------

class Parser {
public:
    // Steps are appended to the caller's vector, which must outlive the parser.
    explicit Parser(std::vector<Step>& steps) : m_steps(steps) {}

    // One line; false with `why`.
    bool Line(int32_t line, std::string_view text, std::string& why) {
        // Every step made for this line is stamped with this number by Make.
        m_line = line;
        size_t i = 0;
        while (i < text.size() && !IsBlank(text[i])) ++i;
        const std::string_view command = text.substr(0, i);
        const std::string_view rest = text.substr(i);
        // While a block is open, every line goes to BlockLine, even one that would be a command
        // outside it.
        if (m_block != kNoBlock) return BlockLine(command, rest, why);
        // Dialog actions have nothing to act on outside a block, so they are refused here rather
        // than reported as unknown commands.
        if (command.substr(0, 7) == "dialog-" || command == "end-dialog")
            return Bad(why, Format("%.*s belongs inside an answer-dialog block", static_cast<int>(command.size()),
                                   command.data()));
        // char and expect-box read free text, so they are handled before the line is split into
        // tokens.
        if (command == "char") return Char(rest, why);
        if (command == "expect-box") {
            // No Wait follows: the check runs in the same frame as the steps before it.
            std::string wanted;
            if (!FreeText(rest, wanted, why)) return false;
            if (wanted.empty()) return Bad(why, "expect-box needs the text to look for");
            Step s = Make(Step::Kind::kExpectBox);
            s.text = wanted;
            m_steps.push_back(s);
            return true;
        }
        // The tokens live until Line returns. m_args points at them so the command handlers below
        // can read them through Arg and Count.
        std::vector<std::string> args;
        if (!Tokenize(rest, args, why)) return false;
        m_args = &args;
        if (command == "frames") return Frames(why);
        if (command == "key") return Key(why);
        if (command == "keydown" || command == "keyup") return KeyHalf(command == "keydown", why);
        if (command == "move") return Move(why);
        if (command == "click" || command == "rclick") return Click(command == "click" ? 0 : 1, why);
        if (command == "tap") return Tap(why);
        if (command == "busy-move") return BusyMove(why);
        if (command == "busy-click") return BusyClick(why);
        if (command == "buttondown") return ButtonDown(why);
        // This releases the left button wherever the pointer last went, then lets one frame pass.
        if (command == "buttonup") {
            if (!Count(0, 0, why)) return false;
            Button(0, false);
            Wait(1);
            return true;
        }
        if (command == "cursor") return Cursor(why);
        if (command == "drag") return Drag(why);
        if (command == "wheel") return Wheel(why);
        if (command == "menu") return Menu(why);
        if (command == "answer-box") return AnswerBox(why);
        if (command == "answer-file") return AnswerFile(why);
        if (command == "answer-font") return AnswerFont(why);
        if (command == "answer-dialog") return AnswerDialog(why);
        if (command == "drop") return Drop(why);
        if (command == "photo") return Photo(why);
        // A close request, then one frame; Frame fails the script if the steps run out while the
        // program still runs.
        if (command == "quit") {
            if (!Count(0, 0, why)) return false;
            m_steps.push_back(Make(Step::Kind::kClose));
            Wait(1);
            return true;
        }
        return Bad(why, Format("unknown command \"%.*s\"", static_cast<int>(command.size()), command.data()));
    }

    // After the last line: false with `why` and its line when a block is open.
    bool Finish(int32_t& line, std::string& why) const {
        // With no block open there is nothing to report.
        if (m_block == kNoBlock) return true;
        // The block's own answer-dialog line is reported, not the last line of the script.
        line = m_steps[m_block].line;
        why = "this answer-dialog block has no end-dialog";
        return false;
    }

private:
    // The value that m_block holds while no answer-dialog block is open.
    static constexpr size_t kNoBlock = static_cast<size_t>(-1);

    // Stores the reason and returns false, so a handler can fail in a single return statement.
    static bool Bad(std::string& why, std::string text) {
        why = std::move(text);
        return false;
    }
    // Every step is stamped with the current script line; Frame logs a new command when that line
    // changes from the step before.
    Step Make(Step::Kind kind) const {
        Step s;
        s.kind = kind;
        s.line = m_line;
        return s;
    }
    // Frame lets `frames` frames pass before the steps after this one run.
    void Wait(int32_t frames) {
        Step s = Make(Step::Kind::kWait);
        s.count = frames;
        m_steps.push_back(s);
    }
    void Pointer(int32_t x, int32_t y) {
        Step s = Make(Step::Kind::kPointer);
        s.x = x;
        s.y = y;
        m_steps.push_back(s);
    }
    // The key code goes in `count` and the direction in `down`; SendKey reads them back.
    void KeyStep(uint32_t vk, bool down) {
        Step s = Make(Step::Kind::kKey);
        s.count = static_cast<int32_t>(vk);
        s.down = down;
        m_steps.push_back(s);
    }
    // `which` is 0 for the left button and 1 for the right; Perform treats every value other than
    // 1 as left.
    void Button(int32_t which, bool down) {
        Step s = Make(Step::Kind::kButton);
        s.count = which;
        s.down = down;
        m_steps.push_back(s);
    }
    // Only valid while Line runs, since m_args points at Line's local token vector.
    const std::string& Arg(size_t i) const { return (*m_args)[i]; }
    // Both bounds are inclusive. For example Count(2, 4) with five tokens gives "takes 2 to 4
    // arguments, not 5".
    bool Count(size_t low, size_t high, std::string& why) const {
        if (m_args->size() >= low && m_args->size() <= high) return true;
        if (low == high) return Bad(why, Format("takes %zu argument%s, not %zu", low, low == 1 ? "" : "s", m_args->size()));
        return Bad(why, Format("takes %zu to %zu arguments, not %zu", low, high, m_args->size()));
    }
    // Both bounds are inclusive; the reason names `what` and quotes the token or the value.
    bool Number(size_t i, int64_t low, int64_t high, const char* what, int64_t& value, std::string& why) const {
        if (!ParseInteger(Arg(i), value)) return Bad(why, Format("%s \"%s\" is not a number", what, Arg(i).c_str()));
        if (value < low || value > high)
            return Bad(why, Format("%s %lld is outside %lld..%lld", what, static_cast<long long>(value),
                                   static_cast<long long>(low), static_cast<long long>(high)));
        return true;
    }
    // Client coordinates: what a mouse message can carry (signed 16-bit).
    bool Point(size_t i, int32_t& x, int32_t& y, std::string& why) const {
        // This is the range of a signed 16-bit value, which is what PackPoint keeps.
        int64_t vx = 0, vy = 0;
        if (!Number(i, -32768, 32767, "x", vx, why) || !Number(i + 1, -32768, 32767, "y", vy, why)) return false;
        x = static_cast<int32_t>(vx);
        y = static_cast<int32_t>(vy);
        return true;
    }

    // This adds one Wait of 1 to 100000 frames.
    bool Frames(std::string& why) {
        int64_t n = 0;
        if (!Count(1, 1, why) || !Number(0, 1, 100000, "the frame count", n, why)) return false;
        Wait(static_cast<int32_t>(n));
        return true;
    }
    // "ctrl+shift+s" gives the modifiers Control then Shift and the key S. The modifier names are
    // case-insensitive, and each may appear once.
    bool Key(std::string& why) {
        if (!Count(1, 1, why)) return false;
        std::string_view spec = Arg(0);
        std::vector<uint32_t> modifiers;
        // The loop stops at a '+' that ends the spec, so that '+' stays in the key name. "a+" is
        // then looked up whole and refused.
        for (size_t plus; (plus = spec.find('+')) != std::string_view::npos && plus + 1 < spec.size();) {
            const std::string_view mod = spec.substr(0, plus);
            uint32_t vk = 0;
            if (EqualsNoCase(mod, "ctrl")) vk = kVkControl;
            else if (EqualsNoCase(mod, "shift")) vk = kVkShift;
            else if (EqualsNoCase(mod, "alt")) vk = kVkMenu;
            else return Bad(why, Format("unknown modifier \"%.*s\" (ctrl, shift, alt)", static_cast<int>(mod.size()), mod.data()));
            if (std::find(modifiers.begin(), modifiers.end(), vk) != modifiers.end())
                return Bad(why, "a modifier is named twice");
            modifiers.push_back(vk);
            spec.remove_prefix(plus + 1);
        }
        const uint32_t vk = VirtualKeyByName(spec);
        if (vk == 0) return Bad(why, Format("unknown key \"%.*s\"", static_cast<int>(spec.size()), spec.data()));
        // Order: modifiers down in the order written, the key down, one frame, the key up, the
        // modifiers up in reverse order, one frame. "ctrl+s" gives Control down, S down, wait, S
        // up, Control up, wait.
        for (uint32_t m : modifiers) KeyStep(m, true);
        KeyStep(vk, true);
        Wait(1);
        KeyStep(vk, false);
        for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) KeyStep(*m, false);
        Wait(1);
        return true;
    }
    // A single press or release with no modifiers, for holding a key across other commands.
    bool KeyHalf(bool down, std::string& why) {
        if (!Count(1, 1, why)) return false;
        const uint32_t vk = VirtualKeyByName(Arg(0));
        if (vk == 0) return Bad(why, Format("unknown key \"%s\"", Arg(0).c_str()));
        KeyStep(vk, down);
        Wait(1);
        return true;
    }
    // The text is typed as WM_CHAR messages, one per UTF-16 unit, all in one frame. A character
    // outside the basic plane therefore arrives as two surrogate units.
    bool Char(std::string_view rest, std::string& why) {
        std::string text;
        if (!FreeText(rest, text, why)) return false;
        std::u16string units;
        if (text.empty() || !platform::Utf8ToUtf16(text.data(), text.size(), units) || units.empty())
            return Bad(why, "char needs text (UTF-8) to type");
        for (char16_t unit : units) {
            Step s = Make(Step::Kind::kSend);
            s.message = platform::WM_CHAR;
            s.wParam = unit;
            m_steps.push_back(s);
        }
        Wait(1);
        return true;
    }
    // A pointer move, then one frame.
    bool Move(std::string& why) {
        int32_t x = 0, y = 0;
        if (!Count(2, 2, why) || !Point(0, x, y, why)) return false;
        Pointer(x, y);
        Wait(1);
        return true;
    }
    // Each phase gets its own frame: move, frame, button down, frame, button up, frame. Perform
    // keeps the button state, so the up message carries no button bit.
    bool Click(int32_t which, std::string& why) {
        int32_t x = 0, y = 0;
        if (!Count(2, 2, why) || !Point(0, x, y, why)) return false;
        Pointer(x, y);
        Wait(1);
        Button(which, true);
        Wait(1);
        Button(which, false);
        Wait(1);
        return true;
    }
    // The pointer there and the left button down and up, all before the
    // next frame.
    bool Tap(std::string& why) {
        int32_t x = 0, y = 0;
        if (!Count(2, 2, why) || !Point(0, x, y, why)) return false;
        Pointer(x, y);
        Button(0, true);
        Button(0, false);
        Wait(1);
        return true;
    }
    // No Wait follows: Perform only queues the point, and Busy sends it when the program next
    // reports it is busy.
    bool BusyMove(std::string& why) {
        int32_t x = 0, y = 0;
        if (!Count(2, 2, why) || !Point(0, x, y, why)) return false;
        Step s = Make(Step::Kind::kBusyMove);
        s.x = x;
        s.y = y;
        m_steps.push_back(s);
        return true;
    }
    // Two tokens give a click; four give a click and then a pointer move to the second point.
    bool BusyClick(std::string& why) {
        int32_t x = 0, y = 0;
        if (!Count(2, 4, why)) return false;
        // Count allows three, so three is refused here.
        if (m_args->size() == 3) return Bad(why, "takes 2 or 4 arguments, not 3");
        if (!Point(0, x, y, why)) return false;
        Step s = Make(Step::Kind::kBusyClick);
        s.x = x;
        s.y = y;
        // The second point rides in fields a busy click otherwise leaves unused: `down` marks the
        // move, `message` holds x, and `wParam` holds y as 32 bits. Perform casts them back, so y
        // = -5 is stored as 0xFFFFFFFB and read back as -5.
        if (m_args->size() == 4) {
            int32_t toX = 0, toY = 0;
            if (!Point(2, toX, toY, why)) return false;
            s.down = true;
            s.message = static_cast<uint32_t>(toX);
            s.wParam = static_cast<uintptr_t>(static_cast<uint32_t>(toY));
        }
        m_steps.push_back(s);
        return true;
    }
    // The left button stays down until a buttonup; the drag moves in between come from move
    // commands.
    bool ButtonDown(std::string& why) {
        int32_t x = 0, y = 0;
        if (!Count(2, 2, why) || !Point(0, x, y, why)) return false;
        Pointer(x, y);
        Wait(1);
        Button(0, true);
        Wait(1);
        return true;
    }
    // This goes to input.MoveCursor rather than through a mouse message, then one frame passes.
    bool Cursor(std::string& why) {
        int32_t x = 0, y = 0;
        if (!Count(2, 2, why) || !Point(0, x, y, why)) return false;
        Step s = Make(Step::Kind::kCursor);
        s.x = x;
        s.y = y;
        m_steps.push_back(s);
        Wait(1);
        return true;
    }
    // Eight evenly spaced pointer moves, one per frame, between the button down and up. From (0,0)
    // to (80,40) they are (10,5), (20,10), and so on up to (80,40). The last step is always
    // exactly the end point.
    bool Drag(std::string& why) {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!Count(4, 4, why) || !Point(0, x1, y1, why) || !Point(2, x2, y2, why)) return false;
        Pointer(x1, y1);
        Wait(1);
        Button(0, true);
        Wait(1);
        for (int32_t i = 1; i <= kDragSteps; ++i) {
            Pointer(x1 + (x2 - x1) * i / kDragSteps, y1 + (y2 - y1) * i / kDragSteps);
            Wait(1);
        }
        Button(0, false);
        Wait(1);
        return true;
    }
    // Three or four tokens: the point, the notches (-100 to 100, and not 0), and an optional held
    // modifier.
    bool Wheel(std::string& why) {
        int32_t x = 0, y = 0;
        int64_t notches = 0;
        if (!Count(3, 4, why) || !Point(0, x, y, why) || !Number(2, -100, 100, "the notch count", notches, why))
            return false;
        if (notches == 0) return Bad(why, "the wheel must turn at least one notch");
        uint32_t modifier = 0;
        if (m_args->size() == 4) {
            // Unlike the key command, these modifier names are matched case-sensitively.
            if (Arg(3) == "ctrl") modifier = kVkControl;
            else if (Arg(3) == "shift") modifier = kVkShift;
            else return Bad(why, Format("unknown wheel modifier \"%s\" (ctrl, shift)", Arg(3).c_str()));
        }
        Pointer(x, y);
        Wait(1);
        if (modifier != 0) {
            KeyStep(modifier, true);
            Wait(1);
        }
        // One wheel step per notch, each followed by a frame. For example -3 gives three steps of
        // -1.
        for (int64_t i = 0; i < (notches < 0 ? -notches : notches); ++i) {
            Step s = Make(Step::Kind::kWheel);
            s.count = notches < 0 ? -1 : 1;
            m_steps.push_back(s);
            Wait(1);
        }
        if (modifier != 0) {
            KeyStep(modifier, false);
            Wait(1);
        }
        return true;
    }
    // The command id, from 1 to 0xFFFF, becomes the wParam of a WM_COMMAND message.
    bool Menu(std::string& why) {
        int64_t id = 0;
        if (!Count(1, 1, why) || !Number(0, 1, 0xFFFF, "the command id", id, why)) return false;
        Step s = Make(Step::Kind::kSend);
        s.message = platform::WM_COMMAND;
        s.wParam = static_cast<uintptr_t>(id);
        m_steps.push_back(s);
        Wait(1);
        return true;
    }
    // BoxAnswerByName returns 0 for a name it does not know. The answer is only queued, so no
    // frame passes.
    bool AnswerBox(std::string& why) {
        if (!Count(1, 1, why)) return false;
        const int32_t answer = BoxAnswerByName(Arg(0));
        if (answer == 0) return Bad(why, Format("unknown answer \"%s\" (IDOK, IDCANCEL, IDYES, IDNO, ...)", Arg(0).c_str()));
        Step s = Make(Step::Kind::kAnswerBox);
        s.count = answer;
        m_steps.push_back(s);
        return true;
    }
    // `down` true means a path was given; the bare word cancel means the dialog is cancelled.
    bool AnswerFile(std::string& why) {
        if (!Count(1, 1, why)) return false;
        Step s = Make(Step::Kind::kAnswerFile);
        s.down = Arg(0) != "cancel";
        if (s.down) s.text = Arg(0);
        // An empty path can only come from a quoted "".
        if (s.down && s.text.empty()) return Bad(why, "an empty path");
        m_steps.push_back(s);
        return true;
    }
    // Either the single word cancel, or a face, a size in tenths of a point, and a style ("-" for
    // none).
    bool AnswerFont(std::string& why) {
        Step s = Make(Step::Kind::kAnswerFont);
        if (m_args->size() == 1 && Arg(0) == "cancel") {
            m_steps.push_back(s);
            return true;
        }
        int64_t size = 0;
        if (!Count(3, 3, why) || !Number(1, 1, 100000, "the size in tenths of a point", size, why)) return false;
        s.down = true;
        s.text = Arg(0);
        if (s.text.empty()) return Bad(why, "an empty face");
        s.count = static_cast<int32_t>(size);
        // The letters of "bius" set bits 0 to 3: b=1, i=2, u=4, s=8. For example "bu" gives 5,
        // which ChooseFont decodes. A repeated letter just sets its bit again.
        if (Arg(2) != "-") {
            for (const char c : Arg(2)) {
                const char* letters = "bius";
                const char* at = std::strchr(letters, c);
                // strchr finds the terminating NUL of "bius" when c is 0, so that case is refused
                // separately.
                if (c == 0 || at == nullptr)
                    return Bad(why, Format("the style \"%s\" is not letters of \"bius\" (or \"-\")", Arg(2).c_str()));
                s.x |= 1 << (at - letters);
            }
        }
        m_steps.push_back(s);
        return true;
    }
    // This opens a block: m_block remembers this step's index, and the following lines add to its
    // actions until end-dialog.
    bool AnswerDialog(std::string& why) {
        int64_t id = 0;
        if (!Count(1, 1, why) || !Number(0, 1, 0xFFFF, "the template number", id, why)) return false;
        Step s = Make(Step::Kind::kAnswerDialog);
        s.count = static_cast<int32_t>(id);
        m_block = m_steps.size();
        m_steps.push_back(s);
        return true;
    }
    // A line inside an answer-dialog block: one action on the dialog, or its end.
    bool BlockLine(std::string_view command, std::string_view rest, std::string& why) {
        std::vector<std::string> args;
        if (!Tokenize(rest, args, why)) return false;
        m_args = &args;
        if (command == "end-dialog") {
            if (!Count(0, 0, why)) return false;
            m_block = kNoBlock;
            return true;
        }
        // Blocks do not nest; a dialog opened from inside this one is answered by the next block
        // in the script.
        if (command == "answer-dialog")
            return Bad(why, "an answer-dialog block cannot hold another: the answer of a dialog that this one "
                            "opens is the next block, after this one's end-dialog");
        // Most actions take the control id as their first token, and it is checked after the
        // switch.
        DialogAction a;
        a.line = m_line;
        int64_t number = 0;
        if (command == "dialog-type") {
            if (!Count(2, 2, why)) return false;
            a.kind = DialogAction::Kind::kType;
            a.text = Arg(1);
        } else if (command == "dialog-tick") {
            if (!Count(2, 2, why) || !Number(1, 0, 1, "the tick", number, why)) return false;
            a.kind = DialogAction::Kind::kTick;
            a.value = static_cast<int32_t>(number);
        } else if (command == "dialog-choose") {
            if (!Count(2, 2, why)) return false;
            a.kind = DialogAction::Kind::kChoose;
            // The raw line is checked because Tokenize drops the quotes. `dialog-choose 5 "3"`
            // picks the entry whose text is 3, marked by value -1. `dialog-choose 5 3` picks the
            // entry at index 3.
            if (SecondArgumentQuoted(rest)) {
                a.value = -1;
                a.text = Arg(1);
            } else {
                if (!Number(1, 0, 0xFFFF, "the entry index", number, why)) return false;
                a.value = static_cast<int32_t>(number);
            }
        } else if (command == "dialog-press") {
            if (!Count(1, 1, why)) return false;
            a.kind = DialogAction::Kind::kPress;
        } else if (command == "dialog-close") {
            if (!Count(0, 0, why)) return false;
            a.kind = DialogAction::Kind::kClose;
            m_steps[m_block].actions.push_back(std::move(a));
            return true;
        } else if (command == "dialog-drop") {
            if (m_args->empty()) return Bad(why, "dialog-drop needs at least one path");
            a.kind = DialogAction::Kind::kDrop;
            for (const std::string& path : *m_args) {
                if (path.empty()) return Bad(why, "an empty path");
                a.files.push_back(path);
            }
            m_steps[m_block].actions.push_back(std::move(a));
            return true;
        } else if (command == "dialog-expect") {
            if (!Count(2, 2, why)) return false;
            a.kind = DialogAction::Kind::kExpect;
            a.text = Arg(1);
        } else if (command == "dialog-picture") {
            if (!Count(2, 2, why)) return false;
            a.kind = DialogAction::Kind::kPicture;
            a.text = Arg(1);
            if (a.text.empty()) return Bad(why, "an empty file name");
        } else {
            return Bad(why, Format("only dialog-type, dialog-tick, dialog-choose, dialog-press, dialog-close, "
                                   "dialog-drop, dialog-expect, dialog-picture and end-dialog may stand in the "
                                   "answer-dialog "
                                   "block of line %d",
                                   m_steps[m_block].line));
        }
        // Type, tick, choose, press, expect and picture actions reach this point; their first
        // token must be an id from 0 to 0xFFFF.
        if (!Number(0, 0, 0xFFFF, "the control id", number, why)) return false;
        a.id = static_cast<int32_t>(number);
        m_steps[m_block].actions.push_back(std::move(a));
        return true;
    }
    // Whether the second argument of `rest` is written in double quotes.
    static bool SecondArgumentQuoted(std::string_view rest) {
        size_t i = 0;
        while (i < rest.size() && IsBlank(rest[i])) ++i;
        while (i < rest.size() && !IsBlank(rest[i])) ++i;
        while (i < rest.size() && IsBlank(rest[i])) ++i;
        return i < rest.size() && rest[i] == '"';
    }
    // Each token is a path, made absolute when Perform runs; one frame follows the drop.
    bool Drop(std::string& why) {
        if (m_args->empty()) return Bad(why, "drop needs at least one path");
        Step s = Make(Step::Kind::kDrop);
        for (const std::string& path : *m_args) {
            if (path.empty()) return Bad(why, "an empty path");
            s.files.push_back(path);
        }
        m_steps.push_back(s);
        Wait(1);
        return true;
    }
    // Names must be unique within a script. No Wait is added: Frame itself holds the steps after
    // this one until the photograph is taken.
    bool Photo(std::string& why) {
        if (!Count(1, 1, why)) return false;
        if (!ValidPhotoName(Arg(0)))
            return Bad(why, Format("\"%s\" is no photograph name (letters, digits, '-', '_', '.')", Arg(0).c_str()));
        if (!m_photos.insert(Arg(0)).second) return Bad(why, Format("the photograph \"%s\" is taken twice", Arg(0).c_str()));
        Step s = Make(Step::Kind::kPhoto);
        s.text = Arg(0);
        m_steps.push_back(s);
        return true;
    }

    std::vector<Step>& m_steps;
    // Points at Line's local tokens and is stale once Line returns.
    const std::vector<std::string>* m_args = nullptr;
    // The photograph names used so far, so Photo can refuse a repeated one.
    std::set<std::string> m_photos;
    int32_t m_line = 0;
    // The answer-dialog step whose block is open.
    size_t m_block = kNoBlock;
};

}  // namespace

// A single letter or digit maps to its upper-case ASCII code, so "a" gives 0x41. Any other single
// character gives 0, which callers treat as unknown.
uint32_t VirtualKeyByName(std::string_view name) {
    if (name.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<uint32_t>(c);
        return 0;
    }
    int64_t code = 0;
    // A hex code from 0x01 to 0xFE is taken as the key code itself.
    if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X'))
        return ParseInteger(name, code) && code >= 1 && code <= 0xFE ? static_cast<uint32_t>(code) : 0;
    // These are the named keys of the table, compared ignoring case.
    for (const NamedKey& key : kKeyNames)
        if (EqualsNoCase(name, key.name)) return key.vk;
    // The numbered ones.
    auto numbered = [&](std::string_view prefix, int64_t low, int64_t high, uint32_t base) -> uint32_t {
        if (name.size() <= prefix.size() || !EqualsNoCase(name.substr(0, prefix.size()), prefix)) return 0;
        const std::string_view digits = name.substr(prefix.size());
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
        int64_t n = 0;
        if (!ParseInteger(digits, n) || n < low || n > high) return 0;
        return base + static_cast<uint32_t>(n - low);
    };
    // A lambda result of 0 means no match, so the next form is tried.
    if (const uint32_t vk = numbered("VK_NUMPAD", 0, 9, 0x60)) return vk;
    if (const uint32_t vk = numbered("VK_F", 1, 24, 0x70)) return vk;
    return 0;
}

// 0 means unknown to the callers, which print the names they expect.
int32_t BoxAnswerByName(std::string_view name) {
    for (const NamedAnswer& answer : kAnswers)
        if (EqualsNoCase(name, answer.name)) return answer.code;
    return 0;
}

// `steps` is cleared first. On failure, `error` names the line, and it may hold the steps parsed
// before that line.
bool ParseScript(std::string_view text, std::vector<Step>& steps, std::string& error) {
    steps.clear();
    Parser parser(steps);
    int32_t line = 0;
    // Lines count from 1, including blank and comment lines, so reported numbers match the file.
    while (!text.empty()) {
        ++line;
        const size_t end = text.find('\n');
        std::string_view current = text.substr(0, end);
        // The last line may have no newline; all of the remaining text is then consumed.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A NUL byte inside a line means the file is not text, so parsing stops at once.
        if (current.find('\0') != std::string_view::npos) {
            error = Format("line %d: a NUL byte (is this a script?)", line);
            return false;
        }
        while (!current.empty() && (IsBlank(current.back()) || current.back() == '\r')) current.remove_suffix(1);
        while (!current.empty() && IsBlank(current.front())) current.remove_prefix(1);
        // '#' starts a comment only as the first non-blank character of a line.
        if (current.empty() || current.front() == '#') continue;
        std::string why;
        if (!parser.Line(line, current, why)) {
            // The reason is followed by at most 200 characters of the offending line.
            error = Format("line %d: %s: %.*s", line, why.c_str(), static_cast<int>(std::min<size_t>(current.size(), 200)),
                           current.data());
            return false;
        }
    }
    int32_t openLine = 0;
    std::string why;
    // A block still open at the end is reported at its answer-dialog line.
    if (!parser.Finish(openLine, why)) {
        error = Format("line %d: %s", openLine, why.c_str());
        return false;
    }
    // A script holding only blanks and comments is an error.
    if (steps.empty()) {
        error = "the script has no command";
        return false;
    }
    return true;
}

// ---- running ----------------------------------------------------------------

ScriptRunner::ScriptRunner(std::vector<Step> steps, std::string folder, std::FILE* log)
    : m_steps(std::move(steps)), m_folder(std::move(folder)), m_log(log) {}

// A line of 0 or less is reported without a line prefix. Each message is kept in m_errors and also
// written to the log at once.
void ScriptRunner::Fail(int32_t line, const std::string& message) {
    std::string text = line > 0 ? Format("line %d: ", line) : std::string();
    text += message;
    m_errors.push_back(text);
    if (m_log != nullptr) {
        std::fprintf(m_log, "program_driver: FAILED: %s\n", text.c_str());
        std::fflush(m_log);
    }
}

// A path starting with '/' is kept as it is; any other is taken relative to m_folder.
std::string ScriptRunner::Absolute(const std::string& path) const {
    if (!path.empty() && path.front() == '/') return path;
    return m_folder + "/" + path;
}

// The state comes from the buttons and keys the runner has sent; Alt has no bit here.
uintptr_t ScriptRunner::MouseKeyState() const noexcept {
    uintptr_t state = 0;
    if (m_buttonDown[0]) state |= kMkLButton;
    if (m_buttonDown[1]) state |= kMkRButton;
    if (m_keyDown[kVkShift]) state |= kMkShift;
    if (m_keyDown[kVkControl]) state |= kMkControl;
    return state;
}

// The key's new state is recorded before the flags are built, so Alt and Control are seen as they
// are after this step.
void ScriptRunner::SendKey(const Step& step, IProgramInput& input) {
    const uint32_t vk = static_cast<uint32_t>(step.count);
    // A down step for a key already down counts as a repeat, and its flags say the key was down.
    const bool wasDown = m_keyDown[vk];
    m_keyDown[vk] = step.down;
    // As the window glue reports keys: with Alt held (and not Ctrl), the Alt
    // key itself and F10 are system keys; the flags carry the repeat count 1,
    // Alt (bit 29), the previous state (bit 30) and a release (bit 31).
    const bool alt = vk == kVkMenu ? step.down : m_keyDown[kVkMenu];
    // With Control held, keys typed under Alt are plain key messages that still carry bit 29.
    const bool system = (alt && !m_keyDown[kVkControl]) || vk == kVkMenu || vk == kVkF10;
    uint32_t flags = 1;
    if (alt) flags |= 1u << 29;
    // Every release and every repeated press say the key was down before.
    if (!step.down || wasDown) flags |= 1u << 30;
    if (!step.down) flags |= 1u << 31;
    platform::WindowMessage message;
    message.code = step.down ? (system ? platform::WM_SYSKEYDOWN : platform::WM_KEYDOWN)
                             : (system ? platform::WM_SYSKEYUP : platform::WM_KEYUP);
    message.wParam = vk;
    message.lParam = static_cast<intptr_t>(flags);
    input.Deliver(message);
}

// Returns false only when a step fails the script; the steps that answer or queue send nothing
// now.
bool ScriptRunner::Perform(const Step& step, IProgramInput& input) {
    platform::WindowMessage message;
    switch (step.kind) {
        // Frame handles waits itself, so this case only completes the switch.
        case Step::Kind::kWait:
            return true;
        case Step::Kind::kSend:
            message.code = step.message;
            message.wParam = step.wParam;
            // WM_CHAR carries a repeat count of 1.
            if (step.message == platform::WM_CHAR) message.lParam = 1;
            input.Deliver(message);
            return true;
        // The position is kept for later button and wheel messages, which carry no point of their
        // own.
        case Step::Kind::kPointer:
            m_pointerX = step.x;
            m_pointerY = step.y;
            input.MovePointer(step.x, step.y);
            message.code = platform::WM_MOUSEMOVE;
            message.wParam = MouseKeyState();
            message.lParam = PackPoint(step.x, step.y);
            input.Deliver(message);
            return true;
        case Step::Kind::kKey:
            SendKey(step, input);
            return true;
        case Step::Kind::kCursor:
            input.MoveCursor(step.x, step.y);
            return true;
        case Step::Kind::kButton: {
            // A right button is count 1; every other value is the left button.
            const bool right = step.count == 1;
            m_buttonDown[right ? 1 : 0] = step.down;
            message.code = right ? (step.down ? platform::WM_RBUTTONDOWN : platform::WM_RBUTTONUP)
                                 : (step.down ? platform::WM_LBUTTONDOWN : platform::WM_LBUTTONUP);
            message.wParam = MouseKeyState();
            message.lParam = PackPoint(m_pointerX, m_pointerY);
            input.Deliver(message);
            return true;
        }
        case Step::Kind::kWheel: {
            // Wheel messages carry screen coordinates, so the client point is converted first.
            int32_t sx = m_pointerX, sy = m_pointerY;
            input.ClientToScreen(sx, sy);
            // The notch value, times 120, goes through int16_t so a negative turn keeps its bits:
            // -1 gives -120, which is 0xFF88 in the high word.
            const uint16_t delta = static_cast<uint16_t>(static_cast<int16_t>(step.count * kWheelNotch));
            message.code = platform::WM_MOUSEWHEEL;
            message.wParam = (static_cast<uintptr_t>(delta) << 16) | MouseKeyState();
            message.lParam = PackPoint(sx, sy);
            input.Deliver(message);
            return true;
        }
        // The drop records point into the local `paths`, so they are only valid while Deliver
        // runs.
        case Step::Kind::kDrop: {
            std::vector<std::string> paths;
            std::vector<platform::DroppedFile> files;
            paths.reserve(step.files.size());
            for (const std::string& file : step.files) {
                std::string cp932;
                bool representable = true;
                if (!ToCp932(Absolute(file), cp932, representable)) {
                    Fail(step.line, Format("the path \"%s\" is not UTF-8", file.c_str()));
                    return false;
                }
                paths.push_back(std::move(cp932));
                // A false `representable` marks a name that code page 932 could not hold; its path
                // then contains '?' for the lost characters.
                files.push_back(platform::DroppedFile{nullptr, representable});
            }
            // The pointers are taken only once `paths` has stopped growing, since a push could
            // move the strings' text.
            for (size_t i = 0; i < files.size(); ++i) files[i].path = paths[i].c_str();
            message.code = platform::WM_DROPFILES;
            message.files = files.data();
            message.fileCount = static_cast<int32_t>(files.size());
            input.Deliver(message);
            return true;
        }
        case Step::Kind::kPhoto:
            return true;  // waits in Frame
        // Answers are queued in script order, and each one is taken by the next box or dialog of
        // its kind.
        case Step::Kind::kAnswerBox:
            m_boxAnswers.push_back({step.count, step.line});
            return true;
        case Step::Kind::kAnswerFile:
            m_fileAnswers.push_back({!step.down, step.text, step.line});
            return true;
        case Step::Kind::kAnswerFont:
            m_fontAnswers.push_back({!step.down, step.text, step.count, step.x, step.line});
            return true;
        case Step::Kind::kAnswerDialog:
            m_dialogAnswers.push_back({step.count, step.actions, step.line});
            return true;
        // Busy moves and clicks wait here until Busy is called.
        case Step::Kind::kBusyMove:
            m_busyMoves.push_back({step.x, step.y, step.line});
            return true;
        case Step::Kind::kBusyClick:
            m_busyMoves.push_back({step.x, step.y, step.line, true, step.down, static_cast<int32_t>(step.message),
                                   static_cast<int32_t>(static_cast<uint32_t>(step.wParam))});
            return true;
        // Only boxes shown since the last match are searched. A match moves the mark past that
        // box, so one box cannot satisfy two checks. With boxes A, B and C and the text found in
        // B, the next check sees only C.
        case Step::Kind::kExpectBox:
            for (size_t i = m_boxesChecked; i < m_boxes.size(); ++i) {
                if (m_boxes[i].text.find(step.text) != std::string::npos) {
                    m_boxesChecked = i + 1;
                    return true;
                }
            }
            Fail(step.line, Format("no message box saying \"%s\" was shown (%zu box%s since the last check)",
                                   step.text.c_str(), m_boxes.size() - m_boxesChecked,
                                   m_boxes.size() - m_boxesChecked == 1 ? "" : "es"));
            return false;
        case Step::Kind::kClose:
            message.code = platform::WM_CLOSE;
            input.Deliver(message);
            return true;
    }
    return true;
}

void ScriptRunner::Frame(IProgramInput& input) {
    // Once the program has been told to end, later frames do nothing.
    if (m_ended) return;
    // A failure recorded between frames, for example by an unanswered box, ends the program on the
    // next frame.
    if (Failed()) {
        m_ended = true;
        input.EndProgram();
        return;
    }
    // A frame for which the input reports Behind runs no steps and counts toward no wait.
    if (input.Behind()) return;
    while (m_next < m_steps.size()) {
        const Step& step = m_steps[m_next];
        m_currentLine = step.line;
        // m_waited counts this wait's frames. For Wait(1), the frame that reached it returns with
        // m_waited at 1, and on the next frame the test fails and the steps after it run. Wait(3)
        // lets the steps after it run three frames later.
        if (step.kind == Step::Kind::kWait) {
            // The frame that ran the steps before the wait is its first.
            if (m_waited++ < step.count) return;
            m_waited = 0;
            ++m_next;
            continue;
        }
        // The photograph is logged once, on the first frame that reaches it. Every frame then asks
        // PhotoTaken, and the steps after it run in the same frame that reports it done.
        if (step.kind == Step::Kind::kPhoto) {
            if (m_waited++ == 0 && m_log != nullptr) {
                std::fprintf(m_log, "program_driver: line %d: photograph %s\n", step.line, step.text.c_str());
                std::fflush(m_log);
            }
            if (!input.PhotoTaken(step.text)) return;
            m_waited = 0;
            ++m_next;
            continue;
        }
        // A new command: its first step says so.
        if (m_log != nullptr && (m_next == 0 || m_steps[m_next - 1].line != step.line))
            std::fprintf(m_log, "program_driver: line %d\n", step.line);
        // The step counts as done before it runs, so Finish looks only at the steps after it, even
        // when Perform fails.
        ++m_next;
        // Failed() is checked too, because delivering a message can make the program call Show,
        // Run or RunModal, and those can record a failure.
        if (!Perform(step, input) || Failed()) {
            m_ended = true;
            input.EndProgram();
            return;
        }
    }
    // Every step has run and the program still runs: the script did not end
    // it (no quit, or a quit the program refused).
    Fail(m_currentLine, "the script has ended and the program still runs (no quit, or the quit was refused)");
    m_ended = true;
    input.EndProgram();
}

// Each call takes one queued move, in script order; nothing is sent once the script has ended.
void ScriptRunner::Busy(IProgramInput& input) {
    if (m_ended || m_busyMoves.empty()) return;
    const QueuedMove move = m_busyMoves.front();
    m_busyMoves.pop_front();
    if (m_log != nullptr) {
        std::fprintf(m_log, "program_driver: line %d: busy, %s %d %d\n", move.line,
                     move.click ? "a click at" : "the pointer to", move.x, move.y);
        std::fflush(m_log);
    }
    Step step;
    step.kind = Step::Kind::kPointer;
    step.line = move.line;
    step.x = move.x;
    step.y = move.y;
    // A plain busy move behaves like a pointer step: the position is recorded and a WM_MOUSEMOVE
    // is delivered.
    if (!move.click) {
        Perform(step, input);
        return;
    }
    // The pointer is there at once; the click's messages wait for the
    // program, with the point where it was made.
    m_pointerX = move.x;
    m_pointerY = move.y;
    input.MovePointer(move.x, move.y);
    platform::WindowMessage message;
    message.lParam = PackPoint(move.x, move.y);
    m_buttonDown[0] = true;
    message.code = platform::WM_LBUTTONDOWN;
    message.wParam = MouseKeyState();
    input.Post(message);
    m_buttonDown[0] = false;
    message.code = platform::WM_LBUTTONUP;
    message.wParam = MouseKeyState();
    input.Post(message);
    // For a busy click with a second point, the pointer then moves there with a delivered mouse
    // move.
    if (!move.moveOn) return;
    step.x = move.toX;
    step.y = move.toY;
    Perform(step, input);
}

// Returns 1 when any failure was recorded and 0 otherwise.
int ScriptRunner::Finish() {
    if (!Failed()) {
        // Only the first step the program never reached is reported; waits are skipped because
        // they send nothing.
        for (size_t i = m_next; i < m_steps.size(); ++i) {
            if (m_steps[i].kind == Step::Kind::kWait) continue;
            Fail(m_steps[i].line, "the program ended before the script reached this line");
            break;
        }
    }
    // Every answer or move still queued is a failure: what it was meant for never happened.
    for (const QueuedBox& box : m_boxAnswers)
        Fail(box.line, "this answer was queued for a message box that never came");
    for (const QueuedFile& file : m_fileAnswers)
        Fail(file.line, "this answer was queued for a file dialog that never came");
    for (const QueuedFont& font : m_fontAnswers)
        Fail(font.line, "this answer was queued for a font dialog that never came");
    for (const QueuedDialog& dialog : m_dialogAnswers)
        Fail(dialog.line, Format("this answer was queued for a dialog (template %d) that never came", dialog.templateId));
    for (const QueuedMove& move : m_busyMoves)
        Fail(move.line, move.click ? "this click was queued for a busy cursor that never came"
                                   : "this pointer move was queued for a busy cursor that never came");
    // The queues are emptied so a second call does not report the same leftovers again.
    m_boxAnswers.clear();
    m_fileAnswers.clear();
    m_fontAnswers.clear();
    m_dialogAnswers.clear();
    m_busyMoves.clear();
    return Failed() ? 1 : 0;
}

int32_t ScriptRunner::Show(void*, const char16_t* text, const char16_t* caption, uint32_t type) {
    // The texts are stored as UTF-8 for expect-box and the log; the answer is filled in below.
    Box box{ToUtf8(text), ToUtf8(caption), type, 0};
    if (m_boxAnswers.empty()) {
        // Answered as the box's default button so that the program can go
        // on to its end, but the script has failed.
        box.answer = platform::DefaultMessageBoxResult(type);
        // No new failure is added once the script has failed or ended, so boxes that follow a
        // failure only get their default answer.
        if (!Failed() && !m_ended)
            Fail(m_currentLine, Format("a message box asked \"%s\" (\"%s\") and no answer was queued (answer-box)",
                                       box.text.c_str(), box.caption.c_str()));
    } else {
        const QueuedBox queued = m_boxAnswers.front();
        m_boxAnswers.pop_front();
        box.answer = queued.answer;
        // A queued answer the box has no button for is a failure, and the box gets its default
        // result rather than the impossible one.
        if (!BoxHasButton(type, queued.answer)) {
            Fail(queued.line, Format("the message box \"%s\" has no button for this answer (its type is 0x%x)",
                                     box.text.c_str(), type));
            box.answer = platform::DefaultMessageBoxResult(type);
        }
    }
    if (m_log != nullptr) {
        std::fprintf(m_log, "program_driver: message box \"%s\" (\"%s\", type 0x%x): answered %d\n", box.text.c_str(),
                     box.caption.c_str(), type, box.answer);
        std::fflush(m_log);
    }
    // Every box is kept, answered or not, so expect-box can search them.
    m_boxes.push_back(box);
    return box.answer;
}

platform::FileDialogResult ScriptRunner::Run(const platform::FileDialogRequest& request, std::string& path) {
    // A null initial name is recorded as empty.
    FileRequest record{request.save, Cp932ToUtf8(request.initialName != nullptr ? request.initialName : ""), ""};
    // The dialog counts as cancelled unless a queued path is converted below.
    platform::FileDialogResult result = platform::FileDialogResult::Cancelled;
    if (m_fileAnswers.empty()) {
        if (!Failed() && !m_ended)
            Fail(m_currentLine, Format("a %s dialog was shown and no answer was queued (answer-file)",
                                       request.save ? "save" : "open"));
    } else {
        const QueuedFile queued = m_fileAnswers.front();
        m_fileAnswers.pop_front();
        if (!queued.cancel) {
            std::string cp932;
            bool representable = true;
            if (!ToCp932(Absolute(queued.path), cp932, representable)) {
                Fail(queued.line, Format("the path \"%s\" is not UTF-8", queued.path.c_str()));
            } else {
                // Typed into the save form: it appends the extension of the
                // first filter, which the dialog selects at first.
                const std::string extension = request.save ? platform::SaveExtension(request, 0) : std::string();
                // The record keeps the UTF-8 path, while the program gets the code page 932 form
                // with the same extension handling.
                record.answer = platform::WithExtension(Absolute(queued.path), extension);
                path = platform::WithExtension(cp932, extension);
                // A path with a character code page 932 cannot hold still goes to the program, but
                // marked NotRepresentable.
                result = representable ? platform::FileDialogResult::Chosen
                                       : platform::FileDialogResult::NotRepresentable;
            }
        }
    }
    if (m_log != nullptr) {
        std::fprintf(m_log, "program_driver: %s dialog (initial name \"%s\"): %s\n", request.save ? "save" : "open",
                     record.initialName.c_str(), record.answer.empty() ? "cancelled" : record.answer.c_str());
        std::fflush(m_log);
    }
    m_fileRequests.push_back(record);
    return result;
}

// Returns true only when a queued face was chosen; `choice` is untouched otherwise.
bool ScriptRunner::ChooseFont(const platform::FontDialogRequest& request, platform::FontDialogChoice& choice) {
    FontRequest record{Cp932ToUtf8(request.face.c_str()), ""};
    bool chosen = false;
    if (m_fontAnswers.empty()) {
        if (!Failed() && !m_ended)
            Fail(m_currentLine, Format("a font dialog was shown on \"%s\" and no answer was queued (answer-font)",
                                       record.face.c_str()));
    } else {
        const QueuedFont queued = m_fontAnswers.front();
        m_fontAnswers.pop_front();
        if (!queued.cancel) {
            std::string cp932;
            bool representable = true;
            // Unlike a file path, a face that would need a '?' is refused outright.
            if (!ToCp932(queued.face, cp932, representable) || !representable) {
                Fail(queued.line, Format("the face \"%s\" has no code page 932 name", queued.face.c_str()));
            } else {
                choice.face = cp932;
                choice.pointSizeTenths = queued.sizeTenths;
                // Bit 1 of the style gives weight 700, otherwise 400.
                choice.weight = (queued.style & 1) != 0 ? 700 : 400;
                choice.italic = (queued.style & 2) != 0;
                choice.underline = (queued.style & 4) != 0;
                choice.strikeOut = (queued.style & 8) != 0;
                // A face F at size 120 with style 5 is recorded as "F 120 bu".
                record.answer = Format("%s %d %s%s%s%s", queued.face.c_str(), queued.sizeTenths,
                                       choice.weight > 500 ? "b" : "", choice.italic ? "i" : "",
                                       choice.underline ? "u" : "", choice.strikeOut ? "s" : "");
                chosen = true;
            }
        }
    }
    if (m_log != nullptr) {
        std::fprintf(m_log, "program_driver: font dialog (on \"%s\"): %s\n", record.face.c_str(),
                     chosen ? record.answer.c_str() : "cancelled");
        std::fflush(m_log);
    }
    m_fontRequests.push_back(record);
    return chosen;
}

namespace {

// This names a control kind in failure messages.
const char* ControlKindName(platform::DialogControlKind kind) {
    switch (kind) {
        case platform::DialogControlKind::kButton: return "a button";
        case platform::DialogControlKind::kDefaultButton: return "the default button";
        case platform::DialogControlKind::kStatic: return "a label";
        case platform::DialogControlKind::kGroupBox: return "a frame";
        case platform::DialogControlKind::kEdit: return "an edit field";
        case platform::DialogControlKind::kDropDownList: return "a list";
        case platform::DialogControlKind::kCheckBox: return "a check box";
        case platform::DialogControlKind::kRadioButton: return "a radio button";
        case platform::DialogControlKind::kReadOnlyEdit: return "a read-only field";
        case platform::DialogControlKind::kTextView: return "a text view";
        case platform::DialogControlKind::kListBox:
        case platform::DialogControlKind::kSortedListBox: return "a list box";
        case platform::DialogControlKind::kPicture: return "a picture";
    }
    // Reached for a kind value outside the listed ones.
    return "a control";
}

// A text for a failure message: line breaks and tabs shown as their escapes.
std::string Shown(const std::string& utf8) {
    std::string out;
    for (const char c : utf8) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

}  // namespace

bool ScriptRunner::Act(testsupport::FakeDialog& dialog, platform::IDialogHandler& handler,
                       const DialogAction& action) {
    using Kind = platform::DialogControlKind;
    // Every action after the dialog has closed fails, including drop and close.
    if (dialog.ended) {
        Fail(action.line, Format("the dialog (template %d) has already closed", dialog.templateId));
        return false;
    }
    // Drop and close name no control, so they are handled before the control lookup.
    if (action.kind == DialogAction::Kind::kDrop) return DropOnDialog(dialog, handler, action);
    if (action.kind == DialogAction::Kind::kClose) {
        // This closes the dialog the same way RunModal does when an answer leaves it open: by
        // pressing IDCANCEL.
        dialog.Press(platform::IDCANCEL);
        return true;
    }
    const auto it = dialog.controls.find(action.id);
    if (it == dialog.controls.end()) {
        Fail(action.line, Format("the dialog (template %d) has no control %d", dialog.templateId, action.id));
        return false;
    }
    const testsupport::FakeDialog::Control& control = it->second;
    // Reports the control's actual kind against the kind the action needs.
    auto wrongKind = [&](const char* wanted) {
        Fail(action.line, Format("control %d of the dialog (template %d) is %s, not %s", action.id, dialog.templateId,
                                 ControlKindName(control.kind), wanted));
        return false;
    };
    // What the user does needs a control that takes input.
    auto disabled = [&] {
        if (control.enabled) return false;
        Fail(action.line, Format("control %d of the dialog (template %d) is disabled", action.id, dialog.templateId));
        return true;
    };
    switch (action.kind) {
        case DialogAction::Kind::kType: {
            // A read-only field gets its own message before the general edit-field check would
            // call it the wrong kind.
            if (control.kind == Kind::kReadOnlyEdit) {
                Fail(action.line, Format("control %d of the dialog (template %d) is a read-only field: nothing can "
                                         "be typed into it",
                                         action.id, dialog.templateId));
                return false;
            }
            if (control.kind != Kind::kEdit) return wrongKind("an edit field");
            if (disabled()) return false;
            std::string cp932;
            bool representable = true;
            // The text must convert to code page 932 exactly; a character that would become '?'
            // fails.
            if (!ToCp932(action.text, cp932, representable) || !representable) {
                Fail(action.line, Format("the text \"%s\" has no code page 932 form", action.text.c_str()));
                return false;
            }
            dialog.Type(action.id, cp932);
            return true;
        }
        case DialogAction::Kind::kTick:
            // A radio button can only be ticked; a tick of 0 on it fails.
            if (control.kind == Kind::kRadioButton) {
                if (action.value == 0) {
                    Fail(action.line, Format("control %d of the dialog (template %d) is a radio button: no click "
                                             "clears it (tick another one of its group)",
                                             action.id, dialog.templateId));
                    return false;
                }
            } else if (control.kind != Kind::kCheckBox) {
                return wrongKind("a check box or radio button");
            }
            if (disabled()) return false;
            // A click that changes the button, which its handler hears of.
            if (control.checked != (action.value != 0)) dialog.Tick(action.id, action.value != 0);
            return true;
        case DialogAction::Kind::kChoose: {
            if (!testsupport::FakeDialog::IsList(control.kind)) return wrongKind("a list");
            if (disabled()) return false;
            // A negative value means choose by text: the first entry whose code page 932 bytes
            // equal the converted text.
            int32_t index = action.value;
            if (index < 0) {
                std::string cp932;
                bool representable = true;
                if (ToCp932(action.text, cp932, representable) && representable) {
                    const auto entry = std::find(control.items.begin(), control.items.end(), cp932);
                    if (entry != control.items.end()) index = static_cast<int32_t>(entry - control.items.begin());
                }
                if (index < 0) {
                    Fail(action.line, Format("list %d has no entry \"%s\"", action.id, action.text.c_str()));
                    return false;
                }
            } else if (index >= static_cast<int32_t>(control.items.size())) {
                Fail(action.line, Format("list %d has %zu entries, no entry %d", action.id, control.items.size(), index));
                return false;
            }
            dialog.Choose(action.id, index);
            return true;
        }
        case DialogAction::Kind::kPress:
            if (control.kind != Kind::kButton && control.kind != Kind::kDefaultButton) return wrongKind("a button");
            if (disabled()) return false;
            dialog.Press(action.id);
            return true;
        case DialogAction::Kind::kExpect: {
            // Lists and pictures show no text to compare.
            if (testsupport::FakeDialog::IsList(control.kind) || control.kind == Kind::kPicture)
                return wrongKind("a control with a text");
            std::string cp932;
            bool representable = true;
            if (!ToCp932(action.text, cp932, representable) || !representable) {
                Fail(action.line, Format("the text \"%s\" has no code page 932 form", Shown(action.text).c_str()));
                return false;
            }
            // The comparison is exact, byte for byte in code page 932, with no trimming.
            if (control.text == cp932) return true;
            Fail(action.line, Format("control %d of the dialog (template %d) shows \"%s\", not \"%s\"", action.id,
                                     dialog.templateId, Shown(Cp932ToUtf8(control.text.c_str())).c_str(),
                                     Shown(action.text).c_str()));
            return false;
        }
        case DialogAction::Kind::kPicture:
            if (control.kind != Kind::kPicture) return wrongKind("a picture");
            return WritePicture(dialog, action);
        case DialogAction::Kind::kDrop:
        case DialogAction::Kind::kClose:
            break;  // above
    }
    return true;
}

bool ScriptRunner::DropOnDialog(testsupport::FakeDialog& dialog, platform::IDialogHandler& handler,
                                const DialogAction& action) {
    // Only a dialog that takes files can be dropped on.
    if (!dialog.acceptsFiles) {
        Fail(action.line, Format("the dialog (template %d) takes no dropped files", dialog.templateId));
        return false;
    }
    // As the desktop hands them over: full paths in code page 932, a name
    // that code page 932 cannot hold marked so (the paths first, then the
    // records that point into them).
    std::vector<std::string> paths;
    std::vector<bool> representable;
    for (const std::string& file : action.files) {
        const std::string absolute = Absolute(file);
        std::string cp932;
        // This uses the path converter rather than ToCp932; only an exact conversion counts as
        // representable.
        const platform::PathConversion conversion = platform::Cp932FromUtf8Path(absolute.data(), absolute.size(), cp932);
        if (conversion == platform::PathConversion::Invalid) {
            Fail(action.line, Format("the path \"%s\" is not UTF-8", file.c_str()));
            return false;
        }
        paths.push_back(std::move(cp932));
        representable.push_back(conversion == platform::PathConversion::Exact);
    }
    std::vector<platform::DroppedFile> files(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) files[i] = platform::DroppedFile{paths[i].c_str(), representable[i]};
    if (m_log != nullptr) {
        std::fprintf(m_log, "program_driver: line %d: %zu file%s dropped on the dialog (template %d)\n", action.line,
                     files.size(), files.size() == 1 ? "" : "s", dialog.templateId);
        std::fflush(m_log);
    }
    // The files go straight to the handler, with no window message.
    handler.OnDropFiles(dialog, files);
    return true;
}

bool ScriptRunner::WritePicture(const testsupport::FakeDialog& dialog, const DialogAction& action) {
    // Act has already found this id, so at() finds it too.
    const testsupport::FakeDialog::Control& control = dialog.controls.at(action.id);
    // What the control shows: the picture from its top-left corner, clipped
    // to the control, its alpha ignored.
    const int32_t width = std::min(control.pictureWidth, control.width);
    const int32_t height = std::min(control.pictureHeight, control.height);
    if (control.picture.empty() || width <= 0 || height <= 0) {
        Fail(action.line, Format("picture %d of the dialog (template %d) shows no picture", action.id,
                                 dialog.templateId));
        return false;
    }
    std::vector<uint32_t> shown(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            shown[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                control.picture[static_cast<size_t>(y) * static_cast<size_t>(control.pictureWidth) +
                                static_cast<size_t>(x)] |
                0xFF000000u;
    const std::string path = Absolute(action.text);
    std::u16string wide;
    // The path is made absolute and converted to UTF-16 for the PNG writer; either step failing is
    // one failure.
    if (!platform::Utf8ToUtf16(path.data(), path.size(), wide) ||
        !GDIPlusDLL::SavePng32(wide.c_str(), shown.data(), width, height)) {
        Fail(action.line, Format("cannot write the picture of control %d to \"%s\"", action.id, path.c_str()));
        return false;
    }
    if (m_log != nullptr) {
        std::fprintf(m_log, "program_driver: line %d: picture %d (%d x %d) written to %s\n", action.line, action.id,
                     width, height, path.c_str());
        std::fflush(m_log);
    }
    return true;
}

// Returns the dialog's result, which is IDCANCEL or the handler's own result when no answer closed
// it.
int32_t ScriptRunner::RunModal(const platform::DialogTemplate& dialog, platform::IDialogHandler& handler) {
    DialogRun record{dialog.id, Cp932ToUtf8(dialog.title != nullptr ? dialog.title : ""), 0};
    testsupport::FakeDialog fake(dialog, handler);
    // The handler's initialisation runs first and may end the dialog before any answer is taken.
    handler.OnInitDialog(fake);
    // An answer is only taken for a dialog still open while the script is running and has not
    // failed.
    if (!fake.ended && !Failed() && !m_ended) {
        if (m_dialogAnswers.empty()) {
            Fail(m_currentLine, Format("a dialog (template %d, \"%s\") was shown and no answer was queued "
                                       "(answer-dialog)",
                                       dialog.id, record.title.c_str()));
        } else {
            // Taken before it runs: a dialog that its presses open takes the next.
            const QueuedDialog queued = std::move(m_dialogAnswers.front());
            m_dialogAnswers.pop_front();
            // A dialog of another template still uses up the answer at the front, and the answer's
            // line is reported.
            if (queued.templateId != dialog.id) {
                Fail(queued.line, Format("this answer is for the dialog of template %d, but template %d (\"%s\") "
                                         "was shown",
                                         queued.templateId, dialog.id, record.title.c_str()));
            } else {
                for (const DialogAction& action : queued.actions)
                    if (!Act(fake, handler, action) || Failed()) break;
                // An answer must close its dialog; one left open is a failure at the answer-dialog
                // line.
                if (!fake.ended && !Failed())
                    Fail(queued.line, Format("the dialog (template %d) was still open after its answer (end the block "
                                             "with a dialog-press that closes it)",
                                             dialog.id));
            }
        }
    }
    // Cancelled as the user would, or ended when its handler does not.
    if (!fake.ended) fake.Press(platform::IDCANCEL);
    // End is used only when pressing IDCANCEL did not close the dialog.
    if (!fake.ended) fake.End(platform::IDCANCEL);
    record.result = fake.result;
    if (m_log != nullptr) {
        std::fprintf(m_log, "program_driver: dialog %d (\"%s\"): ended with %d\n", dialog.id, record.title.c_str(),
                     record.result);
        std::fflush(m_log);
    }
    // Every dialog run is recorded with its title and result, whether it was answered or not.
    m_dialogRuns.push_back(record);
    return record.result;
}

}  // namespace acceptance
