// The acceptance driver's script: parsing (every bad line is refused before
// anything runs, with its line number), the messages each command becomes and
// the frames they take, and the answers to message boxes, file dialogs, font
// dialogs and template dialogs.
#include "tests/app/ProgramScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/ModalDialog.h"
#include "platform/image/ImageCodec.h"
#include "tests/support/TempFolder.h"

namespace {

using acceptance::ParseScript;
using acceptance::ScriptRunner;
using acceptance::Step;

// What the program received, frame by frame.
struct Received {
    // Taken from the fake's frame counter at the moment of delivery, so a message sent from inside
    // a hook carries the same frame as the message that opened the hook.
    int frame;
    // The message code exactly as delivered, with no translation between message kinds.
    uint32_t code;
    uintptr_t wParam;
    intptr_t lParam;
    // Each dropped file's path and whether it was representable; it stays empty for messages whose
    // fileCount is zero.
    std::vector<std::pair<std::string, bool>> files;
};

// Records what the runner asks of the program, and never pumps messages itself. The test's frame
// loop keeps `frame`, and messages handed to Post wait in `posted` until that loop delivers them.
class FakeProgram final : public acceptance::IProgramInput {
public:
    // Only the frame loops in the tests move this counter; the fake reads it but never advances
    // it.
    int frame = 0;
    std::vector<Received> messages;
    // Client points handed to MovePointer, in order; only commands that move the pointer add to
    // it.
    std::vector<std::pair<int32_t, int32_t>> pointer;
    // MoveCursor stores its points as given, with no ClientToScreen offset, so a value here is the
    // script's own screen point.
    std::vector<std::pair<int32_t, int32_t>> cursor;  // screen points given to the cursor service
    // A name is added once, on the first PhotoTaken call for it; later calls with the same name
    // add nothing.
    std::vector<std::string> announced;
    // One counter shared by all photographs and never reset. With 3, the first name is taken on
    // its fourth call; every later name then finds the counter at zero and is taken at once.
    int photoFramesLeft = 0;  // frames a photograph takes
    // Set by EndProgram. The frame loops stop on it, and tests compare it to tell a runner-ended
    // program from one closed by `quit`.
    bool ended = false;
    // Runs inside a delivery, as a box or dialog opened by a command would.
    std::function<void(const platform::WindowMessage&)> onDeliver;

    // The message is recorded before the hook runs. A hook that reenters the runner, for example
    // to show a box or run a dialog, therefore cannot reorder the record.
    void Deliver(const platform::WindowMessage& m) override {
        Received r{frame, m.code, m.wParam, m.lParam, {}};
        // Only the first fileCount entries of m.files are read, copying each path and its
        // representable flag.
        for (int32_t i = 0; i < m.fileCount; ++i) r.files.emplace_back(m.files[i].path, m.files[i].representable);
        messages.push_back(r);
        // The hook runs inside the runner's step. This is how a box or dialog opened by a command
        // reaches the runner while that command is still being performed.
        if (onDeliver) onDeliver(m);
    }
    // Posted messages arrive with the next frame's.
    std::vector<platform::WindowMessage> posted;
    // Kept rather than delivered. RunToEnd hands these over at the start of the next frame, before
    // that frame's runner.Frame.
    void Post(const platform::WindowMessage& m) override { posted.push_back(m); }
    void MovePointer(int32_t x, int32_t y) override { pointer.emplace_back(x, y); }
    void MoveCursor(int32_t x, int32_t y) override { cursor.emplace_back(x, y); }
    // A fixed offset makes screen points differ from client points. For example, client (30, 40)
    // becomes (130, 240), which the wheel test checks.
    void ClientToScreen(int32_t& x, int32_t& y) override {
        x += 100;
        y += 200;
    }
    // The first call for a name announces it; repeated calls with the same name stand for later
    // frames that still hold that state.
    bool PhotoTaken(const std::string& name) override {
        // Only a name that differs from the last one announced starts a new photograph, so two
        // photographs with the same name in a row would merge into one.
        if (announced.empty() || announced.back() != name) {
            announced.push_back(name);
            // The state is taken on the announcing call only when the shared counter is already
            // zero.
            return photoFramesLeft == 0;
        }
        // Each further call uses up one frame; the photograph counts as taken once the counter
        // reaches zero or goes below it.
        return --photoFramesLeft <= 0;
    }
    // Only records the request; the loops then stop on `ended`.
    void EndProgram() override { ended = true; }
    // Frames in which the program is behind.
    std::function<bool(int)> behindAt;
    // With no behindAt set the program is never behind, so most tests see every frame count.
    bool Behind() override { return behindAt && behindAt(frame); }
};

// A mouse message's point: x in the low word, y in the high, both 16-bit.
constexpr intptr_t Pack(int32_t x, int32_t y) {
    // Each coordinate is cut to 16 bits, and the result is widened from uint32_t, so it is
    // zero-extended. For example, Pack(80, -16) is 0xFFF00050: -16 becomes the word 0xFFF0 in the
    // high half.
    return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                                 (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}

// A refused script becomes a test failure showing the parser's error. The steps are still
// returned, so the test goes on and reports what follows.
std::vector<Step> Parse(const std::string& text) {
    std::vector<Step> steps;
    std::string error;
    EXPECT_TRUE(ParseScript(text, steps, error)) << error;
    return steps;
}

// Runs frames until the runner ends the program or `limit` frames passed.
// The program is taken to end with the window's close message.
// The messages the program received, each as (frame, code, wParam, lParam).
using Messages = std::vector<std::tuple<int, uint32_t, uintptr_t, intptr_t>>;
// The ASSERT returns only from this helper on a count mismatch. Each message is then compared as a
// (frame, code, wParam, lParam) tuple, and its index is named on failure.
void ExpectMessages(const FakeProgram& program, const Messages& expected) {
    ASSERT_EQ(program.messages.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Received& r = program.messages[i];
        EXPECT_EQ(std::make_tuple(r.frame, r.code, r.wParam, r.lParam), expected[i]) << "message " << i;
    }
}

// Frames run until WM_CLOSE arrives, the runner calls EndProgram, or `limit` frames pass. The
// returned value is Finish's exit status.
int RunToEnd(ScriptRunner& runner, FakeProgram& program, int limit = 1000) {
    bool closed = false;
    // The test's own hook is kept and chained, so its boxes and dialogs still open. It is put back
    // on return, because the wrapper captures this function's locals by reference.
    auto previous = program.onDeliver;
    program.onDeliver = [&](const platform::WindowMessage& m) {
        if (previous) previous(m);
        // WM_CLOSE stands for the program ending. The loop stops after the frame that delivered
        // it, so that frame is the last one counted.
        if (m.code == platform::WM_CLOSE) closed = true;
    };
    for (; program.frame < limit && !closed && !program.ended; ++program.frame) {
        // std::exchange empties `posted` before delivering. A message posted during these
        // deliveries therefore waits for the following frame instead of growing the vector being
        // walked.
        for (const platform::WindowMessage& m : std::exchange(program.posted, {})) program.Deliver(m);
        // The runner performs its steps only after the posted input has arrived, as a program that
        // first pumps its messages and then works.
        runner.Frame(program);
    }
    program.onDeliver = previous;
    // Finish is called even when the limit stopped the loop, so steps that never ran and queued
    // answers that were never taken still count.
    return runner.Finish();
}

TEST(ProgramScript, RefusesEveryBadLineWithItsNumber) {
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"jump 1 2", "unknown command"},
        {"frames", "takes 1 argument"},
        {"frames 0", "outside"},
        {"frames ten", "not a number"},
        {"key", "takes 1 argument"},
        {"key VK_NOSUCH", "unknown key"},
        {"key ctrl+", "unknown key"},
        {"key meta+A", "unknown modifier"},
        {"key ctrl+ctrl+A", "named twice"},
        {"key 0x100", "unknown key"},
        {"keydown ctrl+A", "unknown key"},
        {"move 10", "takes 2 arguments"},
        {"move 10 40000", "outside"},
        {"click 1 2 3", "takes 2 arguments"},
        {"drag 1 2 3", "takes 4 arguments"},
        {"wheel 10 10 0", "at least one notch"},
        {"wheel 10 10 1 alt", "unknown wheel modifier"},
        {"wheel 10 10 101", "outside"},
        {"menu 0", "outside"},
        {"menu 0x10000", "outside"},
        {"answer-box IDMAYBE", "unknown answer"},
        {"answer-file", "takes 1 argument"},
        {"answer-file \"\"", "empty path"},
        {"answer-font", "takes 3 arguments"},
        {"answer-font F 120", "takes 3 arguments"},
        {"answer-font F 0 -", "outside"},
        {"answer-font F 120 bx", "not letters"},
        {"answer-font \"\" 120 -", "empty face"},
        {"drop", "at least one path"},
        {"drop \"a b.qdx", "no closing quote"},
        {"drop \"a\"b", "runs into"},
        {"photo a/b", "no photograph name"},
        {"photo", "takes 1 argument"},
        {"char", "needs text"},
        {"char a\\qb", "unknown escape"},
        {"char \\u12", "four hexadecimal digits"},
        {"char \\uD800", "four hexadecimal digits"},
        {"expect-box", "needs the text"},
        {"quit now", "takes 0 arguments"},
    };
    for (const Case& c : cases) {
        std::vector<Step> steps;
        std::string error;
        const std::string text = std::string("# a comment\n\nframes 1\n") + c.line + "\nquit\n";
        EXPECT_FALSE(ParseScript(text, steps, error)) << c.line;
        // rfind with position 0 is a starts-with test: the error must begin with the number of the
        // bad line.
        EXPECT_EQ(error.rfind("line 4: ", 0), 0u) << c.line << " -> " << error;
        // Only a part of each reason is required, so the rest of the message wording can change.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << " -> " << error;
    }
    std::vector<Step> steps;
    std::string error;
    // A script holding only comments and blank lines is refused, even though none of its lines is
    // invalid.
    EXPECT_FALSE(ParseScript("# nothing\n\n", steps, error));
    EXPECT_FALSE(ParseScript("photo a\nphoto a\n", steps, error));
    EXPECT_NE(error.find("line 2: the photograph \"a\" is taken twice"), std::string::npos) << error;
    // The explicit length 15 keeps the embedded NUL and the "it\n" after it. Without it, the
    // string would end at "qu".
    EXPECT_FALSE(ParseScript(std::string("frames 1\nqu\0it\n", 15), steps, error));
    EXPECT_NE(error.find("NUL"), std::string::npos) << error;
}

TEST(ProgramScript, KeyNames) {
    struct Case {
        const char* name;
        uint32_t vk;
    };
    // Names are matched regardless of case ("z", "vk_escape"). F1 to F24 and NUMPAD0 to NUMPAD9
    // are the accepted ranges, and "0xBC" is taken while "0x00" and "0xFF" give 0.
    const Case cases[] = {
        {"A", 0x41},          {"z", 0x5A},         {"7", 0x37},          {"VK_RETURN", 0x0D}, {"vk_escape", 0x1B},
        {"VK_F1", 0x70},      {"VK_F24", 0x87},    {"VK_F25", 0},        {"VK_F0", 0},        {"VK_NUMPAD0", 0x60},
        {"VK_NUMPAD9", 0x69}, {"VK_NUMPAD10", 0},  {"VK_OEM_PLUS", 0xBB}, {"VK_DELETE", 0x2E}, {"0xBC", 0xBC},
        {"0x00", 0},          {"0xFF", 0},         {"!", 0},             {"", 0},             {"VK_F1x", 0},
    };
    // The name is also printed on failure, so a wrong case among the twenty can be found.
    for (const Case& c : cases) EXPECT_EQ(acceptance::VirtualKeyByName(c.name), c.vk) << c.name;
    // Answer names are matched regardless of case: "idcancel" gives IDCANCEL.
    EXPECT_EQ(acceptance::BoxAnswerByName("IDYES"), platform::IDYES);
    EXPECT_EQ(acceptance::BoxAnswerByName("idcancel"), platform::IDCANCEL);
    // The digits "6" give 0 here, so tests queue answers by name.
    EXPECT_EQ(acceptance::BoxAnswerByName("6"), 0);
}

// Each command's messages, and the frame each arrives in: input is spread
// over frames as a person's is, and every command ends with a new frame.
TEST(ProgramScript, CommandsBecomeMessagesOverFrames) {
    // Traced: frames 0 and 1 pass for `frames 2`. Ctrl and Z go down in frame 2 and come up in
    // frame 3 in reverse order. Both characters arrive in frame 4. Each click takes a move frame,
    // a down frame and an up frame. The menu command comes in frame 11 and quit's close in frame
    // 12.
    ScriptRunner runner(Parse("frames 2\n"
                              "key ctrl+Z\n"
                              "char a\\u3042\n"
                              "click 10 20\n"
                              "rclick 5 6\n"
                              "menu 32780\n"
                              "quit\n"),
                        "/work", nullptr);
    FakeProgram program;
    // Status 0: every step ran, nothing failed and no answer was queued, since this script queues
    // none.
    EXPECT_EQ(RunToEnd(runner, program), 0);
    using platform::WM_KEYDOWN, platform::WM_KEYUP;
    // The key-up lParam 0xC0000001 is a repeat count of 1 with bits 30 and 31 set, the Windows
    // previous-state and transition flags. The button-down wParam carries MK_LBUTTON (0x01) or
    // MK_RBUTTON (0x02), and the button-up wParam carries no button bits.
    const std::vector<std::tuple<int, uint32_t, uintptr_t, intptr_t>> expected = {
        // frames 2: frames 0 and 1 pass.
        {2, WM_KEYDOWN, 0x11, 0x00000001},
        {2, WM_KEYDOWN, 0x5A, 0x00000001},
        {3, WM_KEYUP, 0x5A, static_cast<intptr_t>(0xC0000001u)},
        {3, WM_KEYUP, 0x11, static_cast<intptr_t>(0xC0000001u)},
        {4, platform::WM_CHAR, 'a', 1},
        {4, platform::WM_CHAR, 0x3042, 1},
        {5, platform::WM_MOUSEMOVE, 0, Pack(10, 20)},
        {6, platform::WM_LBUTTONDOWN, 0x01, Pack(10, 20)},
        {7, platform::WM_LBUTTONUP, 0, Pack(10, 20)},
        {8, platform::WM_MOUSEMOVE, 0, Pack(5, 6)},
        {9, platform::WM_RBUTTONDOWN, 0x02, Pack(5, 6)},
        {10, platform::WM_RBUTTONUP, 0, Pack(5, 6)},
        {11, platform::WM_COMMAND, 32780, 0},
        {12, platform::WM_CLOSE, 0, 0},
    };
    // The frame numbers in this list check the spacing of input over frames, not only the message
    // order.
    ExpectMessages(program, expected);
    // Only the click and rclick move the pointer; keys, characters and the menu command leave it
    // where it is.
    EXPECT_EQ(program.pointer, (std::vector<std::pair<int32_t, int32_t>>{{10, 20}, {5, 6}}));
    // `quit` closed the program through WM_CLOSE, so the runner never had to call EndProgram.
    EXPECT_FALSE(program.ended);
}

// Frames in which the program is behind neither count for a wait nor get
// input: a key's down and up both land in frames that do the program's work.
TEST(ProgramScript, FramesWhileTheProgramIsBehindAreWaitedOut) {
    // The script is the same kind as above, but some frames are now behind, so the expected frames
    // shift while the order stays.
    ScriptRunner runner(Parse("frames 2\nkey q\nclick 10 20\nquit\n"), "/work", nullptr);
    FakeProgram program;
    // Traced: frame 0 counts for the wait, frame 1 is skipped and frame 2 counts as the second.
    // Frames 3 to 5 are skipped, so the key goes down in frame 6. Frame 7 is skipped, so it comes
    // up in frame 8. The click then takes frames 9, 10 and 11, and the close comes in frame 12.
    program.behindAt = [](int frame) { return frame == 1 || (frame >= 3 && frame <= 5) || frame == 7; };
    // Skipped frames are waited out, not counted as failures, so the run still ends with status 0.
    EXPECT_EQ(RunToEnd(runner, program), 0);
    using platform::WM_KEYDOWN, platform::WM_KEYUP;
    // Only frame and code are compared here; the parameters are checked by the test above.
    const std::vector<std::pair<int, uint32_t>> expected = {
        {6, WM_KEYDOWN}, {8, WM_KEYUP}, {9, platform::WM_MOUSEMOVE}, {10, platform::WM_LBUTTONDOWN},
        {11, platform::WM_LBUTTONUP}, {12, platform::WM_CLOSE},
    };
    ASSERT_EQ(program.messages.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(std::make_pair(program.messages[i].frame, program.messages[i].code), expected[i]) << "message " << i;
}

// A value drag: the button held on a knob while the cursor service moves the
// screen cursor, with no message of its own, then the button released.
TEST(ProgramScript, HeldButtonAndScreenCursor) {
    // Traced: buttondown moves the pointer in frame 0 and presses in frame 1. The cursor command
    // in frame 2 gives no message. buttonup releases in frame 3 at the held point (10, 20), and
    // quit closes in frame 4.
    ScriptRunner runner(Parse("buttondown 10 20\n"
                              "cursor 360 240\n"
                              "buttonup\n"
                              "quit\n"),
                        "/work", nullptr);
    FakeProgram program;
    EXPECT_EQ(RunToEnd(runner, program), 0);
    // No message comes from frame 2: the cursor service moved the screen cursor without one.
    const std::vector<std::tuple<int, uint32_t, uintptr_t, intptr_t>> expected = {
        {0, platform::WM_MOUSEMOVE, 0, Pack(10, 20)},
        {1, platform::WM_LBUTTONDOWN, 0x01, Pack(10, 20)},
        {3, platform::WM_LBUTTONUP, 0, Pack(10, 20)},
        {4, platform::WM_CLOSE, 0, 0},
    };
    ExpectMessages(program, expected);
    // The cursor point reaches MoveCursor unchanged, with no client-to-screen conversion.
    EXPECT_EQ(program.cursor, (std::vector<std::pair<int32_t, int32_t>>{{360, 240}}));
    std::vector<acceptance::Step> steps;
    std::string error;
    // `cursor` needs two coordinates, and `buttonup` takes none, since it releases where the
    // button went down.
    EXPECT_FALSE(acceptance::ParseScript("cursor 1\n", steps, error));
    EXPECT_FALSE(acceptance::ParseScript("buttonup 1 2\n", steps, error));
}

// A tap gives the pointer and both halves of the click before one frame. A
// busy-move waits for the program's busy cursor and is made inside that
// frame; so is a busy-click's pointer, while its messages, with the point
// where it was made, come only with the next frame, by when the pointer has
// moved on. One that never came fails the script.
TEST(ProgramScript, TapAndInputWhileTheProgramIsBusy) {
    using Points = std::vector<std::pair<int32_t, int32_t>>;
    // One case per busy command: what arrives after the tap, every pointer position, and the start
    // of the error when the busy cursor never shows.
    struct Case {
        const char* busy;
        Messages messages;  // after the tap's three
        Points pointer;
        const char* neverCame;
    };
    // With busy-click, the pointer is at (30, 40) and the click is made there. Its down and up
    // messages arrive in frame 1, still carrying (30, 40). The move on to (50, 60) is delivered at
    // once in frame 0.
    const Case cases[] = {
        {"busy-move 30 40",
         {{0, platform::WM_MOUSEMOVE, 0, Pack(30, 40)}, {1, platform::WM_CLOSE, 0, 0}},
         {{10, 20}, {30, 40}},
         "line 1: this pointer move was queued"},
        {"busy-click 30 40 50 60",
         {{0, platform::WM_MOUSEMOVE, 0, Pack(50, 60)},
          {1, platform::WM_LBUTTONDOWN, 0x01, Pack(30, 40)},
          {1, platform::WM_LBUTTONUP, 0, Pack(30, 40)},
          {1, platform::WM_CLOSE, 0, 0}},
         {{10, 20}, {30, 40}, {50, 60}},
         "line 1: this click was queued"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busy);
        // The busy command is queued first and waits. The tap delivers move, down and up before
        // frame 0's end, and quit's close follows a frame later.
        ScriptRunner runner(Parse(std::string(c.busy) + "\ntap 10 20\nquit\n"), "/work", nullptr);
        FakeProgram program;
        // The tap's frame gets busy: the busy cursor comes up inside it.
        program.onDeliver = [&](const platform::WindowMessage& m) {
            // The busy cursor is raised from inside the tap's button-up delivery, so Busy runs in
            // the middle of frame 0, once.
            if (m.code == platform::WM_LBUTTONUP) runner.Busy(program);
        };
        // The queued busy command was used, so Finish returns 0.
        EXPECT_EQ(RunToEnd(runner, program), 0);
        Messages expected = {
            {0, platform::WM_MOUSEMOVE, 0, Pack(10, 20)},
            {0, platform::WM_LBUTTONDOWN, 0x01, Pack(10, 20)},
            {0, platform::WM_LBUTTONUP, 0, Pack(10, 20)},
        };
        expected.insert(expected.end(), c.messages.begin(), c.messages.end());
        ExpectMessages(program, expected);
        EXPECT_EQ(program.pointer, c.pointer);

        // Here nothing ever shows the busy cursor. The queued command is left over, so Finish
        // returns 1 with one error that names its line.
        ScriptRunner unused(Parse(std::string(c.busy) + "\nquit\n"), "/work", nullptr);
        FakeProgram idle;
        EXPECT_EQ(RunToEnd(unused, idle), 1);
        ASSERT_EQ(unused.Errors().size(), 1u);
        EXPECT_NE(unused.Errors()[0].find(c.neverCame), std::string::npos) << unused.Errors()[0];
    }
    std::vector<acceptance::Step> steps;
    std::string error;
    // tap needs two numbers, busy-move exactly two, and busy-click two or four, all of them
    // numbers.
    for (const char* bad : {"tap 1\n", "busy-move 1 2 3\n", "busy-click 1\n", "busy-click 1 2 3\n",
                            "busy-click 1 2 3 4 5\n", "busy-click 1 2 3 x\n"})
        EXPECT_FALSE(acceptance::ParseScript(bad, steps, error)) << bad;
}

TEST(ProgramScript, WheelDragAndSystemKeys) {
    // Traced: Ctrl goes down, then two notches of +120 in consecutive frames, then Ctrl up. Next
    // comes one notch of -120 with no keys, then the drag, Alt+Enter, and Shift down twice and up.
    ScriptRunner runner(Parse("wheel 30 40 2 ctrl\n"
                              "wheel 30 40 -1\n"
                              "drag 0 0 80 -16\n"
                              "key alt+VK_RETURN\n"
                              "keydown VK_SHIFT\n"
                              "keydown VK_SHIFT\n"
                              "keyup VK_SHIFT\n"
                              "quit\n"),
                        "/work", nullptr);
    FakeProgram program;
    EXPECT_EQ(RunToEnd(runner, program), 0);
    // Pointers into program.messages are kept; this works because the vector no longer changes
    // once the run has ended.
    std::vector<const Received*> wheels, moves, keys;
    for (const Received& r : program.messages) {
        if (r.code == platform::WM_MOUSEWHEEL) wheels.push_back(&r);
        if (r.code == platform::WM_MOUSEMOVE) moves.push_back(&r);
        // Every key message, system or not, is collected in one list, in arrival order.
        if (r.code >= platform::WM_KEYDOWN && r.code <= platform::WM_SYSKEYUP) keys.push_back(&r);
    }
    // One notch a frame, 120 each, with Ctrl held around them (MK_CONTROL)
    // and the pointer in screen coordinates.
    ASSERT_EQ(wheels.size(), 3u);
    // The high word holds the notch's delta, 120, and the low word holds 0x08, the Ctrl flag,
    // while Ctrl is held.
    EXPECT_EQ(wheels[0]->wParam, (uintptr_t{120} << 16) | 0x08);
    EXPECT_EQ(wheels[1]->wParam, (uintptr_t{120} << 16) | 0x08);
    EXPECT_EQ(wheels[1]->frame, wheels[0]->frame + 1);
    // -1 notch gives -120, whose 16-bit form 0xFF88 sits in the high word. No key bits are set,
    // since this wheel command has no modifier.
    EXPECT_EQ(wheels[2]->wParam, uintptr_t{0xFF88} << 16);
    // Client (30, 40) goes through the fake's offset to (130, 240): the wheel reports a screen
    // point.
    EXPECT_EQ(wheels[0]->lParam, Pack(130, 240));
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[0]->wParam, 0x11u);
    // Ctrl is down before the first notch and comes up only after the second.
    EXPECT_LT(keys[0]->frame, wheels[0]->frame);
    EXPECT_EQ(keys[1]->code, platform::WM_KEYUP);
    EXPECT_GT(keys[1]->frame, wheels[1]->frame);
    // The drag: to the start, then eight steps with the left button held.
    ASSERT_EQ(moves.size(), 2u + 1u + 8u);
    // The last step lands exactly on (80, -16) with the left button still reported held.
    EXPECT_EQ(moves.back()->lParam, Pack(80, -16));
    EXPECT_EQ(moves.back()->wParam, 0x01u);
    // moves[3] is the first drag step. (0, 0) to (80, -16) in eight equal steps gives (10, -2).
    EXPECT_EQ(moves[3]->lParam, Pack(10, -2));
    // Alt+Enter are system keys with bit 29; a second keydown repeats (bit 30).
    ASSERT_EQ(keys.size(), 2u + 4u + 3u);
    EXPECT_EQ(keys[2]->code, platform::WM_SYSKEYDOWN);
    // Enter pressed while Alt is held also goes out as a system key.
    EXPECT_EQ(keys[3]->code, platform::WM_SYSKEYDOWN);
    // A repeat count of 1 with bit 29 set, the Alt flag of a system key.
    EXPECT_EQ(keys[3]->lParam, intptr_t{1} | (intptr_t{1} << 29));
    // The first Shift press is a plain keydown, with a repeat count of 1 and no other flags.
    EXPECT_EQ(keys[6]->lParam, 1);
    // Bit 30 marks the second keydown of a key already down, as a repeat.
    EXPECT_EQ(keys[7]->lParam, intptr_t{1} | (intptr_t{1} << 30));
}

TEST(ProgramScript, PhotographHoldsTheStateUntilTaken) {
    // `photo first` holds for the fake's three countdown frames; `photo second` then finds the
    // shared counter at zero.
    ScriptRunner runner(Parse("photo first\nphoto second\nquit\n"), "/work", nullptr);
    FakeProgram program;
    // The first photograph is taken on its fourth call, in frame 3.
    program.photoFramesLeft = 3;
    EXPECT_EQ(RunToEnd(runner, program), 0);
    // Each name is announced once, however many frames it is held.
    EXPECT_EQ(program.announced, (std::vector<std::string>{"first", "second"}));
    // Three frames for the first, none for the second (taken at once).
    ASSERT_EQ(program.messages.size(), 1u);
    // The only message is quit's close, also in frame 3. No input was sent while the states were
    // held.
    EXPECT_EQ(program.messages[0].frame, 3);
}

TEST(ProgramScript, AnswersBoxesAndChecksThem) {
    // The two answers are used in queue order by the two boxes the menu command opens. Each
    // expect-box then finds a part of a different shown box, the first one written with escapes.
    ScriptRunner runner(Parse("answer-box IDNO\n"
                              "answer-box IDCANCEL\n"
                              "menu 100\n"
                              "expect-box \\u4fdd\\u5b58\n"
                              "expect-box second\n"
                              "quit\n"),
                        "/work", nullptr);
    FakeProgram program;
    std::vector<int32_t> answers;
    // Both boxes open inside the WM_COMMAND delivery, as a program would show them while handling
    // a menu command.
    program.onDeliver = [&](const platform::WindowMessage& m) {
        if (m.code != platform::WM_COMMAND) return;
        answers.push_back(runner.Show(nullptr, u"\u4fdd\u5b58\u3057\u307e\u3059\u304b", u"caption", platform::MB_YESNOCANCEL));
        answers.push_back(runner.Show(nullptr, u"the second box", u"", platform::MB_OKCANCEL));
    };
    EXPECT_EQ(RunToEnd(runner, program), 0);
    EXPECT_EQ(answers, (std::vector<int32_t>{platform::IDNO, platform::IDCANCEL}));
    ASSERT_EQ(runner.Boxes().size(), 2u);
    // The box's UTF-16 text is recorded as UTF-8.
    EXPECT_EQ(runner.Boxes()[0].text, "\xE4\xBF\x9D\xE5\xAD\x98\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x81\x8B");
    EXPECT_EQ(runner.Boxes()[0].caption, "caption");
}

// Every way a run goes wrong fails it, with the line, and ends the program
// where it would otherwise run on.
TEST(ProgramScript, FailuresAreLoud) {
    // One case for each way a run fails, with the hook behaviour that brings it about.
    struct Case {
        const char* script;
        // What the program does on a menu command: 0 nothing, 1 a yes/no box,
        // 2 a save dialog, 3 a font dialog.
        int onMenu;
        // When false, WM_CLOSE does not end the loop below, standing for a program that stays open
        // after `quit`.
        bool closes;  // the program ends on WM_CLOSE
        const char* failure;
        // True when the runner itself called EndProgram, false when the program closed by WM_CLOSE
        // or the loop ran out.
        bool ended;  // the runner ended the program
    };
    // A box or dialog that is shown without a queued answer fails the command's line and ends the
    // program. Answers never used fail their own line at Finish without ending it. A script that
    // stops while the program runs fails its last line.
    const Case cases[] = {
        {"menu 1\nquit\n", 1, true, "line 1: a message box asked", true},
        {"answer-box IDOK\nmenu 1\nquit\n", 1, true, "line 1: the message box", true},
        {"menu 1\nquit\n", 2, true, "line 1: a save dialog was shown and no answer", true},
        {"frames 1\nexpect-box nothing\nquit\n", 0, true, "line 2: no message box saying \"nothing\"", true},
        {"frames 3\n", 0, true, "line 1: the script has ended and the program still runs", true},
        {"quit\n", 0, false, "line 1: the script has ended and the program still runs", true},
        {"answer-box IDYES\nquit\n", 0, true, "line 1: this answer was queued for a message box that never came",
         false},
        {"answer-file x\nquit\n", 0, true, "line 1: this answer was queued for a file dialog", false},
        {"answer-font F 120 -\nquit\n", 0, true, "line 1: this answer was queued for a font dialog", false},
        {"menu 1\nquit\n", 3, true, "line 1: a font dialog was shown on \"F\" and no answer", true},
        {"quit\nframes 2\nphoto late\n", 0, true, "line 3: the program ended before the script reached", false},
    };
    for (const Case& c : cases) {
        ScriptRunner runner(Parse(c.script), "/work", nullptr);
        FakeProgram program;
        bool closed = false;
        // `closed` decides when the loop below stops, in place of RunToEnd's WM_CLOSE watch.
        program.onDeliver = [&](const platform::WindowMessage& m) {
            if (m.code == platform::WM_CLOSE && c.closes) closed = true;
            if (m.code != platform::WM_COMMAND) return;
            if (c.onMenu == 1) runner.Show(nullptr, u"sure?", u"", platform::MB_YESNO);
            if (c.onMenu == 2) {
                std::string path;
                platform::FileDialogRequest request;
                request.save = true;
                runner.Run(request, path);
            }
            if (c.onMenu == 3) {
                platform::FontDialogRequest request;
                request.face = "F";
                platform::FontDialogChoice choice;
                runner.ChooseFont(request, choice);
            }
        };
        // Unlike RunToEnd, this loop never delivers posted messages, and it stops on WM_CLOSE only
        // in cases marked `closes`.
        for (; program.frame < 100 && !closed && !program.ended; ++program.frame) runner.Frame(program);
        // Finish still reports failures found after the loop has stopped, such as unused answers.
        EXPECT_EQ(runner.Finish(), 1) << c.script;
        ASSERT_FALSE(runner.Errors().empty()) << c.script;
        // Only the first error is compared, as a starts-with test, since one failure can lead to
        // others.
        EXPECT_EQ(runner.Errors().front().rfind(c.failure, 0), 0u) << c.script << " -> " << runner.Errors().front();
        EXPECT_EQ(program.ended, c.ended) << c.script;
    }
}

TEST(ProgramScript, FileAnswersAndDropsGiveCodePage932Paths) {
    // Answers resolve relative paths against "/run". "cancel" cancels. The third path has a
    // character code page 932 cannot hold. The drop joins its relative path to the folder as well.
    ScriptRunner runner(Parse("answer-file out/a.qdx\n"
                              "answer-file cancel\n"
                              "answer-file \"/tmp/\\u8868 \\u2603.qdx\"\n"
                              "menu 1\n"
                              "drop \\u8868.qdx \"/abs/b c.png\"\n"
                              "quit\n"),
                        "/run", nullptr);
    FakeProgram program;
    std::vector<std::pair<platform::FileDialogResult, std::string>> results;
    program.onDeliver = [&](const platform::WindowMessage& m) {
        if (m.code != platform::WM_COMMAND) return;
        // Three file dialogs in one menu command take the three queued answers in order.
        for (int i = 0; i < 3; ++i) {
            std::string path;
            const platform::FileDialogResult r = runner.Run(platform::FileDialogRequest{}, path);
            results.emplace_back(r, path);
        }
    };
    EXPECT_EQ(RunToEnd(runner, program), 0);
    ASSERT_EQ(results.size(), 3u);
    // The relative answer "out/a.qdx" comes back joined to the runner's folder.
    EXPECT_EQ(results[0], std::make_pair(platform::FileDialogResult::Chosen, std::string("/run/out/a.qdx")));
    // Only the result is compared; the path left by a cancel is not checked.
    EXPECT_EQ(results[1].first, platform::FileDialogResult::Cancelled);
    // 表 is 0x95 0x5C in code page 932; the snowman has no form there.
    EXPECT_EQ(results[2], std::make_pair(platform::FileDialogResult::NotRepresentable,
                                         std::string("/tmp/\x95\x5C ?.qdx")));
    const Received* drop = nullptr;
    for (const Received& r : program.messages)
        if (r.code == platform::WM_DROPFILES) drop = &r;
    ASSERT_NE(drop, nullptr);
    // Both dropped paths are marked representable; the absolute one is kept as written.
    EXPECT_EQ(drop->files, (std::vector<std::pair<std::string, bool>>{{"/run/\x95\x5C.qdx", true},
                                                                       {"/abs/b c.png", true}}));
}

// Font answers: the face in code page 932, the size and the style letters;
// a cancel answers false.
TEST(ProgramScript, FontAnswersGiveTheChosenFont) {
    // Faces may be quoted or escaped. A "-" gives no style letters, and "cancel" answers false.
    ScriptRunner runner(Parse("answer-font \"MS UI Gothic\" 240 -\n"
                              "answer-font cancel\n"
                              "answer-font \\u8868 95 sbiu\n"
                              "menu 1\n"
                              "quit\n"),
                        "/run", nullptr);
    FakeProgram program;
    std::vector<std::pair<bool, platform::FontDialogChoice>> results;
    program.onDeliver = [&](const platform::WindowMessage& m) {
        if (m.code != platform::WM_COMMAND) return;
        for (int i = 0; i < 3; ++i) {
            platform::FontDialogRequest request;
            request.face = "MS UI Gothic";
            platform::FontDialogChoice choice;
            // Set beforehand, so the cancelled answer can be seen to leave the choice unchanged.
            choice.face = "untouched";
            const bool chosen = runner.ChooseFont(request, choice);
            results.emplace_back(chosen, choice);
        }
    };
    EXPECT_EQ(RunToEnd(runner, program), 0);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0].first);
    EXPECT_EQ(results[0].second.face, "MS UI Gothic");
    EXPECT_EQ(results[0].second.pointSizeTenths, 240);
    // With no style letters the weight is 400.
    EXPECT_EQ(results[0].second.weight, 400);
    EXPECT_FALSE(results[0].second.italic || results[0].second.underline || results[0].second.strikeOut);
    EXPECT_FALSE(results[1].first);
    // A cancel returns false and writes nothing into the choice.
    EXPECT_EQ(results[1].second.face, "untouched");
    EXPECT_TRUE(results[2].first);
    EXPECT_EQ(results[2].second.face, "\x95\x5C");  // 表
    EXPECT_EQ(results[2].second.pointSizeTenths, 95);
    // The letters "sbiu" give weight 700 and set italic, underline and strike-out.
    EXPECT_EQ(results[2].second.weight, 700);
    EXPECT_TRUE(results[2].second.italic && results[2].second.underline && results[2].second.strikeOut);
    // Every request is recorded, the cancelled one too; its answer description is empty.
    ASSERT_EQ(runner.FontRequests().size(), 3u);
    EXPECT_EQ(runner.FontRequests()[0].face, "MS UI Gothic");
    EXPECT_EQ(runner.FontRequests()[1].answer, "");
}

// Block errors: dialog lines outside a block, a missing end-dialog reported at the block's first
// line, other commands inside a block, nested blocks, and the arguments each dialog line takes.
TEST(ProgramScript, DialogBlocksRefuseBadLines) {
    const struct {
        const char* script;
        const char* error;  // the start of the error
    } cases[] = {
        {"frames 1\ndialog-press 1\nquit\n", "line 2: dialog-press belongs inside an answer-dialog block"},
        {"end-dialog\nquit\n", "line 1: end-dialog belongs inside"},
        {"frames 1\nanswer-dialog 138\ndialog-press 1\n", "line 2: this answer-dialog block has no end-dialog"},
        {"frames 1\nanswer-dialog 138\ndialog-press 1\nquit\n", "line 4: only dialog-type"},
        {"answer-dialog 138\nmenu 5\nend-dialog\n", "line 2: only dialog-type, dialog-tick"},
        {"answer-dialog 138\nanswer-dialog 139\nend-dialog\n", "line 2: an answer-dialog block cannot hold another"},
        {"answer-dialog 0\nend-dialog\n", "line 1: the template number 0 is outside"},
        {"answer-dialog\n", "line 1: takes 1 argument"},
        {"answer-dialog 138\ndialog-tick 1018 2\nend-dialog\n", "line 2: the tick 2 is outside"},
        {"answer-dialog 138\ndialog-type 1000\nend-dialog\n", "line 2: takes 2 arguments"},
        {"answer-dialog 138\ndialog-choose 5 x\nend-dialog\n", "line 2: the entry index \"x\" is not a number"},
        {"answer-dialog 138\ndialog-press OK\nend-dialog\n", "line 2: the control id \"OK\" is not a number"},
        {"answer-dialog 138\nend-dialog now\n", "line 2: takes 0 arguments"},
        {"dialog-drop a.png\n", "line 1: dialog-drop belongs inside"},
        {"answer-dialog 137\ndialog-drop\nend-dialog\n", "line 2: dialog-drop needs at least one path"},
        {"answer-dialog 137\ndialog-drop a.png \"\"\nend-dialog\n", "line 2: an empty path"},
        {"answer-dialog 143\ndialog-expect 1000\nend-dialog\n", "line 2: takes 2 arguments"},
        {"answer-dialog 143\ndialog-expect 1000 \"a\\qb\"\nend-dialog\n", "line 2: unknown escape"},
        {"answer-dialog 133\ndialog-picture 1017\nend-dialog\n", "line 2: takes 2 arguments"},
        {"answer-dialog 133\ndialog-picture 1017 \"\"\nend-dialog\n", "line 2: an empty file name"},
        {"answer-dialog 133\ndialog-picture frame a.png\nend-dialog\n", "line 2: the control id \"frame\" is not"},
    };
    // Each script must be refused with an error that begins with the expected text.
    for (const auto& c : cases) {
        std::vector<Step> steps;
        std::string error;
        EXPECT_FALSE(ParseScript(c.script, steps, error)) << c.script;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.script << " -> " << error;
    }
}

// A small dialog for the runner to answer: edit 10, check box 11, list 12
// (entries "a" and 表), OK, Cancel and button 3, which opens dialog 201 and a
// message box. 1 reads the controls and ends with IDOK, 2 ends with IDCANCEL.
constexpr platform::DialogControl kDialogControls[] = {
    {platform::DialogControlKind::kDefaultButton, 1, "OK", 0, 0, 50, 14},
    {platform::DialogControlKind::kButton, 2, "Cancel", 0, 0, 50, 14},
    {platform::DialogControlKind::kButton, 3, "More", 0, 0, 50, 14},
    {platform::DialogControlKind::kStatic, -1, "label", 0, 0, 50, 8},
    {platform::DialogControlKind::kEdit, 10, "", 0, 0, 50, 14},
    {platform::DialogControlKind::kCheckBox, 11, "tick", 0, 0, 50, 10},
    {platform::DialogControlKind::kDropDownList, 12, "", 0, 0, 50, 60},
};
// The title is stored as code page 932 bytes, and the runner reports it in UTF-8.
constexpr platform::DialogTemplate kDialog{200, "\x95\x5C", 100, 100, kDialogControls};  // 表
// The nested dialog uses only the first two controls, OK (1) and Cancel (2).
constexpr platform::DialogTemplate kNestedDialog{201, "nested", 100, 100, std::span(kDialogControls, 2)};

// Answers the small dialog. Button 1 reads what the script left in the controls before ending with
// IDOK. Button 3 runs a nested dialog and a box from inside OnCommand, so the runner must answer
// them while the outer dialog is still open.
struct ScriptedHandler final : platform::IDialogHandler {
    // Stays null in the failure tests, so button 3 does nothing there.
    ScriptRunner* runner = nullptr;
    std::vector<std::pair<int32_t, uint32_t>> heard;
    std::string text;
    bool checked = false;
    int32_t selection = -1;
    int32_t nestedResult = 0, boxResult = 0;

    // Entry 0 is "a" and entry 1 is the code page 932 form of the other entry, so a choice by text
    // or by index can be told apart.
    void OnInitDialog(platform::IDialogControls& c) override {
        c.AddItem(12, "a");
        c.AddItem(12, "\x95\x5C");
    }
    void OnCommand(platform::IDialogControls& c, int32_t id, uint32_t notification) override {
        heard.emplace_back(id, notification);
        if (id == 1) {
            // The controls are read before End, so the values are the ones the script's actions
            // left.
            c.GetText(10, text);
            checked = c.IsChecked(11);
            selection = c.GetSelection(12);
            c.End(platform::IDOK);
        } else if (id == 2) {
            c.End(platform::IDCANCEL);
        } else if (id == 3 && runner != nullptr) {
            // A nested handler of the same type; its runner stays null, so its own button 3 would
            // do nothing.
            ScriptedHandler nested;
            // This RunModal runs inside the outer one and takes the next queued block, so that
            // block must be for template 201.
            nestedResult = runner->RunModal(kNestedDialog, nested);
            // The box takes the box answer that was queued first in the script.
            boxResult = runner->Show(nullptr, u"nested box", u"", platform::MB_OKCANCEL);
        }
    }
};

TEST(ProgramScript, DialogAnswersWorkTheDialogAsAUserWould) {
    // Traced: the text is typed, and box 11 is ticked once (the repeat finds it ticked). List 12
    // is chosen by text and then by index 0. Pressing 3 opens dialog 201, which its block cancels,
    // and a box, which IDCANCEL answers. Pressing 1 ends with IDOK.
    ScriptRunner runner(Parse("answer-box IDCANCEL\n"
                              "answer-dialog 200\n"
                              "  dialog-type 10 \"\\u8868x\"\n"
                              "  dialog-tick 11 1\n"
                              "  dialog-tick 11 1\n"  // already ticked: no click
                              "  dialog-choose 12 \"\\u8868\"\n"
                              "  dialog-choose 12 0\n"
                              "  dialog-press 3\n"
                              "  dialog-press 1\n"
                              "end-dialog\n"
                              "answer-dialog 201\n"  // opened by the press of 3
                              "  dialog-press 2\n"
                              "end-dialog\n"
                              "menu 1\n"
                              "expect-box nested\n"
                              "quit\n"),
                        "/run", nullptr);
    FakeProgram program;
    ScriptedHandler handler;
    handler.runner = &runner;
    int32_t result = 0;
    program.onDeliver = [&](const platform::WindowMessage& m) {
        if (m.code == platform::WM_COMMAND) result = runner.RunModal(kDialog, handler);
    };
    EXPECT_EQ(RunToEnd(runner, program), 0);
    // Any runner error becomes a test failure that shows its text.
    for (const std::string& e : runner.Errors()) ADD_FAILURE() << e;
    EXPECT_EQ(result, platform::IDOK);
    // The UTF-8 text from the script reaches the dialog as code page 932 bytes.
    EXPECT_EQ(handler.text, "\x95\x5Cx");
    EXPECT_TRUE(handler.checked);
    // The later `dialog-choose 12 0` replaces the earlier choice by text.
    EXPECT_EQ(handler.selection, 0);
    const std::vector<std::pair<int32_t, uint32_t>> heard = {
        {11, platform::kButtonClicked},    {12, platform::kSelectionChanged}, {12, platform::kSelectionChanged},
        {3, platform::kButtonClicked},     {1, platform::kButtonClicked}};
    // A tick of an already ticked box sends no click. Each choose sends a selection change, even
    // the second choice of the same list.
    EXPECT_EQ(handler.heard, heard);
    EXPECT_EQ(handler.nestedResult, platform::IDCANCEL);
    EXPECT_EQ(handler.boxResult, platform::IDCANCEL);
    ASSERT_EQ(runner.DialogRuns().size(), 2u);
    // Runs are recorded as they end, so the nested dialog comes first.
    EXPECT_EQ(runner.DialogRuns()[0].templateId, 201);  // the nested one ends first
    EXPECT_EQ(runner.DialogRuns()[1].templateId, 200);
    // The code page 932 title is recorded in UTF-8.
    EXPECT_EQ(runner.DialogRuns()[1].title, "\xE8\xA1\xA8");
    EXPECT_EQ(runner.DialogRuns()[1].result, platform::IDOK);
}

TEST(ProgramScript, DialogAnswersThatDoNotFitFailTheScript) {
    const struct {
        const char* script;
        const char* failure;
    } cases[] = {
        {"menu 1\nquit\n", "line 1: a dialog (template 200, \"\xE8\xA1\xA8\") was shown and no answer was queued"},
        {"answer-dialog 999\ndialog-press 1\nend-dialog\nmenu 1\nquit\n",
         "line 1: this answer is for the dialog of template 999, but template 200"},
        {"answer-dialog 200\ndialog-press 77\nend-dialog\nmenu 1\nquit\n",
         "line 2: the dialog (template 200) has no control 77"},
        {"answer-dialog 200\ndialog-type 11 x\nend-dialog\nmenu 1\nquit\n",
         "line 2: control 11 of the dialog (template 200) is a check box, not an edit field"},
        {"answer-dialog 200\ndialog-press 11\nend-dialog\nmenu 1\nquit\n", "line 2: control 11 of the dialog"},
        {"answer-dialog 200\ndialog-choose 12 \"zz\"\nend-dialog\nmenu 1\nquit\n", "line 2: list 12 has no entry \"zz\""},
        {"answer-dialog 200\ndialog-choose 12 2\nend-dialog\nmenu 1\nquit\n", "line 2: list 12 has 2 entries, no entry 2"},
        {"answer-dialog 200\ndialog-type 10 \"\\u2603\"\nend-dialog\nmenu 1\nquit\n", "line 2: the text"},
        {"answer-dialog 200\ndialog-tick 11 1\nend-dialog\nmenu 1\nquit\n",
         "line 1: the dialog (template 200) was still open after its answer"},
        {"answer-dialog 200\ndialog-press 1\ndialog-press 2\nend-dialog\nmenu 1\nquit\n",
         "line 3: the dialog (template 200) has already closed"},
        {"answer-dialog 200\nend-dialog\nquit\n", "line 1: this answer was queued for a dialog (template 200) that never came"},
    };
    for (const auto& c : cases) {
        ScriptRunner runner(Parse(c.script), "/work", nullptr);
        FakeProgram program;
        ScriptedHandler handler;
        int32_t result = -1;
        // No runner is set in the handler, so button 3 opens nothing here.
        program.onDeliver = [&](const platform::WindowMessage& m) {
            if (m.code == platform::WM_COMMAND) result = runner.RunModal(kDialog, handler);
        };
        // A limit of 100 frames keeps a run that never closes from going on for long.
        EXPECT_EQ(RunToEnd(runner, program, 100), 1) << c.script;
        ASSERT_FALSE(runner.Errors().empty()) << c.script;
        EXPECT_EQ(runner.Errors().front().rfind(c.failure, 0), 0u) << c.script << " -> " << runner.Errors().front();
        // A dialog that was not answered right is cancelled, unless the
        // answer had ended it.
        if (result != -1 && result != platform::IDOK) {
            EXPECT_EQ(result, platform::IDCANCEL) << c.script;
        }
    }
}

// A dialog with the other kinds of control: radio buttons 20 and 21 (one
// group), a read-only field 12, a disabled field 13, a disabled button 4, a
// text view 30, a list box 40, a sorted list box 41 and pictures 50 (3 x 2
// pixels shown) and 51 (nothing shown); it takes dropped files. A radio
// click or a drop is written into the text view; OK ends it.
constexpr platform::DialogControl kMoreControls[] = {
    {platform::DialogControlKind::kDefaultButton, 1, "OK", 0, 0, 50, 14},
    {platform::DialogControlKind::kButton, 2, "Cancel", 0, 0, 50, 14},
    {platform::DialogControlKind::kButton, 4, "Off", 0, 0, 50, 14},
    {platform::DialogControlKind::kRadioButton, 20, "one", 0, 0, 50, 10},
    {platform::DialogControlKind::kRadioButton, 21, "two", 0, 0, 50, 10},
    {platform::DialogControlKind::kReadOnlyEdit, 12, "", 0, 0, 50, 12},
    {platform::DialogControlKind::kEdit, 13, "", 0, 0, 50, 12},
    {platform::DialogControlKind::kTextView, 30, "", 0, 0, 50, 40},
    {platform::DialogControlKind::kListBox, 40, "", 0, 0, 50, 40},
    {platform::DialogControlKind::kSortedListBox, 41, "", 0, 0, 50, 40},
    {platform::DialogControlKind::kPicture, 50, "", 0, 0, 4, 4},  // 6 x 7 pixels
    {platform::DialogControlKind::kPicture, 51, "", 0, 0, 20, 20},
};
// The last argument, true, lets this dialog take dropped files; the failure test switches it off
// through acceptsFiles.
constexpr platform::DialogTemplate kMoreDialog{300, "more", 100, 100, kMoreControls, true};

// Sets up the controls at init and reports radio clicks and drops through text view 30, so
// dialog-expect can read the effect of earlier actions.
struct MoreHandler final : platform::IDialogHandler {
    std::vector<std::pair<int32_t, uint32_t>> heard;
    std::vector<std::pair<std::string, bool>> dropped;
    // The selections read when list box 40 or sorted list box 41 reports a change; -1 until then.
    int32_t chosen = -1, sortedChosen = -1;
    // 7 x 2 pixels in rows of 7, shown clipped to the control: 6 x 2.
    std::vector<uint32_t> picture = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF, 0x00111111, 0x00222222,
                                     0x00555555, 0x80102030, 0x00000000, 0xFF405060, 0x00ABCDEF, 0x00333333,
                                     0x00444444, 0x00666666};

    void OnInitDialog(platform::IDialogControls& c) override {
        // Radio 20 starts checked, so `dialog-tick 21 1` has to click 21 to move the group's
        // check.
        c.SetChecked(20, true);
        // The read-only field holds code page 932 bytes, which dialog-expect compares in UTF-8.
        c.SetText(12, "\x95\x5C");  // 表
        // The disabled field and the disabled button are there so that typing into or pressing
        // them fails the script.
        c.Enable(13, false);
        c.Enable(4, false);
        // The text view holds CR LF, so a dialog-expect must write "\r\n" to match.
        c.SetText(30, "a\r\nb");
        c.AddItem(40, "x");
        c.AddItem(40, "y");
        c.AddItem(41, "b");
        // Added in the order "b", "a". The sorted list box puts "a" first, so choosing "b" gives
        // index 1.
        c.AddItem(41, "a");
        // Seven pixels wide, two high, with a row stride of seven pixels.
        c.SetPicture(50, picture.data(), 7, 2, 7);
    }
    void OnCommand(platform::IDialogControls& c, int32_t id, uint32_t notification) override {
        heard.emplace_back(id, notification);
        // The click on radio 21 changes the text view, which the next dialog-expect reads.
        if (id == 21) c.SetText(30, "radio\r\n21");
        if (id == 40) chosen = c.GetSelection(40);
        if (id == 41) sortedChosen = c.GetSelection(41);
        if (id == 1) c.End(platform::IDOK);
        if (id == 2) c.End(platform::IDCANCEL);
    }
    void OnDropFiles(platform::IDialogControls& c, std::span<const platform::DroppedFile> files) override {
        // Each file's path and representable flag are kept as the dialog received them.
        for (const platform::DroppedFile& file : files) dropped.emplace_back(file.path, file.representable);
        // The drop count is written into the text view, for the script's `dialog-expect 30
        // "dropped 3"`.
        c.SetText(30, ("dropped " + std::to_string(files.size())).c_str());
    }
};

using DialogActionsTest = testsupport::TempFolderTest;

TEST_F(DialogActionsTest, RadioButtonsListBoxesDropsTextsAndPictures) {
    // The view's text is checked before and after the radio click. The repeated tick of 21 sends
    // no click. A radio button shows its label, "two". Three files are dropped. The picture is
    // written relative to the runner's folder, then OK ends the dialog.
    ScriptRunner runner(Parse("answer-dialog 300\n"
                              "  dialog-expect 30 \"a\\r\\nb\"\n"
                              "  dialog-tick 21 1\n"
                              "  dialog-tick 21 1\n"  // checked already: no click
                              "  dialog-expect 30 \"radio\\r\\n21\"\n"
                              "  dialog-expect 12 \\u8868\n"
                              "  dialog-expect 21 two\n"
                              "  dialog-choose 41 \"b\"\n"
                              "  dialog-choose 40 1\n"
                              "  dialog-drop in/a.png \"/abs/\\u8868 b.qdx\" /abs/\\u2603.png\n"
                              "  dialog-expect 30 \"dropped 3\"\n"
                              "  dialog-picture 50 shown.png\n"
                              "  dialog-press 1\n"
                              "end-dialog\n"
                              "menu 1\n"
                              "quit\n"),
                        m_folder, nullptr);
    FakeProgram program;
    MoreHandler handler;
    int32_t result = 0;
    program.onDeliver = [&](const platform::WindowMessage& m) {
        if (m.code == platform::WM_COMMAND) result = runner.RunModal(kMoreDialog, handler);
    };
    EXPECT_EQ(RunToEnd(runner, program), 0);
    for (const std::string& e : runner.Errors()) ADD_FAILURE() << e;
    EXPECT_EQ(result, platform::IDOK);
    // Only one radio click is heard, and no drop appears here: drops reach OnDropFiles, not
    // OnCommand.
    const std::vector<std::pair<int32_t, uint32_t>> heard = {
        {21, platform::kButtonClicked}, {41, platform::kSelectionChanged}, {40, platform::kSelectionChanged},
        {1, platform::kButtonClicked}};
    EXPECT_EQ(handler.heard, heard);
    EXPECT_EQ(handler.sortedChosen, 1);  // "a" sorts first
    EXPECT_EQ(handler.chosen, 1);
    const std::vector<std::pair<std::string, bool>> dropped = {
        {m_folder + "/in/a.png", true}, {"/abs/\x95\x5C b.qdx", true}, {"/abs/%u[2603].png", false}};
    EXPECT_EQ(handler.dropped, dropped);

    // The picture as the control shows it: clipped to the control (6 x 7
    // pixels), opaque.
    platform::DecodedPixels png;
    // shown.png was written by dialog-picture, relative to the runner's folder.
    ASSERT_TRUE(platform::DecodeImageFile(Path("shown.png").c_str(), png));
    // The width is clipped to the control's 6 pixels; the height stays the picture's 2 rows, under
    // the control's 7.
    ASSERT_EQ(std::make_pair(png.width, png.height), std::make_pair(6, 2));
    const std::vector<uint32_t> rows(png.pixels.get(), png.pixels.get() + 12);
    // Every pixel gets a top byte of 0xFF, including the 0x80 and 0xFF ones in the source. The
    // seventh column of each row, 0x00555555 and 0x00666666, is left out.
    EXPECT_EQ(rows, (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF111111, 0xFF222222,
                                           0xFF102030, 0xFF000000, 0xFF405060, 0xFFABCDEF, 0xFF333333,
                                           0xFF444444}));
}

// The close box reaches a dialog as Cancel (2), also one with no such button.
TEST_F(DialogActionsTest, TheCloseBoxCancels) {
    // dialog-close presses Cancel (2); this dialog has such a button, so the handler hears it and
    // ends with IDCANCEL.
    ScriptRunner runner(Parse("answer-dialog 300\n"
                              "  dialog-close\n"
                              "end-dialog\n"
                              "menu 1\n"
                              "quit\n"),
                        m_folder, nullptr);
    FakeProgram program;
    MoreHandler handler;
    int32_t result = 0;
    program.onDeliver = [&](const platform::WindowMessage& m) {
        if (m.code == platform::WM_COMMAND) result = runner.RunModal(kMoreDialog, handler);
    };
    EXPECT_EQ(RunToEnd(runner, program), 0);
    for (const std::string& e : runner.Errors()) ADD_FAILURE() << e;
    EXPECT_EQ(result, platform::IDCANCEL);
    const std::vector<std::pair<int32_t, uint32_t>> heard = {{2, platform::kButtonClicked}};
    // The close is heard as a click of button 2, the only command the handler gets.
    EXPECT_EQ(handler.heard, heard);
}

TEST_F(DialogActionsTest, ActionsTheDialogCannotTakeFailTheScript) {
    const struct {
        // Each case's bad action comes before the press of 1, so the failure happens while the
        // dialog is open.
        const char* actions;  // the block's lines before its dialog-press 1
        const char* failure;  // the start of the first error
        // When false, the template's acceptsFiles is switched off for that case.
        bool files = true;    // the dialog takes files
    } cases[] = {
        {"dialog-tick 20 0\n", "line 2: control 20 of the dialog (template 300) is a radio button: no click clears it"},
        {"dialog-type 12 x\n", "line 2: control 12 of the dialog (template 300) is a read-only field: nothing can be "
                               "typed into it"},
        {"dialog-type 13 x\n", "line 2: control 13 of the dialog (template 300) is disabled"},
        {"dialog-press 4\n", "line 2: control 4 of the dialog (template 300) is disabled"},
        {"dialog-choose 20 0\n", "line 2: control 20 of the dialog (template 300) is a radio button, not a list"},
        {"dialog-tick 30 1\n", "line 2: control 30 of the dialog (template 300) is a text view, not a check box"},
        {"dialog-expect 30 \"a\\nb\"\n",
         "line 2: control 30 of the dialog (template 300) shows \"a\\r\\nb\", not \"a\\nb\""},
        {"dialog-expect 40 x\n", "line 2: control 40 of the dialog (template 300) is a list box, not a control with"},
        {"dialog-expect 30 \\u2603\n", "line 2: the text"},
        {"dialog-picture 51 p.png\n", "line 2: picture 51 of the dialog (template 300) shows no picture"},
        {"dialog-picture 30 p.png\n", "line 2: control 30 of the dialog (template 300) is a text view, not a picture"},
        {"dialog-picture 50 no/such/folder/p.png\n", "line 2: cannot write the picture of control 50"},
        {"dialog-drop a.png\n", "line 2: the dialog (template 300) takes no dropped files", false},
    };
    for (const auto& c : cases) {
        // The press of 1 after the bad action never runs, since the failure stops the block.
        const std::string script = std::string("answer-dialog 300\n") + c.actions + "dialog-press 1\nend-dialog\nmenu 1\nquit\n";
        ScriptRunner runner(Parse(script), m_folder, nullptr);
        FakeProgram program;
        MoreHandler handler;
        // A copy, so acceptsFiles can change per case while kMoreDialog stays as declared.
        platform::DialogTemplate dialog = kMoreDialog;
        dialog.acceptsFiles = c.files;
        int32_t result = -1;
        program.onDeliver = [&](const platform::WindowMessage& m) {
            if (m.code == platform::WM_COMMAND) result = runner.RunModal(dialog, handler);
        };
        EXPECT_EQ(RunToEnd(runner, program, 100), 1) << c.actions;
        ASSERT_FALSE(runner.Errors().empty()) << c.actions;
        EXPECT_EQ(runner.Errors().front().rfind(c.failure, 0), 0u) << c.actions << " -> " << runner.Errors().front();
        // Each dialog ends cancelled because its block failed before the press.
        EXPECT_EQ(result, platform::IDCANCEL) << c.actions;  // cancelled after the failure
        // No case delivers files, the refused drop included.
        EXPECT_TRUE(handler.dropped.empty()) << c.actions;
    }
    // Neither picture case that names p.png writes it: one control shows no picture and the other
    // is not a picture.
    EXPECT_FALSE(testsupport::Exists(Path("p.png")));
}

}  // namespace
