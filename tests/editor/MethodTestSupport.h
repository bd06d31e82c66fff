#pragma once
// The method editor driven as the user drives it: the column scene of an 800 x
// 625 client area puts the editor at (600, 95); a recipe object is made
// current and its first factor bound; clicks land in the editor's own
// coordinates; list picks are made as a decided row.
#include <string>

#include "document/model/QDXFactor.h"
#include "editor/Scene.h"
#include "tests/editor/ColumnTestSupport.h"

namespace editortest {

class MethodSceneTest : public ColumnSceneTest {
protected:
    static constexpr int32_t kMethodX = 600;
    static constexpr int32_t kMethodY = 95;

    QRKWFactorMethodWnd& M() { return scene->methodWnd; }
    QDXFactor& F() { return *scene->methodWnd.Factor(); }

    // A recipe object of one factor, current, its factor bound.
    QDXFactor& Bind(const char* name, const std::string& factor) {
        QDXObject* object = Attach(name, factor);
        EXPECT_NE(object, nullptr);
        EXPECT_EQ(M().Object(), object);
        EXPECT_NE(M().Factor(), nullptr) << factor;
        return F();
    }
    void MethodAt(int32_t x, int32_t y) { ScreenMouseAt(kMethodX + x, kMethodY + y); }
    // The drag box pressed with the cursor at (700, 500): the value drag
    // begins.
    void PressDragBox() {
        shell.cursor.x = 700;
        shell.cursor.y = 500;
        MethodAt(185, 15);
        Down();
    }
    void MethodClick(int32_t x, int32_t y) {
        MethodAt(x, y);
        Down();
        Up();
    }
    // The shown list decides `row`, as a click on it does.
    void Pick(QRKWTempListWindow<QRKWFrame>& list, int32_t row) {
        ASSERT_TRUE(list.GetList().SelectOnly(row));
        list.GetList().decided = true;
        Frames(1);
    }
    // Selects an element as a click on its row does: the editor's selection
    // and the list's (-1: none).
    void SelectElement(int32_t row) {
        M().SelectedRow = row;
        QRKWSpriteIconList& list = M().RowList.GetList();
        if (row >= 0 && row < list.GetRowCount()) {
            list.SelectOnly(row);
            list.cursor = row;
        } else {
            for (int32_t first = list.GetFirstSelected(); first >= 0; first = list.GetFirstSelected())
                if (!list.SetSelected(first, false)) break;
        }
    }
    uint32_t Records() { return scene->UndoJournal().GetCount(); }
    std::string NewestTag() { return scene->MergeTag().GetText(); }
};

}  // namespace editortest
