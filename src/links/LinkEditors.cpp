// The link editor service.
#include "links/LinkEditors.h"

#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

namespace {
THeadlessLinkEditors g_headless;
TLinkEditors *g_editors = &g_headless;
} // namespace

TLinkEditors &LinkEditors() { return *g_editors; }

// The pointer is stored without taking ownership, so an installed service must outlive its use
// here or be replaced first.
void SetLinkEditors(TLinkEditors *editors) { g_editors = editors ? editors : &g_headless; }

TZRF8TxRec *VazbyNewSens(TZRF8Element *receiver, TZRF8Object *Vystup, TZRF8Object *Vstup)
{
    if (!receiver || !Vstup || !Vstup->Parent)
        return nullptr;
    if (TZRF8TxRec *own = receiver->NewSens(Vystup, Vstup))
        return own;
    const int32_t id = Vstup->ID & 0xFFFFFF;
    TZRF8TxRec *rec = receiver->NewTxRec(TXREC_SLOT, id);
    if (!rec)
        return nullptr;
    const int32_t msgType = Vstup->Parent->DejTyp(Vstup, false);
    rec->SetID(id);
    // Bit 7 is always set and the low nibble carries the message type: type 0xD gives 0x8D, a
    // negative answer gives 0x80.
    rec->SetRecData(3, 0x80 | (msgType >= 0 ? (msgType & 0x0F) : 0));
    for (int32_t i = 4; i <= 6; ++i)
        rec->SetRecData(i, 0);
    rec->SetRecData(7, Vystup && Vystup->Index >= 0 && Vystup->Index < 8 ? (1 << Vystup->Index) : 0);
    rec->SetRecData(8, 0);
    // In this state the forward grid counts the record's slots as used but gives it no row.
    rec->State = TXREC_NEWx;
    return rec;
}
