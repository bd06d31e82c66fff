#pragma once
// The main dialog on a new document with scripted desktop services, dialogs
// and message boxes, for the tests of the dialogs that change the document's
// objects (object properties, bulk add) and those that only look at them.
// The editor scene is not entered; its journals are made here, so that the
// dialogs' records can be undone and redone as the editor would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/dialog/OutlinecrafterDlg.h"
#include "document/model/QDXCtrl.h"
#include "platform/qt/QtHostWindow.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/app/QtTestSupport.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/ScriptedBoxes.h"

namespace object_dialog_test {

// A recipe of 8 x 8 filled black.
inline constexpr char kRecipe[] = "Render(8,8,0,array(Fill(0,0,1,1,0,255))";

// `MenuBar` is the fake menu bar the dialog is given (a test may watch or
// act on the journal's menu updates through its own).
template <class MenuBar = testsupport::FakeMenuBar>
struct ObjectDialogFixtureWith {
    struct Started {
        Started() {
            app_test::Application();
            InitRasterLibrary(1);  // false when an earlier test started it
        }
    } started;
    MenuBar menu;
    testsupport::FakeFileDialogs files;
    testsupport::FakeWaitCursor cursor;
    testsupport::FakeDialogRunner runner;
    // Boxes answered from `boxes.answers`; none left: OK.
    testsupport::ScriptedBoxes boxes;
    platform::QtHostWindow window;
    // The window's own clipboard image: the tests copy pictures as a user would.
    COutlinecrafterDlg dialog{window, platform::DesktopServices{&menu, &files, &cursor, nullptr, nullptr, &runner, nullptr,
                                                                window.Services().imageClipboard}};

    ObjectDialogFixtureWith() {
        SC_Main& s = Scene();
        EXPECT_TRUE(s.CreateJournals());
        dialog.OnFileNew();
    }

    SC_Main& Scene() { return dialog.GetEditorScene(); }
    CQDXCtrl& Doc() { return Scene().document; }
    QDXObject* Find(const char* name) { return Doc().FindObject(name); }

    void Add(const char* name, const char* definition = kRecipe) {
        ASSERT_TRUE(Doc().AddObjectFromText(name, definition)) << name;
    }
    // A ready bitmap object whose pixel (x, y) is pixel(x, y).
    template <class Pixel>
    void AddBitmap(const char* name, int32_t w, int32_t h, Pixel pixel) {
        Add(name);
        QDXObject* object = Find(name);
        object->Kind = QDXObject::kBitmap;
        object->Factors.RemoveAll();
        ASSERT_TRUE(object->CreateSurface(w, h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) *object->Canvas.PixelAt(x, y) = pixel(x, y);
        object->RenderState = QDXObject::kImageReady;
    }

    // Queues what the user does in the next template dialog.
    void Then(testsupport::FakeDialogRunner::Script script) { runner.scripts.push_back(std::move(script)); }

    // The document as its file would hold it (objects, palette, metadata):
    // undo must give back exactly this text.
    std::string DocumentText() {
        CStr_base<16384> text;
        EXPECT_TRUE(Doc().SaveString(text));
        return text.GetText();
    }
    // An object's definition as its document would write it.
    std::string Definition(const char* name) {
        CStr_base<16384> text;
        QDXObject* object = Find(name);
        EXPECT_NE(object, nullptr) << name;
        if (object != nullptr) {
            EXPECT_TRUE(object->WriteText(text)) << name;
        }
        return text.GetText();
    }
    // The per-document settings as the metadata would hold them.
    std::string SettingsText() {
        CIniExCtrl_base<32, 32, 64>& settings = Scene().documentSettings;
        CStr_base<1024> text;
        EXPECT_TRUE(settings.WriteSectionToString(text, settings.GetRoot(), 0, true));
        return text.GetText();
    }
};

using ObjectDialogFixture = ObjectDialogFixtureWith<>;

// A folder of its own for files a test writes, removed afterwards.
struct Folder {
    std::string path;
    Folder() {
        char pattern[] = "/tmp/oc-object-dialog-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "/tmp";
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path + "/" + name, std::ios::binary) << bytes;
    }
};

}  // namespace object_dialog_test
