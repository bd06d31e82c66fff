// QDXFactor::WriteText: the mark, the kind's keyword and its arguments in
// position order, every optional argument included, so the text is always the
// full form of its keyword.
//
// Numbers are converted straight into the output buffer (FactorSink.h).
#include "document/vocabulary/FactorWriter.h"

#include <array>

#include "document/model/QDXFactor.h"
#include "document/vocabulary/FactorSink.h"
#include "document/vocabulary/FactorTable.h"

namespace vocabulary {
namespace factor_writer {

constexpr factor_fields::Slot<uint32_t> kColours[4] = {slots::Color1, slots::Color2, slots::Color3,
                                                       slots::Color4};
constexpr factor_fields::Slot<uint32_t> kColourRefs[4] = {slots::ColorRef1, slots::ColorRef2, slots::ColorRef3,
                                                          slots::ColorRef4};

template <class Sink>
void WriteField(Sink& sink, const QDXFactor& factor, const FactorField& field, const CStr_base<1024>* list) {
    switch (field.type) {
    case ArgType::kInt:
        sink.Int(factor.Values.Read<int32_t>(field.slot.index));
        break;
    case ArgType::kReal:
        sink.Real(factor.Values.Read<double>(field.slot.index), field.precision);
        break;
    case ArgType::kHex:
        sink.Hex(factor.Values.Read<uint32_t>(field.slot.index));
        break;
    case ArgType::kULong:
        sink.Unsigned(factor.Values.Read<uint32_t>(field.slot.index));
        break;
    case ArgType::kULongInt:
        sink.Int(int32_t(factor.Values.Read<uint32_t>(field.slot.index)));
        break;
    case ArgType::kColour:
    case ArgType::kAColour: {
        const uint32_t n = field.slot.colour - 1;
        const uint32_t ref = factor.Get(kColourRefs[n]);
        if (ref == 0) {
            sink.Hex(factor.Get(kColours[n]));
        } else {
            sink.Char('P');
            sink.Hex(ref);
            if (field.type == ArgType::kAColour) {
                sink.Char('#');
                sink.Hex(factor.Get(kColours[n]) >> 24);
            }
        }
        break;
    }
    case ArgType::kAlpha:
        sink.Unsigned(factor.Values.Read<uint8_t>(field.slot.index));
        break;
    case ArgType::kName: {
        const CStr_base<64>& name = factor.*field.slot.s;
        sink.Char('"');
        sink.Bytes(name.GetText(), size_t(name.GetLength()));
        sink.Char('"');
        break;
    }
    case ArgType::kFlag:
        sink.Char(factor.Values.Read<bool>(field.slot.index) ? 't' : 'f');
        break;
    case ArgType::kList:
        sink.Bytes(list->GetText(), size_t(list->GetLength()));
        break;
    }
}

// Where a row's list is assembled before anything reaches the output.
CStr_base<1024>& ListScratch() {
    thread_local CStr_base<1024> list;
    return list;
}

// Whether a vocabulary kind's row has a list field, found once: most rows
// have none, and a saved document writes hundreds of thousands of factors.
const uint8_t* KindsWithList() {
    static const std::array<uint8_t, kMaxFactorKind + 1> table = [] {
        std::array<uint8_t, kMaxFactorKind + 1> kinds{};
        for (uint32_t kind = 0; kind <= kMaxFactorKind; ++kind) {
            const FactorRow* row = FindFactorKind(kind);
            if (row == nullptr) continue;
            for (uint32_t k = 0; k < row->fields.count; ++k)
                if (row->fields.data[k].type == ArgType::kList) kinds[kind] = 1;
        }
        return kinds;
    }();
    return table.data();
}

// The row's text (fields in the given order) into out from start on; false
// with out's text unchanged when a list element cannot be written.
template <class S>
bool WriteFields(const QDXFactor& factor, const FactorRow& row, const FactorField* const* order, bool hasList, S& out,
                 uint32_t start) {
    const uint32_t count = row.fields.count;
    // A list element that cannot be written fails the call before out is
    // touched, so the list goes first.
    CStr_base<1024>* list = nullptr;
    if (hasList) {
        list = &ListScratch();
        list->SetLength(0);
        for (uint32_t k = 0; k < count; ++k) {
            if (order[k]->type != ArgType::kList) continue;
            const ListCodec& codec = *order[k]->slot.list;
            list->Assign(codec.opening);
            if (!codec.write(factor, *list)) return false;
        }
    }

    BasicFactorSink<S> sink(out, start);
    if (!factor.Enabled) sink.Char('!');
    sink.Text(row.keyword);
    if (row.rule != CountRule::kNone) {
        for (uint32_t k = 0; k < count; ++k) {
            if (k != 0) sink.Char(',');
            WriteField(sink, factor, *order[k], list);
        }
        sink.Char(')');
    }
    sink.Finish();
    return true;
}

}  // namespace factor_writer

bool WriteRow(const QDXFactor& factor, const FactorRow& row, CStr_base<1024>& out) {
    if (row.writeHook != nullptr) return row.writeHook(factor, out);

    const uint32_t count = row.fields.count;
    const FactorField* const* order;
    const FactorField* local[256] = {};
    if (FindFactorKind(row.kind) == &row) {
        order = WriteOrder(row);
    } else {
        // A row outside the vocabulary (tools, tests): order its fields here.
        if (count > 256) return false;
        for (uint32_t k = 0; k < count; ++k) {
            const FactorField& field = row.fields.data[k];
            if (field.position >= count) return false;
            local[field.position] = &field;
        }
        for (uint32_t k = 0; k < count; ++k)
            if (local[k] == nullptr) return false;
        order = local;
    }
    bool hasList = false;
    for (uint32_t k = 0; k < count; ++k) hasList = hasList || order[k]->type == ArgType::kList;
    return factor_writer::WriteFields(factor, row, order, hasList, out, 0);
}

bool AppendFactorText(const QDXFactor& factor, CStr_base<16384>& out) {
    const FactorRow* row = FindFactorKind(factor.Kind);
    if (row == nullptr) return false;
    if (row->writeHook != nullptr) {
        thread_local CStr_base<1024> text;
        if (!row->writeHook(factor, text)) return false;
        out.AppendString(text);
        return true;
    }
    const bool hasList = row->kind <= kMaxFactorKind && factor_writer::KindsWithList()[row->kind] != 0;
    return factor_writer::WriteFields(factor, *row, WriteOrder(*row), hasList, out, uint32_t(out.GetLength()));
}

}  // namespace vocabulary

bool QDXFactor::WriteText(CStr_base<1024>& out) const {
    const vocabulary::FactorRow* row = vocabulary::FindFactorKind(Kind);
    if (row == nullptr) return false;
    return vocabulary::WriteRow(*this, *row, out);
}
