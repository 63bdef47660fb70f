// The link window framework without a window: what every link window shares. A link window edits
// one record of a receiver's transmitter table; the sender's input panel edits bytes 0-6 and
// reports the sender's input-type word and button mask, the receiver's half edits byte 3's flags,
// the output mask (byte 7), the function (byte 8) and its parameters (bytes 9-15).
//
// Here: the action table rows (TSensSet), the flag boxes' rule, time entry in tenths of a second
// with its parsing and bounds, the action pictures' states (TActionImagesModel) and the
// framework's OK steps on the record. The window (devconfig/ui/LinkWindowBase.h) maps its
// widgets onto these.
#pragma once

#include "devconfig/TimeQuantize.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class TZRF8Element;
class TZRF8Object;
class TZRF8TxRec;

// Bits of the input-type word the link windows read.
namespace SensInput {
constexpr uint32_t KindMask = 0x7FFF;      // input kinds 0x1 .. 0x4000
constexpr uint32_t ButtonKinds = 0xFF;     // low byte 0: no button or state input
constexpr uint32_t AckAble = 0x1000000;    // bit 24: the sender can ask for acknowledgement
constexpr uint32_t SecureAble = 0x2000000; // bit 25: the sender can send secured telegrams
// Until the panel reports: everything allowed (table windows).
constexpr uint32_t AllAllowed = 0x7F00FFFF;
} // namespace SensInput

// Flag bits of record byte 3.
namespace LinkFlag {
constexpr uint8_t Enabled = 0x80;
constexpr uint8_t Locked = 0x40;
constexpr uint8_t Security = 0x20;
constexpr uint8_t Ack = 0x10;
} // namespace LinkFlag

// One row of a receiver kind's action table.
struct TSensSet {
    int32_t FNC = 0;       // the function code written to byte 8
    int32_t Index = 0;     // position among the window's choices
    int32_t IconIndex = 0; // picture kind: 0 one, 1 two, 2 three buttons, 3 percent, 4 analog
    uint32_t SITMask = 0;  // input kinds for which the action is allowed
    uint32_t Param = 0;    // kind-specific parameter flags
};

// The row whose FNC equals the code; null when none.
const TSensSet *FindSensSetByFnc(const std::vector<TSensSet> &table, int32_t fnc);
// The row at a choice position; null when none.
const TSensSet *FindSensSetByIndex(const std::vector<TSensSet> &table, int32_t index);
// Table windows: choice i is enabled when a row with Index i shares a bit of its SITMask with the
// input-type word.
bool SensSetChoiceEnabled(const std::vector<TSensSet> &table, int32_t index, uint32_t inputType);

// One action choice made from an action table: its caption, the choice position it stands at
// and the picture kind beside it (-1: none).
struct TSensSetChoice {
    QString Caption;
    int32_t Position = 0;
    int32_t IconIndex = -1;
};
// The caption of a table row's action: four blanks, then the language text at the kind's path
// prefix + "TxFnc" + FNC as two upper-case hex digits.
QString SensSetCaption(const QString &pathPrefix, int32_t fnc);
// The appending way (roller windows): choices 0, 1, 2, ... for as long as a row stands at the
// next position (17 at the most); the first gap ends the list.
std::vector<TSensSetChoice> SensSetChoicesAppend(const std::vector<TSensSet> &table, const QString &pathPrefix);
// The overwriting way (valve windows): `count` fixed choices captioned "-" without a picture,
// each overwritten by the row with FNC above 0 whose Index names it.
std::vector<TSensSetChoice> SensSetChoicesOverwrite(const std::vector<TSensSet> &table, int32_t count,
                                                    const QString &pathPrefix);

// True when the button mask holds a button pair: a bit in 0x5 and a bit in 0xA.
constexpr bool IsButtonPair(uint32_t btnMask) { return (btnMask & 0x5) != 0 && (btnMask & 0xA) != 0; }

// The acknowledge and security boxes: shown and enabled when the sender has the capability; shown
// but disabled while the record keeps the flag the sender cannot set anew; else hidden.
struct TFlagBoxState {
    bool Visible = false;
    bool Enabled = false;
};
TFlagBoxState CapabilityBoxState(uint32_t inputType, uint32_t capabilityBit, bool checked);

// ---- Time entry ----
// A typed time: seconds, minutes:seconds or hours:minutes:seconds, each part a decimal number
// ("." or ","); nothing else. Negative parts are refused.
std::optional<double> EditTimeToSeconds(const QString &text);

// One time parameter held in its stored unit (tenths of a second unless said otherwise), with
// its bounds.
class TLinkTime {
public:
    TLinkTime() = default;
    TLinkTime(uint32_t max, TTimeQuant quant, double unitsPerSecond = 10.0)
        : max_(max), quant_(quant), unitsPerSecond_(unitsPerSecond)
    {
    }

    uint32_t Value() const { return value_; }
    uint32_t Max() const { return max_; }
    // Stores a value limited to the bounds.
    void Set(uint64_t value) { value_ = uint32_t(value > max_ ? max_ : value); }
    // A typed text: converted, limited and stored; false (value unchanged) when it does not parse.
    // typedUnits (when given) gets the units before they were limited (-1 for a negative time).
    bool Parse(const QString &text, double *typedUnits = nullptr);
    void StepUp() { Set(uint64_t(value_) + 1); }
    void StepDown()
    {
        if (value_ > 0)
            --value_;
    }
    // The value as an edit shows it: seconds at one decimal, without unit.
    QString Text() const;

private:
    uint32_t value_ = 0;
    uint32_t max_ = 0xFFFFFFFF;
    TTimeQuant quant_ = TTimeQuant::Truncate;
    double unitsPerSecond_ = 10.0;
};

// ---- Action pictures ----
// The state of the pictures beside the action choices and of the legend in the group's caption
// row. A picture's tag: -1 no kind, kind + 128 just assigned, else the picture-list entry shown
// (kind, or kind + 8 greyed).
class TActionImagesModel {
public:
    static constexpr int32_t MaxItems = 24;
    static constexpr int32_t LegendCount = 8;

    // Create: LegendEnabled 31 when legendMask is 0 and developer functions are on, else the mask.
    explicit TActionImagesModel(int32_t legendMask = 0);

    int32_t LegendEnabled() const { return legendEnabled_; }
    // SetAction: -1 for an item outside 0-23; a negative kind is returned and assigns nothing.
    int32_t SetAction(int32_t item, int32_t kind);
    int32_t Tag(int32_t item) const { return item >= 0 && item < MaxItems ? tags_[size_t(item)] : -1; }
    // Update of one picture: the wanted list entry for its choice's enabled state; true when
    // the tag changed (the picture must be reloaded).
    bool UpdateItem(int32_t item, bool enabled);
    // The legend picture's wanted list entry for the input-type word: in colour when the word
    // shares a bit with the legend mask of i, else greyed.
    static int32_t LegendEntry(int32_t i, uint32_t inputType);
    static uint32_t LegendMask(int32_t i);
    // The hint text path of a picture kind (empty for kinds 5-7).
    static QString HintPath(int32_t kind);

private:
    int32_t legendEnabled_ = 0;
    std::array<int32_t, MaxItems> tags_;
};

// ---- The record ----
// What the framework reads from a record when the window opens and writes on OK.
struct TLinkRecordEdit {
    bool Enabled = false, Locked = false, Security = false, Ack = false;
    uint8_t Outputs = 0; // byte 7
    int32_t Fnc = 0;     // byte 8

    static TLinkRecordEdit Load(const TZRF8TxRec &rec);
};
// The OK steps after the sender's bytes: byte 3's flag bits (others kept), byte 7, byte 8,
// record state edited.
void ApplyLinkRecordEdit(TZRF8TxRec &rec, const TLinkRecordEdit &edit);
// Bytes first .. first + count - 1 as one big-endian number.
uint32_t RecBigEndian(const TZRF8TxRec &rec, int32_t first, int32_t count);
void SetRecBigEndian(TZRF8TxRec &rec, int32_t first, int32_t count, uint32_t value);
