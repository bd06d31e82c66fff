#include "platform/qt/QtFileDialogs.h"

#include <QFileDialog>

#include <vector>

#include "platform/Cp932Path.h"
#include "platform/qt/QtText.h"

namespace platform {

namespace {

// One pair as a name filter of the toolkit's: "*.*" matches every file, as
// it does on Windows, where it does not mean "names with a dot".
QString QtNameFilter(const FileFilter& pair) {
    QStringList patterns;
    for (const std::string& pattern : pair.patterns)
        patterns.push_back(pattern == "*.*" ? QStringLiteral("*") : QStringFromCp932(pattern.c_str()));
    // The dialog shows the name without the patterns (HideNameFilterDetails).
    return QStringFromCp932(pair.name.c_str()) + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) +
           QLatin1Char(')');
}

}  // namespace

QStringList QtNameFilters(const char* filter) {
    QStringList filters;
    for (const FileFilter& pair : ParseFileFilter(filter)) filters.push_back(QtNameFilter(pair));
    return filters;
}

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request) {
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!request.save && (request.flags & OFN_FILEMUSTEXIST) != 0 ? QFileDialog::ExistingFile
                                                                              : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (request.flags & OFN_OVERWRITEPROMPT) == 0);
    const std::vector<FileFilter> pairs = ParseFileFilter(request.filter);
    QStringList filters;
    for (const FileFilter& pair : pairs) filters.push_back(QtNameFilter(pair));
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (request.save) {
        // The save form appends the extension of the file type the user has
        // selected, and follows each change of it.
        struct Type {
            QString filter, name, extension;
        };
        std::vector<Type> types;
        for (size_t i = 0; i < pairs.size(); ++i)
            types.push_back({filters[qsizetype(i)], QStringFromCp932(pairs[i].name.c_str()),
                             QStringFromCp932(SaveExtension(pairs, i, request.defaultExtension).c_str())});
        dialog.setDefaultSuffix(QStringFromCp932(SaveExtension(pairs, 0, request.defaultExtension).c_str()));
        // The signal names the type as the list shows it, without its
        // patterns (HideNameFilterDetails); a dialog of the desktop's may
        // name it whole.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, types = std::move(types)](const QString& selected) {
                             for (const Type& type : types) {
                                 if (selected != type.filter && selected != type.name) continue;
                                 dialog.setDefaultSuffix(type.extension);
                                 return;
                             }
                         });
    } else {
        dialog.setDefaultSuffix(request.defaultExtension != nullptr ? QStringFromCp932(request.defaultExtension)
                                                                    : QString());
    }
    // The folder first: the initial name is taken inside it.
    if (request.initialFolder != nullptr && request.initialFolder[0] != 0)
        dialog.setDirectory(QString::fromUtf8(request.initialFolder));
    if (request.initialName != nullptr && request.initialName[0] != 0)
        dialog.selectFile(QStringFromCp932(request.initialName));
    if (request.title != nullptr && request.title[0] != 0) dialog.setWindowTitle(QStringFromCp932(request.title));
}

FileDialogResult ChosenFileResult(const QString& chosen, std::string& path) {
    if (chosen.isEmpty()) return FileDialogResult::Cancelled;
    const QByteArray utf8 = chosen.toUtf8();
    std::string converted;
    switch (Cp932FromUtf8Path(utf8.constData(), size_t(utf8.size()), converted)) {
        case PathConversion::Exact:
            path = std::move(converted);
            return FileDialogResult::Chosen;
        case PathConversion::NotRepresentable:
            path = std::move(converted);
            return FileDialogResult::NotRepresentable;
        case PathConversion::Invalid:
            break;
    }
    // A name that is not even Unicode: shown as the toolkit decoded it.
    path.assign(utf8.constData(), size_t(utf8.size()));
    return FileDialogResult::NotRepresentable;
}

FileDialogResult QtFileDialogs::Run(const FileDialogRequest& request, std::string& path) {
    QFileDialog dialog(m_parent);
    ConfigureFileDialog(dialog, request);
    if (dialog.exec() != QDialog::Accepted) return FileDialogResult::Cancelled;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return FileDialogResult::Cancelled;
    return ChosenFileResult(files.front(), path);
}

}  // namespace platform
