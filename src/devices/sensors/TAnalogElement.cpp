/*
 * Supplies names, places, links, type answers, state texts and panel data for the analog input's
 * measured values and their percentages. ObjKind classifies an object, and the text, type and
 * panel methods choose their description word and language path by its result. Percentage labels
 * are mapped back to the input they belong to, so naming goes through one input. As a receiver,
 * NewSens builds a link record that the sender's own element fills first; as a sender,
 * ZapisSnimacData fills the record, either from an open panel or from defaults.
 */
#include "devices/sensors/TAnalogElement.h"

#include "base/LanguageTexts.h"
#include "base/ValueFormat.h"
#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"

namespace {

const QString kValuePrefix = QStringLiteral("Analog/Sens/");
const QString kPercentPrefix = QStringLiteral("Percent/Sens/");

// The first configuration byte wins over the object's own type; ObjType counts only while the
// configuration is empty. Null gives -1, which matches none of the type constants, so callers may
// pass null without a check of their own.
int32_t ObjKind(const TZRF8Object *o)
{
    return o ? ((o->MemConfig.empty() ? o->ObjType : o->MemConfig[0]) & 0xFF) : -1;
}

} // namespace

TZRF8ElementTANALOG::TZRF8ElementTANALOG(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTAnalog) {}

uint32_t TZRF8ElementTANALOG::GetFWParams(bool UpdateData)
{
    // The base class's answer is reduced by three function bits, and FWAbleFnc is overwritten with
    // the result so that the field and the return value agree.
    const uint32_t fnc = TZRF8Element::GetFWParams(UpdateData) & ~(0x400u | 0x800u | 0x10000u);
    FWAbleFnc = fnc;
    return fnc;
}

QString TZRF8ElementTANALOG::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    if (LabelID == 0 || LabelID == 1) {
        // Popis is passed as false to get only the stored name. A default such as "Input 1" for
        // label 0 is made up only when the caller wants a description; otherwise the empty name is
        // returned.
        const QString stored = TZRF8Element::Nazev(LabelID, false, PreEn, PreAuto);
        if (!stored.isEmpty() || !Popis)
            return stored;
        const QString n = QString::number(LabelID + 1);
        return LngTextDef(lngSoubor, QStringLiteral("Base/Config/Input") + n, QStringLiteral("Input ") + n);
    }
    // Label 2 resolves to input 0 and label 3 to input 1, so renaming an input also changes the
    // name of its percentage.
    if (LabelID >= 2 && LabelID <= 7)
        return Nazev(LabelID - 2, Popis, PreEn, PreAuto) + QStringLiteral(" - ") +
               LngText(lngSoubor, QStringLiteral("TANALOG/Info/ChPercent"));
    return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
}

int32_t TZRF8ElementTANALOG::NastavNazev(int32_t LabelID, const QString &InNazev)
{
    // The percentage of input 2 is named after its input.
    if (LabelID >= 3)
        return -1;
    return TZRF8Element::NastavNazev(LabelID, InNazev);
}

TZRF8Place *TZRF8ElementTANALOG::GetUmisteni(int32_t LabelID, bool DecodeData)
{
    if (LabelID >= 4)
        return nullptr;
    // Label 3 is redirected to place 1. NastavUmisteni must keep the same mapping and limit, or a
    // place would be written under one label and read from another.
    return TZRF8Element::GetUmisteni(LabelID == 3 ? 1 : LabelID, DecodeData);
}

int32_t TZRF8ElementTANALOG::NastavUmisteni(int32_t LabelID, const TZRF8Place &InPlace)
{
    if (LabelID >= 4)
        return -1;
    return TZRF8Element::NastavUmisteni(LabelID == 3 ? 1 : LabelID, InPlace);
}

TZRF8TxRec *TZRF8ElementTANALOG::NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup)
{
    // Everything is checked before a record is created, so a refused sender leaves no record
    // behind. Parent is needed because the sender's element writes the sender data.
    if (!Vystup || !Vstup || !Vstup->Parent || ObjKind(Vstup) != DestSenderType)
        return nullptr;
    TZRF8TxRec *rec = NewTxRec(TXREC_SLOT, 0);
    if (!rec)
        return nullptr;
    Vstup->Parent->ZapisSnimacData(Vstup, rec);
    // This must follow ZapisSnimacData, since bytes 7 and up replace whatever the sender put
    // there. Byte 7 carries one bit for the output object: index 2 gives 0x04. Masking the index
    // with 31 keeps the shift in range, and an index from 8 to 31 leaves the byte 0.
    rec->SetRecData(7, (1 << (Vystup->Index & 31)) & 0xFF);
    for (int32_t i = 8; i < TXREC_SLOT; ++i)
        rec->SetRecData(i, 0);
    rec->State = TXREC_NEWx;
    return rec;
}

int32_t TZRF8ElementTANALOG::SensEdit(TZRF8TxRec *, TZRF8Object *) { return -1; }

int32_t TZRF8ElementTANALOG::Nastaveni(bool Online, int32_t ObjIndex)
{
    // The window opens only when NastaveniEx returns 0; any other result goes straight back to the
    // caller. A negative result of the window itself is reported as 0.
    const int32_t ready = NastaveniEx(Online, false);
    if (ready != 0)
        return ready;
    const int32_t r = ShowSetupWindow(QStringLiteral("TTAnalogSetupForm"), *this, Online, ObjIndex);
    return r < 0 ? 0 : r;
}

int32_t TZRF8ElementTANALOG::DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal,
                                       QString &PopisFunkce)
{
    const int32_t base = TZRF8Element::DejSnimac(Snimac, SnimacOBJ, Kanal, PopisFunkce);
    if (base >= 0 || !Snimac)
        return base;
    // The base class found no match, so the text names the sender, but the negative result is
    // still returned. Without a known sender element the base version is called by its qualified
    // name, because this class's override would answer "?" for a null object.
    PopisFunkce = (SnimacOBJ && SnimacOBJ->Parent ? SnimacOBJ->Parent->DejVstupPopis(SnimacOBJ, Snimac)
                                                  : TZRF8Element::DejVstupPopis(nullptr, Snimac)) +
                  QStringLiteral(" -> ");
    return base;
}

QString TZRF8ElementTANALOG::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    if (!Kanal || !ATxRec)
        return QStringLiteral("?");
    QString text;
    // The description words differ between this method, DejPopisStavuKanalu and SnimacPanelSetup,
    // even for the same kind, so they can't be merged into one constant.
    if (ObjKind(Kanal) == ValueType)
        text = TUniSensDesc::DejVstupPopis(Kanal, ATxRec, 0x03010C06, kValuePrefix);
    else if (ObjKind(Kanal) == PercentType)
        text = TUniSensDesc::DejVstupPopis(Kanal, ATxRec, 0x03004C04, kPercentPrefix);
    return text.isEmpty() ? QStringLiteral("?") : text;
}

int32_t TZRF8ElementTANALOG::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return -1;
    const int32_t kind = ObjKind(Kanal);
    // With ObjMsgType set, the object type itself is returned, or 0 for a foreign kind. Otherwise
    // the answer is a message type: 0x54 gives 6, 0x58 gives 4, and anything else -1.
    if (ObjMsgType)
        return (kind == ValueType || kind == PercentType) ? kind : 0;
    if (kind == ValueType)
        return 6;
    if (kind == PercentType)
        return 4;
    return -1;
}

QString TZRF8ElementTANALOG::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength)
{
    QString text;
    if (ObjKind(Kanal) == ValueType)
        text = TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, 0x03010C06, kValuePrefix);
    else if (ObjKind(Kanal) == PercentType)
        text = TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, 0x03008C04, kPercentPrefix);
    return text.isEmpty() ? QStringLiteral("?") : text;
}

// Links are made only through NewSens: no sender counts as compatible by its message type.
int32_t TZRF8ElementTANALOG::KompatibilniTyp(TZRF8Object *, TZRF8Object *) { return 0; }

int32_t TZRF8ElementTANALOG::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    const int32_t kind = ObjKind(ASensObj);
    // Refused before Setup is touched. A null object also ends here, through ObjKind's -1.
    if (kind != ValueType && kind != PercentType)
        return -1;
    Setup.ImageFile = TSensPanelModel::GetDefImgFile(ID);
    Setup.Aspect100 = 100;
    if (kind == ValueType) {
        Setup.SensType = 0x03000C06;
        Setup.LngPath = kValuePrefix;
        // The value's unit is configuration byte 9; a shorter configuration shows unit code 0.
        const uint8_t unit = ASensObj->MemConfig.size() >= 10 ? ASensObj->MemConfig[9] : 0;
        Setup.UnitCaption = UnitCodeToStr(unit, 3);
    } else {
        // UnitCaption is not set for a percentage, so it keeps what the caller had in it.
        Setup.SensType = 0x03000C04;
        Setup.LngPath = kPercentPrefix;
    }
    return 1;
}

int32_t TZRF8ElementTANALOG::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    // An open panel takes over only if it has a record and the arguments match its object and
    // record; a null argument counts as a match. In that case only a TxRecUpdate result of 1 is
    // success, and the default record below is not written.
    if (TSensPanelModel *panel = TSensPanelModel::Of(this);
        panel && (!ASensObj || ASensObj == panel->SensObj()) && (!ATxRec || ATxRec == panel->TxRec()) && panel->TxRec())
        return panel->TxRecUpdate() == 1 ? 1 : -1;
    TUniSensDesc::TxRecNew(ASensObj, ATxRec);
    return 1;
}
