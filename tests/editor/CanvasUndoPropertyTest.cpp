// Every change of a bitmap made through the editor can be taken back exactly:
// random pen strokes (with and without the alpha, erasing), fills, stamps
// (over the edges, erasing, empty), area tools on Ctrl and Shift selections,
// copies, cuts and pastes, all driven as the user drives them (the mouse on
// the draw area, clicks on the method editor's buttons), then undone to the
// start must give the first canvas bit for bit, and redone the last.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/Scene.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/raster/RasterTestSupport.h"

namespace editortest {
namespace canvas_undo_property {

constexpr uint8_t kVkShift = 0x10;
constexpr uint8_t kVkControl = 0x11;
constexpr uint8_t kVkDelete = 0x2E;
constexpr uint8_t kVkT = 'T';
constexpr uint8_t kVkA = 'A';
constexpr uint8_t kVkV = 'V';

constexpr int32_t kWidth = 48;
constexpr int32_t kHeight = 40;
// Where the method editor lies in an 800 x 570 client area.
constexpr int32_t kMethodX = 600;
constexpr int32_t kMethodY = 95;

// A few colours, so that fills find regions and replacements find matches.
constexpr uint32_t kColours[] = {0xFFFFFFFFu, 0xFF000000u, 0xFFFF0000u, 0x80FF0000u,
                                 0x00FF0000u, 0x00000000u, 0x4000FF00u, 0xFF0000FFu};

std::vector<uint32_t> Snapshot(const CSprite& canvas) {
    return raster_test::Pixels(canvas);
}

class CanvasUndoPropertyTest : public EditorSceneTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUpScene(std::mt19937& random) {
        Enter("", 800, 570);
        const auto colour = [&random](int32_t, int32_t) { return kColours[random() % 8]; };
        // Blocks of colour, so that fills have regions to find.
        object = MakeBitmapObject(*scene, "B", kWidth, kHeight, [colour](int32_t x, int32_t y) {
            return (x / 6 + y / 5) % 3 == 0 ? colour(x, y) : kColours[(x / 6 + y / 5) % 8];
        });
        MakeBitmapObject(*scene, "S", 16, 16, colour);
        scene->objectWnd.SetCurrentObject("B");
        scene->factorWnd.AttachObject(object);
        scene->UpdateFactorWndVisibility();
        scene->Bind(object, 0);
        ASSERT_TRUE(scene->modeWnd.modeList.GetList().SelectOnly(QRKWModeWnd::kModeSelected));
        scene->methodWnd.StampSourceName.Assign("S");
        Frames(2);
        ASSERT_EQ(scene->drawWnd.GetShownObject(), object);
    }

    // The pointer over image pixel (x, y) of the draw area (at 100 %, unscrolled).
    void At(int32_t x, int32_t y) { ScreenMouseAt(x, y + 35); }
    void MethodAt(int32_t x, int32_t y) { ScreenMouseAt(kMethodX + x, kMethodY + y); }
    void MethodClick(int32_t x, int32_t y) {
        MethodAt(x, y);
        Down();
        Up();
    }

    // A click on the draw area outside the image gives it the focus for its
    // keys without painting.
    void FocusDrawArea() {
        At(300, 400);
        Down();
        Up();
    }

    // A point of the canvas, sometimes a little beyond it.
    int32_t Coordinate(std::mt19937& random, int32_t size) { return int32_t(random() % uint32_t(size + 6)) - 2; }
    // The draw area shows the canvas from (0, 0): keep the mouse inside the
    // draw area.
    void AtCanvas(int32_t x, int32_t y) { At(std::max(x, 0), std::max(y, 0)); }

    void PickPen(std::mt19937& random) {
        QRKWFactorMethodWnd& m = scene->methodWnd;
        m.CurrentPen = int32_t(random() % 5);
        m.PenColors[m.CurrentPen] = kColours[random() % 8];
        m.ProcessAlpha = random() % 2 == 0;
        m.DrawSettingsChanged = true;
    }

    void Stroke(std::mt19937& random) {
        PickPen(random);
        scene->methodWnd.DrawTool = QRKWFactorMethodWnd::kToolPen;
        const bool erase = random() % 4 == 0;
        AtCanvas(Coordinate(random, kWidth), Coordinate(random, kHeight));
        if (erase) KeyDown(kVkDelete);
        Down();
        for (int32_t n = int32_t(random() % 6); n > 0; --n)
            AtCanvas(Coordinate(random, kWidth), Coordinate(random, kHeight));
        Up();
        if (erase) KeyUp(kVkDelete);
    }

    void Fill(std::mt19937& random) {
        PickPen(random);
        scene->methodWnd.DrawTool = QRKWFactorMethodWnd::kToolFill;
        AtCanvas(Coordinate(random, kWidth), Coordinate(random, kHeight));
        Down();
        Up();
    }

    void Stamp(std::mt19937& random) {
        QRKWFactorMethodWnd& m = scene->methodWnd;
        m.DrawTool = QRKWFactorMethodWnd::kToolStamp;
        m.ProcessAlpha = random() % 2 == 0;
        m.StampCellX = int32_t(random() % 20) - 4;
        m.StampCellY = int32_t(random() % 20) - 4;
        m.StampWidth = int32_t(random() % 21);
        m.StampHeight = int32_t(random() % 21);
        const bool erase = random() % 4 == 0;
        AtCanvas(Coordinate(random, kWidth), Coordinate(random, kHeight));
        if (erase) KeyDown(kVkT);
        Down();
        Up();
        if (erase) KeyUp(kVkT);
    }

    // A selection made as the user makes it: Ctrl + A (with Shift for a cut)
    // or a Ctrl or Shift drag. True when a selection is made.
    bool Select(std::mt19937& random, bool cut) {
        const uint8_t modifier = cut ? kVkShift : kVkControl;
        AtCanvas(Coordinate(random, kWidth - 4), Coordinate(random, kHeight - 4));
        if (random() % 4 == 0) {
            FocusDrawArea();
            KeyDown(kVkControl);
            if (cut) KeyDown(kVkShift);
            KeyDown(kVkA);
            KeyUp(kVkA);
            if (cut) KeyUp(kVkShift);
            KeyUp(kVkControl);
        } else {
            KeyDown(modifier);
            Down();
            AtCanvas(Coordinate(random, kWidth), Coordinate(random, kHeight));
            Up();
            KeyUp(modifier);
        }
        return int32_t(scene->GetBitmapTool()) == (cut ? 12 : 2);
    }

    // An area tool on a selection: fill, colour replace, clear (cuts only)
    // or cancel, clicked on the method editor after hovering the button.
    void AreaTool(std::mt19937& random) {
        const bool cut = random() % 2 == 0;
        if (!Select(random, cut)) return;
        QRKWFactorMethodWnd& m = scene->methodWnd;
        m.CurrentPen = int32_t(random() % 5);
        m.PenColors[m.CurrentPen] = kColours[random() % 8];
        m.ReplacePenA = 5;
        m.ReplacePenB = 6;
        m.PenColors[5] = kColours[random() % 8];
        m.PenColors[6] = kColours[random() % 8];
        m.ReplaceFlags = random() % 4;
        switch (random() % 4) {
        case 0:
            MethodClick(40, 220);  // fill
            break;
        case 1:
            MethodClick(140, 220);  // colour replace
            break;
        case 2:
            MethodClick(40, cut ? 280 : 220);  // clear, or fill on a copy
            break;
        default:
            MethodClick(140, 165);  // cancel
            break;
        }
    }

    // A copy or a cut, then the floating paste moved as the fields move it
    // and pasted or cancelled.
    void CopyAndPaste(std::mt19937& random) {
        if (!Select(random, random() % 2 == 0)) return;
        MethodClick(40, 165);  // copy or cut
        if (int32_t(scene->GetBitmapTool()) != 3) return;
        MovePasteAndEnd(random);
    }

    // Ctrl + V: the image copied last floats at the view's top left.
    void PasteAgain(std::mt19937& random) {
        if (!scene->CopyBuffer.HasImage()) return;
        FocusDrawArea();
        KeyDown(kVkControl);
        KeyDown(kVkV);
        KeyUp(kVkV);
        KeyUp(kVkControl);
        if (int32_t(scene->GetBitmapTool()) != 3) return;
        MovePasteAndEnd(random);
    }

    void MovePasteAndEnd(std::mt19937& random) {
        scene->SelectionX = int32_t(random() % 60) - 10;
        scene->SelectionY = int32_t(random() % 50) - 10;
        scene->drawWnd.repredictRequest = 1;
        Frames(1);
        MethodClick(random() % 5 == 0 ? 140 : 40, 165);  // cancel or paste
    }

    QDXObject* object = nullptr;
};

TEST_P(CanvasUndoPropertyTest, RandomEditsUndoToTheFirstCanvasAndRedoToTheLast) {
    std::mt19937 random(GetParam());
    SetUpScene(random);
    const std::vector<uint32_t> first = Snapshot(object->Canvas);
    int32_t changedSteps = 0;
    for (int32_t step = 0; step < 60; ++step) {
        const std::vector<uint32_t> before = Snapshot(object->Canvas);
        switch (random() % 6) {
        case 0:
            Stroke(random);
            break;
        case 1:
            Fill(random);
            break;
        case 2:
            Stamp(random);
            break;
        case 3:
            AreaTool(random);
            break;
        case 4:
            CopyAndPaste(random);
            break;
        default:
            PasteAgain(random);
            break;
        }
        // Whatever is left open is cancelled, as its button does.
        if (int32_t(scene->GetBitmapTool()) != 0) MethodClick(140, 165);
        ASSERT_EQ(int32_t(scene->GetBitmapTool()), 0) << "step " << step;
        ASSERT_FALSE(scene->drawWnd.HasTemporaryObject()) << "step " << step;
        if (Snapshot(object->Canvas) != before) ++changedSteps;
    }
    EXPECT_GT(changedSteps, 15) << "the edits must change the canvas to prove anything";
    const std::vector<uint32_t> last = Snapshot(object->Canvas);

    int32_t undone = 0;
    while (scene->Undo()) ++undone;
    EXPECT_TRUE(scene->UndoJournal().IsEmpty());
    EXPECT_TRUE(Snapshot(object->Canvas) == first) << "undone " << undone << " records";
    int32_t redone = 0;
    while (scene->Redo()) ++redone;
    EXPECT_EQ(redone, undone);
    EXPECT_TRUE(Snapshot(object->Canvas) == last);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CanvasUndoPropertyTest, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace canvas_undo_property
}  // namespace editortest
