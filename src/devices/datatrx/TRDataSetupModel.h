// The data transceiver's setup window (TTRDataSetupForm) without a window. It holds the shadows
// the window edits: the configuration bytes of the transmit channels (NastaveniDATA: slot 0 the
// DATA object, slots 1-3 the DATA-Tx objects), those of the relays (NastaveniRELAY), the decoded
// record chain of the configuration memory (CfgRec) with the notes of its records, the names, byte
// 27 and the retransmission word; the change flags say what OK writes. Nothing reaches the
// element before OK; the test page's commands (TTrDataCommands) are sent at once.
//
// OK checks first that the records fit the configuration memory: when they do not, nothing at all
// is written and the memory use is reported, so the user can remove records instead of losing
// the ones the encoder would have left out.
#pragma once

#include "devconfig/BaseSetupChoices.h"
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataCommands.h"
#include "devices/datatrx/TRDataRecords.h"
#include "devices/datatrx/TRDataTxConfig.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class TZRF8Element;
class TZRF8Object;

class TTrDataSetupModel : public TTrDataTxHost {
public:
    static constexpr int32_t ChannelSlots = 4, SlotSize = 31, RelaySlots = 4, RelaySlotSize = 16;
    enum TPage { PageTest, PageConfig, PageTxSetup, PageVars, PageTxMsgs, PageRxMsgs, PageRaw };
    // Fields of the DATA configuration the configuration page edits (bits: TRDataRecords.h).
    enum TField {
        FBaud,
        FWordFormat, // 0 eight data bits, 2 seven with parity, 6 eight with parity
        FParity,     // 0 none, 2 even, 3 odd
        FStopBits,
        FHandshake, // or the driver-enable timing with a driver-enable line
        FBitOrder,
        FEndian,
        FStartDelim,
        FEndDelim,
        FStartChar,
        FEndChar,
        FIdleTime,
        FTxBreak,
        FCrcType,
        FCrcWidth,
        FCrcForm,
        FieldCount
    };
    using TEntries = std::vector<std::pair<int32_t, QString>>;

    TTrDataSetupModel(TZRF8Element *element, bool online, int32_t startObjIndex);
    ~TTrDataSetupModel() override;

    TZRF8Element *Prvek() const { return prvek_; }
    bool Online() const { return online_; }
    bool IsFw0112() const { return fw0112_; }
    const TTrDataLimits &Limits() const { return limits_; }
    int32_t CfgMemSize() const;
    // Objects whose configuration has a length the window cannot edit, as the messages to show
    // once when the window opens.
    const QStringList &InvalidConfigs() const { return invalid_; }

    // ---- pages ----
    bool PageVisible(TPage page, bool advanced) const;
    TPage StartPage() const;

    // ---- shadows and change flags ----
    std::array<std::array<uint8_t, SlotSize>, ChannelSlots> NastaveniDATA{};
    std::array<std::array<uint8_t, RelaySlotSize>, RelaySlots> NastaveniRELAY{};
    int32_t ObjDataCount = 0, ObjRelayCount = 0;
    TZRF8CfgRecList CfgRec;
    TZRF8Object *DataObject = nullptr;
    bool ChangeLabels = false, ChangeConfig = false, ChangeObjDATA = false, ChangeObjRELAY = false,
         ChangeCfgMem = false;
    bool AnyChange() const;
    // Unwritten DATA or record changes (the test page warns that the device differs).
    bool DifferentSettings() const { return ChangeObjDATA || ChangeCfgMem; }

    // ---- names, byte 27 and retransmission ----
    QString DeviceName;
    void SetDeviceName(const QString &name);
    // Transmit channels 0-3 (slot order): their object, name.
    TZRF8Object *ChannelObject(int32_t channel) const;
    QString ChannelName(int32_t channel) const { return channelNames_[size_t(channel & 3)]; }
    void SetChannelName(int32_t channel, const QString &name);
    TBaseSetupChoices Base;

    // ---- transmit channels ----
    // The channel's transmit configuration (null without the channel).
    TTRDATATXCFG *TxCfg(int32_t channel) const;
    // The channel's group on the transmit page, from its shadow configuration.
    TTrDataTxGroupView TxGroupView(int32_t channel) const;
    // The on/off button: transmission on switches off; otherwise the transmit-configuration
    // dialog opens and its OK stores the word. The dialog's modal result, 0 when switched off.
    int32_t TxOnOff(int32_t channel);
    // The source button: the dialog.
    int32_t TxSource(int32_t channel);
    // "<<": the source's name into the channel's name.
    void TxCopySourceName(int32_t channel);

    // ---- TTrDataTxHost: the shadows the transmit configurations read and write ----
    bool TxChannelExists(int32_t txIndex) const override;
    uint8_t TxCfgByte(int32_t txIndex, int32_t byte) const override;
    void SetTxCfgByte(int32_t txIndex, int32_t byte, uint8_t value) override;
    void TxConfigChanged() override { ChangeObjDATA = true; }
    const TZRF8CfgRecList &TxRecords() const override { return CfgRec; }
    bool TxIsFw0112() const override { return fw0112_; }
    const pugi::xml_document *TxLngDoc() const override { return doc_; }
    QString TxWindowTitle(const QString &what) const override;
    QString TxMsgText(int32_t n) const override;

    // ---- the DATA configuration (slot 0) ----
    int32_t DataCfgLen() const { return NastaveniDATA[0][0]; }
    uint8_t DataByte(int32_t b) const { return NastaveniDATA[0][size_t(1 + b)]; }
    QString DataCfgHex() const;
    int32_t Field(TField f) const;
    void SetField(TField f, int32_t value);
    bool FieldEnabled(TField f) const;
    bool HasDriverEnable() const { return (DataByte(1) & 0x03) == 2; }
    bool Crc16() const { return (DataByte(5) & 0x40) != 0; }
    // Protocol byte 14: its entries (a code the list lacks is added) and the chosen one.
    TEntries ProtocolEntries(const pugi::xml_document *doc) const;
    int32_t Protocol() const { return DataByte(14); }
    bool ProtocolLocked() const { return (DataByte(14) & 0x80) != 0; }
    void Unlock();
    // Choosing a protocol applies its preset (codes 128-130); code 0 changes nothing.
    void ChooseProtocol(int32_t code);
    // The lists whose texts depend on the configuration.
    TEntries BaudEntries(const pugi::xml_document *doc) const;
    TEntries IdleTimeEntries() const;
    TEntries TxBreakEntries() const;
    double ActIdleTime() const; // microseconds
    // Polynomial and initial value: "0x" and 2 or 4 hexadecimal digits; a typed text taken over.
    QString PolyText() const { return CrcText(10); }
    QString InitText() const { return CrcText(12); }
    void CommitPoly(const QString &text) { CommitCrc(10, text); }
    void CommitInit(const QString &text) { CommitCrc(12, text); }

    // ---- records ----
    TTrDataMemUse MemUse() const;
    void RecordsChanged();
    // Variables page.
    int32_t VarCount() const;
    bool CanAddVar() const { return VarCount() < limits_.MaxVar; }
    bool CanRemoveVar() const { return VarCount() > 0; }
    int32_t DefaultVarType() const { return defaultVarType_; }
    // "+": the next variable (a fresh record of the default type); its record, null when full.
    TZRF8CfgRecord *AddVariable();
    // "-": removes the variable with the highest index.
    void RemoveVariable();
    // Message pages (type 1 transmit, 2 receive).
    int32_t MsgCount(int32_t type) const;
    int32_t MsgLimit(int32_t type) const;
    bool CanAddMsg(int32_t type) const { return MsgCount(type) < MsgLimit(type); }
    // Appends an enabled empty message; null when the page is full.
    TZRF8CfgRecord *AddMsg(int32_t type);
    TZRF8CfgRecord *CloneMsg(TZRF8CfgRecord *rec);
    void DeleteMsg(TZRF8CfgRecord *&rec);
    // Raw record page.
    static bool RawLocked(const TZRF8CfgRecord *rec); // the header record
    TZRF8CfgRecord *AddRaw(int32_t type);
    void ClearRaw(TZRF8CfgRecord *rec);
    void RemoveRaw(TZRF8CfgRecord *&rec);
    void SetRawDisabled(TZRF8CfgRecord *rec, bool disabled);
    void SetRawHeaderHex(TZRF8CfgRecord *rec, const QString &text);
    void SetRawDataHex(TZRF8CfgRecord *rec, const QString &text);
    void SetRawDataAscii(TZRF8CfgRecord *rec, const QString &text);
    static QString RawAsciiText(const TZRF8CfgRecord *rec);

    // ---- test page ----
    TTrDataCommands &Commands() { return *commands_; }
    const TTrDataCommands &Commands() const { return *commands_; }

    // ---- OK ----
    struct TApplyResult {
        bool Ok = true;
        TTrDataMemUse Use;
    };
    TApplyResult Apply();

private:
    void SetDataBits(int32_t byte, uint8_t mask, int32_t value);
    QString CrcText(int32_t at) const;
    void CommitCrc(int32_t at, const QString &text);

    TZRF8Element *prvek_ = nullptr;
    bool online_ = false;
    bool fw0112_ = false;
    int32_t startObj_ = -1;
    TTrDataLimits limits_;
    QStringList invalid_;
    std::array<TZRF8Object *, ChannelSlots> channelObj_{};
    std::array<TZRF8Object *, RelaySlots> relayObj_{};
    std::array<QString, ChannelSlots> channelNames_;
    int32_t defaultVarType_ = 30;
    std::unique_ptr<TTrDataCommands> commands_;
    std::array<std::unique_ptr<TTRDATATXCFG>, ChannelSlots> tx_;
    const pugi::xml_document *doc_ = nullptr;
};
