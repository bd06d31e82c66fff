#pragma once
// The seam between a document and what draws its objects.
//
// QDXObject::Render calls the document's own renderer
// (document/renderer/ObjectRender.h) directly. A document may be given
// another renderer instead (CQDXCtrl::SetObjectRenderer): tests put in their
// own to watch or fake the drawing of that document's objects. Nothing of
// this is process-wide.
#include <memory>

#include "foundation/strings/Str.h"

class QDXObject;

class IObjectRenderer {
public:
    virtual ~IObjectRenderer() = default;

    // Brings the object's canvas up to date as its kind requires; the fast flag
    // already includes the document's ForceFast and the object's FastDraw. On
    // failure appends the reason to errorText (when given) and returns false.
    virtual bool Render(QDXObject& object, bool fast, CStr_base<64>* errorText) = 0;
};

// The render context (document/renderer/RenderContext.h) that the document's
// renderer keeps with a document between its draws.
struct RenderContext;
struct RenderContextDeleter {
    void operator()(RenderContext* context) const noexcept;  // ObjectRender.cpp
};
using KeptRenderContext = std::unique_ptr<RenderContext, RenderContextDeleter>;
