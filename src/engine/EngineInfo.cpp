// Command engine: retransmission IDs and the developer's information lines of an element and
// of an object.
#include "engine/CommandEngine.h"

#include "base/Codings.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "model/LinkRecord.h"

#include <algorithm>

namespace {

QString Hex(int64_t v, int width) { return QStringLiteral("%1").arg(v, width, 16, QChar('0')).toUpper(); }

QString HexBytes(const TBytes &b)
{
    QString t;
    for (size_t i = 0; i < b.size(); ++i)
        t += Hex(b[i], 2);
    return t;
}

} // namespace

// The retransmission word (base-memory bytes 29-31, byte 29 most significant): bits 23-22 01
// and bits 17-16 10 mark an active retransmitter; bits 15-5 are its group, bits 4-3 which of
// the group's three retransmitters it is (bits 2-0 the same as a one-hot mask). A word without
// group and retransmitter (low 16 bits 0) is the factory choice, which the device derives from
// its ID as the element does.
int32_t TZRF8Kernel::GetRetrID(int32_t ARetrSet, int32_t ADeviceID)
{
    const uint32_t r = uint32_t(ARetrSet) & 0xFFFFFF;
    if ((r & 0xC30000) != 0x420000)
        return 0;
    if ((r & 0xFFFF) != 0)
        return int32_t(r);
    const uint32_t id = uint32_t(ADeviceID) & 0xFFFFFF;
    const uint32_t b2019 = (id >> 19) & 3;
    const uint32_t which = b2019 == 0 ? 1 : b2019 == 1 ? 10 : 20;
    return int32_t(r | ((id & 0xFF) << 8) | (((id >> 16) & 7) << 5) | which);
}

QString TZRF8Kernel::GetRetrIDText(int32_t ARetrID)
{
    const uint32_t r = uint32_t(ARetrID) & 0xFFFFFF;
    if ((r & 0xC30000) != 0x420000 || (r & 0xFFFF) == 0)
        return QStringLiteral("-");
    const uint32_t index = (r >> 3) & 3;
    return QStringLiteral("RT2 0x") + Hex((r >> 5) & 0x7FF, 4) +
           (index < 3 ? QStringLiteral(" [%1]").arg(index) : QStringLiteral(" [-]"));
}

void TZRF8Kernel::GetElementInfo(TZRF8Element *APrvek, QStringList &AMemo)
{
    if (!APrvek)
        return;
    AMemo << QStringLiteral("ID: ") + IDToStr(APrvek->ID);
    AMemo << QStringLiteral("Route: ") + APrvek->GetRouteString(2);
    AMemo << QStringLiteral("DG: %1").arg(APrvek->DeviceGroup());
    AMemo << QStringLiteral("IDNUM: %1").arg(APrvek->IDNum);
    AMemo << QStringLiteral("OBJNUM: %1").arg(APrvek->ObjNum);
    // Run time (bytes 19-21) and time since the last activity (bytes 22-23), in tenths of a second.
    const TBytes &b = APrvek->MemBase.Mem;
    const int32_t baseLen = std::min(int32_t(b.size()), APrvek->MemBase.Length);
    if (baseLen >= 22) {
        const uint32_t run = (uint32_t(b[19]) << 16) | (uint32_t(b[20]) << 8) | b[21];
        AMemo << QStringLiteral("RunTime: ") + FloatToTimeStr(run / 10.0);
    }
    if (baseLen >= 24) {
        const uint32_t act = (uint32_t(b[22]) << 8) | b[23];
        AMemo << QStringLiteral("ActTime: ") + FloatToTimeStr(act / 10.0);
    }
    for (int32_t m = 0; m <= MemID::DiagLog; ++m) {
        const TZRF8Mem *mem = GetMemPtr(APrvek, m);
        if (!mem)
            continue;
        AMemo << QStringLiteral("Mem%1 S:%2%3 Size:%4")
                     .arg(m)
                     .arg(mem->State)
                     .arg(MemStateString(mem->State))
                     .arg(mem->Length);
    }
    int32_t n = 0;
    for (const TZRF8TxRec *r = APrvek->PrvniTx; r; r = r->Dalsi, ++n) {
        TBytes data;
        if (const uint8_t *p = r->Data()) {
            const int32_t avail = r->TxMem ? std::min(int32_t(r->TxMem->Mem.size()), r->TxMem->Length) - r->Adresa : 0;
            data.assign(p, p + std::max(0, std::min(std::max(r->Delka, TXREC_SLOT), avail)));
        }
        AMemo
            << QStringLiteral("Tx %1(%2) - S:%3 D:%4").arg(n).arg(Hex(r->Adresa, 4)).arg(r->State).arg(HexBytes(data));
    }
}

void TZRF8Kernel::GetObjInfo(TZRF8Object *AObj, QStringList &AMemo)
{
    if (!AObj)
        return;
    AMemo << QStringLiteral("SOI: %1").arg(AObj->Index);
    AMemo << QStringLiteral("Type: %1").arg(AObj->ObjType);
    AMemo << QStringLiteral("MemState: %1%2 D:%3")
                 .arg(AObj->MemStateState)
                 .arg(MemStateString(AObj->MemStateState))
                 .arg(HexBytes(AObj->MemState));
    AMemo << QStringLiteral("MemConfig: %1%2 D:%3")
                 .arg(AObj->MemConfigState)
                 .arg(MemStateString(AObj->MemConfigState))
                 .arg(HexBytes(AObj->MemConfig));
}
