#include "app/dialog/DropFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(DropFilesTest, LinkDefinitionsDoubleBackslashesButNotTrailBytes) {
    const struct {
        const char* name;
        const char* path;
        const char* definition;
    } cases[] = {
        {"a Windows path", "C:\\pic\\x.png", "LinkPath(\"C:\\\\pic\\\\x.png\")"},
        {"a Linux path", "/home/u/x.png", "LinkPath(\"/home/u/x.png\")"},
        // 表 and ソ end in 0x5C: one byte of a character, not a backslash.
        {"trail bytes 0x5C", "/tmp/\x95\x5C\x83\x5C.png", "LinkPath(\"/tmp/\x95\x5C\x83\x5C.png\")"},
        {"both", "C:\\\x95\x5C\\a.png", "LinkPath(\"C:\\\\\x95\x5C\\\\a.png\")"},
        {"a backslash after a character", "\x95\x5C\\", "LinkPath(\"\x95\x5C\\\\\")"},
        {"a lead byte at the end", "a\\\x95", "LinkPath(\"a\\\\\x95\")"},
    };
    for (const auto& c : cases) {
        CStr_base<64> out;
        EXPECT_TRUE(MakeLinkPathDefinition(c.path, out)) << c.name;
        EXPECT_STREQ(out.GetText(), c.definition) << c.name;
    }
}

// A double quote would close the quoted path early: such a path makes no
// definition at all.
TEST(DropFilesTest, APathWithADoubleQuoteMakesNoDefinition) {
    for (const char* path : {"/tmp/q\"dir/x.png", "/tmp/x\".png", "\"", "C:\\\x95\x5C\"\\a.png"}) {
        CStr_base<64> out("kept");
        EXPECT_FALSE(MakeLinkPathDefinition(path, out)) << path;
        EXPECT_STREQ(out.GetText(), "kept") << path;
    }
}

// A line break would end the document's object line: the saved document
// would not open again.
TEST(DropFilesTest, APathWithALineBreakMakesNoDefinition) {
    for (const char* path : {"/tmp/a\nb.png", "/tmp/a\rb.png", "/tmp/dir\n/x.png"}) {
        CStr_base<64> out("kept");
        EXPECT_FALSE(IsStorableLinkPath(path)) << path;
        EXPECT_FALSE(MakeLinkPathDefinition(path, out)) << path;
        EXPECT_STREQ(out.GetText(), "kept") << path;
    }
    EXPECT_TRUE(IsStorableLinkPath("/tmp/a\tb.png"));
}

TEST(DropFilesTest, DocumentsAreKnownByTheirLastFourCharacters) {
    const struct {
        const char* path;
        bool document;
    } cases[] = {
        {"/tmp/a.qdx", true},
        {"/tmp/A.QdX", true},
        {".qdx", true},
        {"qdx", false},
        {"/tmp/a.qdx.png", false},
        {"/tmp/a.qdxx", false},
        {"/tmp/\x95\x5C.qdx", true},
        // The dot is the second byte of a character that starts before it.
        {"/tmp/\x83.qdx", false},
        {"/tmp/a.png", false},
    };
    for (const auto& c : cases) EXPECT_EQ(HasDocumentExtension(c.path), c.document) << c.path;
}

}  // namespace
