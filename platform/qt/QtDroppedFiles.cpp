/*
 * Reads the URLs of a drag or drop. DragHoldsLocalFiles only answers whether any of them is a
 * local file. DroppedFileList turns each local file into a code page 932 path and a record that
 * points into the path it keeps.
 */
#include "platform/qt/QtDroppedFiles.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QUrl>

#include <cstddef>
#include <utility>

#include "platform/Cp932Path.h"

namespace platform {

bool DragHoldsLocalFiles(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return true;
    return false;
}

DroppedFileList::DroppedFileList(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return;
    // The paths first, then the records that point into them: the strings
    // must not move while the records are taken.
    std::vector<bool> representable;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QByteArray utf8 = url.toLocalFile().toUtf8();
        // A URL whose local path comes out empty is skipped, so it gets neither a path nor a
        // record.
        if (utf8.isEmpty()) continue;
        std::string path;
        const PathConversion conversion = Cp932FromUtf8Path(utf8.constData(), size_t(utf8.size()), path);
        // An Invalid conversion keeps the raw UTF-8 bytes. It is still marked not representable,
        // since only Exact counts.
        if (conversion == PathConversion::Invalid) path.assign(utf8.constData(), size_t(utf8.size()));
        m_paths.push_back(std::move(path));
        representable.push_back(conversion == PathConversion::Exact);
    }
    // m_paths and representable grow in step, so index i in both belongs to the same file.
    m_files.resize(m_paths.size());
    for (size_t i = 0; i < m_paths.size(); ++i) m_files[i] = DroppedFile{m_paths[i].c_str(), representable[i]};
}

}  // namespace platform
