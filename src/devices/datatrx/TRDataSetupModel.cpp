#include "devices/datatrx/TRDataSetupModel.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devconfig/ElementSetup.h"
#include "devices/datatrx/TRDataValues.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"
#include "model/WindowTitle.h"

#include <QChar>
#include <QLocale>
#include <algorithm>

namespace {

// Byte, mask and shift of each plain field of the DATA configuration.
struct TBits {
    int32_t byte;
    uint8_t mask;
    int32_t shift;
};
constexpr TBits kBits[TTrDataSetupModel::FieldCount] = {
    {2, 0xF0, 4}, // FBaud
    {0, 0, 0},    // FWordFormat: byte 2 bit 1 and byte 3 bit 2
    {2, 0x03, 0}, // FParity
    {2, 0x0C, 2}, // FStopBits
    {3, 0x03, 0}, // FHandshake
    {3, 0x08, 3}, // FBitOrder
    {5, 0x10, 4}, // FEndian
    {3, 0xC0, 6}, // FStartDelim
    {3, 0x30, 4}, // FEndDelim
    {8, 0xFF, 0}, // FStartChar
    {9, 0xFF, 0}, // FEndChar
    {4, 0x0F, 0}, // FIdleTime
    {4, 0xF0, 4}, // FTxBreak
    {5, 0x0F, 0}, // FCrcType
    {5, 0x40, 6}, // FCrcWidth
    {5, 0x20, 5}, // FCrcForm
};

// A time in microseconds as the idle-time and transmit-break lists write it.
QString TimeText(double us)
{
    const QLocale loc;
    if (us < 1000)
        return loc.toString(us, 'f', 1) + QLatin1Char(' ') + QChar(0x00B5) + QStringLiteral("s)");
    const int decimals = us < 10000 ? 2 : us < 100000 ? 1 : 0;
    return loc.toString(us / 1000.0, 'f', decimals) + QStringLiteral(" ms)");
}

} // namespace

TTrDataSetupModel::TTrDataSetupModel(TZRF8Element *element, bool online, int32_t startObjIndex)
    : prvek_(element), online_(online), startObj_(startObjIndex)
{
    const pugi::xml_document *doc = prvek_ ? prvek_->lngSoubor : nullptr;
    doc_ = doc;
    if (!prvek_) {
        commands_ = std::make_unique<TTrDataCommands>(nullptr, doc, false, false);
        return;
    }
    fw0112_ = prvek_->FWVer > 0x0111; // firmware 1.12 and later
    limits_ = TrDataReadLimits(prvek_);
    DeviceName = prvek_->Nazev(-1, false);
    // The objects into the shadows, by type.
    for (TZRF8Object *o = prvek_->Objects; o; o = o->Dalsi) {
        if (o->Index < 0 || o->Index > 7)
            continue;
        const int32_t t = TrDataObjTypeOf(*o);
        const int32_t len = int32_t(o->MemConfig.size());
        if (t == TrDataObjType::Relay && ObjRelayCount < RelaySlots) {
            auto &slot = NastaveniRELAY[size_t(ObjRelayCount)];
            slot[0] = uint8_t(std::min(len, RelaySlotSize - 1));
            std::copy_n(o->MemConfig.begin(), slot[0], slot.begin() + 1);
            relayObj_[size_t(ObjRelayCount++)] = o;
            if (!TrDataValidRelayCfgLen(len))
                invalid_ << LngText(doc, QStringLiteral("TRDATA/ObjData/Config/InvalidRelayCfg"));
        } else if ((t == TrDataObjType::Data || t == TrDataObjType::DataTx) && ObjDataCount < ChannelSlots) {
            const int32_t s = t == TrDataObjType::Data ? 0 : ObjDataCount;
            if (t == TrDataObjType::Data) {
                DataObject = o;
            } else if (s == 0) {
                continue; // channel 0 is the DATA object's
            }
            auto &slot = NastaveniDATA[size_t(s)];
            slot[0] = uint8_t(std::min(len, SlotSize - 1));
            std::copy_n(o->MemConfig.begin(), slot[0], slot.begin() + 1);
            channelObj_[size_t(s)] = o;
            channelNames_[size_t(s)] = prvek_->Nazev(o->Index, false);
            ++ObjDataCount;
            const bool valid = t == TrDataObjType::Data ? TrDataValidDataCfgLen(len) : TrDataValidDataTxCfgLen(len);
            if (!valid)
                invalid_ << LngText(doc, QStringLiteral("TRDATA/ObjData/Config/InvalidDataCfg"));
        }
    }
    TZRF8CfgRecList::DeCodeCfgMem(CfgRec, prvek_, 0);
    if (DataObject)
        TrDataLoadNotes(CfgRec, *DataObject);
    for (int32_t i = 1;; ++i) {
        const TZRF8CfgRecord *r = TrDataRecOfIndex(CfgRec, TrDataRecType::Variable, i);
        if (!r)
            break;
        defaultVarType_ = TrDataVarTypeOf(*r);
    }
    Base.Load(prvek_);
    commands_ = std::make_unique<TTrDataCommands>(prvek_, doc, fw0112_, IsDbgFcnEnabled());
    commands_->SetOnline(online_);
    commands_->SetRecords(&CfgRec, limits_);
    for (int32_t ch = 0; ch < ChannelSlots; ++ch)
        if (TxChannelExists(ch))
            tx_[size_t(ch)] = std::make_unique<TTRDATATXCFG>(*this, ch);
}

TTrDataSetupModel::~TTrDataSetupModel() = default;

int32_t TTrDataSetupModel::CfgMemSize() const { return prvek_ ? prvek_->MemConfig.Length : 0; }

bool TTrDataSetupModel::PageVisible(TPage page, bool advanced) const
{
    switch (page) {
    case PageTest:
        return online_ || advanced;
    case PageVars:
        return limits_.MaxVar > 0 && limits_.MaxVarLen > 0;
    case PageTxMsgs:
        return limits_.MaxTxMsg > 0;
    case PageRxMsgs:
        return limits_.MaxRxMsg > 0;
    case PageRaw:
        return advanced;
    default:
        return true;
    }
}

TTrDataSetupModel::TPage TTrDataSetupModel::StartPage() const
{
    if (online_ && startObj_ > 99 && PageVisible(PageTest, false))
        return PageTest;
    const TZRF8Object *o = prvek_ ? prvek_->ObjectOfIndex(startObj_) : nullptr;
    if (o && TrDataObjTypeOf(*o) == TrDataObjType::DataTx)
        return PageTxSetup;
    return PageConfig;
}

bool TTrDataSetupModel::AnyChange() const
{
    return ChangeLabels || ChangeConfig || ChangeObjDATA || ChangeObjRELAY || ChangeCfgMem || Base.Changed;
}

void TTrDataSetupModel::SetDeviceName(const QString &name)
{
    DeviceName = name.left(32);
    ChangeLabels = true;
}

TZRF8Object *TTrDataSetupModel::ChannelObject(int32_t channel) const
{
    return channel >= 0 && channel < ChannelSlots ? channelObj_[size_t(channel)] : nullptr;
}

void TTrDataSetupModel::SetChannelName(int32_t channel, const QString &name)
{
    if (!ChannelObject(channel))
        return;
    channelNames_[size_t(channel)] = name.left(32);
    ChangeLabels = true;
}

// ---- transmit channels ----

bool TTrDataSetupModel::TxChannelExists(int32_t txIndex) const
{
    return ChannelObject(txIndex) != nullptr && NastaveniDATA[size_t(txIndex)][0] > 0;
}

uint8_t TTrDataSetupModel::TxCfgByte(int32_t txIndex, int32_t byte) const
{
    if (!TxChannelExists(txIndex) || byte < 0 || byte >= NastaveniDATA[size_t(txIndex)][0])
        return 0;
    return NastaveniDATA[size_t(txIndex)][size_t(1 + byte)];
}

void TTrDataSetupModel::SetTxCfgByte(int32_t txIndex, int32_t byte, uint8_t value)
{
    if (!TxChannelExists(txIndex) || byte < 0 || byte >= NastaveniDATA[size_t(txIndex)][0])
        return;
    NastaveniDATA[size_t(txIndex)][size_t(1 + byte)] = value;
}

QString TTrDataSetupModel::TxMsgText(int32_t n) const { return TrDataTxMsgText(doc_, CfgRec, n); }

TTRDATATXCFG *TTrDataSetupModel::TxCfg(int32_t channel) const
{
    return channel >= 0 && channel < ChannelSlots ? tx_[size_t(channel)].get() : nullptr;
}

TTrDataTxGroupView TTrDataSetupModel::TxGroupView(int32_t channel) const
{
    TTRDATATXCFG *tx = TxCfg(channel);
    if (!tx)
        return {};
    // The shadow may have changed under it (a preset, the dialog): read it again.
    tx->LoadFromConfig(channel);
    return tx->grUpdateConfig();
}

int32_t TTrDataSetupModel::TxOnOff(int32_t channel)
{
    TTRDATATXCFG *tx = TxCfg(channel);
    if (!tx)
        return -1;
    tx->LoadFromConfig(channel);
    if (tx->TxEnabled()) {
        SetTxCfgByte(channel, 1, uint8_t(TxCfgByte(channel, 1) & ~0x10));
        ChangeObjDATA = true;
        return 0;
    }
    return tx->ShowEditor(channel);
}

int32_t TTrDataSetupModel::TxSource(int32_t channel)
{
    TTRDATATXCFG *tx = TxCfg(channel);
    return tx ? tx->ShowEditor(channel) : -1;
}

void TTrDataSetupModel::TxCopySourceName(int32_t channel)
{
    if (TxCfg(channel))
        SetChannelName(channel, TxGroupView(channel).VarName);
}

// ---- the DATA configuration ----

QString TTrDataSetupModel::DataCfgHex() const
{
    return BytesToHexStr(NastaveniDATA[0].data() + 1, DataCfgLen(), QStringLiteral(" "));
}

void TTrDataSetupModel::SetDataBits(int32_t byte, uint8_t mask, int32_t value)
{
    if (byte >= DataCfgLen())
        return;
    uint8_t &b = NastaveniDATA[0][size_t(1 + byte)];
    b = uint8_t((b & ~mask) | (value & mask));
    ChangeObjDATA = true;
}

int32_t TTrDataSetupModel::Field(TField f) const
{
    if (f == FWordFormat)
        return (DataByte(2) & 0x02) | (DataByte(3) & 0x04);
    if (f == FEndian && !fw0112_)
        return 0; // older firmware sends big-endian whatever the bit says
    const TBits &b = kBits[f];
    return (DataByte(b.byte) & b.mask) >> b.shift;
}

void TTrDataSetupModel::SetField(TField f, int32_t value)
{
    if (!FieldEnabled(f))
        return;
    if (f == FWordFormat) {
        SetDataBits(2, 0x02, value & 0x02);
        SetDataBits(3, 0x04, value & 0x04);
        if ((value & 0x02) && (DataByte(2) & 0x01) == 0)
            SetDataBits(2, 0x01, 0); // even parity when parity appears
        return;
    }
    const TBits &b = kBits[f];
    SetDataBits(b.byte, b.mask, value << b.shift);
}

bool TTrDataSetupModel::FieldEnabled(TField f) const
{
    if (DataCfgLen() < TrDataCfg::DataLen || ProtocolLocked())
        return false;
    switch (f) {
    case FParity:
        return (DataByte(2) & 0x02) != 0;
    case FEndian:
        return fw0112_;
    case FStartChar:
        return Field(FStartDelim) == 3 || Field(FEndDelim) == 2;
    case FEndChar:
        return Field(FStartDelim) == 3 || Field(FEndDelim) == 3;
    default:
        return true;
    }
}

TTrDataSetupModel::TEntries TTrDataSetupModel::ProtocolEntries(const pugi::xml_document *doc) const
{
    TEntries v{{0, LngText(doc, QStringLiteral("ObjData/Config/ProtocolCS"))},
               {128, LngText(doc, QStringLiteral("ObjData/Config/ProtocolFactory"))}};
    const int32_t code = Protocol();
    if (std::none_of(v.begin(), v.end(), [&](const auto &e) { return e.first == code; })) {
        const int32_t value = code | 0x80;
        auto known = std::find_if(v.begin(), v.end(), [&](const auto &e) { return e.first == value; });
        QString text =
            known != v.end() ? known->second : LngText(doc, QStringLiteral("ObjData/Config/ProtocolUnknown"));
        if (!(code & 0x80))
            text = LngText(doc, QStringLiteral("ObjData/Config/ProtocolChanged")) + QLatin1Char(' ') + text;
        v.emplace_back(value, text);
    }
    return v;
}

void TTrDataSetupModel::Unlock()
{
    if (ProtocolLocked()) {
        NastaveniDATA[0][1 + 14] &= 0x7F;
        ChangeObjDATA = true;
    }
}

void TTrDataSetupModel::ChooseProtocol(int32_t code)
{
    if (!TrDataIsPresetProtocol(code))
        return;
    std::vector<uint8_t> cfg(NastaveniDATA[0].begin() + 1, NastaveniDATA[0].begin() + 1 + DataCfgLen());
    if (!TrDataApplyPreset(cfg, code))
        return;
    std::copy(cfg.begin(), cfg.end(), NastaveniDATA[0].begin() + 1);
    ChangeObjDATA = true;
}

TTrDataSetupModel::TEntries TTrDataSetupModel::BaudEntries(const pugi::xml_document *doc) const
{
    TEntries v;
    const QString unit = LngText(doc, QStringLiteral("ObjData/Config/BaudRateUnit"));
    for (int32_t i = 0; i < 11; ++i) {
        const int32_t rate = TrDataBaudRate(i);
        const QString text = rate >= 1000 ? QString::number(rate / 1000) + QLatin1Char(' ') +
                                                QString::number((rate % 1000) / 100) + QStringLiteral("00")
                                          : QString::number(rate);
        v.emplace_back(i, text + QLatin1Char(' ') + unit);
    }
    return v;
}

double TTrDataSetupModel::ActIdleTime() const
{
    const int32_t rate = TrDataBaudRate(Field(FBaud));
    const double bit = rate > 0 ? 1000000.0 / rate : 1000.0;
    const int32_t n = TrDataIdleTime(Field(FIdleTime));
    return n <= 5000 ? n * bit : double(n);
}

TTrDataSetupModel::TEntries TTrDataSetupModel::IdleTimeEntries() const
{
    const int32_t rate = TrDataBaudRate(Field(FBaud));
    const double bit = rate > 0 ? 1000000.0 / rate : 1000.0;
    TEntries v;
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t n = TrDataIdleTime(i);
        v.emplace_back(i, n <= 5000 ? QString::number(n) + QStringLiteral("*b (") + TimeText(n * bit)
                                    : QString::number(n / 1000) + QStringLiteral(" ms"));
    }
    return v;
}

TTrDataSetupModel::TEntries TTrDataSetupModel::TxBreakEntries() const
{
    const double idle = ActIdleTime();
    TEntries v;
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t n = TrDataTxBreak(i);
        v.emplace_back(i, n <= 5000 ? QString::number(n) + QStringLiteral(" % (") + TimeText(n * idle / 100.0)
                                    : QString::number(n / 1000) + QStringLiteral(" ms"));
    }
    return v;
}

QString TTrDataSetupModel::CrcText(int32_t at) const
{
    const int32_t v = Crc16() ? (DataByte(at) << 8) | DataByte(at + 1) : DataByte(at + 1);
    return QStringLiteral("0x") + QStringLiteral("%1").arg(v, Crc16() ? 4 : 2, 16, QLatin1Char('0')).toUpper();
}

void TTrDataSetupModel::CommitCrc(int32_t at, const QString &text)
{
    if (!FieldEnabled(FCrcType))
        return;
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const int32_t width = Crc16() ? 6 : 4;
        while (t.size() < width)
            t += QLatin1Char('0');
        t = t.mid(2);
    }
    bool ok = false;
    uint32_t v = t.toUInt(&ok, 16);
    if (!ok)
        v = 0;
    if (Crc16())
        SetDataBits(at, 0xFF, int32_t((v >> 8) & 0xFF));
    SetDataBits(at + 1, 0xFF, int32_t(v & 0xFF));
}

// ---- records ----

TTrDataMemUse TTrDataSetupModel::MemUse() const
{
    if (!prvek_)
        return {};
    return TrDataMemUse(CfgRec, prvek_->MemConfig);
}

void TTrDataSetupModel::RecordsChanged()
{
    ChangeCfgMem = true;
    TrDataRenumber(CfgRec);
    commands_->SetRecords(&CfgRec, limits_);
}

int32_t TTrDataSetupModel::MsgLimit(int32_t type) const
{
    return type == TrDataRecType::TxMsg ? limits_.MaxTxMsg : type == TrDataRecType::RxMsg ? limits_.MaxRxMsg : 0;
}

int32_t TTrDataSetupModel::MsgCount(int32_t type) const
{
    int32_t n = 0;
    for (const TZRF8CfgRecord *r = CfgRec.First(); r; r = r->Dalsi())
        n += r->GetRecType() == type;
    return n;
}

int32_t TTrDataSetupModel::VarCount() const
{
    return std::min<int32_t>(MsgCount(TrDataRecType::Variable), limits_.MaxVar);
}

TZRF8CfgRecord *TTrDataSetupModel::AddVariable()
{
    if (!CanAddVar())
        return nullptr;
    const int32_t next = VarCount() + 1;
    TZRF8CfgRecord *rec = TrDataRecOfIndex(CfgRec, TrDataRecType::Variable, next);
    if (!rec)
        rec = TZRF8CfgRecList::AddRec(CfgRec, TrDataRecType::Variable, limits_.MaxVar);
    if (!rec)
        return nullptr;
    TTrDataVariable var;
    var.Type = defaultVarType_;
    var.Initial = TrDataVarLimit(var.Type, TrDataLimitKind::Initial);
    var.Minimum = TrDataVarLimit(var.Type, TrDataLimitKind::Minimum);
    var.Maximum = TrDataVarLimit(var.Type, TrDataLimitKind::Maximum);
    TrDataWriteVariable(*rec, var);
    rec->Note.clear();
    RecordsChanged();
    return rec;
}

void TTrDataSetupModel::RemoveVariable()
{
    TZRF8CfgRecord *rec = TrDataRecOfIndex(CfgRec, TrDataRecType::Variable, VarCount());
    if (!rec)
        return;
    TZRF8CfgRecList::DeleteRec(CfgRec, rec);
    RecordsChanged();
}

TZRF8CfgRecord *TTrDataSetupModel::AddMsg(int32_t type)
{
    if (!CanAddMsg(type))
        return nullptr;
    TZRF8CfgRecord *rec = TZRF8CfgRecList::AddRec(CfgRec, type, MsgLimit(type));
    if (rec)
        RecordsChanged();
    return rec;
}

TZRF8CfgRecord *TTrDataSetupModel::CloneMsg(TZRF8CfgRecord *rec)
{
    if (!rec)
        return nullptr;
    TZRF8CfgRecord *copy = TrDataCloneMsg(CfgRec, *rec, MsgLimit(rec->GetRecType()));
    if (copy)
        RecordsChanged();
    return copy;
}

void TTrDataSetupModel::DeleteMsg(TZRF8CfgRecord *&rec)
{
    if (!rec)
        return;
    TrDataDeleteMsg(CfgRec, rec);
    RecordsChanged();
}

bool TTrDataSetupModel::RawLocked(const TZRF8CfgRecord *rec)
{
    return rec && rec->GetRecType() == TrDataRecType::Header && rec->Index <= 1;
}

TZRF8CfgRecord *TTrDataSetupModel::AddRaw(int32_t type)
{
    TZRF8CfgRecord *rec = TZRF8CfgRecList::AddRec(CfgRec, type & 7, 255);
    if (rec)
        RecordsChanged();
    return rec;
}

void TTrDataSetupModel::ClearRaw(TZRF8CfgRecord *rec)
{
    if (!rec || RawLocked(rec))
        return;
    rec->SetRecType(rec->GetRecType(), true, 1, 0);
    RecordsChanged();
}

void TTrDataSetupModel::RemoveRaw(TZRF8CfgRecord *&rec)
{
    if (!rec || RawLocked(rec))
        return;
    TZRF8CfgRecList::DeleteRec(CfgRec, rec);
    RecordsChanged();
}

void TTrDataSetupModel::SetRawDisabled(TZRF8CfgRecord *rec, bool disabled)
{
    if (!rec || RawLocked(rec))
        return;
    rec->SetRecDisable(disabled ? 1 : 0);
    RecordsChanged();
}

void TTrDataSetupModel::SetRawHeaderHex(TZRF8CfgRecord *rec, const QString &text)
{
    if (!rec || RawLocked(rec))
        return;
    uint8_t buf[256] = {};
    const int32_t n = std::clamp(HexTextToBytes(text.toUpper().toLatin1(), buf, false, 14), 0, 14);
    const std::vector<uint8_t> data = rec->iData;
    rec->SetHeaderLen(n + 1);
    rec->iHeaderData.assign(buf, buf + n);
    rec->WriteData(data.data(), int32_t(data.size()));
    RecordsChanged();
}

void TTrDataSetupModel::SetRawDataHex(TZRF8CfgRecord *rec, const QString &text)
{
    if (!rec || RawLocked(rec))
        return;
    uint8_t buf[256] = {};
    const int32_t room = TrDataMaxRecordData - rec->GetHeaderLen();
    const int32_t n = std::clamp(HexTextToBytes(text.toUpper().toLatin1(), buf, false, room), 0, room);
    rec->WriteData(buf, n);
    RecordsChanged();
}

void TTrDataSetupModel::SetRawDataAscii(TZRF8CfgRecord *rec, const QString &text)
{
    if (!rec || RawLocked(rec))
        return;
    const QByteArray b = UnescapeCStr(text.toLatin1()).left(TrDataMaxRecordData - rec->GetHeaderLen());
    rec->WriteData(reinterpret_cast<const uint8_t *>(b.constData()), int32_t(b.size()));
    RecordsChanged();
}

QString TTrDataSetupModel::RawAsciiText(const TZRF8CfgRecord *rec)
{
    if (!rec)
        return QString();
    QByteArray b;
    for (uint8_t c : rec->iData)
        b.append(c == 0 ? '_' : char(c));
    return QString::fromLatin1(EscapeCStr(b, 254));
}

// ---- OK ----

TTrDataSetupModel::TApplyResult TTrDataSetupModel::Apply()
{
    TApplyResult r;
    if (!prvek_)
        return r;
    // The records first: when they do not fit, nothing is written at all.
    if (ChangeCfgMem) {
        r.Use = MemUse();
        if (!r.Use.Fits()) {
            r.Ok = false;
            return r;
        }
    }
    if (ChangeLabels) {
        prvek_->NastavNazev(-1, DeviceName);
        for (int32_t ch = 0; ch < ChannelSlots; ++ch)
            if (TZRF8Object *o = channelObj_[size_t(ch)])
                prvek_->NastavNazev(o->Index, channelNames_[size_t(ch)]);
    }
    if (ChangeObjRELAY)
        for (int32_t i = 0; i < ObjRelayCount; ++i) {
            TZRF8Object *o = relayObj_[size_t(i)];
            const auto &slot = NastaveniRELAY[size_t(i)];
            const size_t n = std::min<size_t>(o->MemConfig.size(), slot[0]);
            std::copy_n(slot.begin() + 1, n, o->MemConfig.begin());
            o->MemConfigState = MemState::Changed;
        }
    if (ChangeCfgMem && DataObject)
        TrDataSaveNotes(CfgRec, *DataObject, limits_);
    if (ChangeObjDATA)
        for (int32_t ch = 0; ch < ChannelSlots; ++ch) {
            TZRF8Object *o = channelObj_[size_t(ch)];
            if (!o)
                continue;
            const auto &slot = NastaveniDATA[size_t(ch)];
            const size_t n = std::min<size_t>(o->MemConfig.size(), slot[0]);
            std::copy_n(slot.begin() + 1, n, o->MemConfig.begin());
            o->MemConfigState = MemState::Changed;
        }
    if (ChangeConfig || Base.Changed) {
        TCommonBaseSetup setup;
        // "Ovl" is the element box's own: cleared, manual control is not allowed.
        Base.AddTo(setup, *prvek_, Base.ManControl);
        ApplyCommonBaseSetup(*prvek_, setup);
    }
    if (ChangeCfgMem) {
        r.Use = TrDataEncodeRecords(CfgRec, *prvek_);
        r.Ok = r.Use.Fits();
    }
    prvek_->ZmenaZobrazeni = true;
    return r;
}

QString TTrDataSetupModel::TxWindowTitle(const QString &what) const
{
    return prvek_ ? DeviceWindowTitle(*prvek_, what) : what;
}
