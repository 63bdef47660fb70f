// The setup editing model: what a device's setup window edits before the user confirms. It keeps
// shadow copies of the base-memory setup bytes 0-39, of the configuration memory (or of its
// record chain), of the names and of the object configurations, each with a change flag, and
// writes them into the element only in ApplyShadow (the window's OK). Dropping the model
// (Cancel) leaves the element as it was.
//
// Base-memory setup bytes:
//   27     bits 7-6 search visibility (01 visible, 10 invisible, 11 visible for a while),
//          bits 3-2 manual programming (01 allowed, 10 not), bits 1-0 manual control (the same)
//   28     device group
//   29-31  retransmission word R, byte 29 most significant: bits 23-22 01 active / 10 not,
//          bits 21-18 kept as the device has them, bits 17-16 10, bits 15-5 group 0-2047,
//          bits 4-3 the retransmitter's number 0-2, bits 2-0 the same as a one-hot mask;
//          group 0 with bits 15-0 all 0 is the automatic choice
//   32-34  ATSO word (enable bit 0x800000); 35 object watchdog time; 36 RSSI threshold;
//   37     unassigned; 38 wizard byte; 39 application configuration
// The common rule of setup windows that keep their own shadows (CommonBaseEnByte,
// CommonRetrWord, ApplyCommonBaseSetup) writes these bytes the same way.
//
// The window helpers (captions, buttons, name edits, boxes, the retransmission combo, the
// object-state panel) are in devconfig/ui/SetupWidgets.h; this class holds what they decide.
#pragma once

#include "devconfig/CfgRecord.h"
#include "model/Memory.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class TZRF8Element;

// Results of ApplyShadow.
namespace SetupApply {
constexpr int32_t Ok = 0;
constexpr int32_t NoElement = -1;
// The configuration records do not fit their memory: nothing was written.
constexpr int32_t RecordsDoNotFit = -2;
} // namespace SetupApply

// Bits of the object-state result (ObjStateProcess).
namespace ObjStateBits {
constexpr uint32_t MonitoredMask = 0xFF;  // bits 0-7: the objects that are watched
constexpr uint32_t IdleShift = 16;        // bits 16-23: object idle (online, nothing pending)
constexpr uint32_t AllArrived = 1u << 28; // online and no watched object waiting
constexpr uint32_t Old = 1u << 29;        // states old or not yet all in
constexpr uint32_t Different = 1u << 30;  // the settings differ from the device
} // namespace ObjStateBits

// Tags of the manual-operation boxes and the search combo: the bits of byte 27 each owns.
namespace BaseEnTag {
constexpr int32_t ManProg = 12;     // bits 3-2
constexpr int32_t ManControl = 3;   // bits 1-0
constexpr int32_t SearchMode = 192; // bits 7-6
} // namespace BaseEnTag

// The retransmission combo's item values: the factory choice, and group/retransmitter pairs.
namespace RetrItem {
constexpr int32_t Factory = 0x20000;
constexpr int32_t Groups = 2048;
constexpr int32_t PerGroup = 3;
} // namespace RetrItem

// The item value of group g and retransmitter index i (0-2).
constexpr int32_t RetrItemValue(int32_t group, int32_t index)
{
    return (group << 5) | (index << 3) | (1 << index) | RetrItem::Factory;
}

// ---- The common rule of OK for setup windows ----
// Byte 27 from the window's choices: search visibility index 0 visible permanently, 1 invisible,
// 2 visible for a while.
uint8_t CommonBaseEnByte(int32_t searchIndex, bool manProgAllowed, bool manControlAllowed);
// The retransmission word: bits 21-18 of oldR kept, bits 17-16 10, active or not; with autoGroup
// bits 15-0 are 0, else group 1-2047 and retransmitter index 0-2.
uint32_t CommonRetrWord(uint32_t oldR, bool active, bool autoGroup, int32_t group, int32_t retrIndex);
// What a window writes into base memory on OK: byte 27, the retransmission word (bytes 29-31)
// and further bytes of its kind. Bytes the memory does not have are left out. When anything
// differs the base memory becomes changed (state 16). Returns true when it did.
struct TCommonBaseSetup {
    std::optional<uint8_t> BaseEn;                  // byte 27
    std::optional<uint32_t> RetrCfg;                // bytes 29-31
    std::vector<std::pair<int32_t, uint8_t>> Extra; // further bytes 28, 32-39
};
bool ApplyCommonBaseSetup(TZRF8Element &element, const TCommonBaseSetup &setup);

class TZRF8ElementSetup {
public:
    static constexpr int32_t BaseShadowSize = 40;
    static constexpr int32_t MaxObjects = 8;
    static constexpr int32_t ObjSlotSize = 32; // byte 0 length (at most 31), then the bytes

    bool Online = false;
    int32_t StartObjIndex = -1;
    bool AdvanceMode = false;
    bool DevelopMode = false;
    bool DifferentCfgInDevice = false;

    std::array<uint8_t, BaseShadowSize> ShadowBaseMem{};
    bool ChangeBaseMem = false;
    TBytes ShadowCfgMem;
    bool ChangeCfgMem = false;
    TZRF8CfgRecList CfgRec;
    bool ChangeCfgRec = false;
    // Index -1 (the element) .. 7 (objects) at position index + 1.
    std::array<QString, MaxObjects + 1> ShadowName;
    std::array<bool, MaxObjects + 1> ChangeName{};
    std::array<std::array<uint8_t, ObjSlotSize>, MaxObjects> ShadowObjConfig{};
    std::array<bool, MaxObjects> ChangeObjConfig{};

    // Object-state polling.
    int32_t ObjStateIsOld = -1; // -1 never read, 0 read requested, 1 read complete
    uint8_t ObjExistAndEn = 0;
    std::array<int32_t, MaxObjects> ObjStateReadStable{}; // -1 not requested, 0 waiting, 1 arrived
    std::array<double, MaxObjects> ObjStateReadTime{};
    uint32_t ObjStateProcessResult = 0;

    TZRF8ElementSetup() { ObjStateReadStable.fill(-1); }
    TZRF8ElementSetup(const TZRF8ElementSetup &) = delete;
    TZRF8ElementSetup &operator=(const TZRF8ElementSetup &) = delete;

    TZRF8Element *Prvek() const { return element_; }
    TZRF8Element *Element() const { return element_; }
    // Binds the element and builds every shadow.
    void SetElement(TZRF8Element *nElement);
    void SetElementExt(TZRF8Element *nElement, bool nOnline, int32_t nStartObjIndex);
    void CreateShadow(int32_t aMode = 0);
    // Writes the shadows into the element (the window's OK): SetupApply::Ok, or a negative
    // result with the element unchanged.
    int32_t ApplyShadow(int32_t aMode = 0);
    bool CheckDifferentCfgInDevice();

    // ---- Base-memory shadow ----
    uint8_t BMGetByte(int32_t byteIndex) const;
    void BMSetByte(int32_t byteIndex, uint8_t byteValue);
    uint8_t BM27BaseEn() const { return BMGetByte(27); }
    void SetBM27BaseEn(uint8_t v) { BMSetByte(27, v); }
    uint8_t BM28DeviceGroup() const { return BMGetByte(28); }
    void SetBM28DeviceGroup(uint8_t v) { BMSetByte(28, v); }
    uint32_t RetrCfgData() const { return get3(29); }
    void SetRetrCfgData(uint32_t v) { set3(29, v); }
    uint32_t ATSOCfgData() const { return get3(32); }
    void SetATSOCfgData(uint32_t v) { set3(32, v); }
    uint8_t BM35ObjWDTime() const { return BMGetByte(35); }
    void SetBM35ObjWDTime(uint8_t v) { BMSetByte(35, v); }
    uint8_t BM36ORssiTH() const { return BMGetByte(36); }
    void SetBM36ORssiTH(uint8_t v) { BMSetByte(36, v); }
    uint8_t BM37() const { return BMGetByte(37); }
    void SetBM37(uint8_t v) { BMSetByte(37, v); }
    uint8_t BM38Wizart() const { return BMGetByte(38); }
    void SetBM38Wizart(uint8_t v) { BMSetByte(38, v); }
    uint8_t BM39AppCfg() const { return BMGetByte(39); }
    void SetBM39AppCfg(uint8_t v) { BMSetByte(39, v); }

    // Up to 4 bytes of the configuration copy from address (see the implementation).
    int32_t GetCfgMemValue(int32_t address, int32_t ByteCount, uint32_t ResultMask, int32_t DefaultResult) const;
    int32_t GetObjCfgValue(int32_t aObjIndex, int32_t address, int32_t ByteCount, uint32_t ResultMask,
                           int32_t DefaultResult) const;

    // ---- Names ----
    QString ShadowNameOf(int32_t nameIndex) const;
    // Stores a different text and flags it; false for an index outside -1..7 or the same text.
    bool SetShadowName(int32_t nameIndex, const QString &text);

    // ---- Byte 27 and the retransmission word, as the boxes and combos change them ----
    // A check box owning the bits of tag: checked writes (tag and 0x55), unchecked (tag and
    // 0xAA); other bits kept.
    void BaseEnCheck(int32_t tag, bool checked);
    // A combo owning the bits of tag: ((item index + 1) shl 6) and tag.
    void BaseEnCombo(int32_t tag, int32_t itemIndex);
    // Checked when the bits of tag read 01 (allowed).
    bool BaseEnChecked(int32_t tag) const { return (BM27BaseEn() & tag) == (tag & 0x55); }
    int32_t BaseEnSearchIndex() const { return ((BM27BaseEn() >> 6) & 3) - 1; }
    // The active box was clicked (checked or not) and/or the combo chose a value.
    void RetrActiveClick(bool checked);
    void RetrComboChoose(int32_t itemValue);
    bool RetrActive() const { return (RetrCfgData() & 0xC30000) == 0x420000; }

    // Window texts by code (100-104 setting captions, 200-204 state captions).
    QString LngSetupText(int32_t tIndex) const;

    // ---- Object-state polling ----
    // Resets the polling for objects 0-7; the interval the window's timer takes (200 ms for 0,
    // -1 to keep its own).
    int32_t ObjStateInit(int32_t nInterval);
    int32_t ReadObjState(uint32_t nObjMask, bool nReconnect);
    uint32_t ObjStateProcess();
    int32_t ObjStateState(int32_t aObjIndex) const;
    bool ObjStateIsRead(int32_t aObjIndex) const { return ObjStateState(aObjIndex) == MemState::Read; }

    // ---- Timing log (developer aid) ----
    void LogTime(const QString &aLogStr, bool nRestartLog);
    void LogTimeFin(const QString &aLogStr);
    QStringList LogTimeLines() const;
    bool LogTimeFinished() const { return !logLines_.empty() && logLines_.front().second.startsWith(QLatin1Char('[')); }

private:
    uint32_t get3(int32_t at) const
    {
        return (uint32_t(BMGetByte(at)) << 16) | (uint32_t(BMGetByte(at + 1)) << 8) | BMGetByte(at + 2);
    }
    void set3(int32_t at, uint32_t v)
    {
        BMSetByte(at, uint8_t(v >> 16));
        BMSetByte(at + 1, uint8_t(v >> 8));
        BMSetByte(at + 2, uint8_t(v));
    }
    bool cfgHoldsRecords() const;

    TZRF8Element *element_ = nullptr;
    int32_t highestName_ = -1;
    uint32_t logStart_ = 0;
    std::vector<std::pair<int32_t, QString>> logLines_; // millisecond offset, text
};
