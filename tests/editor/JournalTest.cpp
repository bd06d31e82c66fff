// The edit journal: the record texts of every kind with the view lines, the
// merge tag, the bounds (4096 records, and the bytes the records hold) that
// drop the oldest record together with its chained records, the ghost
// referrers, and the menu items a record enables and greys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/JournalQueue.h"
#include "editor/Scene.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

class JournalTest : public EditorSceneTest {
protected:
    std::string Newest(const journal::Queue& queue) { return queue.PeekNewest()->GetText(); }
    std::string Oldest(const journal::Queue& queue) { return queue.PeekFromNewest(queue.GetCount() - 1)->GetText(); }
    bool UndoEnabled() { return shell.menu.IsItemEnabled(1, 0); }
    bool RedoEnabled() { return shell.menu.IsItemEnabled(1, 1); }
    void AddVector(const char* name, const char* factors) {
        ASSERT_TRUE(scene->document.AddObjectFromText(name, (std::string("Render(8,8,0,array(") + factors + "))").c_str()));
    }
};

TEST_F(JournalTest, EveryKindIsWrittenWithItsViewLines) {
    Enter();
    SC_Main& s = *scene;
    // The current object "Master" is a vector object with row 2 selected.
    QDXObject* master = s.document.FindObject("Master");
    ASSERT_TRUE(master->AppendFactor("Fill(0,0,1,1,0,1)") && master->AppendFactor("Fill(0,0,1,1,0,2)"));
    s.factorWnd.RebuildList();
    s.factorWnd.SelectOnlyRow(2);
    const struct {
        int32_t kind;
        const char* text1;
        uint32_t index;
        const char* text2;
        const char* expected;
    } cases[] = {
        {0, "a", 7, "def", "NewObject\na\ndef\nMaster\n2"},
        {1, "a", 3, "ignored", "NewFactor\na\n3\nignored\nMaster\n2"},
        {2, "a", 0, "Render()", "DelObject\na\nRender()\nMaster\n2"},
        {3, "a", 4, "Render()", "DelFactor\na\n4\nRender()\nMaster\n2"},
        {4, "a", 1, "Fill(0)", "ModFactor\na\n1\nFill(0)\nMaster\n2"},
        {5, "a", 0, "Render()", "ModObject\na\nRender()\nMaster\n2"},
        {6, "a", 5, "UP", "MoveFactor\na\n5\nUP\nMaster\n2"},
        {7, "a/b/1", 0, "a/b/c,0", "RenameObject\na/b/1\na/b/c,0\nMaster\n2"},
        {8, "x", 9, "y", "NOP\nMaster\n2"},
        {9, "P1\nP2\nP4", 0, "ModPalette", "ModPalette\nP1\nP2\nP4\nModPalette\nMaster\n2"},
        // The bitmap kinds always end in the row "0", the ghost kinds in two
        // empty lines.
        {10, "bmp", 0, "3,4,ff00ff00", "ModBitmap\nbmp\n3,4,ff00ff00\nMaster\n0"},
        {11, "bmp", 0, "1,2,3,4\nXYZ", "ModBitmapArea\nbmp\n1,2,3,4\nXYZ\nMaster\n0"},
        {12, "/BitmapPalette/a", 0, "", "ModMetaEntry\n/BitmapPalette/a\n\nMaster\n2"},
        {13, "r", 0, "Render()", "SyncGhostEdit\nr\nRender()\n\n"},
        {14, "r", 0, "Render()", "SyncGhostEditNR\nr\nRender()\n\n"},
        // A null text is written as an empty one.
        {5, "a", 0, nullptr, "ModObject\na\n\nMaster\n2"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(s.RecordEdit(c.kind, c.text1, c.index, c.text2, nullptr)) << c.kind;
        EXPECT_EQ(Newest(s.UndoJournal()), c.expected) << c.kind;
    }
    const uint32_t count = s.UndoJournal().GetCount();
    EXPECT_FALSE(s.RecordEdit(15, "a", 0, "b", nullptr));
    EXPECT_FALSE(s.RecordEdit(-1, "a", 0, "b", nullptr));
    EXPECT_EQ(s.UndoJournal().GetCount(), count);

    // The row is the selected factor row only while the current object is a
    // vector object; a bitmap or a name the document lacks gives 0.
    MakeBitmapObject(s, "bmp", 4, 4, [](int32_t, int32_t) { return 0xFF000000u; });
    for (const char* current : {"bmp", "missing"}) {
        s.objectWnd.SetCurrentObject(current);
        s.RecordEdit(SC_Main::kJournalNop, nullptr, 0, nullptr, nullptr);
        EXPECT_EQ(Newest(s.UndoJournal()), std::string("NOP\n") + current + "\n0");
    }
    s.objectWnd.SetCurrentObject("Master");
    s.factorWnd.RebuildList();  // no row selected
    s.RecordEdit(SC_Main::kJournalNop, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(Newest(s.UndoJournal()), "NOP\nMaster\n-1");
}

TEST_F(JournalTest, MergeTagsShareOneRecordAndStillMarkTheDocument) {
    Enter();
    SC_Main& s = *scene;
    s.factorWnd.SelectOnlyRow(0);
    const auto count = [&] { return s.UndoJournal().GetCount(); };

    // A tag with nothing in the journal is written: there is nothing to merge into.
    ASSERT_TRUE(s.RecordEdit(SC_Main::kJournalModFactor, "Master", 0, "one", "pred1"));
    EXPECT_EQ(count(), 1u);
    // The same tag again: the first record stays the only one.
    ASSERT_TRUE(s.RecordEdit(SC_Main::kJournalModFactor, "Master", 0, "two", "pred1"));
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(Newest(s.UndoJournal()), "ModFactor\nMaster\n0\none\nMaster\n0");
    // Another tag, no tag, or the empty tag: new records.
    s.RecordEdit(SC_Main::kJournalModFactor, "Master", 0, "three", "pred2");
    EXPECT_EQ(count(), 2u);
    s.RecordEdit(SC_Main::kJournalModFactor, "Master", 0, "four", nullptr);
    s.RecordEdit(SC_Main::kJournalModFactor, "Master", 0, "five", "");
    s.RecordEdit(SC_Main::kJournalModFactor, "Master", 0, "six", "");
    EXPECT_EQ(count(), 5u);

    // Move, save, move again: the merged second move marks the document.
    s.RecordEdit(SC_Main::kJournalModObject, "Master", 0, "before", "objmove");
    shell.modified = false;
    ASSERT_TRUE(s.RecordEdit(SC_Main::kJournalModObject, "Master", 0, "after the save", "objmove"));
    EXPECT_EQ(count(), 6u);
    EXPECT_TRUE(shell.modified);

    // After an undo the tag of the record before it merges nothing.
    ASSERT_TRUE(s.Undo());
    EXPECT_EQ(count(), 5u);
    s.RecordEdit(SC_Main::kJournalModObject, "Master", 0, "again", "objmove");
    EXPECT_EQ(count(), 6u);
    EXPECT_EQ(s.RedoJournal().GetCount(), 0u);

    // Stopped merging is no text a writer can pass: a writer's "nop" after
    // it starts a record, and only its own "nop" merges into that.
    s.StopMerging();
    EXPECT_STREQ(s.MergeTag().GetText(), "nop");
    s.RecordEdit(SC_Main::kJournalModObject, "Master", 0, "a", "nop");
    EXPECT_EQ(count(), 7u);
    s.RecordEdit(SC_Main::kJournalModObject, "Master", 0, "b", "nop");
    EXPECT_EQ(count(), 7u);
    // A typed tag and the text it is written as are one tag.
    s.RecordEdit(journal::ModFactorRecord("Master", 0, "c"), journal::MergeTag(journal::Tag::kNumericField, 3));
    s.RecordEdit(SC_Main::kJournalModFactor, "Master", 0, "d", "ewnd1[3]");
    EXPECT_EQ(count(), 8u);
}

TEST_F(JournalTest, TheFullJournalDropsItsOldestRecordWithItsChain) {
    Enter();
    SC_Main& s = *scene;
    s.factorWnd.SelectOnlyRow(0);
    const uint32_t capacity = SC_Main::kJournalCapacity;
    // 4096 records, the last one tagged: a merged change then drops nothing,
    // the 4097th record drops the first.
    for (uint32_t i = 0; i < capacity; ++i)
        s.RecordEdit(SC_Main::kJournalModFactor, "Master", i, "f", i + 1 == capacity ? "pred1" : nullptr);
    ASSERT_EQ(s.UndoJournal().GetCount(), capacity);
    s.RecordEdit(SC_Main::kJournalModFactor, "Master", 0, "merged", "pred1");
    EXPECT_EQ(s.UndoJournal().GetCount(), capacity);
    EXPECT_EQ(Oldest(s.UndoJournal()), "ModFactor\nMaster\n0\nf\nMaster\n0");
    s.RecordEdit(SC_Main::kJournalNop, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(s.UndoJournal().GetCount(), capacity);
    EXPECT_EQ(Oldest(s.UndoJournal()), "ModFactor\nMaster\n1\nf\nMaster\n0");
    EXPECT_EQ(Newest(s.UndoJournal()), "NOP\nMaster\n0");

    // A base with two chained records at the bottom: the base and both go
    // together, so no chained record is left without its base.
    s.ClearJournals();
    s.RecordEdit(SC_Main::kJournalDelObject, "gone", 0, "Render()", nullptr);
    s.RecordEdit(SC_Main::kJournalModMetaEntry, "/BitmapPalette/gone", 0, "1", nullptr);
    s.RecordEdit(SC_Main::kJournalModMetaEntry, "/Other/gone", 0, "2", nullptr);
    for (uint32_t i = 3; i < capacity; ++i) s.RecordEdit(SC_Main::kJournalNop, nullptr, 0, nullptr, nullptr);
    ASSERT_EQ(s.UndoJournal().GetCount(), capacity);
    s.RecordEdit(SC_Main::kJournalModObject, "Master", 0, "newest", nullptr);
    EXPECT_EQ(s.UndoJournal().GetCount(), capacity - 2);
    EXPECT_EQ(Oldest(s.UndoJournal()), "NOP\nMaster\n0");
    EXPECT_EQ(Newest(s.UndoJournal()), "ModObject\nMaster\nnewest\nMaster\n0");

    // A chained record with no record at all beneath it is not kept.
    s.ClearJournals();
    s.RecordEdit(SC_Main::kJournalSyncGhostEditNR, "r", 0, "Render()", nullptr);
    EXPECT_TRUE(s.UndoJournal().IsEmpty());
    EXPECT_FALSE(UndoEnabled());
}

TEST_F(JournalTest, TheBytesTheRecordsHoldAreBoundedKeepingTheNewest) {
    Enter();
    SC_Main& s = *scene;
    s.factorWnd.SelectOnlyRow(0);
    // 1 MiB records, as of a large image: the journal keeps what fits in the
    // bound, the newest ones.
    std::string image(size_t{1} << 20, 'A');
    for (int32_t i = 0; i < 70; ++i) {
        image[0] = char('0' + i % 10);
        ASSERT_TRUE(s.RecordEdit(SC_Main::kJournalModObject, "Master", 0, image.c_str(), nullptr));
    }
    const uint32_t kept = s.UndoJournal().GetCount();
    EXPECT_LT(kept, 70u);
    EXPECT_GE(kept, 60u);
    EXPECT_LE(journal::LiveBytes(s.UndoJournal()), journal::kByteBound);
    EXPECT_EQ(Newest(s.UndoJournal()).substr(0, 22), "ModObject\nMaster\n9AAAA");

    // A base whose chained records pass the bound goes with them: the group
    // written last stays whole, however large.
    s.ClearJournals();
    s.RecordEdit(SC_Main::kJournalNop, nullptr, 0, nullptr, nullptr);
    s.RecordEdit(SC_Main::kJournalModObject, "Master", 0, "base", nullptr);
    for (int32_t i = 0; i < 66; ++i) s.RecordEdit(SC_Main::kJournalSyncGhostEditNR, "r", 0, image.c_str(), nullptr);
    EXPECT_EQ(s.UndoJournal().GetCount(), 67u);
    EXPECT_EQ(Oldest(s.UndoJournal()), "ModObject\nMaster\nbase\nMaster\n0");
}

TEST_F(JournalTest, GhostReferrersGetOneRecordEach) {
    Enter();
    SC_Main& s = *scene;
    AddVector("src", "Fill(0,0,1,1,0,255),Fill(0,0,1,1,0,128)");
    AddVector("lonely", "Fill(0,0,1,1,0,255)");
    // Three ghost factors of one source in one object, one in another, and
    // one of another source.
    AddVector("three", "GhostFactor(\"src\",0,0),GhostFactor(\"src\",1,0),GhostFactor(\"src\",0,0)");
    AddVector("one", "Fill(0,0,1,1,0,255),GhostFactor(\"src\",1,0)");
    AddVector("other", "GhostFactor(\"lonely\",0,0)");
    QDXObject* src = s.document.FindObject("src");
    QDXObject* lonely = s.document.FindObject("lonely");

    EXPECT_EQ(s.RecordGhostReferrers(s.document.FindObject("Master"), true), 0);
    EXPECT_TRUE(s.UndoJournal().IsEmpty());

    s.RecordEdit(SC_Main::kJournalModObject, "src", 0, "before", nullptr);
    ASSERT_EQ(s.RecordGhostReferrers(src, true), 2);
    ASSERT_EQ(s.UndoJournal().GetCount(), 3u);
    std::vector<std::string> names;
    for (uint32_t back = 0; back < 2; ++back) {
        const std::string text = s.UndoJournal().PeekFromNewest(back)->GetText();
        EXPECT_EQ(text.rfind("SyncGhostEditNR\n", 0), 0u) << text;
        EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
        names.push_back(text.substr(16, text.find('\n', 16) - 16));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"one", "three"}));
    // The record holds the referrer's definition as the document writes it.
    CStr_base<16384> definition;
    ASSERT_TRUE(s.document.FindObject("three")->WriteText(definition));
    bool found = false;
    for (uint32_t back = 0; back < 2; ++back)
        found = found || std::string(s.UndoJournal().PeekFromNewest(back)->GetText()) ==
                             std::string("SyncGhostEditNR\nthree\n") + definition.GetText() + "\n\n";
    EXPECT_TRUE(found);

    // Without the NR flag: SyncGhostEdit.
    EXPECT_EQ(s.RecordGhostReferrers(lonely, false), 1);
    EXPECT_EQ(Newest(s.UndoJournal()).rfind("SyncGhostEdit\nother\n", 0), 0u);
}

TEST_F(JournalTest, ARecordEnablesUndoGreysRedoAndForgetsTheRedoJournal) {
    Enter();
    SC_Main& s = *scene;
    shell.modified = false;
    s.RecordEdit(SC_Main::kJournalNop, nullptr, 0, nullptr, nullptr);
    EXPECT_TRUE(UndoEnabled());
    EXPECT_FALSE(RedoEnabled());
    EXPECT_TRUE(shell.modified);

    ASSERT_TRUE(s.Undo());
    EXPECT_EQ(s.RedoJournal().GetCount(), 1u);
    EXPECT_TRUE(RedoEnabled());
    s.RecordEdit(SC_Main::kJournalNop, nullptr, 0, nullptr, nullptr);
    EXPECT_TRUE(s.RedoJournal().IsEmpty());
    EXPECT_FALSE(RedoEnabled());
    EXPECT_FALSE(s.Redo());

    // Emptied journals forget the merge tag and every text.
    s.RecordEdit(SC_Main::kJournalModObject, "Master", 0, "x", "objscale");
    s.ClearJournals();
    EXPECT_TRUE(s.UndoJournal().IsEmpty());
    EXPECT_TRUE(s.MergeTag().IsEmpty());
    for (uint32_t i = 0; i < s.UndoJournal().GetCapacity(); ++i) EXPECT_EQ(s.UndoJournal().GetBuffer()[i].GetCapacity(), 0u);
}

}  // namespace
}  // namespace editortest
