/*
 * Adapts the general element to dimmers. Many choices rest on FamilyCode and on the firmware
 * version obtained through GetFWParams: together they tell isDimmDefineV3 which definition
 * applies, and that answer picks the link window, the marker of new links and the memory mode.
 * NewSens creates a link, SensEdit opens its window, and DejSnimac puts it into words, reading the
 * layout from the record itself and not from the device.
 */
#include "devices/dimmers/DimmElement.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "devices/dali/DaliAC.h"
#include "devices/dali/DaliTexts.h"
#include "model/AppSetup.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

TZRF8ElementDimm1::TZRF8ElementDimm1(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectDimm1) {}

int32_t TZRF8ElementDimm1::FamilyCode() const { return (GetFC(0xFF8000) >> 16) & 0xFF; }

bool TZRF8ElementDimm1::IsDaliFamily(int32_t family)
{
    switch (family) {
    case 0x05:
    case 0x28:
    case 0x29:
    case 0x32:
    case 0x33:
    case 0x38:
    case 0x39:
    case 0x3A:
    case 0x3B:
        return true;
    default:
        return false;
    }
}

bool TZRF8ElementDimm1::isDimmDefineV3()
{
    // Called first because FWVer is compared below. The call also rewrites FWAbleFnc and, for some
    // families, FW2Ver.
    GetFWParams(false);
    switch (FamilyCode()) {
    case 0x05:
    case 0x32:
    case 0x33:
    case 0x39:
    case 0x3A:
    case 0x3B:
        return FWVer >= 0x500;
    default:
        return false;
    }
}

bool TZRF8ElementDimm1::isDimmDefineOlder()
{
    if (isDimmDefineV3())
        return false;
    // The index is compared again, so an object returned for another index does not count. One
    // channel with eight or more configuration bytes is enough to rule the older definition out.
    for (int32_t c = 0; c < 4; ++c)
        if (const TZRF8Object *o = ObjectOfIndex(c); o && o->Index == c && o->MemConfig.size() > 7)
            return false;
    return true;
}

uint32_t TZRF8ElementDimm1::GetFWParams(bool UpdateData)
{
    uint32_t r = TZRF8Element::GetFWParams(UpdateData);
    const int32_t fc = FamilyCode();
    const TBytes &cfg = MemConfig.Mem;
    if (IsDaliFamily(fc)) {
        if (cfg.size() >= 4 && MemConfig.Length >= 4) {
            // High byte first: 0x03 and 0x15 give 0x315. Bit 0x40 is set only together with
            // FW2Ver, here and for family 0x2A.
            FW2Ver = cfg[2] * 256 + cfg[3];
            r |= 0x40;
        }
        const int32_t protocol = GetProtocolVersion();
        // Protocol 9 keeps these base bits and gains no extra one. Bit 0x40000 is what
        // KompatibilniTyp asks for before it accepts types 5 and 6.
        if (protocol < 9)
            r &= ~uint32_t(0x40000 | 0x80000);
        if (FWVer >= 0x500)
            r |= 0x8000;
        if (FWVer > 0x501)
            r |= 0x800000;
        if (protocol > 9)
            r |= 0x1000000;
    } else if (fc == 0x25) {
        if (FWVer >= 0x408)
            r |= 0x800000;
    } else if (fc == 0x3F) {
        r |= 0x800000;
    } else if (fc == 0x2A) {
        if (cfg.size() > 30 && MemConfig.Length > 30) {
            // The byte moves up by one nibble, so 0x12 becomes 0x120.
            FW2Ver = cfg[30] * 16;
            r |= 0x40;
        }
    }
    FWAbleFnc = r;
    return r;
}

QString TZRF8ElementDimm1::GetDebugCFGMEMString()
{
    QString text = TZRF8Element::GetDebugCFGMEMString();
    if (MemConfig.Mem.size() > 15) {
        QString dali;
        DaliDrvMemDebugStr(this, dali);
        if (!dali.isEmpty())
            text = dali;
    }
    return text;
}

QString TZRF8ElementDimm1::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    if (LabelID >= 264)
        return QString();
    const bool dali = IsDaliFamily(FamilyCode());
    auto configByte0 = [this](int32_t ch) {
        const TZRF8Object *o = ObjectOfIndex(ch);
        return o && !o->MemConfig.empty() ? int32_t(o->MemConfig[0]) : -1;
    };
    if (dali && LabelID >= 0 && LabelID <= 7) {
        // The controller object is looked for before the channel names, so its own name also wins
        // on labels 0-3.
        if (configByte0(LabelID) == 8) {
            QString text = LngText(lngSoubor, QStringLiteral("OBJTypes/OBJType08name"));
            if (PreAuto || PreEn)
                text = TZRF8Element::Nazev(-1, false) + QStringLiteral(" - ") + text;
            return text;
        }
        if (MemConfig.Mem.size() > 15 && LabelID < 4) {
            // The base is asked without Popis, so that an empty name can be noticed here and
            // replaced by a number counted from 1: label 0 becomes channel 1.
            QString text = TZRF8Element::Nazev(LabelID, false, PreEn, PreAuto);
            if (text.isEmpty() && Popis)
                text = LngTextDef(lngSoubor, QStringLiteral("Base/Config/Channel"), QStringLiteral("Kanal")) +
                       QLatin1Char(' ') + QString::number(LabelID + 1);
            return text;
        }
    }
    if (dali && LabelID >= 256 && LabelID <= 263) {
        if (configByte0(LabelID - 256) == 8)
            return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
        TDALIAC ac(this);
        return ac.GetDAbyAppCh(LabelID - 256, 3);
    }
    return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
}

TZRF8TxRec *TZRF8ElementDimm1::NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup)
{
    if (!Vystup || !Vstup || !Vstup->Parent || Vystup->Index < 0 || Vystup->Index > 7)
        return nullptr;
    TZRF8TxRec *rec = NewTxRec(TXREC_SLOT, Vstup->ID & 0xFFFFFF);
    if (!rec)
        return nullptr;
    Vstup->Parent->ZapisSnimacData(Vstup, rec);
    // One bit per output, so index 3 sets 0x08. The check at the top keeps the index within the
    // eight bits of this byte.
    rec->SetRecData(7, 1 << (Vystup->Index & 31));
    // Clearing has to come before the level and the V3 marker are written, since bytes 9 and 12
    // lie in the cleared range.
    for (int32_t i = 8; i < TXREC_SLOT; ++i)
        rec->SetRecData(i, 0);
    rec->SetRecData(9, 200);
    if (isDimmDefineV3())
        rec->SetRecData(12, 0xC0);
    rec->State = TXREC_NEWx;
    return rec;
}

int32_t TZRF8ElementDimm1::SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj)
{
    if (!TxRec || !SensObj)
        return -1;
    // The window works on the element the record belongs to, when it names one, but which window
    // opens depends on this element.
    TZRF8Element *owner = TxRec->Prvek ? TxRec->Prvek : this;
    return ShowLinkWindow(isDimmDefineV3() ? LinkFormNew : LinkFormOld, *owner, *TxRec, *SensObj);
}

int32_t TZRF8ElementDimm1::CheckAdvanceFnc(int32_t events, int32_t EvIndex)
{
    TZRF8Element::CheckAdvanceFnc(events, EvIndex);
    // The mode is only raised; a value at or above ChainFirst stays as it is.
    if (isDimmDefineV3() && MemConfig.DataAllocType < MemAlloc::ChainFirst)
        MemConfig.DataAllocType = MemAlloc::ChainFirst;
    return 0;
}

int32_t TZRF8ElementDimm1::Nastaveni(bool Online, int32_t ObjIndex)
{
    // A non-zero readiness result goes straight back and no window opens. A negative result of the
    // window itself is turned into 0.
    const int32_t ready = NastaveniEx(Online, false);
    if (ready != 0)
        return ready;
    const int32_t r = ShowSetupWindow(SetupForm(), *this, Online, ObjIndex);
    return r < 0 ? 0 : r;
}

QString TZRF8ElementDimm1::SetupForm()
{
    const bool newer = (AppSetup.DbgFcnEn & DBGFCN_DEVELOPER) != 0 || isDimmDefineV3() || GetFC(0xFF8000) == 0x3F0000;
    return newer ? SetupFormNew : SetupFormOld;
}

namespace {

// A V3 record (byte 12 bits 7-6 = 11).
bool V3Record(const TZRF8TxRec &rec) { return rec.GetRecData(12, 0xFF) >= 0xC0; }

} // namespace

int32_t TZRF8ElementDimm1::DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal,
                                     QString &PopisFunkce)
{
    // A base result of 0 or more is final. A negative one leads to the description below and is
    // returned at the end when the channel's output bit is not set.
    const int32_t base = TZRF8Element::DejSnimac(Snimac, SnimacOBJ, Kanal, PopisFunkce);
    if (base >= 0 || !Snimac)
        return base;
    auto b = [Snimac](int32_t i) { return Snimac->GetRecData(i, 0xFF); };
    QString text = SnimacOBJ && SnimacOBJ->Parent ? SnimacOBJ->Parent->DejVstupPopis(SnimacOBJ, Snimac)
                                                  : TZRF8Element::DejVstupPopis(nullptr, Snimac);
    text += QStringLiteral(" -> ");
    const int32_t fnc = b(8);
    const bool v3 = V3Record(*Snimac);
    QString path =
        QStringLiteral("ObjDimm/TxFnc/TxFnc") + QStringLiteral("%1").arg(fnc, 2, 16, QLatin1Char('0')).toUpper();
    // Function 0x4A has two texts, chosen by its time: V3 keeps that as a code in byte 14, V2 as
    // 22 bits over bytes 12-14. A zero time takes the relay text.
    if (fnc == 0x4A && (v3 ? b(14) == 0 : ((b(12) & 0x3F) == 0 && b(13) == 0 && b(14) == 0)))
        path = QStringLiteral("ObjRelay/TxFnc/TxFnc21");
    else if (fnc == 0x4E && v3)
        path = QStringLiteral("ObjDimm/TxFnc/TxFnc4E2");
    text += LngText(lngSoubor, path);
    if (fnc >= 0x40 && fnc <= 0x4D) {
        text += QStringLiteral(" (V: ") + LevelToStr(b(9)) + QLatin1Char(')');
    } else if (fnc == 0x4E) {
        switch (b(12) & 0xF0) {
        case 0xC0:
            text += QStringLiteral(" (?)");
            break;
        case 0xD0:
        case 0xE0:
        case 0xF0: {
            // Bits 5-4 of byte 12 hold the source: 0xE8 is cut to 0xE0, and (0xE0 - 0xC0) >> 4 = 2
            // picks SetValue2.
            const int32_t n = ((b(12) & 0xF0) - 0xC0) >> 4;
            text += QStringLiteral(" (") + LngText(lngSoubor, QStringLiteral("Control/FncDirect/SetValue%1").arg(n)) +
                    QLatin1Char(')');
            break;
        }
        default:
            break;
        }
    }
    PopisFunkce = text;
    if (!Kanal)
        return 0;
    // The index plus one keeps channel 0 apart from the 0 returned when no channel was given.
    if (Kanal->Index >= 0 && Kanal->Index < 8 && ((b(7) >> Kanal->Index) & 1))
        return Kanal->Index + 1;
    return base;
}

int32_t TZRF8ElementDimm1::KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal)
{
    if (!Kanal || !InKanal || !InKanal->Parent)
        return 0;
    const int32_t t = InKanal->Parent->DejTyp(InKanal, false);
    switch (t) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
    case 13:
        return 1;
    case 5:
    case 6:
        return IsFWParam(0x40000) ? 1 : 0;
    default:
        return 0;
    }
}
