#include "platform/qt/QtFileDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "app/dialog/DialogTexts.h"
#include "app/dialog/RasterizeDlg.h"
#include "platform/Cp932Path.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWaitCursor.h"
#include "tests/app/QtTestSupport.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace platform;

// "Tarn Outline Crafter File(*.qdx)|*.qdx|全てのファイル(*.*)|*.*||"
constexpr char kDocumentFilter[] =
    "Tarn Outline Crafter File(*.qdx)|*.qdx|\x91S\x82\xC4\x82\xCC\x83t\x83@\x83\x43\x83\x8B(*.*)|*.*||";

TEST(QtFileDialogsTest, WindowsFiltersBecomeNameFilters) {
    const struct {
        const char* name;
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"the document filter", kDocumentFilter,
         {QStringLiteral("Tarn Outline Crafter File(*.qdx) (*.qdx)"),
          QString::fromUtf8("全てのファイル(*.*) (*)")}},  // "*.*" is every file, as on Windows
        {"several patterns", "Images|*.png;*.jpg; *.bmp|", {QStringLiteral("Images (*.png *.jpg *.bmp)")}},
        {"no closing bars", "Text|*.txt", {QStringLiteral("Text (*.txt)")}},
        {"a name without patterns is dropped", "A|*.a|B", {QStringLiteral("A (*.a)")}},
        {"an empty part ends the list", "A|*.a||B|*.b||", {QStringLiteral("A (*.a)")}},
        {"empty", "", {}},
        {"only separators in the patterns", "A|;;|B|*.b||", {QStringLiteral("B (*.b)")}},
    };
    for (const auto& c : cases) EXPECT_EQ(QtNameFilters(c.filter), c.expected) << c.name;
    EXPECT_TRUE(QtNameFilters(nullptr).isEmpty());
}

TEST(QtFileDialogsTest, RequestsSetTheModeFlagsExtensionAndName) {
    app_test::Application();
    {
        QFileDialog dialog;
        FileDialogRequest open;
        open.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
        open.filter = kDocumentFilter;
        ConfigureFileDialog(dialog, open);
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(dialog.nameFilters().size(), 2);
        EXPECT_TRUE(dialog.testOption(QFileDialog::HideNameFilterDetails));
        EXPECT_TRUE(dialog.defaultSuffix().isEmpty());
    }
    {
        QFileDialog dialog;
        FileDialogRequest save;
        save.save = true;
        save.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        save.defaultExtension = "qdx";
        save.initialName = "\x96\xA2\x95\xDB\x91\xB6";  // 未保存
        save.filter = kDocumentFilter;
        save.title = "\x96\xBC\x91O\x82\xF0\x95t\x82\xAF\x82\xC4\x95\xDB\x91\xB6";  // 名前を付けて保存
        ConfigureFileDialog(dialog, save);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("名前を付けて保存"));
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("qdx"));
        ASSERT_EQ(dialog.selectedFiles().size(), 1);
        // The initial name, with the default extension the dialog adds to it.
        EXPECT_TRUE(dialog.selectedFiles()[0].endsWith(QString::fromUtf8("/未保存.qdx")))
            << dialog.selectedFiles()[0].toStdString();
    }
    {
        QFileDialog dialog;
        FileDialogRequest save;
        save.save = true;  // no overwrite prompt asked for, no title
        ConfigureFileDialog(dialog, save);
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        QFileDialog plain;
        plain.setAcceptMode(QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.windowTitle(), plain.windowTitle());  // the desktop's own
    }
}

// The dialog starts in the folder asked for (the file system's UTF-8 name),
// the initial name inside it; without one, where the toolkit would start.
class QtFileDialogsFolderTest : public testsupport::TempFolderTest {};

TEST_F(QtFileDialogsFolderTest, TheDialogStartsInTheFolderAskedFor) {
    app_test::Application();
    const std::string folder = Path("資料");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    {
        QFileDialog dialog;
        FileDialogRequest save;
        save.save = true;
        save.initialFolder = folder.c_str();
        save.initialName = "\x8A\x47";  // 絵
        ConfigureFileDialog(dialog, save);
        EXPECT_EQ(dialog.directory().absolutePath().toStdString(), folder);
        ASSERT_EQ(dialog.selectedFiles().size(), 1);
        EXPECT_EQ(dialog.selectedFiles()[0].toStdString(), folder + "/絵");
    }
    {
        QFileDialog dialog;
        ConfigureFileDialog(dialog, FileDialogRequest{});
        EXPECT_EQ(dialog.directory().absolutePath().toStdString(),
                  QFileDialog().directory().absolutePath().toStdString());
    }
}

TEST(QtFileDialogsTest, AChosenFileComesBackInCodePage932OrIsRefused) {
    const struct {
        const char* utf8;
        FileDialogResult result;
        const char* path;
    } cases[] = {
        {"/tmp/表.qdx", FileDialogResult::Chosen, "/tmp/\x95\x5C.qdx"},
        {"/tmp/😀.qdx", FileDialogResult::NotRepresentable, "/tmp/%u[1F600].qdx"},
        {"/tmp/a\\b.qdx", FileDialogResult::NotRepresentable, "/tmp/a\\b.qdx"},
        {"", FileDialogResult::Cancelled, "unchanged"},
    };
    for (const auto& c : cases) {
        std::string path = "unchanged";
        EXPECT_EQ(ChosenFileResult(QString::fromUtf8(c.utf8), path), c.result) << c.utf8;
        EXPECT_EQ(path, c.path) << c.utf8;
    }
}

// The whole round: the dialog shown, a file in it chosen, the answer given.
TEST(QtFileDialogsTest, TheOpenDialogAnswersTheChosenExistingFile) {
    app_test::Application();
    const QString folder = QDir::tempPath() + QStringLiteral("/oc-filedialog-") + QString::number(getpid());
    QDir().mkpath(folder);
    const QString file = folder + QString::fromUtf8("/表.qdx");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QtFileDialogs dialogs(nullptr);
    // Answers the dialog once it shows: the file chosen, or the dialog closed.
    // Anything else that shows meanwhile (a warning) is recorded and closed.
    std::vector<QString> others;
    bool choose = true;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) {
            others.push_back(QString::fromLatin1(modal->metaObject()->className()));
            if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
            return;
        }
        if (choose) {
            // Typed into the name field, as a user would.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name == nullptr) return;
            if (dialog->directory().absolutePath() != folder) dialog->setDirectory(folder);
            name->setText(QString::fromUtf8("表.qdx"));
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            dialog->reject();
        }
    });
    answer.start();
    FileDialogRequest open;
    open.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    open.filter = kDocumentFilter;
    std::string path;
    EXPECT_EQ(dialogs.Run(open, path), FileDialogResult::Chosen);
    std::string expected;
    expected.append(folder.toStdString()).append("/\x95\x5C.qdx");
    EXPECT_EQ(path, expected);

    choose = false;
    path = "unchanged";
    EXPECT_EQ(dialogs.Run(open, path), FileDialogResult::Cancelled);
    EXPECT_EQ(path, "unchanged");
    EXPECT_TRUE(others.empty()) << others.front().toStdString();
    QDir(folder).removeRecursively();
}

// Both file-dialog runners, the toolkit's and the one the dialog tests and
// the acceptance driver answer with, save a name typed without an extension
// the same way: with the extension of the filter the user has selected, for
// every save and export dialog of the program. A document saved as "名前"
// must show in the open dialog, whose filter is "*.qdx".
class FileDialogContractTest : public testsupport::TempFolderTest {
protected:
    // The name typed (UTF-8, inside the folder) and the filter selected.
    struct Typed {
        std::string name;
        int32_t filter;
    };

    // The toolkit's dialog, typed into as a user would.
    std::string RunQt(const FileDialogRequest& request, const Typed& typed) {
        QtFileDialogs dialogs(nullptr);
        const QString folder = QString::fromStdString(Path(""));
        QTimer user;
        user.setInterval(10);
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            if (name == nullptr || types == nullptr) return;
            user.stop();
            dialog->setDirectory(folder);
            // A pick in the list of file types, as the mouse makes it.
            types->setCurrentIndex(typed.filter);
            Q_EMIT types->activated(typed.filter);
            Q_EMIT types->textActivated(types->itemText(typed.filter));
            name->setText(QString::fromStdString(typed.name));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        user.start();
        std::string path;
        EXPECT_EQ(dialogs.Run(request, path), FileDialogResult::Chosen);
        return QStringFromCp932(path.c_str()).toStdString();
    }

    // The scripted runner, answered with the same acts.
    std::string RunFake(const FileDialogRequest& request, const Typed& typed) {
        testsupport::FakeFileDialogs dialogs;
        const std::string utf8 = Path(typed.name);
        std::string cp932;
        EXPECT_EQ(Cp932FromUtf8Path(utf8.data(), utf8.size(), cp932), PathConversion::Exact);
        dialogs.answers.push_back({FileDialogResult::Chosen, cp932, size_t(typed.filter)});
        std::string path;
        EXPECT_EQ(dialogs.Run(request, path), FileDialogResult::Chosen);
        return QStringFromCp932(path.c_str()).toStdString();
    }
};

TEST_F(FileDialogContractTest, ANameTypedWithoutExtensionGetsTheSelectedFiltersOne) {
    app_test::Application();
    struct Dialog {
        std::string what;
        FileDialogRequest request;
        const char* allFiles;  // the extension under the filter of every file
    };
    std::vector<Dialog> dialogs;
    {
        // As the main dialog's Save As asks.
        FileDialogRequest save;
        save.save = true;
        save.defaultExtension = "";
        save.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        save.filter = dialog_text::kDocumentFilter;
        dialogs.push_back({"the document", save, ""});
    }
    for (const CRasterizeDlg::Format& format : CRasterizeDlg::Formats()) {
        FileDialogRequest save;
        save.save = true;
        save.defaultExtension = format.extension;
        save.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        save.filter = format.filter;
        dialogs.push_back({QStringFromCp932(format.listText).toStdString(), save, format.extension});
    }
    for (const Dialog& d : dialogs) {
        const std::string selected = d.request.defaultExtension[0] != 0 ? d.request.defaultExtension : "qdx";
        const struct {
            Typed typed;
            std::string expected;
        } cases[] = {
            {{"名前", 0}, "名前." + selected},
            {{"名前", 1}, std::string("名前") + (d.allFiles[0] != 0 ? "." : "") + d.allFiles},
            {{"名前.old", 0}, "名前.old"},
        };
        for (const auto& c : cases) {
            const std::string where = d.what + ", typed " + c.typed.name + " under filter " +
                                      std::to_string(c.typed.filter);
            EXPECT_EQ(RunQt(d.request, c.typed), Path(c.expected)) << where;
            EXPECT_EQ(RunFake(d.request, c.typed), Path(c.expected)) << where;
        }
    }
}

// The whole way a user takes: the document saved through the toolkit's
// dialog under a name without extension is listed by the open dialog.
TEST_F(FileDialogContractTest, ADocumentSavedWithoutExtensionIsListedByTheOpenDialog) {
    app_test::Application();
    FileDialogRequest save;
    save.save = true;
    save.defaultExtension = "";
    save.filter = dialog_text::kDocumentFilter;
    const std::string saved = RunQt(save, {"名前", 0});
    {
        QFile file(QString::fromStdString(saved));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QFileDialog open;
    FileDialogRequest request;
    request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    request.filter = dialog_text::kDocumentFilter;
    ConfigureFileDialog(open, request);
    open.setDirectory(QString::fromStdString(Path("")));
    // What the open dialog's selected filter lets it list.
    QDir folder(QString::fromStdString(Path("")));
    const QString selected = open.selectedNameFilter();
    const QStringList patterns =
        selected.mid(selected.lastIndexOf(QLatin1Char('(')) + 1).chopped(1).split(QLatin1Char(' '));
    EXPECT_EQ(folder.entryList(patterns, QDir::Files), QStringList{QString::fromUtf8("名前.qdx")});
}

TEST(QtWaitCursorTest, ShowsNestAndEveryShowIsUndone) {
    app_test::Application();
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        QtWaitCursor cursor;
        {
            ScopedWaitCursor outer(&cursor);
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                ScopedWaitCursor inner(&cursor);
                EXPECT_EQ(cursor.Depth(), 2);
            }
            // The outer one still shows.
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(cursor.Depth(), 1);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        cursor.Restore();  // nothing shown: nothing undone
        EXPECT_EQ(cursor.Depth(), 0);
        cursor.Show();  // left shown: the cursor's end undoes it
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
