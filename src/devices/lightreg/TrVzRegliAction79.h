// The special functions of a regulator link, without a window: actions 0x79 (special settings
// and, on devices with second-generation regulators, an execution condition, a special mode with
// its timers and the write of one regulator configuration parameter) and 0x7A (special settings
// for the on and the off side of the telegram), with the table of writable parameters, their
// value lists and the bytes 9-15 these actions own.
//
// Link record bytes, second-generation layout (byte 9 bits 7-6 = 11):
//   0x79: 9  0xC0 + the condition (bit 4 set: only when the sender's state number is bits 3-0);
//         10 bit 7 the regulator sends its state, bit 6 the light object sends its value,
//            bits 5-4 the kind of configuration write, bits 3-2 motion coupling, bits 1-0
//            second-output offset (each 01 enable, 10 disable);
//         11 bit 7 write the measured value, bit 6 apply the new value, bits 5-0 parameter index;
//         12 the value to write;  13 the parameter's key byte;
//         14 the special mode: bits 2-0 regulation mode, 5-4 low-level, 7-6 normal-level timer;
//         15 bits 7-2 where the value comes from (bits 6-4 scale, 3-2 sender value number),
//            bits 1-0 dimm timer.
//   0x7A: 9 0xC0 + the dimm-time bits of the link; 10 the on side (bits 5-4 cleared);
//         11 the off side; 12-15 0.
// First-generation layout: 9 = 0xA0 + the on side's bits 3-0; 10 the on side with bits 5-4
// cleared; 11 0 (0x79) or the off side (0x7A); 12-15 0. The first-generation sensor's own link
// window knows only the older 0x79: byte 10 is eight plain bits, 11-15 are 0.
#pragma once

#include "devices/lightreg/LightRegCoding.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

namespace RegliSpecial {
constexpr int32_t FncSpecial = 0x79, FncSpecialOnOff = 0x7A;

// Bits of the configuration-write word (ShadowWriteCfg) and of the table's descriptors.
constexpr uint32_t KindMask = 0x30000000;      // bits 29-28: 0 none, 1, 2
constexpr uint32_t MeasuredBit = 0x800000;     // bit 23: write the measured value
constexpr uint32_t ApplyBit = 0x400000;        // bit 22: apply the new value
constexpr uint32_t FromSenderBits = 0xC00;     // bits 11-10 both set (table): value from the sender
constexpr uint32_t KeyMask = 0x303F00FF;       // kind, parameter index, key byte
constexpr uint32_t MeasuredValue = 0x10800000; // the value item "measured value"
// Bits of the special mode word.
constexpr int32_t ModeBits = 0x3F7; // bits 9-0 without bit 3

// One writable parameter: descriptor (bits 31-30 lowest version offering it, 29-28 kind, 26-24
// value type, 23 measured, 22 apply offered, 21-16 index, 14-12 scale, 11-10 from the sender,
// 7-0 key byte) and range (bits 23-16 lowest, 15-8 highest, 7-0 default value).
struct TWriteCfgRow {
    uint32_t Descriptor = 0;
    uint32_t Range = 0;
};
constexpr int32_t WriteCfgRows = 56;
const std::array<TWriteCfgRow, WriteCfgRows> &WriteCfgTable();
// The descriptor of a row as a window of the version sees it: 0 for a row above the version.
uint32_t RowDescriptor(int32_t row, int32_t version);

enum TValueType { VtLight = 0, VtCurve = 1, VtLevel = 2, VtMaxLevel = 4, VtOffset = 5, VtTime = 6, VtAutoSetup = 7 };
constexpr int32_t ValueTypeOf(uint32_t descriptor) { return int32_t((descriptor >> 24) & 7); }
constexpr bool IsMeasuredRow(uint32_t descriptor) { return (descriptor & MeasuredBit) != 0; }
constexpr bool IsSenderRow(uint32_t descriptor) { return (descriptor & FromSenderBits) == FromSenderBits; }

// The text of a parameter key ("-" for 0).
QString SpecialParamText(uint32_t key);
// The special mode's text: -1 the row's caption, 0 "-", else the mode and its three timers.
QString SpecialModeText(int32_t mode);
// The "<" button's next preset of the special mode (bits 9-0 without bit 3); twelve words that
// return to 0.
int32_t NextModePreset(int32_t mode);
} // namespace RegliSpecial

// What the special functions need to know of the device and the sender.
struct TRegliSpecialContext {
    // 0 the device has no second-generation regulator; 1 it has one with firmware below 1.13;
    // 2 it has one with newer firmware.
    int32_t Version = 0;
    int32_t ObjectCount = 0;    // the element's objects (curves offered: 1, 2 or 4)
    uint32_t Features = 0;      // the device's feature word
    int32_t FWVer = 0;          // the radio part's firmware
    uint32_t SensInputType = 0; // the sender's input-type word
    // The sender panel's text of its event n (-3..15); null or empty when there is no panel.
    std::function<QString(int32_t)> SenderText;

    bool Regli29Used() const { return (Features & LightReg::FeatLevelRefs) != 0; }
};

class TTrVzRegliSpecial {
public:
    // Which of the three byte layouts the record has.
    enum class TLayout {
        Second, // second-generation layout (byte 9 bits 7-6 = 11)
        First,  // first-generation layout in the second-generation window
        Older,  // the first-generation sensor's own window: 0x79 as eight plain bits
    };

    TRegliSpecialContext Context;

    // Shadows of the special functions.
    uint8_t On = 0, Off = 0; // special bytes of the on and the off side
    uint32_t WriteCfg = 0;   // the configuration write (bits as the descriptors)
    uint8_t WriteCfgValue = 0;
    uint16_t Mode = 0;   // the special mode
    uint8_t CheckCS = 0; // the execution condition (bit 4 set: bits 3-0 the state)

    // Loads the shadows from a record (bytes 0-15, byte 8 the action). A record of another
    // action in the first-generation layout gives both sides its coupling and offset bits.
    void Load(const std::array<uint8_t, 16> &rec, TLayout layout);
    // Writes bytes 9-15 of a 0x79 or 0x7A record; stdx are the link's dimm-time bits (0x7A in the
    // second-generation layout). Records of other actions are left alone.
    void Write(std::array<uint8_t, 16> &rec, int32_t fnc, TLayout layout, uint8_t stdx = 0) const;

    // ---- on and off side ----
    void SetOnBit(uint8_t bit, bool on);
    void SetOffBit(uint8_t bit, bool on);
    // Motion coupling and second-output offset items (0 no change, 1 enable, 2 disable).
    static int32_t TwoBits(uint8_t v) { return (v & 3) == 1 ? 1 : (v & 3) == 2 ? 2 : 0; }
    int32_t OnPir() const { return TwoBits(On >> 2); }
    int32_t OnOffset() const { return TwoBits(On); }
    int32_t OffPir() const { return TwoBits(Off >> 2); }
    int32_t OffOffset() const { return TwoBits(Off); }
    void SetOnPir(int32_t item) { On = uint8_t((On & ~0x0C) | (std::clamp(item, 0, 2) << 2)); }
    void SetOnOffset(int32_t item) { On = uint8_t((On & ~0x03) | std::clamp(item, 0, 2)); }
    void SetOffPir(int32_t item) { Off = uint8_t((Off & ~0x0C) | (std::clamp(item, 0, 2) << 2)); }
    void SetOffOffset(int32_t item) { Off = uint8_t((Off & ~0x03) | std::clamp(item, 0, 2)); }

    // ---- configuration write ----
    // The kind written: the smaller of the chosen kind and the version.
    int32_t WriteKind() const;
    // The kind boxes (1 and 2, the second for developers): a new kind starts at parameter 1.
    void SetKindBoxes(bool kind1, bool kind2);
    // The parameter list: each key once, in the order of its first row (key 0 is "-").
    TRegliItems ParamItems() const;
    // The chosen key, 0 without a write.
    uint32_t CurrentKey() const;
    // Chooses a parameter: its measured value or its default plain value.
    void ChooseParam(uint32_t key);
    // The value list of the chosen key (measured, sender and plain values; each value once).
    TRegliItems ValueItems() const;
    // The current value as the value list holds it.
    int32_t CurrentValue() const;
    void ChooseValue(int32_t itemValue);
    // The apply box is offered by a row of the chosen key.
    bool ApplyOffered() const;
    bool Apply() const { return (WriteCfg & RegliSpecial::ApplyBit) != 0; }
    void SetApply(bool on);
    // The "<" button's target in the value list from the current item (-1: none chosen).
    int32_t PresetTarget(const TRegliItems &items, int32_t current) const;
    // The value type of the chosen key's last row (the type its plain values have).
    int32_t ValueType() const;

    // ---- special mode and condition ----
    int32_t ModeRegli() const { return Mode & 7; }
    void SetModeRegli(int32_t mode) { Mode = uint16_t((Mode & ~7) | (mode & 7)); }
    // Slot bits: 0x300 dimm, 0xC0 normal level, 0x30 low level; value the item's bits.
    void SetModeTimer(int32_t slotMask, int32_t value) { Mode = uint16_t((Mode & ~slotMask) | (value & slotMask)); }
    void ModePresetClick();
    // Items of the mode row: modes 0-5, and for each timer slot its three actions.
    static TRegliItems ModeItems();
    static TRegliItems ModeTimerItems(int32_t shift);
    // The condition in force: bits 4-0, 0 unless bit 4 is set.
    int32_t Condition() const { return (CheckCS & 0x10) ? CheckCS & 0x1F : 0; }
    void SetCondition(int32_t value) { CheckCS = uint8_t(value & 0x1F); }
    // The row is shown for a condition or a sender with state numbers; its caption is red when
    // the sender has none (the condition can never hold).
    bool ConditionShown() const { return Condition() > 0 || (Context.SensInputType & 0xF00) != 0; }
    bool ConditionWarning() const { return (Context.SensInputType & 0xF00) == 0; }
    TRegliItems ConditionItems() const;

    // The sender's event text n, in double quotes when asked (and not empty); the number when
    // there is no panel.
    QString SenderValueText(int32_t n, bool quoted) const;

private:
    void PutSenderItems(TRegliItems &items, uint32_t descriptor) const;
    void PutPlainItems(TRegliItems &items, uint32_t descriptor, uint32_t range) const;
};
