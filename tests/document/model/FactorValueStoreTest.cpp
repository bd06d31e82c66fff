// The factor record's scalar slots: kept packed (only what differs from the
// reset value) or pinned (fixed addresses), they must read and write exactly
// as plain members would. A model of plain values is driven alongside a record
// through random writes, resets, copies, swaps and pinnings, and every slot is
// compared after every step.
#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "document/model/FactorFields.h"
#include "document/model/QDXFactor.h"

namespace {

namespace ff = factor_fields;
using Store = QDXValueStore;

// Every stored slot as the model sees it: its bits as the store keeps them.
using Model = std::vector<uint64_t>;

Model ResetModel() {
    Model m(Store::kCount);
    for (uint32_t i = 0; i < Store::kCount; ++i) m[i] = Store::kLayout.reset[i];
    return m;
}

// What a member reads, through the member itself.
#define FACTOR_VALUE_MEMBERS(X)                                                                                      \
    X(Options, Option) X(SpaceParam1, ColorSpaceParam[0]) X(SpaceParam2, ColorSpaceParam[1])                         \
    X(SpaceParam3, ColorSpaceParam[2]) X(RangeParam1, ColorSpaceParam[3]) X(RangeParam2, ColorSpaceParam[4])         \
    X(RangeParam3, ColorSpaceParam[5]) X(Alpha, Level[0]) X(ByteParam1, Level[1]) X(ByteParam2, Level[2])            \
    X(ByteParam3, Level[3]) X(Color1, Color[0]) X(Color2, Color[1]) X(Color3, Color[2]) X(Color4, Color[3])          \
    X(ColorRef1, ColorRef[0]) X(ColorRef2, ColorRef[1]) X(ColorRef3, ColorRef[2]) X(ColorRef4, ColorRef[3])          \
    X(X1, PointX[0]) X(X2, PointX[1]) X(X3, PointX[2]) X(X4, PointX[3]) X(X5, PointX[4]) X(Y1, PointY[0])            \
    X(Y2, PointY[1]) X(Y3, PointY[2]) X(Y4, PointY[3]) X(Y5, PointY[4]) X(Width, Width) X(RefNumber1, RefNumber[0])  \
    X(RefNumber2, RefNumber[1]) X(ForeachFirst, ForeachFirst) X(ForeachLast, ForeachLast) X(Real1, Real[0])          \
    X(Real2, Real[1]) X(Real3, Real[2]) X(Real4, Real[3]) X(Real5, Real[4]) X(Real6, Real[5]) X(Real7, Real[6])      \
    X(Real8, Real[7]) X(Real9, Real[8]) X(Real10, Real[9]) X(Real11, Real[10]) X(Real12, Real[11])                   \
    X(IntParam1, Param[0]) X(IntParam2, Param[1]) X(IntParam3, Param[2]) X(IntParam4, Param[3])                      \
    X(IntParam5, Param[4]) X(IntParam6, Param[5]) X(GradationCount, GradationCount) X(CurveFlag, CurveFlag)          \
    X(Enabled, Enabled)

// The bits of every slot read through its member, in stored order (each
// member is checked to be the slot its field names).
Model ReadMembers(const QDXFactor& f) {
    Model m(Store::kCount, ~uint64_t(0));
#define READ_MEMBER(member, field)                                                                   \
    {                                                                                                \
        using T = decltype(f.member)::Type;                                                          \
        const T value = f.member;                                                                    \
        m[size_t(ff::StoredIndex(ff::field))] = Store::ToBits(value);                                \
    }
    FACTOR_VALUE_MEMBERS(READ_MEMBER)
#undef READ_MEMBER
    return m;
}

void ExpectModel(const QDXFactor& f, const Model& model, const char* where) {
    const Model members = ReadMembers(f);
    for (uint32_t i = 0; i < Store::kCount; ++i) {
        ASSERT_EQ(f.Values.ReadBits(i), model[i]) << where << ", slot " << i;
        ASSERT_EQ(members[i], model[i]) << where << ", slot " << i << " read through its member";
    }
}

// A random value of slot i's type: often its reset value, the other values of
// a small set (so that slots are written again with what they hold), and
// values with every bit pattern of its width.
uint64_t RandomBits(std::mt19937& rng, uint32_t i) {
    const uint32_t pick = rng() % 8;
    if (pick == 0) return Store::kLayout.reset[i];
    const uint64_t wide = uint64_t(rng()) << 32 | rng();
    switch (Store::kLayout.size[i]) {
    case 1:
        return pick < 4 ? uint64_t(pick) : wide & 0xFF;
    case 4:
        return pick < 4 ? uint64_t(pick) : wide & 0xFFFFFFFF;
    default: {
        const double small[] = {0.0, -0.0, 1.0, 10000.0};
        return pick < 4 ? Store::ToBits(small[pick]) : wide;
    }
    }
}

// A flag slot reads 0 or 1 whatever was written: the model keeps what a bool
// member would.
uint64_t AsStored(uint32_t i, uint64_t bits) {
    if (i == uint32_t(ff::StoredIndex(ff::CurveFlag)) || i == uint32_t(ff::StoredIndex(ff::Enabled)))
        return bits != 0;
    return bits;
}

// The address of slot i, pinning the record.
const void* AddressOf(QDXFactor& f, uint32_t i) {
    switch (Store::kLayout.size[i]) {
    case 1: return f.Values.Address<uint8_t>(i);
    case 4: return f.Values.Address<uint32_t>(i);
    default: return f.Values.Address<double>(i);
    }
}

void Write(QDXFactor& f, Model& model, uint32_t i, uint64_t bits) {
    bits = AsStored(i, bits);
    f.Values.WriteBits(i, bits);
    model[i] = bits;
}

TEST(FactorValueStoreTest, EveryMemberIsItsFieldsSlotAndReadsItsResetValue) {
    QDXFactor f;
    ExpectModel(f, ResetModel(), "new");
    EXPECT_EQ(f.Values.HeapBytes(), 0u) << "a new record stores no value";
    // Each member written alone changes its own slot and nothing else.
#define WRITE_MEMBER(member, field)                                                              \
    {                                                                                            \
        f.Reset();                                                                               \
        using T = decltype(f.member)::Type;                                                      \
        const T value = T(!(T(f.member) == T(3)) ? 3 : 4);                                       \
        f.member = value;                                                                        \
        Model model = ResetModel();                                                              \
        model[size_t(ff::StoredIndex(ff::field))] = Store::ToBits(value);                        \
        ExpectModel(f, model, #member);                                                          \
    }
    FACTOR_VALUE_MEMBERS(WRITE_MEMBER)
#undef WRITE_MEMBER
    f.Reset();
    ExpectModel(f, ResetModel(), "reset");
}

TEST(FactorValueStoreTest, ResetValuesWrittenToAbsentSlotsStoreNothing) {
    QDXFactor f;
    f.Width = 16;
    f.Real12 = 10000.0;
    f.ForeachLast = -1;
    f.Enabled = true;
    f.Alpha = 255;
    EXPECT_EQ(f.Values.HeapBytes(), 0u);
    // -0.0 is not the reset value 0.0 of Real1: it is stored and reads back.
    f.Real1 = -0.0;
    EXPECT_TRUE(f.Values.IsStored(ff::StoredIndex(ff::Real[0])));
    EXPECT_TRUE(std::signbit(double(f.Real1)));
    // A stored slot given its reset value back reads as it.
    f.Width = 5;
    f.Width = 16;
    EXPECT_EQ(f.Width, 16);
}

TEST(FactorValueStoreTest, MembersComputeAsPlainMembersDo) {
    // The operations of the renderer, editors and parsers on a member, against
    // the same ones on a plain variable of the member's type.
    QDXFactor f;
    int32_t x = 0;
    uint32_t options = 0;
    uint8_t alpha = 255;
    double real = 1.0;
    f.X1 += 7, x += 7;
    f.X1 -= 20, x -= 20;
    f.X1 *= -3, x *= -3;
    f.X1 /= 2, x /= 2;
    EXPECT_EQ(f.X1++, x++);
    EXPECT_EQ(f.X1--, x--);
    EXPECT_EQ(int32_t(++f.X1), ++x);
    EXPECT_EQ(int32_t(--f.X1), --x);
    EXPECT_EQ(f.X1, x);
    f.Options |= 0x30u, options |= 0x30u;
    f.Options &= ~0x10u, options &= ~0x10u;
    f.Options ^= 0x5u, options ^= 0x5u;
    EXPECT_EQ(f.Options, options);
    f.Alpha += 1, alpha = uint8_t(alpha + 1);  // wraps as a byte
    EXPECT_EQ(f.Alpha, alpha);
    f.Real4 *= 2.5, real *= 2.5;
    f.Real4 /= 3.0, real /= 3.0;
    EXPECT_EQ(double(f.Real4), real);
    // A member assigned from another record's member copies the value.
    QDXFactor g;
    g.X1 = f.X1;
    g.Real4 = f.Real4;
    EXPECT_EQ(g.X1, x);
    EXPECT_EQ(double(g.Real4), real);
}

TEST(FactorValueStoreTest, RandomStepsMatchPlainValues) {
    std::mt19937 rng(47);
    QDXFactor a;
    QDXFactor b;
    Model ma = ResetModel();
    Model mb = ResetModel();
    // Addresses handed out by a pinned record and the slot each points at.
    struct Bound {
        QDXFactor* factor;
        uint32_t slot;
        const void* address;
    };
    std::vector<Bound> bound;
    uint32_t pinnedSteps = 0;
    uint32_t packedSteps = 0;
    for (uint32_t step = 0; step < 20000; ++step) {
        const bool onA = rng() % 2 == 0;
        QDXFactor& f = onA ? a : b;
        Model& m = onA ? ma : mb;
        (f.Values.IsPinned() ? pinnedSteps : packedSteps)++;
        const uint32_t op = rng() % 100;
        if (op < 66) {
            const uint32_t i = rng() % Store::kCount;
            Write(f, m, i, RandomBits(rng, i));
        } else if (op < 70) {
            // A parse stores a row's values together: in any slot order, a
            // slot perhaps twice, as the writes one at a time would.
            uint8_t slots[12];
            uint64_t bits[12];
            const uint32_t n = rng() % 13;
            for (uint32_t k = 0; k < n; ++k) {
                slots[k] = uint8_t(rng() % Store::kCount);
                bits[k] = AsStored(slots[k], RandomBits(rng, slots[k]));
                m[slots[k]] = bits[k];
            }
            f.Values.WriteMany(slots, bits, n);
        } else if (op < 75) {
            f.Kind = rng() % 1500;  // the kind changes in place: every slot stays
        } else if (op < 79) {
            f.Reset();
            m = ResetModel();
        } else if (op < 84) {
            (onA ? a : b).CopyContentsFrom(onA ? b : a);
            m = onA ? mb : ma;
        } else if (op < 89) {
            a.SwapContents(b);
            std::swap(ma, mb);
        } else if (op < 94) {
            // A field binds a slot: the record pins, the address stays put.
            const uint32_t i = rng() % Store::kCount;
            bound.push_back({&f, i, AddressOf(f, i)});
        } else if (op < 96) {
            f.UnpinValues();
            std::erase_if(bound, [&f](const Bound& b) { return b.factor == &f; });
        } else {
            // A write through a bound address reads back through the member.
            if (bound.empty()) continue;
            const Bound& b = bound[rng() % bound.size()];
            Model& bm = b.factor == &a ? ma : mb;
            const uint64_t bits = AsStored(b.slot, RandomBits(rng, b.slot));
            void* p = const_cast<void*>(b.address);
            std::memcpy(p, &bits, Store::kLayout.size[b.slot]);
            bm[b.slot] = bits;
        }
        ExpectModel(a, ma, "a");
        ExpectModel(b, mb, "b");
        for (const Bound& b : bound) {
            ASSERT_EQ(AddressOf(*b.factor, b.slot), b.address) << "step " << step << ": a bound address moved";
        }
    }
    // Both forms were exercised at length.
    EXPECT_GT(pinnedSteps, 2000u);
    EXPECT_GT(packedSteps, 2000u);
}

TEST(FactorValueStoreTest, PinnedSlotsKeepTheRecordsLayout) {
    // The colour matrices of sub-editors and the colour popups index the four
    // colours (and the four levels) as arrays.
    QDXFactor f;
    f.Color3 = 0x11223344;
    f.ByteParam2 = 9;
    uint32_t* colours = &f.Color1;
    EXPECT_EQ(colours[2], 0x11223344u);
    EXPECT_EQ(&f.Color1 + 3, &f.Color4);
    EXPECT_EQ(&f.ColorRef1 + 1, &f.ColorRef2);
    EXPECT_EQ((&f.Alpha)[2], 9);
    EXPECT_EQ(&f.X1 + 4, &f.X5);
    EXPECT_EQ(&f.Real1 + 11, &f.Real12);
    colours[1] = 5;
    EXPECT_EQ(f.Color2, 5u);
    // Reset keeps the pinned addresses and puts the reset values there.
    f.Reset();
    EXPECT_EQ(&f.Color1, colours);
    EXPECT_EQ(f.Color3, 0u);
    EXPECT_EQ(f.Width, 16);
}

TEST(FactorValueStoreTest, ReplacingAFactorsTextKeepsWhatFieldsAreBoundTo) {
    // The method editor binds a number field and a matrix sub-editor to the
    // edited factor, then applies a text: the text is read into another record
    // that is swapped in, and the bound addresses must stay the factor's own.
    QDXFactor edited;
    edited.Kind = 1107;
    int32_t* x1 = &edited.X1;
    int32_t* entry = &edited.XYMatrix[5];
    QDXFactor replacement;
    replacement.CopyContentsFrom(edited);
    replacement.X1 = 40;
    replacement.XYMatrix[5] = 77;
    edited.SwapContents(replacement);
    EXPECT_EQ(&edited.X1, x1);
    EXPECT_EQ(&edited.XYMatrix[5], entry);
    EXPECT_EQ(*x1, 40);
    EXPECT_EQ(*entry, 77);
    EXPECT_EQ(replacement.X1, 0);
    EXPECT_EQ(replacement.XYMatrix[5], 0);
    // A matrix stored on neither side stays unstored.
    EXPECT_FALSE(edited.RAMatrix.IsStored());
    EXPECT_FALSE(replacement.RAMatrix.IsStored());
}

}  // namespace
