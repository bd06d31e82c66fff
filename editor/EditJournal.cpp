// The edit journal: every change of the document is written as one text
// record before or while it is made, with the view at that time (the current
// object and the selected factor row) in its last two lines. Consecutive
// changes that carry the same merge tag share the first one's record.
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

namespace {

// How a record kind is written: the word, then the format's arguments.
enum class Layout {
    kNameText,        // "%s\n%s\n%s\n%d": T1, T2, O, R
    kNameIndexText,   // "%s\n%d\n%s\n%s\n%d": T1, I, T2, O, R
    kViewOnly,        // "%s\n%d": O, R
    kBitmap,          // "%s\n%s\n%s\n0": T1, T2, O
    kGhost,           // "%s\n%s\n\n": T1, T2
};

struct RecordFormat {
    const char* format;
    Layout layout;
};

// By kind number 0-14.
constexpr RecordFormat kRecordFormats[] = {
    {"NewObject\n%s\n%s\n%s\n%d", Layout::kNameText},
    {"NewFactor\n%s\n%d\n%s\n%s\n%d", Layout::kNameIndexText},
    {"DelObject\n%s\n%s\n%s\n%d", Layout::kNameText},
    {"DelFactor\n%s\n%d\n%s\n%s\n%d", Layout::kNameIndexText},
    {"ModFactor\n%s\n%d\n%s\n%s\n%d", Layout::kNameIndexText},
    {"ModObject\n%s\n%s\n%s\n%d", Layout::kNameText},
    {"MoveFactor\n%s\n%d\n%s\n%s\n%d", Layout::kNameIndexText},
    {"RenameObject\n%s\n%s\n%s\n%d", Layout::kNameText},
    {"NOP\n%s\n%d", Layout::kViewOnly},
    {"ModPalette\n%s\n%s\n%s\n%d", Layout::kNameText},
    {"ModBitmap\n%s\n%s\n%s\n0", Layout::kBitmap},
    {"ModBitmapArea\n%s\n%s\n%s\n0", Layout::kBitmap},
    {"ModMetaEntry\n%s\n%s\n%s\n%d", Layout::kNameText},
    {"SyncGhostEdit\n%s\n%s\n\n", Layout::kGhost},
    {"SyncGhostEditNR\n%s\n%s\n\n", Layout::kGhost},
};
static_assert(sizeof kRecordFormats / sizeof kRecordFormats[0] == 15);

}  // namespace

bool SC_Main::RecordEdit(int32_t kind, const char* text1, uint32_t index, const char* text2, const char* mergeTagText) {
    if (kind < 0 || kind > kJournalSyncGhostEditNR) return false;
    if (text1 == nullptr) text1 = "";
    if (text2 == nullptr) text2 = "";
    // An empty tag is no tag: it would merge with every untagged record.
    const bool tagged = mergeTagText != nullptr && *mergeTagText != '\0';
    if (tagged && !m_undoJournal.IsEmpty() && m_mergeTag == mergeTagText) {
        // The change is in the document all the same: without the mark a
        // second object move after a save would be lost on quitting.
        m_shell.SetModified(true);
        return true;
    }
    m_mergeTag.Assign(tagged ? mergeTagText : "");

    const char* current = objectWnd.currentObject.GetText();
    int32_t row = 0;
    if (const QDXObject* object = document.FindObject(current);
        object != nullptr && object->Kind == QDXObject::kVector)
        row = journal::FirstSelectedFactorRow(*this);

    const RecordFormat& format = kRecordFormats[kind];
    CStr_base<1024> record;
    switch (format.layout) {
    case Layout::kNameText:
        record.Format(format.format, text1, text2, current, row);
        break;
    case Layout::kNameIndexText:
        record.Format(format.format, text1, static_cast<int32_t>(index), text2, current, row);
        break;
    case Layout::kViewOnly:
        record.Format(format.format, current, row);
        break;
    case Layout::kBitmap:
        record.Format(format.format, text1, text2, current);
        break;
    case Layout::kGhost:
        record.Format(format.format, text1, text2);
        break;
    }

    // The redo journal is forgotten, and with it the undo slots it could have
    // brought back.
    journal::ReleaseSlotsAfterNewest(m_undoJournal, 0, m_redoJournal.GetCount());
    journal::ReleaseAll(m_redoJournal);

    if (m_undoJournal.GetCapacity() != 0) {
        if (m_undoJournal.GetCount() == m_undoJournal.GetCapacity()) journal::DropOldestGroup(m_undoJournal);
        // A chained record with no record beneath could never be taken back.
        const bool orphan = journal::IsChainedRecord(record.GetText()) && m_undoJournal.IsEmpty();
        if (!orphan) m_undoJournal.Push(std::move(record));
        while (journal::LiveBytes(m_undoJournal) > journal::kByteBound &&
               journal::OldestGroupSize(m_undoJournal) < m_undoJournal.GetCount())
            journal::DropOldestGroup(m_undoJournal);
    }

    if (platform::IMenuBar* menu = m_shell.GetMenuBar(); menu != nullptr) {
        menu->EnableItem(editor_cmd::kMenuEdit, 0, !m_undoJournal.IsEmpty());
        menu->EnableItem(editor_cmd::kMenuEdit, 1, false);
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
            if (candidate.WriteText(text) &&
                RecordEdit(nrFlag ? kJournalSyncGhostEditNR : kJournalSyncGhostEdit, name, 0, text.GetText(), nullptr))
                ++written;
            return;
        }
    });
    return written;
}

void SC_Main::ClearJournals() {
    journal::ReleaseAll(m_undoJournal);
    journal::ReleaseAll(m_redoJournal);
    m_mergeTag.Assign("");
}
