// The method editor's commit of a factor edit and the place of its
// referenced-object row.
//
// Every change of the bound factor, whichever widget or sub-editor made it,
// has already been written into the factor record; the commit turns it into
// what the rest of the editor sees: the object and its dependants drawn
// again, a new prediction, and one "ModFactor" journal record holding the
// factor's text from before the change (kept since the last commit or the
// binding), so that undo restores it. Commits in a row with one tag merge
// into one undo step by the journal's rule.
#include "document/model/QDXCtrl.h"
#include "document/model/QDXFactor.h"
#include "editor/Scene.h"
#include "editor/method/FactorKindTable.h"
#include "editor/method/FactorMethodWnd.h"

bool QRKWFactorMethodWnd::CommitFactorEdit(const journal::MergeTag& tag, bool rebuild, bool moveOnly) {
    if (m_object == nullptr || m_object->Kind != QDXObject::kVector) return false;
    if (rebuild) RebuildRows = true;
    QDXObject& object = *m_object;
    const char* name = object.Name.GetText();
    if (!object.IsReadyBitmap())
        object.RenderState = QDXObject::kNotDrawn;
    m_scene.document.InvalidateDependents(name);
    // A move of the factor the edit cache was prepared for keeps the cache:
    // it holds only what does not depend on that factor, and the preview
    // render draws the moved factor over it. Preparing it again would cost
    // about a full render on every frame of a value drag. A failed render,
    // or a cache left inactive by one, is prepared again.
    CQDXCtrl& document = m_scene.document;
    const bool cacheKept = moveOnly && m_factor != nullptr && document.EditedFactor == m_factor && object.CacheActive &&
                           object.CacheEditIndex == m_factorIndex && m_scene.drawWnd.errorText.IsEmpty();
    // Drawn again only when the view shows a render (or its failure): a
    // commit before the first render leaves the drawing to the draw area.
    if (!cacheKept && (!m_scene.drawWnd.errorText.IsEmpty() || document.EditedFactor != nullptr))
        m_scene.RedrawObject(name, m_factorIndex);
    CommitNotice = true;
    m_scene.RecordEdit(journal::ModFactorRecord(name, static_cast<uint32_t>(m_factorIndex), BeforeText.GetText()), tag);
    if (m_factor != nullptr) {
        CStr_base<1024> text;
        if (m_factor->WriteText(text)) BeforeText.AssignString(text);
    }
    return true;
}

int32_t QRKWFactorMethodWnd::ObjectRowTop(uint32_t kind) noexcept {
    const FactorKindEditing* e = FindFactorKindEditing(kind);
    return e != nullptr ? e->objectRowTop : kDefaultObjectRowTop;
}
