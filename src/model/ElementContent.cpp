/*
 * Flattens the kept state of a device into one byte string made for equality tests. Identity and
 * route come first, then memories, link records, channels with their sub-channels, and the stored
 * values, each walked in list order. The fields carry no tags, so two results compare meaningfully
 * only when the same sequence of writes produced them.
 */
#include "model/ElementContent.h"

#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "model/SubChannel.h"

namespace {

// The int64_t parameter widens every argument, so flags, bytes and integers all take eight bytes.
void PutValue(QByteArray &out, int64_t v) { out.append(reinterpret_cast<const char *>(&v), sizeof v); }

void PutBytes(QByteArray &out, const TBytes &b)
{
    // The length in front keeps neighbouring fields apart: "ab" then "c" would otherwise give the
    // same bytes as "a" then "bc".
    PutValue(out, int64_t(b.size()));
    out.append(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

void PutText(QByteArray &out, const QString &t)
{
    PutValue(out, int64_t(t.size()));
    // size() counts UTF-16 units of two bytes each, hence the doubling.
    out.append(reinterpret_cast<const char *>(t.constData()), qsizetype(t.size() * 2));
}

// A memory or a channel's configuration asked to be read again, or being read, holds what it held
// until the reply brings something else: a read that brings the same leaves the content as it
// was. One never read stays apart from one read.
int32_t KeptState(int32_t state)
{
    const bool reading = state == MemState::ReadRequested || state == MemState::Known || state == MemState::Reading;
    return reading ? MemState::Read : state;
}

} // namespace

QByteArray ElementContentPrint(const TZRF8Element &e)
{
    QByteArray out;
    PutValue(out, e.ID);
    PutValue(out, int32_t(e.ArrayIdent));
    PutValue(out, bool(e.Platny));
    PutValue(out, e.CMDIMode);
    PutValue(out, int(e.HesloState));
    PutText(out, e.Heslo);
    PutText(out, e.HesloNew);
    PutValue(out, e.HesloRqSet);
    PutValue(out, e.InterfaceIndex);
    for (int32_t r : e.RID.RouteID)
        PutValue(out, r);
    for (int32_t i = 0; i <= 8; ++i) {
        const TZRF8Mem *m = e.GetMemP(i);
        if (!m)
            continue;
        PutValue(out, m->Length);
        PutValue(out, m->DataSize);
        PutValue(out, KeptState(m->State));
        PutValue(out, m->DataAllocType);
        PutValue(out, m->Missing);
        PutBytes(out, m->Mem);
    }
    for (const TZRF8TxRec *t = e.PrvniTx; t; t = t->Dalsi) {
        PutValue(out, t->Adresa);
        PutValue(out, t->Delka);
        PutValue(out, t->State);
        PutValue(out, t->InDevice);
    }
    for (const TZRF8Object *o = e.Objects; o; o = o->Dalsi) {
        PutValue(out, o->Index);
        PutValue(out, o->ObjType);
        PutValue(out, o->ID);
        // Only the configuration's state is written. MemStateState stays out because queuing a
        // single command alone already changes it.
        PutValue(out, KeptState(o->MemConfigState));
        PutBytes(out, o->MemConfig);
        PutBytes(out, o->MemSlaveData);
        for (const TZRF8SubChannel *c = o->SubChannel; c; c = c->Dalsi) {
            PutValue(out, c->Code);
            PutValue(out, c->ObjType);
            PutText(out, c->Popis);
        }
    }
    if (e.CfgPlus)
        for (const TZRF8SubChannel *c = e.CfgPlus->F; c; c = c->Dalsi) {
            // The stored session error is skipped, so an exchange that merely fails does not count
            // as a change of content.
            if (c->Code == CfgPlusCode::CMDIError)
                continue;
            PutValue(out, c->Code);
            PutValue(out, c->ObjType);
            PutText(out, c->Popis);
        }
    return out;
}
