// The one lookup of the row tables: the families of rows/ joined, once, into
// an index in kind order, searched by kind; and what the rows share (the
// model-dependent labels, the path step texts).
#include "editor/method/RowTables.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "editor/method/rows/RowMakers.h"

namespace rowtables {
namespace {

// ---- labels of the path step rows (cp932) ----
constexpr char kEndX[] = "\x8FI\x93\x5FX";  // 終点X
constexpr char kEndY[] = "\x8FI\x93\x5FY";  // 終点Y

// ---- path step texts (cp932) ----
constexpr const char* kStepTexts[7] = {
    "\x92\xBC\x90\xFC",          // 直線 (Line)
    "\x8B\xC8\x90\xFC",          // 曲線 (CircleCurve)
    "\x89\x7E\x8E\xFC",          // 円周 (Arc)
    "\x88\xDA\x93\xAE",          // 移動 (Jump)
    "\x96\xDF\x82\xE9",          // 戻る (Return)
    "\x90\xE6\x92\x5B",          // 先端 (Tip)
    "\x8B\xE6\x90\xD8\x82\xE8",  // 区切り (Separator)
};

// In kind order.
constexpr const RowFamily* kRowFamilies[] = {&kShapeRows, &kObjectDrawRows, &kGradientRows, &kFillRows,
                                             &kChannelRows, &kTextStructureRows, &kBlendRows, &kFilterRows};

struct RowIndex {
    std::vector<KindRows> kinds;
    std::string problem;

    RowIndex() {
        size_t total = 0;
        for (const RowFamily* family : kRowFamilies) total += family->count;
        kinds.reserve(total);
        for (const RowFamily* family : kRowFamilies) kinds.insert(kinds.end(), family->kinds, family->kinds + family->count);
        // Each family is in order by its own check; the families must follow
        // one another.
        for (size_t i = 1; i < kinds.size() && problem.empty(); ++i) {
            if (kinds[i - 1].kind >= kinds[i].kind) {
                char line[96];
                std::snprintf(line, sizeof line, "kind %u follows kind %u", kinds[i].kind, kinds[i - 1].kind);
                problem = line;
            }
        }
    }
};

const RowIndex& GetRowIndex() {
    static const RowIndex index;
    return index;
}

}  // namespace

const char* const kStartLabelX = labels::kStartX;
const char* const kStartLabelY = labels::kStartY;
const char* const kEndLabelX = kEndX;
const char* const kEndLabelY = kEndY;
const char* const kCentreLabelX = labels::kCentreX;
const char* const kCentreLabelY = labels::kCentreY;

const KindRows* FindKindRows(uint32_t kind) noexcept {
    const std::vector<KindRows>& kinds = GetRowIndex().kinds;
    const auto it = std::lower_bound(kinds.begin(), kinds.end(), kind,
                                     [](const KindRows& k, uint32_t v) { return k.kind < v; });
    return it != kinds.end() && it->kind == kind ? &*it : nullptr;
}

const KindRows* AllKindRows(uint32_t& count) noexcept {
    const std::vector<KindRows>& kinds = GetRowIndex().kinds;
    count = uint32_t(kinds.size());
    return kinds.data();
}

const char* CheckRowTables() { return GetRowIndex().problem.c_str(); }

const char* RowLabel(const Row& row, uint32_t option) noexcept {
    if (row.modelLabels == nullptr) return row.label;
    switch (option) {
        case 0: return row.modelLabels->hsv;
        case 1: return row.modelLabels->hsl;
        default: return row.modelLabels->hsy;
    }
}

const char* PathStepText(int32_t type) noexcept {
    return type >= 1 && type <= 7 ? kStepTexts[type - 1] : nullptr;
}

}  // namespace rowtables
