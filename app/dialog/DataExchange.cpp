/*
 * Carries out the exchange between fields and values in both directions. Each CDataExchange call
 * either writes a value into its control or reads it back. Once one read fails, m_failed makes
 * every later call return at once, so a dialog's sequence of calls stops at the first bad field.
 * Number is the shared path from text to integer for Int and UInt and is built on
 * ParseFieldInteger. Fail shows the message and puts the focus back on the field.
 */
#include "app/dialog/DataExchange.h"

#include <cstdio>
#include <string>

#include "foundation/util/Utilities.h"
#include "platform/MessageBox.h"

namespace {

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

}  // namespace

bool ParseFieldInteger(const std::string& text, bool sign, int64_t lowest, int64_t highest, int64_t& value) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    // The sign is looked at only when allowed, and '+' is accepted along with '-'.
    if (sign && i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const size_t digits = i;
    int64_t v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        v = v * 10 + (text[i] - '0');
        // Past every 32-bit range: no more digits can bring it back.
        if (v > (int64_t{1} << 33)) return false;
        ++i;
    }
    // No digit after the blanks and sign: "", "  " or "-" are refused.
    if (i == digits) return false;
    while (i < text.size() && IsBlank(text[i])) ++i;
    // Anything left after the trailing blanks, as in "12a" or "1 2", means the field holds no
    // number.
    if (i != text.size()) return false;
    // "-2147483648" reads 2147483648, which is under the cap, and is then negated to INT32_MIN,
    // which is inside the signed range.
    if (negative) v = -v;
    if (v < lowest || v > highest) return false;
    value = v;
    return true;
}

int32_t FieldIntegerOrZero(const std::string& text) {
    int64_t value = 0;
    // A refused text and a typed "0" both give 0 here.
    return ParseFieldInteger(text, true, INT32_MIN, INT32_MAX, value) ? static_cast<int32_t>(value) : 0;
}

void CDataExchange::Fail(int32_t id, const char* message) {
    m_failed = true;
    ShowMessageBox(message, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    m_controls.SetFocus(id);
}

bool CDataExchange::Number(int32_t id, int64_t shown, bool sign, int64_t lowest, int64_t highest, const char* message,
                           int64_t& read) {
    if (m_failed) return false;
    if (!m_reading) {
        char text[24];
        // 24 bytes hold any int64_t: at most 20 characters with the sign, plus the terminator.
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(shown));
        m_controls.SetText(id, text);
        return false;
    }
    std::string text;
    if (!m_controls.GetText(id, text) || !ParseFieldInteger(text, sign, lowest, highest, read)) {
        Fail(id, message);
        return false;
    }
    return true;
}

void CDataExchange::Int(int32_t id, int32_t& value) {
    // The cast is exact, because a successful read has already been checked to lie in
    // INT32_MIN..INT32_MAX.
    if (int64_t v = 0; Number(id, value, true, INT32_MIN, INT32_MAX, kNotIntegerMessage, v))
        value = static_cast<int32_t>(v);
}

void CDataExchange::UInt(int32_t id, uint32_t& value) {
    // With no sign allowed, "-1" and "+1" are both refused rather than wrapped.
    if (int64_t v = 0; Number(id, value, false, 0, UINT32_MAX, kNotUnsignedMessage, v))
        value = static_cast<uint32_t>(v);
}

void CDataExchange::Range(int32_t id, int64_t value, int64_t min, int64_t max) {
    // Range acts only while reading and only if nothing has failed yet, so a Range placed after a
    // refused Int for the same field adds no second message.
    if (m_failed || !m_reading || (value >= min && value <= max)) return;
    char message[160];
    std::snprintf(message, sizeof message, kRangeMessage, static_cast<int>(min), static_cast<int>(max));
    Fail(id, message);
}

void CDataExchange::Check(int32_t id, int32_t& value) {
    if (m_failed) return;
    // Reading stores exactly 0 or 1; showing treats any nonzero value as ticked.
    if (m_reading) value = m_controls.IsChecked(id) ? 1 : 0;
    else m_controls.SetChecked(id, value != 0);
}

void CDataExchange::Check(int32_t id, bool& value) {
    // The bool form goes through the int form; after an earlier failure v comes back unchanged,
    // and so does value.
    int32_t v = value ? 1 : 0;
    Check(id, v);
    value = v != 0;
}

void CDataExchange::Text(int32_t id, CStr_base<64>& text, int32_t maxBytes) {
    if (m_failed) return;
    if (!m_reading) {
        m_controls.SetTextLimit(id, maxBytes);
        m_controls.SetText(id, text.GetText());
        return;
    }
    std::string read;
    m_controls.GetText(id, read);
    // A maxBytes of 0 or less puts no limit on the text that is read.
    if (maxBytes > 0 && static_cast<int64_t>(read.size()) > maxBytes) {
        char message[160];
        // The second number is half the byte limit: 64 bytes is reported as 32 two-byte
        // characters.
        std::snprintf(message, sizeof message, kTooLongMessage, static_cast<int>(maxBytes),
                      static_cast<int>(maxBytes / 2));
        Fail(id, message);
        return;
    }
    text.Assign(read.c_str());
}
