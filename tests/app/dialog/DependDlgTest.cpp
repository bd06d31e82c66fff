// The dependency list dialog: the six lists (direct, whole graph, enabled
// factors only; both directions), their byte order and line breaks, the
// empty name left out, lists longer than the bounded walks reach, and the
// dialog's opening list, radio clicks and close box.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/dialog/DependDlg.h"
#include "document/model/QDXCtrl.h"
#include "platform/MessageBox.h"
#include "tests/support/FakeDialogs.h"

namespace depend_dlg_test {
namespace {

using Dlg = CDependDlg;

constexpr char kDoubleByteName[] = "\x83I\x83u\x83W\x83""F\x83N\x83g";  // オブジェクト

class DependDlgTest : public ::testing::Test {
protected:
    void Add(const std::string& name, const std::vector<std::string>& factors) {
        std::string text = "Render(1,1,0,array(";
        if (factors.empty()) text += "Fill(0,0,1,1,ff,255)";
        for (size_t i = 0; i < factors.size(); ++i) text += (i == 0 ? "" : ",") + factors[i];
        text += "))";
        ASSERT_TRUE(doc.AddObjectFromText(name.c_str(), text.c_str())) << text;
    }
    static std::string Copy(const std::string& source) { return "Copy(0,0,1,1,\"" + source + "\",0,0)"; }

    std::string List(const std::string& object, int32_t list) {
        return Dlg::ListText(doc, doc.Objects.Find(object.c_str())->GetValue(), list);
    }

    CQDXCtrl doc;
};

TEST_F(DependDlgTest, SixListsOfAChainWithADisabledReference) {
    // A uses B uses C; D uses C only through a disabled factor; E is used by
    // nobody and uses nothing.
    Add("A", {Copy("B")});
    Add("B", {Copy("C")});
    Add("C", {});
    Add("D", {"!" + Copy("C")});
    Add("E", {});
    struct Row {
        const char* object;
        int32_t list;
        const char* text;
    } rows[] = {
        {"C", Dlg::kDrawUsers, "A\r\nB"},
        {"C", Dlg::kDirectReferrers, "B\r\nD"},
        {"C", Dlg::kGraphReferrers, "A\r\nB\r\nD"},
        {"C", Dlg::kDrawSources, ""},
        {"C", Dlg::kDirectReferences, ""},
        {"C", Dlg::kGraphReferences, ""},
        {"A", Dlg::kDrawUsers, ""},
        {"A", Dlg::kDirectReferrers, ""},
        {"A", Dlg::kGraphReferrers, ""},
        {"A", Dlg::kDrawSources, "B\r\nC"},
        {"A", Dlg::kDirectReferences, "B"},
        {"A", Dlg::kGraphReferences, "B\r\nC"},
        {"D", Dlg::kDrawSources, ""},
        {"D", Dlg::kDirectReferences, "C"},
        {"D", Dlg::kGraphReferences, "C"},
        {"E", Dlg::kDrawUsers, ""},
        {"E", Dlg::kGraphReferrers, ""},
        {"E", Dlg::kGraphReferences, ""},
    };
    for (const Row& row : rows) EXPECT_EQ(List(row.object, row.list), row.text) << row.object << " " << row.list;
}

TEST_F(DependDlgTest, NamesInByteOrderWithoutTheEmptyName) {
    // "_PrevObject" of a copy and of a target list gives the empty name, left
    // out; the upper-case B before the lower-case a, double bytes last.
    Add("a", {});
    Add("B", {});
    Add("Z", {});
    Add(kDoubleByteName, {});
    Add("X", {Copy("a"), Copy(kDoubleByteName), Copy("Z"), Copy("_PrevObject"), Copy("B"),
              "TargetList(FTI(\"_PrevObject\",\"\",\"\",\"\"))", "Foreach(0,5)"});
    Add("Y", {Copy("X")});
    const std::string expected = std::string("B\r\nZ\r\na\r\n") + kDoubleByteName;
    EXPECT_EQ(List("X", Dlg::kDirectReferences), expected);
    EXPECT_EQ(List("X", Dlg::kGraphReferences), expected);
    EXPECT_EQ(List("X", Dlg::kDrawSources), expected);
    EXPECT_EQ(List("Y", Dlg::kGraphReferences), std::string("B\r\nX\r\nZ\r\na\r\n") + kDoubleByteName);
    EXPECT_EQ(List("a", Dlg::kDrawUsers), "X\r\nY");
    // The object itself is listed when it lies on a cycle.
    Add("P", {Copy("Q")});
    Add("Q", {Copy("P")});
    EXPECT_EQ(List("P", Dlg::kGraphReferences), "P\r\nQ");
    EXPECT_EQ(List("P", Dlg::kGraphReferrers), "P\r\nQ");
}

TEST_F(DependDlgTest, GraphListsNameTheWholeOfALongChain) {
    constexpr int kCount = 400;
    auto name = [](int i) {
        std::string digits = std::to_string(i);
        return "N" + std::string(3 - digits.size(), '0') + digits;
    };
    for (int i = 0; i < kCount; ++i) {
        if (i + 1 < kCount) Add(name(i), {Copy(name(i + 1))});
        else Add(name(i), {});
    }
    std::string down, up;
    for (int i = 1; i < kCount; ++i) down += (i == 1 ? "" : "\r\n") + name(i);
    for (int i = 0; i + 1 < kCount; ++i) up += (i == 0 ? "" : "\r\n") + name(i);
    EXPECT_EQ(List(name(0), Dlg::kGraphReferences), down);
    EXPECT_EQ(List(name(0), Dlg::kDrawSources), down);
    EXPECT_EQ(List(name(kCount - 1), Dlg::kGraphReferrers), up);
    EXPECT_EQ(List(name(kCount - 1), Dlg::kDrawUsers), up);
}

TEST_F(DependDlgTest, OpensOnTheFirstListAndEachClickShowsItsOwn) {
    Add("A", {Copy("B")});
    Add("B", {Copy("C")});
    Add("C", {});
    testsupport::FakeDialogRunner runner;
    Dlg dialog;
    EXPECT_EQ(dialog.DoModal(&runner), 0) << "no document or object: nothing to show";
    dialog.Document = &doc;
    dialog.Object = &doc.Objects.Find("B")->GetValue();
    runner.scripts.push_back([](testsupport::FakeDialog& dlg) {
        EXPECT_TRUE(dlg.controls.at(Dlg::kDrawUsers).checked);
        EXPECT_EQ(dlg.controls.at(Dlg::kList).text, "A");
        dlg.Tick(Dlg::kGraphReferences, true);
        EXPECT_FALSE(dlg.controls.at(Dlg::kDrawUsers).checked);
        EXPECT_EQ(dlg.controls.at(Dlg::kList).text, "C");
        dlg.Tick(Dlg::kDirectReferrers, true);
        EXPECT_EQ(dlg.controls.at(Dlg::kList).text, "A");
        dlg.Press(platform::IDCANCEL);  // the close box
    });
    EXPECT_EQ(dialog.DoModal(&runner), platform::IDCANCEL);
    ASSERT_EQ(runner.runs.size(), 1u);
    EXPECT_EQ(runner.runs[0].templateId, Dlg::kTemplateId);
    EXPECT_FALSE(runner.runs[0].forced);
    // Neither OK nor Cancel is a button of the dialog.
    EXPECT_EQ(runner.runs[0].controls.count(platform::IDOK), 0u);
    EXPECT_EQ(runner.runs[0].controls.count(platform::IDCANCEL), 0u);

    // Enter (OK) ends it too.
    runner.scripts.push_back([](testsupport::FakeDialog& dlg) { dlg.Press(platform::IDOK); });
    EXPECT_EQ(dialog.DoModal(&runner), platform::IDOK);
}

}  // namespace
}  // namespace depend_dlg_test
