#pragma once
// QRKWColorMatrixWnd ("colormatrix"): the popup that edits a factor's colour
// matrix, 4 rows of 9 terms in 16.16 fixed point. Row r makes output channel
// r (R, G, B, A); its terms weigh the source's R, 255 - R, G, 255 - G, B,
// 255 - B, A, 255 - A and a constant, in that order. Page 1 holds each row's
// direct terms (R, G, B, A) and its constant, page 2 the inverted terms (IR,
// IG, IB, IA) at the same places; the page button swaps them.
//
// Its commits are tagged "colormatrix"; the frame, the commits and the
// closing rules are those of every matrix popup (MatrixPopup.h).
#include <array>
#include <cstdint>

#include "editor/subeditors/MatrixPopup.h"

class QRKWColorMatrixWnd : public QRKWMatrixPopup {
public:
    static constexpr uint32_t kFieldCount = 36;

    explicit QRKWColorMatrixWnd(SC_Main& scene);
    ~QRKWColorMatrixWnd() override = default;

    // Labels ("R←R" .. "A+="), unit 5 and drag without zoom scaling for all
    // fields; the weights step 0.01 within -25..25, the constants step 1
    // within -6400..6400. Called once by the method editor's setup. True.
    bool Setup();
    // The method editor makes it 200 x 540 (Create, MatrixPopup.h).

    // Opens the popup on the factor's colour matrix; false while open.
    bool Open(QDXFactor* edited);

    // Field i edits element i: row i / 9, column i % 9.
    std::array<QRKWEditWnd1, kFieldCount> Fields;

private:
    QRKWEditWnd1* FieldArray() noexcept override { return Fields.data(); }
    uint32_t FieldCount() const noexcept override { return kFieldCount; }
    FieldPlace PlaceOf(uint32_t i) const override;
};
