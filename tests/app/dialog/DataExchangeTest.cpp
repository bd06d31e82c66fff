// The settings dialogs' field exchange: numbers shown and read back, the
// reading that stops at the first wrong field with a message, the focus on
// that field and the values read before it kept; check boxes; texts with a
// byte limit.
#include "app/dialog/DataExchange.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/ScriptedBoxes.h"

namespace data_exchange_test {
namespace {

using namespace platform;

using Boxes = testsupport::ScriptedBoxes;  // answers OK unless told otherwise

struct NoHandler final : IDialogHandler {
    void OnInitDialog(IDialogControls&) override {}
    void OnCommand(IDialogControls&, int32_t, uint32_t) override {}
};

constexpr DialogControl kControls[] = {
    {DialogControlKind::kEdit, 10, "", 0, 0, 40, 14},
    {DialogControlKind::kEdit, 11, "", 0, 20, 40, 14},
    {DialogControlKind::kEdit, 12, "", 0, 40, 40, 14},
    {DialogControlKind::kCheckBox, 13, "tick", 0, 60, 40, 10},
};
constexpr DialogTemplate kTemplate{1, "test", 100, 100, kControls};

struct Fields {
    NoHandler handler;
    testsupport::FakeDialog dialog{kTemplate, handler};
    Boxes boxes;
};

const std::string kNotInteger = "整数を入力してください。";
const std::string kNotUnsigned = "0 以上の整数を入力してください。";

TEST(DataExchangeTest, SignedAndUnsignedTextsAreReadOrRefused) {
    const struct {
        const char* text;
        bool isSigned;
        bool ok;
        int64_t value;
    } cases[] = {
        {"12", true, true, 12},
        {"  -7\t", true, true, -7},
        {"+3", true, true, 3},
        {"-2147483648", true, true, INT32_MIN},
        {"2147483647", true, true, INT32_MAX},
        {"2147483648", true, false, 0},
        {"-2147483649", true, false, 0},
        {"99999999999999999999999", true, false, 0},  // no wrap-around into range
        {"", true, false, 0},
        {"   ", true, false, 0},
        {"-", true, false, 0},
        {"1.5", true, false, 0},
        {"12a", true, false, 0},
        {"1 2", true, false, 0},
        {"\x82\x50", true, false, 0},  // a full-width 1
        {"0", false, true, 0},
        {" 4294967295 ", false, true, 4294967295},
        {"4294967296", false, false, 0},
        {"-1", false, false, 0},
        {"-0", false, false, 0},
        {"", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Fields f;
        f.dialog.SetText(11, c.text);
        CDataExchange dx(f.dialog, true);
        int32_t signedValue = 55;
        uint32_t unsignedValue = 55;
        if (c.isSigned) dx.Int(11, signedValue);
        else dx.UInt(11, unsignedValue);
        const int64_t read = c.isSigned ? int64_t{signedValue} : int64_t{unsignedValue};
        EXPECT_EQ(dx.Failed(), !c.ok);
        if (c.ok) {
            EXPECT_EQ(read, c.value);
            EXPECT_TRUE(f.boxes.shown.empty());
        } else {
            EXPECT_EQ(read, 55);  // a refused text leaves the value alone
            ASSERT_EQ(f.boxes.shown.size(), 1u);
            EXPECT_EQ(f.boxes.shown[0], c.isSigned ? kNotInteger : kNotUnsigned);
            EXPECT_EQ(f.dialog.focus, 11);
        }
    }
}

// Every integer field of the dialogs reads by one rule: spaces and tabs around
// the number are blanks, other control characters are not (a size or a first
// number then counts as 0, a settings field is refused).
TEST(DataExchangeTest, EveryIntegerFieldTakesTheSameBlanks) {
    const struct {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {" 12 ", true, 12},  {"\t-12\t", true, -12}, {"  +0", true, 0},
        {"\n12", false, 0}, {"12\r\n", false, 0},   {"\v12", false, 0},
        {"12\f", false, 0}, {"", false, 0},           {" \t ", false, 0},
        {"2147483648", false, 0}, {"-2147483648", true, INT32_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t value = 99;
        EXPECT_EQ(ParseFieldInteger(c.text, true, INT32_MIN, INT32_MAX, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 99);
        EXPECT_EQ(FieldIntegerOrZero(c.text), c.value);
    }
}

TEST(DataExchangeTest, RangesNameTheirEndsAndAcceptBoth) {
    const struct {
        int64_t value, min, max;
        bool ok;
    } cases[] = {
        {1, 1, 8192, true},       {8192, 1, 8192, true}, {0, 1, 8192, false},
        {8193, 1, 8192, false},   {-1024, -1024, 8192, true}, {-1025, -1024, 8192, false},
        {4294967295, 0, 8192, false},  // an unsigned value far out of range
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Fields f;
        CDataExchange dx(f.dialog, true);
        dx.Range(12, c.value, c.min, c.max);
        EXPECT_EQ(dx.Failed(), !c.ok);
        if (!c.ok) {
            ASSERT_EQ(f.boxes.shown.size(), 1u);
            EXPECT_EQ(f.boxes.shown[0], std::to_string(c.min) + " から " + std::to_string(c.max) +
                                            " までの整数を入力してください。");
            EXPECT_EQ(f.dialog.focus, 12);
        }
    }
    // Showing tests nothing.
    Fields f;
    CDataExchange show(f.dialog, false);
    show.Range(12, 0, 1, 10);
    EXPECT_FALSE(show.Failed());
    EXPECT_TRUE(f.boxes.shown.empty());
}

// The way the dialogs use it: each field read, then tested, in order.
void Exchange(CDataExchange& dx, int32_t& a, int32_t& b, uint32_t& c, int32_t& tick) {
    dx.Int(10, a);
    dx.Range(10, a, 1, 100);
    dx.Int(11, b);
    dx.Range(11, b, 1, 100);
    dx.UInt(12, c);
    dx.Range(12, c, 0, 100);
    dx.Check(13, tick);
}

TEST(DataExchangeTest, ReadingStopsAtTheFirstWrongFieldKeepingWhatWasRead) {
    Fields f;
    int32_t a = -5, b = 7, tick = 1;
    uint32_t c = 4000000000u;
    {
        CDataExchange show(f.dialog, false);
        Exchange(show, a, b, c, tick);
    }
    EXPECT_EQ(f.dialog.controls[10].text, "-5");
    EXPECT_EQ(f.dialog.controls[11].text, "7");
    EXPECT_EQ(f.dialog.controls[12].text, "4000000000");
    EXPECT_TRUE(f.dialog.controls[13].checked);

    f.dialog.Type(10, "40");
    f.dialog.Type(11, "101");  // out of range
    f.dialog.Type(12, "9");
    f.dialog.Tick(13, false);
    CDataExchange read(f.dialog, true);
    Exchange(read, a, b, c, tick);
    EXPECT_TRUE(read.Failed());
    EXPECT_EQ(a, 40);                // read before the failure
    EXPECT_EQ(b, 101);               // read, then found out of range
    EXPECT_EQ(c, 4000000000u);       // never reached
    EXPECT_EQ(tick, 1);
    EXPECT_EQ(f.dialog.focus, 11);
    EXPECT_EQ(f.boxes.shown.size(), 1u);  // one message, for the first wrong field only

    // Put right, the whole reading goes through.
    f.dialog.Type(11, "100");
    CDataExchange again(f.dialog, true);
    Exchange(again, a, b, c, tick);
    EXPECT_FALSE(again.Failed());
    EXPECT_EQ(b, 100);
    EXPECT_EQ(c, 9u);
    EXPECT_EQ(tick, 0);
}

TEST(DataExchangeTest, CheckBoxesAsNumbersAndFlags) {
    Fields f;
    bool flag = true;
    int32_t number = 7;  // any value but 0 shows ticked
    {
        CDataExchange show(f.dialog, false);
        show.Check(13, number);
        EXPECT_TRUE(f.dialog.controls[13].checked);
        flag = false;
        show.Check(13, flag);
        EXPECT_FALSE(f.dialog.controls[13].checked);
    }
    f.dialog.Tick(13, true);
    CDataExchange read(f.dialog, true);
    read.Check(13, number);
    read.Check(13, flag);
    EXPECT_EQ(number, 1);
    EXPECT_TRUE(flag);
}

TEST(DataExchangeTest, TextsAreLimitedInBytes) {
    Fields f;
    CStr_base<64> name("\x83v\x83\x8a\x83Z\x83" "b\x83g");  // プリセット
    {
        CDataExchange show(f.dialog, false);
        show.Text(10, name, 8);
    }
    EXPECT_EQ(f.dialog.controls[10].limit, 8);
    EXPECT_EQ(f.dialog.controls[10].text, name.GetText());

    // Exactly the limit (four two-byte characters) is taken.
    f.dialog.SetText(10, "\x83v\x83\x8a\x83Z\x83" "b");  // プリセ
    {
        CDataExchange read(f.dialog, true);
        read.Text(10, name, 8);
        EXPECT_FALSE(read.Failed());
        EXPECT_STREQ(name.GetText(), "\x83v\x83\x8a\x83Z\x83" "b");
    }
    // One byte over (a field without its limit could hold it) is refused.
    f.dialog.SetText(10, "abcdefghi");
    CDataExchange read(f.dialog, true);
    read.Text(10, name, 8);
    EXPECT_TRUE(read.Failed());
    EXPECT_STREQ(name.GetText(), "\x83v\x83\x8a\x83Z\x83" "b");
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0], "8 バイト(全角 4 文字)以内で入力してください。");
    EXPECT_EQ(f.dialog.focus, 10);
}

}  // namespace
}  // namespace data_exchange_test
