// The scene's shared operations: the copied image and its built-in object, the
// paste image with its mirror and turns, the factor list's visibility, the
// object chosen in the object list, and cutting a name on a character
// boundary.
#include <gtest/gtest.h>

#include <string>

#include "editor/Scene.h"
#include "tests/editor/EditorTestSupport.h"

namespace editortest {
namespace {

// "メモリが不足しています"
constexpr char kOutOfMemory[] =
    "\x83\x81\x83\x82\x83\x8A\x82\xAA\x95s\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7";

class SceneOperationsTest : public EditorSceneTest {
protected:
    QDXObject* Copied() { return scene->document.FindObject(SC_Main::kCopiedImageName); }
    // A w x h bitmap named `name` whose pixel (x, y) is 0xFF000000 | x << 8 | y.
    QDXObject* MakeSource(const char* name, int32_t w, int32_t h) { return MakeBitmapObject(*scene, name, w, h, Source); }
    static uint32_t Source(int32_t x, int32_t y) { return 0xFF000000u | (uint32_t(x) << 8) | uint32_t(y); }
};

TEST_F(SceneOperationsTest, CopiedImageObjectShowsTheCopyBuffer) {
    Enter();
    SC_Main& s = *scene;
    // Nothing copied yet: a transparent pixel, drawn.
    QDXObject* copied = Copied();
    ASSERT_NE(copied, nullptr);
    CStr_base<64> message;
    ASSERT_TRUE(copied->Render(false, &message));
    EXPECT_EQ(copied->Canvas.GetWidth(), 1);
    EXPECT_EQ(copied->Canvas.GetHeight(), 1);
    EXPECT_EQ(*copied->Canvas.PixelAt(0, 0), 0u);
    EXPECT_EQ(copied->RenderState, QDXObject::kDrawn);

    // A 30 x 20 area copied: the object is that image.
    ASSERT_TRUE(s.CopyBuffer.Create(30, 20, false));
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x) *s.CopyBuffer.PixelAt(x, y) = Source(x, y);
    copied->RenderState = QDXObject::kNotDrawn;
    ASSERT_TRUE(copied->Render(false, &message));
    EXPECT_EQ(copied->Width, 30);
    EXPECT_EQ(copied->Height, 20);
    ASSERT_EQ(copied->Canvas.GetWidth(), 30);
    ASSERT_EQ(copied->Canvas.GetHeight(), 20);
    EXPECT_EQ(*copied->Canvas.PixelAt(29, 19), Source(29, 19));
    EXPECT_EQ(*copied->Canvas.PixelAt(3, 7), Source(3, 7));

    // A factor of another object drawing "(コピーした画像)" draws the copy.
    CSprite* canvas = nullptr;
    ASSERT_TRUE(s.document.RenderObject(SC_Main::kCopiedImageName, &canvas, false, nullptr));
    EXPECT_EQ(canvas, &copied->Canvas);
}

// A copy whose size no canvas may have: the object is not drawn, whether or not
// the renderer gives a message text (it used to answer drawn, showing the old
// canvas, when none was given).
TEST_F(SceneOperationsTest, CopiedImageThatCannotBeMadeIsNotDrawn) {
    Enter();
    SC_Main& s = *scene;
    QDXObject* copied = Copied();
    ASSERT_TRUE(s.CopyBuffer.Create(600000, 1, false));
    CStr_base<64> message;
    EXPECT_FALSE(SC_Main::RenderCopiedImageObject(copied, false, &message));
    EXPECT_STREQ(message.GetText(), kOutOfMemory);
    EXPECT_FALSE(SC_Main::RenderCopiedImageObject(copied, false, nullptr));
    EXPECT_FALSE(copied->Render(false, nullptr));
    EXPECT_NE(copied->RenderState, QDXObject::kDrawn);
}

TEST_F(SceneOperationsTest, PasteImageIsTheSourceMirroredAndTurned) {
    Enter();
    SC_Main& s = *scene;
    MakeSource("src", 20, 30);
    s.PasteSourceName.Assign("src");
    s.SelectionWidth = 30;
    s.SelectionHeight = 20;
    struct Case {
        const char* name;
        uint32_t flags;
        // Where the paste image's pixel (x, y) comes from in the 20 x 30 source.
        int32_t (*sourceX)(int32_t x, int32_t y);
        int32_t (*sourceY)(int32_t x, int32_t y);
    };
    const Case cases[] = {
        // One quarter turn clockwise: paste (x, y) shows source (y, 29 - x).
        {"a quarter turn", 0x100 | (1u << 2), [](int32_t, int32_t y) { return y; },
         [](int32_t x, int32_t) { return 29 - x; }},
        // Mirrored left-right first, then turned.
        {"mirror left-right, then a quarter turn", 0x100 | (1u << 2) | 1u,
         [](int32_t, int32_t y) { return 19 - y; }, [](int32_t x, int32_t) { return 29 - x; }},
        // Three quarter turns: paste (x, y) shows source (19 - y, x).
        {"three quarter turns", 0x100 | (3u << 2), [](int32_t, int32_t y) { return 19 - y; },
         [](int32_t x, int32_t) { return x; }},
    };
    for (const Case& c : cases) {
        s.PasteFlags = c.flags;
        ASSERT_TRUE(s.RefreshCopiedImage()) << c.name;
        ASSERT_EQ(s.PasteImage.GetWidth(), 30) << c.name;
        ASSERT_EQ(s.PasteImage.GetHeight(), 20) << c.name;
        int32_t wrong = 0;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 30; ++x)
                if (*s.PasteImage.PixelAt(x, y) != Source(c.sourceX(x, y), c.sourceY(x, y))) ++wrong;
        EXPECT_EQ(wrong, 0) << c.name;
    }

    // Without a turn the source is cut to the selection: what lies outside
    // the source stays transparent.
    s.PasteFlags = 0x100 | 2u;  // top-bottom
    ASSERT_TRUE(s.RefreshCopiedImage());
    EXPECT_EQ(*s.PasteImage.PixelAt(5, 0), Source(5, 19));
    EXPECT_EQ(*s.PasteImage.PixelAt(25, 3), 0u);
}

TEST_F(SceneOperationsTest, MissingPasteSourceGivesATransparentPixel) {
    Enter();
    SC_Main& s = *scene;
    s.PasteSourceName.Assign("nothing here");
    s.SelectionWidth = 30;
    s.SelectionHeight = 20;
    EXPECT_FALSE(s.RefreshCopiedImage());
    ASSERT_EQ(s.PasteImage.GetWidth(), 1);
    ASSERT_EQ(s.PasteImage.GetHeight(), 1);
    EXPECT_EQ(*s.PasteImage.PixelAt(0, 0), 0u);
    // A selection the paste image cannot have: a transparent pixel as well.
    MakeSource("src", 4, 4);
    s.PasteSourceName.Assign("src");
    s.SelectionWidth = 600000;
    EXPECT_FALSE(s.RefreshCopiedImage());
    EXPECT_EQ(s.PasteImage.GetWidth(), 1);
}

TEST_F(SceneOperationsTest, FactorListShowsForRecipeObjectsOnly) {
    Enter();
    SC_Main& s = *scene;
    QDXObject* master = s.GetCurrentObject();
    QDXObject* bitmap = MakeSource("B", 4, 4);
    s.factorWnd.AttachObject(bitmap);
    EXPECT_TRUE(s.UpdateFactorWndVisibility());
    EXPECT_FALSE(s.factorWnd.IsVisible());
    s.factorWnd.AttachObject(master);
    s.UpdateFactorWndVisibility();
    EXPECT_TRUE(s.factorWnd.IsVisible());
    s.factorWnd.AttachObject(nullptr);
    s.UpdateFactorWndVisibility();
    EXPECT_FALSE(s.factorWnd.IsVisible());
}

TEST_F(SceneOperationsTest, SelectedObjectNameIsTheGroupPathAndTheRow) {
    Enter();
    SC_Main& s = *scene;
    MakeSource("B", 4, 4);
    s.BuildObjectList();
    CStr_base<64> out("unchanged");
    EXPECT_FALSE(s.GetSelectedObjectName(&out));
    EXPECT_STREQ(out.GetText(), "unchanged");
    ASSERT_STREQ(s.objectListPopup.GetItem(1)->content.Text().GetText(), "B") << "Master, B, then the built-ins";
    ASSERT_TRUE(s.objectListPopup.SelectRow(1));
    EXPECT_TRUE(s.GetSelectedObjectName(&out));
    EXPECT_STREQ(out.GetText(), "B");
    s.groupPath.Assign("a!b!");
    EXPECT_TRUE(s.GetSelectedObjectName(&out));
    EXPECT_STREQ(out.GetText(), "a!b!B");
}

TEST_F(SceneOperationsTest, RedrawObjectPreparesTheEditorsRender) {
    Enter();
    SC_Main& s = *scene;
    QDXObject* master = s.document.FindObject("Master");
    EXPECT_TRUE(s.RedrawObject("Master", 0));
    EXPECT_EQ(s.document.EditedFactor, master->Factors.GetAt(0));
    EXPECT_TRUE(master->CacheActive);
    EXPECT_FALSE(s.RedrawObject("Master", 5)) << "no factor 5";
    EXPECT_FALSE(s.RedrawObject("missing", 0));
}

TEST(NameTruncate, CutsOnACharacterBoundary) {
    struct Case {
        const char* name;
        const char* text;
        uint32_t n;
        const char* result;
    };
    const Case cases[] = {
        {"inside a character whose second byte is a lead byte: kept whole", "ab\x81\x81z", 3, "ab\x81\x81"},
        {"before the character", "ab\x81\x81z", 2, "ab"},
        {"after the character", "ab\x81\x81z", 4, "ab\x81\x81"},
        {"a run of two characters, cut after the first", "\x81\x81\x81\x81", 2, "\x81\x81"},
        {"a run of two characters, inside the second", "\x81\x81\x81\x81", 3, "\x81\x81\x81\x81"},
        {"a plain second byte", "\x95\x5C\x8E\xA6!x", 1, "\x95\x5C"},
        {"nothing", "abc", 0, ""},
        {"the whole text", "abc", 3, "abc"},
        {"a lone lead byte at the end stays alone", "ab\x81", 3, "ab\x81"},
    };
    for (const Case& c : cases) {
        CStr_base<64> s(c.text);
        s.Truncate(c.n);
        EXPECT_STREQ(s.GetText(), c.result) << c.name;
        EXPECT_EQ(s.GetLength(), int32_t(std::strlen(c.result))) << c.name;
    }
    CStr_base<64> s("ab");
    EXPECT_THROW(s.Truncate(3), int);
    CStr_base<64> empty;
    empty.Truncate(0);
    EXPECT_EQ(empty.GetLength(), 0);
}

}  // namespace
}  // namespace editortest
