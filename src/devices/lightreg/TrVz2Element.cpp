/*
 * Adapts the general element to devices whose objects are light regulators, PIR and light sensors
 * and DALI controllers. Capability bits and model names come from the family code, while the
 * object type selects popup commands and link windows. Link and sender texts are handed to
 * LightRegReceiver and LightRegSender, though several methods first send objects below
 * kLocalFunction to the base class. KompatibilniTyp accepts a link by the sender type that DejTyp
 * of the input's own element returns, so the two must keep the same numbering.
 */
#include "devices/lightreg/TrVz2Element.h"

#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "devices/dali/DaliTexts.h"
#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/LightRegElement.h"
#include "model/AppSetup.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

namespace {
constexpr int32_t kLocalFunction = -999; // objects below this index are local functions

// The PIR LED test pattern 0x19800F, low byte first: red = PIR off, green = ADC activity, 500 ms.
const QString kLedPattern = QStringLiteral("0F8019");
} // namespace

TZRF8ElementTRVZ2::TZRF8ElementTRVZ2(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTRVZ2) {}

// Takes the base class's capability bits, removes 0x200 and grants it again only to the repeater
// families. Besides returning the result it stores it in FWAbleFnc and may set FW2Ver, so calling
// it changes the element.
uint32_t TZRF8ElementTRVZ2::GetFWParams(bool UpdateData)
{
    uint32_t r = TZRF8Element::GetFWParams(UpdateData) & ~0x200u;
    const int32_t fc = FamilyCode();
    const bool repeater = fc == 0x07 || fc == 0x92 || (fc >= 0x98 && fc <= 0x9F) || (fc >= 0xD8 && fc <= 0xDB);
    if (repeater) {
        r |= 0x200;
        if (GetProtocolVersion() >= 10)
            r |= 0x1000000 | 0x800000;
    } else if (fc >= 0x94 && fc <= 0x97) {
        // Byte 30 is read only when both the buffer and the recorded length reach it.
        if (MemConfig.Mem.size() >= 31 && MemConfig.Length >= 31) {
            // The byte holds two version digits, major in the high half, and moves up by four
            // bits: 0x12 becomes 0x120, which the debug text shows as 1.2.
            FW2Ver = MemConfig.Mem[30] * 16;
            r |= 0x40;
        }
    }
    FWAblePNEdit = 0;
    FWAbleFnc = r;
    return r;
}

QString TZRF8ElementTRVZ2::GetDebugCFGMEMString()
{
    QString text = TZRF8Element::GetDebugCFGMEMString();
    const TBytes &m = MemConfig.Mem;
    // The 32-byte device-information record; its bytes are read only when all of it is there.
    if (m.size() < 32 || m[0] != 32 || m[1] != 4)
        return text;
    // Byte 31 tells how much of the record's tail is filled, and each larger value unlocks fields
    // further from the end: above 1 the version, above 3 reference and sensor, above 7 the
    // features.
    const int32_t L = m[31];
    if (L > 1)
        text += QStringLiteral("PIRPLC(%1) FW2:%2.%3").arg(L).arg(m[30] >> 4).arg(m[30] & 15);
    // Integer division rounds both figures down: a reference of 128 shows as 50 %, a sensor
    // reading of 200 as about 161 mV.
    if (L > 3)
        text += QStringLiteral("; REF:%1(%2%); SENS:%3(~%4mV)")
                    .arg(m[29])
                    .arg(m[29] * 100 / 255)
                    .arg(m[28])
                    .arg(m[28] * 3300 / 4095);
    if (L > 7)
        text +=
            QStringLiteral(";\n >> Features:") + LightRegFeatureNames(uint32_t(m[24]) | uint32_t(m[25]) << 8 |
                                                                      uint32_t(m[26]) << 16 | uint32_t(m[27]) << 24);
    QString dali;
    DaliDrvMemDebugStr(this, dali);
    if (!dali.isEmpty())
        text += QStringLiteral("\n  >> ") + dali;
    return text;
}

// Folds related family codes into one so that they share a device type in the tree. The low 16
// bits are kept and anything above bit 23 is dropped: 0xDA1234 becomes 0x981234.
int32_t TZRF8ElementTRVZ2::GetTreeDeviceType()
{
    const int32_t v = TZRF8Element::GetTreeDeviceType();
    int32_t fc = (v >> 16) & 0xFF;
    if (fc == 0xD8 || fc == 0xDA || fc == 0x9A)
        fc = 0x98;
    else if (fc == 0x9F)
        fc = 0x9E;
    return (v & 0xFFFF) | (fc << 16);
}

// Label numbers fall into groups: 0-7 name an object, 63 the model, 256-262 an object's type.
// Other numbers up to 255 and negative ones go to the base class, and those above 262 give a
// question mark.
QString TZRF8ElementTRVZ2::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    auto typeOf = [this](int32_t index) {
        const TZRF8Object *o = ObjectOfIndex(index);
        return o ? o->ObjType : -1;
    };
    if (LabelID >= 0 && LabelID <= 7)
        return LightRegNames::ObjectLabel(*this, LabelID, Popis, PreEn, PreAuto);
    if (LabelID == 63) {
        // The table bounds have bit 15 and the low byte clear, to fit the mask passed here; a new
        // row must keep to that form or it may not match.
        const int32_t m = GetFC(0xFF7F00);
        // The kind as the catalogue names it where the language file has the model's path; the
        // model designation in brackets only where it has none (an installer reads names, not
        // designations). The 0x9E6 block is in no catalogue, so no language file names it.
        struct Range {
            int32_t from, to;
            const char *path;
            const char *caption;
        };
        static const Range kCaptions[] = {
            {0x070100, 0x070100, nullptr, "(K5TRVZ71)"},     {0x070200, 0x070200, nullptr, "(K5TRVZ72)"},
            {0x070300, 0x070300, nullptr, "(K5TRVZ73)"},     {0x070400, 0x070400, nullptr, "(K5TRVZ74)"},
            {0x070500, 0x070500, nullptr, "(K5TRVZ75)"},     {0x070600, 0x070600, nullptr, "(K5TRVZ76)"},
            {0x070700, 0x070700, nullptr, "(K5TRVZ77)"},     {0x070800, 0x070F00, nullptr, "(?)"},
            {0x9E0000, 0x9E0F00, "FCS/FC9E0", "(K5TRVZE0)"}, {0x9E1000, 0x9E1F00, "FCS/FC9E1", "(K5TRVZE1)"},
            {0x9E3000, 0x9E3F00, "FCS/FC9E1", "(K5TRVZE1)"}, {0x9E5000, 0x9E5F00, "FCS/FC9E1", "(K5TRVZE1)"},
            {0x9E7000, 0x9E7F00, "FCS/FC9E1", "(K5TRVZE1)"}, {0x9F1000, 0x9F1F00, "FCS/FC9E1", "(K5TRVZE1)"},
            {0x9F3000, 0x9F3F00, "FCS/FC9E1", "(K5TRVZE1)"}, {0x9F5000, 0x9F5F00, "FCS/FC9E1", "(K5TRVZE1)"},
            {0x9F7000, 0x9F7F00, "FCS/FC9E1", "(K5TRVZE1)"}, {0x9E2000, 0x9E2F00, "FCS/FC9E2", "(K5TRVZE2)"},
            {0x9E4000, 0x9E4F00, "FCS/FC9E4", "(K5TRVZE4)"}, {0x9E6000, 0x9E6F00, nullptr, "(K5TRVZE6)"},
        };
        for (const Range &r : kCaptions) {
            if (m < r.from || m > r.to)
                continue;
            // The empty default lets a missing translation be told from a found one, so the
            // caption can step in.
            const QString name = r.path ? LngTextDef(lngSoubor, QLatin1String(r.path), QString()) : QString();
            return name.isEmpty() ? QString::fromLatin1(r.caption) : name;
        }
        return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
    }
    if (LabelID == 256)
        return LngText(lngSoubor, QStringLiteral("TRVZ/Info/ObjTypePir"));
    if (LabelID == 257)
        return LngText(lngSoubor, QStringLiteral("TRVZ/Info/ObjTypeLight"));
    // Labels 258-262 stand for objects 2-6. An object that does not exist gives type -1 and is
    // therefore named as a regulator.
    if (LabelID >= 258 && LabelID <= 262)
        return typeOf(LabelID - 256) == LightRegObj::DaliAC
                   ? TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto)
                   : LngText(lngSoubor, QStringLiteral("TRVZ/Info/ObjTypeRegli"));
    if (LabelID > 262)
        return QStringLiteral("?");
    return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
}

// Returns the index of the last command that was added, or -1 when there was none; a failed AddCmd
// leaves the earlier index in place. An open transceiver link is required.
int32_t TZRF8ElementTRVZ2::GetPopupCmdForObj(TZRF8PopupObjCmd *poc, TZRF8Object *selObject)
{
    if (!TransceiverLinkOpen || !poc || !selObject)
        return -1;
    GetFWParams(false);
    const bool developer = (AppSetup.DbgFcnEn & DBGFCN_DEVELOPER) != 0;
    const int32_t t = selObject->ObjType;
    int32_t r = -1;
    auto add = [&](const QString &title, const QString &cmd) {
        const int32_t i = poc->AddCmd(title, cmd, selObject);
        if (i >= 0)
            r = i;
    };
    if (t == LightRegObj::Pir || t == LightRegObj::RegliGen2)
        add(LngText(lngSoubor, QStringLiteral("Regli/State/Identification")), QStringLiteral("02FD0A"));
    if (t == LightRegObj::Pir) {
        const QString ledTest = LngText(lngSoubor, QStringLiteral("RxPir/State/PirLedTest"));
        // The two version tests differ on purpose of range: version 513 gets the diagnostic
        // command below but no LED test.
        if (FWVer > 513) {
            // The first byte counts those that follow, here six with the pattern. The duration is
            // low byte first: 58 02 is 0x0258, 600 seconds, the ten minutes in the title.
            add(ledTest + QStringLiteral("(10 min.)"), QStringLiteral("06FB5802") + kLedPattern);
            if (developer)
                add(ledTest, QStringLiteral("06FBFFFF") + kLedPattern);
            add(ledTest + QStringLiteral("(off)"), QStringLiteral("03FB0000"));
        }
        if (FWVer >= 512 && developer)
            add(QStringLiteral("PirDiagTx"), QStringLiteral("04FD0002FF"));
    }
    return r;
}

TZRF8TxRec *TZRF8ElementTRVZ2::NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup)
{
    return LightRegReceiver::NewLink(*this, Vystup, Vstup);
}

int32_t TZRF8ElementTRVZ2::SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj)
{
    if (!TxRec || !SensObj || !TxRec->Prvek || TxRec->HoldsNoLink() || TxRec->State == TXREC_TOER)
        return -1;
    TZRF8Element &owner = *TxRec->Prvek;
    const int32_t mask = TxRec->GetRecData(7, 0xFF);
    // The first existing object whose mask bit is set decides the window, and later ones are not
    // looked at. Mask 0x0C starts at object 2; if its type has no link window the result is -1
    // even when object 3 would have one.
    for (int32_t i = 0; i < 8; ++i) {
        TZRF8Object *o = owner.ObjectOfIndex(i);
        if (!o || !((mask >> i) & 1))
            continue;
        if (o->ObjType == LightRegObj::RegliGen1 || o->ObjType == LightRegObj::RegliGen2)
            return ShowLinkWindow(RegliLinkForm, owner, *TxRec, *SensObj);
        if (o->ObjType == LightRegObj::Pir)
            return ShowLinkWindow(PirLinkForm, owner, *TxRec, *SensObj);
        return -1;
    }
    return -1;
}

int32_t TZRF8ElementTRVZ2::CheckAdvanceFnc(int32_t events, int32_t EvIndex)
{
    TZRF8Element::CheckAdvanceFnc(events, EvIndex);
    // The allocation type is only ever raised, so a device already using a higher one keeps it.
    if (LightRegFeatures(this, LightReg::FeatRecordsR2) && MemConfig.DataAllocType < MemAlloc::ChainFirst)
        MemConfig.DataAllocType = MemAlloc::ChainFirst;
    return 0;
}

int32_t TZRF8ElementTRVZ2::Nastaveni(bool Online, int32_t ObjIndex)
{
    // A nonzero result from the preparation is passed on and no window opens; a negative result
    // from the window itself is turned into 0.
    const int32_t ready = NastaveniEx(Online, false);
    if (ready != 0)
        return ready;
    const int32_t r = ShowSetupWindow(SetupForm, *this, Online, ObjIndex);
    return r < 0 ? 0 : r;
}

int32_t TZRF8ElementTRVZ2::DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal,
                                     QString &PopisFunkce)
{
    return LightRegReceiver::DescribeLink(*this, Snimac, SnimacOBJ, Kanal, PopisFunkce);
}

QString TZRF8ElementTRVZ2::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    if (Kanal && Kanal->Index < kLocalFunction)
        return TZRF8Element::DejVstupPopis(Kanal, ATxRec);
    return LightRegSender::InputText(Kanal, ATxRec);
}

// Answers two questions. With ObjMsgType set it gives the object's kind; otherwise it gives the
// sender type used for links, or -1 for an object that cannot send. Local functions take
// configuration byte 2 in both cases.
int32_t TZRF8ElementTRVZ2::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return -1;
    const TBytes &cfg = Kanal->MemConfig;
    if (Kanal->Index < kLocalFunction)
        return cfg.size() > 2 ? cfg[2] : -1;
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
            // For an unrecognised type the position decides: the last of 5 or 7 objects is the
            // DALI controller. With 7 objects, index 4 is a regulator and index 6 the controller.
            if (Kanal->Index == 4)
                return ObjNum == 5 ? LightRegObj::DaliAC : LightRegObj::RegliGen2;
            if (Kanal->Index == 6)
                return ObjNum == 7 ? LightRegObj::DaliAC : LightRegObj::RegliGen2;
            return 96;
        }
    }
    // A sender object sends only while it is enabled (configuration byte 1, bit 7).
    if (cfg.size() < 2 || !(cfg[1] & 0x80))
        return -1;
    switch (t) {
    case LightRegObj::Pir:
        return 2;
    case LightRegObj::Light:
        return 6;
    case LightRegObj::RegliGen1:
    case LightRegObj::RegliGen2:
        return 4;
    default:
        return -1;
    }
}

QString TZRF8ElementTRVZ2::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength)
{
    return LightRegSender::StateText(Kanal, LastMsgData, DataLength);
}

int32_t TZRF8ElementTRVZ2::KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal)
{
    if (!Kanal || !InKanal || !InKanal->Parent)
        return 0;
    // The input may belong to another kind of device, so its own element is asked. A disabled
    // sender of this class gives -1 and fails the range test below.
    const int32_t t = InKanal->Parent->DejTyp(InKanal, false);
    // Type 13 is accepted before the output is looked at; types 0-7 also need an output object
    // that has a link window.
    if (t == 13)
        return 1;
    return LightRegReceiver::HasLinkWindow(Kanal->ObjType) && t >= 0 && t <= 7 ? 1 : 0;
}

int32_t TZRF8ElementTRVZ2::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    if (ASensObj && ASensObj->Index < kLocalFunction)
        return TZRF8Element::SnimacPanelSetup(ASensObj, Setup);
    return LightRegSender::PanelSetup(*this, ASensObj, Setup);
}

int32_t TZRF8ElementTRVZ2::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    return LightRegSender::WriteSenderBytes(*this, ASensObj, ATxRec);
}
