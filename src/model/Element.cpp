/*
 * Keeps one radio device's state in step: the raw memory images, the channel objects built from
 * their counts, and the keyed extras in CfgPlus. GetMemP is the common way to an image by number,
 * and an edit of an image marks it Changed and asks for a redraw. A base image passes through
 * BaseMemNumbersUpdate, which decides whether its ID and channel counts are believable before
 * CheckObjectCount trims or extends the channel chain. The retranslation methods work on base
 * bytes 29-31, and ReplaceConfig ties these parts together when one device takes over another's
 * settings. Objects and link records are owned by chains, so raw pointers to them end when the
 * chain drops them.
 */
#include "model/Element.h"

#include "base/Services.h"
#include "model/ElementClass.h"
#include "base/LogCategories.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "model/DeviceAnswer.h"
#include "model/DeviceRefusals.h"
#include "model/LinkRecord.h"
#include "model/LinkTableAnswers.h"

// Each chain is bound to its first-pointer member (PrvniTx, Objects, LFBObjects, VirtObjects), so
// those pointers are changed through the chain and not by hand.
TZRF8Element::TZRF8Element(const pugi::xml_document *AlngSoubor, int32_t nEct)
    : lngSoubor(AlngSoubor), CfgPlus(std::make_unique<TZRF8SubChannelCache>()), TxRecs(PrvniTx), ObjectChain(Objects),
      LFBObjectChain(LFBObjects), VirtObjectChain(VirtObjects), ElementClassType(nEct)
{
    EIOCode = EIOKind::Element;
    ZRF8MEM(&MemBase).Init(MemID::Base, 35, MemAlloc::Plain, 0);
    for (int32_t id = MemID::Config; id <= MemID::Servis; ++id)
        ZRF8MEM(GetMemP(id)).Init(id, 0, -1, 0);
    RssiArray.fill(TZRF8RssiRec{});
}

void (*ElementDestroyedHook)(TZRF8Element *element) = nullptr;

TZRF8Element::~TZRF8Element()
{
    // The hook runs before anything is torn down, because its receiver may still read the
    // element's fields.
    if (ElementDestroyedHook)
        ElementDestroyedHook(this);
    NoteLinkTableGone(this);
    DeviceRefusalsGone(this);
    DeviceAnswersGone(this);
    // The characters of the passwords and the key are overwritten before the strings are released,
    // as clear() alone would not wipe them.
    Heslo.fill(QChar(0));
    HesloNew.fill(QChar(0));
    Heslo.clear();
    HesloNew.clear();
    MasterKey.fill(QChar(0));
    MasterKey.clear();
    ObjectChain.Clear();
    LFBObjectChain.Clear();
    VirtObjectChain.Clear();
    // The records only point into the image; dropping them leaves the image as it is.
    TxRecs.Clear();
    // The images go after the link records, which point into the transmitter image. GetMemP knows
    // every number in this range, so m is not null here.
    for (int32_t id = MemID::Base; id <= MemID::Servis; ++id) {
        TZRF8Mem *m = GetMemP(id);
        m->State = 0;
        m->Length = 0;
        m->Mem.clear();
    }
    CfgPlus.reset();
    ObjMultiCmdCache.clear();
    ObjMultiReplyCache.clear();
}

// ---- Memory images ----

TZRF8Mem *TZRF8Element::GetMemP(int32_t MemID)
{
    // Adding const picks the const overload, which keeps the switch in one place. Casting the
    // result back is allowed because this object is not const here.
    return const_cast<TZRF8Mem *>(static_cast<const TZRF8Element *>(this)->GetMemP(MemID));
}

const TZRF8Mem *TZRF8Element::GetMemP(int32_t MemID) const
{
    // The parameter has the same name as the scope of the constants; a name before :: is looked up
    // without regard to variables, so the case labels still work. Number 9 has a tag in MemTag but
    // no image here, so it gives null like any unknown number.
    switch (MemID) {
    case MemID::Base:
        return &MemBase;
    case MemID::Config:
        return &MemConfig;
    case MemID::OBJ:
        return &MemOBJ;
    case MemID::OBJName:
        return &MemOBJName;
    case MemID::Scene:
        return &MemScene;
    case MemID::LowBat:
        return &MemLowBat;
    case MemID::Type6:
        return &MemType6;
    case MemID::Tx:
        return &MemTx;
    case MemID::Servis:
        return &MemServis;
    default:
        return nullptr;
    }
}

QString TZRF8Element::MemTag(int32_t MemID)
{
    static const char *const kTags[] = {"_BASE_", "_CFG_",  "_OBJ_",   "_NAME_",   "_SCENE_",
                                        "_SCAN_", "_DALI_", "_TXMEM_", "_SERVIS_", "_DIAGLOG_"};
    return (MemID >= 0 && MemID <= 9) ? QString::fromLatin1(kTags[MemID]) : QString();
}

// Gives the size of the buffer, not the Length field; Length only has to be above 0 for the image
// to count as present. Otherwise the caller's noneSize comes back.
int32_t TZRF8Element::GetMemSize(int32_t MemID, int32_t noneSize) const
{
    const TZRF8Mem *m = GetMemP(MemID);
    if (m && m->Length > 0 && !m->Mem.empty())
        return int32_t(m->Mem.size());
    return noneSize;
}

// Reads up to four bytes as one number. An nSize of 1-4 reads big-endian; 0 reads little-endian
// with the width taken from the mask. For bytes 12 34 (hex) and mask 0xFFFF, size 2 gives 0x1234
// and size 0 gives 0x3412. An unknown memory, a bad size or a read past the end gives 0, which
// callers cannot tell from a stored 0.
int32_t TZRF8Element::GetMemData(int32_t MemID, int32_t nAddr, int32_t nSize, uint32_t nResultMask) const
{
    const TZRF8Mem *m = GetMemP(MemID);
    if (!m || nSize < 0 || nSize > 4)
        return 0;
    // Only the low 16 bits of the address count, so a negative address wraps to a high one and
    // normally fails the range check below.
    const uint32_t addr = uint32_t(nAddr) & 0xFFFF;
    bool little = false;
    int32_t width = nSize;
    if (nSize == 0) {
        little = true;
        if (nResultMask >= 0x1000000u)
            width = 4;
        else if (nResultMask >= 0x10000u)
            width = 3;
        else if (nResultMask < 0x100u)
            width = 1;
        else
            width = 2;
    }
    // The whole value must lie inside the image; a value cut by its end is not read in part.
    if (addr + uint32_t(width) > m->Mem.size())
        return 0;
    uint32_t v = 0;
    for (int32_t i = 0; i < width; ++i) {
        const uint32_t b = m->Mem[addr + uint32_t(i)];
        v = little ? (v | (b << (8 * i))) : ((v << 8) | b);
    }
    return int32_t(v & nResultMask);
}

int32_t TZRF8Element::GetProtocolVersion() const { return MemBase.Mem.size() > 16 ? MemBase.Mem[16] : 0; }

uint8_t TZRF8Element::DeviceGroup() const { return MemBase.Mem.size() >= 29 ? MemBase.Mem[28] : 0; }

void TZRF8Element::SetDeviceGroup(uint8_t value)
{
    // Without a read image there is no byte to change, and an equal value must not mark the memory
    // as changed.
    if (MemBase.State < MemState::Read || MemBase.Mem.size() < 29 || MemBase.Mem[28] == value)
        return;
    MemBase.Mem[28] = value;
    // Only Read moves to Changed; a state beyond Read is left as it is.
    if (MemBase.State == MemState::Read)
        MemBase.State = MemState::Changed;
    ZmenaZobrazeni = true;
}

// ---- Membership and connection ----

bool TZRF8Element::IsInArray(int32_t bmArray) const { return Platny && ArrayIdent > 0 && (ArrayIdent & bmArray) != 0; }

// The hold time is a moment on the clock in days, hence the division by the milliseconds of a day:
// 864000 ms adds 0.01. Zero clears it, and a negative argument changes nothing and just returns
// the current value.
double TZRF8Element::SetCMDIHoldTime(int32_t aHoldTimeMs)
{
    if (aHoldTimeMs == 0)
        CMDIHoldTime = 0;
    else if (aHoldTimeMs > 0)
        CMDIHoldTime = Clock().now() + double(aHoldTimeMs) / 86400000.0;
    return CMDIHoldTime;
}

// ---- IDs and objects ----

int32_t TZRF8Element::BaseID(int32_t nID, int32_t nIdNum)
{
    // A count of 0 (a kind without channels) means one ID: the device's own ID stays.
    int32_t bits;
    if (nIdNum <= 1)
        bits = 0;
    else if (nIdNum == 2)
        bits = 1;
    else if (nIdNum <= 4)
        bits = 2;
    else if (nIdNum <= 8)
        bits = 3;
    else if (nIdNum <= 16)
        bits = 4;
    else if (nIdNum <= 32)
        bits = 5;
    else if (nIdNum <= 64)
        bits = 6;
    else if (nIdNum <= 128)
        bits = 7;
    else
        bits = 8;
    // Clears the low bits that number the IDs within the device's block. With 4 IDs two bits go,
    // so 0x123457 becomes 0x123454; with 3 IDs the block is also rounded up to 4.
    return int32_t(uint32_t(nID) & ~((1u << bits) - 1));
}

// True means that the ID was not at the start of its block, even when it has just been corrected.
// After a rewrite the channels are reinitialised, since their owner's ID has changed.
bool TZRF8Element::CheckBaseID(bool reWriteID)
{
    const int32_t base = BaseID(ID, IDNum);
    if (base == ID)
        return false;
    if (reWriteID) {
        ID = base;
        CheckObjectCount(false, false, false);
    }
    return true;
}

// Renumbers the first ObjNum channels by their place in the chain, then drops or keeps the surplus
// and appends what is missing. With 2 channels and ObjNum 4, aAddObj creates indexes 2 and 3 and
// the result is 4. Without aDelObj the surplus is counted too, so the result can exceed ObjNum.
int32_t TZRF8Element::CheckObjectCount(bool aDelObj, bool aAddObj, bool aReinit)
{
    int32_t count = 0;
    TZRF8Object *last = nullptr;
    TZRF8Object *o = Objects;
    while (o && count < ObjNum) {
        o->Index = count;
        if (aReinit)
            o->ReInit(true, true, true, true, true, true);
        else
            o->ReInit(true, false, false, false, false, false);
        last = o;
        o = o->Dalsi;
        ++count;
    }
    // Objects beyond ObjNum.
    if (aDelObj) {
        // Here o is the first channel beyond ObjNum, or null when there is none. Erased channels
        // are destroyed, so no pointer to them may be kept across this call.
        ObjectChain.EraseFrom(o);
    } else {
        for (; o; o = o->Dalsi) {
            last = o;
            ++count;
        }
    }
    if (aAddObj) {
        for (int32_t i = count; i < ObjNum; ++i) {
            TZRF8Object *n = ObjectChain.InsertAfter(last, std::make_unique<TZRF8Object>(this, i));
            n->ReInit(true, false, false, false, false, false);
            last = n;
            ++count;
        }
    }
    return count;
}

namespace {

// Whether the device's base-memory counts are refused for the first time in this run of the
// program: the log tells it once per device, not at every read or opening of the project
// (whose readers run on several threads).
bool FirstRefusalOf(int32_t id)
{
    static std::mutex mutex;
    static std::set<int32_t> told;
    std::lock_guard<std::mutex> lock(mutex);
    // The insertion succeeds only for an ID not yet in the set; the key is the 24-bit device ID.
    return told.insert(id & 0xFFFFFF).second;
}

} // namespace

// Takes the ID and channel counts from base bytes 24 and 25, unless the device's family fixes
// them. Nothing happens until 32 bytes are there, and equal counts leave the channels untouched.
void TZRF8Element::BaseMemNumbersUpdate()
{
    if (MemBase.Length < 32 || MemBase.Mem.size() < 32)
        return;
    const uint32_t id = uint32_t(ID);
    const uint32_t family = (id >> 16) & 0xFF;
    int32_t ids, objs;
    bool fromMemory = false; // both numbers as the memory gives them
    // The mask ignores bits 16 and 18, so this covers families 0x30, 0x31, 0x34 and 0x35.
    if ((id & 0xFA0000u) == 0x300000u) {
        ids = 1;
        objs = 1;
    } else if (((id >> 18) & 0x3F) == 0x38) {
        // Compares the top six bits of the ID, which covers families 0xE0 to 0xE3.
        ids = 4;
        objs = 4;
    } else {
        objs = MemBase.Mem[25];
        ids = MemBase.Mem[24];
        if (family == 0xF8) {
            ids = 2;
            objs = std::max(objs, 1);
        } else if (family == 0xF9) {
            ids = 2;
            objs = 1;
        } else if (family == 0xAC) {
            ids = 2;
            objs = 2;
        } else {
            fromMemory = true;
        }
    }
    // Numbers that cannot be the device's own answer (zeros, no channels where its type has
    // channels, more than a device of its family can have: a device that answered zeros, a
    // damaged file) would take its channels and links away: they are not taken. The device
    // keeps its channels, the refusal is logged once and the info grid notes it while it stands.
    // Any other numbers are the device's own and are taken, whatever its type says.
    if (fromMemory) {
        const bool noChannels = objs == 0 && TypeObjNum > 0; // a block of zeros among them
        // Over the caps with a type to keep to (a type that does not tell its counts is capped).
        const bool overCaps = id > 0x100000u && (ids > 16 || objs > 8) && (TypeIDNum > 0 || TypeObjNum > 0);
        if (noChannels || overCaps) {
            // The flag is tested first, so a standing refusal does not reach the locked set again.
            if (!BaseCountsRefused && FirstRefusalOf(ID))
                qCWarning(lcModel).nospace()
                    << "device " << Qt::hex << Qt::uppercasedigits << ID << Qt::dec << ": its base memory gives " << ids
                    << " IDs and " << objs << " channels, which cannot be its own; it keeps its " << IDNum
                    << " IDs and " << ObjNum << " channels";
            BaseCountsRefused = true;
            return;
        }
        BaseCountsRefused = false;
    }
    // Reached also by devices whose type tells no counts: 20 IDs and 4 channels from memory become
    // 16 and 4 here instead of being refused.
    if (id > 0x100000u) {
        ids = std::min(ids, 16);
        objs = std::min(objs, 8);
    }
    if (ids == IDNum && objs == ObjNum)
        return;
    IDNum = uint8_t(ids);
    ObjNum = uint8_t(objs);
    CheckAdvanceFnc(3, 0);
    CheckBaseID(false);
    // Must follow the new ObjNum, which it reads; it destroys the channels beyond it and appends
    // the missing ones.
    CheckObjectCount(true, true, false);
}

bool TZRF8Element::RestoreTypeChannels()
{
    if (TypeObjNum == 0 || ObjNum >= TypeObjNum)
        return false;
    // The ID count is only ever raised here, while the channel count is known to be below the
    // type's.
    IDNum = std::max(IDNum, TypeIDNum);
    ObjNum = TypeObjNum;
    CheckObjectCount(true, true, false);
    ZmenaZobrazeni = true;
    TreeCacheUpdate(-1);
    return true;
}

int32_t TZRF8Element::GetMemReadOnlySize(int32_t MemID)
{
    switch (MemID) {
    case MemID::Base:
        // Bytes 0-26 of the base memory are read-only; ReplaceConfig likewise starts copying at
        // byte 27.
        return 27;
    case MemID::OBJ:
    case MemID::Scene:
    case MemID::Servis: {
        const TZRF8Mem *m = GetMemP(MemID);
        // The whole image is read-only, so the size follows what has been read and is 0 before
        // that.
        return (m->Length > 0 && !m->Mem.empty()) ? int32_t(m->Mem.size()) : 0;
    }
    default:
        return 0;
    }
}

TZRF8Object *TZRF8Element::ObjectOfIndex(int32_t aObjIndex)
{
    for (TZRF8Object *o = Objects; o; o = o->Dalsi)
        if (o->Index == aObjIndex)
            return o;
    return nullptr;
}

TZRF8Object *TZRF8Element::ObjectOfType(int32_t aObjType)
{
    for (TZRF8Object *o = Objects; o; o = o->Dalsi)
        if (o->ObjType == aObjType)
            return o;
    return nullptr;
}

TZRF8Object *TZRF8Element::ObjectOfTxID(int32_t aTxID, bool alsoLFB)
{
    if (aTxID <= 0)
        return nullptr;
    // IDs with 4 in bits 16-23 belong to local-function channels, which are not in the Objects
    // chain; without alsoLFB only that chain is searched.
    if (alsoLFB && ((uint32_t(aTxID) >> 16) & 0xFF) == 4)
        return GetLFBObject(aTxID, false);
    for (TZRF8Object *o = Objects; o; o = o->Dalsi)
        if (o->ID == aTxID)
            return o;
    return nullptr;
}

// ---- Collection IDs ----

bool TZRF8Element::CfgPlusHoldsGatewayData() const
{
    // The two gateway kinds keep gateway data in CfgPlus.
    return ElementClassType == ectPCB || ElementClassType == ectRPIGate;
}

// Index -1 is the device, 0-7 a channel. Channel codes run downwards from CollectionChannel0, so
// channel 3 is stored under that code minus 3. With nInherit a channel without its own ID gives
// the device's, but an index outside the device's channels gives 0 even then.
int32_t TZRF8Element::COLLECTIONGetID(int32_t index, bool nInherit) const
{
    if (!CfgPlus)
        return 0;
    const int32_t device = CfgPlus->GetValueDefNC(CfgPlusCode::CollectionDevice, 0);
    if (index == -1)
        return device;
    if (index < 0 || index > 7 || index >= ObjNum)
        return 0;
    int32_t v = 0;
    // On a gateway the stored value is not a collection ID, so channel 0 counts as having none and
    // can only inherit.
    if (!(index == 0 && CfgPlusHoldsGatewayData()))
        v = CfgPlus->GetValueDefNC(CfgPlusCode::CollectionChannel0 - index, 0);
    return (v == 0 && nInherit) ? device : v;
}

void TZRF8Element::COLLECTIONSet(int32_t index, int32_t nCollID, const QString &nCollText)
{
    if (!CfgPlus)
        return;
    // An ID of 0 with no text means removal, so no empty entry is stored. This also lets index -2
    // through to COLLECTIONClear, which then clears the device and its channels.
    if (nCollID == 0 && nCollText.isEmpty()) {
        COLLECTIONClear(index);
        return;
    }
    if (index == -1) {
        CfgPlus->SetValue(CfgPlusCode::CollectionDevice, nCollID, nCollText);
    } else if (index >= 0 && index <= 7) {
        // Channel 0's code holds gateway data on gateway kinds: never overwrite it.
        if (index == 0 && CfgPlusHoldsGatewayData())
            return;
        CfgPlus->SetValue(CfgPlusCode::CollectionChannel0 - index, nCollID, nCollText);
    }
}

void TZRF8Element::COLLECTIONClear(int32_t index)
{
    if (!CfgPlus)
        return;
    const bool gateway = CfgPlusHoldsGatewayData();
    if (index == -2) {
        CfgPlus->Delete(CfgPlusCode::CollectionDevice);
        // On gateways the loop starts at 1, which spares the data under channel 0's code.
        for (int32_t k = gateway ? 1 : 0; k <= 7; ++k)
            CfgPlus->Delete(CfgPlusCode::CollectionChannel0 - k);
    } else if (index == -1) {
        CfgPlus->Delete(CfgPlusCode::CollectionDevice);
    } else if (index >= 0 && index <= 7 && !(index == 0 && gateway)) {
        CfgPlus->Delete(CfgPlusCode::CollectionChannel0 - index);
    }
}

// ---- Retranslation setting ----

namespace {
constexpr uint32_t kCapRetr = 0x200;

// A factory marker has 01 in bits 22-23, kind 1 or 2 in bits 16-17 and an empty lower half. Bits
// 18-21 are ignored, so 0x460000 passes like 0x420000.
bool isFactoryRetr(uint32_t v)
{
    const uint32_t top = v & 0xC30000u;
    return (top == 0x420000u || top == 0x410000u) && (v & 0xFFFF) == 0;
}
} // namespace

// With factory set, the setting is derived from the device ID. Otherwise a tempRETRID of 0 or more
// is returned unchanged, -2 gives the stored bytes as they are, and -1 gives them with a factory
// marker replaced by the derived setting.
int32_t TZRF8Element::GetRetrID(bool factory, int32_t tempRETRID) const
{
    if (!(FWAbleFnc & kCapRetr))
        return 0;
    const bool haveBase = MemBase.Length >= 32 && MemBase.Mem.size() >= 32;
    const uint32_t stored =
        haveBase ? ((uint32_t(MemBase.Mem[29]) << 16) | (uint32_t(MemBase.Mem[30]) << 8) | MemBase.Mem[31]) : 0;
    uint32_t marker;
    if (factory) {
        marker = ((stored >> 16) == 0x41) ? 0x410000u : 0x420000u;
    } else if (tempRETRID >= 0) {
        return tempRETRID;
    } else {
        if (!haveBase)
            return 0;
        if (tempRETRID == -2 || !isFactoryRetr(stored))
            return int32_t(stored);
        marker = stored;
    }
    // The factory setting is derived from the device ID.
    const uint32_t id = uint32_t(ID);
    const uint32_t b2019 = (id >> 19) & 3;
    const uint32_t add = b2019 == 1 ? 10 : (b2019 >= 2 ? 20 : 1);
    // The parts do not overlap: add is at most 20 and fits bits 0-4, the low family bits go to 5-7
    // and the low ID byte to 8-15. For ID 0x0A1234 and marker 0x420000, add is 10 and the result
    // is 0x42344A.
    return int32_t((marker & 0xFF0000u) + add + ((id & 0xFF) << 8) + (((id >> 16) & 7) << 5));
}

void TZRF8Element::RetrConfigSet(int32_t nRetrConfig)
{
    if (!(FWAbleFnc & kCapRetr) || MemBase.Length < 32 || MemBase.Mem.size() < 32)
        return;
    uint32_t v = uint32_t(nRetrConfig) & 0xFFFFFF;
    const uint32_t kind = (v >> 16) & 3;
    const uint32_t low5 = v & 0x1F;
    // For kinds 1 and 2 the low five bits must be 1, 10, 20 or 24. Other values are brought to one
    // of these by keeping bits 3-4 and choosing bits 0-2 to match: 0x42344F ends in 15, has 1 in
    // bits 3-4, and becomes 0x42344A. An empty lower half is a marker and stays.
    if ((kind == 1 || kind == 2) && (v & 0xFFFF) != 0 && low5 != 1 && low5 != 10 && low5 != 20 && low5 != 24) {
        static const uint32_t kCount[4] = {1, 2, 4, 0};
        v = (v & ~7u) | kCount[(v >> 3) & 3];
    }
    MemBase.Mem[29] = uint8_t(v >> 16);
    MemBase.Mem[30] = uint8_t(v >> 8);
    MemBase.Mem[31] = uint8_t(v);
    MemBase.State = MemState::Changed;
    ZmenaZobrazeni = true;
}

// Sets bits 22-23 to 10, which marks the setting as off, and keeps the rest so that it is not
// lost: 0x42344A becomes 0x82344A. With nToFactory only the marker 0x820000 remains. A stored 0 is
// left alone; it also stands for a missing capability or base image.
void TZRF8Element::RetrConfigDisable(bool nToFactory)
{
    const int32_t stored = GetRetrID(false, -2);
    if (stored == 0)
        return;
    RetrConfigSet(nToFactory ? 0x820000 : int32_t((uint32_t(stored) & ~0xC00000u) | 0x800000u));
}

// ---- Taking over another element's configuration ----

int32_t TZRF8Element::ReplaceConfig(TZRF8Element *srcElement, bool)
{
    if (!srcElement || srcElement == this)
        return -1;
    for (int32_t id = MemID::Base; id <= MemID::Tx; ++id) {
        TZRF8Mem *dst = GetMemP(id);
        TZRF8Mem *src = srcElement->GetMemP(id);
        // A device that answered that it has no link table keeps its own (no link of the
        // source could be written into it; ReplaceElement tells so).
        if (dst->Mem.empty() || src->Mem.empty() || id == MemID::OBJ || (id == MemID::Tx && dst->Missing))
            continue;
        // Only the part both images have is copied; a longer destination keeps its own tail and
        // its size.
        const size_t common = std::min(dst->Mem.size(), src->Mem.size());
        switch (id) {
        case MemID::Base: {
            // Bytes 0-26 stay the device's own. Bytes 29-31 are handled separately below, because
            // a retranslation setting can be derived from the device's own ID.
            for (size_t i = 27; i <= 28 && i < common; ++i)
                dst->Mem[i] = src->Mem[i];
            const int32_t own = RetrConfigGet(true);
            // A value of 1 in bits 22-23 means retranslation is on. The device then keeps its own
            // setting, written out in full if it was a factory marker, and the source's is
            // switched off; otherwise this device's is switched off.
            if (((uint32_t(own) >> 22) & 3) == 1) {
                RetrConfigSet(own);
                srcElement->RetrConfigDisable(false);
            } else {
                RetrConfigDisable(false);
            }
            for (size_t i = 32; i < common; ++i)
                dst->Mem[i] = src->Mem[i];
            break;
        }
        case MemID::LowBat:
            // This memory is cleared rather than copied, so nothing from the source ends up in it.
            std::fill(dst->Mem.begin(), dst->Mem.end(), 0);
            break;
        case MemID::Tx:
            for (TZRF8TxRec *r = PrvniTx; r;) {
                // The successor is taken first, because the deletion may end the record r.
                TZRF8TxRec *next = r->Dalsi;
                DeleteSens(r, true, false, true);
                r = next;
            }
            // Links are cloned record by record through the link table instead of copying bytes,
            // so the records and the image stay in step.
            for (TZRF8TxRec *r = srcElement->PrvniTx; r; r = r->Dalsi)
                if (!r->HoldsNoLink())
                    NewCloneSens(r, 0, 4);
            break;
        default:
            std::copy_n(src->Mem.begin(), common, dst->Mem.begin());
            break;
        }
        dst->State = MemState::Changed;
    }
    // A channel that the source lacks passes null to the object's ReplaceConfig.
    for (TZRF8Object *o = Objects; o; o = o->Dalsi)
        if (o->Index >= 0 && o->Index < ObjNum)
            o->ReplaceConfig(srcElement->ObjectOfIndex(o->Index), 0);
    CfgPlus->ReplaceAll(*srcElement->CfgPlus);
    // These entries concern one particular device, so they are removed after ReplaceAll; deleted
    // earlier, they would come back with the source's store.
    CfgPlus->Delete(CfgPlusCode::RealDevice);
    CfgPlus->Delete(CfgPlusCode::Removed6);
    CfgPlus->Delete(CfgPlusCode::CMDIError);
    // Recomputed last, once the images and the extras have their new contents.
    GetFWParams(true);
    ZmenaZobrazeni = true;
    TreeCacheUpdate(-1);
    return 0;
}
