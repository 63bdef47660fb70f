// The lamp edit window of the DALI window without its widgets: working copies of one control
// gear's name, user flag and group, and the choice of a new short address (move to a free address,
// or take over the place, name and group of the gear already there). Nothing changes on the bus or
// in the slots until Apply, which hands the changes to the commissioning machine as lamp commands
// and slot fields; they are written when the user writes the changes.
#pragma once

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

class TDALISEARCH;

class TDaliLampEditModel {
public:
    // slot: 0-63; cmd: the lamp command that asks for the window (bits 24-30: 4 or 5 address
    // change, 6 name, 7 setup).
    TDaliLampEditModel(TDALISEARCH &search, int32_t slot, uint32_t cmd);

    TDALISEARCH &DaliSearch;
    const int32_t EditLampIndex;
    const uint32_t LampConfigCmd;

    // Working copies.
    uint8_t shadowSA = 0;
    QString shadowName;
    bool shadowLock = false;
    uint16_t shadowGroup = 0;
    // -1 no address change offered; 0 offered, nothing chosen; 1 move to the chosen address;
    // 2 replace the gear at the chosen address.
    int32_t shadowNewSAType = -1;
    int32_t shadowNewSAIndex = -1;  // the chosen short address
    int32_t shadowNewSAIndex2 = -1; // a free address for the gear that sits at the chosen one
    bool EditSAAble = false;
    bool showGroups = false;
    // Which control takes the focus first: the name or the address list.
    bool focusAddress = false;

    QString Caption() const;
    QString AddressText() const;
    // The addresses the list offers: short address and its text.
    std::vector<std::pair<int32_t, QString>> Targets() const;
    // The controller drives group g (its button shows so).
    bool GroupDriven(int32_t g) const;
    bool ChangePanelVisible() const { return shadowNewSAType >= 0; }
    bool ReplaceVisible() const;
    bool SetWithFlagVisible() const { return !shadowLock; }
    // "CG A<target> >> A<free>" (and " and clear name" when replacing), then two blanks.
    QString Warning() const;

    void SetName(const QString &name) { shadowName = name; }
    void ToggleLock() { shadowLock = !shadowLock; }
    // A gear edited here belongs to exactly one group.
    void SetGroup(int32_t g) { shadowGroup = uint16_t(1u << (g & 15)); }
    // A double click on the address: the groups and the address change are offered.
    void OfferAddressChange();
    // The address chosen in the list (-1: none).
    void ChooseTarget(int32_t t);
    // Takes over the name and the groups of the gear at the chosen address.
    void Replace();
    // The lamp command "Set" gives the machine for the address change: 4 (move) or 5 (replace)
    // in bits 24-30, the chosen address byte in bits 0-7 and, when that address is taken, bit 8
    // and the free address for the gear there in bits 9-14; 0 when no change is made.
    uint32_t AddressCommand() const;
    // "Set" (withFlag: "Set with flag"): the changes go to the machine and the slots.
    void Apply(bool withFlag);
};
