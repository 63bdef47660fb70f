// The data transceiver's link editor (TTrDataSensForm) without a window: what the DATA object
// does when a linked sender's event arrives (send a transmit message, send one of two messages
// for on/off or short/hold, set a variable, set a variable and then send), its action table, the
// working copies of the parameters, the lists the window offers and what OK writes.
//
// Link record bytes this editor owns:
//   3  bit 7 enabled, 6 locked, 5 security, 4 acknowledgement (bits 0-3 are the sender's);
//   7  1 << the DATA object's index;  8  the action code;
//   9  message for the event: 0 none, 1-127 a transmit message, 128 - j the value of variable j;
//      bit 7 the short-message flag;
//   10 send delay in tenths (255 as the message is configured);
//   11, 12 repeat count - 1 and repeat time in tenths (255 as configured), or bits 31-16 of a
//      32-bit fixed value;
//   13 the second message (bit 7 short flag), or the value size (0x83), or bits 15-8 of the value;
//   14 the value selector (0x83), or bits 7-0 of the value;
//   15 the variable byte: bits 7-6 the operation (00 set the fixed value, 01 set the variable's
//      initial value, 10 subtract or previous value, 11 add or next value); with bit 7 set bit 5
//      rotates at the limits and bits 4-0 are the index, with bit 7 clear bits 5-0 are the index.
//
// Two things the record cannot hold are kept out of it here: a variable above 63 (it would spill
// into the operation bits), or above 31 with a subtract or add operation (bit 5 is the rotate
// flag there); and a byte-9 value that could mean both a message and a variable, so variables are
// offered for byte 9 only where 128 - j lies above the last message number.
#pragma once

#include "devconfig/CfgRecord.h"
#include "devconfig/LinkWindow.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class TZRF8Element;
class TZRF8Object;
class TZRF8TxRec;

namespace TrDataSens {
// Param bits of the action table.
constexpr uint32_t PVar = 0x001, PFixed = 0x002, PKeepSize = 0x004, POneMsg = 0x008, POnOff = 0x010, PShortHold = 0x020,
                   PHoldAfter = 0x040, POnOffShort = 0x080, PStop = 0x100, PDelay = 0x200, PRepeat = 0x400;
constexpr uint32_t PTwoMsgs = POnOff | PShortHold | PHoldAfter | POnOffShort;
constexpr uint32_t PShortUse = PHoldAfter | POnOffShort;
// Operations of the variable byte (its two top bits).
constexpr uint8_t OpSet = 0x00, OpInit = 0x40, OpSub = 0x80, OpAdd = 0xC0;
constexpr uint8_t RotateBit = 0x20;
constexpr int32_t MaxVarIndex = 63;     // bits 5-0 of the variable byte
constexpr int32_t MaxStepVarIndex = 31; // bits 4-0 when bit 7 (subtract or add) is set
constexpr int32_t MaxMsgNumber = 127;   // bit 7 of byte 9 is the short-message flag
constexpr int32_t ActionCount = 11;     // choice positions

const std::vector<TSensSet> &ActionTable();

struct TValueByte {
    int32_t Index = 0;
    uint8_t Op = OpSet; // the two top bits
    bool Rotate = false;
};
TValueByte DecodeValueByte(uint8_t b15);
// The variable byte for an index, operation and rotate flag; an index the operation cannot hold
// is refused (none).
std::optional<uint8_t> EncodeValueByte(int32_t index, uint8_t op, bool rotate);

// The fixed value as the value field shows it for an action, and the hex text beside it.
QString FixedValueText(int32_t fnc, uint32_t value, int32_t firmware);
QString FixedValueHex(int32_t fnc, uint32_t value);
// A typed fixed value for an action (unparsable text gives 0, numbers out of range the limit).
// held (when given) gets 1 when a number was held to the largest value, -1 to the smallest, else 0.
uint32_t ParseFixedValue(int32_t fnc, const QString &text, int32_t firmware, int32_t *held = nullptr);
// The one step an action moves a variable by in previous/next mode.
uint32_t FixedValueStep(int32_t fnc, int32_t firmware);
} // namespace TrDataSens

struct TTrDataListItem {
    QString Text;
    int32_t Value = 0;
    bool operator==(const TTrDataListItem &) const = default;
};

class TTrDataSensModel {
public:
    TTrDataSensModel(TZRF8Element *Prvek, TZRF8TxRec *TxRec);

    TZRF8Object *DataObject() const { return dataObject_; }
    int32_t Firmware() const { return firmware_; }

    // ---- actions ----
    std::vector<TSensSetChoice> Choices() const;
    bool ChoiceEnabled(int32_t position) const;
    int32_t SelectedPosition() const { return position_; }
    void SelectAction(int32_t position);
    const TSensSet *CurSensSet() const { return cur_; }
    uint32_t Param() const { return cur_ ? cur_->Param : 0; }
    void SensInputChanged(uint32_t inputType, uint32_t btnMask);
    uint32_t SensInputType() const { return sensInputType_; }
    uint32_t SensBtns() const { return sensBtns_; }

    // ---- target and flags ----
    QString TargetCaption() const;
    bool TargetChecked() const { return targetChecked_; }
    void CheckTarget() { targetChecked_ = dataObject_ != nullptr; }
    TLinkRecordEdit Flags;
    TFlagBoxState AckBox() const;
    TFlagBoxState SecurityBox() const;

    // ---- variable ----
    bool VariableUsed() const { return (Param() & TrDataSens::PVar) != 0; }
    // Entry 0 none, then the variables; an index the list lacks is added as not defined.
    std::vector<TTrDataListItem> VariableItems() const;
    int32_t VarIndex() const;
    int32_t VarType() const; // 0 without a variable
    uint8_t Operation() const;
    void SetVariable(int32_t index);
    void SetOperation(uint8_t op);
    bool RotateVisible() const;
    bool RotateChecked() const;
    void SetRotate(bool on);

    // ---- fixed value ----
    bool FixedUsed() const { return (Param() & TrDataSens::PFixed) != 0; }
    std::vector<TTrDataListItem> OperationItems() const;
    bool OperationEnabled() const;
    bool PrevNextMode() const;
    bool ValueFieldVisible() const;
    bool ValueFieldRed() const; // an operation a non-numeric variable cannot take
    // The value OK stores: the one step in previous/next mode.
    uint32_t FixedValue() const;
    QString ValueText() const;
    QString ValueHex() const;
    // note (when given) gets what is told of a number held to the action's limit (what was
    // typed, what was set), else empty.
    void SetValueText(const QString &text, QString *note = nullptr);

    // ---- messages ----
    bool FirstMessageVisible() const { return (Param() & (TrDataSens::POneMsg | TrDataSens::PTwoMsgs)) != 0; }
    bool SecondMessageVisible() const { return (Param() & TrDataSens::PTwoMsgs) != 0; }
    QString MessageLabelPath(bool second) const;
    std::vector<TTrDataListItem> MessageItems(bool second) const;
    int32_t MsgIdOn() const { return msgIdOn_; }
    int32_t MsgIdOff() const { return msgIdOff_; }
    void SetMessage(bool second, int32_t value);
    bool MessageChosen() const;
    bool ShortVisible() const;
    std::vector<TTrDataListItem> ShortItems() const;
    int32_t ShortMsgUse() const { return shortMsgUse_; }
    void SetShortMsgUse(int32_t v) { shortMsgUse_ = v & 3; }

    // ---- delay and repeats (lists of 255 "as configured", then 0-254) ----
    std::vector<TTrDataListItem> TxParamItems(int32_t param) const;
    bool DelayVisible() const { return (Param() & TrDataSens::PDelay) != 0; }
    bool DelayEnabled() const { return DelayVisible() && MessageChosen(); }
    bool RepeatEnabled() const { return (Param() & TrDataSens::PRepeat) != 0 && MessageChosen(); }
    int32_t Delay() const { return delay_; }
    int32_t RepeatCnt() const;
    int32_t RepeatTimer() const;
    void SetDelay(int32_t v) { delay_ = v & 0xFF; }
    void SetRepeatCnt(int32_t v) { repeatCnt_ = v & 0xFF; }
    void SetRepeatTimer(int32_t v) { repeatTimer_ = v & 0xFF; }

    // ---- OK ----
    bool IsLinkValid() const;
    // Bytes 3 and 7-15 and the record's state; false (nothing written) when the link is not valid.
    bool Apply(TZRF8TxRec &rec) const;

private:
    void UpdateActions();
    QString VariableText(int32_t m) const;
    QString Lng(const char *path) const;

    TZRF8Element *prvek_;
    TZRF8Object *dataObject_ = nullptr;
    TZRF8CfgRecList chain_;
    int32_t firmware_ = 0;
    int32_t msgLimit_ = 0, varLimit_ = 0;
    uint32_t sensInputType_ = SensInput::AllAllowed;
    uint32_t sensBtns_ = 0xF;
    int32_t position_ = -1;
    const TSensSet *cur_ = nullptr;
    bool targetChecked_ = false;
    int32_t recId_ = 0;
    int32_t msgIdOn_ = 0, msgIdOff_ = 0, shortMsgUse_ = 0;
    int32_t delay_ = 255, repeatCnt_ = 255, repeatTimer_ = 255;
    int32_t valSize_ = 0, valSel_ = 0;
    uint32_t fixVal32_ = 0;
    uint8_t valueByte_ = 0;
};
