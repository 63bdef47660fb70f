// The catalogue entry and an element: a new element filled from its entry, and an entry taken
// from an element (the device creator's template).
#include "catalogue/Catalogue.h"

#include "model/Element.h"
#include "model/InitRecord.h"

int32_t TZRF8InitElement::InitElement(TZRF8Element *Prvek, int32_t nArrayIdent, bool txRecsRebuiltLater)
{
    if (!Prvek)
        return -1;
    TZRF8InitData init(InitDataStr, Prvek);
    init.TxRecsRebuiltLater = txRecsRebuiltLater;
    const int32_t check = init.CheckInitData();
    if (check < 0)
        return check;

    TZRF8Mem &base = Prvek->MemBase;
    // The entry's firmware word goes in only when all three bytes are still zero, so a memory that
    // already carries a word keeps it. The high byte comes first: 0x020103 is stored as 2, 1, 3 in
    // bytes 13 to 15.
    if (base.Mem.size() >= 16 && base.Mem[13] == 0 && base.Mem[14] == 0 && base.Mem[15] == 0) {
        base.Mem[13] = uint8_t(VarVerBuild >> 16);
        base.Mem[14] = uint8_t(VarVerBuild >> 8);
        base.Mem[15] = uint8_t(VarVerBuild);
    }
    Prvek->CMDIMode = CMDIMode;
    Prvek->IDNum = IDNum;
    Prvek->ObjNum = ObjNum;
    // The counts are kept twice, in the element's fields and in its base memory, and both copies
    // must agree before the checks below run.
    if (base.Mem.size() >= 26) {
        base.Mem[24] = IDNum;
        base.Mem[25] = ObjNum;
    }
    Prvek->CheckBaseID(true);
    Prvek->CheckObjectCount(true, true, true);
    init.WriteToElement(0xFFFF);
    // The numbers of its type, as the entry and its init data gave them.
    Prvek->TypeIDNum = Prvek->IDNum;
    Prvek->TypeObjNum = Prvek->ObjNum;
    Prvek->ArrayIdent = nArrayIdent;
    Prvek->Platny = true;
    Prvek->CheckAdvanceFnc(1, 0);
    return 0;
}

void TZRF8InitElement::GetTemplateFromElement(TZRF8Element *Prvek)
{
    if (!Prvek)
        return;
    const TZRF8Mem &base = Prvek->MemBase;
    ElementClassType = Prvek->ElementClassType >= 0 && Prvek->ElementClassType < ElementClassTypeCount
                           ? TElementClassType(Prvek->ElementClassType)
                           : ectUnknown;
    // Bits already set in the entry stay. Otherwise they are the element's ID cut to IDMask, so
    // the mask must be set beforehand: mask 0xFF0000 and ID 0xA41234 give 0xA40000.
    if (IDbits == 0) {
        IDbits = Prvek->ID & IDMask;
        RuleChanged();
    }
    VarVerBuild =
        base.Mem.size() > 26 ? (uint32_t(base.Mem[13]) << 16) | (uint32_t(base.Mem[14]) << 8) | base.Mem[15] : 0;
    Template = base.Mem.size() > 38 ? base.Mem[38] : 0;
    // The range covers every version and build of the variant: 0x020103 gives 0x020000 to
    // 0x02FFFF.
    minVarVerBuild = VarVerBuild & 0xFF0000;
    maxVarVerBuild = (VarVerBuild & 0xFF0000) | 0xFFFF;
    IDNum = Prvek->IDNum;
    ObjNum = Prvek->ObjNum;
    CMDIMode = Prvek->CMDIMode;
    TZRF8InitData data(QString(), Prvek);
    data.ReadFromElement(-256);
    InitDataStr = data.InitDataStr;
}
