// The setup window of the two-channel relay with inputs (TTR2SetupForm) without a window: the
// names, configuration byte 1 of the four channels, the manual programming and search mode of
// base byte 27, retransmission in bytes 29-31, and the channels' current states (read and
// switched at once). Nothing reaches the element before Apply, which writes only what changed.
//
// Configuration byte 1 as edited here: 0x10 send state change (all channels; the relays' box is
// not shown and its bit is written back as loaded), 0x08 acknowledge and 0x04 repeat (inputs),
// 0x20 keep the state after a power loss (relays); the other bits stay.
#pragma once

#include "devconfig/BaseSetupChoices.h"
#include "devconfig/ChannelStateWork.h"

#include <QString>
#include <array>
#include <cstdint>

class TZRF8Element;
class TZRF8Object;

class TTR2SetupModel {
public:
    static constexpr int32_t Channels = 4;

    struct TChannel {
        bool Exists = false;
        QString Name;
        bool On = false;     // state byte 0 bit 0
        uint8_t Cfg = 0;     // configuration byte 1 as loaded
        bool Tx = false;     // 0x10
        bool Ack = false;    // 0x08, inputs
        bool Repeat = false; // 0x04, inputs
        bool PwrOn = false;  // 0x20, relays
    };

    TTR2SetupModel(TZRF8Element *Prvek, bool Online);

    TZRF8Element *Prvek() const { return prvek_; }
    bool Online() const { return online_; }
    const TChannel &Channel(int32_t i) const { return ch_[size_t(i)]; }
    static bool IsInput(int32_t i) { return i < 2; }

    // ---- Names ----
    QString DeviceName;
    void SetDeviceName(const QString &name);
    void SetChannelName(int32_t i, const QString &name);

    // ---- Channel configuration ----
    void SetTx(int32_t i, bool on);
    void SetAck(int32_t i, bool on);
    void SetRepeat(int32_t i, bool on);
    void SetPwrOn(int32_t i, bool on);

    // ---- Byte 27 and retransmission ----
    // Edited by the group controls. The search mode is one of the three (0-2), or -1 for a device
    // whose bits 7-6 hold none of them (kept as read); the group is 1-2047 (the last manual choice, the factory one while none was made),
    // and manual control is always allowed. The setters also mark the base memory changed.
    TBaseSetupChoices Base;
    void SetManProg(bool on);
    void SetSearchIndex(int32_t index);
    void SetRetrActive(bool on);
    void SetRetrAuto(bool on);
    void SetRetrManual(int32_t group, int32_t retrID);
    // The automatic choice of this device's ID.
    int32_t FactoryGroup() const { return Base.FactoryGroup(); }
    int32_t FactoryRetrID() const { return Base.FactoryRetrID(); }

    bool ChangeLabels = false;
    bool ChangeConfig = false;
    bool ChangeObjConfig = false;

    // ---- States (at once, not undone by Cancel) ----
    // A read of every channel that is not busy (the window does this when it opens online).
    void RequestStates();
    // Takes the states that came in; true when every channel's state is in.
    bool PollStates();
    // Why the device did not take a command or read of the window's, in a sentence (refused,
    // with its reason, or not answered: silent, or the link to the radio interface lost or
    // closed); empty while none failed.
    QString StateNote() const;
    // Switches a channel: state command 0x1F (on) or 0x0F (off).
    void SwitchState(int32_t i, bool on);

    // OK: names, channel configurations (state 16 for every channel), bytes 27 and 29-31, each
    // only when changed; the element's redraw flag.
    void Apply();

private:
    // Bytes 27-31 into the choices, by this kind's rules (see Base).
    void LoadBase();
    TZRF8Object *Obj(int32_t i) const;
    void SetBit(int32_t i, bool TChannel::*field, bool on);

    TZRF8Element *prvek_;
    TChannelStateWork work_;
    bool online_;
    std::array<TChannel, Channels> ch_{};
    bool baseLoaded_ = false; // bytes 27-31 exist
};
