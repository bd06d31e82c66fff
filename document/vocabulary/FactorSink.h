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

#include "foundation/strings/DigitText.h"
#include "foundation/strings/Str.h"
#include "platform/NumberFormat.h"

namespace vocabulary {

// The formatter's work buffer for one conversion of a real; a longer real
// ("%.9f" of a value near 1e308 is about 320 bytes) cannot happen, and would
// be cut the same.
inline constexpr size_t kFactorNumberRoom = 1024;

// "%.<precision>f" of value at `at`, which has kFactorNumberRoom bytes of
// room (the conversion's terminator included); returns the bytes written
// before the terminator.
inline size_t WriteFactorReal(char* at, double value, uint8_t precision) {
    const size_t n = platform::FormatFixed(at, kFactorNumberRoom, precision, value);
    return n < kFactorNumberRoom ? n : kFactorNumberRoom - 1;
}

// Writes into a string from a given length on (0: over what it held;
// its length: after it), reserving as it goes. The string's own length is
// set by Finish; until then it may be stale. S is a CStr_base of any inline
// size: the list writers append straight into a factor's text.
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
    // The digits are written in place: a factor's numbers are a few digits
    // each, and a copy through a work array costs a library call per number.
    void Int(int32_t value) { length_ += digit_text::WriteDecimal(Room(11), value); }
    void Unsigned(uint32_t value) { length_ += digit_text::WriteDecimal(Room(10), value); }
    void Hex(uint32_t value) { length_ += digit_text::WriteHex(Room(8), value); }
    void Real(double value, uint8_t precision) {
        if (uint64_t(length_) + kFactorNumberRoom + 1 <= out_.GetCapacity()) {
            // Room for the longest conversion: straight into the buffer.
            length_ += uint32_t(WriteFactorReal(out_.GetBuffer() + length_, value, precision));
            return;
        }
        char work[kFactorNumberRoom];
        Bytes(work, WriteFactorReal(work, value, precision));
    }
    // Ends the text at the written length.
    void Finish() {
        Room(0);
        out_.SetLength(int32_t(length_));
    }

private:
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
