#pragma once
// Files dragged from the desktop, as the program's dropped-file records: the
// main window and the template dialogs that take files read a drag the same
// way.
#include <string>
#include <vector>

#include "platform/HostWindow.h"

class QMimeData;

namespace platform {

// Whether a drag carries at least one local file (remote addresses are not
// files the program can open).
bool DragHoldsLocalFiles(const QMimeData* data);

// The local files of a drop, in the order the desktop gave them, as code page
// 932 paths (Cp932FromUtf8Path): a name that code page 932 cannot hold is
// kept in its escape form and marked not representable; remote addresses are
// left out. The records point into the paths held here, so the list is
// neither copied nor moved.
class DroppedFileList {
public:
    explicit DroppedFileList(const QMimeData* data);
    DroppedFileList(const DroppedFileList&) = delete;
    DroppedFileList& operator=(const DroppedFileList&) = delete;

    const std::vector<DroppedFile>& Files() const noexcept { return m_files; }
    bool Empty() const noexcept { return m_files.empty(); }

private:
    std::vector<std::string> m_paths;
    std::vector<DroppedFile> m_files;
};

}  // namespace platform
