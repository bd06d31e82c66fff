// The work of loading a document and of changing it one object at a time
// grows with what a change can affect, never with the square of the
// document: the document counts the objects its walks look at, and these
// tests compare that count with the document's size. Nothing here is timed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "document/model/QDXCtrl.h"

namespace {

// Names with a long shared prefix, past the map's inline key length.
std::string ObjectName(int index) {
    return "Recipes_Mains_Pasta_Tomato_Basil_Garlic_Olive_Oil_Parmesan_Variant_" + std::to_string(index);
}

// Small recipes; every third draws an earlier object, the first of them a
// name that no object has yet.
std::string Definition(int index) {
    std::string text = "Render(8,8,ffffff,array(Line(0,0,16,16,1,ff,255),Box(1,1,40,40,1,ff00,255),"
                       "Fill(0,0,4,4,ff,255)";
    if (index % 3 == 0) text += ",Copy(0,0,1,1,\"" + ObjectName(index == 0 ? 1000000 : index / 2) + "\",0,0)";
    return text + "))";
}

std::string Document(int count) {
    std::string text = "QDXTextFormat1.2\n[Palette]\nPalette1()\nPalette2()\nPalette4()\n[QDXObject]\n";
    for (int i = 0; i < count; ++i) text += ObjectName(i) + "=" + Definition(i) + "\n";
    return text + "[MetaData]\n";
}

QDXObject& Get(CQDXCtrl& doc, const std::string& name) {
    auto* element = doc.Objects.Find(name.c_str());
    if (element == nullptr) throw std::string("no object ") + name;
    return element->GetValue();
}

// The objects walked by f on doc.
template <class F>
uint64_t Walked(CQDXCtrl& doc, F&& f) {
    const uint64_t before = doc.GetObjectsWalked();
    f();
    return doc.GetObjectsWalked() - before;
}

constexpr int kSizes[] = {300, 3000};

TEST(DependencyScalingTest, LoadingLooksAtNoOtherObjectPerObjectRead) {
    for (const int count : kSizes) {
        SCOPED_TRACE(count);
        CQDXCtrl doc;
        // A document read over one with drawn objects, its built-ins drawn too.
        ASSERT_EQ(doc.LoadString(Document(count).c_str()), 0);
        doc.Objects.ForEach([](const char*, QDXObject& o) { o.RenderState = QDXObject::kDrawn; });
        const std::string text = Document(count);
        const uint64_t walked = Walked(doc, [&] { ASSERT_EQ(doc.LoadString(text.c_str()), 0); });
        // Each object read looks at the drawn built-ins at most.
        EXPECT_LE(walked, uint64_t(count) * 5);
        EXPECT_EQ(doc.Objects.GetCount(), uint32_t(count) + 5);
    }
}

// The editor's bulk add and delete: thousands of objects one at a time into
// a document where a few objects are drawn.
TEST(DependencyScalingTest, AddingAndDeletingObjectsOneByOneLookAtTheDrawnObjectsOnly) {
    for (const int count : kSizes) {
        SCOPED_TRACE(count);
        CQDXCtrl doc;
        ASSERT_EQ(doc.LoadString(Document(count).c_str()), 0);
        // Drawn: the object that waits for a name not yet there, and nine more.
        for (int i = 0; i < 30; i += 3) Get(doc, ObjectName(i)).RenderState = QDXObject::kDrawn;

        uint64_t walked = Walked(doc, [&] {
            for (int i = count; i < 2 * count; ++i) {
                ASSERT_TRUE(doc.AddObjectFromText(ObjectName(i).c_str(), Definition(i).c_str()));
                doc.InvalidateDependents(ObjectName(i).c_str());
            }
        });
        EXPECT_LE(walked, uint64_t(count) * 2 * 10);
        EXPECT_EQ(Get(doc, ObjectName(3)).RenderState, QDXObject::kDrawn);
        // The new object the drawn one waited for resets it, and only it.
        ASSERT_TRUE(doc.AddObjectFromText(ObjectName(1000000).c_str(), Definition(1).c_str()));
        EXPECT_EQ(Get(doc, ObjectName(0)).RenderState, QDXObject::kNotDrawn);
        EXPECT_EQ(Get(doc, ObjectName(3)).RenderState, QDXObject::kDrawn);

        walked = Walked(doc, [&] {
            for (int i = count; i < 2 * count; ++i) {
                doc.InvalidateDependents(ObjectName(i).c_str());
                ASSERT_TRUE(doc.DeleteObject(ObjectName(i).c_str()));
            }
        });
        EXPECT_LE(walked, uint64_t(count) * 10);
        // Deleting what a drawn object draws resets it.
        doc.InvalidateDependents(ObjectName(1).c_str());
        EXPECT_EQ(Get(doc, ObjectName(3)).RenderState, QDXObject::kNotDrawn);
    }
}

// Operations that must look at every object look at each once, and at the
// drawn ones only where only those can change.
TEST(DependencyScalingTest, OneOperationWalksTheDocumentAtMostOnce) {
    for (const int count : kSizes) {
        SCOPED_TRACE(count);
        CQDXCtrl doc;
        ASSERT_EQ(doc.LoadString(Document(count).c_str()), 0);
        const uint64_t all = uint64_t(count) + 5;
        for (int i = 0; i < 8; ++i) Get(doc, ObjectName(i)).RenderState = QDXObject::kDrawn;

        EXPECT_LE(Walked(doc, [&] { doc.InvalidatePaletteUsers(0x40010000u); }), 8u * 2);
        EXPECT_LE(Walked(doc, [&] { doc.InvalidateDependents(ObjectName(count - 1).c_str()); }), 8u);

        // A factor edit invalidates through the drawn objects; one that moves
        // factors also renumbers the ghosts of the object in every object.
        QDXObject& object = Get(doc, ObjectName(5));
        EXPECT_LE(Walked(doc, [&] { ASSERT_TRUE(object.AppendFactor("Fill(0,0,1,1,ff,255)")); }), 8u);
        EXPECT_LE(Walked(doc, [&] { ASSERT_TRUE(object.InsertFactor(0, "Fill(0,0,1,1,ff,255)")); }), all + 8);
        EXPECT_LE(Walked(doc, [&] { ASSERT_TRUE(object.DeleteFactor(0)); }), all + 8);
        EXPECT_LE(Walked(doc, [&] { ASSERT_TRUE(object.MoveFactor(0, 2)); }), all + 8);
        EXPECT_LE(Walked(doc, [&] {
                      ASSERT_TRUE(doc.RenameObject(ObjectName(4).c_str(), "Renamed", true, nullptr));
                  }),
                  all);
        EXPECT_EQ(Walked(doc, [&] {
                      ASSERT_TRUE(doc.RenameObject("Renamed", ObjectName(4).c_str(), false, nullptr));
                  }),
                  0u);
        CMapSingle<QDXObject*, 64, 32> set;
        EXPECT_LE(Walked(doc, [&] { doc.CollectDependents(ObjectName(1).c_str(), set, false, true); }), all);
        EXPECT_FALSE(set.GetCount() == 0);
    }
}

}  // namespace
