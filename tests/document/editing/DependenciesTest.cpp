/*
 * Checks the dependency relation between document objects: the names an object's factors reference
 * (directly, through numbered factors, ghosted objects and factors, template arguments and Foreach
 * target lists), the reference map, the dependents set, and the invalidation that resets drawn
 * objects depending on a changed name, bitmap or palette entry. A fixture builds each object from
 * factor texts and reads objects back by name. Hand-written cases pin single rules. Seeded random
 * documents compare the library with three walks kept here: a name-by-name reset and collection, a
 * plain recursive reading of the relation, and a walk without memory bounded by a nesting counter
 * of 100. Deep ghost chains check that this bound limits the calls along one route, so a shorter
 * route to the same ghost still counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/support/Sanitizers.h"

namespace {

using Names = std::set<std::string>;

// A document built from object definitions: each object a list of factor texts.
class DependenciesTest : public ::testing::Test {
protected:
    // Adds to the fixture's own document; AddTo builds the text and looks the object up.
    QDXObject& Add(const std::string& name, const std::vector<std::string>& factors) {
        return AddTo(doc, name, factors);
    }

    static QDXObject& AddTo(CQDXCtrl& document, const std::string& name, const std::vector<std::string>& factors) {
        // The factor texts are joined by commas inside array(...). For example {"Fill(...)",
        // "!Copy(...)"} becomes Render(1,1,0,array(Fill(...),!Copy(...))). A leading "!" on a
        // factor text is how these tests mark that factor disabled, as the enabled-only
        // expectations below show.
        std::string text = "Render(1,1,0,array(";
        for (size_t i = 0; i < factors.size(); ++i) text += (i == 0 ? "" : ",") + factors[i];
        text += "))";
        // A parse failure is reported with the whole text but does not end the test. The lookup
        // that follows then throws, because no object of that name was made.
        EXPECT_TRUE(document.AddObjectFromText(name.c_str(), text.c_str())) << text;
        return Get(document, name);
    }

    static QDXObject& Get(CQDXCtrl& document, const std::string& name) {
        auto* element = document.Objects.Find(name.c_str());
        // Throwing a std::string instead of returning null turns a misspelt or missing name into a
        // reported exception inside the test body, not a null dereference.
        if (element == nullptr) throw std::string("no object ") + name;
        return element->GetValue();
    }
    QDXObject& Get(const std::string& name) { return Get(doc, name); }

    // Every vector object drawn.
    static void DrawAll(CQDXCtrl& document) {
        // Only vector objects are marked drawn. Bitmaps and other kinds keep their state, which
        // the bitmap tests rely on when they set kImageReady by hand.
        document.Objects.ForEach([](const char*, QDXObject& o) {
            if (o.Kind == QDXObject::kVector) o.RenderState = QDXObject::kDrawn;
        });
    }

    static Names Stale(CQDXCtrl& document) {
        Names out;
        document.Objects.ForEach([&](const char* key, QDXObject& o) {
            // Only kNotDrawn counts as stale. An object left in kDrawing is absent from the
            // result, as is every non-vector object.
            if (o.Kind == QDXObject::kVector && o.RenderState == QDXObject::kNotDrawn) out.insert(key);
        });
        return out;
    }

    // Of the candidates, the names the object depends on directly.
    Names DependsOnAmong(const std::string& object, const Names& candidates, bool onlyEnabled) {
        // The object's DependsOn is called once per candidate. The result is therefore the part of
        // the relation that lies among the candidates; a referenced name outside them is never
        // reported.
        Names out;
        for (const std::string& name : candidates)
            if (Get(object).DependsOn(name.c_str(), onlyEnabled)) out.insert(name);
        return out;
    }

    // The reference map of an object: name -> referring factor's name.
    std::map<std::string, std::string> References(const std::string& object, bool onlyEnabled) {
        // The values are const char* pointers. Copying them into the std::map of strings means the
        // result holds no pointers into library storage once this map is gone.
        CMapSingle<const char*, 64, 32> map;
        Get(object).CollectReferences(map, onlyEnabled);
        std::map<std::string, std::string> out;
        // Each value labels the referring factor as the object name, "?" and the factor number,
        // for example "B?1" for factor 1 of B.
        map.ForEach([&](const char* key, const char*& value) { out[key] = value; });
        return out;
    }

    // The dependents set in its iteration order.
    static std::vector<std::string> Dependents(CQDXCtrl& document, const std::string& name, bool onlyEnabled,
                                               bool recursive) {
        // The set is keyed by object name, and each value points to the object.
        CMapSingle<QDXObject*, 64, 32> set;
        document.CollectDependents(name.c_str(), set, onlyEnabled, recursive);
        // The order is kept as ForEach yields it rather than sorted. This lets the random tests
        // compare it with sets filled by the reference walks, so the library must insert in the
        // same order.
        std::vector<std::string> out;
        set.ForEach([&](const char* key, QDXObject*& value) {
            // Every entry must map a name to the object of that same name.
            EXPECT_STREQ(value->Name.GetText(), key);
            out.push_back(key);
        });
        return out;
    }

    // Each test starts with a new document. Tests that run several cases on it call Clear between
    // them.
    CQDXCtrl doc;
};

// ---- the reference relation ----

struct RelationCase {
    const char* what;
    std::vector<std::pair<std::string, std::vector<std::string>>> objects;  // the tested one is "O"
    Names all;      // what O depends on counting every factor and entry
    Names enabled;  // ... counting only enabled ones
};

TEST_F(DependenciesTest, TheReferenceRelationKindByKind) {
    // copyP and copyQ name P and Q as their sources; the Fill text names no object.
    const std::string copyP = "Copy(0,0,1,1,\"P\",0,0)";
    const std::string copyQ = "Copy(0,0,1,1,\"Q\",0,0)";
    const std::string fill = "Fill(0,0,1,1,ff,255)";
    // Five entries e0 to e4. Entry 2 is disabled by its "!FTI", and each entry's other three names
    // are empty, which is where the empty name in the Foreach expectations comes from.
    const std::string list = "TargetList(FTI(\"e0\",\"\",\"\",\"\"),FTI(\"e1\",\"\",\"\",\"\"),"
                             "!FTI(\"e2\",\"\",\"\",\"\"),FTI(\"e3\",\"\",\"\",\"\"),FTI(\"e4\",\"\",\"\",\"\"))";
    // Worked Foreach ranges over this five-entry list, as counted in the enabled column. Last -1
    // runs from the first entry to the end: with first 1 that is e1, e3, e4, since e2 is disabled.
    // Last -2 runs the first entry only: first 3 gives e3. Last 3 with first 0 ends at entry 3,
    // giving e0, e1, e3. Last 99 is clipped to the list's five entries, so first 4 gives e4. First
    // 4 with last 2, or any negative first, runs nothing. The all column always takes every entry.
    const RelationCase cases[] = {
        {"a source object", {{"O", {copyP}}}, {"P"}, {"P"}},
        {"a disabled factor at the top counts only for all", {{"O", {"!" + copyP}}}, {"P"}, {}},
        {"no source", {{"O", {fill}}}, {}, {}},
        {"FrameRef takes the numbered factor's source, enabled or not",
         {{"O", {"!" + copyP, "FrameRef(0,16,ff)"}}},
         {"P"},
         {"P"}},
        {"FrameRef of a factor without source gives the empty name", {{"O", {fill, "FrameRefA(0,16)"}}}, {""}, {""}},
        {"FrameRef out of range", {{"O", {"FrameRef(2,16,ff)", "FrameRef(-1,16,ff)"}}}, {}, {}},
        {"DiagramTransform2 takes both numbered sources, not its own",
         {{"O", {copyP, "DiagramTransform2(0,\"Z\",2)", copyQ}}},
         {"P", "Q"},
         {"P", "Q"}},
        {"DiagramTransform takes the first numbered source only, not its own",
         {{"O", {copyP, "DiagramTransform(0,\"Z\",1,2,3,4)", copyQ}}},
         {"P", "Q"},
         {"P", "Q"}},
        {"two objects ghosting each other: each other's names, and what they draw",
         {{"O", {"GhostObject(\"G1\",\"\",\"\",\"\",\"\")"}},
          {"G1", {"GhostObject(\"G2\",\"\",\"\",\"\",\"\")"}},
          {"G2", {"GhostObject(\"G1\",\"\",\"\",\"\",\"\")", copyQ}}},
         {"G1", "G2", "Q"},
         {"G1", "G2", "Q"}},
        {"GhostFactor: the ghost and what its factor references, evaluated here",
         {{"O", {copyP, "GhostFactor(\"G\",1)"}}, {"G", {copyQ, "FrameRef(0,16,ff)"}}},
         {"P", "G"},
         {"P", "G"}},
        {"GhostFactor takes a disabled factor too",
         {{"O", {"GhostFactor(\"G\",0)"}}, {"G", {"!" + copyQ}}},
         {"G", "Q"},
         {"G", "Q"}},
        {"GhostFactor to a missing factor", {{"O", {"GhostFactor(\"G\",5)"}}, {"G", {copyQ}}}, {"G"}, {"G"}},
        {"GhostObject: the ghost and its factors (enabled ones only when they count)",
         {{"O", {"GhostObject(\"G\",\"\",\"\",\"\",\"\")"}}, {"G", {copyQ, "!" + copyP}}},
         {"G", "P", "Q"},
         {"G", "Q"}},
        {"GhostObject template names",
         {{"O", {"GhostObject(\"G\",\"a\",\"b\",\"c\",\"d\")"}}, {"G", {"Copy(0,0,1,1,\"_Template2\",0,0)"}}},
         {"G", "b"},
         {"G", "b"}},
        {"template names resolved through the outer arguments",
         {{"O", {"GhostObject(\"G1\",\"x\",\"y\",\"z\",\"w\")"}},
          {"G1", {"GhostObject(\"G2\",\"_Template3\",\"_Template1\",\"\",\"\")"}},
          {"G2", {"Copy(0,0,1,1,\"_Template2\",0,0)"}}},
         {"G1", "G2", "x"},
         {"G1", "G2", "x"}},
        {"a template name at the top level is literal",
         {{"O", {"Copy(0,0,1,1,\"_Template2\",0,0)"}}},
         {"_Template2"},
         {"_Template2"}},
        {"_PrevObject gives the empty name", {{"O", {"Copy(0,0,1,1,\"_PrevObject\",0,0)"}}}, {""}, {""}},
        {"Foreach, last -1: every entry from first", {{"O", {copyP, list, "Foreach(0,1,1,-1)"}}},
         {"P", "", "e0", "e1", "e2", "e3", "e4"}, {"P", "", "e1", "e3", "e4"}},
        {"Foreach, last -2: the first entry only", {{"O", {copyP, list, "Foreach(0,1,3,-2)"}}},
         {"P", "", "e0", "e1", "e2", "e3", "e4"}, {"P", "", "e3"}},
        {"Foreach, last 3", {{"O", {copyP, list, "Foreach(0,1,0,3)"}}},
         {"P", "", "e0", "e1", "e2", "e3", "e4"}, {"P", "", "e0", "e1", "e3"}},
        {"Foreach, last beyond the list", {{"O", {copyP, list, "Foreach(0,1,4,99)"}}},
         {"P", "", "e0", "e1", "e2", "e3", "e4"}, {"P", "", "e4"}},
        {"Foreach, first beyond last", {{"O", {copyP, list, "Foreach(0,1,4,2)"}}},
         {"P", "", "e0", "e1", "e2", "e3", "e4"}, {"P"}},
        {"Foreach, a negative first runs no entry", {{"O", {copyP, list, "Foreach(0,1,-3,0)"}}},
         {"P", "", "e0", "e1", "e2", "e3", "e4"}, {"P"}},
        {"Foreach, a negative first with last -2 runs no entry", {{"O", {copyP, list, "Foreach(0,1,-1,-2)"}}},
         {"P", "", "e0", "e1", "e2", "e3", "e4"}, {"P"}},
        {"Foreach without the factor it repeats uses nothing, not even its list",
         {{"O", {list, "Foreach(7,0)", "Foreach(-1,0)"}}}, {}, {}},
        {"... nor the entries of its ghosted list (L is the GhostFactor's own)",
         {{"O", {"GhostFactor(\"L\",0)", "Foreach(2,0)"}}, {"L", {"TargetList(FTI(\"m\",\"\",\"\",\"\"))"}}},
         {"L"},
         {"L"}},
        {"Foreach repeating a TargetList: only the list's entries",
         {{"O", {list, "Foreach(0,0,4,-2)"}}}, {"", "e0", "e1", "e2", "e3", "e4"}, {"", "e4"}},
        {"Foreach through a GhostFactor to another object's list",
         {{"O", {copyP, "GhostFactor(\"L\",0)", "Foreach(0,1)"}},
          {"L", {"TargetList(FTI(\"m\",\"n\",\"_Template1\",\"\"))"}}},
         {"P", "L", "m", "n", "_Template1", ""},
         {"P", "L", "m", "n", "_Template1", ""}},
        {"Foreach whose list is no target list", {{"O", {copyP, copyQ, "Foreach(0,1)"}}}, {"P", "Q"}, {"P", "Q"}},
    };
    // Each case gets its own trace label, so one failing case does not hide the others.
    for (const RelationCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing removes the objects of earlier cases, such as G or L, which would otherwise
        // change the answers of later cases that name them.
        doc.Clear();
        // The candidates include the empty name, the literal template and _PrevObject names, and
        // Z. This checks both resolved and unresolved forms, and that the own name of a
        // DiagramTransform is never counted.
        Names candidates = {"", "P", "Q", "Z", "G", "G1", "G2", "L", "a", "b", "x", "y", "z", "m", "n",
                            "_Template1", "_Template2", "_PrevObject", "e0", "e1", "e2", "e3", "e4"};
        // O may name objects added after it, because the relation is read only when queried, once
        // every object of the case exists.
        for (const auto& [name, factors] : c.objects) Add(name, factors);
        EXPECT_EQ(DependsOnAmong("O", candidates, false), c.all);
        EXPECT_EQ(DependsOnAmong("O", candidates, true), c.enabled);
        // The per-factor forms agree with the object's answer.
        QDXObject& o = Get("O");
        // The per-factor forms must reproduce the object's two answers. DependsOn with no template
        // arguments, over every factor, must give the all set. DependsOnForInvalidate, tried only
        // on enabled factors, must give the enabled set.
        for (const std::string& name : candidates) {
            bool any = false, anyForInvalidate = false;
            for (uint32_t i = 0; i < o.Factors.GetCount(); ++i) {
                const QDXFactor& f = *o.Factors.GetAt(i);
                any = any || f.DependsOn(name.c_str(), doc, o, false, nullptr);
                // The enabled check on the top-level factor is made here, and
                // DependsOnForInvalidate applies the filter below that level, so both are needed
                // to match the enabled column.
                if (f.Enabled && f.DependsOnForInvalidate(name.c_str(), doc, o, nullptr)) anyForInvalidate = true;
            }
            EXPECT_EQ(any, c.all.count(name) != 0) << name;
            EXPECT_EQ(anyForInvalidate, c.enabled.count(name) != 0) << name;
        }
    }
}

TEST(FactorKindNamesSourceObjectTest, Ranges) {
    // Several yes values lie one away from a no value (830/831, 840/841, 900/901, 1200/1201,
    // 1408/1409, 1412/1413), so the edges of each range are fixed by the test.
    const uint32_t yes[] = {201, 480, 831, 840, 901, 967, 1102, 1105, 1109, 1112, 1113, 1116, 1118,
                            1201, 1387, 1409, 1411, 1413, 1415, 5005, 5007};
    const uint32_t no[] = {0, 12, 112, 200, 500, 830, 841, 900, 1000, 1101, 1110, 1111, 1114, 1115,
                           1119, 1200, 1388, 1408, 1412, 1416, 5004, 5008};
    for (uint32_t kind : yes) EXPECT_TRUE(FactorKindNamesSourceObject(kind)) << kind;
    for (uint32_t kind : no) EXPECT_FALSE(FactorKindNamesSourceObject(kind)) << kind;
    // The answer is the kind's descriptor row's: a code inside the ranges that
    // no kind has names nothing.
    for (uint32_t code : {206u, 300u, 499u, 999u, 1250u}) EXPECT_FALSE(FactorKindNamesSourceObject(code)) << code;
}

// Template arguments given from outside: a GhostObject's own resolution sees them.
TEST_F(DependenciesTest, FactorStepsTakeTemplateArguments) {
    // Factor 0 names _Template3, factor 1 is a target list, and factor 2 is a Foreach whose first
    // number picks the repeated factor (0) and whose second picks the list (1).
    QDXObject& o = Add("O", {"Copy(0,0,1,1,\"_Template3\",0,0)", "TargetList(FTI(\"_Template1\",\"k\",\"\",\"\"))",
                             "Foreach(0,1)"});
    const char* const args[] = {"t1", "t2", "t3", "t4"};
    const QDXFactor& copy = *o.Factors.GetAt(0);
    // With arguments, _Template3 resolves to the third one, "t3", so the literal placeholder no
    // longer matches. Without arguments the text is taken as it stands.
    EXPECT_TRUE(copy.DependsOn("t3", doc, o, false, args));
    EXPECT_FALSE(copy.DependsOn("_Template3", doc, o, false, args));
    EXPECT_TRUE(copy.DependsOn("_Template3", doc, o, false, nullptr));

    CMapSingle<const char*, 64, 32> map;
    o.Factors.GetAt(2)->CollectReferences(map, doc, o, true, args);
    std::map<std::string, std::string> got;
    map.ForEach([&](const char* key, const char*& value) { got[key] = value; });
    // The repeated Copy's reference keeps its own label O?0, while the list entries are labelled
    // with the Foreach's O?2. _Template1 becomes t1, k stays literal, and the empty names give "".
    const std::map<std::string, std::string> expected = {{"t3", "O?0"}, {"t1", "O?2"}, {"k", "O?2"}, {"", "O?2"}};
    EXPECT_EQ(got, expected);

    // The map is reused, so it is emptied before the entry is collected on its own.
    map.RemoveAll();
    QDXForeachTargetInfo entry;
    entry.Names[0].Assign("_Template4");
    entry.Names[1].Assign("_PrevObject");
    entry.Enabled = false;
    // The label passed in becomes the value of every name the entry contributes.
    entry.CollectReferences(map, "R?1", doc, true, args);
    EXPECT_EQ(map.GetCount(), 0u) << "a disabled entry when only enabled ones count";
    // With every entry counted, _Template4 becomes t4 and _PrevObject becomes the empty name. A
    // name that occurs more than once is kept once.
    entry.CollectReferences(map, "R?1", doc, false, args);
    got.clear();
    map.ForEach([&](const char* key, const char*& value) { got[key] = value; });
    EXPECT_EQ(got, (std::map<std::string, std::string>{{"t4", "R?1"}, {"", "R?1"}}));
}

// A target entry's own test: its four names resolved (templates only when
// given, "_PrevObject" to the empty name), the enabled flag read only by the
// IfEnabled form.
TEST_F(DependenciesTest, TargetEntryUsesName) {
    QDXObject& o = Add("O", {"Fill(0,0,1,1,ff,255)"});
    QDXForeachTargetInfo entry;
    entry.Names[0].Assign("_Template2");
    entry.Names[1].Assign("_PrevObject");
    entry.Names[2].Assign("X");
    // Only nine characters and the following digit are compared. With arguments, "_Template4extra"
    // therefore resolves to the fourth argument, t4; without arguments it stays literal.
    entry.Names[3].Assign("_Template4extra");
    const char* const args[] = {"t1", "t2", "t3", "t4"};
    // Each case gives a name, whether template arguments are passed, and whether the entry uses
    // that name. Two cases are worth tracing. "x" does not match "X", since the comparison is
    // case-sensitive. _PrevObject is not matched even without arguments, because it always
    // resolves to the empty name.
    const struct {
        const char* name;
        bool withArgs, uses;
    } cases[] = {
        {"t2", true, true},   {"_Template2", true, false}, {"_Template2", false, true},
        {"", true, true},     {"", false, true},           {"_PrevObject", false, false},
        {"X", true, true},    {"x", true, false},          {"t4", true, true},
        {"_Template4extra", false, true}, {"t1", true, false}, {"Y", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.withArgs ? " with arguments" : ""));
        // A null QDXTemplateArgs leaves template placeholders literal.
        const QDXTemplateArgs t = c.withArgs ? args : nullptr;
        // UsesName ignores the flag, so the same answer is expected with the entry enabled and
        // disabled. UsesNameIfEnabled must answer false whenever the entry is disabled.
        entry.Enabled = true;
        EXPECT_EQ(entry.UsesName(c.name, t), c.uses);
        EXPECT_EQ(entry.UsesNameIfEnabled(c.name, doc, o, t), c.uses);
        entry.Enabled = false;
        EXPECT_EQ(entry.UsesName(c.name, t), c.uses);
        EXPECT_FALSE(entry.UsesNameIfEnabled(c.name, doc, o, t));
    }
}

// The reference map: transitive, the first referring factor as value, the empty
// name kept (the dialog removes it), an object's references collected once.
TEST_F(DependenciesTest, CollectReferencesIsTransitiveAndKeepsTheFirstReferrer) {
    Add("C", {"Copy(0,0,1,1,\"_PrevObject\",0,0)"});
    Add("B", {"Copy(0,0,1,1,\"C\",0,0)", "!Copy(0,0,1,1,\"D\",0,0)"});
    // A refers to B, C and itself; B refers to C and, through a disabled factor, to D; C names
    // _PrevObject.
    Add("A", {"Copy(0,0,1,1,\"B\",0,0)", "Copy(0,0,1,1,\"C\",0,0)", "Copy(0,0,1,1,\"A\",0,0)"});
    // C's value is B?0 and not A?1: the walk descends into B from A's factor 0 before reaching A's
    // factor 1, and the first label stored wins. A's reference to itself is kept as A?2.
    const std::map<std::string, std::string> all = {
        {"B", "A?0"}, {"C", "B?0"}, {"", "C?0"}, {"D", "B?1"}, {"A", "A?2"}};
    EXPECT_EQ(References("A", false), all);
    std::map<std::string, std::string> enabled = all;
    // D comes only from B's disabled factor 1, so it is the one name that disappears when only
    // enabled factors count.
    enabled.erase("D");
    EXPECT_EQ(References("A", true), enabled);

    // Through a ghost: the ghost's factors give their own names as values; the
    // ghost object, a name of its own, is collected as it stands (no template
    // arguments).
    Add("G", {"Copy(0,0,1,1,\"_Template1\",0,0)"});
    // H passes C as the ghost's first template argument. G's factor therefore contributes both the
    // literal _Template1 and the resolved C under G's label, and C's own reference to the empty
    // name keeps C?0.
    Add("H", {"GhostObject(\"G\",\"C\",\"\",\"\",\"\")"});
    EXPECT_EQ(References("H", false), (std::map<std::string, std::string>{
                                          {"G", "H?0"}, {"_Template1", "G?0"}, {"C", "G?0"}, {"", "C?0"}}));
}

// ---- invalidation ----

TEST_F(DependenciesTest, InvalidateDependentsFollowsTheChainButNotTheNamedObject) {
    Add("A", {"Fill(0,0,1,1,ff,255)"});
    Add("B", {"Copy(0,0,1,1,\"A\",0,0)"});
    Add("C", {"Copy(0,0,1,1,\"B\",0,0)"});
    Add("D", {"Fill(0,0,1,1,ff,255)"});
    DrawAll(doc);
    // B depends on A and C on B, so both are reset and the result is true. A itself is not reset,
    // and D, which names nothing, is untouched.
    EXPECT_TRUE(doc.InvalidateDependents("A"));
    EXPECT_EQ(Stale(doc), (Names{"B", "C"}));
    // The second call finds no drawn dependent, so it changes nothing and reports false.
    EXPECT_FALSE(doc.InvalidateDependents("A")) << "B and C are no longer drawn";

    // Only from drawn: a stale or being-drawn object in the middle stops the walk.
    DrawAll(doc);
    // With B in kDrawing, B is not reset. Because the walk continues only from objects it actually
    // reset, C, which depends only on B, stays drawn.
    Get("B").RenderState = QDXObject::kDrawing;
    EXPECT_FALSE(doc.InvalidateDependents("A"));
    EXPECT_EQ(Get("B").RenderState, QDXObject::kDrawing);
    EXPECT_EQ(Get("C").RenderState, QDXObject::kDrawn);

    // A disabled factor does not count.
    DrawAll(doc);
    // B's only factor is now disabled, so nothing depends on A for invalidation.
    Get("B").Factors.GetAt(0)->Enabled = false;
    EXPECT_FALSE(doc.InvalidateDependents("A"));
    EXPECT_TRUE(Stale(doc).empty());
}

TEST_F(DependenciesTest, MutualReferencesResetBothOnce) {
    Add("A", {"Copy(0,0,1,1,\"B\",0,0)"});
    Add("B", {"Copy(0,0,1,1,\"A\",0,0)"});
    Add("S", {"GhostObject(\"S\",\"\",\"\",\"\",\"\")"});
    // Invalidating either name resets the other object, and then the named one too, because it
    // depends on the object just reset. Each is reset once, since a reset object is no longer
    // drawn.
    for (const char* name : {"A", "B"}) {
        SCOPED_TRACE(name);
        DrawAll(doc);
        EXPECT_TRUE(doc.InvalidateDependents(name));
        EXPECT_EQ(Stale(doc), (Names{"A", "B"}));
    }
    DrawAll(doc);
    // S ghosts itself, so invalidating S resets S.
    EXPECT_TRUE(doc.InvalidateDependents("S")) << "a self-reference resets the named object";
    EXPECT_EQ(Stale(doc), (Names{"S"}));
}

TEST_F(DependenciesTest, InvalidateDependentsDropsTheChangedBitmapsStoredImage) {
    QDXObject* bitmap = nullptr;
    // The bitmap is inserted by hand, not parsed from text. Name, owner, kind, state and both
    // stored texts are set so that the object looks like a loaded bitmap with stored image and
    // alpha data.
    ASSERT_TRUE(doc.Objects.Insert("Bmp", &bitmap));
    bitmap->Name.Assign("Bmp");
    bitmap->Owner = &doc;
    bitmap->Kind = QDXObject::kBitmap;
    bitmap->RenderState = QDXObject::kImageReady;
    bitmap->ImageText.Assign("image");
    bitmap->AlphaText.Assign("alpha");
    // The raster library is initialised only if its pixel mode differs from the one this test
    // needs, so an earlier initialisation is kept.
    if (RasterPixelMode != 1) {
        ASSERT_TRUE(InitRasterLibrary(1));
    }
    // An opacity mask must exist before the invalidation, or the later null check would prove
    // nothing.
    ASSERT_TRUE(bitmap->Canvas.Create(32, 8, true));
    bitmap->Canvas.BuildOpacityMask();
    ASSERT_NE(bitmap->Canvas.GetOpacityMask(), nullptr);
    Add("User", {"Copy(0,0,1,1,\"Bmp\",0,0)"});
    DrawAll(doc);

    // Nothing depends on User, so the call reports false, and the bitmap's stored data must
    // survive a change to another name.
    EXPECT_TRUE(doc.InvalidateDependents("User") == false);
    EXPECT_STREQ(bitmap->ImageText.GetText(), "image") << "another name keeps it";
    // Changing the bitmap's own name drops its stored image and alpha texts and its opacity mask.
    // The bitmap stays kImageReady, while User, which copies it, is reset, so the call reports
    // true.
    EXPECT_TRUE(doc.InvalidateDependents("Bmp"));
    EXPECT_TRUE(bitmap->ImageText.IsEmpty());
    EXPECT_TRUE(bitmap->AlphaText.IsEmpty());
    EXPECT_EQ(bitmap->Canvas.GetOpacityMask(), nullptr) << "the pixels may change: the block mask is stale";
    EXPECT_EQ(bitmap->RenderState, QDXObject::kImageReady);
    EXPECT_EQ(Get("User").RenderState, QDXObject::kNotDrawn);

    bitmap->ImageText.Assign("image");
    // Tested directly on the bitmap with its own name, the call reports false but still clears the
    // stored image text.
    EXPECT_FALSE(bitmap->InvalidateIfDependsOn("Bmp"));
    EXPECT_TRUE(bitmap->ImageText.IsEmpty());
}

TEST_F(DependenciesTest, InvalidateIfDependsOnAndInvalidate) {
    QDXObject& o = Add("O", {"Fill(0,0,1,1,ff,255)", "Copy(0,0,1,1,\"P\",0,0)"});
    struct Case {
        int32_t state;
        bool enabled;
        bool result;
        int32_t after;
    };
    // Only a drawn object with the referring factor enabled is reset and reports true. A disabled
    // factor, a drawing object and an object already not drawn are all left as they are.
    const Case cases[] = {
        {QDXObject::kDrawn, true, true, QDXObject::kNotDrawn},
        {QDXObject::kDrawn, false, false, QDXObject::kDrawn},
        {QDXObject::kDrawing, true, false, QDXObject::kDrawing},
        {QDXObject::kNotDrawn, true, false, QDXObject::kNotDrawn},
    };
    for (const Case& c : cases) {
        o.RenderState = c.state;
        o.Factors.GetAt(1)->Enabled = c.enabled;
        EXPECT_EQ(o.InvalidateIfDependsOn("P"), c.result) << c.state << c.enabled;
        EXPECT_EQ(o.RenderState, c.after);
    }

    struct InvalidateCase {
        int32_t kind, state;
        bool result;
        int32_t after;
    };
    // Invalidate ignores names. A bitmap in kImageReady is left alone and reports false. A drawn
    // bitmap, a vector object even while being drawn, and an image link in kImageReady are all
    // reset to kNotDrawn.
    const InvalidateCase invalidate[] = {
        {QDXObject::kBitmap, QDXObject::kImageReady, false, QDXObject::kImageReady},
        {QDXObject::kBitmap, QDXObject::kDrawn, true, QDXObject::kNotDrawn},
        {QDXObject::kVector, QDXObject::kDrawing, true, QDXObject::kNotDrawn},
        {QDXObject::kImageLink, QDXObject::kImageReady, true, QDXObject::kNotDrawn},
    };
    for (const InvalidateCase& c : invalidate) {
        // A default-constructed object, used only for its kind and state; it belongs to no
        // document.
        QDXObject object;
        object.Kind = c.kind;
        object.RenderState = c.state;
        EXPECT_EQ(object.Invalidate(), c.result) << c.kind << "," << c.state;
        EXPECT_EQ(object.RenderState, c.after);
    }
}

TEST_F(DependenciesTest, InvalidateObjects) {
    Add("V", {"Fill(0,0,1,1,ff,255)"});
    ASSERT_TRUE(doc.AddObjectFromText("L", "LinkPath(\"x.png\")"));
    QDXObject* bitmap = nullptr;
    ASSERT_TRUE(doc.Objects.Insert("Bmp", &bitmap));
    bitmap->Kind = QDXObject::kBitmap;
    // Bitmaps get kImageReady and every other object kDrawn, and then V is put into kDrawing to
    // check that invalidation also reaches an object being drawn.
    auto setAll = [&] {
        doc.Objects.ForEach([](const char*, QDXObject& o) {
            o.RenderState = o.Kind == QDXObject::kBitmap ? QDXObject::kImageReady : QDXObject::kDrawn;
        });
        Get("V").RenderState = QDXObject::kDrawing;
    };
    setAll();
    // With false, only V is reset. L and the _Template1 object keep kDrawn, and the bitmap keeps
    // kImageReady.
    doc.InvalidateObjects(false);
    EXPECT_EQ(Get("V").RenderState, QDXObject::kNotDrawn) << "also from being drawn";
    EXPECT_EQ(Get("L").RenderState, QDXObject::kDrawn);
    // No _Template1 object is added here, yet the test expects the document to hold one, and looks
    // it up like the others.
    EXPECT_EQ(Get("_Template1").RenderState, QDXObject::kDrawn);
    EXPECT_EQ(bitmap->RenderState, QDXObject::kImageReady);
    setAll();
    // With true, every non-bitmap object is reset; the bitmap's kImageReady is still kept.
    doc.InvalidateObjects(true);
    EXPECT_EQ(Get("V").RenderState, QDXObject::kNotDrawn);
    EXPECT_EQ(Get("L").RenderState, QDXObject::kNotDrawn);
    EXPECT_EQ(Get("_Template1").RenderState, QDXObject::kNotDrawn);
    EXPECT_EQ(bitmap->RenderState, QDXObject::kImageReady);
}

TEST_F(DependenciesTest, InvalidatePaletteUsers) {
    // Entry 1 of Palette1 in a direct fill, entry 1 of Palette2 (a strip pixel),
    // and the same entry used only by a disabled factor.
    Add("P1", {"Fill(0,0,1,1,P40010000,255)"});
    Add("P2", {"Fill(0,0,1,1,P80010005,255)"});
    Add("Off", {"Fill(0,0,1,1,ff,255)", "!Fill(0,0,1,1,P40010000,255)"});
    Add("User", {"Copy(0,0,1,1,\"P1\",0,0)"});
    Add("UserOfUser", {"Copy(0,0,1,1,\"User\",0,0)"});
    Add("Plain", {"Fill(0,0,1,1,ff,255)"});
    // The digits after P are read as one hexadecimal value into ColorRef1, which the comparisons
    // below are made against.
    ASSERT_EQ(Get("P2").Factors.GetAt(0)->ColorRef1, 0x80010005u);

    DrawAll(doc);
    // 0x4001FF07 differs from P1's 0x40010000 only in its low sixteen bits, so it matches P1 and
    // also Off, whose matching fill is disabled. User and UserOfUser are then reset as dependents.
    // P2's 0x80010005 differs in the top bits, so P2 stays drawn.
    EXPECT_TRUE(doc.InvalidatePaletteUsers(0x4001FF07u)) << "the strip pixel bits do not count";
    EXPECT_EQ(Stale(doc), (Names{"P1", "Off", "User", "UserOfUser"}));

    DrawAll(doc);
    Get("P1").RenderState = QDXObject::kNotDrawn;
    // 0x7C010000 differs from 0x40010000 only by 0x3C000000, that is bits 26 to 29. Off still
    // matches and is reset, so the result is true.
    EXPECT_TRUE(doc.InvalidatePaletteUsers(0x7C010000u)) << "bits 29 to 26 do not count";
    EXPECT_EQ(Get("User").RenderState, QDXObject::kDrawn) << "a user not drawn is not touched, nor its dependents";
    EXPECT_EQ(Get("Off").RenderState, QDXObject::kNotDrawn);

    DrawAll(doc);
    // 0x80010203 differs from P2's value only in the low sixteen bits, so only P2 is reset. No
    // object copies P2.
    EXPECT_TRUE(doc.InvalidatePaletteUsers(0x80010203u));
    EXPECT_EQ(Stale(doc), (Names{"P2"}));
    DrawAll(doc);
    EXPECT_FALSE(doc.InvalidatePaletteUsers(0xC0010000u)) << "another table";
    EXPECT_FALSE(doc.InvalidatePaletteUsers(0x40020000u)) << "another entry";
    // A zero value must not match the plain colour ff in the fills, so nothing is reset.
    EXPECT_FALSE(doc.InvalidatePaletteUsers(0)) << "no reference: direct colours do not match it";
    EXPECT_TRUE(Stale(doc).empty());
}

TEST_F(DependenciesTest, CollectDependents) {
    Add("A", {"Fill(0,0,1,1,ff,255)"});
    Add("B", {"Copy(0,0,1,1,\"A\",0,0)"});
    // C refers to A only through a disabled factor, and E reaches A only through C.
    Add("C", {"!Copy(0,0,1,1,\"A\",0,0)"});
    Add("D", {"Copy(0,0,1,1,\"B\",0,0)"});
    Add("E", {"Copy(0,0,1,1,\"C\",0,0)"});
    auto asSet = [](const std::vector<std::string>& v) { return Names(v.begin(), v.end()); };
    // Without recursion only the direct users appear; with only enabled factors, C drops out, and
    // so does E, which reaches A only through C.
    EXPECT_EQ(asSet(Dependents(doc, "A", false, false)), (Names{"B", "C"}));
    EXPECT_EQ(asSet(Dependents(doc, "A", true, false)), (Names{"B"}));
    EXPECT_EQ(asSet(Dependents(doc, "A", false, true)), (Names{"B", "C", "D", "E"}));
    EXPECT_EQ(asSet(Dependents(doc, "A", true, true)), (Names{"B", "D"}));
    EXPECT_TRUE(Dependents(doc, "Nobody", false, true).empty());

    // Objects already in the set are skipped, and not followed.
    CMapSingle<QDXObject*, 64, 32> set;
    QDXObject** value = nullptr;
    ASSERT_TRUE(set.Insert("B", &value));
    *value = &Get("B");
    doc.CollectDependents("A", set, false, true);
    CStrArray_base<64> keys;
    // The keys are read out into a std::set, so this check ignores the set's order.
    set.GetKeys(keys);
    Names got;
    for (const CStr_base<64>* key : keys) got.insert(key->GetText());
    EXPECT_EQ(got, (Names{"B", "C", "E"}));
}

// ---- against the algorithm resetting name by name ----

// Resets name by name: every object tested against the name, recursing at once.
bool ResetNameByName(CQDXCtrl& doc, const char* name) {
    // Every object is tested against the name, and each object reset triggers the same pass for
    // its own name at once, depth first. InvalidateIfDependsOn resets only drawn objects, so each
    // object is reset at most once and the recursion ends.
    bool any = false;
    doc.Objects.ForEach([&](const char* key, QDXObject& object) {
        if (object.InvalidateIfDependsOn(name)) {
            any = true;
            ResetNameByName(doc, key);
        }
    });
    return any;
}

void CollectNameByName(CQDXCtrl& doc, const char* name, CMapSingle<QDXObject*, 64, 32>& set, bool onlyEnabled,
                       bool recursive) {
    doc.Objects.ForEach([&](const char* key, QDXObject& object) {
        // An object already in the set is skipped before its dependency is tested, which also ends
        // cycles such as mutual or self references.
        if (set.Find(key) != nullptr || !object.DependsOn(name, onlyEnabled)) return;
        QDXObject** value = nullptr;
        set.Insert(key, &value);
        *value = &object;
        // Recursing inside ForEach fills the set depth first. The library's set order is expected
        // to match this exactly.
        if (recursive) CollectNameByName(doc, key, set, onlyEnabled, recursive);
    });
}

std::vector<int32_t> States(CQDXCtrl& doc) {
    std::vector<int32_t> out;
    // States are listed in ForEach order and compared element by element. Documents built by the
    // same calls must therefore iterate in the same order.
    doc.Objects.ForEach([&](const char*, QDXObject& o) { out.push_back(o.RenderState); });
    return out;
}

// Random documents of copies, ghosts and target lists: the same objects reset,
// the same result, and the same dependents in the same set order.
TEST_F(DependenciesTest, RandomDocumentsAgreeWithNameByNameWalks) {
    // A fixed seed makes every round reproducible; the trace names the failing round.
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Each round has 6 to 35 objects.
        const int count = 6 + static_cast<int>(rng() % 30);
        // Names are drawn from O0 to O(count+1), so the two highest never exist, and references to
        // missing objects are exercised too.
        auto name = [&] { return "O" + std::to_string(rng() % (count + 2)); };  // some missing
        std::vector<std::pair<std::string, std::vector<std::string>>> objects;
        for (int i = 0; i < count; ++i) {
            std::vector<std::string> factors;
            const int n = 1 + static_cast<int>(rng() % 4);
            for (int k = 0; k < n; ++k) {
                // About one factor in five is disabled.
                const std::string mark = rng() % 5 == 0 ? "!" : "";
                switch (rng() % 7) {
                    case 0:
                        factors.push_back(mark + "Fill(0,0,1,1,ff,255)");
                        break;
                    case 1:
                    case 2:
                        factors.push_back(mark + "Copy(0,0,1,1,\"" + name() + "\",0,0)");
                        break;
                    case 3:
                        factors.push_back(mark + "GhostObject(\"" + name() + "\",\"" + name() + "\",\"\",\"\",\"\")");
                        break;
                    case 4:
                        factors.push_back(mark + "GhostFactor(\"" + name() + "\"," + std::to_string(rng() % 3) + ")");
                        break;
                    case 5:
                        factors.push_back(mark + "Copy(0,0,1,1,\"_Template1\",0,0)");
                        break;
                    default:
                        // A list with one enabled and one disabled entry, followed by a Foreach
                        // that repeats factor 0 of the object and uses this list. The list's index
                        // is computed after the push, so factors.size() - 1 is the list's own
                        // position.
                        factors.push_back(mark + "TargetList(FTI(\"" + name() + "\",\"\",\"\",\"\"),!FTI(\"" +
                                          name() + "\",\"\",\"\",\"\"))");
                        factors.push_back(mark + "Foreach(0," + std::to_string(factors.size() - 1) + ")");
                        break;
                }
            }
            objects.push_back({"O" + std::to_string(i), factors});
        }
        // Two identical documents: the library's invalidation runs on a, and the name-by-name
        // reset on b, so their results and final states can be compared.
        CQDXCtrl a, b;
        for (const auto& [n, f] : objects) {
            AddTo(a, n, f);
            AddTo(b, n, f);
        }
        for (int trial = 0; trial < 4; ++trial) {
            std::vector<int32_t> states;
            a.Objects.ForEach([&](const char*, QDXObject& o) {
                if (o.Kind != QDXObject::kVector) return;
                const uint32_t r = rng() % 10;
                // About 70% of vector objects are drawn, 20% not drawn and 10% being drawn, so the
                // walks meet objects they must skip.
                o.RenderState = r < 7 ? QDXObject::kDrawn : r < 9 ? QDXObject::kNotDrawn : QDXObject::kDrawing;
                // The same state is mirrored into b by name, so both documents start each trial
                // equal.
                Get(b, o.Name.GetText()).RenderState = o.RenderState;
            });
            // The target may name no object; both walks must then agree on the outcome.
            const std::string target = name();
            EXPECT_EQ(a.InvalidateDependents(target.c_str()), ResetNameByName(b, target.c_str())) << target;
            EXPECT_EQ(States(a), States(b)) << target;
        }
        for (const bool onlyEnabled : {false, true}) {
            for (const bool recursive : {false, true}) {
                const std::string target = name();
                CMapSingle<QDXObject*, 64, 32> expected;
                // The reference set is filled on b, which has the same objects and dependencies;
                // only render states differ between trials.
                CollectNameByName(b, target.c_str(), expected, onlyEnabled, recursive);
                std::vector<std::string> expectedOrder;
                expected.ForEach([&](const char* key, QDXObject*&) { expectedOrder.push_back(key); });
                // The comparison includes order, so the library must insert dependents in the same
                // depth-first order.
                EXPECT_EQ(Dependents(a, target, onlyEnabled, recursive), expectedOrder)
                    << target << onlyEnabled << recursive;
            }
        }
    }
}

// ---- against a plain reading of the relation ----

// Every name a factor references, read straight from the relation: no memory
// of what was walked. Factor numbers can still make cycles inside an object
// (a Foreach repeating itself); a walk deeper than 12 marks the answer
// unusable instead.
// What the two reference walks below share: the document, whether disabled
// factors count, and the relation's reading of names and factor numbers.
class ReferenceWalkBase {
protected:
    // Holds the document and the enabled filter for both walks below.
    ReferenceWalkBase(CQDXCtrl& doc, bool onlyEnabled) : m_doc(doc), m_onlyEnabled(onlyEnabled) {}

    // A ghost's four template arguments, as the names they resolve to.
    using Args = std::array<const char*, 4>;

    // The name a factor's text stands for, without a copy: the walks call it
    // at every step of chains a hundred deep.
    static const char* Resolve(const char* name, const Args* t) {
        // _PrevObject becomes the empty name even without template arguments.
        if (std::strcmp(name, "_PrevObject") == 0) return "";
        // Only the nine-character prefix and the digit after it are checked, so "_Template4extra"
        // maps to the fourth argument. Outside a ghost, where t is null, a placeholder stays
        // literal.
        if (t != nullptr && std::strncmp(name, "_Template", 9) == 0 && name[9] >= '1' && name[9] <= '4')
            return (*t)[name[9] - '1'];
        return name;
    }
    QDXObject* Find(const char* name) {
        // The empty name never names an object, so it is not looked up.
        if (*name == 0) return nullptr;
        auto* e = m_doc.Objects.Find(name);
        return e != nullptr ? &e->GetValue() : nullptr;
    }
    static const QDXFactor* At(const QDXObject& o, int32_t n) {
        // Negative or too-large factor numbers give null, which is how FrameRef(-1,...) or
        // Foreach(7,0) end up referencing nothing.
        return n >= 0 && static_cast<uint32_t>(n) < o.Factors.GetCount() ? o.Factors.GetAt(n) : nullptr;
    }

    CQDXCtrl& m_doc;
    bool m_onlyEnabled;
};

class PlainRelation : ReferenceWalkBase {
public:
    PlainRelation(CQDXCtrl& doc, bool onlyEnabled) : ReferenceWalkBase(doc, onlyEnabled) {}

    // Only the object's own direct references are read; the enabled filter applies to its
    // top-level factors.
    Names OfObject(const QDXObject& o) {
        Names out;
        for (uint32_t i = 0; i < o.Factors.GetCount(); ++i) {
            const QDXFactor& f = *o.Factors.GetAt(i);
            if (!m_onlyEnabled || f.Enabled) Add(f, o, nullptr, out, 0);
        }
        return out;
    }
    // The flag is sticky for the instance. The test uses one instance per object, so it covers
    // both the direct reading and the closure built from it.
    bool Truncated() const { return m_truncated; }

private:
    // The depth grows by one at each nested step through a ghost or a repeated factor. More than
    // 12 steps ends this branch and flags the whole answer.
    void Add(const QDXFactor& f, const QDXObject& o, const Args* t, Names& out, int depth) {
        if (depth > 12) {
            m_truncated = true;
            return;
        }
        switch (f.Kind) {
            case 12:
            case 112:
            case 1105:
            case 1106:
                // The source comes from the numbered factor, not from this one. For kind 1106 a
                // second number is read too, and the -1 filler gives null in At. The numbered
                // factor's enabled flag is not checked. Its SourceName is taken whatever its kind,
                // so a numbered Fill gives the empty name.
                for (int32_t n : {int32_t(f.RefNumber1), f.Kind == 1106 ? int32_t(f.RefNumber2) : -1})
                    if (const QDXFactor* s = At(o, n)) out.insert(Resolve(s->SourceName.GetText(), t));
                return;
            case 1101: {
                const char* const s = Resolve(f.SourceName.GetText(), t);
                out.insert(s);
                // The ghosted factor is evaluated against this object o, not the ghost. For O
                // {copyP, GhostFactor("G",1)} with G {copyQ, FrameRef(0,16,ff)}, G's factor 1
                // reads O's factor 0 and gives P, not Q. The ghosted factor's own enabled flag is
                // not checked.
                if (QDXObject* g = Find(s))
                    if (const QDXFactor* gf = At(*g, f.RefNumber1)) Add(*gf, o, t, out, depth + 1);
                return;
            }
            case 1102: {
                const char* const s = Resolve(f.SourceName.GetText(), t);
                out.insert(s);
                QDXObject* g = Find(s);
                if (g == nullptr) return;
                Args inner = {"", "", "", ""};
                size_t k = 0;
                // The ghost's template names are resolved against the outer arguments before the
                // ghost is walked. For O ghosting G1 with (x,y,z,w), and G1 ghosting G2 with
                // (_Template3,_Template1), G2 sees (z,x,"",""), so G2's _Template2 becomes x.
                for (const CStr_base<64>& name : f.TemplateNames) inner[k++] = Resolve(name.GetText(), t);
                for (uint32_t i = 0; i < g->Factors.GetCount(); ++i) {
                    const QDXFactor& gf = *g->Factors.GetAt(i);
                    // Inside the ghost, each factor is walked in the ghost's own context with the
                    // inner arguments, and disabled ones are skipped only when the filter is on.
                    if (!m_onlyEnabled || gf.Enabled) Add(gf, *g, &inner, out, depth + 1);
                }
                return;
            }
            case 1111: {
                const QDXFactor* a = At(o, f.RefNumber1);
                // Without the repeated factor the list is ignored too, and so is a list reached
                // through a GhostFactor.
                if (a == nullptr) return;  // a Foreach without its factor uses nothing
                Add(*a, o, t, out, depth + 1);
                const QDXFactor* b = At(o, f.RefNumber2);
                // A list held by a GhostFactor is replaced by the factor it ghosts, and the
                // ghost's name is itself a reference. If that cannot be found, b becomes null and
                // no entries are read.
                if (b != nullptr && b->Kind == 1101) {
                    const char* const s = Resolve(b->SourceName.GetText(), t);
                    out.insert(s);
                    QDXObject* g = Find(s);
                    b = g != nullptr ? At(*g, b->RefNumber1) : nullptr;
                }
                // Only a target-list factor supplies entries. Any other factor in the list
                // position contributes nothing here, beyond what its own place in the object adds.
                if (b == nullptr || b->Kind != 1110) return;
                const int64_t count = b->Targets.GetCount();
                for (int64_t i = 0; i < count; ++i) {
                    const QDXForeachTargetInfo& e = *b->Targets.GetAt(static_cast<uint32_t>(i));
                    if (m_onlyEnabled) {
                        // Last >= 0 ends after entry last; last == -2 ends after entry first,
                        // giving that one entry; any other negative runs to the end. Every end is
                        // clipped to the list's count. For example, first 4 with last 99 on five
                        // entries gives end 5, so only entry 4 runs.
                        const int64_t end = f.ForeachLast >= 0    ? std::min<int64_t>(f.ForeachLast + 1, count)
                                            : f.ForeachLast == -2 ? std::min<int64_t>(f.ForeachFirst + 1, count)
                                                                  : count;
                        if (f.ForeachFirst < 0 || i < f.ForeachFirst || i >= end || !e.Enabled) continue;
                    }
                    for (const CStr_base<64>& name : e.Names) out.insert(Resolve(name.GetText(), t));
                }
                return;
            }
            default:
                // Any other kind contributes its SourceName only if the library's kind table says
                // that kind names a source object.
                if (FactorKindNamesSourceObject(f.Kind)) out.insert(Resolve(f.SourceName.GetText(), t));
        }
    }

    bool m_truncated = false;
};

// Random documents without cycles (an object names only objects before it, or
// names that are no object): DependsOn and CollectReferences against the plain
// reading.
TEST_F(DependenciesTest, RandomDocumentsAgreeWithThePlainRelation) {
    std::mt19937 rng(11);
    int compared = 0, skipped = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        doc.Clear();
        const int count = 3 + static_cast<int>(rng() % 8);
        std::vector<std::string> pool = {"X", "Y", "_Template1", "_Template2", "_PrevObject"};
        for (int i = 0; i < count; ++i) {
            auto name = [&] {
                // The first five pool entries are non-object names; everything after them is an
                // object made earlier. Names therefore point only backwards, and no cycle runs
                // through object names.
                const size_t n = pool.size() - 5;  // objects made so far
                // When earlier objects exist, two draws in three pick one of them; otherwise a
                // fixed name is picked.
                return n != 0 && rng() % 3 != 0 ? pool[5 + rng() % n] : pool[rng() % 5];
            };
            auto quoted = [&] { return "\"" + name() + "\""; };
            std::vector<std::string> factors;
            const int n = 1 + static_cast<int>(rng() % 4);
            for (int k = 0; k < n; ++k) {
                const std::string mark = rng() % 4 == 0 ? "!" : "";
                // Factor numbers run from -1 to 2, so some are out of range and some point at the
                // factor itself or at a later one.
                const std::string number = std::to_string(static_cast<int>(rng() % 4) - 1);
                switch (rng() % 8) {
                    case 0:
                        factors.push_back(mark + "Fill(0,0,1,1,ff,255)");
                        break;
                    case 1:
                    case 2:
                        factors.push_back(mark + "Copy(0,0,1,1," + quoted() + ",0,0)");
                        break;
                    case 3:
                        factors.push_back(mark + "GhostObject(" + quoted() + "," + quoted() + "," + quoted() +
                                          ",\"\",\"\")");
                        break;
                    case 4:
                        factors.push_back(mark + "GhostFactor(" + quoted() + "," + number + ")");
                        break;
                    case 5:
                        factors.push_back(mark + "FrameRef(" + number + ",16,ff)");
                        break;
                    case 6:
                        factors.push_back(mark + "DiagramTransform2(" + number + ",\"Z\"," + number + ")");
                        break;
                    default:
                        // The list itself is never disabled. Its middle entry is, and each entry
                        // names one pool name.
                        factors.push_back("TargetList(FTI(" + quoted() + ",\"\",\"\",\"\"),!FTI(" + quoted() +
                                          ",\"\",\"\",\"\"),FTI(" + quoted() + ",\"\",\"\",\"\"))");
                        // The Foreach repeats a numbered factor, uses the list just pushed, and
                        // takes a first entry of 0 to 2 and a last of -2 to 2. This covers both
                        // special negative lasts.
                        factors.push_back(mark + "Foreach(" + number + "," + std::to_string(factors.size() - 1) +
                                          "," + std::to_string(rng() % 3) + "," +
                                          std::to_string(static_cast<int>(rng() % 5) - 2) + ")");
                        break;
                }
            }
            Add("O" + std::to_string(i), factors);
            pool.push_back("O" + std::to_string(i));
        }
        Names candidates(pool.begin(), pool.end());
        // The empty name and Z are added. Z appears only as DiagramTransform2's own name, so it
        // must never be reported.
        candidates.insert({"", "Z"});
        for (const bool onlyEnabled : {false, true}) {
            for (int i = 0; i < count; ++i) {
                const std::string object = "O" + std::to_string(i);
                // A fresh reading per object keeps the truncation flag about this object alone.
                PlainRelation plain(doc, onlyEnabled);
                const Names direct = plain.OfObject(Get(object));
                Names expected;
                for (const std::string& c : candidates)
                    if (direct.count(c) != 0) expected.insert(c);

                // The collection: the direct names, and in turn those of each named object.
                Names closure;
                // An iterative depth-first closure. Each name is expanded once, and the empty name
                // and names that are no object are kept but not expanded. The result must equal
                // the key set of CollectReferences.
                std::vector<std::string> pending(direct.begin(), direct.end());
                while (!pending.empty()) {
                    const std::string n = pending.back();
                    pending.pop_back();
                    if (!closure.insert(n).second) continue;
                    if (n.empty() || doc.Objects.Find(n.c_str()) == nullptr) continue;
                    for (const std::string& m : plain.OfObject(Get(n))) pending.push_back(m);
                }
                // An answer cut off at the depth limit cannot be trusted, so the object is counted
                // as skipped instead of compared.
                if (plain.Truncated()) {
                    ++skipped;
                    continue;
                }
                ++compared;
                EXPECT_EQ(DependsOnAmong(object, candidates, onlyEnabled), expected) << object << onlyEnabled;
                Names collected;
                for (const auto& [key, value] : References(object, onlyEnabled)) collected.insert(key);
                EXPECT_EQ(collected, closure) << object << onlyEnabled;
            }
        }
    }
    // This guards against the depth cap hiding most comparisons, which would let the test pass
    // while checking little.
    EXPECT_GT(compared, 4 * skipped) << "most documents are compared";
}

// ---- against the walk without memory ----

// The dependency test as first described: a recursive walk with one nesting
// counter (a call that finds it above 100 answers false) and no memory of what
// it walked, so it may walk the same ghost many times. forInvalidate is the
// invalidation's walk: only enabled ghost factors and Foreach entries in range.
class UnmemorisedWalk : ReferenceWalkBase {
public:
    UnmemorisedWalk(CQDXCtrl& doc, bool onlyEnabled) : ReferenceWalkBase(doc, onlyEnabled) {}

    // QDXObject::DependsOn.
    bool ObjectDependsOn(const QDXObject& o, const std::string& n) {
        for (uint32_t i = 0; i < o.Factors.GetCount(); ++i) {
            const QDXFactor& f = *o.Factors.GetAt(i);
            if (m_onlyEnabled && !f.Enabled) continue;
            if (FactorDependsOn(f, n, o, nullptr)) return true;
        }
        return false;
    }

    // The invalidation of dependents, name by name: every drawn object that
    // depends on the name is reset, and at once its own dependents.
    bool ResetDependents(const std::string& n) {
        bool any = false;
        // The objects are listed before any reset. The recursion below changes states while the
        // outer loop runs, and the list keeps ForEach's order.
        std::vector<std::pair<std::string, QDXObject*>> objects;
        m_doc.Objects.ForEach([&](const char* key, QDXObject& o) { objects.push_back({key, &o}); });
        for (const auto& [key, o] : objects) {
            // Only drawn objects are reset, so each object is reset at most once and the recursion
            // ends even with cycles.
            if (o->RenderState != QDXObject::kDrawn || !ObjectDependsOn(*o, n)) continue;
            o->RenderState = QDXObject::kNotDrawn;
            any = true;
            ResetDependents(key);
        }
        return any;
    }

    // The dependents set, recursively, in the set's own iteration order.
    std::vector<std::string> Dependents(const std::string& n) {
        CMapSingle<QDXObject*, 64, 32> set;
        CollectDependents(n, set);
        std::vector<std::string> out;
        set.ForEach([&](const char* key, QDXObject*&) { out.push_back(key); });
        return out;
    }

private:
    void CollectDependents(const std::string& n, CMapSingle<QDXObject*, 64, 32>& set) {
        std::vector<std::pair<std::string, QDXObject*>> objects;
        m_doc.Objects.ForEach([&](const char* key, QDXObject& o) { objects.push_back({key, &o}); });
        for (const auto& [key, o] : objects) {
            // The membership check comes first, which both avoids repeated tests and ends cycles.
            if (set.Find(key.c_str()) != nullptr || !ObjectDependsOn(*o, n)) continue;
            QDXObject** value = nullptr;
            set.Insert(key.c_str(), &value);
            *value = o;
            CollectDependents(key, set);
        }
    }


    bool FactorDependsOn(const QDXFactor& f, const std::string& n, const QDXObject& o, const Args* t) {
        // The counter measures the current nesting, not the total number of calls, because it is
        // decremented on return. Calls that find 0 to 100 proceed, so 101 calls can nest. In a
        // chain G100 ghosting G99 down to G0, which copies Z, G0's factor is call 101 and still
        // answers; from G101 it would be call 102 and give false.
        if (m_counter > 100) return false;
        ++m_counter;
        const bool result = Step(f, n, o, t);
        --m_counter;
        return result;
    }

    bool Step(const QDXFactor& f, const std::string& n, const QDXObject& o, const Args* t) {
        switch (f.Kind) {
            case 12:
            case 112:
            case 1105:
            case 1106:
                for (int32_t number : {int32_t(f.RefNumber1), f.Kind == 1106 ? int32_t(f.RefNumber2) : -1})
                    if (const QDXFactor* s = At(o, number); s != nullptr && Resolve(s->SourceName.GetText(), t) == n)
                        return true;
                return false;
            case 1101: {
                const char* const s = Resolve(f.SourceName.GetText(), t);
                if (s == n) return true;
                const QDXObject* g = Find(s);
                const QDXFactor* gf = g != nullptr ? At(*g, f.RefNumber1) : nullptr;
                // The ghosted factor is evaluated against o with the current arguments, the same
                // as in the plain reading.
                return gf != nullptr && FactorDependsOn(*gf, n, o, t);
            }
            case 1102: {
                const char* const s = Resolve(f.SourceName.GetText(), t);
                if (s == n) return true;
                const QDXObject* g = Find(s);
                if (g == nullptr) return false;
                Args inner = {"", "", "", ""};
                size_t k = 0;
                // Template names are resolved against the outer arguments, so each ghost level can
                // see a different tuple.
                for (const CStr_base<64>& name : f.TemplateNames) inner[k++] = Resolve(name.GetText(), t);
                for (uint32_t i = 0; i < g->Factors.GetCount(); ++i) {
                    const QDXFactor& gf = *g->Factors.GetAt(i);
                    if (m_onlyEnabled && !gf.Enabled) continue;
                    if (FactorDependsOn(gf, n, *g, &inner)) return true;
                }
                return false;
            }
            case 1111: {
                const QDXFactor* a = At(o, f.RefNumber1);
                if (a == nullptr) return false;
                if (FactorDependsOn(*a, n, o, t)) return true;
                const QDXFactor* b = At(o, f.RefNumber2);
                if (b != nullptr && b->Kind == 1101) {
                    const char* const s = Resolve(b->SourceName.GetText(), t);
                    if (s == n) return true;
                    const QDXObject* g = Find(s);
                    b = g != nullptr ? At(*g, b->RefNumber1) : nullptr;
                }
                if (b == nullptr || b->Kind != 1110) return false;
                const int64_t count = b->Targets.GetCount();
                // The range is computed once per Foreach and applied only when just enabled
                // entries count. With every factor counted, all entries are tested.
                const int64_t end = f.ForeachLast >= 0    ? std::min<int64_t>(f.ForeachLast + 1, count)
                                    : f.ForeachLast == -2 ? std::min<int64_t>(f.ForeachFirst + 1, count)
                                                          : count;
                for (int64_t i = 0; i < count; ++i) {
                    const QDXForeachTargetInfo& e = *b->Targets.GetAt(static_cast<uint32_t>(i));
                    if (m_onlyEnabled && (f.ForeachFirst < 0 || i < f.ForeachFirst || i >= end || !e.Enabled)) continue;
                    for (const CStr_base<64>& name : e.Names)
                        if (Resolve(name.GetText(), t) == n) return true;
                }
                return false;
            }
            default:
                // The answer is decided by the kind table and the resolved source name alone.
                return FactorKindNamesSourceObject(f.Kind) && Resolve(f.SourceName.GetText(), t) == n;
        }
    }

    // Shared by every nested call of one walk. It returns to zero after each top-level call, so
    // one instance can answer many questions.
    int32_t m_counter = 0;
};

// A ghost chain longer than the nesting bound, walked first, reaches object
// G40 at the bound; the second factor reaches G40 two calls deep, from where
// Z lies within the bound. The second route decides: a walk that took G40 as
// done at the bound would miss Z.
TEST_F(DependenciesTest, AShorterRouteToAGhostMetAtTheBoundStillCounts) {
    // G0 copies Z, and each Gi ghosts G(i-1), giving a chain of 131 objects.
    Add("G0", {"Copy(0,0,1,1,\"Z\",0,0)"});
    for (int i = 1; i <= 130; ++i)
        Add("G" + std::to_string(i), {"GhostObject(\"G" + std::to_string(i - 1) + "\",\"\",\"\",\"\",\"\")"});
    // On O's first route, G40's factor is call 92 and G0's would be call 132, past the bound. On
    // the second route G40's factor is call 2 and G0's call 42, so Z is found.
    Add("O", {"GhostObject(\"G130\",\"\",\"\",\"\",\"\")", "GhostObject(\"G40\",\"\",\"\",\"\",\"\")"});
    Add("R", {"Copy(0,0,1,1,\"O\",0,0)"});
    // The same through GhostFactor and through a Foreach repeating one.
    Add("F", {"GhostFactor(\"G130\",0)", "GhostFactor(\"G40\",0)"});
    // E's Foreach repeats factor 2, the GhostFactor of G40. Its list position holds the
    // GhostObject, which is neither a list nor a GhostFactor, so only the repeated factor counts.
    Add("E", {"GhostObject(\"G130\",\"\",\"\",\"\",\"\")", "Foreach(2,0)", "GhostFactor(\"G40\",0)"});

    for (const bool onlyEnabled : {false, true}) {
        SCOPED_TRACE(onlyEnabled);
        UnmemorisedWalk walk(doc, onlyEnabled);
        for (const char* object : {"O", "F", "E"}) {
            // The reference walk is asserted first, so a failure there points at the expectation
            // and not at the library.
            ASSERT_TRUE(walk.ObjectDependsOn(Get(object), "Z")) << object;
            EXPECT_TRUE(Get(object).DependsOn("Z", onlyEnabled)) << object;
        }
        // From G130 alone, G0's factor would be call 131, so Z is beyond the bound.
        EXPECT_FALSE(Get("G130").DependsOn("Z", onlyEnabled)) << "the chain alone is too deep";
        const std::vector<std::string> expected = walk.Dependents("Z");
        EXPECT_EQ(Dependents(doc, "Z", onlyEnabled, true), expected);
        // R copies O and holds no ghost, so it must appear among the recursive dependents of Z.
        EXPECT_NE(std::find(expected.begin(), expected.end(), "R"), expected.end());
    }
    DrawAll(doc);
    // The invalidation goes name by name, Z then G0 then G1 and so on, each step shallow, so every
    // object that reaches Z is reset.
    EXPECT_TRUE(doc.InvalidateDependents("Z"));
    for (const char* object : {"O", "R", "F", "E"}) EXPECT_EQ(Get(object).RenderState, QDXObject::kNotDrawn) << object;
}

// Random documents of ghost chains around the nesting bound, with shortcuts
// into them from several depths, template arguments that make different
// tuples of the same ghost, cycles and disabled factors: every test, the
// invalidation and the dependents set answer as the walk without memory.
// (Under the sanitizers a quarter of the documents.)
TEST_F(DependenciesTest, RandomDeepGhostingAgreesWithTheWalkWithoutMemory) {
    std::mt19937 rng(23);
    for (int round = 0; round < testsupport::SweepCount(12, 3); ++round) {
        SCOPED_TRACE(round);
        doc.Clear();
        // Chains of 90 to 129 links cross the bound of 101 nested calls in some rounds and stay
        // under it in others.
        const int chain = 90 + static_cast<int>(rng() % 40);
        std::vector<std::string> names;
        auto mark = [&] { return rng() % 8 == 0 ? std::string("!") : std::string(); };
        // C0 names both _Template1 and Z, so a target of the form T0 to T2 reaches it only through
        // template arguments passed down the chain.
        Add("C0", {"Copy(0,0,1,1,\"_Template1\",0,0)", "Copy(0,0,1,1,\"Z\",0,0)"});
        names.push_back("C0");
        for (int i = 1; i <= chain; ++i) {
            const std::string previous = "\"C" + std::to_string(i - 1) + "\"";
            std::vector<std::string> factors;
            // Each link ghosts the previous object either by its factor 0, or as an object that
            // passes _Template1 on, or as an object that passes a fixed name T0 to T2. The same
            // ghost is thus reached with different argument tuples.
            switch (rng() % 4) {
                case 0:
                    factors.push_back(mark() + "GhostFactor(" + previous + ",0)");
                    break;
                case 1:
                    factors.push_back(mark() + "GhostObject(" + previous + ",\"_Template1\",\"\",\"\",\"\")");
                    break;
                default:
                    factors.push_back(mark() + "GhostObject(" + previous + ",\"T" + std::to_string(rng() % 3) +
                                      "\",\"\",\"\",\"\")");
                    break;
            }
            // About one link in sixteen also copies a Y name, giving targets that exist partway
            // down the chain.
            if (rng() % 16 == 0) factors.push_back("Copy(0,0,1,1,\"Y" + std::to_string(i) + "\",0,0)");
            Add("C" + std::to_string(i), factors);
            names.push_back("C" + std::to_string(i));
        }
        // Entry points: each ghosts two chain objects, the deeper one first,
        // and some ghost another entry point or themselves.
        for (int k = 0; k < 8; ++k) {
            // deep is one of the last ten chain objects, so it is reached past the bound; shallow
            // can be any earlier one and is often within it.
            const int deep = chain - static_cast<int>(rng() % 10);
            const int shallow = static_cast<int>(rng() % static_cast<uint32_t>(chain));
            std::vector<std::string> factors = {
                mark() + "GhostObject(\"C" + std::to_string(deep) + "\",\"T" + std::to_string(rng() % 3) +
                    "\",\"\",\"\",\"\")",
                mark() + "GhostObject(\"C" + std::to_string(shallow) + "\",\"T" + std::to_string(rng() % 3) +
                    "\",\"\",\"\",\"\")"};
            // The index runs from 0 to k, so an entry point may ghost an earlier entry point or
            // itself, which adds cycles.
            if (k > 0 && rng() % 3 == 0)
                factors.push_back("GhostObject(\"P" + std::to_string(rng() % static_cast<uint32_t>(k + 1)) +
                                  "\",\"\",\"\",\"\",\"\")");
            Add("P" + std::to_string(k), factors);
            names.push_back("P" + std::to_string(k));
        }
        Add("User", {"Copy(0,0,1,1,\"P0\",0,0)"});
        names.push_back("User");
        const std::vector<std::string> targets = {"Z", "T0", "T1", "T2", "C0", "C5", "C50", "Y30", "P1"};

        for (const bool onlyEnabled : {false, true}) {
            UnmemorisedWalk walk(doc, onlyEnabled);
            for (const std::string& object : names) {
                for (const std::string& target : targets) {
                    // ASSERT ends the round at the first disagreement, rather than repeating one
                    // error for every object and target.
                    ASSERT_EQ(Get(object).DependsOn(target.c_str(), onlyEnabled), walk.ObjectDependsOn(Get(object), target))
                        << object << " on " << target << (onlyEnabled ? " (enabled)" : "");
                }
            }
            for (const std::string& target : {std::string("Z"), std::string("T1"), std::string("C40")}) {
                EXPECT_EQ(Dependents(doc, target, onlyEnabled, true), walk.Dependents(target)) << target;
            }
        }
        for (const std::string& target : {std::string("Z"), std::string("T2"), std::string("C60")}) {
            // The library's invalidation runs first from a fully drawn state, and its states are
            // recorded. The document is then redrawn, and the reference reset is run from the same
            // start.
            CQDXCtrl& a = doc;
            DrawAll(a);
            const bool reset = a.InvalidateDependents(target.c_str());
            const std::vector<int32_t> after = States(a);
            DrawAll(a);
            // The reference walk counts only enabled factors, matching what invalidation counts.
            UnmemorisedWalk walk(a, true);
            EXPECT_EQ(walk.ResetDependents(target), reset) << target;
            // States are compared in ForEach order on the same document, so every object must end
            // with the same state.
            EXPECT_EQ(States(a), after) << target;
        }
    }
}

// ---- size and depth ----

TEST_F(DependenciesTest, ChainOfAThousandObjects) {
    Add("A0", {"Fill(0,0,1,1,ff,255)"});
    for (int i = 1; i < 1000; ++i)
        Add("A" + std::to_string(i), {"Copy(0,0,1,1,\"A" + std::to_string(i - 1) + "\",0,0)"});
    DrawAll(doc);
    // A0 is the changed name and is not reset; A1 to A999 are reset through the chain, name by
    // name.
    EXPECT_TRUE(doc.InvalidateDependents("A0"));
    EXPECT_EQ(Stale(doc).size(), 999u);
    EXPECT_EQ(Get("A0").RenderState, QDXObject::kDrawn);

    EXPECT_EQ(Dependents(doc, "A0", true, true).size(), 999u);
    // Without recursion, only the object that copies A500 directly is returned.
    EXPECT_EQ(Dependents(doc, "A500", true, false), std::vector<std::string>{"A501"});

    // Collecting references descends through the objects 101 calls deep.
    const auto references = References("A999", true);
    // A998 is A999's direct name, and 100 further levels reach A898, giving 101 names. A897 would
    // need a 102nd nested call.
    EXPECT_EQ(references.size(), 101u);
    EXPECT_EQ(references.count("A898"), 1u);
    EXPECT_EQ(references.count("A897"), 0u);
}

TEST_F(DependenciesTest, GhostNestingStopsAfterOneHundredAndOneCalls) {
    Add("G0", {"Copy(0,0,1,1,\"Z\",0,0)"});
    for (int i = 1; i <= 101; ++i)
        Add("G" + std::to_string(i), {"GhostObject(\"G" + std::to_string(i - 1) + "\",\"\",\"\",\"\",\"\")"});
    EXPECT_TRUE(Get("G100").DependsOn("Z", true)) << "101 nested calls";
    // From G101, G0's Copy would be the 102nd nested call. G0 itself is still found, because
    // G100's factor names it at call 101.
    EXPECT_FALSE(Get("G101").DependsOn("Z", true)) << "a 102nd call contributes nothing";
    EXPECT_TRUE(Get("G101").DependsOn("G0", true));
    EXPECT_EQ(References("G100", true).count("Z"), 1u);
    DrawAll(doc);
    // The reset proceeds name by name, so each step nests only one level, and G100 is reached
    // although it cannot see Z through its own ghosts in one walk.
    EXPECT_TRUE(doc.InvalidateDependents("Z"));
    EXPECT_EQ(Get("G100").RenderState, QDXObject::kNotDrawn) << "through G0..G99 as well";
}

// Two GhostObject factors naming their own object: each ghost level doubles the
// calls of a walk bounded by depth alone (2^100); every walk here ends at once.
TEST_F(DependenciesTest, SelfGhostingObject) {
    // The ghost passes its template arguments swapped, so each level of self-ghosting sees a
    // different tuple.
    const std::string ghost = "GhostObject(\"S\",\"_Template2\",\"_Template1\",\"\",\"\")";
    // Beyond the two self-ghosts, S copies Z and has two GhostFactors on itself. One ghosts factor
    // 0, the GhostObject. The other ghosts factor 3, which is the first GhostFactor, forming a
    // cycle between factor numbers.
    Add("S", {ghost, ghost, "Copy(0,0,1,1,\"Z\",0,0)", "GhostFactor(\"S\",0)", "GhostFactor(\"S\",3)"});
    // User ghosts S twice with the tuple swapped, (a,b) and (b,a).
    Add("User", {"GhostObject(\"S\",\"a\",\"b\",\"\",\"\")", "GhostObject(\"S\",\"b\",\"a\",\"\",\"\")"});
    EXPECT_TRUE(Get("S").DependsOn("Z", true));
    EXPECT_TRUE(Get("S").DependsOn("S", false));
    EXPECT_FALSE(Get("S").DependsOn("Nothing", false));
    EXPECT_FALSE(Get("User").DependsOn("Nothing", true));
    // Only S, from S?0, and Z, from S?2, are referenced. The ghost's template names are arguments,
    // not references, and the GhostFactors add nothing new.
    EXPECT_EQ(References("S", false), (std::map<std::string, std::string>{{"S", "S?0"}, {"Z", "S?2"}}));
    DrawAll(doc);
    EXPECT_TRUE(doc.InvalidateDependents("Z"));
    // S depends on Z through its Copy and is reset, and User, which ghosts S, is reset after it.
    EXPECT_EQ(Stale(doc), (Names{"S", "User"}));
    const std::vector<std::string> dependents = Dependents(doc, "S", false, true);
    EXPECT_EQ(Names(dependents.begin(), dependents.end()), (Names{"S", "User"}));
}

}  // namespace
