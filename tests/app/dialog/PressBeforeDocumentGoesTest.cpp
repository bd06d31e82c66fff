// A click or key that reached the program while it was busy was aimed at the
// document the user saw: when an open or a drop replaces that document before
// the click is acted on, the click must not paint into, or pick a point into,
// the document that follows. The real main dialog runs here with its real
// frame loop, and the document is replaced through the real Open command and
// a real drop, handled where the frame loop handles them: in the message pump
// between two frames of a backlog, the first of which the draw area skipped.
// Likewise a click made while a frame works paints where it was made, however
// far the pointer has gone before the next frame takes it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dialog/OutlinecrafterDlg.h"
#include "document/model/QDXCtrl.h"
#include "editor/EditorCommands.h"
#include "editor/fields/EditWnd.h"
#include "editor/panels/DrawWnd.h"
#include "platform/qt/QtHostWindow.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/app/QtTestSupport.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/ScriptedBoxes.h"

namespace press_before_document_goes_test {
namespace {

using namespace platform;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kPen = 0xFF123456u;
constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 30;
constexpr uint8_t kVkS = 'S';

// The frame loop's once-a-second clock, read by every frame that runs its
// scenes' drawing: the test's hook into the moment after a frame, before the
// pump of the next one.
std::function<void()>& AfterFrameHook() {
    static std::function<void()> hook;
    return hook;
}
int64_t HookedSeconds() {
    if (AfterFrameHook()) std::exchange(AfterFrameHook(), nullptr)();
    return 0;
}

// A document file whose "Master" is a white bitmap kWidth x kHeight (what a
// pen click would paint into).
bool WriteBitmapDocument(const std::string& path) {
    CQDXCtrl document;
    if (!document.AddObjectFromText("Master", "Render(8,8,0,array(Fill(0,0,1,1,0,255))")) return false;
    QDXObject* master = document.FindObject("Master");
    master->Kind = QDXObject::kBitmap;
    master->Factors.RemoveAll();
    if (!master->Canvas.RecreateIfReady(kWidth, kHeight)) return false;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) *master->Canvas.PixelAt(x, y) = kWhite;
    master->Width = kWidth;
    master->Height = kHeight;
    master->RenderState = QDXObject::kImageReady;
    return document.SaveFile(path.c_str());
}

// How the document goes.
enum class Replace { kOpen, kDrop };
// How the button goes down and up.
enum class Style { kInstant, kHeld };
// When the document goes: in the pump that brought the click, or in the
// pump after a frame that polled it while the program was behind.
enum class Timing { kSamePump, kAfterSkippedFrame };

// The main dialog started as the program starts it (start-up scene, then the
// editor), its timer stopped: each frame message is given by the test, with
// as many frames due as it says.
class PressBeforeDocumentGoesTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_test::Application();
        InitRasterLibrary(1);  // false when an earlier test started it
        char pattern[] = "/tmp/oc-press-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        m_folder = made;
        namespace fs = std::filesystem;
        fs::create_directories(m_folder + "/config/outlinecrafter");
        fs::create_directories(m_folder + "/pic");
        // A window that goes on running its scenes when it is not active.
        std::ofstream(m_folder + "/config/outlinecrafter/outlinecrafter.ini", std::ios::binary)
            << "WndSize=800\nWndSizeY=625\nPauseEnable=false\n";
        for (const char* picture : {"frames.png", "parts.png"})
            fs::copy_file(std::string(OC_BINARY_DIR "/app/pic/") + picture, m_folder + "/pic/" + picture,
                          fs::copy_options::overwrite_existing);
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) m_oldConfig = old;
        setenv("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 1);
        m_pictures = m_folder + "/pic/";
        ASSERT_TRUE(WriteBitmapDocument(Path("next.qdx")));

        window = std::make_unique<QtHostWindow>();
        dialog = std::make_unique<COutlinecrafterDlg>(*window, DesktopServices{&menu, &files, &cursor});
        window->show();
        dialog->SetSecondsClock(&HookedSeconds);
        dialog->SetStartScene(&dialog->GetStartupScene());
        dialog->Initialize();
        window->KillTimer(dialog->GetTimerId());
        QCoreApplication::processEvents();
        if (QRKHostContext* context = QRKCurrentHost(); context != nullptr)
            context->pictureFolder = m_pictures.c_str();
        for (int32_t i = 0; i < 100 && !(Scene().IsEntered() && dialog->GetCurrentScene() == &Scene()); ++i)
            Frames(1);
        ASSERT_TRUE(Scene().IsEntered());
        Frames(4);
    }

    void TearDown() override {
        AfterFrameHook() = nullptr;
        if (dialog != nullptr) {
            dialog->CQRKWindowCtrl::Quit();
            window->Deliver(WindowMessage{WM_DESTROY, 0, 0, nullptr, nullptr, 0});
        }
        dialog.reset();
        window.reset();
        if (m_oldConfig) {
            setenv("XDG_CONFIG_HOME", m_oldConfig->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    SC_Main& Scene() { return dialog->GetEditorScene(); }
    std::string Path(const char* name) const { return m_folder + "/" + name; }

    void Deliver(uint32_t code, uintptr_t wParam, intptr_t lParam) {
        window->Deliver(WindowMessage{code, wParam, lParam, nullptr, nullptr, 0});
    }
    // One frame message that finds `due` frames due and works them off.
    void FrameMessage(int32_t due) {
        dialog->GetPacing().accumulator = due * QRKFramePacing::kFrameUnits;
        Deliver(WM_HOST_FRAME, 0, 0);
    }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) FrameMessage(1);
    }
    void Button(bool down, int32_t x, int32_t y) {
        Deliver(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? 1 : 0, intptr_t(uint32_t(y) << 16 | uint32_t(x)));
    }
    // The pointer at client point (x, y), then a frame.
    void MoveTo(int32_t x, int32_t y) {
        QCursor::setPos(window->ClientArea()->mapToGlobal(QPoint(x, y)));
        Deliver(WM_MOUSEMOVE, 0, intptr_t(uint32_t(y) << 16 | uint32_t(x)));
        Frames(1);
    }
    void Click(int32_t x, int32_t y) {
        MoveTo(x, y);
        Button(true, x, y);
        Frames(1);
        Button(false, x, y);
        Frames(1);
    }
    void Key(uint8_t vk, bool down) { Deliver(down ? WM_KEYDOWN : WM_KEYUP, vk, down ? 1 : intptr_t(0xC0000001u)); }

    // The top left of the draw area in client coordinates.
    tagPOINT Area() {
        tagPOINT area{};
        EXPECT_TRUE(Scene().drawWnd.GetScreenPos(&area));
        return area;
    }

    // The current document replaced by next.qdx as the user does it: the
    // Open command (its file dialog answered) or next.qdx dropped on the
    // window.
    void ReplaceDocument(Replace how) {
        if (how == Replace::kOpen) {
            files.answers.push_back({FileDialogResult::Chosen, Path("next.qdx"), 0});
            Deliver(WM_COMMAND, editor_cmd::kFileOpen, 0);
            return;
        }
        const std::string path = Path("next.qdx");
        const DroppedFile dropped[] = {{path.c_str(), true}};
        WindowMessage message;
        message.code = WM_DROPFILES;
        message.files = dropped;
        message.fileCount = 1;
        window->Deliver(message);
    }

    // The left button goes down at (x, y) (and up again, for an instant
    // click), and the document is replaced before the click is acted on:
    // either the command comes in the same pump as the click, or the frame
    // that polls the click is one the draw area skips (the program is
    // behind) and the command comes in the pump before the next frame of the
    // same backlog, which runs. A held button comes up after the new
    // document is shown.
    void PressThenReplaceDocument(int32_t x, int32_t y, Replace how, Style style, Timing timing) {
        QCursor::setPos(window->ClientArea()->mapToGlobal(QPoint(x, y)));
        Button(true, x, y);
        if (style == Style::kInstant) Button(false, x, y);
        if (timing == Timing::kSamePump) {
            ReplaceDocument(how);
            Frames(2);
        } else {
            bool replaced = false;
            bool keptWhenReplaced = false;
            AfterFrameHook() = [&] {
                // Arrives with the next pump, as a menu command or a drop does.
                QMetaObject::invokeMethod(
                    window.get(),
                    [&] {
                        keptWhenReplaced = Scene().drawWnd.HasKeptInput();
                        ReplaceDocument(how);
                        replaced = true;
                    },
                    Qt::QueuedConnection);
            };
            // Three frames due: the first two are behind, the last is not.
            FrameMessage(3);
            ASSERT_TRUE(replaced);
            ASSERT_TRUE(keptWhenReplaced) << "the frame before the replacement kept no click";
            Frames(1);
        }
        if (style == Style::kHeld) Button(false, x, y);
        Frames(2);
    }

    // next.qdx opened, its white bitmap "Master" shown to be painted with
    // the pen, and the draw area focused by a click below the image: the
    // bitmap, null (with a failure) when that did not come about.
    QDXObject* OpenBitmapToPaint() {
        if (!dialog->LoadDocument(Path("next.qdx").c_str())) {
            ADD_FAILURE() << "next.qdx does not open";
            return nullptr;
        }
        SC_Main& s = Scene();
        QRKWFactorMethodWnd& m = s.methodWnd;
        m.PenColors[3] = kPen;
        m.CurrentPen = 3;
        m.DrawTool = QRKWFactorMethodWnd::kToolPen;
        m.ProcessAlpha = true;
        Frames(2);
        QDXObject* master = s.document.FindObject("Master");
        if (master == nullptr || s.drawWnd.GetShownObject() != master) {
            ADD_FAILURE() << "the bitmap is not shown";
            return nullptr;
        }
        const tagPOINT area = Area();
        Click(area.x + 5, area.y + kHeight + 20);
        if (!s.drawWnd.HasFocus() || *master->Canvas.PixelAt(5, 5) != kWhite) {
            ADD_FAILURE() << "the draw area has no focus, or the bitmap is painted already";
            return nullptr;
        }
        return master;
    }

    std::unique_ptr<QtHostWindow> window;
    testsupport::FakeMenuBar menu;
    testsupport::FakeFileDialogs files;
    testsupport::FakeWaitCursor cursor;
    testsupport::ScriptedBoxes boxes{IDNO};
    std::unique_ptr<COutlinecrafterDlg> dialog;

private:
    std::string m_folder;
    std::string m_pictures;
    std::optional<std::string> m_oldConfig;
};

void PrintTo(Replace how, std::ostream* os) { *os << (how == Replace::kOpen ? "open" : "drop"); }
void PrintTo(Style style, std::ostream* os) { *os << (style == Style::kInstant ? "instant" : "held"); }
void PrintTo(Timing timing, std::ostream* os) {
    *os << (timing == Timing::kSamePump ? "same pump" : "after a skipped frame");
}

// The document opened first: a bitmap "B" shown to be painted with the pen,
// the draw area focused.
TEST_F(PressBeforeDocumentGoesTest, APenClickPaintsNothingIntoTheNextDocument) {
    for (const Timing timing : {Timing::kSamePump, Timing::kAfterSkippedFrame}) {
        for (const Replace how : {Replace::kOpen, Replace::kDrop}) {
            for (const Style style : {Style::kInstant, Style::kHeld}) {
                SCOPED_TRACE(::testing::PrintToString(how) + ", " + ::testing::PrintToString(style) + ", " +
                             ::testing::PrintToString(timing));
                ASSERT_NE(OpenBitmapToPaint(), nullptr);
                SC_Main& s = Scene();
                const tagPOINT area = Area();
                PressThenReplaceDocument(area.x + 5, area.y + 5, how, style, timing);
                const QDXObject* next = s.document.FindObject("Master");
                ASSERT_NE(next, nullptr);
                ASSERT_EQ(s.drawWnd.GetShownObject(), next);
                int32_t painted = 0;
                for (int32_t y = 0; y < kHeight; ++y)
                    for (int32_t x = 0; x < kWidth; ++x) painted += *next->Canvas.PixelAt(x, y) != kWhite;
                EXPECT_EQ(painted, 0) << "pixel (5, 5) is " << std::hex << *next->Canvas.PixelAt(5, 5);
                EXPECT_EQ(s.UndoJournal().GetCount(), 0u);
                EXPECT_EQ(dialog->Modified, 0);
            }
        }
    }
}

// A click made while a frame works reaches the program after that frame,
// with the pointer gone on meanwhile: the pen paints where the click was
// made, not where the pointer is when the next frame takes the click.
TEST_F(PressBeforeDocumentGoesTest, APenClickMadeDuringAFramePaintsWhereItWasMade) {
    QDXObject* master = OpenBitmapToPaint();
    ASSERT_NE(master, nullptr);
    const tagPOINT area = Area();

    MoveTo(area.x + 5, area.y + 5);
    AfterFrameHook() = [&] {
        // The user clicks at (5, 5) while this frame works and moves on to
        // (25, 15); the button's messages wait for the next pump.
        for (const bool down : {true, false})
            QMetaObject::invokeMethod(
                window.get(), [this, down, area] { Button(down, area.x + 5, area.y + 5); }, Qt::QueuedConnection);
        QCursor::setPos(window->ClientArea()->mapToGlobal(QPoint(area.x + 25, area.y + 15)));
    };
    Frames(1);
    ASSERT_FALSE(AfterFrameHook()) << "the frame ran no scene";
    Frames(2);
    EXPECT_EQ(*master->Canvas.PixelAt(5, 5), kPen) << "painted where the click was made";
    EXPECT_EQ(*master->Canvas.PixelAt(25, 15), kWhite) << "not where the pointer went";
}

// A pair field picks the point clicked in the draw area while its pick key
// is held; the key stays held across the replacement. (The field is no part
// of the draw area, whose skipped frames keep their input: a frame that
// polls the click runs the field, which picks into the document it shows.)
TEST_F(PressBeforeDocumentGoesTest, PicksNoPointWhileThePickKeyStaysHeld) {
    for (const Replace how : {Replace::kOpen, Replace::kDrop}) {
        SCOPED_TRACE(::testing::PrintToString(how));
        SC_Main& s = Scene();
        QRKWEditWnd2 pair(s);
        pair.SetUnit(3);
        ASSERT_TRUE(pair.NewWindow(300, 200, 200, 48, &s.wndMgr, nullptr, kQRKLinkTopLevel,
                                   draw_mode::Code(draw_mode::kCopy), 0, true, 128));
        tagPOINT picked{-1, -1};
        pair.BoundInt1 = &picked.x;
        pair.BoundInt2 = &picked.y;
        pair.PickInput = 43;
        const tagPOINT area = Area();
        Click(area.x + 100, area.y + 400);
        ASSERT_TRUE(s.drawWnd.HasFocus());
        pair.Changed = 0;
        Key(kVkS, true);
        Frames(1);
        PressThenReplaceDocument(area.x + 40, area.y + 30, how, Style::kInstant, Timing::kSamePump);
        EXPECT_EQ(pair.Changed, 0);
        EXPECT_EQ(picked.x, -1);
        EXPECT_EQ(picked.y, -1);
        Key(kVkS, false);
        Frames(1);
        pair.Close();
    }
}

}  // namespace
}  // namespace press_before_document_goes_test
