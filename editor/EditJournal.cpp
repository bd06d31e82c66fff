// The edit journal: every change of the document is written as one text
// record before or while it is made, with the view at that time (the current
// object and the selected factor row) in its last two lines. Consecutive
// changes that carry the same merge tag share the first one's record
// (JournalTags.h). How each kind is written: the table of JournalKinds.h.
//
// Records go to the undo journal; Undo moves them to the redo journal as
// counterparts (UndoRedo.cpp). Writing a record forgets the redo journal.
// Groups, bounds and released slots: JournalQueue.h.
#include <cstdint>

#include "editor/EditorCommands.h"
#include "editor/JournalQueue.h"
#include "editor/JournalSupport.h"
#include "editor/Scene.h"
#include "platform/MenuBar.h"

bool SC_Main::RecordEdit(int32_t kind, const char* text1, uint32_t index, const char* text2, const char* mergeTag) {
    if (!journal::IsKind(kind)) return false;
    return RecordEdit(journal::Record(static_cast<journal::JournalKind>(kind), text1, index, text2),
                      journal::MergeTag::FromText(mergeTag));
}

bool SC_Main::RecordEdit(const journal::Record& record, const journal::MergeTag& mergeTag) {
    if (!journal::IsKind(record.Kind())) return false;
    if (!m_undoJournal.IsEmpty() && m_mergeTag.Continues(mergeTag)) {
        // The change is in the document all the same: without the mark a
        // second object move after a save would be lost on quitting.
        m_shell.SetModified(true);
        return true;
    }

    const char* current = objectWnd.currentObject.GetText();
    int32_t row = 0;
    if (const QDXObject* object = document.FindObject(current);
        object != nullptr && object->Kind == QDXObject::kVector)
        row = journal::FirstSelectedFactorRow(*this);

    // Made before anything changes: a text too large to be held leaves the
    // journals and the merge tag as they were.
    CStr_base<1024> text;
    journal::FormatRecordText(record, current, row, m_spareText, text);
    m_mergeTag.Set(mergeTag);

    // The redo journal is forgotten, and with it the undo slots it could have
    // brought back.
    journal::ReleaseSlotsAfterNewest(m_undoJournal, 0, m_redoJournal.GetCount(), m_spareText);
    journal::ReleaseAll(m_redoJournal, m_spareText);

    const journal::KindRow& format = journal::RowOf(record.Kind());
    if (m_undoJournal.GetCapacity() != 0) {
        if (m_undoJournal.GetCount() == m_undoJournal.GetCapacity())
            journal::DropOldestGroup(m_undoJournal, m_spareText);
        // A chained record with no record beneath could never be taken back.
        const bool orphan = format.chained && m_undoJournal.IsEmpty();
        if (!orphan) m_undoJournal.Push(std::move(text));
        while (journal::LiveBytes(m_undoJournal) > journal::kByteBound &&
               journal::OldestGroupSize(m_undoJournal) < m_undoJournal.GetCount())
            journal::DropOldestGroup(m_undoJournal, m_spareText);
    }

    if (platform::IMenuBar* menu = m_shell.GetMenuBar(); menu != nullptr) {
        menu->EnableItem(editor_cmd::kMenuEdit, editor_cmd::kUndoPosition, !m_undoJournal.IsEmpty());
        menu->EnableItem(editor_cmd::kMenuEdit, editor_cmd::kRedoPosition, false);
    }
    m_shell.SetModified(true);
    return true;
}

int32_t SC_Main::RecordGhostReferrers(const QDXObject* object, bool nrFlag) {
    if (object == nullptr) return 0;
    const CStr_base<64>& source = object->Name;
    int32_t written = 0;
    CStr_base<16384> text;
    document.Objects.ForEach([&](const char* name, QDXObject& candidate) {
        if (&candidate == object || candidate.Kind != QDXObject::kVector) return;
        const uint32_t count = candidate.Factors.GetCount();
        for (uint32_t i = 0; i < count; ++i) {
            const QDXFactor* factor = candidate.Factors.GetAt(i);
            if (factor->Kind != QDXFactor::kGhostFactor || !(factor->SourceName == source.GetText())) continue;
            // A text that cannot be written whole would break the referrer
            // when an undo reads it back: no record then.
            if (candidate.WriteText(text) && RecordEdit(journal::GhostSyncRecord(name, text.GetText(), nrFlag)))
                ++written;
            return;
        }
    });
    return written;
}

void SC_Main::ClearJournals() {
    journal::ReleaseAll(m_undoJournal, m_spareText);
    journal::ReleaseAll(m_redoJournal, m_spareText);
    m_spareText.Release();
    m_mergeTag.Clear();
}
