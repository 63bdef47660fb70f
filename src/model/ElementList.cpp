#include "model/ElementList.h"

#include "base/Services.h"

#include "model/LinkRecord.h"

namespace {
TZRF8Elements *gProjectElements = nullptr;
TDeviceNameLookup gDeviceNameLookup;

QString hex6(int32_t v) { return QStringLiteral("%1").arg(uint32_t(v) & 0xFFFFFF, 6, 16, QChar('0')).toUpper(); }

// An element occupies at least its own ID, even when its count says 0.
int32_t idSpan(const TZRF8Element *e) { return e->IDNum > 0 ? e->IDNum : 1; }
}

TZRF8Elements *ProjectElements() { return gProjectElements; }
void SetProjectElements(TZRF8Elements *elements) { gProjectElements = elements; }

void SetDeviceNameLookup(TDeviceNameLookup lookup) { gDeviceNameLookup = std::move(lookup); }
QString DeviceNameForID(int32_t id) { return gDeviceNameLookup ? gDeviceNameLookup(id) : QString(); }

// ---- The list ----

TZRF8Elements::~TZRF8Elements()
{
    Clear(acForce);
    if (gProjectElements == this)
        gProjectElements = nullptr;
}

void TZRF8Elements::Add(TZRF8Element *aElement, bool aCheckDuplicity)
{
    if (!aElement)
        return;
    if (aCheckDuplicity)
        for (TZRF8Element *e = iFirstZrf8Element; e; e = e->Dalsi)
            if (e == aElement)
                return;
    if (!iFirstZrf8Element) {
        aElement->Dalsi = nullptr;
        aElement->Predchozi = nullptr;
        iFirstZrf8Element = aElement;
        iLastZrf8Element = aElement;
        return;
    }
    if (!iLastZrf8Element) {
        iLastZrf8Element = iFirstZrf8Element;
        while (iLastZrf8Element->Dalsi)
            iLastZrf8Element = iLastZrf8Element->Dalsi;
    }
    auto append = [&]() {
        aElement->Predchozi = iLastZrf8Element;
        aElement->Dalsi = nullptr;
        iLastZrf8Element->Dalsi = aElement;
        iLastZrf8Element = aElement;
    };
    if (AddOnEnd || iLastZrf8Element->ID < aElement->ID) {
        append();
        return;
    }
    TZRF8Element *at = iFirstZrf8Element;
    while (at && at->ID < aElement->ID)
        at = at->Dalsi;
    if (!at) {
        append();
        return;
    }
    aElement->Dalsi = at;
    aElement->Predchozi = at->Predchozi;
    if (at->Predchozi)
        at->Predchozi->Dalsi = aElement;
    else
        iFirstZrf8Element = aElement;
    at->Predchozi = aElement;
}

void TZRF8Elements::ArrayClear(TZRF8Element *&APrvniPrvek, TACType acType)
{
    TZRF8Element *e = APrvniPrvek;
    while (e) {
        TZRF8Element *next = e->Dalsi;
        const bool drop = acType == acForce || (acType == acInvalid && !e->Platny) || (acType == acUnlock && e->Lock <= 0);
        if (drop) {
            if (e->Predchozi)
                e->Predchozi->Dalsi = e->Dalsi;
            if (e->Dalsi)
                e->Dalsi->Predchozi = e->Predchozi;
            if (APrvniPrvek == e)
                APrvniPrvek = e->Dalsi;
            e->Dalsi = nullptr;
            e->Predchozi = nullptr;
            e->Lock = 0;
            e->Platny = false;
            delete e;
        }
        e = next;
    }
}

void TZRF8Elements::Clear(TACType acType)
{
    iLastZrf8Element = nullptr;
    ArrayClear(iFirstZrf8Element, acType);
}

int32_t TZRF8Elements::Count(int32_t aArrayIdent) const
{
    int32_t n = 0;
    for (const TZRF8Element *e = iFirstZrf8Element; e; e = e->Dalsi)
        if (e->IsInArray(aArrayIdent))
            ++n;
    return n;
}

TZRF8Element *TZRF8Elements::SearchElementID(int32_t AID, int32_t aArrayIdent, bool aOnlyBaseID) const
{
    if (AID <= 0)
        return nullptr;
    for (TZRF8Element *e = iFirstZrf8Element; e; e = e->Dalsi) {
        if (!e->IsInArray(aArrayIdent))
            continue;
        const int64_t d = int64_t(AID) - e->ID;
        if (aOnlyBaseID ? d == 0 : (d >= 0 && d < idSpan(e)))
            return e;
    }
    return nullptr;
}

TZRF8Object *TZRF8Elements::SearchID(int32_t AID, int32_t aArrayIdent) const
{
    if (AID <= 0)
        return nullptr;
    if (IsObjectIndexID(AID)) {
        const int32_t dev = AID & 0xFFFFFF;
        const int32_t index = (AID >> 24) & 0xF;
        for (TZRF8Element *e = iFirstZrf8Element; e; e = e->Dalsi)
            if (e->IsInArray(aArrayIdent) && e->ID == dev && index < e->IDNum)
                return e->ObjectOfIndex(index);
        return nullptr;
    }
    TZRF8Element *e = SearchElementID(AID, aArrayIdent, false);
    return e ? e->ObjectOfTxID(AID, false) : nullptr;
}

TZRF8TxRec *TZRF8Elements::SearchTxRecWithID(int32_t AID, TZRF8TxRec *prevTxRec, int32_t aArrayIdent) const
{
    // Bounded walk: a damaged chain must not hang the caller.
    constexpr int32_t kMaxSteps = 10000;
    TZRF8Element *e;
    TZRF8TxRec *r;
    if (prevTxRec && prevTxRec->Prvek) {
        e = prevTxRec->Prvek;
        r = prevTxRec->Dalsi;
    } else {
        e = iFirstZrf8Element;
        if (e && !e->IsInArray(aArrayIdent))
            e = e->NextElement(aArrayIdent);
        r = e ? e->PrvniTx : nullptr;
    }
    for (int32_t step = 0; e && step < kMaxSteps; ++step) {
        if (!r) {
            e = e->NextElement(aArrayIdent);
            r = e ? e->PrvniTx : nullptr;
            continue;
        }
        if (r->GetID() == AID && r->State != TXREC_DELE)
            return r;
        r = r->Dalsi;
    }
    return nullptr;
}

TZRF8Element *TZRF8Elements::SearchVirtualByRealID(int32_t AID, bool) const
{
    if (AID <= 0)
        return nullptr;
    for (TZRF8Element *e = iFirstZrf8Element; e; e = e->Dalsi)
        if (e->RealID() == AID)
            return e;
    return nullptr;
}

int32_t TZRF8Elements::ReplaceElement(TZRF8Element *srcElement, TZRF8Element *destElement, bool bSrcDelete)
{
    if (!srcElement || !destElement || srcElement == destElement)
        return -1;
    if (!srcElement->LngMessageBoxYesNo(QStringLiteral("VirtualDevice/MoveAllToRealQuery"),
                                        QStringLiteral("VirtualDevice/MoveAllToRealTitle"), destElement))
        return -1;
    destElement->ReplaceConfig(srcElement, true);
    TZRF8ReplaceIDSetup setup;
    setup.Setup(eridsREPLACE, true, srcElement->ID, destElement->ID, destElement->IDNum);
    for (TZRF8Element *e = iFirstZrf8Element; e; e = e->NextElement(ElementList::All))
        e->ReplaceIDinLink(&setup);
    if (bSrcDelete) {
        srcElement->ArrayIdent = ElementList::Removed;
        srcElement->Platny = false;
        srcElement->ZmenaZobrazeni = true;
    }
    return 0;
}

// ---- Element identity ----

TZRF8Element *TZRF8Element::NextElement(int32_t bmArray) const
{
    for (TZRF8Element *e = Dalsi; e; e = e->Dalsi)
        if (e->IsInArray(bmArray))
            return e;
    return nullptr;
}

int32_t TZRF8Element::GetFC(int32_t mask) const { return ConvertVirtualIDtoFull(ID) & mask; }

bool TZRF8Element::IsFCCompatible(int32_t compareID, bool bSameID) const
{
    const uint32_t other = uint32_t(ConvertVirtualIDtoFull(compareID));
    const uint32_t own = uint32_t(IDwithFC());
    if (other == own)
        return bSameID;
    const uint32_t x = other ^ own;
    switch ((own >> 16) & 0xFF) {
    case 0x98:
    case 0xD8:
        return (x & 0xBF0000u) == 0;
    case 0xB0:
    case 0xB8:
        return (x & 0xF70000u) == 0;
    case 0x9E:
    case 0x9F:
        return (own & 0x1000u) ? (x & 0xFEB000u) == 0 : (x & 0xFFF000u) == 0;
    default:
        return (x & 0xFF0000u) == 0;
    }
}

bool TZRF8Element::IsFCCompatibleE(const TEIOClass *compareClass, bool bSameID) const
{
    const TZRF8Element *e = TEIOClass::asTZRF8Element(const_cast<TEIOClass *>(compareClass), true);
    return e && IsFCCompatible(e->ID, bSameID);
}

QString TZRF8Element::IDhexStr(int32_t aMode) const
{
    QString s = ((aMode & 1) && ID > 0) ? hex6(ID) : QString();
    if (aMode <= 1)
        return s;
    bool appended = false;
    if (ArrayIdent & ElementList::Virtual) {
        if ((aMode & 2) && RealID() != 0) {
            s += QStringLiteral("  (>>") + hex6(RealID()) + QLatin1Char(')');
            appended = true;
        }
    } else if (aMode & (4 | 8)) {
        const TZRF8Element *v = SearchAssignedVirtualElement();
        if (v && (((aMode & 8) && IsInArray(ElementList::SearchResults)) ||
                  ((aMode & 4) && IsInArray(ElementList::Project)))) {
            s += QStringLiteral(" (<<") + hex6(v->ID);
            if (!v->TreeCacheText.isEmpty())
                s += QLatin1Char('=') + v->TreeCacheText;
            s += QLatin1Char(')');
            appended = true;
        }
    }
    if ((aMode & 0x10) && !appended) {
        const QString name = DeviceNameForID(ID);
        if (!name.isEmpty())
            s += QStringLiteral("  (=") + name + QLatin1Char(')');
    }
    return s;
}

int32_t TZRF8Element::RealID() const
{
    if (!(ArrayIdent & ElementList::Virtual) || !CfgPlus)
        return 0;
    return CfgPlus->GetValueDefNC(CfgPlusCode::RealDevice, 0);
}

void TZRF8Element::RealIDSet(int32_t nRealID)
{
    if (!CfgPlus)
        return;
    const QString text = CfgPlus->GetTextNC(CfgPlusCode::RealDevice);
    if (nRealID > 0)
        CfgPlus->SetValue(CfgPlusCode::RealDevice, nRealID, text);
    else if (text.isEmpty())
        CfgPlus->Delete(CfgPlusCode::RealDevice);
    else
        CfgPlus->SetValue(CfgPlusCode::RealDevice, 0, text);
}

QString TZRF8Element::RealIDStr() const
{
    const int32_t r = RealID();
    return r > 0 ? hex6(r) : QString();
}

QString TZRF8Element::RealDeviceName() const
{
    return CfgPlus ? CfgPlus->GetTextNC(CfgPlusCode::RealDevice) : QString();
}

void TZRF8Element::RealDeviceNameSet(const QString &nRealName)
{
    if (!CfgPlus)
        return;
    const int32_t value = CfgPlus->GetValueDefNC(CfgPlusCode::RealDevice, 0);
    if (nRealName.isEmpty() && value == 0)
        CfgPlus->Delete(CfgPlusCode::RealDevice);
    else if (!nRealName.isEmpty() || CfgPlus->GetValueDefNC(CfgPlusCode::RealDevice, -1) != -1)
        CfgPlus->SetValue(CfgPlusCode::RealDevice, value, nRealName);
}

TZRF8Element *TZRF8Element::SearchAssignedRealElement() const
{
    const int32_t r = RealID();
    if (r <= 0 || !ProjectElements())
        return nullptr;
    return ProjectElements()->SearchElementID(r, ElementList::All, true);
}

TZRF8Element *TZRF8Element::SearchAssignedVirtualElement() const
{
    if ((ArrayIdent & ElementList::Virtual) || !ProjectElements())
        return nullptr;
    return ProjectElements()->SearchVirtualByRealID(ID, false);
}

// ---- ID replacement setup ----

void TZRF8ReplaceIDSetup::Reset()
{
    ClearIDs();
    Mode = eridsDELETE;
    Active = false;
    Results.clear();
}

void TZRF8ReplaceIDSetup::Setup(TZRF8RIDSMODE nMode, bool nActive, int32_t nOriginDevice, int32_t nNewDevice,
                                uint8_t nIDNum)
{
    Reset();
    Mode = nMode;
    Active = nActive;
    AddDeviceIDs(nOriginDevice, nNewDevice, nIDNum);
}

int32_t TZRF8ReplaceIDSetup::AddDeviceIDs(int32_t nOriginDevice, int32_t nNewDevice, uint8_t nIDNum)
{
    if (nOriginDevice == 0)
        return nIDNum;
    int32_t last = IDCount() - 1;
    for (int32_t i = 0; i < nIDNum; ++i)
        last = AddID(nOriginDevice + i, nNewDevice == 0 ? 0 : nNewDevice + i);
    return last;
}

int32_t TZRF8ReplaceIDSetup::AddID(int32_t nOrigin, int32_t nNew)
{
    OriginIDs.push_back(nOrigin);
    NewIDs.push_back(nNew);
    return IDCount() - 1;
}

void TZRF8ReplaceIDSetup::ClearIDs()
{
    OriginIDs.clear();
    NewIDs.clear();
}

int32_t TZRF8ReplaceIDSetup::GetOriginID(int32_t index) const
{
    return (index >= 0 && index < IDCount()) ? OriginIDs[size_t(index)] : 0;
}

int32_t TZRF8ReplaceIDSetup::GetNewID(int32_t index) const
{
    return (index >= 0 && index < IDCount()) ? NewIDs[size_t(index)] : 0;
}

int32_t TZRF8ReplaceIDSetup::IndexOfOriginID(int32_t nSearchID) const
{
    for (int32_t i = 0; i < IDCount(); ++i)
        if (OriginIDs[size_t(i)] == nSearchID)
            return i;
    return -1;
}

int32_t TZRF8ReplaceIDSetup::FirstIndexOfDeviceID(int32_t nOriginDevice, int32_t nIDNum) const
{
    for (int32_t i = 0; i < IDCount(); ++i) {
        const int64_t d = int64_t(OriginIDs[size_t(i)]) - nOriginDevice;
        if (d >= 0 && d < nIDNum)
            return i;
    }
    return -1;
}

int32_t TZRF8ReplaceIDSetup::AddResult(const QString &nResStr, int32_t nObj)
{
    Results.push_back({nResStr, nObj});
    return int32_t(Results.size()) - 1;
}
