// What the contact module's windows edit, without widgets: the setup model of the setup window
// (the common setup model plus the module's inputs and input-analyser word), the input
// configuration dialog's state (every choice is a complete configuration; apply and apply to all
// further inputs) and the input-analyser dialog's word with its four filter times.
//
// Input-analyser word: configuration bytes 8-11, byte 8 the least significant. Byte n is
// parameter n in 20 ms units: 0 normal-state filter, 1 active-state filter (both 7 bits; the
// device wants bit 7 of byte 8 set), 2 long normal state, 3 long active state (8 bits). The
// long times are never shorter than the filters they follow.
#pragma once

#include "devconfig/ElementSetup.h"
#include "devices/actuators/ContactConfig.h"

#include <array>
#include <cstdint>
#include <vector>

class TZRF8ElementTRnVEK;

class TZRF8ElementSetupTRnVE : public TZRF8ElementSetup {
public:
    static constexpr int32_t AnalyserOffset = 8;

    TZRF8ElementTRnVEK *ElementTRnVEK = nullptr;

    // Binds the element (all shadows built) and remembers it as a contact module.
    void Bind(TZRF8Element *element, bool online, int32_t startObjIndex);
    // Inputs of the module (its object count, at most eight).
    int32_t ContactNum() const;

    uint32_t GetInpAnCfg() const;
    // Stores the word into the shadow and marks it changed, only when it differs.
    void SetInpAnCfg(uint32_t value);

    // The shadow configuration of input i, at the window's level.
    TZRF8ContactConfig InputConfig(int32_t i) const;
    // Whether any input's configuration needs the advanced level.
    bool AnyInputNeedsAdvance() const;
    // The shadow entry of input i holds an input (object type 0x41).
    bool IsInputEntry(int32_t i) const;
};

// The input configuration dialog's state.
class TContactInputModel {
public:
    // The option buttons by group, in their order: mode, input kind, events, transmission kind.
    static constexpr int32_t ModeTags[4] = {17, 16, 18, 19};
    static constexpr int32_t KindTags[4] = {32, 33, 34, 35};
    static constexpr int32_t EventTags[4] = {48, 49, 50, 51};
    static constexpr int32_t STypeTags[4] = {64, 65, 66, 67};
    static constexpr int32_t ToggleTags[4] = {int32_t(ContactBits::NEG), int32_t(ContactBits::TXEN),
                                              int32_t(ContactBits::ACK), int32_t(ContactBits::REP)};

    int32_t EditObjIndex = 0;
    TZRF8ContactConfig ContactCfgOld;
    TZRF8ContactConfig ContactCfg;
    bool AdvanceMode = false;
    bool DevelopMode = false;

    // Loads input index from the setup model (the odd partner when index is only a pair's
    // source), at the model's level raised to what the configuration needs.
    void Open(const TZRF8ElementSetupTRnVE &setup, int32_t index);
    // The configuration a button would make; 0 when it is not offered.
    int32_t Option(int32_t tag) const;
    // A button was clicked; the edit moves to the odd input when the choice makes a pair.
    void Click(int32_t tag);
    void SetPeriod(int32_t period) { ContactCfg.setTXPERIOD(period); }
    // The option equals the current configuration (the chosen button).
    bool IsChosen(int32_t tag) const;
    // Visibility rules of the dialog.
    bool NegVisible() const { return ContactCfg.isAdv() || ContactCfg.isNEG(); }
    bool EventGroupVisible() const { return ContactCfg.isAdv() || ContactCfg.ICSTYPE() > 0; }
    bool TxDetailsVisible() const { return ContactCfg.isTXEN(); }
    bool RepeatToggleVisible() const
    {
        return ContactCfg.isTXEN() && !(ContactCfg.TXTYPE() == ContactMode::M2 && !ContactCfg.isREPEATTX());
    }
    // Apply (and with all, to every further input): writes the shadow entries and flags.
    void Apply(TZRF8ElementSetupTRnVE &setup, bool all);
};

// The input-analyser dialog's word.
class TContactAnalyserModel {
public:
    uint32_t InpAnCfgValue = TZRF8ContactConfig::FactoryAnalyserWord;
    bool DevelopMode = false;

    static constexpr int32_t PresetValues[4][4] = {{2, 3, 4, 5}, {3, 4, 5, 6}, {25, 50, 100, 250}, {25, 50, 100, 250}};

    int32_t GetCfgValX(int32_t param) const;
    void SetCfgValX(int32_t param, int32_t value);
    void TrackRange(int32_t param, int32_t &min, int32_t &max) const;
    // The value clamped to the track; the track's selection end (the short filter a long time
    // follows, or the minimum).
    int32_t TrackPosition(int32_t param) const;
    int32_t TrackSelEnd(int32_t param) const;
    void Factory() { InpAnCfgValue = TZRF8ContactConfig::FactoryAnalyserWord; }
    static QString MsText(int32_t value) { return QString::number(value * 20) + QStringLiteral(" ms"); }
};
