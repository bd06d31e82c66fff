// The save form's extension: the selected filter's, else the request's own;
// and the filter text split between characters, as the program's texts in
// code page 932 need.
#include "platform/FileDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

// "Tarn Outline Crafter File(*.qdx)|*.qdx|全てのファイル(*.*)|*.*||"
constexpr char kDocumentFilter[] =
    "Tarn Outline Crafter File(*.qdx)|*.qdx|\x91S\x82\xC4\x82\xCC\x83t\x83@\x83\x43\x83\x8B(*.*)|*.*||";

TEST(FileDialogTest, TheSaveFormAppendsTheSelectedFiltersExtension) {
    const struct {
        const char* name;
        const char* filter;
        const char* defaultExtension;
        size_t selected;
        const char* typed;
        const char* answered;
    } cases[] = {
        {"a document named without extension", kDocumentFilter, "", 0, "/d/\x96\xBC\x91O", "/d/\x96\xBC\x91O.qdx"},
        {"every file selected: as typed", kDocumentFilter, "", 1, "/d/foo", "/d/foo"},
        {"an extension typed is kept", kDocumentFilter, "", 0, "/d/foo.txt", "/d/foo.txt"},
        {"a dot in a folder is no extension", kDocumentFilter, "", 0, "/d.v2/foo", "/d.v2/foo.qdx"},
        {"an export under every file keeps its own", "PNG(*.png)|*.png|All(*.*)|*.*||", "png", 1, "/d/a", "/d/a.png"},
        {"the first of several patterns", "JPEG|*.jpg;*.jpeg|", "", 0, "/d/a", "/d/a.jpg"},
        {"a pattern of several names names none", "Q|q*.qdx;*.q?x;*|", "bmp", 0, "/d/a", "/d/a.bmp"},
        {"no filter selected that exists", kDocumentFilter, "", 5, "/d/a", "/d/a"},
        {"no filter at all", "", "webp", 0, "/d/a", "/d/a.webp"},
        {"nothing typed", kDocumentFilter, "", 0, "", ""},
    };
    for (const auto& c : cases) {
        FileDialogRequest request;
        request.save = true;
        request.filter = c.filter;
        request.defaultExtension = c.defaultExtension;
        EXPECT_EQ(WithExtension(c.typed, SaveExtension(request, c.selected)), c.answered) << c.name;
    }
}

TEST(FileDialogTest, FiltersSplitBetweenCharactersNeverInsideOne) {
    // "ポ" is 0x83 0x7C: its trail byte is the separator's.
    const std::vector<FileFilter> filters =
        ParseFileFilter("\x83|\x83|(*.pqx)|*.pqx; *.pq2|empty|;;|\x83|x|*.*||after|*.a||");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].name, "\x83|\x83|(*.pqx)");
    EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.pqx", "*.pq2"}));
    EXPECT_EQ(filters[1].name, "\x83|x");
    EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.*"}));
    EXPECT_TRUE(ParseFileFilter(nullptr).empty());
    // A lead byte at the very end is kept, not read past.
    EXPECT_EQ(ParseFileFilter("A|*.a\x83").at(0).patterns, (std::vector<std::string>{"*.a\x83"}));
}

}  // namespace
