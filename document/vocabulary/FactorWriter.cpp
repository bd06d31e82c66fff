// QDXFactor::WriteText: the mark, the kind's keyword and its arguments in
// position order, every optional argument included, so the text is always the
// full form of its keyword.
//
// Numbers are converted straight into the output buffer, after one check of
// its room per factor.
#include "document/vocabulary/FactorWriter.h"

#include <array>
#include <cstring>
#include <vector>

#include "document/model/QDXFactor.h"
#include "document/vocabulary/FactorSink.h"
#include "document/vocabulary/FactorTable.h"
#include "foundation/strings/DigitText.h"

namespace vocabulary {
namespace factor_writer {

// The stored indices of the colour slots and their palette references.
constexpr uint8_t kColourIndex[4] = {slots::Color1.Index(), slots::Color2.Index(), slots::Color3.Index(),
                                     slots::Color4.Index()};
constexpr uint8_t kColourRefIndex[4] = {slots::ColorRef1.Index(), slots::ColorRef2.Index(),
                                        slots::ColorRef3.Index(), slots::ColorRef4.Index()};

// The most bytes a field of the type can take, names and lists apart (their
// lengths are added per factor): a real is cut at the sink's conversion room,
// an alpha colour is "P", a reference, "#" and two digits.
constexpr uint32_t FieldBound(ArgType type) noexcept {
    switch (type) {
    case ArgType::kInt:
    case ArgType::kULongInt:
        return 11;
    case ArgType::kReal:
        return kFactorNumberRoom;
    case ArgType::kHex:
        return 8;
    case ArgType::kULong:
        return 10;
    case ArgType::kColour:
        return 9;
    case ArgType::kAColour:
        return 12;
    case ArgType::kAlpha:
        return 3;
    case ArgType::kName:
        return 2;
    case ArgType::kFlag:
        return 1;
    case ArgType::kList:
        return 0;
    }
    return 0;
}

// One field as the writer takes it: its type, the stored index of its value
// (of the palette reference for a colour, with the colour's own index in
// `colour`), and the field itself for a name or a list.
struct WriteStep {
    ArgType type;
    uint8_t index;
    uint8_t colour;
    uint8_t precision;
    const FactorField* field;
};

WriteStep MakeStep(const FactorField& field) {
    WriteStep step{field.type, 0, 0, field.precision, &field};
    switch (field.type) {
    case ArgType::kColour:
    case ArgType::kAColour:
        step.index = kColourRefIndex[field.slot.colour - 1];
        step.colour = kColourIndex[field.slot.colour - 1];
        break;
    case ArgType::kName:
    case ArgType::kList:
        break;
    default:
        step.index = uint8_t(field.slot.index);
        break;
    }
    return step;
}

// A row as the writer takes it, worked out once per row: its fields in
// write order, its keyword's length and the most bytes its text can take
// apart from names and lists. Most factors are then written after a single
// check of the output's room.
struct WritePlan {
    const FactorRow* row = nullptr;
    const WriteStep* steps = nullptr;
    uint32_t keywordLength = 0;
    uint32_t bound = 0;
    bool hasName = false;
    bool hasList = false;
};

// The plan of a row whose fields (in write order) are `order`; its steps go
// to steps[0 .. count).
WritePlan MakePlan(const FactorRow& row, const FactorField* const* order, WriteStep* steps) {
    WritePlan plan;
    plan.row = &row;
    plan.steps = steps;
    plan.keywordLength = uint32_t(std::strlen(row.keyword));
    // "!", the keyword, a comma per field but the first, ")".
    uint64_t bound = 1 + plan.keywordLength + uint64_t(row.fields.count) + 1;
    for (uint32_t k = 0; k < row.fields.count; ++k) {
        const ArgType type = order[k]->type;
        steps[k] = MakeStep(*order[k]);
        bound += FieldBound(type);
        plan.hasName = plan.hasName || type == ArgType::kName;
        plan.hasList = plan.hasList || type == ArgType::kList;
    }
    plan.bound = uint32_t(bound);
    return plan;
}

// The plans of the vocabulary's rows by kind, made on first use.
class WritePlans {
public:
    WritePlans() {
        size_t stepCount = 0;
        for (uint32_t kind = 0; kind <= kMaxFactorKind; ++kind)
            if (const FactorRow* row = FindFactorKind(kind)) stepCount += row->fields.count;
        m_steps.resize(stepCount);
        m_plans.emplace_back();  // 0: no row
        size_t used = 0;
        for (uint32_t kind = 0; kind <= kMaxFactorKind; ++kind) {
            const FactorRow* row = FindFactorKind(kind);
            if (row == nullptr) continue;
            m_byKind[kind] = uint16_t(m_plans.size());
            if (row->writeHook != nullptr) {
                WritePlan hooked;
                hooked.row = row;
                m_plans.push_back(hooked);
                continue;
            }
            m_plans.push_back(MakePlan(*row, WriteOrder(*row), m_steps.data() + used));
            used += row->fields.count;
        }
    }

    // The plan of a kind (its row null when the kind has none; only the row
    // is set for a row with a write hook).
    const WritePlan& Find(uint32_t kind) const noexcept {
        return m_plans[kind <= kMaxFactorKind ? m_byKind[kind] : 0];
    }

private:
    std::array<uint16_t, kMaxFactorKind + 1> m_byKind{};
    std::vector<WritePlan> m_plans;
    std::vector<WriteStep> m_steps;
};

const WritePlans& Plans() {
    static const WritePlans plans;
    return plans;
}

// Where a row's list is assembled before anything reaches the output.
CStr_base<1024>& ListScratch() {
    thread_local CStr_base<1024> list;
    return list;
}

// One field's text at p, which has room for it; returns the end.
[[gnu::always_inline]] inline char* WriteStepText(char* p, const QDXFactor& factor, const WriteStep& step,
                                                  const CStr_base<1024>* list) {
    const QDXValueStore& values = factor.Values;
    switch (step.type) {
    case ArgType::kInt:
        return p + digit_text::WriteDecimal(p, values.Read<int32_t>(step.index));
    case ArgType::kReal:
        return p + WriteFactorReal(p, values.Read<double>(step.index), step.precision);
    case ArgType::kHex:
        return p + digit_text::WriteHex(p, values.Read<uint32_t>(step.index));
    case ArgType::kULong:
        return p + digit_text::WriteDecimal(p, values.Read<uint32_t>(step.index));
    case ArgType::kULongInt:
        return p + digit_text::WriteDecimal(p, int32_t(values.Read<uint32_t>(step.index)));
    case ArgType::kColour:
    case ArgType::kAColour: {
        const uint32_t ref = values.Read<uint32_t>(step.index);
        if (ref == 0) return p + digit_text::WriteHex(p, values.Read<uint32_t>(step.colour));
        *p++ = 'P';
        p += digit_text::WriteHex(p, ref);
        if (step.type == ArgType::kAColour) {
            *p++ = '#';
            p += digit_text::WriteHex(p, values.Read<uint32_t>(step.colour) >> 24);
        }
        return p;
    }
    case ArgType::kAlpha:
        return p + digit_text::WriteDecimal(p, uint32_t(values.Read<uint8_t>(step.index)));
    case ArgType::kName: {
        const CStr_base<64>& name = factor.*step.field->slot.s;
        *p++ = '"';
        std::memcpy(p, name.GetText(), size_t(name.GetLength()));
        p += name.GetLength();
        *p++ = '"';
        return p;
    }
    case ArgType::kFlag:
        *p++ = values.Read<bool>(step.index) ? 't' : 'f';
        return p;
    case ArgType::kList:
        std::memcpy(p, list->GetText(), size_t(list->GetLength()));
        return p + list->GetLength();
    }
    return p;
}

// The factor's text at p, which has room for it (the plan's bound); returns
// the end.
[[gnu::always_inline]] inline char* WriteTextAt(char* p, const QDXFactor& factor, const WritePlan& plan,
                                                const CStr_base<1024>* list) {
    const FactorRow& row = *plan.row;
    if (!factor.Enabled) *p++ = '!';
    std::memcpy(p, row.keyword, plan.keywordLength);
    p += plan.keywordLength;
    if (row.rule != CountRule::kNone) {
        const uint32_t count = row.fields.count;
        for (uint32_t k = 0; k < count; ++k) {
            if (k != 0) *p++ = ',';
            p = WriteStepText(p, factor, plan.steps[k], list);
        }
        *p++ = ')';
    }
    return p;
}

using TextWriter = char* (*)(char* p, const QDXFactor& factor, const WritePlan& plan, const CStr_base<1024>* list);

char* WriteTextPortable(char* p, const QDXFactor& factor, const WritePlan& plan, const CStr_base<1024>* list) {
    return WriteTextAt(p, factor, plan, list);
}

// Every value read finds its place in the record by counting the slots
// stored before it; where the processor counts bits in one instruction the
// compiler turns the store's bit-parallel count into it (a quarter of the
// instructions of a document of small factors). The text is the same.
__attribute__((target("popcnt"))) char* WriteTextCounting(char* p, const QDXFactor& factor, const WritePlan& plan,
                                                           const CStr_base<1024>* list) {
    return WriteTextAt(p, factor, plan, list);
}

TextWriter WriteText() {
    static const TextWriter writer = __builtin_cpu_supports("popcnt") ? WriteTextCounting : WriteTextPortable;
    return writer;
}

// The row's text into out from start on; false with out's text unchanged
// when a list element cannot be written.
template <class S>
bool WriteFields(const QDXFactor& factor, const WritePlan& plan, S& out, uint32_t start) {
    const FactorRow& row = *plan.row;
    const WriteStep* const steps = plan.steps;
    const uint32_t count = row.fields.count;
    uint64_t bound = plan.bound;
    // A list element that cannot be written fails the call before out is
    // touched, so the list goes first.
    CStr_base<1024>* list = nullptr;
    if (plan.hasList) {
        list = &ListScratch();
        list->SetLength(0);
        for (uint32_t k = 0; k < count; ++k) {
            if (steps[k].type != ArgType::kList) continue;
            const ListCodec& codec = *steps[k].field->slot.list;
            list->Assign(codec.opening);
            if (!codec.write(factor, *list)) return false;
        }
        bound += uint32_t(list->GetLength());
    }
    if (plan.hasName) {
        for (uint32_t k = 0; k < count; ++k)
            if (steps[k].type == ArgType::kName) {
                const CStr_base<64>& name = factor.*steps[k].field->slot.s;
                bound += uint32_t(name.GetLength());
            }
    }

    // One check of the room for the whole text (and its terminator).
    const uint64_t need = uint64_t(start) + bound + 1;
    if (need > out.GetCapacity()) {
        if (need >= detail::kMaxStrCapacity) throw 0;  // as Reserve does for an impossible size
        // Reserve keeps the bytes up to the recorded length only.
        out.SetLength(int32_t(start));
        out.Reserve(uint32_t(need));
    }
    char* const buffer = out.GetBuffer();
    out.SetLength(int32_t(WriteText()(buffer + start, factor, plan, list) - buffer));
    return true;
}

}  // namespace factor_writer

bool WriteRow(const QDXFactor& factor, const FactorRow& row, CStr_base<1024>& out) {
    if (row.writeHook != nullptr) return row.writeHook(factor, out);

    if (FindFactorKind(row.kind) == &row)
        return factor_writer::WriteFields(factor, factor_writer::Plans().Find(row.kind), out, 0);

    // A row outside the vocabulary (tools, tests): order its fields here.
    const uint32_t count = row.fields.count;
    const FactorField* local[256] = {};
    factor_writer::WriteStep steps[256];
    if (count > 256) return false;
    for (uint32_t k = 0; k < count; ++k) {
        const FactorField& field = row.fields.data[k];
        if (field.position >= count) return false;
        local[field.position] = &field;
    }
    for (uint32_t k = 0; k < count; ++k)
        if (local[k] == nullptr) return false;
    return factor_writer::WriteFields(factor, factor_writer::MakePlan(row, local, steps), out, 0);
}

bool AppendFactorText(const QDXFactor& factor, CStr_base<16384>& out) {
    const factor_writer::WritePlan& plan = factor_writer::Plans().Find(factor.Kind);
    if (plan.row == nullptr) return false;
    if (plan.row->writeHook != nullptr) {
        thread_local CStr_base<1024> text;
        if (!plan.row->writeHook(factor, text)) return false;
        out.AppendString(text);
        return true;
    }
    return factor_writer::WriteFields(factor, plan, out, uint32_t(out.GetLength()));
}

}  // namespace vocabulary

bool QDXFactor::WriteText(CStr_base<1024>& out) const {
    const vocabulary::FactorRow* row = vocabulary::FindFactorKind(Kind);
    if (row == nullptr) return false;
    return vocabulary::WriteRow(*this, *row, out);
}
