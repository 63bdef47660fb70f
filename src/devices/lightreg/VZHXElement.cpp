/*
 * Answers the program's questions about one sensor family: which firmware functions it offers, how
 * its objects are named, which links they take and which windows edit them. Receiver-side links
 * are passed to LightRegReceiver and sender-side texts and bytes to LightRegSender, while objects
 * with an index below kLocalFunction are split off first and handled by their own rules. What is
 * decided here is the range of IDs treated as the family's own and the special place of the PIR
 * object.
 */
#include "devices/lightreg/VZHXElement.h"

#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVz2Element.h"
#include "model/AppSetup.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

namespace {
constexpr int32_t kLocalFunction = -999; // objects below this index are local functions
} // namespace

TZRF8ElementVZHX::TZRF8ElementVZHX(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectVZHX) {}

// Both ends of the range belong to it: 0x1C0000 and 0x1CF000 pass, 0x1D0000 does not.
bool TZRF8ElementVZHX::OwnID() const
{
    const int32_t id = GetFC(0xFF8000);
    return id >= 0x1C0000 && id <= 0x1CF000;
}

uint32_t TZRF8ElementVZHX::GetFWParams(bool UpdateData)
{
    // The base word is the starting point. The base call has to come first, because the lines
    // below take bits out of FWAbleSetup and a later base call could put them back.
    uint32_t r = TZRF8Element::GetFWParams(UpdateData);
    if (OwnID()) {
        // Bit 0x800000 set here survives only with developer functions on. At protocol version 10
        // without them, 0x1800000 is added and 0x1000000 remains.
        if (GetProtocolVersion() >= 10)
            r |= 0x1000000 | 0x800000;
        r |= 0x800;
        FWAbleSetup &= ~(0x40u | 0x08u | 0x80u);
    }
    if (AppSetup.DbgFcnEn & DBGFCN_DEVELOPER) {
        r |= 0x200;
    } else {
        // Without developer functions the device offers no repeater function.
        r &= ~(0x200u | 0x800000u);
        FWAbleSetup &= ~(0x01u | 0x20u | 0x2000u | 0x4000u | 0x8000u);
    }
    FWAblePNEdit = 0;
    FWAbleFnc = r;
    return r;
}

QString TZRF8ElementVZHX::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    // The order of the tests matters: 0-7 are the device's objects, 255 and 63 are answered here
    // only for the family's own IDs and otherwise reach the base class, and 256 and 257 must be
    // tested before the catch-all for numbers above 255. So 258 gives "?", while a negative number
    // goes to the base class.
    if (LabelID >= 0 && LabelID <= 7)
        return LightRegNames::ObjectLabel(*this, LabelID, Popis, PreEn, PreAuto);
    const int32_t id = GetFC(0xFFF000);
    const bool own = id >= 0x1C0000 && id <= 0x1CF000;
    if (LabelID == 255 && own)
        return NazevLngFC(Popis, -1, true, true, QStringLiteral("info"));
    if (LabelID == 63 && own)
        return NazevLngFC(Popis, -1, true, true, QString());
    if (LabelID == 256)
        return LngText(lngSoubor, QStringLiteral("TRVZ/Info/ObjTypePir"));
    if (LabelID == 257)
        return LngText(lngSoubor, QStringLiteral("TRVZ/Info/ObjTypeLight"));
    if (LabelID > 255)
        return QStringLiteral("?");
    return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
}

TZRF8TxRec *TZRF8ElementVZHX::NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup)
{
    // Only the PIR object's links can be edited, so no other link is made.
    return LightRegReceiver::NewLink(*this, Vystup, Vstup, true);
}

// The link is judged by the lowest set bit of its mask whose object exists; later bits are not
// looked at. With mask 0x06 and object 1 present, object 1 decides, even if object 2 is the PIR
// object. An empty mask or a record in state TXREC_TOER gives -1.
int32_t TZRF8ElementVZHX::SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj)
{
    if (!TxRec || !SensObj || !TxRec->Prvek || TxRec->HoldsNoLink() || TxRec->State == TXREC_TOER)
        return -1;
    TZRF8Element &owner = *TxRec->Prvek;
    const int32_t mask = TxRec->GetRecData(7, 0xFF);
    for (int32_t i = 0; i < 8; ++i) {
        TZRF8Object *o = owner.ObjectOfIndex(i);
        if (!o || !((mask >> i) & 1))
            continue;
        return o->ObjType == LightRegObj::Pir ? ShowLinkWindow(PirLinkForm, owner, *TxRec, *SensObj) : -1;
    }
    return -1;
}

int32_t TZRF8ElementVZHX::Nastaveni(bool Online, int32_t ObjIndex)
{
    // Any result but 0 ends the call and is returned unchanged, negative ones included, before a
    // window opens.
    const int32_t ready = NastaveniEx(Online, false);
    if (ready != 0)
        return ready;
    int32_t r = ShowSetupWindow(SetupForm, *this, Online, ObjIndex);
    // HandOverResult is a request and not a result for the caller, so it is replaced by what the
    // second window returns. Negative window results then become 0.
    if (r == HandOverResult)
        r = ShowSetupWindow(TZRF8ElementTRVZ2::SetupForm, *this, Online, ObjIndex);
    return r < 0 ? 0 : r;
}

int32_t TZRF8ElementVZHX::DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal,
                                    QString &PopisFunkce)
{
    return LightRegReceiver::DescribeLink(*this, Snimac, SnimacOBJ, Kanal, PopisFunkce);
}

QString TZRF8ElementVZHX::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    if (Kanal && Kanal->Index < kLocalFunction)
        return TZRF8Element::DejVstupPopis(Kanal, ATxRec);
    return LightRegSender::InputText(Kanal, ATxRec);
}

// Answers two different questions. With ObjMsgType set it gives the object's own type, or 96 for a
// type not listed; otherwise it gives the type as a sender, with -1 for an object that is not
// offered.
int32_t TZRF8ElementVZHX::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return -1;
    const TBytes &cfg = Kanal->MemConfig;
    const int32_t t = Kanal->ObjType;
    if (ObjMsgType) {
        switch (t) {
        case LightRegObj::DaliAC:
        case LightRegObj::RegliGen1:
        case LightRegObj::RegliGen2:
        case LightRegObj::Pir:
        case LightRegObj::Light:
            return t;
        default:
            return 96;
        }
    }
    // The size tests keep a short or empty configuration from being read past its end. For the PIR
    // object both bits of 0x90 must be set: 0x90 and 0xF5 give 2, 0x80 alone gives -1.
    if (Kanal->Index < kLocalFunction)
        return cfg.size() > 2 ? cfg[2] : -1;
    // Only the PIR object is offered as a sender, and only while it is enabled and sends.
    if (t == LightRegObj::Pir && cfg.size() > 1 && (cfg[1] & 0x90) == 0x90)
        return 2;
    return -1;
}

QString TZRF8ElementVZHX::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength)
{
    return LightRegSender::StateText(Kanal, LastMsgData, DataLength);
}

int32_t TZRF8ElementVZHX::KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal)
{
    if (!Kanal || !InKanal || !InKanal->Parent)
        return 0;
    // The sending element itself names its sender type. Type 13 fits every object here, types 0-7
    // fit only the PIR object, and -1 fits none.
    const int32_t t = InKanal->Parent->DejTyp(InKanal, false);
    if (t == 13)
        return 1;
    return Kanal->ObjType == LightRegObj::Pir && t >= 0 && t <= 7 ? 1 : 0;
}

int32_t TZRF8ElementVZHX::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    // A null object does not take the base path; it is handed to LightRegSender like an ordinary
    // one.
    if (ASensObj && ASensObj->Index < kLocalFunction)
        return TZRF8Element::SnimacPanelSetup(ASensObj, Setup);
    return LightRegSender::PanelSetup(*this, ASensObj, Setup);
}

int32_t TZRF8ElementVZHX::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    return LightRegSender::WriteSenderBytes(*this, ASensObj, ATxRec);
}
