/*
 * Checks the platform's printf-style number formatting against glibc's snprintf byte for byte.
 * Each test builds a NumberSpec with Spec and spells the same directive for glibc with GlibcPrefix
 * plus the length and conversion letters. It then compares the output of Integer or Double with
 * Reference, and Mismatches counts every difference but keeps text for only the first twenty. The
 * later tests pin down what glibc cannot serve as a reference for: the pointer form, a NUL
 * character, cutting output to a small buffer, and independence from LC_NUMERIC, where CommaLocale
 * supplies a decimal-comma locale or the test is skipped.
 */
#include "platform/NumberFormat.h"
#include "tests/support/Sanitizers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

#if defined(OC_TEST_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

using platform::NumberSpec;

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
// Formats one value through snprintf with a format built at run time, which is why the format
// warnings are silenced around it. It returns only the bytes snprintf reports, and an empty string
// when snprintf reports an error.
template <class T>
std::string Reference(const std::string& format, T value) {
    // The widest output the tests ask for, "%.17f" of DBL_MAX, has 309 integer digits plus sign
    // and fraction, well under 1024 bytes.
    char buffer[1024];
    const int n = std::snprintf(buffer, sizeof buffer, format.c_str(), value);
    return std::string(buffer, n < 0 ? 0 : static_cast<size_t>(n));
}
#pragma GCC diagnostic pop

// The glibc spelling of a parsed directive (without the conversion letter).
std::string GlibcPrefix(const NumberSpec& spec) {
    // The flags go in one fixed order; glibc reads them in any order, so the order does not change
    // what glibc produces.
    std::string s = "%";
    if (spec.flags & NumberSpec::kLeft) s += '-';
    if (spec.flags & NumberSpec::kPlus) s += '+';
    if (spec.flags & NumberSpec::kSpace) s += ' ';
    if (spec.flags & NumberSpec::kAlternate) s += '#';
    if (spec.flags & NumberSpec::kZero) s += '0';
    // A negative width or precision means the directive has none, so nothing is written for it.
    if (spec.width >= 0) s += std::to_string(spec.width);
    if (spec.precision >= 0) s += "." + std::to_string(spec.precision);
    return s;
}

// FormatInteger returns the length the whole output needs, as snprintf does; the string takes that
// length.
std::string Integer(const NumberSpec& spec, uint64_t bits) {
    char buffer[1024];
    const size_t n = platform::FormatInteger(buffer, sizeof buffer, spec, bits);
    return std::string(buffer, n);
}

std::string Double(const NumberSpec& spec, double value) {
    char buffer[1024];
    const size_t n = platform::FormatDouble(buffer, sizeof buffer, spec, value);
    return std::string(buffer, n);
}

// The defaults build a directive with no flags, no width, no precision and the default length,
// such as a plain "%d".
NumberSpec Spec(char conversion, uint8_t flags = 0, int32_t width = -1, int32_t precision = -1,
                NumberSpec::Length length = NumberSpec::kDefault) {
    NumberSpec spec;
    spec.conversion = conversion;
    spec.flags = flags;
    spec.width = width;
    spec.precision = precision;
    spec.length = length;
    return spec;
}

struct Mismatches {
    std::vector<std::string> lines;
    size_t total = 0;
    void Add(const std::string& what, const std::string& got, const std::string& want) {
        // Every mismatch is counted, but only the first twenty get a line, so a broad failure
        // still gives a short report with the true total.
        if (++total <= 20) lines.push_back(what + ": got \"" + got + "\", glibc \"" + want + "\"");
    }
    std::string Report() const {
        std::string s = std::to_string(total) + " mismatches\n";
        for (const auto& l : lines) s += l + "\n";
        return s;
    }
};

}  // namespace

// Every combination of flags, widths, precisions and lengths, over values that
// sit on the edges of 16, 32 and 64 bits, gives the bytes glibc's printf gives.
TEST(NumberFormat, IntegerConversionsMatchGlibc) {
    // Values on both sides of the 8-, 16-, 32- and 64-bit limits. The negative ones are stored as
    // their two's-complement bits, so the signed conversions see them as negative.
    const uint64_t values[] = {
        0, 1, 7, 8, 9, 10, 42, 99, 100, 255, 256, 4095, 32767, 32768, 65535, 65536,
        999999999, 1000000000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x100000000ULL,
        0x0123456789ABCDEFULL, 9999999999999999999ULL, 0x7FFFFFFFFFFFFFFFULL,
        0x8000000000000000ULL, ~0ULL, static_cast<uint64_t>(-1234567), static_cast<uint64_t>(-32768),
        static_cast<uint64_t>(-100), static_cast<uint64_t>(static_cast<uint32_t>(INT32_MIN)),
    };
    const int32_t widths[] = {-1, 0, 1, 6, 24};
    const int32_t precisions[] = {-1, 0, 1, 5, 22};
    const NumberSpec::Length lengths[] = {NumberSpec::kDefault, NumberSpec::kShort, NumberSpec::kLong64};
    Mismatches bad;
    size_t compared = 0;
    // Building a std::string from the literal leaves out its terminating NUL, so the loop sees
    // exactly the seven letters.
    for (char conversion : std::string("diouxXc")) {
        const bool isSigned = conversion == 'd' || conversion == 'i';
        // Runs through all 32 values of the low five bits as the flag set.
        for (unsigned flags = 0; flags < 32; ++flags) {
            for (int32_t width : widths) {
                for (int32_t precision : precisions) {
                    if (conversion == 'c' && precision >= 0) continue;  // undefined in C
                    for (NumberSpec::Length length : lengths) {
                        if (conversion == 'c' && length != NumberSpec::kDefault) continue;
                        const NumberSpec spec = Spec(conversion, static_cast<uint8_t>(flags), width, precision, length);
                        std::string format = GlibcPrefix(spec);
                        // Only "h" and "ll" are spelled out; the default length adds no letter.
                        format += length == NumberSpec::kShort ? "h" : length == NumberSpec::kLong64 ? "ll" : "";
                        format += conversion;
                        for (uint64_t v : values) {
                            if (conversion == 'c' && static_cast<uint8_t>(v) == 0) continue;  // NUL: compared below
                            std::string want;
                            // Below 64 bits glibc receives the low 32 bits as an int or unsigned,
                            // and with "h" it cuts them to 16 bits itself. FormatInteger must do
                            // the same from the full 64 bits; for example "%hd" of 65536 gives
                            // "0".
                            if (length == NumberSpec::kLong64)
                                want = isSigned ? Reference(format, static_cast<long long>(v))
                                                : Reference(format, static_cast<unsigned long long>(v));
                            else
                                want = isSigned ? Reference(format, static_cast<int>(static_cast<uint32_t>(v)))
                                                : Reference(format, static_cast<unsigned>(v));
                            const std::string got = Integer(spec, v);
                            ++compared;
                            if (got != want) bad.Add("\"" + format + "\" of " + std::to_string(v), got, want);
                        }
                    }
                }
            }
        }
    }
    // Without the 'c' cases the loops already make 6 × 32 × 5 × 5 × 3 × 31 = 446 400 comparisons.
    // This bound only proves that they ran.
    EXPECT_GT(compared, 100000u);
    EXPECT_EQ(bad.total, 0u) << bad.Report();
}

// The value 0x100 keeps only its low byte, zero, for "%c". With width 3 the output is two spaces
// and one NUL byte, and the length returned is 3. Four bytes are compared so that the terminator
// after the NUL is checked too.
TEST(NumberFormat, CharacterNulIsOneByte) {
    char buffer[8];
    EXPECT_EQ(platform::FormatInteger(buffer, sizeof buffer, Spec('c', 0, 3), 0x100), 3u);
    EXPECT_EQ(std::memcmp(buffer, "  \0", 4), 0);
}

// Covers signed zeros, exact halves, the largest and smallest normals, a subnormal, infinities and
// NaN. These cases have no length loop.
TEST(NumberFormat, FloatingConversionsMatchGlibc) {
    const double values[] = {
        0.0, -0.0, 1.0, -1.0, 0.5, 1.5, 2.5, -2.5, 0.125, 9.9999995, 123456.789, -98765.4321, 1e-5, 1e-4,
        1e15, 1e16, 1e21, 1e-300, 5e-324, DBL_MAX, -DBL_MAX, DBL_MIN, INFINITY, -INFINITY, NAN,
    };
    const int32_t widths[] = {-1, 0, 8, 30};
    const int32_t precisions[] = {-1, 0, 1, 6, 17};
    Mismatches bad;
    for (char conversion : std::string("eEfFgG")) {
        for (unsigned flags = 0; flags < 32; ++flags) {
            for (int32_t width : widths) {
                for (int32_t precision : precisions) {
                    const NumberSpec spec = Spec(conversion, static_cast<uint8_t>(flags), width, precision);
                    const std::string format = GlibcPrefix(spec) + conversion;
                    for (double v : values) {
                        const std::string want = Reference(format, v);
                        const std::string got = Double(spec, v);
                        // The case is labelled with glibc's own text of the value, which
                        // identifies it better than the double would.
                        if (got != want) bad.Add("\"" + format + "\" of " + want, got, want);
                    }
                }
            }
        }
    }
    EXPECT_EQ(bad.total, 0u) << bad.Report();
}

// The system's "%p": the address as 16 upper-case hexadecimal digits, no "0x".
TEST(NumberFormat, PointerIsSixteenUpperCaseDigits) {
    // Each case pins down one rule of the pointer form. Width and the left flag pad as usual, the
    // alternate flag adds "0X" in front of the 16 digits, and the zero flag, the precision and the
    // length change nothing.
    struct Case {
        const char* name;
        NumberSpec spec;
        uint64_t bits;
        const char* want;
    } cases[] = {
        {"plain", Spec('p'), 0xABCDEF12ULL, "00000000ABCDEF12"},
        {"full 64 bits", Spec('p'), 0xFEDCBA9876543210ULL, "FEDCBA9876543210"},
        {"null", Spec('p'), 0, "0000000000000000"},
        {"width", Spec('p', 0, 20), 0x1234, "    0000000000001234"},
        {"left", Spec('p', NumberSpec::kLeft, 18), 0x1234, "0000000000001234  "},
        {"zero flag has no effect", Spec('p', NumberSpec::kZero, 18), 0x1234, "  0000000000001234"},
        {"precision has no effect", Spec('p', 0, -1, 4), 0x1234, "0000000000001234"},
        {"alternate", Spec('p', NumberSpec::kAlternate), 0xABCD, "0X000000000000ABCD"},
        {"length has no effect", Spec('p', 0, -1, -1, NumberSpec::kShort), 0x123456789ULL, "0000000123456789"},
    };
    // The bits are passed straight to FormatInteger; the conversion letter 'p' alone selects the
    // pointer form.
    for (const Case& c : cases) EXPECT_EQ(Integer(c.spec, c.bits), c.want) << c.name;
}

// snprintf's contract: the whole length is returned, at most capacity - 1
// bytes and a NUL are written, and nothing at all for capacity 0.
// FormatFixed converts most values itself; every value and precision must
// give the bytes FormatDouble gives for "%.<p>f": exact halves (to even),
// the sign of zero and of what rounds to zero, the edges of the 64-bit
// range it converts itself, values past it, tiny, subnormal and non-finite
// values, and a spread of random values of every magnitude.
TEST(NumberFormat, FixedMatchesTheLibraryConversion) {
    // Hand-picked values: exact halves, values that round to zero from either sign, the 2^52,
    // 2^53, 2^63 and 2^64 edges, extremes, subnormals and non-finite values.
    std::vector<double> values = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, -0.375, 1e-10, 5e-10,
                                  4.9999999999e-10, 0.1, 0.2, 0.3, 1.0 / 3, 2.0 / 3, 123.456, -123.456,
                                  999999.9999999995, 9.9999999995, 0.0000000005, 1e15, 1e17, 1e18, 1e19, 1e20,
                                  9223372036854775807.0, 18446744073709551615.0, 4503599627370496.0,
                                  9007199254740991.0, 9007199254740992.0, 1e300, -1e300, DBL_MAX, -DBL_MAX,
                                  DBL_MIN, -DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, 1e-300, HUGE_VAL, -HUGE_VAL,
                                  std::nan(""), -std::nan(""), 10000.0, 16.0, 256.0, 360.0};
    // Dyadic fractions: many lie exactly halfway between two results.
    for (int j = 1; j <= 12; ++j)
        for (int k = -4100; k <= 4100; k += 3) values.push_back(std::ldexp(double(k), -j));
    // Every power of two the conversion meets, and its neighbours.
    for (int e = -1074; e <= 1023; ++e) {
        // For each power of two, the value just below it and the negated value just above it are
        // added as well, so values on both sides of every binade edge meet both signs.
        const double v = std::ldexp(1.0, e);
        values.push_back(v);
        values.push_back(std::nextafter(v, 0.0));
        values.push_back(-std::nextafter(v, HUGE_VAL));
    }
    // The fixed seed makes every run test the same values, so a failure can be repeated.
    std::mt19937_64 rng(7);
    for (int k = 0; k < 20000; ++k) {
        uint64_t bits = rng();
        // On even rounds the exponent field, bits 52 to 62, is replaced by a biased exponent from
        // 983 to 1092, which gives magnitudes of 2^-40 up to below 2^70. The sign and the mantissa
        // stay random. Odd rounds keep the raw bits, so they also reach NaN, infinities and
        // subnormals.
        if (k % 2 == 0) {
            // Magnitudes a document holds: 2^-40 .. 2^70.
            const uint64_t biased = 1023 - 40 + rng() % 110;
            bits = (bits & ~(uint64_t{0x7FF} << 52)) | (biased << 52);
        }
        double v;
        // memcpy turns the bits into a double without breaking the aliasing rules.
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
    }
    // Values near the rounding points of the precisions the writers use.
    for (int k = 0; k < 8000; ++k) {
        // The base is a multiple of 0.001 from -1000 to 999.999. Adding 5e-10 lands near the
        // halfway point of precision 9, and the neighbours of base + 5e-7 sit just either side of
        // the halfway point of precision 6.
        const double base = double(int64_t(rng() % 2000000) - 1000000) / 1000.0;
        values.push_back(base + 5e-10);
        values.push_back(std::nextafter(base + 5e-7, HUGE_VAL));
        values.push_back(std::nextafter(base + 5e-7, -HUGE_VAL));
    }

    char want[1024];
    char got[1024];
    for (int32_t precision = 0; precision <= 20; ++precision) {
        NumberSpec spec;
        spec.conversion = 'f';
        spec.precision = precision;
        for (double v : values) {
            const size_t wantLength = platform::FormatDouble(want, sizeof want, spec, v);
            // Filling with '#' makes a missing terminator or a short write show up, instead of
            // matching bytes left over from the previous value.
            std::memset(got, '#', sizeof got);
            // FormatFixed takes a bare precision rather than a NumberSpec, so it is compared with
            // FormatDouble given the same precision for 'f'.
            const size_t gotLength = platform::FormatFixed(got, sizeof got, precision, v);
            ASSERT_EQ(gotLength, wantLength) << "%." << precision << "f of " << want;
            ASSERT_STREQ(got, want) << "%." << precision << "f";
        }
    }
    // A small buffer is cut as FormatDouble cuts it.
    const size_t n = platform::FormatFixed(got, 4, 3, -12.5);
    // With capacity 4 only "-12" and a NUL are written, but the length returned is that of the
    // whole "-12.500", which is 7.
    EXPECT_EQ(n, 7u);
    EXPECT_STREQ(got, "-12");
}

TEST(NumberFormat, OutputIsCutToTheCapacity) {
    // Capacity 9 falls one byte short of the 9-character integer and its NUL, and capacity 10 fits
    // it exactly. Capacities 0 and 1 write no characters at all, and capacity 0 writes not even
    // the NUL.
    for (size_t capacity : {size_t{0}, size_t{1}, size_t{4}, size_t{9}, size_t{10}}) {
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(platform::FormatInteger(buffer, capacity, Spec('d', 0, 9), static_cast<uint64_t>(-1234)), 9u);
        const std::string full = "    -1234";
        // A capacity of c keeps c - 1 bytes and puts the NUL right after them. At capacity 0 the
        // buffer is untouched, so its first byte stays '#'.
        const size_t kept = capacity == 0 ? 0 : std::min(capacity - 1, full.size());
        EXPECT_EQ(std::string(buffer, kept), full.substr(0, kept)) << capacity;
        EXPECT_EQ(buffer[kept], capacity == 0 ? '#' : '\0') << capacity;

        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(platform::FormatDouble(buffer, capacity, Spec('f', 0, -1, 3), -12.5), 7u);
        const std::string fullDouble = "-12.500";
        const size_t keptDouble = capacity == 0 ? 0 : std::min(capacity - 1, fullDouble.size());
        EXPECT_EQ(std::string(buffer, keptDouble), fullDouble.substr(0, keptDouble)) << capacity;
        EXPECT_EQ(buffer[keptDouble], capacity == 0 ? '#' : '\0') << capacity;
    }
    // A width far beyond the buffer is counted, never written.
    char small[8];
    // Width 100000 is reported in full, while the 8-byte buffer holds seven spaces and the NUL.
    EXPECT_EQ(platform::FormatInteger(small, sizeof small, Spec('x', 0, 100000), 0xFF), 100000u);
    EXPECT_STREQ(small, "       ");
}

namespace {

// glibc keeps the LOCPATH search list of a locale load for good; the leak
// checker must not count that against us.
struct GlibcLocaleAllocations {
#if defined(OC_TEST_ADDRESS_SANITIZER)
    // Leak checking is off for the whole life of the object. Without the address sanitizer the
    // struct is empty and does nothing.
    GlibcLocaleAllocations() { __lsan_disable(); }
    ~GlibcLocaleAllocations() { __lsan_enable(); }
#endif
};

// A locale whose decimal point is a comma: an installed one, or one compiled into
// a temporary folder from the system's locale sources. Empty when neither works.
class CommaLocale {
public:
    // Tries the installed names first. Otherwise it compiles de_DE for UTF-8 into a fresh
    // temporary folder, points LOCPATH at that folder and tries again. Any step that fails leaves
    // the name empty, which makes the test skip.
    CommaLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (Try(name)) return;
        }
        char folder[] = "/tmp/oc_locale_XXXXXX";
        if (!mkdtemp(folder)) return;
        // The folder is recorded before localedef runs, so the destructor removes it even when the
        // compile fails.
        folder_ = folder;
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + folder_ + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return;
        const char* old = std::getenv("LOCPATH");
        // An earlier LOCPATH is remembered so that the destructor can put it back.
        if (old) oldLocPath_ = old, hadLocPath_ = true;
        setenv("LOCPATH", folder_.c_str(), 1);
        Try("de_DE.UTF-8");
    }
    // Puts LOCPATH back as it was found and removes the temporary folder, if one was made.
    ~CommaLocale() {
        if (hadLocPath_)
            setenv("LOCPATH", oldLocPath_.c_str(), 1);
        else if (!folder_.empty())
            unsetenv("LOCPATH");
        // The folder name comes from mkdtemp and is quoted for the shell.
        if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
    }
    const std::string& Name() const { return name_; }

private:
    // newlocale only proves that the name can be loaded. The handle is freed at once, and the
    // tests load the locale again by its name.
    bool Try(const char* name) {
        locale_t l = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
        if (!l) return false;
        freelocale(l);
        name_ = name;
        return true;
    }

    std::string name_, folder_, oldLocPath_;
    bool hadLocPath_ = false;
};

}  // namespace

// The GUI toolkit sets LC_NUMERIC from the user's environment; numbers written
// into documents and settings must still use a decimal point.
TEST(NumberFormat, DecimalPointIgnoresTheLocale) {
    // Leak checking stays off until the end of the test, across every locale load below.
    [[maybe_unused]] GlibcLocaleAllocations ignored;
    CommaLocale comma;
    if (comma.Name().empty()) GTEST_SKIP() << "no locale with a decimal comma can be made here";

    // The global locale is changed; Reference confirms the comma, and the two Double calls must
    // still write a point.
    ASSERT_NE(setlocale(LC_NUMERIC, comma.Name().c_str()), nullptr);
    const std::string underLocale = Reference("%.2f", 1.5);
    const std::string ours = Double(Spec('f', 0, -1, 2), 1.5);
    // "%g" of 12345.5 must keep its decimal point and add no thousands grouping.
    const std::string grouped = Double(Spec('g'), 12345.5);
    // The "C" locale is restored before any assertion, so a failing check cannot leave the comma
    // locale set for later tests.
    setlocale(LC_NUMERIC, "C");
    // Proves the locale really uses a comma; otherwise the checks that follow would prove nothing.
    ASSERT_EQ(underLocale, "1,50") << "the locale does not use a decimal comma";
    EXPECT_EQ(ours, "1.50");
    EXPECT_EQ(grouped, "12345.5");

    // A thread locale set with uselocale is put back after the conversion.
    locale_t threadLocale = newlocale(LC_NUMERIC_MASK, comma.Name().c_str(), static_cast<locale_t>(0));
    ASSERT_NE(threadLocale, static_cast<locale_t>(0));
    // uselocale changes only this thread's locale and returns the previous one, which is restored
    // after the two calls.
    const locale_t previous = uselocale(threadLocale);
    // 2.25 is exact in binary and lies halfway, so "%.1e" rounds it to even, giving "2.2e+00".
    const std::string oursInThread = Double(Spec('e', 0, -1, 1), 2.25);
    // Reference still sees the comma after Double runs, which shows that FormatDouble left the
    // thread's locale as it found it.
    const std::string afterwards = Reference("%.1f", 0.5);
    uselocale(previous);
    freelocale(threadLocale);
    EXPECT_EQ(oursInThread, "2.2e+00");
    EXPECT_EQ(afterwards, "0,5");
}
