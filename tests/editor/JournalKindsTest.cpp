// The table of record kinds against the list of kinds the journal is built
// on (number, word, format, chaining), and the record builders against the
// readers of their fields.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "document/text/Text128Codec.h"
#include "editor/JournalKinds.h"
#include "editor/JournalQueue.h"
#include "editor/Scene.h"
#include "raster/surface/sprite/Sprite.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

// Which of RecordEdit's values a format takes, in order: T1 and T2 its texts,
// I its index, O the current object, R the row.
enum class Args { kT1T2OR, kT1IT2OR, kOR, kT1T2O, kT1T2 };

struct ListedKind {
    int32_t number;
    const char* word;
    const char* format;
    Args args;
    bool chained;
};

// The list of kinds as the journal's design gives it, written out here
// independently of the table.
constexpr ListedKind kListedKinds[] = {
    {0, "NewObject", "NewObject\n%s\n%s\n%s\n%d", Args::kT1T2OR, false},
    {1, "NewFactor", "NewFactor\n%s\n%d\n%s\n%s\n%d", Args::kT1IT2OR, false},
    {2, "DelObject", "DelObject\n%s\n%s\n%s\n%d", Args::kT1T2OR, false},
    {3, "DelFactor", "DelFactor\n%s\n%d\n%s\n%s\n%d", Args::kT1IT2OR, false},
    {4, "ModFactor", "ModFactor\n%s\n%d\n%s\n%s\n%d", Args::kT1IT2OR, false},
    {5, "ModObject", "ModObject\n%s\n%s\n%s\n%d", Args::kT1T2OR, false},
    {6, "MoveFactor", "MoveFactor\n%s\n%d\n%s\n%s\n%d", Args::kT1IT2OR, false},
    {7, "RenameObject", "RenameObject\n%s\n%s\n%s\n%d", Args::kT1T2OR, true},
    {8, "NOP", "NOP\n%s\n%d", Args::kOR, false},
    {9, "ModPalette", "ModPalette\n%s\n%s\n%s\n%d", Args::kT1T2OR, false},
    {10, "ModBitmap", "ModBitmap\n%s\n%s\n%s\n0", Args::kT1T2O, false},
    {11, "ModBitmapArea", "ModBitmapArea\n%s\n%s\n%s\n0", Args::kT1T2O, false},
    {12, "ModMetaEntry", "ModMetaEntry\n%s\n%s\n%s\n%d", Args::kT1T2OR, true},
    {13, "SyncGhostEdit", "SyncGhostEdit\n%s\n%s\n\n", Args::kT1T2, true},
    {14, "SyncGhostEditNR", "SyncGhostEditNR\n%s\n%s\n\n", Args::kT1T2, true},
};

std::string Formatted(const ListedKind& k, const char* t1, int32_t index, const char* t2, const char* o, int32_t r) {
    char out[512];
    switch (k.args) {
    case Args::kT1T2OR:
        std::snprintf(out, sizeof out, k.format, t1, t2, o, r);
        break;
    case Args::kT1IT2OR:
        std::snprintf(out, sizeof out, k.format, t1, index, t2, o, r);
        break;
    case Args::kOR:
        std::snprintf(out, sizeof out, k.format, o, r);
        break;
    case Args::kT1T2O:
        std::snprintf(out, sizeof out, k.format, t1, t2, o);
        break;
    case Args::kT1T2:
        std::snprintf(out, sizeof out, k.format, t1, t2);
        break;
    }
    return out;
}

size_t Lines(const std::string& text) {
    size_t n = 1;
    for (char c : text) n += c == '\n';
    return n;
}

class JournalKindsTest : public EditorSceneTest {};

// Every listed kind has its row, in number order, with the listed word and
// chaining; RecordEdit writes each one in the listed format; the table's line
// count is that of the record (the palette's three lines and the area's two
// counted), and the groups of the journal follow the chaining.
TEST_F(JournalKindsTest, TheTableIsTheListOfKinds) {
    Enter();
    SC_Main& s = *scene;
    QDXObject* master = s.document.FindObject("Master");
    ASSERT_TRUE(master->AppendFactor("Fill(0,0,1,1,0,1)") && master->AppendFactor("Fill(0,0,1,1,0,2)"));
    s.factorWnd.RebuildList();
    s.factorWnd.SelectOnlyRow(1);

    ASSERT_EQ(journal::kKindCount, int32_t(sizeof kListedKinds / sizeof kListedKinds[0]));
    for (const ListedKind& k : kListedKinds) {
        SCOPED_TRACE(k.word);
        const journal::KindRow& row = journal::kKindRows[k.number];
        EXPECT_EQ(row.kind, k.number);
        EXPECT_STREQ(row.word, k.word);
        EXPECT_EQ(row.chained, k.chained);

        // Texts of the lines the kind's fields hold.
        const char* t1 = k.number == 9 ? "P1\nP2\nP4" : "first";
        const char* t2 = k.number == 11 ? "1,2,3,4\nXYZ" : "second";
        const bool bitmap = k.args == Args::kT1T2O;
        ASSERT_TRUE(s.RecordEdit(k.number, t1, 7, t2, nullptr));
        const std::string written = s.UndoJournal().PeekNewest()->GetText();
        EXPECT_EQ(written, Formatted(k, t1, 7, t2, "Master", bitmap ? 0 : 1));
        EXPECT_EQ(Lines(written), row.recordLines);
        EXPECT_EQ(journal::FindKindOfRecord(written.c_str()), &row);
        EXPECT_EQ(journal::IsChainedRecord(written.c_str()), k.chained);
    }
    // A word that only begins like a kind's names none.
    EXPECT_EQ(journal::FindKindOfRecord("SyncGhostEditN\nx"), nullptr);
    EXPECT_EQ(journal::FindKindOfRecord("NOPE"), nullptr);
    EXPECT_EQ(journal::FindKindOfRecord(""), nullptr);
    // The scene's kind names are the table's numbers.
    EXPECT_EQ(int32_t(SC_Main::kJournalModBitmapArea), 11);
    EXPECT_EQ(int32_t(SC_Main::kJournalSyncGhostEditNR), 14);
}

// What each builder makes is what RecordEdit's text interface takes for the
// kind, and what the readers read back.
TEST_F(JournalKindsTest, BuildersMakeTheFieldsTheReadersRead) {
    struct Case {
        journal::Record record;
        int32_t kind;
        const char* text1;
        uint32_t index;
        const char* text2;
    };
    const Case cases[] = {
        {journal::NewObjectRecord("n"), 0, "n", 0, ""},
        {journal::NewFactorRecord("m", 3), 1, "m", 3, ""},
        {journal::DelObjectRecord("m", "Render()"), 2, "m", 0, "Render()"},
        {journal::DelFactorRecord("m", 2, "Render()"), 3, "m", 2, "Render()"},
        {journal::ModFactorRecord("m", 4, "Fill(1)"), 4, "m", 4, "Fill(1)"},
        {journal::ModObjectRecord("m", "Render(1)"), 5, "m", 0, "Render(1)"},
        {journal::MoveFactorRecord("m", 2, true), 6, "m", 2, "UP"},
        {journal::MoveFactorRecord("m", 0, false), 6, "m", 0, "DOWN"},
        {journal::RenameRecord("a", "b", true, "a/b/r,1"), 7, "a/b/1", 0, "a/b/r,1"},
        {journal::RenameRecord("a", "b", false, "a/b"), 7, "a/b/0", 0, "a/b"},
        {journal::NopRecord(), 8, "", 0, ""},
        {journal::PaletteRecord("P1\nP2\nP4"), 9, "P1\nP2\nP4", 0, "ModPalette"},
        {journal::PixelRecord("bmp", 3, 4, 0xFF00FF00u), 10, "bmp", 0, "3,4,ff00ff00"},
        {journal::MetaEntryRecord("/BitmapPalette/m", ""), 12, "/BitmapPalette/m", 0, ""},
        {journal::GhostSyncRecord("r", "Render()", false), 13, "r", 0, "Render()"},
        {journal::GhostSyncRecord("r", "Render()", true), 14, "r", 0, "Render()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text1);
        EXPECT_EQ(c.record.Kind(), c.kind);
        EXPECT_STREQ(c.record.Text1(), c.text1);
        EXPECT_EQ(c.record.Index(), c.index);
        EXPECT_STREQ(c.record.Text2(), c.text2);
    }

    journal::RenameLine rename;
    ASSERT_TRUE(journal::ReadRenameLine(journal::RenameRecord("old", "new", true, "").Text1(), rename));
    EXPECT_EQ(rename.oldName, "old");
    EXPECT_EQ(rename.newName, "new");
    EXPECT_TRUE(rename.referencesFollow);
    ASSERT_TRUE(journal::ReadRenameLine(journal::RenameRecord("old", "new", false, "").Text1(), rename));
    EXPECT_FALSE(rename.referencesFollow);
    for (const char* refused : {"a/b", "a/b/1/2", "ab1", ""}) EXPECT_FALSE(journal::ReadRenameLine(refused, rename));

    journal::PixelLine pixel;
    ASSERT_TRUE(journal::ReadPixelLine(journal::PixelRecord("bmp", 3, 4, 0x80ABCDEFu).Text2(), pixel));
    EXPECT_EQ(pixel.x, 3ul);
    EXPECT_EQ(pixel.y, 4ul);
    EXPECT_EQ(pixel.value, 0x80ABCDEFul);
    EXPECT_TRUE(journal::IsMoveUp(journal::MoveFactorRecord("m", 1, true).Text2()));
    EXPECT_FALSE(journal::IsMoveUp(journal::MoveFactorRecord("m", 1, false).Text2()));
}

// An area record holds "x,y,w,h" and the rectangle's pixels as stored, rows
// top to bottom; pixels outside the canvas are 0, and whole rows read in
// place give the text gathered rows give.
TEST_F(JournalKindsTest, AnAreaRecordHoldsTheRectanglesPixels) {
    Enter();
    CSprite canvas;
    ASSERT_TRUE(canvas.Create(5, 4, false));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) *canvas.PixelAt(x, y) = 0xFF000000u | uint32_t(y << 8 | x);

    const auto decode = [](const char* text, journal::Area& area) {
        const std::string whole = text;
        const size_t newline = whole.find('\n');
        EXPECT_NE(newline, std::string::npos);
        EXPECT_TRUE(journal::ReadAreaLine(whole.substr(0, newline).c_str(), area));
        std::vector<uint32_t> pixels(size_t(area.w * area.h));
        CStr_base<64> encoded(whole.substr(newline + 1).c_str());
        const uint32_t bytes = uint32_t(area.Bytes());
        EXPECT_EQ(DecodeText128(encoded, reinterpret_cast<uint8_t*>(pixels.data()), bytes), bytes);
        return pixels;
    };
    const struct {
        journal::Area area;
        const char* head;
    } cases[] = {
        {{1, 1, 2, 3}, "1,1,2,3"},    // inside, gathered
        {{0, 1, 5, 2}, "0,1,5,2"},    // whole rows, read in place
        {{-1, 3, 3, 2}, "-1,3,3,2"},  // over the left and bottom edges
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        const journal::Record record = journal::AreaRecord("bmp", c.area, canvas);
        EXPECT_EQ(record.Kind(), journal::kJournalModBitmapArea);
        EXPECT_STREQ(record.Text1(), "bmp");
        EXPECT_EQ(std::string(record.Text2()).substr(0, std::string(c.head).size() + 1), std::string(c.head) + "\n");
        journal::Area area;
        const std::vector<uint32_t> pixels = decode(record.Text2(), area);
        EXPECT_EQ(area.x, c.area.x);
        EXPECT_EQ(area.h, c.area.h);
        for (int64_t row = 0; row < area.h; ++row)
            for (int64_t col = 0; col < area.w; ++col) {
                const int64_t x = area.x + col, y = area.y + row;
                const uint32_t expected = x >= 0 && x < 5 && y >= 0 && y < 4 ? *canvas.PixelAt(int32_t(x), int32_t(y)) : 0u;
                EXPECT_EQ(pixels[size_t(row * area.w + col)], expected) << x << "," << y;
            }
    }
    // An area with no pixels is no area.
    journal::Area area;
    EXPECT_FALSE(journal::ReadAreaLine("1,1,0,3", area));
    EXPECT_FALSE(journal::ReadAreaLine("1,1,3", area));
}

// The area record's text, encoded straight into the journal's block, is the
// text formatted the plain way: the rectangle's pixels gathered (0 outside
// the canvas) and encoded, then laid out as RecordEdit lays out a bitmap
// record. Random rectangles inside, across and beyond the canvas.
TEST_F(JournalKindsTest, AnAreaRecordWrittenInPlaceIsTheFormattedText) {
    Enter();
    constexpr int32_t kW = 37, kH = 23;
    CSprite canvas;
    ASSERT_TRUE(canvas.Create(kW, kH, false));
    std::mt19937 rng(3);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) *canvas.PixelAt(x, y) = uint32_t(rng());
    journal::SpareText spare;
    for (int round = 0; round < 300; ++round) {
        journal::Area area;
        if (round == 0) {
            area = {0, 0, kW, kH};  // the whole canvas, read in one piece
        } else if (round == 1) {
            area = {0, 5, kW, 9};  // whole rows
        } else {
            area.x = int64_t(rng() % 60) - 12;
            area.y = int64_t(rng() % 40) - 8;
            area.w = int64_t(rng() % 50) + 1;
            area.h = int64_t(rng() % 30) + 1;
        }
        char line[96];
        std::snprintf(line, sizeof line, "%lld,%lld,%lld,%lld", static_cast<long long>(area.x),
                      static_cast<long long>(area.y), static_cast<long long>(area.w), static_cast<long long>(area.h));
        SCOPED_TRACE(line);
        std::vector<uint32_t> gathered(size_t(area.w * area.h), 0u);
        for (int64_t row = 0; row < area.h; ++row)
            for (int64_t col = 0; col < area.w; ++col) {
                const int64_t x = area.x + col, y = area.y + row;
                if (x >= 0 && x < kW && y >= 0 && y < kH)
                    gathered[size_t(row * area.w + col)] = *canvas.PixelAt(int32_t(x), int32_t(y));
            }
        CStr_base<1024> encoded;
        EncodeText128(encoded, reinterpret_cast<const uint8_t*>(gathered.data()), uint32_t(area.Bytes()));
        const std::string expected =
            std::string("ModBitmapArea\nbmp\n") + line + "\n" + encoded.GetText() + "\ncurrent one\n0";

        CStr_base<1024> text;
        journal::FormatRecordText(journal::AreaRecord("bmp", area, canvas), "current one", 7, spare, text);
        ASSERT_EQ(std::string(text.GetText(), size_t(text.GetLength())), expected);
        // The record's own field reads the same.
        EXPECT_EQ(std::string("ModBitmapArea\nbmp\n") + journal::AreaRecord("bmp", area, canvas).Text2() +
                      "\ncurrent one\n0",
                  expected);
        // The pixels alone, as undo's counterpart takes them.
        CStr_base<1024> pixels;
        journal::EncodeAreaPixels(canvas, area, pixels);
        EXPECT_STREQ(pixels.GetText(), encoded.GetText());
    }
}

// Small records take blocks of their size, not a growth step each: a pen
// stroke's thousands of records stay small. A large released block is used
// again by the next large text only.
TEST_F(JournalKindsTest, RecordsTakeBlocksOfTheirSize) {
    Enter();
    journal::SpareText spare;
    CStr_base<1024> text;
    journal::FormatRecordText(journal::PixelRecord("B", 1099, 100, 0xFF804020u), "B", 0, spare, text);
    EXPECT_STREQ(text.GetText(), "ModBitmap\nB\n1099,100,ff804020\nB\n0");
    EXPECT_LE(text.GetCapacity(), 64u);

    CSprite canvas;
    ASSERT_TRUE(canvas.Create(1024, 256, true));
    journal::FormatRecordText(journal::AreaRecord("B", journal::Area{0, 0, 1024, 256}, canvas), "B", 0, spare, text);
    const uint32_t large = text.GetCapacity();
    ASSERT_GE(large, journal::SpareText::kSpareFrom);
    const char* block = text.GetText();
    spare.Keep(text);
    EXPECT_EQ(text.GetCapacity(), 0u);
    EXPECT_EQ(spare.GetCapacity(), large);
    // A small record leaves the block where it is; a record of the same size
    // is written into it.
    journal::FormatRecordText(journal::AreaRecord("B", journal::Area{0, 0, 16, 16}, canvas), "B", 0, spare, text);
    EXPECT_EQ(spare.GetCapacity(), large);
    journal::FormatRecordText(journal::AreaRecord("B", journal::Area{0, 0, 1024, 256}, canvas), "B", 0, spare, text);
    EXPECT_EQ(text.GetText(), block);
    EXPECT_EQ(spare.GetCapacity(), 0u);
    // Small blocks are not kept.
    CStr_base<1024> small("small");
    spare.Keep(small);
    EXPECT_EQ(spare.GetCapacity(), 0u);
    EXPECT_EQ(small.GetCapacity(), 0u);
}

}  // namespace
}  // namespace editortest
