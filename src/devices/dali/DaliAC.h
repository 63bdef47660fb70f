// The model of a device's DALI application controller: the controller object (type 8), the tables
// of device memory 6 (which groups and which control gear each controller drives), the dimming
// channels with their maps and active mask, the power-on configuration and the shadow copy a window
// restores on cancel. It never sends anything: it edits the element's memory 6 image and the
// controller object's configuration in place and sets their states; the command engine carries
// them out. Many instances may exist for one element; each operation re-reads what it needs.
#pragma once

#include "model/DeviceRefusals.h"

#include <QString>
#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

class TZRF8Element;
class TZRF8Object;
class TDaliLamp;

// Layout of memory 6.
namespace DaliMem6 {
constexpr int32_t Header = 16;    // bytes 0-15: link ID and the directory of the four tables
constexpr int32_t TableEnd = 176; // no table entry lies at or beyond this address
constexpr int32_t GC = 8;         // directory byte of the group table
constexpr int32_t CGC = 10;       // of the control-gear table
constexpr int32_t XX = 12;        // of the third table
constexpr int32_t YY = 14;        // of the fourth table
constexpr int32_t Place = 0x80;   // added to a directory byte: place the table when absent
constexpr int32_t MaxGroups = 16;
constexpr int32_t MaxGear = 64;
} // namespace DaliMem6

constexpr int32_t DaliMaxDD = 8;               // dimming channels the maps and the active mask hold
constexpr uint32_t DaliNoCmdAddr = 0xFFFFFFFF; // packed address: none

// Tags of the power-on controls a window places in a group box.
namespace DaliPOnTag {
constexpr int32_t LevelTimer = 80; // combo: level and timer, bits 0-7
constexpr int32_t Mode = 90;       // combo: power-on mode, bits 8-9
constexpr int32_t Smart = 97;      // check box: bit 15
constexpr int32_t Heading = 98;    // label
constexpr int32_t HeadingBox = 99; // group box
} // namespace DaliPOnTag

// The values the level-and-timer combo offers (255 down to 0: 16-31, 40-63, 232-255) and the text
// of one: timer / level -> level after the timer.
std::vector<int32_t> DaliPOnLevelValues();
QString DaliPOnLevelText(int32_t n);
// The power-on word after a control's change (-1: nothing to write).
int32_t DaliPOnApply(int32_t word, int32_t tag, int32_t value);

// A dimming channel's colour in the gear panel; {-1, -1, -1} the system's button face.
struct TDaliColor {
    int32_t r = 0, g = 0, b = 0;
    bool operator==(const TDaliColor &) const = default;
};
TDaliColor GrGetDimmChColor(int32_t ddIndex);
// Columns of the 64-cell gear panel for a client width (0: nothing to lay out).
int32_t DaliGearPanelColumns(int32_t clientWidth);
// Picture of a gear cell.
namespace DaliGearCell {
constexpr int32_t None = 0, Unknown = 1, Ok = 2, Error = 3;
}

// The mask bit of one application channel code (0x80+n level, 0x90+n second output, 0xC0+n colour).
uint32_t AppChToMask(int32_t code);

class TDALIAC {
public:
    TZRF8Element *Prvek = nullptr;
    int32_t Mem6Size = 0;
    int32_t Mem6Used = 0;
    uint8_t GCAddr = 0, GCCount = 0;
    uint8_t CGCAddr = 0, CGCCount = 0;
    uint8_t xxAddr = 0, xxCount = 0;
    uint8_t yyAddr = 0, yyCount = 0;
    int32_t Mem6Status = -1; // -1 none, 0 as saved, 1 being read, 2 read, 3 changed, 4 being written
    // One mark per short address: its control-gear entry was changed by the program and the
    // device does not hold it yet. A write the device took clears them all; after a refused one
    // (read back from the device) the marks of the entries the device does not hold stay.
    std::bitset<64> CGChanged;
    TZRF8Object *DaliACObject = nullptr;
    bool IsDeviceQW = false;
    bool IsDeviceWithDT8 = false;
    int32_t AppObjCount = 0;
    std::array<uint8_t, 32> ShadowDaliAcCfg{};
    int32_t ShadowDaliAcMemState = -1;
    std::array<std::array<uint16_t, DaliMaxDD>, 4> DaliACDDMap{};

    explicit TDALIAC(TZRF8Element *element);

    // ---- lifecycle and queries ----
    // Callable on an absent model (nullptr).
    static bool HasDaliACObj(const TDALIAC *ac) { return ac && ac->DaliACObject; }
    static bool IsDaliDevice(const TDALIAC *ac, int32_t rqLevel);
    bool HasDaliACObj() const { return DaliACObject != nullptr; }
    uint16_t GetDaliDrvVersion() const;
    bool IsDrvVersion(uint16_t minDrvVer) const { return GetDaliDrvVersion() >= minDrvVer; }
    bool ChangeAssignedGroupAvailable() const;
    bool HasMem6() const { return Mem6Status >= 0 && Mem6Size > 0; }
    uint32_t GetDaliLinkID();

    // ---- memory 6 as a whole ----
    int32_t AnalyseMem6();
    void ReadFromDevice();
    void WriteToDevice();
    void ClearCGChanged(int32_t index);
    void SetCGChanged(int32_t index);
    // What the device refused of the last memory 6 write this model asked for (WriteToDevice),
    // once that write is over and memory 6 is read back; each refusal is handed out once.
    std::vector<TDeviceRefusal> TakeMem6Refusals();

    // ---- tables (cType: DaliMem6::GC/CGC/XX/YY, + DaliMem6::Place to place an absent table) ----
    uint8_t GetCGConfigIndex(int32_t cType, int32_t recIndex) const;
    uint16_t GetCGConfigData(int32_t cType, int32_t recIndex, uint16_t DataMask) const;
    uint8_t AddCGConfigData(int32_t cType, int32_t recIndex, uint16_t wrData);
    int32_t OptimalizationMem6(bool onlyWhenChange);

    // ---- assignments ----
    uint32_t GetAssignedCmdAddr(int32_t MasterID, int32_t LocalID, bool OnlyFirst);
    uint32_t ChangeAssignedCmdAddr(int32_t MasterXConfig, uint32_t newCmdAddr, bool clearDirectCG);
    uint32_t ChangeAssignedGroup(int32_t MasterXConfig, uint32_t newGroupIndex, bool clearDirectCG);
    int32_t GetLocalIDbyAddr(int32_t aDaliAddr, bool asLocalID, bool onlyDDEnabled);
    int32_t GetNumOfKnownCG(bool onlyAssignedToLocal);
    // Hands a bus slot its table entry (slots 0-63 gear, 64-79 groups); aIndex < 0: the lamp's own slot.
    void LampMB2Sync(TDaliLamp *aLamp, int32_t aIndex);

    // ---- controller configuration ----
    int32_t GetACCfgValue(int32_t address, int32_t ByteCount, int32_t DefaultResult, uint32_t ResultMask) const;
    void SetACCfgByte(int32_t address, int32_t nCfgValue, int32_t nValueMask);
    int32_t GetNumOfInst() const;
    int32_t GetPOnConfig() const { return GetACCfgValue(8, -2, 0, 0xFFFF); }
    void SetPOnConfig(int32_t Value);

    // ---- dimming channels ----
    int32_t GetNumOfDDimm() const;
    bool IsDDActive(int32_t ddindex) const;
    bool SetDDActive(int32_t ddindex, bool nActive);
    int32_t GetNumOfDDActive() const;
    void SetNumOfDDActive(int32_t nNoDDA);
    int32_t GetDDMapIndex() const;
    void SetDDMap(int32_t nDDMap);
    void InitDDMap();
    uint16_t GetDimmAppCh(int32_t ddindex, int32_t aMode) const;
    int32_t GetDimmOfAppCh(int32_t nAppCh, bool ignoreSubType) const;
    int32_t CheckAssignedCmdAddr(uint32_t appChMask, bool delUnused);
    uint32_t GetDimmConfig(int32_t ddindex, int32_t aMode);

    // ---- texts ----
    static QString GroupToStr(int32_t aGroupIndex);
    static QString CmdAddrToStr(uint32_t aCmdAddr, int32_t aMode);
    QString GetAssignedDDString(int32_t LocalID, int32_t strTemplate);
    QString GetDAbyAppCh(int32_t aObjIndex, int32_t aMode);
    QString GetDimmAppChName(int32_t appCh);
    // Writes a power-on control's change into the configuration; false when nothing was set.
    bool POnConfigChange(int32_t tag, int32_t value);
    // The picture of gear a's cell (DaliGearCell) and the active channel driving it (dd, -1 none).
    int32_t GearCellState(int32_t a, bool aQueryState, int32_t &dd);

    // ---- shadow copy ----
    void ShadowDaliAcCfgClear();
    void ShadowDaliAcCfgCreate();
    void ShadowDaliAcCfgRestore();

    // ---- control-gear error scan and state ----
    int32_t cmdCGErrStart(int32_t ddMask, uint32_t advCmd);
    bool stIsRead(bool onlyBaseState) const;
    int32_t stCGErr(int32_t aShortIndex) const;

private:
    uint8_t *mem6();
    const uint8_t *mem6() const;
    uint16_t word(int32_t address) const;
    void setWord(int32_t address, uint16_t value);
    int32_t usableEnd() const;
    void setMem6State(int32_t state);
    const uint8_t *elementCfg(int32_t minLength) const;
    // Memory 6 found read: the gear marks settled by what the device holds.
    void settleCGChanged();

    // The memory 6 write this model asked for and follows: when it began (the refusal mark) and
    // the control-gear entries it was to write.
    bool mem6WriteFollowed_ = false;
    uint64_t mem6WriteFrom_ = 0;
    std::array<uint16_t, DaliMem6::MaxGear> mem6Wanted_{};
    std::vector<TDeviceRefusal> mem6Refused_;
};
