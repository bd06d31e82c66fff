#pragma once
// The settings dialogs' exchange between their fields and their values, in
// both directions. Showing writes each value into its control; reading takes
// the controls in the order the dialog asks for them, and stops at the first
// field that is not a number, a value outside its range or a text too long:
// a message naming what is wanted, the focus back on that field, the dialog
// kept open with the user's input. Values read before the failure are
// already stored, as the dialogs expect.
//
//   CDataExchange dx(controls, /*reading=*/true);
//   dx.Int(1000, width);
//   dx.Range(1000, width, 1, 4096);
//   if (dx.Failed()) return;
#include <cstdint>
#include <string>

#include "foundation/strings/Str.h"
#include "platform/ModalDialog.h"

// The one reading of an integer typed into a dialog's field: spaces and tabs
// around it, an optional sign (when `sign`), at least one decimal digit and
// nothing else, with a value in lowest..highest. Line breaks and other
// control characters are no blanks: a field holding them holds no number.
bool ParseFieldInteger(const std::string& text, bool sign, int64_t lowest, int64_t highest, int64_t& value);

// A signed 32-bit field as the dialogs read their sizes and first numbers: 0
// for a text ParseFieldInteger refuses.
int32_t FieldIntegerOrZero(const std::string& text);

class CDataExchange {
public:
    CDataExchange(platform::IDialogControls& controls, bool reading) noexcept
        : m_controls(controls), m_reading(reading) {}

    bool IsReading() const noexcept { return m_reading; }
    // A reading stopped at a field (its message shown).
    bool Failed() const noexcept { return m_failed; }

    // A signed decimal integer (ParseFieldInteger).
    void Int(int32_t id, int32_t& value);
    // An unsigned decimal integer (no sign; ParseFieldInteger).
    void UInt(int32_t id, uint32_t& value);
    // Reading only: `value` in min..max, else the range message.
    void Range(int32_t id, int64_t value, int64_t min, int64_t max);
    // A check box as 0 or 1 (reading: 1 when ticked).
    void Check(int32_t id, int32_t& value);
    void Check(int32_t id, bool& value);
    // A text of at most `maxBytes` bytes (code page 932); showing also limits
    // the field to that many bytes.
    void Text(int32_t id, CStr_base<64>& text, int32_t maxBytes);

    // The messages (code page 932), for tests.
    static constexpr const char* kNotIntegerMessage = "\x90\xae\x90\x94\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "B";
    static constexpr const char* kNotUnsignedMessage = "0 \x88\xc8\x8f\xe3\x82\xcc\x90\xae\x90\x94\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "B";
    // Formatted with the range's ends.
    static constexpr const char* kRangeMessage = "%d \x82\xa9\x82\xe7 %d \x82\xdc\x82\xc5\x82\xcc\x90\xae\x90\x94\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "B";
    // Formatted with the bytes and the two-byte characters they hold.
    static constexpr const char* kTooLongMessage = "%d \x83o\x83" "C\x83g(\x91S\x8ap %d \x95\xb6\x8e\x9a)\x88\xc8\x93\xe0\x82\xc5\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "B";

private:
    void Fail(int32_t id, const char* message);
    // Showing: `shown` into the field. Reading: the field's number in
    // lowest..highest into `read`, else `message`. True when a number was read.
    bool Number(int32_t id, int64_t shown, bool sign, int64_t lowest, int64_t highest, const char* message,
                int64_t& read);

    platform::IDialogControls& m_controls;
    bool m_reading;
    bool m_failed = false;
};
