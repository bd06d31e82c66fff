// The text field in a window tree over a host on the fake window: keys,
// characters and the input method enter through the host's own input entry
// (the window's messages), the mouse through the host's tables and the
// tree's frame, as in the program. The font is one of exact boxes (cells 10
// pixels wide, line height 21; the caret of column n lies at x = 10 n + 2).
#include "windows/widgets/EditWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/HostContext.h"
#include "host/InputMgr.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/host/FakeHostWindow.h"
#include "tests/host/text/TileFontTestSupport.h"
#include "windows/WndMgr.h"

namespace {

constexpr uint32_t kCopy = 0x70000001;

std::string TextOf(QRKWEdit& field) {
    CStr_base<64> text;
    field.core.GetText(text);
    return text.GetText();
}

class EditWidgetTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitRasterLibrary(1); }

    void SetUp() override {
        ASSERT_TRUE(tilefont_test::MakeFont(font, 10, 23, 0, 6));
        previous = QRKCurrentHost();
        context.host = &host;
        context.errorQueue = &host.GetErrorQueue();
        context.tileFont = &font;
        QRKPublishHost(&context);
        host.SetClientSize(1280, 1250);  // twice the back buffer
        ASSERT_TRUE(mgr.SetScreenSize(320, 240));
        input.SetupStandardInputs(0, true);
        input.SetHostTables(&host.GetInputTables());
        mgr.SetInputMgr(&input);
    }
    void TearDown() override { QRKPublishHost(previous); }

    bool Create(QRKWEdit& field, int32_t x, int32_t y, int32_t w, int32_t h, bool multi = false, bool vbar = false) {
        if (!field.CreateEdit(x, y, w, h, &mgr, nullptr, kQRKLinkTopLevel, kCopy, multi, vbar, false, nullptr, 0,
                              true, 255, 100, false))
            return false;
        field.GetBackground().colour = 0xFFFFFF;
        field.GetBackground().Changes().Increment();
        return true;
    }
    // One frame of the owner.
    void Frame(bool draw = true) {
        input.ClearFrameFlags();
        input.Update();
        if (mgr.GetFirstTopLevel() != nullptr)
            IQRKWnd::ProcessList(mgr.GetFirstTopLevel(), &input, mgr.GetFocusWindow(), tagPOINT{mouseX, mouseY},
                                 tagPOINT{0, 0}, draw);
    }
    void Type(const char* text) {
        for (const char* p = text; *p != 0; ++p) {
            window.Send(platform::WM_KEYDOWN, static_cast<unsigned char>(*p) & 0xDF);
            window.Send(platform::WM_CHAR, static_cast<unsigned char>(*p));
        }
    }
    void Ime(uint32_t code, intptr_t parts = 0, const std::u16string* text = nullptr) {
        platform::WindowMessage m{code, 0, parts, nullptr, nullptr, 0};
        if (text != nullptr) {
            m.text = text->c_str();
            m.textLength = static_cast<int32_t>(text->size());
        }
        window.Send(m);
    }
    uint32_t CacheRgb(QRKWEdit& field, int32_t x, int32_t y) { return *field.GetCache().PixelAt(x, y) & 0xFFFFFF; }

    CQRKTileFontCore font;
    hosttest::FakeHostWindow window;
    CQRKWindowCtrl host{window};
    QRKHostContext context;
    QRKHostContext* previous = nullptr;
    CQRKWndMgr mgr;
    CQRKInputMgr input;
    int32_t mouseX = -1, mouseY = -1;
};

TEST_F(EditWidgetTest, TheFocusedFieldTakesTheKeyboardThroughTheHostsHook) {
    QRKWEdit field;
    ASSERT_TRUE(Create(field, 10, 10, 200, 23));
    EXPECT_EQ(field.core.GetRows().GetCount(), 1u);
    EXPECT_EQ(field.core.GetLineHeight(), 21);
    // Keys held when the focus arrives are taken from the scene (Shift stays).
    QRKHostInputTables& keys = host.GetInputTables();
    keys.keyDown[unsigned('Q')] = 1;
    keys.keyDown[unsigned('W')] = keys.keyPressed[unsigned('W')] = 1;
    keys.keyDown[0x10] = keys.keyPressed[0x10] = 1;
    ASSERT_TRUE(mgr.SetFocusWindow(&field));
    EXPECT_TRUE(host.IsTextInputHookActive());
    EXPECT_EQ(host.GetTextInputHookData(), &field);
    EXPECT_EQ(keys.keyDown[unsigned('Q')], 0);
    EXPECT_EQ(keys.keyReleased[unsigned('Q')], 0);
    EXPECT_EQ(keys.keyDown[unsigned('W')] + keys.keyPressed[unsigned('W')], 0);
    EXPECT_EQ(keys.keyReleased[unsigned('W')], 1);
    EXPECT_EQ(keys.keyDown[0x10], 1);
    keys.keyDown[0x10] = keys.keyPressed[0x10] = 0;

    Type("hi");
    EXPECT_EQ(TextOf(field), "hi");
    // The keys reached the field, not the scene's tables.
    EXPECT_EQ(keys.keyPressed[unsigned('H')], 0);
    Frame();
    EXPECT_TRUE(field.PollCommitted());
    EXPECT_FALSE(field.PollCommitted());
    // The owner's own change, consumed at once, is not reported again.
    ASSERT_TRUE(field.core.SetText("abc"));
    EXPECT_TRUE(field.PollCommitted());
    Frame();
    EXPECT_FALSE(field.PollCommitted());
    // Ctrl+A then a character replaces everything.
    window.Send(platform::WM_CHAR, 1);
    Type("z");
    EXPECT_EQ(TextOf(field), "z");

    // Another field takes the hook; the first one's focus loss leaves it alone.
    QRKWEdit other;
    ASSERT_TRUE(Create(other, 10, 40, 200, 23));
    ASSERT_TRUE(mgr.SetFocusWindow(&other));
    EXPECT_EQ(host.GetTextInputHookData(), &other);
    Type("q");
    EXPECT_EQ(TextOf(other), "q");
    EXPECT_EQ(TextOf(field), "z");
    // Giving the focus up hands it back along the history, and the hook with it.
    ASSERT_TRUE(other.KillFocus());
    EXPECT_EQ(mgr.GetFocusWindow(), &field);
    EXPECT_EQ(host.GetTextInputHookData(), &field);
    ASSERT_TRUE(field.KillFocus());
    EXPECT_EQ(mgr.GetFocusWindow(), nullptr);
    EXPECT_FALSE(host.IsTextInputHookActive());
    EXPECT_EQ(host.GetTextInputHookData(), nullptr);
    Type("x");
    EXPECT_EQ(TextOf(other), "q");
    EXPECT_EQ(keys.keyPressed[unsigned('X')], 1);
}

TEST_F(EditWidgetTest, AFocusedFieldDestroyedWithoutCloseGivesTheHookBack) {
    auto field = std::make_unique<QRKWEdit>();
    ASSERT_TRUE(Create(*field, 0, 0, 100, 23));
    ASSERT_TRUE(mgr.SetFocusWindow(field.get()));
    ASSERT_EQ(host.GetTextInputHookData(), field.get());
    field.reset();
    EXPECT_FALSE(host.IsTextInputHookActive());
    EXPECT_EQ(host.GetTextInputHook(), nullptr);
    EXPECT_EQ(host.GetTextInputHookData(), nullptr);
    // The host's entry no longer reaches the destroyed field.
    Type("a");
    window.Send(platform::WM_CHAR, 1);
    EXPECT_EQ(host.GetInputTables().keyPressed[unsigned('A')], 1);
}

TEST_F(EditWidgetTest, TheCaretShowsOnlyWithTheFocusAndBlinks) {
    QRKWEdit field;
    ASSERT_TRUE(Create(field, 0, 0, 100, 23));
    Frame();
    // The caret of an empty line at x 0, 3 pixels wide.
    EXPECT_EQ(CacheRgb(field, 1, 5), 0xFFFFFFu);
    ASSERT_TRUE(mgr.SetFocusWindow(&field));
    Frame();
    EXPECT_EQ(CacheRgb(field, 1, 5), 0x000000u);
    // The body stays; the caret toggles every 30 counted frames.
    for (int i = 0; i < 29; ++i) Frame();
    EXPECT_EQ(CacheRgb(field, 1, 5), 0x000000u);
    Frame();
    EXPECT_EQ(CacheRgb(field, 1, 5), 0xFFFFFFu);
    // A frame that does not draw counts but paints nothing.
    for (int i = 0; i < 40; ++i) Frame(false);
    EXPECT_EQ(CacheRgb(field, 1, 5), 0xFFFFFFu);
    Frame();
    EXPECT_EQ(CacheRgb(field, 1, 5), 0x000000u);
}

TEST_F(EditWidgetTest, TheInputMethodComposesAtTheCaretAndCommitsIntoTheField) {
    QRKWEdit field;
    ASSERT_TRUE(Create(field, 30, 20, 200, 23));
    ASSERT_TRUE(field.core.SetText("ab"));
    ASSERT_TRUE(mgr.SetFocusWindow(&field));
    Frame();  // the zoom of the client area over the back buffer: 2
    window.Send(platform::WM_KEYDOWN, 0x23);  // End
    Ime(platform::WM_IME_STARTCOMPOSITION);
    EXPECT_TRUE(field.core.IsComposing());
    EXPECT_EQ(window.imeX, (30 + 22) * 2);
    EXPECT_EQ(window.imeY, 20 * 2);
    EXPECT_EQ(window.imeFontHeight, (23 - 4) * 2);
    const std::u16string preedit = u"\u306b\u307b";
    Ime(platform::WM_IME_COMPOSITION, platform::GCS_COMPSTR, &preedit);
    EXPECT_EQ(std::string(field.GetCompositionText().GetText()), "\x82\xc9\x82\xd9");
    EXPECT_EQ(TextOf(field), "ab");
    Frame();
    // Drawn after the caret over the background, underlined; the caret after it.
    EXPECT_EQ(CacheRgb(field, 25, 20), 0x000000u);
    EXPECT_EQ(CacheRgb(field, 52, 10), 0xFFFFFFu);
    const std::u16string result = u"\u65e5\u672c";
    const std::u16string none;
    Ime(platform::WM_IME_COMPOSITION, platform::GCS_RESULTSTR | platform::GCS_COMPSTR, &result);
    EXPECT_EQ(TextOf(field), "ab\x93\xfa\x96\x7b");
    Ime(platform::WM_IME_COMPOSITION, platform::GCS_COMPSTR, &none);
    Ime(platform::WM_IME_ENDCOMPOSITION);
    EXPECT_TRUE(field.GetCompositionText().IsEmpty());
    EXPECT_FALSE(field.core.IsComposing());
    EXPECT_EQ(window.imeCloses, 0);

    // Losing the focus while composing closes the input method.
    Ime(platform::WM_IME_STARTCOMPOSITION);
    Ime(platform::WM_IME_COMPOSITION, platform::GCS_COMPSTR, &preedit);
    ASSERT_TRUE(field.KillFocus());
    EXPECT_EQ(window.imeCloses, 1);
    EXPECT_TRUE(field.GetCompositionText().IsEmpty());
    Frame();
    EXPECT_TRUE(field.PollCommitted());
}

TEST_F(EditWidgetTest, TheMouseReachesTheCoreInTheFieldsOwnCoordinates) {
    QRKWEdit field;
    ASSERT_TRUE(Create(field, 40, 30, 200, 23));
    ASSERT_TRUE(field.core.SetText("abcdef"));
    ASSERT_TRUE(mgr.SetFocusWindow(&field));
    QRKHostInputTables& tables = host.GetInputTables();
    mouseX = 40 + 25;
    mouseY = 35;
    tables.mouse[0].pressed = tables.mouse[0].down = 1;
    Frame();
    EXPECT_EQ(field.core.GetCaretColumn(), 2u);
    mouseX = 40 + 55;
    Frame();
    tables.mouse[0].down = 0;
    tables.mouse[0].released = 1;
    Frame();
    EXPECT_EQ(field.core.GetSelStartColumn(), 2u);
    EXPECT_EQ(field.core.GetSelEndColumn(), 5u);
    EXPECT_EQ(field.core.GetDragMode(), 0);
    // Shift from the host's tables makes a click extend.
    tables.keyDown[0x10] = 1;
    mouseX = 40 + 5;
    tables.mouse[0].pressed = tables.mouse[0].down = 1;
    Frame();
    tables.keyDown[0x10] = 0;
    EXPECT_EQ(field.core.GetSelStartColumn(), 0u);
    EXPECT_EQ(field.core.GetSelEndColumn(), 2u);
    tables.mouse[0].down = 0;
    tables.mouse[0].released = 1;
    Frame();
    // A Shift click faster than the frames: Shift down in the frame before,
    // the click and Shift's release before the next one. It extends all the
    // same.
    tables.keyPressed[0x10] = tables.keyDown[0x10] = 1;
    Frame();
    mouseX = 40 + 45;
    tables.mouse[0].pressed = tables.mouse[0].released = 1;
    tables.keyReleased[0x10] = 1;
    tables.keyDown[0x10] = 0;
    Frame();
    EXPECT_EQ(field.core.GetSelStartColumn(), 2u);
    EXPECT_EQ(field.core.GetSelEndColumn(), 4u);
}

TEST_F(EditWidgetTest, TheVerticalBarFollowsTheLinesAndScrollsTheView) {
    QRKWEdit field;
    // 63 pixels: three rows of 21.
    ASSERT_TRUE(Create(field, 0, 0, 120, 63, true, true));
    ASSERT_TRUE(field.HasVerticalBar());
    EXPECT_EQ(field.core.GetWidth(), 104);
    EXPECT_EQ(field.GetVerticalBar().GetPage(), 3);
    ASSERT_TRUE(field.core.SetText("0\n1\n2\n3\n4\n5\n6\n7\n8\n9"));
    Frame();
    EXPECT_EQ(field.GetVerticalBar().GetMax(), 3 + 10 - 2);
    field.OnMessage(&field.GetVerticalBar(), kQRKMsgScrollPosition, 5, 0, nullptr);
    EXPECT_EQ(field.core.GetTopLine(), 5);
    EXPECT_EQ(*field.core.GetRows().GetAt(0), 5ul);
    field.OnMessage(nullptr, kQRKMsgWheel, 120, 0, nullptr);
    EXPECT_EQ(field.core.GetTopLine(), 2);
    Frame();
    EXPECT_EQ(field.GetVerticalBar().GetPos(), 2);
    // Too small for its bar: refused.
    QRKWEdit narrow;
    EXPECT_FALSE(narrow.CreateEdit(0, 0, 15, 40, &mgr, nullptr, kQRKLinkTopLevel, kCopy, true, true, false, nullptr,
                                   0, true, 255, 100, false));
    EXPECT_FALSE(narrow.IsCreated());
}

TEST_F(EditWidgetTest, MovingAndResizingKeepTheCoreAndTheBarsInStep) {
    QRKWEdit field;
    ASSERT_TRUE(field.CreateEdit(10, 20, 120, 80, &mgr, nullptr, kQRKLinkTopLevel, kCopy, true, true, true, nullptr,
                                 0, true, 255, 100, true));
    // Status line of one cell (23), horizontal bar 16: text 104 x 41.
    EXPECT_EQ(field.GetStatusHeight(), 23);
    EXPECT_EQ(field.core.GetWidth(), 104);
    EXPECT_EQ(field.core.GetHeight(), 80 - 23 - 16);
    EXPECT_EQ(field.GetHorizontalBar().GetY(), 41);
    ASSERT_TRUE(field.MoveWindow(30, 40));
    EXPECT_EQ(field.core.GetScreenX(), 30);
    EXPECT_EQ(field.core.GetScreenY(), 40);
    ASSERT_TRUE(field.ResizeWindow(30, 40, 200, 120));
    EXPECT_EQ(field.core.GetWidth(), 184);
    EXPECT_EQ(field.core.GetHeight(), 120 - 23 - 16);
    EXPECT_EQ(field.GetVerticalBar().GetHeight(), 81);
    EXPECT_EQ(field.GetVerticalBar().GetPage(), 81 / 21);
    EXPECT_EQ(field.GetHorizontalBar().GetWidth(), 184);
    EXPECT_EQ(field.GetHorizontalBar().GetY(), 81);
    // No room for the bar and the status line: refused, nothing changed.
    EXPECT_FALSE(field.ResizeWindow(30, 40, 200, 38));
    EXPECT_EQ(field.GetHeight(), 120);
    // A long line widens the horizontal bar's range once drawn.
    ASSERT_TRUE(field.core.SetText("0123456789012345678901234567890123456789"));
    Frame();
    EXPECT_EQ(field.GetHorizontalBar().GetMax(), field.core.GetWidestLine() + 30);
    EXPECT_GT(field.core.GetWidestLine(), 400);
}

TEST_F(EditWidgetTest, CtrlFromTheHostsTablesCopiesADraggedSelection) {
    QRKWEdit field;
    ASSERT_TRUE(Create(field, 0, 0, 200, 23));
    ASSERT_TRUE(field.core.SetText("abcdef"));
    field.core.SetSelection(0, 0, 0, 2);
    ASSERT_TRUE(mgr.SetFocusWindow(&field));
    QRKHostInputTables& tables = host.GetInputTables();
    mouseX = 5;
    mouseY = 5;
    tables.mouse[0].pressed = tables.mouse[0].down = 1;
    Frame();
    EXPECT_EQ(field.core.GetDragMode(), 2);
    mouseX = 55;
    Frame();
    tables.keyDown[0x11] = 1;
    tables.mouse[0].down = 0;
    tables.mouse[0].released = 1;
    Frame();
    tables.keyDown[0x11] = 0;
    EXPECT_EQ(TextOf(field), "abcdeabf");
    EXPECT_TRUE(field.PollCommitted());
}

TEST_F(EditWidgetTest, SelectAllOnFocusAndResetContents) {
    QRKWEdit field;
    ASSERT_TRUE(Create(field, 0, 0, 100, 23));
    ASSERT_TRUE(field.core.SetText("12.5"));
    field.SetSelectAllOnFocus(true);
    ASSERT_TRUE(mgr.SetFocusWindow(&field));
    EXPECT_EQ(field.core.GetSelEndColumn(), 4u);
    EXPECT_EQ(field.core.GetCaretColumn(), 0u);
    window.Send(platform::WM_CHAR, '7');
    EXPECT_EQ(TextOf(field), "7");
    ASSERT_TRUE(field.ResetContents());
    EXPECT_FALSE(field.GetSelectAllOnFocus());
}

}  // namespace
