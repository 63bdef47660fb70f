/*
 * Adapts the general element to a sensor with a motion, a light and one regulator object. Most of
 * the work is choosing by object type: which label, which type number, which link window, and
 * whether another object may be linked in. Creating and describing links goes to LightRegReceiver,
 * and input texts, state texts and sender bytes go to LightRegSender, so the rules shared with
 * other users of those helpers are not repeated here.
 */
#include "devices/lightreg/TrVzElement.h"

#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "devices/lightreg/LightRegElement.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

TZRF8ElementTRVZ::TZRF8ElementTRVZ(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTRVZ) {}

uint32_t TZRF8ElementTRVZ::GetFWParams(bool UpdateData)
{
    uint32_t r = TZRF8Element::GetFWParams(UpdateData);
    const int32_t fc = (GetFC(0xFF8000) >> 16) & 0xFF;
    // Byte 30 exists only when at least 31 bytes are present, and both the buffer and the recorded
    // length must say so. Bit 0x40 is set together with FW2Ver, so it tells that the version was
    // really read. A byte of 0x13 becomes 0x130.
    if (fc >= 0x94 && fc <= 0x97 && MemConfig.Mem.size() >= 31 && MemConfig.Length >= 31) {
        FW2Ver = MemConfig.Mem[30] * 16;
        r |= 0x40;
    }
    r &= ~0x200u;
    FWAblePNEdit = 0;
    // Stored after the bits were adjusted, so the field and the returned value agree.
    FWAbleFnc = r;
    return r;
}

QString TZRF8ElementTRVZ::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    auto objectText = [this](int32_t i) {
        switch (i) {
        case 0:
            return LngText(lngSoubor, QStringLiteral("TRVZ/Info/ObjTypePir"));
        case 1:
            return LngText(lngSoubor, QStringLiteral("TRVZ/Info/ObjTypeLight"));
        case 2:
            return LngText(lngSoubor, QStringLiteral("TRVZ/Info/ObjTypeRegli"));
        default:
            return QStringLiteral("?");
        }
    };
    if (LabelID >= 0 && LabelID <= 3) {
        QString text = objectText(LabelID);
        // The base class's text for label -1 goes in front here. Labels from 256 on give the bare
        // type name whatever the prefix arguments say.
        if (PreAuto || PreEn)
            text = TZRF8Element::Nazev(-1, Popis, PreEn, PreAuto) + QStringLiteral(" - ") + text;
        return text;
    }
    if (LabelID >= 256)
        return objectText(LabelID - 256);
    return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
}

TZRF8TxRec *TZRF8ElementTRVZ::NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup)
{
    return LightRegReceiver::NewLink(*this, Vystup, Vstup);
}

int32_t TZRF8ElementTRVZ::SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj)
{
    if (!TxRec || !SensObj || !TxRec->Prvek || TxRec->HoldsNoLink() || TxRec->State == TXREC_TOER)
        return -1;
    int32_t index = -1;
    // The byte holds one bit per object, so 0x04 means index 2. A value with several bits, such as
    // 0x03, names no single object and ends in -1.
    switch (TxRec->GetRecData(7, 0xFF)) {
    case 0x01:
        index = 0;
        break;
    case 0x02:
        index = 1;
        break;
    case 0x04:
        index = 2;
        break;
    case 0x08:
        index = 3;
        break;
    default:
        return -1;
    }
    // The target is looked up in the element that holds the record, which need not be this one.
    TZRF8Element &owner = *TxRec->Prvek;
    const TZRF8Object *target = owner.ObjectOfIndex(index);
    if (!target)
        return -1;
    if (target->ObjType == LightRegObj::RegliGen1)
        return ShowLinkWindow(RegliLinkForm, owner, *TxRec, *SensObj);
    if (target->ObjType == LightRegObj::Pir)
        return ShowLinkWindow(PirLinkForm, owner, *TxRec, *SensObj);
    return -1;
}

int32_t TZRF8ElementTRVZ::Nastaveni(bool Online, int32_t)
{
    const int32_t ready = NastaveniEx(Online, false);
    if (ready != 0)
        return ready;
    const int32_t r = ShowSetupWindow(SetupForm, *this, Online, -1);
    // A negative window result is reported as 0, while a nonzero result of NastaveniEx above is
    // passed on unchanged.
    return r < 0 ? 0 : r;
}

int32_t TZRF8ElementTRVZ::DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal,
                                    QString &PopisFunkce)
{
    return LightRegReceiver::DescribeLink(*this, Snimac, SnimacOBJ, Kanal, PopisFunkce);
}

int32_t TZRF8ElementTRVZ::KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal)
{
    if (!Kanal || !InKanal || !InKanal->Parent)
        return 0;
    const int32_t t = InKanal->Parent->DejTyp(InKanal, false);
    // Type 13 is accepted before the target's own type is looked at; the range test below also
    // turns away the -1 that DejTyp gives for an unknown object.
    if (t == 13)
        return 1;
    return LightRegReceiver::HasLinkWindow(Kanal->ObjType) && t >= 0 && t <= 7 ? 1 : 0;
}

QString TZRF8ElementTRVZ::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    return LightRegSender::InputText(Kanal, ATxRec);
}

int32_t TZRF8ElementTRVZ::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return -1;
    // Each object has two numbers, picked by ObjMsgType. KompatibilniTyp asks with false, and the
    // 4, 2 and 6 given here lie within its 0-7 range, so these objects can serve as inputs for a
    // motion or regulator object.
    switch (Kanal->ObjType) {
    case LightRegObj::RegliGen1:
        return ObjMsgType ? 19 : 4;
    case LightRegObj::Pir:
        return ObjMsgType ? 67 : 2;
    case LightRegObj::Light:
        return ObjMsgType ? 83 : 6;
    default:
        return ObjMsgType ? 96 : -1;
    }
}

QString TZRF8ElementTRVZ::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength)
{
    return LightRegSender::StateText(Kanal, LastMsgData, DataLength);
}

int32_t TZRF8ElementTRVZ::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    return LightRegSender::PanelSetup(*this, ASensObj, Setup);
}

int32_t TZRF8ElementTRVZ::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    return LightRegSender::WriteSenderBytes(*this, ASensObj, ATxRec);
}
