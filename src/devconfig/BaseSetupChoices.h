// Byte 27 (manual programming and control, search visibility) and the retransmission word
// (bytes 29-31) as the setup windows that keep their own shadows show and edit them: loaded from
// the element's base memory, changed by the shared group of controls (devconfig/ui
// BaseSetupGroups.h), and added to what OK writes by the common rule (ElementSetup.h).
//
// Byte 27: bit 2 manual programming, bit 0 manual control, bits 7-6 the search mode + 1 (0: not
// set, kept as read). Retransmission: active when bits 7-6 and 1-0 of byte 29 read 01 and 10;
// bytes 30-31 all zero is the factory (automatic) choice, else group (byte 30 x 8 + bits 7-5 of
// byte 31) and retransmitter 1, 2 or 3 (bits 4-3: 0, 1, 2; kept as 1, 2, 4).
#pragma once

#include <cstdint>

class TZRF8Element;
struct TCommonBaseSetup;

struct TBaseSetupChoices {
    bool ManProg = false;
    bool ManControl = false;
    int32_t SearchIndex = -1; // 0-2, -1 none
    bool RetrActive = false;
    bool RetrAuto = true;
    int32_t RetrGroupID = 0;
    int32_t RetrID = 1; // 1, 2 or 4
    // Set by every change; cleared by Load.
    bool Changed = false;

    // The choices as the element's base memory holds them (bytes it does not have stay default).
    void Load(const TZRF8Element *element);

    void SetManProg(bool on);
    void SetManControl(bool on);
    void SetSearchIndex(int32_t index);
    void SetRetrActive(bool on);
    // Leaving the factory choice starts from group 1 when no group was chosen yet.
    void SetRetrAuto(bool on);
    void SetRetrManual(int32_t group, int32_t retrID);

    // What the factory choice amounts to for the device: its group and retransmitter from its ID.
    int32_t FactoryGroup() const;
    int32_t FactoryRetrID() const;

    // Byte 27 and the retransmission word into what OK writes, for the bytes the element's base
    // memory has. A kind without manual control leaves its bit allowed (manControl = true).
    void AddTo(TCommonBaseSetup &setup, const TZRF8Element &element, bool manControl) const;

private:
    int32_t id_ = 0;
};
