// Long lines measured and drawn from the kept pen positions against the whole
// line laid out at once, as the view did before it kept any: every "%"
// doubled, the prefix measured by the tile font, the row drawn by one run over
// the whole line. Caret x, drawn pixels and the widest line must agree after
// every kind of edit: before, at and after the kept positions, undo and redo,
// a paste of many lines, two-byte characters across a cut, tabs, percent
// signs and text the code page cannot decode.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/fonts/FontEngine.h"
#include "tests/host/text/TileFontTestSupport.h"
#include "tests/windows/edit/EditTestSupport.h"

namespace edit_layout_cache_test {

using namespace edit_test;

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

// The caret x of column n as the whole prefix measures it.
int32_t WholeMeasureX(CQRKTileFontCore& font, const std::string& line, uint32_t n) {
    const int32_t r = n == 0 ? 0 : font.MeasureRichTextA(Escaped(line.substr(0, n)).c_str()).right;
    return r < 4 ? 0 : r - 4;
}

// One row drawn by a single run over the whole line; returns the row's full
// width (its right edge + 18, as the widest line counts it).
int32_t WholeDraw(CQRKTileFontCore& font, const std::string& line, CSprite& target, int32_t offsetX, int32_t width,
                  int32_t height, bool keepBackground) {
    target.SetClipRect(0, 0, width, height);
    const int32_t lh = font.GetCellHeight() - 2;
    platform::Rect extent{-offsetX, 0, -offsetX, 0};
    font.DrawRichTextA(Escaped(line).c_str(), target, -offsetX, 0, offsetX + width, lh,
                       keepBackground ? CQRKTileFontCore::kTypeAlphaC : CQRKTileFontCore::kTypeMax, &extent, nullptr,
                       128);
    target.SetClipRect(0, 0, target.GetWidth(), target.GetHeight());
    return extent.right + offsetX + 18;
}

// A derived core: it may show its lines differently, so it always draws the
// whole line; with the same display text it must draw what the plain core does.
class WholeLineCore final : public CQRKEditCore {};

// A mixed line of about n bytes: words, tabs, percent signs, two-byte
// characters (some straddling every 512-byte mark, since their places drift),
// half-width katakana.
std::string MixedLine(size_t n, std::mt19937& rng) {
    const char* pieces[] = {"File ", "\x83\x74\x83\x40\x83\x43\x83\x8B", "Edit 12.5% ", "\x95\xD2\x8F\x57",
                            "\t", "%%", "\xB1\xB2", "W", "i", "\x82\xA0"};
    std::string out;
    while (out.size() < n) out += pieces[rng() % 10];
    return out;
}

// The character starts of a line, by the lead-byte rule.
std::vector<uint32_t> CharacterStarts(const std::string& line) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i <= line.size();) {
        out.push_back(i);
        if (i == line.size()) break;
        i += IsCp932Lead(static_cast<unsigned char>(line[i])) && i + 1 < line.size() ? 2 : 1;
    }
    return out;
}

struct FontRow {
    const char* name;
    bool (*make)(CQRKTileFontCore&, platform::FontEngine&);
};

bool SyntheticFixed(CQRKTileFontCore& font, platform::FontEngine&) { return tilefont_test::MakeFont(font, 10, 23, 0, 6); }
bool SyntheticProportional(CQRKTileFontCore& font, platform::FontEngine&) {
    return tilefont_test::MakeFont(font, 10, 23, 0x100, 7);
}
// The interface face as every text field has it (proportional, real widths).
bool InterfaceFace(CQRKTileFontCore& font, platform::FontEngine& engine) {
    InitRasterLibrary(1);
    return engine.FaceCoversLanguage("\xE3\x83\xA1\xE3\x82\xA4\xE3\x83\xAA\xE3\x82\xAA", "ja") &&
           font.CreateA(engine, 23, 23, 0x000000, 0xFFFFFF, "\x83\x81\x83\x43\x83\x8A\x83\x49", 110, 0x100, nullptr);
}

const FontRow kFonts[] = {
    {"fixed cells", &SyntheticFixed},
    {"proportional boxes", &SyntheticProportional},
    {"interface face", &InterfaceFace},
};

class EditLayoutCacheTest : public testing::TestWithParam<FontRow> {
protected:
    void SetUp() override {
        if (!GetParam().make(font, engine)) GTEST_SKIP() << GetParam().name << " not available";
    }

    // The caret x of every column within 24 bytes after each multiple of 512
    // (where the kept positions lie: a position a cut slightly off shows
    // there before a tab hides it), near the end and a sample elsewhere
    // equals the whole-prefix measure. The whole line is measured first, so
    // the positions exist along all of it.
    void ExpectCaretsMatch(CQRKEditCore& core, uint32_t lineIndex) {
        const std::string line = core.GetLine(lineIndex).GetText();
        const std::vector<uint32_t> starts = CharacterStarts(line);
        ASSERT_EQ(core.MeasureX(line.c_str(), uint32_t(line.size())),
                  WholeMeasureX(font, line, uint32_t(line.size())));
        int checked = 0;
        for (size_t k = 0; k < starts.size(); ++k) {
            const uint32_t n = starts[k];
            const bool nearCut = n % 512 <= 24 || n % 512 > 508;
            if (!nearCut && k % 97 != 0 && k + 3 < starts.size()) continue;
            ASSERT_EQ(core.MeasureX(line.c_str(), n), WholeMeasureX(font, line, n)) << "column " << n;
            ++checked;
        }
        EXPECT_GT(checked, 10);
    }

    // Rows drawn at several scroll positions equal the whole-line run, pixels
    // and widest line alike. dense: the left edge, then the right edge, swept
    // over the 70 pixels before the caret x of each multiple of 512 (where a
    // kept position ends the part left out or the part drawn), both ways of
    // drawing alternating.
    void ExpectRowsMatch(CQRKEditCore& core, bool dense = false) {
        const std::string line = core.GetLine(0).GetText();
        const std::vector<uint32_t> starts = CharacterStarts(line);
        const int32_t full = WholeMeasureX(font, line, uint32_t(line.size()));
        std::vector<int32_t> offsets = {0, 37, full / 3, full / 2 + 11, full - 200, full + 50};
        if (dense) {
            for (uint32_t m = 512; m < line.size(); m += 512) {
                const int32_t at = WholeMeasureX(font, line, *std::lower_bound(starts.begin(), starts.end(), m));
                for (int32_t d = -64; d <= 6; d += 5) {
                    offsets.push_back(at + d);        // the left edge near it
                    offsets.push_back(at - 400 + d);  // the right edge near it
                }
            }
        }
        int drawn = 0;
        for (size_t i = 0; i < offsets.size(); ++i) {
            const int32_t offset = std::max(offsets[i], 0);
            for (bool keep : {true, false}) {
                if (dense && (i / 2 % 2 == 0) != keep) continue;
                SCOPED_TRACE("offset " + std::to_string(offset) + (keep ? " keeping" : " replacing"));
                CSprite ours, whole;
                ASSERT_TRUE(ours.Create(420, 30, true));
                ASSERT_TRUE(whole.Create(420, 30, true));
                ours.FillRect(0, 0, 420, 30, 0xFF204060u);
                whole.FillRect(0, 0, 420, 30, 0xFF204060u);
                core.ClearSelection();
                core.SetHorizontalOffset(offset);
                const int32_t before = core.GetWidestLine();
                ASSERT_TRUE(core.DrawLines(0, 0, ours, keep));
                const int32_t width = WholeDraw(font, line, whole, offset, 400, 23, keep);
                EXPECT_TRUE(SameSprites(ours, whole));
                EXPECT_EQ(core.GetWidestLine(), std::max(before, width));
                for (int32_t y = 0; y < 23 && offset < full; ++y)
                    for (int32_t x = 0; x < 400; ++x) drawn += *whole.PixelAt(x, y) != 0xFF204060u ? 1 : 0;
            }
        }
        if (full > 0) {
            EXPECT_GT(drawn, 0) << "nothing was drawn";
        }
    }

    static bool SameSprites(const CSprite& a, const CSprite& b) {
        for (int32_t y = 0; y < a.GetHeight(); ++y)
            for (int32_t x = 0; x < a.GetWidth(); ++x)
                if (*a.PixelAt(x, y) != *b.PixelAt(x, y)) {
                    ADD_FAILURE() << "first difference at " << x << "," << y;
                    return false;
                }
        return true;
    }

    platform::FontEngine engine;
    CQRKTileFontCore font;
};

TEST_P(EditLayoutCacheTest, CaretsAndRowsOfALongLineMatchTheWholeLine) {
    std::mt19937 rng(4701);
    CQRKEditCore core;
    ASSERT_TRUE(core.Create(&font, 0, 0, 400, 23, "", false, 100));
    ASSERT_TRUE(core.SetText(MixedLine(6000, rng).c_str()));
    ExpectCaretsMatch(core, 0);
    ExpectRowsMatch(core, true);
    // Without tabs nothing snaps the pen back to a stop, so a kept position
    // that is off shows at every column after it.
    std::string untabbed = MixedLine(6000, rng);
    std::replace(untabbed.begin(), untabbed.end(), '\t', '.');
    ASSERT_TRUE(core.SetText(untabbed.c_str()));
    ExpectCaretsMatch(core, 0);
    ExpectRowsMatch(core, true);
}

// Edits at the start, at a cut, between cuts and at the end, each followed by
// the measures the view makes (caret, rows), then undone and redone.
TEST_P(EditLayoutCacheTest, EditsBeforeAtAndAfterTheKeptPositions) {
    std::mt19937 rng(4702);
    CQRKEditCore core;
    ASSERT_TRUE(core.Create(&font, 0, 0, 400, 23, "", false, 100));
    ASSERT_TRUE(core.SetText(MixedLine(5000, rng).c_str()));
    ExpectCaretsMatch(core, 0);  // keeps positions along the whole line

    struct Edit {
        const char* name;
        uint32_t column;  // snapped to a character start by the core
        enum { kType, kTypeWide, kBackspace, kDelete, kTab } kind;
    };
    const Edit edits[] = {
        {"type at the start", 0, Edit::kType},        {"two-byte character at a cut", 512, Edit::kTypeWide},
        {"backspace just after a cut", 1025, Edit::kBackspace}, {"delete in the middle", 2300, Edit::kDelete},
        {"tab between cuts", 3100, Edit::kTab},       {"percent sign near the end", 4990, Edit::kType},
        {"type at the end", UINT32_MAX, Edit::kType},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        const uint32_t length = uint32_t(core.GetLine(0).GetLength());
        ASSERT_TRUE(core.MoveCaret(0, std::min(e.column, length)));
        switch (e.kind) {
            case Edit::kType: ASSERT_TRUE(core.TypeChar(e.column > 4000 && e.column != UINT32_MAX ? '%' : 'x')); break;
            case Edit::kTypeWide:
                ASSERT_TRUE(core.InsertText(core.GetCaretLine(), core.GetCaretColumn(), "\x88\x9F"));
                break;
            case Edit::kBackspace: ASSERT_TRUE(core.DeleteBackward(false)); break;
            case Edit::kDelete: ASSERT_TRUE(core.DeleteForward(false)); break;
            case Edit::kTab: ASSERT_TRUE(core.TypeTab(false)); break;
        }
        ExpectCaretsMatch(core, 0);
        ExpectRowsMatch(core);
    }
    while (core.Undo()) {
    }
    ExpectCaretsMatch(core, 0);
    ExpectRowsMatch(core, true);
    while (core.Redo()) {
    }
    ExpectCaretsMatch(core, 0);
    ExpectRowsMatch(core, true);
}

// A multi-line core: a paste of many long lines into the middle of a long
// line, the rows drawn (several long lines kept at once) as the derived core
// draws them whole, then undone.
TEST_P(EditLayoutCacheTest, PasteOfManyLongLinesAndItsUndo) {
    std::mt19937 rng(4703);
    FakeClipboard clip;
    std::string pasted;
    for (int i = 0; i < 12; ++i) pasted += MixedLine(2500 + 300 * i, rng) + "\r\n";
    CUStr_base<64> wide;
    ASSERT_TRUE(wide.FromCP932(pasted.c_str(), false));
    clip.text = wide.GetText();
    clip.has = true;
    const std::string first = MixedLine(4000, rng);
    CQRKEditCore plain;
    WholeLineCore whole;
    CQRKEditCore* const cores[] = {&plain, &whole};
    for (CQRKEditCore* core : cores) {
        ASSERT_TRUE(core->Create(&font, 0, 0, 400, 23 * 14, "", true, 100));
        core->SetClipboard(&clip);
        ASSERT_TRUE(core->SetText(first.c_str()));
    }
    ExpectCaretsMatch(plain, 0);
    auto drawBoth = [&](int32_t offset) {
        CSprite a, b;
        ASSERT_TRUE(a.Create(400, 23 * 14, true));
        ASSERT_TRUE(b.Create(400, 23 * 14, true));
        for (CQRKEditCore* core : cores) {
            core->SetTopLine(0);
            core->RebuildRows();
            core->SetHorizontalOffset(offset);
            ASSERT_TRUE(core->DrawLines(0, 0, core == &plain ? a : b, true));
        }
        EXPECT_TRUE(SameSprites(a, b));
        EXPECT_EQ(plain.GetWidestLine(), whole.GetWidestLine());
    };
    for (CQRKEditCore* core : cores) {
        ASSERT_TRUE(core->MoveCaret(0, 1700));
        ASSERT_TRUE(core->Paste());
    }
    ASSERT_GE(plain.GetLineCount(), 13u);
    for (int32_t offset : {0, 900, 9000}) drawBoth(offset);
    for (uint32_t i = 0; i < plain.GetLineCount(); i += 4) ExpectCaretsMatch(plain, i);
    for (CQRKEditCore* core : cores) ASSERT_TRUE(core->Undo());
    EXPECT_EQ(plain.GetLineCount(), 1u);
    ExpectCaretsMatch(plain, 0);
    drawBoth(900);
    ExpectRowsMatch(plain);
}

// Text the code page cannot decode makes every prefix reaching past it
// measure 0 and the row draw nothing, the kept positions before it still
// serving the prefixes that stop short of it; a stray lead byte at the end
// fails only the whole line.
TEST_P(EditLayoutCacheTest, UndecodableTextFailsAsTheWholeLineDoes) {
    std::mt19937 rng(4704);
    const struct {
        const char* name;
        std::string bad;
        size_t at;
    } rows[] = {
        {"undefined two-byte code mid-line", "\x85\x40", 2600},
        {"lead byte with a control byte after it", std::string("\x81\x09", 2), 700},
        {"stray lead byte at the end", "\x82", SIZE_MAX},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string line = MixedLine(4200, rng);
        if (row.at == SIZE_MAX) {
            line += row.bad;
        } else {
            const std::vector<uint32_t> starts = CharacterStarts(line);
            line.insert(*std::lower_bound(starts.begin(), starts.end(), uint32_t(row.at)), row.bad);
        }
        CQRKEditCore core;
        ASSERT_TRUE(core.Create(&font, 0, 0, 400, 23, "", false, 100));
        ASSERT_TRUE(core.SetText(line.c_str()));
        ASSERT_STREQ(core.GetLine(0).GetText(), line.c_str());
        ExpectCaretsMatch(core, 0);
        ExpectRowsMatch(core);
    }
}

// With a selection the plain core's partial rows equal the derived core's
// whole rows, highlight included.
TEST_P(EditLayoutCacheTest, SelectionsDrawAsOnTheWholeLine) {
    std::mt19937 rng(4705);
    const std::string line = MixedLine(7000, rng);
    CQRKEditCore plain;
    WholeLineCore whole;
    for (CQRKEditCore* core : {&plain, static_cast<CQRKEditCore*>(&whole)}) {
        ASSERT_TRUE(core->Create(&font, 0, 0, 400, 23, "", false, 100));
        ASSERT_TRUE(core->SetText(line.c_str()));
    }
    const std::vector<uint32_t> starts = CharacterStarts(line);
    const uint32_t pick[][2] = {{0, 3000}, {1000, 1030}, {2047, 6999}, {4096, 4096 + 600}};
    for (const auto& p : pick) {
        const uint32_t from = *std::lower_bound(starts.begin(), starts.end(), p[0]);
        const uint32_t to = *std::lower_bound(starts.begin(), starts.end(), p[1]);
        for (int32_t offset : {0, WholeMeasureX(font, line, from) - 100, WholeMeasureX(font, line, to) - 300}) {
            SCOPED_TRACE(std::to_string(from) + ".." + std::to_string(to) + " at " + std::to_string(offset));
            CSprite a, b;
            ASSERT_TRUE(a.Create(400, 23, true));
            ASSERT_TRUE(b.Create(400, 23, true));
            for (CQRKEditCore* core : {&plain, static_cast<CQRKEditCore*>(&whole)}) {
                core->SetSelection(0, from, 0, to);
                core->SetHorizontalOffset(std::max(offset, 0));
                ASSERT_TRUE(core->DrawLines(0, 0, core == &plain ? a : b, false));
            }
            EXPECT_TRUE(SameSprites(a, b));
            EXPECT_EQ(plain.GetWidestLine(), whole.GetWidestLine());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, EditLayoutCacheTest, testing::ValuesIn(kFonts),
                         [](const testing::TestParamInfo<FontRow>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

}  // namespace edit_layout_cache_test
