/*
 * Checks that turning a UTF-8 file-system name into CP932 text yields an exact form or is reported
 * as not representable or invalid, and compares the output byte for byte in each case. Characters
 * with no CP932 form come out as %u[hex] escapes. A name that already looks like such an escape is
 * reported as not representable but kept as written, and a doubled percent passes through as
 * exact.
 */
#include "platform/Cp932Path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::PathConversion;

TEST(Cp932PathTest, FileSystemNamesBecomeProgramTextOrAreRefusedWhole) {
    const struct {
        const char* name;
        const char* utf8;
        PathConversion result;
        const char* cp932;
    } cases[] = {
        {"ASCII", "/home/u/a b.qdx", PathConversion::Exact, "/home/u/a b.qdx"},
        {"trail byte 0x5C", "/tmp/表/ソ.png", PathConversion::Exact, "/tmp/\x95\x5C/\x83\x5C.png"},
        {"half-width katakana", "/tmp/ｱ.png", PathConversion::Exact, "/tmp/\xB1.png"},
        {"empty", "", PathConversion::Exact, ""},
        {"a supplementary character", "/tmp/😀.png", PathConversion::NotRepresentable, "/tmp/%u[1F600].png"},
        {"a BMP character without a form", "/tmp/\xE2\x82\xAC.png", PathConversion::NotRepresentable,
         "/tmp/%u[20AC].png"},
        {"the yen sign has no form of its own", "/tmp/\xC2\xA5.png", PathConversion::NotRepresentable,
         "/tmp/%u[A5].png"},
        {"a backslash in a Linux name", "/tmp/a\\b.png", PathConversion::NotRepresentable, "/tmp/a\\b.png"},
        {"both", "/tmp/表\\😀", PathConversion::NotRepresentable, "/tmp/\x95\x5C\\%u[1F600]"},
        // A name that looks like an escape would be read as another file.
        {"an escape-like name", "/tmp/%u[3042]x.qdx", PathConversion::NotRepresentable, "/tmp/%u[3042]x.qdx"},
        {"an escape-like name without digits", "/tmp/a%u[.png", PathConversion::NotRepresentable, "/tmp/a%u[.png"},
        {"a protected percent", "/tmp/%%u[41].png", PathConversion::Exact, "/tmp/%%u[41].png"},
        {"plain percents", "/tmp/100%u.png", PathConversion::Exact, "/tmp/100%u.png"},
        {"not UTF-8", "/tmp/\xFF", PathConversion::Invalid, ""},
    };
    for (const auto& c : cases) {
        // Seeding the output with text shows that every call replaces it, including the invalid
        // case, which must leave it empty.
        std::string out = "stale";
        // The length is counted in bytes up to the terminator, so the empty case passes zero.
        EXPECT_EQ(platform::Cp932FromUtf8Path(c.utf8, std::char_traits<char>::length(c.utf8), out), c.result)
            << c.name;
        EXPECT_EQ(out, c.cp932) << c.name;
    }
}

}  // namespace
