// Byte 27 (manual programming and control, search visibility) and the retransmission word
// (bytes 29-31) as the setup windows that keep their own shadows show and edit them: loaded from
// the element's base memory, changed by the shared group of controls (devconfig/ui
// BaseSetupGroups.h), and added to what OK writes by the common rule (ElementSetup.h).
//
// Byte 27: bit 2 manual programming, bit 0 manual control, bits 7-6 the search mode + 1 (0: not
// set, kept as read). Retransmission: active when bits 7-6 and 1-0 of byte 29 read 01 and 10;
// bytes 30-31 all zero is the factory (automatic) choice, else group (byte 30 x 8 + bits 7-5 of
// byte 31) and retransmitter 1, 2 or 3 (bits 4-3: 0, 1, 2; kept as 1, 2, 4).
//
// Kinds edit the retransmission one of two ways: by the group controls (active, factory choice,
// group and retransmitter, which rebuild bytes 29-31), or as one 24-bit word (RetrWord) whose
// active box sets bits 23-16 to 0x42 or 0x82 keeping the rest, and whose list item sets bits 17-0
// keeping bits 23-18. Either way a word the installer did not touch is written back as read: a
// word no choice can express (0x427D00, 0x800123) or the factory word 0x000000 stays what it is.
#pragma once

#include <cstdint>

class TZRF8Element;
struct TCommonBaseSetup;

struct TBaseSetupChoices {
    bool ManProg = false;
    bool ManControl = false;
    int32_t SearchIndex = -1; // 0-2, -1 none
    int32_t ReadBaseEn = -1;  // byte 27 as read, -1 when the base memory has none
    bool RetrActive = false;
    bool RetrAuto = true;
    int32_t RetrGroupID = 0;
    int32_t RetrID = 1; // 1, 2 or 4
    // Bytes 29-31 as one big-endian word, as read (0 when the base memory has none).
    uint32_t RetrWord = 0;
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

    // The 24-bit word's own rules.
    bool RetrWordActive() const { return (RetrWord & 0xC30000) == 0x420000; }
    // The value of the list item that stands for the word (bits 17-0).
    int32_t RetrWordItem() const { return int32_t(RetrWord & 0x3FFFF); }
    void SetRetrWordActive(bool on);
    void SetRetrWordItem(int32_t itemValue);

    // What the factory choice amounts to for the device: its group and retransmitter from its ID.
    int32_t FactoryGroup() const;
    int32_t FactoryRetrID() const;

    // Byte 27 and the retransmission word into what OK writes, for the bytes the element's base
    // memory has. A kind without manual control leaves its bit allowed (manControl = true). The
    // word goes in only when the installer changed the retransmission.
    void AddTo(TCommonBaseSetup &setup, const TZRF8Element &element, bool manControl) const;

private:
    int32_t id_ = 0;
    // What the installer changed of the retransmission: nothing, the group controls, the word.
    enum class TRetrEdit { None, Groups, Word } retrEdit_ = TRetrEdit::None;
};
