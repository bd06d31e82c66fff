// The object properties dialog in edit mode: OK turns the object into the
// kind and source chosen, journalled so that one undo gives the document back
// exactly and redo makes the change again; refusals show their message, keep
// the dialog open and leave the document as it was; a new name is applied
// last, with or without the references following it. The object is bound to
// the factor list and the method editor throughout, as the editor has it.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/dialog/EditObjectDlg.h"
#include "editor/method/FactorBinding.h"
#include "imagefiles/ImageFiles.h"
#include "tests/app/dialog/ObjectDialogTestSupport.h"
#include "tests/raster/RasterTestSupport.h"

namespace edit_object_change_test {
namespace {

using object_dialog_test::Folder;
using object_dialog_test::ObjectDialogFixture;
using testsupport::FakeDialog;
using D = CEditObjectDlg;

// A recipe of 640 x 480: red with a blue square in its bottom-right corner.
constexpr char kPicture[] = "Render(640,480,0,array(Fill(0,0,640,480,ff0000,255),Fill(600,440,40,40,ff,255))";

// Refusals are checked by comparing the last message box text byte for byte, so each of these must
// match the dialog's wording exactly; this one is expected for a width of 0, 6001 or text that is
// not wholly a number.
constexpr char kBadSize[] = "指定された大きさが無効です。\n1～6000の範囲を指定してください。";
// Shared by several refusals: a missing image or document file, a path holding a double quote, a
// reference that is not one file and one object, and an object that does not draw.
constexpr char kReadFailed[] = "指定されたファイルを読み込めませんでした。";
// Expected only when the chosen copy source's written definition cannot be read back in.
constexpr char kChangeFailed[] = "オブジェクトの変更に失敗しました。";
// Expected when the typed name is already used by another object of the document.
constexpr char kNameTaken[] = "指定した名前のオブジェクトは既に存在しています。\n別の名前を指定してください。";
// Asked after a rename; the fake boxes answer it from `boxes.answers`, where yes and no both go on
// and cancel refuses the whole OK.
constexpr char kRenameQuestion[] =
    "オブジェクト名が変更されました。\nこのオブジェクトを参照しているリンクを追跡して更新しますか？";

using Pixels = std::vector<uint32_t>;

// Whole canvases as vectors, so that one EXPECT_EQ compares size and every pixel at once.
Pixels PixelsOf(const CSprite& sprite) {
    return raster_test::Pixels(sprite);
}

// A ready bitmap of w x h in any document, opaque (a lossless round trip
// keeps it exactly).
void MakeBitmap(CQDXCtrl& document, const char* name, int32_t w, int32_t h) {
    // An ASSERT failing here returns from this helper only, not from the calling test; the recipe
    // text just gives the object a name before it is turned into a bitmap below.
    ASSERT_TRUE(document.AddObjectFromText(name, object_dialog_test::kRecipe));
    QDXObject* object = document.FindObject(name);
    // Kind, factors, canvas and state are set directly, so no journal record is made for this
    // bitmap.
    object->Kind = QDXObject::kBitmap;
    object->Factors.RemoveAll();
    // The pixel formula below gives distinct values; for example (5,3) becomes 0xFF000000 | (200 +
    // 21) = 0xFF0000DD, which a later test reads back.
    ASSERT_TRUE(object->Canvas.RecreateIfReady(w, h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) *object->Canvas.PixelAt(x, y) = 0xFF000000u | uint32_t(x * 40 + y * 7);
    // Width and Height mirror the canvas, and kImageReady marks the canvas as already drawn.
    object->Width = w;
    object->Height = h;
    object->RenderState = QDXObject::kImageReady;
}

// The bitmap pen-palette entry of `name` in a settings tree.
void SetPalette(CIniExCtrl_base<32, 32, 64>& settings, const char* name, const char* value) {
    // The section is made first so that the key has somewhere to go.
    EnsureBitmapPaletteSection(settings);
    CStr_base<64> key;
    // The key comes from the object name through the same function PaletteOf uses, so setting and
    // reading agree.
    BitmapPaletteKey(name, key);
    settings.SetString(key.GetText(), value);
}

std::string PaletteOf(CIniExCtrl_base<32, 32, 64>& settings, const char* name) {
    CStr_base<64> key;
    BitmapPaletteKey(name, key);
    // A missing key and an empty value both give "", matching Snapshot, which treats an empty key
    // as no palette.
    const CStr_base<64>* value = settings.FindValue(key.GetText());
    return value != nullptr ? value->GetText() : "";
}

// Where two long texts part, with a little of each from there on.
std::string Difference(const std::string& a, const std::string& b) {
    // `at` ends at the first differing byte, or at the shorter length when one text is the start
    // of the other.
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    // Only when both texts ended together are they the same.
    if (at == a.size() && at == b.size()) return "equal";
    // Starts 40 bytes before the difference, or at 0 when it lies in the first 40, which keeps the
    // unsigned subtraction from wrapping; for example at = 100 shows bytes 60 to 219.
    const size_t from = at < 40 ? 0 : at - 40;
    const auto shown = [from](const std::string& text) {
        std::string out;
        // `from` never passes either size, so substr does not throw; line breaks are escaped so
        // that each text stays on one line of the failure message.
        for (const char c : text.substr(from, 160)) out += c == '\n' ? std::string("\\n") : std::string(1, c);
        return out;
    };
    return "differ at " + std::to_string(at) + ":\n  " + shown(a) + "\n  " + shown(b);
}

struct ChangeDialog : ObjectDialogFixture {
    struct Texts {
        std::string document, settings;
        // The defaulted comparison compares both strings, document first.
        bool operator==(const Texts&) const = default;
        // gtest prints a Texts through this when an equality fails, giving only the document's
        // size; Compare supplies the detail.
        friend void PrintTo(const Texts& texts, std::ostream* out) {
            *out << texts.document.size() << " bytes of document, settings \"" << texts.settings << "\"";
        }
    };
    static std::string Compare(const Texts& a, const Texts& b) {
        return "document " + Difference(a.document, b.document) + "\nsettings " + Difference(a.settings, b.settings);
    }
    // The document and its settings. A pen-palette key without a value is no
    // palette: the editor makes the section and empty keys for a bitmap it
    // shows, and an undo empties a key it cannot remove, so neither counts.
    Texts Snapshot() {
        // The settings text is rebuilt line by line, each line keeping its own line break.
        std::string settings;
        const std::string text = SettingsText();
        size_t start = 0;
        while (start < text.size()) {
            // The last line may have no line break; it is then taken to the end of the text.
            const size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
            start = end == std::string::npos ? text.size() : end + 1;
            // The length guard comes first because compare would throw for a line shorter than two
            // bytes; section headers are kept even when they end in "=\n", and a final "key=" with
            // no line break is also kept.
            if (line.size() >= 2 && line[0] != '[' && line.compare(line.size() - 2, 2, "=\n") == 0) continue;
            settings += line;
        }
        // Once empty keys are gone, a palette section with nothing left in it counts as no
        // section; only its first occurrence is removed.
        const std::string emptySection = "[BitmapPalette]\n[EndSection]\n";
        if (const size_t at = settings.find(emptySection); at != std::string::npos) settings.erase(at, emptySection.size());
        return {DocumentText(), settings};
    }

    // The editor shows `name`: object window, method editor and factor list.
    void Bind(const char* name) {
        // An ASSERT here returns from Bind only, so the test goes on without a bound object.
        QDXObject* object = Find(name);
        ASSERT_NE(object, nullptr);
        SC_Main& s = Scene();
        // The object window, method editor at factor 0 and factor list are all bound, so that
        // ExpectBindingSound has a live binding to check after each change.
        s.objectWnd.SetCurrentObject(name);
        s.Bind(object, 0);
        s.factorWnd.AttachObject(object);
    }

    // Opens the dialog for `name` and acts `script` in it; the dialog's
    // result (2 when it was left open and then cancelled).
    int32_t Edit(const char* name, testsupport::FakeDialogRunner::Script script) {
        // `dialog` is the fixture's main dialog, which the edit dialog works through.
        CEditObjectDlg dlg;
        dlg.Owner = &dialog;
        dlg.Object = Find(name);
        // The script is handed over before DoModal, which does not return until the dialog has
        // ended.
        Then(std::move(script));
        return dlg.DoModal();
    }

    // Nothing of the editor points at factors an object no longer holds.
    void ExpectBindingSound() {
        QRKWFactorMethodWnd& method = Scene().methodWnd;
        // With no factor bound there is nothing that could point into freed factors.
        if (method.Factor() == nullptr) return;
        ASSERT_NE(method.Object(), nullptr);
        ASSERT_GE(method.FactorIndex(), 0);
        // The index must be inside the object's present factor list, and the bound pointer must be
        // the factor at that index.
        ASSERT_LT(uint32_t(method.FactorIndex()), method.Object()->Factors.GetCount());
        EXPECT_EQ(method.Factor(), method.Object()->Factors.GetAt(uint32_t(method.FactorIndex())));
    }

    // After a completed OK: one undo gives `before` back exactly, redo the
    // change again.
    void ExpectUndoRedo(const Texts& before) {
        const Texts after = Snapshot();
        // A change that left the texts as they were would make the undo and redo checks below
        // prove nothing.
        EXPECT_NE(after, before);
        // Undo and redo replace factors, so the binding is checked after each.
        ASSERT_TRUE(Scene().Undo());
        ExpectBindingSound();
        const Texts undone = Snapshot();
        // Compare is only streamed on failure and names the first byte where the texts part.
        EXPECT_EQ(undone, before) << Compare(undone, before);
        ASSERT_TRUE(Scene().Redo());
        ExpectBindingSound();
        const Texts redone = Snapshot();
        EXPECT_EQ(redone, after) << Compare(redone, after);
    }

    // After a refused OK: the document as before, no record, the dialog left
    // open (and then cancelled), only `message` shown.
    void ExpectRefused(int32_t result, const Texts& before, uint32_t records, const std::string& message) {
        // 2 is the result of the cancel that follows the refused OK.
        EXPECT_EQ(result, 2);
        EXPECT_EQ(Snapshot(), before);
        // `records` is the undo count before this OK, since a test may already hold records from
        // earlier edits.
        EXPECT_EQ(Scene().UndoJournal().GetCount(), records);
        EXPECT_EQ(Scene().RedoJournal().GetCount(), 0u);
        // Only the last box is compared, because a refusal may follow an earlier question.
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown.back(), message);
        ExpectBindingSound();
    }

    // PeekFromNewest(0) needs at least one record; each caller checks the count first.
    std::string NewestRecord() { return Scene().UndoJournal().PeekFromNewest(0)->GetText(); }
};

// Presses OK, and says whether the dialog closed.
bool PressOk(FakeDialog& f) {
    f.Press(platform::IDOK);
    // A refused OK leaves `ended` false.
    return f.ended;
}

// The picture is 640 x 480; 320 x 240 keeps its top-left quarter, and 800 x 600 keeps it whole
// with transparent pixels to the right and below.
TEST(EditObjectChangeTest, VectorBecomesBitmapKeepingTheTopLeftOrGainingATransparentMargin) {
    const struct {
        int32_t w, h;
    } cases[] = {{320, 240}, {800, 600}};
    for (const auto& c : cases) {
        ChangeDialog d;
        d.Add("V", kPicture);
        d.Bind("V");
        QDXObject* object = d.Find("V");
        // The recipe is drawn first so that its colours can be sampled from the canvas.
        ASSERT_TRUE(object->Render(false, nullptr));
        const CSprite& drawn = object->Canvas;
        const uint32_t red = *drawn.PixelAt(0, 0);
        // (639, 479) lies inside the blue square drawn at 600,440 with size 40 x 40.
        const uint32_t blue = *drawn.PixelAt(639, 479);
        // Distinct colours make the corner checks below able to tell cropping from padding.
        ASSERT_NE(red, blue);
        const ChangeDialog::Texts before = d.Snapshot();

        EXPECT_EQ(d.Edit("V",
                         [&](FakeDialog& f) {
                             f.Tick(D::kBitmapKind, true);
                             f.Type(D::kBitmapWidth, std::to_string(c.w));
                             f.Type(D::kBitmapHeight, std::to_string(c.h));
                             PressOk(f);
                         }),
                  1)
            << c.w;
        EXPECT_TRUE(d.boxes.shown.empty());
        ASSERT_EQ(object->Kind, QDXObject::kBitmap);
        EXPECT_EQ(object->Factors.GetCount(), 0u);
        EXPECT_TRUE(object->IsReadyBitmap());
        ASSERT_EQ(object->Canvas.GetWidth(), c.w);
        ASSERT_EQ(object->Canvas.GetHeight(), c.h);
        EXPECT_EQ(*object->Canvas.PixelAt(0, 0), red);
        // At 320 x 240 the corner (319, 239) is still red, since the blue square was cut away; at
        // 800 x 600 the corner (799, 599) lies in the transparent margin.
        EXPECT_EQ(*object->Canvas.PixelAt(c.w - 1, c.h - 1), c.w > 640 ? 0u : red);
        if (c.w > 640) {
            EXPECT_EQ(*object->Canvas.PixelAt(639, 479), blue);
            EXPECT_EQ(*object->Canvas.PixelAt(640, 0), 0u) << "transparent margin on the right";
            EXPECT_EQ(*object->Canvas.PixelAt(0, 480), 0u) << "and at the bottom";
        }
        // The editor was let go of the freed factors and bound to the bitmap.
        EXPECT_EQ(d.Scene().methodWnd.Factor(), nullptr);
        EXPECT_EQ(d.Scene().methodWnd.Object(), object);
        ASSERT_EQ(d.Scene().UndoJournal().GetCount(), 1u);
        // The record starts with the object's old recipe, which is what undo writes back; rfind at
        // 0 tests for a prefix.
        EXPECT_EQ(d.NewestRecord().rfind("ModObject\nV\nRender(640,480,", 0), 0u);
        d.ExpectUndoRedo(before);
    }
}

// Pixels hold x + 10y, so each source pixel can be traced after the resize.
TEST(EditObjectChangeTest, BitmapResizedKeepsItsCornerAndItsStorageFormIsUndoneToo) {
    ChangeDialog d;
    d.AddBitmap("B", 4, 3, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x + 10 * y); });
    d.Bind("B");
    QDXObject* object = d.Find("B");
    ChangeDialog::Texts before = d.Snapshot();

    ASSERT_EQ(d.Edit("B",
                     [](FakeDialog& f) {
                         f.Type(D::kBitmapWidth, "6");
                         f.Type(D::kBitmapHeight, "2");
                         PressOk(f);
                     }),
              1);
    // At 6 x 2 the bitmap keeps rows 0 and 1 and gains columns 4 and 5.
    ASSERT_EQ(object->Canvas.GetWidth(), 6);
    ASSERT_EQ(object->Canvas.GetHeight(), 2);
    // (3, 1) keeps its value 3 + 10 = 13 = 0x0D; (4, 0) is a new column and stays transparent 0.
    EXPECT_EQ(*object->Canvas.PixelAt(3, 1), 0xFF00000Du);
    EXPECT_EQ(*object->Canvas.PixelAt(4, 0), 0u);
    EXPECT_EQ(object->Width, 6);
    d.ExpectUndoRedo(before);

    // The same size again changes nothing and records nothing; the storage
    // form alone is a change of the definition, recorded as one. (The redo
    // left the bitmap to be decoded when next drawn, as the editor would.)
    ASSERT_TRUE(object->Render(false, nullptr));
    // The count is taken after the earlier undo and redo, so both comparisons below are against
    // it.
    const uint32_t records = d.Scene().UndoJournal().GetCount();
    // OK with nothing changed still returns 1 but adds no record.
    ASSERT_EQ(d.Edit("B", [](FakeDialog& f) { PressOk(f); }), 1);
    EXPECT_EQ(d.Scene().UndoJournal().GetCount(), records);
    // `before` is retaken because the earlier resize is now part of the document.
    before = d.Snapshot();
    ASSERT_TRUE(object->CompleteSave) << "a new object keeps the colours under transparent pixels";
    ASSERT_EQ(d.Edit("B",
                     [](FakeDialog& f) {
                         // Unticking the complete-save box is the only change made in this edit.
                         f.Tick(D::kCompleteSave, false);
                         PressOk(f);
                     }),
              1);
    EXPECT_FALSE(object->CompleteSave);
    EXPECT_EQ(d.Scene().UndoJournal().GetCount(), records + 1);
    // The bitmap's definition is now written in the WebP form.
    EXPECT_NE(d.DocumentText().find("\nB=WebP(\""), std::string::npos);
    d.ExpectUndoRedo(before);
}

TEST(EditObjectChangeTest, SizesOutsideOneTo6000AreRefused) {
    // "12abc" is refused like "x": a leading number with text after it does not count as a size.
    for (const char* size : {"0", "6001", "x", "12abc"}) {
        ChangeDialog d;
        d.Add("V", kPicture);
        d.Bind("V");
        const ChangeDialog::Texts before = d.Snapshot();
        const int32_t result = d.Edit("V", [&](FakeDialog& f) {
            f.Type(D::kVectorWidth, size);
            // Checked inside the script because the refused OK must leave the dialog open while
            // the script still runs.
            EXPECT_FALSE(PressOk(f)) << size;
        });
        // No record is expected, as the document held none before.
        d.ExpectRefused(result, before, 0, kBadSize);
    }
}

// The bitmap becomes a recipe whose factor list the dialog rebuilds and binds.
TEST(EditObjectChangeTest, BitmapBecomesRecipeOfTheSizeAskedWithItsFactorBound) {
    ChangeDialog d;
    d.AddBitmap("B", 4, 3, [](int32_t, int32_t) { return 0xFF123456u; });
    d.Bind("B");
    const ChangeDialog::Texts before = d.Snapshot();
    ASSERT_EQ(d.Edit("B",
                     [](FakeDialog& f) {
                         f.Tick(D::kVectorKind, true);
                         f.Type(D::kVectorWidth, "30");
                         f.Type(D::kVectorHeight, "20");
                         f.Tick(D::kHighQuality, false);
                         PressOk(f);
                     }),
              1);
    QDXObject* object = d.Find("B");
    EXPECT_EQ(object->Kind, QDXObject::kVector);
    EXPECT_EQ(object->Width, 30);
    EXPECT_EQ(object->Height, 20);
    // Unticking the quality box sets FastDraw.
    EXPECT_TRUE(object->FastDraw) << "quality switch off";
    ASSERT_EQ(object->Factors.GetCount(), 1u);
    // The method editor is rebound to the recipe's new factor, not left on the bitmap.
    EXPECT_EQ(d.Scene().methodWnd.Factor(), object->Factors.GetAt(0)) << "factor list rebuilt, row 0 bound";
    EXPECT_EQ(d.Scene().factorWnd.GetSelectedIndex(), 0);
    d.ExpectUndoRedo(before);
}

// A bitmap taking itself as source records a NOP and changes no text; a recipe taking itself is
// refused.
TEST(EditObjectChangeTest, ItselfAsSourceIsANopForABitmapAndRefusedForARecipe) {
    ChangeDialog d;
    d.AddBitmap("B", 4, 3, [](int32_t, int32_t) { return 0xFF0000FFu; });
    d.Add("V", kPicture);
    const auto chooseItself = [](const char* name) {
        return [name](FakeDialog& f) {
            f.Tick(D::kBitmapKind, true);
            f.Tick(D::kSourceObject, true);
            // The item is found by its name, since each call passes a different object; at throws
            // if the list control does not exist.
            const auto& items = f.controls.at(D::kSourceObjectList).items;
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i] == name) f.Choose(D::kSourceObjectList, int32_t(i));
            PressOk(f);
        };
    };
    d.Bind("B");
    ChangeDialog::Texts before = d.Snapshot();
    ASSERT_EQ(d.Edit("B", chooseItself("B")), 1);
    EXPECT_EQ(d.Snapshot(), before);
    // The NOP still counts as one undo record, though nothing in the document changed.
    ASSERT_EQ(d.Scene().UndoJournal().GetCount(), 1u);
    EXPECT_EQ(d.NewestRecord().rfind("NOP\n", 0), 0u);
    EXPECT_TRUE(d.boxes.shown.empty());

    d.Bind("V");
    before = d.Snapshot();
    const int32_t result = d.Edit("V", chooseItself("V"));
    // 1 is passed because the bitmap's NOP record is still in the journal.
    d.ExpectRefused(result, before, 1, "変更しようとしているオブジェクトをビットマップ化することはできません。");
    EXPECT_EQ(d.Find("V")->Kind, QDXObject::kVector);
}

TEST(EditObjectChangeTest, AnotherObjectAsSourceAsksWhetherItsPaletteComesToo) {
    // Yes copies the source's palette, no copies only its pixels, and cancel changes nothing and
    // leaves the dialog open.
    const struct {
        int32_t answer;
        bool changed, palette;
    } cases[] = {
        {platform::IDYES, true, true},
        {platform::IDNO, true, false},
        {platform::IDCANCEL, false, false},
    };
    for (const auto& c : cases) {
        ChangeDialog d;
        d.AddBitmap("S", 5, 2, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 3 + y); });
        d.Add("T", kPicture);
        // The palette is set before the snapshot, so it is part of the document state undo must
        // restore.
        SetPalette(d.Scene().documentSettings, "S", "pens-of-S");
        d.Bind("T");
        const ChangeDialog::Texts before = d.Snapshot();
        d.boxes.answers = {c.answer};
        const int32_t result = d.Edit("T", [](FakeDialog& f) {
            f.Tick(D::kBitmapKind, true);
            f.Tick(D::kSourceObject, true);
            f.Choose(D::kSourceObjectList, 2);  // Master, T, then the bitmap S
            PressOk(f);
        });
        ASSERT_GE(d.boxes.shown.size(), 1u) << c.answer;
        EXPECT_EQ(d.boxes.shown[0], "ビットマップパレットもコピーしますか？");
        // The mask drops icon and other flags and leaves only the button set.
        EXPECT_EQ(d.boxes.types[0] & platform::MB_TYPEMASK, platform::MB_YESNOCANCEL);
        QDXObject* target = d.Find("T");
        if (!c.changed) {
            EXPECT_EQ(result, 2);
            EXPECT_EQ(d.Snapshot(), before);
            // A cancelled question adds no record.
            EXPECT_EQ(d.Scene().UndoJournal().GetCount(), 0u);
            d.ExpectBindingSound();
            continue;
        }
        ASSERT_EQ(result, 1) << c.answer;
        ASSERT_EQ(target->Kind, QDXObject::kBitmap);
        EXPECT_EQ(PixelsOf(target->Canvas), PixelsOf(d.Find("S")->Canvas));
        // Only a yes gives T the source's pen palette; otherwise it has none.
        EXPECT_EQ(PaletteOf(d.Scene().documentSettings, "T"), c.palette ? "pens-of-S" : "") << c.answer;
        d.ExpectUndoRedo(before);
    }
}

TEST(EditObjectChangeTest, ImageFileAndClipboardGiveTheirPictures) {
    Folder folder;
    CSprite image;
    // A 7 x 5 image with pixels (x << 16) | (y << 4), so each position has its own colour.
    ASSERT_TRUE(image.CreateWithinLimits(7, 5, true));
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x) *image.PixelAt(x, y) = 0xFF000000u | uint32_t(x << 16 | y << 4);
    const std::string path = folder / "pic.bmp";
    ASSERT_TRUE(SaveBMP(image, path.c_str()));
    CSprite expected;
    // The expected picture is what the loader reads back from the BMP, not the image in memory.
    ASSERT_TRUE(LoadImageFile(path.c_str(), expected));

    // A 3 x 2 image whose pixel (x, y) is 0xFF102030 + 16x + y.
    QImage copied(3, 2, QImage::Format_ARGB32);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) copied.setPixel(x, y, 0xFF102030u + uint32_t(x * 16 + y));

    const struct {
        const char* name;
        int32_t source;
        bool clipboard;
    } cases[] = {{"image file", D::kSourceImage, false}, {"clipboard", D::kSourceClipboard, true}};
    for (const auto& c : cases) {
        ChangeDialog d;
        d.Add("V", kPicture);
        d.Bind("V");
        // The clipboard is filled before the snapshot and for that case only.
        if (c.clipboard) QGuiApplication::clipboard()->setImage(copied);
        const ChangeDialog::Texts before = d.Snapshot();
        ASSERT_EQ(d.Edit("V",
                         [&](FakeDialog& f) {
                             f.Tick(D::kBitmapKind, true);
                             f.Tick(c.source, true);
                             // The path is typed in both cases; with the clipboard chosen, the 3 x
                             // 2 copied image is what arrives.
                             f.SetText(D::kSourceImagePath, path.c_str());
                             PressOk(f);
                         }),
                  1)
            << c.name;
        const CSprite& canvas = d.Find("V")->Canvas;
        if (c.clipboard) {
            ASSERT_EQ(canvas.GetWidth(), 3);
            // (2, 1) gives 0xFF102030 + 2 * 16 + 1 = 0xFF102030 + 33.
            EXPECT_EQ(*canvas.PixelAt(2, 1), 0xFF102030u + 33u);
        } else {
            EXPECT_EQ(PixelsOf(canvas), PixelsOf(expected));
        }
        d.ExpectUndoRedo(before);
    }
    // Cleared so that this test's image does not reach later tests through the shared clipboard.
    QGuiApplication::clipboard()->clear();

    // Nothing to read: the message, nothing changed.
    const struct {
        const char* name;
        int32_t source;
        std::string path;
        const char* message;
    } refusals[] = {
        {"no file named", D::kSourceImage, "", "コピー元のファイル名を指定してください。"},
        {"missing file", D::kSourceImage, folder / "missing.bmp", kReadFailed},
        {"no picture copied", D::kSourceClipboard, "", "クリップボードから画像を読み込めませんでした。"},
    };
    // Text without an image is on the clipboard, so the clipboard refusal has no picture to read.
    QGuiApplication::clipboard()->setText("text only");
    for (const auto& r : refusals) {
        ChangeDialog d;
        d.Add("V", kPicture);
        d.Bind("V");
        const ChangeDialog::Texts before = d.Snapshot();
        const int32_t result = d.Edit("V", [&](FakeDialog& f) {
            f.Tick(D::kBitmapKind, true);
            f.Tick(r.source, true);
            f.SetText(D::kSourceImagePath, r.path.c_str());
            PressOk(f);
        });
        d.ExpectRefused(result, before, 0, r.message);
    }
    // Cleared again so the text does not reach later tests.
    QGuiApplication::clipboard()->clear();
}

// Another document with a bitmap P (palette entry "pens-of-P"), a recipe R,
// saved as `path`.
void WriteOtherDocument(const std::string& path) {
    CQDXCtrl other;
    // Its pixel (5, 3) becomes 0xFF0000DD through MakeBitmap's formula.
    MakeBitmap(other, "P", 6, 4);
    ASSERT_TRUE(other.AddObjectFromText("R", "Render(16,8,0,array(Fill(0,0,16,8,ff00,255))"));
    CIniExCtrl_base<32, 32, 64> settings;
    // The palette lives in the other document's own settings, which are written into its metadata
    // below.
    SetPalette(settings, "P", "pens-of-P");
    CStr_base<1024> metadata;
    // An ASSERT failing here returns from this helper only; the tests that use the file then fail
    // on reading it.
    ASSERT_TRUE(settings.WriteSectionToString(metadata, settings.GetRoot(), 0, false));
    other.MetaData.AssignString(metadata);
    ASSERT_TRUE(other.SaveFile(path.c_str()));
}

// A reference is "file?object", here naming bitmap P in the saved document.
TEST(EditObjectChangeTest, OtherDocumentsObjectAsSourceWarnsThatOnlyItsPensComeAlong) {
    Folder folder;
    const std::string path = folder / "other.qdx";
    WriteOtherDocument(path);
    for (const int32_t answer : {platform::IDYES, platform::IDNO}) {
        ChangeDialog d;
        d.Add("V", kPicture);
        d.Bind("V");
        const ChangeDialog::Texts before = d.Snapshot();
        d.boxes.answers = {answer};
        ASSERT_EQ(d.Edit("V",
                         [&](FakeDialog& f) {
                             f.Tick(D::kBitmapKind, true);
                             f.Tick(D::kSourceDocument, true);
                             f.SetText(D::kSourceDocumentReference, (path + "?P").c_str());
                             PressOk(f);
                         }),
                  1);
        ASSERT_EQ(d.boxes.shown.size(), 1u);
        // This question adds a second line to the one asked for a same-document source, noting
        // that the file's overall palette is not copied.
        EXPECT_EQ(d.boxes.shown[0],
                  "ビットマップパレットもコピーしますか？\n[注意]ファイル全体のパレットはコピーされません。");
        QDXObject* object = d.Find("V");
        EXPECT_EQ(object->Kind, QDXObject::kBitmap);
        ASSERT_EQ(object->Canvas.GetWidth(), 6);
        EXPECT_EQ(*object->Canvas.PixelAt(5, 3), 0xFF000000u | uint32_t(5 * 40 + 3 * 7));
        // Only a yes brings the other document's "pens-of-P".
        EXPECT_EQ(PaletteOf(d.Scene().documentSettings, "V"), answer == platform::IDYES ? "pens-of-P" : "");
        d.ExpectUndoRedo(before);
    }
}

TEST(EditObjectChangeTest, ImageLinkTakesThePathAsWrittenOrLeavesTheObjectToBeDrawnAgain) {
    Folder folder;
    CSprite image;
    ASSERT_TRUE(image.CreateWithinLimits(3, 3, true));
    const std::string good = folder / "link.bmp";
    ASSERT_TRUE(SaveBMP(image, good.c_str()));
    // A file that can be read, but whose name a link could never hold.
    const std::string quoted = folder / "say\"cheese\".bmp";
    ASSERT_TRUE(SaveBMP(image, quoted.c_str()));

    {
        ChangeDialog d;
        d.Add("V", kPicture);
        d.Bind("V");
        const ChangeDialog::Texts before = d.Snapshot();
        ASSERT_EQ(d.Edit("V",
                         [&](FakeDialog& f) {
                             f.Tick(D::kLinkKind, true);
                             f.SetText(D::kLinkImagePath, good.c_str());
                             PressOk(f);
                         }),
                  1);
        QDXObject* object = d.Find("V");
        EXPECT_EQ(object->Kind, QDXObject::kImageLink);
        EXPECT_STREQ(object->LinkPath.GetText(), good.c_str());
        // A good image link is read and drawn at once, ready at 3 pixels wide.
        EXPECT_EQ(object->RenderState, QDXObject::kImageReady);
        EXPECT_EQ(object->Canvas.GetWidth(), 3);
        EXPECT_EQ(object->Factors.GetCount(), 0u);
        d.ExpectUndoRedo(before);
    }
    const struct {
        const char* name;
        std::string path;
        const char* message;
    } refusals[] = {
        {"empty", "", "リンク先のファイル名を指定してください。"},
        {"missing", folder / "missing.bmp", kReadFailed},
        {"double quote", quoted, kReadFailed},
    };
    for (const auto& r : refusals) {
        ChangeDialog d;
        d.Add("V", kPicture);
        d.Bind("V");
        // Drawn first so that the state change after a refused read can be seen.
        ASSERT_TRUE(d.Find("V")->Render(false, nullptr));
        const ChangeDialog::Texts before = d.Snapshot();
        const int32_t result = d.Edit("V", [&](FakeDialog& f) {
            f.Tick(D::kLinkKind, true);
            f.SetText(D::kLinkImagePath, r.path.c_str());
            PressOk(f);
        });
        d.ExpectRefused(result, before, 0, r.message);
        QDXObject* object = d.Find("V");
        EXPECT_EQ(object->Kind, QDXObject::kVector) << r.name;
        // Only refusals that tried to read the file set the object back to be drawn; the empty
        // path is checked for texts only.
        if (std::string(r.message) == kReadFailed) {
            EXPECT_EQ(object->RenderState, QDXObject::kNotDrawn) << r.name;
        }
    }
}

TEST(EditObjectChangeTest, DocumentLinkThatDoesNotDrawKeepsTheOldDefinition) {
    Folder folder;
    const std::string path = folder / "other.qdx";
    WriteOtherDocument(path);
    {
        ChangeDialog d;
        d.Add("V", kPicture);
        d.Bind("V");
        const ChangeDialog::Texts before = d.Snapshot();
        ASSERT_EQ(d.Edit("V",
                         [&](FakeDialog& f) {
                             f.Tick(D::kLinkKind, true);
                             f.Tick(D::kLinkDocument, true);
                             f.SetText(D::kLinkDocumentReference, (path + "?R").c_str());
                             PressOk(f);
                         }),
                  1);
        QDXObject* object = d.Find("V");
        // The link reads R from the other document, so the canvas takes R's width of 16.
        EXPECT_EQ(object->Kind, QDXObject::kDocumentLink);
        EXPECT_EQ(object->RenderState, QDXObject::kImageReady);
        EXPECT_EQ(object->Canvas.GetWidth(), 16);
        d.ExpectUndoRedo(before);
    }
    // The object that does not draw, a reference that is not "file?object",
    // and one no link could hold: refused, the old definition kept whole.
    const struct {
        std::string reference;
        const char* message;
    } refusals[] = {
        {"", "コピー元のファイル名を指定してください。"},
        {path + "?Missing", kReadFailed},
        {folder / "missing.qdx?R", kReadFailed},
        {path, kReadFailed},
        {path + "?R?again", kReadFailed},
        {folder / "a\"b.qdx?R", kReadFailed},
    };
    for (const auto& r : refusals) {
        ChangeDialog d;
        d.Add("V", kPicture);
        d.Bind("V");
        const ChangeDialog::Texts before = d.Snapshot();
        const int32_t result = d.Edit("V", [&](FakeDialog& f) {
            f.Tick(D::kLinkKind, true);
            f.Tick(D::kLinkDocument, true);
            f.SetText(D::kLinkDocumentReference, r.reference.c_str());
            PressOk(f);
        });
        d.ExpectRefused(result, before, 0, r.message);
        EXPECT_EQ(d.Find("V")->Kind, QDXObject::kVector) << r.reference;
        // The old recipe stays bound at its first factor, so nothing points at factors a failed
        // change could have freed.
        EXPECT_EQ(d.Scene().methodWnd.Factor(), d.Find("V")->Factors.GetAt(0)) << r.reference;
    }
}

// A copy brings a bitmap's pen palette along with no question: from this document's settings or
// from the other document's metadata.
TEST(EditObjectChangeTest, CopiesTakeTheDefinitionAndABitmapsPensWithoutAsking) {
    Folder folder;
    const std::string path = folder / "other.qdx";
    WriteOtherDocument(path);
    const struct {
        const char* name;
        bool other;
        const char* palette;
    } cases[] = {{"this document", false, "pens-of-S"}, {"another document", true, "pens-of-P"}};
    for (const auto& c : cases) {
        ChangeDialog d;
        d.AddBitmap("S", 3, 2, [](int32_t x, int32_t) { return 0xFF000000u | uint32_t(x); });
        d.Add("T", kPicture);
        SetPalette(d.Scene().documentSettings, "S", "pens-of-S");
        d.Bind("T");
        const ChangeDialog::Texts before = d.Snapshot();
        ASSERT_EQ(d.Edit("T",
                         [&](FakeDialog& f) {
                             f.Tick(D::kCopyKind, true);
                             if (c.other) {
                                 f.Tick(D::kCopyDocument, true);
                                 f.SetText(D::kCopyDocumentReference, (path + "?P").c_str());
                             } else {
                                 f.Choose(D::kCopyObjectList, 2);  // Master, T, S
                             }
                             PressOk(f);
                         }),
                  1)
            << c.name;
        // No box at all is expected, not even the palette question a bitmap source asks.
        EXPECT_TRUE(d.boxes.shown.empty()) << c.name;
        EXPECT_EQ(d.Find("T")->Kind, QDXObject::kBitmap);
        EXPECT_EQ(PaletteOf(d.Scene().documentSettings, "T"), c.palette);
        d.ExpectBindingSound();
        d.ExpectUndoRedo(before);
    }
}

// Each refusal must leave T's two factors and its binding as they were.
TEST(EditObjectChangeTest, RefusedCopyLeavesTheObjectWholeAndBound) {
    Folder folder;
    const std::string path = folder / "other.qdx";
    WriteOtherDocument(path);
    const struct {
        const char* name;
        bool other;
        std::string reference;
        const char* message;
    } cases[] = {
        {"object missing there", true, path + "?Missing", "指定されたオブジェクトを読み込めませんでした。"},
        {"file not read", true, folder / "missing.qdx?P", kReadFailed},
        {"nothing named", true, "", "コピー元のファイル名を指定してください。"},
        // Its written definition does not read back: the reader stops inside
        // the factor list, after the object's factors were already replaced.
        {"definition that does not read", false, "", kChangeFailed},
    };
    for (const auto& c : cases) {
        ChangeDialog d;
        // S's recipe is a Fill and a Copy, and the Copy factor is the second one.
        d.Add("S", "Render(8,8,0,array(Fill(0,0,1,1,0,255),Copy(0,0,1,1,\"T\",0,0))");
        // The name is set after parsing, so the written definition holds a double quote inside a
        // quoted name and does not read back.
        d.Find("S")->Factors.GetAt(1)->SourceName.Assign("a\"b");
        d.Add("T", kPicture);
        d.Bind("T");
        const ChangeDialog::Texts before = d.Snapshot();
        const int32_t result = d.Edit("T", [&](FakeDialog& f) {
            f.Tick(D::kCopyKind, true);
            if (c.other) {
                f.Tick(D::kCopyDocument, true);
                f.SetText(D::kCopyDocumentReference, c.reference.c_str());
            } else {
                f.Choose(D::kCopyObjectList, 1);  // Master, S, T
            }
            PressOk(f);
        });
        d.ExpectRefused(result, before, 0, c.message);
        QDXObject* object = d.Find("T");
        // kPicture has two Fill factors, and a refused copy keeps both.
        EXPECT_EQ(object->Factors.GetCount(), 2u) << c.name;
        EXPECT_EQ(d.Scene().methodWnd.Factor(), object->Factors.GetAt(0)) << c.name;
    }
}

// A resize typed along with a refused rename is taken back too, leaving no record and the width at
// 640.
TEST(EditObjectChangeTest, NameTakenOrRenameCancelledTakesTheSizeChangeBack) {
    const struct {
        const char* name;
        const char* newName;
        int32_t answer;
        const char* message;
    } cases[] = {
        {"name taken", "Other", platform::IDOK, kNameTaken},
        {"rename cancelled", "Fresh", platform::IDCANCEL, kRenameQuestion},
    };
    for (const auto& c : cases) {
        ChangeDialog d;
        d.Add("V", kPicture);
        // "Other" exists only so that naming V after it is refused.
        d.Add("Other");
        d.Bind("V");
        const ChangeDialog::Texts before = d.Snapshot();
        d.boxes.answers = {c.answer};
        bool closed = true;
        std::string typedName;
        const int32_t result = d.Edit("V", [&](FakeDialog& f) {
            f.Type(D::kVectorWidth, "100");
            f.Type(D::kName, c.newName);
            closed = PressOk(f);
            // The name field is read after the refused OK to see that the typed text was not
            // cleared.
            typedName = f.controls.at(D::kName).text;
        });
        EXPECT_FALSE(closed) << c.name;
        EXPECT_EQ(typedName, c.newName) << "the user's input stays";
        d.ExpectRefused(result, before, 0, c.message);
        EXPECT_EQ(d.Find("V")->Width, 640);
    }
}

TEST(EditObjectChangeTest, RenameWithOrWithoutTheReferencesFollowing) {
    // Yes makes User's Copy factor follow the new name; no leaves it naming A.
    for (const bool follow : {true, false}) {
        ChangeDialog d;
        d.Add("A", kPicture);
        d.Add("User", "Render(8,8,0,array(Copy(0,0,1,1,\"A\",0,0))");
        d.Bind("A");
        const ChangeDialog::Texts before = d.Snapshot();
        d.boxes.answers = {follow ? platform::IDYES : platform::IDNO};
        ASSERT_EQ(d.Edit("A",
                         [](FakeDialog& f) {
                             // The surrounding spaces are not kept: the object is found under "B"
                             // afterwards.
                             f.Type(D::kName, "  B ");
                             PressOk(f);
                         }),
                  1);
        ASSERT_EQ(d.boxes.shown.size(), 1u);
        EXPECT_EQ(d.boxes.shown[0], kRenameQuestion);
        EXPECT_EQ(d.boxes.types[0] & platform::MB_TYPEMASK, platform::MB_YESNOCANCEL);
        EXPECT_EQ(d.Find("A"), nullptr);
        ASSERT_NE(d.Find("B"), nullptr);
        EXPECT_STREQ(d.Find("User")->Factors.GetAt(0)->SourceName.GetText(), follow ? "B" : "A");
        // ExpectUndoRedo undoes once, so that one undo must take back both the chained rename and
        // the ModObject.
        ASSERT_EQ(d.Scene().UndoJournal().GetCount(), 2u) << "ModObject, then the rename chained to it";
        // The two answers give records that differ in what follows the "A/B/" line, where the
        // followed one names User.
        EXPECT_EQ(d.NewestRecord().rfind(follow ? "RenameObject\nA/B/1\nA/B/User,0\n" : "RenameObject\nA/B/0\nA/B\n", 0),
                  0u)
            << d.NewestRecord();
        d.ExpectUndoRedo(before);
    }
}

// A rename recorded on its own must be undone alone, not together with the previous edit.
TEST(EditObjectChangeTest, RenameAloneIsItsOwnUndoStep) {
    ChangeDialog d;
    d.Add("V", kPicture);
    d.AddBitmap("B", 2, 2, [](int32_t, int32_t) { return 0xFF00FF00u; });
    d.Bind("V");
    const ChangeDialog::Texts start = d.Snapshot();
    ASSERT_EQ(d.Edit("V",
                     [](FakeDialog& f) {
                         f.Type(D::kVectorWidth, "50");
                         PressOk(f);
                     }),
              1);
    // The state after the resize is kept to compare with the first undo below.
    const ChangeDialog::Texts resized = d.Snapshot();

    // A bitmap of unchanged size renamed: nothing else is recorded, and the
    // undo of the rename must not take the resize with it.
    d.Bind("B");
    // No: B is renamed without following references; nothing refers to it anyway.
    d.boxes.answers = {platform::IDNO};
    ASSERT_EQ(d.Edit("B",
                     [](FakeDialog& f) {
                         f.Type(D::kName, "C");
                         PressOk(f);
                     }),
              1);
    ASSERT_NE(d.Find("C"), nullptr);
    // The first undo takes back only the rename.
    ASSERT_TRUE(d.Scene().Undo());
    EXPECT_EQ(d.Snapshot(), resized) << ChangeDialog::Compare(d.Snapshot(), resized);
    ASSERT_NE(d.Find("B"), nullptr);
    // The second undo takes back the resize.
    ASSERT_TRUE(d.Scene().Undo());
    EXPECT_EQ(d.Snapshot(), start) << ChangeDialog::Compare(d.Snapshot(), start);
}

// A trace name equal to the renamed object follows it to the new name; any other trace name stays
// as it was.
TEST(EditObjectChangeTest, TraceImageFollowsItsObjectsNewName) {
    const struct {
        const char* trace;
        const char* after;
    } cases[] = {{"A", "B"}, {"Master", "Master"}};
    for (const auto& c : cases) {
        ChangeDialog d;
        d.Add("A", kPicture);
        d.Bind("A");
        // The trace name is set directly on the mode window before the rename.
        d.Scene().modeWnd.traceName.Assign(c.trace);
        d.boxes.answers = {platform::IDNO};
        ASSERT_EQ(d.Edit("A",
                         [](FakeDialog& f) {
                             f.Type(D::kName, "B");
                             PressOk(f);
                         }),
                  1);
        EXPECT_STREQ(d.Scene().modeWnd.traceName.GetText(), c.after);
    }
}

}  // namespace
}  // namespace edit_object_change_test
