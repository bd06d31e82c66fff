#pragma once
// The order every list of a document's objects follows: "Master" first on its
// own, then the recipes, the bitmaps and the other objects (links), each set
// sorted by unsigned bytes. The editor's object list adds the groups of its
// level after "Master" and the built-in objects last; each dialog offers the
// kinds it can use.
#include <cstdint>

#include "foundation/containers/StrArray.h"

class CQDXCtrl;

// The sets of one listing, each sorted; "Master" is in none of them.
struct ObjectNameSets {
    // The groups of the level, each once (grouped listings only).
    CStrArray_base<64> groups;
    CStrArray_base<64> recipes;
    CStrArray_base<64> bitmaps;
    // The kinds that are not a recipe, a bitmap or built in (links).
    CStrArray_base<64> others;
    CStrArray_base<64> builtIns;
};

// The names that begin with groupPath ("" or ending in "!"), each without it;
// grouped, a rest that holds a "!" stands for its first group instead.
// Built-ins are taken whatever the path; the other objects only when
// `offered` (null: all) takes their kind.
void CollectObjectNames(CQDXCtrl& document, const char* groupPath, bool grouped, bool (*offered)(int32_t kind),
                        ObjectNameSets& sets);

// The list a dialog offers: "Master", the recipes, the bitmaps, then the other
// objects whose kind `offered` takes (built-ins among them when it takes
// QDXObject::kBuiltIn), each set sorted by unsigned bytes.
void ListObjectNames(CQDXCtrl& document, bool (*offered)(int32_t kind), CStrArray_base<64>& names);
