// Template dialogs on the toolkit: the dialog built from its template (object
// names, kinds, places), texts in code page 932 both ways, clicks, list
// choices, Enter and Escape reaching the handler, and the handler's End
// closing the dialog with its result; radio button runs, list boxes,
// read-only fields, text views, pictures, disabled controls and dropped
// files.
#include "platform/qt/QtDialogRunner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/MessageBox.h"
#include "tests/app/QtTestSupport.h"

namespace qt_dialog_runner_test {
namespace {

using namespace platform;

// Ids of the template's named controls. The runner names each widget with its id in decimal, so
// `Part` and `findChild` find a control by `QString::number(id)`.
constexpr int32_t kEdit = 1000, kList = 1001, kTick = 1002, kApply = 1003, kNote = 1004;

// Positions and sizes are in dialog units, which `DialogUnitsToPixels` turns into pixels. The
// label and the frame have id -1, so they get no name the tests can look up. The frame comes last
// and still spans the other controls; `TheTemplateBuildsItsControls` checks that it stays under
// them.
constexpr DialogControl kControls[] = {
    {DialogControlKind::kDefaultButton, IDOK, "OK", 54, 102, 50, 14},
    {DialogControlKind::kButton, IDCANCEL, "\x83L\x83\x83\x83\x93\x83Z\x83\x8b", 108, 102, 50, 14},  // キャンセル
    {DialogControlKind::kStatic, -1, "\x89\xa1\x95\x9d", 12, 19, 17, 8},                              // 横幅
    {DialogControlKind::kEdit, kEdit, "", 36, 16, 40, 14},
    {DialogControlKind::kDropDownList, kList, "", 36, 36, 80, 60},
    {DialogControlKind::kCheckBox, kTick, "\x89\xa1", 6, 84, 40, 10},  // 横
    {DialogControlKind::kButton, kApply, "apply", 108, 16, 50, 14},
    {DialogControlKind::kStatic, kNote, "note", 6, 60, 100, 8},
    {DialogControlKind::kGroupBox, -1, "\x98g", 2, 2, 160, 80},  // 枠
};
// The 77 becomes the dialog's object name, and 166 x 123 units become a 249 x 200 pixel dialog.
// Without the drop flag that `kMoreTemplate` sets, the dialog refuses dropped files, as the second
// half of the drop test shows.
constexpr DialogTemplate kTemplate{77, "\x83" "e\x83X\x83g", 166, 123, kControls};  // テスト

// Records what it hears and does what the test asks at each command.
struct Handler final : IDialogHandler {
    // Runs from `OnInitDialog`, before the test's `act` sees the dialog.
    std::function<void(IDialogControls&)> init;
    // Runs after the command is recorded in `heard`, so a command that ends the dialog is still
    // recorded.
    std::function<void(IDialogControls&, int32_t, uint32_t)> command;
    // Receives the paths of a drop. Only a template that takes files ever calls it.
    std::function<void(IDialogControls&, std::span<const DroppedFile>)> drop;
    // Every command in arrival order, as (id, notification). Tests compare it whole, so a stray
    // report from the program's own changes would show up here.
    std::vector<std::pair<int32_t, uint32_t>> heard;
    // The dialog's controls while it runs, for the test's own calls.
    IDialogControls* controls = nullptr;

    // Keeps the controls so that `act` can call them directly while the dialog is open. The
    // pointer is only meaningful until `RunModal` returns.
    void OnInitDialog(IDialogControls& c) override {
        controls = &c;
        if (init) init(c);
    }
    // Unlike the contract test's handler, this one never ends the dialog by itself on OK or
    // Cancel. A test must end it through `command`, for example with `EndOnCancel`.
    void OnCommand(IDialogControls& c, int32_t id, uint32_t notification) override {
        heard.emplace_back(id, notification);
        if (command) command(c, id, notification);
    }
    // Without a `drop` function a drop is ignored here.
    void OnDropFiles(IDialogControls& c, std::span<const DroppedFile> files) override {
        if (drop) drop(c, files);
    }
};

// Runs `act` on the open dialog, and ends any dialog still open after a
// while, so that a fault cannot hang the suite.
int32_t RunDialog(Handler& handler, std::function<void(QDialog&)> act, const DialogTemplate& dialog = kTemplate) {
    // The application must exist before the timer is set and the dialog is built.
    app_test::Application();
    // A zero-delay timer fires only once `RunModal`'s event loop is turning, so `act` finds the
    // dialog already shown as the active modal widget. `act` is copied into the lambda.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // An `ASSERT` inside the lambda returns from the lambda only, so the dialog stays open
        // until the guard ends it.
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
    // The guard lives on this frame, so it lasts exactly as long as the `RunModal` call below.
    QTimer guard;
    app_test::FailAStrayModalDialogAfter(guard);
    QtDialogRunner runner(nullptr);
    return runner.RunModal(dialog, handler);
}

// Looks up a child of type `W` by its id's name. A miss is recorded with `EXPECT` (an `ASSERT`
// cannot return a value) and returns null, so a caller that dereferences the result must check it
// first.
template <class W>
W* Part(QDialog& dialog, int32_t id) {
    W* w = dialog.findChild<W*>(QString::number(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// Replaces any earlier `command`. A test that assigns `command` afterwards, as the clicks test
// does, has to handle Cancel itself.
void EndOnCancel(Handler& h) {
    h.command = [](IDialogControls& c, int32_t id, uint32_t) {
        if (id == IDCANCEL) c.End(IDCANCEL);
    };
}

// Worked conversions. 4 units across give 6 pixels, 8 down give 13, and the template's 166 x 123
// give 249 x 200. -3 across gives -5, the negative of 3's 5.
TEST(QtDialogRunnerTest, DialogUnitsBecomePixelsOfTheEightPointFace) {
    const struct {
        int32_t units;
        bool across;
        int32_t pixels;
    } cases[] = {
        {4, true, 6}, {8, false, 13}, {166, true, 249}, {123, false, 200}, {1, false, 2}, {3, true, 5}, {-3, true, -5},
    };
    // The unit count is streamed so that a failing case names itself.
    for (const auto& c : cases) EXPECT_EQ(DialogUnitsToPixels(c.units, c.across), c.pixels) << c.units;
}

// Uses the geometry example kept below: OK at (54, 102) with size 50 x 14 units lands at (81, 166)
// with size 75 x 23 pixels.
TEST(QtDialogRunnerTest, TheTemplateBuildsItsControls) {
    Handler h;
    EndOnCancel(h);
    const int32_t result = RunDialog(h, [](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("77"));
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("テスト"));
        EXPECT_EQ(d.size(), QSize(249, 200));
        QPushButton* ok = Part<QPushButton>(d, IDOK);
        QPushButton* cancel = Part<QPushButton>(d, IDCANCEL);
        ASSERT_TRUE(ok != nullptr && cancel != nullptr);
        EXPECT_TRUE(ok->isDefault());
        EXPECT_FALSE(cancel->isDefault());
        EXPECT_EQ(cancel->text(), QString::fromUtf8("キャンセル"));
        EXPECT_EQ(ok->geometry(), QRect(81, 166, 75, 23));
        QLineEdit* edit = Part<QLineEdit>(d, kEdit);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->geometry(), QRect(54, 26, 60, 23));
        QComboBox* list = Part<QComboBox>(d, kList);
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(list->isEditable());
        // A drop-down list's 60 units set the room for its open list, not its closed height, so
        // the closed box is shorter than 60 units in pixels.
        EXPECT_LT(list->height(), DialogUnitsToPixels(60, false));  // closed: one row
        EXPECT_GE(list->maxVisibleItems(), 2);
        EXPECT_NE(Part<QCheckBox>(d, kTick), nullptr);
        EXPECT_NE(Part<QLabel>(d, kNote), nullptr);
        // A label without an id has no name, but is there with its text.
        bool found = false;
        // The unnamed label can only be found by its text.
        for (QLabel* label : d.findChildren<QLabel*>())
            if (label->text() == QString::fromUtf8("横幅")) found = true;
        EXPECT_TRUE(found);
        // The frame lies under the controls and lets their clicks through.
        const QList<QGroupBox*> frames = d.findChildren<QGroupBox*>();
        ASSERT_EQ(frames.size(), 1);
        // The frame is transparent for mouse events, so the point at the field's centre belongs to
        // the field even though the frame covers it.
        EXPECT_TRUE(frames[0]->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(d.childAt(edit->geometry().center()), edit);
        // `reject` reaches the handler as a Cancel click (see the `heard` list of the radio button
        // test), and `EndOnCancel` then ends the dialog with `IDCANCEL`.
        d.reject();
    });
    EXPECT_EQ(result, IDCANCEL);
}

// Texts the program sets arrive as the toolkit's text, and the user's text comes back as code page
// 932 bytes through `GetText` and `GetItemText`.
TEST(QtDialogRunnerTest, TextsGoBothWaysInCodePage932) {
    Handler h;
    std::string read, item, unknown = "untouched";
    bool unknownFound = true;
    h.init = [](IDialogControls& c) {
        c.SetText(kEdit, "\x83O\x83\x8a\x83" "b\x83h");  // グリッド
        c.SetText(kNote, "\x90\xdd\x92\xe8");            // 設定
        // `AddItem` returns the new entry's index in this unsorted list: 0, then 1.
        EXPECT_EQ(c.AddItem(kList, "\x82\xa0"), 0);      // あ
        EXPECT_EQ(c.AddItem(kList, "b"), 1);
        EXPECT_EQ(c.GetSelection(kList), -1);  // adding selects nothing
        c.SetChecked(kTick, true);
    };
    h.command = [&](IDialogControls& c, int32_t id, uint32_t) {
        if (id != kApply) return;
        c.GetText(kEdit, read);
        c.GetItemText(kList, 0, item);
        // An id with no control answers false and leaves the output string as it was.
        unknownFound = c.GetText(4242, unknown);
        EXPECT_TRUE(c.IsChecked(kTick));
        // `End` with any number makes that number `RunModal`'s result, here 5.
        c.End(5);
    };
    const int32_t result = RunDialog(h, [](QDialog& d) {
        EXPECT_EQ(Part<QLineEdit>(d, kEdit)->text(), QString::fromUtf8("グリッド"));
        EXPECT_EQ(Part<QLabel>(d, kNote)->text(), QString::fromUtf8("設定"));
        EXPECT_EQ(Part<QComboBox>(d, kList)->itemText(0), QString::fromUtf8("あ"));
        EXPECT_TRUE(Part<QCheckBox>(d, kTick)->isChecked());
        // The user's text, with a character code page 932 has no form for.
        Part<QLineEdit>(d, kEdit)->setText(QString::fromUtf8("横幅12€"));
        Part<QPushButton>(d, kApply)->click();
    });
    EXPECT_EQ(result, 5);
    EXPECT_EQ(read, "\x89\xa1\x95\x9d" "12?");
    EXPECT_EQ(item, "\x82\xa0");
    EXPECT_FALSE(unknownFound);
    EXPECT_EQ(unknown, "untouched");
}

// The user's text is held to a limit counted in code page 932 bytes, not in characters.
TEST(QtDialogRunnerTest, TheTextLimitCountsCodePage932Bytes) {
    Handler h;
    EndOnCancel(h);
    h.init = [](IDialogControls& c) { c.SetTextLimit(kEdit, 5); };
    RunDialog(h, [](QDialog& d) {
        QLineEdit* edit = Part<QLineEdit>(d, kEdit);
        // Each insertion is checked whole. The one that would pass the limit is refused entirely,
        // and a later one-byte insertion that fits is still taken.
        edit->insert(QString::fromUtf8("あい"));  // 4 bytes
        edit->insert(QString::fromUtf8("う"));    // would make 6: refused
        EXPECT_EQ(edit->text(), QString::fromUtf8("あい"));
        edit->insert(QStringLiteral("x"));  // 5
        EXPECT_EQ(edit->text(), QString::fromUtf8("あいx"));
        d.reject();
    });
}

// Only the user's acts reach the handler. The program's own changes to the list are not reported.
TEST(QtDialogRunnerTest, ClicksAndTheUsersChoicesReachTheHandler) {
    Handler h;
    EndOnCancel(h);
    h.init = [](IDialogControls& c) {
        c.AddItem(kList, "a");
        c.AddItem(kList, "b");
        c.AddItem(kList, "c");
        c.SetSelection(kList, 0);
    };
    int32_t selectionHeard = -2;
    h.command = [&](IDialogControls& c, int32_t id, uint32_t notification) {
        // Reads the selection while the handler hears the choice, which shows that the new index
        // is already set by then (2).
        if (id == kList) selectionHeard = c.GetSelection(kList);
        if (id == kApply) {
            c.RemoveItem(kList, 2);  // the selected one: nothing stays selected
            EXPECT_EQ(c.GetSelection(kList), -1);
            EXPECT_EQ(c.ItemCount(kList), 2);
        }
        // Checks the notification as well, since this `command` replaces the one `EndOnCancel`
        // set.
        if (id == IDCANCEL && notification == kButtonClicked) c.End(IDCANCEL);
    };
    RunDialog(h, [](QDialog& d) {
        QComboBox* list = Part<QComboBox>(d, kList);
        // `setCurrentIndex` alone counts as the program's change. Only the emitted `activated`
        // counts as the user's.
        list->setCurrentIndex(1);  // not the user: not reported
        list->setCurrentIndex(2);
        Q_EMIT list->activated(2);  // the user's choice
        Part<QCheckBox>(d, kTick)->click();
        Part<QPushButton>(d, kApply)->click();
        Part<QPushButton>(d, IDCANCEL)->click();
    });
    // One report for each user act, in order. The two `setCurrentIndex` calls add nothing.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        {kList, kSelectionChanged}, {kTick, kButtonClicked}, {kApply, kButtonClicked}, {IDCANCEL, kButtonClicked}};
    EXPECT_EQ(h.heard, expected);
    EXPECT_EQ(selectionHeard, 2);
}

// Enter in a field presses the default button, and Escape or the close box press Cancel.
TEST(QtDialogRunnerTest, EnterPressesTheDefaultButtonAndEscapeCancel) {
    Handler h;
    h.command = [](IDialogControls& c, int32_t id, uint32_t) {
        if (id == IDOK) c.End(IDOK);
    };
    // Enter in the field: OK.
    int32_t result = RunDialog(h, [](QDialog& d) {
        QLineEdit* edit = Part<QLineEdit>(d, kEdit);
        edit->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
    });
    EXPECT_EQ(result, IDOK);
    // Exactly one command: Enter goes to the handler as OK and nothing else.
    ASSERT_EQ(h.heard.size(), 1u);
    EXPECT_EQ(h.heard[0].first, IDOK);

    // Escape and the close box press Cancel; a handler that does not end on
    // it keeps the dialog open, one that does closes it.
    Handler cancel;
    // Counts the Cancel presses. The first two are left unanswered to prove that Cancel does not
    // close the dialog by itself.
    int32_t cancels = 0;
    cancel.command = [&](IDialogControls& c, int32_t id, uint32_t) {
        if (id == IDCANCEL && ++cancels == 3) c.End(IDCANCEL);
    };
    result = RunDialog(cancel, [](QDialog& d) {
        QLineEdit* edit = Part<QLineEdit>(d, kEdit);
        edit->setFocus();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(edit, &escape);
        EXPECT_TRUE(d.isVisible());
        // `close` goes to the handler as Cancel too, and since the handler does not end yet, the
        // dialog stays visible.
        d.close();
        EXPECT_TRUE(d.isVisible());
        QApplication::sendEvent(&d, &escape);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(cancels, 3);
}

// A dialog with neither OK nor Cancel button (only its close box ends it):
// Enter in its text view still reaches the handler as OK, as Escape reaches
// it as Cancel.
TEST(QtDialogRunnerTest, EnterWithoutADefaultButtonIsOk) {
    // A text view that takes Enter itself, in a dialog with no default button.
    constexpr int32_t kView = 1010;
    static constexpr DialogControl kViewOnly[] = {
        {DialogControlKind::kTextView, kView, "", 6, 6, 100, 60},
    };
    static constexpr DialogTemplate kViewDialog{78, "view", 112, 72, kViewOnly};
    // Both the main Return key and the keypad Enter (sent with `KeypadModifier`) must become OK.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        Handler h;
        // Ends with whatever id it hears, so the result shows which command arrived.
        h.command = [](IDialogControls& c, int32_t id, uint32_t) { c.End(id); };
        const int32_t result = RunDialog(
            h,
            [key](QDialog& d) {
                QPlainTextEdit* view = Part<QPlainTextEdit>(d, kView);
                view->setFocus();
                QKeyEvent enter(QEvent::KeyPress, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
                QApplication::sendEvent(view, &enter);
            },
            kViewDialog);
        EXPECT_EQ(result, IDOK) << key;
        ASSERT_EQ(h.heard.size(), 1u);
        EXPECT_EQ(h.heard[0], std::make_pair(IDOK, kButtonClicked));
    }
}

// `End` only records the result. The dialog closes after the handler returns, and a second `End`
// does not replace the first.
TEST(QtDialogRunnerTest, EndClosesWithTheResultOnceTheHandlerReturns) {
    Handler h;
    bool openWhileHandling = false;
    QDialog* shown = nullptr;
    h.command = [&](IDialogControls& c, int32_t id, uint32_t) {
        if (id != kApply) return;
        c.End(7);
        // Sampled between the two `End` calls to show the dialog is still open during the handler.
        openWhileHandling = shown->isVisible();
        c.End(8);  // the first result stands
    };
    const int32_t result = RunDialog(h, [&](QDialog& d) {
        shown = &d;
        Part<QPushButton>(d, kApply)->click();
        // After `click` returns, the handler has returned and the close has taken effect.
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(openWhileHandling);

    // Ended while it initialises: never shown.
    Handler early;
    early.init = [](IDialogControls& c) { c.End(IDCANCEL); };
    // This call has neither `RunDialog`'s timer nor its guard. An `End` during init must keep the
    // dialog from ever being shown, because nothing here would close it.
    QtDialogRunner runner(nullptr);
    EXPECT_EQ(runner.RunModal(kTemplate, early), IDCANCEL);
}

// ---- radio buttons, read-only fields, text views, list boxes, pictures, drops ----

constexpr int32_t kRadioA = 2000, kRadioB = 2001, kRadioC = 2002, kRadioD = 2003, kRadioE = 2004;
// Ids for `kMoreTemplate`. Radio ids have their own run so the test can refer to each button.
constexpr int32_t kFixed = 2010, kView = 2011, kPlainBox = 2012, kSortedBox = 2013, kPicture = 2014, kField = 2015;

// Two runs of radio buttons (A to C, a label, then D and E), a read-only
// field, a field, a text view, both list boxes and a picture of 30 x 26
// pixels; it takes dropped files.
constexpr DialogControl kMoreControls[] = {
    {DialogControlKind::kDefaultButton, IDOK, "OK", 150, 180, 50, 14},
    {DialogControlKind::kButton, IDCANCEL, "Cancel", 204, 180, 50, 14},
    {DialogControlKind::kRadioButton, kRadioA, "a", 6, 6, 40, 10},
    {DialogControlKind::kRadioButton, kRadioB, "b", 6, 18, 40, 10},
    {DialogControlKind::kRadioButton, kRadioC, "c", 6, 30, 40, 10},
    {DialogControlKind::kStatic, -1, "next", 6, 42, 40, 8},
    {DialogControlKind::kRadioButton, kRadioD, "d", 6, 52, 40, 10},
    {DialogControlKind::kRadioButton, kRadioE, "e", 6, 64, 40, 10},
    {DialogControlKind::kReadOnlyEdit, kFixed, "fixed", 60, 6, 80, 12},
    {DialogControlKind::kEdit, kField, "", 60, 20, 80, 12},
    {DialogControlKind::kTextView, kView, "", 60, 36, 80, 40},
    {DialogControlKind::kListBox, kPlainBox, "", 150, 6, 60, 60},
    {DialogControlKind::kSortedListBox, kSortedBox, "", 214, 6, 60, 60},
    {DialogControlKind::kPicture, kPicture, "", 6, 90, 20, 16},
};
// The trailing true makes this dialog accept dropped files, which the drop test checks with
// `acceptDrops`.
constexpr DialogTemplate kMoreTemplate{78, "more", 280, 200, kMoreControls, true};

// A user's click on entry `row` of a list box.
void ClickEntry(QListWidget* box, int row) {
    // Press and release go to the viewport, the widget that takes a list view's mouse input, with
    // both local and global positions. The release carries `NoButton` as the buttons still held.
    const QPoint at = box->visualItemRect(box->item(row)).center();
    const QPointF global = box->viewport()->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &release);
}

// Sends the key straight to the widget, without going through focus. `text` is what a character
// key inserts, and it stays empty for keys such as arrows.
void PressKey(QWidget* w, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// The unnamed label between C and D splits the radio buttons into two runs, A to C and D to E.
TEST(QtDialogRunnerTest, RadioButtonRunsAreExclusiveAndTheirClicksReported) {
    Handler h;
    EndOnCancel(h);
    h.init = [](IDialogControls& c) {
        c.SetChecked(kRadioA, true);
        c.SetChecked(kRadioD, true);
    };
    RunDialog(
        h,
        [&](QDialog& d) {
            QRadioButton* a = Part<QRadioButton>(d, kRadioA);
            QRadioButton* b = Part<QRadioButton>(d, kRadioB);
            QRadioButton* c = Part<QRadioButton>(d, kRadioC);
            QRadioButton* dd = Part<QRadioButton>(d, kRadioD);
            ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr && dd != nullptr);
            EXPECT_TRUE(a->isChecked());
            EXPECT_TRUE(dd->isChecked());
            b->click();  // clears A, not D of the other run
            EXPECT_FALSE(a->isChecked());
            EXPECT_TRUE(b->isChecked());
            EXPECT_TRUE(dd->isChecked());
            // The click is still reported even though nothing changes, as the second `kRadioB`
            // entry in `expected` shows.
            b->click();  // a click on the checked one leaves it checked
            EXPECT_TRUE(b->isChecked());
            // The arrow moves the focus through the run and checks.
            d.activateWindow();
            b->setFocus();
            ASSERT_TRUE(app_test::RunUntil([&] { return QApplication::focusWidget() == b; }));
            PressKey(b, Qt::Key_Down);
            EXPECT_TRUE(c->isChecked());
            EXPECT_FALSE(b->isChecked());

            IDialogControls& controls = *h.controls;
            // `SetChecked` goes through the run like a click, clearing D. It is not added to
            // `heard`.
            controls.SetChecked(kRadioE, true);  // clears D; the program's: not reported
            EXPECT_FALSE(controls.IsChecked(kRadioD));
            EXPECT_TRUE(controls.IsChecked(kRadioE));
            EXPECT_TRUE(controls.IsChecked(kRadioC));
            controls.SetChecked(kRadioE, false);  // clears it alone
            EXPECT_FALSE(controls.IsChecked(kRadioE));
            EXPECT_FALSE(controls.IsChecked(kRadioD));
            d.reject();
        },
        kMoreTemplate);
    // B twice for its two clicks, C from the arrow key, and Cancel from `reject`. None of the
    // program's `SetChecked` calls appears.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {{kRadioB, kButtonClicked},
                                                                {kRadioB, kButtonClicked},
                                                                {kRadioC, kButtonClicked},
                                                                {IDCANCEL, kButtonClicked}};
    EXPECT_EQ(h.heard, expected);
}

TEST(QtDialogRunnerTest, ListBoxesKeepTheirOrderAndReportOnlyTheUsersChoice) {
    Handler h;
    std::vector<int32_t> places;
    h.init = [&](IDialogControls& c) {
        // The returned places trace the sorting: "b" gives 0, "A" goes before it at 0, "a" gives 1
        // (it folds equal to "A" and its byte is higher), the two-byte text goes last at 3, and
        // "c" goes before it, also at 3.
        for (const char* text : {"b", "A", "a", "\x95\x5C", "c"}) places.push_back(c.AddItem(kSortedBox, text));  // 表
        for (const char* text : {"b", "A"}) places.push_back(c.AddItem(kPlainBox, text));
    };
    std::vector<int32_t> selectionsHeard;
    h.command = [&](IDialogControls& c, int32_t id, uint32_t) {
        if (id == kSortedBox) selectionsHeard.push_back(c.GetSelection(kSortedBox));
        if (id == IDCANCEL) c.End(IDCANCEL);
    };
    auto entries = [&](int32_t id) {
        std::vector<std::string> texts;
        std::string text;
        // Reads entries until `GetItemText` answers false past the last one.
        for (int32_t i = 0; h.controls->GetItemText(id, i, text); ++i) texts.push_back(text);
        return texts;
    };
    RunDialog(
        h,
        [&](QDialog& d) {
            IDialogControls& c = *h.controls;
            QListWidget* box = Part<QListWidget>(d, kSortedBox);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->selectionMode(), QAbstractItemView::SingleSelection);
            // Letters folded to upper case, then by their bytes; double-byte texts after.
            EXPECT_EQ(entries(kSortedBox), (std::vector<std::string>{"A", "a", "b", "c", "\x95\x5C"}));
            EXPECT_EQ(box->item(4)->text(), QString::fromUtf8("表"));
            EXPECT_EQ(entries(kPlainBox), (std::vector<std::string>{"b", "A"}));
            EXPECT_EQ(c.ItemCount(kSortedBox), 5);
            EXPECT_EQ(c.GetSelection(kSortedBox), -1);  // adding selects nothing

            // Selects "b", the third entry.
            c.SetSelection(kSortedBox, 2);  // b
            EXPECT_TRUE(box->item(2)->isSelected());
            // "B" folds equal to "b" and has the lower byte, so it takes index 2. The selection
            // follows "b" to 3.
            EXPECT_EQ(c.AddItem(kSortedBox, "B"), 2);  // the selection stays with b
            EXPECT_EQ(c.GetSelection(kSortedBox), 3);
            // Removing an entry above the selection moves the selection up by one, from 3 to 2.
            c.RemoveItem(kSortedBox, 0);
            EXPECT_EQ(c.GetSelection(kSortedBox), 2);
            c.RemoveItem(kSortedBox, 2);  // the selected one: nothing stays selected
            EXPECT_EQ(c.GetSelection(kSortedBox), -1);
            EXPECT_EQ(entries(kSortedBox), (std::vector<std::string>{"a", "B", "c", "\x95\x5C"}));
            // None of the program's additions, selections or removals have been reported.
            EXPECT_TRUE(h.heard.empty());

            // The click is reported once. Repeating it on the same entry changes nothing and is
            // not reported. The Down arrow then moves the selection to 3 and is reported, which
            // gives `selectionsHeard` of {2, 3}.
            ClickEntry(box, 2);  // the user: reported once
            EXPECT_EQ(c.GetSelection(kSortedBox), 2);
            ClickEntry(box, 2);  // no change
            box->setFocus();
            PressKey(box, Qt::Key_Down);
            EXPECT_EQ(c.GetSelection(kSortedBox), 3);
            c.SetSelection(kSortedBox, -1);
            // Out of range selects nothing, rather than keeping or clamping the selection.
            c.SetSelection(kSortedBox, 7);  // out of range: none
            EXPECT_EQ(c.GetSelection(kSortedBox), -1);
            c.ClearItems(kPlainBox);
            EXPECT_EQ(c.ItemCount(kPlainBox), 0);
            d.reject();
        },
        kMoreTemplate);
    EXPECT_EQ(places, (std::vector<int32_t>{0, 0, 1, 3, 3, 0, 1}));
    EXPECT_EQ(selectionsHeard, (std::vector<int32_t>{2, 3}));
    // Two user selections and the Cancel from `reject`.
    ASSERT_EQ(h.heard.size(), 3u);
    EXPECT_EQ(h.heard[0], std::make_pair(kSortedBox, kSelectionChanged));
}

TEST(QtDialogRunnerTest, ReadOnlyFieldsAndTextViewsShowWhatTheProgramSets) {
    Handler h;
    EndOnCancel(h);
    h.init = [](IDialogControls& c) {
        c.SetText(kFixed, "\x90\xdd\x92\xe8");                // 設定
        // Lines are given with CRLF breaks. The empty line between them counts, which gives the
        // view four blocks.
        c.SetText(kView, "one\r\n\x95\x5C\r\n\r\nfour");  // 表, an empty line
    };
    std::string fixed, view, longView;
    RunDialog(
        h,
        [&](QDialog& d) {
            QLineEdit* field = Part<QLineEdit>(d, kFixed);
            QPlainTextEdit* lines = Part<QPlainTextEdit>(d, kView);
            ASSERT_TRUE(field != nullptr && lines != nullptr);
            EXPECT_TRUE(field->isReadOnly());
            EXPECT_FALSE(Part<QLineEdit>(d, kField)->isReadOnly());
            EXPECT_EQ(field->text(), QString::fromUtf8("設定"));
            field->setFocus();
            // A typed character and a Backspace both leave the read-only field unchanged.
            PressKey(field, Qt::Key_X, QStringLiteral("x"));
            PressKey(field, Qt::Key_Backspace);
            EXPECT_EQ(field->text(), QString::fromUtf8("設定"));

            EXPECT_TRUE(lines->isReadOnly());
            EXPECT_EQ(lines->lineWrapMode(), QPlainTextEdit::NoWrap);
            EXPECT_EQ(lines->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            ASSERT_EQ(lines->document()->blockCount(), 4);
            EXPECT_EQ(lines->document()->findBlockByNumber(1).text(), QString::fromUtf8("表"));
            EXPECT_EQ(lines->document()->findBlockByNumber(3).text(), QStringLiteral("four"));
            lines->setFocus();
            PressKey(lines, Qt::Key_X, QStringLiteral("x"));
            EXPECT_EQ(lines->document()->blockCount(), 4);
            h.controls->GetText(kFixed, fixed);
            // `GetText` joins the view's lines with CRLF again, so the text matches what was set.
            h.controls->GetText(kView, view);

            // A line longer than the view is not wrapped: it scrolls across.
            h.controls->SetText(kView, std::string(300, 'x').c_str());
            // Lets layout run, so that the horizontal scroll bar's range reflects the long line.
            QApplication::processEvents();
            EXPECT_EQ(lines->document()->blockCount(), 1);
            EXPECT_GT(lines->horizontalScrollBar()->maximum(), 0);
            h.controls->GetText(kView, longView);
            d.reject();
        },
        kMoreTemplate);
    EXPECT_EQ(fixed, "\x90\xdd\x92\xe8");
    EXPECT_EQ(view, "one\r\n\x95\x5C\r\n\r\nfour");
    EXPECT_EQ(longView, std::string(300, 'x'));
}

// The colour of a pixel of a photograph, without its alpha.
QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

// The picture control's 20 x 16 units become 30 x 26 pixels, the size `GetControlSize` reports.
TEST(QtDialogRunnerTest, PicturesShowTheProgramsPixelsFromTheControlsCorner) {
    Handler h;
    EndOnCancel(h);
    // 3 x 2 pixels in rows of 4 (the fourth is not part of the picture);
    // their alpha is ignored.
    const uint32_t pixels[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xDEADBEEF,
                               0x80FFFF00, 0x00000000, 0xFFFFFFFF, 0xDEADBEEF};
    // Larger than the control in both directions, so clipping can be seen at the far corner.
    const std::vector<uint32_t> big(40 * 40, 0x00336699);
    RunDialog(
        h,
        [&](QDialog& d) {
            IDialogControls& c = *h.controls;
            QWidget* frame = d.findChild<QWidget*>(QString::number(kPicture));
            ASSERT_NE(frame, nullptr);
            int32_t width = 0, height = 0;
            EXPECT_TRUE(c.GetControlSize(kPicture, width, height));
            EXPECT_EQ(std::make_pair(width, height), std::make_pair(30, 26));
            EXPECT_EQ(frame->size(), QSize(30, 26));
            const QRgb back = d.palette().color(QPalette::Window).rgb() & 0xFFFFFFu;
            // The background must differ from black, or the frame's black line could not be told
            // apart from it.
            ASSERT_NE(back, 0u);

            // Without a picture the frame shows its black line.
            QImage shot = d.grab(frame->geometry()).toImage();
            for (const QPoint p : {QPoint(0, 0), QPoint(29, 25), QPoint(15, 0), QPoint(0, 12), QPoint(29, 12)})
                EXPECT_EQ(At(shot, p.x(), p.y()), 0u) << "the frame at " << p.x() << "," << p.y();
            EXPECT_EQ(At(shot, 15, 12), back);

            // The picture is laid from the control's corner, over the line.
            c.SetPicture(kPicture, pixels, 3, 2, 4);
            shot = d.grab(frame->geometry()).toImage();
            EXPECT_EQ(At(shot, 0, 0), 0xFF0000u);
            EXPECT_EQ(At(shot, 1, 0), 0x00FF00u);
            EXPECT_EQ(At(shot, 2, 0), 0x0000FFu);
            EXPECT_EQ(At(shot, 0, 1), 0xFFFF00u);
            EXPECT_EQ(At(shot, 1, 1), 0x000000u);
            EXPECT_EQ(At(shot, 2, 1), 0xFFFFFFu);
            EXPECT_EQ(At(shot, 3, 1), back);   // right of the picture
            EXPECT_EQ(At(shot, 1, 2), back);   // under it
            EXPECT_EQ(At(shot, 29, 25), 0u);   // the line where it is not covered
            EXPECT_EQ(At(shot, 15, 12), back);

            // A picture larger than the control is clipped to it.
            c.SetPicture(kPicture, big.data(), 40, 40, 40);
            shot = d.grab(frame->geometry()).toImage();
            EXPECT_EQ(At(shot, 0, 0), 0x336699u);
            EXPECT_EQ(At(shot, 29, 25), 0x336699u);

            // A null picture with a size of zero removes the picture, and the frame's black line
            // shows again at the corner.
            c.SetPicture(kPicture, nullptr, 0, 0, 0);  // cleared
            shot = d.grab(frame->geometry()).toImage();
            EXPECT_EQ(At(shot, 1, 1), back);
            EXPECT_EQ(At(shot, 0, 0), 0u);
            d.reject();
        },
        kMoreTemplate);
}

// Each kind of control can be disabled through the controls interface. Sizes come in pixels, for
// example a list box of 60 x 60 units is 90 x 98 pixels, and a view of 80 x 40 units is 120 x 65.
TEST(QtDialogRunnerTest, EveryControlCanBeDisabledAndHasItsSize) {
    Handler h;
    EndOnCancel(h);
    h.init = [](IDialogControls& c) {
        c.AddItem(kPlainBox, "a");
        c.AddItem(kPlainBox, "b");
    };
    RunDialog(
        h,
        [&](QDialog& d) {
            IDialogControls& c = *h.controls;
            for (const int32_t id : {IDOK, kRadioA, kFixed, kField, kView, kPlainBox, kSortedBox, kPicture}) {
                EXPECT_TRUE(c.IsEnabled(id)) << id;
                c.Enable(id, false);
                EXPECT_FALSE(c.IsEnabled(id)) << id;
                // The widget itself is disabled, not just a flag kept by the runner.
                EXPECT_FALSE(d.findChild<QWidget*>(QString::number(id))->isEnabled()) << id;
            }
            // A disabled control takes no input.
            Part<QRadioButton>(d, kRadioA)->click();
            EXPECT_FALSE(c.IsChecked(kRadioA));
            ClickEntry(Part<QListWidget>(d, kPlainBox), 1);
            EXPECT_EQ(c.GetSelection(kPlainBox), -1);
            c.Enable(kPlainBox, true);
            EXPECT_TRUE(c.IsEnabled(kPlainBox));
            // An id with no control reports as disabled.
            EXPECT_FALSE(c.IsEnabled(4242));

            int32_t width = 0, height = 0;
            EXPECT_TRUE(c.GetControlSize(kPlainBox, width, height));
            EXPECT_EQ(std::make_pair(width, height), std::make_pair(90, 98));
            EXPECT_TRUE(c.GetControlSize(kView, width, height));
            EXPECT_EQ(std::make_pair(width, height), std::make_pair(120, 65));
            width = height = -1;
            // An unknown id answers false and leaves both outputs untouched, which is why they are
            // preset to -1.
            EXPECT_FALSE(c.GetControlSize(4242, width, height));
            EXPECT_EQ(width, -1);
            d.reject();
        },
        kMoreTemplate);
    // The ignored clicks on disabled controls add nothing to `heard`.
    ASSERT_EQ(h.heard.size(), 1u);  // Cancel alone
}

TEST(QtDialogRunnerTest, DroppedFilesReachTheHandlerAsCodePage932Paths) {
    Handler h;
    EndOnCancel(h);
    std::vector<std::pair<std::string, bool>> dropped;
    // Each file arrives with its path in code page 932 and whether that path could be written in
    // it.
    h.drop = [&](IDialogControls& c, std::span<const DroppedFile> files) {
        for (const DroppedFile& file : files) dropped.emplace_back(file.path, file.representable);
        c.End(9);  // a handler may close the dialog on a drop
    };
    QMimeData data;
    // Three URLs: a local path with Japanese names, a remote URL, and a local path with a
    // character that code page 932 lacks. Only the two local files reach the handler.
    data.setUrls({QUrl::fromLocalFile(QString::fromUtf8("/tmp/表/ソース.qdx")),
                  QUrl(QStringLiteral("https://example.invalid/remote.png")),  // not a local file
                  QUrl::fromLocalFile(QString::fromUtf8("/tmp/😀.png"))});
    const int32_t result = RunDialog(
        h,
        [&](QDialog& d) {
            EXPECT_TRUE(d.acceptDrops());
            // The field refuses drops, so the drop goes to the dialog and is not typed into the
            // field as text.
            EXPECT_FALSE(Part<QLineEdit>(d, kField)->acceptDrops());  // the path is not typed into it
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            // Starts out refused, so that `isAccepted` afterwards shows the dialog's own answer.
            enter.setAccepted(false);
            QApplication::sendEvent(&d, &enter);
            EXPECT_TRUE(enter.isAccepted());
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&d, &drop);
            // The `End` called from the drop handler has closed the dialog by the time the drop
            // event returns.
            EXPECT_FALSE(d.isVisible());
        },
        kMoreTemplate);
    EXPECT_EQ(result, 9);
    // A path code page 932 cannot hold arrives marked false, in the escaped form shown, and the
    // remote URL is skipped.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"/tmp/\x95\x5C/\x83\x5C\x81[\x83X.qdx", true},  // 表/ソース
        {"/tmp/%u[1F600].png", false},                   // no code page 932 form
    };
    EXPECT_EQ(dropped, expected);

    // A template that takes no files refuses them.
    Handler plain;
    EndOnCancel(plain);
    bool heard = false;
    plain.drop = [&](IDialogControls&, std::span<const DroppedFile>) { heard = true; };
    // `kTemplate` lacks the drop flag, so the dialog neither accepts the drag nor calls `drop`.
    RunDialog(plain, [&](QDialog& d) {
        EXPECT_FALSE(d.acceptDrops());
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(&d, &enter);
        EXPECT_FALSE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&d, &drop);
        d.reject();
    });
    EXPECT_FALSE(heard);
}

// The text in code page 932 (test texts hold no character it lacks).
std::string Cp932(const char* utf8) {
    // Converts from UTF-8 to UTF-16 first, because the converter takes UTF-16 code units.
    const QString text = QString::fromUtf8(utf8);
    // The buffer is sized for the worst case, then cut to the bytes actually written.
    std::string bytes(platform::Utf16ToCp932MaxBytes(size_t(text.size())), '\0');
    const ptrdiff_t n = platform::Utf16ToCp932(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()),
                                               bytes.data(), bytes.size(), nullptr);
    // A converter result of zero or below leaves an empty string.
    bytes.resize(n > 0 ? size_t(n) : 0);
    return bytes;
}


// Texts longer than their template rectangle stay whole: a label of several
// lines whose wrapped text is too tall, and a frame's title wider than the
// frame, take a smaller face instead of losing their ends.
TEST(QtDialogRunnerTest, LongLabelsAndFrameTitlesTakeASmallerFace) {
    // Three lines of help, too tall for a label of 293 x 25 units at the normal face once wrapped.
    const std::string help = Cp932(
        "追加する画像ファイルまたはQDXファイルをこのダイアログにドロップしてください。\n"
        "命名規則を指定して実行を押すと命名規則に沿って\n"
        "画像は外部リンクオブジェクトとして、QDXはファイル内の全オブジェクトが一斉追加されます。");
    const std::string title = Cp932("既存のオブジェクト名と被った場合の処理");
    const DialogControl controls[] = {
        {DialogControlKind::kStatic, 10, help.c_str(), 7, 7, 293, 25},
        {DialogControlKind::kGroupBox, 11, title.c_str(), 7, 40, 143, 55},
        {DialogControlKind::kButton, IDCANCEL, "Cancel", 200, 100, 50, 14},
    };
    const DialogTemplate dialog{137, "fit", 318, 130, controls};
    Handler h;
    EndOnCancel(h);
    RunDialog(
        h,
        [](QDialog& d) {
            QLabel* label = Part<QLabel>(d, 10);
            ASSERT_NE(label, nullptr);
            // `heightForWidth` at the label's own width is the height the wrapped text needs, so
            // every line must fit within the label.
            EXPECT_LE(label->heightForWidth(label->width()), label->height());
            // The label's face is smaller than 12 pixels, which is how the text fits.
            EXPECT_LT(label->font().pixelSize(), 12);
            QGroupBox* frame = Part<QGroupBox>(d, 11);
            ASSERT_NE(frame, nullptr);
            EXPECT_LE(frame->fontMetrics().horizontalAdvance(frame->title()), frame->width());
            // The frame keeps its 143 units across. Its title shrinks to fit the frame, rather
            // than the frame widening.
            EXPECT_EQ(frame->width(), DialogUnitsToPixels(143, true));
            d.reject();
        },
        dialog);
}

}  // namespace
}  // namespace qt_dialog_runner_test
