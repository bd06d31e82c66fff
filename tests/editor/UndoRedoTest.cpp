// Undo and redo on a real document: every record kind taken back and applied
// again (the document, the bitmaps' pixels and the per-document settings
// compared byte for byte), groups of chained records in one step, the view
// that comes back, the refusals that change nothing, and the menu items.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "document/text/Text128Codec.h"
#include "editor/Scene.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

// One Fill factor, passed to AddVector as the whole factor list of an object that needs a single
// factor.
constexpr char kFill[] = "Fill(0,0,1,1,0,255)";

// Every test starts inside the running scene, with the "Master" object the tests look up. State
// gives the byte-for-byte picture that undo and redo are checked against.
class UndoRedoTest : public EditorSceneTest {
protected:
    void SetUp() override {
        EditorSceneTest::SetUp();
        // Runs after the base fixture's set-up, on the scene that set-up has made, so each test
        // body finds the editor already entered.
        Enter();
    }
    SC_Main& S() { return *scene; }
    QDXObject* Find(const char* name) { return S().document.FindObject(name); }
    // Wraps the factor texts in an 8 x 8 Render body. A failed ASSERT here ends only this helper;
    // the calling test goes on with the object missing.
    void AddVector(const char* name, const char* factors) {
        ASSERT_TRUE(S().document.AddObjectFromText(name, (std::string("Render(8,8,0,array(") + factors + "))").c_str()));
    }
    // The object's own text, compared before and after a step to see whether a referrer was
    // rewritten. EXPECT lets the comparison still run and fail on a write error.
    std::string Definition(const char* name) {
        CStr_base<16384> text;
        EXPECT_TRUE(Find(name)->WriteText(text));
        return text.GetText();
    }
    // Items 0 and 1 of menu 1, read back from the shell's menu rather than from the journals, so
    // the tests see what the user would see.
    bool UndoEnabled() { return shell.menu.IsItemEnabled(1, 0); }
    bool RedoEnabled() { return shell.menu.IsItemEnabled(1, 1); }

    // Everything an edit may change: the document text, the bitmaps' pixels
    // and the per-document settings.
    std::string State() {
        // The parts are joined in a fixed order (document text, each bitmap's pixels, then
        // settings), so equal strings mean every part is equal.
        SC_Main& s = S();
        CStr_base<16384> text;
        s.document.SaveString(text);
        std::string out = text.GetText();
        // Only bitmaps add pixels. Each is headed by its name, so two bitmaps cannot swap pixels
        // unseen; pixels are listed row by row.
        s.document.Objects.ForEach([&out](const char* name, QDXObject& object) {
            if (object.Kind != QDXObject::kBitmap) return;
            out += std::string("\n[pixels ") + name + "]";
            // " %08x" writes 9 characters plus the terminator, which fits in 12.
            char hex[12];
            for (int32_t y = 0; y < object.Canvas.GetHeight(); ++y)
                for (int32_t x = 0; x < object.Canvas.GetWidth(); ++x) {
                    std::snprintf(hex, sizeof hex, " %08x", *object.Canvas.PixelAt(x, y));
                    out += hex;
                }
        });
        CStr_base<1024> settings;
        // The settings are written from the root section, so an entry added under any section,
        // such as /BitmapPalette/m, shows in the state.
        s.documentSettings.WriteSectionToString(settings, s.documentSettings.GetRoot(), 0, false);
        return out + "\n[settings]\n" + settings.GetText();
    }

    // Every pixel of a 4 x 4 bitmap differs: (1, 2) is 0xFF000012 and (3, 3) is 0xFF000033. A
    // pixel restored to the wrong place therefore shows in State.
    static uint32_t Pixel(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 16 + y); }
    // A 4 x 4 bitmap named "bmp"; the pixel and area cases index inside these bounds.
    QDXObject* MakeBitmap() { return MakeBitmapObject(S(), "bmp", 4, 4, Pixel); }
};

// One edit as its writer makes it, then undo, redo, undo, redo: the state
// after each undo is the state before the edit, after each redo the state
// after it, and the whole group moves between the journals in one step.
TEST_F(UndoRedoTest, EveryKindIsTakenBackAndAppliedAgain) {
    // setUp may be nullptr and is skipped then. records is the size of the group that one undo
    // must move, the base record plus any chained ones.
    struct Case {
        const char* name;
        std::function<void(SC_Main&)> setUp;
        std::function<void(SC_Main&)> edit;
        uint32_t records;
    };
    // Texts are read through the live document each time, so a lambda run after an earlier change
    // sees the current factor, not a copy.
    const auto factorText = [](SC_Main& s, const char* name, uint32_t i) {
        CStr_base<1024> text;
        s.document.FindObject(name)->Factors.GetAt(i)->WriteText(text);
        return std::string(text.GetText());
    };
    const auto definition = [](SC_Main& s, const char* name) {
        CStr_base<16384> text;
        s.document.FindObject(name)->WriteText(text);
        return std::string(text.GetText());
    };
    // Three factors, so indices 0, 1 and 2 are valid for inserts, deletes and moves in both
    // directions.
    const auto threeFactors = [this](SC_Main&) {
        AddVector("m", "Fill(0,0,1,1,0,255),Fill(0,0,1,1,0,128),Fill(0,0,1,1,0,64)");
    };
    const auto bitmap = [this](SC_Main&) { MakeBitmap(); };
    // r1 ghosts src's factor 1, and r2 ghosts factors 0 and 1 after a Fill of its own. Renaming
    // src or renumbering its factors therefore rewrites two other objects.
    const auto referrers = [this](SC_Main&) {
        AddVector("src", "Fill(0,0,1,1,0,255),Fill(0,0,1,1,0,128)");
        AddVector("r1", "GhostFactor(\"src\",1,0)");
        AddVector("r2", "Fill(0,0,1,1,0,9),GhostFactor(\"src\",0,0),GhostFactor(\"src\",1,0)");
    };
    const Case cases[] = {
        {"NewObject", nullptr,
         [](SC_Main& s) {
             s.document.AddObjectFromText("n", "Render(8,8,0,array(Fill(0,0,1,1,0,255))");
             // The record is written after the object exists and carries only its name.
             s.RecordEdit(journal::NewObjectRecord("n"));
         },
         1},
        {"NewFactor", threeFactors,
         [](SC_Main& s) {
             s.document.FindObject("m")->InsertFactor(1, "Fill(0,0,1,1,0,7)");
             s.RecordEdit(journal::NewFactorRecord("m", 1));
         },
         1},
        {"DelObject", threeFactors,
         [&](SC_Main& s) {
             // Written before the delete, because the record carries the definition that the undo
             // puts back.
             s.RecordEdit(journal::DelObjectRecord("m", definition(s, "m").c_str()));
             s.document.DeleteObject("m");
         },
         1},
        {"DelFactor", threeFactors,
         [&](SC_Main& s) {
             // The whole definition is saved before factor 1 goes, not only that factor's text.
             s.RecordEdit(journal::DelFactorRecord("m", 1, definition(s, "m").c_str()));
             s.document.FindObject("m")->DeleteFactor(1);
         },
         1},
        {"ModObject", threeFactors,
         [&](SC_Main& s) {
             s.RecordEdit(journal::ModObjectRecord("m", definition(s, "m").c_str()), journal::Tag::kObjectMove);
             s.document.FindObject("m")->ParseText("Render(20,10,0,array(Fill(0,0,1,1,0,1))");
         },
         1},
        {"ModFactor", threeFactors,
         [&](SC_Main& s) {
             // The factor's old text is taken before ReplaceFactorText overwrites it.
             s.RecordEdit(journal::ModFactorRecord("m", 2, factorText(s, "m", 2).c_str()),
                          journal::MergeTag(journal::Tag::kPrediction, 1));
             s.document.FindObject("m")->ReplaceFactorText(2, "!Fill(0,0,1,1,0,33)");
         },
         1},
        {"MoveFactor UP", threeFactors,
         [](SC_Main& s) {
             // The record names the index and direction of the same swap that follows: factor 2
             // goes up.
             s.RecordEdit(journal::MoveFactorRecord("m", 2, true));
             s.document.FindObject("m")->SwapFactorWithPrevious(2);
         },
         1},
        {"MoveFactor DOWN", threeFactors,
         [](SC_Main& s) {
             s.RecordEdit(journal::MoveFactorRecord("m", 0, false));
             s.document.FindObject("m")->SwapFactorWithNext(0);
         },
         1},
        {"RenameObject with references", referrers,
         [](SC_Main& s) {
             // The Nop is the group's base and the rename record chains on it, which gives the two
             // records counted below.
             s.RecordEdit(journal::NopRecord());
             CStr_base<1024> record;
             // With the flag true the rename also rewrites the referrers, and it fills record with
             // text that the rename record carries so the undo can restore r1 and r2.
             ASSERT_TRUE(s.document.RenameObject("src", "moved", true, &record));
             s.RecordEdit(journal::RenameRecord("src", "moved", true, record.GetText()));
         },
         2},
        {"ModPalette", nullptr,
         [](SC_Main& s) {
             // The whole palette text is saved before one entry changes.
             CStr_base<16384> before;
             s.document.PaletteTables->WriteText(before);
             s.RecordEdit(journal::PaletteRecord(before.GetText()));
             s.document.PaletteTables->Palette1[5] = 0x80FF0000u;
         },
         1},
        {"ModBitmap inside", bitmap,
         [](SC_Main& s) {
             QDXObject* object = s.document.FindObject("bmp");
             // Saves the old value at (1, 2), which is Pixel(1, 2) = 0xFF000012, before the write.
             s.RecordEdit(journal::PixelRecord("bmp", 1, 2, *object->Canvas.PixelAt(1, 2)));
             *object->Canvas.PixelAt(1, 2) = 0x12345678u;
             s.document.InvalidateDependents("bmp");  // as the draw area does after a pixel
         },
         1},
        {"ModBitmapArea", bitmap,
         [](SC_Main& s) {
             QDXObject* object = s.document.FindObject("bmp");
             // (1, 1) to (2, 3) inclusive: 2 x 3 pixels.
             s.RecordEdit(journal::AreaRecord("bmp", journal::Area{1, 1, 2, 3}, object->Canvas));
             // x runs over 1..2 and y over 1..3, which matches the 2 x 3 rectangle recorded just
             // above.
             for (int32_t y = 1; y < 4; ++y)
                 for (int32_t x = 1; x < 3; ++x) *object->Canvas.PixelAt(x, y) = 0xFFABCDEFu;
             s.document.InvalidateDependents("bmp");
         },
         1},
        {"DelObject with ModMetaEntry chain",
         [&](SC_Main& s) {
             threeFactors(s);
             CIniExCtrl_base<32, 32, 64>& settings = s.documentSettings;
             // The section is added under the root, so the key path "/BitmapPalette/m" reaches it.
             settings.ChangeSection("/");
             settings.AddSection("BitmapPalette");
             settings.SetString("/BitmapPalette/m", "0,0,1");
         },
         [&](SC_Main& s) {
             CIniExCtrl_base<32, 32, 64>& settings = s.documentSettings;
             s.RecordEdit(journal::DelObjectRecord("m", definition(s, "m").c_str()));
             s.document.DeleteObject("m");
             // Chained after the delete, so one undo takes back both the object and its settings
             // entry (the expected count is 2).
             s.RecordEdit(journal::MetaEntryRecord("/BitmapPalette/m", "0,0,1"));
             settings.SetString("/BitmapPalette/m", "");
         },
         2},
        {"ModObject with two SyncGhostEditNR", referrers,
         [&](SC_Main& s) {
             QDXObject* src = s.document.FindObject("src");
             s.RecordEdit(journal::ModObjectRecord("src", definition(s, "src").c_str()));
             // One record each for r1 and r2 is chained after src's record, giving 3 in the group.
             ASSERT_EQ(s.RecordGhostReferrers(src, true), 2);
             // A factor inserted before the ghosted ones renumbers the ghosts.
             const std::string r2 = definition(s, "r2");
             // The insert at 0 moves src's factors up one index, so r2's ghost references must be
             // rewritten; the next assert proves they were.
             ASSERT_TRUE(src->InsertFactor(0, "Fill(0,0,1,1,0,3)"));
             ASSERT_NE(definition(s, "r2"), r2);
         },
         3},
        // The referrers are not set again by the redo: the base's own redo
        // renumbers their references.
        {"NewFactor with SyncGhostEdit", referrers,
         [&](SC_Main& s) {
             QDXObject* src = s.document.FindObject("src");
             // For a NewFactor the referrers are recorded with false, unlike ModObject's true. Per
             // the case comment, the redo renumbers them through the base record.
             s.RecordEdit(journal::NewFactorRecord("src", 0));
             ASSERT_EQ(s.RecordGhostReferrers(src, false), 2);
             const std::string r2 = definition(s, "r2");
             ASSERT_TRUE(src->InsertFactor(0, "Fill(0,0,1,1,0,3)"));
             ASSERT_NE(definition(s, "r2"), r2);
         },
         3},
    };
    // Every kind of the table is walked, as its writers' builders make it.
    std::set<int32_t> walked;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SC_Main& s = S();
        // Both journals start empty, so the counts checked below belong to this case alone.
        s.ClearJournals();
        if (c.setUp) c.setUp(s);
        const std::string before = State();
        c.edit(s);
        const std::string after = State();
        // A case whose edit changes nothing would pass the undo checks trivially, so it fails here
        // instead.
        ASSERT_NE(before, after);
        ASSERT_EQ(s.UndoJournal().GetCount(), c.records);
        for (uint32_t back = 0; back < c.records; ++back) {
            // Each record of the group is looked at, from newest back, so chained kinds count as
            // walked too.
            const journal::KindRow* row = journal::FindKindOfRecord(s.UndoJournal().PeekFromNewest(back)->GetText());
            ASSERT_NE(row, nullptr);
            walked.insert(row->kind);
        }
        // A second round shows that a redo leaves a group that can be undone again, and the
        // reverse.
        for (int32_t round = 0; round < 2; ++round) {
            ASSERT_TRUE(s.Undo());
            EXPECT_EQ(State(), before);
            EXPECT_EQ(s.UndoJournal().GetCount(), 0u);
            EXPECT_EQ(s.RedoJournal().GetCount(), c.records);
            ASSERT_TRUE(s.Redo());
            EXPECT_EQ(State(), after);
            EXPECT_EQ(s.UndoJournal().GetCount(), c.records);
            EXPECT_EQ(s.RedoJournal().GetCount(), 0u);
        }
        // Back to the start for the next case.
        ASSERT_TRUE(s.Undo());
        // Clears every name any case may create, so the next case's setUp starts from the
        // fixture's document.
        for (const char* name : {"n", "m", "src", "moved", "r1", "r2", "bmp"}) s.document.DeleteObject(name);
        // Puts the view back on Master, since some undos and redos move it.
        s.objectWnd.SetCurrentObject("Master");
        s.factorWnd.AttachObject(Find("Master"));
    }
    // Each record kind in the table must be made by at least one case above.
    EXPECT_EQ(walked.size(), size_t(journal::kKindCount));
}

// A record written with no row selected takes the bound factor out: the
// method editor is left on a factor the object still holds.
TEST_F(UndoRedoTest, TakingTheBoundFactorOutRebindsTheMethodEditor) {
    SC_Main& s = S();
    QDXObject* master = Find("Master");
    ASSERT_TRUE(master->AppendFactor("Fill(0,0,1,1,0,7)"));
    s.factorWnd.RebuildList();  // no row selected: the record's view row is -1
    // The older form of RecordEdit: kind, object, factor index, text, and a last argument left
    // null.
    s.RecordEdit(SC_Main::kJournalNewFactor, "Master", 1, "", nullptr);
    // Binds the method editor to factor 1, which the undo then removes.
    ASSERT_TRUE(s.factorWnd.SelectFactor(1));
    ASSERT_EQ(s.methodWnd.Factor(), master->Factors.GetAt(1));
    s.factorWnd.RebuildList();

    // Undoing the NewFactor deletes factor 1, so the editor must move to factor 0 rather than keep
    // the old pointer.
    ASSERT_TRUE(s.Undo());
    ASSERT_EQ(master->Factors.GetCount(), 1u);
    EXPECT_EQ(s.methodWnd.Factor(), master->Factors.GetAt(0));
    EXPECT_EQ(s.methodWnd.FactorIndex(), 0);
}

TEST_F(UndoRedoTest, AddedFactorComesBackWithTheRowSelectedBeforeTheUndo) {
    SC_Main& s = S();
    QDXObject* master = Find("Master");
    ASSERT_TRUE(master->AppendFactor("Fill(0,0,1,1,0,1)"));
    s.factorWnd.RebuildList();
    s.factorWnd.SelectOnlyRow(1);
    // The record is written while row 1 is selected; that row is the view the undo returns to.
    s.RecordEdit(SC_Main::kJournalNewFactor, "Master", 2, "", nullptr);
    ASSERT_TRUE(master->InsertFactor(2, "Fill(0,0,1,1,0,2)"));
    const std::string added = Definition("Master");
    CStr_base<1024> factor;
    master->Factors.GetAt(2)->WriteText(factor);
    s.factorWnd.RebuildList();
    s.factorWnd.SelectOnlyRow(2);

    ASSERT_TRUE(s.Undo());
    EXPECT_EQ(master->Factors.GetCount(), 2u);
    // After the undo the record sits in the redo journal with the removed factor's text, so redo
    // can insert it again.
    EXPECT_EQ(std::string(s.RedoJournal().PeekNewest()->GetText()),
              std::string("NewFactor\nMaster\n2\n") + factor.GetText() + "\nMaster\n2");
    // The record's view: the row selected when it was written.
    EXPECT_EQ(s.factorWnd.GetSelectedIndex(), 1);
    EXPECT_FALSE(UndoEnabled());
    EXPECT_TRUE(RedoEnabled());

    // Another row is selected before the redo, to show that redo chooses row 2 itself.
    s.factorWnd.SelectOnlyRow(0);
    ASSERT_TRUE(s.Redo());
    EXPECT_EQ(Definition("Master"), added);
    EXPECT_EQ(s.factorWnd.GetSelectedIndex(), 2);
    EXPECT_TRUE(UndoEnabled());
    EXPECT_FALSE(RedoEnabled());
}

TEST_F(UndoRedoTest, RenameOfTheCurrentObjectShowsTheNameOfEachSide) {
    SC_Main& s = S();
    AddVector("old", kFill);
    AddVector("user", "GhostFactor(\"old\",0,0)");
    s.objectWnd.SetCurrentObject("old");
    s.factorWnd.AttachObject(Find("old"));
    const std::string user = Definition("user");

    // The Nop is the base that the rename record below chains on.
    s.RecordEdit(SC_Main::kJournalNop, nullptr, 0, nullptr, nullptr);
    CStr_base<1024> record;
    ASSERT_TRUE(s.document.RenameObject("old", "new", true, &record));
    s.objectWnd.SetCurrentObject("new");
    // The rename line is "old/new/flag". The record text from RenameObject lets the undo restore
    // "user".
    s.RecordEdit(SC_Main::kJournalRenameObject, "old/new/1", 0, record.GetText(), nullptr);
    ASSERT_NE(Definition("user"), user);

    ASSERT_TRUE(s.Undo());
    EXPECT_NE(Find("old"), nullptr);
    EXPECT_EQ(Find("new"), nullptr);
    EXPECT_EQ(Definition("user"), user);
    // Each side of the step shows its own name as the current object: "old" after the undo and
    // "new" after the redo.
    EXPECT_STREQ(s.objectWnd.currentObject.GetText(), "old");

    ASSERT_TRUE(s.Redo());
    EXPECT_NE(Find("new"), nullptr);
    EXPECT_EQ(Find("old"), nullptr);
    EXPECT_STREQ(s.objectWnd.currentObject.GetText(), "new");
    EXPECT_NE(Definition("user").find("\"new\""), std::string::npos) << Definition("user");
}

// Taking back the creation of the object the editor shows: the view goes to
// "Master" and nothing keeps pointing into the deleted object.
TEST_F(UndoRedoTest, UndoingTheShownObjectsCreationLeavesNoPointerIntoIt) {
    SC_Main& s = S();
    AddVector("n", kFill);
    QDXObject* n = Find("n");
    s.objectWnd.SetCurrentObject("n");
    s.factorWnd.AttachObject(n);
    // The method editor now holds a pointer into "n", which the undo must let go of.
    s.Bind(n, 0);
    s.RecordEdit(SC_Main::kJournalNewObject, "n", 0, "", nullptr);

    ASSERT_TRUE(s.Undo());
    EXPECT_EQ(Find("n"), nullptr);
    EXPECT_EQ(s.factorWnd.GetAttachedObject(), Find("Master"));
    // Only checks that the editor no longer points at the deleted object.
    EXPECT_NE(s.methodWnd.Object(), n);
    EXPECT_STREQ(s.objectWnd.currentObject.GetText(), "Master");
    // Redo makes it again; the view is the undo's ("Master").
    ASSERT_TRUE(s.Redo());
    ASSERT_NE(Find("n"), nullptr);
    // The redo makes "n" again without switching the view to it.
    EXPECT_STREQ(s.objectWnd.currentObject.GetText(), "Master");
    EXPECT_EQ(s.factorWnd.GetAttachedObject(), Find("Master"));
}

TEST_F(UndoRedoTest, APixelOutsideTheCanvasChangesNothing) {
    SC_Main& s = S();
    MakeBitmap();
    const std::string before = State();
    // The bitmap is 4 x 4, so x = 4 or y = 4 is one past the edge. 4294967295 is the largest
    // 32-bit value. "junk" has no numbers at all.
    for (const char* at : {"4,0,ff00ff00", "0,4,ff00ff00", "4294967295,1,0", "junk"}) {
        SCOPED_TRACE(at);
        s.RecordEdit(SC_Main::kJournalModBitmap, "bmp", 0, at, nullptr);
        // The undo still succeeds and consumes the record; only the document stays as it was.
        ASSERT_TRUE(s.Undo());
        EXPECT_EQ(State(), before);
        ASSERT_TRUE(s.Redo());
        EXPECT_EQ(State(), before);
    }
    // An empty or unreadable rectangle changes nothing either.
    for (const char* area : {"0,0,0,2\n", "0,0,-1,2\nXX", "1,1,2,2\nnot the pixels"}) {
        SCOPED_TRACE(area);
        // An area record is a rectangle line followed by pixel data. A width of 0, a negative
        // width, or data that cannot be read all leave the pixels as they were.
        s.RecordEdit(SC_Main::kJournalModBitmapArea, "bmp", 0, area, nullptr);
        ASSERT_TRUE(s.Undo());
        EXPECT_EQ(State(), before);
        ASSERT_TRUE(s.Redo());
        EXPECT_EQ(State(), before);
    }
}

// A step that cannot be applied whole is refused before anything changes.
// The writers' texts go into their records as they are, so a text of more
// lines than its field or a rename line that is not "old/new/flag" makes a
// group that cannot be read; a chained record with no record beneath it is
// never written at all.
TEST_F(UndoRedoTest, UnreadableGroupsAreRefusedWithNothingChanged) {
    SC_Main& s = S();
    // A setting that a wrongly applied MetaEntry undo would change to "old", so any partial step
    // shows in State.
    s.documentSettings.SetString("/key", "kept");
    const auto metaEntry = [](SC_Main& s) { s.RecordEdit(journal::MetaEntryRecord("/key", "old")); };
    const auto lineTooMany = [](SC_Main& s) {
        // The definition holds a newline, so the record has one line more than its field allows.
        s.RecordEdit(journal::ModObjectRecord("Master", "Render(8,8,0,array())\nFill(0,0,1,1,0,1)"));
    };
    const struct {
        const char* name;
        std::function<void(SC_Main&)> write;  // the group's records, oldest first
        uint32_t records;
    } cases[] = {
        {"record of a line too many", lineTooMany, 1},
        {"chain over a record of a line too many",
         [&](SC_Main& s) {
             lineTooMany(s);
             metaEntry(s);
         },
         2},
        {"rename line of two parts",
         [](SC_Main& s) {
             s.RecordEdit(journal::NopRecord());
             // "old/new" has two parts instead of three, so the group cannot be read.
             s.RecordEdit(SC_Main::kJournalRenameObject, "old/new", 0, "old/new", nullptr);
         },
         2},
    };
    const std::string before = State();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.ClearJournals();
        c.write(s);
        ASSERT_EQ(s.UndoJournal().GetCount(), c.records);
        // Saved so the check below can see that the refused undo left the newest record as it was.
        const std::string newest = s.UndoJournal().PeekNewest()->GetText();
        EXPECT_FALSE(s.Undo());
        EXPECT_EQ(s.UndoJournal().GetCount(), c.records);
        EXPECT_EQ(s.UndoJournal().PeekNewest()->GetText(), newest);
        // A refused undo moves nothing to the redo journal.
        EXPECT_TRUE(s.RedoJournal().IsEmpty());
        EXPECT_EQ(State(), before);
    }
    s.ClearJournals();
    // With both journals empty a chained record has no base, so RecordEdit drops it.
    metaEntry(s);
    EXPECT_TRUE(s.UndoJournal().IsEmpty()) << "a chained record without a base";
    EXPECT_FALSE(s.Undo());
    EXPECT_FALSE(s.Redo());
    EXPECT_EQ(State(), before);
}

TEST_F(UndoRedoTest, RefusedWhileAPaletteEditorIsShownOrAnObjectIsPicked) {
    SC_Main& s = S();
    QDXObject* master = Find("Master");
    // One record in each journal.
    for (const char* text : {"Fill(0,0,1,1,0,1)", "Fill(0,0,1,1,0,2)"}) {
        CStr_base<1024> previous;
        master->Factors.GetAt(0)->WriteText(previous);
        s.RecordEdit(SC_Main::kJournalModFactor, "Master", 0, previous.GetText(), nullptr);
        ASSERT_TRUE(master->ReplaceFactorText(0, text));
    }
    ASSERT_TRUE(s.Undo());
    const std::string before = State();
    const uint32_t undoCount = s.UndoJournal().GetCount();

    const struct {
        const char* name;
        // Turns one condition on or off; each is switched off again before the next, so every hold
        // is tested alone.
        std::function<void(bool)> hold;
    } holds[] = {
        {"palette editor", [&](bool on) { s.paletteWnd.ShowWindow(on); }},
        {"colour preview editor", [&](bool on) { s.palettePreviewWnd.ShowWindow(on); }},
        {"HSVL preview editor", [&](bool on) { s.palettePreviewWnd2.ShowWindow(on); }},
        {"object pick", [&](bool on) { s.objectPickRequester = on ? &s.modeWnd : nullptr; }},
    };
    for (const auto& h : holds) {
        SCOPED_TRACE(h.name);
        h.hold(true);
        EXPECT_FALSE(s.Undo());
        EXPECT_FALSE(s.Redo());
        EXPECT_EQ(State(), before);
        EXPECT_EQ(s.UndoJournal().GetCount(), undoCount);
        EXPECT_EQ(s.RedoJournal().GetCount(), 1u);
        h.hold(false);
    }
    // With every hold released the refused redo now goes through, which shows the journals were
    // kept intact.
    ASSERT_TRUE(s.Redo());
    EXPECT_NE(State(), before);
}

TEST_F(UndoRedoTest, MenuItemsFollowTheJournals) {
    SC_Main& s = S();
    // Three separate Nop groups, so each undo or redo moves exactly one of them.
    for (int32_t i = 0; i < 3; ++i) s.RecordEdit(SC_Main::kJournalNop, nullptr, 0, nullptr, nullptr);
    const struct {
        bool undo;  // false: redo
        bool undoEnabled, redoEnabled;
    } steps[] = {
        {true, true, true}, {true, true, true}, {true, false, true},   // the last undo greys Undo
        {false, true, true}, {false, true, true}, {false, true, false},  // the last redo greys Redo
    };
    // Undo stays enabled until the third undo empties its journal. Redo stays enabled until the
    // third redo empties its own.
    for (const auto& step : steps) {
        ASSERT_TRUE(step.undo ? s.Undo() : s.Redo());
        EXPECT_EQ(UndoEnabled(), step.undoEnabled);
        EXPECT_EQ(RedoEnabled(), step.redoEnabled);
    }
    // The redo journal is empty again, so Redo is refused.
    EXPECT_FALSE(s.Redo());
}

}  // namespace
}  // namespace editortest
