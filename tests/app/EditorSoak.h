#pragma once
// The editor soak: random user input on the real main dialog, then the proof
// that undo gives back the document the input started from.
//
// One session per process (building the dialog and entering the editor
// costs far more than an input): the main dialog COutlinecrafterDlg over the
// toolkit's window on the offscreen platform, with scripted desktop services
// (menu bar, file dialogs, template dialogs, message boxes, the mouse cursor
// of value drags, the font dialog), a settings folder, a data folder and a
// picture folder of its own in a temporary folder of the process. Nothing
// outside that folder is written and no settings of the user are read. The
// frame timer is stopped: every frame is run by the soak, so that a run is
// the same every time.
//
// Each input reopens the rich document (tests/app/data/soak-document.qdx,
// copied into the temporary folder first, since Save writes over it, with
// the images the input may drop or name) through the dialog's own load path,
// which empties the journals, and notes the document text and the
// per-document settings: the start. Then the input's bytes are read as user
// input (the table below) and fed through the window's input entry as the
// toolkit would deliver it, one frame after each action. New, Open and a
// dropped document replace the document: the start is taken again as the
// view is reset for it, and the step that replaced it must leave nothing in
// the new journal (an edit there was made by an editor of the old document).
// After the input the editor is settled as a user leaves it
// (SettleLikeAUser), and, with a frame after each undo or redo as between two
// presses of Ctrl+Z:
//   1. what the user undid last is redone (scene.Redo() until it answers
//      false): the furthest state the journals hold;
//   2. everything is undone (scene.Undo() until false, the first few
//      through the menu's undo command); the Undo menu item must be grey
//      (nothing left that undo refused) and the document must be the start;
//   3. everything is redone; the Redo item must be grey and the document
//      must be the furthest state again;
//   4. everything is undone again: the start once more.
// A failed check gives a short report (the first differing line of the two
// texts); an empty report is a pass.
//
// What is compared: the document as its file would hold it
// (CQDXCtrl::SaveString: the palette, and the objects with bitmap pixels as
// image text, sorted by name, since the order of the document's name map is
// no part of the document) up to its metadata, and the per-document settings
// tree as text, less what the editor keeps there as view state that undo is
// not meant to take back: the animation preview ("AnimationTest") and grid
// ("GridInfo") sections, which the draw area writes whenever the user changes
// them, the trace keys ("TraceAlphaLv", "TraceName"), written from the mode
// bar when the document is saved, and the bitmap pens ("BitmapPalette"),
// stored as the user leaves a bitmap. Of the pens only this counts: an entry
// of the start must still be there, not empty (the journal carries entries
// along when their bitmap is deleted or renamed). The metadata text itself is
// the settings as the last save wrote them.
//
// Every difference counts: the faults the soak once met are mended, and their
// seeds (fuzz/corpus/editor_soak/known-*, found-*) guard against their return.
//
// What one input leaves to the next: the document, the files, the clipboards,
// the answers, the keys and buttons and the cursor start afresh; the editor's
// view (zoom, switches, the tools and pens of the method editor, the model
// lists) carries over, as it would for a user opening one document after
// another. A fault that needs an earlier input to show may therefore not
// show when its input runs alone.
//
// ---- The input -----------------------------------------------------------
//
// A sequence of steps, at most kMaxSteps; each is one opcode byte (taken
// modulo kOpCount) and its argument bytes; missing bytes read as 0. A point
// P is a region byte (modulo 12) and two 16-bit little-endian offsets, x
// then y, each taken modulo the region's size:
//
//   region  0, 1  draw area        (0, 35) 600 x 555
//           2     object window    (600, 0) 200 x 35
//           3, 4  factor list      (600, 35) 200 x 60
//           5-7   method editor    (600, 95) 200 x 530
//           8     mode bar         (0, 0) 600 x 35
//           9     help bar         (0, 590) 600 x 35
//           10    anywhere         (0, 0) 800 x 625
//           11    near the last point: x and y moved by (offset % 33) - 16
//
// The client area is 800 x 625. Modifiers M: bit 0 Ctrl, bit 1 Shift; for
// key and click, bit 7 quick: the key's or the button's press and release
// reach the window before one frame, as a touchpad tap or a scripted click
// does (a key's modifiers go down and up with it).
//
//   op  name        arguments    what the user does
//   0   wait        n            n % 8 + 1 frames pass; with bit 7 set they
//                                are due at once, as after a slow frame: the
//                                loop works them off in one message and the
//                                draw area skips those more than two behind.
//                                From then on every frame comes late (three
//                                due at once, the first skipped by the draw
//                                area) until a wait without bit 7
//   1   key         k M          key kKeys[k % size] pressed and released
//                                with the modifiers held around it
//   2   keydown     k            the key goes down and stays down
//   3   keyup       k            the key comes up
//   4   move        P            the pointer moves to P
//   5   click       P M          left click at P (modifiers held around it)
//   6   rclick      P            right click at P
//   7   dblclick    P            double click at P
//   8   drag        P P n M      left button down at the first point, moved
//                                to the second in n % 8 + 1 frames, up
//   9   hold        P n          left button held at P for n % 16 + 1 frames
//   10  buttondown  P b          button (b bit 0: right) down at P, stays down;
//                                b bit 7 quick: it comes up again before
//                                the frame, a tap of the button
//   11  buttonup    b            that button comes up where the pointer is
//   12  wheel       P n M        (int8 n) % 4 notches (0: one towards the user)
//   13  type        t            kTexts[t % size] typed, one character a frame
//   14  nudge       dx dy        the hidden cursor moved (int8) from the pin
//                                (320, 240) at which value drags hold it
//   15  menu        c            menu command kMenuCommands[c % size]
//   16  answer-box  a            the next message box is answered with
//                                kBoxAnswers[a % size] (else its default)
//   17  answer-file f            the next file dialog chooses
//                                kFileNames[f % size] (0: cancel; with none
//                                queued a file dialog is cancelled)
//   18  answer-dlg  s p          the next template dialog is worked by script
//                                s % kScriptCount with parameter p (else
//                                cancelled)
//   19  drop        d            files dropped on the window: kDrops[d % size]
//   20  object-op   r            the object window's "操作" menu, row r % 4
//                                (追加, 設定変更, 依存関係リスト, これを削除)
//   21  pick        r            the object list opened from the object name
//                                (unless open), row r % rows picked
//   22  clipboard   c            another program puts image c % 3 (8 x 8,
//                                40 x 30, none) on the system clipboard
//   23  factor      r            row r % rows of the factor list clicked
//
// fuzz/editor_soak_seeds.py writes inputs from a readable form.
//
// OC_SOAK_TRACE=1 in the environment prints each step and the editor's
// state; OC_SOAK_SHOT=FILE.png writes the back buffer after the steps.
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/dialog/EditObjectDlg.h"
#include "app/dialog/MenuTable.h"
#include "app/dialog/OutlinecrafterDlg.h"
#include "document/model/QDXCtrl.h"
#include "editor/EditorCommands.h"
#include "editor/Scene.h"
#include "host/HostContext.h"
#include "platform/HostWindow.h"
#include "platform/MessageBox.h"
#include "platform/image/ImageCodec.h"
#include "platform/qt/QtHostWindow.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/HeapInUse.h"
#include "tests/support/PngBytes.h"
#include "tests/support/ScriptedBoxes.h"
#include "tests/windows/DirtyRectCount.h"

namespace editor_soak {

inline constexpr size_t kMaxSteps = 96;
inline constexpr uint8_t kOpCount = 24;
// The bit of a modifier or button byte that makes a press quick.
inline constexpr uint8_t kQuick = 0x80;
inline constexpr int32_t kClientWidth = 800;
inline constexpr int32_t kClientHeight = 625;

enum Op : uint8_t {
    kWait,
    kKey,
    kKeyDown,
    kKeyUp,
    kMove,
    kClick,
    kRightClick,
    kDoubleClick,
    kDrag,
    kHold,
    kButtonDown,
    kButtonUp,
    kWheel,
    kType,
    kNudge,
    kMenu,
    kAnswerBox,
    kAnswerFile,
    kAnswerDialog,
    kDrop,
    kObjectOp,
    kPick,
    kClipboard,
    kFactorRow,
};

inline constexpr uint8_t kVkShift = 0x10;
inline constexpr uint8_t kVkControl = 0x11;

// The keys of op 1 to 3: the editor's shortcuts and panel keys first, then
// the keys of lists and text fields, then Ctrl and Shift (held over other
// steps with op 2).
inline constexpr uint8_t kKeys[] = {
    'Z', 'Y', 'A', 'V', 'C', 'X', 0x2E /* Delete */, 'T', '1', '2', '3', 'E', 'R', 'J', 'K', 'L', 'I', 'O', 'P',
    'Q', 0xBB /* ; */, 0xBC /* , */, 0xBE /* . */, 0xBF /* / */, 'B', 'N', 'M', 'S', 'D', 'F', 'G', 'H',
    0x25 /* Left */, 0x26 /* Up */, 0x27 /* Right */, 0x28 /* Down */, 0x0D /* Return */, 0x1B /* Escape */,
    0x09 /* Tab */, 0x20 /* Space */, 0x08 /* Back */, 0x24 /* Home */, 0x23 /* End */, 0x21 /* PageUp */,
    0x22 /* PageDown */, '0', '4', '5', '9', 'W', 'U', 0x2D /* Insert */, 0x71 /* F2 */, kVkControl, kVkShift,
};

// The texts of op 13, UTF-16: digits, numbers, letters, Japanese, and the
// control characters that Ctrl+A, C, V, X, Y, Z type in a text field.
inline const std::u16string kTexts[] = {
    u"0", u"1", u"7", u"-", u"12", u"255", u"-40", u"3.5", u"100000", u"a", u"x", u"Ab", u"名前",
    u"あ", u"ー", u"漢字", u"!", u"\x01", u"\x03", u"\x16", u"\x18", u"\x19", u"\x1a", u"\r",
};

inline constexpr uint32_t kMenuCommands[] = {
    editor_cmd::kFileNew,
    editor_cmd::kFileOpen,
    editor_cmd::kFileSaveAs,
    editor_cmd::kFileSave,
    editor_cmd::kFileRasterize,
    editor_cmd::kAppAbout,
    editor_cmd::kAddPredictionModel,
    editor_cmd::kUndo,
    editor_cmd::kRedo,
    editor_cmd::kToggleGuide,
    editor_cmd::kToggleTrackFrame,
    editor_cmd::kTogglePredictFrame1,
    editor_cmd::kTogglePredictFrame2,
    editor_cmd::kTogglePredictFrame3,
    editor_cmd::kToggleTraceOnTop,
    editor_cmd::kApplyPrediction1,
    editor_cmd::kApplyPrediction2,
    editor_cmd::kApplyPrediction3,
    editor_cmd::kChangeModelList,
    editor_cmd::kToggleQuarterSensitivity,
    editor_cmd::kToggleEighthSensitivity,
    editor_cmd::kToggleFastDraw,
    editor_cmd::kRefreshAllObjects,
    editor_cmd::kBulkAddLinks,
    editor_cmd::kToggleHighQuality,
    editor_cmd::kAnimationPreview,
    editor_cmd::kAnimationPreviewSettings,
    editor_cmd::kGrid,
    editor_cmd::kGridSettings,
};

inline constexpr int32_t kBoxAnswers[] = {platform::IDOK, platform::IDCANCEL, platform::IDYES, platform::IDNO};

// Files of the temporary folder a file dialog may choose (index 0: cancel).
enum File : uint8_t { kCancel, kDocument, kSavedDocument, kExport, kImage, kImage2, kFileCount };
inline constexpr const char* kFileNames[kFileCount] = {"", "soak.qdx", "saved.qdx", "export.png", "drop.png",
                                                       "second.png"};

// What op 19 drops, as files of the temporary folder.
inline const std::vector<std::vector<File>> kDrops = {
    {kImage}, {kDocument}, {kImage2}, {kImage, kImage2}, {kImage, kDocument, kImage2}, {kSavedDocument},
};

inline constexpr uint8_t kScriptCount = 14;

// ---- the toolkit ------------------------------------------------------------

// The toolkit's application on the offscreen platform, for a program that
// has none (the fuzz target); it lives until the process ends.
inline void StartApplication(int& argc, char** argv) {
    if (QCoreApplication::instance() != nullptr) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new QApplication(argc, argv);
}

// ---- the menu bar ------------------------------------------------------------

// The scripted menu bar, which also tells when the editor's view is reset
// for a new or opened document: that greys Undo and then Redo, where every
// other change of the two items enables one of them.
class SoakMenuBar : public testsupport::FakeMenuBar {
public:
    std::function<void()> onReset;
    bool EnableItem(uint32_t popup, uint32_t position, bool enabled) override {
        const bool reset = popup == editor_cmd::kMenuEdit && position == editor_cmd::kRedoPosition && !enabled &&
                           m_lastUndoGreyed;
        m_lastUndoGreyed = popup == editor_cmd::kMenuEdit && position == editor_cmd::kUndoPosition && !enabled;
        const bool done = FakeMenuBar::EnableItem(popup, position, enabled);
        if (reset && onReset) onReset();
        return done;
    }

private:
    bool m_lastUndoGreyed = false;
};

// ---- the settled editor ---------------------------------------------------

// The editor as a user leaves it (SC_Main::SettleEditor) with the focus on
// the background, so that every popup hides. The caller then runs a couple of
// frames.
inline void SettleLikeAUser(SC_Main& scene) {
    scene.SettleEditor();
    scene.rootWnd.SetFocus();
}

// ---- comparing texts ------------------------------------------------------

// "" when equal; otherwise the first line where they part, with the column,
// as `what` differs.
inline std::string FirstDifference(const std::string& what, const std::string& expected, const std::string& actual) {
    if (expected == actual) return "";
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    const size_t from = at == 0 ? 0 : expected.rfind('\n', at - 1) + 1;  // npos + 1 is 0
    const size_t line = size_t(std::count(expected.begin(), expected.begin() + std::ptrdiff_t(from), '\n')) + 1;
    // Long lines (the palette, image text) are cut to the part around the
    // first differing byte; bytes outside printable ASCII are shown as \xNN.
    const size_t cut = at > from + 60 ? at - 60 : from;
    const auto excerpt = [cut](const std::string& text) {
        std::string shown = cut > 0 && cut <= text.size() && text[cut - 1] != '\n' ? "..." : "";
        for (size_t i = cut; i < text.size() && i < cut + 160 && text[i] != '\n'; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte >= 0x20 && byte < 0x7F) {
                shown += text[i];
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
                shown += escaped;
            }
        }
        return shown;
    };
    std::ostringstream out;
    out << what << " differs at line " << line << ", column " << (at - from + 1) << ":\n  start: " << excerpt(expected)
        << "\n  now:   " << excerpt(actual) << "\n";
    return out.str();
}

// ---- the session ----------------------------------------------------------

class Soak {
public:
    // `document`: the rich document to open for every input. A toolkit
    // application must exist (on the offscreen platform).
    explicit Soak(const std::string& document) {
        m_trace = std::getenv("OC_SOAK_TRACE") != nullptr;
        if (const char* shot = std::getenv("OC_SOAK_SHOT")) m_shot = shot;
        std::ifstream in(document, std::ios::binary);
        m_documentBytes.assign(std::istreambuf_iterator<char>(in), {});
        if (m_documentBytes.empty()) {
            m_broken = "cannot read the document " + document;
            return;
        }
        MakeFolders();
        if (!m_broken.empty()) return;
        InitRasterLibrary(1);
        m_window = std::make_unique<platform::QtHostWindow>();
        m_dialog = std::make_unique<COutlinecrafterDlg>(
            *m_window, platform::DesktopServices{&m_menu, &m_files, &m_waitCursor, &m_cursor, &m_fonts, &m_runner, nullptr,
                                                 m_window->Services().imageClipboard});
        Start();
    }
    ~Soak() {
        if (m_dialog != nullptr) {
            // The host's shutdown without the save prompt, then the window's
            // end: the scenes leave and the teardown lists run.
            m_dialog->CQRKWindowCtrl::Quit();
            m_window->Deliver(platform::WindowMessage{platform::WM_DESTROY, 0, 0, nullptr, nullptr, 0});
        }
        m_dialog.reset();
        m_window.reset();
        RestoreEnvironment("XDG_CONFIG_HOME", m_oldConfig);
        RestoreEnvironment("XDG_DATA_HOME", m_oldData);
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
    }
    Soak(const Soak&) = delete;
    Soak& operator=(const Soak&) = delete;

    // The session's temporary folder.
    const std::string& Folder() const { return m_folder; }

    // The bytes of heap in use, and the dirty rectangles the window tree
    // held, as the last input started (its document just opened).
    size_t HeapAtStart() const { return m_heapAtStart; }
    size_t DirtyRectsAtStart() const { return m_dirtyRectsAtStart; }

    // Why the session cannot run inputs ("" when it can).
    const std::string& Broken() const { return m_broken; }
    SC_Main& Scene() { return m_dialog->GetEditorScene(); }

    // Runs one input; "" when every check held, else the report.
    std::string Run(const uint8_t* data, size_t size) {
        if (!m_broken.empty()) return "the session is broken: " + m_broken;
        if (!Open()) return m_broken;
        // What the session holds as each input starts, with a fresh document
        // and empty journals: only what one input leaves to the next.
        m_heapAtStart = testsupport::HeapInUse();
        m_dirtyRectsAtStart = windows_test::DirtyRectCount(Scene().wndMgr);
        SC_Main& scene = Scene();
        std::string report;
        std::string startText = DocumentText();
        std::string startSettings = SettingsText();
        // New, Open and a dropped document replace the document and empty
        // the journals: undo can give back no more than the new start, taken
        // as the view is reset for it.
        int32_t resets = 0;
        m_menu.onReset = [&] {
            ++resets;
            Trace("    (a new start)\n");
            startText = DocumentText();
            startSettings = SettingsText();
        };
        Reader in(data, size);
        m_late = false;
        for (size_t step = 0; step < kMaxSteps && !in.Done(); ++step) {
            const int32_t resetsBefore = resets;
            Perform(in);
            if (m_dialog->IsClosing()) {
                m_menu.onReset = nullptr;
                m_broken = "the program ended during the input (a fatal error or the exit command)";
                return m_broken;
            }
            // Nothing the user did to the new document yet: an edit in its
            // journal was made by an editor of the old one.
            if (resets != resetsBefore && m_menu.IsItemEnabled(editor_cmd::kMenuEdit, editor_cmd::kUndoPosition) &&
                report.empty()) {
                report += "step " + std::to_string(step + 1) +
                          " replaced the document, and at once an edit of it was journalled\n";
            }
        }
        m_menu.onReset = nullptr;
        m_late = false;
        LetGo();
        if (!m_shot.empty()) WriteShot(m_shot);
        SettleLikeAUser(scene);
        Frames(2);

        if (m_dialog->BusyCount != 0)
            report += "the busy count stays at " + std::to_string(m_dialog->BusyCount) + " after settling\n";
        // The furthest state: what the user undid last is done again first,
        // so that redoing everything afterwards must come back to it.
        RedoAll();
        const std::string endText = DocumentText();
        const std::string endSettings = SettingsText();

        // The first undos through the menu command, the rest directly.
        int32_t undone = UndoAll(3);
        Trace("checks: %d steps undone\n", undone);
        report += CheckStart("after undoing everything (" + std::to_string(undone) + " steps)", startText,
                             startSettings);
        if (!report.empty()) return report;
        const int32_t redone = RedoAll();
        if (m_menu.IsItemEnabled(editor_cmd::kMenuEdit, editor_cmd::kRedoPosition)) {
            report += "after redoing everything (" + std::to_string(redone) +
                      " steps) the Redo item is still enabled: redo refused a record\n";
        }
        report += FirstDifference("the document after redoing everything", endText, DocumentText());
        report += FirstDifference("the settings after redoing everything", Filtered(endSettings, endSettings),
                                  Filtered(SettingsText(), endSettings));
        if (!report.empty()) return report;
        undone = UndoAll(0);
        report += CheckStart("after redoing and undoing everything again (" + std::to_string(undone) + " steps)",
                             startText, startSettings);
        return report;
    }

    // The document as its file would hold it, up to its metadata: that is
    // the per-document settings as the last save wrote them, which are
    // compared on their own.
    std::string DocumentText() {
        // Writing to a string forgets the document's folder, against which
        // relative links are read: the soak's looking must not change that.
        CQDXCtrl& document = Scene().document;
        const CStr_base<64> folder(document.BaseFolder);
        CStr_base<16384> text;
        const bool written = document.SaveString(text);
        document.BaseFolder = folder;
        if (!written) return "(the document cannot be written)";
        std::string whole(text.GetText(), size_t(text.GetLength()));
        const size_t metadata = whole.find("\n[MetaData]\n");
        if (metadata != std::string::npos) whole.resize(metadata + 1);
        // The objects come in the order of the document's name map, which
        // an object taken out and put back may change: sorted by name.
        const size_t objects = whole.find("\n[QDXObject]\n");
        if (objects == std::string::npos) return whole;
        std::vector<std::string> lines;
        std::istringstream rest(whole.substr(objects + 13));
        for (std::string line; std::getline(rest, line);) lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        whole.resize(objects + 13);
        for (const std::string& line : lines) whole += line + "\n";
        return whole;
    }
    // The per-document settings as the metadata would hold them.
    std::string SettingsText() {
        CIniExCtrl_base<32, 32, 64>& settings = Scene().documentSettings;
        CStr_base<1024> text;
        if (!settings.WriteSectionToString(text, settings.GetRoot(), 0, true))
            return "(the settings cannot be written)";
        return std::string(text.GetText(), size_t(text.GetLength()));
    }

private:
    // Missing bytes read as 0.
    class Reader {
    public:
        Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
        bool Done() const { return m_at >= m_size; }
        uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
        uint16_t U16() {
            const uint16_t low = U8();
            return uint16_t(low | uint16_t(U8()) << 8);
        }
        int8_t I8() { return int8_t(U8()); }

    private:
        const uint8_t* m_data;
        size_t m_size;
        size_t m_at = 0;
    };

    struct Point {
        int32_t x = 0, y = 0;
    };

    // ---- the session's start ----

    void MakeFolders() {
        std::string pattern = (std::filesystem::temp_directory_path() / "oc-editor-soak-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            m_broken = "cannot make a temporary folder";
            return;
        }
        m_folder = pattern;
        namespace fs = std::filesystem;
        std::error_code error;
        fs::create_directories(m_folder + "/config/outlinecrafter", error);
        fs::create_directories(m_folder + "/data", error);
        fs::create_directories(m_folder + "/pic", error);
        // An 800 x 625 client area that does not pause while inactive.
        std::ofstream(m_folder + "/config/outlinecrafter/outlinecrafter.ini", std::ios::binary)
            << "WndSize=800\nWndSizeY=625\nPauseEnable=false\n";
        for (const char* picture : {"frames.png", "parts.png"})
            fs::copy_file(std::string(OC_SOURCE_DIR "/app/pic/") + picture, m_folder + "/pic/" + picture,
                          fs::copy_options::overwrite_existing, error);
        m_imageBytes[0] = Png(12, 10, 0xFF3366CCu);
        m_imageBytes[1] = Png(5, 7, 0x80FF8800u);
        SaveEnvironment("XDG_CONFIG_HOME", m_oldConfig);
        SaveEnvironment("XDG_DATA_HOME", m_oldData);
        setenv("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_folder + "/data").c_str(), 1);
        m_pictureFolder = m_folder + "/pic/";
    }

    static std::string Png(int32_t width, int32_t height, uint32_t colour) {
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 3) == 0 ? colour : (colour ^ 0x00FFFFFFu);
        return testsupport::PngBytes(pixels.data(), width, height, width, 1);
    }

    static void SaveEnvironment(const char* name, std::optional<std::string>& slot) {
        const char* value = std::getenv(name);
        if (value != nullptr) slot = value;
    }
    static void RestoreEnvironment(const char* name, const std::optional<std::string>& slot) {
        if (slot) {
            setenv(name, slot->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    // The dialog's initialisation without its modal loop: the start-up
    // scene, the host's start (settings, back buffer, placement), the frame
    // timer stopped, then frames until the editor has taken over.
    void Start() {
        COutlinecrafterDlg& dialog = *m_dialog;
        m_window->show();
        // The once-a-second work (the title, the sweep of shared sprites)
        // every 60 frames instead of by the calendar, the same every run.
        dialog.SetSecondsClock(&FrameSeconds);
        dialog.SetStartScene(&dialog.GetStartupScene());
        dialog.Initialize();
        m_window->KillTimer(dialog.GetTimerId());
        QCoreApplication::processEvents();
        m_window->LayOutMenu();
        // The interface images of the soak's own picture folder.
        if (QRKHostContext* context = QRKCurrentHost(); context != nullptr)
            context->pictureFolder = m_pictureFolder.c_str();
        for (int32_t i = 0; i < 100 && !(Scene().IsEntered() && dialog.GetCurrentScene() == &Scene()); ++i)
            Frames(1);
        if (!Scene().IsEntered()) {
            m_broken = "the editor was not entered";
            return;
        }
        Frames(4);
        if (dialog.GetClientWidth() != kClientWidth || dialog.GetClientHeight() != kClientHeight) {
            m_broken = "the client area is " + std::to_string(dialog.GetClientWidth()) + " x " +
                       std::to_string(dialog.GetClientHeight()) + ", not 800 x 625";
        }
    }

    // A second every 60 calls; the host asks once a drawing frame.
    static int64_t FrameSeconds() {
        static int64_t calls = 0;
        return calls++ / 60;
    }

    // ---- each input's start ----

    // The rich document opened afresh (over a fresh copy), nothing of the
    // last input left: keys and buttons up, no queued answers, the clipboards
    // empty, the cursor at the pin. False when the session broke.
    bool Open() {
        COutlinecrafterDlg& dialog = *m_dialog;
        LetGo();
        m_boxes.answers.clear();
        m_boxes.shown.clear();
        m_boxes.types.clear();
        m_boxesTraced = 0;
        m_files.answers.clear();
        m_runner.scripts.clear();
        m_fonts.answers.clear();
        // What the fakes recorded of the last input: kept, it would grow with
        // every input of a long run.
        m_runner.runs.clear();
        m_files.requests.clear();
        m_fonts.requests.clear();
        m_cursor.warps.clear();
        m_cursor.x = QRKWFactorMethodWnd::kPinX;
        m_cursor.y = QRKWFactorMethodWnd::kPinY;
        QGuiApplication::clipboard()->clear();
        Scene().factorClipboard.Assign("");
        Scene().CopyBuffer.Release();
        // The files as they were: a save may have written over any of them.
        std::error_code ignored;
        std::filesystem::remove(Path(kSavedDocument), ignored);
        std::filesystem::remove(Path(kExport), ignored);
        std::ofstream(Path(kDocument), std::ios::binary) << m_documentBytes;
        std::ofstream(Path(kImage), std::ios::binary) << m_imageBytes[0];
        std::ofstream(Path(kImage2), std::ios::binary) << m_imageBytes[1];
        dialog.LoadDocument(Path(kDocument).c_str());
        Frames(2);
        if (!m_boxes.shown.empty()) {
            m_broken = "opening the document showed \"" + m_boxes.shown.back() + "\"";
            return false;
        }
        if (m_menu.IsItemEnabled(editor_cmd::kMenuEdit, editor_cmd::kUndoPosition)) {
            m_broken = "the journals are not empty after opening the document";
            return false;
        }
        m_last = Point{300, 300};
        return true;
    }

    std::string Path(File file) const { return m_folder + "/" + kFileNames[file]; }

    // Every key and button that is down comes up.
    void LetGo() {
        for (int32_t vk = 0; vk < 256; ++vk)
            if (m_keyDown[vk]) Key(uint8_t(vk), false);
        for (int32_t button = 0; button < 2; ++button)
            if (m_buttonDown[button]) Button(button, false);
        Frames(1);
    }

    // ---- delivery, as the window's glue delivers the toolkit's events ----

    static intptr_t Pack(int32_t x, int32_t y) {
        return static_cast<intptr_t>(uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16));
    }
    uintptr_t MouseKeys() const {
        uintptr_t state = 0;
        if (m_buttonDown[0]) state |= 0x01;
        if (m_buttonDown[1]) state |= 0x02;
        if (m_keyDown[kVkShift]) state |= 0x04;
        if (m_keyDown[kVkControl]) state |= 0x08;
        return state;
    }
    void Deliver(uint32_t code, uintptr_t wParam, intptr_t lParam) {
        m_window->Deliver(platform::WindowMessage{code, wParam, lParam, nullptr, nullptr, 0});
    }
    // One frame message that finds `due` frames due and works them off.
    void FrameMessage(int32_t due) {
        if (m_dialog->IsClosing()) return;
        m_dialog->GetPacing().accumulator = due * QRKFramePacing::kFrameUnits;
        Deliver(platform::WM_HOST_FRAME, 0, 0);
    }
    // n frames, each its own message; while the machine is slow (m_late)
    // each message finds three frames due.
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) FrameMessage(m_late ? 3 : 1);
    }
    void Key(uint8_t vk, bool down) {
        const bool was = m_keyDown[vk];
        m_keyDown[vk] = down;
        uint32_t flags = 1;
        if (!down || was) flags |= 1u << 30;
        if (!down) flags |= 1u << 31;
        Deliver(down ? platform::WM_KEYDOWN : platform::WM_KEYUP, vk, intptr_t(flags));
    }
    void Modifiers(uint8_t m, bool down) {
        if (m & 1) Key(kVkControl, down);
        if (m & 2) Key(kVkShift, down);
    }
    void MoveTo(Point p) {
        m_last = p;
        m_cursorX = p.x;
        m_cursorY = p.y;
        QCursor::setPos(m_window->ClientArea()->mapToGlobal(QPoint(p.x, p.y)));
        Deliver(platform::WM_MOUSEMOVE, MouseKeys(), Pack(p.x, p.y));
    }
    void Button(int32_t button, bool down, bool doubleClick = false) {
        m_buttonDown[button] = down;
        using namespace platform;
        const uint32_t codes[2][3] = {{WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK},
                                      {WM_RBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONDBLCLK}};
        const uint32_t code = codes[button][doubleClick ? 2 : down ? 1 : 0];
        Deliver(code, MouseKeys(), Pack(m_cursorX, m_cursorY));
    }
    // quick: the release follows the press before a frame passes.
    void Click(Point p, int32_t button = 0, bool quick = false) {
        MoveTo(p);
        Frames(1);
        Button(button, true);
        if (!quick) Frames(1);
        Button(button, false);
        Frames(1);
    }

    // ---- reading the input ----

    Point ReadPoint(Reader& in) {
        struct Region {
            int32_t x, y, w, h;
        };
        static constexpr Region kRegions[] = {
            {0, 35, 600, 555},  {0, 35, 600, 555},  {600, 0, 200, 35},  {600, 35, 200, 60},
            {600, 35, 200, 60}, {600, 95, 200, 530}, {600, 95, 200, 530}, {600, 95, 200, 530},
            {0, 0, 600, 35},    {0, 590, 600, 35},  {0, 0, 800, 625},
        };
        const uint8_t region = in.U8() % 12;
        const uint16_t x = in.U16();
        const uint16_t y = in.U16();
        if (region == 11) {
            return Point{std::clamp(m_last.x + int32_t(x % 33) - 16, 0, kClientWidth - 1),
                         std::clamp(m_last.y + int32_t(y % 33) - 16, 0, kClientHeight - 1)};
        }
        const Region& r = kRegions[region];
        return Point{r.x + int32_t(x % uint32_t(r.w)), r.y + int32_t(y % uint32_t(r.h))};
    }

    void Trace(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (!m_trace) return;
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
    }
    void TraceState() {
        if (!m_trace) return;
        for (; m_boxesTraced < m_boxes.shown.size(); ++m_boxesTraced)
            std::fprintf(stderr, "    box: %s\n", m_boxes.shown[m_boxesTraced].c_str());
        SC_Main& s = Scene();
        std::fprintf(stderr, "    [object %s, tool %d, busy %d, method %d, palette %d, pick %d, focus %p]\n",
                     s.objectWnd.currentObject.GetText(), int(s.GetBitmapTool()), int(m_dialog->BusyCount),
                     int(s.methodWnd.Interaction), int(s.paletteWnd.IsShown()), int(s.objectPickRequester != nullptr),
                     static_cast<void*>(s.wndMgr.GetFocusWindow()));
    }

    void Perform(Reader& in) {
        const uint8_t op = in.U8() % kOpCount;
        switch (op) {
        case kWait: {
            const uint8_t b = in.U8();
            const int32_t n = b % 8 + 1;
            Trace("wait %d%s\n", n, (b & 0x80) != 0 ? " late" : "");
            m_late = (b & 0x80) != 0;
            if (m_late) {
                FrameMessage(n);
            } else {
                Frames(n);
            }
            break;
        }
        case kKey: {
            const uint8_t vk = kKeys[in.U8() % sizeof kKeys];
            const uint8_t mq = in.U8();
            const uint8_t m = mq & 3;
            const bool quick = (mq & kQuick) != 0;
            Trace("key 0x%02x%s%s%s\n", vk, (m & 1) ? " ctrl" : "", (m & 2) ? " shift" : "", quick ? " quick" : "");
            Modifiers(m, true);
            Key(vk, true);
            if (!quick) Frames(1);
            Key(vk, false);
            Modifiers(m, false);
            Frames(1);
            break;
        }
        case kKeyDown:
        case kKeyUp: {
            const uint8_t vk = kKeys[in.U8() % sizeof kKeys];
            Trace("%s 0x%02x\n", op == kKeyDown ? "keydown" : "keyup", vk);
            Key(vk, op == kKeyDown);
            Frames(1);
            break;
        }
        case kMove: {
            const Point p = ReadPoint(in);
            Trace("move %d %d\n", p.x, p.y);
            MoveTo(p);
            Frames(1);
            break;
        }
        case kClick: {
            const Point p = ReadPoint(in);
            const uint8_t mq = in.U8();
            const uint8_t m = mq & 3;
            const bool quick = (mq & kQuick) != 0;
            Trace("click %d %d%s%s%s\n", p.x, p.y, (m & 1) ? " ctrl" : "", (m & 2) ? " shift" : "",
                  quick ? " quick" : "");
            Modifiers(m, true);
            Click(p, 0, quick);
            Modifiers(m, false);
            if (m != 0) Frames(1);
            break;
        }
        case kRightClick: {
            const Point p = ReadPoint(in);
            Trace("rclick %d %d\n", p.x, p.y);
            Click(p, 1);
            break;
        }
        case kDoubleClick: {
            const Point p = ReadPoint(in);
            Trace("dblclick %d %d\n", p.x, p.y);
            Click(p);
            Button(0, true, true);
            Frames(1);
            Button(0, false);
            Frames(1);
            break;
        }
        case kDrag: {
            const Point from = ReadPoint(in);
            const Point to = ReadPoint(in);
            const int32_t steps = in.U8() % 8 + 1;
            const uint8_t m = in.U8() & 3;
            Trace("drag %d %d -> %d %d in %d%s%s\n", from.x, from.y, to.x, to.y, steps, (m & 1) ? " ctrl" : "",
                  (m & 2) ? " shift" : "");
            Modifiers(m, true);
            MoveTo(from);
            Frames(1);
            Button(0, true);
            Frames(1);
            for (int32_t i = 1; i <= steps; ++i) {
                MoveTo(Point{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
                Frames(1);
            }
            Button(0, false);
            Frames(1);
            Modifiers(m, false);
            if (m != 0) Frames(1);
            break;
        }
        case kHold: {
            const Point p = ReadPoint(in);
            const int32_t n = in.U8() % 16 + 1;
            Trace("hold %d %d for %d\n", p.x, p.y, n);
            MoveTo(p);
            Frames(1);
            Button(0, true);
            Frames(n);
            Button(0, false);
            Frames(1);
            break;
        }
        case kButtonDown: {
            const Point p = ReadPoint(in);
            const uint8_t b = in.U8();
            const int32_t button = b & 1;
            const bool quick = (b & kQuick) != 0;
            Trace("buttondown %d at %d %d%s\n", button, p.x, p.y, quick ? " quick" : "");
            if (quick) {
                Click(p, button, true);
                break;
            }
            MoveTo(p);
            Frames(1);
            Button(button, true);
            Frames(1);
            break;
        }
        case kButtonUp: {
            const int32_t button = in.U8() & 1;
            Trace("buttonup %d\n", button);
            Button(button, false);
            Frames(1);
            break;
        }
        case kWheel: {
            const Point p = ReadPoint(in);
            int32_t n = in.I8() % 4;
            if (n == 0) n = -1;
            const uint8_t m = in.U8() & 3;
            Trace("wheel %d %d by %d%s%s\n", p.x, p.y, n, (m & 1) ? " ctrl" : "", (m & 2) ? " shift" : "");
            MoveTo(p);
            Modifiers(m, true);
            Frames(1);
            const QPoint screen = m_window->ClientArea()->mapToGlobal(QPoint(p.x, p.y));
            for (int32_t i = 0; i < std::abs(n); ++i) {
                const uint16_t delta = uint16_t(int16_t(n > 0 ? 120 : -120));
                Deliver(platform::WM_MOUSEWHEEL, (uintptr_t(delta) << 16) | MouseKeys(), Pack(screen.x(), screen.y()));
                Frames(1);
            }
            Modifiers(m, false);
            Frames(1);
            break;
        }
        case kType: {
            const std::u16string& text = kTexts[in.U8() % std::size(kTexts)];
            Trace("type %zu units\n", text.size());
            for (char16_t unit : text) {
                Deliver(platform::WM_CHAR, unit, 1);
                Frames(1);
            }
            break;
        }
        case kNudge: {
            const int32_t dx = in.I8();
            const int32_t dy = in.I8();
            Trace("nudge %d %d\n", dx, dy);
            m_cursor.x = QRKWFactorMethodWnd::kPinX + dx;
            m_cursor.y = QRKWFactorMethodWnd::kPinY + dy;
            Frames(1);
            break;
        }
        case kMenu: {
            const uint32_t id = kMenuCommands[in.U8() % std::size(kMenuCommands)];
            Trace("menu %u\n", id);
            Deliver(platform::WM_COMMAND, id, 0);
            Frames(1);
            break;
        }
        case kAnswerBox: {
            const int32_t answer = kBoxAnswers[in.U8() % std::size(kBoxAnswers)];
            Trace("answer-box %d\n", answer);
            m_boxes.answers.push_back(answer);
            break;
        }
        case kAnswerFile: {
            const File file = File(in.U8() % kFileCount);
            Trace("answer-file %s\n", file == kCancel ? "cancel" : kFileNames[file]);
            testsupport::FakeFileDialogs::Answer answer;
            if (file != kCancel) {
                answer.result = platform::FileDialogResult::Chosen;
                answer.path = Path(file);
            }
            m_files.answers.push_back(answer);
            break;
        }
        case kAnswerDialog: {
            const uint8_t script = in.U8() % kScriptCount;
            const uint8_t parameter = in.U8();
            Trace("answer-dialog %d %d\n", script, parameter);
            m_runner.scripts.push_back(
                [this, script, parameter](testsupport::FakeDialog& dialog) { WorkDialog(dialog, script, parameter); });
            break;
        }
        case kDrop: {
            const std::vector<File>& files = kDrops[in.U8() % kDrops.size()];
            std::vector<std::string> paths;
            for (File file : files) paths.push_back(Path(file));
            std::vector<platform::DroppedFile> dropped;
            for (const std::string& path : paths) dropped.push_back(platform::DroppedFile{path.c_str(), true});
            Trace("drop %zu files\n", dropped.size());
            platform::WindowMessage message;
            message.code = platform::WM_DROPFILES;
            message.files = dropped.data();
            message.fileCount = int32_t(dropped.size());
            m_window->Deliver(message);
            Frames(1);
            break;
        }
        case kObjectOp: {
            const int32_t row = in.U8() % QRKWObjectWnd::kMenuRows;
            Trace("object-op %d\n", row);
            SC_Main& s = Scene();
            Click(Point{600 + 175, 17});
            ClickListRow(s.objectWnd.menuWnd, row);
            break;
        }
        case kPick: {
            const uint8_t row = in.U8();
            Trace("pick %d\n", row);
            SC_Main& s = Scene();
            // Opened from the name, unless it shows already (on a group the
            // user went into).
            if (!s.objectListPopup.IsShown()) Click(Point{600 + 60, 17});
            const int32_t rows = s.objectListPopup.GetList().GetRowCount();
            if (rows > 0) ClickListRow(s.objectListPopup, row % rows);
            break;
        }
        case kClipboard: {
            const uint8_t image = in.U8() % 3;
            Trace("clipboard %d\n", image);
            if (image == 2) {
                QGuiApplication::clipboard()->clear();
            } else {
                QImage picture(image == 0 ? 8 : 40, image == 0 ? 8 : 30, QImage::Format_ARGB32);
                picture.fill(image == 0 ? 0xFF20C040u : 0x80C02040u);
                QGuiApplication::clipboard()->setImage(picture);
            }
            break;
        }
        case kFactorRow: {
            const uint8_t row = in.U8();
            Trace("factor %d\n", row);
            SC_Main& s = Scene();
            // The collapsed list opens from its header first.
            if (!s.factorWnd.listWindow.IsShown()) Click(Point{600 + 60, 35 + 17});
            const int32_t rows = s.factorWnd.listWindow.GetList().GetRowCount();
            if (rows > 0) ClickListRow(s.factorWnd.listWindow, row % rows);
            break;
        }
        default:
            break;
        }
        TraceState();
    }

    // Clicks row `row` of a list window that shows (scrolled to it first
    // with the keys, when it lies outside the view).
    template <class ListWindow>
    void ClickListRow(ListWindow& window, int32_t row) {
        if (!window.IsShown()) return;
        ClickRowOf(window.GetList(), row);
    }
    template <class List>
    void ClickRowOf(List& list, int32_t row) {
        if (!list.IsShown() || row < 0 || row >= list.GetRowCount()) return;
        tagPOINT origin{};
        list.GetScreenPos(&origin);
        const auto* item = list.GetAt(row);
        const int32_t y = origin.y + item->GetTop() - list.GetCachePosition() + item->GetHeight() / 2;
        if (y < origin.y || y >= origin.y + list.GetHeight()) return;
        Click(Point{origin.x + std::min(20, list.GetWidth() / 2), y});
    }

    // ---- the template dialogs ----

    // Works the dialog as script `script` says, with `p` choosing sizes,
    // names and entries.
    void WorkDialog(testsupport::FakeDialog& d, uint8_t script, uint8_t p) {
        using Dlg = CEditObjectDlg;
        static const char* const kNames[] = {"n", "pix", "shapes!star", "Master", "new!grouped", "renamed", "label",
                                             "drop"};
        const auto nameIfNew = [&] {
            std::string name;
            if (d.GetText(Dlg::kName, name) && name.empty()) d.Type(Dlg::kName, kNames[p % std::size(kNames)]);
        };
        const auto size = [&](int32_t widthField, int32_t heightField) {
            static const char* const kSizes[] = {"16", "32", "8", "1", "64", "33", "0", "7000"};
            d.Type(widthField, kSizes[p % 8]);
            d.Type(heightField, kSizes[(p / 8) % 8]);
        };
        const bool objectDialog = d.templateId == Dlg::kTemplateId;
        switch (script) {
        case 0:  // cancel
            return;
        case 1:  // OK as it stands
            break;
        case 2:  // a blank bitmap
            if (!objectDialog) break;
            nameIfNew();
            d.Tick(Dlg::kBitmapKind, true);
            d.Tick(Dlg::kSourceBlank, true);
            size(Dlg::kBitmapWidth, Dlg::kBitmapHeight);
            break;
        case 3:  // a recipe
            if (!objectDialog) break;
            nameIfNew();
            d.Tick(Dlg::kVectorKind, true);
            size(Dlg::kVectorWidth, Dlg::kVectorHeight);
            break;
        case 4:  // a bitmap from the image file
            if (!objectDialog) break;
            nameIfNew();
            d.Tick(Dlg::kBitmapKind, true);
            d.Tick(Dlg::kSourceImage, true);
            d.Type(Dlg::kSourceImagePath, Path((p & 1) ? kImage2 : kImage));
            break;
        case 5:  // a bitmap from the clipboard
            if (!objectDialog) break;
            nameIfNew();
            d.Tick(Dlg::kBitmapKind, true);
            d.Tick(Dlg::kSourceClipboard, true);
            break;
        case 6:  // a bitmap from another object
            if (!objectDialog) break;
            nameIfNew();
            d.Tick(Dlg::kBitmapKind, true);
            d.Tick(Dlg::kSourceObject, true);
            d.Choose(Dlg::kSourceObjectList, p % std::max(1, d.ItemCount(Dlg::kSourceObjectList)));
            break;
        case 7:  // a link to the image file
            if (!objectDialog) break;
            nameIfNew();
            d.Tick(Dlg::kLinkKind, true);
            d.Tick(Dlg::kLinkImage, true);
            d.Type(Dlg::kLinkImagePath, Path((p & 1) ? kImage2 : kImage));
            break;
        case 8:  // another name
            if (!objectDialog) break;
            d.Type(Dlg::kName, kNames[p % std::size(kNames)]);
            break;
        case 9:  // a copy of an object
            if (!objectDialog) break;
            nameIfNew();
            d.Tick(Dlg::kCopyKind, true);
            d.Tick(Dlg::kCopyObject, true);
            d.Choose(Dlg::kCopyObjectList, p % std::max(1, d.ItemCount(Dlg::kCopyObjectList)));
            break;
        case 10:  // every list's entry p, every check box by the bits of p
            for (auto& [id, control] : d.controls) {
                if (testsupport::FakeDialog::IsList(control.kind) && !control.items.empty())
                    d.Choose(id, p % int32_t(control.items.size()));
                if (control.kind == platform::DialogControlKind::kCheckBox) d.Tick(id, ((p >> (id % 8)) & 1) != 0);
            }
            break;
        case 11:  // files dropped on the dialog (the bulk add)
            d.Drop({Path(kImage), Path((p & 1) ? kDocument : kImage2)});
            break;
        case 12:  // numbers typed into every field
            for (auto& [id, control] : d.controls) {
                static const char* const kNumbers[] = {"8", "0", "-3", "1", "x", "640", "16", "99999"};
                const bool name = objectDialog && id == Dlg::kName;
                if (control.kind == platform::DialogControlKind::kEdit && !name) d.Type(id, kNumbers[(p + id) % 8]);
            }
            break;
        case 13:  // the dialog's own third button (save an animation and the like), then OK
            d.Press(3);
            break;
        default:
            break;
        }
        d.Press(platform::IDOK);
    }

    void WriteShot(const std::string& path) {
        CSpriteView& buffer = m_dialog->GetBackBuffer();
        const std::string bytes =
            testsupport::PngBytes(buffer.GetPixels(), buffer.GetWidth(), buffer.GetHeight(), buffer.GetStride(), 1);
        if (!bytes.empty()) std::ofstream(path, std::ios::binary) << bytes;
    }

    // ---- the checks ----

    // Undoes until nothing more is undone; the first `byMenu` through the
    // menu's undo command. The number of steps undone.
    int32_t UndoAll(int32_t byMenu) {
        SC_Main& scene = Scene();
        int32_t steps = 0;
        for (; steps < byMenu; ++steps) {
            if (!m_menu.IsItemEnabled(editor_cmd::kMenuEdit, editor_cmd::kUndoPosition)) return steps;
            Deliver(platform::WM_COMMAND, editor_cmd::kUndo, 0);
            Frames(1);
        }
        // A frame after each step, as between two presses of Ctrl+Z: the
        // draw area shows (and so decodes) the object the step went to, and
        // the next step's pixels are written into that image.
        while (steps < 100000 && scene.Undo()) {
            ++steps;
            Frames(1);
        }
        return steps;
    }
    int32_t RedoAll() {
        SC_Main& scene = Scene();
        int32_t steps = 0;
        while (steps < 100000 && scene.Redo()) {
            ++steps;
            Frames(1);
        }
        return steps;
    }

    std::string CheckStart(const std::string& when, const std::string& startText, const std::string& startSettings) {
        std::string report;
        if (m_menu.IsItemEnabled(editor_cmd::kMenuEdit, editor_cmd::kUndoPosition))
            report += when + " the Undo item is still enabled: undo refused a record\n";
        report += FirstDifference("the document " + when, startText, DocumentText());
        report += FirstDifference("the settings " + when, Filtered(startSettings, startSettings),
                                  Filtered(SettingsText(), startSettings));
        return report;
    }

    // The settings text without the view state (see the top of this file);
    // the pen entries of `reference` become one line each saying whether
    // `text` has them, not empty.
    static std::string Filtered(const std::string& text, const std::string& reference) {
        std::string out;
        std::istringstream lines(text);
        std::string line;
        std::vector<std::string> section;
        while (std::getline(lines, line)) {
            if (line.size() > 2 && line.front() == '[' && line.back() == ']' && line != "[EndSection]") {
                section.push_back(line);
                continue;
            }
            if (line == "[EndSection]") {
                if (!section.empty()) section.pop_back();
                continue;
            }
            const std::string top = section.empty() ? "" : section.front();
            if (top == "[AnimationTest]" || top == "[GridInfo]" || top == "[BitmapPalette]") continue;
            if (section.empty() && (line.rfind("TraceAlphaLv=", 0) == 0 || line.rfind("TraceName=", 0) == 0)) continue;
            for (const std::string& s : section) out += s;
            out += line + "\n";
        }
        for (const std::string& key : PenKeys(reference))
            out += "[BitmapPalette]" + key + (PenKeys(text, true).count(key) ? " kept\n" : " lost\n");
        return out;
    }
    // The keys of the top-level "BitmapPalette" section (with nonEmpty, only
    // those whose value is not empty).
    static std::set<std::string> PenKeys(const std::string& text, bool nonEmpty = false) {
        std::set<std::string> keys;
        std::istringstream lines(text);
        std::string line;
        int32_t depth = 0;
        bool inPens = false;
        while (std::getline(lines, line)) {
            if (line.size() > 2 && line.front() == '[' && line.back() == ']' && line != "[EndSection]") {
                if (depth == 0) inPens = line == "[BitmapPalette]";
                ++depth;
                continue;
            }
            if (line == "[EndSection]") {
                if (depth > 0 && --depth == 0) inPens = false;
                continue;
            }
            if (!inPens || depth != 1) continue;
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            if (nonEmpty && eq + 1 == line.size()) continue;
            keys.insert(line.substr(0, eq));
        }
        return keys;
    }

    // ---- state ----
    std::string m_broken;
    std::string m_folder;
    std::string m_pictureFolder;
    std::string m_documentBytes;
    std::string m_imageBytes[2];
    std::optional<std::string> m_oldConfig;
    std::optional<std::string> m_oldData;
    bool m_trace = false;
    size_t m_heapAtStart = 0;
    size_t m_dirtyRectsAtStart = 0;
    // The machine is slow: every frame comes late (a wait op with bit 7).
    bool m_late = false;
    size_t m_boxesTraced = 0;
    std::string m_shot;

    SoakMenuBar m_menu;
    testsupport::FakeFileDialogs m_files;
    testsupport::FakeWaitCursor m_waitCursor;
    testsupport::FakeCursor m_cursor;
    testsupport::FakeFontDialog m_fonts;
    testsupport::FakeDialogRunner m_runner;
    // Boxes not answered by the input get their default button.
    testsupport::ScriptedBoxes m_boxes{testsupport::ScriptedBoxes::kDefaultButton};
    std::unique_ptr<platform::QtHostWindow> m_window;
    std::unique_ptr<COutlinecrafterDlg> m_dialog;

    bool m_keyDown[256] = {};
    bool m_buttonDown[2] = {};
    int32_t m_cursorX = 0;
    int32_t m_cursorY = 0;
    Point m_last;
};

}  // namespace editor_soak
