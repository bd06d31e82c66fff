#pragma once
// One toolkit application for the whole test program, on the offscreen
// platform, with a settings folder of its own (the user's settings file is
// never read).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdlib>
#include <string>

namespace app_test {

inline QApplication*& ApplicationSlot() {
    static QApplication* app = nullptr;
    return app;
}

// Destroys the application after the last test, so that the toolkit frees
// what it holds (its font database among it) before the leak check.
struct ApplicationEnvironment final : ::testing::Environment {
    void TearDown() override {
        delete ApplicationSlot();
        ApplicationSlot() = nullptr;
    }
};

inline QApplication& Application() {
    static QApplication* app = ApplicationSlot() = [] {
        ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static std::string config = [] {
            char pattern[] = "/tmp/oc-app-test-XXXXXX";
            const char* dir = mkdtemp(pattern);
            return std::string(dir != nullptr ? dir : "/tmp");
        }();
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        static int argc = 1;
        static char name[] = "app_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

// How long a wait for something that must happen may last before the test
// fails: a passing test never waits this long, loaded machine or not, so the
// bound only ends a test whose condition will never hold.
constexpr int kHangMs = 60000;

// Runs the event loop until `done` holds or `ms` pass; returns `done`.
template <typename Done>
bool RunUntil(Done&& done, int ms = kHangMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Starts `guard` so that a modal dialog still open after `ms` fails the test
// and ends, instead of hanging the suite.
inline void FailAStrayModalDialogAfter(QTimer& guard, int ms = kHangMs) {
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "the dialog was still open";
            dialog->done(-99);
        }
    });
    guard.start(ms);
}

}  // namespace app_test
