#pragma once
// The two mapping-matrix popups, one family: QRKWXYMatrixWnd ("xymatrix")
// edits a factor's XY mapping matrix, QRKWRAMatrixWnd ("ramatrix") its
// radius/angle mapping matrix, each 6 rows of 7 terms in 16.16 fixed point.
// Page 1 holds rows 0-2 (fields 0..20), page 2 rows 3-5 (fields 21..41), one
// field every 25 pixels; the buttons below the pages swap them and close the
// popup. The frame, the commits (with the popup's tag) and the closing rules
// are those of every matrix popup (MatrixPopup.h).
#include <array>
#include <cstdint>

#include "editor/JournalTags.h"
#include "editor/subeditors/MatrixPopup.h"

class QRKWMappingMatrixWnd : public QRKWMatrixPopup {
public:
    static constexpr uint32_t kFieldCount = 42;

    // The fields' set-up, once with the method editor's: the labels, 16.16
    // values (unit 5) with label width 60, dragged without zoom scaling;
    // the constants (column 6) step 1 in -6400..6400, the other terms 0.01 in
    // -25..25, except the radius/angle matrix's first three terms of its r
    // and angle rows (-127..127). True.
    bool Setup();
    // The method editor makes both 200 x 565 (Create, MatrixPopup.h).

    // Field i edits element i: row i / 7, column i % 7.
    std::array<QRKWEditWnd1, kFieldCount> Fields;

protected:
    // `labels`: kFieldCount texts in element order; `wideRadiusAngle`: the
    // first three terms of rows 0 and 1 range -127..127.
    QRKWMappingMatrixWnd(SC_Main& scene, const char* const* labels, journal::Tag tag, bool wideRadiusAngle);

private:
    const char* const* m_labels;
    bool m_wideRadiusAngle;

    QRKWEditWnd1* FieldArray() noexcept override { return Fields.data(); }
    uint32_t FieldCount() const noexcept override { return kFieldCount; }
    FieldPlace PlaceOf(uint32_t i) const override { return FieldPlace{int32_t(i / 21), 5 + 25 * int32_t(i % 21)}; }
};

class QRKWXYMatrixWnd : public QRKWMappingMatrixWnd {
public:
    explicit QRKWXYMatrixWnd(SC_Main& scene);
    ~QRKWXYMatrixWnd() override = default;
    // Opens the popup on the factor's XY mapping matrix; false while open.
    bool Open(QDXFactor* edited);
};

class QRKWRAMatrixWnd : public QRKWMappingMatrixWnd {
public:
    explicit QRKWRAMatrixWnd(SC_Main& scene);
    ~QRKWRAMatrixWnd() override = default;
    // Opens the popup on the factor's radius/angle mapping matrix; false
    // while open.
    bool Open(QDXFactor* edited);
};
