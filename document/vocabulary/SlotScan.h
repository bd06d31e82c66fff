#pragma once
// The number scans of the text forms, reading straight into a factor's slot
// members: ScanInt(item, factor.X1) reads as it reads into an int32_t, and the
// slot keeps what the scan left in the value (its partial writes included).
#include <cstdint>

#include "document/model/QDXFactor.h"
#include "document/text/NumberScan.h"

template <factor_fields::Slot H>
bool ScanInt(const char* item, QDXValue<H>& slot) {
    return FillValue<int32_t>(slot, [item](int32_t& v) { return ScanInt(item, v); });
}
template <factor_fields::Slot H>
bool ScanUnsigned(const char* item, QDXValue<H>& slot) {
    return FillValue<uint32_t>(slot, [item](uint32_t& v) { return ScanUnsigned(item, v); });
}
template <factor_fields::Slot H>
bool ScanHex(const char* item, QDXValue<H>& slot) {
    return FillValue<uint32_t>(slot, [item](uint32_t& v) { return ScanHex(item, v); });
}
template <factor_fields::Slot H>
bool ScanReal(const char* item, QDXValue<H>& slot) {
    return FillValue<double>(slot, [item](double& v) { return ScanReal(item, v); });
}
template <factor_fields::Slot H>
bool ScanFiniteReal(const char* item, QDXValue<H>& slot) {
    return FillValue<double>(slot, [item](double& v) { return ScanFiniteReal(item, v); });
}
