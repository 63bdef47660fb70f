// The rules of the retransmission, destination and priority link editors without their windows:
// what each editor shows for a record's bytes and which bytes its OK writes for each choice.
// The windows (links/ui) only mirror these choices in their controls.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TZRF8Element;
class TZRF8TxRec;

// The 16 bytes of one link record.
using TLinkBytes = std::array<uint8_t, 16>;
TLinkBytes ReadLinkBytes(const TZRF8TxRec &rec);
void WriteLinkBytes(TZRF8TxRec &rec, const TLinkBytes &bytes);

// ---------------------------------------------------------------------------------------
// Retransmission link (function 1): the device repeats the telegrams of one transmitter.

struct TRetrLinkChoice {
    bool Enabled = false;
    bool Locked = false;
    bool Security = false;
    bool Ack = false; // only shown: a retransmission link never asks for acknowledge
    bool Manual = false;
    int32_t Group = 1; // 1-2047
    int32_t Retr = 1;  // retransmitter 1-3
};

constexpr int32_t RETR_GROUP_MIN = 1;
constexpr int32_t RETR_GROUP_MAX = 2047;

// What the editor shows for the record: a manual record its group and retransmitter, an
// automatic one the receiver's own (from its ID).
TRetrLinkChoice RetrLinkLoad(const TLinkBytes &rec, int32_t receiverID);
// The bytes of OK; false (bytes unchanged) for a manual group outside 1-2047, which would read
// back as an automatic record.
bool RetrLinkApply(const TRetrLinkChoice &choice, TLinkBytes &rec);

// The receiver's own retransmitter, checked when a link is made automatic.
enum class TRetrOwnState { NotLoaded, Active, Inactive };
TRetrOwnState RetrOwnState(const TZRF8Element &receiver);
// Switches the receiver's retransmitter on (base memory byte 29) and marks the memory changed.
void RetrSwitchOwnOn(TZRF8Element &receiver);

// ---------------------------------------------------------------------------------------
// Destination link (message type 0xD): a transmitter controls the device directly.

struct TDestLinkChoice {
    bool Enabled = false;
    bool Locked = false;
    bool Security = false;
    bool Ack = false;
};
TDestLinkChoice DestLinkLoad(const TLinkBytes &rec);
void DestLinkApply(const TDestLinkChoice &choice, TLinkBytes &rec);

// ---------------------------------------------------------------------------------------
// Priority link (function 5-15).

enum class TPrioMode { TxOnly, Set, Clear, SetClear, Variable };

// One entry of the variable-set type list: its text as shown and its value (one input state
// per nibble for rows 8, 4, 2, 1; bits 16-19 the type; bits 20-27 a template number).
struct TPrioVarType {
    QString Text;
    uint32_t Value;
};
// The type list; the template entries only in debug mode.
std::vector<TPrioVarType> PrioVarTypes(bool debugMode);

// The output values a row's list offers for a variable-set function, in the list's order.
std::vector<int32_t> PrioOutputValues(int32_t multiFncType);

// Which device-priority boxes the sender's inputs allow.
struct TPrioRxChoices {
    bool Set = false;
    bool Clear = false;
    bool SetClear = false;
};
TPrioRxChoices PrioRxChoices(int32_t inputType, int32_t buttonMask);
// The input states a variable set may use: all four with an analog kind of input, else the buttons.
int32_t PrioInputMask(int32_t inputType, int32_t buttonMask);
// The object type of the checked channels: 0 none checked, 255 when they differ.
int32_t PrioCommonChannelType(const std::vector<int32_t> &checkedTypes);

class TSensPriorityRules {
public:
    static constexpr int32_t Rows[4] = {8, 4, 2, 1};

    // Loads the record. A function other than 5-7 and 12-15 loads only flags and channels and
    // makes the editor read-only (writing it back would turn it into function 7 with values
    // that were never loaded).
    void Load(const TLinkBytes &rec, bool developerMaximum, bool debugMode);

    bool ReadOnly = false;
    bool Enabled = false, Locked = false, Security = false, Ack = false;
    uint8_t Channels = 0;
    TPrioMode Mode = TPrioMode::TxOnly;
    int32_t MaxPriority = 15;
    int32_t TxPriority = 0;
    int32_t RxPriority = 0;
    int32_t TypeIndex = -1;               // entry of PrioVarTypes, -1 none
    std::array<int32_t, 4> RowPriority{}; // 0, the row's set bit or the row's clear bit
    std::array<int32_t, 4> RowOutput{255, 255, 255, 255};
    int32_t MultiFncType = 12;

    // A device-priority box clicked: checked chooses that mode (Clear sets the device priority
    // to 0); unchecking it leaves the transmitter priority only.
    void Click(TPrioMode box, bool checked);
    // An entry of the type list chosen; a template entry selects its type and fills the rows.
    void ChooseType(int32_t entryIndex);
    void SetTxPriority(int32_t p);
    void SetRxPriority(int32_t p);
    // The channel type of the checked channels chooses the variable function: relay outputs
    // 14, dimmer-like outputs 13, anything else 12 (no output values).
    void SetChannelType(int32_t channelType);
    bool OutputColumn() const { return MultiFncType != 12; }
    // The input state of row r (0-3) under the selected type.
    int32_t RowState(int32_t r) const;
    bool RxPriorityEnabled() const
    {
        return Mode == TPrioMode::Set || Mode == TPrioMode::SetClear || Mode == TPrioMode::Variable;
    }
    // OK allowed: a device-priority mode needs a checked channel; a variable set that cannot be
    // shown forbids it.
    bool CanApply(bool anyVisibleChannelChecked, bool variableVisible) const;
    // The bytes of OK. rowVisible: the rows the sender offers (hidden rows add no priority bits
    // and write no output). Channels holds all eight bits: hidden boxes keep what was loaded.
    TLinkBytes Apply(const TLinkBytes &rec, const std::array<bool, 4> &rowVisible, bool variableVisible) const;

    std::vector<TPrioVarType> Types;
};
