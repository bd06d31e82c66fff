// Random edit sequences applied to the edit core and to a plain model of the
// text as one byte string with LF breaks and byte offsets. After every step the
// joined text, caret and selection agree and no position lies inside a
// two-byte character; undoing everything restores the initial text and
// redoing everything the final one.
#include <gtest/gtest.h>

#include <random>

#include "tests/windows/edit/EditTestSupport.h"

namespace {

using namespace edit_test;

// Casts to unsigned char first, so bytes above 0x7F reach IsCp932Lead as values from 0x80 to 0xFF
// rather than as negative chars.
bool Lead(char c) { return IsCp932Lead(static_cast<unsigned char>(c)); }

// The reference the core is checked against: one byte string with LF breaks, with the caret and
// selection as byte offsets. Callers keep selStart <= selEnd, and a missing selection is stored as
// 0, 0.
struct Model {
    std::string text;
    size_t caret = 0;
    size_t selStart = 0, selEnd = 0;  // equal: no selection

    bool HasSelection() const { return selStart != selEnd; }
    // Character starts (offsets) of the text, the end included.
    std::vector<size_t> Boundaries() const {
        std::vector<size_t> out;
        for (size_t i = 0; i < text.size();) {
            out.push_back(i);
            // A lead byte starts a two-byte character only when another byte follows and that byte
            // is not LF. A lead byte at the end or before a break is one single-byte unit, so
            // "\x82\n" gives boundaries 0, 1, 2.
            i += Lead(text[i]) && i + 1 < text.size() && text[i + 1] != '\n' ? 2 : 1;
        }
        out.push_back(text.size());
        return out;
    }
    size_t LineStart(size_t at) const {
        // Searching from at - 1 keeps a break lying at offset at on the caret's own line. For
        // "ab\ncd", at 3 finds the break at 2 and gives 3, while at 2 finds none and gives 0. The
        // at == 0 test avoids the underflow.
        const size_t p = text.rfind('\n', at == 0 ? std::string::npos : at - 1);
        return at == 0 || p == std::string::npos ? 0 : p + 1;
    }
    // Needs selStart <= selEnd. The caret lands at the former start and the selection is cleared.
    void DeleteSelection() {
        text.erase(selStart, selEnd - selStart);
        caret = selStart;
        selStart = selEnd = 0;
    }
    // Leaves the inserted text selected with the caret at its end, which is what paste and drop
    // leave in the core. Callers that expect no selection clear it afterwards.
    void Insert(size_t at, const std::string& s) {
        text.insert(at, s);
        selStart = at;
        selEnd = caret = at + s.size();
    }
    // Does nothing at or past the end. Deleting a break also removes the tabs that open the next
    // line unless keepTabs is set, and a two-byte character goes whole.
    void DeleteRule(bool keepTabs) {
        if (caret >= text.size()) return;
        if (text[caret] == '\n') {
            size_t tabs = 0;
            while (!keepTabs && caret + 1 + tabs < text.size() && text[caret + 1 + tabs] == '\t') ++tabs;
            text.erase(caret, 1 + tabs);
        } else {
            const bool two = Lead(text[caret]) && caret + 1 < text.size() && text[caret + 1] != '\n';
            text.erase(caret, two ? 2 : 1);
        }
    }
};

// The line is the number of LFs before offset, and the column is the byte count since the last of
// them. For "ab\ncd", offset 4 gives {1, 1}. The offset must not exceed the text size.
Pos ToPos(const std::string& text, size_t offset) {
    Pos p{0, 0};
    size_t start = 0;
    for (size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++p.line;
            start = i + 1;
        }
    p.column = uint32_t(offset - start);
    return p;
}

// CR LF and a lone CR both become one LF, so "a\r\r\nb" gives "a\n\nb".
std::string Normalize(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += '\n';
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The first seven pieces hold no line break, so an index below 7 gives break-free text. The last
// three are LF, CR LF and a lone CR.
const char* const kPieces[] = {"a", "b", "%", "\t", "\x82\xA0", "\x83\x83", "\x81\x40", "\n", "\r\n", "\r"};

std::string RandomText(std::mt19937& rng, int maxPieces, bool breaks) {
    std::string s;
    // n lies in [0, maxPieces], so empty texts occur too.
    const int n = int(rng() % uint32_t(maxPieces + 1));
    for (int i = 0; i < n; ++i) s += kPieces[rng() % (breaks ? 10 : 7)];
    return s;
}

// Compares text, caret and selection through line and column. The selection ends are compared only
// when the model has one. It also checks that every caret or selection end is a character start
// within the core's own line, and that no stored line holds a CR or LF.
void ExpectAgree(const CQRKEditCore& core, const Model& model) {
    ASSERT_EQ(TextOf(core), model.text);
    ASSERT_EQ(Caret(core), ToPos(model.text, model.caret));
    ASSERT_EQ(core.HasSelection(), model.HasSelection());
    if (model.HasSelection()) {
        ASSERT_EQ(SelStart(core), ToPos(model.text, model.selStart));
        ASSERT_EQ(SelEnd(core), ToPos(model.text, model.selEnd));
    }
    const std::vector<size_t> b = model.Boundaries();
    auto onBoundary = [&](const Pos& p) {
        const CStr_base<64>& line = core.GetLine(p.line);
        return p.column <= uint32_t(line.GetLength()) && !EditLineIsInsideChar(line.GetText(), p.column);
    };
    ASSERT_TRUE(onBoundary(Caret(core)));
    if (core.HasSelection()) {
        ASSERT_TRUE(onBoundary(SelStart(core)));
        ASSERT_TRUE(onBoundary(SelEnd(core)));
    }
    for (uint32_t i = 0; i < core.GetLineCount(); ++i)
        ASSERT_EQ(std::strpbrk(core.GetLine(i).GetText(), "\r\n"), nullptr);
}

void RunSequence(uint32_t seed, bool multi, int steps) {
    std::mt19937 rng(seed);
    CQRKEditCore core;
    FakeClipboard clip;
    Model model;
    // A multi-line start is normalized because the model knows only LF. A single-line start is
    // drawn from break-free pieces.
    const std::string initial = multi ? Normalize(RandomText(rng, 12, true)) : RandomText(rng, 8, false);
    Make(core, initial, multi, 100000);
    core.SetClipboard(&clip);
    model.text = initial;
    // Puts the core's caret at offset 0 to match the model's initial caret.
    ASSERT_TRUE(core.MoveCaret(0, 0));
    ExpectAgree(core, model);

    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
        // Taken before the action runs, so any() yields character starts of the text as it stands.
        const std::vector<size_t> b = model.Boundaries();
        auto any = [&] { return b[rng() % b.size()]; };
        // Cases 1 and 2 both type, so typing gets twice the weight of the other actions.
        switch (rng() % 9) {
        case 0: {  // place the caret, maybe with a selection
            model.caret = any();
            const Pos c = ToPos(model.text, model.caret);
            ASSERT_TRUE(core.MoveCaret(c.line, c.column));
            size_t s = 0, e = 0;
            // Half the time both ends are random and then sorted. Equal ends mean no selection.
            if (rng() % 2) {
                s = any();
                e = any();
                if (s > e) std::swap(s, e);
            }
            model.selStart = s;
            model.selEnd = e;
            if (s == e) {
                model.selStart = model.selEnd = 0;
                core.ClearSelection();
            } else {
                const Pos ps = ToPos(model.text, s), pe = ToPos(model.text, e);
                core.SetSelection(ps.line, ps.column, pe.line, pe.column);
            }
            break;
        }
        case 1:
        case 2: {  // typing
            // Only single-byte printable characters are typed.
            const char c = "ab%xyz "[rng() % 7];
            ASSERT_TRUE(core.TypeChar(c));
            if (model.HasSelection()) model.DeleteSelection();
            model.text.insert(model.caret, 1, c);
            ++model.caret;
            model.selStart = model.selEnd = 0;
            break;
        }
        case 3: {  // Delete
            const bool keep = rng() % 2;
            const bool changed = core.DeleteForward(keep);
            if (model.HasSelection()) {
                model.DeleteSelection();
            } else {
                // Without a selection, the core reports a change exactly when a byte follows the
                // caret.
                ASSERT_EQ(changed, model.caret < model.text.size());
                model.DeleteRule(keep);
            }
            break;
        }
        case 4: {  // Backspace
            const bool keep = rng() % 2;
            core.DeleteBackward(keep);
            if (model.HasSelection()) {
                model.DeleteSelection();
            } else if (model.caret > 0) {
                // prev is the last character start before the caret, so Backspace steps back over
                // a whole two-byte character and then applies the Delete rule from there.
                size_t prev = 0;
                for (size_t x : b)
                    if (x < model.caret) prev = x;
                model.caret = prev;
                model.DeleteRule(keep);
            }
            break;
        }
        case 5: {  // paste
            // In a single-line field, breaks appear in one paste out of four. The extra rng() call
            // happens only when multi is false.
            std::string piece = RandomText(rng, 6, multi || rng() % 4 == 0);
            CUStr_base<64> wide;
            ASSERT_TRUE(wide.FromCP932(piece.c_str(), false));
            clip.text.assign(wide.GetText(), size_t(wide.GetLength()));
            clip.has = true;
            std::string model_piece = piece;
            // A single-line field drops CR LF pairs entirely, so "a\r\nb" pastes as "ab".
            if (!multi) {
                std::string joined;
                for (size_t i = 0; i < piece.size(); ++i) {
                    if (piece[i] == '\r' && i + 1 < piece.size() && piece[i + 1] == '\n') {
                        ++i;
                        continue;
                    }
                    joined += piece[i];
                }
                model_piece = joined;
            }
            // Any CR or LF that remains after the join, such as in "a\nb", makes the single-line
            // paste fail.
            const bool refused = !multi && model_piece.find_first_of("\r\n") != std::string::npos;
            const bool hadSelection = model.HasSelection();
            ASSERT_EQ(core.Paste(), !refused);
            if (refused) break;
            model_piece = Normalize(model_piece);
            // Over a selection the piece replaces it and stays selected. At a bare caret the core
            // leaves nothing selected.
            if (hadSelection) {
                const size_t at = model.selStart;
                model.DeleteSelection();
                model.Insert(at, model_piece);
            } else {
                model.Insert(model.caret, model_piece);
                model.selStart = model.selEnd = 0;
            }
            break;
        }
        case 6: {  // Return
            const bool noIndent = rng() % 2;
            // Only a multi-line core accepts a break.
            ASSERT_EQ(core.BreakLine(noIndent), multi);
            if (!multi) break;
            if (model.HasSelection()) model.DeleteSelection();
            const size_t start = model.LineStart(model.caret);
            size_t tabs = 0;
            while (!noIndent && start + tabs < model.caret && model.text[start + tabs] == '\t') ++tabs;
            const std::string insert = "\n" + std::string(tabs, '\t');
            model.text.insert(model.caret, insert);
            model.caret += insert.size();
            model.selStart = model.selEnd = 0;
            break;
        }
        case 7: {  // drag the selection
            if (!model.HasSelection()) break;
            const size_t at = any();
            const bool copy = rng() % 2;
            const Pos p = ToPos(model.text, at);
            // A drop at selEnd counts as outside. Any point in [selStart, selEnd) is refused.
            const bool outside = at < model.selStart || at >= model.selEnd;
            ASSERT_EQ(core.DropSelection(p.line, p.column, copy), outside);
            if (!outside) break;
            const std::string moved = model.text.substr(model.selStart, model.selEnd - model.selStart);
            size_t target = at;
            if (!copy) {
                // Dropping after the selection shifts the target back by the moved length, because
                // the selection is erased first. For "abcd" with 0..2 selected, a drop at 4
                // targets 2 and gives "cdab".
                if (at >= model.selEnd) target -= moved.size();
                model.DeleteSelection();
            }
            model.Insert(target, moved);
            break;
        }
        case 8: {  // Tab
            const bool outdent = rng() % 2;
            if (model.HasSelection()) {
                std::string block = model.text.substr(model.selStart, model.selEnd - model.selStart);
                // Tab over a selection within one line changes nothing and returns false.
                if (block.find('\n') == std::string::npos) {
                    ASSERT_FALSE(core.TypeTab(outdent));
                    break;
                }
                std::string out;
                bool changed = false;
                // Indent adds a tab after every LF inside the block, and outdent drops one tab
                // that directly follows an LF. The model leaves text before the block's first LF
                // untouched.
                for (size_t i = 0; i < block.size(); ++i) {
                    if (block[i] == '\n') {
                        out += '\n';
                        if (!outdent) {
                            out += '\t';
                            changed = true;
                        } else if (i + 1 < block.size() && block[i + 1] == '\t') {
                            ++i;
                            changed = true;
                        }
                    } else {
                        out += block[i];
                    }
                }
                ASSERT_EQ(core.TypeTab(outdent), changed);
                if (!changed) break;
                const size_t s = model.selStart;
                model.DeleteSelection();
                model.Insert(s, out);
            } else {
                // Without a selection, Tab inserts one tab at the caret.
                ASSERT_TRUE(core.TypeTab(outdent));
                model.text.insert(model.caret, 1, '\t');
                ++model.caret;
                model.selStart = model.selEnd = 0;
            }
            break;
        }
        }
        ExpectAgree(core, model);
    }

    const std::string final = model.text;
    // The undo count is kept so Redo runs exactly that often. One more Redo must then fail.
    int undos = 0;
    while (core.Undo()) ++undos;
    EXPECT_EQ(TextOf(core), initial) << "seed " << seed;
    for (int i = 0; i < undos; ++i) ASSERT_TRUE(core.Redo());
    EXPECT_FALSE(core.Redo());
    EXPECT_EQ(TextOf(core), final) << "seed " << seed;
}

// Sixty seeds of 120 steps each. The loop stops at the first seed with a fatal failure.
TEST(EditDifferentialTest, MultiLineAgreesWithAByteStringModel) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        RunSequence(seed, true, 120);
        if (HasFatalFailure()) return;
    }
}

TEST(EditDifferentialTest, SingleLineAgreesWithAByteStringModel) {
    // Forty-one single-line seeds, each running the same 120-step sequence length.
    for (uint32_t seed = 1000; seed <= 1040; ++seed) {
        RunSequence(seed, false, 120);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
