// Small operations of the editor scene that the panels and the main dialog
// share: re-rendering an object with the views that show it, the copied image
// and the built-in object that shows it, the paste image and the factor list's
// visibility. The object list has a file of its own (ObjectList.cpp).
#include <new>
#include <utility>

#include "document/model/QDXCtrl.h"
#include "editor/Scene.h"
#include "foundation/util/Utilities.h"
#include "platform/MessageBox.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace {

// "メモリが不足しています"
constexpr char kOutOfMemory[] =
    "\x83\x81\x83\x82\x83\x8A\x82\xAA\x95s\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7";

// A literal look-up: no template names, and "_PrevObject" finds the built-in.

// The sprite becomes one transparent pixel (its block kept when large
// enough). False when the raster library is not ready.
bool MakeTransparentPixel(CSprite& sprite) {
    if (!sprite.RecreateIfReady(1, 1)) return false;
    sprite.FillAllIfReady(0);
    return true;
}

}  // namespace

bool SC_Main::RedrawObject(const char* name, int32_t index) {
    CStr_base<64>* message = &drawWnd.errorText;
    if (!document.RenderForEditor(name, static_cast<uint32_t>(index), false, message)) return false;
    if (modeWnd.GetDisplayMode() == QRKWModeWnd::kModeTrace)
        document.RenderAffectedObject(modeWnd.traceName.GetText(), false, message);
    if (drawWnd.animation.on) document.RenderAffectedObject(drawWnd.animation.objectName.GetText(), false, message);
    return true;
}

bool SC_Main::AddDroppedImage(const char* name, const char* definition, CSprite&& image) {
    if (!document.AddObjectFromText(name, definition)) return false;
    if (QDXObject* object = document.FindObject(name); object != nullptr) object->TakeLinkedImage(std::move(image));
    // One undo step takes the object away again.
    RecordEdit(journal::NewObjectRecord(name));
    BuildObjectList();
    return true;
}

bool SC_Main::RenderCopiedImageObject(QDXObject* object, bool, CStr_base<64>* message) {
    if (object == nullptr || object->CallbackContext == nullptr) return false;
    const SC_Main& scene = *static_cast<const SC_Main*>(object->CallbackContext);
    const CSprite& copied = scene.CopyBuffer;
    CSprite& canvas = object->Canvas;
    const int32_t width = copied.GetWidth();
    const int32_t height = copied.GetHeight();
    if (copied.HasImage() && width > 0 && height > 0) {
        bool made = false;
        try {
            made = canvas.RecreateIfReady(width, height);
        } catch (const std::bad_alloc&) {
            made = false;
        }
        if (!made) {
            // Nothing of the copied image can be shown on the old canvas:
            // the object is not drawn, with or without a message.
            if (message != nullptr) message->Assign(kOutOfMemory);
            return false;
        }
        object->Width = width;
        object->Height = height;
        object->RenderState = QDXObject::kNotDrawn;
        if (IsRasterReady()) canvas.DrawCopy(0, 0, copied, 0, 0, width, height);
        return true;
    }
    if (!MakeTransparentPixel(canvas)) {
        if (message == nullptr) return true;
        message->Assign(kOutOfMemory);
        return false;
    }
    object->Width = 1;
    object->Height = 1;
    object->RenderState = QDXObject::kNotDrawn;
    return true;
}

bool SC_Main::RefreshCopiedImage() {
    QDXObject* source = document.FindObject(PasteSourceName.GetText());
    if (source != nullptr && source->Render(false, nullptr)) {
        int32_t width = SelectionWidth;
        int32_t height = SelectionHeight;
        const int32_t turns = static_cast<int32_t>((PasteFlags >> 2) & 3u);
        const int32_t mirror = static_cast<int32_t>(PasteFlags & 3u);
        // Made in the source's orientation, so that the turn gives the
        // selection's size.
        if (turns & 1) std::swap(width, height);
        // A selection of up to 10000 x 10000 pixels asks for 400 MB: when
        // that cannot be had the paste keeps the image it had (a failed
        // allocation leaves the old block and size in place) and the user is
        // told, rather than the program ending. A size the sprite refuses
        // outright leaves a transparent pixel, as below.
        bool made = false;
        try {
            made = PasteImage.RecreateIfReady(width, height);
        } catch (const std::bad_alloc&) {
            ShowMessageBox(kNoMemoryMessage, platform::MB_OK);
            return false;
        }
        if (made) {
            const CSprite& canvas = source->Canvas;
            PasteImage.FillAllIfReady(0);
            PasteImage.DrawCopy(0, 0, canvas, 0, 0, canvas.GetWidth(), canvas.GetHeight());
            if (mirror != 0) PasteImage.Mirror(0, 0, width, height, mirror);
            if (turns != 0) PasteImage.RotateQuarter(turns);
            return true;
        }
        MakeTransparentPixel(PasteImage);
        return false;
    }
    if (!IsRasterReady()) return false;
    MakeTransparentPixel(PasteImage);
    return false;
}

bool SC_Main::UpdateFactorWndVisibility() {
    const QDXObject* attached = factorWnd.GetAttachedObject();
    factorWnd.ShowWindow(attached != nullptr && attached->Kind == QDXObject::kVector);
    return true;
}
