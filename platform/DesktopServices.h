#pragma once
// The desktop services that the main dialog's commands use besides the window
// itself: the menu bar, the file dialogs, the busy cursor, the mouse cursor of
// value drags, the font dialog of text factors, the modal dialogs made from
// templates (the settings and export dialogs), the program's icon and the
// clipboard's image. The window glue
// hands out its own (platform/qt/QtHostWindow::Services); tests hand out
// scripted ones (tests/support/FakeDesktop.h). None is owned.
#include "platform/ApplicationIcon.h"
#include "platform/Cursor.h"
#include "platform/FileDialog.h"
#include "platform/FontDialog.h"
#include "platform/ImageClipboard.h"
#include "platform/MenuBar.h"
#include "platform/ModalDialog.h"
#include "platform/WaitCursor.h"

namespace platform {

struct DesktopServices {
    IMenuBar* menuBar = nullptr;
    IFileDialogs* fileDialogs = nullptr;
    IWaitCursor* waitCursor = nullptr;
    ICursor* cursor = nullptr;
    IFontDialog* fontDialog = nullptr;
    IDialogRunner* dialogs = nullptr;
    IApplicationIcon* appIcon = nullptr;
    IImageClipboard* imageClipboard = nullptr;
};

}  // namespace platform
