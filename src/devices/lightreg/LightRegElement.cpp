/*
 * Gives light-sensor elements their sender side, receiver side and object names as free functions,
 * all working on the element and objects passed in. The sender side looks up a type word and text
 * prefix by object type, then uses them for texts and for the sender panel. A new link is built in
 * layers: the sending device fills its part of the record, then the target's channel bit and
 * default parameters are written. Describing a link reads those same bytes back.
 */
#include "devices/lightreg/LightRegElement.h"

#include "base/LanguageTexts.h"
#include "base/ValueFormat.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"

namespace {
// The PIR's texts use kPirWord, while its panel gets one of the two panel words instead, chosen in
// PanelSetup.
constexpr uint32_t kPirWord = 0x03004C02;
constexpr uint32_t kPirPanelOnOff = 0x03014C02;
constexpr uint32_t kPirPanelOn = 0x03010802;
constexpr uint32_t kLightWord = 0x03010006;
constexpr uint32_t kRegliWord = 0x03008F04;
} // namespace

namespace LightRegSender {

// For an unknown type it returns false and leaves word and prefix as they were, so callers must
// test the result before using them.
bool TextKind(int32_t objType, uint32_t &word, QString &prefix)
{
    switch (objType) {
    case LightRegObj::Pir:
        word = kPirWord;
        prefix = QStringLiteral("RxPir/Sens/");
        return true;
    case LightRegObj::Light:
        word = kLightWord;
        prefix = QStringLiteral("Light/Sens/");
        return true;
    case LightRegObj::RegliGen1:
    case LightRegObj::RegliGen2:
        word = kRegliWord;
        prefix = QStringLiteral("Regli/Sens/");
        return true;
    default:
        return false;
    }
}

QString InputText(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    uint32_t word = 0;
    QString prefix;
    if (!Kanal || !ATxRec || !TextKind(Kanal->ObjType, word, prefix))
        return QStringLiteral("?");
    return TUniSensDesc::DejVstupPopis(Kanal, ATxRec, word, prefix);
}

QString StateText(TZRF8Object *Kanal, const TBytes &data, int32_t DataLength)
{
    uint32_t word = 0;
    QString prefix;
    if (!Kanal || !TextKind(Kanal->ObjType, word, prefix))
        return QStringLiteral("?");
    return TUniSensDesc::DejPopisStavuKanalu(Kanal, data, DataLength, word, prefix);
}

int32_t PanelSetup(TZRF8Element &element, TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    // The word and prefix go straight into Setup. Setup.TxRec must be filled in before the call,
    // as the PIR case reads it.
    if (!ASensObj || !TextKind(ASensObj->ObjType, Setup.SensType, Setup.LngPath))
        return -1;
    // Image and aspect follow the device that owns the sensor, which can be another one than
    // element; without a parent the element's own ID is used.
    const int32_t senderID = ASensObj->Parent ? ASensObj->Parent->ID : element.ID;
    Setup.ImageFile = TSensPanelModel::GetDefImgFile(senderID);
    Setup.Aspect100 = ((senderID >> 16) & 0xFF) == 0x97 ? 129 : 100;
    switch (ASensObj->ObjType) {
    case LightRegObj::Pir: {
        // A sensor that sends both ON and OFF, or a link that waits for OFF, gets the panel
        // with both states.
        const TBytes &cfg = ASensObj->MemConfig;
        const TZRF8TxRec *rec = Setup.TxRec;
        // A configuration shorter than three bytes cannot tell, so it counts as sending both
        // states.
        const bool onOff = cfg.size() < 3 || (cfg[2] & 0x20) || (rec && (rec->GetRecData(4, 0xFF) & 0x04));
        Setup.SensType = onOff ? kPirPanelOnOff : kPirPanelOn;
        break;
    }
    case LightRegObj::Light:
        Setup.UnitCaption = UnitCodeToStr(6, 1);
        break;
    default:
        break;
    }
    return 1;
}

int32_t WriteSenderBytes(TZRF8Element &element, TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    // An open panel of this element takes precedence if it has a record. A null object or record
    // matches it; a different one does not. If the panel's update fails the result is -1, with no
    // second try by the default bytes below.
    if (TSensPanelModel *panel = TSensPanelModel::Of(&element);
        panel && panel->TxRec() && (!ASensObj || ASensObj == panel->SensObj()) && (!ATxRec || ATxRec == panel->TxRec()))
        return panel->TxRecUpdate() == 1 ? 1 : -1;
    if (!ASensObj || !ATxRec)
        return -1;
    TUniSensDesc::TxRecNew(ASensObj, ATxRec);
    // Must follow TxRecNew, so that the zero in byte 4 is what remains.
    if (ASensObj->ObjType == LightRegObj::Pir)
        ATxRec->SetRecData(4, 0);
    return 1;
}

} // namespace LightRegSender

namespace LightRegReceiver {

bool HasLinkWindow(int32_t objType)
{
    return objType == LightRegObj::RegliGen1 || objType == LightRegObj::RegliGen2 || objType == LightRegObj::Pir;
}

TZRF8TxRec *NewLink(TZRF8Element &element, TZRF8Object *Vystup, TZRF8Object *Vstup, bool pirOnly)
{
    // The index must be 0-7 because it becomes one bit of byte 7: index 3 is stored as 0x08.
    if (!Vystup || !Vstup || !Vstup->Parent || Vystup->Index < 0 || Vystup->Index > 7 ||
        !HasLinkWindow(Vystup->ObjType) || (pirOnly && Vystup->ObjType != LightRegObj::Pir))
        return nullptr;
    TZRF8TxRec *rec = element.NewTxRec(TXREC_SLOT, Vstup->ID & 0xFFFFFF);
    if (!rec)
        return nullptr;
    // The sender's part comes first; bytes 7 to 15 are set afterwards, so the receiver's values
    // stand whatever the sender wrote there.
    Vstup->Parent->ZapisSnimacData(Vstup, rec);
    rec->SetRecData(7, 1 << Vystup->Index);
    static const uint8_t kRegli1[] = {0x71, 0x00, 0xB9, 0xA0, 0x04, 0x02, 0x4B, 0x41};
    static const uint8_t kRegli2[] = {0x71, 0xC0, 0xB9, 0x00, 0x04, 0x02, 0x4B, 0x41};
    static const uint8_t kPir[] = {0x60, 0xC0, 0, 0, 0, 0, 0, 0};
    // HasLinkWindow has let through just three types, so the last branch can only be the PIR. The
    // first default byte lands in byte 8, the action that DescribeLink names.
    const uint8_t *defaults = Vystup->ObjType == LightRegObj::RegliGen1   ? kRegli1
                              : Vystup->ObjType == LightRegObj::RegliGen2 ? kRegli2
                                                                          : kPir;
    for (int32_t i = 0; i < 8; ++i)
        rec->SetRecData(8 + i, defaults[i]);
    rec->State = TXREC_NEWx;
    return rec;
}

int32_t DescribeLink(TZRF8Element &element, TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal,
                     QString &PopisFunkce)
{
    // The qualified call runs the base version even where a derived class overrides DejSnimac, so
    // an override can call this function without recursion. A result of 0 or more is final; the
    // text is built here only when the base reports a negative one.
    const int32_t base = element.TZRF8Element::DejSnimac(Snimac, SnimacOBJ, Kanal, PopisFunkce);
    if (base >= 0 || !Snimac)
        return base;
    QString text = SnimacOBJ && SnimacOBJ->Parent ? SnimacOBJ->Parent->DejVstupPopis(SnimacOBJ, Snimac)
                                                  : element.TZRF8Element::DejVstupPopis(nullptr, Snimac);
    const int32_t fnc = Snimac->GetRecData(8, 0xFF);
    // The action is looked up by two uppercase hex digits: 0x71 asks for "TxFnc71" and 10 for
    // "TxFnc0A". An action with no text shows "?".
    text += QStringLiteral(" -> ") +
            LngTextDef(element.lngSoubor,
                       QStringLiteral("TxFnc") + QStringLiteral("%1").arg(fnc, 2, 16, QLatin1Char('0')).toUpper(),
                       QStringLiteral("?"));
    PopisFunkce = text;
    if (!Kanal)
        return 0;
    // With index 3 and byte 7 = 0x08 the result is 4. If the bit is clear, the base's negative
    // result is returned, although PopisFunkce already holds the text.
    if (Kanal->Index >= 0 && Kanal->Index < 8 && ((Snimac->GetRecData(7, 0xFF) >> Kanal->Index) & 1))
        return Kanal->Index + 1;
    return base;
}

} // namespace LightRegReceiver

namespace LightRegNames {

QString ObjectLabel(TZRF8Element &element, int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    const QString regli = LngText(element.lngSoubor, QStringLiteral("TRVZ/Info/ObjTypeRegli"));
    QString text;
    switch (LabelID) {
    case 0:
        text = LngText(element.lngSoubor, QStringLiteral("TRVZ/Info/ObjTypePir"));
        break;
    case 1:
        text = LngText(element.lngSoubor, QStringLiteral("TRVZ/Info/ObjTypeLight"));
        break;
    case 2:
        text = regli;
        break;
    case 7:
        text = QStringLiteral("?");
        break;
    default: {
        // The object decides here, since the same label can be a regulator or the DALI controller.
        // Label 2 has no number, and label 3 continues with "2".
        const TZRF8Object *o = element.ObjectOfIndex(LabelID);
        text = o && o->ObjType == LightRegObj::DaliAC
                   ? LngText(element.lngSoubor, QStringLiteral("OBJTypes/OBJType08name"))
                   : regli + QLatin1Char(' ') + QString::number(LabelID - 1);
        break;
    }
    }
    if (PreAuto || PreEn)
        text = element.TZRF8Element::Nazev(-1, Popis) + QStringLiteral(" - ") + text;
    return text;
}

} // namespace LightRegNames
