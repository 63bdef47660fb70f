#include "devconfig/ElementSnapshot.h"

#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

namespace {
// The element's memories in the order of their IDs 0-8.
std::array<TZRF8Mem *, 9> Memories(TZRF8Element &e)
{
    return {&e.MemBase,   &e.MemConfig, &e.MemOBJ, &e.MemOBJName, &e.MemScene,
            &e.MemLowBat, &e.MemType6,  &e.MemTx,  &e.MemServis};
}
} // namespace

TElementSnapshot::TElementSnapshot(TZRF8Element &element) : element_(&element)
{
    const auto mems = Memories(element);
    for (size_t i = 0; i < mems.size(); ++i)
        mems_[i] = *mems[i];
    for (TZRF8Object *o = element.Objects; o; o = o->Dalsi)
        objects_.push_back({o, o->MemConfig, o->MemConfigState});
    for (TZRF8TxRec *r = element.PrvniTx; r; r = r->Dalsi)
        records_.push_back({r, r->State, r->InDevice, r->Adresa, r->Delka});
    redraw_ = element.ZmenaZobrazeni;
}

void TElementSnapshot::Restore() const
{
    TZRF8Element &e = *element_;
    const auto mems = Memories(e);
    for (size_t i = 0; i < mems.size(); ++i)
        *mems[i] = mems_[i];
    // Only objects and records that are still there: the pointers kept are compared, never
    // followed, until they are found in the element's own lists.
    for (TZRF8Object *o = e.Objects; o; o = o->Dalsi)
        for (const TObjectCfg &c : objects_)
            if (c.Obj == o) {
                o->MemConfig = c.MemConfig;
                o->MemConfigState = c.MemConfigState;
            }
    for (TZRF8TxRec *r = e.PrvniTx; r; r = r->Dalsi)
        for (const TRecord &c : records_)
            if (c.Rec == r) {
                r->State = c.State;
                r->InDevice = c.InDevice;
                r->Adresa = c.Adresa;
                r->Delka = c.Delka;
            }
    e.ZmenaZobrazeni = redraw_;
}
