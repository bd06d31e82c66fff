#pragma once
// Whole numbers written as digits straight into a character buffer, as the
// formatter writes "%u", "%d" and "%x": no sign for zero, no leading zeros,
// lower-case hexadecimal. The writers of documents put hundreds of thousands
// of small numbers into a text, where a formatter call per number (directive
// parsing, a work buffer, a copy) costs more than the digits. Nothing is
// terminated; each function returns the count of bytes written.
#include <cstdint>
#include <cstring>

namespace digit_text {

// "00" "01" ... "99": two digits per step halve the divisions.
inline constexpr char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Count of decimal digits of value (1 for 0).
constexpr uint32_t DecimalLength(uint32_t value) noexcept {
    if (value < 10) return 1;
    if (value < 100) return 2;
    if (value < 1000) return 3;
    if (value < 10000) return 4;
    if (value < 100000) return 5;
    if (value < 1000000) return 6;
    if (value < 10000000) return 7;
    if (value < 100000000) return 8;
    if (value < 1000000000) return 9;
    return 10;
}

// value in decimal at out (room for 10 bytes).
inline uint32_t WriteDecimal(char* out, uint32_t value) noexcept {
    const uint32_t n = DecimalLength(value);
    char* p = out + n;
    while (value >= 100) {
        const uint32_t pair = value % 100;
        value /= 100;
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * pair, 2);
    }
    if (value >= 10) {
        std::memcpy(p - 2, kDigitPairs + 2 * value, 2);
    } else {
        p[-1] = char('0' + value);
    }
    return n;
}

// value in decimal at out, "-" first when negative (room for 11 bytes).
inline uint32_t WriteDecimal(char* out, int32_t value) noexcept {
    if (value >= 0) return WriteDecimal(out, uint32_t(value));
    *out = '-';
    return 1 + WriteDecimal(out + 1, 0u - uint32_t(value));
}

// Count of hexadecimal digits of value (1 for 0).
constexpr uint32_t HexLength(uint32_t value) noexcept {
    return value == 0 ? 1u : (35u - uint32_t(__builtin_clz(value))) / 4u;
}

// value in lower-case hexadecimal at out (room for 8 bytes).
inline uint32_t WriteHex(char* out, uint32_t value) noexcept {
    const uint32_t n = HexLength(value);
    char* p = out + n;
    do {
        *--p = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value != 0);
    return n;
}

}  // namespace digit_text
