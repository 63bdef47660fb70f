/*
 * Ties the design relay to its link and setup windows and decides which senders may drive it.
 * NewSens creates a link record in this element's table and lets the sender's element fill in its
 * own part. SensEdit hands such a record to the link window, and DejSnimac reads bytes 7 and 8
 * back to describe the link and tell whether it drives a given output.
 */
#include "devices/actuators/RelayDesignElement.h"

#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "devices/actuators/RelayLinkModel.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

TZRF8ElementRelayDesign::TZRF8ElementRelayDesign(const pugi::xml_document *AlngSoubor)
    : TZRF8Element(AlngSoubor, ectRelayDesign)
{
}

TZRF8TxRec *TZRF8ElementRelayDesign::NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup)
{
    if (!Vystup || !Vstup || !Vstup->Parent || Vystup->Index < 0 || Vystup->Index > 7)
        return nullptr;
    TZRF8TxRec *rec = NewTxRec(TXREC_SLOT, Vstup->ID & 0xFFFFFF);
    if (!rec)
        return nullptr;
    Vstup->Parent->ZapisSnimacData(Vstup, rec);
    // Set after ZapisSnimacData, so the mask and the zeros stand whatever the sender's part put
    // there; output index 1 gives 0x02.
    rec->SetRecData(7, 1 << Vystup->Index);
    for (int32_t i = 8; i < TXREC_SLOT; ++i)
        rec->SetRecData(i, 0);
    rec->State = TXREC_NEWx;
    return rec;
}

int32_t TZRF8ElementRelayDesign::SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj)
{
    if (!TxRec || !SensObj)
        return -1;
    return ShowLinkWindow(QStringLiteral("TRelaySensForm"), *this, *TxRec, *SensObj);
}

int32_t TZRF8ElementRelayDesign::Nastaveni(bool Online, int32_t ObjIndex)
{
    const int32_t ready = NastaveniEx(Online, false);
    if (ready != 0)
        return ready;
    const int32_t r = ShowSetupWindow(QStringLiteral("TRelayDesignSetupForm"), *this, Online, ObjIndex);
    return r < 0 ? 0 : r;
}

int32_t TZRF8ElementRelayDesign::DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal,
                                           QString &PopisFunkce)
{
    const int32_t base = TZRF8Element::DejSnimac(Snimac, SnimacOBJ, Kanal, PopisFunkce);
    if (base >= 0 || !Snimac)
        return base;
    QString text = SnimacOBJ && SnimacOBJ->Parent ? SnimacOBJ->Parent->DejVstupPopis(SnimacOBJ, Snimac)
                                                  : DejVstupPopis(nullptr, Snimac);
    PopisFunkce = text + QStringLiteral(" -> ") + RelayLink::FunctionName(Snimac->GetRecData(8, 0xFF));
    if (!Kanal)
        return 0;
    // Mask 0x02 with index 1 returns 2; an output outside the mask gets the base class's negative
    // result, with PopisFunkce already filled.
    if (Kanal->Index >= 0 && Kanal->Index < 8 && ((Snimac->GetRecData(7, 0xFF) >> Kanal->Index) & 1))
        return Kanal->Index + 1;
    return base;
}

int32_t TZRF8ElementRelayDesign::KompatibilniTyp(TZRF8Object *, TZRF8Object *InKanal)
{
    if (!InKanal || !InKanal->Parent)
        return 0;
    const int32_t t = InKanal->Parent->DejTyp(InKanal, false);
    if (t >= 0 && t <= 3)
        return 1;
    // The size test comes first, so base memory that is too short refuses these types instead of
    // being indexed.
    if ((t >= 4 && t <= 7) || t == 13)
        return MemBase.Usable() >= 16 && MemBase.Mem[14] >= 4 ? 1 : 0;
    return 0;
}
