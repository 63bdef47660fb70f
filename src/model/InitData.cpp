// TZRF8InitData: the init-data text of an element.
#include "model/InitRecord.h"

#include "model/Element.h"
#include "model/SubChannel.h"
#include "model/LinkRecord.h"

#include <QHash>
#include <algorithm>
#include <mutex>
#include <shared_mutex>

TZRF8InitData::TZRF8InitData(const QString &nInitDataStr, TZRF8Element *nPrvek)
{
    SetInitDataStr(nInitDataStr, nPrvek);
}

// Setting a text also rewinds the walk: decodeIndex -1 makes the next DecodeNextRec(false) load
// record 0. The old decoding needs no reset here, because DecodedText compares its text with
// InitDataStr before using it.
void TZRF8InitData::SetInitDataStr(const QString &text, TZRF8Element *element)
{
    AssignElement(element);
    InitDataStr = text;
    decodeIndex = -1;
    errorRecord = errorPos = -1;
    errorCode = 0;
    ClearRec();
}

// The object and memory found earlier belong to the element they were looked up in, so a change of
// element drops both. Assigning the same element again keeps them.
void TZRF8InitData::AssignElement(TZRF8Element *element)
{
    if (element != iPrvek) {
        iObject = nullptr;
        iMem = nullptr;
    }
    iPrvek = element;
}

// The parent element goes first, because AssignElement may clear iObject. A null object clears
// only iObject and leaves the element assigned.
void TZRF8InitData::AssignObject(TZRF8Object *object)
{
    if (object)
        AssignElement(object->Parent);
    iObject = object;
}

// Gets the records in three steps: the decoding this instance already holds, then the shared cache
// under a read lock, then a fresh walk whose result is entered in the cache. Do not keep the
// returned reference across a change of text, since the next call replaces decoded_.
const TZRF8InitData::TDecodedText &TZRF8InitData::DecodedText()
{
    if (decoded_ && decoded_->text.isSharedWith(InitDataStr) && decoded_->text.size() == InitDataStr.size())
        return *decoded_;
    // Decoded texts by the address of their data; an entry holds a reference to its text, so
    // the address cannot be reused for another text while the entry lives. One cache for all
    // threads: the project file makes its devices on several, from the same catalogue texts.
    static std::shared_mutex cacheMutex;
    static QHash<const QChar *, std::shared_ptr<const TDecodedText>> cache;
    // Call this only with cacheMutex held, shared or exclusive. On a hit decoded_ takes its own
    // share of the entry, so the records outlive a cache.clear() by another thread.
    auto cached = [&]() -> bool {
        const auto it = cache.constFind(InitDataStr.constData());
        if (it == cache.constEnd() || !(*it)->text.isSharedWith(InitDataStr) ||
            (*it)->text.size() != InitDataStr.size() || InitDataStr.isEmpty())
            return false;
        decoded_ = *it;
        return true;
    };
    {
        std::shared_lock lock(cacheMutex);
        if (cached())
            return *decoded_;
    }
    auto made = std::make_shared<TDecodedText>();
    made->text = InitDataStr;
    // A separate instance does the decoding, so the current record and the walk position of this
    // one stay untouched.
    TZRF8InitData scratch(InitDataStr, nullptr);
    QString rec;
    // Records whose type could not be read are stored too, with type 0. This keeps an index in
    // recs equal to the record's index in the text, which RecPos relies on.
    for (int32_t i = 0; scratch.SearchRec(i, true, rec); ++i) {
        scratch.NormaliseRec();
        made->recs.push_back({scratch.recType, scratch.recIndex, scratch.recState, scratch.recExtData,
                              scratch.recMemSize, scratch.recOffset, scratch.recDataMask, scratch.recData,
                              scratch.recError});
    }
    if (!InitDataStr.isEmpty()) {
        // The exclusive lock covers only the insertion; the decoding above ran without it, so
        // other threads could go on reading.
        std::unique_lock lock(cacheMutex);
        // Another thread may have decoded the same text meanwhile: either decoding will do.
        if (cache.size() >= 1024)
            cache.clear();
        cache.insert(InitDataStr.constData(), made);
    }
    decoded_ = std::move(made);
    return *decoded_;
}

// Moves to the first or next record, copies it into the current fields and returns its type. Past
// the end it clears the record and returns 0. A record with an unreadable type gives 0 as well, so
// a loop on the return value ends there.
uint16_t TZRF8InitData::DecodeNextRec(bool nFirst)
{
    decodeIndex = nFirst ? 0 : decodeIndex + 1;
    const TDecodedText &all = DecodedText();
    if (decodeIndex < 0 || size_t(decodeIndex) >= all.recs.size()) {
        ClearRec();
        return 0;
    }
    const TDecodedRec &r = all.recs[size_t(decodeIndex)];
    recType = r.recType;
    recIndex = r.recIndex;
    recState = r.recState;
    recExtData = r.recExtData;
    recMemSize = r.recMemSize;
    recOffset = r.recOffset;
    recDataMask = r.recDataMask;
    recData = r.recData;
    recError = r.recError;
    return recType;
}

// Looks up by the recIndex of the current record, so a record must be loaded first. The result,
// null included, replaces iObject.
TZRF8Object *TZRF8InitData::SearchObject(TZRF8Element *element)
{
    iObject = element ? element->ObjectOfIndex(recIndex) : nullptr;
    return iObject;
}

TZRF8Mem *TZRF8InitData::SearchMem(TZRF8Element *element)
{
    iMem = element ? element->GetMemP(recIndex) : nullptr;
    return iMem;
}

void TZRF8InitData::NormaliseRec()
{
    if (recType == IRT::VV) {
        // Variant, version and build are base-memory bytes 13-15, whatever the record says.
        recIndex = 0;
        recOffset = 13;
        recMemSize = -1;
    }
    // The offset and size may just have changed, and the limits depend on them, so the result from
    // DecodeRec is worked out again. CheckRec keeps an earlier DataTooLong.
    recError = CheckRec();
}

// Appends records to InitDataStr without clearing it and returns how many, or -1 without an
// element. Bits of nMode choose the single values and memories; objects, their subchannels and
// CfgPlus are written whatever nMode says.
int32_t TZRF8InitData::ReadFromElement(int32_t nMode)
{
    if (!iPrvek)
        return -1;
    TZRF8Element *e = iPrvek;
    int32_t added = 0;
    if (nMode & 0x02) {
        SetRec(IRT::CM, e->CMDIMode, -1, 0, -1, 0, QString(), 1);
        ++added;
    }
    if (nMode & 0x04) {
        SetRec(IRT::IN, e->IDNum, -1, 0, -1, 0, QString(), 1);
        ++added;
    }
    if (nMode & 0x08) {
        SetRec(IRT::ON, e->ObjNum, -1, 0, -1, 0, QString(), 1);
        ++added;
    }
    if (nMode & 0x10) {
        const ZRF8MEM base(&e->MemBase);
        // The record is written with offset 0; NormaliseRec puts 13 back when the text is read.
        const uint8_t vvb[3] = {base.GetByte(13), base.GetByte(14), base.GetByte(15)};
        SetRecFromMem(IRT::VV, 0, -1, 0, -1, 0, 3, vvb, 1);
        ++added;
    }
    for (int32_t id = MemID::Base; id <= MemID::Servis; ++id) {
        // Bit 8 + id selects a memory: id 2 needs 0x100 << 2 = 0x400.
        if ((uint32_t(nMode) & (0x100u << id)) == 0)
            continue;
        const TZRF8Mem *m = e->GetMemP(id);
        if (!m || m->State == 0 || m->Mem.empty())
            continue;
        // Length and the low bits of DataSize share one size code: 0x40 and 3 give 0x43.
        // WriteToElementMem takes them apart again.
        SetRecFromMem(IRT::DM, id, m->State, m->DataAllocType, m->Length | (m->DataSize & 7), 0, int32_t(m->Mem.size()),
                      m->Mem.data(), 1);
        ++added;
    }
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
        // An empty MemConfig still gives a record, with size 0, and applying that record empties
        // the target's configuration.
        SetRecFromMem(IRT::OC, o->Index, o->MemConfigState, 0, int32_t(o->MemConfig.size()), 0,
                      int32_t(o->MemConfig.size()), o->MemConfig.data(), 1);
        ++added;
        for (TZRF8SubChannel *sc = o->SubChannel; sc; sc = sc->Dalsi) {
            SetRec(IRT::SC, o->Index, sc->Code, sc->ObjType, -1, 0, StringToUTF8HEX(sc->Popis, 0), 1);
            ++added;
        }
    }
    if (e->CfgPlus) {
        for (TZRF8SubChannel *cp = e->CfgPlus->F; cp; cp = cp->Dalsi) {
            SetRec(IRT::CP, 0, cp->Code, cp->ObjType, -1, 0, StringToUTF8HEX(cp->Popis, 0), 1);
            ++added;
        }
    }
    return added;
}

// Returns 0 or the error of the first refused record. A record of type 0 ends the walk without an
// error, at the same place where WriteToElement stops applying.
int32_t TZRF8InitData::CheckInitData()
{
    errorRecord = errorPos = -1;
    errorCode = 0;
    // The records' errors are read in place; only the record the walk stops at is taken over
    // as the current one (as the record-by-record walk leaves it).
    const TDecodedText &all = DecodedText();
    size_t i = 0;
    while (i < all.recs.size() && all.recs[i].recType != 0 && all.recs[i].recError == 0)
        ++i;
    const bool refused = i < all.recs.size() && all.recs[i].recType != 0;
    // Stepping on from one before loads record i; when i is past the last one, the current record
    // is cleared.
    decodeIndex = int32_t(i) - 1;
    DecodeNextRec(false);
    if (!refused)
        return 0;
    errorRecord = decodeIndex;
    // RecPos gives the opening separator, so one further is the first character of the type.
    errorPos = RecPos(decodeIndex) + 1;
    errorCode = recError;
    return recError;
}

int32_t TZRF8InitData::WriteToElement(int32_t)
{
    if (!iPrvek)
        return InitRecError::NoElement;
    // Everything is read and checked before anything changes: a refused text leaves the element
    // as it was.
    const int32_t check = CheckInitData();
    if (check < 0)
        return check;
    int32_t applied = 0;
    // The check left the position where its walk stopped, so this one has to start again at the
    // first record.
    for (uint16_t t = DecodeNextRec(true); t != 0; t = DecodeNextRec(false)) {
        ApplyRec();
        ++applied;
    }
    return applied;
}

// Records take effect in text order, each on the element as the earlier ones left it. An object or
// memory record whose index finds nothing changes nothing.
void TZRF8InitData::ApplyRec()
{
    TZRF8Element *e = iPrvek;
    switch (recType) {
    case IRT::CM:
        e->CMDIMode = recIndex;
        break;
    case IRT::IN:
        e->IDNum = uint8_t(recIndex);
        e->CheckObjectCount(false, false, false);
        break;
    case IRT::ON:
        e->ObjNum = uint8_t(recIndex);
        e->CheckObjectCount(true, true, false);
        break;
    case IRT::VV:
    case IRT::DM:
        WriteToElementMem();
        break;
    case IRT::OC:
    case IRT::OS:
        WriteToElementObj();
        break;
    case IRT::SC:
        if (TZRF8Object *o = SearchObject(e))
            WriteToElementSubCh(o->SubChannels);
        break;
    case IRT::CP:
        if (!e->CfgPlus)
            e->CfgPlus = std::make_unique<TZRF8SubChannelCache>();
        e->CfgPlus->SetValue(recState, recExtData, UTF8HEXToString(GetRecDataStr(0), 0));
        break;
    default:
        break; // "TR" and unknown records are not applied
    }
}

// Fields the record did not give, with size or state -1 or extra data 0, leave the memory's values
// alone. Size code 0x43 resizes the image to 0x40 bytes and sets Length 0x40 and DataSize 3.
int32_t TZRF8InitData::WriteToElementMem()
{
    TZRF8Mem *m = SearchMem(iPrvek);
    if (!m)
        return 0;
    const int32_t n = RecDataToDynamicMem(m->Mem, true);
    m->Length = int32_t(m->Mem.size()) & 0xFFF8;
    if (recMemSize >= 0)
        m->DataSize = recMemSize & 7;
    if (recExtData != 0)
        m->DataAllocType = recExtData;
    if (recState >= 0)
        m->State = recState;
    if (m->MemType == MemID::Tx && !TxRecsRebuiltLater) {
        // The link records point into the image: rebuild them now that it changed.
        const bool valid = iPrvek->Platny;
        // UpdateTxRecMem runs with Platny set whatever it was before, so the old value must be
        // restored on every way out.
        iPrvek->Platny = true;
        iPrvek->UpdateTxRecMem(-2, -1);
        iPrvek->Platny = valid;
    }
    return n;
}

int32_t TZRF8InitData::WriteToElementObj()
{
    TZRF8Object *o = SearchObject(iPrvek);
    if (!o)
        return 0;
    int32_t n = 0;
    if (recType == IRT::OC) {
        // The old first byte is kept before the merge, to tell later whether ObjType came from it.
        // If it was 5 and the record empties the configuration, an ObjType of 5 becomes 0 while 7
        // stays.
        const int32_t typeOfConfig = o->MemConfig.empty() ? -1 : o->MemConfig[0];
        n = RecDataToDynamicMem(o->MemConfig, true);
        if (!o->MemConfig.empty())
            o->ObjType = o->MemConfig[0];
        else if (o->ObjType == typeOfConfig)
            o->ObjType = 0; // the record removed the configuration that gave the type: it goes too
        if (recState >= 0)
            o->MemConfigState = recState;
    } else if (recType == IRT::OS) {
        n = RecDataToDynamicMem(o->MemState, true);
        if (recState >= 0)
            o->MemStateState = recState;
    }
    return n;
}

int32_t TZRF8InitData::WriteToElementSubCh(TZRF8SubChannelList &list)
{
    // Mode 0 gives hex without prefix or run marks, the only form UTF8HEXToString can read.
    return TZRF8SubChannel::SetValue(list, recState, UTF8HEXToString(GetRecDataStr(0), 0), recExtData);
}

QString TZRF8InitRec::SetRecFromTxRec(const TZRF8TxRec *nTxRec, bool useIndex, bool useSize, bool useDevID,
                                      int32_t nAdd)
{
    if (!nTxRec)
        return {};
    ClearRec();
    recType = IRT::TR;
    // The index is the slot number, so the address is divided by the slot size.
    if (useIndex)
        recIndex = nTxRec->Adresa / TXREC_SLOT;
    recState = nTxRec->State;
    if (useDevID && nTxRec->Prvek)
        recExtData = nTxRec->Prvek->ID;
    if (useSize)
        recMemSize = nTxRec->Delka;
    // Only the bytes the image really holds.
    if (const uint8_t *d = nTxRec->Data()) {
        // With 64 bytes in the image, address 48 and length 32, only 16 bytes are taken. An
        // address past the end gives a negative count, which becomes 0 below; recMemSize still
        // tells the full length.
        int32_t n = nTxRec->Delka;
        if (nTxRec->TxMem)
            n = std::min<int32_t>(n, int32_t(nTxRec->TxMem->Mem.size()) - nTxRec->Adresa);
        SetRecDataFromMem(std::max(n, 0), d, true);
    }
    recError = CheckRec();
    return nAdd != 0 ? EncodeRec(nAdd) : QString();
}
