#include "app/main/Program.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <clocale>
#include <new>
#include <thread>

#include "app/dialog/CommandLine.h"
#include "app/dialog/OutlinecrafterDlg.h"
#include "platform/HostWindow.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtHostWindow.h"
#include "platform/qt/QtMessageBox.h"
#include "raster/filter/TrigTables.h"

namespace {

// Stands between the window and the dialog when a driver runs the program:
// passes every message and tick on unchanged and calls the driver after each
// frame message, once the host has finished with it.
class DriverTap final : public platform::IWindowClient {
public:
    DriverTap(ProgramSession& session, IProgramHooks& hooks) : m_session(session), m_hooks(hooks) {
        m_session.window.SetClient(this);
    }
    ~DriverTap() override { m_session.window.SetClient(&m_session.dialog); }
    DriverTap(const DriverTap&) = delete;
    DriverTap& operator=(const DriverTap&) = delete;

    bool PreTranslateMessage(const platform::WindowMessage& message) override {
        return m_session.dialog.PreTranslateMessage(message);
    }
    intptr_t WindowProc(const platform::WindowMessage& message) override {
        const intptr_t result = m_session.dialog.WindowProc(message);
        // Not inside a frame of its own making: a driver that delivers a
        // frame message itself gets no second call from it.
        if (message.code == platform::WM_HOST_FRAME && !m_inHook) {
            m_inHook = true;
            m_hooks.AfterFrame(m_session);
            m_inHook = false;
        }
        return result;
    }
    void TimerTick() override { m_session.dialog.TimerTick(); }

private:
    ProgramSession& m_session;
    IProgramHooks& m_hooks;
    bool m_inHook = false;
};

}  // namespace

bool InstallToolkitTranslations(QTranslator& translator) {
    if (!translator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

int RunProgram(int argc, char** argv, IProgramHooks* hooks) {
    // The trigonometric and sphere tables of the transforms take about a tenth
    // of a second to build: built on a thread of their own while the toolkit
    // and the start-up frames run, rather than inside the first frame that
    // draws a transform (which waits for them if it comes first). Without the
    // memory now, the first kernel that reads them tries again.
    std::thread tables([] {
        try {
            InitSphereRatioTable();
        } catch (const std::bad_alloc&) {
        }
    });
    struct JoinAtEnd {
        std::thread& thread;
        ~JoinAtEnd() { thread.join(); }
    } joinTables{tables};

    QApplication application(argc, argv);
    // The toolkit takes the user's locale; numbers in documents and settings
    // must not: a decimal comma would be written and misread.
    std::setlocale(LC_NUMERIC, "C");
    // The toolkit's own dialogs (file and font dialogs, standard buttons) in
    // the program's language; without the translation file they stay English.
    QTranslator toolkitTexts;
    InstallToolkitTranslations(toolkitTexts);

    platform::QtMessageBoxPresenter toolkitBoxes(kProgramTitle);
    platform::IMessageBoxPresenter* boxes = hooks != nullptr ? hooks->MessageBoxes() : nullptr;
    platform::SetMessageBoxPresenter(boxes != nullptr ? boxes : &toolkitBoxes);

    {
        platform::QtHostWindow window;
        // The window's own desktop services, with a driver's file dialogs,
        // font dialog, template dialogs and busy cursor in place of the
        // toolkit's.
        platform::DesktopServices services = window.Services();
        if (hooks != nullptr) {
            if (platform::IFileDialogs* dialogs = hooks->FileDialogs(); dialogs != nullptr) services.fileDialogs = dialogs;
            if (platform::IWaitCursor* cursor = hooks->WaitCursor(); cursor != nullptr) services.waitCursor = cursor;
            if (platform::IFontDialog* fonts = hooks->FontDialog(); fonts != nullptr) services.fontDialog = fonts;
            if (platform::IDialogRunner* runner = hooks->Dialogs(); runner != nullptr) services.dialogs = runner;
        }
        COutlinecrafterDlg dialog(window, services);
        dialog.SetCommandLine(MakeCommandLine(argc, argv));
        ProgramSession session{window, dialog};
        if (hooks == nullptr) {
            // The dialog's result says nothing about how the program went:
            // the host always ends it as cancelled.
            dialog.DoModal();
        } else {
            DriverTap tap(session, *hooks);
            hooks->Started(session);
            dialog.DoModal();
        }
    }
    platform::SetMessageBoxPresenter(nullptr);
    return hooks != nullptr ? hooks->Finished(0) : 0;
}
