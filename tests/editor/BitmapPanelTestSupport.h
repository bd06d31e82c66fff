#pragma once
// The method editor of a bitmap object driven as the user drives it: a ready
// bitmap made current (its pens read), keys pressed with or without a
// modifier, clicks in the editor's coordinates, and the area tools entered as
// the draw area enters them (the state and the selection set, the rows laid
// out).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/model/QDXObject.h"
#include "editor/Scene.h"
#include "tests/editor/MethodTestSupport.h"
#include "tests/raster/RasterTestSupport.h"

namespace editortest {

class BitmapPanelSceneTest : public MethodSceneTest {
protected:
    // A ready bitmap w x h of pixel(x, y), made current.
    template <class Pixel>
    QDXObject* AttachBitmap(const char* name, int32_t w, int32_t h, Pixel pixel) {
        QDXObject* object = MakeBitmapObject(*scene, name, w, h, pixel);
        scene->objectWnd.SetCurrentObject(name);
        scene->factorWnd.AttachObject(object);
        scene->UpdateFactorWndVisibility();
        Frames(1);
        EXPECT_EQ(M().Object(), object);
        return object;
    }
    QDXObject* AttachBitmap(const char* name, int32_t w, int32_t h, uint32_t colour) {
        return AttachBitmap(name, w, h, [colour](int32_t, int32_t) { return colour; });
    }

    // A key pressed while Ctrl or Shift (a virtual key, 0: none) is held.
    void PressWith(uint8_t modifier, uint8_t vk) {
        if (modifier != 0) KeyDown(modifier);
        Key(vk);
        if (modifier != 0) KeyUp(modifier);
    }

    // The area tool `state` entered on the selection, as the draw area
    // enters it: the rows laid out for it on the next frame.
    void EnterTool(int32_t state, int32_t x, int32_t y, int32_t w, int32_t h) {
        SC_Main& s = *scene;
        s.SelectionX = x;
        s.SelectionY = y;
        s.SelectionWidth = w;
        s.SelectionHeight = h;
        s.SetBitmapTool(SC_Main::BitmapTool(state));
        M().BuildParameterRows();
        M().RebuildRows = true;
        Frames(1);
    }

    static std::vector<uint32_t> Pixels(const CSprite& sprite) {
        return raster_test::Pixels(sprite);
    }

    std::string NewestRecord() {
        const CStr_base<1024>* newest = scene->UndoJournal().PeekNewest();
        return newest != nullptr ? newest->GetText() : "";
    }
};

}  // namespace editortest
