// One contract for both dialog runners: the toolkit's, which users see, and
// the in-memory one that the dialog tests and the acceptance driver run
// dialogs with. Every test body runs against each runner (a runner factory is
// the parameter), the user's acts done through a small driver of that runner:
// a field's text limit counts code page 932 bytes and refuses a character
// that would pass it, never keeping half of a two-byte one; the program's own
// text is not cut by the limit; a drop-down list's text is its current entry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/qt/QtDialogRunner.h"
#include "platform/qt/QtText.h"
#include "tests/app/QtTestSupport.h"
#include "tests/support/FakeDialogs.h"

namespace dialog_runner_contract_test {
namespace {

using namespace platform;

constexpr int32_t kEdit = 1000, kList = 1001, kRead = 1002;

constexpr DialogControl kControls[] = {
    {DialogControlKind::kDefaultButton, IDOK, "OK", 54, 62, 50, 14},
    {DialogControlKind::kButton, IDCANCEL, "Cancel", 108, 62, 50, 14},
    {DialogControlKind::kEdit, kEdit, "", 6, 6, 100, 14},
    {DialogControlKind::kDropDownList, kList, "", 6, 26, 100, 60},
    {DialogControlKind::kButton, kRead, "read", 108, 6, 50, 14},
};
constexpr DialogTemplate kTemplate{78, "contract", 166, 82, kControls};

// What a user does to a running dialog.
class User {
public:
    virtual ~User() = default;
    // Types `text` (code page 932) into a field, in place of what it holds,
    // one character after another.
    virtual void Type(int32_t id, const std::string& text) = 0;
    // Chooses entry `index` of a list.
    virtual void Choose(int32_t id, int32_t index) = 0;
    virtual void Press(int32_t id) = 0;
};

// Runs a dialog while the user does `acts`.
class Runner {
public:
    virtual ~Runner() = default;
    virtual int32_t Run(IDialogHandler& handler, const std::function<void(User&)>& acts) = 0;
};

class FakeUser final : public User {
public:
    explicit FakeUser(testsupport::FakeDialog& dialog) : m_dialog(dialog) {}
    void Type(int32_t id, const std::string& text) override { m_dialog.Type(id, text); }
    void Choose(int32_t id, int32_t index) override { m_dialog.Choose(id, index); }
    void Press(int32_t id) override { m_dialog.Press(id); }

private:
    testsupport::FakeDialog& m_dialog;
};

class FakeRunner final : public Runner {
public:
    int32_t Run(IDialogHandler& handler, const std::function<void(User&)>& acts) override {
        testsupport::FakeDialogRunner runner;
        runner.scripts.push_back([&](testsupport::FakeDialog& dialog) {
            FakeUser user(dialog);
            acts(user);
        });
        return runner.RunModal(kTemplate, handler);
    }
};

class QtUser final : public User {
public:
    explicit QtUser(QDialog& dialog) : m_dialog(dialog) {}
    void Type(int32_t id, const std::string& text) override {
        auto* edit = m_dialog.findChild<QLineEdit*>(QString::number(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setFocus();
        edit->clear();
        // A key a character: each insertion is the field's to refuse.
        for (const QChar c : QStringFromCp932(text.c_str())) edit->insert(QString(c));
    }
    void Choose(int32_t id, int32_t index) override {
        auto* list = m_dialog.findChild<QComboBox*>(QString::number(id));
        ASSERT_NE(list, nullptr) << id;
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    }
    void Press(int32_t id) override {
        auto* button = m_dialog.findChild<QPushButton*>(QString::number(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }

private:
    QDialog& m_dialog;
};

class QtRunner final : public Runner {
public:
    int32_t Run(IDialogHandler& handler, const std::function<void(User&)>& acts) override {
        app_test::Application();
        QTimer::singleShot(0, [&acts] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QtUser user(*dialog);
            acts(user);
            // Still open: Cancel, as the in-memory runner presses it.
            if (QApplication::activeModalWidget() == dialog) dialog->reject();
        });
        // A dialog that stays open ends after a while, so that a fault cannot
        // hang the suite.
        QTimer guard;
        app_test::FailAStrayModalDialogAfter(guard);
        QtDialogRunner runner(nullptr);
        return runner.RunModal(kTemplate, handler);
    }
};

struct RunnerKind {
    const char* name;
    std::unique_ptr<Runner> (*make)();
};
void PrintTo(const RunnerKind& kind, std::ostream* out) { *out << kind.name; }

// Hears the dialog: sets it up, reads it when "read" is pressed, ends on OK
// and Cancel.
struct Handler final : IDialogHandler {
    std::function<void(IDialogControls&)> init;
    std::function<void(IDialogControls&, int32_t)> command;

    void OnInitDialog(IDialogControls& c) override {
        if (init) init(c);
    }
    void OnCommand(IDialogControls& c, int32_t id, uint32_t) override {
        if (command) command(c, id);
        if (id == IDOK || id == IDCANCEL) c.End(id);
    }
};

std::string TextOf(IDialogControls& c, int32_t id) {
    std::string text = "(unread)";
    EXPECT_TRUE(c.GetText(id, text)) << id;
    return text;
}

class DialogRunnerContractTest : public ::testing::TestWithParam<RunnerKind> {
protected:
    int32_t Run(Handler& handler, const std::function<void(User&)>& acts) {
        return GetParam().make()->Run(handler, acts);
    }
};

// Typed character by character into a field of `limit` bytes: a character
// that would pass the limit is refused whole, the ones after it that fit are
// taken. Two-byte characters (lead bytes 0x81-0x9F and 0xE0-0xFC) count two,
// the one-byte katakana (0xA1-0xDF) one; a trail byte that looks like ASCII
// ("\x5C" of "表") belongs to its character.
TEST_P(DialogRunnerContractTest, ATextLimitRefusesWhatWouldPassItAndNeverSplitsACharacter) {
    struct Case {
        int32_t limit;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {5, "\x82\xA0\x82\xA2\x82\xA4x", "\x82\xA0\x82\xA2x"},  // あいうx: あいx
        {3, "a\x82\xA0\x82\xA2", "a\x82\xA0"},                  // aあい: aあ
        {1, "\x82\xA0" "b", "b"},                               // あb: b
        {4, "abcdef", "abcd"},
        {2, "\xB1\xB2\xB3", "\xB1\xB2"},                        // ｱｲｳ: ｱｲ
        {3, "\x95\x5C\x8E\xA6", "\x95\x5C"},                    // 表示: 表
        {4, "\x95\x5C\x8E\xA6", "\x95\x5C\x8E\xA6"},            // 表示
        {0, "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8", "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8"},  // no limit
    };
    for (const Case& c : cases) {
        Handler h;
        std::string read = "(unread)";
        h.init = [&](IDialogControls& controls) {
            controls.SetText(kEdit, "old");
            controls.SetTextLimit(kEdit, c.limit);
        };
        h.command = [&](IDialogControls& controls, int32_t id) {
            if (id == kRead) read = TextOf(controls, kEdit);
        };
        const int32_t result = Run(h, [&](User& user) {
            user.Type(kEdit, c.typed);
            user.Press(kRead);
            user.Press(IDOK);
        });
        EXPECT_EQ(result, IDOK) << c.typed;
        EXPECT_EQ(read, c.kept) << "limit " << c.limit << ", typed " << c.typed;
    }
}

// The limit holds the user back, not the program: a text the program sets
// stays whole, and the limit set afterwards does not cut it either.
TEST_P(DialogRunnerContractTest, TheProgramsTextIsNotCut) {
    Handler h;
    std::vector<std::string> read;
    h.init = [&](IDialogControls& controls) {
        controls.SetTextLimit(kEdit, 2);
        controls.SetText(kEdit, "\x82\xA0\x82\xA2\x82\xA4");  // あいう
        read.push_back(TextOf(controls, kEdit));
        controls.SetTextLimit(kEdit, 1);
        read.push_back(TextOf(controls, kEdit));
    };
    Run(h, [](User& user) { user.Press(IDOK); });
    const std::vector<std::string> expected = {"\x82\xA0\x82\xA2\x82\xA4", "\x82\xA0\x82\xA2\x82\xA4"};
    EXPECT_EQ(read, expected);
}

// A drop-down list's text is its current entry's, "" while none is chosen,
// whether the program or the user chose it.
TEST_P(DialogRunnerContractTest, ADropDownListsTextIsItsCurrentEntry) {
    Handler h;
    std::vector<std::string> read;
    h.init = [&](IDialogControls& controls) {
        controls.AddItem(kList, "a");
        controls.AddItem(kList, "\x82\xA0");  // あ
        controls.AddItem(kList, "c");
        read.push_back(TextOf(controls, kList));
        controls.SetSelection(kList, 1);
        read.push_back(TextOf(controls, kList));
    };
    h.command = [&](IDialogControls& controls, int32_t id) {
        if (id == kList) read.push_back(TextOf(controls, kList));
        if (id != kRead) return;
        controls.SetSelection(kList, -1);
        read.push_back(TextOf(controls, kList));
        controls.SetSelection(kList, 0);
        controls.RemoveItem(kList, 0);
        read.push_back(TextOf(controls, kList));
        controls.SetSelection(kList, 0);
        controls.ClearItems(kList);
        read.push_back(TextOf(controls, kList));
    };
    Run(h, [](User& user) {
        user.Choose(kList, 2);
        user.Press(kRead);
        user.Press(IDOK);
    });
    const std::vector<std::string> expected = {"", "\x82\xA0", "c", "", "", ""};
    EXPECT_EQ(read, expected);
}

const RunnerKind kRunners[] = {
    {"InMemory", [] { return std::unique_ptr<Runner>(new FakeRunner); }},
    {"Qt", [] { return std::unique_ptr<Runner>(new QtRunner); }},
};

INSTANTIATE_TEST_SUITE_P(Runners, DialogRunnerContractTest, ::testing::ValuesIn(kRunners),
                         [](const ::testing::TestParamInfo<RunnerKind>& info) { return info.param.name; });

}  // namespace
}  // namespace dialog_runner_contract_test
