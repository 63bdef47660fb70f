/*
 * Turns a channel's transmit configuration into a sender-type word and answers from that word what
 * the channel sends, how its state and its links read, and how a panel draws it.
 * GenerujCfgProGrafiku is the common source: the texts, the type number and the panel setup call
 * it first and give up when it is negative. The other half handles links on the receiving side,
 * where record byte 7 is the mask of outputs and the bytes from 8 on hold the action. Objects 0 to
 * 7 belong to the device; most queries pass channels with an index below -999 to the base class.
 */
#include "devices/datatrx/TRDataElement.h"

#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "devices/datatrx/TRDataRecords.h"
#include "devices/datatrx/TRDataValues.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"

const QString TZRF8ElementTRDATA::kSenderPrefix = QStringLiteral("TRDATA/ObjData/Sens/");

namespace {

bool isTransmitChannel(int32_t type) { return type == TrDataObjType::Data || type == TrDataObjType::DataTx; }

// Objects of the element itself (not virtual channels of another device).
bool isOwnObject(const TZRF8Object *o) { return o && o->Index >= 0 && o->Index <= 7; }

} // namespace

TZRF8ElementTRDATA::TZRF8ElementTRDATA(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTRData) {}

// The low byte of the word is the message kind that DejTyp returns: 5, 6, 9 or 14. For strings the
// length sits in the third byte: a 5-byte variable in mode 0 gives 0x03002009 + 0x50000 =
// 0x03052009. Transmit messages use the same layout with the fixed length 0x13, that is 19.
int32_t TZRF8ElementTRDATA::GenerujCfgProGrafiku(TZRF8Object *Kanal)
{
    if (!Kanal || !isTransmitChannel(TrDataObjTypeOf(*Kanal)) || Kanal->MemConfig.size() < 8)
        return -1;
    const int32_t source = Kanal->MemConfig[TrDataCfg::TxSource];
    // The top two bits of the timing byte, so the mode is 0 to 3.
    const int32_t mode = Kanal->MemConfig[TrDataCfg::TxTiming] >> 6;
    if (source >= 129 && source <= 254)
        return mode == 0 ? 0x03132009 : 0x0313200E;
    // Sources 0, 128 and 255 name neither a variable nor a transmit message, so the channel has no
    // sender type.
    if (source < 1 || source > 127)
        return -1;
    const int32_t type = TrDataMemVarType(this, source);
    // This check comes before the mode is looked at, so an undefined variable gives -1 even in
    // mode 3.
    if (!TrDataIsStringType(type) && !TrDataIsNumericType(type))
        return -1;
    if (mode == 3)
        return 0x0313200E;
    if (TrDataIsStringType(type))
        return (mode == 0 ? 0x03002009 : 0x0300200E) + type * 0x10000;
    // AV0 for whole numbers and AV1 for floats; mode 1 swaps them.
    const bool av0 = (type == TrDataVarType::Float) == (mode == 1);
    return av0 ? 0x03000005 : 0x03000006;
}

uint32_t TZRF8ElementTRDATA::GetFWParams(bool UpdateData)
{
    uint32_t fnc = TZRF8Element::GetFWParams(UpdateData);
    if (FWVer > 0x0101)
        fnc |= 0x800000;
    // Stored after the extra bit is added, so that the field and the returned value agree.
    FWAbleFnc = fnc;
    return fnc;
}

QString TZRF8ElementTRDATA::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    if (LabelID < 0 || LabelID > 7)
        return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
    // The name is first asked for without a description; the texts by object type fill in only
    // when it is empty and the caller wants one.
    QString name = TZRF8Element::Nazev(LabelID, false);
    TZRF8Object *o = ObjectOfIndex(LabelID);
    if (name.isEmpty() && Popis && o) {
        switch (TrDataObjTypeOf(*o)) {
        case TrDataObjType::Relay:
            name = LngText(lngSoubor, QStringLiteral("TRDATA/Info/ObjTypeRelay"));
            // Relays at index 5 to 7 are numbered 2 to 4; one at a lower index gets no number.
            if (LabelID >= 5)
                name += QLatin1Char(' ') + QString::number(LabelID - 3);
            break;
        case TrDataObjType::Data:
            name = LngText(lngSoubor, QStringLiteral("TRDATA/Info/ObjTypeData"));
            break;
        case TrDataObjType::DataTx:
            name = LngText(lngSoubor, QStringLiteral("TRDATA/Info/ObjTypeDataTx"))
                       .replace(QStringLiteral("%i"), QString::number(LabelID + 1));
            break;
        default:
            break;
        }
    }
    if (PreAuto || PreEn)
        return TZRF8Element::Nazev(-1, true) + QStringLiteral(" - ") + name;
    return name;
}

// The steps depend on their order: the sender's own element writes its part first, then byte 7 and
// everything behind it are overwritten, so nothing the sender left there survives as an action.
// Returns null when either object is missing, the sender has no parent or the output index is
// outside 0 to 7.
TZRF8TxRec *TZRF8ElementTRDATA::NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup)
{
    if (!Vystup || !Vstup || !Vstup->Parent || Vystup->Index < 0 || Vystup->Index > 7)
        return nullptr;
    TZRF8TxRec *rec = NewTxRec(TXREC_SLOT, Vstup->ID & 0xFFFFFF);
    if (!rec)
        return nullptr;
    Vstup->Parent->ZapisSnimacData(Vstup, rec);
    // One bit for each output: index 3 gives 0x08. SensEdit and DejSnimac read the same mask.
    rec->SetRecData(7, 1 << Vystup->Index);
    for (int32_t i = 8; i < TXREC_SLOT; ++i)
        rec->SetRecData(i, 0);
    if (TrDataObjTypeOf(*Vystup) == TrDataObjType::Data) {
        // Action 0x80 with no variable, message or value chosen yet.
        const uint8_t start[5] = {0x80, 0x00, 0xFF, 0xFF, 0xFF};
        for (int32_t i = 0; i < 5; ++i)
            rec->SetRecData(8 + i, start[i]);
    }
    rec->State = TXREC_NEWx;
    return rec;
}

int32_t TZRF8ElementTRDATA::SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj)
{
    if (!TxRec || !SensObj || !SensObj->Parent || TxRec->HoldsNoLink() || TxRec->State == TXREC_TOER)
        return -1;
    // A link may drive several outputs, but one window edits them all, so they must be of one
    // type. Mask 0x06 with two relays opens the relay window; an empty mask leaves the type at -1
    // and opens nothing.
    const int32_t mask = TxRec->GetRecData(7, 0xFF);
    int32_t type = -1;
    for (int32_t i = 0; i < 8; ++i) {
        if (!(mask & (1 << i)))
            continue;
        TZRF8Object *o = ObjectOfIndex(i);
        const int32_t t = o ? TrDataObjTypeOf(*o) : -1;
        if (type >= 0 && t != type)
            return -1; // outputs of different kinds share no link window
        type = t;
    }
    if (type == TrDataObjType::Relay)
        return ShowLinkWindow(QStringLiteral("TRelaySensForm"), *this, *TxRec, *SensObj);
    if (type == TrDataObjType::Data)
        return ShowLinkWindow(QStringLiteral("TTrDataSensForm"), *this, *TxRec, *SensObj);
    return -1;
}

// The base class runs first, so the allocation type is corrected after anything it sets. Its
// result is not passed on.
int32_t TZRF8ElementTRDATA::CheckAdvanceFnc(int32_t events, int32_t EvIndex)
{
    TZRF8Element::CheckAdvanceFnc(events, EvIndex);
    // The configuration memory holds a chain of length-prefixed records, whatever the template said.
    if (MemConfig.DataAllocType < MemAlloc::ChainFirst)
        MemConfig.DataAllocType = MemAlloc::ChainLast;
    if (events == 3)
        CheckObjectCount(true, true, false);
    return 0;
}

int32_t TZRF8ElementTRDATA::Nastaveni(bool Online, int32_t ObjIndex)
{
    const int32_t ready = NastaveniEx(Online, false);
    if (ready != 0)
        return ready;
    // A non-zero result of NastaveniEx ends the call before this point; a negative result of the
    // window itself is reported as 0.
    const int32_t r = ShowSetupWindow(QStringLiteral("TTRDataSetupForm"), *this, Online, ObjIndex);
    return r < 0 ? 0 : r;
}

// Adds to the base lookup, whose result stands when it is not negative. Otherwise the text is
// built as "sender -> action" and the result is 0 without a channel, the index plus 1 when byte 7
// includes the channel, or else the base's negative value.
int32_t TZRF8ElementTRDATA::DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal,
                                      QString &PopisFunkce)
{
    const int32_t base = TZRF8Element::DejSnimac(Snimac, SnimacOBJ, Kanal, PopisFunkce);
    if (base >= 0 || !Snimac)
        return base;
    const int32_t fnc = Snimac->GetRecData(8, 0xFF);
    // Without a sender object the description comes out as "?", and the action is still appended.
    QString text = SnimacOBJ && SnimacOBJ->Parent ? SnimacOBJ->Parent->DejVstupPopis(SnimacOBJ, Snimac)
                                                  : DejVstupPopis(nullptr, Snimac);
    // The text key ends in two upper-case hex digits: action 0x8E looks up TxFnc8E.
    text += QStringLiteral(" -> ") +
            LngTextDef(lngSoubor,
                       QStringLiteral("TxFnc") + QStringLiteral("%1").arg(fnc, 2, 16, QLatin1Char('0')).toUpper(),
                       QStringLiteral("?"));
    if (fnc >= 0x80 && fnc <= 0x8E) {
        const int32_t b15 = Snimac->GetRecData(15, 0xFF);
        // Byte 15 holds the variable number in 5 bits when bit 7 is set and in 6 bits otherwise:
        // 0x85 gives 5, 0x23 gives 35. Zero means no variable and is left out of the text.
        const int32_t v = (b15 & 0x80) ? (b15 & 0x1F) : (b15 & 0x3F);
        const int32_t m = Snimac->GetRecData(9, 0xFF);
        QStringList parts;
        if (v)
            parts << QStringLiteral("V: ") + QString::number(v);
        if (m)
            parts << QStringLiteral("M: ") + QString::number(m);
        if (!parts.isEmpty())
            text += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    PopisFunkce = text;
    if (!Kanal)
        return 0;
    if (Kanal->Index >= 0 && Kanal->Index < 8 && ((Snimac->GetRecData(7, 0xFF) >> Kanal->Index) & 1))
        return Kanal->Index + 1;
    return base;
}

QString TZRF8ElementTRDATA::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    if (Kanal && Kanal->Index < -999)
        return TZRF8Element::DejVstupPopis(Kanal, ATxRec);
    const int32_t word = GenerujCfgProGrafiku(Kanal);
    if (word < 0 || !ATxRec)
        return QStringLiteral("?");
    const QString text = TUniSensDesc::DejVstupPopis(Kanal, ATxRec, uint32_t(word), kSenderPrefix);
    return text.isEmpty() ? QStringLiteral("?") : text;
}

// With ObjMsgType the answer is the object's own type, or 0 for an unknown one; without it, the
// kind of message the channel sends, which depends on its configuration and can change with it.
int32_t TZRF8ElementTRDATA::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return -1;
    if (Kanal->Index < -999)
        return TZRF8Element::DejTyp(Kanal, ObjMsgType);
    const int32_t type = TrDataObjTypeOf(*Kanal);
    if (ObjMsgType)
        return (type == TrDataObjType::Relay || isTransmitChannel(type)) ? type : 0;
    const int32_t word = GenerujCfgProGrafiku(Kanal);
    return word < 0 ? -1 : (word & 0xFF);
}

QString TZRF8ElementTRDATA::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength)
{
    // Only the DATA object has its state described; DATA-Tx channels and relays give "?".
    if (!Kanal || TrDataObjTypeOf(*Kanal) != TrDataObjType::Data)
        return QStringLiteral("?");
    const int32_t word = GenerujCfgProGrafiku(Kanal);
    if (word < 0)
        return QStringLiteral("?");
    const QString text =
        TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, uint32_t(word), kSenderPrefix);
    return text.isEmpty() ? QStringLiteral("?") : text;
}

int32_t TZRF8ElementTRDATA::KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal)
{
    if (!Kanal || !InKanal || !InKanal->Parent)
        return 0;
    // The sender's element decides the kind, so a channel that currently sends nothing reports a
    // negative one and fits no output.
    const int32_t kind = InKanal->Parent->DejTyp(InKanal, false);
    if (kind == 13)
        return 1;
    switch (TrDataObjTypeOf(*Kanal)) {
    case TrDataObjType::Relay:
        return (kind >= 0 && kind <= 7) ? 1 : 0;
    case TrDataObjType::Data:
        return ((kind >= 0 && kind <= 7) || kind == 9 || kind == 14) ? 1 : 0;
    default:
        return 0;
    }
}

// Returns 1 with Setup filled in, or -1 with Setup untouched when the object is not one of the
// device's own or sends nothing.
int32_t TZRF8ElementTRDATA::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    if (ASensObj && ASensObj->Index < -999)
        return TZRF8Element::SnimacPanelSetup(ASensObj, Setup);
    if (!isOwnObject(ASensObj))
        return -1;
    const int32_t word = GenerujCfgProGrafiku(ASensObj);
    if (word < 0)
        return -1;
    Setup.SensType = uint32_t(word);
    Setup.LngPath = kSenderPrefix;
    Setup.ImageFile = TSensPanelModel::GetDefImgFile(ID);
    Setup.Aspect100 = 100;
    return 1;
}

int32_t TZRF8ElementTRDATA::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    // The open panel writes the record it edits; any other record gets a new link's sender part.
    if (TSensPanelModel *panel = TSensPanelModel::Of(this);
        panel && (!ASensObj || ASensObj == panel->SensObj()) && (!ATxRec || ATxRec == panel->TxRec()) && panel->TxRec())
        return panel->TxRecUpdate() == 1 ? 1 : -1;
    TUniSensDesc::TxRecNew(ASensObj, ATxRec);
    return 1;
}
