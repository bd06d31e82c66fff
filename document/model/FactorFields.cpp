/*
 * Connects field ids to a factor's typed slots and to their spellings through one table of groups.
 * kGroups, in Group order and checked at compile time against the header's sizes, gives each
 * group's name, slot type, slot count and whether it is spelled with an index; Info looks an id up
 * there. Each slot accessor checks the type, then returns the matrix entry or the address under
 * StoredIndex in the pinned value store. FormatName and ParseName use the same table in both
 * directions.
 */
#include "document/model/FactorFields.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace factor_fields {
namespace {

struct GroupInfo {
    const char* name;
    Type type;
    uint8_t count;
    bool indexed;  // written with "[i]"
};

// In the order of Group.
constexpr GroupInfo kGroups[] = {
    {"", Type::kNone, 0, false},
    {"Option", Type::kInt, 1, false},
    {"ColorSpaceParam", Type::kInt, 6, true},
    {"Level", Type::kByte, 4, true},
    {"Color", Type::kColour, 4, true},
    {"ColorRef", Type::kColour, 4, true},
    {"PointX", Type::kInt, 5, true},
    {"PointY", Type::kInt, 5, true},
    {"Width", Type::kInt, 1, false},
    {"RefNumber", Type::kInt, 2, true},
    {"ForeachFirst", Type::kInt, 1, false},
    {"ForeachLast", Type::kInt, 1, false},
    {"Real", Type::kDouble, 12, true},
    {"Param", Type::kInt, 6, true},
    {"Matrix", Type::kInt, 36, true},
    {"GradationCount", Type::kInt, 1, false},
    {"CurveFlag", Type::kNone, 1, false},
    {"Enabled", Type::kNone, 1, false},
};
static_assert(std::size(kGroups) == size_t(Group::kEnabled) + 1);
// Both tables must list the groups in the same order with the same counts; a mismatch stops the
// build.
static_assert([] {
    for (size_t g = 0; g < std::size(kGroups); ++g)
        if (kGroups[g].count != kGroupSizes[g]) return false;
    return true;
}());

// Null for kNone, a group beyond the table or an index past the group's count: PointX has five
// slots, so index 5 gives null.
const GroupInfo* Info(FieldId id) noexcept {
    const size_t g = size_t(id.group);
    if (g == 0 || g >= std::size(kGroups) || id.index >= kGroups[g].count) return nullptr;
    return &kGroups[g];
}

// The address of a stored field in the pinned store; an unsigned 32-bit slot
// is seen as the signed int a numeric field writes (the two types may alias).
template <class T>
T* Pinned(QDXFactor& f, FieldId id) noexcept {
    return f.Values.Address<T>(uint32_t(StoredIndex(id)));
}

}  // namespace

Type TypeOf(FieldId id) noexcept {
    const GroupInfo* info = Info(id);
    return info != nullptr ? info->type : Type::kNone;
}

int32_t* IntSlot(QDXFactor& f, FieldId id) noexcept {
    if (TypeOf(id) != Type::kInt) return nullptr;
    // Matrix entries have no stored index, so the pointer goes into the factor's colour matrix
    // itself.
    if (id.group == Group::kMatrix) return &f.ColorExMatrix[id.index];
    return Pinned<int32_t>(f, id);
}

uint8_t* ByteSlot(QDXFactor& f, FieldId id) noexcept {
    if (TypeOf(id) != Type::kByte) return nullptr;
    return Pinned<uint8_t>(f, id);
}

uint32_t* ColourSlot(QDXFactor& f, FieldId id) noexcept {
    if (TypeOf(id) != Type::kColour) return nullptr;
    return Pinned<uint32_t>(f, id);
}

double* DoubleSlot(QDXFactor& f, FieldId id) noexcept {
    if (TypeOf(id) != Type::kDouble) return nullptr;
    return Pinned<double>(f, id);
}

size_t FormatName(FieldId id, char* out, size_t size) noexcept {
    if (size == 0) return 0;
    const GroupInfo* info = Info(id);
    int n = 0;
    if (info == nullptr) {
        out[0] = '\0';
    } else if (info->indexed) {
        n = std::snprintf(out, size, "%s[%u]", info->name, unsigned(id.index));
    } else {
        n = std::snprintf(out, size, "%s", info->name);
    }
    if (n < 0) return 0;
    // snprintf reports the full length even when the text is cut; a cut result gives the bytes
    // kept, so "PointX[2]" (9 bytes) with size 8 returns 7.
    return size_t(n) < size ? size_t(n) : size - 1;
}

bool ParseName(const char* name, FieldId& id) noexcept {
    if (name == nullptr) return false;
    for (size_t g = 1; g < std::size(kGroups); ++g) {
        const GroupInfo& info = kGroups[g];
        const size_t length = std::strlen(info.name);
        // A group name can be a prefix of another: "ColorRef[1]" matches "Color" here, but its
        // rest "Ref[1]" fails the checks below and the loop goes on to ColorRef.
        if (std::strncmp(name, info.name, length) != 0) continue;
        const char* rest = name + length;
        if (!info.indexed) {
            if (*rest != '\0') continue;
            id = FieldId{Group(g), 0};
            return true;
        }
        // A digit must follow the bracket directly, which keeps out the leading space and sign
        // strtoul would accept.
        if (*rest != '[' || rest[1] < '0' || rest[1] > '9') continue;
        char* end = nullptr;
        const unsigned long index = std::strtoul(rest + 1, &end, 10);
        if (end == nullptr || end[0] != ']' || end[1] != '\0' || index >= info.count) continue;
        // One spelling per field: no leading zeros.
        if (rest[1] == '0' && end != rest + 2) continue;
        id = FieldId{Group(g), uint8_t(index)};
        return true;
    }
    return false;
}

}  // namespace factor_fields
