// RCG stream container: the split of a record into streams and its rebuild.
//
// Both directions walk the same grammar of the record's commands (Walk* below)
// through a "mover" that moves each operand between the record and its stream:
// the splitter's mover reads the record and appends to the streams (first only
// counting, to size them), the rebuilder's mover pulls from the decoded streams
// and appends to the record. The grammar reads the values it needs (counts,
// mask bits, load forms, product-load modes and ranges) from the bytes just
// moved, which lie in the record in both directions, so an operand can only
// come back from the stream it went to.
//
// The unpacker checks every size before it allocates: the descriptors and the
// stored sizes must add up to the container's length, the raw sizes to the
// inner record's body, and each raw size must be reachable from its stored
// size under its coding; sums are taken in 64 bits. Its stream blocks are
// freed when it returns; the shared record block lives until RcgReleaseScratch.
#include "imagefiles/rcg/RcgStreams.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "imagefiles/rcg/RcgRecord.h"
#include "imagefiles/rcg/RcgStreamCoding.h"

namespace {

// Copies n bytes between disjoint ranges; operands are mostly 1-4 bytes, so
// short copies stay inline.
inline void CopyOperand(uint8_t* dst, const uint8_t* src, uint32_t n) {
    // From 4 to 8 bytes, two 4-byte words cover the range, the second ending at byte n. Both are
    // loaded before either is stored, so n = 6 copies bytes 0-3 and 2-5 with no byte loop.
    if (n <= 8) {
        if (n >= 4) {
            uint32_t a, b;
            std::memcpy(&a, src, 4);
            std::memcpy(&b, src + n - 4, 4);
            std::memcpy(dst, &a, 4);
            std::memcpy(dst + n - 4, &b, 4);
        } else {
            for (uint32_t i = 0; i < n; ++i) dst[i] = src[i];
        }
    } else if (n <= 256) {
        // 16-byte pieces, the last one ending at the end (may overlap).
        uint8_t piece[16];
        // From 9 to 15 bytes the same trick uses two overlapping 8-byte words; n = 12 copies bytes
        // 0-7 and 4-11.
        if (n < 16) {
            uint64_t a, b;
            std::memcpy(&a, src, 8);
            std::memcpy(&b, src + n - 8, 8);
            std::memcpy(dst, &a, 8);
            std::memcpy(dst + n - 8, &b, 8);
            return;
        }
        uint32_t j = 0;
        for (; j + 16 <= n; j += 16) {
            std::memcpy(piece, src + j, 16);
            std::memcpy(dst + j, piece, 16);
        }
        // When n is not a multiple of 16, the tail piece is the last 16 bytes and rewrites bytes
        // already copied. For n = 40 the pieces are 0-15, 16-31, then 24-39.
        if (j != n) {
            std::memcpy(piece, src + n - 16, 16);
            std::memcpy(dst + n - 16, piece, 16);
        }
    } else {
        std::memcpy(dst, src, n);
    }
}

// Logical streams (the splitter's numbering).
enum : uint32_t {
    // The numbering also fixes the slot order. Slots below kWhole hold these same numbers in both
    // layouts, and that is what lets UnitOfSlot compare a slot with kWords or kCounts16.
    kCommands = 0,
    kBytes = 1,      // table indices, one-byte starts, table cursor
    kWords = 2,      // dictionary indices, 16-bit starts, dictionary cursor
    kRingOps = 3,    // ring indices, ring starts, ring cursor, ramp picks
    kCounts8 = 4,
    kCounts16 = 5,
    kBits = 6,       // TwoColourBlock bit bytes
    kFields = 7,     // 2-bit field bytes
    kMasks = 8,
    kLoadCounts = 9,
    kModes = 10,     // product-load mode bytes
    kLists = 11,     // product-load value lists and ranges
    kWhole = 12,     // literal colours whole
    kRed = 13,
    kGreen = 14,
    kBlue = 15,
    kAlpha = 16,
    // Sizes every per-stream array in both directions, one entry per stream whichever layout is
    // chosen.
    kLogicalStreams = 17,
};

// Bounds the descriptor and block arrays; SlotCount never asks for more than 16.
constexpr uint32_t kMaxSlots = 16;

// The logical stream held by each slot of a layout.
uint32_t LogicalOfSlot(uint16_t layout, uint32_t slot) {
    // The whole layout keeps stream numbers as slot numbers, from 0 to 12. The planar layout has
    // no kWhole slot, so slot 12 holds kRed (13) and slot 15 holds kAlpha (16).
    return layout == kRcgLayoutWhole || slot < kWhole ? slot : slot + 1;
}

uint32_t SlotCount(uint16_t layout, uint16_t innerType) {
    // The whole layout stores the commands through kWhole in 13 slots. The planar layout ends at
    // kBlue for RGB (15 slots) and takes kAlpha as well for ARGB (16).
    if (layout == kRcgLayoutWhole) return 13;
    return innerType == kRcgTypeRgb ? 15 : 16;
}

uint32_t UnitOfSlot(uint16_t layout, uint16_t innerType, uint32_t slot) {
    // The unit is the width of one value in the slot: 2 for the 16-bit streams, the literal colour
    // size for kWhole in the whole layout, else 1. The planar layout's slot 12 holds red, not
    // whole colours, hence the layout test.
    if (slot == kWords || slot == kCounts16) return 2;
    if (layout == kRcgLayoutWhole && slot == kWhole) return RcgLiteralBytes(innerType);
    return 1;
}

struct Codes {
    // The error reported when a move falls short. streamShort means a decoded stream ran out while
    // rebuilding. outputShort means there were too few bytes left in the rebuilt record, or in the
    // source record while splitting.
    int32_t streamShort;
    int32_t outputShort;
};

// Literal colours: whole 3-byte, whole 4-byte, 3 planes, 4 planes.
struct ColourCodes {
    Codes whole3, whole4, planes3, planes4;
};
constexpr ColourCodes kCommandColours{{1034, 1035}, {1036, 1037}, {1038, 1039}, {1050, 1051}};
constexpr ColourCodes kLoadColours{{1068, 1069}, {1070, 1071}, {1072, 1073}, {1074, 1075}};

// ---- the grammar ----

template <class Mover>
int32_t WalkColourList(Mover& m, uint8_t command, uint32_t n) {
    // A command with the cursor bit set moves no colour operands.
    if (command & kRcgCursorBit) return 0;
    bool ok;
    // The source picks the stream and the size. Literals take n colours, and the ring takes half a
    // byte per colour rounded up, so n = 5 takes 3 bytes. The table takes one byte per colour, and
    // the dictionary, the remaining case, takes two.
    switch (RcgSourceOf(command)) {
        case kRcgSourceLiteral: ok = m.Colours(n, kCommandColours); break;
        case kRcgSourceRing: ok = m.Take(kRingOps, (n + 1) / 2, {1052, 1053}) != nullptr; break;
        case kRcgSourceTable: ok = m.Take(kBytes, n, {1054, 1055}) != nullptr; break;
        default: ok = m.Take(kWords, 2 * n, {1056, 1057}) != nullptr; break;
    }
    return ok ? 0 : m.error;
}

// One, two or four colours of Run, the blocks and the ramps.
template <class Mover>
int32_t WalkColours(Mover& m, uint8_t command, uint32_t n) {
    if (command & kRcgCursorBit) return 0;
    if (RcgSourceOf(command) == kRcgSourceRing) {
        // Ring colours take one byte for one or two colours and two bytes for four.
        return m.Take(kRingOps, n == 4 ? 2 : 1, {1052, 1053}) != nullptr ? 0 : m.error;
    }
    return WalkColourList(m, command, n);
}

template <class Mover>
int32_t WalkProductLoad(Mover& m, uint8_t command) {
    const uint8_t source = RcgSourceOf(command);
    // A literal source moves nothing and hands back kRcgProductLoadLiteral instead of 0.
    if (source == kRcgSourceLiteral) return kRcgProductLoadLiteral;
    // The start is two bytes in kWords for a dictionary source and one byte in kBytes otherwise.
    const bool started = source == kRcgSourceDictionary ? m.Take(kWords, 2, {1081, 1082}) != nullptr
                                                         : m.Take(kBytes, 1, {1083, 1084}) != nullptr;
    if (!started) return m.error;
    // The mode byte and then the four per-channel count bytes are read through the pointers the
    // mover returns. In both directions these point into the record.
    const uint8_t* p = m.Take(kModes, 1, {1086, 1110});
    if (p == nullptr) return m.error;
    const uint8_t mode = *p;
    p = m.Take(kLoadCounts, 4, {1086, 1110});
    if (p == nullptr) return m.error;
    // The counts are copied because p is reused for every list operand below.
    const uint8_t counts[4] = {p[0], p[1], p[2], p[3]};
    for (uint32_t ch = 0; ch < 4; ++ch) {
        // A channel marks its stored count + 1 values, complemented or not, as
        // the record decoder reads it.
        const uint32_t want = counts[ch] + 1u;
        // In range form the channel's values come as (low, high) byte pairs in kLists, each
        // covering high - low + 1 values, until want is reached. For a stored count of 4 (want 5),
        // (10,12) and (20,21) add 3 + 2 = 5. If (20,22) came second the total would be 6, and the
        // result is kRcgProductRangesDisagree, as it is when low > high.
        if (mode & RcgProductRangesBit(ch)) {
            uint32_t total = 0;
            while (total < want) {
                p = m.Take(kLists, 2, {1087, 1089});
                if (p == nullptr) return m.error;
                if (p[0] > p[1]) return kRcgProductRangesDisagree;
                total += static_cast<uint32_t>(p[1] - p[0]) + 1;
            }
            if (total != want) return kRcgProductRangesDisagree;
        } else if (m.Take(kLists, want, {1090, 1091}) == nullptr) {
            return m.error;
        }
    }
    return 0;
}

template <class Mover>
int32_t WalkLoad(Mover& m, uint8_t command) {
    // Without the keep bit, the cursor bit means a product load. Otherwise a single start operand
    // follows: a ring or table byte, two dictionary bytes, or, for a literal source, the code
    // kRcgCursorSetLiteral with nothing moved.
    if (!(command & kRcgKeepBit)) {
        if (command & kRcgCursorBit) return WalkProductLoad(m, command);
        const uint8_t* p = nullptr;
        switch (RcgSourceOf(command)) {
            case kRcgSourceLiteral: return kRcgCursorSetLiteral;
            case kRcgSourceRing: p = m.Take(kRingOps, 1, {1026, 1027}); break;
            case kRcgSourceTable: p = m.Take(kBytes, 1, {1028, 1029}); break;
            default: p = m.Take(kWords, 2, {1030, 1031}); break;
        }
        return p != nullptr ? 0 : m.error;
    }
    // With the keep bit, the form chooses the count width. The two dictionary-literal forms use
    // two bytes in kLoadCounts, the rest one byte. The stored count is one less than the number of
    // values, so 0 means one value.
    const uint8_t form = RcgLoadFormOf(command);
    const bool wideCount = form == kRcgLoadDictionaryLiterals || form == kRcgLoadDictionaryLiteralsOnly;
    const uint8_t* p = wideCount ? m.Take(kLoadCounts, 2, {1032, 1033}) : m.Take(kLoadCounts, 1, {1066, 1067});
    if (p == nullptr) return m.error;
    const uint32_t n = (wideCount ? RcgGet16(p) : *p) + 1u;
    // The cursor bit adds a cursor operand: two dictionary bytes for the wide-count forms, a table
    // byte for other forms not above kRcgLoadTableLiterals, and a ring byte for the rest.
    if (command & kRcgCursorBit) {
        if (wideCount) {
            p = m.Take(kWords, 2, {1030, 1031});
        } else if (form <= kRcgLoadTableLiterals) {
            p = m.Take(kBytes, 1, {1028, 1029});
        } else {
            p = m.Take(kRingOps, 1, {1026, 1027});
        }
        if (p == nullptr) return m.error;
    }
    bool ok;
    // The four literal forms move n colours and ring-from-table moves n table bytes. Every other
    // form moves n two-byte dictionary indices.
    switch (form) {
        case kRcgLoadDictionaryLiterals:
        case kRcgLoadDictionaryLiteralsOnly:
        case kRcgLoadTableLiterals:
        case kRcgLoadRingLiterals: ok = m.Colours(n, kLoadColours); break;
        case kRcgLoadRingFromTable: ok = m.Take(kBytes, n, {1078, 1079}) != nullptr; break;
        default: ok = m.Take(kWords, 2 * n, {1076, 1077}) != nullptr; break;  // dictionary index lists
    }
    return ok ? 0 : m.error;
}

template <class Mover>
int32_t WalkCommand(Mover& m) {
    // Both codes are kRcgCommandsEndMismatch, so running out of command bytes reports that code in
    // either direction.
    const uint8_t* p = m.Take(kCommands, 1, {kRcgCommandsEndMismatch, kRcgCommandsEndMismatch});
    if (p == nullptr) return m.error;
    const uint8_t command = *p;
    const uint8_t code = RcgCodeOf(command);
    // Loads carry no count and are walked apart.
    if (code == kRcgLoad) return WalkLoad(m, command);
    uint32_t count;
    // The wide bit selects a 16-bit count in kCounts16 over a byte in kCounts8. Unlike load
    // counts, this count is used as stored, with no + 1.
    if (command & kRcgWideBit) {
        if ((p = m.Take(kCounts16, 2, {1020, 1109})) == nullptr) return m.error;
        count = RcgGet16(p);
    } else {
        if ((p = m.Take(kCounts8, 1, {1021, 1022})) == nullptr) return m.error;
        count = *p;
    }
    int32_t result;
    switch (code) {
        case kRcgSequence: return WalkColourList(m, command, count);
        // A Run moves one colour whatever its count.
        case kRcgRun: return WalkColours(m, command, 1);
        case kRcgTwoColourBlock:
            if ((result = WalkColours(m, command, 2)) != 0) return result;
            // A two-colour block has one bit per counted item, so (count + 7) / 8 bytes: count 10
            // takes 2 bytes.
            return m.Take(kBits, (count + 7) / 8, {1060, 1061}) != nullptr ? 0 : m.error;
        case kRcgFourColourBlock:
            if ((result = WalkColours(m, command, 4)) != 0) return result;
            // A four-colour block has 2-bit fields, four per byte: count 10 takes 3 bytes.
            return m.Take(kFields, (count + 3) / 4, {1062, 1063}) != nullptr ? 0 : m.error;
        case kRcgRampBlock:
            if ((result = WalkColours(m, command, 2)) != 0) return result;
            // A ramp block adds one pick byte in kRingOps between its two colours and its fields.
            if (m.Take(kRingOps, 1, {1058, 1059}) == nullptr) return m.error;
            return m.Take(kFields, (count + 3) / 4, {1062, 1063}) != nullptr ? 0 : m.error;
        default: {  // MaskedSequence, MaskedRamp
            // The mask has one bit per counted item. A masked sequence has as many colours as the
            // mask has set bits. They are counted from the mask bytes just moved, which lie in the
            // record in both directions.
            const uint32_t maskBytes = (count + 7) / 8;
            if ((p = m.Take(kMasks, maskBytes, {1023, 1024})) == nullptr) return m.error;
            if (code == kRcgMaskedRamp) return WalkColours(m, command, 2);
            return WalkColourList(m, command, RcgCountOnes(p, maskBytes));
        }
    }
}

// ---- the splitter's mover: record -> streams ----

class SplitMover {
public:
    // With null `streams` the mover only counts the bytes of each stream.
    SplitMover(const uint8_t* body, const uint8_t* end, uint32_t literalBytes, uint8_t* const* streams,
               uint64_t* sizes)
        : m_p(body), m_end(end), m_literalBytes(literalBytes), m_streams(streams), m_sizes(sizes) {}

    const uint8_t* Take(uint32_t stream, uint32_t n, Codes codes) {
        // The distance is compared in 64 bits, so a large n cannot wrap the check. Failing here is
        // the only way the splitter detects a command that runs past the record's end.
        if (static_cast<uint64_t>(m_end - m_p) < n) {
            error = codes.outputShort;
            return nullptr;
        }
        // Returns the operand's place in the record, not in the stream, so the grammar reads the
        // same bytes whether or not it is writing.
        const uint8_t* at = m_p;
        if (m_streams != nullptr && n != 0) std::memcpy(m_streams[stream] + m_sizes[stream], m_p, n);
        m_sizes[stream] += n;
        m_p += n;
        return at;
    }

    // Literal colours go both to kWhole and, byte by byte, to their planes, so either layout can
    // still be chosen after the split. The sizes grow in the counting pass too.
    bool Colours(uint32_t n, const ColourCodes& codes) {
        const uint32_t lit = m_literalBytes;
        // Taken in 64 bits so that n times the literal size cannot wrap before the bounds check.
        const uint64_t bytes = static_cast<uint64_t>(n) * lit;
        if (static_cast<uint64_t>(m_end - m_p) < bytes) {
            error = (lit == 3 ? codes.whole3 : codes.whole4).outputShort;
            return false;
        }
        if (m_streams != nullptr && n != 0) {
            std::memcpy(m_streams[kWhole] + m_sizes[kWhole], m_p, bytes);
            // Byte b of each colour goes to blue, green, red, then alpha. An ARGB colour stored as
            // 10 20 30 40 puts 10 in blue, 20 in green, 30 in red and 40 in alpha.
            static constexpr uint32_t kPlaneOfByte[4] = {kBlue, kGreen, kRed, kAlpha};
            for (uint32_t b = 0; b < lit; ++b) {
                uint8_t* plane = m_streams[kPlaneOfByte[b]] + m_sizes[kPlaneOfByte[b]];
                for (uint32_t i = 0; i < n; ++i) plane[i] = m_p[static_cast<size_t>(i) * lit + b];
            }
        }
        m_sizes[kWhole] += bytes;
        m_sizes[kBlue] += n;
        m_sizes[kGreen] += n;
        m_sizes[kRed] += n;
        // RGB colours have no fourth byte, so kAlpha stays empty and the planar RGB layout has no
        // slot for it.
        if (lit == 4) m_sizes[kAlpha] += n;
        m_p += bytes;
        return true;
    }

    bool AtEnd() const { return m_p == m_end; }

    // The code of the last failed move, read by the grammar when a move fails.
    int32_t error = 0;

private:
    const uint8_t* m_p;
    const uint8_t* m_end;
    uint32_t m_literalBytes;
    // Null in the counting pass. When writing, each buffer must hold the size found by counting.
    uint8_t* const* m_streams;
    // The running size of each stream, which is also the next write offset into it.
    uint64_t* m_sizes;
};

// Walks the whole body; false when it breaks off or is invalid.
bool WalkBody(SplitMover& mover) {
    // A command is started only while bytes remain, so a clean end falls exactly on a command
    // boundary.
    while (!mover.AtEnd()) {
        if (WalkCommand(mover) != 0) return false;
    }
    return true;
}

// ---- the rebuilder's mover: streams -> record ----

class RebuildMover {
public:
    // The unread rest of one decoded or stored stream.
    struct Stream {
        const uint8_t* p = nullptr;
        uint32_t left = 0;
    };

    RebuildMover(uint8_t* out, uint8_t* end, uint32_t literalBytes, bool planar)
        : m_o(out), m_end(end), m_literalBytes(literalBytes), m_planar(planar) {}

    Stream streams[kLogicalStreams];
    int32_t error = 0;

    uint8_t* Take(uint32_t stream, uint32_t n, Codes codes) {
        Stream& s = streams[stream];
        // The stream is checked before the output. A command whose operands are missing therefore
        // reports streamShort even when the output is also full.
        if (s.left < n) {
            error = codes.streamShort;
            return nullptr;
        }
        if (static_cast<uint64_t>(m_end - m_o) < n) {
            error = codes.outputShort;
            return nullptr;
        }
        // Returns the operand's place in the rebuilt record, so counts, modes and masks are read
        // back from what was just written.
        uint8_t* at = m_o;
        CopyOperand(m_o, s.p, n);
        s.p += n;
        s.left -= n;
        m_o += n;
        return at;
    }

    bool Colours(uint32_t n, const ColourCodes& codes) {
        const uint32_t lit = m_literalBytes;
        // In the whole layout, colours are one Take of n times the literal size from kWhole.
        if (!m_planar) return Take(kWhole, n * lit, lit == 3 ? codes.whole3 : codes.whole4) != nullptr;
        const Codes planeCodes = lit == 3 ? codes.planes3 : codes.planes4;
        static constexpr uint32_t kPlaneOfByte[4] = {kBlue, kGreen, kRed, kAlpha};
        for (uint32_t b = 0; b < lit; ++b) {
            // Every plane must hold n bytes before any colour is written, so a failure leaves no
            // partial colour list.
            if (streams[kPlaneOfByte[b]].left < n) {
                error = planeCodes.streamShort;
                return false;
            }
        }
        const uint64_t bytes = static_cast<uint64_t>(n) * lit;
        if (static_cast<uint64_t>(m_end - m_o) < bytes) {
            error = planeCodes.outputShort;
            return false;
        }
        // One pass over the planes, a colour at a time.
        const uint8_t* blue = streams[kBlue].p;
        const uint8_t* green = streams[kGreen].p;
        const uint8_t* red = streams[kRed].p;
        uint8_t* o = m_o;
        if (lit == 4) {
            const uint8_t* alpha = streams[kAlpha].p;
            for (uint32_t i = 0; i < n; ++i) {
                // The word has blue in its lowest byte. Stored little-endian, it lays out blue,
                // green, red, alpha, the order the splitter took apart.
                const uint32_t colour = static_cast<uint32_t>(blue[i]) | (static_cast<uint32_t>(green[i]) << 8) |
                                        (static_cast<uint32_t>(red[i]) << 16) |
                                        (static_cast<uint32_t>(alpha[i]) << 24);
                if constexpr (std::endian::native == std::endian::little) {
                    std::memcpy(o + 4 * static_cast<size_t>(i), &colour, 4);
                } else {
                    RcgPut32(o + 4 * static_cast<size_t>(i), colour);
                }
            }
        } else {
            for (uint32_t i = 0; i < n; ++i) {
                o[3 * static_cast<size_t>(i)] = blue[i];
                o[3 * static_cast<size_t>(i) + 1] = green[i];
                o[3 * static_cast<size_t>(i) + 2] = red[i];
            }
        }
        // The planes advance only after all n colours are written.
        for (uint32_t b = 0; b < lit; ++b) {
            Stream& s = streams[kPlaneOfByte[b]];
            s.p += n;
            s.left -= n;
        }
        m_o += bytes;
        return true;
    }

    // The unpacker's walk ends when the record body is exactly filled.
    bool Full() const { return m_o == m_end; }

private:
    uint8_t* m_o;
    uint8_t* m_end;
    uint32_t m_literalBytes;
    // Chooses planes over kWhole for literal colours, from the container's layout.
    bool m_planar;
};

// ---- module scratch ----

struct Scratch {
    // One decode block per slot index, with its size, plus the pre-stage buffer shared by the runs
    // codings. All of these are dropped by ReleaseWork.
    std::unique_ptr<uint8_t[]> slot[kMaxSlots];
    uint64_t slotSize[kMaxSlots] = {};
    std::unique_ptr<uint8_t[]> preStage;
    uint64_t preStageSize = 0;
    // The shared record block, which outlives each unpack and is freed only by RcgReleaseScratch.
    CMemoryBlock<unsigned char> record;

    // Frees the stream blocks and the pre-stage, leaving the record block as it is.
    void ReleaseWork() {
        for (uint32_t i = 0; i < kMaxSlots; ++i) {
            slot[i].reset();
            slotSize[i] = 0;
        }
        preStage.reset();
        preStageSize = 0;
    }
};

// Per thread, like the text parser's scratches: a decode never calls itself
// and draws nothing, so within one thread no two decodes hold it at once, and
// renders on different threads never share it.
Scratch& TheScratch() {
    thread_local Scratch scratch;
    return scratch;
}

struct WorkRelease {
    // Put on the stack in the unpacker, so every return, error or not, frees the stream blocks.
    ~WorkRelease() { TheScratch().ReleaseWork(); }
};

// The old block is freed before the new one is allocated, so both are never held together. The old
// contents are not kept, and held stays 0 unless the allocation succeeds.
bool Grow(std::unique_ptr<uint8_t[]>& block, uint64_t& held, uint64_t wanted) {
    // A size beyond size_t cannot be allocated, so it fails here.
    if (wanted > SIZE_MAX) return false;
    block.reset();
    held = 0;
    block.reset(new (std::nothrow) uint8_t[static_cast<size_t>(wanted)]);
    if (!block) return false;
    held = wanted;
    return true;
}

struct Descriptor {
    // Read from the 9-byte descriptor as it lies: the coding byte at 0, the stored size at 1, the
    // raw size at 5.
    uint8_t coding;
    uint32_t stored;
    uint32_t raw;
};

}  // namespace

// The calling thread's record block, left alone by the unpacker's release of its stream blocks.
CMemoryBlock<unsigned char>& RcgSharedRecordBlock() { return TheScratch().record; }

void RcgReleaseScratch() {
    Scratch& s = TheScratch();
    s.ReleaseWork();
    s.record.Free();
}

bool RcgSplitStreams(CMemoryBlock<unsigned char>& out, const CMemoryBlock<unsigned char>& record, int32_t level) {
    static_cast<void>(level);
    const uint8_t* rec = record.GetBuffer();
    // Only an RGB or ARGB record whose stated total lies between the header size and the buffer's
    // length is split.
    if (rec == nullptr || record.GetCount() < kRcgHeaderSize) return false;
    const RcgRecordHeader header = RcgReadHeader(rec);
    if (header.type != kRcgTypeRgb && header.type != kRcgTypeArgb) return false;
    if (header.totalSize < kRcgHeaderSize || header.totalSize > record.GetCount()) return false;
    const uint32_t literalBytes = RcgLiteralBytes(header.type);
    const uint8_t* body = rec + kRcgHeaderSize;
    const uint8_t* end = rec + header.totalSize;

    // Each new below throws bad_alloc on failure, and that makes the split return false.
    try {
        uint64_t sizes[kLogicalStreams] = {};
        // The counting pass sizes every stream and rejects a malformed body before anything is
        // allocated.
        SplitMover counter(body, end, literalBytes, nullptr, sizes);
        if (!WalkBody(counter)) return false;

        // Each stream behind the coder's zero history.
        std::unique_ptr<uint8_t[]> work[kLogicalStreams];
        uint8_t* streams[kLogicalStreams];
        for (uint32_t i = 0; i < kLogicalStreams; ++i) {
            // Each stream has kRcgEncoderHistory zero bytes in front of it, the history the coder
            // sees at the stream's start.
            work[i].reset(new uint8_t[static_cast<size_t>(kRcgEncoderHistory + sizes[i])]);
            std::memset(work[i].get(), 0, kRcgEncoderHistory);
            streams[i] = work[i].get() + kRcgEncoderHistory;
        }
        uint64_t filled[kLogicalStreams] = {};
        // The writing pass walks the same body, so each stream fills exactly to its counted size.
        SplitMover writer(body, end, literalBytes, streams, filled);
        if (!WalkBody(writer)) return false;

        // Coded form kept only when it is shorter than the stream.
        std::unique_ptr<uint8_t[]> coded[kLogicalStreams];
        uint64_t stored[kLogicalStreams];
        for (uint32_t i = 0; i < kLogicalStreams; ++i) {
            const uint64_t raw = sizes[i];
            stored[i] = raw;
            // Streams under 2 bytes stay stored. Others get a coded buffer one byte shorter than
            // the stream, so the coding is kept only when it saves at least one byte.
            if (raw < 2) continue;
            coded[i].reset(new uint8_t[static_cast<size_t>(raw - 1)]);
            const uint64_t length =
                RcgEncodeByteCoder(streams[i], static_cast<uint32_t>(raw), coded[i].get(), raw - 1);
            if (length == kRcgCodingDoesNotFit) {
                coded[i].reset();
            } else {
                stored[i] = length;
            }
        }

        // Planar is chosen only when the whole stream stores larger than the four planes together;
        // a tie keeps whole. Whole 900 against planes 300 + 280 + 310 + 0 gives planar.
        const uint16_t layout = stored[kWhole] > stored[kRed] + stored[kGreen] + stored[kBlue] + stored[kAlpha]
                                    ? kRcgLayoutPlanar
                                    : kRcgLayoutWhole;
        const uint32_t slots = SlotCount(layout, header.type);
        // The total is the header, the slot descriptors and the stored bytes of the chosen slots.
        // It must fit the 32-bit size written first.
        uint64_t total = kRcgContainerHeaderSize + static_cast<uint64_t>(kRcgDescriptorSize) * slots;
        for (uint32_t s = 0; s < slots; ++s) total += stored[LogicalOfSlot(layout, s)];
        if (total > UINT32_MAX) return false;

        CMemoryBlock<unsigned char> container;
        uint8_t* c = container.Alloc(static_cast<uint32_t>(total));
        // The header holds the total, the width, the height, the type with kRcgTypeStreamFlag
        // added, the inner record's size, and the layout.
        RcgPut32(c, static_cast<uint32_t>(total));
        RcgPut32(c + 4, header.width);
        RcgPut32(c + 8, header.height);
        RcgPut16(c + 12, header.type + kRcgTypeStreamFlag);
        RcgPut32(c + 14, header.totalSize);
        RcgPut16(c + 18, layout);
        uint8_t* descriptor = c + kRcgContainerHeaderSize;
        uint8_t* data = descriptor + static_cast<size_t>(kRcgDescriptorSize) * slots;
        // Descriptors and data follow the same slot order, which is the order the unpacker reads
        // them.
        for (uint32_t s = 0; s < slots; ++s) {
            const uint32_t logical = LogicalOfSlot(layout, s);
            const bool isCoded = coded[logical] != nullptr;
            descriptor[0] = isCoded ? kRcgCodingByteCoder : kRcgCodingStored;
            RcgPut32(descriptor + 1, static_cast<uint32_t>(stored[logical]));
            RcgPut32(descriptor + 5, static_cast<uint32_t>(sizes[logical]));
            descriptor += kRcgDescriptorSize;
            if (stored[logical] != 0) {
                std::memcpy(data, isCoded ? coded[logical].get() : streams[logical], stored[logical]);
                data += stored[logical];
            }
        }
        // out is replaced only when the whole split has succeeded.
        out = std::move(container);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

int32_t RcgUnpackStreams(CMemoryBlock<unsigned char>& destination, uint32_t& innerSize, const uint8_t* container,
                         uint32_t size) {
    if (container == nullptr) return kRcgNoContainer;
    if (size < kRcgContainerHeaderSize) return kRcgContainerHeaderBad;
    const uint16_t type = RcgGet16(container + 12);
    if (type != kRcgTypeRgb + kRcgTypeStreamFlag && type != kRcgTypeArgb + kRcgTypeStreamFlag) {
        return kRcgContainerHeaderBad;
    }
    const uint16_t innerType = static_cast<uint16_t>(type - kRcgTypeStreamFlag);
    const uint16_t layout = RcgGet16(container + 18);
    if (layout > kRcgLayoutPlanar) return kRcgContainerLayoutBad;
    // The size written first must equal the size given.
    if (RcgGet32(container) != size) return kRcgContainerSizeMismatch;

    // Every size is checked before anything is allocated.
    const uint32_t slots = SlotCount(layout, innerType);
    // Sums are kept in 64 bits: 16 slots of up to 32-bit sizes cannot wrap.
    const uint64_t dataStart = kRcgContainerHeaderSize + static_cast<uint64_t>(kRcgDescriptorSize) * slots;
    if (dataStart > size) return kRcgContainerSizesDisagree;
    Descriptor descriptors[kMaxSlots];
    uint64_t storedSum = 0;
    uint64_t rawSum = 0;
    for (uint32_t s = 0; s < slots; ++s) {
        const uint8_t* d = container + kRcgContainerHeaderSize + static_cast<size_t>(kRcgDescriptorSize) * s;
        descriptors[s] = Descriptor{d[0], RcgGet32(d + 1), RcgGet32(d + 5)};
        storedSum += descriptors[s].stored;
        rawSum += descriptors[s].raw;
    }
    // The stored sizes must exactly fill the container after the descriptors.
    if (dataStart + storedSum != size) return kRcgContainerSizesDisagree;
    const uint32_t inner = RcgGet32(container + 14);
    // The raw sizes must add up to the inner record's body, which is its size less the header.
    if (inner < kRcgHeaderSize || rawSum != inner - kRcgHeaderSize) return kRcgContainerSizesDisagree;
    for (uint32_t s = 0; s < slots; ++s) {
        const Descriptor& d = descriptors[s];
        // A stored stream must have equal sizes. No coding may claim more raw bytes than its
        // stored bytes can yield.
        if (d.coding == kRcgCodingStored && d.stored != d.raw) return kRcgStoredSizeMismatch;
        const uint32_t unit = UnitOfSlot(layout, innerType, s);
        if (d.raw > RcgMaxDecodedSize(d.coding, unit, d.stored)) return kRcgStreamLengthMismatch;
    }

    // The destination is reallocated only when it is too small, and a failed allocation is
    // reported as kRcgContainerNoMemory.
    if (destination.GetCount() < inner) {
        destination.Free();
        try {
            destination.Alloc(inner);
        } catch (const std::bad_alloc&) {
            return kRcgContainerNoMemory;
        }
    }

    Scratch& scratch = TheScratch();
    WorkRelease release;
    // Writes start after the header, so the walk fills exactly the body, and the header is written
    // once the streams are ready.
    RebuildMover mover(destination.GetBuffer() + kRcgHeaderSize, destination.GetBuffer() + inner,
                       RcgLiteralBytes(innerType), layout == kRcgLayoutPlanar);
    const uint8_t* stored = container + dataStart;
    for (uint32_t s = 0; s < slots; ++s) {
        const Descriptor& d = descriptors[s];
        RebuildMover::Stream& stream = mover.streams[LogicalOfSlot(layout, s)];
        if (d.coding == kRcgCodingStored) {
            // A stored stream is read where it lies (its sizes agree, checked above).
            stream.p = stored;
            stream.left = d.raw;
            stored += d.stored;
            continue;
        }
        // A coded stream decodes into its slot's block after a history that is zeroed on each use.
        // The block grows, with 16 bytes to spare, when it is missing or too small.
        const uint32_t unit = UnitOfSlot(layout, innerType, s);
        // Only the history the coding can reach is kept and zeroed.
        const uint64_t history = RcgStreamHistory(d.coding, unit);
        if (scratch.slotSize[s] < history + d.raw || scratch.slot[s] == nullptr) {
            if (!Grow(scratch.slot[s], scratch.slotSize[s], history + d.raw + 16)) return kRcgContainerSlotNoMemory;
        }
        uint8_t* block = scratch.slot[s].get();
        std::memset(block, 0, static_cast<size_t>(history));
        uint8_t* preStage = nullptr;
        uint64_t preStageSize = 0;
        // The runs codings also take the shared pre-stage. It holds the lesser of what the stored
        // size can reach and 3 × inner: with inner 1000 and a reach of 5000 it wants 3000. It
        // grows only when smaller than that.
        if (d.coding >= kRcgCodingRunsUnitLz8 && d.coding <= kRcgCodingRunsStored) {
            const uint64_t limit = 3ull * inner;
            const uint64_t reach = RcgMaxPreStageSize(d.stored);
            const uint64_t wanted = reach < limit ? reach : limit;
            if (scratch.preStageSize < wanted && !Grow(scratch.preStage, scratch.preStageSize, wanted)) {
                return kRcgContainerNoMemory;
            }
            preStage = scratch.preStage.get();
            preStageSize = scratch.preStageSize < limit ? scratch.preStageSize : limit;
        }
        // The decoder must produce the d.raw bytes the stream is then taken to hold. A nonzero
        // result is returned unchanged.
        const int32_t result = RcgDecodeStream(stored, d.stored, d.coding, unit, block + history, d.raw, preStage,
                                               preStageSize);
        if (result != 0) return result;
        stream.p = block + history;
        stream.left = d.raw;
        // Stored bytes are consumed in slot order, the same order the splitter wrote them.
        stored += d.stored;
    }

    uint8_t* out = destination.GetBuffer();
    // The header is rebuilt from the container: the inner size, the width, the height and the
    // inner type.
    RcgWriteHeader(out, RcgRecordHeader{inner, RcgGet32(container + 4), RcgGet32(container + 8), innerType});
    while (!mover.Full()) {
        // The record must fill exactly as the command stream ends. Running out of commands early,
        // or having commands left over, both give kRcgCommandsEndMismatch.
        if (mover.streams[kCommands].left == 0) return kRcgCommandsEndMismatch;
        const int32_t result = WalkCommand(mover);
        if (result != 0) return result;
    }
    if (mover.streams[kCommands].left != 0) return kRcgCommandsEndMismatch;
    // innerSize is set only on success.
    innerSize = inner;
    return 0;
}
