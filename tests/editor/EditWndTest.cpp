// The numeric and pair fields driven as the user drives them: clicks, typing,
// drags with the scripted cursor, arrow keys and the pick keys, through the
// scene's frames.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "editor/fields/EditWnd.h"
#include "raster/surface/sprite/DrawMode.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

using editortest::EditorSceneTest;

// Draw mode code passed to every NewWindow call in this fixture.
constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
// Where the test fields sit on the screen (top level, above every panel).
constexpr int32_t kFieldX = 300;
constexpr int32_t kFieldY = 200;
constexpr int32_t kFieldWidth = 200;
// Virtual key codes carried by the key messages: Return, Shift, Control, Left, Up and Right.
constexpr uint8_t kVkReturn = 0x0D;
constexpr uint8_t kVkShift = 0x10;
constexpr uint8_t kVkControl = 0x11;
constexpr uint8_t kVkLeft = 0x25;
constexpr uint8_t kVkUp = 0x26;
constexpr uint8_t kVkRight = 0x27;

// Builds and enters a scene and runs two frames before each test, then holds at most one single
// field and one pair at a time, each replaced by the next MakeField or MakePair call.
class EditWndTest : public EditorSceneTest {
protected:
    void SetUp() override {
        EditorSceneTest::SetUp();
        Enter();
        Frames(2);
    }
    // The fields were built on *scene and opened in its window manager, so they are destroyed
    // before the base class takes the scene down.
    void TearDown() override {
        pair.reset();
        field.reset();
        EditorSceneTest::TearDown();
    }

    // Assigning to the unique_ptr destroys any earlier field, so a reference returned by an
    // earlier call must not be used after the next one. The field is 23 pixels high at (300, 200),
    // 200 wide, at top level.
    QRKWEditWnd1& MakeField(int32_t unit) {
        field = std::make_unique<QRKWEditWnd1>(*scene);
        field->SetUnit(static_cast<uint32_t>(unit));
        EXPECT_TRUE(field->NewWindow(kFieldX, kFieldY, kFieldWidth, 23, &scene->wndMgr, nullptr, kQRKLinkTopLevel,
                                     kCopy, 0, true, 128));
        return *field;
    }
    // Same as MakeField, but 48 pixels high so that it holds two rows; TypeInto clicks row 2 at y
    // 30.
    QRKWEditWnd2& MakePair(int32_t unit) {
        pair = std::make_unique<QRKWEditWnd2>(*scene);
        pair->SetUnit(static_cast<uint32_t>(unit));
        EXPECT_TRUE(pair->NewWindow(kFieldX, kFieldY, kFieldWidth, 48, &scene->wndMgr, nullptr, kQRKLinkTopLevel,
                                    kCopy, 0, true, 128));
        return *pair;
    }

    // The mouse at (x, y) of the field's window.
    void MouseAt(int32_t x, int32_t y) {
        // Only moves the window's cursor in screen coordinates, so (5, 5) becomes (305, 205); no
        // message is sent.
        window.cursorX = kFieldX + x;
        window.cursorY = kFieldY + y;
    }
    void ButtonDown() {
        // The message packs y into the upper 16 bits and x into the lower, so (305, 205) gives
        // (205 << 16) | 305; wParam 1 marks the left button as down. The frame lets the scene
        // handle it.
        window.Send(platform::WM_LBUTTONDOWN, 1, (uintptr_t(window.cursorY) << 16) | uintptr_t(window.cursorX));
        Frames(1);
    }
    void ButtonUp() {
        // wParam 0: no button is held any more.
        window.Send(platform::WM_LBUTTONUP, 0, (uintptr_t(window.cursorY) << 16) | uintptr_t(window.cursorX));
        Frames(1);
    }
    void Click(int32_t x, int32_t y) {
        MouseAt(x, y);
        ButtonDown();
        ButtonUp();
    }
    // Starts a drag on the knob at (x, y) of the field and keeps the button down.
    void GrabKnob(int32_t x, int32_t y) {
        // The shell's cursor starts at (700, 500) so that the tests can tell the saved position
        // apart from the point where the drag pins it, (320, 240).
        shell.cursor.x = 700;
        shell.cursor.y = 500;
        MouseAt(x, y);
        ButtonDown();
    }
    // One frame of the user moving the hidden cursor by (dx, dy).
    void Drag(int32_t dx, int32_t dy) {
        // Moves the shell's cursor, not the window's. The field measures the movement during the
        // frame that follows.
        shell.cursor.x += dx;
        shell.cursor.y += dy;
        Frames(1);
    }
    // A key pressed during a drag (held modifiers first).
    void Key(uint8_t vk, bool shift = false, bool ctrl = false) {
        // Modifiers go down before the key and come up after it, in reverse order, so the frame
        // that runs with the key down sees them held.
        if (shift) window.Send(platform::WM_KEYDOWN, kVkShift);
        if (ctrl) window.Send(platform::WM_KEYDOWN, kVkControl);
        window.Send(platform::WM_KEYDOWN, vk);
        Frames(1);
        window.Send(platform::WM_KEYUP, vk);
        if (ctrl) window.Send(platform::WM_KEYUP, kVkControl);
        if (shift) window.Send(platform::WM_KEYUP, kVkShift);
        Frames(1);
    }

    // Types a text into a field's value box and ends the edit with Return.
    template <class Field>
    void TypeInto(Field& f, int32_t row, const char* text) {
        // Clicks 5 pixels to the right of the label, at y 5 for row 1 or at y 30 for a pair's row
        // 2. The field's State then equals the row being edited, and the shell reports busy while
        // the edit is open.
        Click(f.LabelWidth + 5, row == 1 ? 5 : 30);
        ASSERT_EQ(f.State, row) << text;
        EXPECT_EQ(shell.busy, 1);
        // The text goes straight into the edit's core. The frame after it lets the field read it
        // before Return ends the edit.
        f.Edit.core.SetText(text);
        Frames(1);
        window.Send(platform::WM_KEYDOWN, kVkReturn);
        Frames(1);
        window.Send(platform::WM_KEYUP, kVkReturn);
        Frames(1);
        EXPECT_EQ(f.State, 0) << "Return ends the edit";
        EXPECT_FALSE(f.Edit.IsVisible());
        EXPECT_EQ(shell.busy, 0) << text;
    }

    std::unique_ptr<QRKWEditWnd1> field;
    std::unique_ptr<QRKWEditWnd2> pair;
};

// ---- the arithmetic ----

TEST(EditFieldFormat, TrimmedRealsAndDragFactors) {
    struct Case {
        double v;
        const char* text;
    };
    // At most six decimals are shown, without trailing zeros. -0.0000152587890625 becomes
    // "-0.000015", 1e-7 falls below that and prints "0", while -0.0 keeps its sign.
    const Case reals[] = {{10.0, "10"}, {2.5, "2.5"}, {0.0, "0"}, {-0.0, "-0"}, {0.5, "0.5"},
                          {-0.0000152587890625, "-0.000015"}, {1e-7, "0"}, {123456.25, "123456.25"}};
    CStr_base<64> out;
    for (const Case& c : reals) {
        editfield::FormatReal(c.v, out);
        EXPECT_STREQ(out.GetText(), c.text) << c.v;
    }
    struct Factor {
        bool sensitivity, zoomScaled, quarter, eighth;
        int32_t zoom;
        double f;
    };
    // Traced from the rows: with sensitivity off the switches count for nothing, and zoom scaling
    // alone gives 100 / 200 = 0.5. Without zoom scaling the zoom is ignored, as in 0.1 at zoom
    // 800. With it, both switches at zoom 200 give 1/32.
    const Factor factors[] = {
        {false, false, true, true, 200, 1},       {false, true, true, true, 200, 0.5},
        {true, false, false, false, 200, 1},      {true, true, false, false, 400, 0.25},
        {true, false, true, false, 100, 0.5},     {true, true, true, false, 100, 0.25},
        {true, false, false, true, 100, 0.25},    {true, true, false, true, 50, 0.25},
        {true, false, true, true, 800, 0.1},      {true, true, true, true, 200, 0.03125},
    };
    for (const Factor& c : factors)
        EXPECT_DOUBLE_EQ(editfield::DragFactor(c.sensitivity, c.zoomScaled, c.quarter, c.eighth, c.zoom), c.f)
            << c.sensitivity << c.zoomScaled << c.quarter << c.eighth << " zoom " << c.zoom;
    // The pair has its own factor function; with these arguments it gives 0.125.
    EXPECT_DOUBLE_EQ(editfield::PairDragFactor(true, false, 200), 0.125);
    // Numbers the reader takes and those it does not.
    EXPECT_EQ(editfield::ParseNumber("12abc"), 12);
    EXPECT_EQ(editfield::ParseNumber("abc"), 0);
    EXPECT_EQ(editfield::ParseNumber("nan"), 0) << "not-a-number never reaches a bound variable";
    // "inf" is read as an unbounded value, so clamping brings it to the upper bound 5.
    EXPECT_EQ(editfield::ClampValue(editfield::ParseNumber("inf"), -5, 5), 5);
    // Conversion to int saturates at INT32_MAX and truncates toward zero, so -3.7 becomes -3.
    EXPECT_EQ(editfield::TruncateToInt(1e12), INT32_MAX);
    EXPECT_EQ(editfield::TruncateToInt(-3.7), -3);
}

// ---- typing ----

TEST_F(EditWndTest, TypedTextIsCommittedPerUnit) {
    struct Case {
        int32_t unit;
        double lo, hi;
        const char* typed;
        int32_t storedInt;
        double storedDouble;
        uint8_t storedByte;
        const char* shown;
    };
    // Traced rows: unit 3 stores 2.53 x 16 = 40.48, the int keeps 40 and the box shows 40 / 16 =
    // 2.5. Unit 5 stores 1.5 x 65536 = 98304, plus 0.5 away from zero in the double. -0.00001
    // gives -0.65536 - 0.5 = -1.15536, truncated to -1, shown as -1 / 65536. Unit 4 clamps 400 to
    // 360 and stores 2 pi radians. The byte wraps -3 to 0xFD.
    const Case cases[] = {
        {1, -1e9, 1e9, "3.7", 3, 3.7, 3, "3"},
        {1, -1e9, 1e9, "-3.7", -3, -3.7, 0xFD, "-3"},
        {3, -1e9, 1e9, "2.53", 40, 40.48, 40, "2.5"},
        {5, -1e9, 1e9, "1.5", 98304, 98304.5, 0, "1.5"},
        {5, -1e9, 1e9, "-0.00001", -1, -1.15536, 0xFF, "-0.000015"},
        {4, 0, 360, "400", 6, 6.283185307179586, 6, "360"},
        {2, 10, 20, "abc", 10, 10, 10, "10"},
        {2, -1e9, 1e9, "1.25e1", 12, 12.5, 12, "12.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QRKWEditWnd1& f = MakeField(c.unit);
        // Every bound variable starts at 77, so each expected value proves that the commit wrote
        // it.
        int32_t i = 77;
        double d = 77;
        uint8_t b = 77;
        f.BoundInt = &i;
        f.BoundDouble = &d;
        f.BoundByte = &b;
        f.Min = c.lo;
        f.Max = c.hi;
        // SetValue only changes what is shown, so the typed text is the one commit counted by
        // Changed.
        f.SetValue(1);
        TypeInto(f, 1, c.typed);
        EXPECT_EQ(i, c.storedInt);
        EXPECT_NEAR(d, c.storedDouble, 1e-9);
        EXPECT_EQ(b, c.storedByte);
        EXPECT_STREQ(f.ValueText.GetText(), c.shown);
        EXPECT_EQ(f.Changed, 1);
    }
}

TEST_F(EditWndTest, FreeTextStoresNothingAndEveryKeystrokeCommits) {
    // Unit 0 keeps the typed text verbatim, '%' included, and writes nothing to the bound int, yet
    // still counts as a change.
    QRKWEditWnd1& f = MakeField(0);
    int32_t i = 5;
    f.BoundInt = &i;
    TypeInto(f, 1, "not 100%");
    EXPECT_EQ(i, 5);
    EXPECT_STREQ(f.ValueText.GetText(), "not 100%");
    EXPECT_EQ(f.Changed, 1);

    // A number field follows each change while the edit is open.
    QRKWEditWnd1& g = MakeField(1);
    g.BoundInt = &i;
    // No Return here: the edit stays open while the text changes frame by frame.
    Click(g.LabelWidth + 5, 5);
    ASSERT_EQ(g.State, 1);
    g.Edit.core.SetText("4");
    Frames(1);
    EXPECT_EQ(i, 4);
    // Changed is cleared so that the next assertion proves the second keystroke raised it again.
    g.Changed = 0;
    // "42x" is read as 42, and the value box shows the number as parsed.
    g.Edit.core.SetText("42x");
    Frames(1);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(g.Changed, 1);
    EXPECT_STREQ(g.ValueText.GetText(), "42");
    EXPECT_STREQ(g.Edit.core.GetLine(0).GetText(), "42x") << "the user's raw text stays in the edit";
    // Clicking elsewhere ends the edit as Return does.
    window.cursorX = 20;
    window.cursorY = 600;
    ButtonDown();
    ButtonUp();
    EXPECT_EQ(g.State, 0);
    EXPECT_EQ(shell.busy, 0);
}

TEST_F(EditWndTest, PairRowsCommitIntoTheirOwnVariables) {
    // Unit 3 multiplies by 16. Row 2's "12" is clamped to Max2 = 10 and stored as 160, shown "10";
    // Max2 has no effect on row 1.
    QRKWEditWnd2& p = MakePair(3);
    int32_t x = 0, y = 0;
    double dx = 0, dy = 0;
    p.BoundInt1 = &x;
    p.BoundInt2 = &y;
    p.BoundDouble1 = &dx;
    p.BoundDouble2 = &dy;
    p.Max2 = 10;
    TypeInto(p, 1, "2.53");
    TypeInto(p, 2, "12");
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 160);
    EXPECT_DOUBLE_EQ(dy, 160);
    EXPECT_STREQ(p.ValueText1.GetText(), "2.5");
    EXPECT_STREQ(p.ValueText2.GetText(), "10");
}

// ---- setters ----

TEST_F(EditWndTest, SettersShowWithoutCommitting) {
    QRKWEditWnd1& f = MakeField(2);
    int32_t i = 9;
    f.BoundInt = &i;
    Frames(1);
    struct Case {
        double v;
        const char* text;
        bool redraw;
    };
    // Repeating 10.0 leaves the text unchanged and asks for no redraw. Each new text sets Redraw.
    const Case cases[] = {{10.0, "10", true}, {10.0, "10", false}, {0.5, "0.5", true}, {-0.0, "-0", true}};
    for (const Case& c : cases) {
        f.Redraw = 0;
        EXPECT_TRUE(f.SetValue(c.v));
        EXPECT_STREQ(f.ValueText.GetText(), c.text);
        EXPECT_EQ(f.Redraw, c.redraw ? 1 : 0) << c.v;
    }
    f.Redraw = 0;
    // Neither setter commits: Changed stays 0 and the bound int keeps its 9.
    f.SetIntValue(-7);
    EXPECT_STREQ(f.ValueText.GetText(), "-7");
    EXPECT_EQ(f.Redraw, 1);
    EXPECT_EQ(f.Changed, 0);
    EXPECT_EQ(i, 9);
    // A rejected unit leaves the current unit, 2, in place.
    EXPECT_FALSE(f.SetUnit(6));
    EXPECT_EQ(f.Unit, 2);
    // The step must be positive: zero and -1 are refused.
    EXPECT_FALSE(f.SetStep(0));
    EXPECT_FALSE(f.SetStep(-1));
    EXPECT_TRUE(f.SetStep(0.25));
    EXPECT_EQ(f.Step, 0.25);

    QRKWEditWnd2& p = MakePair(1);
    Frames(1);
    p.Redraw = 0;
    // The pair refuses unit 4 but takes unit 2.
    EXPECT_FALSE(p.SetUnit(4));
    EXPECT_TRUE(p.SetUnit(2));
    EXPECT_EQ(p.Redraw, 0) << "the pair's unit does not ask for a redraw";
    p.SetValue1(1.5);
    p.SetIntValue2(3);
    EXPECT_STREQ(p.ValueText1.GetText(), "1.5");
    EXPECT_STREQ(p.ValueText2.GetText(), "3");
    EXPECT_EQ(p.Changed, 0);
}

TEST_F(EditWndTest, DisplayTexts) {
    struct Case {
        const char* value;
        const char* suffix;
        bool unit, plus;
        const char* shown;
    };
    // With a unit, an empty value shows "0" and the plus flag prefixes non-negative numbers.
    // Without a unit, empty stays empty. Every '%' is doubled, whether in the value or in the
    // suffix.
    const Case cases[] = {{"", "", true, false, "0"},        {"", "", true, true, "+0"},
                          {"-2", "", true, true, "-2"},      {"5", "%", true, true, "+5%%"},
                          {"", "", false, true, ""},         {"a%b", "", false, false, "a%%b"}};
    CStr_base<64> out;
    for (const Case& c : cases) {
        editfield::BuildDisplayText(c.value, c.suffix, c.unit, c.plus, out);
        EXPECT_STREQ(out.GetText(), c.shown) << c.value;
    }
}

// ---- drawing ----

TEST_F(EditWndTest, KnobCellFollowsTheState) {
    // "parts" with a colour per knob column.
    CSprite& parts = scene->parts;
    // Only the right half of the 96 x 48 sprite is painted: three 16-pixel columns starting at x
    // 48, one colour each, so the knob pixel tells which column was drawn.
    parts.Release();
    ASSERT_TRUE(parts.Create(96, 48, true));
    const uint32_t columns[3] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 48; x < 96; ++x) *parts.PixelAt(x, y) = columns[(x - 48) / 16];
    QRKWEditWnd1& f = MakeField(1);
    Frames(1);
    // Reads a knob pixel from the field's cached image, without alpha.
    const auto knob = [&] { return *f.GetCache().PixelAt(kFieldWidth - 8, 12) & 0xFFFFFFu; };
    EXPECT_EQ(knob(), columns[0] & 0xFFFFFFu);
    EXPECT_EQ(*f.GetCache().PixelAt(kFieldWidth - 30, 20) & 0xFFFFFFu, 0xF0F0F0u) << "the value box";
    // Hovering over the knob sets State 2 and draws the second column. Pressing it sets State 3
    // and draws the third.
    MouseAt(kFieldWidth - 8, 10);
    Frames(1);
    EXPECT_EQ(f.State, 2);
    EXPECT_EQ(knob(), columns[1] & 0xFFFFFFu);
    GrabKnob(kFieldWidth - 8, 10);
    EXPECT_EQ(f.State, 3);
    EXPECT_EQ(knob(), columns[2] & 0xFFFFFFu);
    ButtonUp();
    // Moving off the field after the release brings back the first column.
    MouseAt(5, 5);
    Frames(1);
    EXPECT_EQ(knob(), columns[0] & 0xFFFFFFu);
}

// ---- dragging ----

TEST_F(EditWndTest, DragHidesPinsAndRestoresTheCursor) {
    QRKWEditWnd1& f = MakeField(2);
    double d = 0;
    f.BoundDouble = &d;
    // With zoom scaling off the zoom does not alter the factor.
    f.ZoomScaledDrag = false;
    f.SetValue(1.5);
    GrabKnob(kFieldWidth - 8, 10);
    ASSERT_EQ(f.State, 3);
    EXPECT_EQ(shell.busy, 1);
    EXPECT_EQ(shell.cursor.hidden, 1);
    // Grabbing hides the cursor, pins it at (320, 240) and keeps the position it had before in
    // SavedCursor.
    EXPECT_EQ(shell.cursor.x, 320);
    EXPECT_EQ(shell.cursor.y, 240);
    EXPECT_EQ(f.SavedCursor.x, 700);
    EXPECT_EQ(f.SavedCursor.y, 500);
    // 10 pixels to the right add 10 to 1.5. The 3 pixels down do not count for a single field.
    Drag(10, 3);
    EXPECT_DOUBLE_EQ(d, 11.5);
    EXPECT_STREQ(f.ValueText.GetText(), "11.5");
    EXPECT_EQ(shell.cursor.x, 320) << "pinned again for the next frame";
    Drag(-4, 0);
    EXPECT_DOUBLE_EQ(d, 7.5);
    // Releasing shows the cursor again at the saved position, not at the pinned one.
    ButtonUp();
    EXPECT_EQ(f.State, 0);
    EXPECT_EQ(shell.busy, 0);
    EXPECT_EQ(shell.cursor.hidden, 0);
    EXPECT_EQ(shell.cursor.x, 700);
    EXPECT_EQ(shell.cursor.y, 500);
}

TEST_F(EditWndTest, DragFactorsBySwitchesAndZoom) {
    struct Case {
        bool sensitivity, zoomScaled, quarter, eighth;
        int32_t zoom;
        double perPixel;  // times Step
    };
    const Case cases[] = {
        {true, true, true, true, 200, 0.03125},
        {false, true, true, true, 200, 0.5},
        {true, false, true, false, 400, 0.5},
        {true, true, false, false, 50, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        // The scene's two detail switches feed the drag factor as the quarter and eighth flags.
        // They are set before the field is made.
        scene->detailCtrl = c.quarter ? 1 : 0;
        scene->detailCtrl2 = c.eighth ? 1 : 0;
        scene->zoom = c.zoom;
        QRKWEditWnd1& f = MakeField(2);
        double d = 0;
        f.BoundDouble = &d;
        f.UseSensitivity = c.sensitivity;
        f.ZoomScaledDrag = c.zoomScaled;
        f.Step = 2;
        f.SetValue(0);
        GrabKnob(kFieldWidth - 8, 10);
        Drag(8, 0);
        // 8 pixels x step 2 x factor; for the first row, 8 x 2 x 0.03125 = 0.5.
        EXPECT_DOUBLE_EQ(d, 8 * 2 * c.perPixel);
        ButtonUp();
        EXPECT_EQ(shell.busy, 0);
    }
}

TEST_F(EditWndTest, SlowDragsAddUpAndTheRangeHolds) {
    QRKWEditWnd1& f = MakeField(1);
    int32_t i = 0;
    f.BoundInt = &i;
    f.ZoomScaledDrag = false;
    f.Step = 0.25;
    f.Max = 2;
    f.SetIntValue(0);
    GrabKnob(kFieldWidth - 8, 10);
    // Each pixel adds 0.25. After three the drag value is 0.75, which the int keeps as 0; the
    // fourth pixel reaches 1.
    for (int32_t k = 0; k < 3; ++k) Drag(1, 0);
    EXPECT_EQ(i, 0) << "0.75 stored truncated";
    Drag(1, 0);
    EXPECT_EQ(i, 1);
    // 100 pixels would add 25, but the sum is clamped to Max 2. Since the drag value keeps 2, four
    // pixels back give 2 - 1 = 1 at once.
    Drag(100, 0);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(f.DragValue, 2) << "the drag value holds the clamped sum";
    Drag(-4, 0);
    EXPECT_EQ(i, 1);
    ButtonUp();
}

TEST_F(EditWndTest, UnmovedDragStillRaisesChanged) {
    QRKWEditWnd1& f = MakeField(1);
    GrabKnob(kFieldWidth - 8, 10);
    Frames(2);
    EXPECT_EQ(f.Changed, 0);
    ButtonUp();
    EXPECT_EQ(f.Changed, 1);
    EXPECT_EQ(f.State, 0);
    EXPECT_EQ(shell.busy, 0);
}

TEST_F(EditWndTest, ArrowKeysStepWithShiftAndCtrl) {
    struct Case {
        uint8_t key;
        bool shift, ctrl;
        double delta;
    };
    // Step 2: a plain arrow moves by 2, Shift by 2 / 16 = 0.125, Ctrl by 2 x 16 = 32.
    const Case cases[] = {{kVkRight, false, false, 2}, {kVkLeft, false, false, -2},
                          {kVkRight, true, false, 0.125}, {kVkLeft, false, true, -32}};
    for (const Case& c : cases) {
        QRKWEditWnd1& f = MakeField(2);
        double d = 0;
        f.BoundDouble = &d;
        f.Step = 2;
        f.SetValue(100);
        GrabKnob(kFieldWidth - 8, 10);
        Key(c.key, c.shift, c.ctrl);
        EXPECT_DOUBLE_EQ(d, 100 + c.delta);
        // State 4 marks stepping by keys. From then on the mouse is ignored.
        EXPECT_EQ(f.State, 4);
        // Once stepping, the mouse no longer counts.
        Drag(50, 0);
        EXPECT_DOUBLE_EQ(d, 100 + c.delta);
        ButtonUp();
        EXPECT_EQ(shell.busy, 0);
        EXPECT_EQ(shell.cursor.hidden, 0);
    }
}

TEST_F(EditWndTest, WithoutWarpingTheDragFollowsTheMotionSinceTheLastFrame) {
    // The cursor is not moved to the pin point, so each frame's movement is measured from where
    // the cursor stood the frame before.
    shell.cursor.warpRefused = true;
    QRKWEditWnd1& f = MakeField(2);
    double d = 0;
    f.BoundDouble = &d;
    f.ZoomScaledDrag = false;
    f.SetValue(0);
    GrabKnob(kFieldWidth - 8, 10);
    EXPECT_EQ(shell.cursor.x, 700) << "the display kept the cursor where it was";
    Drag(5, 0);
    EXPECT_DOUBLE_EQ(d, 5);
    Drag(3, 0);
    EXPECT_DOUBLE_EQ(d, 8) << "3 more, not 8 from the start";
    // A frame with no movement adds nothing.
    Frames(1);
    EXPECT_DOUBLE_EQ(d, 8);
    ButtonUp();
    EXPECT_EQ(shell.cursor.hidden, 0);
}

TEST_F(EditWndTest, TheCursorComesBackOnFocusLossAndDestruction) {
    QRKWEditWnd1& f = MakeField(1);
    GrabKnob(kFieldWidth - 8, 10);
    ASSERT_EQ(f.State, 3);
    // Taking focus away ends the drag as a release would.
    scene->wndMgr.SetFocusWindow(&scene->rootWnd);
    Frames(1);
    EXPECT_EQ(f.State, 0);
    EXPECT_EQ(shell.busy, 0);
    EXPECT_EQ(shell.cursor.hidden, 0);
    EXPECT_EQ(shell.cursor.x, 700);
    ButtonUp();

    // The reference is not kept; the field is reached through the member, which reset() then
    // destroys.
    MakeField(1);
    GrabKnob(kFieldWidth - 8, 10);
    ASSERT_EQ(field->State, 3);
    // The cursor has moved away, yet destroying the field mid-drag still puts it back at the saved
    // (700, 500).
    shell.cursor.x = 10;
    field.reset();
    EXPECT_EQ(shell.busy, 0);
    EXPECT_EQ(shell.cursor.hidden, 0);
    EXPECT_EQ(shell.cursor.x, 700);
    ButtonUp();

    // Without a cursor service the drag still runs on the keys.
    shell.withCursor = false;
    QRKWEditWnd1& g = MakeField(1);
    int32_t i = 0;
    g.BoundInt = &i;
    g.SetIntValue(0);
    GrabKnob(kFieldWidth - 8, 10);
    Key(kVkRight);
    EXPECT_EQ(i, 1);
    ButtonUp();
    EXPECT_EQ(shell.busy, 0);
}

TEST_F(EditWndTest, PairKnobsDragTheirAxes) {
    struct Case {
        int32_t knobY;
        int32_t state;
        int32_t x, y;
    };
    // zoom 100, no switches: Step x 100 / 100 per pixel.
    const Case cases[] = {{5, 6, 10, 0}, {40, 7, 0, -3}, {20, 8, 10, -3}};
    for (const Case& c : cases) {
        QRKWEditWnd2& p = MakePair(1);
        int32_t x = 0, y = 0;
        p.BoundInt1 = &x;
        p.BoundInt2 = &y;
        p.SetIntValue1(0);
        p.SetIntValue2(0);
        GrabKnob(kFieldWidth - 8, c.knobY);
        ASSERT_EQ(p.State, c.state);
        Drag(10, -3);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        // Value 1 steps with Left / Right, value 2 with Up / Down.
        Key(c.state == 6 ? kVkRight : kVkUp);
        EXPECT_EQ(p.State, c.state + 3);
        EXPECT_EQ(x, c.x + (c.state == 6 ? 1 : 0));
        EXPECT_EQ(y, c.y - (c.state == 6 ? 0 : 1));
        Drag(10, 10);
        EXPECT_EQ(x, c.x + (c.state == 6 ? 1 : 0)) << "stepping: the mouse no longer counts";
        ButtonUp();
        EXPECT_EQ(p.State, 0);
        EXPECT_EQ(p.Changed, 1);
        EXPECT_EQ(shell.busy, 0);
        EXPECT_EQ(shell.cursor.hidden, 0);
    }
}

// ---- picking in the draw area ----

TEST_F(EditWndTest, PickFollowsTheMouseRelativeByTheRowFlags) {
    SC_Main& s = *scene;
    // Pick bases: baseA holds (100, 200) and baseD holds (31, -41).
    QRKWEditWnd2 baseA{s};
    QRKWEditWnd2 baseD{s};
    int32_t ax = 100, ay = 200, ddx = 31, ddy = -41;
    baseA.BoundInt1 = &ax;
    baseA.BoundInt2 = &ay;
    baseD.BoundInt1 = &ddx;
    baseD.BoundInt2 = &ddy;
    tagPOINT area{};
    ASSERT_TRUE(s.drawWnd.GetScreenPos(&area));
    const int32_t mouseX = area.x + 40, mouseY = area.y + 30;
    // The picked point in draw coordinates. Unit 3 stores it times 16, less whatever the row flags
    // subtract.
    const int64_t px = s.drawWnd.GetScrollX() + 40, py = s.drawWnd.GetScrollY() + 30;
    struct Case {
        int32_t pickInput;
        uint8_t key;
        uint32_t flags;
        int64_t subX, subY;
    };
    // Each pick input answers only to its own flag bits: 43 to bit 17, 44 to 18, 45 to 19, 53 to
    // 28. Those bits subtract baseA's (100, 200). Bit 27 with 45 also subtracts the offset from
    // baseD, which comes to (15, -20) here; bit 28 with 53 subtracts that offset alone. Bit 17
    // does nothing for 53.
    const Case cases[] = {
        {43, 'S', 0, 0, 0},
        {43, 'S', 1u << 17, 100, 200},
        {44, 'D', 1u << 18, 100, 200},
        {45, 'F', 1u << 19, 100, 200},
        {45, 'F', (1u << 19) | (1u << 27), 100 + 15, 200 - 20},
        {53, 'G', 1u << 28, 15, -20},
        {53, 'G', 1u << 17, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pickInput);
        s.methodWnd.RowFlags = c.flags;
        QRKWEditWnd2& p = MakePair(3);
        p.SetPickBases(&baseA, &baseD);
        int32_t x = 0, y = 0;
        p.BoundInt1 = &x;
        p.BoundInt2 = &y;
        p.PickInput = c.pickInput;
        window.cursorX = mouseX;
        window.cursorY = mouseY;
        // The pick key is held before the button goes down, and the pick runs while both are held.
        window.Send(platform::WM_KEYDOWN, c.key);
        window.Send(platform::WM_LBUTTONDOWN, 1, (uintptr_t(mouseY) << 16) | uintptr_t(mouseX));
        Frames(2);
        ASSERT_EQ(s.wndMgr.GetFocusWindow(), &s.drawWnd);
        EXPECT_EQ(x, px * 16 - c.subX);
        EXPECT_EQ(y, py * 16 - c.subY);
        EXPECT_EQ(p.Changed, 1);
        p.Changed = 0;
        Frames(1);
        // Picking the same point again is not a change.
        EXPECT_EQ(p.Changed, 0) << "the same point again changes nothing";
        window.Send(platform::WM_LBUTTONUP, 0, (uintptr_t(mouseY) << 16) | uintptr_t(mouseX));
        window.Send(platform::WM_KEYUP, c.key);
        Frames(1);
    }
}

TEST_F(EditWndTest, PickNeedsAUnitAndIsWrittenUnclampedIn64Bits) {
    SC_Main& s = *scene;
    QDXObject* object = s.GetCurrentObject();
    ASSERT_NE(object, nullptr);
    tagPOINT area{};
    ASSERT_TRUE(s.drawWnd.GetScreenPos(&area));
    const auto pick = [&](QRKWEditWnd2& p, int32_t dx, int32_t dy) {
        p.PickInput = 43;
        window.cursorX = area.x + dx;
        window.cursorY = area.y + dy;
        window.Send(platform::WM_KEYDOWN, 'S');
        // The button message carries area + 5, yet the expected values use the window's cursor at
        // area + dx. The pick follows the cursor, not the message's coordinates.
        window.Send(platform::WM_LBUTTONDOWN, 1, (uintptr_t(area.y + 5) << 16) | uintptr_t(area.x + 5));
        Frames(2);
        window.Send(platform::WM_LBUTTONUP, 0, 0);
        window.Send(platform::WM_KEYUP, 'S');
        Frames(1);
    };
    QRKWEditWnd2& none = MakePair(0);
    pick(none, 40, 30);
    EXPECT_EQ(none.Changed, 0) << "a free-text pair never follows the mouse";

    // Unit 2 at scale 0.01: p x 10000 is beyond 32 bits.
    object->ScaleX = 0.01;
    object->ScaleY = 0.01;
    const int64_t px = int64_t{s.drawWnd.GetScrollX()} + 2500;
    const int64_t py = int64_t{s.drawWnd.GetScrollY()} + 30;
    QRKWEditWnd2& p = MakePair(2);
    int32_t x = 0, y = 0;
    double dx = 0;
    p.BoundInt1 = &x;
    p.BoundInt2 = &y;
    p.BoundDouble1 = &dx;
    p.Max1 = 1;
    pick(p, 2500, 30);
    // With the scroll at 0: px = 2500, 2500 / 0.01 = 250000, x 10000 / 100 gives vx = 25000000. vx
    // x 100 = 2.5e9 exceeds INT32_MAX. x becomes 250000, and Max1 = 1 is not applied.
    const int64_t vx = int64_t(double(px) / 0.01) * 10000 / 100;
    EXPECT_GT(vx * 100, int64_t{INT32_MAX});
    EXPECT_EQ(x, vx / 100) << "unclamped";
    EXPECT_DOUBLE_EQ(dx, double(vx) / 100.0);
    EXPECT_EQ(y, (int64_t(double(py) / 0.01) * 10000 / 100) / 100);
    object->ScaleX = 1;
    object->ScaleY = 1;
}

}  // namespace
