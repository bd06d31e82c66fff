// The toolkit's own dialogs read as the rest of the program: their standard
// buttons in Japanese, and message boxes captioned with the program's title
// rather than the executable's name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <string>

#include "app/main/Program.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtMessageBox.h"
#include "tests/app/QtTestSupport.h"

namespace toolkit_texts_test {
namespace {

// Builds a throwaway button box on each call, so the Cancel label it returns reflects whichever
// translators are installed at that moment.
std::string CancelText() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text().toStdString();
}

TEST(ToolkitTextsTest, TheToolkitsStandardButtonsReadInJapanese) {
    app_test::Application();
    // Without the toolkit's Japanese catalogue, InstallToolkitTranslations has nothing to load, so
    // the test skips rather than fails.
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm");
    if (!QFile::exists(file)) GTEST_SKIP() << "the toolkit's Japanese texts are not installed: " << file.toStdString();
    // Read before any translator is installed, so the last check compares against the untranslated
    // label.
    const std::string english = CancelText();
    {
        QTranslator translator;
        ASSERT_TRUE(InstallToolkitTranslations(translator));
        EXPECT_EQ(CancelText(), "キャンセル");
    }
    // The translator is destroyed at the end of the block above; the label must then read as it
    // did before installation.
    EXPECT_EQ(CancelText(), english) << "the translator left with its object";
}

TEST(ToolkitTextsTest, MessageBoxesWithoutACaptionShowTheProgramsTitle) {
    app_test::Application();
    platform::QtMessageBoxPresenter presenter(kProgramTitle);
    const struct {
        const char16_t* caption;
        const char* shown;
    } cases[] = {
        {u"", "Tarn Outline Crafter Tool"},
        {u"\u30A8\u30E9\u30FC", "エラー"},
    };
    for (const auto& c : cases) {
        std::string title = "(no box)";
        // The timer fires inside the modal loop that Show runs. It records the active message
        // box's title and clicks its first button, which lets Show return IDOK; if no box is open,
        // title keeps "(no box)".
        QTimer::singleShot(20, [&title] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle().toStdString();
            box->buttons().front()->click();
        });
        // An empty caption is replaced by the title the presenter was built with; a non-empty
        // caption is shown as given.
        EXPECT_EQ(presenter.Show(nullptr, u"text", c.caption, platform::MB_OK), platform::IDOK);
        EXPECT_EQ(title, c.shown);
    }
}

}  // namespace
}  // namespace toolkit_texts_test
