#pragma once
// The parameter rows of the factor kinds, as data.
//
// A kind's rows are a list of (widget of the pools, y, labels, range, step,
// unit, bound fields, drag setting); the method editor's layout
// (BuildParameterRows) reads them and nothing else knows a kind's rows. The
// fields are named through document/model/FactorFields.h, as the record's
// editors name them. Rows are in the order they are laid out.
//
// The rows of each factor family live in a file of their own under rows/
// (ShapeRows.cpp, ObjectDrawRows.cpp, GradientRows.cpp); this lookup joins
// them into one index in kind order.
#include <cstdint>

#include "document/model/FactorFields.h"
#include "raster/surface/gradient/MixGradation.h"

namespace rowtables {

// The pool a row's widget comes from: N numeric field, P pair field, C colour
// editor, H HSV/L/Y editor.
enum class Widget : uint8_t { kNumeric, kPair, kColour, kHSVL };

// The drag setting of a numeric field. Zoom: the drag keeps its zoom scaling
// and sensitivity (a length in canvas pixels); Sensitivity: only the
// sensitivity (angles, scales); None: neither. Plus shows a "+" before
// positive values (signed adjustments) and combines with any of them.
enum Drag : uint8_t {
    kDragNone = 0,
    kDragZoom = 1,
    kDragSensitivity = 2,
    kDragPlus = 4,
};

// The element list under the rows, filled by the layout itself.
enum class ElementList : uint8_t { kNone, kPathSteps, kGradientPoints };

// The labels of a row that names a component of the colour model the
// factor's Option selects: 0 HSV, 1 HSL, any other value HSY.
struct ModelLabels {
    const char* hsv;
    const char* hsl;
    const char* hsy;
};

struct Row {
    Widget widget;
    uint8_t index;  // in the widget's pool
    int16_t y;      // the row's top in the editor
    // Numeric: label. Pair: first and second label. Colour, HSV/L/Y: label.
    const char* label;
    const char* label2;
    // Numeric: the value. Pair: first and second value. Colour: the colour
    // and its palette reference. HSV/L/Y: the colour-space code, its palette
    // reference and (third) the level byte.
    factor_fields::FieldId field;
    factor_fields::FieldId field2;
    factor_fields::FieldId field3;
    double min;  // numeric and pair rows, in shown units; a pair uses it for both values
    double max;
    double step;
    uint8_t unit;
    uint8_t drag;        // Drag bits, numeric rows
    bool showAlpha;      // colour and HSV/L/Y rows
    // Non-null: the label follows the colour model (RowLabel); `label` is
    // then its HSV form.
    const ModelLabels* modelLabels;
    // A colour editor that only gets its alpha field shown or hidden (by
    // showAlpha); it is not moved, bound or shown, and its y is 0.
    bool alphaFieldOnly;
};

struct KindRows {
    uint32_t kind;
    const Row* rows;
    uint32_t count;
    uint32_t rowFlags;  // RowFlags of the layout (an element list sets its own)
    ElementList list;
    int16_t listTop;    // the path step list's top (the gradient points place their own)
};

// The rows of a kind; null for a kind without rows (the resized and rotated
// tone draws) or whose rows are not tabled.
const KindRows* FindKindRows(uint32_t kind) noexcept;
// Every tabled kind, in kind order.
const KindRows* AllKindRows(uint32_t& count) noexcept;
// Empty when the families join into one index in kind order, each kind once;
// otherwise the first problem, in words.
const char* CheckRowTables();

// The label a row shows for the factor's option word.
const char* RowLabel(const Row& row, uint32_t option) noexcept;

// The path step texts by step type 1..7 (Line .. Separator); null for any
// other type.
const char* PathStepText(int32_t type) noexcept;

// The labels of the path step rows under the list.
extern const char* const kStartLabelX;   // "起点X"
extern const char* const kStartLabelY;   // "起点Y"
extern const char* const kEndLabelX;     // "終点X"
extern const char* const kEndLabelY;     // "終点Y"
extern const char* const kCentreLabelX;  // "中心X"
extern const char* const kCentreLabelY;  // "中心Y"

// A row of the selected point of a mixed gradient, under the point list: a
// numeric field or the pair field P3, bound to the point's own doubles and
// placed `dy` below the point rows' top.
struct PointRow {
    Widget widget;  // kNumeric or kPair
    uint8_t index;
    int16_t dy;
    const char* label;
    const char* label2;  // pair rows
    double MixGradationPoint::*field;
    double MixGradationPoint::*field2;  // pair rows
    double min;
    double max;
    double step;
    uint8_t unit;
    uint8_t drag;
    // Only the alpha-only gradient (604) edits the point's alpha here; the
    // colour forms edit it with the point's colour.
    bool alphaGradientOnly;
};

// The rows of the selected gradient point, top to bottom.
const PointRow* GradientPointRows(uint32_t& count) noexcept;

}  // namespace rowtables
