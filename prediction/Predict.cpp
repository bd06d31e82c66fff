/*
 * Scores the input path of a factor against every model, picks up to three models and writes a
 * candidate from each. Predict fills Scores in model order, ChooseAndWrite copies them into the
 * newest set of the selector's ring, and Select returns positions in that set, which are also
 * model indices. A failure at any stage keeps the candidates written so far and empties the rest.
 */
#include "prediction/Predict.h"

namespace {

// The newest score set of the ring (the ring is not empty).
CArrayAuto<CPredict_Score>& Newest(CQueueCtrl<CArrayAuto<CPredict_Score>>& ring) { return *ring.PeekNewest(); }

// Gives to as many records as from has and copies each score into them by value.
void CopyScores(const CArrayAuto<CPredict_Score>& from, CArrayAuto<CPredict_Score>& to) {
    to.RemoveAll();
    to.SetCount(from.GetCount());
    CPredict_Score* const* mine = to.GetIndex();
    const CPredict_Score* const* theirs = from.GetIndex();
    for (uint32_t i = 0; i < from.GetCount(); ++i) *mine[i] = *theirs[i];
}

}  // namespace

// ---- selector ----

CPredict_Selector<3>::CPredict_Selector() {
    Ring.SetGrowthStep(0);
    Ring.Create(kRingCapacity);
}

// Two slots take the best Score1 above 0.3 and a third takes the best Score2 above 0.3; a record
// pushed out of slot 1 may move to the third. For example, with Score1 of 0.9, 0.5 and 0.7 in
// turn, 0.9 fills slot 0 and 0.5 fills slot 1; then 0.7 beats 0.5 and takes slot 1, and 0.5's
// record goes third if its Score2 exceeds t2. Returns how many entries of chosen are filled.
int32_t CPredict_Selector<3>::Select(CPredict_Score* chosen[3], int32_t indices[3]) {
    if (Ring.IsEmpty()) return 0;
    CArrayAuto<CPredict_Score>& set = Newest(Ring);
    CPredict_Score* const* records = set.GetIndex();
    const int32_t count = int32_t(set.GetCount());

    indices[0] = indices[1] = indices[2] = -1;
    double t1 = 0.3;
    double t2 = 0.3;
    for (int32_t j = 0; j < count; ++j) {
        const CPredict_Score& r = *records[j];
        bool placed = false;
        if (r.Score1 > t1) {
            for (int32_t k = 0; k < 2 && !placed; ++k) {
                if (indices[k] == -1) {
                    indices[k] = j;
                    placed = true;
                } else if (r.Score1 > records[indices[k]]->Score1) {
                    // The record in slot 1 drops out of the top two and competes
                    // for the third place now.
                    const int32_t dropped = indices[1];
                    if (dropped != -1 && records[dropped]->Score2 > t2) {
                        t2 = records[dropped]->Score2;
                        indices[2] = dropped;
                    }
                    if (k == 0) indices[1] = indices[0];
                    indices[k] = j;
                    // From here on, a record needs a Score1 above slot 1's to be compared at all.
                    t1 = records[indices[1]]->Score1;
                    placed = true;
                }
            }
        }
        if (placed) continue;
        if (r.Score2 > t2) {
            t2 = r.Score2;
            indices[2] = j;
        }
    }

    int32_t n = 0;
    for (int32_t k = 0; k < 2; ++k) {
        // An empty slot takes the third pick instead, without the Score1 flag, and ends the list.
        if (indices[k] == -1) {
            if (indices[2] == -1) return n;
            indices[k] = indices[2];
            chosen[k] = records[indices[k]];
            indices[2] = -1;
            return n + 1;
        }
        chosen[k] = records[indices[k]];
        indices[k] |= kChosenByScore1;
        ++n;
    }
    if (indices[2] == -1) return 2;
    chosen[2] = records[indices[2]];
    return 3;
}

// ---- engine ----

CPredict<3>::CPredict() = default;

bool CPredict<3>::Fail(int32_t written) {
    CandidateCount = written;
    for (int32_t j = written; j < kCandidates; ++j) Candidates[j].Assign("");
    return false;
}

bool CPredict<3>::Predict(const QDXFactor& factor, int32_t step) {
    if (!Input.SetPath(factor, step)) return Fail(0);

    Scores.RemoveAll();
    for (uint32_t index = 0; index < DataBase.Models.GetCount(); ++index) {
        const FactorVectorList* model = DataBase.Models.GetAt(index);
        CPredict_Score& score = *Scores.AddNew();
        if (model->GetCount() == 0) {
            // An empty model matches nothing; it must not stop the others.
            score = CPredict_Score{};
            // These scores never pass the 0.3 thresholds, so the model is never chosen.
            score.Score1 = score.Score2 = -65536.0;
            continue;
        }
        if (!Eval.Score(Input.List, DataBase.Setup(index), score, Stack, Points)) return Fail(0);
    }
    return ChooseAndWrite(factor, step);
}

bool CPredict<3>::ChooseAndWrite(const QDXFactor& factor, int32_t step) {
    CQueueCtrl<CArrayAuto<CPredict_Score>>& ring = Selector.Ring;
    // A ring that holds a set has it overwritten in place; a set is pushed only when the ring is
    // empty.
    if (ring.IsEmpty() && !ring.Push(CArrayAuto<CPredict_Score>())) return Fail(0);
    CopyScores(Scores, Newest(ring));

    CandidateCount = Selector.Select(Chosen, ChosenIndex);
    for (int32_t j = 0; j < CandidateCount; ++j) {
        // The Score1 flag is masked off to get the model index, while WriteCandidate gets the
        // flagged value.
        const uint32_t modelIndex = uint32_t(ChosenIndex[j] & ~kChosenByScore1);
        if (modelIndex >= DataBase.Models.GetCount() ||
            !Output.WriteCandidate(*Chosen[j], ChosenIndex[j], Input.List, *DataBase.Models.GetAt(modelIndex),
                                   factor, step, Candidates[j]))
            return Fail(j);
    }
    for (int32_t j = CandidateCount; j < kCandidates; ++j) Candidates[j].Assign("");
    return true;
}

bool CPredict<3>::AddModelFromFactor(const QDXFactor& factor, int32_t step) {
    if (!Input.SetPath(factor, step)) return false;
    DataBase.AddModel(Input.List);
    return true;
}
