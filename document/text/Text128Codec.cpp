// The image-as-text codec. Both directions work on whole groups of 7 bytes /
// 8 symbols held in one 64-bit value: the encoder loads 56 bits, cuts them
// into eight 7-bit fields with shifts and masks (four groups at a time where
// the processor has AVX2) and turns each field into its symbol by adding the
// offset of its alphabet range; the decoder maps each byte through a 256-entry table
// (symbol value, or a flag bit for a byte outside the alphabet), accumulates
// value << 7 | symbol and stores the 56 bits most significant byte first. The
// short last group runs through the same code with the missing bytes taken as 0.
#include "document/text/Text128Codec.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Symbol value -> byte, by the ranges of the alphabet.
constexpr std::array<unsigned char, 128> MakeSymbols() {
    std::array<unsigned char, 128> table{};
    for (unsigned v = 0; v < 128; ++v) {
        if (v < 10)
            table[v] = static_cast<unsigned char>('0' + v);
        else if (v < 36)
            table[v] = static_cast<unsigned char>('A' + (v - 10));
        else if (v < 62)
            table[v] = static_cast<unsigned char>('a' + (v - 36));
        else if (v < 65)
            table[v] = static_cast<unsigned char>(0x7B + (v - 62));
        else
            table[v] = static_cast<unsigned char>(v + 0x60);
    }
    return table;
}

// A byte outside the alphabet. Symbol values use 7 bits, so OR-ing a group's
// lookups shows whether any of them failed.
constexpr unsigned char kInvalid = 0x80;

// Byte -> symbol value or kInvalid, by the same ranges read the other way.
constexpr std::array<unsigned char, 256> MakeValues() {
    std::array<unsigned char, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        if (b >= '0' && b <= '9')
            table[b] = static_cast<unsigned char>(b - '0');
        else if (b >= 'A' && b <= 'Z')
            table[b] = static_cast<unsigned char>(b - 'A' + 10);
        else if (b >= 'a' && b <= 'z')
            table[b] = static_cast<unsigned char>(b - 'a' + 36);
        else if (b >= 0x7B && b <= 0x7D)
            table[b] = static_cast<unsigned char>(b - 0x7B + 62);
        else if (b >= 0xA1 && b <= 0xDF)
            table[b] = static_cast<unsigned char>(b - 0x60);
        else
            table[b] = kInvalid;
    }
    return table;
}

constexpr std::array<unsigned char, 128> kSymbols = MakeSymbols();
constexpr std::array<unsigned char, 256> kValues = MakeValues();

// The two tables are inverses: every symbol decodes to its value and exactly
// 128 bytes are valid.
constexpr bool TablesAgree() {
    unsigned valid = 0;
    for (unsigned b = 0; b < 256; ++b) {
        if (kValues[b] == kInvalid) continue;
        ++valid;
        if (kSymbols[kValues[b]] != b) return false;
    }
    return valid == 128;
}
static_assert(TablesAgree());

inline uint64_t LoadBigEndian64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

// The symbols of eight 7-bit fields at once. Each byte of `fields` holds one
// value 0-127; the alphabet's ranges are offsets added to it: 48 ("0"), then
// 7 more from 10 ("A"), 6 more from 36 ("a" and "{"), 35 more from 65 (the
// katakana bytes). "value >= k" is the high bit of value + 128 - k, which
// cannot carry into the next byte.
constexpr uint64_t SymbolsOfFields(uint64_t fields) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const uint64_t from10 = ((fields + (128 - 10) * kOnes) & kHigh) >> 7;
    const uint64_t from36 = ((fields + (128 - 36) * kOnes) & kHigh) >> 7;
    const uint64_t from65 = ((fields + (128 - 65) * kOnes) & kHigh) >> 7;
    return fields + 48 * kOnes + 7 * from10 + 6 * from36 + 35 * from65;
}

// The offsets give the alphabet's symbols, value by value.
constexpr bool OffsetsAgree() {
    for (uint64_t v = 0; v < 128; ++v)
        if ((SymbolsOfFields(v) & 0xFF) != kSymbols[v]) return false;
    return true;
}
static_assert(OffsetsAgree());

// The 56-bit value v (bits 55..0) cut into its eight 7-bit fields, the most
// significant in the lowest byte (the first in memory): halves, quarters,
// eighths, each step moving the upper part down and the lower part up.
inline uint64_t SpreadFields(uint64_t v) {
    v = (v >> 28) | ((v & 0x0FFFFFFFull) << 32);
    v = ((v >> 14) & 0x00003FFF00003FFFull) | ((v & 0x00003FFF00003FFFull) << 16);
    v = ((v >> 7) & 0x007F007F007F007Full) | ((v & 0x007F007F007F007Full) << 8);
    return v;
}

// Eight symbols of the 56-bit value v (bits 55..0) into out[0..7].
inline void PutGroup(char* out, uint64_t v) {
    const uint64_t symbols = SymbolsOfFields(SpreadFields(v));
    std::memcpy(out, &symbols, 8);
}

// Whole groups of 7 bytes, `groups` of them, with at least one more byte
// readable after the last: one 8-byte load each.
void EncodeGroupsPortable(char* out, const uint8_t* in, size_t groups) {
    for (size_t g = 0; g < groups; ++g) PutGroup(out + g * 8, LoadBigEndian64(in + g * 7) >> 8);
}

#if defined(__x86_64__) || defined(__i386__)
// The same with 256-bit vectors, four groups a step: each 128-bit lane loads
// two groups, a byte shuffle turns each into a big-endian 56-bit value in its
// 64-bit lane, and the fields and symbols follow as in the portable code.
// Reads two bytes beyond the last group of a step (of `groups` x 7 + 2).
__attribute__((target("avx2"))) void EncodeGroupsAvx2(char* out, const uint8_t* in, size_t groups) {
    const __m256i order = _mm256_setr_epi8(6, 5, 4, 3, 2, 1, 0, -1, 13, 12, 11, 10, 9, 8, 7, -1, 6, 5, 4, 3, 2, 1, 0,
                                           -1, 13, 12, 11, 10, 9, 8, 7, -1);
    const __m256i low28 = _mm256_set1_epi64x(0x0FFFFFFFll);
    const __m256i low14 = _mm256_set1_epi64x(0x00003FFF00003FFFll);
    const __m256i low7 = _mm256_set1_epi64x(0x007F007F007F007Fll);
    const __m256i nine = _mm256_set1_epi8(9), thirtyFive = _mm256_set1_epi8(35), sixtyFour = _mm256_set1_epi8(64);
    const __m256i seven = _mm256_set1_epi8(7), six = _mm256_set1_epi8(6), more = _mm256_set1_epi8(35);
    const __m256i zeroSymbol = _mm256_set1_epi8(48);
    size_t g = 0;
    for (; g + 4 <= groups; g += 4) {
        const uint8_t* p = in + g * 7;
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 14));
        __m256i v = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1), order);
        v = _mm256_or_si256(_mm256_srli_epi64(v, 28), _mm256_slli_epi64(_mm256_and_si256(v, low28), 32));
        v = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi64(v, 14), low14),
                            _mm256_slli_epi64(_mm256_and_si256(v, low14), 16));
        v = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi64(v, 7), low7),
                            _mm256_slli_epi64(_mm256_and_si256(v, low7), 8));
        __m256i symbols = _mm256_add_epi8(v, zeroSymbol);
        symbols = _mm256_add_epi8(symbols, _mm256_and_si256(_mm256_cmpgt_epi8(v, nine), seven));
        symbols = _mm256_add_epi8(symbols, _mm256_and_si256(_mm256_cmpgt_epi8(v, thirtyFive), six));
        symbols = _mm256_add_epi8(symbols, _mm256_and_si256(_mm256_cmpgt_epi8(v, sixtyFour), more));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + g * 8), symbols);
    }
    EncodeGroupsPortable(out + g * 8, in + g * 7, groups - g);
}
#endif

using GroupEncoder = void (*)(char*, const uint8_t*, size_t);

GroupEncoder ChooseGroupEncoder() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return EncodeGroupsAvx2;
#endif
    return EncodeGroupsPortable;
}

const GroupEncoder kEncodeGroups = ChooseGroupEncoder();

// The symbols of `count` bytes (count < 7: the short last group, count + 1
// symbols; 0 gives none), the missing bytes taken as 0; returns the end.
char* PutShortGroup(char* out, const uint8_t* in, uint32_t count) {
    if (count == 0) return out;
    uint8_t bytes[8] = {};
    std::memcpy(bytes, in, count);
    char symbols[8];
    PutGroup(symbols, LoadBigEndian64(bytes) >> 8);
    std::memcpy(out, symbols, size_t(count) + 1);
    return out + count + 1;
}

// Writes the symbols of count bytes to out; returns how many.
uint64_t EncodeSymbols(char* out, const uint8_t* in, uint64_t count) {
    Text128Writer writer(out);
    writer.Put(in, count);
    return uint64_t(writer.Finish() - out);
}

}  // namespace

void Text128Writer::Put(const uint8_t* data, uint64_t count) noexcept {
    // Nothing to take (an empty text may come as a null pointer).
    if (count == 0) return;
    if (m_heldCount != 0) {
        const uint64_t take = std::min<uint64_t>(7 - m_heldCount, count);
        std::memcpy(m_held + m_heldCount, data, size_t(take));
        m_heldCount += uint32_t(take);
        data += take;
        count -= take;
        if (m_heldCount < 7) return;
        PutGroup(m_out, LoadBigEndian64(m_held) >> 8);
        m_out += 8;
        m_heldCount = 0;
    }
    // Every group but the last has a byte after it for the 8-byte loads (the
    // vector steps read two beyond theirs, which the last group covers).
    const uint64_t groups = count / 7;
    if (groups > 1) {
        kEncodeGroups(m_out, data, size_t(groups - 1));
        m_out += (groups - 1) * 8;
        data += (groups - 1) * 7;
        count -= (groups - 1) * 7;
    }
    if (count >= 7) {
        uint8_t bytes[8] = {};
        std::memcpy(bytes, data, 7);
        PutGroup(m_out, LoadBigEndian64(bytes) >> 8);
        m_out += 8;
        data += 7;
        count -= 7;
    }
    std::memcpy(m_held, data, size_t(count));
    m_heldCount = uint32_t(count);
}

char* Text128Writer::Finish() noexcept {
    m_out = PutShortGroup(m_out, m_held, m_heldCount);
    m_heldCount = 0;
    return m_out;
}

namespace {

// Decodes length bytes of symbols; see DecodeText128. A string holds no NUL
// before its end, so the NUL that ends the text is reached exactly at length.
uint32_t DecodeSymbols(const unsigned char* in, uint32_t length, uint8_t* out, uint32_t capacity) {
    uint32_t written = 0;
    // Whole groups of 8 symbols, 7 bytes each.
    for (; length >= 8; in += 8, length -= 8) {
        uint64_t v = 0;
        unsigned flags = 0;
        for (int i = 0; i < 8; ++i) {
            const unsigned s = kValues[in[i]];
            flags |= s;
            v = v << 7 | s;
        }
        if ((flags & kInvalid) != 0 || capacity - written < 7) return kText128Failed;
        const uint64_t be = __builtin_bswap64(v << 8);
        std::memcpy(out + written, &be, 7);
        written += 7;
    }
    // The short last group: k symbols give k - 1 bytes; the 8 - k fill bits at
    // the low end are dropped unchecked. A single symbol gives nothing, but is
    // still checked against the alphabet.
    uint64_t v = 0;
    unsigned flags = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const unsigned s = kValues[in[i]];
        flags |= s;
        v = v << 7 | s;
    }
    if ((flags & kInvalid) != 0) return kText128Failed;
    if (length < 2) return written;
    const uint32_t bytes = length - 1;
    if (capacity - written < bytes) return kText128Failed;
    v >>= 8 - length;
    for (uint32_t i = 0; i < bytes; ++i) out[written + i] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
    return written + bytes;
}

}  // namespace

template <unsigned N>
bool EncodeText128(CStr_base<N>& text, const uint8_t* data, uint32_t count) {
    // Encoding part of the string's own text: growing or writing would destroy
    // the input, so build the result aside and take its buffer over.
    if (count != 0 && text.GetCapacity() != 0 && detail::PointsInto(data, text.GetText(), text.GetCapacity())) {
        CStr_base<N> result;
        EncodeText128(result, data, count);
        text = std::move(result);
        return true;
    }
    // In 64 bits: for counts near 2^32 the size passes 32 bits.
    const uint64_t size = (uint64_t(count) + 6) / 7 * 8 + 1;
    if (size >= detail::kMaxStrCapacity) throw 0;
    text.Reserve(uint32_t(size));
    const uint64_t symbols = EncodeSymbols(text.GetBuffer(), data, count);
    text.SetLength(int32_t(symbols));
    return true;
}

template <unsigned N>
uint32_t DecodeText128(const CStr_base<N>& text, uint8_t* buffer, uint32_t capacity) {
    return DecodeText128(text.GetText(), uint32_t(text.GetLength()), buffer, capacity);
}

uint32_t DecodeText128(const char* text, uint32_t length, uint8_t* buffer, uint32_t capacity) {
    if (buffer == nullptr) return uint32_t((uint64_t(length) + 7) / 8 * 7);
    return DecodeSymbols(reinterpret_cast<const unsigned char*>(text), length, buffer, capacity);
}

template bool EncodeText128<64>(CStr_base<64>&, const uint8_t*, uint32_t);
template bool EncodeText128<1024>(CStr_base<1024>&, const uint8_t*, uint32_t);
template bool EncodeText128<16384>(CStr_base<16384>&, const uint8_t*, uint32_t);
template uint32_t DecodeText128<64>(const CStr_base<64>&, uint8_t*, uint32_t);
template uint32_t DecodeText128<16384>(const CStr_base<16384>&, uint8_t*, uint32_t);
