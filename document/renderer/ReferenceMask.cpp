// SetMaskRef: a draw mask shaped like another factor's outline.
//
// The referenced factor (a shape or path of the same object, or a GhostFactor
// borrowing one) builds its outline with the object's scales, the outline's
// coverage is filled into the object's mask canvas, and that canvas opens the
// mask over the whole object: what the later factors draw survives only
// inside the shape. The referenced factor's enabled flag plays no part.
#include <new>

#include "document/model/QDXCtrl.h"
#include "document/renderer/ObjectRender.h"
#include "document/renderer/RenderMessages.h"
#include "document/renderer/ShapeRender.h"
#include "raster/surface/sprite/RasterLibrary.h"

bool RenderReferenceMask(RenderContext&, QDXObject& object, QDXFactor& factor, bool fast, const char* previousName,
                         CStr_base<64>* errorText) {
    // Only "_PrevObject" is resolved through a GhostFactor here: a mask is
    // opened at the top of an object's list, where no template arguments exist.
    QDXFactor* target = nullptr;
    switch (shape_render::FindOutlineFactor(object.Owner, &object, factor.RefNumber1, nullptr, previousName, target)) {
    case shape_render::OutlineLookup::kFound: break;
    case shape_render::OutlineLookup::kBadNumber:
        AppendNamedText(errorText, factor.Name.GetText(), render_text::kInvalidReference);
        return false;
    case shape_render::OutlineLookup::kNoOutline:
        AppendNamedText(errorText, target->Name.GetText(), render_text::kNoOutline);
        return false;
    }
    if (!target->BuildDiagram(object.ScaleX, object.ScaleY, object.ScaleThickness, errorText)) return false;

    object.EndMask();
    if (!RecreateObjectCanvas(object.MaskCanvas, object.Width, object.Height, errorText)) return false;
    if (IsRasterReady()) {
        DiagramInfo& outline = target->Diagram;
        CSprite& mask = object.MaskCanvas;
        outline.SetRefusedElement(DiagramInfo::kNoRefusal);
        const bool filled = fast ? mask.FillDiagramAlphaAa0(0, 0, mask.GetWidth(), mask.GetHeight(), outline, 255)
                                 : mask.FillDiagramAlphaAa16(0, 0, mask.GetWidth(), mask.GetHeight(), outline, 255);
        // A refused outline would leave the mask empty and hide everything
        // after it without a word.
        if (!filled && shape_render::ReportArcRefusal(outline, target->Name.GetText(), errorText)) return false;
    }
    return BeginMask(object, 0, 0, object.Width, object.Height, &object.MaskCanvas, 0, 0, errorText);
}
