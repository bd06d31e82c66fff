// The text form of one path node, an item of a "qdxpath(" list:
//   Line(x,y)  CircleCurve(x,y,x2,y2,t|f)  Arc(x,y,x2,y2)  Jump(x,y)
//   Return  Tip  Separator
// A leading "!" disables the node. Every node keeps the mark, but only Line,
// CircleCurve and Arc honour it, so only they write it back.
#include <cstring>

#include "document/model/QDXFactor.h"
#include "document/text/NumberScan.h"
#include "document/text/TextLexer.h"
#include "foundation/containers/StrArray.h"
#include "foundation/strings/Format.h"

bool QDXPath::ParseText(const char* text) { return ParseText(text, std::strlen(text)); }

// The item is read where it lies: its arguments end at the node's own closing
// bracket, and a number's scan stops at the first byte that cannot continue
// it, so the bytes after the item (a comma, a bracket, the NUL of a copy) are
// never taken for part of it.
bool QDXPath::ParseText(const char* text, size_t length) {
    bool enabled = true;
    if (length != 0 && *text == '!') {
        enabled = false;
        ++text;
        --length;
    }
    auto is = [&](const char* word, size_t n) { return length == n && std::memcmp(text, word, n) == 0; };
    int32_t type;
    uint32_t count;  // arguments of the bracketed forms; 0 for the bare words
    const char* list = nullptr;
    // A keyword ends with "(", which no item boundary is: a prefix match never
    // reads past the item.
    if (KeywordPrefixMatch(text, "Line(")) {
        type = kLine;
        count = 2;
        list = text + 5;
    } else if (KeywordPrefixMatch(text, "CircleCurve(")) {
        type = kCircleCurve;
        count = 5;
        list = text + 12;
    } else if (KeywordPrefixMatch(text, "Arc(")) {
        type = kArc;
        count = 4;
        list = text + 4;
    } else if (KeywordPrefixMatch(text, "Jump(")) {
        type = kJump;
        count = 2;
        list = text + 5;
    } else if (is("Return", 6)) {
        type = kReturn;
        count = 0;
    } else if (is("Tip", 3)) {
        type = kTip;
        count = 0;
    } else if (is("Separator", 9)) {
        type = kSeparator;
        count = 0;
    } else {
        return false;
    }

    // Coordinates in the order X, Y, X2, Y2; the fields a form does not store are 0.
    int32_t values[4] = {0, 0, 0, 0};
    bool curve = false;
    if (count != 0) {
        ArgumentSpan items[5];
        if (FindArguments(list, items, 5) != count) return false;
        const uint32_t coordinates = count < 4 ? count : 4;
        for (uint32_t i = 0; i < coordinates; ++i) {
            if (!ScanInt(list + items[i].offset, values[i])) return false;
        }
        if (type == kCircleCurve) curve = items[4].length == 1 && list[items[4].offset] == 't';
    }
    X = values[0];
    Y = values[1];
    X2 = values[2];
    Y2 = values[3];
    CurveFlag = curve;
    Type = type;
    Enabled = enabled;
    return true;
}

bool QDXPath::WriteText(CStr_base<64>& out) const {
    const char* mark = Enabled ? "" : "!";
    switch (Type) {
    case kLine:
        out.Format("%sLine(%d,%d)", mark, X, Y);
        return true;
    case kCircleCurve:
        out.Format("%sCircleCurve(%d,%d,%d,%d,%c)", mark, X, Y, X2, Y2, CurveFlag ? 't' : 'f');
        return true;
    case kArc:
        out.Format("%sArc(%d,%d,%d,%d)", mark, X, Y, X2, Y2);
        return true;
    case kJump:
        out.Format("Jump(%d,%d)", X, Y);
        return true;
    case kReturn:
        out.Assign("Return");
        return true;
    case kTip:
        out.Assign("Tip");
        return true;
    case kSeparator:
        out.Assign("Separator");
        return true;
    default:
        return false;
    }
}
