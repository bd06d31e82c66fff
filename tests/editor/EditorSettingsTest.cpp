// The editor settings: read at Enter (switches, display mode, colours, menu
// check marks), written at quit with the restored window placement, and a
// settings file that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "editor/Scene.h"
#include "foundation/settings/IniExCtrl.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

// "設定を保存できませんでした"
const std::u16string kNotSaved = u"\u8a2d\u5b9a\u3092\u4fdd\u5b58\u3067\u304d\u307e\u305b\u3093\u3067\u3057\u305f";

class EditorSettingsTest : public EditorSceneTest {
protected:
    // The settings file as the scene left it at quit.
    std::unique_ptr<CIniExCtrl_base<32, 32, 64>> Saved() {
        // Parses the settings file exactly as the scene wrote it at Quit.
        auto ini = std::make_unique<CIniExCtrl_base<32, 32, 64>>();
        const std::string text = testsupport::ReadText(SettingsPath());
        EXPECT_TRUE(ini->Parse(text.c_str(), true));
        return ini;
    }
    // A missing key reads as "(absent)", so the failure message shows which key is missing.
    static std::string Value(CIniExCtrl_base<32, 32, 64>& ini, const char* path) {
        const auto* value = ini.FindValue(path);
        return value != nullptr ? value->GetText() : "(absent)";
    }
};

TEST_F(EditorSettingsTest, WithoutTheSectionEverythingTakesItsDefault) {
    Enter("");
    SC_Main& s = *scene;
    EXPECT_EQ(s.fastDraw, 1);
    EXPECT_EQ(s.guide, 1);
    EXPECT_EQ(s.trackFrame, 1);
    // All three predict switches are on by default, and the detail and trace switches are off.
    EXPECT_EQ(s.predict1 + s.predict2 + s.predict3, 3);
    EXPECT_EQ(s.detailCtrl + s.detailCtrl2 + s.traceOnTop, 0);
    EXPECT_FALSE(s.document.ForceFast) << "high quality";
    EXPECT_EQ(s.modeWnd.GetDisplayMode(), 1);
    EXPECT_EQ(s.modeWnd.bgColor, 0xFFFFFFu);
    EXPECT_EQ(s.modeWnd.frameColor, 0x000000u);
    EXPECT_EQ(s.helpWnd.predictColors[0], 0x0000FFu);
    EXPECT_EQ(s.helpWnd.predictColors[1], 0xFF0000u);
    EXPECT_EQ(s.helpWnd.predictColors[2], 0xFF00FFu);
    // Check marks for the switches that are on, by position.
    const struct {
        uint32_t popup, position;
        bool checked;
    } marks[] = {{1, 3, false}, {1, 4, false}, {1, 5, true},  {1, 6, true},  {2, 0, true},
                 {2, 1, true},  {2, 2, false}, {2, 9, true},  {2, 10, true}, {2, 11, true}};
    // Checked state by popup index and position, for both menus.
    for (const auto& m : marks)
        EXPECT_EQ(shell.IsChecked(m.popup, m.position), m.checked) << m.popup << "/" << m.position;

    host->Quit();
    auto ini = Saved();
    const struct {
        const char* key;
        const char* value;
    } written[] = {{"FastDraw", "ON"},          {"HighQuality", "ON"},        {"DetailCtrl", "OFF"},
                   {"DetailCtrl2", "OFF"},      {"Guide", "ON"},              {"Frame", "ON"},
                   {"Trace", "OFF"},            {"Predict1", "ON"},           {"Predict2", "ON"},
                   {"Predict3", "ON"},          {"Mode", "1"},                {"BGColor", "FFFFFF"},
                   {"FrameColor", "000000"},    {"PredictColor1", "0000FF"},  {"PredictColor2", "FF0000"},
                   {"PredictColor3", "FF00FF"}};
    // Every switch is written as ON or OFF, and colours as six upper-case hex digits, all under
    // the QDXEditor section.
    for (const auto& w : written) EXPECT_EQ(Value(*ini, (std::string("/QDXEditor/") + w.key).c_str()), w.value) << w.key;
    // Writing succeeded, so no message box was shown.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(EditorSettingsTest, SwitchesAreOnOnlyForExactlyON) {
    // Only the exact text "ON" turns a switch on. "on", "ON " with a trailing blank, "Yes", "off"
    // and an empty value all leave it off.
    Enter(
        "[QDXEditor]\nFastDraw=on\nGuide=ON \nFrame=OFF\nTrace=ON\nDetailCtrl=ON\nDetailCtrl2=Yes\n"
        "Predict1=\nPredict2=ON\nPredict3=off\nHighQuality=OFF\n[EndSection]\n");
    SC_Main& s = *scene;
    EXPECT_EQ(s.fastDraw, 0) << "on";
    EXPECT_EQ(s.guide, 0) << "ON with a blank";
    EXPECT_EQ(s.trackFrame, 0);
    EXPECT_EQ(s.traceOnTop, 1);
    EXPECT_EQ(s.detailCtrl, 1);
    EXPECT_EQ(s.detailCtrl2, 0);
    EXPECT_EQ(s.predict1, 0) << "empty";
    EXPECT_EQ(s.predict2, 1);
    EXPECT_EQ(s.predict3, 0);
    // HighQuality=OFF sets ForceFast and clears its check mark.
    EXPECT_TRUE(s.document.ForceFast) << "HighQuality OFF";
    EXPECT_FALSE(shell.IsChecked(1, 6)) << "high quality unchecked";
    EXPECT_FALSE(shell.IsChecked(1, 5));
    EXPECT_TRUE(shell.IsChecked(1, 3));
    EXPECT_TRUE(shell.IsChecked(2, 2));
    EXPECT_TRUE(shell.IsChecked(2, 10));

    // The switches are written back as they were read.
    host->Quit();
    auto ini = Saved();
    EXPECT_EQ(Value(*ini, "/QDXEditor/HighQuality"), "OFF");
    EXPECT_EQ(Value(*ini, "/QDXEditor/FastDraw"), "OFF");
    EXPECT_EQ(Value(*ini, "/QDXEditor/Guide"), "OFF");
    EXPECT_EQ(Value(*ini, "/QDXEditor/Trace"), "ON");
}

TEST_F(EditorSettingsTest, DisplayModeAndColoursAsRead) {
    struct Case {
        const char* name;
        const char* mode;
        int32_t row;
        const char* bg;
        uint32_t bgColour;
        const char* written;
    };
    // Mode takes its leading digits: "2x" gives 2 and "abc" gives row 1. 99 and -1 have no row, so
    // row 1 stays. BGColor is read as hex: " 0x40" gives 0x40, "zz" leaves white, and "ABCDEF12"
    // keeps its low 24 bits, 0xCDEF12.
    const Case cases[] = {
        {"mode 3", "3", 3, "12ab", 0x0012AB, "3"},
        {"mode abc: row 1", "abc", 1, "FFFFFF", 0xFFFFFF, "1"},
        {"mode 99: no such row, row 1 kept", "99", 1, "808080", 0x808080, "1"},
        {"mode -1: no such row, row 1 kept", "-1", 1, " 0x40", 0x000040, "1"},
        {"mode 4 and a colour that is not hexadecimal", "4", 4, "zz", 0xFFFFFF, "4"},
        {"mode with trailing text", "2x", 2, "ABCDEF12", 0xCDEF12, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh host and scene. The scene goes first, then the host it
        // runs in, and shell.host must point at the new host before Enter.
        scene.reset();
        host.reset();
        host = std::make_unique<CQRKWindowCtrl>(window);
        host->SetSecondsClock(hosttest::TestClock);
        shell.host = host.get();
        Enter(std::string("[QDXEditor]\nMode=") + c.mode + "\nBGColor=" + c.bg + "\nFrameColor=00ff00\n[EndSection]\n");
        EXPECT_EQ(scene->modeWnd.GetDisplayMode(), c.row);
        EXPECT_EQ(scene->modeWnd.bgColor, c.bgColour);
        EXPECT_EQ(scene->modeWnd.frameColor, 0x00FF00u);
        host->Quit();
        auto ini = Saved();
        EXPECT_EQ(Value(*ini, "/QDXEditor/Mode"), c.written);
        // The lower-case "00ff00" is written back in upper case.
        EXPECT_EQ(Value(*ini, "/QDXEditor/FrameColor"), "00FF00");
    }
}

TEST_F(EditorSettingsTest, ASettingsFileThatCannotBeWrittenIsReported) {
    Enter("");
    // The settings file's place is taken by a folder: the file cannot be
    // replaced (a read-only file does not stop the test user, root).
    std::filesystem::remove(SettingsPath());
    std::filesystem::create_directories(SettingsPath());
    host->Quit();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], kNotSaved);
    // The lowest four bits of the box type are 0: an OK button only.
    EXPECT_EQ(presenter.types[0] & 0xF, 0u) << "OK only";
}

// The window's restored frame position and client size go to the root keys
// that the host places the window by.
TEST_F(EditorSettingsTest, MaximisedWindowStoresItsRestoredPlacement) {
    Enter("WndX=120\nWndY=80\n", 900, 640);
    const platform::Rect normal = window.windowRect;
    ASSERT_EQ(normal.left, 120);
    ASSERT_EQ(normal.top, 80);
    // The window quits maximised, yet the keys must keep the normal frame position (120, 80) and
    // the client size (900, 640).
    window.showState = platform::ShowState::Maximised;
    window.windowRect = platform::Rect{-8, -8, 1928, 1048};
    host->Quit();
    auto ini = Saved();
    EXPECT_EQ(Value(*ini, "/WndX"), "120");
    EXPECT_EQ(Value(*ini, "/WndY"), "80");
    EXPECT_EQ(Value(*ini, "/WndSize"), "900");
    EXPECT_EQ(Value(*ini, "/WndSizeY"), "640");
}

TEST_F(EditorSettingsTest, StoringAndRestoringTenTimesKeepsTheGeometry) {
    // Root keys only: frame position (333, 77) and client size 1000 x 700.
    WriteSettings("WndX=333\nWndY=77\nWndSize=1000\nWndSizeY=700\n");
    platform::Rect first{};
    platform::Rect firstClient{};
    for (int32_t run = 0; run < 10; ++run) {
        SCOPED_TRACE(run);
        // Each run has its own window, host, shell and scene, so only the settings file carries
        // over from one run to the next.
        hosttest::FakeHostWindow w;
        auto h = std::make_unique<CQRKWindowCtrl>(w);
        FakeEditorShell sh;
        sh.host = h.get();
        h->Initialize();
        auto s = std::make_unique<SC_Main>(sh);
        // Once ChangeScene returns, the window stands where the settings put it.
        h->ChangeScene(s.get());
        if (run == 0) {
            first = w.windowRect;
            firstClient = w.ClientRect();
            EXPECT_EQ(first.left, 333);
            EXPECT_EQ(first.top, 77);
            EXPECT_EQ(firstClient.Width(), 1000);
            EXPECT_EQ(firstClient.Height(), 700);
        }
        // Every later run must restore the same rectangle as run 0, even after quitting full
        // screen or maximised.
        EXPECT_EQ(w.windowRect.left, first.left);
        EXPECT_EQ(w.windowRect.top, first.top);
        EXPECT_EQ(w.windowRect.right, first.right);
        EXPECT_EQ(w.windowRect.bottom, first.bottom);
        EXPECT_EQ(w.ClientRect().Width(), firstClient.Width());
        EXPECT_EQ(w.ClientRect().Height(), firstClient.Height());
        // Every other run quits full screen or maximised.
        if (run % 3 == 1) {
            w.EnterFullScreen();
        } else if (run % 3 == 2) {
            w.showState = platform::ShowState::Maximised;
            w.windowRect = platform::Rect{0, 0, 1920, 1040};
        }
        // Quit writes the settings; the scene is destroyed before the host it runs in.
        h->Quit();
        s.reset();
        h.reset();
    }
}

}  // namespace
}  // namespace editortest
