/*
 * Gives the roller drive its type name, popup commands, new links, link descriptions and windows.
 * The element class itself decides only the type name and how window results are passed on; the
 * rest goes to RollCoding functions that take the element as a parameter, so another roller class
 * can use them too. A new link is built from the default link parameters, and a description reads
 * the same record bytes back into text.
 */
#include "devices/actuators/Roll6Element.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "devices/actuators/RollCoding.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/Route.h"

TZRF8ElementRoll6::TZRF8ElementRoll6(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectRoll6) {}

int32_t TZRF8ElementRoll6::FamilyCode() const { return (ConvertVirtualIDtoFull(ID) >> 16) & 0xFF; }

QString TZRF8ElementRoll6::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    QString r = TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
    // Only label 63 of family 0x24 is built here; anything else keeps the base class's text.
    if (LabelID != 63 || FamilyCode() != 0x24)
        return r;
    const QString fc = QStringLiteral("FCS/FC24");
    int32_t v = MemBase.Usable() > 16 ? MemBase.Mem[13] : 0;
    // Values above 200 share one text, the one ending in VF0.
    if (v > 200)
        v = 0xF0;
    const QString s = (ConvertVirtualIDtoFull(ID) & 0x8000) ? QStringLiteral("8") : QString();
    // The key joins the family, an "8" when bit 15 of the full ID is set, and the variant in hex:
    // variant 10 with that bit gives "FCS/FC248V0A". The empty default lets the check further down
    // notice a text that was not found and use the general name with the VF0 text.
    if (v != 0)
        r = LngTextDef(lngSoubor,
                       fc + s + QStringLiteral("V") + QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(),
                       QString());
    else if (!s.isEmpty())
        r = LngTextDef(lngSoubor, fc + s, QString());
    else
        r = LngText(lngSoubor, fc) + QStringLiteral(", ") + LngText(lngSoubor, fc + QStringLiteral("VF0"));
    if (r.isEmpty())
        r = LngText(lngSoubor, fc + s) + QStringLiteral(", ") + LngText(lngSoubor, fc + s + QStringLiteral("VF0"));
    return r;
}

int32_t TZRF8ElementRoll6::GetPopupCmdForObj(TZRF8PopupObjCmd *poc, TZRF8Object *selObject)
{
    return RollCoding::AddPopupMovements(poc, selObject, lngSoubor);
}

TZRF8TxRec *TZRF8ElementRoll6::NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup)
{
    return RollCoding::NewLink(*this, Vystup, Vstup);
}

int32_t TZRF8ElementRoll6::SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj)
{
    if (!TxRec || !SensObj)
        return -1;
    return ShowLinkWindow(QStringLiteral("TRollSensForm"), *this, *TxRec, *SensObj);
}

int32_t TZRF8ElementRoll6::Nastaveni(bool Online, int32_t ObjIndex)
{
    const int32_t ready = NastaveniEx(Online, false);
    // A nonzero result from NastaveniEx ends the call before the window opens and is returned as
    // it is.
    if (ready != 0)
        return ready;
    const int32_t r = ShowSetupWindow(QStringLiteral("TRollSetupForm"), *this, Online, ObjIndex);
    // Negative window results are reported as 0, the others unchanged.
    return r < 0 ? 0 : r;
}

int32_t TZRF8ElementRoll6::DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal,
                                     QString &PopisFunkce)
{
    return RollCoding::DescribeLink(*this, Snimac, SnimacOBJ, Kanal, PopisFunkce, true);
}

namespace RollCoding {

TZRF8TxRec *NewLink(TZRF8Element &e, TZRF8Object *Vystup, TZRF8Object *Vstup)
{
    // The index must be 0..7 because the channel becomes one bit of record byte 7.
    if (!Vystup || !Vstup || !Vstup->Parent || Vystup->Index < 0 || Vystup->Index > 7)
        return nullptr;
    TZRF8TxRec *rec = e.NewTxRec(TXREC_SLOT, Vstup->ID & 0xFFFFFF);
    if (!rec)
        return nullptr;
    // The sender writes its part first; byte 7 and bytes 8-15 are set afterwards, so the values
    // given here stand.
    Vstup->Parent->ZapisSnimacData(Vstup, rec);
    rec->SetRecData(7, 1 << Vystup->Index);
    TLinkParams p;
    p.Fnc = 0x31;
    // With the defaults, action 0x31 is coded in time mode with a travel of 3600 units (0x0E10),
    // so bytes 8-15 become 31 05 00 00 0E 10 00 00.
    SetLinkBytes(*rec, EncodeLink(p));
    rec->State = TXREC_NEWx;
    return rec;
}

namespace {
// A delay or travel time in a description: a minute and more without decimals, below with two
// decimals and "s".
QString DescribedTime(uint32_t units)
{
    // 1200 units of 50 ms are 60 s; the default travel of 3600 is formatted as 180 s without
    // decimals.
    if (units >= 1200)
        return SecondsToTimeStr(0, false, units / UnitsPerSecond) + QLatin1Char(' ');
    return SecondsToTimeStr(2, false, units / UnitsPerSecond) + QStringLiteral("s ");
}
} // namespace

int32_t DescribeLink(TZRF8Element &e, TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal,
                     QString &PopisFunkce, bool markInvalid)
{
    // The qualified call reaches the base class directly. A virtual call would come back here
    // through the override and never end. A result of 0 or more means the base class has settled
    // the link, and its text is kept.
    const int32_t base = e.TZRF8Element::DejSnimac(Snimac, SnimacOBJ, Kanal, PopisFunkce);
    if (base >= 0 || !Snimac)
        return base;
    QString text = SnimacOBJ && SnimacOBJ->Parent ? SnimacOBJ->Parent->DejVstupPopis(SnimacOBJ, Snimac)
                                                  : e.DejVstupPopis(nullptr, Snimac);
    text += QStringLiteral(" -> ");
    const TLinkBytes b = LinkBytesOf(*Snimac);
    const int32_t fnc = b[0];
    // For a code outside this range the text ends after the arrow.
    if (fnc >= 0x30 && fnc <= 0x3E) {
        const int32_t mode = b[1] & 0x0F;
        if (markInvalid && fnc == FncDirect && mode < ModeOpenClose)
            text += LngTextDef(e.lngSoubor, QStringLiteral("Base/Control/InvalidControlSettings"),
                               QStringLiteral("!!!Invalid settings!!!")) +
                    QLatin1Char(' ');
        text += LngText(e.lngSoubor, ActionTextPath(fnc));
        if (mode == ModeTime) {
            QString part;
            const uint32_t delay = uint32_t(b[2] << 8 | b[3]);
            const uint32_t travel = uint32_t(b[4] << 8 | b[5]);
            if (delay != 0)
                part += QStringLiteral("D= ") + DescribedTime(delay);
            if (travel != 0)
                part += QStringLiteral("T= ") + DescribedTime(travel);
            if (!part.isEmpty())
                text += QStringLiteral("  (") + part + QLatin1Char(')');
        }
    }
    PopisFunkce = text;
    if (!Kanal)
        return 0;
    // Channel n is reported as n + 1 when its bit is set: byte 7 = 0x05 and index 2 give 3. A
    // channel the link does not address gets the base class's negative result.
    if (Kanal->Index >= 0 && Kanal->Index < 8 && ((Snimac->GetRecData(7, 0xFF) >> Kanal->Index) & 1))
        return Kanal->Index + 1;
    return base;
}

} // namespace RollCoding
