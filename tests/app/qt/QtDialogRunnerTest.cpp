// Template dialogs on the toolkit: the dialog built from its template (object
// names, kinds, places), texts in code page 932 both ways, clicks, list
// choices, Enter and Escape reaching the handler, and the handler's End
// closing the dialog with its result.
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
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/MessageBox.h"
#include "tests/app/QtTestSupport.h"

namespace qt_dialog_runner_test {
namespace {

using namespace platform;

constexpr int32_t kEdit = 1000, kList = 1001, kTick = 1002, kApply = 1003, kNote = 1004;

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
constexpr DialogTemplate kTemplate{77, "\x83" "e\x83X\x83g", 166, 123, kControls};  // テスト

// Records what it hears and does what the test asks at each command.
struct Handler final : IDialogHandler {
    std::function<void(IDialogControls&)> init;
    std::function<void(IDialogControls&, int32_t, uint32_t)> command;
    std::vector<std::pair<int32_t, uint32_t>> heard;

    void OnInitDialog(IDialogControls& controls) override {
        if (init) init(controls);
    }
    void OnCommand(IDialogControls& controls, int32_t id, uint32_t notification) override {
        heard.emplace_back(id, notification);
        if (command) command(controls, id, notification);
    }
};

// Runs `act` on the open dialog, and ends any dialog still open after a
// while, so that a fault cannot hang the suite.
int32_t RunDialog(Handler& handler, std::function<void(QDialog&)> act) {
    app_test::Application();
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "the dialog was still open";
            dialog->done(-99);
        }
    });
    guard.start(5000);
    QtDialogRunner runner(nullptr);
    return runner.RunModal(kTemplate, handler);
}

template <class W>
W* Part(QDialog& dialog, int32_t id) {
    W* w = dialog.findChild<W*>(QString::number(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

void EndOnCancel(Handler& h) {
    h.command = [](IDialogControls& c, int32_t id, uint32_t) {
        if (id == IDCANCEL) c.End(IDCANCEL);
    };
}

TEST(QtDialogRunnerTest, DialogUnitsBecomePixelsOfTheEightPointFace) {
    const struct {
        int32_t units;
        bool across;
        int32_t pixels;
    } cases[] = {
        {4, true, 6}, {8, false, 13}, {166, true, 249}, {123, false, 200}, {1, false, 2}, {3, true, 5}, {-3, true, -5},
    };
    for (const auto& c : cases) EXPECT_EQ(DialogUnitsToPixels(c.units, c.across), c.pixels) << c.units;
}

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
        EXPECT_LT(list->height(), DialogUnitsToPixels(60, false));  // closed: one row
        EXPECT_GE(list->maxVisibleItems(), 2);
        EXPECT_NE(Part<QCheckBox>(d, kTick), nullptr);
        EXPECT_NE(Part<QLabel>(d, kNote), nullptr);
        // A label without an id has no name, but is there with its text.
        bool found = false;
        for (QLabel* label : d.findChildren<QLabel*>())
            if (label->text() == QString::fromUtf8("横幅")) found = true;
        EXPECT_TRUE(found);
        // The frame lies under the controls and lets their clicks through.
        const QList<QGroupBox*> frames = d.findChildren<QGroupBox*>();
        ASSERT_EQ(frames.size(), 1);
        EXPECT_TRUE(frames[0]->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(d.childAt(edit->geometry().center()), edit);
        d.reject();
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST(QtDialogRunnerTest, TextsGoBothWaysInCodePage932) {
    Handler h;
    std::string read, item, unknown = "untouched";
    bool unknownFound = true;
    h.init = [](IDialogControls& c) {
        c.SetText(kEdit, "\x83O\x83\x8a\x83" "b\x83h");  // グリッド
        c.SetText(kNote, "\x90\xdd\x92\xe8");            // 設定
        EXPECT_EQ(c.AddItem(kList, "\x82\xa0"), 0);      // あ
        EXPECT_EQ(c.AddItem(kList, "b"), 1);
        EXPECT_EQ(c.GetSelection(kList), -1);  // adding selects nothing
        c.SetChecked(kTick, true);
    };
    h.command = [&](IDialogControls& c, int32_t id, uint32_t) {
        if (id != kApply) return;
        c.GetText(kEdit, read);
        c.GetItemText(kList, 0, item);
        unknownFound = c.GetText(4242, unknown);
        EXPECT_TRUE(c.IsChecked(kTick));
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

TEST(QtDialogRunnerTest, TheTextLimitCountsCodePage932Bytes) {
    Handler h;
    EndOnCancel(h);
    h.init = [](IDialogControls& c) { c.SetTextLimit(kEdit, 5); };
    RunDialog(h, [](QDialog& d) {
        QLineEdit* edit = Part<QLineEdit>(d, kEdit);
        edit->insert(QString::fromUtf8("あい"));  // 4 bytes
        edit->insert(QString::fromUtf8("う"));    // would make 6: refused
        EXPECT_EQ(edit->text(), QString::fromUtf8("あい"));
        edit->insert(QStringLiteral("x"));  // 5
        EXPECT_EQ(edit->text(), QString::fromUtf8("あいx"));
        d.reject();
    });
}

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
        if (id == kList) selectionHeard = c.GetSelection(kList);
        if (id == kApply) {
            c.RemoveItem(kList, 2);  // the selected one: nothing stays selected
            EXPECT_EQ(c.GetSelection(kList), -1);
            EXPECT_EQ(c.ItemCount(kList), 2);
        }
        if (id == IDCANCEL && notification == kButtonClicked) c.End(IDCANCEL);
    };
    RunDialog(h, [](QDialog& d) {
        QComboBox* list = Part<QComboBox>(d, kList);
        list->setCurrentIndex(1);  // not the user: not reported
        list->setCurrentIndex(2);
        Q_EMIT list->activated(2);  // the user's choice
        Part<QCheckBox>(d, kTick)->click();
        Part<QPushButton>(d, kApply)->click();
        Part<QPushButton>(d, IDCANCEL)->click();
    });
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        {kList, kSelectionChanged}, {kTick, kButtonClicked}, {kApply, kButtonClicked}, {IDCANCEL, kButtonClicked}};
    EXPECT_EQ(h.heard, expected);
    EXPECT_EQ(selectionHeard, 2);
}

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
    ASSERT_EQ(h.heard.size(), 1u);
    EXPECT_EQ(h.heard[0].first, IDOK);

    // Escape and the close box press Cancel; a handler that does not end on
    // it keeps the dialog open, one that does closes it.
    Handler cancel;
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
        d.close();
        EXPECT_TRUE(d.isVisible());
        QApplication::sendEvent(&d, &escape);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(cancels, 3);
}

TEST(QtDialogRunnerTest, EndClosesWithTheResultOnceTheHandlerReturns) {
    Handler h;
    bool openWhileHandling = false;
    QDialog* shown = nullptr;
    h.command = [&](IDialogControls& c, int32_t id, uint32_t) {
        if (id != kApply) return;
        c.End(7);
        openWhileHandling = shown->isVisible();
        c.End(8);  // the first result stands
    };
    const int32_t result = RunDialog(h, [&](QDialog& d) {
        shown = &d;
        Part<QPushButton>(d, kApply)->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(openWhileHandling);

    // Ended while it initialises: never shown.
    Handler early;
    early.init = [](IDialogControls& c) { c.End(IDCANCEL); };
    QtDialogRunner runner(nullptr);
    EXPECT_EQ(runner.RunModal(kTemplate, early), IDCANCEL);
}

}  // namespace
}  // namespace qt_dialog_runner_test
