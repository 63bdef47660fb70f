/*
 * Describes the channels of the universal sensor from their configuration bytes. Byte 2, the
 * message type, drives nearly everything: it picks the channel's name, and GenerujCfgProGrafiku
 * turns it into the sensor type word that the description texts and the sender panel work from. A
 * channel with fewer than three configuration bytes counts as having no message type, and the
 * methods then answer "?" or -1.
 */
#include "devices/sensors/UniSensElement.h"

#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devices/sensors/TransmitterCommon.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"

#include <QDir>

using namespace TxCommon;

namespace {
const QString kPrefix = QStringLiteral("Base/Sens/");
// The message type of a channel: configuration byte 2, -1 with fewer than three bytes.
int32_t msgTypeOf(const TZRF8Object *o) { return (o && o->MemConfig.size() >= 3) ? o->MemConfig[2] : -1; }
} // namespace

// The low byte repeats the message type, except for type 7, which carries 04 like type 4 and
// differs from it by the C0 in the third byte. Types without an entry give 0.
uint32_t GenerujCfgProGrafiku(int32_t msgType)
{
    switch (msgType) {
    case 0:
        return 0x00004F00;
    case 1:
        return 0x00804F01;
    case 2:
        return 0x00004F02;
    case 3:
        return 0x00804F03;
    case 4:
        return 0x00008F04;
    case 5:
        return 0x00000F05;
    case 6:
        return 0x00000F06;
    case 7:
        return 0x00C08F04;
    case 9:
        return 0x0112E009;
    case 14:
        return 0x0113E00E;
    default:
        return 0;
    }
}

TZRF8ElementUniSens::TZRF8ElementUniSens(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectUniSens) {}

QString TZRF8ElementUniSens::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    const bool object = LabelID >= 0 && LabelID <= 3;
    // Both label ranges reach the same objects: 2 and 258 are both object 2. Only the first range
    // can get the element name in front. Without the object the base class answers.
    if (object || (LabelID >= 256 && LabelID <= 259)) {
        TZRF8Object *o = ObjectOfIndex(object ? LabelID : LabelID - 256);
        if (o) {
            // Message type 5 looks up Base/Info/MsgType05; the mask turns a missing type, -1, into
            // FF.
            const QString text =
                LngText(lngSoubor, QStringLiteral("Base/Info/MsgType") + Hex(uint32_t(DejTyp(o, false)) & 0xFF, 2));
            return object ? WithElementName(*this, text, PreEn, PreAuto) : text;
        }
    }
    return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
}

int32_t TZRF8ElementUniSens::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return -1;
    // With too short a configuration the object type falls back to 0, while the message type is
    // reported as -1.
    if (Kanal->MemConfig.size() < 3)
        return ObjMsgType ? 0 : -1;
    return ObjMsgType ? Kanal->MemConfig[0] : Kanal->MemConfig[2];
}

QString TZRF8ElementUniSens::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    const int32_t t = msgTypeOf(Kanal);
    if (t < 0)
        return QStringLiteral("?");
    return TUniSensDesc::DejVstupPopis(Kanal, ATxRec, GenerujCfgProGrafiku(t), kPrefix);
}

QString TZRF8ElementUniSens::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength)
{
    const int32_t t = msgTypeOf(Kanal);
    if (t < 0)
        return QStringLiteral("?");
    return TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, GenerujCfgProGrafiku(t), kPrefix);
}

int32_t TZRF8ElementUniSens::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    const int32_t t = msgTypeOf(ASensObj);
    if (t < 0)
        return -1;
    // A message type without a table entry still sets the panel up, with a type word of 0.
    Setup.SensType = GenerujCfgProGrafiku(t);
    Setup.LngPath = kPrefix;
    Setup.ImageFile =
        QDir(AppPaths::ProgramFolder())
            .filePath(QStringLiteral("Img/ID_") + Hex(uint32_t(ID) & 0xFFFFFF, 6) + QStringLiteral(".bmp"));
    return 1;
}

int32_t TZRF8ElementUniSens::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    return WriteSender(*this, ASensObj, ATxRec, [](TZRF8TxRec &rec) { ClearAck(rec); });
}

int32_t TZRF8ElementUniSens::Nastaveni(bool Online, int32_t ObjIndex)
{
    return TxCommon::OpenSetup(*this, TTxSetupKind::UniSens, Online, ObjIndex);
}
