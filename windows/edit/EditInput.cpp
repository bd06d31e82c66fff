// The edit core's input: keyboard, characters, input method and mouse. Until
// the handlers are wired to the host's text-input hook and the widget's frame
// pass, they answer without acting; the edits they dispatch onto (TypeChar,
// DeleteForward, BreakLine, DropSelection ...) live with the model.
#include "windows/edit/EditCore.h"

bool CQRKEditCore::OnLButtonDown(int32_t, int32_t, bool, bool) { return false; }
bool CQRKEditCore::OnLButtonDblClk(int32_t, int32_t, bool, bool) { return false; }
bool CQRKEditCore::OnLButtonUp(int32_t, int32_t, bool, bool) { return false; }
bool CQRKEditCore::OnRButtonDown(int32_t, int32_t, bool, bool) { return true; }
bool CQRKEditCore::OnRButtonDblClk(int32_t, int32_t, bool, bool) { return true; }
bool CQRKEditCore::OnRButtonUp(int32_t, int32_t, bool, bool) { return true; }
bool CQRKEditCore::OnMButtonDown(int32_t, int32_t, bool, bool) { return true; }
bool CQRKEditCore::OnMButtonDblClk(int32_t, int32_t, bool, bool) { return true; }
bool CQRKEditCore::OnMButtonUp(int32_t, int32_t, bool, bool) { return true; }
bool CQRKEditCore::OnMouseMove(int32_t, int32_t) { return true; }
bool CQRKEditCore::OnMouseWheel(int32_t) { return true; }
bool CQRKEditCore::OnKeyDown(uint32_t, bool, bool) { return false; }
bool CQRKEditCore::OnKeyUp(uint32_t, bool, bool) { return true; }
bool CQRKEditCore::OnChar(uint32_t) { return false; }
void CQRKEditCore::OnImeComposition(IQRKEditIme*, uint64_t, int64_t) {}
void CQRKEditCore::OnImeStartComposition(IQRKEditIme*) { m_composing = true; }
void CQRKEditCore::OnImeEndComposition() { m_composing = false; }
bool CQRKEditCore::IsComposing() { return m_composing; }
void CQRKEditCore::OnImeNotify() {}
void CQRKEditCore::OnProcess(bool) {}
bool CQRKEditCore::HandleMessage(IQRKEditIme*, const platform::WindowMessage&) { return false; }
void CQRKEditCore::ApplyCaretSelection(uint32_t, uint32_t, bool) {}
