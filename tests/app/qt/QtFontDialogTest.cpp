#include "platform/qt/QtFontDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <climits>
#include <functional>
#include <string>

#include "tests/app/QtTestSupport.h"

namespace {

using namespace platform;

template <class W>
W* Part(QWidget& form, const char* name) {
    W* w = form.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

TEST(QtFontDialogTest, HeightsShowAsWholePoints) {
    const struct {
        const char* name;
        int32_t height;
        int32_t points;
    } cases[] = {
        {"14 points", -19, 14},  // 14.25
        {"12 points", -16, 12},
        {"24 points", -32, 24},
        {"10.5 points shown as 11", -14, 11},
        {"a cell height", 20, 15},
        {"nothing: the smallest", 0, 1},
        {"a document's huge height", INT32_MIN, kQtFontDialogMaxPoints},
    };
    for (const auto& c : cases) EXPECT_EQ(QtFontDialogPoints(c.height), c.points) << c.name;
}

// The form opens on the request with all four styles for any face (the
// renderer draws bold and italic for every face), and reads back what it
// shows; OK needs a face and a size that reads.
TEST(QtFontDialogTest, TheFormShowsTheRequestAndEveryStyle) {
    app_test::Application();
    FontDialogRequest request;
    request.face = "\x82l\x82r \x83S\x83V\x83\x62\x83N";  // ＭＳ ゴシック: no face of this desktop
    request.height = -19;
    request.weight = 700;
    request.italic = true;
    request.strikeOut = true;
    QtFontForm form(request, nullptr);
    EXPECT_EQ(Part<QLineEdit>(form, "faceEdit")->text(), QString::fromUtf8("ＭＳ ゴシック"));
    EXPECT_EQ(Part<QListWidget>(form, "styleList")->count(), 4);
    EXPECT_EQ(Part<QLineEdit>(form, "sizeEdit")->text(), QStringLiteral("14"));
    EXPECT_EQ(Part<QListWidget>(form, "sizeList")->currentItem()->text(), QStringLiteral("14"));
    EXPECT_EQ(form.Face(), QString::fromUtf8("ＭＳ ゴシック"));
    EXPECT_EQ(form.SizeTenths(), 140);
    EXPECT_EQ(form.Weight(), 700);
    EXPECT_TRUE(form.Italic());
    EXPECT_FALSE(form.Underline());
    EXPECT_TRUE(form.StrikeOut());

    const struct {
        const char* style;
        int32_t row, weight;
        bool italic;
    } styles[] = {{"regular", 0, 400, false}, {"italic", 1, 400, true}, {"bold", 2, 700, false}, {"bold italic", 3, 700, true}};
    for (const auto& s : styles) {
        Part<QListWidget>(form, "styleList")->setCurrentRow(s.row);
        EXPECT_EQ(form.Weight(), s.weight) << s.style;
        EXPECT_EQ(form.Italic(), s.italic) << s.style;
    }

    const struct {
        const char* text;
        int32_t tenths;
    } sizes[] = {{"10.5", 105}, {" 9 ", 90}, {"1000", 10000}, {"0", 0}, {"1001", 0}, {"abc", 0}, {"", 0}, {"nan", 0}};
    for (const auto& s : sizes) {
        Part<QLineEdit>(form, "sizeEdit")->setText(QString::fromLatin1(s.text));
        EXPECT_EQ(form.SizeTenths(), s.tenths) << '"' << s.text << '"';
    }
    // A size that does not read keeps the form open.
    form.show();
    form.accept();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

// The whole round: the dialog opens on the request, the user keeps it or
// picks another face, style and size, or cancels.
TEST(QtFontDialogTest, ChoosingAFontAnswersItsFaceSizeAndStyle) {
    app_test::Application();
    const QStringList families = QFontDatabase::families();
    if (!families.contains(QStringLiteral("IPAPGothic")) || !families.contains(QStringLiteral("DejaVu Sans")))
        GTEST_SKIP() << "the faces IPAPGothic and DejaVu Sans are not installed";

    QtFontDialog dialogs(nullptr);
    std::function<void(QDialog&)> user;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (form != nullptr && user) user(*form);
    });
    answer.start();
    const auto ok = [](QDialog& form) {
        Part<QDialogButtonBox>(form, "buttons")->button(QDialogButtonBox::Ok)->click();
    };

    FontDialogRequest request;
    request.face = "IPAPGothic";
    request.height = -19;
    request.weight = 700;
    request.italic = true;
    FontDialogChoice choice;

    // Confirmed as it opened: the same font, bold italic kept.
    user = [&](QDialog& form) {
        EXPECT_EQ(Part<QListWidget>(form, "faceList")->currentItem()->text(), QStringLiteral("IPAPGothic"));
        ok(form);
    };
    ASSERT_TRUE(dialogs.ChooseFont(request, choice));
    EXPECT_EQ(choice.face, "IPAPGothic");
    EXPECT_EQ(choice.pointSizeTenths, 140);
    EXPECT_EQ(choice.weight, 700);
    EXPECT_TRUE(choice.italic);
    EXPECT_FALSE(choice.underline);
    EXPECT_FALSE(choice.strikeOut);

    // Another face picked from the list, regular, 24 points, underlined.
    user = [&](QDialog& form) {
        QListWidget* faces = Part<QListWidget>(form, "faceList");
        QListWidgetItem* dejavu = faces->findItems(QStringLiteral("DejaVu Sans"), Qt::MatchExactly).front();
        faces->setCurrentItem(dejavu);
        Q_EMIT faces->itemClicked(dejavu);
        Part<QListWidget>(form, "styleList")->setCurrentRow(0);
        QListWidget* sizes = Part<QListWidget>(form, "sizeList");
        QListWidgetItem* size = sizes->findItems(QStringLiteral("24"), Qt::MatchExactly).front();
        Q_EMIT sizes->itemClicked(size);
        Part<QCheckBox>(form, "underlineCheck")->setChecked(true);
        ok(form);
    };
    ASSERT_TRUE(dialogs.ChooseFont(request, choice));
    EXPECT_EQ(choice.face, "DejaVu Sans");
    EXPECT_EQ(choice.pointSizeTenths, 240);
    EXPECT_EQ(choice.weight, 400);
    EXPECT_FALSE(choice.italic);
    EXPECT_TRUE(choice.underline);

    // The face typed in another case is still the face it opened on.
    user = [&](QDialog& form) {
        Part<QLineEdit>(form, "faceEdit")->setText(QStringLiteral("ipapgothic"));
        ok(form);
    };
    ASSERT_TRUE(dialogs.ChooseFont(request, choice));
    EXPECT_EQ(choice.face, "IPAPGothic");

    // Cancelled: nothing answered.
    choice.face = "untouched";
    user = [](QDialog& form) { form.reject(); };
    EXPECT_FALSE(dialogs.ChooseFont(request, choice));
    EXPECT_EQ(choice.face, "untouched");
}

// A Windows face name is shown as the installed face the program's aliases
// give it; an installed face as itself.
TEST(QtFontDialogTest, WindowsFaceNamesAreShownAsTheirStandIns) {
    app_test::Application();
    if (!QFontDatabase::families().contains(QStringLiteral("IPAPGothic")))
        GTEST_SKIP() << "the face IPAPGothic is not installed";
    QtFontDialog dialogs(nullptr);
    EXPECT_EQ(dialogs.ShownFace("MS UI Gothic"), "IPAPGothic");
    EXPECT_EQ(dialogs.ShownFace("\x82l\x82r \x82o\x83S\x83V\x83\x62\x83N"), "IPAPGothic");  // ＭＳ Ｐゴシック
    EXPECT_EQ(dialogs.ShownFace("IPAPGothic"), "IPAPGothic");
    EXPECT_FALSE(dialogs.ShownFace("No Such Face At All").empty());
}

}  // namespace
