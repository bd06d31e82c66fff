// Finding the first string of an array that contains a text: the search
// starts at a byte position and steps by characters, so the trail byte of a
// two-byte character (which may equal "\", "[" or a letter) never starts a
// match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/containers/StrArray.h"

namespace str_array_find_test {
namespace {

struct FindCase {
    const char* name;
    std::vector<std::string> items;
    const char* text;
    int32_t position;
    int32_t start;
    int32_t expected;
};

// "ソ" is 0x83 0x5C: its trail byte is a backslash. "ア" is 0x83 0x41 ("A").
const FindCase kCases[] = {
    {"first containing item", {"alpha\n1.qdml", "beta\n2.qdml", "beta\n3.qdml"}, "beta", 0, 0, 1},
    {"from the start index on", {"beta\n2.qdml", "x", "beta\n3.qdml"}, "beta", 0, 1, 2},
    {"a whole entry text", {"A\n1.qdml", "B\n2.qdml"}, "B\n2.qdml", 0, 0, 1},
    {"no match", {"A\n1.qdml"}, "\n\n", 0, 0, -1},
    {"empty text gives the start index", {"a", "b"}, "", 0, 1, 1},
    {"empty text, empty array", {}, "", 0, 0, 0},
    {"negative position", {"abc"}, "b", -1, 0, -1},
    {"negative start", {"abc"}, "b", 0, -1, -1},
    {"match at or after the position", {"ab", "xxab"}, "ab", 2, 0, 1},
    {"position beyond an item", {"a", "zzzza"}, "a", 3, 0, 1},
    {"trail byte is no backslash", {"\x83\x5C", "x\\"}, "\\", 0, 0, 1},
    {"trail byte starts no match", {"\x83\x41" "B", "AB"}, "AB", 0, 0, 1},
    {"a two-byte text matches whole", {"x\x83\x5C", "y"}, "\x83\x5C", 0, 0, 0},
    {"position inside a character scans on from there", {"\x83\x41" "B"}, "AB", 1, 0, 0},
    {"a lead byte at the very end", {"ab\x83", "b"}, "b", 0, 0, 0},
    {"longer than the item", {"ab", "abc"}, "abc", 0, 0, 1},
};

TEST(StrArrayFindTest, FindContainingStepsByCharactersFromThePosition) {
    for (const FindCase& c : kCases) {
        CStrArray_base<64> array;
        for (const std::string& item : c.items) array.Add(item.c_str());
        EXPECT_EQ(array.FindContaining(c.text, c.position, c.start), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace str_array_find_test
