/*
 * Keeps the living default-frame registrations in a doubly linked chain whose newest member is
 * held in a file-level pointer. A frame whose connector is still unlinked is connected to that
 * newest registration's resource in NewWindow, before its window is created.
 */
#include "windows/widgets/FrameWindow.h"

namespace {

// The newest living registration; the GUI thread's only.
QRKWFrame::DefaultFrameRegistration* g_newestDefaultFrame = nullptr;

}  // namespace

QRKWFrame::DefaultFrameRegistration::DefaultFrameRegistration(IQRKDrawResource* resource) noexcept
    : m_resource(resource), m_older(g_newestDefaultFrame) {
    if (m_older != nullptr) m_older->m_newer = this;
    g_newestDefaultFrame = this;
}

QRKWFrame::DefaultFrameRegistration::~DefaultFrameRegistration() {
    if (m_older != nullptr) m_older->m_newer = m_newer;
    // Only the newest registration has no newer neighbour, so only its removal moves the head.
    // Destroying B in A, B, C relinks A and C, and C stays the default.
    if (m_newer != nullptr) {
        m_newer->m_older = m_older;
    } else {
        g_newestDefaultFrame = m_older;
    }
}

IQRKDrawResource* QRKWFrame::GetDefaultFrameResource() noexcept {
    return g_newestDefaultFrame != nullptr ? g_newestDefaultFrame->GetResource() : nullptr;
}

bool QRKWFrame::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                          IQRKWnd* relative, int32_t linkType, uint32_t drawMode, uint32_t focusRouting, bool visible,
                          uint8_t level) {
    if (!m_connector.IsLinked()) {
        // Without a default the window is still created, unconnected.
        if (IQRKDrawResource* resource = GetDefaultFrameResource(); resource != nullptr) {
            if (!m_connector.Connect(resource)) return false;
        }
    }
    return QRKWDRHost::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting, visible,
                                 level);
}
