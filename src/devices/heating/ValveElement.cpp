/*
 * Creates, edits and describes the links between senders and a valve output. NewSens builds a
 * record from the sender's own data, the output's bit in byte 7 and an action in byte 8; DejSnimac
 * reads the same two bytes to name the action and match a channel. Questions about the sender go
 * to its parent element, so NewSens and KompatibilniTyp refuse one without a parent.
 */
#include "devices/heating/ValveElement.h"

#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

TZRF8ElementValve::TZRF8ElementValve(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectValve) {}

TZRF8TxRec *TZRF8ElementValve::NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup)
{
    if (!Vystup || !Vstup || !Vstup->Parent)
        return nullptr;
    TZRF8TxRec *rec = NewTxRec(TXREC_SLOT, Vstup->ID & 0xFFFFFF);
    if (!rec)
        return nullptr;
    Vstup->Parent->ZapisSnimacData(Vstup, rec);
    rec->SetRecData(7, 1 << (Vystup->Index & 31));
    // Clearing must come before the level and action are set below, since both lie in this range.
    // A sender type without a case keeps action 0.
    for (int32_t i = 8; i < TXREC_SLOT; ++i)
        rec->SetRecData(i, 0);
    rec->SetRecData(9, 200);
    switch (Vstup->Parent->DejTyp(Vstup, false)) {
    case 4:
        rec->SetRecData(8, 0x5E);
        break;
    case 5:
        // Replaces bytes that ZapisSnimacData may have filled, so this has to follow that call.
        rec->SetRecData(4, 0x90);
        rec->SetRecData(5, 0x00);
        rec->SetRecData(6, 0x05);
        rec->SetRecData(8, 0x51);
        break;
    case 6:
        rec->SetRecData(4, 0x94);
        rec->SetRecData(5, 0x0A);
        rec->SetRecData(6, 0x00);
        rec->SetRecData(8, 0x51);
        break;
    default:
        break;
    }
    rec->State = TXREC_NEWx;
    return rec;
}

int32_t TZRF8ElementValve::SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj)
{
    if (!TxRec || !SensObj)
        return -1;
    TZRF8Element *owner = TxRec->Prvek ? TxRec->Prvek : this;
    return ShowLinkWindow(LinkFormName, *owner, *TxRec, *SensObj);
}

int32_t TZRF8ElementValve::Nastaveni(bool Online, int32_t /*ObjIndex*/)
{
    const int32_t ready = NastaveniEx(Online, false);
    if (ready != 0)
        return ready;
    const int32_t r = ShowSetupWindow(SetupFormName, *this, Online, 0);
    // A negative window result is reported as 0, so callers see negative values only from the
    // readiness check.
    return r < 0 ? 0 : r;
}

int32_t TZRF8ElementValve::DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal,
                                     QString &PopisFunkce)
{
    const int32_t base = TZRF8Element::DejSnimac(Snimac, SnimacOBJ, Kanal, PopisFunkce);
    if (base >= 0 || !Snimac)
        return base;
    QString text = SnimacOBJ && SnimacOBJ->Parent ? SnimacOBJ->Parent->DejVstupPopis(SnimacOBJ, Snimac)
                                                  : DejVstupPopis(nullptr, Snimac);
    const int32_t fnc = Snimac->GetRecData(8, 0xFF);
    text += QStringLiteral(" -> ") +
            LngText(lngSoubor, QStringLiteral("ObjValve/TxFnc/TxFnc") +
                                   QStringLiteral("%1").arg(fnc, 2, 16, QLatin1Char('0')).toUpper());
    // Set before the channel is checked, so the text is there even when the link does not address
    // Kanal.
    PopisFunkce = text;
    if (!Kanal)
        return 0;
    // Byte 7 is a bit mask of outputs: 0x04 matches the channel with index 2 and returns 3.
    // Without a match the base's negative result stands.
    if (Kanal->Index >= 0 && Kanal->Index < 8 && ((Snimac->GetRecData(7, 0xFF) >> Kanal->Index) & 1))
        return Kanal->Index + 1;
    return base;
}

int32_t TZRF8ElementValve::KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal)
{
    if (!Kanal || !InKanal || !InKanal->Parent)
        return 0;
    const int32_t t = InKanal->Parent->DejTyp(InKanal, false);
    return (t >= 0 && t <= 7) || t == 13 ? 1 : 0;
}
