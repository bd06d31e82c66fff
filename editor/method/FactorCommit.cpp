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
    const auto in = [kind](uint32_t lo, uint32_t hi) { return kind >= lo && kind <= hi; };
    if (in(301, 399) || in(931, 934)) return 180;
    if (kind == 1101 || kind == 1102 || kind == 1104) return 55;
    if (kind == 1105 || kind == 1106) return 80;
    if (kind == 1107 || kind == 1108 || kind == 1112) return 205;
    if (in(1116, 1118)) return 55;
    if (in(1201, 1299) || kind == 1301 || kind == 1351 || kind == 1381) return 180;
    if (kind == 1302 || kind == 1352 || kind == 1382) return 253;
    if (in(1303, 1307) || in(1353, 1357) || in(1383, 1387)) return 278;
    return 155;
}
