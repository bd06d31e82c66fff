#include "platform/qt/QtFileDialogs.h"

#include <QFileDialog>

#include <cstring>

#include "platform/Cp932Path.h"
#include "platform/qt/QtText.h"

namespace platform {

QStringList QtNameFilters(const char* filter) {
    QStringList filters;
    if (filter == nullptr) return filters;
    // Parts between "|"; an empty part (the closing "||") ends the list.
    QStringList parts;
    const char* p = filter;
    while (*p != 0) {
        const char* bar = std::strchr(p, '|');
        const size_t length = bar != nullptr ? size_t(bar - p) : std::strlen(p);
        if (length == 0) break;
        parts.push_back(QStringFromCp932(std::string(p, length).c_str()));
        if (bar == nullptr) break;
        p = bar + 1;
    }
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            if (trimmed.isEmpty()) continue;
            patterns.push_back(trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
        }
        if (patterns.isEmpty()) continue;
        // The dialog shows the name without the patterns (HideNameFilterDetails).
        filters.push_back(parts[i] + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return filters;
}

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request) {
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!request.save && (request.flags & OFN_FILEMUSTEXIST) != 0 ? QFileDialog::ExistingFile
                                                                              : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (request.flags & OFN_OVERWRITEPROMPT) == 0);
    const QStringList filters = QtNameFilters(request.filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(request.defaultExtension != nullptr ? QStringFromCp932(request.defaultExtension)
                                                                : QString());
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
