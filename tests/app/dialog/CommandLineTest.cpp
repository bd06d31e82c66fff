/*
 * Checks how MakeCommandLine turns the arguments after the program's name into one code page 932
 * line. Arguments are joined with blanks, and an argument that holds a blank or is empty is
 * wrapped in double quotes. The exact flag turns false when an argument has no code page 932 form,
 * is not UTF-8, or cannot be carried as it is, such as a double quote or an escape-like percent.
 * One such argument clears the flag for the whole line.
 */
#include "app/dialog/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CommandLineTest, ArgumentsAreJoinedQuotedWhereNeededAndConverted) {
    const struct {
        const char* name;
        std::vector<const char*> arguments;  // after the program's name
        const char* line;                    // code page 932
        // When exact is false, the text is still compared as produced; for example "/tmp/😀.qdx"
        // becomes "/tmp/?.qdx".
        bool exact;
    } cases[] = {
        {"nothing: a new document", {}, "", true},
        {"one plain path", {"/home/u/a.qdx"}, "/home/u/a.qdx", true},
        {"a blank inside: quoted", {"/home/u/my doc.qdx"}, "\"/home/u/my doc.qdx\"", true},
        {"two arguments, blank-joined", {"/a.qdx", "extra"}, "/a.qdx extra", true},
        {"an empty argument: quoted", {""}, "\"\"", true},
        // 表 (0x95 0x5C) and ソ (0x83 0x5C) end in the backslash byte; no
        // trail byte is a double quote, so the quotes stay whole.
        {"Japanese with 0x5C trail bytes", {"/tmp/表 ソース.qdx"}, "\"/tmp/\x95\x5C \x83\x5C\x81[\x83X.qdx\"", true},
        {"Japanese without blanks", {"/tmp/表.qdx"}, "/tmp/\x95\x5C.qdx", true},
        {"no code page 932 form", {"/tmp/😀.qdx"}, "/tmp/?.qdx", false},
        {"a double quote cannot be carried", {"/tmp/a\"b.qdx"}, "/tmp/a\"b.qdx", false},
        {"an escape-like name would open another file", {"/tmp/%u[3042]x.qdx"}, "/tmp/%u[3042]x.qdx", false},
        {"a protected percent is plain text", {"/tmp/%%u[41].qdx"}, "/tmp/%%u[41].qdx", true},
        {"not UTF-8", {"/tmp/\xFF.qdx"}, "??????????", false},
        {"one bad argument spoils the line", {"/ok.qdx", "\xC0"}, "/ok.qdx ?", false},
    };
    for (const auto& c : cases) {
        // argv[0] stands for the program's name, which is left out of the line, so the empty case
        // gives "" while argc still counts 1.
        std::vector<const char*> argv = {"outlinecrafter"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const CommandLine line = MakeCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(line.text, c.line) << c.name;
        EXPECT_EQ(line.exact, c.exact) << c.name;
    }
}

}  // namespace
