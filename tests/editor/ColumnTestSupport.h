#pragma once
// The editor's right-hand column driven as the user drives it: a scene of an
// 800 x 625 client area (the factor list at (600, 35)), recipe objects made
// current, the mouse moved and clicked on the factor list, keys pressed.
#include <string>

#include "document/model/QDXCtrl.h"
#include "editor/Scene.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {

class ColumnSceneTest : public EditorSceneTest {
protected:
    static constexpr uint8_t kVkShift = 0x10;
    static constexpr uint8_t kVkControl = 0x11;
    static constexpr uint8_t kVkLeft = 0x25;
    static constexpr uint8_t kVkRight = 0x27;

    // The client area is 800 x 625: the panel sits at (600, 35).
    static constexpr int32_t kX = 600;
    static constexpr int32_t kY = 35;

    // Where the clicks land, in the panel's coordinates (collapsed).
    static constexpr int32_t kButtonY = 40;
    static constexpr int32_t kAddX = 20;
    static constexpr int32_t kDeleteX = 60;
    static constexpr int32_t kInsertX = 100;
    static constexpr int32_t kUpX = 140;
    static constexpr int32_t kDownX = 160;
    static constexpr int32_t kHandleX = 180;

    void EnterScene() {
        Enter("", 800, 625);
        Frames(1);
        ASSERT_EQ(scene->factorWnd.GetX(), kX);
    }
    // A recipe object of the factors, made current.
    QDXObject* Attach(const char* name, const std::string& factors) {
        const std::string definition = "Render(64,64,0,array(" + factors + "))";
        EXPECT_TRUE(scene->document.AddObjectFromText(name, definition.c_str())) << definition.substr(0, 80);
        QDXObject* object = scene->document.FindObject(name);
        scene->objectWnd.SetCurrentObject(name);
        scene->factorWnd.AttachObject(object);
        scene->UpdateFactorWndVisibility();
        Frames(1);
        return object;
    }

    // The mouse at (x, y) of the panel.
    void MouseAt(int32_t x, int32_t y) { ScreenMouseAt(kX + x, kY + y); }
    void Click(int32_t x, int32_t y) {
        MouseAt(x, y);
        Down();
        Up();
    }
    void Key(uint8_t vk) {
        KeyDown(vk);
        KeyUp(vk);
    }

    // The popup of the rows, open on a click of the header; then Ctrl held
    // for the multiple selection.
    void OpenMultipleSelection() {
        Click(50, 15);
        ASSERT_EQ(scene->factorWnd.mode, QRKWFactorWnd::kListPopup);
        KeyDown(kVkControl);
        ASSERT_EQ(scene->factorWnd.mode, QRKWFactorWnd::kMultiSelect);
    }
};

}  // namespace editortest
