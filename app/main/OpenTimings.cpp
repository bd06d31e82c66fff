/*
 * Times the command-line open when asked, standing in for the window's busy cursor and passing
 * each Show and Restore on to it. The first outermost busy span is taken as the load. After each
 * frame, the first frame whose shown object is drawn prints the three spans in milliseconds and
 * quits the dialog.
 */
#include "app/main/OpenTimings.h"

#include <cstdio>
#include <cstdlib>

#include "app/dialog/OutlinecrafterDlg.h"
#include "platform/qt/QtHostWindow.h"

namespace {

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

bool COpenTimingHooks::IsRequested() noexcept {
    // A set but empty variable counts as not asking.
    const char* value = std::getenv("OC_OPEN_TIMINGS");
    return value != nullptr && *value != 0;
}

void COpenTimingHooks::Started(ProgramSession& session) { m_cursor = session.window.Services().waitCursor; }

void COpenTimingHooks::Show() {
    if (m_cursor != nullptr) m_cursor->Show();
    // The first busy span is the command line's load.
    if (m_depth++ == 0 && !m_loadStarted) {
        m_loadStarted = true;
        m_loadStart = Clock::now();
    }
}

void COpenTimingHooks::Restore() {
    if (m_cursor != nullptr) m_cursor->Restore();
    // The span ends when the depth falls back to zero, so each Show needs its matching Restore.
    if (--m_depth == 0 && m_loadStarted && !m_loadDone) {
        m_loadDone = true;
        m_loadEnd = Clock::now();
    }
}

void COpenTimingHooks::AfterFrame(ProgramSession& session) {
    if (m_reported || !m_loadDone) return;
    // The frame that drew the object into the draw area also presented it.
    const QDXObject* shown = session.dialog.GetEditorScene().drawWnd.GetShownObject();
    if (shown == nullptr || shown->RenderState != QDXObject::kDrawn) return;
    const Clock::time_point now = Clock::now();
    m_reported = true;
    std::printf("open-timings: load=%.1f render=%.1f present=%.1f\n", Milliseconds(m_loadEnd - m_loadStart),
                Milliseconds(now - m_loadEnd), Milliseconds(now - m_start));
    std::fflush(stdout);
    session.dialog.Quit();
}
