// The eleven-register value panel of one received-data or transmitted-data object without its
// widgets: the register values, their texts in hex and decimal, what a typed text stores, the
// test presets and the exchange with the register image. The window's panel (TZRF8HUVVariant)
// lays four controls per column over it.
#pragma once

#include "devices/gateways/ip/GwImage.h"
#include "devices/gateways/ip/GwRows.h"

#include <QString>
#include <array>
#include <cstdint>

class THUVVariantModel {
public:
    static constexpr int32_t kColumns = 11;
    explicit THUVVariantModel(bool isTData) : isTData_(isTData) { iData.fill(0), iData[10] = 1; }

    std::array<uint16_t, kColumns> iData{};
    bool IsTData() const { return isTData_; }

    // Binds the row shown (none: nullptr).
    void setTRIPElement(TTRIPElement *nElm) { iElm_ = nElm; }
    TTRIPElement *Row() const { return iElm_; }
    uint16_t getFirstMBAddr() const { return iElm_ ? uint16_t(iElm_->MBAddr) : 0; }
    // Columns in use: 10 for received data, 11 for transmitted data, none without a data register.
    int32_t getMBCount() const;
    // The caption of column c: "Index " or "error " for 0, "Transmit " or nothing for 10.
    QString ColumnName(int32_t c) const;

    QString GetValString(int32_t aIndex, bool aHex) const;
    // True when the text was taken. "#" or "$" starts hex (at most 8 digits); without it a hex
    // column refuses the text; "0" is 0, any other text a non-zero decimal number. Column 0
    // keeps its low 4 bits, column 10 is stored as (value AND 3) OR 1.
    bool SetValByString(int32_t aIndex, bool aHex, const QString &nValStr);
    // The Init box: bit 1 of word 10.
    bool InitFlag() const { return (iData[10] & 2) != 0; }
    void SetInitFlag(bool on) { iData[10] = on ? 3 : 1; }
    // A test preset by its item value (16.. index, 256 zeros, 512 and 768 test words).
    void ApplyPreset(int32_t v);

    int32_t CreateTxData();
    int32_t ExportRegData(TGwRegImage &image, bool useFirstMBAddr) const;
    int32_t ImportRegData(const TGwRegImage &image);

private:
    bool isTData_;
    TTRIPElement *iElm_ = nullptr;
};
