// The draw area's animation preview and grid settings.
#include "editor/panels/DrawWnd.h"

bool QRKWDrawWnd::AnimationTestCommand(bool) { return true; }
bool QRKWDrawWnd::GridCommand(bool) { return true; }
bool QRKWDrawWnd::LoadAnimationTestSettings() { return true; }
bool QRKWDrawWnd::SaveAnimationTestSettings() { return true; }
bool QRKWDrawWnd::LoadGridSettings() { return true; }
bool QRKWDrawWnd::SaveGridSettings() { return true; }
bool QRKWDrawWnd::StepAnimation() { return false; }
void QRKWDrawWnd::DrawAnimationBox() {}
