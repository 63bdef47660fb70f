/*
 * Reads and writes the bytes of variable and message records, keeps their notes in the DATA
 * object's subchannels and works out the memory a chain needs. The functions hold no state: they
 * work on the chain the caller passes in, or decode one from an element for a single query. Notes
 * are keyed by type and index, so loading them renumbers the chain first. The last part checks
 * lengths of object configurations and looks up their settings.
 */
#include "devices/datatrx/TRDataRecords.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataValues.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "model/Object.h"

#include <algorithm>

namespace {

// Flags in a variable's first header byte for the initial value, minimum and maximum, in this
// order; each one set means four more header bytes. The low five bits hold the type.
constexpr int32_t kVarFlags[3] = {0x80, 0x40, 0x20};

uint32_t readBE(const std::vector<uint8_t> &b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

void putBE(std::vector<uint8_t> &b, uint32_t v)
{
    b.push_back(uint8_t(v >> 24));
    b.push_back(uint8_t(v >> 16));
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

// The enumeration's count, 0 when the data holds none.
int32_t enumCount(const TZRF8CfgRecord &rec)
{
    // The data starts either with a count of 1 to 31 or directly with the name. A name beginning
    // with "A" has 65 there and so counts as no enumeration.
    const int32_t n = rec.GetData(0, 0);
    return (n >= 1 && n <= 31) ? n : 0;
}

int32_t enumValueBytes(int32_t type) { return type == TrDataVarType::MsgId ? 1 : 4; }

// Matches the empty record TrDataDeleteMsg() leaves in place of a message, which TrDataCloneMsg()
// fills again. The header length counts the type byte, so 1 means no further header bytes.
bool isEmptyPlaceholder(const TZRF8CfgRecord &r)
{
    return (r.iHeader & 0x80) != 0 && r.GetHeaderLen() <= 1 && r.iData.empty();
}

// One row for each preset protocol code from 128 to 130.
constexpr uint8_t kPresets[3][14] = {
    {0x18, 0x80, 0x30, 0x50, 0x82, 0x00, 0x01, 0x00, 0x3A, 0x0A, 0x00, 0x00, 0xFF, 0x00},
    {0x18, 0x9C, 0x00, 0x40, 0x52, 0x02, 0x03, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00},
    {0x18, 0x9C, 0x00, 0xB0, 0xA2, 0x40, 0x03, 0x00, 0x3A, 0x0D, 0x00, 0x00, 0xFF, 0xFC},
};

constexpr int32_t kBaud[14] = {1200,  2400,  4800,   9600,   14400,  19200,  28800,
                               38400, 57600, 115200, 128000, 153600, 230400, 256000};
constexpr int32_t kIdle[16] = {1, 8, 10, 20, 30, 40, 60, 80, 100, 200, 500, 1000, 10000, 50000, 100000, 500000};
constexpr int32_t kBreak[16] = {0, 25, 50, 75, 100, 105, 110, 120, 150, 200, 500, 1000, 10000, 50000, 100000, 500000};

} // namespace

// ---- header record ----

TTrDataLimits TrDataReadLimits(const TZRF8CfgRecList &records)
{
    TTrDataLimits l;
    const TZRF8CfgRecord *h = TrDataRecOfIndex(records, TrDataRecType::Header, 1);
    if (!h)
        return l;
    // A header byte the record lacks counts as 255, whereas a missing header record keeps the
    // defaults of TTrDataLimits.
    l.MaxTxMsg = uint8_t(h->GetHeaderData(0, 255));
    l.MaxRxMsg = uint8_t(h->GetHeaderData(1, 255));
    l.MaxVar = uint8_t(h->GetHeaderData(2, 255));
    l.MaxFrameLen = uint8_t(h->GetHeaderData(3, 255));
    l.MaxParam = uint8_t(h->GetHeaderData(4, 255));
    l.MaxVarLen = uint8_t(h->GetHeaderData(5, 255));
    return l;
}

TTrDataLimits TrDataReadLimits(TZRF8Element *element)
{
    if (!element)
        return {};
    TZRF8CfgRecList chain;
    TZRF8CfgRecList::DeCodeCfgMem(chain, element, 0);
    return TrDataReadLimits(chain);
}

bool TrDataHasHeader(const TZRF8CfgRecList &records)
{
    return TrDataRecOfIndex(records, TrDataRecType::Header, 1) != nullptr;
}

// ---- records by index ----

TZRF8CfgRecord *TrDataRecOfIndex(const TZRF8CfgRecList &records, int32_t type, int32_t n)
{
    return n < 1 ? nullptr : TZRF8CfgRecList::GetRecOfIndex(records, type, n);
}

void TrDataRenumber(TZRF8CfgRecList &records)
{
    // Counts each type separately in chain order: records of types 3, 1, 3 get the indexes 1, 1,
    // 2.
    int32_t perType[8] = {};
    for (TZRF8CfgRecord *r = records.First(); r; r = r->Dalsi())
        r->Index = ++perType[r->GetRecType()];
}

// ---- variable records ----

int32_t TrDataVarTypeOf(const TZRF8CfgRecord &rec) { return rec.GetHeaderData(0, 0) & 0x1F; }

// Values are packed without gaps, so a position depends on which earlier flags are set. With the
// flags 0xA0 (initial and maximum) the maximum starts at header byte 5, right after the initial
// value at 1. A value that is absent or cut off is taken from the type's limits, whose kinds lie
// 10 apart.
uint32_t TrDataVarValue(const TZRF8CfgRecord &rec, int32_t which)
{
    const int32_t type = TrDataVarTypeOf(rec);
    const int32_t flags = rec.GetHeaderData(0, 0);
    if (which < 0 || which > 2)
        return 0;
    size_t pos = 1;
    for (int32_t i = 0; i < which; ++i)
        if (flags & kVarFlags[i])
            pos += 4;
    if ((flags & kVarFlags[which]) && pos + 4 <= rec.iHeaderData.size())
        return readBE(rec.iHeaderData, pos);
    return TrDataVarLimit(type, TrDataLimitKind::Initial + 10 * which);
}

std::vector<uint32_t> TrDataVarEnum(const TZRF8CfgRecord &rec)
{
    std::vector<uint32_t> values;
    const int32_t n = enumCount(rec);
    const int32_t size = enumValueBytes(TrDataVarTypeOf(rec));
    for (int32_t i = 0; i < n; ++i) {
        const size_t at = size_t(1 + i * size);
        if (at + size_t(size) > rec.iData.size())
            break; // a cut record: keep what is there
        values.push_back(size == 1 ? rec.iData[at] : readBE(rec.iData, at));
    }
    return values;
}

QString TrDataVarName(const TZRF8CfgRecord &rec)
{
    const int32_t n = enumCount(rec);
    // The name follows the enumeration: three four-byte values put it at 13, three message ids at
    // 4, none at 0.
    const size_t from = n ? size_t(1 + n * enumValueBytes(TrDataVarTypeOf(rec))) : 0;
    if (from >= rec.iData.size())
        return QString();
    return AnsiToStr(
        QByteArray(reinterpret_cast<const char *>(rec.iData.data() + from), qsizetype(rec.iData.size() - from)));
}

TTrDataVariable TrDataReadVariable(const TZRF8CfgRecord &rec)
{
    TTrDataVariable v;
    v.Type = TrDataVarTypeOf(rec);
    v.Initial = TrDataVarValue(rec, 0);
    v.Minimum = TrDataVarValue(rec, 1);
    v.Maximum = TrDataVarValue(rec, 2);
    v.Enum = TrDataVarEnum(rec);
    v.Name = TrDataVarName(rec);
    return v;
}

void TrDataWriteVariable(TZRF8CfgRecord &rec, const TTrDataVariable &var)
{
    const int32_t type = var.Type & 0x1F;
    const bool numeric = TrDataIsNumericType(type);
    const bool withEnum = numeric && !var.Enum.empty();
    std::vector<uint8_t> header{uint8_t(type)};
    // Leaves out a value equal to the type's default, which TrDataVarValue() supplies again on
    // reading. The calls must run in the order initial, minimum, maximum, because the reader finds
    // a value by counting the flags before it.
    auto store = [&](int32_t which, uint32_t value) {
        if (value == TrDataVarLimit(type, TrDataLimitKind::Initial + 10 * which))
            return;
        header[0] |= uint8_t(kVarFlags[which]);
        putBE(header, value);
    };
    if (numeric) {
        store(0, var.Initial);
        if (!withEnum) {
            store(1, var.Minimum);
            store(2, var.Maximum);
        }
    }
    std::vector<uint8_t> data;
    if (withEnum) {
        // enumCount() would read a count above 31 as no enumeration, so further values are
        // dropped.
        const size_t k = std::min<size_t>(var.Enum.size(), 31);
        data.push_back(uint8_t(k));
        for (size_t i = 0; i < k; ++i) {
            if (type == TrDataVarType::MsgId)
                data.push_back(uint8_t(var.Enum[i]));
            else
                putBE(data, var.Enum[i]);
        }
    }
    // The header length includes the type byte. With a stored initial value (5 header bytes) and
    // three four-byte enumeration values (13 data bytes), h is 6 and the name gets at most
    // TrDataMaxRecordData - 19 bytes.
    const int32_t h = int32_t(header.size()) + 1;
    const QByteArray name = StrToAnsi(var.Name);
    const int32_t room = std::max(0, TrDataMaxRecordData - h - int32_t(data.size()));
    data.insert(data.end(), name.begin(), name.begin() + std::min<qsizetype>(name.size(), room));

    rec.SetRecType(TrDataRecType::Variable, false, h, 0);
    rec.iHeaderData = header;
    rec.WriteData(data.data(), int32_t(data.size()));
    rec.Note = AnsiToStr(name.left(room));
    rec.Change = true;
}

int32_t TrDataMemVarType(TZRF8Element *element, int32_t n)
{
    if (!element || n < 1)
        return -1;
    const int32_t b = TZRF8CfgRecList::SearchCfgRecAndReadHeaderByte(element, 0, TrDataRecType::Variable, n, 0, -1);
    return b < 0 ? -1 : (b & 0x1F);
}

// Succeeds only when the record stores a minimum or a maximum (flags 0x40 and 0x20); if just one
// is stored, the other is the type's limit. On false both outputs stay as they were.
bool TrDataMemVarRange(TZRF8Element *element, int32_t n, uint32_t &minimum, uint32_t &maximum)
{
    const int32_t type = TrDataMemVarType(element, n);
    if (type < TrDataVarType::UInt32 || type > TrDataVarType::Float)
        return false;
    TZRF8CfgRecList chain;
    TZRF8CfgRecList::DeCodeCfgMem(chain, element, 0);
    const TZRF8CfgRecord *rec = TrDataRecOfIndex(chain, TrDataRecType::Variable, n);
    if (!rec || !(rec->GetHeaderData(0, 0) & 0x60))
        return false;
    minimum = TrDataVarValue(*rec, 1);
    maximum = TrDataVarValue(*rec, 2);
    return true;
}

// ---- message records ----

int32_t TrDataTxParam(const TZRF8CfgRecord &rec, int32_t param) { return rec.GetHeaderData(param, 0); }

void TrDataSetMsgHeader(TZRF8CfgRecord &rec, const std::vector<uint8_t> &header)
{
    // Trailing zeros need no storage, since TrDataTxParam() reads a missing header byte as 0: {5,
    // 0, 3, 0, 0} keeps three bytes and gets header length 4. Bytes after the 14th are dropped.
    size_t n = std::min<size_t>(header.size(), 14);
    while (n > 0 && header[n - 1] == 0)
        --n;
    rec.SetHeaderLen(int32_t(n) + 1);
    for (size_t i = 0; i < n; ++i)
        rec.SetHeaderData(int32_t(i), header[i]);
    rec.Change = true;
}

// Removes the record only when no later one in the chain has its type. Otherwise it stays as a
// disabled, empty record, so that the messages behind it keep their indexes: deleting message 2 of
// 3 leaves message 3 at index 3.
void TrDataDeleteMsg(TZRF8CfgRecList &records, TZRF8CfgRecord *&rec)
{
    if (!rec)
        return;
    const int32_t type = rec->GetRecType();
    bool last = true;
    for (const TZRF8CfgRecord *r = rec->Dalsi(); r; r = r->Dalsi())
        if (r->GetRecType() == type)
            last = false;
    if (last) {
        TZRF8CfgRecList::DeleteRec(records, rec);
        return;
    }
    rec->SetRecType(type, true, 1, 0);
    rec->Note.clear();
    rec->Change = true;
    rec = nullptr;
}

TZRF8CfgRecord *TrDataCloneMsg(TZRF8CfgRecList &records, const TZRF8CfgRecord &source, int32_t maxIndex)
{
    const int32_t type = source.GetRecType();
    // The first empty record of the type is reused before the chain grows. Null is returned when
    // AddRec() gives no record either.
    TZRF8CfgRecord *target = nullptr;
    for (TZRF8CfgRecord *r = records.First(); r && !target; r = r->Dalsi())
        if (r != &source && r->GetRecType() == type && isEmptyPlaceholder(*r))
            target = r;
    if (!target)
        target = TZRF8CfgRecList::AddRec(records, type, maxIndex);
    if (!target)
        return nullptr;
    target->CloneFrom(&source);
    // The copy is enabled even when the source is disabled.
    target->SetRecDisable(0);
    target->Change = true;
    return target;
}

QString TrDataTxMsgText(const pugi::xml_document *doc, const TZRF8CfgRecList &records, int32_t n)
{
    const QString head = QString::number(n) + QStringLiteral(" - ");
    const TZRF8CfgRecord *r = TrDataRecOfIndex(records, TrDataRecType::TxMsg, n);
    if (!r)
        return head + LngText(doc, QStringLiteral("ObjData/Control/MsgUnknownIndex"));
    return head + r->Note + QStringLiteral(" [") + r->ReadStringEx(ZRF8crsAUTO, true) + QLatin1Char(']');
}

// ---- notes ----

int32_t TrDataNoteCode(int32_t type, int32_t n) { return -(1000 * type + n); }

void TrDataLoadNotes(TZRF8CfgRecList &records, const TZRF8Object &dataObject)
{
    TrDataRenumber(records);
    for (TZRF8CfgRecord *r = records.First(); r; r = r->Dalsi()) {
        const int32_t t = r->GetRecType();
        if (t < TrDataRecType::TxMsg || t > TrDataRecType::Variable)
            continue;
        const TZRF8SubChannel *s = TZRF8SubChannel::Find(dataObject.SubChannel, TrDataNoteCode(t, r->Index));
        r->Note = s ? s->Popis : QString();
    }
}

void TrDataSaveNotes(const TZRF8CfgRecList &records, TZRF8Object &dataObject, const TTrDataLimits &limits)
{
    const int32_t limit[4] = {0, limits.MaxTxMsg, limits.MaxRxMsg, limits.MaxVar};
    for (int32_t t = TrDataRecType::TxMsg; t <= TrDataRecType::Variable; ++t)
        for (int32_t n = 1; n <= limit[t]; ++n) {
            // An index without a record or note loses its subchannel, so the note of a deleted
            // message does not come back with TrDataLoadNotes().
            const TZRF8CfgRecord *r = TrDataRecOfIndex(records, t, n);
            if (r && !r->Note.isEmpty())
                dataObject.SetSubChannel(TrDataNoteCode(t, n), 0, r->Note);
            else
                dataObject.DeleteSubChannel(TrDataNoteCode(t, n));
        }
}

// ---- writing the chain ----

TTrDataMemUse TrDataMemUse(const TZRF8CfgRecList &records, const TZRF8Mem &mem)
{
    // With Size 256, 255 used bytes fit and 256 give -1. Records of length 1 or less and
    // MemConsist records are not counted.
    TTrDataMemUse use;
    use.Size = mem.Usable();
    int32_t bytes = 0;
    for (const TZRF8CfgRecord *r = records.First(); r; r = r->Dalsi())
        if (r->iRecLen > 1 && r->GetRecType() != TrDataRecType::MemConsist)
            bytes += r->iRecLen;
    use.Used = bytes + 6 + 4; // the address and end framing records
    // The encoder keeps the memory's last byte free.
    use.Result = use.Used <= use.Size - 1 ? use.Used : -1;
    return use;
}

TTrDataMemUse TrDataEncodeRecords(TZRF8CfgRecList &records, TZRF8Element &element)
{
    TTrDataMemUse use = TrDataMemUse(records, element.MemConfig);
    use.Result = TZRF8CfgRecList::EnCodeCfgMem(records, &element, 0);
    return use;
}

// ---- object configurations ----

bool TrDataValidDataCfgLen(int32_t len) { return len == TrDataCfg::DataLen || len == TrDataCfg::DataLenLong; }
bool TrDataValidDataTxCfgLen(int32_t len) { return len == TrDataCfg::DataTxLen; }
bool TrDataValidRelayCfgLen(int32_t len) { return len <= TrDataCfg::RelayMaxLen; }

// Byte 0 of the stored configuration takes precedence; ObjType counts only while there is none.
int32_t TrDataObjTypeOf(const TZRF8Object &o) { return o.MemConfig.empty() ? o.ObjType : o.MemConfig[0]; }

int32_t TrDataBaudRate(int32_t index) { return (index >= 0 && index < 14) ? kBaud[index] : 0; }
int32_t TrDataIdleTime(int32_t index) { return (index >= 0 && index < 16) ? kIdle[index] : 0; }
// Here 0 is also the regular value of index 0, so it does not by itself tell an invalid index.
int32_t TrDataTxBreak(int32_t index) { return (index >= 0 && index < 16) ? kBreak[index] : 0; }

bool TrDataIsPresetProtocol(int32_t code) { return code >= 128 && code <= 130; }

bool TrDataApplyPreset(std::vector<uint8_t> &config, int32_t code)
{
    if (!TrDataIsPresetProtocol(code) || int32_t(config.size()) < TrDataCfg::DataLen)
        return false;
    // Code 129 takes the second row. Bytes after the first 14 keep their values in a longer
    // configuration.
    std::copy(std::begin(kPresets[code - 128]), std::end(kPresets[code - 128]), config.begin());
    // Set last, so that the copied row cannot replace the code.
    config[TrDataCfg::Protocol] = uint8_t(code);
    return true;
}
