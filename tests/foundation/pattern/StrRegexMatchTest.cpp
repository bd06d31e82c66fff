/*
 * Tests the pattern matcher StrRegexMatch and its compiled entry point StrRegexMatchCompiled, then
 * the file-title helpers. Most cases are Row tables run through Check, which calls Matched to do
 * one match with an option string. Matched renders the matches as "(start,length)" pairs and the
 * captures joined with "|", so a whole outcome compares as three values. Other tests call
 * StrRegexMatch directly to inspect the capture array, the per-match capture lists, callbacks, the
 * global class and capture handler tables, step budgets and throws on malformed trees. The handler
 * tables are process-wide state, so HandlerTables empties them when it leaves.
 */
#include "foundation/pattern/StrRegexMatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/CpuTime.h"

namespace {

// Rendered result of one StrRegexMatch call; count is its return value, kept apart from matches so
// that a count that disagrees with the match entries shows up.
struct Outcome {
    int32_t count;
    std::string matches;   // "(start,length)" per match
    std::string captures;  // capture texts joined by "|"
};

// An empty array and an array holding one empty string both give "", so tests that create empty
// captures also check GetCount directly.
std::string Joined(const CStrArray_base<64>& caps) {
    std::string out;
    for (uint32_t i = 0; i < caps.GetCount(); ++i) {
        if (i != 0) out += '|';
        out += caps.GetAt(i)->GetText();
    }
    return out;
}

// Takes the pattern first, while StrRegexMatch takes the text first. It passes nullptr for the
// per-match capture lists, so without "g" the captures of the single match stay in caps.
Outcome Matched(const char* pattern, const char* text, const char* options) {
    CStrArray_base<64> caps;
    CArrayAuto<CStrRegexMatchStruct> matches;
    Outcome o;
    // Each match entry is rendered in array order, so a row's matches string also fixes the order
    // of the matches.
    o.count = StrRegexMatch(text, pattern, options, &caps, nullptr, &matches);
    for (const CStrRegexMatchStruct* m : matches)
        o.matches += "(" + std::to_string(m->start) + "," + std::to_string(m->length) + ")";
    o.captures = Joined(caps);
    return o;
}

// One table case: count, matches and captures are the expected Outcome fields, and name labels a
// failing expectation.
struct Row {
    const char* name;
    const char* pattern;
    const char* text;
    const char* options;
    int32_t count;
    const char* matches;
    const char* captures;
};

// All three fields are checked even after one fails, and each failure message carries the row's
// name.
void Check(const Row& r) {
    const Outcome o = Matched(r.pattern, r.text, r.options);
    EXPECT_EQ(o.count, r.count) << r.name;
    EXPECT_EQ(o.matches, r.matches) << r.name;
    EXPECT_EQ(o.captures, r.captures) << r.name;
}

// Options as the driver test shows them: "" takes the first match from any offset, "s" tries
// offset 0 only and "g" takes every match. For example, "%+1,2d%a" on "123a" with "s" takes at
// most "12", then needs a letter but finds "3", and fails; without "s" offset 1 gives "23a", which
// is (1,3).
TEST(StrRegexMatch, Repetitions) {
    const Row rows[] = {
        {"greedy gives back one digit", "%*d%d", "12345", "", 1, "(0,5)", ""},
        {"greedy with a maximum", "%*0,3d%d", "12345", "s", 1, "(0,4)", ""},
        {"greedy backs off to the minimum", "%*2d%3d", "12345", "", 1, "(0,5)", ""},
        {"possessive one or more", "%d%/d", "12a", "", 1, "(0,2)", ""},
        {"possessive needs its minimum", "%/d", "a", "", 0, "", ""},
        {"possessive never gives back", "%0,2d%d", "12", "", 0, "", ""},
        {"possessive up to the maximum", "%0,2d%d", "123", "", 1, "(0,3)", ""},
        {"exact count", "%2d", "1a23", "g", 1, "(2,2)", ""},
        {"lazy grows until the rest matches", "%+d%a", "123a", "", 1, "(0,4)", ""},
        {"lazy stops at its maximum", "%+1,2d%a", "123a", "s", 0, "", ""},
        {"lazy with a maximum at a later offset", "%+1,2d%a", "123a", "", 1, "(1,3)", ""},
        {"negative look-ahead passes", "%!d%j", "a", "", 1, "(0,1)", ""},
        {"negative look-ahead fails", "%!d%j", "1", "", 0, "", ""},
        {"optional group", "%0,1(ab%)c", "abc", "g", 1, "(0,3)", ""},
        {"z without its character is empty", "a%z", "a", "", 1, "(0,1)", ""},
        {"greedy group", "%*(ab%)c", "ababc", "", 1, "(0,5)", ""},
        {"z repeats its one character", "%*0z a", "  a", "", 1, "(0,3)", ""},
    };
    // Every row runs, so one bad row does not hide the others.
    for (const Row& r : rows) Check(r);
}

// Captures are listed in the order they close, so an inner group comes before the group around it.
// Numbered t writes leave empty entries in any gap, which is why "%{a%}%2t" gives "a||a".
TEST(StrRegexMatch, CapturesAndMarks) {
    const Row rows[] = {
        {"inner capture comes first", "%{%{a%}b%}", "ab", "", 1, "(0,2)", "a|ab"},
        {"e ends the capture's text", "%{ab%ecd%}", "abcd", "", 1, "(0,4)", "ab"},
        {"e in the rest of a greedy item", "%{%*j%e.%3a%}", "ab.txt", "", 1, "(0,6)", "ab"},
        {"p keeps the rest unconsumed", "ab%p%d", "ab1", "", 1, "(0,2)", ""},
        {"p still needs the rest", "ab%p%d", "ab", "", 0, "", ""},
        {"P at the end succeeds at once", "ab%P%d", "ab", "", 1, "(0,2)", ""},
        {"P in a capture", "%{ab%P%d%}", "ab", "", 1, "(0,2)", "ab"},
        {"p in a capture ends its text", "%{ab%p%d%}", "ab1", "", 1, "(0,2)", "ab"},
        {"P in a set matches the end", "a%[%Pb%]", "a", "", 1, "(0,1)", ""},
        {"P in a set elsewhere is skipped", "a%[%Pb%]", "ab", "", 1, "(0,2)", ""},
        {"greedy backing off drops later captures", "%*(%{%j%}%)%j", "abc", "", 1, "(0,3)", "a|b"},
        {"lazy retries drop the rest's captures", "%+(%{%j%}%)%{%j%}%d", "abc1", "", 1, "(0,4)", "a|b|c"},
        {"failed group drops its captures", "%[%(%{a%}b%)%{a%}%]", "ac", "s", 1, "(0,1)", "a"},
        {"failed repetition drops its captures", "%[%2{a%}%j%]", "ab", "s", 1, "(0,1)", ""},
        {"failed look-ahead drops its captures", "%[%!{a%}%j%]", "a", "s", 1, "(0,1)", ""},
        {"v repeats capture 0", "%{%d%}%v", "11", "", 1, "(0,2)", "1"},
        {"v must match", "%{%d%}%v", "12", "s", 0, "", ""},
        {"v without that capture is empty", "%5vx", "x", "", 1, "(0,1)", ""},
        {"V counts from the end", "%{a%}%{b%}%V%1V", "abba", "", 1, "(0,4)", "a|b"},
        {"v case-insensitive", "%{a%}%v", "aA", "i", 1, "(0,2)", "a"},
        {"H removes the last capture", "%{a%}%{b%}%H", "ab", "", 1, "(0,2)", "a"},
        {"T appends an empty capture", "%Ta", "a", "", 1, "(0,1)", ""},
        {"h removes capture N", "%{a%}%{b%}%{c%}%1h", "abc", "", 1, "(0,3)", "a|c"},
        {"t copies the last capture into N", "%{a%}%2t", "a", "", 1, "(0,1)", "a||a"},
        {"t without captures", "%1t", "x", "s", 1, "(0,0)", "|"},
    };
    for (const Row& r : rows) Check(r);

    // T and t leave empty strings, which Joined cannot tell apart from none.
    CStrArray_base<64> caps;
    // "%Ta" leaves one empty capture, which Joined renders the same as no capture at all.
    ASSERT_EQ(StrRegexMatch("a", "%Ta", "", &caps), 1);
    EXPECT_EQ(caps.GetCount(), 1u);
    // The same array is reused; without "g" the earlier captures are dropped (see the end of
    // DriverOptionsAndOutputs), so the count of 2 comes from "%1t" alone: empty entries 0 and 1.
    ASSERT_EQ(StrRegexMatch("x", "%1t", "s", &caps), 1);
    EXPECT_EQ(caps.GetCount(), 2u);
}

TEST(StrRegexMatch, ClassesAndPositions) {
    // Each pattern must match the whole matching text at offset 0 under "s" and must not match
    // failing there.
    struct ClassRow {
        const char* pattern;
        const char* matching;   // matched whole at offset 0
        const char* failing;    // not matched at offset 0
    };
    const ClassRow rows[] = {
        {"%?", "~", "\x82\xA0"},   {"%A", "Z", "a"},        {"%a", "z", "A"},
        {"%l", "q", "1"},          {"%L", "7", "_"},        {"%d", "9", "a"},
        {"%x", "f", "F"},          {"%X", "F", "f"},        {"%n", "b", "g"},
        {"%s", "_", "-"},          {"%w", "\t", "\n"},      {"%W", "\r", "x"},
        {"%k", "~", " "},          {"%y", "@", "a"},        {"%c", "\x7F", " "},
        {"%j", "\x82\xA0", ""},    {"%C", "\x82\xA0", "\n"}, {"%J", "\x82\xA0", "a"},
        {"%K", "\x82\xA0", "\t"},  {"%B", "-", "a"},        {"%b", "1", "a"},
        {"%D", "a", "1"},          {"%N", "g", "a"},        {"%S", "-", "_"},
        {"%Y", "a", "."},          {"%i", "\x82\xA0", " "}, {"%I", "x", "\r"},
        {"%$", "", "a"},           {"a%G\n", "a\n", "ab"},  {"%G", "", "a"},
        {"%-09", "5", "a"},        {"%u", nullptr, "a"},    {"%U", nullptr, "a"},
    };
    for (const ClassRow& r : rows) {
        // nullptr or "" skips the positive half. "%$" and "%G" match only an empty span, and "%u"
        // and "%U" have no handlers registered in this test, so only the failing text is checked
        // for them.
        if (r.matching != nullptr && *r.matching != 0) {
            const Outcome o = Matched(r.pattern, r.matching, "s");
            // The expected span is the whole matching text, so a two-byte text must give "(0,2)",
            // not "(0,1)".
            EXPECT_EQ(o.matches, "(0," + std::to_string(std::strlen(r.matching)) + ")") << r.pattern;
        }
        EXPECT_EQ(Matched(r.pattern, r.failing, "s").count, 0) << r.pattern << " on " << r.failing;
    }

    // With "g", the count shows how many offsets accept the position test; for example "%^a" on
    // "aa" accepts offset 0 only.
    const Row positions[] = {
        {"^ only at the start", "%^a", "aa", "g", 1, "(0,1)", ""},
        {"g at the start of each line", "%ga", "a\na", "g", 2, "(0,1)(2,1)", ""},
        {"$ at the end", "a%$", "aa", "g", 1, "(1,1)", ""},
        {"classes ignore case folding", "%a", "A", "i", 0, "", ""},
        {"literals fold ASCII case", "abc", "xABC", "i", 1, "(1,3)", ""},
    };
    for (const Row& r : positions) Check(r);
}

// With "g", each row's count and spans show every offset that was tried, so a match starting on a
// trail byte would show up as an extra span.
TEST(StrRegexMatch, DoubleByteCharactersAreNeverSplit) {
    // "\x82" "a" is one character whose trail byte looks like "a".
    const Row rows[] = {
        {"literal skips a trail byte", "a", "\x82" "aa", "g", 1, "(2,1)", ""},
        {"class skips a trail byte", "%a", "\x82" "aa", "g", 1, "(2,1)", ""},
        {"digit class skips a trail byte", "%d", "\x82" "1", "g", 0, "", ""},
        {"range skips a trail byte", "%-az", "\x82" "aa", "g", 1, "(2,1)", ""},
        {"? refuses a lead byte", "%?", "\x82" "ab", "g", 1, "(2,1)", ""},
        {"j takes both bytes", "%j", "\x82" "ab", "g", 2, "(0,2)(2,1)", ""},
        {"J finds the double-byte character", "%J", "a\x82" "a", "g", 1, "(1,2)", ""},
        {"a lone lead byte at the end is a character", "%j", "a\x82", "g", 2, "(0,1)(1,1)", ""},
        {"range never takes a lead byte", "%-\xA1\xFC", "\xB1\xE0\x40", "g", 1, "(0,1)", ""},
        {"literal ending in a lone lead byte needs the end",
         "a\x82", "a\x82" "a", "g", 0, "", ""},
        {"literal ending in a lone lead byte at the end", "a\x82", "a\x82", "", 1, "(0,2)", ""},
        {"case-insensitive compares double-byte exactly", "\x82" "a", "\x82" "A", "i", 0, "", ""},
        {"case-insensitive double-byte literal", "\x82" "ax", "\x82" "aX", "i", 1, "(0,3)", ""},
        {"case-insensitive v compares double-byte exactly",
         "%{%J%}%v", "\x82" "a\x82" "A", "i", 0, "", ""},
        {"double-byte set alternative", "%[\x82\xA0" "b%]", "\x82\xA0", "", 1, "(0,2)", ""},
        {"set alternative never matches a trail byte", "%[\x82\xA0" "b%]", "\x82" "b", "", 0, "", ""},
        {"capture of a double-byte name", "%{%*J%}", "\x95\x5C\x95\x5C", "", 1, "(0,4)",
         "\x95\x5C\x95\x5C"},
    };
    for (const Row& r : rows) Check(r);
}

TEST(StrRegexMatch, DriverOptionsAndOutputs) {
    // An empty text gives no match even for the empty pattern. After an empty match the next
    // attempt moves on by a whole character: "%0,1d" on a two-byte character followed by "1" gives
    // (0,0) and then (2,1). Letters that are not options, such as x and y in "xiy", do not stop
    // "i" from taking effect.
    const Row rows[] = {
        {"all matches", "%/d", "a1b22", "g", 2, "(1,1)(3,2)", ""},
        {"first match only", "%/d", "a1b22", "", 1, "(1,1)", ""},
        {"start only", "%/d", "a1b22", "s", 0, "", ""},
        {"all matches from the start only", "%d", "12a3", "gs", 2, "(0,1)(1,1)", ""},
        {"empty pattern matches everywhere", "", "ab", "g", 2, "(0,0)(1,0)", ""},
        {"empty text never matches", "", "", "g", 0, "", ""},
        {"empty match advances one character", "%0,1d", "\x82\xA0" "1", "g", 2, "(0,0)(2,1)", ""},
        {"options anywhere in the text", "abc", "ABC", "xiy", 1, "(0,3)", ""},
    };
    for (const Row& r : rows) Check(r);

    // With "g" every match's captures go to the list; the capture array ends empty
    // and the list is appended to, not emptied.
    CStrArray_base<64> caps;
    CArrayAuto<CStrArray_base<64>> lists;
    lists.AddNew()->Add("earlier");
    CArrayAuto<CStrRegexMatchStruct> matches;
    // This pre-added empty entry is gone after the call, so the match array is replaced, unlike
    // the list array, which keeps "earlier".
    matches.AddNew();
    EXPECT_EQ(StrRegexMatch("a1b2", "%{%d%}", "g", &caps, &lists, &matches), 2);
    EXPECT_EQ(caps.GetCount(), 0u);
    EXPECT_EQ(matches.GetCount(), 2u);
    ASSERT_EQ(lists.GetCount(), 3u);
    EXPECT_EQ(Joined(*lists.GetAt(0)), "earlier");
    EXPECT_EQ(Joined(*lists.GetAt(1)), "1");
    EXPECT_EQ(Joined(*lists.GetAt(2)), "2");

    // Without "g" the captures stay; the caller's old captures are gone.
    caps.Add("stale");
    EXPECT_EQ(StrRegexMatch("a1b2", "%{%d%}", "", &caps), 1);
    EXPECT_EQ(Joined(caps), "1");
}

// Runs both settings of the capture array's release flag, with one call that returns normally and
// one that throws, and expects the caller's setting back after each.
TEST(StrRegexMatch, ReleaseFlagIsRestoredOnEveryExit) {
    CStrArray_base<64> caps;
    for (const bool flag : {true, false}) {
        caps.SetReleaseOnRemove(flag);
        StrRegexMatch("ab", "%{a%}", "g", &caps);
        EXPECT_EQ(caps.GetReleaseOnRemove(), flag);

        // An item kind of 9 makes StrRegexMatchCompiled throw an int partway through, which tests
        // the restore on the throwing path.
        CStrRegexStruct broken;
        broken.items.AddNew()->kind = 9;
        EXPECT_THROW(StrRegexMatchCompiled("ab", broken, "", &caps), int);
        EXPECT_EQ(caps.GetReleaseOnRemove(), flag);
    }
}

// Callback contract as used here: -1 rejects the match found at that offset, and any other value
// becomes the match length. This callback rejects offset 0 and lengthens every other match by one.
int32_t RejectOffsetZero(const char*, int32_t offset, int32_t length, CStrArray_base<64>&) {
    return offset == 0 ? -1 : length + 1;
}

TEST(StrRegexMatch, CallbackDecidesTheLength) {
    CStrArray_base<64> caps;
    CArrayAuto<CStrArray_base<64>> lists;
    CArrayAuto<CStrRegexMatchStruct> matches;
    // Rejected at 0; at 1 the callback stretches the match over "x", so the next
    // attempt is at 3.
    EXPECT_EQ(StrRegexMatch("12x3", "%{%d%}", "g", &caps, &lists, &matches, RejectOffsetZero), 2);
    ASSERT_EQ(matches.GetCount(), 2u);
    EXPECT_EQ(matches.GetAt(0)->start, 1);
    EXPECT_EQ(matches.GetAt(0)->length, 2);
    EXPECT_EQ(matches.GetAt(1)->start, 3);
    ASSERT_EQ(lists.GetCount(), 2u);
    // The rejected match's capture does not linger into the next one.
    EXPECT_EQ(Joined(*lists.GetAt(0)), "2");
    EXPECT_EQ(Joined(*lists.GetAt(1)), "3");
}

// Cleanup's destructor empties both global handler tables when the test leaves, so later tests see
// "%u" and "%U" with no handlers.
TEST(StrRegexMatch, HandlerTables) {
    struct Cleanup {
        ~Cleanup() {
            StrRegexClassHandlers().RemoveAll();
            StrRegexCaptureHandlers().RemoveAll();
        }
    } cleanup;

    // With the class table still empty, "%u" matches nothing.
    EXPECT_EQ(Matched("%u", "x", "").count, 0);
    *StrRegexClassHandlers().AddNew() = [](const char* t, const CStrRegexStruct&,
                                           const CArrayAuto<CStrRegexStruct>*, int) {
        return *t == 'x' ? 1 : -1;
    };
    *StrRegexClassHandlers().AddNew() = [](const char*, const CStrRegexStruct&,
                                           const CArrayAuto<CStrRegexStruct>*, int) {
        return 5;  // beyond the end of the text
    };
    // Returning -1 rejects the position, so "ax" matches only at the 'x'. The second handler's
    // length of 5 runs past the end of "ab" and never yields a match in the rows below.
    EXPECT_EQ(Matched("%u", "ax", "").matches, "(1,1)");
    EXPECT_EQ(Matched("%1u", "ab", "").count, 0);
    EXPECT_EQ(Matched("%2u", "ab", "").count, 0);

    *StrRegexCaptureHandlers().AddNew() = [](const char*, const CStrRegexStruct&,
                                             CStrArray_base<64>& caps,
                                             const CArrayAuto<CStrRegexStruct>*, int) {
        // Succeeds with 0 only when exactly one capture of one byte exists, and refuses with -1
        // otherwise; a 0 return lets the match go on without taking any text.
        return caps.GetCount() == 1 && caps.GetAt(0)->GetLength() == 1 ? 0 : -1;
    };
    EXPECT_EQ(Matched("%{a%}%U", "a", "").count, 1);
    EXPECT_EQ(Matched("%U", "a", "").count, 0);
}

// Each tree is built by hand, skipping the compiler. An unknown kind, a letter the matcher does
// not take as a class, and nesting past StrRegexMaxDepth each throw an int.
TEST(StrRegexMatch, MalformedTreesThrow) {
    CStrRegexStruct badKind;
    badKind.items.AddNew()->kind = 7;
    EXPECT_THROW(StrRegexMatchCompiled("a", badKind, ""), int);

    CStrRegexStruct badLetter;
    CStrRegexStruct* item = badLetter.items.AddNew();
    item->kind = CStrRegexStruct::kClass;
    item->classLetter = 'E';
    EXPECT_THROW(StrRegexMatchCompiled("a", badLetter, ""), int);

    // A hand-built chain deeper than the compiler allows.
    CStrRegexStruct deep;
    CStrRegexStruct* level = &deep;
    // Each level is the first item of the level above, so the chain is StrRegexMaxDepth + 5 levels
    // deep.
    for (uint32_t i = 0; i < StrRegexMaxDepth + 5; ++i) level = level->items.AddNew();
    EXPECT_THROW(StrRegexMatchCompiled("a", deep, ""), int);
}

// A greedy repetition runs to the end of the text and must back off to exactly k
// repetitions, where "xb" follows. Its records are kept as 1000 recent ones, a
// checkpoint every 1000 and a list entry every million; backing off past a block
// remakes it, so the rows sit on both sides of each block edge.
TEST(StrRegexMatch, GreedyBacksOffToEveryRecord) {
    const uint32_t ks[] = {0, 999, 1000, 1999, 2000, 999'999, 1'000'000, 1'000'999, 1'001'000};
    for (const uint32_t k : ks) {
        std::string text(k, 'a');
        text += "xb";
        // The text is always 1'100'002 bytes, so the greedy "%*0j" runs the same distance for
        // every k. The only "xb" is at k, so the match must be exactly k + 2 long.
        text.append(1'100'000 - k, 'a');
        CArrayAuto<CStrRegexMatchStruct> matches;
        EXPECT_EQ(StrRegexMatch(text.c_str(), "%*0jxb", "s", nullptr, nullptr, &matches), 1) << k;
        ASSERT_EQ(matches.GetCount(), 1u) << k;
        EXPECT_EQ(matches.GetAt(0)->length, int32_t(k + 2)) << k;
    }
}

// Same block edges as above, on 2502-byte texts, with one capture per repetition, which tests that
// remade records bring their captures back.
TEST(StrRegexMatch, GreedyRemakesRecordsWithTheirCaptures) {
    // One capture per repetition: backing off to k repetitions must leave exactly
    // the k captures of those repetitions, also when their records were remade.
    for (const uint32_t k : {0u, 999u, 1000u, 1500u, 1999u, 2000u}) {
        std::string text(k, 'a');
        text += "xb";
        text.append(2500 - k, 'a');
        CStrArray_base<64> caps;
        CArrayAuto<CStrRegexMatchStruct> matches;
        ASSERT_EQ(StrRegexMatch(text.c_str(), "%*0(%{%j%}%)xb", "s", &caps, nullptr, &matches), 1) << k;
        EXPECT_EQ(matches.GetAt(0)->length, int32_t(k + 2)) << k;
        // Exactly k captures means none from the repetitions given back past k is left behind.
        ASSERT_EQ(caps.GetCount(), k);
        for (uint32_t i = 0; i < k; ++i) ASSERT_STREQ(caps.GetAt(i)->GetText(), "a") << k << " " << i;
    }
}

// Every row must end with its stated result, and the whole table is bounded by process CPU time
// rather than wall-clock time.
TEST(StrRegexMatch, RunawayPatternsEndQuickly) {
    const double started = testsupport::ProcessCpuSeconds();
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "%(";
    std::string chain;
    for (int i = 0; i < 100000; ++i) chain += "%*j";
    const Row rows[] = {
        {"nesting beyond the limit matches nothing", deep.c_str(), "a", "", 0, "", ""},
        {"greedy chain beyond the limit matches nothing", chain.c_str(), "a", "", 0, "", ""},
        {"empty item repeated two billion times", "%2000000000e", "a", "s", 1, "(0,0)", ""},
        {"and that two billion times", "%2000000000(%2000000000e%)", "a", "s", 1, "(0,0)", ""},
        {"empty group up to two billion times, nested", "%0,2000000000(%0,2000000000(%)%)a", "a", "s", 1, "(0,1)", ""},
        {"lazy empty item never stops growing", "%+e%d", "a", "", 0, "", ""},
        {"greedy empty item", "%*e%d", "a", "", 0, "", ""},
        {"two billion captures", "%2000000000T", "a", "s", 0, "", ""},
        {"capture number two billion", "%2000000000t", "a", "s", 0, "", ""},
    };
    // Huge repetition counts of items that match nothing must end at once: "%2000000000e" gives
    // (0,0) at offset 0, while repeated captures past the limit give no match.
    for (const Row& r : rows) Check(r);
    EXPECT_LT(testsupport::ProcessCpuSeconds() - started, 30.0);
}

// Concatenates piece times copies; times of 0 or less gives "".
std::string Repeated(const char* piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(StrRegexMatch, StepBudgetRefusesRunawayPatterns) {
    // Greedy items before a failing item back off into every split of the text
    // among them: 6 items over 26 letters are about 2.5 million steps, and each
    // further item multiplies that by about 6.
    const std::string letters(26, 'a');
    // Six greedy items fit the budget and fail normally; twelve, about 6 to the sixth times more
    // work, run out of steps and give no match.
    const std::string six = Repeated("%*a", 6) + "b";
    const std::string twelve = Repeated("%*a", 12) + "b";
    // With "%*0a" the first item takes all 26 letters and the other eleven take none, so "."
    // matches at the first try and the budget is never reached: (0,27).
    const std::string twelveDot = Repeated("%*0a", 12) + ".";
    const std::string lettersDot = letters + ".";
    // A repetition of a capture that matches nothing adds captures up to the
    // limit and takes them back; nested, it did that again and again.
    const Row rows[] = {
        {"six greedy items and a failing one", six.c_str(), letters.c_str(), "", 0, "", ""},
        {"twelve greedy items run out of steps", twelve.c_str(), letters.c_str(), "", 0, "", ""},
        {"twelve greedy items that fit at the first try", twelveDot.c_str(), lettersDot.c_str(), "", 1,
         "(0,27)", ""},
        {"empty capture repeated past the limit", "%2444441{", "j", "g", 0, "", ""},
        {"that inside a repeated look-ahead", "%0,100(%!2444441{%)", "j", "g", 0, "", ""},
        {"empty captures past the limit", "%65537T", "j", "s", 0, "", ""},
        {"filling and emptying the captures over and over", "%0,1000000(%65535t%0,65536H%)", "j", "s", 0, "", ""},
    };
    for (const Row& r : rows) Check(r);

    // Items that match nothing and call no step of their own still cost time
    // when the rest of a sequence is walked past them at every back-off.
    const std::string marks = "%*j" + Repeated("%p", 20000) + "x";
    const std::string longText(200000, 'a');
    EXPECT_EQ(Matched(marks.c_str(), longText.c_str(), "s").count, 0);

    // The last capture number still within the limit.
    CStrArray_base<64> caps;
    // "%65535t" writes index 65535, so the array grows to 65536 entries, with the capture "j"
    // copied into the last one; the rows above show that more captures are refused.
    ASSERT_EQ(StrRegexMatch("j", "%{j%}%65535t", "s", &caps), 1);
    ASSERT_EQ(caps.GetCount(), 65536u);
    EXPECT_STREQ(caps.GetAt(65535)->GetText(), "j");
}

// After a refused run, the stale capture, the pre-added match entry and the list appended for the
// first match must all be gone, and only the caller's "earlier" list stays.
TEST(StrRegexMatch, RunOutOfStepsLeavesNothingBehind) {
    // With "g" the first match ("b" at 0, captured) is found; at offset 1 the
    // chain of greedy items runs out of steps, which refuses the whole run.
    const std::string pattern = "%[%{b%}%(" + Repeated("%*a", 12) + "c%)%]";
    const std::string text = "b" + std::string(30, 'a');
    CStrArray_base<64> caps;
    caps.Add("stale");
    CArrayAuto<CStrArray_base<64>> lists;
    lists.AddNew()->Add("earlier");
    CArrayAuto<CStrRegexMatchStruct> matches;
    matches.AddNew();
    int calls = 0;
    // The callback lambda captures nothing and reaches the counter through this static pointer.
    static int* callCount;
    callCount = &calls;
    EXPECT_EQ(StrRegexMatch(text.c_str(), pattern.c_str(), "g", &caps, &lists, &matches,
                            [](const char*, int32_t, int32_t length, CStrArray_base<64>&) {
                                ++*callCount;
                                return length;
                            }),
              0);
    EXPECT_EQ(calls, 1);  // the first match had been reported
    EXPECT_EQ(caps.GetCount(), 0u);
    EXPECT_EQ(matches.GetCount(), 0u);
    ASSERT_EQ(lists.GetCount(), 1u);
    EXPECT_EQ(Joined(*lists.GetAt(0)), "earlier");

    // The same text without the runaway branch: both outputs as usual.
    EXPECT_EQ(StrRegexMatch(text.c_str(), "%{b%}", "g", &caps, &lists, &matches), 1);
    EXPECT_EQ(lists.GetCount(), 2u);
}

// The greedy "%*0j" runs over all 1'500'002 bytes and backs off to offset 0, where "xb" sits, so
// the match is 2 long. The budget for this length must be larger than the budget for an empty
// text.
TEST(StrRegexMatch, BudgetGrowsWithTheText) {
    // A long text may need more steps than the fixed part of the budget: one
    // greedy item over a million characters that backs off to its start takes
    // several steps per character.
    std::string text(1'500'000, 'a');
    text = "xb" + text;
    CArrayAuto<CStrRegexMatchStruct> matches;
    EXPECT_EQ(StrRegexMatch(text.c_str(), "%*0jxb", "s", nullptr, nullptr, &matches), 1);
    ASSERT_EQ(matches.GetCount(), 1u);
    EXPECT_EQ(matches.GetAt(0)->length, 2);
    EXPECT_GT(StrRegexStepBudget(text.size()), StrRegexStepBudget(0));
}

// Walks character by character from 0: two bytes for a lead byte that is not the last byte, and
// one byte otherwise. pos is a boundary only if the walk lands exactly on it. For a two-byte
// character at 0, pos 1 is skipped (i goes 0 to 2), so it is not a boundary. A lone lead byte at
// the end counts as one character, as in the double-byte rows.
bool IsBoundary(const std::string& text, size_t pos) {
    size_t i = 0;
    while (i < pos) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        i += IsCp932Lead(c) && i + 1 < text.size() ? 2 : 1;
    }
    return i == pos;
}

// Fixed seed 12345, so a failing pattern can be reproduced. Options cycle through the six strings
// by round, and patterns are up to 23 bytes and texts up to 11 bytes.
TEST(StrRegexMatch, ArbitraryPatternsNeverCrashOrSplitCharacters) {
    // Bytes that make up the language, plus letters, lead and trail bytes.
    static const char kPatternBytes[] = "%%%%%(){}[]-!*+/.,0123zjdaAvVtThHpPe$^gGuUb\\\x82\x95\xA0\xE0\xFC";
    static const char kTextBytes[] = "ab1 .\\\n\x82\x95\xA0\xE0\xFC\x40\x5C";
    std::mt19937 random(12345);
    auto pick = [&](const char* from, size_t n) { return from[random() % n]; };
    const char* options[] = {"", "g", "s", "i", "gi", "gs"};

    for (int round = 0; round < 20000; ++round) {
        std::string pattern, text;
        const size_t patternLength = random() % 24, textLength = random() % 12;
        // sizeof minus one leaves out the terminating zero, so it is never picked into a pattern
        // or text.
        for (size_t i = 0; i < patternLength; ++i) pattern += pick(kPatternBytes, sizeof kPatternBytes - 1);
        for (size_t i = 0; i < textLength; ++i) text += pick(kTextBytes, sizeof kTextBytes - 1);

        CStrArray_base<64> caps;
        CArrayAuto<CStrArray_base<64>> lists;
        CArrayAuto<CStrRegexMatchStruct> matches;
        const char* option = options[round % 6];
        const int32_t n = StrRegexMatch(text.c_str(), pattern.c_str(), option, &caps, &lists, &matches);
        // The return value must equal the number of match entries, and each entry must lie within
        // the text with both ends on character boundaries.
        ASSERT_EQ(uint32_t(n), matches.GetCount()) << pattern;
        for (const CStrRegexMatchStruct* m : matches) {
            ASSERT_GE(m->length, 0) << pattern;
            ASSERT_LE(size_t(m->start) + size_t(m->length), text.size()) << pattern;
            ASSERT_TRUE(IsBoundary(text, size_t(m->start))) << pattern << " on " << text;
            ASSERT_TRUE(IsBoundary(text, size_t(m->start + m->length))) << pattern << " on " << text;
        }
    }
}

// The title is the name after the last separator, without its last extension. Dots in folders are
// ignored, and a path ending in a separator comes back whole. A 0x5C trail byte is not a
// separator. out starts as "previous" to show that it is overwritten, also with "".
// ExtractFileTitle returns true for every row, including the empty path.
TEST(ExtractFileTitle, NameWithoutFolderAndExtension) {
    struct TitleRow {
        const char* path;
        const char* title;
    };
    const TitleRow rows[] = {
        {"C:\\dir\\pic.qdx", "pic"},
        {"a/b.c.d", "b.c"},
        {"README", "README"},
        {".qdx", ""},
        {"C:\\dir.x\\file", "file"},
        {"C:\\dir\\", "C:\\dir\\"},
        {"", ""},
        {"C:\\dir\\\x95\x5C.txt", "\x95\x5C"},    // the trail byte 0x5C is no separator
        {"C:\\\x95\x5C\\name", "name"},
        {"dir/a b.c", "a b"},
    };
    for (const TitleRow& r : rows) {
        CStr_base<64> out("previous");
        EXPECT_TRUE(ExtractFileTitle(r.path, out));
        EXPECT_STREQ(out.GetText(), r.title) << r.path;
    }
}

// The string becomes its own file title, also when the title is most of a
// long buffer and when there is no file name to take.
TEST(MakeFileTitle, StringBecomesItsTitle) {
    // The second path is over 500 bytes and its title 202 bytes, so the title is most of the
    // string's text.
    const std::string folder(300, 'f');
    const std::string name(200, 'n');
    const struct {
        std::string path, title;
    } rows[] = {
        {"C:\\docs\\chars.qdx", "chars"},
        {"/" + folder + "/" + name + ".b.png", name + ".b"},
        {"/tmp/\x95\x5C.QDX", "\x95\x5C"},  // 表: the trail byte 0x5C is no separator
        {"C:\\dir\\", "C:\\dir\\"},
        {"", ""},
    };
    for (const auto& r : rows) {
        CStr_base<64> s(r.path.c_str());
        s.MakeFileTitle();
        EXPECT_EQ(std::string(s.GetText()), r.title) << r.path;
        // The length must be updated to the title, not left at the path's length.
        EXPECT_EQ(s.GetLength(), static_cast<int32_t>(r.title.size()));
    }
}

// The path points into the output's own buffer, so the title must come out right even though its
// source is overwritten.
TEST(ExtractFileTitle, PathMayBeTheOutputItself) {
    CStr_base<64> s("C:\\x\\y.z");
    ExtractFileTitle(s.GetText(), s);
    EXPECT_STREQ(s.GetText(), "y");

    s.Assign("C:\\dir\\");
    ExtractFileTitle(s.GetText(), s);
    EXPECT_STREQ(s.GetText(), "C:\\dir\\");

    // The pointer starts at "dir\" inside "C:\dir\"; with nothing after the last separator the
    // whole "dir\" is kept.
    ExtractFileTitle(s.GetText() + 3, s);  // "dir\" has no name either
    EXPECT_STREQ(s.GetText(), "dir\\");
}

}  // namespace
