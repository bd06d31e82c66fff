// The dependency list dialog's six lists (CDependDlg::ListText: the walk, the
// sort by bytes and the joined text) on documents of 10,000 objects:
//
//   Chain    object i copies object i + 1; the lists of the objects using
//            (1001..1003) are those of the last object (9,999 names through
//            the graph), the lists of the objects used (1004..1006) those of
//            the first (9,999 names).
//   FanIn    9,999 objects copy "Hub", which copies nothing; every list is
//            Hub's (9,999 names using it, none used).
//   Random   each object copies five objects chosen at random, one reference
//            in five disabled; every list is that of object 0.
//
// Aim: each list under 100 ms (aim_over_time = 100 ms / time; 1 or more meets
// it); "names" is the length of the list.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/dialog/DependDlg.h"
#include "bench/BenchSupport.h"
#include "document/model/QDXCtrl.h"

namespace {

constexpr double kAimSeconds = 0.100;
constexpr int kObjects = 10000;

// Texts are built by appending only (GCC 12 warns falsely on "literal" + string at -O3).
std::string Named(const char* prefix, int i) {
    std::string name(prefix);
    name += std::to_string(i);
    return name;
}

void AddObject(CQDXCtrl& doc, const std::string& name, const std::vector<std::pair<std::string, bool>>& sources) {
    std::string text = "Render(1,1,0,array(";
    if (sources.empty()) text += "Fill(0,0,1,1,ff,255)";
    for (size_t i = 0; i < sources.size(); ++i) {
        if (i != 0) text += ',';
        if (!sources[i].second) text += '!';
        text += "Copy(0,0,1,1,\"";
        text += sources[i].first;
        text += "\",0,0)";
    }
    text += "))";
    if (!doc.AddObjectFromText(name.c_str(), text.c_str())) bench::Abandon("the object " + name + " does not parse");
}

enum class Shape { kChain, kFanIn, kRandom };

struct Document {
    CQDXCtrl doc;
    std::string users;    // the object whose users are listed (1001..1003)
    std::string sources;  // the object whose sources are listed (1004..1006)
};

std::unique_ptr<Document> Build(Shape shape) {
    auto d = std::make_unique<Document>();
    switch (shape) {
        case Shape::kChain:
            for (int i = 0; i < kObjects; ++i) {
                if (i + 1 < kObjects) AddObject(d->doc, Named("C", i), {{Named("C", i + 1), true}});
                else AddObject(d->doc, Named("C", i), {});
            }
            d->users = Named("C", kObjects - 1);
            d->sources = Named("C", 0);
            break;
        case Shape::kFanIn:
            AddObject(d->doc, "Hub", {});
            for (int i = 1; i < kObjects; ++i) AddObject(d->doc, Named("F", i), {{"Hub", true}});
            d->users = d->sources = "Hub";
            break;
        case Shape::kRandom: {
            std::mt19937 rng(2024);
            for (int i = 0; i < kObjects; ++i) {
                std::vector<std::pair<std::string, bool>> sources;
                for (int k = 0; k < 5; ++k) sources.push_back({Named("N", int(rng() % kObjects)), rng() % 5 != 0});
                AddObject(d->doc, Named("N", i), sources);
            }
            d->users = d->sources = Named("N", 0);
            break;
        }
    }
    return d;
}

Document& Get(Shape shape) {
    static std::unique_ptr<Document> documents[3];
    std::unique_ptr<Document>& d = documents[static_cast<int>(shape)];
    if (!d) d = Build(shape);
    return *d;
}

void BM_List(benchmark::State& state, Shape shape, int32_t list) {
    Document& d = Get(shape);
    const std::string& name = list <= CDependDlg::kGraphReferrers ? d.users : d.sources;
    auto* element = d.doc.Objects.Find(name.c_str());
    if (element == nullptr) return bench::Fail(state, "no object " + name);
    QDXObject& object = element->GetValue();
    size_t names = 0;
    double seconds = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::string text = CDependDlg::ListText(d.doc, object, list);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        names = text.empty() ? 0 : 1;
        for (const char c : text) names += c == '\n' ? 1 : 0;
        benchmark::DoNotOptimize(text.data());
    }
    // The lengths the documents are made to give (the random graph's are
    // whatever its draw gives).
    const bool direct = list == CDependDlg::kDirectReferrers || list == CDependDlg::kDirectReferences;
    size_t expected = names;
    if (shape == Shape::kChain) expected = direct ? 1 : kObjects - 1;
    if (shape == Shape::kFanIn) expected = list <= CDependDlg::kGraphReferrers ? kObjects - 1 : 0;
    if (names != expected)
        return bench::Fail(state, "the list holds " + std::to_string(names) + " names, not " + std::to_string(expected));
    if (runs > 0) {
        state.counters["aim_over_time"] = kAimSeconds / (seconds / double(runs));
        state.counters["names"] = double(names);
    }
}

struct Registrar {
    Registrar() {
        const std::pair<const char*, Shape> shapes[] = {
            {"Chain", Shape::kChain}, {"FanIn", Shape::kFanIn}, {"Random", Shape::kRandom}};
        for (const auto& [shapeName, shape] : shapes) {
            for (int32_t list = CDependDlg::kDrawUsers; list <= CDependDlg::kGraphReferences; ++list) {
                std::string name = "BM_List/";
                name += shapeName;
                name += '/';
                name += std::to_string(list);
                benchmark::RegisterBenchmark(name.c_str(), BM_List, shape, list)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
        }
    }
} registrar;

}  // namespace

OC_BENCH_MAIN();
