// The Z key of the method editor: the grid select over a factor's source
// object, choosing the source corner cell by cell. The cell size is the
// source-size pair (field 3) for the kinds the kind table says, else the
// drawn-size pair (field 2).
#include "document/model/QDXCtrl.h"
#include "document/model/QDXFactor.h"
#include "editor/EditorInputs.h"
#include "editor/Scene.h"
#include "editor/method/FactorKindTable.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/method/FactorTypeVocabulary.h"
#include "host/InputMgr.h"

namespace {

bool GridSelectKindIn(uint32_t kind, uint32_t lo, uint32_t hi) noexcept { return kind >= lo && kind <= hi; }

}  // namespace

void QRKWFactorMethodWnd::ProcessGridSelectKey(CQRKInputMgr& input) {
    if (m_factor == nullptr) return;
    const QDXFactor& f = *m_factor;
    const uint32_t k = f.Kind;
    if (!IsObjectReferencingFactorType(f) || GridSelectKindIn(k, 1101, 1104) || GridSelectKindIn(k, 1107, 1199))
        return;
    if (input.IsModifierDown(editor_input::kCtrl) || !input.PeekPressed(editor_input::kZ)) return;
    QDXObject* source = m_scene.document.FindObject(f.SourceName.GetText());
    if (source == nullptr) return;
    const QRKWEditWnd2& size = EditWnd2Pool[FactorKindCellSizeFromSource(k) ? 3 : 2];
    const int32_t cellWidth = size.BoundInt1 != nullptr ? *size.BoundInt1 : 0;
    const int32_t cellHeight = size.BoundInt2 != nullptr ? *size.BoundInt2 : 0;
    m_scene.gridSelectWnd.Open(source, &EditWnd2Pool[1], cellWidth, cellHeight);
}
