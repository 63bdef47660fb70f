// The gateway window's state without its widgets: the register map of the gateway's application,
// the register image, the object grids, the change mark, the service presets and virtual test
// units, and what OK keeps in the project. It composes the Modbus link (TGwLink) and the
// sequences over it (TGwSequences: status, read, write, clock, unit ID, service, live transfers),
// which work on this state. The window (TPCBSetupForm) maps its widgets to it and follows
// changed().
#pragma once

#include "devices/gateways/ip/GwCo.h"
#include "devices/gateways/ip/GwEmulators.h"
#include "devices/gateways/ip/GwExport.h"
#include "devices/gateways/ip/GwGrids.h"
#include "devices/gateways/ip/GwImage.h"
#include "devices/gateways/ip/GwLightPages.h"
#include "devices/gateways/ip/GwLink.h"
#include "devices/gateways/ip/GwRegMap.h"
#include "devices/gateways/ip/GwSequences.h"
#include "devices/gateways/ip/GwTransport.h"
#include "devices/gateways/ip/GwValuePanel.h"
#include "devices/gateways/ip/GwZoneCurve.h"

#include <QObject>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TGwDataPanel;
class TZRF8Element;
class TZRF8Elements;
class TZRF8Object;

// The configuration unlock code of the gateway's lock registers. Writing it suspends the
// gateway's application so that its configuration may be written; it is part of the register
// protocol and known to every master, so it grants nothing on its own.
inline constexpr uint16_t ModbusCfgUnlockCode = 0xA5;
inline constexpr uint16_t ModbusRunCode = 0x0B;      // lock register value of a running application
inline constexpr uint16_t ModbusSaveLockCode = 0x21; // save and lock a day-plan or clock block
inline constexpr int32_t ModbusProgressMax = 890;

// The pages whose visibility follows the map and the mode.
enum class TGwPage {
    Relay,
    Roll,
    Dimm,
    Button,
    Contact,
    Percent,
    AnalogValue,
    RData,
    Curves,
    Zones,
    TData,
    DayPlan,
    Keyboard,
    PercentEmulator,
    ExportCSV,
    Listen,
    Dest,
    ExportPLC,
    Intro,
    RegMap,
};

// One virtual test unit of the service list.
struct TGwVirtualUnit {
    int32_t Variant;
    int32_t Version;
    const char *Note; // a model name, or "@" and a language text of the developer list
    uint32_t Value() const { return (uint32_t(Variant) << 16) | uint32_t(Version); }
    QString Caption() const;
};
const std::vector<TGwVirtualUnit> &GwVirtualUnits();

struct TGwPreset {
    const char *Caption; // language path
    int32_t Code;
};
const std::vector<TGwPreset> &GwServicePresets();

// One transmitter the gateway listens to (the listen page).
struct TGwListenItem {
    QString Text;
    uint32_t Code = 0; // channel ID, kind in bits 24..27
    bool Checked = true;
};

// The clock comparison of the status page.
struct TGwRtcView {
    bool Available = false;
    bool CanSet = false;
    QString PickerText;
    QString DiffText;
    int DiffColour = 0; // 0 normal, 1 blue, 2 red
    bool DiffVisible = false;
    bool SetButtonVisible = false;
};
// The difference text of a device clock against the PC clock (both day counts).
TGwRtcView GwRtcCompare(double deviceTime, double localTime, double now, bool canSet);

class TPCBSetupModel : public QObject {
    Q_OBJECT
public:
    TPCBSetupModel(TZRF8Element &gateway, const TZRF8Elements *elements, QObject *parent = nullptr);
    ~TPCBSetupModel() override;

    TZRF8Element &Prvek;
    const TZRF8Elements *Elements;
    TK5TRIPCfgRegMap Map;
    TGwRegImage ModbusTemp;
    TGwObjectGrids Grids;
    std::vector<TGwDestItem> DestList;
    std::vector<TGwListenItem> ListenList;
    // The keyboard emulator's channels (the keyboard page).
    TGwKbdGrid Kbd;
    // The eleven registers of the transmitted-data object chosen on its page.
    THUVVariantModel TDataVar{true};
    // Grows whenever the transmitted-data rows were made again: a view reloads them then.
    int32_t TDataRowsVersion = 0;

    // ---- window state the sequences and the project share
    int32_t ModbusRWCnt = 0;
    bool ModbusConnectOK = false;
    int32_t ModbusAppVariant = -1;
    int32_t ModbusAppVersion = -1;
    int32_t ModbusAppRunState = -1;
    int32_t ModbusDeviceID = 0;
    double RTC_DeviceTime = 0;
    double RTC_LocalTime = 0;
    QString IPAddressText = QStringLiteral("192.168.1.1");
    QString UnitIDText = QStringLiteral("1");
    // The typed unit ID is one a Modbus unit can have (a whole number 1-255); anything else
    // would be sent as unit 1 without a word, so the window refuses it and says why.
    bool UnitIDValid() const;
    int32_t VisibilityIndex = 0;
    bool DayPlanReadWrite = false;
    bool ModbusMode = true; // false: the PLC mode
    uint32_t ChangedBits = 0;
    bool ChangeFrameVisible = false;
    uint32_t VirtualUnit = 0; // variant << 16 | version of the chosen virtual unit, 0 the real gateway
    QString VariantHint;      // the message shown when the variant was applied, or empty
    int32_t BattIcon = 0;     // 0 hidden, 1 good, 2 low voltage, 3 below the limit
    QString BattHint;
    bool RFIDMismatch = false;
    // The service read's answer: the register's value, or (DebugReadFailure) that the register
    // asked for last was not read and why; never the value of a register asked for before.
    QString DebugReadHex, DebugReadDec, DebugReadFailure;
    bool DebugUnlockPanel = false;

    // ---- progress and buttons
    int32_t ProgressPos = 0;
    int32_t ProgressMax = ModbusProgressMax;
    bool ProgressError = false;
    bool ProgressPaused = false;
    bool ButtonsEnabled = true;
    bool SecondCheckVisible = true; // before a successful check only the check button shows

    // The communication log, one line per transfer.
    QStringList Memo;

    // Pauses of the sequences are multiplied by this (tests run them at 0).
    double PauseScale = 1.0;
    // Every pause asked for, in ms (as the sequences ask, before scaling).
    std::vector<int32_t> PausesAsked;

    // ---- frame
    // Opening: the project's state, the grids, the variant.
    void FormShow();
    void SetGwAppVariant(int32_t variant, int32_t version);
    bool PageVisible(TGwPage page) const;
    // A map fits the application last read: writing the configuration is allowed.
    bool MapFits() const;
    bool ShowChangedMark(int32_t mode);
    void EnableModbusButtons(bool enable);
    bool TransferEnabled() const { return ButtonsEnabled && ModbusConnectOK; }
    bool WriteEnabled() const { return TransferEnabled() && MapFits(); }
    // OK: the keyboard channels and the grids into the image and the image into the project.
    void Apply();
    // The gateway's keyboard emulator (its object 1), none when the element has no such object.
    TZRF8Object *KeyboardObject() const;

    // ---- transmitted data
    // The rows of type 19 (owned by the grids' object rows).
    TTRIPElement *const &TDataFirst() { return Grids.OtherRows().First; }
    // Shows the registers of a transmitted-data row in the value panel (none: no row).
    void BindTDataRow(TTRIPElement *row);
    // The value panel's words go to the gateway at once, after a status read: the object sends
    // them. False when nothing is to be written or another transfer runs.
    bool StartTDataWrite() { return seq_->StartTDataWrite(); }

    // ---- virtual percent and transmitted-data channels (their names and the channels the
    // application has no object for are the window's and the project's: a read that makes the
    // rows again from the image keeps them; the image decides the configuration words)
    // Grows whenever the percent channels' rows were made again.
    int32_t EPercRowsVersion = 0;
    TTRIPElement *const &EPercFirst() { return Grids.OtherRows().First; }
    // The gateway object that keeps a kind's channels (its radio object type), none without it.
    TZRF8Object *ChannelKeeper(const TGwChannelKind &kind) const;
    // Opening: the project's channels into the rows (their kinds and names win), then the rows
    // completed for the map.
    void LoadEPercChannels();
    void LoadTDataChannels();
    // OK: the rows into the project.
    void SaveEPercChannels();
    void SaveTDataChannels();
    void SetChannelName(TTRIPElement *row, const QString &name);
    // The kind into the low byte of the channel's configuration words.
    void SetChannelKind(TTRIPElement *row, int32_t kind);
    // Takes out a channel the application has no object for; false for any other.
    bool DeleteChannel(TTRIPElement *row);
    // A percent channel's two words to the gateway at once, after a status read: the gateway
    // sends the channel. False when nothing is to be written or another transfer runs.
    bool StartEPercWrite(int32_t reg, uint16_t value, uint16_t flags)
    {
        return seq_->StartEPercWrite(reg, value, flags);
    }

    // ---- live data panels of the object pages
    // The panel of an object type with a grid (1..7, 18).
    TGwDataPanel &DataPanel(int32_t gwType);
    // Registers written one by one (each a single register, the image keeping the old word of
    // one that failed), then the block read into the image; done is told the outcome. False
    // when another transfer runs.
    bool StartLiveTransfer(std::vector<std::pair<int32_t, uint16_t>> writes, int32_t readReg, int32_t readCount,
                           std::function<void(const TGwLiveResult &)> done)
    {
        return seq_->StartLiveTransfer(std::move(writes), readReg, readCount, std::move(done));
    }

    // ---- lighting pages (day plans)
    // Grows whenever the rows of the lighting pages were made again: a view refreshes them then.
    int32_t LightRowsVersion = 0;
    // The result of the last live read of a page's data panel: 0 none yet, 1 read, 2 failed.
    int32_t DayPlanStateRead = 0;
    // The current value of a plan (its data registers) into the image; false when nothing is
    // to be read or another transfer runs.
    bool StartDayPlanStateRead(int32_t planIndex) { return seq_->StartDayPlanStateRead(planIndex); }

    // ---- lighting pages (zones and curves)
    // Results of the zone panel's live reads (its day plan's current value, its output) and of
    // the day-plan override, and of the curve panel's read: 0 none yet, 1 done, 2 failed.
    int32_t ZonePlanRead = 0;
    int32_t ZoneValueRead = 0;
    int32_t ZonePlanWrite = 0;
    int32_t CurveStateRead = 0;
    // The zone's day-plan value and output into the image; false when the zone has neither or
    // another transfer runs.
    bool StartZoneStateRead(int32_t zoneIndex) { return seq_->StartZoneStateRead(zoneIndex); }
    // Overrides the current value of the zone's day plan (one register, at once), then reads the
    // zone again after the gateway had time to act on it. False when the zone has no plan, the
    // map does not fit the gateway's application or another transfer runs.
    bool StartZonePlanWrite(int32_t zoneIndex, uint16_t value) { return seq_->StartZonePlanWrite(zoneIndex, value); }
    // The curve's live input and output into the image.
    bool StartCurveStateRead(int32_t curveIndex) { return seq_->StartCurveStateRead(curveIndex); }

    // ---- keyboard channels
    // One keyboard channel's register word to the gateway at once, after a status read: the
    // gateway sends that channel's message. False when nothing is to be written or another
    // transfer runs.
    bool StartKbdWrite(int32_t reg, uint16_t word) { return seq_->StartKbdWrite(reg, word); }

    // ---- link (every transfer through the transport; the virtual unit answers without network)
    TGwLink &Link() { return *link_; }
    void SetModbusHost(const QString &text) { link_->SetModbusHost(text); }
    QString Host() const { return link_->Host(); }
    int Port() const { return link_->Port(); }
    void SetVirtualUnit(uint32_t value) { link_->SetVirtualUnit(value); }
    // Replaces the road to the gateway (tests may point it elsewhere).
    void SetTransport(std::unique_ptr<TGwTransport> t) { link_->SetTransport(std::move(t)); }
    TGwTransport &Transport() { return link_->Transport(); }

    // ---- sequences; each returns false when another one is running
    bool Busy() const { return link_->Busy(); }
    bool StartCheckConnection() { return seq_->StartCheckConnection(); }
    bool StartRead() { return seq_->StartRead(); }
    bool StartWrite() { return seq_->StartWrite(); }
    bool StartRTCRead() { return seq_->StartRTCRead(); }
    bool StartRTCSet() { return seq_->StartRTCSet(); }
    bool StartUIDChange(const QString &newText) { return seq_->StartUIDChange(newText); }
    using TDebugOp = TGwDebugOp;
    bool StartDebug(TDebugOp op, const QString &addrText, const QString &dataText, bool isLong)
    {
        return seq_->StartDebug(op, addrText, dataText, isLong);
    }
    // The result of the last finished sequence.
    int32_t LastResult = 0;

    // ---- status texts
    void ShowGwRunState(int32_t state);
    void ShowGwRFID(int32_t id);
    void ShowGwRTC(int32_t mode);
    QString RunStateHint() const;
    // What the service panel shows as the answer of its last read.
    QString DebugReadText() const;
    QString RFIDText() const;
    TGwRtcView Rtc() const;

    // ---- service presets
    void AdvanceComboChange(int32_t code);

    // ---- register-list export (its page)
    TMBExportConfig MBExportConfig;
    int32_t MBExportPreset = 0;    // 0 the user's own settings, 1..3 a built-in preset
    bool MBExportPrepared = false; // the page was prepared since opening: OK keeps its settings
    TMBExportResult MBExportOutput;
    bool MBExportSaveEnabled = false;
    int32_t MBExportVersion = 0; // grows with every new or cleared output, so a view reloads it
    // The first showing of the page: the settings the project keeps (preset 1 without any).
    void PrepareExport();
    // A preset chosen: 1..3 copy their settings, 0 keeps the current ones.
    void SetExportPreset(int32_t preset);
    // Settings edited: they become the user's own, and the old output no longer matches them.
    void SetExportConfig(const TMBExportConfig &cfg);
    void ClearExportOutput();
    // The grids into the register image, then the list of the chosen registers.
    void GenerateExport();
    TMBExportSource ExportSource();
    // The suggested file name of an export: "K5TRIP_" + the gateway ID + the extension.
    QString ExportFileName(const QString &ext) const;

    // ---- PLC description (the PLC mode's export page)
    QString PlcExportText;
    bool PlcExportSaveEnabled = false;
    // The keyboard channels and the listen list into the project first: the description is made
    // from what the project holds.
    void CreatePlcExport();

    // ---- project (what OK keeps and opening restores)
    void SaveGwStateToProject();
    void LoadGwStateFromProject();
    void LoadListenList();
    void SaveListenList();
    TZRF8Object *StateObject() const; // object 0 of the gateway

signals:
    void changed();
    void logLine(const QString &line);
    void sequenceFinished(int result);

private:
    // The link and the sequences are parts of this model: they work on its state.
    friend class TGwLink;
    friend class TGwSequences;

    // The grids from the image, then the rows of the pages that follow the map.
    void ImageToGrids();
    void RebuildTDataRows();
    void RebuildEPercRows();
    // The rows of the day-plan page for the map, filled from the image.
    void BuildLightPageRows();
    // Their configuration into the image, before a write or a save.
    void LightPagesToImage();
    void Log(const QString &line);
    void Progress(int32_t pos);
    // A sequence's outcome told to the user: Message for what went through (the information
    // icon), Failure for what failed or was refused (the warning icon, with the reason on the
    // next line where there is one). A sequence that failed leaves the bar in its error state
    // where it stopped, not filled as if the work were done (FailedProgress).
    void Message(const QString &path);
    void Failure(const QString &path, const QString &reason = QString());
    void FailedProgress();
    int32_t UnitID() const;
    void Notify() { emit changed(); }

    int32_t tdataBound_ = -1; // the object index shown in the value panel, -1 none
    std::array<std::unique_ptr<TGwDataPanel>, kGwGridTypes.size()> dataPanels_;
    std::unique_ptr<TGwLink> link_;
    std::unique_ptr<TGwSequences> seq_;
};

// Decimal, or hexadecimal after "#" or "$" (at most 8 digits); 0 for an empty or invalid text.
uint32_t GwParseNumber(const QString &text);
