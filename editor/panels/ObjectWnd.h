#pragma once
// QRKWObjectWnd: the 200 x 35 panel at the top of the right-hand column that
// names the current object; the factor list and the method editor are bound
// to the object of that name.
//
// A click on the name opens the scene's object list on the current object's
// level; picking another object there makes it current (a bitmap's pens are
// stored first) and rebinds the factor list. A click on "操作" opens the
// operations menu: add an object, change its settings (both through the
// application's object properties dialog, which journals its own changes),
// its dependency list and delete it. Deleting journals the object's text and
// its pen-palette entry; "Master" and the built-in objects are refused
// deletion, the built-ins any change.
#include <cstdint>

#include "foundation/strings/Str.h"
#include "windows/Window.h"
#include "windows/widgets/ListWindow.h"

class QDXObject;
class SC_Main;

class QRKWObjectWnd : public CQRKWnd {
public:
    // Modes.
    enum : int32_t { kIdle = 0, kMenuOpen = 1, kListOpen = 101 };
    // The rows of the operations menu.
    enum : int32_t { kMenuAdd = 0, kMenuSettings = 1, kMenuDependencies = 2, kMenuDelete = 3, kMenuRows = 4 };
    // Logical input of the left button.
    static constexpr uint32_t kInputClick = 0;

    explicit QRKWObjectWnd(SC_Main& scene) noexcept : m_scene(scene) {}
    ~QRKWObjectWnd() override = default;

    // Configures the operations menu as the panels' lists are and adds its
    // four rows. Called once before NewWindow; true.
    bool Setup();
    // The panel, then the operations menu attached to it (hidden); when the
    // menu cannot be made the panel closes itself and answers false.
    bool NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* relative,
                   int32_t linkType, uint32_t drawMode, uint32_t focusRouting, bool visible, uint8_t level) override;
    // The base pass, then the panel's frame: the pick or menu entry it waits
    // for, its clicks and its painting.
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;

    // The current object's name becomes `name` and the panel is marked for
    // redrawing.
    void SetCurrentObject(const char* name) {
        currentObject.Assign(name);
        redraw = 1;
    }
    // "これを削除": deletes the current object, journalled, and makes "Master"
    // current. Refused with a message box for "Master" and built-in objects;
    // false then and when there is no such object.
    bool DeleteCurrentObject();
    // "追加": the object dialog for a new object; after OK the new object is
    // current. False when the dialog was not completed.
    bool AddObject();
    // "設定変更": the object dialog for the current object (a built-in is
    // refused with a message); after OK a renamed bitmap's pen palette
    // follows its name, the object is current again and drawn anew unless
    // it is a bitmap showing its image. False when nothing was changed.
    bool ChangeCurrentObject();
    // "依存関係リスト": the dependency list of the current object.
    bool ShowDependencies();
    // The row text of an operations-menu entry (code page 932); null outside
    // 0..3.
    static const char* MenuText(int32_t row) noexcept;

    // 0 idle, 1 operations menu open, 101 object list open.
    int32_t mode = kIdle;
    // The panel must be drawn again (also: the current object changed).
    uint8_t redraw = 1;
    CStr_base<64> currentObject;
    // "追加", "設定変更", "依存関係リスト", "これを削除".
    QRKWTempListWindow<QRKWFrame> menuWnd;

private:
    void FollowObjectList();
    void FollowMenu();
    // The object becomes current: the list opened on its level, the factor
    // list attached, a new prediction and a redraw asked for.
    void Show(QDXObject& object);
    // A renamed bitmap's pen-palette entry moves to the new name, both keys
    // journalled first.
    void MoveBitmapPalette(const char* from, const char* to);
    void Click(int32_t x);
    void PaintPanel();

    SC_Main& m_scene;
};
