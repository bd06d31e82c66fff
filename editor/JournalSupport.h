#pragma once
// What the journal, undo and redo read and set of the editor's panels, in one
// place: the factor list's selected row, the object a name names, and how the
// editor lets go of an object that is about to be deleted.
#include <cstdint>

#include "editor/JournalQueue.h"
#include "editor/Scene.h"

namespace journal {

// The journal's own code (recording, undo, redo) reaches the scene's journals
// through here; nothing else may.
struct Access {
    static Queue& Undos(SC_Main& scene) noexcept { return scene.m_undoJournal; }
    static Queue& Redos(SC_Main& scene) noexcept { return scene.m_redoJournal; }
    static MergeState& MergeTag(SC_Main& scene) noexcept { return scene.m_mergeTag; }
    static SpareText& Spare(SC_Main& scene) noexcept { return scene.m_spareText; }
};

// The factor list's first selected row, -1 when none.
inline int32_t FirstSelectedFactorRow(SC_Main& scene) { return scene.factorWnd.GetSelectedIndex(); }

// The factor list's list selects only `row` (nothing else of the binding).
inline void SelectOnlyFactorRow(SC_Main& scene, int32_t row) {
    scene.factorWnd.SelectOnlyRow(row);
}

}  // namespace journal
