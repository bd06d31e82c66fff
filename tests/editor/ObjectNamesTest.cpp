// The one order of every object list, as the dialogs take it: "Master" first,
// then recipes, bitmaps and the kinds a dialog offers, each sorted by unsigned
// bytes, whole names (a group separator is part of the name there), built-ins
// sorted in among the others only when offered.
#include "editor/ObjectList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/QDXCtrl.h"

namespace {

constexpr char kRecipe[] = "Render(8,8,0,array(Fill(0,0,1,1,0,255))";

bool Links(int32_t kind) { return kind == QDXObject::kImageLink || kind == QDXObject::kDocumentLink; }
bool ImageLinks(int32_t kind) { return kind == QDXObject::kImageLink; }
bool Everything(int32_t) { return true; }

TEST(ObjectNamesTest, DialogsListMasterThenEachKindSortedWithTheKindsTheyOffer) {
    CQDXCtrl document;
    const struct {
        const char* name;
        int32_t kind;
    } objects[] = {
        {"b", QDXObject::kVector},     {"g!a", QDXObject::kVector},      {"Master", QDXObject::kVector},
        {"\x82\xA0", QDXObject::kVector}, {"c", QDXObject::kBitmap},     {"a", QDXObject::kBitmap},
        {"pic", QDXObject::kImageLink},   {"doc", QDXObject::kDocumentLink}, {"odd", 0},
    };
    for (const auto& o : objects) {
        ASSERT_TRUE(document.AddObjectFromText(o.name, kRecipe)) << o.name;
        document.FindObject(o.name)->Kind = o.kind;
    }
    const struct {
        const char* label;
        bool (*offered)(int32_t);
        std::vector<std::string> names;
    } cases[] = {
        {"links", Links, {"Master", "b", "g!a", "\x82\xA0", "a", "c", "doc", "pic"}},
        {"image links", ImageLinks, {"Master", "b", "g!a", "\x82\xA0", "a", "c", "pic"}},
        {"everything",
         Everything,
         {"Master", "b", "g!a", "\x82\xA0", "a", "c", "_PrevObject", "_Template1", "_Template2", "_Template3",
          "_Template4", "doc", "odd", "pic"}},
    };
    for (const auto& c : cases) {
        CStrArray_base<64> names;
        ListObjectNames(document, c.offered, names);
        std::vector<std::string> got;
        for (const CStr_base<64>* name : names) got.emplace_back(name->GetText());
        EXPECT_EQ(got, c.names) << c.label;
    }
}

}  // namespace
