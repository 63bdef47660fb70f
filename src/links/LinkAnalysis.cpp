// The links cross analysis.
#include "links/LinkAnalysis.h"

#include "base/LanguageTexts.h"

#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/Route.h"
#include "model/SensPanelModel.h"

namespace {

int32_t TopByte(int32_t id) { return int32_t((uint32_t(id) >> 16) & 0xFF); }

int32_t FullTop(int32_t idWithFC) { return TopByte(ConvertVirtualIDtoFull(idWithFC)); }

// The slots a new record may take: those the device gave when it refused to give the rest of
// its table (a slot there that the project shows free may hold a link in the device).
int32_t KnownSlotCount(const TZRF8Element *e) { return e ? e->MemTx.KnownLength() / TXREC_SLOT : 0; }

// Two records carry the same link target: same output mask kind and same target.
bool RecordsMatch(const TZRF8TxRec *a, const TZRF8TxRec *b)
{
    const int32_t c = a->CompareRec(b, 0xFFFF);
    return c >= 0 && (c & 0x100) && (c & 0x8);
}

} // namespace

TLinksGroupNode::TLinksGroupNode() { EIOCode = 0x100; }

TLinksGroupNode *VazbyGroupOf(TEIOClass *item)
{
    if (!item || !item->IsTypeObjectInfo())
        return nullptr;
    return dynamic_cast<TLinksGroupNode *>(item);
}

bool VazbyInputOf(TEIOClass *item, TZRF8Element *&device, TZRF8Object *&channel)
{
    device = nullptr;
    channel = nullptr;
    if (!item)
        return false;
    if (item->IsTypeObject()) {
        channel = static_cast<TZRF8Object *>(item);
        device = channel->Parent;
        return false;
    }
    if (item->IsTypeElement()) {
        device = static_cast<TZRF8Element *>(item);
        if (device->Objects && !device->Objects->Dalsi)
            channel = device->Objects;
        return true;
    }
    return false;
}

bool VazbyOutputOf(TEIOClass *item, TZRF8Element *&device, TZRF8Object *&channel)
{
    device = nullptr;
    channel = nullptr;
    if (!item)
        return false;
    if (item->IsTypeObject()) {
        channel = static_cast<TZRF8Object *>(item);
        device = channel->Parent;
        return false;
    }
    if (item->IsTypeElement()) {
        device = static_cast<TZRF8Element *>(item);
        TZRF8Object *autoObj = nullptr;
        int32_t autos = 0;
        for (TZRF8Object *o = device->Objects; o; o = o->Dalsi)
            if (o->MemConfig.size() >= 2 && (o->MemConfig[1] & 0x80)) {
                ++autos;
                autoObj = o;
            }
        if (autos == 1)
            channel = autoObj;
        return true;
    }
    return false;
}

bool VazbyReceiverTakes(TZRF8Object *outCh, TZRF8Object *inCh)
{
    if (!outCh || !outCh->Parent || !inCh || !inCh->Parent)
        return false;
    return outCh->Parent->KompatibilniTyp(outCh, inCh) != 0 &&
           TSensPanelModel::ReceiverTakes(inCh->Parent->DejTyp(inCh, false), outCh->Parent);
}

bool VazbyRecordCounts(const TZRF8TxRec *rec)
{
    if (!rec)
        return false;
    const int32_t s = rec->State;
    if (s != TXREC_NEWx && s != TXREC_READ && s != TXREC_EDIT && s != TXREC_TOWR)
        return false;
    return rec->Delka >= TXREC_SLOT && rec->GetID() >= 0x20000;
}

namespace {

// What the analysis learns of both sides and the record, for the steps after.
struct TCrossSides {
    TZRF8Element *inDev = nullptr;
    TZRF8Object *inCh = nullptr;
    int32_t msgType = -1;
    TZRF8Element *outDev = nullptr;
    TZRF8Object *outCh = nullptr;
    int32_t outType = -1;
    bool recCounts = false;
};

uint32_t InputSideFlags(TEIOClass *input, TCrossSides &s)
{
    using namespace Vazby;
    uint32_t r = 0;
    if (VazbyInputOf(input, s.inDev, s.inCh))
        r |= InElement;
    if (s.inCh && s.inDev) {
        r |= InObj;
        s.msgType = s.inDev->DejTyp(s.inCh, false);
        r |= s.msgType == 13 ? InTxDest : InTxState;
    } else {
        s.inCh = nullptr;
    }
    return r;
}

uint32_t OutputSideFlags(TEIOClass *output, TCrossSides &s)
{
    using namespace Vazby;
    uint32_t r = 0;
    const bool outIsDevice = VazbyOutputOf(output, s.outDev, s.outCh);
    if (outIsDevice) {
        r |= OutElement;
        if (s.outCh)
            r |= OutObjAuto;
    } else if (s.outCh) {
        r |= OutObj;
    }
    if (s.outCh && s.outDev)
        s.outType = s.outDev->DejTyp(s.outCh, true);
    return r;
}

// A function record seen from its owner (the back direction): the channels of the owner it
// drives decide whether it may be copied, moved or given one more channel.
void BackFunctionRecordFlags(const TCrossSides &s, const TZRF8TxRec *rec, uint32_t &r)
{
    using namespace Vazby;
    if (r & RecSameOwn)
        r |= AddCh;
    const int32_t mask = rec->GetRecData(7, 0xFF);
    if (TZRF8Element *owner = rec->Prvek)
        for (TZRF8Object *o = owner->Objects; o; o = o->Dalsi) {
            if (o->Index < 0 || o->Index > 7 || !(mask & (1 << o->Index)))
                continue;
            if (o->ObjType != s.outType)
                continue;
            r |= RecSameOT;
            if (o == s.outCh)
                r &= ~AddCh;
        }
    if (r & RecSameOT)
        r |= Copy | Move;
    else
        r &= ~AddCh;
}

// The selected record: what it is and what may be done with it.
void RecordFlags(const TCrossSides &s, const TZRF8TxRec *rec, bool back, uint32_t &r)
{
    using namespace Vazby;
    if (s.inCh && rec->GetID() == (s.inCh->ID & 0xFFFFFF))
        r |= RecSameID;
    if (back && s.outDev && rec->Prvek == s.outDev)
        r |= RecSameOwn;
    r |= Edit;
    if (!rec->GetLocked())
        r |= Del;
    const int32_t recMsg = rec->GetMsgType();
    const int32_t fnc = rec->GetFnc();
    if (recMsg == 15) {
        r |= RecOBJPair;
        return;
    }
    if (!back && s.msgType >= 0 && s.msgType == recMsg) {
        r |= Clone;
        if (!(r & RecSameID))
            r |= Replace;
    }
    if (fnc == 1) {
        r |= RecRetr;
    } else if (fnc >= 5 && fnc <= 15) {
        r |= RecPr;
        if (fnc > 12)
            r |= RecFcn;
    } else if (recMsg == 13) {
        r |= RecDEST;
        if (back && !(r & RecSameOwn) && s.outDev && s.outDev->IsFWParam(0x1000))
            r |= Copy | Move;
    } else {
        r |= RecFcn;
        if (back)
            BackFunctionRecordFlags(s, rec, r);
    }
}

// Walks the output device's table: whether a slot is free, and the moves and erasures it allows.
bool ScanOutputTable(const TCrossSides &s, const TZRF8TxRec *rec, uint32_t &r)
{
    using namespace Vazby;
    const int32_t known = KnownSlotCount(s.outDev);
    int32_t freeSlots = 0;
    int32_t nextSlot = 0; // first slot after the last used one
    bool anyRecord = false;
    for (TZRF8TxRec *t = s.outDev->PrvniTx; t; t = t->Dalsi) {
        if (t->HoldsNoLink())
            continue;
        anyRecord = true;
        const int32_t slot = t->Adresa / TXREC_SLOT;
        if (std::min(slot, known) > nextSlot)
            freeSlots += std::min(slot, known) - nextSlot;
        nextSlot = std::max(nextSlot, (t->Adresa + std::max(t->Delka, 1) + TXREC_SLOT - 1) / TXREC_SLOT);
        // Moving up and down happens within the selected record's own table.
        if (s.recCounts && t != rec && t->Prvek == rec->Prvek && t->GetID() == rec->GetID()) {
            if (t->Adresa < rec->Adresa)
                r |= MoveUp;
            else if (t->Adresa > rec->Adresa)
                r |= MoveDown;
        }
        if (!t->GetLocked())
            r |= DelAll;
    }
    return freeSlots > 0 || (!anyRecord && known > 0) || nextSlot < known;
}

// A record of the input group's other channels may be cloned to this output.
bool GroupCloneForward(TEIOClass *input, const TZRF8TxRec *rec)
{
    TLinksGroupNode *g = VazbyGroupOf(input);
    if (!g)
        return false;
    const int32_t recTop = FullTop(rec->GetIDwithFC());
    for (TZRF8Object *o : g->Objects) {
        if (!o || !o->Parent || (o->ID & 0xFFFFFF) == rec->GetID())
            continue;
        if (FullTop(o->IDwithFC()) != recTop)
            continue;
        if (o->Parent->DejTyp(o, false) != rec->GetMsgType())
            continue;
        return true;
    }
    return false;
}

// The new links the output device has room for.
void NewLinkFlags(const TCrossSides &s, TEIOClass *input, const TZRF8TxRec *rec, bool back, uint32_t &r)
{
    using namespace Vazby;
    TZRF8Element *outDev = s.outDev;
    if (outDev->GetFWParams(false) & 0x800000)
        r |= OutLFB;
    if (r & InTxDest) {
        if (outDev->IsFWParam(0x1000))
            r |= NewTx;
        if (outDev->IsFWParam(0x1400))
            r |= PR;
        if (outDev->IsFWParam(0x200))
            r |= Retr;
    } else if (r & InTxState) {
        if ((r & (OutObj | OutObjAuto)) && VazbyReceiverTakes(s.outCh, s.inCh))
            r |= NewTx;
        if (outDev->IsFWParam(0x400) && outDev->IsUSMCompatibleMsgType(s.msgType))
            r |= PR;
        if (outDev->IsFWParam(0x200) && TopByte(s.inCh->ID) != 4)
            r |= Retr;
    } else if (!back && s.recCounts) {
        if (GroupCloneForward(input, rec))
            r |= Clone | InOutMulti;
    }
}

// In the back direction towards a group: a device of the group that has room for the record.
bool GroupCloneBack(TEIOClass *output, TZRF8TxRec *rec)
{
    TLinksGroupNode *outGroup = VazbyGroupOf(output);
    if (!outGroup)
        return false;
    TZRF8Element *owner = rec->Prvek;
    const int32_t objType = rec->GetObjectType(1);
    const int32_t ownerTop = FullTop(owner->IDwithFC());
    for (TZRF8Object *o : outGroup->Objects) {
        TZRF8Element *d = o ? o->Parent : nullptr;
        if (!d || d == owner || FullTop(d->IDwithFC()) != ownerTop || o->ObjType != objType ||
            d->MemTx.Length < TXREC_SLOT || d->MemTx.Missing)
            continue;
        int32_t used = 0;
        for (TZRF8TxRec *t = d->PrvniTx; t; t = t->Dalsi)
            if (!t->HoldsNoLink() && !RecordsMatch(t, rec) && t->Adresa / TXREC_SLOT < KnownSlotCount(d))
                ++used;
        if (used < KnownSlotCount(d))
            return true;
    }
    return false;
}

} // namespace

uint32_t VazbyCrossAnalyse(TEIOClass *input, TEIOClass *output, TZRF8TxRec *rec, bool back)
{
    using namespace Vazby;
    TCrossSides s;
    uint32_t r = InputSideFlags(input, s);
    r |= OutputSideFlags(output, s);

    s.recCounts = VazbyRecordCounts(rec);
    if (s.recCounts)
        RecordFlags(s, rec, back, r);

    // Room in the output device's table. A device that answered that it has no link table takes
    // no new link (it could never be written); its links waiting there may still be edited or
    // deleted, as in a full table.
    if (!s.outDev || s.outDev->MemTx.Length < TXREC_SLOT) {
        r &= 0xFFD1FFFFu;
    } else if (ScanOutputTable(s, rec, r) && !s.outDev->MemTx.Missing) {
        NewLinkFlags(s, input, rec, back, r);
    } else {
        r &= 0xFFC3FFFFu;
    }

    if (back && !s.outDev && VazbyGroupOf(output) && (r & Edit) && s.recCounts && rec->Prvek &&
        GroupCloneBack(output, rec))
        r |= Clone | InOutMulti;
    return r;
}

QString VazbyNewTxRefusal(TEIOClass *input, TEIOClass *output)
{
    using namespace Vazby;
    TCrossSides s;
    const uint32_t r = InputSideFlags(input, s) | OutputSideFlags(output, s);
    if (s.inCh && s.outDev && s.outDev->MemTx.Length >= TXREC_SLOT && s.outDev->MemTx.Missing)
        return LngText("ControlTab/NoLinkTable").replace(QLatin1String("%o"), s.outDev->Nazev(-1, true));
    if ((r & InTxState) && (r & (OutObj | OutObjAuto)) && s.inCh && s.outCh && s.outCh->Parent &&
        s.outCh->Parent->MemTx.Length >= TXREC_SLOT && !VazbyReceiverTakes(s.outCh, s.inCh))
        return LngText("ControlTab/NotCompatible")
            .replace(QLatin1String("%o"), s.outCh->Parent->Nazev(s.outCh->Index, true))
            .replace(QLatin1String("%i"), s.inCh->Parent ? s.inCh->Parent->Nazev(s.inCh->Index, true) : QString());
    // The device refused to give the rest of its table, and the part it gave has no room.
    uint32_t scanned = 0;
    if (s.inCh && s.outDev && s.outDev->MemTx.Length >= TXREC_SLOT && s.outDev->MemTx.UnreadFrom >= 0 &&
        !ScanOutputTable(s, nullptr, scanned))
        return LngText("ControlTab/LinkTableUnread").replace(QLatin1String("%o"), s.outDev->Nazev(-1, true));
    return QString();
}

QString VazbyFlagsToStr(uint32_t set)
{
    struct TName {
        uint32_t bit;
        const char *text;
    };
    static const TName names[] = {
        {0x1, "InElement,"},        {0x2, "InObj,"},         {0x4, "InTxState,"},   {0x8, "InTxDest,"},
        {0x80, "InOutMulti,"},      {0x100, "OutElement,"},  {0x200, "OutObj,"},    {0x400, "OutObjAuto,"},
        {0x800, "OutLFB,"},         {0x10, "RecSameID,"},    {0x20, "RecSameOwn,"}, {0x40, "RecSameOT,"},
        {0x1000, "RecFcn,"},        {0x2000, "RecDEST,"},    {0x4000, "RecRetr,"},  {0x8000, "RecPr,"},
        {0x10000, "RecOBJPair,"},   {0x100000, "[NewTx]"},   {0x20000, "[AddCh]"},  {0x40000, "[Copy]"},
        {0x200000, "[Clone]"},      {0x400000, "[Replace]"}, {0x80000, "[Move]"},   {0x800000, "[Edit]"},
        {0x1000000, "[Del]"},       {0x2000000, "[Retr]"},   {0x4000000, "[PR]"},   {0x10000000, "[moveUP]"},
        {0x20000000, "[moveDOWN]"},
    };
    QString s =
        QStringLiteral("0x") + QStringLiteral("%1").arg(set, 8, 16, QLatin1Char('0')).toUpper() + QStringLiteral(" (");
    for (const TName &n : names)
        if (set & n.bit)
            s += QLatin1String(n.text);
    return s + QLatin1Char(')');
}
