// Undo and redo: take back the newest record of the undo journal, apply the
// newest counterpart of the redo journal again.
//
// Undo applies a record through the document's editing operations, pushes a
// counterpart onto the redo journal (what redo needs: the text the undo
// replaced, the definition of an object it deleted, and the view at the time
// of the undo) and pops the record. Redo applies the counterpart, pops it, and
// un-pops the undo journal: the record is still in its slot, because popping
// only moves the write position and every new record forgets the redo
// journal first, so nothing can have been written there in between.
//
// A group (a base record and the chained records written after it, see
// JournalQueue.h) goes in one step. The whole group is read and checked
// before anything is applied: a kind word that is not known, a record with
// the wrong number of lines, a rename line that is not "old/new/flag", or a
// chain with no base beneath refuses the step with nothing changed. Then the
// group is walked in three passes, without recursion: the chained records'
// own parts from the newest down, the base with its common end, and the
// chained records' counterparts from the base up, so that the redo journal
// receives them in the order a later redo walks them back.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "document/text/Text128Codec.h"
#include "editor/EditorCommands.h"
#include "editor/JournalQueue.h"
#include "editor/JournalSupport.h"
#include "editor/Scene.h"
#include "platform/MenuBar.h"
#include "platform/PageMemory.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace {

using journal::KindRow;

// One journal entry split into lines (each NUL-terminated in a copy of its
// own, so that the journal can change while it is applied).
struct Entry {
    const KindRow* row = nullptr;
    // A string of the library's own: the copy of a large area record takes
    // whole pages at once.
    CStr_base<1024> text;
    std::vector<const char*> lines;
    // RenameObject: the three parts of line 1.
    journal::RenameLine rename;

    const char* L(size_t i) const { return lines[i]; }
    const char* ViewName() const { return lines[lines.size() - 2]; }
    const char* ViewRow() const { return lines[lines.size() - 1]; }
};

bool ReadEntry(const CStr_base<1024>& source, bool counterpart, Entry& out) {
    out.text.AssignString(source);
    out.lines.clear();
    char* text = out.text.GetBuffer();
    const size_t length = size_t(out.text.GetLength());
    out.lines.push_back(text);
    for (char* at = text; (at = static_cast<char*>(std::memchr(at, '\n', size_t(text + length - at)))) != nullptr;) {
        *at++ = '\0';
        out.lines.push_back(at);
    }
    out.row = journal::FindKindOfRecord(out.lines[0]);
    if (out.row == nullptr) return false;
    if (out.lines.size() != (counterpart ? out.row->counterpartLines : out.row->recordLines)) return false;
    if (out.row->kind == journal::kJournalRenameObject && !journal::ReadRenameLine(out.L(1), out.rename)) return false;
    return true;
}

// The newest group of a journal, newest entry first and the base last; false
// when any entry is unreadable or no base lies beneath the chained entries.
bool ReadGroup(journal::Queue& queue, bool counterpart, std::vector<Entry>& group) {
    const uint32_t count = queue.GetCount();
    for (uint32_t back = 0; back < count; ++back) {
        Entry& entry = group.emplace_back();
        if (!ReadEntry(*queue.PeekFromNewest(back), counterpart, entry)) return false;
        if (!entry.row->chained) return true;
    }
    return false;
}

// "%u" as the journal reads an index.
uint32_t ReadIndex(const char* text) { return static_cast<uint32_t>(std::strtoul(text, nullptr, 10)); }

// "%d" as the journal reads a row: -1 when the text is not a number.
int32_t ReadRow(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end == text ? -1 : static_cast<int32_t>(value);
}

// The view saved when a record's application begins: the current object's
// name S and the factor row s; `row` becomes -1 when the factor list is
// rebuilt, `savedRow` stays for the counterpart.
struct View {
    CStr_base<64> name;
    int32_t row = -1;
    int32_t savedRow = -1;
};

// A base record's result: the counterpart's lines before the view, and
// whether anything was applied.
struct Applied {
    CStr_base<1024> counterpart;
    bool applied = true;
};

// Replaces an object's definition; a text that does not parse gives the
// object its previous definition back instead of leaving it half-read.
void ReplaceDefinition(QDXObject& object, const char* text, const CStr_base<16384>& before) {
    if (*text == '\0') return;  // never a definition: nothing was written
    object.ReplaceDefinition(text, before.GetText());
}

using journal::Area;

// Whether the area's pixels can be held: the canvas size rule, and a byte
// count the codec can take.
bool AreaFits(const Area& area) {
    return area.w <= INT32_MAX && area.h <= INT32_MAX &&
           IsSpriteSizeAllowed(static_cast<int32_t>(area.w), static_cast<int32_t>(area.h)) &&
           area.Bytes() < UINT32_MAX;
}

// Copies the area's pixels back into the canvas, row by row; only pixels
// inside the canvas are written.
void CopyAreaIn(CSprite& canvas, const Area& area, const uint32_t* pixels) {
    const int64_t width = canvas.GetWidth();
    const int64_t height = canvas.GetHeight();
    const int64_t left = std::max<int64_t>(area.x, 0);
    const int64_t right = std::min<int64_t>(area.x + area.w, width);
    if (right <= left) return;
    for (int64_t row = 0; row < area.h; ++row) {
        const int64_t y = area.y + row;
        if (y < 0 || y >= height) continue;
        std::memcpy(canvas.PixelAt(static_cast<int32_t>(left), static_cast<int32_t>(y)),
                    pixels + size_t(row * area.w + (left - area.x)), size_t(right - left) * sizeof(uint32_t));
    }
}

// Puts the encoded pixels of `encoded` into the area of the object's canvas;
// nothing unless the text holds exactly the area's pixels. The line is
// decoded where it lies.
void PutArea(QDXObject& object, const Area& area, const char* encoded) {
    const uint32_t bytes = static_cast<uint32_t>(area.Bytes());
    // Decoded aside first (pages of its own: a large area's first writing
    // would otherwise fault page by page): a text that fails half-way
    // changes no pixel.
    struct Pages {
        void* memory;
        size_t size;
        ~Pages() { platform::ReleasePages(memory, size); }
    } pixels{platform::CommitLargePages(bytes), bytes};
    if (pixels.memory == nullptr) throw std::bad_alloc();
    if (DecodeText128(encoded, uint32_t(std::strlen(encoded)), static_cast<uint8_t*>(pixels.memory), bytes) != bytes)
        return;
    CopyAreaIn(object.Canvas, area, static_cast<const uint32_t*>(pixels.memory));
    object.Canvas.DropOpacityMask();
}

// Whether a ModBitmap field reads and names a pixel inside the object's
// canvas.
bool ReadsInside(const QDXObject* object, const char* field, journal::PixelLine& line) {
    return journal::ReadPixelLine(field, line) && object != nullptr &&
           line.x < static_cast<unsigned long>(object->Canvas.GetWidth()) &&
           line.y < static_cast<unsigned long>(object->Canvas.GetHeight());
}
uint32_t* PixelOf(QDXObject& object, const journal::PixelLine& line) {
    return object.Canvas.PixelAt(static_cast<int32_t>(line.x), static_cast<int32_t>(line.y));
}

class JournalStep {
public:
    explicit JournalStep(SC_Main& scene) : s(scene) {}

    bool Undo();
    bool Redo();

private:
    journal::Queue& Undos() { return journal::Access::Undos(s); }
    journal::Queue& Redos() { return journal::Access::Redos(s); }
    journal::MergeState& MergeTagOf() { return journal::Access::MergeTag(s); }
    journal::SpareText& Spare() { return journal::Access::Spare(s); }

    // ---- shared parts ----
    bool Refused(journal::Queue& queue) {
        return queue.IsEmpty() || s.objectPickRequester != nullptr || s.paletteWnd.IsShown() ||
               s.palettePreviewWnd.IsShown() || s.palettePreviewWnd2.IsShown();
    }
    void Prepare() {
        s.SettleEditor();
        s.rootWnd.SetFocus();
    }
    View SaveView() {
        View view;
        view.name.AssignString(s.objectWnd.currentObject);
        view.row = view.savedRow = journal::FirstSelectedFactorRow(s);
        return view;
    }
    bool IsCurrent(const char* name) { return s.objectWnd.currentObject == name; }
    QDXObject* Find(const char* name) { return s.document.FindObject(name); }
    void Invalidate(const char* name) { s.document.InvalidateDependents(name); }
    void MethodRedraw() { s.methodWnd.RebuildRows = true; }
    // A bitmap read anew from its text by the step before (a redone
    // NewObject, an undone DelObject or ModObject) has its image decoded only
    // when it is next drawn; a pixel record needs the pixels now, or it would
    // be passed over.
    static void DecodeBitmap(QDXObject* object) {
        if (object != nullptr && object->Kind == QDXObject::kBitmap && object->RenderState == QDXObject::kNotDrawn)
            object->Render(false, nullptr);
    }
    void Refresh(View& view) {
        s.factorWnd.RebuildList();
        view.row = -1;
    }
    void ParameterRows(const char* name) {
        if (!IsCurrent(name)) return;
        s.methodWnd.BuildParameterRows();
        MethodRedraw();
    }
    void HidePalettePreviews() {
        s.palettePreviewWnd.ShowWindow(false);
        s.palettePreviewWnd2.ShowWindow(false);
    }
    void SetMenu(uint32_t position, bool enabled) {
        if (platform::IMenuBar* menu = s.Shell().GetMenuBar(); menu != nullptr)
            menu->EnableItem(editor_cmd::kMenuEdit, position, enabled);
    }
    // A counterpart: the entry's kind word, then the parts.
    static void Counterpart(CStr_base<1024>& out, const Entry& entry, std::initializer_list<const char*> parts) {
        out.Assign(entry.row->word);
        for (const char* part : parts) out.Append(part);
    }

    // Onto the redo journal; when it is full its oldest group goes first.
    void PushCounterpart(CStr_base<1024>& text) {
        if (Redos().GetCount() == Redos().GetCapacity() && !Redos().IsEmpty())
            journal::DropOldestGroup(Redos(), Spare());
        Redos().Push(std::move(text));
    }
    // The redo journal within its byte bound: its oldest groups go, and with
    // them the undo slots they would have brought back.
    void BoundRedoJournal() {
        journal::Queue& redo = Redos();
        while (journal::LiveBytes(redo) > journal::kByteBound && journal::OldestGroupSize(redo) < redo.GetCount()) {
            const uint32_t count = redo.GetCount();
            const uint32_t dropped = journal::DropOldestGroup(redo, Spare());
            journal::ReleaseSlotsAfterNewest(Undos(), count - dropped, dropped, Spare());
        }
    }

    void ViewRestore(const Entry& entry, const View& view, bool applied);
    void Finish();
    void EndUndo(const Entry& entry, CStr_base<1024>& counterpart, bool applied, const View& view, bool pop);
    void EndRedo(const Entry& entry, bool applied, const View& view, bool pop);

    Applied UndoBase(const Entry& e, View& view);
    bool RedoBase(const Entry& e, View& view);
    // The parts undo and redo share: ModFactor, MoveFactor and the palette.
    void ReplaceFactor(const Entry& e, CStr_base<1024>* before);
    void MoveFactor(const Entry& e, View& view);
    void ReplacePalette(const Entry& e, CStr_base<1024>* before);

    SC_Main& s;
};

// View restore: the record's object and row shown again. N' and r' are the
// entry's last two lines, S and s the view saved when it began.
void JournalStep::ViewRestore(const Entry& entry, const View& view, bool applied) {
    const char* name = entry.ViewName();
    if (QDXObject* object = Find(name); object != nullptr) {
        const bool same = view.name == name;
        if (object->Kind == QDXObject::kVector) {
            const int32_t row = ReadRow(entry.ViewRow());
            if (same && view.row == row) {
                if (applied) {
                    s.RedrawObject(view.name.GetText(), row);
                    journal::SelectOnlyFactorRow(s, row);
                }
            } else {
                s.objectWnd.SetCurrentObject(name);
                s.factorWnd.AttachObject(object);
                s.factorWnd.SelectFactor(row);
            }
        } else if (same) {
            if (applied) {
                s.RedrawObject(view.name.GetText(), view.row);
                journal::SelectOnlyFactorRow(s, view.row);
            }
        } else {
            s.objectWnd.SetCurrentObject(name);
            s.factorWnd.AttachObject(object);
            s.factorWnd.SelectFactor(0);
        }
    }
    s.UpdateFactorWndVisibility();
}

// The last step of both ends: the draw area redraws, the document is
// modified, the method editor's reference copy follows its factor.
void JournalStep::Finish() {
    s.drawWnd.redrawRequest = 1;
    s.Shell().SetModified(true);
    // A record that took the bound factor out of its object (its view named
    // no row, so nothing bound another) leaves the method editor on the
    // nearest factor still there, never on one the object no longer holds.
    QRKWFactorMethodWnd& method = s.methodWnd;
    if (method.Factor() != nullptr && method.Object() != nullptr && method.Object() == s.factorWnd.GetAttachedObject()) {
        const QDXObject& bound = *method.Object();
        const uint32_t count = bound.Factors.GetCount();
        const bool held = method.FactorIndex() >= 0 && uint32_t(method.FactorIndex()) < count &&
                          bound.Factors.GetAt(uint32_t(method.FactorIndex())) == method.Factor();
        if (!held && count > 0) {
            s.factorWnd.SelectFactor(std::min(std::max(method.FactorIndex(), 0), int32_t(count) - 1));
        } else if (!held) {
            // The object holds no factors any more (a bitmap or a link now):
            // bound again, to none.
            s.Unbind();
            s.factorWnd.SelectFactor(0);
        }
    }
    if (s.methodWnd.Factor() != nullptr) {
        CStr_base<1024> text;
        s.methodWnd.Factor()->WriteText(text);
        s.methodWnd.BeforeText.AssignString(text);
    } else {
        s.methodWnd.BeforeText.Assign("");
    }
}

void JournalStep::EndUndo(const Entry& entry, CStr_base<1024>& counterpart, bool applied, const View& view, bool pop) {
    CStr_base<64> row;
    row.Format("%d", view.savedRow);
    counterpart.Append("\n");
    counterpart.AppendString(s.objectWnd.currentObject);
    counterpart.Append("\n");
    counterpart.AppendString(row);
    PushCounterpart(counterpart);
    if (pop) Undos().PopBack();
    ViewRestore(entry, view, applied);
    MergeTagOf().Clear();
    SetMenu(editor_cmd::kUndoPosition, !Undos().IsEmpty());
    SetMenu(editor_cmd::kRedoPosition, true);
    Finish();
}

void JournalStep::EndRedo(const Entry& entry, bool applied, const View& view, bool pop) {
    Undos().UnPopBack();
    if (pop) Spare().Keep(*Redos().PopBack());
    ViewRestore(entry, view, applied);
    SetMenu(editor_cmd::kUndoPosition, true);
    SetMenu(editor_cmd::kRedoPosition, !Redos().IsEmpty());
    Finish();
}

void JournalStep::ReplaceFactor(const Entry& e, CStr_base<1024>* before) {
    const char* name = e.L(1);
    const uint32_t i = ReadIndex(e.L(2));
    QDXObject* object = Find(name);
    QDXFactor* factor = object != nullptr && object->Kind == QDXObject::kVector && i < object->Factors.GetCount()
                            ? object->Factors.GetAt(i)
                            : nullptr;
    if (before != nullptr) before->Assign("");
    if (factor == nullptr) return;
    const uint32_t kind = factor->Kind;
    const bool enabled = factor->Enabled;
    if (before != nullptr) factor->WriteText(*before);
    object->ReplaceFactorText(i, e.L(3));
    Invalidate(name);
    if (IsCurrent(name) && static_cast<int32_t>(i) == s.methodWnd.FactorIndex()) {
        if (factor->Kind != kind || factor->Enabled != enabled) s.factorWnd.RebuildList();
        s.methodWnd.BuildParameterRows();
        MethodRedraw();
    }
}

void JournalStep::MoveFactor(const Entry& e, View& view) {
    const char* name = e.L(1);
    const uint32_t i = ReadIndex(e.L(2));
    if (QDXObject* object = Find(name); object != nullptr) {
        if (journal::IsMoveUp(e.L(3)))
            object->SwapFactorWithPrevious(i);
        else
            object->SwapFactorWithNext(i);
    }
    Invalidate(name);
    if (IsCurrent(name)) Refresh(view);
}

void JournalStep::ReplacePalette(const Entry& e, CStr_base<1024>* before) {
    QDXPalette* palette = s.document.PaletteTables;
    if (palette != nullptr) {
        CStr_base<16384> previous;
        palette->WriteText(previous);
        if (before != nullptr) before->AssignString(previous);
        std::string text = std::string(e.L(1)) + "\n" + e.L(2) + "\n" + e.L(3);
        // A palette text that does not parse leaves the tables as they were.
        if (!palette->ParseText(text.c_str())) palette->ParseText(previous.GetText());
    }
    s.document.InvalidateObjects(false);
    // The pens that name entries show the palette as it is now: the layout
    // that would refresh them may be taken by another window first.
    s.methodWnd.RefreshPalettePens();
    MethodRedraw();
    HidePalettePreviews();
}

Applied JournalStep::UndoBase(const Entry& e, View& view) {
    Applied out;
    CStr_base<1024>& cp = out.counterpart;
    const char* name = e.L(1);
    QDXObject* object = Find(name);
    CStr_base<16384> definition;
    switch (e.row->kind) {
    case journal::kJournalNewObject:
        if (object != nullptr) object->WriteText(definition);
        Invalidate(name);
        s.LetGoOfObject(object);
        s.document.DeleteObject(name);
        s.BuildObjectList();
        Counterpart(cp, e, {"\n", name, "\n", definition.GetText()});
        break;
    case journal::kJournalNewFactor: {
        const uint32_t i = ReadIndex(e.L(2));
        CStr_base<1024> factorText;
        if (object != nullptr && object->Kind == QDXObject::kVector && i < object->Factors.GetCount()) {
            object->Factors.GetAt(i)->WriteText(factorText);
            Invalidate(name);
            object->DeleteFactor(i);
        } else {
            Invalidate(name);
        }
        if (IsCurrent(name)) Refresh(view);
        Counterpart(cp, e, {"\n", name, "\n", e.L(2), "\n", factorText.GetText()});
        break;
    }
    case journal::kJournalDelObject:
        s.document.AddObjectFromText(name, e.L(2));
        Invalidate(name);
        s.BuildObjectList();
        Counterpart(cp, e, {"\n", name, "\n"});
        break;
    case journal::kJournalDelFactor:
        if (object != nullptr) {
            object->WriteText(definition);
            ReplaceDefinition(*object, e.L(3), definition);
        }
        Invalidate(name);
        if (IsCurrent(name)) {
            Refresh(view);
            MethodRedraw();
        }
        s.BuildObjectList();
        Counterpart(cp, e, {"\n", name, "\n", e.L(2), "\n"});
        break;
    case journal::kJournalModObject:
        if (object != nullptr) {
            object->WriteText(definition);
            ReplaceDefinition(*object, e.L(2), definition);
        }
        Invalidate(name);
        if (IsCurrent(name)) {
            Refresh(view);
            MethodRedraw();
        }
        s.BuildObjectList();
        Counterpart(cp, e, {"\n", name, "\n", definition.GetText()});
        break;
    case journal::kJournalModFactor: {
        CStr_base<1024> before;
        ReplaceFactor(e, &before);
        Counterpart(cp, e, {"\n", name, "\n", e.L(2), "\n", before.GetText()});
        break;
    }
    case journal::kJournalMoveFactor:
        MoveFactor(e, view);
        Counterpart(cp, e, {"\n", name, "\n", e.L(2), "\n", e.L(3)});
        break;
    case journal::kJournalModPalette: {
        CStr_base<1024> before;
        ReplacePalette(e, &before);
        Counterpart(cp, e, {"\n", before.GetText()});
        break;
    }
    case journal::kJournalModBitmapArea: {
        DecodeBitmap(object);
        Area area;
        out.applied = journal::ReadAreaLine(e.L(2), area);
        if (out.applied && object != nullptr && AreaFits(area) && IsRasterReady() && object->Canvas.HasImage()) {
            // The counterpart's pixels are encoded straight into its text,
            // with room for the view lines the common end appends.
            const uint64_t view = 1 + uint64_t(s.objectWnd.currentObject.GetLength()) + 1 + 11;
            journal::WriteAreaText(name, e.L(2), object->Canvas, area, view, Spare(), cp);
            PutArea(*object, area, e.L(3));
        } else {
            Counterpart(cp, e, {"\n", name, "\n", e.L(2), "\n"});
        }
        Invalidate(name);
        MethodRedraw();
        break;
    }
    case journal::kJournalModBitmap: {
        DecodeBitmap(object);
        journal::PixelLine line;
        out.applied = ReadsInside(object, e.L(2), line);
        if (out.applied) {
            uint32_t* pixel = PixelOf(*object, line);
            const uint32_t previous = IsRasterReady() ? *pixel : 0u;
            if (IsRasterReady()) {
                *pixel = static_cast<uint32_t>(line.value);
                object->Canvas.DropOpacityMask();
            }
            CStr_base<64> value;
            journal::FormatPixelCounterpart(static_cast<uint32_t>(line.x), static_cast<uint32_t>(line.y), previous, value);
            Counterpart(cp, e, {"\n", name, "\n", value.GetText()});
        } else {
            Counterpart(cp, e, {"\n", name, "\n", e.L(2)});
        }
        Invalidate(name);
        MethodRedraw();
        break;
    }
    case journal::kJournalNop:
    default:
        out.applied = false;
        Counterpart(cp, e, {});
        break;
    }
    return out;
}

bool JournalStep::RedoBase(const Entry& e, View& view) {
    const char* name = e.L(1);
    QDXObject* object = Find(name);
    CStr_base<16384> definition;
    switch (e.row->kind) {
    case journal::kJournalNewObject:
        s.document.AddObjectFromText(name, e.L(2));
        Invalidate(name);
        s.BuildObjectList();
        return true;
    case journal::kJournalNewFactor:
        if (object != nullptr && object->Kind == QDXObject::kVector) object->InsertFactor(ReadIndex(e.L(2)), e.L(3));
        Invalidate(name);
        if (IsCurrent(name)) Refresh(view);
        return true;
    case journal::kJournalDelObject:
        s.LetGoOfObject(object);
        s.document.DeleteObject(name);
        Invalidate(name);
        s.BuildObjectList();
        return true;
    case journal::kJournalDelFactor:
        if (object != nullptr && object->Kind == QDXObject::kVector) object->DeleteFactor(ReadIndex(e.L(2)));
        Invalidate(name);
        if (IsCurrent(name)) Refresh(view);
        return true;
    case journal::kJournalModObject:
        if (object != nullptr) {
            object->WriteText(definition);
            ReplaceDefinition(*object, e.L(2), definition);
        }
        Invalidate(name);
        if (IsCurrent(name)) {
            Refresh(view);
            MethodRedraw();
        }
        s.BuildObjectList();
        return true;
    case journal::kJournalModFactor:
        ReplaceFactor(e, nullptr);
        return true;
    case journal::kJournalMoveFactor:
        MoveFactor(e, view);
        return true;
    case journal::kJournalModPalette:
        ReplacePalette(e, nullptr);
        return true;
    case journal::kJournalModBitmapArea: {
        DecodeBitmap(object);
        Area area;
        const bool applied = journal::ReadAreaLine(e.L(2), area);
        if (applied && object != nullptr && AreaFits(area) && IsRasterReady() && object->Canvas.HasImage())
            PutArea(*object, area, e.L(3));
        Invalidate(name);
        MethodRedraw();
        return applied;
    }
    case journal::kJournalModBitmap: {
        DecodeBitmap(object);
        journal::PixelLine line;
        const bool applied = ReadsInside(object, e.L(2), line);
        if (applied && IsRasterReady()) {
            *PixelOf(*object, line) = static_cast<uint32_t>(line.value);
            object->Canvas.DropOpacityMask();
        }
        Invalidate(name);
        MethodRedraw();
        return applied;
    }
    case journal::kJournalNop:
    default:
        return false;
    }
}

bool JournalStep::Undo() {
    if (Refused(Undos())) return false;
    // Settling may itself journal what a popup still held: the group is read
    // after it.
    Prepare();
    std::vector<Entry> group;
    if (Undos().IsEmpty() || !ReadGroup(Undos(), false, group)) return false;
    const size_t base = group.size() - 1;
    std::vector<View> views(group.size());
    // The value or definition a chained record's undo replaced.
    std::vector<CStr_base<16384>> replaced(group.size());

    // The chained records' own parts, newest first.
    for (size_t j = 0; j < base; ++j) {
        const Entry& e = group[j];
        views[j] = SaveView();
        Undos().PopBack();
        switch (e.row->kind) {
        case journal::kJournalModMetaEntry: {
            const CStr_base<64>* value = s.documentSettings.FindValue(e.L(1));
            replaced[j].Assign(value != nullptr ? value->GetText() : "");
            s.documentSettings.SetString(e.L(1), e.L(2));
            break;
        }
        case journal::kJournalSyncGhostEditNR:
            if (QDXObject* object = Find(e.L(1)); object != nullptr) {
                object->WriteText(replaced[j]);
                ReplaceDefinition(*object, e.L(2), replaced[j]);
            }
            Invalidate(e.L(1));
            break;
        case journal::kJournalRenameObject:
            s.document.ApplyRenameRecord(e.L(2));
            s.document.InvalidateObjects(false);
            if (views[j].name == e.rename.newName.c_str()) {
                views[j].name.Assign(e.rename.oldName.c_str());
                s.objectWnd.SetCurrentObject(e.rename.oldName.c_str());
            }
            break;
        default:
            break;
        }
    }

    // The base, with the common end.
    views[base] = SaveView();
    Applied result = UndoBase(group[base], views[base]);
    EndUndo(group[base], result.counterpart, result.applied, views[base], true);

    // The chained records' counterparts, from the base up.
    for (size_t j = base; j-- > 0;) {
        const Entry& e = group[j];
        CStr_base<1024> cp;
        switch (e.row->kind) {
        case journal::kJournalModMetaEntry:
            Counterpart(cp, e, {"\n", e.L(1), "\n", replaced[j].GetText(), "\n\n0"});
            PushCounterpart(cp);
            s.factorWnd.AttachObject(s.factorWnd.GetAttachedObject());
            break;
        case journal::kJournalSyncGhostEditNR:
            ParameterRows(e.L(1));
            Counterpart(cp, e, {"\n", e.L(1), "\n", replaced[j].GetText(), "\n\n0"});
            PushCounterpart(cp);
            break;
        case journal::kJournalSyncGhostEdit:
            if (QDXObject* object = Find(e.L(1)); object != nullptr) {
                CStr_base<16384> before;
                object->WriteText(before);
                ReplaceDefinition(*object, e.L(2), before);
            }
            Invalidate(e.L(1));
            ParameterRows(e.L(1));
            Counterpart(cp, e, {"\n", e.L(1), "\n\n\n0"});
            PushCounterpart(cp);
            break;
        case journal::kJournalRenameObject:
            s.objectWnd.SetCurrentObject(views[j].name.GetText());
            Counterpart(cp, e, {"\n", e.L(1), "\n"});
            s.BuildObjectList();
            s.objectWnd.redraw = 1;
            MethodRedraw();
            EndUndo(e, cp, false, views[j], false);
            break;
        default:
            break;
        }
    }
    BoundRedoJournal();
    return true;
}

bool JournalStep::Redo() {
    if (Refused(Redos())) return false;
    // Settling may journal what a popup still held, which forgets what could
    // be redone: the group is read after it.
    Prepare();
    std::vector<Entry> group;
    if (Redos().IsEmpty() || !ReadGroup(Redos(), true, group)) return false;
    const size_t base = group.size() - 1;
    std::vector<View> views(group.size());

    // The chained counterparts' own parts, newest first.
    for (size_t j = 0; j < base; ++j) {
        const Entry& e = group[j];
        views[j] = SaveView();
        Spare().Keep(*Redos().PopBack());
        switch (e.row->kind) {
        case journal::kJournalModMetaEntry:
            s.documentSettings.SetString(e.L(1), e.L(2));
            break;
        case journal::kJournalSyncGhostEditNR:
            if (QDXObject* object = Find(e.L(1)); object != nullptr) {
                CStr_base<16384> before;
                object->WriteText(before);
                ReplaceDefinition(*object, e.L(2), before);
            }
            Invalidate(e.L(1));
            break;
        default:
            break;
        }
    }

    // The base, with the common end.
    views[base] = SaveView();
    const bool applied = RedoBase(group[base], views[base]);
    EndRedo(group[base], applied, views[base], true);

    // The chained records back onto the undo journal, from the base up. A
    // SyncGhostEdit's referrer is not set again: the base's redo renumbers
    // the references itself.
    for (size_t j = base; j-- > 0;) {
        const Entry& e = group[j];
        switch (e.row->kind) {
        case journal::kJournalModMetaEntry:
            Undos().UnPopBack();
            s.factorWnd.AttachObject(s.factorWnd.GetAttachedObject());
            break;
        case journal::kJournalSyncGhostEditNR:
        case journal::kJournalSyncGhostEdit:
            ParameterRows(e.L(1));
            Undos().UnPopBack();
            break;
        case journal::kJournalRenameObject:
            s.document.RenameObject(e.rename.oldName.c_str(), e.rename.newName.c_str(), e.rename.referencesFollow, nullptr);
            s.document.InvalidateObjects(false);
            if (views[j].name == e.rename.oldName.c_str()) {
                views[j].name.Assign(e.rename.newName.c_str());
                s.objectWnd.SetCurrentObject(e.rename.newName.c_str());
            }
            s.BuildObjectList();
            s.objectWnd.redraw = 1;
            MethodRedraw();
            EndRedo(e, false, views[j], false);
            break;
        default:
            break;
        }
    }
    return true;
}

}  // namespace

bool SC_Main::Undo() { return JournalStep(*this).Undo(); }
bool SC_Main::Redo() { return JournalStep(*this).Redo(); }

bool SC_Main::RevertLast() {
    if (!Undo()) return false;
    if (!m_redoJournal.IsEmpty()) m_spareText.Keep(*m_redoJournal.PopBack());
    if (platform::IMenuBar* menu = m_shell.GetMenuBar(); menu != nullptr)
        menu->EnableItem(editor_cmd::kMenuEdit, editor_cmd::kRedoPosition, !m_redoJournal.IsEmpty());
    return true;
}
