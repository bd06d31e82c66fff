#pragma once
// The acceptance driver's script: parsed from text (the syntax is described at
// the top of program_driver.cpp), then run frame by frame against the program
// through a small input interface, while it answers the program's message
// boxes, file dialogs, font dialogs and template dialogs from what the script
// queued. Free of the toolkit, so that its tests run without a window.
//
// Commands become steps: deliveries of window messages, pointer moves, waits
// of whole frames, photographs and checks. Each frame runs steps until one
// waits. Input is spread over frames as a person's would be: a key is held for
// one frame, a button goes down a frame after the pointer arrived and up a
// frame later, a wheel turns one notch a frame.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileDialog.h"
#include "platform/FontDialog.h"
#include "platform/HostWindow.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"

namespace testsupport {
class FakeDialog;
}

namespace acceptance {

// The program as the script drives it.
class IProgramInput {
public:
    virtual ~IProgramInput() = default;
    // Hands a message to the window's input entry.
    virtual void Deliver(const platform::WindowMessage& message) = 0;
    // Puts the pointer at a point of the client area (the host reads the
    // pointer's position itself, so the real pointer must be there).
    virtual void MovePointer(int32_t clientX, int32_t clientY) = 0;
    // Puts the mouse cursor at a screen point through the program's cursor
    // service, with no message: a value drag that pinned the hidden cursor
    // reads the motion itself.
    virtual void MoveCursor(int32_t screenX, int32_t screenY) = 0;
    // The screen position of a client point (the wheel reports the screen).
    virtual void ClientToScreen(int32_t& x, int32_t& y) = 0;
    // True once the state named `name` has been photographed; the first call
    // announces it. Called on every frame while the script holds the state.
    virtual bool PhotoTaken(const std::string& name) = 0;
    // Ends the program at once after a failure (no question asked).
    virtual void EndProgram() = 0;
    // Hands a message to the window's input entry the next time the
    // program pumps its messages, as the window system holds the input a
    // person gives while the program works in a frame.
    virtual void Post(const platform::WindowMessage& message) = 0;
    // True while the program's frame loop is behind: its frames then skip
    // the editor's work, and a click or a key given in them could be lost
    // with the frame. The script waits, as a user waits for a busy program:
    // such frames neither count nor get input.
    virtual bool Behind() { return false; }
};

// What the script does to a template dialog, in the order written.
struct DialogAction {
    enum class Kind : uint8_t {
        kType,     // `text` (UTF-8) into edit field `id`
        kTick,     // check box `id` to `value` (0 or 1), or radio button `id` clicked (`value` 1)
        kChoose,   // entry `value` of list or list box `id`, or the entry whose text is `text` when `value` is -1
        kPress,    // button `id`
        kDrop,     // `files` (UTF-8, relative to the working folder) dropped on the dialog
        kExpect,   // control `id` shows `text` (UTF-8)
        kPicture,  // picture control `id`'s pixels written as a PNG file `text`
        kClose,    // the close box (or Escape): Cancel (2) pressed, with or without a button of that id
    };
    Kind kind = Kind::kPress;
    int32_t line = 0;
    int32_t id = 0;
    int32_t value = 0;
    std::string text;
    std::vector<std::string> files;
};

// One step of a parsed script.
struct Step {
    enum class Kind : uint8_t {
        kWait,        // `count` frames
        kSend,        // `message`
        kPointer,     // the pointer to (x, y), then WM_MOUSEMOVE
        kKey,         // key `count` down (`down`) or up, with the Windows key flags
        kButton,      // left (`count` 0) or right (1) button down (`down`) or up
        kWheel,       // `count` notches (signed), one message
        kDrop,        // `files`
        kPhoto,       // `text`: the checkpoint's name
        kAnswerBox,   // `count`: the result code
        kAnswerFile,  // `text`: the path (UTF-8); `down` false: cancel
        kAnswerFont,  // `text`: the face (UTF-8), `count`: the size in tenths, `x`: style bits
                      // (1 bold, 2 italic, 4 underline, 8 strike-out); `down` false: cancel
        kExpectBox,   // `text`: part of a box's text (UTF-8)
        kClose,       // the close box
        kCursor,      // the cursor to screen point (x, y), no message
        kAnswerDialog,  // `count`: the template's number, `actions`: what is done to it
        kBusyMove,      // the pointer to (x, y) the next time the program shows its busy cursor
        kBusyClick,     // then: a left click at (x, y), and (`down`) the pointer on to `message`, `wParam`
    };
    Kind kind = Kind::kWait;
    int32_t line = 0;
    int32_t count = 0;
    int32_t x = 0, y = 0;
    bool down = false;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    std::string text;
    std::vector<std::string> files;
    std::vector<DialogAction> actions;
};

// Parses a whole script. False with `error` ("line N: ...") at the first line
// that is not a valid command; every line must be valid before anything runs.
bool ParseScript(std::string_view text, std::vector<Step>& steps, std::string& error);

// The virtual-key code of a name ("VK_RETURN", "A", "7", "0x41"); 0 when the
// name is unknown.
uint32_t VirtualKeyByName(std::string_view name);

// The result code of an answer name ("IDYES", "6"); 0 when unknown.
int32_t BoxAnswerByName(std::string_view name);

// Runs the steps. It is also the program's message-box presenter, file
// dialogs, font dialog and template dialogs, answering from the answers the
// script queued.
class ScriptRunner final : public platform::IMessageBoxPresenter,
                           public platform::IFileDialogs,
                           public platform::IFontDialog,
                           public platform::IDialogRunner {
public:
    // `log`: where the commands and the boxes are written as they happen
    // (null: nowhere). Relative paths are taken from `folder`.
    ScriptRunner(std::vector<Step> steps, std::string folder, std::FILE* log);

    // One frame: runs steps until one waits. After a failure, or when the
    // script has ended while the program still runs, ends the program.
    void Frame(IProgramInput& input);

    // The program shows its busy cursor, in the middle of a frame: the next
    // queued busy-move is made now (the pointer moves on, with its message,
    // while the program works), as a person moves on while waiting; or the
    // next queued busy-click: the pointer there, the click made (its
    // messages posted, for the program to take after this frame) and the
    // pointer moved on.
    void Busy(IProgramInput& input);

    // After the program has ended: the exit status (0 when the whole script
    // ran, nothing failed and every queued answer was taken; 1 otherwise).
    int Finish();

    bool Failed() const noexcept { return !m_errors.empty(); }
    const std::vector<std::string>& Errors() const noexcept { return m_errors; }

    // The boxes shown and the file dialogs asked, in order.
    struct Box {
        std::string text, caption;
        uint32_t type;
        int32_t answer;
    };
    struct FileRequest {
        bool save;
        std::string initialName;
        std::string answer;  // the path given, empty when cancelled
    };
    const std::vector<Box>& Boxes() const noexcept { return m_boxes; }
    const std::vector<FileRequest>& FileRequests() const noexcept { return m_fileRequests; }
    // The font dialogs asked: the face they opened on (UTF-8) and the
    // description of the answer ("face size style", empty when cancelled).
    struct FontRequest {
        std::string face;
        std::string answer;
    };
    const std::vector<FontRequest>& FontRequests() const noexcept { return m_fontRequests; }
    // The template dialogs run: the template's number, its title (UTF-8) and
    // the result it ended with.
    struct DialogRun {
        int32_t templateId;
        std::string title;
        int32_t result;
    };
    const std::vector<DialogRun>& DialogRuns() const noexcept { return m_dialogRuns; }

    // IMessageBoxPresenter.
    int32_t Show(void* owner, const char16_t* text, const char16_t* caption, uint32_t type) override;
    // IFileDialogs.
    platform::FileDialogResult Run(const platform::FileDialogRequest& request, std::string& path) override;
    // IFontDialog. The dialog opens on the face as written (no aliases).
    std::string ShownFace(const std::string& face) override { return face; }
    bool ChooseFont(const platform::FontDialogRequest& request, platform::FontDialogChoice& choice) override;
    // IDialogRunner: works the dialog with the next queued answer-dialog
    // block, as a user would, in memory. The block must be for this template
    // and must end the dialog; without one the dialog is cancelled and the
    // script fails.
    int32_t RunModal(const platform::DialogTemplate& dialog, platform::IDialogHandler& handler) override;

private:
    void Fail(int32_t line, const std::string& message);
    // Runs one step that does not wait; false when the script must stop.
    bool Perform(const Step& step, IProgramInput& input);
    void SendKey(const Step& step, IProgramInput& input);
    uintptr_t MouseKeyState() const noexcept;
    std::string Absolute(const std::string& path) const;
    // One action of an answer-dialog block; false (the script failed) when
    // it cannot be done.
    bool Act(testsupport::FakeDialog& dialog, platform::IDialogHandler& handler, const DialogAction& action);
    bool DropOnDialog(testsupport::FakeDialog& dialog, platform::IDialogHandler& handler, const DialogAction& action);
    bool WritePicture(const testsupport::FakeDialog& dialog, const DialogAction& action);

    std::vector<Step> m_steps;
    size_t m_next = 0;
    int32_t m_waited = 0;  // frames already waited by the current wait step
    std::string m_folder;
    std::FILE* m_log;
    std::vector<std::string> m_errors;
    bool m_ended = false;  // EndProgram has been asked for

    // What the program has been told is held.
    int32_t m_pointerX = 0, m_pointerY = 0;
    bool m_keyDown[256] = {};
    bool m_buttonDown[2] = {};

    struct QueuedBox {
        int32_t answer;
        int32_t line;
    };
    struct QueuedFile {
        bool cancel;
        std::string path;
        int32_t line;
    };
    std::deque<QueuedBox> m_boxAnswers;
    std::deque<QueuedFile> m_fileAnswers;
    struct QueuedFont {
        bool cancel;
        std::string face;
        int32_t sizeTenths;
        int32_t style;
        int32_t line;
    };
    std::deque<QueuedFont> m_fontAnswers;
    std::vector<FontRequest> m_fontRequests;
    struct QueuedDialog {
        int32_t templateId;
        std::vector<DialogAction> actions;
        int32_t line;
    };
    std::deque<QueuedDialog> m_dialogAnswers;
    struct QueuedMove {
        int32_t x, y;
        int32_t line;
        bool click = false;
        // A click's move on afterwards, when `moveOn`.
        bool moveOn = false;
        int32_t toX = 0, toY = 0;
    };
    std::deque<QueuedMove> m_busyMoves;
    std::vector<DialogRun> m_dialogRuns;
    std::vector<Box> m_boxes;
    size_t m_boxesChecked = 0;  // boxes before this one were passed by an expect-box
    std::vector<FileRequest> m_fileRequests;
    int32_t m_currentLine = 0;
};

}  // namespace acceptance
