// Element class of the two-channel pulse relay (family code 0x2C): on a command from a linked
// transmitter a channel closes its output for a pulse of set length, optionally after a delay.
// A receiver only. Links are edited in TRPulseSensForm (over TRPulseSensModel), the device in
// TRPulseSetupForm (over TRPulseSetupModel); both are opened through the device window service.
//
// Channel configuration: byte 0 object type 1, byte 1 bit 7 channel enabled, byte 2 pulse width
// and byte 3 delay before switching, both in tenths of a second. Configuration memory bytes 0-2:
// the longest pulse the device accepts, big-endian tenths.
#pragma once

#include "model/Element.h"

class TZRF8ElementRPulse : public TZRF8Element {
public:
    explicit TZRF8ElementRPulse(const pugi::xml_document *AlngSoubor = nullptr);

    // Labels above 255 (type information): the language text of the pulse relay's channel type.
    QString Nazev(int32_t LabelID, bool Popis, bool PreEn = false, bool PreAuto = false) override;
    // A new link: the sender's part, the channel's bit in byte 7, function 0x2C with the
    // channel's own pulse width and delay (0xFFFFFF, 0xFFFF), state new.
    TZRF8TxRec *NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup) override;
    // TRPulseSensForm's modal result; -1 without record or sender channel.
    int32_t SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj) override;
    // The readiness check, then TRPulseSetupForm's modal result.
    int32_t Nastaveni(bool Online, int32_t ObjIndex) override;
    // The sender's description, " -> ", the function's text and the delay and time set.
    int32_t DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal, QString &PopisFunkce) override;
    // Senders of their own types 0-7 drive the channels.
    int32_t KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal) override;

    // The longest pulse the device accepts in tenths (configuration bytes 0-2); 50 without a
    // device or with fewer than 3 configuration bytes.
    static int32_t LongestPulse(const TZRF8Element *e);
};
