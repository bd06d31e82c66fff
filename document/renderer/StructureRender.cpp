// The structural kinds: ghosts, frames, transforms, target lists, masks.
// SetMaskRef has no drawing of its own here and answers with RenderKindWithoutBranch.
//
// GhostFactor, SetMask, ClearMask and SetMaskRef act on the object being
// drawn, so the object renderer handles them in its own list; they reach the
// factor renderer only from inside a ghost object or a Foreach, where there is
// no such object to act on.
#include "document/renderer/FrameTransformRender.h"
#include "document/renderer/MappingRender.h"
#include "document/renderer/RenderMessages.h"
#include "document/renderer/RenderTable.h"
#include "document/renderer/TargetListRender.h"

namespace {

bool RenderGhostFactorHere(FactorFrame& frame) {
    AppendRenderText(frame.ErrorText(), render_text::kGhostCreateFailed);
    return false;
}

bool RenderMaskHere(FactorFrame& frame) {
    AppendRenderText(frame.ErrorText(), render_text::kMaskNotGhosted);
    return false;
}

constexpr RenderRow kStructureRows[] = {
    {1101, RenderGhostFactorHere},  // GhostFactor(
    {1102, RenderGhostObjectBranch},  // GhostObject(
    {1103, frame_transform::DrawFrame},  // DrawFrame(
    {1104, frame_transform::Transform},  // Transform(
    {1105, frame_transform::DiagramTransform},  // DiagramTransform(  map mode: not layer-safe (overwrites the canvas)
    {1106, frame_transform::DiagramTransform2},  // DiagramTransform2(  map mode: not layer-safe (overwrites the canvas)
    {1107, mapping_render::XYMappingMatrix},  // XYMappingMatrix(
    {1108, mapping_render::RAMappingMatrix},  // RAMappingMatrix(
    {1109, frame_transform::ExInfo},  // ExInfo(
    {1110, RenderTargetList},  // TargetList(
    {1111, RenderForeach},  // Foreach(
    {1112, mapping_render::AffineTransform},  // AffineTransform(
    {1113, RenderMaskHere},  // SetMask(
    {1114, RenderMaskHere},  // ClearMask()
    {1115, RenderKindWithoutBranch},  // SetMaskRef( (no drawing of its own here: F7)
    {1116, frame_transform::HomographyTransform},  // HomographyTransform(
    {1117, frame_transform::Draw3D},  // 3DDraw(
    {1118, frame_transform::Draw3DSphere},  // 3DSphere(
};

}  // namespace

const RenderFamily kStructureRender = MakeRenderFamily(kStructureRows);
