// The configuration of one input of the eight-input contact module, as a record that decodes the
// input's configuration bytes, computes every choice the input dialog offers (each choice is the
// complete configuration it would produce: CopyAndCreateTag) and decodes the input's state bytes
// for display. Window-free: the setup window and the input dialog only show what it says.
//
// Configuration bytes of an input (Cfg0123 holds bytes 0-3, byte 0 in the top position):
//   0       object type 0x41
//   1       bit 7 E enabled, 6-5 r, S (kept), 4 T transmission, 3 A acknowledged, 2 REP repeated
//           transmission of the stable state, 1 SRC even input of a shared pair, 0 DST odd input of
//           a shared pair (it holds the pair's configuration)
//   2       bits 1-0 TXTYPE (1 M1 contact state, 0 M2 push button, 2 M3 virtual state, 3 M4),
//           3-2 STYPE (0 ON and OFF, 1 only OFF, 2 only ON, 3 special), 6-4 ICSTYPE (event
//           conversion), 7 NEG (normally closed)
//   3       bits 6-0 TXPERIOD in steps of 2.56 s, bit 7 kept
//   4-5     Cfg45, a parameter word (most significant byte first)
// State word St0123 (state bytes 0-3 in the same order): bits 29-24 channel state, bit 16 input
// active, bits 9-8 not 0 for contact modes, bit 14 button kind, bit 15 normally closed.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

class TZRF8Object;

namespace ContactBits {
constexpr uint32_t DST = 0x10000;
constexpr uint32_t SRC = 0x20000;
constexpr uint32_t REP = 0x40000;
constexpr uint32_t ACK = 0x80000;
constexpr uint32_t TXEN = 0x100000;
constexpr uint32_t EN = 0x800000;
constexpr uint32_t NEG = 0x8000;
} // namespace ContactBits

// Channel modes as TXTYPE holds them.
namespace ContactMode {
constexpr int32_t M2 = 0;
constexpr int32_t M1 = 1;
constexpr int32_t M3 = 2;
constexpr int32_t M4 = 3;
} // namespace ContactMode

// The range, position and hint a repeat-period track bar shows.
struct TContactTrackSetup {
    int32_t Min = 0;
    int32_t Max = 0;
    int32_t Position = 0;
    QString Hint;
};

class TZRF8ContactConfig {
public:
    static constexpr int32_t ObjectType = 0x41;
    static constexpr uint32_t FactoryAnalyserWord = 0x19190382;

    uint32_t Cfg0123 = 0;
    uint32_t Cfg45 = 0;
    uint32_t St0123 = 0;
    uint32_t CfgLevel = 0; // bit 0 advanced, bit 1 developer

    // ---- Tags ----
    int32_t AsTag(bool param45) const;
    void InitByTag(int32_t tag);
    void SetByTag(int32_t tag);
    // Copies source, applies the option of tag and returns the resulting Cfg0123; 0 when the
    // option is not available. Tag 0 only copies.
    int32_t CopyAndCreateTag(const TZRF8ContactConfig &source, int32_t tag);
    bool IsEq(const TZRF8ContactConfig &other, uint32_t mask = 0) const;

    // ---- Bits and fields ----
    bool isSET(uint32_t mask) const { return (Cfg0123 & mask) != 0; }
    bool isNEG() const { return isSET(ContactBits::NEG); }
    bool isREPEATTX() const { return isSET(ContactBits::REP); }
    bool isACK() const { return isSET(ContactBits::ACK); }
    bool isTXEN() const { return isSET(ContactBits::TXEN); }
    bool isSHAREDST() const { return isSET(ContactBits::DST); }
    bool isSHARESRC() const { return isSET(ContactBits::SRC); }
    // Only the even input of a pair: its partner holds the configuration.
    bool isSourceOnly() const { return isSHARESRC() && !isSHAREDST(); }
    bool isAdv() const { return CfgLevel > 0; }
    bool isDev() const { return CfgLevel > 1; }
    void setBit(uint32_t mask) { Cfg0123 |= (mask & 0xFFFFFF); }
    void clearBit(uint32_t mask) { Cfg0123 &= ~(mask & 0xFFFFFF); }

    int32_t TXTYPE() const { return int32_t((Cfg0123 >> 8) & 3); }
    int32_t STYPE() const { return int32_t((Cfg0123 >> 10) & 3); }
    int32_t ICSTYPE() const { return int32_t((Cfg0123 >> 12) & 7); }
    int32_t TXPERIOD() const { return int32_t(Cfg0123 & 0x7F); }
    void setTXPERIOD(int32_t v);
    void SetSTYPE(int32_t v);
    void SetICSType(int32_t v);
    void SetTxType(int32_t mode);
    // Code bit 0 normally closed, bit 1 button kind, bit 2 pair. True when the kind changed.
    bool SetInputType(int32_t code, bool keepNEG);
    void SetCfgLevel(bool advanced, bool developer) { CfgLevel = (advanced ? 1 : 0) + (developer ? 2 : 0); }

    // ---- Derived values ----
    int32_t InputTypeMode() const;
    int32_t InputTypeIndex() const;
    int32_t ICSTypeIndex() const;
    int32_t ICSTypeAvailable() const;
    bool ICSTypeIsBtn() const { return ICSTYPE() > 5; }
    bool InputIsButton() const { return TXTYPE() == ContactMode::M2 || ICSTYPE() > 5; }
    // Whether the configuration needs the advanced level; when asked (setLevel) it sets it.
    bool RequestAdvMode(bool setLevel = true);

    // ---- Loading and saving ----
    // From the channel's configuration bytes; returns whether it is a shared source only. With
    // follow such an input loads the next channel of its device instead.
    bool LoadFromObject(const TZRF8Object *channel, bool follow);
    bool LoadStateFromObject(const TZRF8Object *channel, bool withConfig);
    // From a 32-byte shadow entry (byte 0 the length, then configuration bytes 0-30).
    bool LoadFromShadowObjConfig(const std::array<uint8_t, 32> &entry);
    // Writes configuration bytes 1-5 into the entry. As source a DST configuration first becomes
    // its SRC form (DST, SRC and T cleared, SRC set) and the result is false; otherwise true when
    // the new configuration has DST or the entry held DST without SRC before (the pair changed).
    bool SaveToShadowObjConfig(std::array<uint8_t, 32> &entry, bool asSource);

    // ---- Texts ----
    QString GetTxPeriodString() const;
    // The repeat-period track bar: returns T and REP both set (forTransmission) or STYPE > 0.
    bool TxPeriodToTrackBar(TContactTrackSetup &track, bool forTransmission) const;
    QString GetDbgString() const;
    // Colours in the blue-green-red order of the device documentation (0x8080FF light red).
    static uint32_t GetNAColor(bool flag, int32_t kind);
    // The text of code in one of four variants: 0 short caption, 1 long text, 2 caption inside
    // the input dialog, 3 hint inside the dialog.
    QString GetString(int32_t code, int32_t variant) const;

    // ---- State word ----
    bool stIsActiveInput() const { return (St0123 & 0x10000) != 0; }
    bool stIsInputTrue() const { return stIsActiveInput() != ((St0123 & 0x8000) != 0); }
    bool stInpIsValid() const { return int32_t(St0123) > 0; }
    int32_t stInputImgIndex() const;
    int32_t stObjState() const { return int32_t((St0123 >> 24) & 0x3F); }
    bool stObjActive() const
    {
        const int32_t s = stObjState() & 0x0F;
        return s != 0 && s != 4;
    }
    QString stObjStateString() const;
    QString stInputString() const { return GetString(1600, stInputImgIndex()); }

    // ---- Text pieces (public for the windows' labels) ----
    static QString InputLabel(int32_t kind, int32_t i);
    QString ContactText(int32_t n) const;

private:
    QString modeText(int32_t i, int32_t variant) const;
    QString controlText(int32_t i) const;
    QString eventText(int32_t i, int32_t variant) const;
    QString txText(int32_t variant) const;
    QString stateText(int32_t variant) const;
    int32_t stateLabelKind() const;
};
