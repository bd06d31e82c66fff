/*
 * Exercises the CQDXCtrl document and its QDXObject entries: the five built-in objects every new
 * document holds, the object-name rule, the reserved-name lookup, deleting and recycling objects,
 * the on-demand block behind the rarely used members, drawing through a renderer or a built-in
 * callback, masks, and the list of drawn objects. RasterState and RendererScope change global or
 * per-document state for one scope and put the old state back in their destructors. AddBusyObject
 * fills every resource an object can own, so that a later ExpectLikeNew can prove a release reset
 * all of it. A RasterState is created before the document where the built-ins' canvases matter,
 * because the state of the library when the document is constructed decides whether those canvases
 * exist.
 */
#include "document/model/QDXCtrl.h"

#include <gtest/gtest.h>
#include <functional>

#include <set>
#include <string>
#include <vector>

#include "document/model/ObjectRenderer.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace {

// "メモリが不足しています" in code page 932, spelled out independently.
const std::string kOutOfMemory =
    "\x83\x81\x83\x82\x83\x8A\x82\xAA\x95\x73\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7";

// The names a new document always holds; the tests compare a document's key set against
// kBuiltInSet, which is built from this array.
const char* const kBuiltInNames[] = {"_Template1", "_Template2", "_Template3", "_Template4", "_PrevObject"};

// Puts the raster library in the wanted state and restores the old one after.
class RasterState {
public:
    // Reads the library state before changing it, because mode 1 of RasterPixelMode is what this
    // helper treats as started.
    explicit RasterState(bool ready) : m_wasReady(RasterPixelMode == 1) { Set(ready); }
    ~RasterState() { Set(m_wasReady); }

private:
    // Stopping always resets the library. Starting initialises it only when it is not already in
    // mode 1, so nested ready scopes do not initialise it twice; EXPECT_TRUE reports an
    // initialisation that fails.
    static void Set(bool ready) {
        if (!ready) {
            raster_test::ResetRasterLibrary();
        } else if (RasterPixelMode != 1) {
            EXPECT_TRUE(InitRasterLibrary(1));
        }
    }
    // The state found at construction, which the destructor restores.
    bool m_wasReady;
};

// Gives the document another renderer for one scope.
class RendererScope {
public:
    // SetObjectRenderer returns the renderer it replaces; that renderer is kept so the destructor
    // can put it back. A null old value returns the document to its own renderer (see the check on
    // GetObjectRenderer further down).
    RendererScope(CQDXCtrl& doc, IObjectRenderer* renderer) : m_doc(doc), m_old(doc.SetObjectRenderer(renderer)) {}
    ~RendererScope() { m_doc.SetObjectRenderer(m_old); }

private:
    CQDXCtrl& m_doc;
    IObjectRenderer* m_old;
};

// Collects the map's keys into a std::set, so that comparing against kBuiltInSet checks exact
// membership whatever order the map keeps its keys in.
std::set<std::string> Keys(const CQDXCtrl& doc) {
    CStrArray_base<64> keys;
    doc.Objects.GetKeys(keys);
    std::set<std::string> out;
    for (const CStr_base<64>* key : keys) out.insert(key->GetText());
    return out;
}

const std::set<std::string> kBuiltInSet(std::begin(kBuiltInNames), std::end(kBuiltInNames));

// Inserts a vector object holding something in every resource an object owns.
QDXObject* AddBusyObject(CQDXCtrl& doc, const char* name) {
    // Writes a value into each rarely used member so the object's rare block exists and holds
    // something. The images are real only when the raster library is started, which is why callers
    // create a RasterState(true) first.
    QDXObject* o = nullptr;
    EXPECT_TRUE(doc.Objects.Insert(name, &o));
    o->Kind = QDXObject::kVector;
    o->Name.Assign(name);
    o->Owner = &doc;
    QDXFactor* f = o->Factors.AddNew();
    f->Reset();
    f->AssignName(name, 0);
    // An 8 x 8 canvas plus a 4 x 4 cache sprite, so that both the canvas and the cache have pixel
    // storage to release.
    o->Canvas.CreateWithinLimits(8, 8, true);
    o->Width = o->Height = 8;
    o->CacheSprites.AddNew()->CreateWithinLimits(4, 4, false);
    o->CacheActive = true;
    o->CacheStartIndex = o->CacheEditIndex = 0;
    o->ImageText.Assign("image");
    o->AlphaText.Assign("alpha");
    o->LinkPath.Assign("link.png");
    o->MaskCanvas.CreateWithinLimits(2, 2, false);
    o->SavedRegion.CreateWithinLimits(2, 2, false);
    o->ActiveMask.SetRectangleOnly();
    // Narrows the clip, so that a reset object can be told apart from this one by its clip as
    // well.
    o->Canvas.SetClipRect(1, 1, 3, 3);
    o->ScaleX = 2.0;
    o->FastDraw = o->DrawnFast = o->CompleteSave = true;
    // Marks the object as drawn; a recycled element must come back as kNotDrawn.
    o->RenderState = QDXObject::kDrawn;
    o->Background = 0xFF00FF;
    o->MaskX = o->MaskY = 5;
    return o;
}

// The object holds what a new one holds: nothing and the constructor's values.
void ExpectLikeNew(const QDXObject& o) {
    // A default-constructed object serves as the baseline for the fields whose default values are
    // not spelled out here; the others are compared with literal values.
    const QDXObject fresh;
    // Count and reserve are both 0: the cache array must give back its memory, not only empty
    // itself.
    EXPECT_EQ(o.CacheSprites.GetCount(), 0u);
    EXPECT_EQ(o.CacheSprites.GetReserved(), 0u);
    EXPECT_EQ(o.CacheStartIndex, fresh.CacheStartIndex);
    EXPECT_EQ(o.CacheActive, fresh.CacheActive);
    EXPECT_EQ(o.CacheEditIndex, fresh.CacheEditIndex);
    EXPECT_EQ(o.Factors.GetCount(), 0u);
    EXPECT_EQ(o.Factors.GetReserved(), 0u);
    EXPECT_EQ(o.Factors.GetGrowthStep(), fresh.Factors.GetGrowthStep());
    EXPECT_FALSE(o.Canvas.HasImage());
    EXPECT_EQ(o.Width, fresh.Width);
    EXPECT_EQ(o.Height, fresh.Height);
    EXPECT_STREQ(o.LinkPath.GetText(), "");
    EXPECT_EQ(o.Kind, fresh.Kind);
    EXPECT_EQ(o.Background, fresh.Background);
    EXPECT_EQ(o.ScaleX, 1.0);
    EXPECT_EQ(o.ScaleY, 1.0);
    EXPECT_EQ(o.ScaleThickness, 1.0);
    EXPECT_FALSE(o.FastDraw);
    EXPECT_STREQ(o.Name.GetText(), "");
    EXPECT_EQ(o.Owner, nullptr);
    EXPECT_EQ(o.RenderState, QDXObject::kNotDrawn);
    EXPECT_FALSE(o.DrawnFast);
    EXPECT_EQ(o.RenderCallback, nullptr);
    EXPECT_EQ(o.CallbackContext, nullptr);
    // Capacity 0 means the text buffers were freed, not just set to an empty string.
    EXPECT_EQ(o.ImageText.GetCapacity(), 0u);
    EXPECT_EQ(o.AlphaText.GetCapacity(), 0u);
    EXPECT_FALSE(o.CompleteSave);
    EXPECT_FALSE(o.MaskCanvas.HasImage());
    EXPECT_FALSE(o.ActiveMask.IsActive());
    EXPECT_FALSE(o.SavedRegion.HasImage());
    EXPECT_EQ(o.MaskX, 0);
    EXPECT_EQ(o.MaskY, 0);
    // The members few objects use are given back, not only emptied.
    EXPECT_FALSE(o.CacheSprites.IsMade());
    EXPECT_FALSE(o.MaskCanvas.IsMade());
    EXPECT_FALSE(o.SavedRegion.IsMade());
    EXPECT_FALSE(o.LinkPath.IsMade());
    EXPECT_FALSE(o.ImageText.IsMade());
    EXPECT_FALSE(o.AlphaText.IsMade());
}

// --- construction and the built-ins ---

TEST(QDXCtrlTest, NewDocumentHoldsExactlyTheFiveBuiltIns) {
    // Runs twice. With the library started, each built-in gets a 1 x 1 canvas holding one zero
    // pixel and is 1 x 1. With the library stopped there is no canvas and Width and Height read 2.
    for (bool ready : {true, false}) {
        SCOPED_TRACE(ready ? "raster library started" : "raster library not started");
        // Created before the document, because the built-ins' canvases are made while the document
        // is being constructed.
        RasterState state(ready);
        CQDXCtrl doc;
        EXPECT_EQ(Keys(doc), kBuiltInSet);
        for (const char* name : kBuiltInNames) {
            SCOPED_TRACE(name);
            auto* element = doc.Objects.Find(name);
            ASSERT_NE(element, nullptr);
            const QDXObject& o = element->GetValue();
            EXPECT_EQ(o.Kind, QDXObject::kBuiltIn);
            EXPECT_STREQ(o.Name.GetText(), name);
            EXPECT_EQ(o.Owner, &doc);
            EXPECT_EQ(o.RenderCallback, &BuiltInObjectRender);
            EXPECT_EQ(o.CallbackContext, nullptr);
            EXPECT_EQ(o.Factors.GetCount(), 0u);
            EXPECT_EQ(o.ScaleX, 1.0);
            EXPECT_EQ(o.ScaleY, 1.0);
            EXPECT_EQ(o.ScaleThickness, 1.0);
            EXPECT_EQ(o.Background, 0u);
            EXPECT_STREQ(o.LinkPath.GetText(), "");
            EXPECT_EQ(o.RenderState, QDXObject::kNotDrawn);
            EXPECT_FALSE(o.DrawnFast);
            if (ready) {
                EXPECT_EQ(o.Width, 1);
                EXPECT_EQ(o.Height, 1);
                ASSERT_TRUE(o.Canvas.HasImage());
                EXPECT_EQ(o.Canvas.GetWidth(), 1);
                EXPECT_EQ(o.Canvas.GetHeight(), 1);
                EXPECT_EQ(o.Canvas.GetStride(), 1);
                EXPECT_EQ(*o.Canvas.GetPixels(), 0u);
                EXPECT_EQ(o.Canvas.GetClipRight(), 1);
                EXPECT_EQ(o.Canvas.GetClipBottom(), 1);
                EXPECT_EQ(o.Canvas.GetOpacityMask(), nullptr);
            } else {
                EXPECT_EQ(o.Width, 2);
                EXPECT_EQ(o.Height, 2);
                EXPECT_FALSE(o.Canvas.HasImage());
            }
        }
        // Document-level state of a new document: no affected objects, no edited factor, no forced
        // fast drawing, depth 0 and empty texts.
        EXPECT_EQ(doc.AffectedObjects.GetCount(), 0u);
        EXPECT_EQ(doc.EditedFactor, nullptr);
        EXPECT_FALSE(doc.ForceFast);
        EXPECT_EQ(doc.ExternalDepth, 0);
        EXPECT_STREQ(doc.MetaData.GetText(), "");
        EXPECT_STREQ(doc.BaseFolder.GetText(), "");
        // PaletteTables points at the first and only entry of the Palette buffer. The checks below
        // sample the end of Palette1 (index 1023) and the middle of Palette4 (index 512) to show
        // the tables start zeroed.
        ASSERT_NE(doc.PaletteTables, nullptr);
        EXPECT_EQ(doc.PaletteTables, doc.Palette.GetBuffer());
        EXPECT_EQ(doc.Palette.GetCount(), 1u);
        EXPECT_EQ(doc.PaletteTables->Palette1[1023], 0u);
        EXPECT_EQ(doc.PaletteTables->Palette2[0].Length, 0u);
        EXPECT_EQ(doc.PaletteTables->Palette4[512].StripHeight, 0u);
        EXPECT_FALSE(doc.PaletteTables->Palette4Strips[0].HasImage());
    }
}

// Matches the render-callback signature. Its address tells whether a creation call overwrote an
// existing object's callback.
bool OtherCallback(QDXObject*, bool, CStr_base<64>*) { return true; }

TEST(QDXCtrlTest, CreateBuiltInObjectRefusesBadOrTakenNames) {
    RasterState state(true);
    CQDXCtrl doc;
    // The taken name is refused, and the next line shows that the existing _PrevObject still has
    // its original callback.
    EXPECT_FALSE(doc.CreateBuiltInObject("_PrevObject", OtherCallback, &doc)) << "taken";
    EXPECT_EQ(doc.FindObject("_PrevObject")->RenderCallback, &BuiltInObjectRender);
    // '/' is one of the characters the name rule refuses (see ObjectNameRule), and the key set
    // shows nothing was added.
    EXPECT_FALSE(doc.CreateBuiltInObject("a/b", OtherCallback, &doc)) << "refused character";
    EXPECT_EQ(Keys(doc), kBuiltInSet);

    int context = 0;
    // A new built-in stores the given callback and context and gets the 1 x 1 size of the started
    // library.
    ASSERT_TRUE(doc.CreateBuiltInObject("Extra", OtherCallback, &context));
    QDXObject* o = doc.FindObject("Extra");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Kind, QDXObject::kBuiltIn);
    EXPECT_EQ(o->RenderCallback, &OtherCallback);
    EXPECT_EQ(o->CallbackContext, &context);
    EXPECT_EQ(o->Width, 1);
    // DeleteObject refuses any object of kind kBuiltIn, not only the five standard names.
    EXPECT_FALSE(doc.DeleteObject("Extra")) << "a built-in of any name stays";
}

// --- deleting and removing ---

TEST(QDXCtrlTest, DeleteObjectRefusesBuiltInsAndMissingNames) {
    // No RasterState: deleting is refused whether or not the built-ins have canvases.
    CQDXCtrl doc;
    for (const char* name : kBuiltInNames) {
        EXPECT_FALSE(doc.DeleteObject(name)) << name;
        EXPECT_NE(doc.Objects.Find(name), nullptr) << name;
    }
    // A missing name and the empty name both return false, and the key set is unchanged.
    EXPECT_FALSE(doc.DeleteObject("Missing"));
    EXPECT_FALSE(doc.DeleteObject(""));
    EXPECT_EQ(Keys(doc), kBuiltInSet);
}

TEST(QDXCtrlTest, DeleteObjectReleasesEverythingAndTheRecycledObjectIsLikeNew) {
    RasterState state(true);
    CQDXCtrl doc;
    QDXObject* busy = AddBusyObject(doc, "Body");
    AddBusyObject(doc, "Other");
    // The object's own name as the argument: the release must not read it after
    // freeing it.
    ASSERT_TRUE(doc.DeleteObject(busy->Name.GetText()));
    EXPECT_EQ(doc.Objects.Find("Body"), nullptr);
    EXPECT_NE(doc.Objects.Find("Other"), nullptr) << "other objects are not touched";
    EXPECT_EQ(doc.Objects.Find("Other")->GetValue().RenderState, QDXObject::kDrawn);

    // The map hands the same element out again: it must hold a new object.
    QDXObject* again = nullptr;
    // The map gives out the freed element again at the same address, so ExpectLikeNew proves that
    // DeleteObject reset every member the busy object had filled.
    ASSERT_TRUE(doc.Objects.Insert("Next", &again));
    EXPECT_EQ(again, busy);
    ExpectLikeNew(*again);
}

// The members few objects use keep their contents in one block made on the
// first write of any of them: an object nobody wrote them on (or wrote only
// their new values to) carries none, and each member written alone reads
// back while every other one still reads as in a new object (the texts and
// the canvases of one type must not share a place in the block).
TEST(QDXCtrlTest, RareMembersShareOneBlockMadeOnFirstWriteAndKeepTheirOwnValues) {
    {
        // Each write below stores the value a new object already reads, so none of them may create
        // the rare block; Rare.Peek() stays null at the end.
        QDXObject o;
        o.MaskX = 0;
        o.RenderCallback = nullptr;
        o.CanvasTrace.Partial = false;
        o.LinkPath.Assign("");
        o.ActiveMask.SetNone();
        o.FreeCacheSprites();
        o.CacheStartIndex = -1;
        o.CacheEditIndex = -1;
        o.CacheActive = false;
        // -1 is what the cache indices read while no block exists, so writing -1 stores nothing.
        EXPECT_EQ(o.CacheStartIndex, -1) << "the preview's indices read -1 without the block";
        EXPECT_EQ(o.CacheEditIndex, -1);
        // Reading the canvas, or releasing one not made, makes nothing.
        EXPECT_EQ(o.Canvas.GetWidth(), 0);
        EXPECT_FALSE(o.Canvas.HasImage());
        // Release on a canvas that was never made must not create one either.
        o.Canvas.Release();
        EXPECT_EQ(o.Rare.Peek(), nullptr) << "new values store nothing";
        // The slots hold a single pointer; every rarely used member lives in the block that
        // pointer leads to.
        EXPECT_EQ(sizeof(QDXObjectRareSlots), sizeof(void*));
    }
    // The lambda captures nothing, so it converts to a plain function pointer; the unary + in the
    // check below forces that conversion for the comparison.
    const auto renderNothing = [](QDXObject*, bool, CStr_base<64>*) { return true; };
    int context = 0;
    CSprite mask;
    // Each case names a member, writes a non-default value into it, and tests whether the object
    // reads back exactly that value.
    struct Case {
        const char* member;
        std::function<void(QDXObject&)> write;
        std::function<bool(const QDXObject&)> holds;
    };
    const Case cases[] = {
        {"LinkPath", [](QDXObject& o) { o.LinkPath.Assign("a.png"); },
         [](const QDXObject& o) { return std::string(o.LinkPath.GetText()) == "a.png"; }},
        {"ImageText", [](QDXObject& o) { o.ImageText.Assign("image"); },
         [](const QDXObject& o) { return std::string(o.ImageText.GetText()) == "image"; }},
        {"AlphaText", [](QDXObject& o) { o.AlphaText.Assign("alpha"); },
         [](const QDXObject& o) { return std::string(o.AlphaText.GetText()) == "alpha"; }},
        {"Canvas", [](QDXObject& o) { o.Canvas.Get(); }, [](const QDXObject& o) { return o.Canvas.IsMade(); }},
        {"MaskCanvas", [](QDXObject& o) { o.MaskCanvas.Get(); },
         [](const QDXObject& o) { return o.MaskCanvas.IsMade(); }},
        {"SavedRegion", [](QDXObject& o) { o.SavedRegion.Get(); },
         [](const QDXObject& o) { return o.SavedRegion.IsMade(); }},
        {"CacheSprites", [](QDXObject& o) { o.CacheSprites.AddNew(); },
         [](const QDXObject& o) { return o.CacheSprites.GetCount() == 1; }},
        {"ActiveMask", [&mask](QDXObject& o) { o.ActiveMask.SetCanvas(mask); },
         [&mask](const QDXObject& o) { return o.ActiveMask.Sprite == &mask && !o.ActiveMask.RectangleOnly; }},
        {"MaskX", [](QDXObject& o) { o.MaskX = -7; }, [](const QDXObject& o) { return o.MaskX == -7; }},
        {"MaskY", [](QDXObject& o) { o.MaskY = 9; }, [](const QDXObject& o) { return o.MaskY == 9; }},
        {"RenderCallback", [&](QDXObject& o) { o.RenderCallback = renderNothing; },
         [&](const QDXObject& o) { return o.RenderCallback == +renderNothing; }},
        {"CallbackContext", [&](QDXObject& o) { o.CallbackContext = &context; },
         [&](const QDXObject& o) { return static_cast<int*>(o.CallbackContext) == &context; }},
        {"CanvasTrace", [](QDXObject& o) {
             // Draws goes from 0 to 1, and EditBottom is set to 4; both must read back while every
             // other member keeps its new-object value.
             ++o.CanvasTrace.Draws;
             o.CanvasTrace.EditBottom = 4;
         },
         [](const QDXObject& o) { return o.CanvasTrace.Draws == 1u && o.CanvasTrace.EditBottom == 4; }},
        {"CacheStartIndex", [](QDXObject& o) { o.CacheStartIndex = 0; },
         [](const QDXObject& o) { return o.CacheStartIndex == 0; }},
        {"CacheEditIndex", [](QDXObject& o) { o.CacheEditIndex = 3; },
         [](const QDXObject& o) { return o.CacheEditIndex == 3; }},
        {"CacheActive", [](QDXObject& o) { o.CacheActive = true; }, [](const QDXObject& o) { return o.CacheActive == true; }},
    };
    // For each case, a fresh object gets only that one write. The block must now exist, and
    // exactly one predicate, the written member's own, may hold. For example, after MaskX = -7,
    // MaskY still reads 0 rather than 9, and no text reads "a.png".
    for (const Case& written : cases) {
        QDXObject o;
        written.write(o);
        EXPECT_NE(o.Rare.Peek(), nullptr) << written.member;
        for (const Case& other : cases)
            EXPECT_EQ(other.holds(o), &other == &written) << written.member << " written, " << other.member << " read";
        // Only a LinkPath write makes LinkPath. Writing ImageText or AlphaText must leave it
        // unmade, which shows that the three texts occupy separate places in the block.
        EXPECT_EQ(o.LinkPath.IsMade(), std::string(written.member) == "LinkPath") << written.member;
    }
}

// The mask sprite belongs to the caller. Deleting the object ends the mask but must leave that
// sprite's image alone.
TEST(QDXCtrlTest, DeleteObjectEndsTheActiveMask) {
    RasterState state(true);
    CQDXCtrl doc;
    QDXObject* o = AddBusyObject(doc, "Masked");
    CSprite mask;
    ASSERT_TRUE(mask.CreateWithinLimits(2, 2, false));
    o->ActiveMask.SetCanvas(mask);
    ASSERT_TRUE(doc.DeleteObject("Masked"));
    EXPECT_FALSE(o->ActiveMask.IsActive());
    EXPECT_TRUE(mask.HasImage()) << "the mask canvas belongs to someone else";
}

TEST(QDXCtrlTest, RemoveAllObjectsKeepsTheBuiltInsAsTheyAre) {
    RasterState state(true);
    CQDXCtrl doc;
    // Enough objects for long chains and the map's lookup table.
    for (int i = 0; i < 700; ++i) AddBusyObject(doc, ("Object" + std::to_string(i)).c_str());
    QDXObject* template1 = doc.FindObject("_Template1");
    // Template1's state is changed here to show that RemoveAllObjects leaves built-ins as they
    // are, not reset.
    template1->RenderState = QDXObject::kDrawn;
    template1->CacheActive = true;

    // Afterwards the same Template1 pointer is still found, with its changed state kept.
    doc.RemoveAllObjects();
    EXPECT_EQ(Keys(doc), kBuiltInSet);
    EXPECT_EQ(doc.Objects.GetCount(), 5u);
    EXPECT_EQ(doc.FindObject("_Template1"), template1);
    EXPECT_EQ(template1->RenderState, QDXObject::kDrawn);
    EXPECT_TRUE(template1->CacheActive);

    // A second call on a document that holds only built-ins must leave the same five keys.
    doc.RemoveAllObjects();
    EXPECT_EQ(Keys(doc), kBuiltInSet) << "again on a document of built-ins only";
    // Every recycled element comes back as a new object.
    for (int i = 0; i < 700; ++i) {
        QDXObject* o = nullptr;
        ASSERT_TRUE(doc.Objects.Insert(("New" + std::to_string(i)).c_str(), &o));
        // Samples every 97th element (i = 0, 97, ..., 679, which is 8 objects) to check that
        // elements freed by RemoveAllObjects come back as new objects.
        if (i % 97 == 0) ExpectLikeNew(*o);
    }
}

// Clear empties objects, palette tables, strips, MetaData, BaseFolder and EditedFactor, but keeps
// ForceFast, ExternalDepth and ExtOptions.
TEST(QDXCtrlTest, ClearEmptiesTheDocumentButKeepsOptionsAndModes) {
    RasterState state(true);
    CQDXCtrl doc;
    AddBusyObject(doc, "Body");
    // A reference taken before Clear is read after it, so Clear must reset these tables where they
    // are rather than move them.
    QDXPalette& palette = *doc.PaletteTables;
    palette.Palette1[3] = 0x123456;
    // The checks after Clear read StartColor, EndColor and Length of this entry, and each must go
    // back to 0.
    palette.Palette2[1023] = {0x10, 0x20, 100};
    palette.Palette4[7].CornerColors[3] = 0x99;
    palette.Palette4[7].StripWidth = palette.Palette4[7].StripHeight = 4;
    ASSERT_TRUE(palette.Palette2Strips[1023].CreateWithinLimits(100, 1, false));
    ASSERT_TRUE(palette.Palette4Strips[7].CreateWithinLimits(4, 4, false));
    doc.MetaData.Assign("meta");
    doc.BaseFolder.Assign("/home/user/docs");
    // A local factor: Clear has to drop the pointer so the document keeps no reference to it.
    QDXFactor edited;
    doc.EditedFactor = &edited;
    // These two are options and modes, so Clear must keep them (checked below).
    doc.ForceFast = true;
    doc.ExternalDepth = 3;
    ASSERT_TRUE(doc.ExtOptions.AddSection("Ext"));
    ASSERT_NE(doc.ExtOptions.SetString("/Ext/Key", "value"), nullptr);

    doc.Clear();
    EXPECT_EQ(Keys(doc), kBuiltInSet);
    EXPECT_EQ(palette.Palette1[3], 0u);
    EXPECT_EQ(palette.Palette2[1023].StartColor, 0u);
    EXPECT_EQ(palette.Palette2[1023].EndColor, 0u);
    EXPECT_EQ(palette.Palette2[1023].Length, 0u);
    EXPECT_EQ(palette.Palette4[7].CornerColors[3], 0u);
    EXPECT_EQ(palette.Palette4[7].StripWidth, 0u);
    EXPECT_FALSE(palette.Palette2Strips[1023].HasImage());
    EXPECT_FALSE(palette.Palette4Strips[7].HasImage());
    EXPECT_STREQ(doc.MetaData.GetText(), "");
    EXPECT_STREQ(doc.BaseFolder.GetText(), "");
    EXPECT_EQ(doc.EditedFactor, nullptr);
    EXPECT_TRUE(doc.ForceFast);
    EXPECT_EQ(doc.ExternalDepth, 3);
    const CStr_base<64>* value = doc.ExtOptions.FindValue("/Ext/Key");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value->GetText(), "value");
}

// FreeCachedSprites walks every object, built-ins included, and leaves each one without cache
// memory, inactive, and with both indices at -1.
TEST(QDXCtrlTest, FreeCachedSpritesCoversEveryObject) {
    RasterState state(true);
    CQDXCtrl doc;
    AddBusyObject(doc, "Body");
    // A built-in is given a cache here to show that the walk reaches built-ins too; _Template2 is
    // checked without one.
    QDXObject* prev = doc.FindObject("_PrevObject");
    prev->CacheSprites.AddNew()->CreateWithinLimits(3, 3, false);
    prev->CacheActive = true;
    prev->CacheStartIndex = prev->CacheEditIndex = 2;

    doc.FreeCachedSprites();
    for (const char* name : {"Body", "_PrevObject", "_Template2"}) {
        SCOPED_TRACE(name);
        const QDXObject* o = doc.FindObject(name);
        EXPECT_EQ(o->CacheSprites.GetReserved(), 0u);
        EXPECT_FALSE(o->CacheActive);
        EXPECT_EQ(o->CacheStartIndex, -1);
        EXPECT_EQ(o->CacheEditIndex, -1);
    }
    // The object's own canvas survives; only the cache sprites are released.
    EXPECT_TRUE(doc.FindObject("Body")->Canvas.HasImage()) << "only the caches go";
}

// --- names ---

TEST(QDXCtrlTest, ObjectNameRule) {
    // IsValidObjectName refuses the single-byte characters / * ? = , ' " and \, and accepts the
    // empty name and reserved names. A byte that follows a code page 932 lead byte is taken as
    // part of that character, so a refused value there is allowed.
    struct Case {
        const char* what;
        const char* name;
        bool valid;
    };
    // In "\x83\x5C\\" the first two bytes form one character and the third is a bare backslash, so
    // the name is refused. A lead byte at the very end ("Body\x83") is accepted. 0xA0, 0xB1 and
    // 0xFD are not lead bytes, so the character after them is checked; 0xFC is.
    const Case cases[] = {
        {"empty", "", true},
        {"reserved name", "_PrevObject", true},
        {"ordinary", "Body 1_(x)", true},
        {"slash", "a/b", false},
        {"asterisk", "*", false},
        {"question mark", "Body?2", false},
        {"equals sign", "a=b", false},
        {"comma", "a,b", false},
        {"apostrophe", "it's", false},
        {"double quote", "\"q\"", false},
        {"backslash", "a\\b", false},
        {"trail byte 0x5C (\xE3\x82\xBD)", "\x83\x5C", true},
        {"trail byte 0x5C inside a name", "A\x83\x5CZ\x95\x5C", true},
        {"trail byte 0x2F and 0x3D", "\x81/\x81=", true},
        {"backslash after a double-byte character", "\x83\x5C\\", false},
        {"lead byte at the end", "Body\x83", true},
        {"single-byte katakana is no lead byte", "\xB1/", false},
        {"0xA0 is no lead byte", "\xA0\\", false},
        {"0xFD is no lead byte", "\xFD,", false},
        {"last lead byte 0xFC", "\xFC\\", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidObjectName(c.name), c.valid) << c.what;
}

// FindObject first replaces an exact "_PrevObject" with the previous name, even without templates.
// Otherwise, when templates are given, "_Template" followed by a digit from 1 to 4 picks
// templates[digit - 1] and ignores any bytes after it. Any other name, including a name produced
// by these replacements, is looked up literally.
TEST(QDXCtrlTest, FindObjectAppliesTheReservedNames) {
    CQDXCtrl doc;
    for (const char* name : {"A", "B", "C", "D", "_Template5", "_TemplateX", "Prev"}) {
        QDXObject* o = nullptr;
        ASSERT_TRUE(doc.Objects.Insert(name, &o));
        o->Kind = QDXObject::kVector;
        o->Name.Assign(name);
    }
    // Index is the digit minus 1, so "_Template3" resolves to templates[2], which is "C".
    CStr_base<64> templates[4];
    templates[0].Assign("A");
    templates[1].Assign("B");
    templates[2].Assign("C");
    templates[3].Assign("D");

    struct Case {
        const char* what;
        const char* name;
        bool withTemplates;
        const char* previous;
        const char* found;  // the found object's name, null for none
    };
    // The case with previous "_Template4" finds the built-in _Template4 and not "D": the replaced
    // name is not resolved a second time.
    const Case cases[] = {
        {"template 3", "_Template3", true, "Prev", "C"},
        {"bytes after the digit are not looked at", "_Template2xyz", true, "Prev", "B"},
        {"digit 5 is literal", "_Template5", true, "Prev", "_Template5"},
        {"letter is literal", "_TemplateX", true, "Prev", "_TemplateX"},
        {"digit 0 is literal", "_Template0", true, "Prev", nullptr},
        {"case matters", "_template1", true, "Prev", nullptr},
        {"template without template names finds the built-in", "_Template3", false, "Prev", "_Template3"},
        {"template 2 and more, no template names: literal", "_Template2xyz", false, "Prev", nullptr},
        {"previous object", "_PrevObject", true, "Prev", "Prev"},
        {"previous object is replaced before templates", "_PrevObject", true, "_Template4", "_Template4"},
        {"literal previous finds the built-in", "_PrevObject", false, "_PrevObject", "_PrevObject"},
        {"_PrevObject is exact", "_PrevObjectX", false, "Prev", nullptr},
        {"ordinary", "D", true, "Prev", "D"},
        {"missing", "Missing", true, "Prev", nullptr},
    };
    for (const Case& c : cases) {
        const CStr_base<64>* t = c.withTemplates ? templates : nullptr;
        // Every lookup runs against the same document; the built-ins plus the seven inserted names
        // decide what can be found.
        QDXObject* o = doc.FindObject(c.name, t, c.previous);
        if (c.found == nullptr) {
            EXPECT_EQ(o, nullptr) << c.what;
        } else {
            ASSERT_NE(o, nullptr) << c.what;
            EXPECT_STREQ(o->Name.GetText(), c.found) << c.what;
        }
    }
}

// ResolveReferenceName only rewrites the name, without looking anything up. A name with nothing to
// replace comes back as the very pointer that was passed in.
TEST(QDXCtrlTest, ResolveReferenceNameReplacesWithoutLooking) {
    CStr_base<64> templates[4];
    templates[0].Assign("One");
    templates[3].Assign("Four");
    const char* name = "Plain";
    // The comparison is on the pointer, not the text.
    EXPECT_EQ(ResolveReferenceName(name, templates, "Prev"), name);
    EXPECT_STREQ(ResolveReferenceName("_PrevObject", nullptr, "Prev"), "Prev");
    EXPECT_STREQ(ResolveReferenceName("_Template4", templates, "Prev"), "Four");
    EXPECT_STREQ(ResolveReferenceName("_Template1more", templates, "Prev"), "One");
    // templates[1] was never assigned, so "_Template2" resolves to its empty text rather than
    // falling back to the literal name.
    EXPECT_STREQ(ResolveReferenceName("_Template2", templates, "Prev"), "") << "an empty template name stays empty";
    EXPECT_STREQ(ResolveReferenceName("_Template4", nullptr, "Prev"), "_Template4");
    EXPECT_STREQ(ResolveReferenceName("Missing", templates, "Prev"), "Missing") << "no lookup";
}

// PrefixReferenceName prepends the prefix unless the name is one that ResolveReferenceName
// replaces: exactly "_PrevObject", "_Template1" to "_Template4" with any trailing bytes, or the
// empty name. So "_Template5" becomes "Lib__Template5".
TEST(QDXCtrlTest, PrefixReferenceNameSkipsReservedNames) {
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"Body", "Lib_Body"},
        {"_PrevObject", "_PrevObject"},
        {"_Template4", "_Template4"},
        {"_Template1x", "_Template1x"},
        {"", ""},
        {"_Template5", "Lib__Template5"},
        {"_PrevObject2", "Lib__PrevObject2"},
        {"_Other", "Lib__Other"},
        {"\x95\x94\x95\x69", "Lib_\x95\x94\x95\x69"},
    };
    for (const Case& c : cases) {
        CStr_base<64> name(c.name);
        // The name is changed in place in the given string.
        PrefixReferenceName("Lib_", name);
        EXPECT_STREQ(name.GetText(), c.expected) << c.name;
    }
}

// --- drawing ---

TEST(QDXCtrlTest, BuiltInObjectRenderDependsOnTheRasterLibrary) {
    // BuiltInObjectRender depends on the library. Stopped with an error text, it fails and
    // overwrites the text with the message. Stopped without one, it returns true and does nothing.
    // Started, it resets the object to a 1 x 1 zero canvas that is not drawn.
    CQDXCtrl doc;
    QDXObject* o = doc.FindObject("_Template2");
    {
        SCOPED_TRACE("not started, with an error text");
        RasterState state(false);
        CStr_base<64> error("earlier text");
        // Any earlier content of the error text is replaced, not appended to.
        EXPECT_FALSE(BuiltInObjectRender(o, false, &error));
        EXPECT_EQ(std::string(error.GetText()), kOutOfMemory) << "the message replaces the text";
    }
    {
        SCOPED_TRACE("not started, without an error text");
        RasterState state(false);
        QDXObject fresh;
        fresh.Width = 7;
        // Width stays 7 and no canvas appears, showing that this path changes nothing.
        EXPECT_TRUE(BuiltInObjectRender(&fresh, false, nullptr));
        EXPECT_FALSE(fresh.Canvas.HasImage());
        EXPECT_EQ(fresh.Width, 7) << "nothing done";
    }
    {
        SCOPED_TRACE("started");
        RasterState state(true);
        // The 3 x 3 filled canvas, Width 3 and kDrawn state give the call something visible to
        // reset.
        ASSERT_TRUE(o->Canvas.RecreateIfReady(3, 3));
        o->Canvas.FillRect(0, 0, 3, 3, 0xFF112233);
        const uint32_t* storage = o->Canvas.GetPixels();
        o->Width = o->Height = 3;
        o->RenderState = QDXObject::kDrawn;
        CStr_base<64> kept("kept");
        // Runs first without an error text and then with one; the second pass starts from the 1 x
        // 1 canvas the first pass left.
        for (CStr_base<64>* error : {static_cast<CStr_base<64>*>(nullptr), &kept}) {
            EXPECT_TRUE(BuiltInObjectRender(o, true, error));
            EXPECT_EQ(o->Width, 1);
            EXPECT_EQ(o->Height, 1);
            EXPECT_EQ(o->RenderState, QDXObject::kNotDrawn);
            EXPECT_EQ(o->Canvas.GetWidth(), 1);
            EXPECT_EQ(o->Canvas.GetStride(), 1);
            EXPECT_EQ(*o->Canvas.GetPixels(), 0u);
            // After shrinking from 3 x 3 to 1 x 1, the pixel pointer is unchanged, so the storage
            // was reused rather than reallocated.
            EXPECT_EQ(o->Canvas.GetPixels(), storage) << "the pixel storage is reused";
            if (error != nullptr) {
                EXPECT_STREQ(error->GetText(), "kept") << "untouched on success";
            }
        }
    }
}

// Counts its calls and remembers the last object and fast flag it received. It draws nothing and
// always succeeds.
struct FakeRenderer : IObjectRenderer {
    bool Render(QDXObject& object, bool fast, CStr_base<64>*) override {
        ++calls;
        lastObject = &object;
        lastFast = fast;
        return true;
    }
    int calls = 0;
    QDXObject* lastObject = nullptr;
    bool lastFast = false;
};

// RenderObject looks up the name literally. On success it hands out a pointer to the object's
// canvas and marks the object drawn. A built-in is drawn through its own callback, and a missing
// name fails without touching the output pointer or the error text.
TEST(QDXCtrlTest, RenderObjectFindsLiterallyAndHandsOutTheCanvas) {
    RasterState started(true);  // so the built-ins have their 1 x 1 canvases
    CQDXCtrl doc;
    EXPECT_EQ(doc.GetObjectRenderer(), nullptr) << "a document starts with its own renderer";
    QDXObject* vector = nullptr;
    ASSERT_TRUE(doc.Objects.Insert("Body", &vector));
    vector->Kind = QDXObject::kVector;
    vector->Owner = &doc;

    // Only the address is compared and it is never read through; any write by RenderObject would
    // show up as a change.
    CSprite* canvas = reinterpret_cast<CSprite*>(&doc);  // a marker: must stay untouched
    CStr_base<64> error;
    // A missing object returns false and leaves both the output pointer and the error text as they
    // were.
    EXPECT_FALSE(doc.RenderObject("Missing", &canvas, false, &error));
    EXPECT_EQ(canvas, reinterpret_cast<CSprite*>(&doc));
    EXPECT_STREQ(error.GetText(), "") << "no message for a missing object";

    {
        SCOPED_TRACE("the document's own renderer draws a vector object");
        EXPECT_TRUE(doc.RenderObject("Body", &canvas, false, &error)) << error.GetText();
        EXPECT_EQ(canvas, &vector->Canvas);
        EXPECT_STREQ(error.GetText(), "");
        EXPECT_EQ(vector->RenderState, QDXObject::kDrawn);
        // After a draw the document keeps a render context for reuse.
        EXPECT_NE(doc.IdleRenderContext(), nullptr) << "the render context is kept for the next draw";
    }
    {
        SCOPED_TRACE("built-ins draw through their callback");
        QDXObject* prev = doc.FindObject("_PrevObject");
        // A null error pointer is accepted on this path.
        EXPECT_TRUE(doc.RenderObject("_PrevObject", &canvas, false, nullptr));
        EXPECT_EQ(canvas, &prev->Canvas);
        EXPECT_EQ(prev->RenderState, QDXObject::kDrawn);
        EXPECT_EQ(prev->Width, 1);
    }
    {
        // With the library stopped, the built-in's callback decides the outcome: with an error
        // text it fails and the object stays kNotDrawn; without one it returns true and
        // RenderObject marks the object drawn.
        SCOPED_TRACE("library stopped: the built-in's callback answers");
        RasterState state(false);
        QDXObject* t1 = doc.FindObject("_Template1");
        // A null output pointer is accepted.
        EXPECT_FALSE(doc.RenderObject("_Template1", nullptr, false, &error));
        EXPECT_EQ(std::string(error.GetText()), kOutOfMemory);
        EXPECT_EQ(t1->RenderState, QDXObject::kNotDrawn);
        EXPECT_TRUE(doc.RenderObject("_Template1", nullptr, false, nullptr));
        EXPECT_EQ(t1->RenderState, QDXObject::kDrawn);
    }
    {
        // The renderer receives fast || ForceFast || FastDraw; only the first row, with all three
        // false, gives false.
        SCOPED_TRACE("with a renderer: the fast flag is forced by ForceFast and FastDraw");
        FakeRenderer renderer;
        RendererScope scope(doc, &renderer);
        struct Case {
            bool fast, forceFast, fastDraw, expected;
        };
        const Case cases[] = {{false, false, false, false},
                              {true, false, false, true},
                              {false, true, false, true},
                              {false, false, true, true}};
        for (const Case& c : cases) {
            doc.ForceFast = c.forceFast;
            vector->FastDraw = c.fastDraw;
            EXPECT_TRUE(doc.RenderObject("Body", nullptr, c.fast, nullptr));
            EXPECT_EQ(renderer.lastObject, vector);
            EXPECT_EQ(renderer.lastFast, c.expected) << c.fast << c.forceFast << c.fastDraw;
        }
        EXPECT_EQ(renderer.calls, 4);
        // A second document uses its own renderer, so the call count stays at 4.
        CQDXCtrl other;
        EXPECT_TRUE(other.RenderObject("_PrevObject", nullptr, false, nullptr));
        EXPECT_EQ(renderer.calls, 4) << "another document keeps its own renderer";
    }
}

// On success, CreateSurface sets the size and resets RenderState to kNotDrawn over zeroed pixels;
// index 199 is the last pixel of 20 x 10. Each failure leaves size, state and canvas as they were.
TEST(QDXCtrlTest, CreateSurfaceChangesNothingOnFailure) {
    RasterState state(true);
    QDXObject o;
    o.RenderState = QDXObject::kDrawn;
    ASSERT_TRUE(o.CreateSurface(20, 10));
    EXPECT_EQ(o.Width, 20);
    EXPECT_EQ(o.Height, 10);
    EXPECT_EQ(o.RenderState, QDXObject::kNotDrawn);
    EXPECT_EQ(o.Canvas.GetWidth(), 20);
    EXPECT_EQ(o.Canvas.GetPixels()[199], 0u);

    o.RenderState = QDXObject::kDrawn;
    // Refused by the size rule; the exact limit is not checked here.
    EXPECT_FALSE(o.CreateSurface(20000, 20000)) << "size rule";
    EXPECT_FALSE(o.CreateSurface(-1, 5)) << "negative size";
    {
        RasterState notReady(false);
        EXPECT_FALSE(o.CreateSurface(5, 5)) << "library not started";
    }
    // The earlier 20 x 10 surface and the kDrawn state survive all three failures.
    EXPECT_EQ(o.Width, 20);
    EXPECT_EQ(o.Height, 10);
    EXPECT_EQ(o.RenderState, QDXObject::kDrawn);
    EXPECT_EQ(o.Canvas.GetWidth(), 20);
}

// EndMask merges the saved region back into the masked rectangle through the mask's alpha, then
// ends the mask and opens the clip to the whole canvas.
TEST(QDXCtrlTest, EndMaskMergesTheSavedRegionThroughTheMask) {
    RasterState state(true);
    QDXObject o;
    // A 4 x 1 surface whose pixel 0 and pixel 3 lie outside the masked rectangle.
    ASSERT_TRUE(o.CreateSurface(4, 1));
    o.Canvas.FillRect(0, 0, 4, 1, 0xFF0000FF);  // what the masked drawing left
    // The saved region is as wide as the masked rectangle: 2 pixels.
    ASSERT_TRUE(o.SavedRegion.RecreateIfReady(2, 1));
    o.SavedRegion.FillRect(0, 0, 2, 1, 0xFF00FF00);  // what was there before
    CSprite mask;
    // A 3-pixel mask in which only the pixel at x 2 is opaque.
    ASSERT_TRUE(mask.RecreateIfReady(3, 1));
    mask.FillRect(0, 0, 3, 1, 0x00000000);
    mask.FillRect(2, 0, 1, 1, 0xFF000000);
    // Masked rectangle x 1..2; the mask is read from x 1, so pixel 1 sees alpha 0
    // (saved pixel back) and pixel 2 alpha 255 (drawing kept).
    o.Canvas.SetClipRect(1, 0, 3, 1);
    // SetCanvas only refers to the mask; the sprite stays owned by this scope.
    o.ActiveMask.SetCanvas(mask);
    o.MaskX = 1;
    o.MaskY = 0;

    // After the merge, the mask is ended and the clip opens from left 0 to right 4, the full
    // width.
    EXPECT_TRUE(o.EndMask());
    const uint32_t* p = o.Canvas.GetPixels();
    EXPECT_EQ(p[0], 0xFF0000FFu) << "outside the rectangle";
    EXPECT_EQ(p[1], 0xFF00FF00u) << "mask transparent: saved pixel back";
    EXPECT_EQ(p[2], 0xFF0000FFu) << "mask opaque: drawing kept";
    EXPECT_EQ(p[3], 0xFF0000FFu);
    EXPECT_FALSE(o.ActiveMask.IsActive());
    // SetClipRect(1, 0, 3, 1) had set left 1 and right 3, an exclusive right edge, which is the
    // masked x 1..2 named above.
    EXPECT_EQ(o.Canvas.GetClipLeft(), 0);
    EXPECT_EQ(o.Canvas.GetClipRight(), 4);

    // The rectangle-only marker merges nothing but still opens the clip.
    o.Canvas.SetClipRect(1, 0, 2, 1);
    // The rectangle-only marker merges nothing but still opens the clip.
    o.ActiveMask.SetRectangleOnly();
    EXPECT_TRUE(o.EndMask());
    EXPECT_EQ(o.Canvas.GetPixels()[1], 0xFF00FF00u);
    EXPECT_FALSE(o.ActiveMask.IsActive());
    EXPECT_EQ(o.Canvas.GetClipRight(), 4);

    // No active mask: nothing happens, the clip stays.
    o.Canvas.SetClipRect(1, 0, 2, 1);
    // Without an active mask EndMask still returns true, but the clip keeps left 1.
    EXPECT_TRUE(o.EndMask());
    EXPECT_EQ(o.Canvas.GetClipLeft(), 1);
}

}  // namespace

// The document's list of drawn objects gives back the objects themselves:
// each state finds its object from where it lies, and the object's members
// beside the state (Width shares its last bytes) keep their values through
// every change of state.
TEST(QDXCtrlTest, DrawnListHandsBackTheDrawnObjects) {
    // Lives outside the anonymous namespace. Forty vector objects are switched between drawn and
    // not drawn over three rounds, and after each round the drawn list must hold exactly the drawn
    // ones.
    CQDXCtrl doc;
    // The list's count before any object is added; the count checks below add to it.
    const uint32_t builtIns = doc.GetDrawnObjects().GetCount();
    std::vector<QDXObject*> objects;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "Object" + std::to_string(i);
        // AddObjectFromText creates each object from its text, so each one starts as a vector
        // object owned by the document.
        ASSERT_TRUE(doc.AddObjectFromText(name.c_str(), "Render(8,8,ffffff,array())"));
        QDXObject* object = &doc.Objects.Find(name.c_str())->GetValue();
        // A distinct Width per object, which would change if a list change wrote into the bytes
        // Width shares with the state.
        object->Width = 1000 + i;
        objects.push_back(object);
    }
    std::set<const QDXObject*> drawn;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 40; ++i) {
            // The pattern differs per round. Round 0: i 0 gives 0, on; i 1 gives 7 % 5 = 2, off; i
            // 3 gives 21 % 5 = 1, on.
            const bool on = (i * 7 + round * 3) % 5 < 2;
            // Round 1 leaves objects at kImageReady instead of kNotDrawn, so a non-drawn state
            // other than kNotDrawn must also take an object off the list.
            const int32_t off = round == 1 ? QDXObject::kImageReady : QDXObject::kNotDrawn;
            objects[size_t(i)]->RenderState = on ? int32_t(QDXObject::kDrawn) : off;
            if (on)
                drawn.insert(objects[size_t(i)]);
            else
                drawn.erase(objects[size_t(i)]);
        }
        std::set<const QDXObject*> listed;
        // The owner and kind filter leaves out the built-ins, which the count check accounts for
        // through builtIns.
        doc.GetDrawnObjects().ForEach([&](QDXObject& object) {
            if (object.Owner == &doc && object.Kind == QDXObject::kVector) listed.insert(&object);
        });
        EXPECT_EQ(listed, drawn) << "round " << round;
        // Count and membership must agree, so no object may be listed twice.
        EXPECT_EQ(doc.GetDrawnObjects().GetCount(), builtIns + drawn.size()) << "round " << round;
    }
    // Every Width still holds 1000 + i after all three rounds of state changes.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(objects[size_t(i)]->Width, 1000 + i) << i;
    // Deleting objects removes them from the list; the expected set drops them so the final
    // comparison matches.
    ASSERT_TRUE(doc.DeleteObject("Object3"));
    ASSERT_TRUE(doc.DeleteObject("Object4"));
    drawn.erase(objects[3]);
    drawn.erase(objects[4]);
    std::set<const QDXObject*> listed;
    doc.GetDrawnObjects().ForEach([&](QDXObject& object) {
        if (object.Kind == QDXObject::kVector) listed.insert(&object);
    });
    EXPECT_EQ(listed, drawn);
}
