#pragma once
// CAboutDlg: the About box (template 100), a fixed dialog built in code: the
// application icon, a line with the product and its version, two lines on its
// terms, and the default button "OK" (id 1). Control ids are object names.
#include <QDialog>

class CAboutDlg final : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent);
};
