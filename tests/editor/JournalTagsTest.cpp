// Merge tags: every tag's text names its tag back, numbered tags carry their
// number, a stopped merge is a state no writer's tag equals, and changes of
// different option rows never merge into one undo step even where the rows
// share their tag's text.
#include <gtest/gtest.h>

#include <string>

#include "editor/JournalTags.h"
#include "editor/method/ClickTargets.h"
#include "tests/editor/MethodTestSupport.h"

namespace editortest {
namespace {

using journal::MergeState;
using journal::MergeTag;
using journal::Tag;

bool SameTag(const MergeTag& a, const MergeTag& b) {
    return a.tag == b.tag && a.number == b.number &&
           (a.tag != Tag::kText || std::string(a.text) == std::string(b.text));
}

// Written as text and read back, each tag is itself (the rows that share
// "target" excepted: their text alone cannot say which row wrote it).
TEST(JournalTagsTable, EachTextNamesItsTag) {
    for (const journal::TagRow& row : journal::kTagRows) {
        if (row.tag == Tag::kNone || row.tag == Tag::kText) continue;
        for (int32_t number : {1, 3, 16}) {
            if (!row.numbered && number != 1) continue;
            const MergeTag tag(row.tag, row.numbered ? number : 0);
            CStr_base<64> text;
            tag.Format(text);
            SCOPED_TRACE(text.GetText());
            const MergeTag read = MergeTag::FromText(text.GetText());
            if (std::string(row.text) == "target") {
                EXPECT_EQ(read.tag, Tag::kText);
            } else {
                EXPECT_EQ(read.tag, row.tag);
                EXPECT_EQ(read.number, tag.number);
            }
        }
    }
    // The texts the method editor's commits and the other writers are known
    // by name a tag of the table and are written back as they were.
    for (const char* text : {"ml1", "ml16", "ml3A", "exname4", "objlist2", "ewnd1[12]", "ewnd2[4]", "cwnd[8]",
                             "hsvlwnd[5]", "pred3", "cs_target", "check2", "objscale", "objmove", "lw", "olw",
                             "disp_ch", "gridselect", "facmove", "nearmatch"}) {
        const MergeTag read = MergeTag::FromText(text);
        EXPECT_NE(read.tag, Tag::kText) << text;
        CStr_base<64> written;
        read.Format(written);
        EXPECT_STREQ(written.GetText(), text);
    }
    EXPECT_FALSE(MergeTag::FromText(nullptr).IsTagged());
    EXPECT_FALSE(MergeTag::FromText("").IsTagged());
    // A number not written as the tag writes it, or text around it, is a
    // text of its own.
    for (const char* text : {"ewnd1[03]", "ewnd1[]", "ewnd1[x]", "ml", "pred1x", "xpred1", "nop"})
        EXPECT_EQ(MergeTag::FromText(text).tag, Tag::kText) << text;
}

TEST(JournalTagsTable, WhatContinuesTheStoredTag) {
    MergeState state;
    EXPECT_TRUE(state.IsEmpty());
    EXPECT_FALSE(state.Continues(Tag::kFactorMove)) << "nothing stored";

    state.Set(MergeTag(Tag::kNumericField, 3));
    EXPECT_STREQ(state.GetText(), "ewnd1[3]");
    EXPECT_TRUE(state.Continues(MergeTag(Tag::kNumericField, 3)));
    EXPECT_TRUE(state.Continues(MergeTag::FromText("ewnd1[3]")));
    EXPECT_FALSE(state.Continues(MergeTag(Tag::kNumericField, 4)));
    EXPECT_FALSE(state.Continues(MergeTag(Tag::kPairField, 3)));
    EXPECT_FALSE(state.Continues(MergeTag::FromText("ewnd1[03]")));
    EXPECT_FALSE(state.Continues(journal::kNoTag)) << "no tag never merges";

    // The rows that share a text are apart.
    state.Set(Tag::kMapChannels);
    EXPECT_STREQ(state.GetText(), "target");
    EXPECT_TRUE(state.Continues(Tag::kMapChannels));
    for (Tag other : {Tag::kMapSourceX, Tag::kMapSourceY, Tag::kMaskChannels, Tag::kReplaceChannels,
                      Tag::kFillColourSpace, Tag::kChannelColourSpace})
        EXPECT_FALSE(state.Continues(other));
    EXPECT_FALSE(state.Continues(MergeTag::FromText("target")));

    // Unknown texts compare as texts.
    state.Assign("my tag");
    EXPECT_TRUE(state.Continues(MergeTag::FromText("my tag")));
    EXPECT_FALSE(state.Continues(MergeTag::FromText("my tag2")));

    // Stopped: nothing continues it, not even the text it shows.
    state.Stop();
    EXPECT_STREQ(state.GetText(), "nop");
    EXPECT_FALSE(state.IsEmpty());
    EXPECT_FALSE(state.Continues(MergeTag::FromText("nop")));
    EXPECT_FALSE(state.Continues(Tag::kFactorMove));
    state.Set(MergeTag::FromText("nop"));
    EXPECT_TRUE(state.Continues(MergeTag::FromText("nop"))) << "a writer's own \"nop\" is a tag like any other";

    state.Clear();
    EXPECT_TRUE(state.IsEmpty());
    EXPECT_STREQ(state.GetText(), "");
}

// Two click targets of one kind share a tag only when they do the same to
// the option word: the switches of one row. A cycle and a switch row, or two
// cycles, never share one.
TEST(JournalTagsTable, TargetsOfOneKindShareATagOnlyWithinOneRow) {
    for (uint32_t i = 0; i < kKindTargetCount; ++i)
        for (uint32_t j = i + 1; j < kKindTargetCount; ++j) {
            const KindTarget& a = kKindTargets[i];
            const KindTarget& b = kKindTargets[j];
            if (!a.tag.IsTagged() || !SameTag(a.tag, b.tag)) continue;
            if (a.firstKind > b.lastKind || b.firstKind > a.lastKind) continue;
            EXPECT_TRUE(a.effect == b.effect && a.effect == KindEffect::kToggle)
                << "targets " << i << " and " << j << " of kinds " << a.firstKind << "-" << a.lastKind;
        }
}

class JournalTagsTest : public MethodSceneTest {
protected:
    // A fill made `kind`, bound.
    QDXFactor& BindKind(uint32_t kind) {
        QDXFactor& f = Bind(("K" + std::to_string(kind)).c_str(), "Fill(0,0,1,1,0,255)");
        f.Kind = kind;
        M().RebuildRows = true;
        Frames(1);
        return f;
    }
};

// Clicked as the user clicks: the switches of one row merge into one step,
// a change of another row starts its own, and one undo takes back exactly
// its row's changes.
TEST_F(JournalTagsTest, ChangesOfDifferentRowsAreSeparateUndoSteps) {
    struct Click {
        int32_t x, y;
    };
    const Click mapA{20, 370}, mapR{70, 370}, mapX{60, 400}, mapY{160, 400};
    EnterScene();
    QDXFactor& f = BindKind(835);
    f.Options = 0x0F10;
    // The editor's copy of the factor's text follows, as after a commit.
    CStr_base<1024> text;
    ASSERT_TRUE(f.WriteText(text));
    M().BeforeText.AssignString(text);
    scene->StopMerging();
    const uint32_t start = Records();

    MethodClick(mapA.x, mapA.y);
    MethodClick(mapR.x, mapR.y);
    EXPECT_EQ(f.Options, 0x0310u);
    EXPECT_EQ(Records(), start + 1) << "two switches of one row: one step";
    MethodClick(mapX.x, mapX.y);
    EXPECT_EQ(f.Options, 0x0380u);
    EXPECT_EQ(Records(), start + 2) << "the source-x cycle is another row";
    MethodClick(mapY.x, mapY.y);
    EXPECT_EQ(f.Options, 0x0388u);
    EXPECT_EQ(Records(), start + 3) << "the source-y cycle is another row";
    MethodClick(mapY.x, mapY.y);
    EXPECT_EQ(f.Options, 0x0384u);
    EXPECT_EQ(Records(), start + 3) << "the same cycle again merges";
    MethodClick(mapA.x, mapA.y);
    EXPECT_EQ(f.Options, 0x0B84u);
    EXPECT_EQ(Records(), start + 4) << "back to the switches: a new step";
    EXPECT_STREQ(scene->MergeTag().GetText(), "target");

    // Each undo takes back one row's changes.
    const uint32_t expected[] = {0x0384u, 0x0380u, 0x0310u, 0x0F10u};
    for (uint32_t options : expected) {
        ASSERT_TRUE(scene->Undo());
        Frames(1);
        ASSERT_NE(M().Factor(), nullptr);
        EXPECT_EQ(M().Factor()->Options, options);
    }
}

}  // namespace
}  // namespace editortest
