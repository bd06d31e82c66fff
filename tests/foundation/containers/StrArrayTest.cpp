/*
 * Tests the pooled string arrays CStrArray_base and CUStrArray_base in two size classes, 64 and
 * 1024. Texts turns an array into std::strings for comparison, and Fill adds texts through Add.
 * Split, Copy and Join are checked on plain texts, on two-byte characters and on texts read from
 * the array's own items. The pool use counts show that items removed with the release flag return
 * their chunks. Sort and Reverse are checked to reorder the item pointers without moving any
 * string.
 */
#include "foundation/containers/StrArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

template <unsigned N>
std::vector<std::string> Texts(const CStrArray_base<N>& array) {
    std::vector<std::string> texts;
    for (const CStr_base<N>* item : array) texts.emplace_back(item->GetText());
    return texts;
}

template <unsigned N>
void Fill(CStrArray_base<N>& array, const std::vector<std::string>& texts) {
    for (const std::string& t : texts) array.Add(t.c_str());
}

// Peek gives no pool when nothing has created it yet; that case reads as zero uses.
int32_t NarrowPool64Uses() {
    const auto* pool = detail::NarrowPool<64>::Shared().Peek();
    return pool != nullptr ? pool->GetUseCount() : 0;
}

// --- Split ---

struct SplitCase {
    const char* name;
    const char* text;
    const char* separator;
    std::vector<std::string> pieces;
};

// Each case is split on a separator that may only match where a character starts. Matches are
// taken left to right without overlap, so "aaa" split by "aa" cuts after the first two bytes and
// leaves "" and "a". An empty separator leaves the text whole.
const SplitCase kSplitCases[] = {
    {"empty pieces between and after", "a,,b,", ",", {"a", "", "b", ""}},
    {"leading separator", ",a", ",", {"", "a"}},
    {"no separator in text", "abc", ",", {"abc"}},
    {"empty text", "", ",", {""}},
    {"empty separator", "abc", "", {"abc"}},
    {"separator is the whole text", ",", ",", {"", ""}},
    {"long separator", "a<>b<><>c", "<>", {"a", "b", "", "c"}},
    {"matches do not overlap", "aaa", "aa", {"", "a"}},
    {"partial separator at the end", "a<>b<", "<>", {"a", "b<"}},
    // 0x95 0x5C is one character whose second byte is a backslash.
    {"backslash trail byte is not cut", "\x95\x5C\\x\\\x95\x5C", "\\", {"\x95\x5C", "x", "\x95\x5C"}},
    {"trail byte equal to a letter", "\x83\x41" "A\x83\x41", "A", {"\x83\x41", "\x83\x41"}},
    {"two-byte separator", "x\x82\xA0y\x82\xA0", "\x82\xA0", {"x", "y", ""}},
    {"lone lead byte at the end", "a,b\x81", ",", {"a", "b\x81"}},
    {"lead byte before the separator hides it", "a\x81,b", ",", {"a\x81,b"}},
};

template <unsigned N>
void CheckSplitCases() {
    CStrArray_base<N> array;
    // The array starts with five items, and each case reuses the array, so Split must replace the
    // old items, not append to them.
    Fill(array, {"old", "items", "to", "replace", "first"});
    for (const SplitCase& c : kSplitCases) {
        const int32_t count = array.Split(c.text, c.separator);
        EXPECT_EQ(Texts(array), c.pieces) << "class " << N << ": " << c.name;
        EXPECT_EQ(count, static_cast<int32_t>(c.pieces.size())) << "class " << N << ": " << c.name;
    }
}

TEST(StrArrayTest, SplitCutsAtSeparatorsThatStartACharacter) {
    CheckSplitCases<64>();
    CheckSplitCases<1024>();
}

TEST(StrArrayTest, SplitReleasesTheOldItemsAndReusesThem) {
    CStrArray_base<64> array;
    Fill(array, {"one", "two", "three", "four", "five"});
    std::vector<CStr_base<64>*> old(array.begin(), array.end());
    const int32_t usesBefore = NarrowPool64Uses();

    // Split of "x;y" gives two pieces, and the five existing items become two.
    EXPECT_EQ(array.Split("x;y", ";"), 2);

    // The same objects are handed out again, and the three left over hold no
    // buffer any more: their chunks are back in the pool.
    EXPECT_EQ(array.GetAt(0), old[0]);
    EXPECT_EQ(array.GetAt(1), old[1]);
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(old[i]->GetCapacity(), 0u) << i;
        EXPECT_EQ(old[i]->GetLength(), 0) << i;
        EXPECT_STREQ(old[i]->GetText(), "") << i;
    }
    // The three spare items each held a 64-byte pool chunk, so the pool's use count drops by
    // exactly 3.
    EXPECT_EQ(NarrowPool64Uses(), usesBefore - 3);
}

TEST(StrArrayTest, SplitOfTextsHeldByTheArrayItself) {
    CStrArray_base<64> array;
    Fill(array, {"keep", "p,q,r", "tail"});
    // The text lives in item 1, which Split overwrites. The result shows the whole text was read
    // correctly regardless.
    EXPECT_EQ(array.Split(array.GetAt(1)->GetText(), ","), 3);
    EXPECT_EQ(Texts(array), (std::vector<std::string>{"p", "q", "r"}));

    // The separator may come from an item too, and from the same one as the text.
    Fill(array, {"-"});
    // Index 3 is the "-" that Fill appended after "p", "q" and "r".
    EXPECT_EQ(array.Split("1-2", array.GetAt(3)->GetText()), 2);
    EXPECT_EQ(Texts(array), (std::vector<std::string>{"1", "2"}));
    array.Split("a|b", ",");
    array.Add("x|y|z");
    // Item 1 is "x|y|z", and the separator "y|z" starts 2 bytes into the same buffer. The split
    // gives "x|" and an empty tail.
    array.Split(array.GetAt(1)->GetText(), array.GetAt(1)->GetText() + 2);
    EXPECT_EQ(Texts(array), (std::vector<std::string>{"x|", ""}));

    // An item that left use but kept its text (release flag clear).
    array.SetReleaseOnRemove(false);
    // "#" never occurs, so item 0 holds the whole long text, beyond 64 bytes.
    array.Split("u,v,long enough to need a buffer of its own beyond sixty-four bytes for sure", "#");
    const CStr_base<64>* removed = array.GetAt(0);
    array.RemoveAll();
    // With release off, RemoveAll left the text in removed, which Split then reuses as item 0
    // while reading from it.
    EXPECT_EQ(array.Split(removed->GetText(), ","), 3);
    EXPECT_EQ(Texts(array),
              (std::vector<std::string>{"u", "v", "long enough to need a buffer of its own beyond sixty-four bytes for sure"}));
}

// --- release on remove, Add, AddNew ---

int g_removeCalls = 0;
// Counts any call the array makes to a remove callback; the test expects none.
void CountRemoves(CStr_base<64>**, uint32_t, uint64_t, CArrayAuto<CStr_base<64>>*) { ++g_removeCalls; }
// An add callback that refuses every add.
bool Refuse(CStr_base<64>**, uint32_t, uint64_t, CArrayAuto<CStr_base<64>>*) { return false; }

TEST(StrArrayTest, RemovedItemsAreEmptiedOnlyWithTheReleaseFlag) {
    CStrArray_base<64> array;
    array.SetRemoveCallback(CountRemoves);
    g_removeCalls = 0;
    EXPECT_TRUE(array.GetReleaseOnRemove());

    CStr_base<64>* a = array.Add("alpha");
    array.Add("beta");
    array.Add("gamma");
    array.RemoveAt(0);
    EXPECT_EQ(a->GetCapacity(), 0u);
    EXPECT_STREQ(a->GetText(), "");
    // AddNew hands back the removed object, whose text the release emptied.
    EXPECT_EQ(array.AddNew(), a);  // the same object comes back, empty
    EXPECT_STREQ(a->GetText(), "");

    array.SetReleaseOnRemove(false);
    CStr_base<64>* b = array.GetAt(0);
    // With release off, the removed item keeps "beta", and AddNew brings it back with that text.
    array.RemoveAtSwap(0);
    EXPECT_STREQ(b->GetText(), "beta");
    EXPECT_EQ(array.AddNew(), b);
    EXPECT_STREQ(b->GetText(), "beta");

    array.RemoveAll();
    EXPECT_EQ(g_removeCalls, 0);  // the release replaces the owner's callback
}

TEST(StrArrayTest, AddCopiesTheTextAndPassesOnARefusal) {
    CStrArray_base<64> array;
    std::string text = "copied";
    CStr_base<64>* item = array.Add(text.c_str());
    text[0] = 'X';
    EXPECT_STREQ(item->GetText(), "copied");
    // Add can take its text from one of the array's own items; the copy has the full length of 6.
    EXPECT_EQ(array.Add(item->GetText())->GetLength(), 6);  // from an item of its own

    array.SetAddCallback(Refuse);
    try {
        array.Add("refused");
        FAIL() << "no throw";
    } catch (uint32_t count) {
        // Add throws a uint32_t when the callback refuses, here 3, while the array keeps its 2
        // items.
        EXPECT_EQ(count, 3u);
    }
    EXPECT_EQ(array.GetCount(), 2u);
}

// --- Copy ---

TEST(StrArrayTest, CopyReplacesTheItemsWithTheOthersTexts) {
    CStrArray_base<64> source, target;
    Fill(source, {"one", "", "three\x81\x40"});
    Fill(target, {"a", "b", "c", "d", "e"});
    CStr_base<64>* leftOver = target.GetAt(4);

    EXPECT_EQ(&target.Copy(source), &target);
    EXPECT_EQ(Texts(target), Texts(source));
    // Copy releases the fifth item, so its capacity goes to 0 along with it leaving use.
    EXPECT_EQ(leftOver->GetCapacity(), 0u);  // released, not merely out of use
    // Equal texts in separate buffers show the texts were copied, not shared.
    EXPECT_NE(target.GetAt(0)->GetText(), source.GetAt(0)->GetText());

    target.Copy(target);  // a copy of itself keeps everything
    EXPECT_EQ(Texts(target), Texts(source));

    // Copy also works between the 64 and 1024 size classes.
    CStrArray_base<1024> wider;
    wider.Copy(source);
    EXPECT_EQ(Texts(wider), Texts(source));

    target.Copy(CStrArray_base<64>());
    EXPECT_EQ(target.GetCount(), 0u);
}

// --- Join ---

TEST(StrArrayTest, JoinPutsTheSeparatorBetweenNeighboursOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> items;
        const char* separator;
        const char* joined;
    };
    const Case cases[] = {
        {"three items", {"a", "b", "c"}, ", ", "a, b, c"},
        {"no items", {}, ", ", ""},
        {"one item", {"solo"}, ", ", "solo"},
        {"empty items", {"", ""}, ",", ","},
        {"empty separator", {"ab", "cd"}, "", "abcd"},
    };
    for (const Case& c : cases) {
        CStrArray_base<64> array;
        Fill(array, c.items);
        // The output starts with other text, which Join replaces; the length check confirms
        // nothing is appended.
        CStr_base<1024> out("previous content");
        EXPECT_STREQ(array.Join(c.separator, out), c.joined) << c.name;
        EXPECT_EQ(out.GetLength(), static_cast<int32_t>(std::strlen(c.joined))) << c.name;
    }

    CStr_base<64> untouched;
    CStrArray_base<64>().Join(",", untouched);
    // Joining an empty array allocates no buffer for the output.
    EXPECT_EQ(untouched.GetCapacity(), 0u);  // nothing to hold, nothing allocated
}

TEST(StrArrayTest, JoinIntoAnItemOrWithASeparatorFromTheOutput) {
    CStrArray_base<64> array;
    Fill(array, {"x", "y", "z"});
    CStr_base<64>* first = array.GetAt(0);
    // The output is item 0 itself. The result shows "x" was read before being overwritten.
    EXPECT_STREQ(array.Join("+", *first), "x+y+z");
    EXPECT_STREQ(first->GetText(), "x+y+z");

    CStr_base<64> out(" | ");
    // The separator " | " is out's own text, and Join still uses it in full while replacing it.
    // Item 0 is now "x+y+z".
    EXPECT_STREQ(array.Join(out.GetText(), out), "x+y+z | y | z");

    // Long enough to leave the pools: texts and separators of several KB.
    CStrArray_base<1024> big;
    const std::string part(3000, 'q');
    Fill(big, {part, part, part});
    CStr_base<16384> joined;
    // Three 3000-byte parts joined by two 1500-byte separators make 12000 bytes.
    big.Join(std::string(1500, '-').c_str(), joined);
    EXPECT_EQ(joined.GetLength(), 3 * 3000 + 2 * 1500);
    EXPECT_EQ(std::string(joined.GetText()), part + std::string(1500, '-') + part + std::string(1500, '-') + part);
}

// --- Sort ---

TEST(StrArrayTest, SortOrdersByUnsignedBytesWithPrefixesFirst) {
    struct Case {
        const char* name;
        std::vector<std::string> items;
        std::vector<std::string> sorted;
    };
    // Bytes compare as unsigned and a prefix sorts first, so "" < "B" < "a" < "ab" < "b", and
    // every byte of 0x80 or above sorts after "z".
    const Case cases[] = {
        {"case and prefixes", {"b", "B", "a", "ab", ""}, {"", "B", "a", "ab", "b"}},
        {"high bytes after ASCII", {"\xFF", "\x81\x40", "z", "\x82\xA0", "\x81"},
         {"z", "\x81", "\x81\x40", "\x82\xA0", "\xFF"}},
        {"two-byte characters by their bytes", {"\x88\x9F", "\x88\x40z", "\x88\x40"}, {"\x88\x40", "\x88\x40z", "\x88\x9F"}},
        {"nine items", {"i", "h", "g", "f", "e", "d", "c", "b", "a"}, {"a", "b", "c", "d", "e", "f", "g", "h", "i"}},
    };
    for (const Case& c : cases) {
        CStrArray_base<64> array;
        Fill(array, c.items);
        array.Sort();
        EXPECT_EQ(Texts(array), c.sorted) << c.name;
    }
}

TEST(StrArrayTest, SortKeepsEqualTextsInTheirOrderAndMovesNoString) {
    CStrArray_base<64> array;
    CStr_base<64>* first = array.Add("same");
    CStr_base<64>* second = array.Add("same");
    const char* firstText = first->GetText();
    array.Sort();
    EXPECT_EQ(array.GetAt(0), first);
    EXPECT_EQ(array.GetAt(1), second);
    EXPECT_EQ(first->GetText(), firstText);

    // Many duplicates over bytes of both halves: equal texts keep their order,
    // compared with std::string's order (which compares bytes as unsigned).
    std::mt19937 rng(12345);
    const char alphabet[] = {'a', 'b', 'B', '\x81', '\x40', '\xFF'};
    CStrArray_base<64> many;
    std::vector<CStr_base<64>*> reference;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (std::size_t len = rng() % 4; len > 0; --len) text += alphabet[rng() % sizeof(alphabet)];
        reference.push_back(many.Add(text.c_str()));
    }
    many.Sort();
    std::stable_sort(reference.begin(), reference.end(), [](const CStr_base<64>* x, const CStr_base<64>* y) {
        return std::string(x->GetText()) < std::string(y->GetText());
    });
    // The comparison is between item pointers, so the order of equal texts is checked by identity,
    // not just by text.
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), many.begin()));
}

// --- Reverse ---

TEST(StrArrayTest, ReverseTurnsTheOrderAroundAndMovesNoString) {
    const std::vector<std::vector<std::string>> cases = {{}, {"a"}, {"a", "b"}, {"1", "2", "3"}, {"x", "", "y", "z"}};
    for (const std::vector<std::string>& texts : cases) {
        CStrArray_base<64> array;
        Fill(array, texts);
        std::vector<const CStr_base<64>*> items(array.begin(), array.end());
        array.Reverse();
        EXPECT_EQ(Texts(array), std::vector<std::string>(texts.rbegin(), texts.rend())) << texts.size() << " items";
        EXPECT_TRUE(std::equal(items.rbegin(), items.rend(), array.begin())) << "the same strings, reordered";
    }
    // A name-descending order from the ascending sort.
    CStrArray_base<64> names;
    // The ascending sort gives "1.qdml", "10.qdml", "2.qdml" because '.' (0x2E) sorts before '0'
    // (0x30). Reverse turns this into descending order.
    Fill(names, {"2.qdml", "10.qdml", "1.qdml"});
    names.Sort();
    names.Reverse();
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"2.qdml", "10.qdml", "1.qdml"}));
}

// --- the UTF-16 twin ---

int32_t WidePool64Uses() {
    const auto* pool = detail::WidePool<64>::Shared().Peek();
    return pool != nullptr ? pool->GetUseCount() : 0;
}

TEST(StrArrayTest, WideItemsGiveTheirBuffersBackOnRemoval) {
    CUStrArray_base<64> array;
    const std::u16string longText(300, u'\x3042');
    CUStr_base<64>* pooled = array.AddNew();
    pooled->Assign(u"short");
    CUStr_base<64>* heap = array.AddNew();
    heap->Assign(longText.c_str());
    CUStr_base<64>* kept = array.AddNew();
    kept->Assign(u"kept");
    ASSERT_EQ(pooled->GetCapacity(), 64u);
    ASSERT_GT(heap->GetCapacity(), 256u);
    const int32_t usesBefore = WidePool64Uses();

    // Index 1 is removed first so that index 0 still refers to the pooled item.
    array.RemoveAt(1);
    array.RemoveAt(0);
    EXPECT_EQ(pooled->GetCapacity(), 0u);
    EXPECT_EQ(heap->GetCapacity(), 0u);
    EXPECT_EQ(heap->GetLength(), 0);
    EXPECT_EQ(heap->GetText()[0], u'\0');
    // Only the short text held a pool chunk, so the use count drops by 1.
    EXPECT_EQ(WidePool64Uses(), usesBefore - 1);

    array.SetReleaseOnRemove(false);
    array.RemoveAll();
    EXPECT_EQ(std::u16string(kept->GetText()), u"kept");
    EXPECT_EQ(array.AddNew(), kept);
    EXPECT_EQ(std::u16string(kept->GetText()), u"kept");
}

}  // namespace
