#include "app/dialog/AboutDlg.h"

#include <QLabel>
#include <QPushButton>

#include "app/dialog/AppIcon.h"
#include "app/dialog/DialogTexts.h"
#include "platform/qt/QtText.h"

namespace {

// Dialog units of the template's 9-point face, in pixels: 6 x 12-pixel
// character cells make 1.5 pixels a unit either way.
constexpr int Du(int units) { return units * 3 / 2; }

constexpr char kProductLine[] = "Outlinecrafter Version 1.0";
constexpr char kTermsLines[] = "Tarn Outline Crafter Tool\nCopyright (C) Tarn";

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("100"));
    setWindowTitle(platform::QStringFromCp932(dialog_text::kAboutCaption));
    setFixedSize(Du(235), Du(55));

    auto* icon = new QLabel(this);
    icon->setPixmap(ApplicationIcon().pixmap(32, 32));
    icon->setGeometry(Du(11), Du(17), 32, 32);

    auto* product = new QLabel(QString::fromLatin1(kProductLine), this);
    product->setGeometry(Du(40), Du(10), Du(119), Du(8));

    auto* terms = new QLabel(QString::fromLatin1(kTermsLines), this);
    terms->setGeometry(Du(40), Du(25), Du(129), Du(23));
    terms->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setGeometry(Du(178), Du(7), Du(50), Du(14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
