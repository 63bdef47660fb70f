/*
 * Keeps the state behind the gateway window and derives its rows, page visibility, hints and clock
 * texts from it. FormShow loads the project's data and turns the register image ModbusTemp into
 * rows through the register map Map; Apply goes the other way, from the rows into the image and
 * from there into the project. The link and the sequences work on this same state, so a newly
 * applied variant or image has to be followed by rebuilding the rows. Rebuilt channel and lighting
 * rows raise version counters, and changed() tells the window to refresh.
 */
#include "devices/gateways/ip/PCBSetupModel.h"

#include "devices/gateways/ip/GwDataPanels.h"

#include "base/DateTime.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/Object.h"

#include <QCoreApplication>
#include <cmath>

namespace {

// The last decimal digit becomes the part after the comma: 24 gives "2,4" and 10 gives "1,0".
QString VersionComma(int32_t version)
{
    return QString::number(version / 10) + QLatin1Char(',') + QString::number(version % 10);
}

// "%n" becomes a line break, "%1" the variant and "%2" the version.
QString VariantMessage(const QString &path, const QString &def, int32_t variant, int32_t version)
{
    // The markers are replaced as plain text rather than with QString::arg, so a translation may
    // leave one out or repeat it.
    QString t = LngTextDef(path, def);
    t.replace(QStringLiteral("%n"), QStringLiteral("\n"));
    t.replace(QStringLiteral("%1"), QString::number(variant));
    t.replace(QStringLiteral("%2"), GwVersionText(version));
    return t;
}

} // namespace

QString TGwVirtualUnit::Caption() const
{
    // The variant is padded to two places with a space, so variant 2, version 11 reads "-- Virtual
    // unit VAR.  2, VER. 1,1 Energy metering".
    QString c = QStringLiteral("-- Virtual unit VAR. ") + QString::number(Variant).rightJustified(2, u' ') +
                QStringLiteral(", VER. ") + VersionComma(Version);
    // A note that starts with "@" is a language text of the gateway's developer list; the others
    // are model names.
    if (Note && *Note == '@')
        c += QLatin1Char(' ') + LngText(QStringLiteral("GwDev/") + QString::fromLatin1(Note + 1));
    else if (Note && *Note)
        c += QLatin1Char(' ') + QString::fromUtf8(Note);
    return c;
}

const std::vector<TGwVirtualUnit> &GwVirtualUnits()
{
    // Value() packs an entry as variant << 16 | version, so {2, 11} becomes 131083. An entry {0,
    // 0} would give 0, which VirtualUnit reserves for the real gateway.
    static const std::vector<TGwVirtualUnit> units = {
        {0, 24, "TR 25xRoll4"},
        {0, 21, "HUV 40xRoll4"},
        {0, 20, ""},
        {0, 15, ""},
        {0, 14, ""},
        {2, 11, "Energy metering"},
        {2, 10, ""},
        {3, 10, "Energy metering"},
        {5, 10, "80xDIMM+ElMer"},
        {7, 15, ""},
        {7, 12, ""},
        {7, 11, ""},
        {8, 13, "LC in Zones"},
        {8, 10, ""},
        {9, 10, ""},
        {10, 11, ""},
        {11, 24, "@NoteBasicK5R4R"},
        {11, 22, ""},
        {12, 10, ""},
        {13, 11, ""},
        {14, 10, ""},
        {15, 10, ""},
        {40, 30, "@NoteHuvTdata"},
        {40, 31, "@NoteHuvTdata"},
        {97, 19, "Logger"},
        {98, 19, ""},
        {99, 19, "@NoteDevelop"},
    };
    return units;
}

const std::vector<TGwPreset> &GwServicePresets()
{
    static const std::vector<TGwPreset> presets = {
        {"GwDev/Preset99", 99}, {"GwDev/Preset10", 10}, {"GwDev/Preset11", 11}, {"GwDev/Preset12", 12},
        {"GwDev/Preset13", 13}, {"GwDev/Preset14", 14}, {"GwDev/Preset15", 15},
    };
    return presets;
}

// The gateway is held by reference and the element list by pointer, neither copied, so both must
// outlive the model. The list may be null; FormShow then works with an empty one.
TPCBSetupModel::TPCBSetupModel(TZRF8Element &gateway, const TZRF8Elements *elements, QObject *parent)
    : QObject(parent), Prvek(gateway), Elements(elements), link_(std::make_unique<TGwLink>(*this)),
      seq_(std::make_unique<TGwSequences>(*this, *link_))
{
    // Panel i belongs to kGwGridTypes[i]; DataPanel relies on the two arrays sharing their index.
    for (size_t i = 0; i < kGwGridTypes.size(); ++i)
        dataPanels_[i] = std::make_unique<TGwDataPanel>(*this, kGwGridTypes[i]);
}

TGwDataPanel &TPCBSetupModel::DataPanel(int32_t gwType)
{
    for (size_t i = 0; i < kGwGridTypes.size(); ++i)
        if (kGwGridTypes[i] == gwType)
            return *dataPanels_[i];
    // A type without a grid gets the first panel, so callers must pass a type from kGwGridTypes to
    // reach the right one.
    return *dataPanels_[0];
}

TPCBSetupModel::~TPCBSetupModel()
{
    // An unfinished sequence goes first (with the link that runs it): its frame refers to the
    // transport and the image.
    seq_.reset();
    // The sequences were handed the link by reference, so it may go only after them.
    link_.reset();
}

void TPCBSetupModel::Log(const QString &line)
{
    Memo << line;
    emit logLine(line);
}

void TPCBSetupModel::Progress(int32_t pos)
{
    ProgressError = false;
    ProgressPaused = false;
    // The bar only moves forward: at 300, a call with 200 leaves it at 300. A new run therefore
    // needs ProgressPos set back before its first step.
    if (ProgressPos < pos)
        ProgressPos = pos;
    Notify();
}

void TPCBSetupModel::Message(const QString &path)
{
    Prompt().Ask(TPromptKind::Information, QCoreApplication::applicationName(), LngText(path), TPromptAnswer::Ok);
}

void TPCBSetupModel::FailedProgress()
{
    ProgressError = true;
    ProgressPaused = false;
    Notify();
}

void TPCBSetupModel::Failure(const QString &path, const QString &reason)
{
    Prompt().Ask(TPromptKind::Warning, QCoreApplication::applicationName(),
                 reason.isEmpty() ? LngText(path) : LngText(path) + QLatin1Char('\n') + reason, TPromptAnswer::Ok);
}

void TPCBSetupModel::FormShow()
{
    // Nothing read in an earlier session counts any more: WriteEnabled and TransferEnabled stay
    // false until ModbusConnectOK is set again.
    ModbusConnectOK = false;
    ModbusAppRunState = -1;
    RTC_DeviceTime = RTC_LocalTime = 0;
    LoadListenList();
    Kbd.LoadFromChannel(KeyboardObject());
    DestList = Elements ? FillDestList(*Elements, Prvek) : std::vector<TGwDestItem>{};
    // InitObjectGrids: the grids, the stored state with its variant, then the slots.
    static const TZRF8Elements kNone;
    Grids.InitObjectGrids(DestList, Elements ? *Elements : kNone, Prvek);
    LoadGwStateFromProject();
    // Needs the stored state loaded just before, because the rows are made from Map and
    // ModbusTemp. The project's channels are merged afterwards, since making the rows again would
    // otherwise come after their names and kinds.
    ImageToGrids();
    LoadEPercChannels();
    LoadTDataChannels();
    // Also ends in changed(), so the window refreshes once everything above is in place.
    EnableModbusButtons(true);
}

void TPCBSetupModel::SetGwAppVariant(int32_t variant, int32_t version)
{
    // The pair already applied is skipped, so repeated status reads neither rebuild the rows nor
    // show the same warning again.
    if (variant == ModbusAppVariant && version == ModbusAppVersion)
        return;
    // Loaded into a temporary first: if the variant is unknown, Map keeps its former content.
    TK5TRIPCfgRegMap temp;
    const int32_t r = LoadGwVariants(temp, variant, version);
    VariantHint.clear();
    if (r < 0) {
        VariantHint = VariantMessage(QStringLiteral("TRIP/Config/ModbusSheet/ModbusUnknownAppVersion"),
                                     QStringLiteral("Unsupported version application.\rDetected variant %1 and "
                                                    "version %2\rPlease update Corvane Dorvatek!"),
                                     variant, version);
    } else {
        Map = temp;
        // A map that needs newer support than this program has is still taken over; only the
        // warning is added.
        if (Map.CfgRegMapValidCode() < 1) {
            VariantHint =
                VariantMessage(QStringLiteral("TRIP/Config/ModbusSheet/ModbusRQNewPA"),
                               QStringLiteral("Unsupported version application. Please update!"), variant, version);
            if (IsDbgFcnEnabled())
                VariantHint += QStringLiteral("\n\nRQ: ") + QString::number(Map.MapVersionMin) + QLatin1Char('/') +
                               QString::number(Map.MBCfgVersionMin) + QStringLiteral("  APP: ") +
                               QString::number(GwMapVersionSupported) + QLatin1Char('/') +
                               QString::number(GwMBCfgVersionSupported);
        }
        // Clock values read through the former map no longer count once the map is replaced.
        ShowGwRTC(-1);
    }
    if (!VariantHint.isEmpty())
        Prompt().Ask(TPromptKind::Warning, QCoreApplication::applicationName(), VariantHint, TPromptAnswer::Ok);
    // Stored even when no map was found, so MapFits then checks the kept map against the pair the
    // gateway really reported.
    ModbusAppVariant = variant;
    ModbusAppVersion = version;
    RebuildEPercRows();
    RebuildTDataRows();
    BuildLightPageRows();
    // Mode 0 keeps a clock reading unless the current map has no usable clock block.
    ShowGwRTC(0);
    Kbd.FillKbdRows(Map);
    Notify();
}

void TPCBSetupModel::ImageToGrids()
{
    // The object rows are made again: the value panel lets go of its row first.
    TDataVar.setTRIPElement(nullptr);
    // The gateway holds no names: the rows made again from the image take those the window had,
    // and the channels beyond the application's objects stay.
    TTRIPElement *&first = Grids.OtherRows().First;
    // Both lists must be taken before MapImageToGrids makes the rows again. "first" refers to the
    // list head itself, so the merges below work on the new list.
    const std::vector<TGwChannelItem> eperc = ChannelItems(first, kGwEPercKind.GwType);
    const std::vector<TGwChannelItem> tdata = ChannelItems(first, kGwTDataKind.GwType);
    Grids.MapImageToGrids(Map, ModbusTemp);
    // The last argument is false here because the image decides the configuration words; loading
    // from the project passes true, as its kinds and names win there.
    MergeChannelRows(first, kGwEPercKind.GwType, eperc, false);
    MergeChannelRows(first, kGwTDataKind.GwType, tdata, false);
    RebuildEPercRows();
    RebuildTDataRows();
    BuildLightPageRows();
}

void TPCBSetupModel::RebuildEPercRows()
{
    BuildChannelRows(Grids.OtherRows().First, Map, kGwEPercKind);
    ++EPercRowsVersion;
}

// Returns the first object of the gateway's list whose type matches the kind, or null.
TZRF8Object *TPCBSetupModel::ChannelKeeper(const TGwChannelKind &kind) const
{
    for (TZRF8Object *o = Prvek.Objects; o; o = o->Dalsi)
        if (o->ObjType == kind.ObjType)
            return o;
    return nullptr;
}

void TPCBSetupModel::LoadEPercChannels()
{
    MergeChannelRows(Grids.OtherRows().First, kGwEPercKind.GwType, ChannelItems(ChannelKeeper(kGwEPercKind)), true);
    RebuildEPercRows();
}

void TPCBSetupModel::LoadTDataChannels()
{
    MergeChannelRows(Grids.OtherRows().First, kGwTDataKind.GwType, ChannelItems(ChannelKeeper(kGwTDataKind)), true);
    RebuildTDataRows();
}

void TPCBSetupModel::SaveEPercChannels()
{
    SaveChannelRows(Grids.OtherRows().First, Map, kGwEPercKind, ChannelKeeper(kGwEPercKind));
}

void TPCBSetupModel::SaveTDataChannels()
{
    SaveChannelRows(Grids.OtherRows().First, Map, kGwTDataKind, ChannelKeeper(kGwTDataKind));
}

void TPCBSetupModel::SetChannelName(TTRIPElement *row, const QString &name)
{
    // An unchanged name returns early and so causes no changed() signal.
    if (!row || row->Popis == name)
        return;
    row->Popis = name;
    Notify();
}

void TPCBSetupModel::SetChannelKind(TTRIPElement *row, int32_t kind)
{
    if (!row || int32_t(row->MBConfigDef() & 0xFF) == (kind & 0xFF))
        return;
    // Only the low byte is replaced: 0x00120034 with kind 5 becomes 0x00120005.
    row->SetMBConfigDef((row->MBConfigDef() & ~0xFFu) | uint32_t(kind & 0xFF));
    Notify();
}

bool TPCBSetupModel::DeleteChannel(TTRIPElement *row)
{
    if (!ChannelDeletable(row, Map))
        return false;
    // Copied now because the row no longer exists when the counter is chosen below.
    const int32_t type = row->MBType;
    // The value panel must let go of the row before it is freed, or it would keep a dangling
    // pointer.
    if (TDataVar.Row() == row)
        TDataVar.setTRIPElement(nullptr);
    // Without this, the next RebuildTDataRows would look for the deleted object's index again.
    if (type == kGwTDataKind.GwType && row->MBIndex == tdataBound_)
        tdataBound_ = -1;
    // Taking the row out of the list and freeing it are separate steps, in this order. After a
    // true result the caller must not use its pointer any more.
    row->Delete(Grids.OtherRows().First);
    delete row;
    ++(type == kGwTDataKind.GwType ? TDataRowsVersion : EPercRowsVersion);
    Notify();
    return true;
}

void TPCBSetupModel::BuildLightPageRows()
{
    // Curves first: plans and zones name them in their values.
    BuildCurveRows(Grids.OtherRows().First, Map, ModbusTemp);
    BuildZoneRows(Grids.OtherRows().First, Map, ModbusTemp);
    BuildDayPlanRows(Grids.OtherRows().First, Map, ModbusTemp);
    ++LightRowsVersion;
}

void TPCBSetupModel::LightPagesToImage()
{
    CurvesToImage(Grids.OtherRows().First, Map, ModbusTemp);
    ZonesToImage(Grids.OtherRows().First, Map, ModbusTemp);
    DayPlansToImage(Grids.OtherRows().First, Map, ModbusTemp);
}

void TPCBSetupModel::RebuildTDataRows()
{
    // Building may replace rows, so the panel is detached first and then bound again by object
    // index, not by the old pointer. If the index is not found, tdataBound_ keeps it and a later
    // rebuild can still bind it.
    TDataVar.setTRIPElement(nullptr);
    BuildTDataRows(Grids.OtherRows().First, Map);
    ++TDataRowsVersion;
    if (tdataBound_ >= 0)
        TDataVar.setTRIPElement(FindTDataRow(Grids.OtherRows().First, tdataBound_));
}

void TPCBSetupModel::BindTDataRow(TTRIPElement *row)
{
    // A null row or one of another type unbinds the panel and leaves -1.
    tdataBound_ = row && row->MBType == int32_t(GwObjType::TData) ? row->MBIndex : -1;
    TDataVar.setTRIPElement(tdataBound_ >= 0 ? row : nullptr);
    Notify();
}

TZRF8Object *TPCBSetupModel::KeyboardObject() const
{
    for (TZRF8Object *o = Prvek.Objects; o; o = o->Dalsi)
        if (o->Index == 1)
            return o;
    return nullptr;
}

bool TPCBSetupModel::MapFits() const { return Map.VarVerValidCode(ModbusAppVariant, ModbusAppVersion) >= 1; }

bool TPCBSetupModel::PageVisible(TGwPage page) const
{
    auto has = [this](int32_t t) { return Map.MBObj(t).Count > 0; };
    // In PLC mode the set of pages is fixed and the register map is not asked.
    if (!ModbusMode) {
        switch (page) {
        case TGwPage::Keyboard:
            return KeyboardObject() != nullptr;
        case TGwPage::PercentEmulator:
        case TGwPage::Listen:
        case TGwPage::Dest:
        case TGwPage::ExportPLC:
            return true;
        default:
            return false;
        }
    }
    switch (page) {
    case TGwPage::Relay:
        return has(1);
    case TGwPage::Roll:
        return has(2);
    case TGwPage::Dimm:
        return has(3);
    case TGwPage::Button:
        return has(4);
    case TGwPage::Contact:
        return has(5);
    case TGwPage::Percent:
        return has(6);
    case TGwPage::AnalogValue:
        return has(7);
    case TGwPage::RData:
        return has(18);
    case TGwPage::Curves:
        return has(10);
    case TGwPage::Zones:
        return has(12);
    case TGwPage::TData:
        return has(19);
    case TGwPage::DayPlan:
        // Either configuration block is enough to show the page.
        return Map.HasCfgBlock(13) || Map.HasCfgBlock(14);
    case TGwPage::Keyboard:
        // Needs both sides: keyboard objects in the map and object 1 in the project's element.
        return has(8) && KeyboardObject();
    case TGwPage::PercentEmulator:
        return has(9);
    case TGwPage::ExportCSV:
        for (int32_t t = 1; t <= GwObjTypeMax; ++t)
            if (Map.MBObj(t).Count >= 1)
                return true;
        return false;
    case TGwPage::Intro:
        return true;
    case TGwPage::RegMap:
        return !Map.TabFile.isEmpty();
    case TGwPage::Listen:
    case TGwPage::Dest:
    case TGwPage::ExportPLC:
        return false;
    }
    // The switch names every page and has no default, so this is reached only by a value outside
    // the enumeration.
    return false;
}

// Mode 0 clears the mark, a positive mode adds its bits (1, then 2, gives 3), and a negative one
// only re-evaluates it: it can show the frame for bits already set but never hides it.
bool TPCBSetupModel::ShowChangedMark(int32_t mode)
{
    if (mode == 0) {
        ChangedBits = 0;
        ChangeFrameVisible = false;
    } else if (mode > 0) {
        ChangedBits |= uint32_t(mode);
        ChangeFrameVisible = true;
    } else {
        ChangeFrameVisible = ChangeFrameVisible || ChangedBits != 0;
    }
    Notify();
    return ChangeFrameVisible;
}

void TPCBSetupModel::EnableModbusButtons(bool enable)
{
    ButtonsEnabled = enable;
    ShowChangedMark(-1);
}

void TPCBSetupModel::Apply()
{
    Kbd.ApplyToChannel(KeyboardObject());
    SaveListenList();
    // The lighting pages and then the grids must be in the image before SaveGwStateToProject, or
    // the project would keep the image from before the user's edits.
    LightPagesToImage();
    Grids.BuildRegImageFromGrids(Map, ModbusTemp, ModbusAppVariant, ModbusAppVersion, VisibilityIndex, UnitID());
    SaveGwStateToProject();
    SaveEPercChannels();
    SaveTDataChannels();
    // Set on each Apply, whether or not a value changed.
    Prvek.ZmenaZobrazeni = true;
}

bool TPCBSetupModel::UnitIDValid() const
{
    bool ok = false;
    const int32_t u = UnitIDText.trimmed().toInt(&ok);
    return ok && u >= 1 && u <= 255;
}

int32_t TPCBSetupModel::UnitID() const
{
    bool ok = false;
    const int32_t u = UnitIDText.trimmed().toInt(&ok);
    // Only text that is not a whole number falls back to 1; "300" comes back as 300, because the
    // range is checked by UnitIDValid alone.
    return ok ? u : 1;
}

void TPCBSetupModel::ShowGwRunState(int32_t state)
{
    // A negative state means no new information: the last known one stays, and the window is
    // refreshed all the same.
    if (state >= 0)
        ModbusAppRunState = state;
    Notify();
}

QString TPCBSetupModel::RunStateHint() const
{
    if (ModbusAppRunState <= 0)
        return QString();
    static const char *paths[] = {"", "TRIP/Config/ModbusSheet/ModbusAppStateRunHint",
                                  "TRIP/Config/ModbusSheet/ModbusAppStateTcpHint",
                                  "TRIP/Config/ModbusSheet/ModbusAppStateUnlockHint"};
    // The state is used as the index into the four paths, so larger values must leave before the
    // lookup.
    if (ModbusAppRunState > 3)
        return QString();
    QString t = LngText(QString::fromLatin1(paths[ModbusAppRunState]));
    // States 2 and 3 also get the sentence about the suspended application.
    if (ModbusAppRunState >= 2)
        t += QLatin1Char(' ') + LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusAppStateSuspended"));
    // "%n" names the gateway in every text of the hint, as the main window's notice names it.
    return t.replace(QLatin1String("%n"), QString::asprintf("%06X", unsigned(Prvek.ID) & 0xFFFFFFu));
}

QString TPCBSetupModel::DebugReadText() const
{
    if (!DebugReadFailure.isEmpty())
        return DebugReadFailure;
    return DebugReadHex.isEmpty() ? QString() : DebugReadHex + QStringLiteral("  ") + DebugReadDec;
}

void TPCBSetupModel::ShowGwRFID(int32_t id)
{
    const int32_t own = Prvek.ID & 0xFFFFFF;
    // Only the low 24 bits are compared, and an ID of 0 or below counts as not read rather than as
    // a mismatch.
    RFIDMismatch = id > 0 && (id & 0xFFFFFF) != own;
    // Compared with the previously reported ID, so a foreign gateway is announced once and not at
    // every read. That is why ModbusDeviceID is assigned only after the prompt.
    if (RFIDMismatch && id != ModbusDeviceID) {
        const QString text = LngText(QStringLiteral("TRIP/Config/ModbusSheet/IDError")) + QLatin1Char('\n') +
                             QStringLiteral("#") + QString::number(own, 16).toUpper().rightJustified(6, u'0') +
                             QStringLiteral(" <==> #") +
                             QString::number(id & 0xFFFFFF, 16).toUpper().rightJustified(6, u'0');
        Prompt().Ask(TPromptKind::Warning, QCoreApplication::applicationName(), text, TPromptAnswer::Ok);
    }
    ModbusDeviceID = id;
    Notify();
}

QString TPCBSetupModel::RFIDText() const
{
    if (ModbusDeviceID <= 0)
        return QStringLiteral("?");
    return QStringLiteral("#") + QString::number(ModbusDeviceID & 0xFFFFFF, 16).toUpper().rightJustified(6, u'0') +
           (RFIDMismatch ? QStringLiteral(" !") : QString());
}

void TPCBSetupModel::ShowGwRTC(int32_t mode)
{
    const uint16_t y = GwRegMapFindReg(Map, GwKey::Year), s = GwRegMapFindReg(Map, GwKey::Second);
    // The clock is usable only as six consecutive registers from year to second, for example 100
    // to 105. A result of 0 from the search means the map has no such register.
    if (!y || !s || s - y != 5) {
        RTC_DeviceTime = 0;
    } else if (mode == -1) {
        RTC_DeviceTime = RTC_LocalTime = 0;
    } else if (mode == 1) {
        TDateTime d = 0, t = 0;
        // Both parts must be valid; register values that form no real date or time clear the
        // reading instead of showing a wrong clock.
        if (TryEncodeDate(ModbusTemp[y], ModbusTemp[y + 1], ModbusTemp[y + 2], d) &&
            TryEncodeTime(ModbusTemp[y + 3], ModbusTemp[y + 4], ModbusTemp[y + 5], 0, t)) {
            RTC_DeviceTime = d + t;
            // The PC time is taken together with the device time, so their difference stays
            // meaningful however much later it is displayed.
            RTC_LocalTime = Clock().now();
        } else {
            RTC_DeviceTime = RTC_LocalTime = 0;
        }
    }
    Notify();
}

TGwRtcView TPCBSetupModel::Rtc() const
{
    const uint16_t y = GwRegMapFindReg(Map, GwKey::Year), s = GwRegMapFindReg(Map, GwKey::Second);
    const bool available = y && s && s - y == 5;
    // Setting the clock is offered only if the map also has the clock's lock register.
    TGwRtcView v = GwRtcCompare(RTC_DeviceTime, RTC_LocalTime, Clock().now(),
                                available && GwRegMapFindReg(Map, GwKey::LockRTC) != 0);
    v.Available = available;
    return v;
}

TGwRtcView GwRtcCompare(double deviceTime, double localTime, double now, bool canSet)
{
    TGwRtcView v;
    v.CanSet = canSet;
    if (deviceTime == 0 && localTime == 0) {
        v.PickerText = QStringLiteral("--:--:-- --.--.----");
        return v;
    }
    // Adds the time passed since the reading, so the device clock runs on without another
    // transfer: read as 10:00:05 at PC time 10:00:00, it shows 10:00:35 at 10:00:30.
    v.PickerText = DateTimeToQDateTime(now - localTime + deviceTime).toString(QStringLiteral("HH:mm:ss d.M.yyyy"));
    // Times are day counts, hence 86400 for seconds; rounding removes the fraction left by the
    // floating-point difference.
    const double diff = std::round((deviceTime - localTime) * 86400.0);
    // More than two hours apart, the reading is called invalid and no difference is spelled out.
    if (std::fabs(deviceTime - localTime) > 2.0 / 24.0) {
        v.DiffText = LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusRTCInvalid"));
        v.DiffColour = 2;
    } else {
        const int64_t a = int64_t(std::fabs(diff));
        // Differences below 10 s give no text. A device 3725 s behind gives "- 1 h 2 min 5s".
        if (a >= 10) {
            QString t = diff < 0 ? QStringLiteral("- ") : QString();
            if (a >= 3600)
                t += QString::number(a / 3600) + QStringLiteral(" h ");
            t +=
                QString::number((a % 3600) / 60) + QStringLiteral(" min ") + QString::number(a % 60) + QLatin1Char('s');
            v.DiffText = t;
        }
        // The limits themselves belong to the milder colour: 60 s is still normal, 600 s still
        // blue, 601 s red.
        v.DiffColour = a > 600 ? 2 : a > 60 ? 1 : 0;
    }
    v.DiffText += QStringLiteral("    (PC: ") +
                  DateTimeToQDateTime(localTime).toString(QStringLiteral("HH:mm:ss d.M.yyyy")) + QLatin1Char(')');
    v.DiffVisible = canSet && deviceTime != 0;
    // Needs more than 10 s, while the text starts at 10 s, so a difference of exactly 10 s is
    // shown without the button.
    v.SetButtonVisible = canSet && deviceTime != 0 && std::fabs(diff) > 10;
    return v;
}

uint32_t GwParseNumber(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    if (t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char('$'))) {
        // Characters after the eighth digit are ignored, so the value fits 32 bits: "#123456789"
        // gives 0x12345678.
        const qulonglong v = t.mid(1, 8).toULongLong(&ok, 16);
        return ok ? uint32_t(v) : 0;
    }
    const qlonglong v = t.toLongLong(&ok, 10);
    // Only the low 32 bits are kept: "-1" gives 0xFFFFFFFF and "4294967296" gives 0. Callers
    // cannot tell a typed 0 from invalid text.
    return ok ? uint32_t(v) : 0;
}
