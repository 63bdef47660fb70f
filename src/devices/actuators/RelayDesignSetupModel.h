// The design relay's setup window (TRelayDesignSetupForm) without a window: the device and
// output names, the outputs' states (switched at once, not undone by Cancel), the outputs'
// power-loss and transmit-state bits (object configuration byte 1 bits 5 and 4), manual
// programming, search visibility and retransmission (base bytes 27, 29-31), and the two local
// button records in configuration bytes 0-31 edited one at a time.
//
// A button record of the design relay (framing: devconfig/LocalButtonRecords.h): byte 7 the
// outputs (bit 0 output 1, bit 1 output 2; 0 is read as output 1), byte 8 the relay function
// 0x20 + choice (0x1F when no choice is selected), bytes 9-11 the time and 12-13 the delay in
// tenths of a second, big-endian, 0 when the chosen function has none; bytes 14-15 kept.
//
// Every change of a button record (its function, buttons, active box, outputs or times) marks
// the configuration changed, so that OK writes the records.
#pragma once

#include "devconfig/BaseSetupChoices.h"
#include "devconfig/ChannelStateWork.h"
#include "devconfig/LinkWindow.h"
#include "devconfig/LocalButtonRecords.h"

#include <QString>
#include <cstdint>
#include <vector>

class TZRF8Element;
class TZRF8Object;

class TRelayDesignSetupModel {
public:
    static constexpr int32_t MaxOutputs = 2;
    static constexpr int32_t Choices = 12;
    static constexpr int32_t NoChoiceFnc = 0x1F;

    struct TOutput {
        int32_t Index = 0;
        QString Name;
        bool On = false;      // state byte 0 bit 0
        bool TxState = false; // configuration byte 1 bit 4
        bool PwrOn = false;   // configuration byte 1 bit 5
    };

    TRelayDesignSetupModel(TZRF8Element *Prvek, bool Online);

    TZRF8Element *Prvek() const { return prvek_; }
    bool Online() const { return online_; }

    // ---- Names and outputs ----
    QString DeviceName;
    void SetDeviceName(const QString &name);
    void SetOutputName(int32_t index, const QString &name);
    const std::vector<TOutput> &Outputs() const { return outputs_; }
    const TOutput *Output(int32_t index) const;
    void SetPwrOn(int32_t index, bool on);
    void SetTxState(int32_t index, bool on);
    // Switches an output at once: the one-byte command 0x1F (on) or 0x0F (off), to be sent.
    void SwitchOutput(int32_t index, bool on);
    // Requests a state read of every output that is not busy.
    void RequestStates();
    // Takes read states into the outputs; true when every output's state is in.
    bool PollStates();
    // Why the device did not take a command or read of the window's, in a sentence (refused,
    // with its reason, or not answered: silent, or the link to the radio interface lost or
    // closed); empty while none failed.
    QString StateNote() const;

    // ---- Byte 27 and retransmission ----
    // Byte 27 and retransmission, shown by the shared group of controls.
    TBaseSetupChoices Base;

    // ---- Local button records ----
    // Shown only when the configuration memory holds 32 bytes or more.
    bool ButtonsAvailable() const { return buttons_.Available(); }
    const TLocalButtonRecords &Buttons() const { return buttons_; }
    int32_t TxI() const { return txI_; }
    // Shows record i: the shown record is stored first; false (still showing the old record,
    // reloaded from what was stored last) when it is not valid.
    bool ShowRecord(int32_t i);
    const TLocalButtonRecords::TInput &Input() const { return input_; }
    void SetActive(bool on);
    void SetOnButton(bool on);
    void SetOffButton(bool on);
    int32_t Choice() const { return choice_; }
    bool ChoiceEnabled(int32_t choice) const;
    void SelectChoice(int32_t choice);
    bool OutputChecked(int32_t index) const { return index >= 0 && index < MaxOutputs && outChecked_[size_t(index)]; }
    // A click on a record's output box: taken, and the record stored when it is valid.
    void SetRecordOutput(int32_t index, bool on);
    // The time controls of the selected choice (as in the relay link window); with no choice
    // they stay as they were.
    bool TimeOn() const { return timeOn_; }
    bool DelayOn() const { return delayOn_; }
    QString TimeLabelPath() const;
    QString DelayLabelPath() const;
    TLinkTime Time{0xFFFFFF, TTimeQuant::Truncate};
    TLinkTime Delay{0xFFFF, TTimeQuant::Truncate};
    // The time edits changed Time or Delay.
    void TimesChanged() { ChangeConfig = true; }
    // Inactive, or active with the ON or OFF button and an enabled selected choice.
    bool ShownValid() const;
    // Stores the shown record into its slot; false (nothing stored) when it is not valid.
    bool StoreShown();

    bool ChangeLabels = false;
    bool ChangeConfig = false;
    bool ChangeObjConfig = false;

    // OK: the shown record stored (false, nothing written, when it is not valid), then names,
    // object configurations, byte 27, retransmission and the button records by what changed.
    bool Apply();

private:
    TZRF8Object *Obj(int32_t index) const;
    TOutput *Out(int32_t index);
    void LoadShown();
    void UpdateChoices();

    TZRF8Element *prvek_;
    TChannelStateWork work_;
    bool online_;
    std::vector<TOutput> outputs_;
    TLocalButtonRecords buttons_;
    int32_t txI_ = 0;
    TLocalButtonRecords::TInput input_;
    int32_t choice_ = -1;
    std::array<bool, MaxOutputs> outChecked_{};
    bool timeOn_ = false;
    bool delayOn_ = false;
    bool addTimerLabels_ = false;
};
