// libFuzzer target for model-list files (the path prediction's stored models).
//
// The input is the file's bytes. It is loaded (reading stops at the first bad
// line; what was read stays), every model is scored against a small closed
// input and an open one with a separator, then the list is saved and loaded
// again: the second load must succeed with as many models, and saving that
// must write the same file. A mismatch aborts; AddressSanitizer catches
// memory faults. Models long and straight enough to exceed what one model
// may cost are part of what this feeds in.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "prediction/PredictDataBase.h"
#include "prediction/Scoring.h"

namespace {

std::string TempPath(const char* tag) {
    return std::string("/tmp/model_list_fuzz_") + std::to_string(getpid()) + "_" + tag + ".qdml";
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Fill(FactorVectorList& list, const double (*steps)[2], int count, bool closed, bool separator) {
    list.RemoveAll();
    list.Closed = closed ? 1 : 0;
    list.HasSeparator = separator ? 1 : 0;
    double x = 0.0, y = 0.0;
    for (int i = 0; i < count; ++i) {
        FactorVector* v = list.AddNew();
        *v = FactorVector{};
        v->Angle = steps[i][0];
        v->Length = steps[i][1];
        v->Kind = 1;
        v->StartX = x;
        v->StartY = y;
        x += steps[i][1] * std::cos(steps[i][0]);
        y += steps[i][1] * std::sin(steps[i][0]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = TempPath("in"), copy = TempPath("copy"), again = TempPath("again");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    CPredict_DataBase database;
    database.Load(file.c_str());

    static const double kSquare[][2] = {{0.0, 10.0}, {1.5707963267948966, 10.0}, {3.141592653589793, 10.0}};
    static const double kLine[][2] = {{0.3, 20.0}, {0.5, 5.0}};
    FactorVectorList closed, open;
    Fill(closed, kSquare, 3, true, false);
    Fill(open, kLine, 2, false, true);
    CPredict_Eval eval;
    CArrayAuto<CPredict_StackData> stack;
    CArrayAuto<CPredict_PointData> points;
    for (uint32_t i = 0; i < database.Models.GetCount(); ++i) {
        const CPredict_ModelSetup& setup = database.Setup(i);
        CPredict_Score score;
        eval.Score(closed, setup, score, stack, points);
        eval.Score(open, setup, score, stack, points);
    }

    if (!database.Save(copy.c_str())) std::abort();
    CPredict_DataBase reloaded;
    if (!reloaded.Load(copy.c_str())) std::abort();
    if (reloaded.Models.GetCount() != database.Models.GetCount()) std::abort();
    if (!reloaded.Save(again.c_str())) std::abort();
    if (ReadAll(copy) != ReadAll(again)) std::abort();

    unlink(file.c_str());
    unlink(copy.c_str());
    unlink(again.c_str());
    return 0;
}
