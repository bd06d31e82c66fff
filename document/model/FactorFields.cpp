#include "document/model/FactorFields.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace factor_fields {
namespace {

using F = QDXFactor;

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
};
static_assert(std::size(kGroups) == size_t(Group::kMatrix) + 1);

constexpr int32_t F::*kSpace[6] = {&F::SpaceParam1, &F::SpaceParam2, &F::SpaceParam3,
                                    &F::RangeParam1, &F::RangeParam2, &F::RangeParam3};
constexpr uint8_t F::*kLevel[4] = {&F::Alpha, &F::ByteParam1, &F::ByteParam2, &F::ByteParam3};
constexpr uint32_t F::*kColor[4] = {&F::Color1, &F::Color2, &F::Color3, &F::Color4};
constexpr uint32_t F::*kColorRef[4] = {&F::ColorRef1, &F::ColorRef2, &F::ColorRef3, &F::ColorRef4};
constexpr int32_t F::*kPointX[5] = {&F::X1, &F::X2, &F::X3, &F::X4, &F::X5};
constexpr int32_t F::*kPointY[5] = {&F::Y1, &F::Y2, &F::Y3, &F::Y4, &F::Y5};
constexpr int32_t F::*kRefNumber[2] = {&F::RefNumber1, &F::RefNumber2};
constexpr double F::*kReal[12] = {&F::Real1, &F::Real2, &F::Real3, &F::Real4,  &F::Real5,  &F::Real6,
                                  &F::Real7, &F::Real8, &F::Real9, &F::Real10, &F::Real11, &F::Real12};
constexpr int32_t F::*kSignedParam[6] = {nullptr, nullptr, &F::IntParam3, &F::IntParam4, &F::IntParam5,
                                         &F::IntParam6};

const GroupInfo* Info(FieldId id) noexcept {
    const size_t g = size_t(id.group);
    if (g == 0 || g >= std::size(kGroups) || id.index >= kGroups[g].count) return nullptr;
    return &kGroups[g];
}

// An unsigned 32-bit slot seen as the signed int a numeric field writes (the
// two types may alias).
int32_t* AsInt(uint32_t& slot) noexcept { return reinterpret_cast<int32_t*>(&slot); }

}  // namespace

Type TypeOf(FieldId id) noexcept {
    const GroupInfo* info = Info(id);
    return info != nullptr ? info->type : Type::kNone;
}

int32_t* IntSlot(QDXFactor& f, FieldId id) noexcept {
    if (TypeOf(id) != Type::kInt) return nullptr;
    const uint8_t i = id.index;
    switch (id.group) {
        case Group::kOption: return AsInt(f.Options);
        case Group::kColorSpaceParam: return &(f.*kSpace[i]);
        case Group::kPointX: return &(f.*kPointX[i]);
        case Group::kPointY: return &(f.*kPointY[i]);
        case Group::kWidth: return &f.Width;
        case Group::kRefNumber: return &(f.*kRefNumber[i]);
        case Group::kForeachFirst: return &f.ForeachFirst;
        case Group::kForeachLast: return &f.ForeachLast;
        case Group::kParam:
            if (i == 0) return AsInt(f.IntParam1);
            if (i == 1) return AsInt(f.IntParam2);
            return &(f.*kSignedParam[i]);
        case Group::kMatrix: return &f.ColorExMatrix[i];
        default: return nullptr;
    }
}

uint8_t* ByteSlot(QDXFactor& f, FieldId id) noexcept {
    if (TypeOf(id) != Type::kByte) return nullptr;
    return &(f.*kLevel[id.index]);
}

uint32_t* ColourSlot(QDXFactor& f, FieldId id) noexcept {
    if (TypeOf(id) != Type::kColour) return nullptr;
    return id.group == Group::kColor ? &(f.*kColor[id.index]) : &(f.*kColorRef[id.index]);
}

double* DoubleSlot(QDXFactor& f, FieldId id) noexcept {
    if (TypeOf(id) != Type::kDouble) return nullptr;
    return &(f.*kReal[id.index]);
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
    return size_t(n) < size ? size_t(n) : size - 1;
}

bool ParseName(const char* name, FieldId& id) noexcept {
    if (name == nullptr) return false;
    for (size_t g = 1; g < std::size(kGroups); ++g) {
        const GroupInfo& info = kGroups[g];
        const size_t length = std::strlen(info.name);
        if (std::strncmp(name, info.name, length) != 0) continue;
        const char* rest = name + length;
        if (!info.indexed) {
            if (*rest != '\0') continue;
            id = FieldId{Group(g), 0};
            return true;
        }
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
