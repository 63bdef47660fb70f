// The design roller drive's setup window (TRollDesignSetupForm) without a window: device and
// channel names, byte 27 and retransmission (base bytes 27, 29-31), the channel's run times and
// stepping (configuration bytes 3-8, see RollSetupModel.h), and the two local button records
// (devconfig/LocalButtonRecords.h) with the roller coding in bytes 8-15, edited one at a time.
// While online it moves the channel and follows its position.
//
// The tilt hysteresis is bits 6-0 of byte 3 (at most 127 = 6.35 s); bit 7 is kept as read. A
// channel configuration shorter than 9 bytes is neither read nor written past its end.
//
// Button record bytes 8-15 by the chosen action (eight choices): "Jal" 0x31 with both buttons
// (else 0x30), "Roll" 0x34 with both (else 0x33), "Stop" 0x30, "Open" 0x38, "Close" 0x39,
// "Open + Close" 0x3A with both (else 0x30), "Open / Stop" 0x3C, "Close / Stop" 0x3D; byte 9 the
// parameter mode (5 time, 7 or 9 position) plus 0x20 for initial stepping on codes above 0x32;
// bytes 10-11 the delay, 0; bytes 12-15 times or positions as on a link; all 0 after 0x30.
#pragma once

#include "devconfig/BaseSetupChoices.h"
#include "devconfig/LocalButtonRecords.h"
#include "model/Memory.h"

#include <QString>
#include <cstdint>

class TZRF8Element;
class TZRF8Object;

class TRollDesignSetupModel {
public:
    static constexpr int32_t Items = 8;
    enum TCfgTag { TagHyst = 3, TagInclScale = 4, TagPosScale = 5, TagStepOn = 6, TagStepOff = 7, TagStepMax = 8 };
    enum class TMove { Stop, StepDown, StepUp, RunDown, RunUp, GoTo };
    // The button parameters: 0 open position, 1 open tilt, 2 closed position, 3 closed tilt.
    enum TButtonParam { OpenPos, OpenIncl, ClosePos, CloseIncl };

    TRollDesignSetupModel(TZRF8Element *Prvek, bool Online);

    TZRF8Element *Prvek() const { return prvek_; }
    bool Online() const { return online_; }

    // Seconds as the window writes them: hours and minutes before ":" when there are any, then
    // the seconds with their decimals ("0" for nothing).
    static QString ClockText(double seconds);

    // ---- Channel configuration ----
    bool CfgAvailable() const { return cfgOk_; }
    uint8_t Cfg(int32_t tag) const;
    QString CfgText(int32_t tag) const;
    // A typed value: the fewest steps reaching it, at most the byte's maximum (127 for the
    // hysteresis); false (unchanged) when it does not parse.
    bool TypeCfg(int32_t tag, const QString &text);
    // What is told of the value the last Type... call took: a value held to what the field
    // allows, with what was typed and what was set; empty when it was taken as typed.
    const QString &TypedNote() const { return note_; }
    void StepCfg(int32_t tag, bool up);

    // ---- Names, byte 27, retransmission ----
    QString DeviceName, ChannelName;
    void SetDeviceName(const QString &name);
    void SetChannelName(const QString &name);
    // Byte 27 and retransmission, shown by the shared group of controls; the device has no
    // manual control of its own, so that bit stays allowed.
    TBaseSetupChoices Base;

    // ---- Movement ----
    uint8_t ActPos = 0, ActIncl = 0;
    uint32_t GoTimer = 150;
    bool TypeAct(int32_t which, const QString &text); // 0 position, 1 tilt, 2 run time
    // A spin button or a bar: one unit, or a bar's value, within 0..200 (position, tilt) or
    // 0..65535 (run time).
    void StepAct(int32_t which, bool up);
    void SetAct(int32_t which, int32_t value);
    QString ActText(int32_t which) const;
    bool Move(TMove m);
    void ReadState();
    // One tick of the 100 ms polling: the reported position, tilt and movement; true when the
    // state of every channel is in (the timer may stop).
    bool Poll();
    uint8_t StatePos = 0, StateIncl = 0;
    bool Moving = false, MovingUp = false;
    // Asks for a later state read (the 1 s one-shot timer): set by Poll and the movements.
    bool LaterReadWanted() const { return laterRead_; }
    void LaterRead();

    // ---- Local button records ----
    bool ButtonsAvailable() const { return buttons_.Available(); }
    const TLocalButtonRecords &Buttons() const { return buttons_; }
    int32_t TxI() const { return txI_; }
    bool ShowRecord(int32_t i);
    const TLocalButtonRecords::TInput &Input() const { return input_; }
    void SetActive(bool on);
    void SetOnButton(bool on);
    void SetOffButton(bool on);
    int32_t Item() const { return item_; }
    bool ItemEnabled(int32_t item) const;
    void SelectItem(int32_t item);
    bool ByPosition() const { return byPosition_; }
    void SetByPosition(bool on);
    // Initial stepping: the device starts with steps only for the roller and open / close
    // actions (codes above 0x32); "Blind", "Stop" and no action never carry the bit. Where it
    // has no effect the box shows it clear and a tick is not taken; the installer's choice is
    // kept for an action that has it.
    bool StartStepApplies() const;
    bool StartStep() const { return startStep_ && StartStepApplies(); }
    void SetStartStep(bool on);
    uint32_t TimeIndex = 0;       // 50 ms
    uint32_t ReversTimeIndex = 0; // 50 ms, at most 255
    uint8_t Param(int32_t which) const { return pos_[size_t(which & 3)]; }
    bool TypeTime(const QString &text);
    bool TypeReversTime(const QString &text);
    bool TypeParam(int32_t which, const QString &text);
    // Spin buttons of the record's times (0..65535, reverse 0..255) and positions (0..200).
    void StepTime(bool up);
    void StepReversTime(bool up);
    void StepParam(int32_t which, bool up);
    QString TimeText() const;
    QString ReversTimeText() const;
    QString ParamText(int32_t which) const;
    void SetParam(int32_t which, int32_t halfPercent);
    bool ShownValid() const;
    bool StoreShown();

    bool ChangeLabels = false;
    bool ChangeConfig = false;
    bool ChangeObjConfig = false;

    // OK: the shown record stored (false, nothing written, when it is not valid), then names,
    // the channel bytes 3-8, byte 27, retransmission and the button records by what changed.
    bool Apply();

private:
    TZRF8Object *first() const;
    void loadShown();
    void updateItems();

    TZRF8Element *prvek_;
    bool online_;
    bool cfgOk_ = false;
    std::array<uint8_t, 9> cfg_{}; // bytes 0-8 of the channel
    TLocalButtonRecords buttons_;
    int32_t txI_ = 0;
    TLocalButtonRecords::TInput input_;
    int32_t item_ = -1;
    bool byPosition_ = false;
    QString note_;
    bool startStep_ = false;
    std::array<uint8_t, 4> pos_{};
    bool stateInit_ = false;
    int32_t forceRead_ = 0;
    bool laterRead_ = false;
};
