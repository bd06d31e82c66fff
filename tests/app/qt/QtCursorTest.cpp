// The toolkit's mouse cursor as value drags use it: hiding as a blank
// override cursor that nests and is undone on every way out, and a pinned
// drag that gives the cursor back where it began.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include "platform/Cursor.h"
#include "platform/qt/QtCursor.h"
#include "tests/app/QtTestSupport.h"

namespace {

using namespace platform;

TEST(QtCursorTest, HidesNestAndEndWithTheService) {
    app_test::Application();
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        QtCursor cursor;
        cursor.Hide();
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
        cursor.Hide();
        cursor.Show();
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr) << "one hide still holds";
        cursor.Show();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        cursor.Show();  // nothing hidden: nothing undone
        EXPECT_EQ(cursor.HiddenDepth(), 0);
        cursor.Hide();  // left hidden: the service's end shows it
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(QtCursorTest, PinnedDragGivesTheCursorBack) {
    app_test::Application();
    QtCursor cursor;
    {
        CursorPin pin;
        ASSERT_TRUE(pin.Begin(&cursor, 320, 240));
        EXPECT_EQ(cursor.HiddenDepth(), 1);
        EXPECT_EQ(pin.IsWarping(), QtCursor::CanWarp());
        int32_t dx = 1, dy = 1;
        pin.Motion(dx, dy);
        // Where the display moves the cursor, it is on the pin; where it
        // does not, nothing moved since the drag began.
        if (!pin.IsWarping()) {
            EXPECT_EQ(dx, 0);
            EXPECT_EQ(dy, 0);
        }
    }
    EXPECT_EQ(cursor.HiddenDepth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
