// The configuration-record manager without its widgets: one entry per record of an element's
// configuration memory with the buttons it offers, the memory use, the warning that asks for
// free space, the commands of the buttons, and the developer's record editor rules. The window
// layer builds the record panels from the entries (devtools/ui/CfgRecPanels.h).
#pragma once

#include "devconfig/CfgRecord.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TZRF8Element;

// iMode bits.
namespace CfgRecMode {
constexpr uint32_t QWxx = 0x1;             // light-regulation family
constexpr uint32_t DIMM2 = 0x2;            // second-generation dimmer
constexpr uint32_t DATA = 0x4;             // data transceiver
constexpr uint32_t EditCrvEnabled = 0x100; // curve editing allowed
constexpr int WarningTypeShift = 12;       // bits 12-15
constexpr int RqFreeSizeShift = 24;        // bits 24-30
} // namespace CfgRecMode

enum TZRF8CfgRecInfoCommand { criCmdNone, criCmdAdd, criCmdClean, criCmdDel, criCmdEdit };

struct TZRF8CfgRecInfo {
    int32_t ArrayIndex = 0;
    bool Visible = false;
    int32_t TagIndex = -1;
    TZRF8CfgRecord *tempCfgRec = nullptr;
    int32_t RecTypeIndex = 0;
    int32_t UsageB = 0;
    int32_t UsagePerc = -1;
    int32_t DataLen = 0;
    bool IsLastRec = false;
    std::array<QString, 3> Caption;
    std::array<QString, 3> Hint;
    std::array<QString, 3> ImageResStr;
    std::array<TZRF8CfgRecInfoCommand, 3> Cmd{criCmdNone, criCmdNone, criCmdNone};

    void Init(int32_t index);
    void SetRecValuesByRec(TZRF8CfgRecord *rec);
    int32_t RecType() const { return RecTypeIndex & 0xFF; }
    int32_t RecIndex() const { return (RecTypeIndex >> 8) & 0xFF; }
    int32_t DataRowCount() const { return DataLen / 4; }
    void ComputeUsagePerc(int32_t userSize);
    void ResetBtnData();
    // Button 1-3: its command, hint (empty: the command's default) and caption; the glyph
    // follows the command.
    void SetBtnData(int button, TZRF8CfgRecInfoCommand cmd, const QString &hint, const QString &caption);
};

class TZRF8CfgRecUI {
public:
    TZRF8Element *Prvek = nullptr;
    TZRF8CfgRecList *CfgRec = nullptr;
    bool ChangeCfgMem = false;
    uint32_t iMode = 0;
    bool showAllRec = false;
    bool showUsagePercent = false;
    std::vector<TZRF8CfgRecInfo> iCRI;
    int32_t CfgMemSize = 0;
    int32_t CfgMemUserSize = 0;
    int32_t CfgMemUserUsed = 0;
    int32_t CfgMemUserFree = 0;
    bool WarningVisible = false;
    QString WarningString;
    // The free bytes asked for by a caller that could not add a record; when above 0 it counts
    // instead of the 7 bits of iMode, which cannot hold a record of more than 127 bytes.
    int32_t RqFreeBytes = 0;
    // Opens the curve editor of the light-regulation family for a record (curve number); true
    // when the curve was changed. Installed by the window layer.
    std::function<bool(TZRF8CfgRecord *, int32_t)> EditCurve;

    // Binds the list and the element; CfgMemSize := the configuration memory's length.
    void SetCfgRec(TZRF8CfgRecList *nCfgRec, TZRF8Element *nPrvek);
    // Rebuilds the entries and the memory figures; the number of records.
    int32_t CfgRecInfoUpdate(uint32_t aMode);
    int32_t WarningType() const { return int32_t((iMode >> CfgRecMode::WarningTypeShift) & 0xF); }
    int32_t RqFreeSize() const;
    bool LightRegulationMode() const { return (iMode & CfgRecMode::QWxx) != 0; }

    // The entry on the visible row (TagIndex), null for none.
    TZRF8CfgRecInfo *VisibleEntry(int32_t tagIndex);
    int32_t VisibleCount() const;
    // Memory use in percent of the user size, rounded up (0 without user size).
    int32_t UsedPercent() const;
    // The memory-use label's text and (developer mode) hint.
    QString UsedMemText() const;
    QString UsedMemHint() const;
    // Carries out a button's command on an entry; true when done (then ChangeCfgMem is set).
    bool CfgRecCommand(int32_t aCRIindex, TZRF8CfgRecInfoCommand nCmd);
    // Button click by control Tag; true when a command was done.
    bool ClickTag(int32_t tag);
    void WarningUpdate();

    QString getText(int32_t textID, int32_t paramI, const QString &paramS) const;
    QString getDataLenStr(int32_t aRecType, int32_t aDataSize, const QString &sPrefix) const;
    static int32_t grIndexToBaseTag(int32_t aIndex, int32_t aSubIndex) { return aIndex * 100 + aSubIndex + 100; }
    // The row of a control's Tag (the inverse of grIndexToBaseTag).
    static int32_t grIndexFromBaseTag(int32_t aTag) { return (aTag - 100) / 100; }

private:
    void setButtons(TZRF8CfgRecInfo &cri) const;
};

// The record editor of the developer mode.
namespace CfgRecEdit {
// Grid columns "No.", "T/I", "Size", "Header", "Data" of a record.
QStringList RowTexts(int32_t number, const TZRF8CfgRecord &rec);
QStringList ColumnTitles();
// Bytes as two hex digits each followed by a blank.
QString HexText(const std::vector<uint8_t> &bytes);
// Hex pairs of a text, at most max bytes.
std::vector<uint8_t> ParseHex(const QString &text, int32_t max);
// The data as characters: a 0 byte "_", other bytes C-escaped (above 254 escaped too).
QString DataText(const TZRF8CfgRecord &rec);
bool DataHasZero(const TZRF8CfgRecord &rec);
void SetDisabled(TZRF8CfgRecord &rec, bool disabled);
void SetHeaderHex(TZRF8CfgRecord &rec, const QString &text);
void SetDataHex(TZRF8CfgRecord &rec, const QString &text);
void SetDataText(TZRF8CfgRecord &rec, const QString &text);
// "Vyčistit": header length 1, no data, disabled.
void Clean(TZRF8CfgRecord &rec);
// The add combo's items; item n (1-8) adds a record of type n - 1.
QStringList AddItems();
} // namespace CfgRecEdit
