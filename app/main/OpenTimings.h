#pragma once
// The opt-in timing of opening a document from the command line, for the
// open benchmark (bench/editor_open_bench.cpp): with the environment variable
// OC_OPEN_TIMINGS set, main() runs the program with these hooks, which print
// one line once the first frame showing the document has been presented and
// then end the program:
//
//   open-timings: load=L render=R present=P
//
// in milliseconds: L the document command's load (the busy cursor's span),
// R from the end of the load to the end of the first frame whose draw area
// shows the drawn document, P from the start of the process's program entry
// to that same moment. Nothing of this runs without the variable.
#include <chrono>

#include "app/main/Program.h"
#include "platform/WaitCursor.h"

class COpenTimingHooks final : public IProgramHooks, public platform::IWaitCursor {
public:
    COpenTimingHooks() noexcept : m_start(Clock::now()) {}

    // The environment asks for the timings.
    static bool IsRequested() noexcept;

    // IProgramHooks.
    platform::IWaitCursor* WaitCursor() override { return this; }
    void Started(ProgramSession& session) override;
    void AfterFrame(ProgramSession& session) override;
    int Finished(int status) override { return m_reported ? status : 1; }

    // IWaitCursor: the window's own cursor, timed.
    void Show() override;
    void Restore() override;

private:
    using Clock = std::chrono::steady_clock;

    Clock::time_point m_start;
    Clock::time_point m_loadStart;
    Clock::time_point m_loadEnd;
    platform::IWaitCursor* m_cursor = nullptr;
    int m_depth = 0;
    bool m_loadStarted = false;
    bool m_loadDone = false;
    bool m_reported = false;
};
