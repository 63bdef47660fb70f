// The pulse counter's setup window (TTCntSetupForm) without a window: the shadow of both counter
// objects' configurations (mode, counting condition, send choice, multiplier, unit, transmission),
// the presets with the lock bits of the preset word, names, manual options, search visibility
// and retransmission, the state page's texts, and the command that sets a counter.
//
// Counter object configuration (object type 0x55): byte 1 bit 4 transmission on, bit 3 with
// acknowledgement, bit 2 repeated; byte 2 bits 7-6 transmission spacing, bits 5-2 the mode
// (0 off, 1 contact, 4-15 counter: bit 0 send the quantity, bit 1 count the other input, bits
// 2-3 when to count); bytes 3-6 the multiplier (IEEE float, least significant byte first; m >= 0:
// quantity = count x m, m < 0: quantity = count / |m|); byte 7 unit prefix (bits 7-5) and unit
// (bits 4-0); byte 8 bits 3-0 go into bits 8-11 of the sensor type word.
//
// Counter state: byte 0 bits 3-2 the input (01 passive, 10 active), bit 6 the object counts;
// bytes 1-4 the quantity (an integer when it equals the count, else float bits), byte 5 its
// unit; bytes 6-9 the pulse count; all big-endian.
//
// A typed multiplier with a zero or negative term is refused (it would divide by zero or store
// an infinite multiplier); a quantity is turned into a count in double precision, rounded half
// to even, and only counts 0..0xFFFFFFFF are sent.
#pragma once

#include "devconfig/BaseSetupChoices.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class TZRF8Element;
class TZRF8Object;

namespace Counter {
constexpr int32_t ObjType = 0x55;
constexpr int32_t Objects = 2;
// The sensor type word of a counter object's configuration (0 for another object type or fewer
// than 9 bytes).
uint32_t SensorTypeWord(const std::vector<uint8_t> &config);
// The message type of a counter object's configuration: 2 contact, 0 mode 2, 6 quantity, 5
// count, -1 none.
int32_t MessageType(const std::vector<uint8_t> &config);
// A multiplier as the window shows it: "1 : m" for m >= 0, "|m| : 1" for m < 0, at most six
// decimals in the locale's format.
QString MultiplierText(float m);
// A typed multiplier: "x" (1 : x) or "a:b"; b/a when b >= a, else -(a/b). Empty text, a term
// that is not a positive number, or a result that is not finite and non-zero: none.
std::optional<float> ParseMultiplier(const QString &text);
// The count for a typed quantity with multiplier m (count = q / m for m > 0, q x |m| for m < 0),
// rounded half to even; none when m is 0, infinite or NaN, the text is not a number >= 0, or the
// count falls outside 0..0xFFFFFFFF.
std::optional<uint32_t> QuantityToCount(const QString &text, float m);
// A typed count: a decimal integer, or a number rounded half to even; none when negative,
// unreadable or above 0xFFFFFFFF.
std::optional<uint32_t> ParseCount(const QString &text);
// The set command: 0x0A, 0xC0, 0x00, the count big-endian, then the same four bytes inverted.
std::vector<uint8_t> SetCountCommand(uint32_t count);
} // namespace Counter

class TTCntSetupModel {
public:
    // One object's shadow configuration: its length and bytes 0-14.
    struct TRow {
        int32_t Length = 0;
        std::array<uint8_t, 15> Bytes{};
        uint8_t At(int32_t i) const { return i >= 0 && i < 15 && i < Length ? Bytes[size_t(i)] : 0; }
    };
    // A preset of the template combo.
    struct TPreset {
        QString TextPath; // the language text shown (built by the window)
        int32_t Value;    // the preset word it stores
    };
    enum class TInputState { Undetermined, Passive, Active };
    // What the state page shows of one object.
    struct TStateView {
        bool Present = false;  // an object of type 0x55
        bool HasState = false; // at least 10 state bytes
        TInputState Input = TInputState::Undetermined;
        bool Counting = false;    // state byte 0 bit 6
        uint32_t Count = 0;       // bytes 6-9
        QString Quantity;         // bytes 1-4 as an integer or a float, without unit
        int32_t QuantityUnit = 0; // byte 5
        bool SetCountEnabled = false;
        bool SetQuantityEnabled = false;
    };

    TTCntSetupModel(TZRF8Element *Prvek, bool Online);

    TZRF8Element *Prvek() const { return prvek_; }
    bool Online() const { return online_; }
    const TRow &Row(int32_t i) const { return rows_[size_t(i == 1 ? 1 : 0)]; }
    // An object of type 0x55 at index i with a configuration.
    bool HasObject(int32_t i) const;

    // ---- Configuration controls ----
    int32_t Mode(int32_t i) const { return (Row(i).At(2) >> 2) & 0x0F; }
    // The lock bits of object i: bit 0 mode, bit 1 condition, bit 2 send and multiplier, bit 3 unit.
    int32_t Locks(int32_t i) const { return (ShadowWizard >> (8 + 4 * (i == 1 ? 1 : 0))) & 0x0F; }
    // The values each combo selects (-1 none) and whether its controls apply.
    int32_t ModeValue(int32_t i) const;
    int32_t ConditionValue(int32_t i) const; // -1 below mode 4
    int32_t SendValue(int32_t i) const;      // -1 below mode 4
    bool MultiplierVisible(int32_t i) const { return Mode(i) > 3 && (Mode(i) & 1); }
    float Multiplier(int32_t i) const;
    uint32_t MultiplierBits(int32_t i) const;
    int32_t PrefixValue(int32_t i) const { return Mode(i) > 3 ? Row(i).At(7) & 0xE0 : -1; }
    int32_t UnitValue(int32_t i) const { return Mode(i) > 3 ? Row(i).At(7) & 0x1F : -1; }
    // Transmission: (byte 2 and 0xC0) + 16 when byte 1 has bits 7 and 4, else 0.
    int32_t TransmissionValue(int32_t i) const;
    bool RepeatAckVisible(int32_t i) const { return TransmissionValue(i) != 0; }
    bool Repeat(int32_t i) const { return Row(i).At(1) & 0x04; }
    bool Ack(int32_t i) const { return Row(i).At(1) & 0x08; }
    // The input the condition texts name: 1 (IN1) or 2 (IN2), the one the object does not count.
    int32_t ConditionInput(int32_t i) const;

    void SetModeValue(int32_t i, int32_t v);
    void SetConditionValue(int32_t i, int32_t v);
    void SetSendValue(int32_t i, int32_t v);
    // A listed multiplier (its float bits); 0 (the "-" item) changes nothing.
    void SetMultiplierBits(int32_t i, uint32_t bits);
    // A typed multiplier; false (nothing changed) when ParseMultiplier refuses it.
    bool SetTypedMultiplier(int32_t i, const QString &text);
    void SetPrefixValue(int32_t i, int32_t v);
    void SetUnitValue(int32_t i, int32_t v);
    void SetTransmissionValue(int32_t i, int32_t v);
    void SetRepeat(int32_t i, bool on);
    void SetAck(int32_t i, bool on);

    // ---- Presets ----
    static const std::vector<TPreset> &Presets();
    // The preset word that the template combo shows.
    uint16_t ShadowWizard = 0;
    // Applies the preset of value v (see the preset table); false when v names none.
    bool ApplyPreset(int32_t v);

    // ---- Names ----
    QString DeviceName;
    std::array<QString, 2> ChannelNames;
    // The channel name edits were empty when shown and have not been typed in.
    std::array<bool, 2> DefLabel{};
    void SetDeviceName(const QString &name);
    void SetChannelName(int32_t i, const QString &name);

    // ---- Byte 27 and retransmission (the word form: bytes 29-31, byte 29 most significant) ----
    TBaseSetupChoices Base;
    // The choices' own changes, each also marking the base memory changed.
    void SetManProg(bool on);
    void SetManControl(bool on);
    void SetSearchIndex(int32_t index);
    bool RetrActive() const { return Base.RetrWordActive(); }
    void SetRetrActive(bool on);
    // A retransmission combo item's value (bits 17-0).
    void SetRetrItem(int32_t value);

    bool ChangeLabels = false;
    bool ChangeConfig = false;
    bool ChangeObjConfig = false;

    // ---- States ----
    TStateView StateView(int32_t i) const;
    // A configuration differs from the device (not read, or changed here).
    bool ConfigDiffers(int32_t i) const;
    // Requests a state read of every counter object not busy.
    void ReadStates();
    // The count prompt's starting text, and the quantity prompt's (the quantity from the count
    // in quantity mode, else the count).
    QString CountPromptText(int32_t i) const;
    bool QuantityMode(int32_t i) const { return Mode(i) > 3 && (Mode(i) & 1); }
    QString QuantityPromptText(int32_t i) const;
    // Puts the set command for `count` into object i (state: command to write); false without
    // such an object.
    bool SetCount(int32_t i, uint32_t count);
    // The count a typed quantity gives for object i (by the shadow's multiplier in quantity mode,
    // else the text read as a count).
    std::optional<uint32_t> CountForQuantity(int32_t i, const QString &text) const;

    // OK: names, object configurations (state 16), byte 27, 29-31, 38-39 by what changed.
    void Apply();

private:
    TZRF8Object *Obj(int32_t i) const;
    TRow &RowRef(int32_t i) { return rows_[size_t(i == 1 ? 1 : 0)]; }
    void SetMode(int32_t i, int32_t mode);
    void SetByte(int32_t i, int32_t b, uint8_t v);

    TZRF8Element *prvek_;
    bool online_;
    std::array<TRow, 2> rows_{};
};
