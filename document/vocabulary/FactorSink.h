#pragma once
// The factor writer's number conversions, straight into a string's buffer:
// byte for byte as the library's formatter converts "%d", "%u", "%x" and
// "%.<n>f" (reals go through the same locale-independent conversion the
// formatter uses). A saved document holds hundreds of thousands of numbers,
// and one formatter call per factor or list element, with its directive
// parsing, costs more than the conversions.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/strings/Str.h"
#include "platform/NumberFormat.h"

namespace vocabulary {

// Writes into a string from a given length on (0: over what it held;
// its length: after it), reserving as it goes. The string's own length is
// set by Finish; until then it may be stale. S is a CStr_base of any inline
// size: the factor writer appends straight into a document's text.
template <class S>
class BasicFactorSink {
public:
    explicit BasicFactorSink(S& out, uint32_t start = 0) : out_(out), length_(start) {}

    void Bytes(const char* text, size_t n) {
        char* at = Room(n);
        std::memcpy(at, text, n);
        length_ += uint32_t(n);
    }
    void Text(const char* text) { Bytes(text, std::strlen(text)); }
    void Char(char c) {
        *Room(1) = c;
        ++length_;
    }
    // The digits are written in place, from the last one back, once their
    // count is known: a factor's numbers are a few digits each, and a copy
    // through a work array costs a library call per number.
    void Decimal(uint32_t value, bool negative) {
        const uint32_t digits = DecimalDigits(value);
        const uint32_t n = digits + (negative ? 1u : 0u);
        char* at = Room(n);
        if (negative) *at = '-';
        char* p = at + n;
        do {
            *--p = char('0' + value % 10);
            value /= 10;
        } while (value != 0);
        length_ += n;
    }
    void Int(int32_t value) {
        const bool negative = value < 0;
        Decimal(negative ? 0u - uint32_t(value) : uint32_t(value), negative);
    }
    void Unsigned(uint32_t value) { Decimal(value, false); }
    void Hex(uint32_t value) {
        static const char kDigits[] = "0123456789abcdef";
        uint32_t n = 1;
        while (n < 8 && (value >> (4 * n)) != 0) ++n;
        char* p = Room(n) + n;
        do {
            *--p = kDigits[value & 15];
            value >>= 4;
        } while (value != 0);
        length_ += n;
    }
    void Real(double value, uint8_t precision) {
        platform::NumberSpec spec;
        spec.conversion = 'f';
        spec.precision = precision;
        if (uint64_t(length_) + kNumberRoom + 1 <= out_.GetCapacity()) {
            // Room for the longest conversion: straight into the buffer.
            size_t n = platform::FormatDouble(out_.GetBuffer() + length_, kNumberRoom, spec, value);
            if (n >= kNumberRoom) n = kNumberRoom - 1;
            length_ += uint32_t(n);
            return;
        }
        char work[kNumberRoom];
        size_t n = platform::FormatDouble(work, kNumberRoom, spec, value);
        if (n >= kNumberRoom) n = kNumberRoom - 1;
        Bytes(work, n);
    }
    // Ends the text at the written length.
    void Finish() {
        Room(0);
        out_.SetLength(int32_t(length_));
    }

private:
    // The formatter's work buffer for one conversion; a longer real ("%.9f"
    // of a value near 1e308 is about 320 bytes) cannot happen, and would be
    // cut the same.
    static constexpr size_t kNumberRoom = 1024;

    static uint32_t DecimalDigits(uint32_t value) noexcept {
        uint32_t n = 1;
        for (uint64_t limit = 10; n < 10 && value >= limit; limit *= 10) ++n;
        return n;
    }

    char* Room(size_t n) {
        const uint64_t need = uint64_t(length_) + n + 1;
        if (need > out_.GetCapacity()) {
            if (need >= detail::kMaxStrCapacity) throw 0;  // as Reserve does for an impossible size
            // Reserve keeps the bytes up to the recorded length only.
            out_.SetLength(int32_t(length_));
            out_.Reserve(uint32_t(need));
        }
        return out_.GetBuffer() + length_;
    }

    S& out_;
    uint32_t length_;
};

using FactorSink = BasicFactorSink<CStr_base<1024>>;

}  // namespace vocabulary
