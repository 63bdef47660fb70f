/*
 * Creates, describes and edits the sender links of a pulse relay element with up to eight outputs.
 * NewSens fills a transmission record, SensEdit opens it in a window, and DejSnimac turns the same
 * bytes back into text, so the two must agree on the layout: byte 7 is the output mask, byte 8 the
 * function, bytes 9-11 the time and bytes 12-13 the delay, both most significant byte first.
 */
#include "devices/actuators/RPulseElement.h"

#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "devconfig/LinkWindow.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

TZRF8ElementRPulse::TZRF8ElementRPulse(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectRPulse) {}

QString TZRF8ElementRPulse::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    if (LabelID <= 255)
        return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
    return LngText(lngSoubor, QStringLiteral("OBJTypes/OBJType01pinfo"));
}

// Returns null before a record is taken if an object or the sender's parent is missing, or if the
// output index does not fit the eight-bit mask of byte 7.
TZRF8TxRec *TZRF8ElementRPulse::NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup)
{
    if (!Vystup || !Vstup || !Vstup->Parent || Vystup->Index < 0 || Vystup->Index > 7)
        return nullptr;
    TZRF8TxRec *rec = NewTxRec(TXREC_SLOT, Vstup->ID & 0xFFFFFF);
    if (!rec)
        return nullptr;
    // The sender fills the record first, so that the writes below prevail wherever both touch the
    // same byte.
    Vstup->Parent->ZapisSnimacData(Vstup, rec);
    rec->SetRecData(7, 1 << Vystup->Index);
    // These go to bytes 8-15: function 0x2C, then time and delay all ones, which DejSnimac reads
    // as not given, so a new link shows no bracket with times.
    static const uint8_t params[] = {0x2C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
    for (int32_t i = 0; i < 8; ++i)
        rec->SetRecData(8 + i, params[i]);
    // The device reads byte 4 by the sender's message type.
    const int32_t type = Vstup->Parent->DejTyp(Vstup, false);
    if (type == 4 || type == 7)
        rec->SetRecData(4, 0x0C);
    else if (type == 5 || type == 6)
        rec->SetRecData(4, 0x80);
    rec->State = TXREC_NEWx;
    return rec;
}

int32_t TZRF8ElementRPulse::SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj)
{
    if (!TxRec || !SensObj)
        return -1;
    return ShowLinkWindow(QStringLiteral("TRPulseSensForm"), *this, *TxRec, *SensObj);
}

int32_t TZRF8ElementRPulse::Nastaveni(bool Online, int32_t ObjIndex)
{
    // A nonzero result is handed on and the setup window is not opened; a negative result of the
    // window itself becomes 0.
    const int32_t ready = NastaveniEx(Online, false);
    if (ready != 0)
        return ready;
    const int32_t r = ShowSetupWindow(QStringLiteral("TRPulseSetupForm"), *this, Online, ObjIndex);
    return r < 0 ? 0 : r;
}

int32_t TZRF8ElementRPulse::DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal,
                                      QString &PopisFunkce)
{
    // The base class goes first, and a result of 0 or more is final; only a negative one leads to
    // the description below.
    const int32_t base = TZRF8Element::DejSnimac(Snimac, SnimacOBJ, Kanal, PopisFunkce);
    if (base >= 0 || !Snimac)
        return base;
    const int32_t fnc = Snimac->GetRecData(8, 0xFF);
    QString text = SnimacOBJ && SnimacOBJ->Parent ? SnimacOBJ->Parent->DejVstupPopis(SnimacOBJ, Snimac)
                                                  : DejVstupPopis(nullptr, Snimac);
    // Only the two hex digits are put in upper case, so function 0x2C looks up the key TxFnc2C
    // with its prefix unchanged.
    text +=
        QStringLiteral(" -> ") +
        LngText(lngSoubor, QStringLiteral("TxFnc") + QStringLiteral("%1").arg(fnc, 2, 16, QLatin1Char('0')).toUpper());
    if (fnc == 0x2C) {
        const uint32_t d = RecBigEndian(*Snimac, 12, 2);
        const uint32_t t = RecBigEndian(*Snimac, 9, 3);
        // All ones means no value and shows as an asterisk when the other value is given; zero
        // leaves its part out. Values are in tenths of a second: delay 15 with time 300 gives
        // "(D:1,5s;T:30,0s)", and delay 0 with time 300 gives "(T:30,0s)".
        const int64_t delay = d == 0xFFFF ? -1 : int64_t(d);
        const int64_t time = t == 0xFFFFFF ? -1 : int64_t(t);
        auto tenths = [](int64_t v) { return QString::number(v / 10) + QLatin1Char(',') + QString::number(v % 10); };
        if (delay >= 0 || time >= 0) {
            if (delay < 0)
                text += QStringLiteral(" (D:*;");
            else if (delay == 0)
                text += QStringLiteral(" (");
            else
                text += QStringLiteral(" (D:") + tenths(delay) + QStringLiteral("s;");
            if (time < 0)
                text += QStringLiteral("T:*)");
            else if (time == 0)
                text += QStringLiteral(")");
            else
                text += QStringLiteral("T:") + tenths(time) + QStringLiteral("s)");
        }
    }
    if (((Snimac->GetRecData(15, 0xFF) >> 4) & 0x0F) == 1)
        text += QStringLiteral(" - ") + LngText(lngSoubor, QStringLiteral("Relay/Control/OnlyHoldStates"));
    PopisFunkce = text;
    // The text is already set here, so the caller gets it whether or not the link reaches the
    // channel. Without a channel the result is 0; with one it is the index plus 1 if its bit is
    // set (index 3 with mask 0x08 gives 4), otherwise the negative base result.
    if (!Kanal)
        return 0;
    if (Kanal->Index >= 0 && Kanal->Index < 8 && ((Snimac->GetRecData(7, 0xFF) >> Kanal->Index) & 1))
        return Kanal->Index + 1;
    return base;
}

// Only the sender's message type decides, 0 to 7 being accepted; the output is not looked at.
int32_t TZRF8ElementRPulse::KompatibilniTyp(TZRF8Object *, TZRF8Object *InKanal)
{
    if (!InKanal || !InKanal->Parent)
        return 0;
    const int32_t t = InKanal->Parent->DejTyp(InKanal, false);
    return t >= 0 && t <= 7 ? 1 : 0;
}

// Needs three usable bytes of the device's memory, read most significant first: 0x00, 0x0E, 0x10
// give 3600. With fewer, or without an element, the limit is 50.
int32_t TZRF8ElementRPulse::LongestPulse(const TZRF8Element *e)
{
    if (!e || e->MemConfig.Usable() < 3)
        return 50;
    return (e->MemConfig.Mem[0] << 16) | (e->MemConfig.Mem[1] << 8) | e->MemConfig.Mem[2];
}
