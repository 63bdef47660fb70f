// The DALI side of the newer dimmer setup window's model: TDimmSetup2Model owns one and hands it
// out as Dali(). It keeps the element's DALI controller (TDALIAC) and what the window does with
// the controller and the DALI bus:
//   - the device map of a DALI dimmer: which application channels are level or colour channels,
//     chosen as one word (two bits per channel from bit 8: 1 level, 2 colour; bits 24-27 the
//     active dimming channels, 28-29 the controller's map index); a choice edits the model's
//     channel shadows and the controller at once;
//   - a DALI channel switched on or off: the controller's active channels, or without a
//     controller object the channel's record in the configuration image (bits 7-6 of byte
//     8 + 2 x channel);
//   - the controller as the window found it (memory 6 included), put back on Cancel, so that only
//     OK keeps the map; the DALI configuration window's own changes are kept from then on;
//   - short-address assignment of a channel's bus (online only): the command, then instead of the
//     channel's read-back a progress poll at each read until the device reports the end;
//   - the control-gear error scan of the controller, counted down in the state timer's ticks and
//     ended by reading every state;
//   - which DALI configuration window the DALI buttons offer.
#pragma once

#include "model/Memory.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TDALIAC;
class TDimmSetup2Model;
class TReceiverStateFollow;
class TZRF8Object;

class TDimmSetup2Dali {
public:
    // The model's channels are read and edited through model; the addressing command and poll go
    // through follow, the state follow of the model's Control().
    TDimmSetup2Dali(TDimmSetup2Model &model, TReceiverStateFollow &follow);
    ~TDimmSetup2Dali();
    TDimmSetup2Dali(const TDimmSetup2Dali &) = delete;
    TDimmSetup2Dali &operator=(const TDimmSetup2Dali &) = delete;

    // Makes the controller of the model's element and remembers it as it is now.
    void Open();
    TDALIAC *DaliAC() const { return daliAC_.get(); }
    bool HasDaliACObj() const;

    // ---- Device map ----
    struct TMapItem {
        QString Text;
        uint32_t Value;
    };
    std::vector<TMapItem> DeviceMapItems() const;
    // The present map word and the item that agrees with it in bits 8-29 (-1 none).
    uint32_t DeviceMapWord() const;
    int32_t DeviceMapIndex() const;
    // Offered after Advance, where the controller has maps at all.
    bool DeviceMapVisible() const;
    void ChooseDeviceMap(uint32_t value);

    // A DALI channel c was switched on or off in its shadow.
    void SetChannelActive(int32_t c, bool on);

    // ---- Cancel ----
    // Puts the controller's configuration and memory 6 back as they were at opening.
    void Restore();
    // The DALI configuration window kept its own changes: from now on Restore returns to them.
    void KeepDaliChanges();

    // ---- DALI addressing ----
    int32_t DaliAdresace = -1; // the channel whose bus is being addressed, -1 none
    int32_t DaliAdresaceState = 0;
    int32_t DaliAdresaceIndex = 0;
    bool DaliAddrButtonVisible(int32_t c) const;
    bool DaliAddrButtonEnabled(int32_t c) const;
    QString DaliAddrHint() const;
    // Starts the short-address assignment of channel c (after the user agreed).
    bool AssignDaliAddress(int32_t c);
    // A read of channel c ends the wait for its addressing.
    void StateRead(int32_t c);
    // Channel c's state as it is now: how its addressing stands.
    void WatchAddressing(int32_t c);
    // Channel c's read-back is due (o its object): while it is being addressed, the progress poll.
    void PollAddressing(TZRF8Object *o, int32_t c);

    // ---- Control-gear errors (DALI controller page) ----
    int32_t RescanTag = 0; // remaining timer ticks of a scan
    bool RescanVisible() const;
    QString RescanText() const;
    // The rescan button: starts a scan (ctrl: the advanced scan), or during a scan ends it and
    // reads every state.
    void Rescan(bool ctrl);
    // One tick of the state timer: a scan counts down and, at its end, reads every state.
    void Tick();

    // ---- Buttons of the DALI configuration windows ----
    bool DaliCfgBtnVisible() const;
    bool DaliCfgBtnEnabled() const;
    bool DaliCfgOldBtnVisible() const;
    // The DALI button opens the newer DALI window on the newer definition and with developer
    // functions, the older window otherwise ("Old" always opens the older one).
    bool DaliCfgOpensNewer() const;

private:
    TDimmSetup2Model &m_;
    TReceiverStateFollow &follow_;
    std::unique_ptr<TDALIAC> daliAC_;
    TBytes mem6Copy_;
    int32_t mem6State_ = 0;
    bool mem6Kept_ = false;
};
