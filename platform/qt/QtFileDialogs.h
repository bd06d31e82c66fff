#pragma once
// The open and save dialogs on QFileDialog.
//
// A request's filter is written the Windows way, "Name|*.a;*.b|Other|*.*||";
// it becomes one name filter per pair, shown by its name alone, matching its
// patterns ("*.*" matches every file, as it does on Windows, where it does not
// mean "names with a dot"). The must-exist flag keeps the open form to
// existing files; the save form asks before replacing a file only with the
// overwrite-prompt flag. A name typed without an extension gets the one the
// save form's selected filter names (platform/FileDialog.h), the open form's
// the request's default extension; the initial name is selected at first; a title, when the
// request has one, replaces the desktop's own. Paths are UTF-8 on the
// file system and code page 932 in the program: a chosen name that code page
// 932 cannot hold (see platform/Cp932Path.h) is answered as not representable.
#include <QStringList>

#include <string>

#include "platform/FileDialog.h"

class QFileDialog;
class QWidget;

namespace platform {

// The name filters of a Windows-style filter text (code page 932).
QStringList QtNameFilters(const char* filter);

// Sets up a dialog for a request (mode, filters, flags, extension, name).
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request);

// The answer for a chosen file (a path of the file system).
FileDialogResult ChosenFileResult(const QString& chosen, std::string& path);

class QtFileDialogs final : public IFileDialogs {
public:
    // Dialogs are shown over `parent` (may be null).
    explicit QtFileDialogs(QWidget* parent) : m_parent(parent) {}

    FileDialogResult Run(const FileDialogRequest& request, std::string& path) override;

private:
    QWidget* m_parent;
};

}  // namespace platform
