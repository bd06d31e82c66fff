// Adding a model to a model list, as the prediction menu's "add model" does:
// the current path of a frame factor becomes a model of the database, and the
// whole list is written to its file through the atomic replace (temporary
// file, sync, rename). The list holds 1,000 models of 4 to 20 vectors, as a
// well-used list does. Aim: add + save under 50 ms (of_aim = time / 50 ms;
// below 1 meets it). add_ms and save_ms split the time; the added model is
// taken out again after each run, so every run writes the same list.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "bench/BenchSupport.h"
#include "document/model/QDXCtrl.h"
#include "prediction/Predict.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kAimSeconds = 0.050;

// 1,000 models: polygons and freehand strokes of 4 to 20 vectors.
void FillModels(CPredict_DataBase& database) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    FactorVectorList model;
    for (int m = 0; m < 1000; ++m) {
        model.RemoveAll();
        model.Closed = m % 3 == 0 ? 1 : 0;
        model.Color = uint32_t(rng() & 0xFFFFFF);
        const int count = 4 + int(rng() % 17);
        double heading = unit(rng) * 2 * kPi - kPi, x = 0.0, y = 0.0;
        for (int k = 0; k < count; ++k) {
            FactorVector* v = model.AddNew();
            *v = FactorVector{};
            heading += (unit(rng) - 0.5) * (model.Closed ? 0.2 : 1.2) + (model.Closed ? 2 * kPi / count : 0.0);
            v->Angle = std::remainder(heading, 2 * kPi);
            v->Length = 5.0 + unit(rng) * 120.0;
            v->Kind = 1 + int(rng() % 3);
            v->StartX = x;
            v->StartY = y;
            x += v->Length * std::cos(v->Angle);
            y += v->Length * std::sin(v->Angle);
        }
        database.AddModel(model);
    }
}

void BM_AddModelAndSave(benchmark::State& state) {
    char pattern[] = "/tmp/oc-model-list-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        bench::Fail(state, "no temporary folder");
        return;
    }
    const std::string folder = pattern;
    const std::string path = folder + "/1.qdml";

    CPredict<3> predictor;
    FillModels(predictor.DataBase);
    if (predictor.DataBase.Models.GetCount() != 1000) {
        bench::Fail(state, "the list does not hold the 1,000 models");
        return;
    }
    if (!predictor.DataBase.Save(path.c_str())) {
        bench::Fail(state, "the list cannot be written");
        return;
    }
    CQDXCtrl document;
    if (!document.AddObjectFromText(
            "v", "Render(640,480,0,array(Frame(160,160,24,ff0000,qdxpath(Line(1600,160),CircleCurve(1600,1600,2400,"
                 "880,t),Line(160,1600),Line(160,160)))))")) {
        bench::Fail(state, "no factor");
        return;
    }
    const QDXFactor& factor = *document.FindObject("v")->Factors.GetAt(0);

    double addSeconds = 0.0, saveSeconds = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!predictor.AddModelFromFactor(factor, 2) || predictor.DataBase.Models.GetCount() != 1001) {
            bench::Fail(state, "the factor is refused");
            break;
        }
        const auto added = std::chrono::steady_clock::now();
        if (!predictor.DataBase.Save(path.c_str())) {
            bench::Fail(state, "the list cannot be written");
            break;
        }
        const auto saved = std::chrono::steady_clock::now();
        addSeconds += std::chrono::duration<double>(added - start).count();
        saveSeconds += std::chrono::duration<double>(saved - added).count();
        ++runs;
        predictor.DataBase.Models.RemoveAt(predictor.DataBase.Models.GetCount() - 1);
    }
    // The file written last holds the list with the model added.
    CPredict<3> reader;
    if (!state.error_occurred() &&
        (!reader.DataBase.Load(path.c_str()) || reader.DataBase.Models.GetCount() != 1001))
        bench::Fail(state, "the list written does not read back with the model added");
    if (runs > 0 && !state.error_occurred()) {
        const double n = double(runs);
        state.counters["add_ms"] = addSeconds / n * 1e3;
        state.counters["save_ms"] = saveSeconds / n * 1e3;
        state.counters["of_aim"] = (addSeconds + saveSeconds) / n / kAimSeconds;
        state.counters["file_KiB"] = double(std::filesystem::file_size(path)) / 1024.0;
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}
BENCHMARK(BM_AddModelAndSave)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

OC_BENCH_MAIN();
