// The editor scene's rules over the document, each kept in one place: the
// editor brought to rest before anything outside the method editor changes
// the document, an object let go of before it goes, the method editor's
// binding, and the journals' rings.
#include "document/model/QDXCtrl.h"
#include "editor/Scene.h"

namespace {

// Whether `factor` is one of the object's own factors.
bool HoldsFactor(const QDXObject& object, const QDXFactor* factor) {
    if (factor == nullptr) return false;
    for (const QDXFactor* own : object.Factors)
        if (own == factor) return true;
    return false;
}

}  // namespace

void SC_Main::SettleEditor() {
    // A selection operation shown in a bitmap or a floating paste was never
    // made part of the bitmap: its pixels go, the tools go idle.
    m_bitmapTool = BitmapTool::kIdle;
    if (drawWnd.HasTemporaryObject()) drawWnd.ReleaseTemporaryObject();
    methodWnd.HoverBitmapTool = -1;

    // The method editor's text edit, value drag, list popup or object pick,
    // and its fields' own edits and drags, end without touching the factor.
    methodWnd.DropInteraction();
    for (QRKWEditWnd1& field : methodWnd.EditWnd1Pool) field.EndInteraction();
    for (QRKWEditWnd2& field : methodWnd.EditWnd2Pool) field.EndInteraction();
    for (QRKWColorWnd& editor : methodWnd.ColorWndPool) editor.EndFieldInteractions();
    for (QRKWHSVLWnd& editor : methodWnd.HSVLWndPool) editor.EndFieldInteractions();

    // The factor list's move ends as its release does, its popup closes.
    factorWnd.SettleInteraction();

    // The popups that edit a factor or an object commit what they hold, as
    // leaving them does, and close; so do the palette editors.
    CloseSubEditorPopups();
    vectorScaleWnd.CloseEditor();
    ClosePaletteEditors();

    if (objectPickRequester != nullptr) {
        objectListPopup.Hide();
        objectPickRequester = nullptr;
    }
    colorLogWnd.Requester = nullptr;
    methodWnd.RebuildRows = true;
    drawWnd.redrawRequest = 1;
    drawWnd.repredictRequest = 1;
}

void SC_Main::ForgetObject(const QDXObject* object) {
    if (object == nullptr) return;
    drawWnd.ForgetObject(object);
    // The bitmap tools and the popups belong to the bound object: they end
    // with the binding, which goes first so that no popup commits into it.
    if (methodWnd.m_object == object) {
        m_bitmapTool = BitmapTool::kIdle;
        Unbind();
        CloseSubEditorPopups();
    }
    if (vectorScaleWnd.object == object) vectorScaleWnd.CloseEditor();

    // The editor preview's cache: the edited factor and the objects its
    // edits make stale.
    if (HoldsFactor(*object, document.EditedFactor)) {
        document.EditedFactor = nullptr;
        document.AffectedObjects.RemoveAll();
    } else {
        document.AffectedObjects.Remove(object->Name.GetText());
    }
    if (factorInfoWnd.object == object) {
        factorInfoWnd.object = nullptr;
        if (factorInfoWnd.IsShown()) factorInfoWnd.ShowWindow(false);
    }
}

void SC_Main::LetGoOfObject(QDXObject* object) {
    if (object == nullptr) return;
    ForgetObject(object);
    if (factorWnd.GetAttachedObject() != object) return;
    QDXObject* master = document.FindObject(kMasterName);
    if (master == object) master = nullptr;
    objectWnd.SetCurrentObject(master != nullptr ? kMasterName : "");
    factorWnd.AttachObject(master);
    if (master != nullptr) factorWnd.SelectFactor(0);
}

void SC_Main::LetGoOfDocument() {
    SettleEditor();
    // The palette editor's answer to the colour editor it was opened from
    // belongs to a factor of this document: the colour editor must not take
    // it up into the next one.
    paletteWnd.request.Forget();
    drawWnd.ForgetDocument();
    Unbind();
    factorInfoWnd.object = nullptr;
    if (factorInfoWnd.IsShown()) factorInfoWnd.ShowWindow(false);
    factorWnd.AttachObject(nullptr);
    // A click or key that reached the host in this frame was aimed at the
    // document that goes: it must not act on the one that follows.
    inputMgr.ForgetPresses();
}

void SC_Main::CloseSubEditorPopups() {
    methodWnd.ColorMatrixEditor.CloseEditor();
    methodWnd.XYMatrixEditor.CloseEditor();
    methodWnd.RAMatrixEditor.CloseEditor();
    methodWnd.DisplacementEditor.CloseEditor();
    methodWnd.ExCtrl.CloseEditor();
}

bool SC_Main::Bind(QDXObject* object, int32_t index) { return methodWnd.SetFactor(object, index); }

void SC_Main::Unbind() {
    methodWnd.m_object = nullptr;
    methodWnd.m_factor = nullptr;
    methodWnd.m_factorIndex = 0;
    // The preview's cache was made for the binding.
    document.AffectedObjects.RemoveAll();
    document.EditedFactor = nullptr;
    methodWnd.RebuildRows = true;
}

void SC_Main::FollowBoundFactor(int32_t index) { methodWnd.m_factorIndex = index; }

bool SC_Main::CreateJournals() {
    bool ok = m_undoJournal.GetCapacity() != 0 || m_undoJournal.Create(kJournalCapacity);
    ok = (m_redoJournal.GetCapacity() != 0 || m_redoJournal.Create(kJournalCapacity)) && ok;
    return ok;
}
