// The method editor's commit of a factor edit: what it re-renders, what it
// journals, and the referenced-object row's place per factor kind.
#include <gtest/gtest.h>

#include <string>

#include "document/model/QDXFactor.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

using editortest::EditorSceneTest;

// The lines of a journal record: its kind first (a word, or the kind's
// number while the journal keeps plain records), then its fields.
std::vector<std::string> Lines(const char* record) {
    std::vector<std::string> lines(1);
    for (const char* p = record; *p != '\0'; ++p) {
        if (*p == '\n')
            lines.emplace_back();
        else
            lines.back() += *p;
    }
    return lines;
}
bool IsKind(const std::string& line, const char* word, int32_t number) {
    return line == word || line == std::to_string(number);
}

class FactorCommitTest : public EditorSceneTest {
protected:
    void SetUp() override {
        EditorSceneTest::SetUp();
        Enter();
        Frames(2);
        master = scene->GetCurrentObject();
        ASSERT_NE(master, nullptr);
    }
    QRKWFactorMethodWnd& method() { return scene->methodWnd; }
    // Binds the method editor to factor `index` of the object with its text
    // kept as the text before the next change.
    void Bind(QDXObject* object, int32_t index) {
        ASSERT_TRUE(scene->Bind(object, index));
        method().BeforeText.Assign("");
        if (method().Factor() != nullptr) {
            CStr_base<1024> text;
            ASSERT_TRUE(method().Factor()->WriteText(text));
            method().BeforeText.AssignString(text);
        }
    }
    std::string FactorText(QDXFactor& f) {
        CStr_base<1024> text;
        EXPECT_TRUE(f.WriteText(text));
        return text.GetText();
    }

    QDXObject* master = nullptr;
};

TEST_F(FactorCommitTest, ABitmapObjectIsNotCommitted) {
    QDXObject* bitmap = editortest::MakeBitmapObject(*scene, "bmp", 4, 4, [](int32_t, int32_t) { return 0xFF00FF00u; });
    ASSERT_TRUE(scene->Bind(bitmap, 0));
    const uint32_t records = scene->UndoJournal().GetCount();
    method().RebuildRows = false;
    EXPECT_FALSE(method().CommitFactorEdit("ewnd1[0]", true));
    EXPECT_EQ(scene->UndoJournal().GetCount(), records) << "nothing journalled";
    EXPECT_FALSE(method().RebuildRows) << "nothing changed";
    EXPECT_EQ(bitmap->RenderState, QDXObject::kImageReady) << "the image stays";

    EXPECT_FALSE(scene->Bind(nullptr, 0)) << "nothing to bind";
    scene->Unbind();
    EXPECT_FALSE(method().CommitFactorEdit(nullptr, false)) << "no object bound";
}

TEST_F(FactorCommitTest, AChangeIsJournalledWithTheTextFromBeforeIt) {
    ASSERT_TRUE(master->AppendFactor("Fill(0,0,1,1,0,255)"));
    Bind(master, 1);
    QDXFactor& factor = *master->Factors.GetAt(1);
    const std::string before = FactorText(factor);
    factor.Alpha = 100;  // what a field writes before the commit
    const std::string after = FactorText(factor);
    ASSERT_NE(before, after);

    method().RebuildRows = false;
    method().CommitNotice = false;
    shell.modified = false;
    ASSERT_TRUE(method().CommitFactorEdit("ewnd1[3]", true));
    EXPECT_TRUE(method().RebuildRows);
    EXPECT_TRUE(method().CommitNotice) << "the draw area predicts again";
    EXPECT_TRUE(shell.modified);
    ASSERT_FALSE(scene->UndoJournal().IsEmpty());
    const std::vector<std::string> record = Lines(scene->UndoJournal().PeekNewest()->GetText());
    ASSERT_GE(record.size(), 4u);
    EXPECT_TRUE(IsKind(record[0], "ModFactor", SC_Main::kJournalModFactor)) << record[0];
    EXPECT_EQ(record[1], "Master");
    EXPECT_EQ(record[2], "1");
    EXPECT_EQ(record[3], before) << "undo restores the text from before the change";
    EXPECT_STREQ(method().BeforeText.GetText(), after.c_str()) << "the next commit journals from here";

    // Without the rebuild flag the rows stay; the next record holds the
    // state the first commit left.
    method().RebuildRows = false;
    factor.Alpha = 50;
    ASSERT_TRUE(method().CommitFactorEdit(nullptr, false));
    EXPECT_FALSE(method().RebuildRows);
    EXPECT_EQ(Lines(scene->UndoJournal().PeekNewest()->GetText())[3], after);
}

TEST_F(FactorCommitTest, TheObjectAndItsDependantsAreDrawnAgain) {
    ASSERT_TRUE(scene->document.AddObjectFromText("User", "Render(8,8,0,array(Copy(0,0,8,8,\"Master\",0,0)))"));
    QDXObject* user = scene->document.FindObject("User");
    ASSERT_NE(user, nullptr);
    Bind(master, 0);

    // Before any editor render the commit only marks: the draw area draws.
    ASSERT_TRUE(user->Render(false, nullptr));
    ASSERT_EQ(user->RenderState, QDXObject::kDrawn);
    scene->document.EditedFactor = nullptr;
    scene->drawWnd.errorText.Assign("");
    ASSERT_TRUE(method().CommitFactorEdit(nullptr, false));
    EXPECT_EQ(master->RenderState, QDXObject::kNotDrawn);
    EXPECT_EQ(user->RenderState, QDXObject::kNotDrawn) << "a dependant goes stale";

    EXPECT_EQ(scene->document.EditedFactor, nullptr) << "no preview prepared";

    // With the editor render prepared it is prepared again at once (the
    // cache made afresh for the edited factor).
    ASSERT_TRUE(scene->RedrawObject("Master", 0));
    ASSERT_EQ(scene->document.EditedFactor, master->Factors.GetAt(0));
    master->CacheActive = false;
    ASSERT_TRUE(method().CommitFactorEdit(nullptr, false));
    EXPECT_TRUE(master->CacheActive);

    // A render error shown in the draw area asks for it as well, and the
    // new render starts with the error cleared.
    scene->document.EditedFactor = nullptr;
    scene->drawWnd.errorText.Assign("error");
    ASSERT_TRUE(method().CommitFactorEdit(nullptr, false));
    EXPECT_EQ(scene->document.EditedFactor, master->Factors.GetAt(0));
    EXPECT_TRUE(scene->drawWnd.errorText.IsEmpty());
}

TEST(FactorObjectRowTop, RowPerKind) {
    struct Case {
        uint32_t kind;
        int32_t y;
    };
    const Case cases[] = {
        {301, 180},  {399, 180},  {931, 180},  {934, 180},  {935, 155},  {300, 155},  {1101, 55},
        {1102, 55},  {1103, 155}, {1104, 55},  {1105, 80},  {1106, 80},  {1107, 205}, {1108, 205},
        {1111, 155}, {1112, 205}, {1115, 155}, {1116, 55},  {1118, 55},  {1119, 155}, {1201, 180},
        {1299, 180}, {1300, 155}, {1301, 180}, {1351, 180}, {1381, 180}, {1302, 253}, {1352, 253},
        {1382, 253}, {1303, 278}, {1307, 278}, {1308, 155}, {1353, 278}, {1357, 278}, {1383, 278},
        {1387, 278}, {1388, 155}, {0, 155},    {201, 155},  {5001, 155},
    };
    for (const Case& c : cases) EXPECT_EQ(QRKWFactorMethodWnd::ObjectRowTop(c.kind), c.y) << c.kind;
}

}  // namespace
