// A text field in the real window on the offscreen platform: the toolkit's
// key and input-method events go through the window's input entry and the
// host's text-input hook into the field; the clipboard and the popup menu are
// the toolkit's.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

#include <memory>
#include <string>

#include "host/HostContext.h"
#include "host/InputMgr.h"
#include "host/WindowCtrl.h"
#include "platform/qt/QtHostWindow.h"
#include "platform/qt/QtPopupMenu.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/app/QtTestSupport.h"
#include "tests/host/text/TileFontTestSupport.h"
#include "windows/WndMgr.h"
#include "windows/widgets/EditWidget.h"

namespace {

using namespace platform;

class QtTextFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_test::Application();
        InitRasterLibrary(1);
        ASSERT_TRUE(tilefont_test::MakeFont(font, 10, 23, 0, 6));
        window = std::make_unique<QtHostWindow>();
        host = std::make_unique<CQRKWindowCtrl>(*window);
        window->MoveWindow(Rect{100, 100, 500, 400}, false);
        window->show();
        QCoreApplication::processEvents();
        previous = QRKCurrentHost();
        context.host = host.get();
        context.errorQueue = &host->GetErrorQueue();
        context.tileFont = &font;
        QRKPublishHost(&context);
        ASSERT_TRUE(mgr.SetScreenSize(320, 240));
        ASSERT_TRUE(field.CreateEdit(20, 30, 200, 23, &mgr, nullptr, kQRKLinkTopLevel, 0x70000001, false, false,
                                     false, nullptr, 0, true, 255, 100, false));
        ASSERT_TRUE(mgr.SetFocusWindow(&field));
    }
    void TearDown() override {
        field.Close();
        QRKPublishHost(previous);
        host.reset();
        window.reset();
    }

    std::string Text() {
        CStr_base<64> text;
        field.core.GetText(text);
        return text.GetText();
    }
    void Press(int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(window->ClientArea(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(window->ClientArea(), &up);
    }
    void InputMethod(const QString& preedit, const QString& commit) {
        QInputMethodEvent e(preedit, {});
        if (!commit.isNull()) e.setCommitString(commit);
        QCoreApplication::sendEvent(window->ClientArea(), &e);
    }

    CQRKTileFontCore font;
    std::unique_ptr<QtHostWindow> window;
    std::unique_ptr<CQRKWindowCtrl> host;
    QRKHostContext context;
    QRKHostContext* previous = nullptr;
    CQRKWndMgr mgr;
    QRKWEdit field;
};

TEST_F(QtTextFieldTest, KeysAndCtrlShortcutsReachTheFocusedField) {
    ASSERT_TRUE(host->IsTextInputHookActive());
    Press(Qt::Key_H, Qt::NoModifier, "h");
    Press(Qt::Key_I, Qt::NoModifier, "i");
    // Held keys repeat into the field.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_I, Qt::NoModifier, "i", true);
    QCoreApplication::sendEvent(window->ClientArea(), &repeat);
    EXPECT_EQ(Text(), "hii");
    Press(Qt::Key_Left, Qt::NoModifier);
    Press(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(Text(), "hi");
    // Ctrl+A and Ctrl+C type their control codes whatever text the toolkit
    // gives them; Ctrl+C puts Unicode text on the toolkit's clipboard.
    Press(Qt::Key_Control, Qt::ControlModifier);
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hi"));
    Press(Qt::Key_X, Qt::ControlModifier, QString(QChar(24)));
    EXPECT_EQ(Text(), "");
    QGuiApplication::clipboard()->setText(QStringLiteral("\u65e5\u672c\r\nx"));
    Press(Qt::Key_V, Qt::ControlModifier);
    // A single-line field joins the pasted lines.
    EXPECT_EQ(Text(), "\x93\xfa\x96\x7bx");
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), "");
}

TEST_F(QtTextFieldTest, InputMethodCommitAndPreeditGoThroughTheHostsEntry) {
    Press(Qt::Key_A, Qt::NoModifier, "a");
    // One frame of the field: it takes the client's zoom over the back buffer.
    IQRKWnd::ProcessList(mgr.GetFirstTopLevel(), nullptr, mgr.GetFocusWindow(), tagPOINT{-1, -1}, tagPOINT{0, 0},
                         true);
    InputMethod(QStringLiteral("\u306b\u307b"), QString());
    EXPECT_TRUE(window->IsImeComposing());
    EXPECT_TRUE(field.core.IsComposing());
    EXPECT_EQ(std::string(field.GetCompositionText().GetText()), "\x82\xc9\x82\xd9");
    // The composition point answers the input method's cursor query (client
    // pixels: the field's caret scaled from the back buffer to the client).
    const QRect cursor = window->ClientArea()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const double zoomX = double(host->GetClientWidth()) / host->GetBackBufferWidth();
    const double zoomY = double(host->GetClientHeight()) / host->GetBackBufferHeight();
    EXPECT_EQ(cursor.x(), int32_t((20 + 12) * zoomX));
    EXPECT_EQ(cursor.y(), int32_t(30 * zoomY));
    EXPECT_EQ(Text(), "a");
    InputMethod(QString(), QStringLiteral("\u65e5\u672c"));
    EXPECT_EQ(Text(), "a\x93\xfa\x96\x7b");
    EXPECT_FALSE(window->IsImeComposing());
    EXPECT_FALSE(field.core.IsComposing());
    EXPECT_TRUE(field.GetCompositionText().IsEmpty());
    // A commit without a composition before it goes in too.
    InputMethod(QString(), QStringLiteral("!"));
    EXPECT_EQ(Text(), "a\x93\xfa\x96\x7b!");
    // Losing the focus while composing ends the composition in the field.
    InputMethod(QStringLiteral("\u304b"), QString());
    ASSERT_TRUE(field.KillFocus());
    EXPECT_FALSE(window->IsImeComposing());
    EXPECT_FALSE(field.core.IsComposing());
    EXPECT_TRUE(field.GetCompositionText().IsEmpty());
    EXPECT_FALSE(host->IsTextInputHookActive());
}

TEST_F(QtTextFieldTest, TheSharedMenuHoldsTheFieldItems) {
    QRKSharedPopupMenu holder(host.get());
    ASSERT_TRUE(holder.Get());
    field.core.SetPopupMenu(&holder);
    auto* menu = static_cast<QtPopupMenu*>(holder.GetMenu());
    ASSERT_NE(menu, nullptr);
    // Build it the way a field does before it would track it.
    holder.AppendItem(35000, "\x83R\x83s\x81[\tCtrl+C");  // "コピー"
    holder.AppendSeparator();
    holder.AppendItem(35005, "\x91S\x91I\x91\xf0\tCtrl+A");  // "全選択"
    holder.EnableItemAt(0, false);
    const QList<QAction*> actions = menu->GetMenu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("\u30b3\u30d4\u30fc\tCtrl+C"));
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->data().toUInt(), 35005u);
    EXPECT_TRUE(actions[2]->isEnabled());
    // The host's teardown destroys the menu; the holder makes a new one later.
    window->Deliver(WindowMessage{WM_DESTROY, 0, 0, nullptr, nullptr, 0});
    EXPECT_EQ(holder.GetMenu(), nullptr);
}

TEST_F(QtTextFieldTest, AHolderThatGoesBeforeTheHostTakesItsTeardownBack) {
    {
        QRKSharedPopupMenu holder(host.get());
        ASSERT_TRUE(holder.Get());
        ASSERT_TRUE(holder.Get());  // made once, registered once
    }
    // The teardown no longer calls into the destroyed holder.
    window->Deliver(WindowMessage{WM_DESTROY, 0, 0, nullptr, nullptr, 0});
    EXPECT_FALSE(host->RemoveTeardown(CQRKWindowCtrl::kTeardownLists - 1, &QRKSharedPopupMenu::DestroyMenuCallback,
                                      nullptr));
}

}  // namespace
