// The whole-graph walks: every object reachable through references, and every
// object that reaches a name, on chains far longer than the document's
// bounded walks go, cycles, fan-in and disabled factors, checked against
// walks of the generated graphs themselves and of the direct relation.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "document/editing/ReferenceGraph.h"
#include "document/model/QDXCtrl.h"
#include "tests/support/Sanitizers.h"

namespace reference_graph_test {
namespace {

using Names = std::set<std::string>;

// A generated graph: each object's references, in order, each enabled or not.
struct Reference {
    std::string name;
    bool enabled = true;
};
using Graph = std::map<std::string, std::vector<Reference>>;

std::string CopyOf(const Reference& r) {
    return std::string(r.enabled ? "" : "!") + "Copy(0,0,1,1,\"" + r.name + "\",0,0)";
}

class ReferenceGraphTest : public ::testing::Test {
protected:
    // An object of factor texts; none gives it one factor that names nothing.
    void Add(const std::string& name, const std::vector<std::string>& factors) {
        std::string text = "Render(1,1,0,array(";
        if (factors.empty()) text += "Fill(0,0,1,1,ff,255)";
        for (size_t i = 0; i < factors.size(); ++i) text += (i == 0 ? "" : ",") + factors[i];
        text += "))";
        ASSERT_TRUE(doc.AddObjectFromText(name.c_str(), text.c_str())) << text;
    }
    void AddGraph(const Graph& graph) {
        for (const auto& [name, references] : graph) {
            std::vector<std::string> factors;
            for (const Reference& r : references) factors.push_back(CopyOf(r));
            Add(name, factors);
        }
    }
    QDXObject& Get(const std::string& name) { return doc.Objects.Find(name.c_str())->GetValue(); }

    Names AllReferences(const std::string& object, bool onlyEnabled) {
        CMapSingle<const char*, 64, 32> map;
        CollectAllReferences(Get(object), map, onlyEnabled);
        Names out;
        map.ForEach([&](const char* key, const char*&) { out.insert(key); });
        return out;
    }
    Names AllDependents(const std::string& name, bool onlyEnabled) {
        CMapSingle<QDXObject*, 64, 32> set;
        CollectAllDependents(doc, name.c_str(), set, onlyEnabled);
        Names out;
        set.ForEach([&](const char* key, QDXObject*& value) {
            EXPECT_STREQ(value->Name.GetText(), key);
            out.insert(key);
        });
        return out;
    }
    Names BoundedReferences(const std::string& object, bool onlyEnabled) {
        CMapSingle<const char*, 64, 32> map;
        Get(object).CollectReferences(map, onlyEnabled);
        Names out;
        map.ForEach([&](const char* key, const char*&) { out.insert(key); });
        return out;
    }
    Names BoundedDependents(const std::string& name, bool onlyEnabled) {
        CMapSingle<QDXObject*, 64, 32> set;
        doc.CollectDependents(name.c_str(), set, onlyEnabled, true);
        Names out;
        set.ForEach([&](const char* key, QDXObject*&) { out.insert(key); });
        return out;
    }

    CQDXCtrl doc;
};

// The generated graph walked by itself: what `from` reaches ("_PrevObject"
// stands for the empty name), and who reaches `to`.
Names Reached(const Graph& graph, const std::string& from, bool onlyEnabled) {
    Names out;
    std::vector<std::string> pending{from};
    while (!pending.empty()) {
        const std::string at = pending.back();
        pending.pop_back();
        const auto it = graph.find(at);
        if (it == graph.end()) continue;
        for (const Reference& r : it->second) {
            if (onlyEnabled && !r.enabled) continue;
            const std::string name = r.name == "_PrevObject" ? "" : r.name;
            if (out.insert(name).second) pending.push_back(name);
        }
    }
    return out;
}
Names Reaching(const Graph& graph, const std::string& to, bool onlyEnabled) {
    Names out;
    for (const auto& [name, references] : graph)
        if (Reached(graph, name, onlyEnabled).count(to) != 0) out.insert(name);
    return out;
}

TEST_F(ReferenceGraphTest, AChainOfTenThousandIsWalkedWholeBothWays) {
    constexpr int kCount = 10000;
    auto name = [](int i) { return "C" + std::to_string(i); };
    Graph graph;
    for (int i = 0; i < kCount; ++i) {
        graph[name(i)];
        if (i + 1 < kCount) graph[name(i)].push_back({name(i + 1)});
    }
    AddGraph(graph);

    Names chain;
    for (int i = 1; i < kCount; ++i) chain.insert(name(i));
    EXPECT_EQ(AllReferences(name(0), true), chain);
    EXPECT_EQ(AllReferences(name(0), false), chain);
    // The bounded walk shows only the first hundred or so as if they were all.
    EXPECT_LT(BoundedReferences(name(0), false).size(), 200u);

    chain.erase(name(kCount - 1));
    chain.insert(name(0));
    const uint64_t walkedBefore = doc.GetObjectsWalked();
    EXPECT_EQ(AllDependents(name(kCount - 1), true), chain);
    // One look at each object, not one per name reached.
    EXPECT_EQ(doc.GetObjectsWalked() - walkedBefore, doc.Objects.GetCount());
    EXPECT_EQ(AllDependents(name(kCount - 1), false), chain);
}

TEST_F(ReferenceGraphTest, CyclesFanInAndDisabledReferences) {
    Graph graph;
    // A ring of three; the ring's objects reach themselves.
    graph["R0"] = {{"R1"}};
    graph["R1"] = {{"R2"}};
    graph["R2"] = {{"R0"}, {"Hub"}};
    // Fan-in: fifty objects use Hub, one of them only through a disabled factor.
    for (int i = 0; i < 50; ++i) graph["F" + std::to_string(i)] = {{"Hub", i != 7}};
    graph["Hub"] = {{"Leaf"}, {"Gone", false}, {"_PrevObject"}};
    graph["Leaf"] = {};
    graph["Self"] = {{"Self"}};
    AddGraph(graph);

    for (const bool onlyEnabled : {false, true}) {
        SCOPED_TRACE(onlyEnabled);
        for (const auto& [name, references] : graph) {
            EXPECT_EQ(AllReferences(name, onlyEnabled), Reached(graph, name, onlyEnabled)) << name;
            EXPECT_EQ(AllDependents(name, onlyEnabled), Reaching(graph, name, onlyEnabled)) << name;
        }
        for (const std::string missing : {"Gone", "", "Nobody"})
            EXPECT_EQ(AllDependents(missing, onlyEnabled), Reaching(graph, missing, onlyEnabled)) << missing;
    }
    EXPECT_EQ(AllReferences("R0", true), (Names{"R0", "R1", "R2", "Hub", "Leaf", ""}));
    EXPECT_EQ(AllReferences("Hub", false), (Names{"Leaf", "Gone", ""}));
    EXPECT_EQ(AllDependents("Self", true), Names{"Self"});
    EXPECT_EQ(AllDependents("Hub", true).count("F7"), 0u);
    EXPECT_EQ(AllDependents("Hub", false).count("F7"), 1u);
}

// Random graphs of 20 to 80 objects, with disabled references, missing
// targets and the previous object among them: every object's references and
// dependents are those its own walk of the graph finds. (Under the sanitizers
// a seventh of the graphs.)
TEST_F(ReferenceGraphTest, RandomGraphsAgreeWithTheirOwnWalk) {
    std::mt19937 rng(5);
    for (int round = 0; round < testsupport::SweepCount(20); ++round) {
        SCOPED_TRACE(round);
        doc.Clear();
        const int count = 20 + static_cast<int>(rng() % 60);
        Graph graph;
        for (int i = 0; i < count; ++i) {
            std::vector<Reference>& references = graph["N" + std::to_string(i)];
            const int n = static_cast<int>(rng() % 6);
            for (int k = 0; k < n; ++k) {
                const uint32_t pick = rng() % (count + 2);
                const std::string target = pick < static_cast<uint32_t>(count) ? "N" + std::to_string(pick)
                                           : pick == static_cast<uint32_t>(count) ? "Missing"
                                                                                  : "_PrevObject";
                references.push_back({target, rng() % 4 != 0});
            }
        }
        AddGraph(graph);
        for (const bool onlyEnabled : {false, true}) {
            std::map<std::string, Names> reaching;
            for (const auto& [name, references] : graph) {
                const Names reached = Reached(graph, name, onlyEnabled);
                ASSERT_EQ(AllReferences(name, onlyEnabled), reached) << name << onlyEnabled;
                for (const std::string& r : reached) reaching[r].insert(name);
            }
            for (const auto& [name, references] : graph)
                ASSERT_EQ(AllDependents(name, onlyEnabled), reaching[name]) << name << onlyEnabled;
        }
    }
}

// Ghosts, ghost factors, reference numbers and target lists: the whole-graph
// walks give the transitive closure of the direct relation (what DependsOn
// answers for each object), cycles included.
TEST_F(ReferenceGraphTest, EveryFactorKindFollowsTheDirectRelationTransitively) {
    std::mt19937 rng(17);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        doc.Clear();
        const int count = 3 + static_cast<int>(rng() % 8);
        std::vector<std::string> pool = {"X", "_Template1", "_Template2", "_PrevObject"};
        for (int i = 0; i < count; ++i) pool.push_back("O" + std::to_string(i));
        auto quoted = [&] { return "\"" + pool[rng() % pool.size()] + "\""; };
        for (int i = 0; i < count; ++i) {
            std::vector<std::string> factors;
            const int n = 1 + static_cast<int>(rng() % 4);
            for (int k = 0; k < n; ++k) {
                const std::string mark = rng() % 4 == 0 ? "!" : "";
                const std::string number = std::to_string(static_cast<int>(rng() % 4) - 1);
                switch (rng() % 6) {
                    case 0:
                        factors.push_back(mark + "Copy(0,0,1,1," + quoted() + ",0,0)");
                        break;
                    case 1:
                        factors.push_back(mark + "GhostObject(" + quoted() + "," + quoted() + "," + quoted() +
                                          ",\"\",\"\")");
                        break;
                    case 2:
                        factors.push_back(mark + "GhostFactor(" + quoted() + "," + number + ")");
                        break;
                    case 3:
                        factors.push_back(mark + "FrameRef(" + number + ",16,ff)");
                        break;
                    default:
                        factors.push_back("TargetList(FTI(" + quoted() + ",\"\",\"\",\"\"),!FTI(" + quoted() +
                                          ",\"\",\"\",\"\"))");
                        factors.push_back(mark + "Foreach(" + number + "," + std::to_string(factors.size() - 1) +
                                          ",0," + std::to_string(static_cast<int>(rng() % 3) - 2) + ")");
                        break;
                }
            }
            Add("O" + std::to_string(i), factors);
        }
        Names candidates(pool.begin(), pool.end());
        candidates.insert("");
        for (const bool onlyEnabled : {false, true}) {
            // The direct relation as a graph of names.
            Graph direct;
            for (int i = 0; i < count; ++i) {
                const std::string object = "O" + std::to_string(i);
                std::vector<Reference>& references = direct[object];
                for (const std::string& c : candidates)
                    if (Get(object).DependsOn(c.c_str(), onlyEnabled)) references.push_back({c});
            }
            for (int i = 0; i < count; ++i) {
                const std::string object = "O" + std::to_string(i);
                EXPECT_EQ(AllReferences(object, onlyEnabled), Reached(direct, object, false)) << object << onlyEnabled;
                EXPECT_EQ(AllDependents(object, onlyEnabled), Reaching(direct, object, false)) << object << onlyEnabled;
                // Small documents are within the bounded walks' reach: the same answers.
                EXPECT_EQ(BoundedDependents(object, onlyEnabled), AllDependents(object, onlyEnabled)) << object;
            }
        }
    }
}

// A template argument handed down a chain of 150 ghosts reaches the copy at
// its end: the name is used, whatever the depth.
TEST_F(ReferenceGraphTest, TemplateArgumentsHandedDownADeepGhostChain) {
    constexpr int kDepth = 150;
    for (int i = 0; i < kDepth; ++i)
        Add("G" + std::to_string(i),
            {"GhostObject(\"G" + std::to_string(i + 1) + "\",\"_Template1\",\"\",\"\",\"\")"});
    Add("G" + std::to_string(kDepth), {"Copy(0,0,1,1,\"_Template1\",0,0)"});
    Add("O", {"GhostObject(\"G0\",\"Deep\",\"\",\"\",\"\")"});
    Add("Deep", {});

    EXPECT_EQ(AllReferences("O", true).count("Deep"), 1u);
    EXPECT_EQ(AllReferences("O", true).count("G" + std::to_string(kDepth)), 1u);
    EXPECT_EQ(AllDependents("Deep", true), Names{"O"});
    // The bounded walks give up before the end of the chain.
    EXPECT_EQ(BoundedReferences("O", true).count("Deep"), 0u);
    EXPECT_EQ(BoundedDependents("Deep", true), Names{});
}

TEST_F(ReferenceGraphTest, ObjectsGhostingThemselvesEnd) {
    Add("S", {"GhostObject(\"S\",\"\",\"\",\"\",\"\")", "GhostObject(\"S\",\"\",\"\",\"\",\"\")",
              "GhostFactor(\"S\",0)", "Foreach(3,3)"});
    EXPECT_EQ(AllReferences("S", false), Names{"S"});
    EXPECT_EQ(AllDependents("S", false), Names{"S"});
}

}  // namespace
}  // namespace reference_graph_test
