// TEMPORARY: the old per-kind checks against the new table, every code.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "document/model/QDXCtrl.h"
#include "document/model/QDXFactor.h"
#include "document/vocabulary/FactorTable.h"
#include "editor/method/FactorKindTable.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/method/FactorTypeVocabulary.h"

namespace {

bool In(uint32_t k, uint32_t a, uint32_t b) { return k >= a && k <= b; }

// -1: no list
int OldClickList(uint32_t k) {
    if (In(k, 301, 329) || In(k, 391, 399)) return int(FactorTypeList::kColorSpace);
    if (In(k, 201, 499)) return int(FactorTypeList::kDraw);
    if (In(k, 501, 799)) return int(FactorTypeList::kGradient);
    if (QRKWFactorMethodWnd::FactorTypeCategory(k) == 3) return int(FactorTypeList::kChannel);
    if (In(k, 1, 99)) return int(FactorTypeList::kShapeAlpha);
    if (In(k, 101, 199)) return int(FactorTypeList::kShape);
    if (In(k, 1101, 1199)) return int(FactorTypeList::kSpecial);
    if (In(k, 801, 899)) return int(FactorTypeList::kFill);
    if (In(k, 1201, 1299)) return int(FactorTypeList::kBlend);
    if (In(k, 1401, 1417)) return int(FactorTypeList::kEffect);
    if (In(k, 5001, 5007)) return int(FactorTypeList::kColorSpaceOp);
    if (In(k, 1001, 1014)) return int(FactorTypeList::kText);
    return -1;
}
int OldPaintList(uint32_t k) {
    struct R { uint32_t a, b; FactorTypeList l; };
    const R rows[] = {{1, 99, FactorTypeList::kShapeAlpha}, {101, 199, FactorTypeList::kShape}, {201, 499, FactorTypeList::kDraw},
                      {501, 799, FactorTypeList::kGradient}, {801, 899, FactorTypeList::kFill}, {901, 904, FactorTypeList::kChannel},
                      {931, 934, FactorTypeList::kChannel}, {961, 967, FactorTypeList::kChannel}, {1001, 1099, FactorTypeList::kText},
                      {1101, 1199, FactorTypeList::kSpecial}, {1201, 1299, FactorTypeList::kBlend}, {1301, 1399, FactorTypeList::kChannel},
                      {1401, 1417, FactorTypeList::kEffect}, {5001, 5007, FactorTypeList::kColorSpaceOp}};
    for (const R& r : rows)
        if (In(k, r.a, r.b)) {
            if (In(k, 201, 499) && k % 100 >= 91) return int(FactorTypeList::kColorSpace);
            return int(r.l);
        }
    return -1;
}
int OldRowTop(uint32_t kind) {
    const auto in = [kind](uint32_t lo, uint32_t hi) { return kind >= lo && kind <= hi; };
    if (in(301, 399) || in(931, 934)) return 180;
    if (kind == 1101 || kind == 1102 || kind == 1104) return 55;
    if (kind == 1105 || kind == 1106) return 80;
    if (kind == 1107 || kind == 1108 || kind == 1112) return 205;
    if (in(1116, 1118)) return 55;
    if (in(1201, 1299) || kind == 1301 || kind == 1351 || kind == 1381) return 180;
    if (kind == 1302 || kind == 1352 || kind == 1382) return 253;
    if (in(1303, 1307) || in(1353, 1357) || in(1383, 1387)) return 278;
    return 155;
}
int OldLabel(uint32_t kind) {
    if (kind == 1101 || kind == 1102) return int(SourceRowLabel::kProjectionSource);
    if (kind == 1109) return int(SourceRowLabel::kProvisionalImage);
    if (In(kind, 831, 833)) return int(SourceRowLabel::kMask);
    if (In(kind, 835, 840) || In(kind, 1409, 1411) || In(kind, 1413, 1415)) return int(SourceRowLabel::kMap);
    return int(SourceRowLabel::kSourceImage);
}
bool OldGridCells(uint32_t k) {
    return In(k, 231, 289) || In(k, 331, 389) || In(k, 431, 489) || k == 1105 || k == 1106 || In(k, 1301, 1399) || k == 5007;
}
bool OldFitCells(uint32_t k) {
    return In(k, 231, 299) || In(k, 331, 389) || In(k, 431, 499) || k == 1105 || k == 1106 || In(k, 1301, 1399) || k == 5007;
}
bool OldInfoReplacing(uint32_t kind) {
    const uint32_t op = kind % 100;
    return (kind >= 501 && kind <= 507) || kind == 1402 || (kind >= 201 && kind <= 499 && (op == 1 || op == 31 || op == 61));
}
bool OldNamesSource(uint32_t kind) {
    struct Range { uint32_t first, last; };
    static constexpr Range kRanges[] = {{201, 499},   {831, 840},   {901, 999},   {1102, 1109}, {1112, 1113},
                                        {1116, 1118}, {1201, 1387}, {1409, 1411}, {1413, 1415}, {5005, 5007}};
    for (const Range& r : kRanges)
        if (kind >= r.first && kind <= r.last) return true;
    return false;
}
bool OldMarkReplacing(uint32_t k) { return std::string(FactorTypeColorMark(k)) == "%c[AA0000]"; }

struct Report {
    explicit Report(const char* c) : column(c) {}
    const char* column;
    std::string last;
    uint32_t from = 0, to = 0;
    void Flush() {
        if (!last.empty()) std::printf("DISAGREE %s %u-%u: %s\n", column, from, to, last.c_str());
        last.clear();
    }
    void Add(uint32_t k, const std::string& what) {
        if (what.empty()) { Flush(); return; }
        if (what == last && k == to + 1) { to = k; return; }
        Flush();
        last = what;
        from = to = k;
    }
};

std::string S(int v) { return std::to_string(v); }

}  // namespace

TEST(FactorKindTableOldChecks, EveryCode) {
    Report list("list"), top("top"), label("label"), cells("cells"), repl("replaces"), src("source");
    for (uint32_t k = 1; k <= 5099; ++k) {
        const FactorKindEditing* e = FindFactorKindEditing(k);
        const vocabulary::FactorRow* row = vocabulary::FindFactorKind(k);
        const bool kind = row != nullptr;
        const std::string tag = kind ? " kind" : " nokind";
        const int nl = e ? int(e->types) : -1;
        const int oc = OldClickList(k), op = OldPaintList(k);
        list.Add(k, (oc != nl || op != nl) ? "click " + S(oc) + " paint " + S(op) + " new " + S(nl) + tag : "");
        const int nt = e ? e->objectRowTop : kDefaultObjectRowTop;
        top.Add(k, OldRowTop(k) != nt ? "old " + S(OldRowTop(k)) + " new " + S(nt) + tag : "");
        const int nlab = e ? int(e->label) : int(SourceRowLabel::kSourceImage);
        label.Add(k, OldLabel(k) != nlab ? "old " + S(OldLabel(k)) + " new " + S(nlab) + tag : "");
        const bool nc = e && e->CellSizeFromSource();
        cells.Add(k, (OldGridCells(k) != nc || OldFitCells(k) != nc)
                         ? "grid " + S(OldGridCells(k)) + " fit " + S(OldFitCells(k)) + " new " + S(nc) + tag : "");
        const bool nr = e && e->ReplacesBelow();
        repl.Add(k, (OldInfoReplacing(k) != nr || OldMarkReplacing(k) != nr)
                        ? "info " + S(OldInfoReplacing(k)) + " mark " + S(OldMarkReplacing(k)) + " new " + S(nr) + tag : "");
        QDXFactor f;
        f.Kind = int32_t(k);
        const bool ns = row != nullptr && (row->flags & vocabulary::FactorRow::kNamesSource) != 0;
        const bool od = OldNamesSource(k), ov = IsObjectReferencingFactorType(f);
        src.Add(k, (od != ns || ov != ns) ? "doc " + S(od) + " editor " + S(ov) + " new " + S(ns) + tag : "");
        
    }
    for (Report* r : {&list, &top, &label, &cells, &repl, &src}) r->Flush();
}
