#pragma once
// Merge tags: how a writer says that its change continues the last one.
//
// Consecutive changes that carry the same tag share the first one's journal
// record, so one undo takes the whole series back (the steps of a drag, the
// repeats of a numeric field, the switches of one option row). Every tag the
// editor writes is one row of kTagRows, with the text it is known by; a
// numbered tag ("ewnd1[%d]") carries its number beside it.
//
// Two tags are the same when they are the same row with the same number. The
// text alone does not decide: the rows of the fill maps, masks, replacements
// and colour spaces are all called "target", yet a switch of one row never
// merges into a change of another. A text the table does not know (a caller
// of the text interface with a tag of its own) stays a text and is compared
// byte for byte with the texts of other such tags.
//
// Stopping the merge (a newly bound factor) is a state of the stored tag, not
// a text: no writer's tag can equal it, whatever text the writer passes.
#include <cstddef>
#include <cstdint>

#include "foundation/strings/Str.h"

namespace journal {

enum class Tag : uint8_t {
    kNone,
    // The method editor's lists and pickers.
    kTypeList,        // "ml%d": a type or option list row picked (list 1..16)
    kShapeAlphaList,  // "ml3A"
    kExInfoMode,
    kSourceObject,    // "f-ol"
    kTemplateName,    // "exname%d", k = 1..4
    kTargetName,      // "objlist%d", k = 1..4
    kFactorMove,      // "facmove": the value drag
    kTextEdit,
    // The pooled widgets, numbered by their pool index.
    kNumericField,    // "ewnd1[%d]"
    kPairField,       // "ewnd2[%d]"
    kColourEditor,    // "cwnd[%d]"
    kHSVLEditor,      // "hsvlwnd[%d]"
    // The size-fit keys.
    kFitSize,
    kFitSize2,
    kFitSize3,
    // Element rows.
    kObjectValue,     // "ov-c"
    kObjectValueAll,  // "objv-c"
    kNearSet1,
    kNearSet2,
    kNearMatch,
    kPathMove,        // "lw"
    kTargetMove,      // "olw"
    kCheck,
    kClose,
    // Option rows of single kinds.
    kGhostMode,
    kFrameMode,
    kTransformMode,
    kXYMatrixMode,
    kRAMatrixMode,
    kTiling,
    kAffineOrder,
    kTexMode,
    kMapChannels,      // "target": the A R G B switches of the fill maps (835-837)
    kMapSourceX,       // "target": the maps' source-x cycle
    kMapSourceY,       // "target": the maps' source-y cycle
    kMaskChannels,     // "target": the channel switches of the masks (838-840)
    kReplaceChannels,  // "target": the channel switches of the replacement (853)
    kFillColourSpace,  // "target": the colour-space cycle of kind 856
    kChannelColourSpace,  // "target": the colour-space cycle of kind 903
    kMixMode,
    kMirror,
    kClipping,
    kGraphMode,
    kCsMask,
    kCsTarget,
    kCurveFlag,       // "check2"
    kFontType,
    // Sub-editors.
    kColorMatrix,
    kXYMatrix,
    kRAMatrix,
    kDisplacement,    // "disp_ch"
    kExCtrl,
    kGridSelect,
    // Outside the method editor.
    kObjectScale,     // "objscale"
    kObjectMove,      // "objmove"
    kPrediction,      // "pred%d", candidate 1..3
    // A text the table does not know.
    kText,
    kCount
};

struct TagRow {
    Tag tag;
    // The text as written; a numbered tag's text holds one "%d".
    const char* text;
    bool numbered;
};

inline constexpr TagRow kTagRows[] = {
    {Tag::kNone, "", false},
    {Tag::kTypeList, "ml%d", true},
    {Tag::kShapeAlphaList, "ml3A", false},
    {Tag::kExInfoMode, "exinfomode", false},
    {Tag::kSourceObject, "f-ol", false},
    {Tag::kTemplateName, "exname%d", true},
    {Tag::kTargetName, "objlist%d", true},
    {Tag::kFactorMove, "facmove", false},
    {Tag::kTextEdit, "textedit", false},
    {Tag::kNumericField, "ewnd1[%d]", true},
    {Tag::kPairField, "ewnd2[%d]", true},
    {Tag::kColourEditor, "cwnd[%d]", true},
    {Tag::kHSVLEditor, "hsvlwnd[%d]", true},
    {Tag::kFitSize, "fitsize", false},
    {Tag::kFitSize2, "fitsize2", false},
    {Tag::kFitSize3, "fitsize3", false},
    {Tag::kObjectValue, "ov-c", false},
    {Tag::kObjectValueAll, "objv-c", false},
    {Tag::kNearSet1, "nearset1", false},
    {Tag::kNearSet2, "nearset2", false},
    {Tag::kNearMatch, "nearmatch", false},
    {Tag::kPathMove, "lw", false},
    {Tag::kTargetMove, "olw", false},
    {Tag::kCheck, "check", false},
    {Tag::kClose, "close", false},
    {Tag::kGhostMode, "ghostmode", false},
    {Tag::kFrameMode, "framemode", false},
    {Tag::kTransformMode, "transformmode", false},
    {Tag::kXYMatrixMode, "xymatrixmode", false},
    {Tag::kRAMatrixMode, "ramatrixmode", false},
    {Tag::kTiling, "tiling", false},
    {Tag::kAffineOrder, "affineorder", false},
    {Tag::kTexMode, "texmode", false},
    {Tag::kMapChannels, "target", false},
    {Tag::kMapSourceX, "target", false},
    {Tag::kMapSourceY, "target", false},
    {Tag::kMaskChannels, "target", false},
    {Tag::kReplaceChannels, "target", false},
    {Tag::kFillColourSpace, "target", false},
    {Tag::kChannelColourSpace, "target", false},
    {Tag::kMixMode, "mixmode", false},
    {Tag::kMirror, "mirror", false},
    {Tag::kClipping, "clipping", false},
    {Tag::kGraphMode, "graphmode", false},
    {Tag::kCsMask, "cs_mask", false},
    {Tag::kCsTarget, "cs_target", false},
    {Tag::kCurveFlag, "check2", false},
    {Tag::kFontType, "fonttype", false},
    {Tag::kColorMatrix, "colormatrix", false},
    {Tag::kXYMatrix, "xymatrix", false},
    {Tag::kRAMatrix, "ramatrix", false},
    {Tag::kDisplacement, "disp_ch", false},
    {Tag::kExCtrl, "exctrl", false},
    {Tag::kGridSelect, "gridselect", false},
    {Tag::kObjectScale, "objscale", false},
    {Tag::kObjectMove, "objmove", false},
    {Tag::kPrediction, "pred%d", true},
    {Tag::kText, nullptr, false},
};

inline constexpr size_t kTagCount = static_cast<size_t>(Tag::kCount);

namespace tags_detail {
constexpr bool InTagOrder() {
    if (sizeof kTagRows / sizeof kTagRows[0] != kTagCount) return false;
    for (size_t i = 0; i < kTagCount; ++i)
        if (static_cast<size_t>(kTagRows[i].tag) != i) return false;
    return true;
}
constexpr bool SameText(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}
// Whether a row's text is shared by rows that must not merge with each other.
constexpr bool IsSharedText(const char* text) { return SameText(text, "target"); }
// Every text names one row, except the one text the rows of several option
// rows share; a text read back must name the tag it was written for.
constexpr bool TextsApart() {
    for (size_t i = 0; i < kTagCount; ++i)
        for (size_t j = i + 1; j < kTagCount; ++j)
            if (SameText(kTagRows[i].text, kTagRows[j].text) && !IsSharedText(kTagRows[i].text)) return false;
    return true;
}
}  // namespace tags_detail
static_assert(tags_detail::InTagOrder(), "one row per tag, in the order of Tag");
static_assert(tags_detail::TextsApart(), "each text names one tag");

constexpr const TagRow& RowOf(Tag tag) noexcept { return kTagRows[static_cast<size_t>(tag)]; }

// A merge tag as a writer passes it.
struct MergeTag {
    Tag tag = Tag::kNone;
    // The number of a numbered tag (0 for the others).
    int32_t number = 0;
    // The text of a kText tag (valid for the call that passes it).
    const char* text = nullptr;

    constexpr MergeTag() = default;
    constexpr MergeTag(Tag t, int32_t n = 0) noexcept : tag(t), number(n) {}

    // The tag a text names: the row whose text (with its number) it is, when
    // exactly one row has it; otherwise the text itself. Null or "": no tag.
    static MergeTag FromText(const char* text);

    bool IsTagged() const noexcept { return tag != Tag::kNone; }
    // The text as written: "ewnd1[3]", "target", the kText text.
    void Format(CStr_base<64>& out) const;
};

inline constexpr MergeTag kNoTag{};

// The stored tag of the newest record, and whether the next record may merge
// into it.
class MergeState {
public:
    // Whether a record with `tag` merges into the newest one (given that one
    // exists): the same row with the same number, or the same unknown text.
    bool Continues(const MergeTag& tag) const noexcept;

    void Set(const MergeTag& tag);
    // Nothing merges into the newest record.
    void Clear();
    // The next record starts its own, whatever its tag.
    void Stop();
    // Set from a text, as the text interface of RecordEdit reads one.
    void Assign(const char* text) { Set(MergeTag::FromText(text)); }

    // The tag as text, for views and checks: "" for none, the tag's text, and
    // "nop" while merging is stopped.
    const char* GetText() const noexcept { return m_text.GetText(); }
    bool IsEmpty() const noexcept { return m_state == State::kNone; }
    bool IsStopped() const noexcept { return m_state == State::kStopped; }

private:
    enum class State : uint8_t { kNone, kStopped, kTagged };
    State m_state = State::kNone;
    Tag m_tag = Tag::kNone;
    int32_t m_number = 0;
    CStr_base<64> m_text;
};

}  // namespace journal
