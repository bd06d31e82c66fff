#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "document/text/Text128Codec.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/support/TempFolder.h"

namespace {

const std::string kHeader = "QDXTextFormat1.2\n[Palette]\n";
const std::string kPalette = "Palette1()\nPalette2()\nPalette4()";
const std::string kLine = "Line(0,0,16,16,16,ff0000,255)";

std::string Doc(const std::string& objects, const std::string& rest = "") {
    return kHeader + kPalette + "\n[QDXObject]\n" + objects + "\n[MetaData]\n" + rest;
}

std::string Save(CQDXCtrl& doc) {
    CStr_base<16384> text;
    EXPECT_TRUE(doc.SaveString(text));
    return text.GetText();
}

// The object names of a document besides the built-ins, in map order.
std::vector<std::string> Names(CQDXCtrl& doc) {
    CStrArray_base<64> keys;
    doc.Objects.GetKeys(keys);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < keys.GetCount(); ++i) {
        const std::string name = keys.GetAt(i)->GetText();
        if (doc.Objects.Find(keys.GetAt(i)->GetText())->GetValue().Kind != QDXObject::kBuiltIn) names.push_back(name);
    }
    return names;
}

// The bucket of a name in the object map, computed here on its own.
uint32_t Bucket(const std::string& name) {
    int64_t hash = 0;
    for (size_t i = 0; i < name.size(); ++i) hash += int64_t(257 + i) * static_cast<signed char>(name[i]);
    return uint32_t(hash) & 63;
}

// A document with something in every section, made through the public calls.
void Populate(CQDXCtrl& doc) {
    ASSERT_EQ(doc.LoadString(Doc("Red=Render(32,16,ffffff,1,1,1,0,array(" + kLine +
                                 ",!Box(0,0,32,32,16,P40010000,128)))\n"
                                 "Shape=Render(8,8,0,0.5,2,1,1,array(Diagram(0,0,ff,200,qdxpath(Line(0,0),"
                                 "!Line(16,0),CircleCurve(1,2,3,4,t),Jump(5,6),Return,Tip,Separator))))\n"
                                 "Pic=WebP(\"0123\")\n"
                                 "PicA=WebPA(\"AB\",\"CD\")\n"
                                 "Img=LinkPath(\"C:\\\\img\\\\a.png\")\n"
                                 "Ext=QDXLinkPath(\"other.qdx?Master\")",
                                 "some\nmeta data\n\n[ExtOption]\nKey=Value\n[Sub]\nInner=1\n[EndSection]\n")
                                 .c_str()),
              0);
}

TEST(DocumentTextTest, RoundTripIsAFixedPoint) {
    CQDXCtrl first;
    Populate(first);
    const std::string saved = Save(first);
    CQDXCtrl second;
    ASSERT_EQ(second.LoadString(saved.c_str()), 0);
    EXPECT_EQ(Save(second), saved);
    EXPECT_EQ(Names(second), Names(first));
    for (const std::string& name : Names(first)) {
        SCOPED_TRACE(name);
        const QDXObject& a = first.Objects.Find(name.c_str())->GetValue();
        const QDXObject& b = second.Objects.Find(name.c_str())->GetValue();
        EXPECT_EQ(a.Kind, b.Kind);
        EXPECT_EQ(a.Width, b.Width);
        EXPECT_EQ(a.Height, b.Height);
        EXPECT_EQ(a.Background, b.Background);
        EXPECT_EQ(a.ScaleX, b.ScaleX);
        EXPECT_EQ(a.ScaleY, b.ScaleY);
        EXPECT_EQ(a.FastDraw, b.FastDraw);
        EXPECT_EQ(a.CompleteSave, b.CompleteSave);
        EXPECT_STREQ(a.LinkPath.GetText(), b.LinkPath.GetText());
        EXPECT_STREQ(a.ImageText.GetText(), b.ImageText.GetText());
        EXPECT_STREQ(a.AlphaText.GetText(), b.AlphaText.GetText());
        ASSERT_EQ(a.Factors.GetCount(), b.Factors.GetCount());
        for (uint32_t i = 0; i < a.Factors.GetCount(); ++i) {
            EXPECT_EQ(a.Factors.GetAt(i)->Kind, b.Factors.GetAt(i)->Kind);
            EXPECT_EQ(a.Factors.GetAt(i)->Path.GetCount(), b.Factors.GetAt(i)->Path.GetCount());
        }
    }
    EXPECT_STREQ(second.MetaData.GetText(), "some\nmeta data\n");
    ASSERT_NE(second.ExtOptions.FindValue("/Sub/Inner"), nullptr);
    EXPECT_STREQ(second.ExtOptions.FindValue("/Key")->GetText(), "Value");
}

// A document of many objects is held compactly: a vector object read from text
// makes none of the members that only other kinds or the editor use, its
// factors hold the object's name once, and their numbers lie in the
// document's own storage. Each still reads, changes and writes as before.
TEST(DocumentTextTest, ReadObjectsHoldOnlyWhatTheyUse) {
    const std::string name = "An_Object_Name_Longer_Than_A_Map_Key_Kept_Inline";
    const std::string text = Doc(name + "=Render(8,8,0,1,1,1,0,array(" + kLine + ",Box(1,2,3,4,5,ff,6)," + kLine +
                                 "))\nImg=LinkPath(\"a.png\")");
    CQDXCtrl doc;
    ASSERT_EQ(doc.LoadString(text.c_str()), 0);
    const std::string before = Save(doc);
    QDXObject& object = *doc.FindObject(name.c_str());
    EXPECT_FALSE(object.MaskCanvas.IsMade());
    EXPECT_FALSE(object.SavedRegion.IsMade());
    EXPECT_FALSE(object.CacheSprites.IsMade());
    EXPECT_FALSE(object.LinkPath.IsMade());
    EXPECT_FALSE(object.ImageText.IsMade());
    EXPECT_FALSE(object.AlphaText.IsMade());
    EXPECT_STREQ(doc.FindObject("Img")->LinkPath.GetText(), "a.png");
    ASSERT_EQ(object.Factors.GetCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        const QDXFactor& f = *object.Factors.GetAt(i);
        EXPECT_EQ(f.Name.GetText(), name + "?" + std::to_string(i));
        EXPECT_TRUE(f.Name.SharesObjectNameWith(object.Factors.GetAt(0)->Name)) << i;
        EXPECT_TRUE(f.Values.IsInArena()) << i;
    }

    // A value added to a factor moves its values out; the others stay.
    QDXFactor& box = *object.Factors.GetAt(1);
    box.Real1 = 2.5;
    EXPECT_FALSE(box.Values.IsInArena());
    EXPECT_EQ(box.Real1, 2.5);
    EXPECT_EQ(box.X1, 1);
    EXPECT_EQ(box.Y1, 2);
    EXPECT_EQ(box.X2, 3);
    EXPECT_EQ(box.Y2, 4);
    box.Real1 = 0.0;
    // A record exchanged with one outside the document takes no storage of
    // the document along.
    QDXFactor outside;
    outside.Reset();
    outside.SwapContents(*object.Factors.GetAt(2));
    EXPECT_FALSE(outside.Values.IsInArena());
    EXPECT_EQ(outside.X2, 16);
    object.Factors.GetAt(2)->SwapContents(outside);
    EXPECT_EQ(Save(doc), before);

    // Renaming the object names its factors after it again.
    ASSERT_TRUE(doc.RenameObject(name.c_str(), "Short", false, nullptr));
    QDXObject& renamed = *doc.FindObject("Short");
    EXPECT_STREQ(renamed.Factors.GetAt(2)->Name.GetText(), "Short?2");
    EXPECT_TRUE(renamed.Factors.GetAt(2)->Name.SharesObjectNameWith(renamed.Factors.GetAt(0)->Name));
}

// A document read again into the same document object reuses the storage of
// the objects read before (the factor records, the map's elements): whatever
// came before, each read gives exactly what a new document gives, and each
// later change works on it as on a new one.
TEST(DocumentTextTest, ReadingAgainIntoTheSameDocument) {
    std::string many;
    for (int i = 0; i < 300; ++i) {
        many += "Many_Objects_With_A_Long_Shared_Prefix_" + std::to_string(i) + "=Render(8,8,0,1,1,1,0,array(";
        for (int k = 0; k <= i % 9; ++k) many += (k != 0 ? "," : "") + kLine;
        if (i % 4 == 1) many += ",Copy(0,0,8,8,\"Many_Objects_With_A_Long_Shared_Prefix_0\",0,0)";
        many += "))\n";
    }
    many.pop_back();
    const std::string few = "A=Render(4,4,0,1,1,1,0,array(" + kLine + "," + kLine + "))\nB=WebP(\"0123\")";
    const std::string shapes =
        "S=Render(8,8,0,1,1,1,0,array(Diagram(0,0,ff,200,qdxpath(Line(0,0),Line(16,0))),!Box(0,0,4,4,16,P40010000,9)))";
    const std::string empty = kHeader + kPalette + "\n[QDXObject]\n[MetaData]\n";
    const std::string texts[] = {Doc(many), Doc(few), Doc(many), Doc(shapes), Doc(many), Doc(many), empty, Doc(few)};
    CQDXCtrl doc;
    for (const std::string& text : texts) {
        CQDXCtrl fresh;
        ASSERT_EQ(fresh.LoadString(text.c_str()), 0);
        ASSERT_EQ(doc.LoadString(text.c_str()), 0);
        EXPECT_EQ(Save(doc), Save(fresh));
        EXPECT_EQ(Names(doc), Names(fresh));
        // Changes between reads: a deleted object, an added one, a factor
        // appended to a read object.
        const std::vector<std::string> names = Names(doc);
        if (names.size() >= 2) {
            EXPECT_TRUE(doc.DeleteObject(names.front().c_str()));
            QDXObject& last = doc.Objects.Find(names.back().c_str())->GetValue();
            if (last.Kind == QDXObject::kVector) {
                EXPECT_TRUE(last.AppendFactor(kLine.c_str()));
            }
        }
        EXPECT_TRUE(doc.AddObjectFromText("Added", ("Render(2,2,0,array(" + kLine + "))").c_str()));
    }
    // A failed read after all that leaves an empty document, as ever.
    EXPECT_EQ(doc.LoadString(Doc("Bad=Render(1,1,0,array(Nonsense(1)))").c_str()), 4);
    EXPECT_TRUE(Names(doc).empty());
    ASSERT_EQ(doc.LoadString(Doc(many).c_str()), 0);
    EXPECT_EQ(Names(doc).size(), 300u);
}

// The reader makes room in the object map for every object line at once,
// neither more (metadata lines after the marker are no objects) nor from a
// text whose lines are too short to be the objects of a document: a file of
// many empty lines, refused at its first, asks for no room it would then
// hold.
TEST(DocumentTextTest, ObjectRoomMadeOnceForTheObjectLines) {
    std::string objects;
    for (int i = 0; i < 250; ++i) {
        objects += "Object_" + std::to_string(i) + "=Render(8,8,0,1,1,1,0,array(" + kLine + "," + kLine + "," +
                   kLine + "," + kLine + "))\n";
    }
    objects.pop_back();
    std::string meta;
    for (int i = 0; i < 400; ++i) meta += "line " + std::to_string(i) + "\n";
    CQDXCtrl doc;
    ASSERT_EQ(doc.LoadString(Doc(objects, meta).c_str()), 0);
    auto& store = doc.Objects.GetStore();
    EXPECT_EQ(store.GetCount(), 255u);  // the five built-ins and the lines
    EXPECT_EQ(store.GetReserved(), store.GetCount());
    // Read again into the same document: the room is there already.
    ASSERT_EQ(doc.LoadString(Doc(objects).c_str()), 0);
    EXPECT_EQ(store.GetReserved(), 255u);

    CQDXCtrl blank;
    const uint32_t reserved = blank.Objects.GetStore().GetReserved();
    EXPECT_EQ(blank.LoadString(Doc(std::string(100000, '\n')).c_str()), 4);
    EXPECT_EQ(blank.Objects.GetStore().GetReserved(), reserved);
}

// A name too long for the map's element is kept once, as the map's interned
// key, which the object's name reads. Changing the name (a rename) gives the
// object a copy of its own and leaves the key's text as it was: the same
// names read into another document, and written back, are unchanged.
TEST(DocumentTextTest, LongObjectNamesReadTheMapsKey) {
    const std::string longName = "Recipes_Desserts_Cakes_Chocolate_Ganache_Layer_000001";
    const std::string otherName = "Recipes_Mains_Pasta_Tomato_Basil_Garlic_Olive_Oil_000002";
    const std::string text = Doc("Short=Render(8,8,0,1,1,1,0,array(" + kLine + "))\n" + longName +
                                 "=Render(8,8,0,1,1,1,0,array(" + kLine + "," + kLine + "))\n" + otherName +
                                 "=Render(8,8,0,1,1,1,0,array(GhostObject(\"" + longName + "\",\"\",\"\",\"\",\"\")))");
    CQDXCtrl doc;
    ASSERT_EQ(doc.LoadString(text.c_str()), 0);
    const std::string saved = Save(doc);
    for (const std::string& name : {longName, otherName}) {
        const auto* element = doc.Objects.Find(name.c_str());
        ASSERT_NE(element, nullptr) << name;
        EXPECT_TRUE(element->IsInterned()) << name;
        EXPECT_EQ(element->GetValue().Name.GetText(), element->GetKey()) << name;
    }
    const QDXObject& object = doc.Objects.Find(longName.c_str())->GetValue();
    EXPECT_EQ(std::string(object.Factors.GetAt(1)->Name.GetText()), longName + "?1");
    EXPECT_FALSE(doc.Objects.Find("Short")->GetValue().Name.IsSharedConstant());

    ASSERT_TRUE(doc.RenameObject(longName.c_str(), (longName + "_renamed").c_str(), true, nullptr));
    const QDXObject& renamed = doc.Objects.Find((longName + "_renamed").c_str())->GetValue();
    EXPECT_EQ(std::string(renamed.Name.GetText()), longName + "_renamed");
    ASSERT_TRUE(doc.RenameObject((longName + "_renamed").c_str(), longName.c_str(), true, nullptr));

    CQDXCtrl again;
    ASSERT_EQ(again.LoadString(text.c_str()), 0);
    EXPECT_EQ(Save(again), saved);
    EXPECT_EQ(Save(doc), saved);
    EXPECT_EQ(std::string(again.Objects.Find(longName.c_str())->GetValue().Name.GetText()), longName);
}

TEST(DocumentTextTest, WriterBytesInBucketOrder) {
    // Names in distinct buckets, created in an order that is not the bucket order.
    const std::vector<std::string> names = {"Zeta", "alpha", "M", "q7"};
    CQDXCtrl doc;
    for (const std::string& name : names)
        ASSERT_TRUE(doc.AddObjectFromText(name.c_str(), ("LinkPath(\"" + name + ".png\")").c_str()));
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return Bucket(a) < Bucket(b);
    });
    for (size_t i = 1; i < sorted.size(); ++i) ASSERT_NE(Bucket(sorted[i - 1]), Bucket(sorted[i]));
    std::string expected = kHeader + kPalette + "\n[QDXObject]\n";
    for (const std::string& name : sorted) expected += name + "=LinkPath(\"" + name + ".png\")\n";
    expected += "[MetaData]\nnotes";
    doc.MetaData.Assign("notes");
    EXPECT_EQ(Save(doc), expected);

    // Loaded in that order, the names land in the same buckets: byte-identical.
    CQDXCtrl again;
    ASSERT_EQ(again.LoadString(expected.c_str()), 0);
    EXPECT_EQ(Save(again), expected);
}

TEST(DocumentTextTest, EmptyDocumentAndOptionsSections) {
    CQDXCtrl doc;
    const std::string empty = kHeader + kPalette + "\n[QDXObject]\n[MetaData]\n";
    EXPECT_EQ(Save(doc), empty);
    // Written with no object line at all, it still reads back.
    doc.MetaData.Assign("m");
    ASSERT_EQ(doc.LoadString(empty.c_str()), 0);
    EXPECT_TRUE(doc.MetaData.IsEmpty());
    ASSERT_EQ(doc.LoadString((empty + "kept").c_str()), 0);
    EXPECT_STREQ(doc.MetaData.GetText(), "kept");

    doc.MetaData.Free();
    doc.ExtOptions.SetString("/A", "1");
    EXPECT_EQ(Save(doc), empty + "\n[ExtOption]\nA=1\n");
    ASSERT_EQ(doc.LoadString(Save(doc).c_str()), 0);
    EXPECT_STREQ(doc.ExtOptions.FindValue("/A")->GetText(), "1");
}

TEST(DocumentTextTest, HeaderNotRecognisedChangesNothing) {
    const std::string good = Doc("A=" + std::string("LinkPath(\"a\")"));
    std::string crlf = good;
    for (size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2) crlf.replace(at, 1, "\r\n");
    const std::string texts[] = {
        "QDXTextFormat1.3\n[Palette]\n" + kPalette + "\n[QDXObject]\nB=LinkPath(\"b\")\n[MetaData]\n",
        crlf,
        "",
        " " + good,
        "QDXTextFormat1.2\n[Pallet]\n" + kPalette,
        "QDXTextFormat1.1\n[Palette]\n" + kPalette,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 30));
        CQDXCtrl doc;
        ASSERT_EQ(doc.LoadString(good.c_str()), 0);
        doc.MetaData.Assign("before");
        doc.BaseFolder.Assign("/folder");
        EXPECT_EQ(doc.LoadString(text.c_str()), 4);
        EXPECT_EQ(Names(doc), std::vector<std::string>{"A"});
        EXPECT_STREQ(doc.MetaData.GetText(), "before");
        EXPECT_STREQ(doc.BaseFolder.GetText(), "/folder");
    }
}

TEST(DocumentTextTest, FaultsAfterTheHeaderClearTheDocument) {
    const std::string link = "LinkPath(\"a\")";
    const std::string texts[] = {
        Doc("_PrevObject=" + link),
        Doc("A=" + link + "\nA=" + link),
        Doc("A=" + link + "\n\nB=" + link),              // a blank line between objects
        Doc("A=" + link + "\n"),                         // an empty last line
        kHeader + kPalette + "\n[QDXObject]\nA=" + link + "\n",  // no metadata marker, empty last line
        kHeader + kPalette + "\n[QDXObject]\n",          // an object section with no line
        Doc("A" + link),                                 // no "="
        Doc("A=Render(1,1,0,array(Nope()))"),
        Doc("=" + link),                                 // empty name
        Doc("a/b=" + link),
        Doc("A=" + link).replace(kHeader.size(), 10, "Palette9()"),  // palette unreadable
        kHeader + kPalette + "\n",                       // palette-only, line feed at its end
        "QDXTextFormat1.0\n[Pallet]\n" + kPalette + "\n[QDXObject]\nA=Render(1,1,0,array(" + kLine +
            "))\n[MetaData]\n",                          // the legacy "Line(" has no alpha item
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        CQDXCtrl doc;
        ASSERT_EQ(doc.LoadString(Doc("Old=" + link, "meta\n[ExtOption]\nKeep=1\n").c_str()), 0);
        doc.PaletteTables->Palette1[3] = 0x123;
        doc.BaseFolder.Assign("/folder");
        EXPECT_EQ(doc.LoadString(text.c_str()), 4);
        EXPECT_TRUE(Names(doc).empty());
        EXPECT_TRUE(doc.MetaData.IsEmpty());
        EXPECT_TRUE(doc.BaseFolder.IsEmpty());
        EXPECT_EQ(doc.PaletteTables->Palette1[3], 0u);
        EXPECT_NE(doc.ExtOptions.FindValue("/Keep"), nullptr);  // the options stay
        EXPECT_NE(doc.Objects.Find("_PrevObject"), nullptr);
        EXPECT_NE(doc.Objects.Find("_Template4"), nullptr);
    }
}

TEST(DocumentTextTest, SectionsAndVersions) {
    CQDXCtrl doc;
    doc.ExtOptions.SetString("/Old", "1");
    // Palette-only documents in each wording.
    for (const std::string& text : std::vector<std::string>{kHeader + kPalette, "QDXTextFormat1.1\n[Pallet]\nPallet1()\nPallet2()",
                                    "QDXTextFormat1.0\n[Pallet]\nPalette1()"}) {
        ASSERT_EQ(doc.LoadString(Doc("A=LinkPath(\"a\")", "m").c_str()), 0);
        doc.ExtOptions.SetString("/Old", "1");
        EXPECT_EQ(doc.LoadString(text.c_str()), 0) << text;
        EXPECT_TRUE(Names(doc).empty());
        EXPECT_TRUE(doc.MetaData.IsEmpty());
        EXPECT_EQ(doc.ExtOptions.FindValue("/Old"), nullptr);
    }
    // Format 1.0 reads only the "Palette" wording in a palette-only document,
    // and only the replaced copy before an object section.
    EXPECT_EQ(doc.LoadString("QDXTextFormat1.0\n[Pallet]\nPallet1()"), 4);
    EXPECT_EQ(doc.LoadString("QDXTextFormat1.0\n[Pallet]\nPallet1()\n[QDXObject]\n[MetaData]\nx"), 0);
    EXPECT_EQ(doc.LoadString("QDXTextFormat1.1\n[Pallet]\nPallet1()\n[QDXObject]\nA=LinkPath(\"a\")\n[MetaData]\n"),
              0);

    // No metadata marker: the objects up to the end, no metadata, no options.
    doc.MetaData.Assign("m");
    doc.BaseFolder.Assign("/folder");
    doc.ExtOptions.SetString("/Old", "1");
    ASSERT_EQ(doc.LoadString((kHeader + kPalette + "\n[QDXObject]\nA=LinkPath(\"a\")\nB=LinkPath(\"b\")").c_str()), 0);
    EXPECT_EQ(Names(doc).size(), 2u);
    EXPECT_TRUE(doc.MetaData.IsEmpty());
    EXPECT_TRUE(doc.BaseFolder.IsEmpty());
    EXPECT_EQ(doc.ExtOptions.FindValue("/Old"), nullptr);

    // The options marker cuts the metadata in 1.1 and 1.2, not in 1.0.
    const std::string meta = "line\n[ExtOption]\nK=V\n";
    ASSERT_EQ(doc.LoadString(("QDXTextFormat1.1\n[Pallet]\n" + kPalette + "\n[QDXObject]\n[MetaData]\n" + meta).c_str()),
              0);
    EXPECT_STREQ(doc.MetaData.GetText(), "line");
    EXPECT_STREQ(doc.ExtOptions.FindValue("/K")->GetText(), "V");
    ASSERT_EQ(doc.LoadString(("QDXTextFormat1.0\n[Pallet]\n" + kPalette + "\n[QDXObject]\n[MetaData]\n" + meta).c_str()),
              0);
    EXPECT_EQ(doc.MetaData.GetText(), meta);
    EXPECT_EQ(doc.ExtOptions.FindValue("/K"), nullptr);
}

TEST(DocumentTextTest, DocumentWideSwitches) {
    struct Case {
        const char* options;
        bool fastA, fastB;  // A is written fast, B not
        bool completeP;     // P is a "WebP(" bitmap
    };
    const Case cases[] = {
        {"AllVecFastDraw=1\nAllBmpCompleteSave=1\n", true, true, true},
        {"AllVecFastDraw=0\nAllBmpCompleteSave=0\n", false, false, false},
        {"AllVecFastDraw=-1\nAllBmpCompleteSave=-1\n", true, false, false},
        {"AllVecFastDraw=x\n", true, false, false},
        {"AllVecFastDraw=2\nAllBmpCompleteSave=2\n", false, false, false},
        {"Other=1\n", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        CQDXCtrl doc;
        const std::string text = Doc("A=Render(1,1,0,1,1,1,1,array(" + kLine + "))\nB=Render(1,1,0,array(" + kLine +
                                         "))\nP=WebP(\"00\")",
                                     std::string("\n[ExtOption]\n") + c.options);
        ASSERT_EQ(doc.LoadString(text.c_str()), 0);
        EXPECT_EQ(doc.Objects.Find("A")->GetValue().FastDraw, c.fastA);
        EXPECT_EQ(doc.Objects.Find("B")->GetValue().FastDraw, c.fastB);
        EXPECT_EQ(doc.Objects.Find("P")->GetValue().CompleteSave, c.completeP);
        // The switches stay in the options and are written back.
        const std::string saved = Save(doc);
        std::string options = c.options;
        for (size_t start = 0, end; (end = options.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_NE(saved.find(options.substr(start, end - start + 1)), std::string::npos);
    }
}

TEST(DocumentTextTest, BufferIsCutInPlace) {
    std::string text = Doc("A=LinkPath(\"a\")\nB=LinkPath(\"b\")", "m");
    CQDXCtrl doc;
    ASSERT_EQ(doc.LoadText(text.data()), 0);
    // Cut at the line ends and nowhere else: the names keep their "=".
    for (const char* line : {"[QDXObject]", "B=", "[MetaData]"}) {
        const size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        ASSERT_GT(at, 0u) << line;
        EXPECT_EQ(text[at - 1], '\0') << line;
    }
}

TEST(DocumentTextTest, MetaDataMarkerOnlyAtALineFeedStartingACharacter) {
    // name list, metadata; an empty name list with empty metadata stands for a
    // refused text (code 4).
    struct Case {
        std::string objects;
        std::vector<std::string> names;
        std::string meta;
    };
    const std::string a = "A=LinkPath(\"a\")";
    const std::string b = "B=LinkPath(\"b\")";
    const Case cases[] = {
        // The first marker ends the objects; a later one is metadata.
        {a + "\n[MetaData]\n" + b, {"A"}, b + "\n[MetaData]\nm"},
        // "[MetaData]" with more on its line, or not at a line's start, is an
        // object line (which has no "=" here).
        {a + "\n[MetaData]x\n" + b, {}, ""},
        {a + "\n [MetaData]\n" + b, {}, ""},
        // A line feed that is the second byte of a double-byte character
        // neither ends a line nor starts the marker: the line runs on to the
        // next line feed.
        {"A=LinkPath(\"\x81\n[MetaData]\")\n" + b, {"A", "B"}, "m"},
        // A line feed right after a whole double-byte character does.
        {"A=LinkPath(\"\x81\x40\")\n[MetaData]\n" + b, {"A"}, b + "\n[MetaData]\nm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        CQDXCtrl doc;
        const int32_t result = doc.LoadString(Doc(c.objects, "m").c_str());
        EXPECT_EQ(result, c.names.empty() ? 4 : 0);
        std::vector<std::string> names = Names(doc);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(doc.MetaData.GetText(), c.meta);
    }
}

class DocumentFileTest : public testsupport::TempFolderTest {};

// A file read whole reads as the same text given to LoadString, also when it
// is large enough for the reader to give its memory back part by part, with
// object lines running over those parts' boundaries, a NUL inside or the last
// line without a line feed.
TEST_F(DocumentFileTest, LargeFilesReadAsTheirText) {
    std::string objects;
    for (int i = 0; objects.size() < (size_t(9) << 20); ++i) {
        objects += "Object" + std::to_string(i) + "=Render(64,64,ffffff,1,1,1,0,array(";
        // Lines of very different lengths, so that they end at every offset
        // of a memory page.
        for (int k = 0; k <= (i * 37) % 200; ++k) objects += (k != 0 ? "," : "") + kLine;
        objects += "))\n";
    }
    objects.pop_back();
    const std::string whole = Doc(objects, "meta\n[ExtOption]\nK=V\n");
    // A NUL in place of a line feed halfway: the text ends there.
    std::string withNul = whole;
    withNul[whole.find('\n', whole.size() / 2)] = '\0';
    const std::string texts[] = {whole, kHeader + kPalette + "\n[QDXObject]\n" + objects, withNul};
    for (const std::string& text : texts) {
        const std::string path = Path("large.qdx");
        testsupport::WriteText(path, text);
        CQDXCtrl fromFile;
        CQDXCtrl fromText;
        const int32_t result = fromText.LoadString(text.c_str());  // up to the NUL
        ASSERT_EQ(result, 0);
        ASSERT_EQ(fromFile.LoadFile(path.c_str()), 0);
        EXPECT_EQ(Names(fromFile), Names(fromText));
        EXPECT_EQ(Save(fromFile), Save(fromText));
        EXPECT_EQ(fromFile.MetaData.GetText(), std::string(fromText.MetaData.GetText()));
    }
    CQDXCtrl full;
    CQDXCtrl cut;
    ASSERT_EQ(full.LoadString(whole.c_str()), 0);
    ASSERT_EQ(cut.LoadString(withNul.c_str()), 0);
    EXPECT_LT(Names(cut).size(), Names(full).size());
    EXPECT_STREQ(full.MetaData.GetText(), "meta");
}

TEST_F(DocumentFileTest, LoadFileCodes) {
    CQDXCtrl doc;
    ASSERT_EQ(doc.LoadString(Doc("Old=LinkPath(\"a\")").c_str()), 0);
    EXPECT_EQ(doc.LoadFile(Path("missing.qdx").c_str()), 1);
    EXPECT_EQ(Names(doc), std::vector<std::string>{"Old"});

    testsupport::WriteText(Path("empty.qdx"), "");
    EXPECT_EQ(doc.LoadFile(Path("empty.qdx").c_str()), 4);
    EXPECT_EQ(Names(doc), std::vector<std::string>{"Old"});

    // Too large to be a document: refused before any allocation (a sparse file).
    const std::string huge = Path("huge.qdx");
    testsupport::WriteText(huge, kHeader);
    std::filesystem::resize_file(huge, uintmax_t(CQDXCtrl::kMaxDocumentFileSize) + 1);
    EXPECT_EQ(doc.LoadFile(huge.c_str()), 2);
    EXPECT_EQ(Names(doc), std::vector<std::string>{"Old"});

    // A folder opens but cannot be read.
    std::filesystem::create_directory(Path("dir.qdx"));
    const int32_t folder = doc.LoadFile(Path("dir.qdx").c_str());
    EXPECT_TRUE(folder == 1 || folder == 3) << folder;
    EXPECT_EQ(Names(doc), std::vector<std::string>{"Old"});

    testsupport::WriteText(Path("good.qdx"), Doc("New=LinkPath(\"n\")"));
    ASSERT_EQ(doc.LoadFile(Path("good.qdx").c_str()), 0);
    EXPECT_EQ(Names(doc), std::vector<std::string>{"New"});
    EXPECT_EQ(std::filesystem::path(doc.BaseFolder.GetText()), std::filesystem::path(m_folder));
    ASSERT_EQ(doc.LoadString(Doc("New=LinkPath(\"n\")").c_str()), 0);
    EXPECT_TRUE(doc.BaseFolder.IsEmpty());
}

// Puts the raster library in the wanted state and restores the old one after.
class RasterState {
public:
    explicit RasterState(bool ready) : m_wasReady(IsRasterReady()) { Set(ready); }
    ~RasterState() { Set(m_wasReady); }

private:
    static void Set(bool ready) {
        if (!ready) {
            raster_test::ResetRasterLibrary();
        } else if (!IsRasterReady()) {
            EXPECT_TRUE(InitRasterLibrary(1));
        }
    }
    bool m_wasReady;
};

// A palette strip and a bitmap canvas are images, made only by a started
// raster library; a program or tool that reads a document before starting it
// must hear that, not that its document is unreadable (4), while a document
// that makes no image reads the same either way. The failure clears the
// document as any fault after the header does.
TEST_F(DocumentFileTest, LoadThatNeedsTheRasterLibrary) {
    const std::string vector = "A=Render(8,8,0,array(" + kLine + "))";
    CStr_base<64> pixel;
    const uint8_t bgra[4] = {0x33, 0x22, 0x11, 0x80};
    ASSERT_TRUE(EncodeText128(pixel, bgra, 4));
    const std::string bitmap = "B=Bitmap(1,1,\"" + std::string(pixel.GetText()) + "\")";
    auto withPalette = [](const std::string& palette, const std::string& objects) {
        return kHeader + palette + "\n[QDXObject]\n" + objects + "\n[MetaData]\n";
    };
    struct Case {
        const char* what;
        std::string text;
        int32_t withoutLibrary;
        int32_t withLibrary;
        std::vector<std::string> objects;  // read with the library started
    };
    const Case cases[] = {
        {"a Palette2 strip", withPalette("Palette1()\nPalette2(ff0000#0000ff#16)\nPalette4()", vector), 5, 0, {"A"}},
        {"a Palette4 rectangle",
         withPalette("Palette1()\nPalette2()\nPalette4(ff0000#00ff00#0000ff#ffffff#8#8)", vector), 5, 0, {"A"}},
        // The bitmap after an object that read: the fault is where it lies.
        {"a bitmap after a vector object", Doc(vector + "\n" + bitmap), 5, 0, {"A", "B"}},
        {"no image", Doc(vector + "\nW=WebP(\"0123\")\nL=LinkPath(\"a.png\")"), 0, 0, {"A", "L", "W"}},
        // A canvas beyond the size rule is refused whatever the library.
        {"a bitmap too large for any canvas", Doc("B=Bitmap(20000,20000,\"00\")"), 4, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's palettes hold one entry; the reader wants all 1024.
        std::string text = c.text;
        for (const char* keyword : {"Palette2(", "Palette4("}) {
            const size_t at = text.find(keyword);
            const size_t close = text.find(')', at);
            if (text[at + 9] != ')') text.insert(close, std::string(QDXPalette::kEntries - 1, ','));
        }
        const std::string path = Path("doc.qdx");
        testsupport::WriteText(path, text);
        {
            RasterState stopped(false);
            CQDXCtrl doc;
            ASSERT_EQ(doc.LoadString(Doc("Old=LinkPath(\"a\")").c_str()), 0);
            EXPECT_EQ(doc.LoadFile(path.c_str()), c.withoutLibrary);
            if (c.withoutLibrary != 0) EXPECT_TRUE(Names(doc).empty());
        }
        RasterState started(true);
        CQDXCtrl doc;
        EXPECT_EQ(doc.LoadFile(path.c_str()), c.withLibrary);
        std::vector<std::string> names = Names(doc);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.objects);
    }
}

TEST_F(DocumentFileTest, SaveFileRelativisesLinkPathsOnly) {
    CQDXCtrl doc;
    const std::string below = m_folder + "/img/a.png";
    const std::string belowBackslash = m_folder + "\\b.png";
    ASSERT_TRUE(doc.AddObjectFromText("Below", ("LinkPath(\"" + below + "\")").c_str()));
    ASSERT_TRUE(doc.AddObjectFromText("BelowB", ("QDXLinkPath(\"" + belowBackslash + "\")").c_str()));
    ASSERT_TRUE(doc.AddObjectFromText("Elsewhere", "LinkPath(\"/elsewhere/a.png\")"));
    ASSERT_TRUE(doc.AddObjectFromText("Prefix", ("LinkPath(\"" + m_folder + "x/a.png\")").c_str()));
    doc.MetaData.Assign((m_folder + "/in/metadata").c_str());

    const std::string path = Path("doc.qdx");
    ASSERT_TRUE(doc.SaveFile(path.c_str()));
    EXPECT_EQ(std::filesystem::path(doc.BaseFolder.GetText()), std::filesystem::path(m_folder));
    const std::string text = testsupport::ReadText(path);
    EXPECT_NE(text.find("Below=LinkPath(\"img/a.png\")\n"), std::string::npos) << text;
    EXPECT_NE(text.find("BelowB=QDXLinkPath(\"b.png\")\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Elsewhere=LinkPath(\"/elsewhere/a.png\")\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Prefix=LinkPath(\"" + m_folder + "x/a.png\")\n"), std::string::npos) << text;
    EXPECT_NE(text.find(m_folder + "/in/metadata"), std::string::npos);
    // The objects keep their paths; the string writer writes them as held.
    EXPECT_STREQ(doc.Objects.Find("Below")->GetValue().LinkPath.GetText(), below.c_str());
    EXPECT_NE(Save(doc).find("Below=LinkPath(\"" + below + "\")"), std::string::npos);
    EXPECT_TRUE(doc.BaseFolder.IsEmpty());
}

TEST_F(DocumentFileTest, FailedSaveLeavesTheOldFile) {
    CQDXCtrl doc;
    ASSERT_TRUE(doc.AddObjectFromText("A", "LinkPath(\"a\")"));
    const std::string path = Path("doc.qdx");
    testsupport::WriteText(path, "old content");

    // A bitmap whose canvas cannot be encoded (no encoder installed).
    QDXObject* bitmap = nullptr;
    ASSERT_TRUE(doc.AddObjectFromText("B", "WebP(\"00\")"));
    bitmap = &doc.Objects.Find("B")->GetValue();
    bitmap->ImageText.Free();
    doc.BaseFolder.Assign("/before");
    EXPECT_FALSE(doc.SaveFile(path.c_str()));
    EXPECT_EQ(testsupport::ReadText(path), "old content");
    EXPECT_STREQ(doc.BaseFolder.GetText(), "/before");
    CStr_base<16384> text;
    EXPECT_FALSE(doc.SaveString(text));
    EXPECT_EQ(std::string(text.GetText()).substr(std::string(text.GetText()).size() - 2), "B=");

    EXPECT_FALSE(doc.SaveFile(Path("no/such/folder/doc.qdx").c_str()));
    EXPECT_STREQ(doc.BaseFolder.GetText(), "/before");

    ASSERT_TRUE(doc.DeleteObject("B"));
    ASSERT_TRUE(doc.SaveFile(path.c_str()));
    CQDXCtrl loaded;
    ASSERT_EQ(loaded.LoadFile(path.c_str()), 0);
    EXPECT_EQ(Names(loaded), std::vector<std::string>{"A"});
}

}  // namespace
