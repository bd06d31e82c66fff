// Placeholder bodies of the edit journal until its own implementation lands:
// records are kept without merging or bounds, undo and redo do nothing.
#include <cstdio>

#include "editor/Scene.h"

bool SC_Main::RecordEdit(int32_t kind, const char* text1, uint32_t index, const char* text2, const char*) {
    if (kind < 0 || kind > 14) return false;
    CStr_base<1024> record;
    record.Format("%d\n%s\n%u\n%s", int(kind), text1 != nullptr ? text1 : "", index, text2 != nullptr ? text2 : "");
    if (undoJournal.GetCount() == undoJournal.GetCapacity()) undoJournal.PopFront();
    undoJournal.Push(record);
    m_shell.SetModified(true);
    return true;
}

int32_t SC_Main::RecordGhostReferrers(const QDXObject*, bool) { return 0; }
bool SC_Main::Undo() { return false; }
bool SC_Main::Redo() { return false; }
