/*
 * Tests for QtHostWindow, which turns Qt events into Windows-style WindowMessage values for an
 * IWindowClient and offers a menu bar, a system menu, timers, drops, geometry and modal loops. The
 * fixture creates a window, attaches a RecordingClient, places and shows it, then clears the log,
 * so each test counts only the messages its own actions cause. Most tests send synthetic Qt events
 * with QCoreApplication::sendEvent, which delivers at once, and then read the recorded messages
 * with Take. The last tests drive the environment dialog and the message box by firing a timer
 * inside their modal loops.
 */
#include "platform/qt/QtHostWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/qt/QtEnvironmentDialog.h"
#include "platform/qt/QtMessageBox.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/SpriteView.h"
#include "tests/app/QtTestSupport.h"

namespace {

using namespace platform;

// A client that records every message and can consume key presses, as the
// host does without a text field.
struct RecordingClient final : IWindowClient {
    // Set by the fixture before any paint, because WindowProc calls back into this window for its
    // client rect and device whenever pixels is non-empty.
    QtHostWindow* window = nullptr;
    // Every message in arrival order, including ones the client then consumes, because
    // PreTranslateMessage records before it decides; tests clear it so counts start from their own
    // actions.
    std::vector<WindowMessage> messages;
    // Only WM_KEYDOWN and WM_KEYUP are consumed; WM_SYSKEYDOWN and WM_SYSKEYUP always pass
    // through, and a consumed key press yields no WM_CHAR.
    bool consumeKeys = false;
    // Incremented once per TimerTick, so it can be compared directly with the window's
    // TicksDelivered count.
    int32_t ticks = 0;
    // Painted on WM_PAINT through the window's device.
    std::vector<uint32_t> pixels;
    // Row length of pixels; the height is derived as pixels.size() / pixelsWidth, so this must be
    // non-zero whenever pixels holds data (4 pixels at width 2 give 2 rows).
    int32_t pixelsWidth = 0;
    // WM_SIZING: the width the window is held to (0: none).
    int32_t sizingWidth = 0;

    // The files of every drop, taken while the message is delivered.
    std::vector<std::pair<std::string, bool>> dropped;

    // Returning true tells the window the message was consumed; for a key press that suppresses
    // the WM_CHAR that would otherwise follow.
    bool PreTranslateMessage(const WindowMessage& m) override {
        messages.push_back(m);
        // Each of the fileCount entries is copied into an owned string with its representable
        // flag, so the test can compare all paths after the drop finishes.
        if (m.code == WM_DROPFILES)
            for (int32_t i = 0; i < m.fileCount; ++i) dropped.emplace_back(m.files[i].path, m.files[i].representable);
        return consumeKeys && (m.code == WM_KEYDOWN || m.code == WM_KEYUP);
    }
    // Answers 0 to every message and acts on only two: it paints on WM_PAINT and clamps the width
    // on WM_SIZING.
    intptr_t WindowProc(const WindowMessage& m) override {
        if (m.code == WM_PAINT && !pixels.empty()) {
            Rect client;
            window->GetClientRect(client);
            // Integer division: a pixel count that is not a multiple of the width drops the
            // incomplete last row.
            const int32_t h = static_cast<int32_t>(pixels.size()) / pixelsWidth;
            // Stretches the whole source image (0,0 to width,h, rows pixelsWidth apart) over the
            // whole client rect, so a 2x2 image drawn into a 400x300 client gives each source
            // pixel one quadrant.
            window->GetClientDevice()->StretchFromMemory(0, 0, client.Width(), client.Height(), pixels.data(),
                                                         pixelsWidth, h, pixelsWidth, 0, 0, pixelsWidth, h,
                                                         SRCCOPY);
        }
        // The message carries a writable rect; moving only its right edge keeps the left in place,
        // so with sizingWidth 300 and left 100 the right becomes 400.
        if (m.code == WM_SIZING && sizingWidth != 0) m.rect->right = m.rect->left + sizingWidth;
        return 0;
    }
    void TimerTick() override { ++ticks; }

    // Returns copies without removing anything from the log, so later calls count earlier matches
    // again unless messages is cleared in between.
    std::vector<WindowMessage> Take(uint32_t code) const {
        std::vector<WindowMessage> out;
        for (const WindowMessage& m : messages)
            if (m.code == code) out.push_back(m);
        return out;
    }
};

class QtHostWindowTest : public ::testing::Test {
protected:
    // Order matters: the client is attached before the window is shown so that showing and placing
    // reach it, the pending events are flushed, and only then is the log cleared.
    void SetUp() override {
        app_test::Application();
        window = std::make_unique<QtHostWindow>();
        client.window = window.get();
        window->SetClient(&client);
        // A 400x300 frame at (100,100); the client area is smaller by the frame and the menu bar.
        window->MoveWindow(Rect{100, 100, 500, 400}, false);
        window->show();
        QCoreApplication::processEvents();
        client.messages.clear();
    }
    // Detaching first means the window is never torn down while it still points at the recorder.
    void TearDown() override {
        window->SetClient(nullptr);
        window.reset();
    }

    // sendEvent delivers synchronously to the client area, so the resulting messages are already
    // logged when this returns, with no event loop needed.
    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text = {},
             bool autoRepeat = false) {
        QKeyEvent e(type, key, mods, text, autoRepeat);
        QCoreApplication::sendEvent(window->ClientArea(), &e);
    }

    // Declared before window, so even without TearDown the window is destroyed before the client
    // it calls.
    RecordingClient client;
    std::unique_ptr<QtHostWindow> window;
};

TEST_F(QtHostWindowTest, KeysBecomeKeyMessagesWithTheirFlags) {
    struct Case {
        const char* name;
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers mods;
        bool autoRepeat;
        uint32_t code;
        uintptr_t vk;
        // Bit 29 is the context code (Alt held), bit 30 the previous key state and bit 31 the
        // transition; e.g. a repeated A press has only bit 30 (2), a release has bits 30 and 31
        // (6), and Alt+Enter released has all three (7).
        uint32_t flagBits;  // bits 29-31 of lParam
    } cases[] = {
        {"A down", QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, false, WM_KEYDOWN, 0x41, 0},
        {"A repeated", QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, true, WM_KEYDOWN, 0x41, 2},
        {"A up", QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, false, WM_KEYUP, 0x41, 6},
        {"keypad 7", QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier, false, WM_KEYDOWN, 0x67, 0},
        {"Alt down", QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, false, WM_SYSKEYDOWN, 0x12, 1},
        {"Alt up", QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier, false, WM_SYSKEYUP, 0x12, 6},
        {"F10 down", QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier, false, WM_SYSKEYDOWN, 0x79, 0},
        {"Alt+Enter up", QEvent::KeyRelease, Qt::Key_Return, Qt::AltModifier, false, WM_SYSKEYUP, 0x0D, 7},
        {"Tab stays a key", QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, false, WM_KEYDOWN, 0x09, 0},
    };
    // With keys consumed no WM_CHAR follows, which keeps each event to exactly one message as
    // asserted below.
    client.consumeKeys = true;
    for (const Case& c : cases) {
        client.messages.clear();
        Key(c.type, c.key, c.mods, {}, c.autoRepeat);
        ASSERT_EQ(client.messages.size(), 1u) << c.name;
        const WindowMessage& m = client.messages[0];
        EXPECT_EQ(m.code, c.code) << c.name;
        EXPECT_EQ(m.wParam, c.vk) << c.name;
        // Shifting the 32-bit lParam right by 29 and masking with 7 leaves just the three flag
        // bits.
        EXPECT_EQ((static_cast<uint32_t>(m.lParam) >> 29) & 7u, c.flagBits) << c.name;
        // The low word is the repeat count, 1 even for an auto-repeated press.
        EXPECT_EQ(static_cast<uint32_t>(m.lParam) & 0xFFFFu, 1u) << c.name;  // repeat count
    }
    // Neither Alt nor F10 opened the menu bar, and Tab moved no focus.
    EXPECT_EQ(window->MenuBar()->activeAction(), nullptr);
    // The system menu opened neither, even though Alt and F10 reached the client as system keys.
    EXPECT_FALSE(window->SystemMenu()->isVisible());

    // A repeated release means the key is still held: nothing is sent.
    client.messages.clear();
    // An auto-repeated release is sent while the key is still held down.
    Key(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, {}, true);
    EXPECT_TRUE(client.messages.empty());
}

TEST_F(QtHostWindowTest, AKeyPressThatIsNotConsumedTypesItsText) {
    Key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // An unconsumed press gives WM_KEYDOWN first and then WM_CHAR with the typed text.
    ASSERT_EQ(client.messages.size(), 2u);
    EXPECT_EQ(client.messages[0].code, WM_KEYDOWN);
    EXPECT_EQ(client.messages[1].code, WM_CHAR);
    EXPECT_EQ(client.messages[1].wParam, uintptr_t('a'));

    // Consumed (the host records the key): no character.
    client.messages.clear();
    client.consumeKeys = true;
    Key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_TRUE(client.Take(WM_CHAR).empty());

    // Text beyond one UTF-16 unit: one message per unit; a key without a code
    // still types.
    client.messages.clear();
    client.consumeKeys = false;
    // U+1F600 needs a surrogate pair in UTF-16, so one key event yields a WM_CHAR for the high
    // unit 0xD83D and another for the low unit 0xDE00.
    Key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf16(u"\U0001F600"));
    const auto chars = client.Take(WM_CHAR);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wParam, 0xD83Du);
    EXPECT_EQ(chars[1].wParam, 0xDE00u);
}

TEST_F(QtHostWindowTest, MouseMessagesCarryClientPositionsAndButtons) {
    QWidget* area = window->ClientArea();
    const QPointF local(10, 20);
    const QPointF global = area->mapToGlobal(local);
    // Left button pressed with Shift at client point (10,20); the global point is computed from
    // the same local point so both agree.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(area, &press);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, local, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &dbl);
    // A release reports the button that changed (middle) while the held-buttons set is empty, so
    // wParam carries only the Control flag; the point lies left of the client area.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-5, 3), area->mapToGlobal(QPointF(-5, 3)),
                        Qt::MiddleButton, Qt::NoButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(area, &release);
    // The angle delta is -120 vertically, one notch toward the user.
    QWheelEvent down(local, global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                     false);
    QCoreApplication::sendEvent(area, &down);

    // Four events give exactly four messages: no extra move or char messages are generated.
    ASSERT_EQ(client.messages.size(), 4u);
    EXPECT_EQ(client.messages[0].code, WM_LBUTTONDOWN);
    EXPECT_EQ(client.messages[0].wParam, 0x01u | 0x04u);  // MK_LBUTTON | MK_SHIFT
    // lParam packs y into the high word and x into the low word: 20 << 16 | 10.
    EXPECT_EQ(client.messages[0].lParam, intptr_t(20 << 16 | 10));
    EXPECT_EQ(client.messages[1].code, WM_RBUTTONDBLCLK);
    EXPECT_EQ(client.messages[2].code, WM_MBUTTONUP);
    EXPECT_EQ(client.messages[2].wParam, 0x08u);                 // MK_CONTROL
    // -5 is kept as its 16-bit two's-complement pattern 0xFFFB in the low word rather than clamped
    // to 0.
    EXPECT_EQ(client.messages[2].lParam, intptr_t(3 << 16 | 0xFFFB));  // x = -5 as a signed word
    EXPECT_EQ(client.messages[3].code, WM_MOUSEWHEEL);
    // The wheel delta sits in the high word of wParam and must be read back as signed 16-bit to
    // give -120.
    EXPECT_EQ(static_cast<int16_t>(client.messages[3].wParam >> 16), -120);
}

TEST_F(QtHostWindowTest, AtMostOneFrameMessageWaits) {
    // Three posts before any delivery are coalesced into one waiting WM_HOST_FRAME.
    window->PostFrameMessage();
    window->PostFrameMessage();
    window->PostFrameMessage();
    QCoreApplication::processEvents();
    EXPECT_EQ(client.Take(WM_HOST_FRAME).size(), 1u);
    window->PostFrameMessage();  // delivered: a new one may be posted
    // Take counts the whole log, so the total of 2 is the first frame plus this one, showing
    // delivery re-armed posting.
    window->PumpMessages();
    EXPECT_EQ(client.Take(WM_HOST_FRAME).size(), 2u);
}

TEST_F(QtHostWindowTest, TicksFollowTheClockAcrossAStall) {
    // A non-zero id means a tick source started.
    const uint32_t id = window->StartTimer(4);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(window->StartTimer(4), 0u);  // one tick source at a time
    // The GUI thread is busy for 100 ms: the ticks of that time come late, not never.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // RunUntil keeps processing events until the ticks catch up; failing to reach 25 means stalled
    // ticks were dropped.
    EXPECT_TRUE(app_test::RunUntil([&] { return client.ticks >= 25; }));
    // The window's own count must agree with what the client received, so no tick was counted
    // without being delivered.
    EXPECT_EQ(static_cast<uint64_t>(client.ticks), window->TicksDelivered());
    window->KillTimer(id);
    const int32_t after = client.ticks;
    // Waiting long enough for several 4 ms ticks, then processing, proves KillTimer stopped them.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QCoreApplication::processEvents();
    EXPECT_EQ(client.ticks, after);
}

TEST_F(QtHostWindowTest, TheCloseBoxAsksTheClientAndTheWindowStays) {
    // The close box only asks: WM_CLOSE reaches the client and the window stays until the client
    // acts.
    window->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(client.Take(WM_CLOSE).size(), 1u);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(QtHostWindowTest, SystemMenuItemsSendTheirCommands) {
    // "環境設定(&E)..." and a separator.
    ASSERT_TRUE(window->AppendSystemMenuItem(MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(window->AppendSystemMenuItem(MF_STRING, 32, "\x8A\xC2\x8B\xAB\x90\xDD\x92\xE8(&E)..."));
    ASSERT_TRUE(window->AppendSystemMenuItem(MF_STRING, 48, "Full\tAlt+Enter"));
    const QList<QAction*> actions = window->SystemMenu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_TRUE(actions[0]->isSeparator());
    EXPECT_EQ(actions[1]->text(), QString::fromUtf8("環境設定(&E)..."));
    // Triggering the third action sends WM_SYSCOMMAND with the id the item was added with.
    actions[2]->trigger();
    const auto commands = client.Take(WM_SYSCOMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, 48u);
    // Check marks are set by command id, not by position.
    window->CheckSystemMenuItem(48, true);
    EXPECT_TRUE(actions[2]->isChecked());
    window->CheckSystemMenuItem(48, false);
    EXPECT_FALSE(actions[2]->isChecked());
}

TEST_F(QtHostWindowTest, GeometryRoundTripsAndReportsTheClientSize) {
    Rect client{0, 0, 320, 200};
    // AdjustWindowRect grows a client rect into the frame around it; ClientFromWindowRect undoes
    // it, so the round trip must give back 320x200.
    const Rect frame = window->AdjustWindowRect(client);
    const Rect back = window->ClientFromWindowRect(frame);
    EXPECT_EQ(back.Width(), 320);
    EXPECT_EQ(back.Height(), 200);
    EXPECT_GT(frame.Height(), 200);  // the menu bar is part of the window
    // The frame computed above is placed at (50,60), which should leave exactly a 320x200 client.
    window->MoveWindow(Rect{50, 60, 50 + frame.Width(), 60 + frame.Height()}, true);
    const auto sizes = this->client.Take(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    // WM_SIZE packs the client size as height << 16 | width, here 200 << 16 | 320.
    EXPECT_EQ(sizes.back().lParam, intptr_t(200 << 16 | 320));
    Rect now;
    ASSERT_TRUE(window->GetClientRect(now));
    EXPECT_EQ(now.Width(), 320);
    EXPECT_EQ(now.Height(), 200);

    Rect work;
    ASSERT_TRUE(window->GetWorkArea(Rect{-5000, -5000, -4000, -4000}, work));  // touches no screen: the primary
    EXPECT_GT(work.Width(), 0);
}

TEST_F(QtHostWindowTest, AResizeByTheUserIsCorrectedByTheClient) {
    this->client.sizingWidth = 300;
    // A resize outside MoveWindow goes through WM_SIZING, where the client clamps the requested
    // 450 wide to 300.
    window->resize(450, 350);  // not through MoveWindow: as the window manager would
    QCoreApplication::processEvents();
    const auto sizing = client.Take(WM_SIZING);
    ASSERT_FALSE(sizing.empty());
    // A resize that grows the window to the right and down reports the bottom-right edge.
    EXPECT_EQ(sizing[0].wParam, WMSZ_BOTTOMRIGHT);
    EXPECT_EQ(window->frameGeometry().width(), 300);
}

TEST_F(QtHostWindowTest, PresentingDrawsTheCallersPixelsWithoutSmoothing) {
    // A 2x2 image: red, green on the top row, blue, white below; the last pixel's alpha is 0 to
    // show alpha does not hide it.
    client.pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF};  // alpha ignored
    client.pixelsWidth = 2;
    // Grabbing renders the client area, which routes through WM_PAINT to the client's
    // StretchFromMemory.
    const QImage shot = window->ClientArea()->grab().toImage();  // paints through WM_PAINT
    ASSERT_FALSE(shot.isNull());
    const int w = shot.width();
    const int h = shot.height();
    const struct {
        int x, y;
        QRgb rgb;
    } probes[] = {
        {0, 0, 0xFF0000}, {w / 2 - 1, h / 2 - 1, 0xFF0000}, {w / 2, 0, 0x00FF00}, {w - 1, h / 2 - 1, 0x00FF00},
        {0, h / 2, 0x0000FF}, {w - 1, h - 1, 0xFFFFFF},
    };
    // The probes sit on both sides of each quadrant boundary (w/2 - 1 against w/2), so any
    // smoothing would blend colours there; alpha is masked off.
    for (const auto& p : probes) EXPECT_EQ(shot.pixel(p.x, p.y) & 0xFFFFFFu, p.rgb) << p.x << "," << p.y;

    // Outside a paint, a present paints at once, without asking the client.
    client.messages.clear();
    // A present outside a paint event draws immediately and succeeds without sending WM_PAINT.
    EXPECT_TRUE(window->GetClientDevice()->StretchFromMemory(0, 0, 10, 10, client.pixels.data(), 2, 2, 2, 0, 0, 2,
                                                             2, SRCCOPY));
    EXPECT_TRUE(client.Take(WM_PAINT).empty());
    // Any raster operation other than SRCCOPY is refused with false.
    EXPECT_FALSE(window->GetClientDevice()->StretchFromMemory(0, 0, 10, 10, client.pixels.data(), 2, 2, 2, 0, 0, 2,
                                                              2, 0x00EE0086 /* SRCPAINT */));
}

TEST_F(QtHostWindowTest, TheBackBufferIsPresentedFromItsOwnMemory) {
    InitRasterLibrary(1);
    CSpriteView buffer;
    // A 64x48 buffer stretched to 128x96 below, a doubling in both directions.
    ASSERT_TRUE(buffer.Create(64, 48, true));
    EXPECT_TRUE(buffer.StretchBltTo(window->GetClientDevice(), 0, 0, 128, 96, 0, 0, 64, 48, SRCCOPY));
    // Stretching straight from the buffer's memory leaves it without device objects.
    EXPECT_FALSE(buffer.HasGdiObjects());  // no bitmap, no upload
    // The device objects a start-up scene makes still work.
    EXPECT_TRUE(buffer.CreateGdiObjects(window->GetClientDevice()));
    // Once device objects have been created, uploading to them must also succeed.
    EXPECT_TRUE(buffer.Upload());
}

TEST_F(QtHostWindowTest, RunModalInitialisesShownAndEndsWithDestroy) {
    bool shownAtInit = false;
    // Hidden first, so a visible window inside the initialiser proves RunModal shows it before
    // calling it.
    window->hide();
    // The result is the code passed to EndDialog; here a 10 ms timer ends the loop from inside it.
    const int32_t result = window->RunModal([&] {
        shownAtInit = window->isVisible();
        QTimer::singleShot(10, window.get(), [&] { window->EndDialog(IDCANCEL); });
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(shownAtInit);
    EXPECT_FALSE(window->isVisible());
    ASSERT_FALSE(client.messages.empty());
    // Ending the modal loop hides the window, and the last message the client sees is WM_DESTROY.
    EXPECT_EQ(client.messages.back().code, WM_DESTROY);

    // Ended during initialisation: no loop at all.
    EXPECT_EQ(window->RunModal([&] { window->EndDialog(IDOK); }), IDOK);
}

// --- Menu bar -------------------------------------------------------------------

TEST_F(QtHostWindowTest, MenuItemsSendTheirCommandsAndAreFoundByPosition) {
    QtMenuBar& bar = window->Menu();
    // Items can only be added inside an open popup, so an append before BeginPopup fails.
    EXPECT_FALSE(bar.AppendItem(1, "no popup open"));
    ASSERT_TRUE(bar.BeginPopup("&File"));
    ASSERT_TRUE(bar.AppendItem(101, "&New"));
    ASSERT_TRUE(bar.AppendSeparator());
    ASSERT_TRUE(bar.AppendItem(102, "E&xit\tAlt+F4"));
    ASSERT_TRUE(bar.EndPopup());
    ASSERT_TRUE(bar.BeginPopup("&View"));
    ASSERT_TRUE(bar.AppendItem(201, "Guide\tJ"));
    // BeginPopup inside an open popup nests: "Keys" becomes one entry of View, not a third
    // top-level menu.
    ASSERT_TRUE(bar.BeginPopup("Keys"));  // nested: one position of its popup
    ASSERT_TRUE(bar.AppendItem(301, "Copy && paste\tCtrl+A"));
    ASSERT_TRUE(bar.EndPopup());
    ASSERT_TRUE(bar.AppendItem(202, "Grid\t;"));
    ASSERT_TRUE(bar.EndPopup());
    // Every popup is already closed, so an unmatched EndPopup fails.
    EXPECT_FALSE(bar.EndPopup());

    // The program's popups before the system items, which stay last.
    const QList<QAction*> top = window->MenuBar()->actions();
    // Two program popups plus the system menu, which is always the last top-level entry.
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0]->text(), QStringLiteral("&File"));
    EXPECT_EQ(top[1]->text(), QStringLiteral("&View"));
    EXPECT_EQ(top[2]->menu(), window->SystemMenu());

    // Texts as given: the menu shows "&" as the mnemonic and the text after
    // the tab as the key; no action has a shortcut of its own.
    ASSERT_NE(bar.Command(0, 2), nullptr);
    EXPECT_EQ(bar.Command(0, 2)->text(), QStringLiteral("E&xit\tAlt+F4"));
    EXPECT_TRUE(bar.Command(0, 2)->shortcut().isEmpty());
    // Positions are the same index the action list uses: View's entry 1 is the nested popup, whose
    // first action is the doubled-ampersand item.
    EXPECT_EQ(bar.Popup(1)->actions()[1]->menu()->actions()[0]->text(), QStringLiteral("Copy && paste\tCtrl+A"));

    // Positions count separators and nested popups, which are no items.
    const struct {
        // Popup index 2 names no popup of the program's, because the third top-level entry is the
        // system menu, so nothing is found there.
        uint32_t popup, position;
        uint32_t id;  // 0: no command there
    } positions[] = {{0, 0, 101}, {0, 1, 0}, {0, 2, 102}, {0, 3, 0}, {1, 0, 201}, {1, 1, 0}, {1, 2, 202}, {2, 0, 0}};
    for (const auto& p : positions) {
        QAction* action = bar.Command(p.popup, p.position);
        EXPECT_EQ(action != nullptr ? action->data().toUInt() : 0u, p.id) << p.popup << "/" << p.position;
        // CheckItem and EnableItem succeed exactly where a command sits, failing on separators,
        // nested popups and missing popups.
        EXPECT_EQ(bar.CheckItem(p.popup, p.position, true), p.id != 0);
        EXPECT_EQ(bar.EnableItem(p.popup, p.position, true), p.id != 0);
    }

    // A chosen item reaches the client as WM_COMMAND with its id.
    client.messages.clear();
    // Grid (202) and the nested Copy item (301) are triggered in that order, and their WM_COMMANDs
    // arrive in the same order.
    bar.Command(1, 2)->trigger();
    bar.Popup(1)->actions()[1]->menu()->actions()[0]->trigger();
    const auto commands = client.Take(WM_COMMAND);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].wParam, 202u);
    EXPECT_EQ(commands[1].wParam, 301u);

    // Check marks and graying by position. A mark stays what the program set
    // when the item is chosen: the command sets it, not the toolkit.
    EXPECT_TRUE(bar.CheckItem(1, 0, true));
    EXPECT_TRUE(bar.IsItemChecked(1, 0));
    bar.Command(1, 0)->trigger();
    // Triggering the item leaves the check set by the program; the toolkit does not toggle it.
    EXPECT_TRUE(bar.IsItemChecked(1, 0));
    EXPECT_TRUE(bar.CheckItem(1, 0, false));
    EXPECT_FALSE(bar.IsItemChecked(1, 0));
    bar.Command(1, 0)->trigger();
    EXPECT_FALSE(bar.IsItemChecked(1, 0));
    // The log was not cleared since the two earlier commands, so 2 plus these 2 triggers make 4.
    EXPECT_EQ(client.Take(WM_COMMAND).size(), 4u);

    EXPECT_TRUE(bar.EnableItem(0, 0, false));
    EXPECT_FALSE(bar.IsItemEnabled(0, 0));
    EXPECT_TRUE(bar.IsItemEnabled(0, 2));
    // A disabled action drops its trigger, so the count stays at 4.
    bar.Command(0, 0)->trigger();  // a grayed item sends nothing
    EXPECT_EQ(client.Take(WM_COMMAND).size(), 4u);
    EXPECT_TRUE(bar.EnableItem(0, 0, true));
    EXPECT_TRUE(bar.IsItemEnabled(0, 0));
}

// --- Dropped files ----------------------------------------------------------------

TEST_F(QtHostWindowTest, DroppedLocalFilesArriveAsCodePage932Paths) {
    // A name longer than the 512 bytes a drop once allowed.
    const std::string longName = "/tmp/" + std::string(600, 'a') + ".png";
    // Five URLs: four local files and one remote one that must be left out of the drop.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromUtf8("/tmp/表/ソース.qdx")),
                  QUrl(QStringLiteral("https://example.invalid/remote.png")),  // not a local file: left out
                  QUrl::fromLocalFile(QString::fromUtf8("/tmp/😀.png")),
                  QUrl::fromLocalFile(QString::fromUtf8("/tmp/a\\b.png")),
                  QUrl::fromLocalFile(QString::fromStdString(longName))});

    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The drag is accepted because at least one local file is offered.
    QCoreApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);

    // One WM_DROPFILES carries all four local files, in the order they were dragged.
    ASSERT_EQ(client.Take(WM_DROPFILES).size(), 1u);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"/tmp/\x95\x5C/\x83\x5C\x81[\x83X.qdx", true},  // 表 and ソ end in the byte 0x5C
        {"/tmp/%u[1F600].png", false},                   // no code page 932 form
        {"/tmp/a\\b.png", false},                        // a backslash would read as a folder
        {longName, true},
    };
    EXPECT_EQ(client.dropped, expected);

    // A drag of nothing but remote files is refused, and so is its drop.
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.invalid/x.png"))});
    QDragEnterEvent enterRemote(QPoint(10, 10), Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
    // Cleared first so that any acceptance can only come from the window's handler.
    enterRemote.setAccepted(false);
    QCoreApplication::sendEvent(window.get(), &enterRemote);
    EXPECT_FALSE(enterRemote.isAccepted());
    QDropEvent dropRemote(QPointF(10, 10), Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &dropRemote);
    // The log still holds the earlier drop, so the count staying at 1 shows the remote-only drop
    // sent nothing.
    EXPECT_EQ(client.Take(WM_DROPFILES).size(), 1u);
}

// --- The normal window's geometry ---------------------------------------------------

// What the editor stores at its end and the host reads at its start: the
// normal frame's place and the normal client size; placed back, the frame at
// that place around a client of that size.
struct StoredGeometry {
    // A frame position with a client size: x and y are the normal frame's top-left, width and
    // height the client's.
    int32_t x, y, width, height;
    bool operator==(const StoredGeometry&) const = default;
};

// The client size is the normal frame minus the frame a zero-sized client needs; with a frame of 4
// extra pixels across, a normal frame 400 wide stores 396.
StoredGeometry StoreGeometry(IHostWindow& window) {
    Rect normal;
    EXPECT_TRUE(window.GetNormalWindowRect(normal));
    // The frame for an empty client is exactly the frame's own thickness, including the menu bar's
    // height.
    const Rect frame = window.AdjustWindowRect(Rect{0, 0, 0, 0});
    return StoredGeometry{normal.left, normal.top, normal.Width() - frame.Width(), normal.Height() - frame.Height()};
}

// The inverse of StoreGeometry: the frame around the stored client size, placed at the stored
// frame position.
void RestoreGeometry(IHostWindow& window, const StoredGeometry& stored) {
    const Rect frame = window.AdjustWindowRect(Rect{0, 0, stored.width, stored.height});
    window.MoveWindow(Rect{stored.x, stored.y, stored.x + frame.Width(), stored.y + frame.Height()}, true);
}

TEST_F(QtHostWindowTest, TheNormalGeometryIsStoredAndRestoredTheSameInEveryState) {
    const Rect first{120, 90, 120 + 400, 90 + 300};
    // 400x300 frame at (120,90); every round must place its window back at exactly this rect.
    window->MoveWindow(first, true);
    QCoreApplication::processEvents();
    StoredGeometry stored = StoreGeometry(*window);
    const StoredGeometry expected = stored;
    // The offscreen windows have a frame (2 pixels a side) that they lose in
    // full screen: the frame of the normal window must be the one counted.
    EXPECT_GT(window->AdjustWindowRect(Rect{0, 0, 0, 0}).Width(), 0);
    Rect client;
    ASSERT_TRUE(window->GetClientRect(client));
    // In the normal state the stored size equals the live client rect.
    EXPECT_EQ(stored.width, client.Width());
    EXPECT_EQ(stored.height, client.Height());

    // Each round is one run of the program: a new window placed from what the
    // last one stored, then maximised, full screen or left alone, then stored.
    for (int round = 0; round < 10; ++round) {
        RecordingClient roundClient;
        QtHostWindow next;
        roundClient.window = &next;
        next.SetClient(&roundClient);
        next.show();
        QCoreApplication::processEvents();
        RestoreGeometry(next, stored);
        QCoreApplication::processEvents();
        Rect placed;
        ASSERT_TRUE(next.GetWindowRect(placed));
        EXPECT_EQ(placed.left, first.left) << round;
        EXPECT_EQ(placed.top, first.top) << round;
        EXPECT_EQ(placed.Width(), first.Width()) << round;
        EXPECT_EQ(placed.Height(), first.Height()) << round;
        switch (round % 3) {
            case 0:
                next.showMaximized();
                break;
            case 1:
                next.EnterFullScreen();
                break;
            default:
                break;
        }
        QCoreApplication::processEvents();
        // For the maximised and full-screen rounds a changed frame width proves the state really
        // changed before storing.
        if (round % 3 != 2) {
            Rect now;
            ASSERT_TRUE(next.GetWindowRect(now));
            EXPECT_NE(now.Width(), first.Width()) << "round " << round << " did not leave the normal state";
        }
        stored = StoreGeometry(next);
        // The normal geometry must be stored the same whatever state the window was left in, so
        // errors would accumulate over the rounds if it were not.
        EXPECT_EQ(stored, expected) << "round " << round;
        // Detached before the window goes out of scope; roundClient was declared first, so it
        // outlives the window too.
        next.SetClient(nullptr);
    }
}

// --- Dialogs ------------------------------------------------------------------

TEST(QtEnvironmentDialogTest, SlidersAndLabelsAreDisabledAndTheModeTextIsShown) {
    app_test::Application();
    // "描画モード\nQDXPU proto 32bit BGRA-8888 Convert\nGDI Compatible"
    const char mode[] = "\x95\x60\x89\xE6\x83\x82\x81[\x83h\nQDXPU proto 32bit BGRA-8888 Convert\nGDI Compatible";
    // The mode text is passed in the document's byte encoding and must come out in the label
    // converted to Unicode.
    QtEnvironmentDialog dialog(mode);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("環境設定"));
    const struct {
        const char* id;
        bool slider;
        const char* text;
    } controls[] = {
        {"1000", true, nullptr}, {"1001", true, nullptr}, {"1002", true, nullptr}, {"1007", true, nullptr},
        {"1005", false, "メインBGMボリューム"}, {"1006", false, "効果音ボリューム"},
        {"1003", false, "MIDIボリューム"}, {"1008", false, "サブBGMボリューム"},
    };
    // Controls are found by object name; every slider and label must be disabled, and labels must
    // carry their fixed text.
    for (const auto& c : controls) {
        QWidget* w = dialog.findChild<QWidget*>(QString::fromLatin1(c.id));
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_FALSE(w->isEnabled()) << c.id;
        if (c.slider) {
            EXPECT_NE(qobject_cast<QSlider*>(w), nullptr) << c.id;
        } else {
            EXPECT_EQ(qobject_cast<QLabel*>(w)->text(), QString::fromUtf8(c.text)) << c.id;
        }
    }
    auto* modeLabel = dialog.findChild<QLabel*>(QStringLiteral("1004"));
    ASSERT_NE(modeLabel, nullptr);
    EXPECT_EQ(modeLabel->text(),
              QString::fromUtf8("描画モード\nQDXPU proto 32bit BGRA-8888 Convert\nGDI Compatible"));
    // The close button's object name is 1, the same value it answers.
    auto* close = dialog.findChild<QPushButton*>(QStringLiteral("1"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QString::fromUtf8("閉じる"));
}

TEST(QtEnvironmentDialogTest, CloseAnswersOkAndTheCloseBoxCancel) {
    app_test::Application();
    QtHostWindow window;
    // Each pass arms a timer before the blocking call, so the timer fires inside the dialog's
    // modal loop.
    for (const bool useButton : {true, false}) {
        QTimer::singleShot(20, [useButton] {
            auto* dialog = qobject_cast<QtEnvironmentDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (useButton)
                dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
            else
                dialog->reject();
        });
        // The Close button answers 1 and a rejection through the close box answers 2.
        EXPECT_EQ(window.RunEnvironmentDialog("mode"), useButton ? 1 : 2);
    }
}

TEST(QtMessageBoxTest, ButtonsCarryTheSystemTextsAndAnswerTheirIds) {
    app_test::Application();
    QtMessageBoxPresenter presenter;
    const struct {
        uint32_t type;
        const char* click;  // the button to press; null: Escape
        int32_t result;
        const char* defaultText;
    } cases[] = {
        {MB_YESNO | MB_DEFBUTTON2, "いいえ(&N)", IDNO, "いいえ(&N)"},
        {MB_YESNOCANCEL, nullptr, IDCANCEL, "はい(&Y)"},
        {MB_OKCANCEL | MB_ICONWARNING, "OK", IDOK, "OK"},
        {MB_OK, nullptr, IDOK, "OK"},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, "無視(&I)", IDIGNORE, "無視(&I)"},
    };
    for (const auto& c : cases) {
        QString defaultText;
        // Fires inside Show's modal loop, so defaultText is filled in before Show returns and is
        // compared below.
        QTimer::singleShot(20, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            defaultText = box->defaultButton()->text();
            // A null click presses Escape; a box with only OK still answers IDOK for it.
            if (c.click == nullptr) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(box, &escape);
                return;
            }
            // Buttons are matched by their shown text, including the mnemonic ampersand.
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QString::fromUtf8(c.click)) b->click();
        });
        EXPECT_EQ(presenter.Show(nullptr, u"text", u"caption", c.type), c.result) << c.type;
        EXPECT_EQ(defaultText, QString::fromUtf8(c.defaultText)) << c.type;
    }
    // 0xF names no button set, so no box is shown and 0 is returned.
    EXPECT_EQ(presenter.Show(nullptr, u"", u"", 0xF), 0);  // unknown button set: nothing shown
}

}  // namespace
