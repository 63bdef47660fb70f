// The relay module setup window (TRelaySetupForm) without a window: what it shows when it opens
// (names, output states, the per-output power-loss and watchdog settings, the manual options,
// search visibility and retransmission of base-memory bytes 27-31), the object commands that
// switch outputs and request states at once, and what OK writes into the element. Cancel is
// dropping the model: names and configuration are written only by Apply.
//
// Retransmission byte 29 is written whole, 0x42 (repeats) or 0x82 (does not), whatever the
// device held in its bits 5-2.
//
// Object configuration byte 1: bit 7 channel enabled (read only here), bit 5 keep the state
// after a power loss, bits 0-1 the offline watchdog type (2 and 3 on, 0 and 1 off).
#pragma once

#include "devconfig/BaseSetupChoices.h"
#include "devconfig/ChannelStateWork.h"
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TZRF8Element;
class TZRF8Object;

class TRelaySetupModel {
public:
    static constexpr int32_t MaxOutputs = 8;
    static constexpr int32_t OBJWDTTime = 12;

    struct TOutput {
        int32_t Index = 0;
        QString Name;
        bool On = false;         // state byte 0 bit 0
        bool PwrOn = false;      // configuration byte 1 bit 5
        bool Enabled = false;    // configuration byte 1 bit 7
        bool Wdt = false;        // watchdog type 2 or 3
        int32_t WdtType = 0;     // bits 0-1 as loaded (kept unless the user changes them)
        bool WdtTypeSet = false; // the user chose the type list's type for this output
    };

    TRelaySetupModel(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex);

    TZRF8Element *Prvek() const { return prvek_; }
    bool Online() const { return online_; }
    int32_t StartObjIndex() const { return startObjIndex_; }
    int32_t FamilyCode() const { return family_; }
    // The manual channel control box is hidden for families 0x20, 0x23 and 0xB1 (its bit is kept).
    bool ManControlVisible() const { return family_ != 0x20 && family_ != 0x23 && family_ != 0xB1; }
    // The read button is offered for devices with fewer than 7 outputs.
    bool ReadButtonVisible() const { return int32_t(outputs_.size()) < 7; }
    bool OBJWDTAble() const { return wdtAble_; }
    // The watchdog type label and list: offered, and some output's watchdog box checked.
    bool WdtTypeVisible() const;

    // ---- Names ----
    QString DeviceName;
    void SetDeviceName(const QString &name);
    void SetOutputName(int32_t index, const QString &name);

    // ---- Outputs ----
    const std::vector<TOutput> &Outputs() const { return outputs_; }
    const TOutput *Output(int32_t index) const;
    void SetPwrOn(int32_t index, bool on);
    void SetWdt(int32_t index, bool on);
    // The type list's choice (2 or 3): given to every output whose watchdog box is checked.
    int32_t WdtType() const { return wdtType_; }
    void SetWdtType(int32_t type);

    // ---- Byte 27 and retransmission ----
    // Byte 27 and retransmission, shown by the shared group of controls.
    TBaseSetupChoices Base;
    // Byte 27 as read (-1 when the base memory is too short): the window shows it when its
    // search mode is none of the three choices.
    int32_t ReadBaseEn() const { return readBaseEn_; }

    bool ChangeLabels = false;
    bool ChangeConfig = false;
    bool ChangeObjConfig = false;

    // ---- Commands at once (not undone by Cancel) ----
    // Switches an output: the one-byte command 0x1F (on) or 0x0F (off), to be sent.
    void SwitchOutput(int32_t index, bool on);
    // Requests a state read of every output that is not busy.
    void RequestStates();
    // Takes states that have been read into the outputs; true when every output's state is in.
    // Once the device refused an output's command or read, or did not answer it (it is silent, or
    // the link to the radio interface was lost or closed), an output whose command or read is
    // still open shows the state the device gave last again, not the one clicked.
    bool PollStates();
    // What became of the last read the window asked for: still reading, every requested state
    // in, or refused (a requested output's state fell back to none: the device does not have
    // it). None until a read is asked for. NotAnswered: a command or read of an output was not
    // answered; CommandRefused: the device refused one (StateNote says why of both).
    enum class TStateRead { None, Reading, Read, Refused, NotAnswered, CommandRefused };
    TStateRead StateRead() const { return stateRead_; }
    // Why the device did not answer or refused, in a sentence; empty otherwise.
    const QString &StateNote() const { return stateReason_; }
    // The measured power of output 0 ("30,0 W"); empty when its state has fewer than 6 bytes.
    QString PowerText() const;

    // OK: names, object configurations (state 16) and bytes 27-31 by what changed; the element's
    // redraw flag.
    void Apply();

private:
    TZRF8Object *Obj(int32_t index) const;
    TOutput *Out(int32_t index);

    TZRF8Element *prvek_;
    bool online_;
    int32_t startObjIndex_;
    int32_t family_ = 0;
    bool wdtAble_ = false;
    int32_t wdtType_ = 0;
    int32_t readBaseEn_ = -1;
    TStateRead stateRead_ = TStateRead::None;
    uint8_t requested_ = 0; // outputs whose read was requested
    TChannelStateWork work_;
    QString stateReason_;
    std::vector<TOutput> outputs_;
};
