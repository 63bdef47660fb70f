/*
 * Describes the two counter inputs to the rest of the program: names, message type, sender and
 * state texts, panel data and link records. What an input sends depends on its configuration, so
 * the type word and message type are worked out from MemConfig on each call and nothing is cached
 * here. IsCounterInput guards the text and panel methods before they use the object.
 */
#include "devices/sensors/TCntElement.h"

#include "base/LanguageTexts.h"
#include "base/ValueFormat.h"
#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "devices/sensors/CounterSetupModel.h"
#include "devices/sensors/TransmitterCommon.h"
#include "model/Object.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"

namespace {

// Inputs 0 and 1 of type 0x55 are the ones the kind describes.
bool IsCounterInput(const TZRF8Object *o)
{
    return o && (o->Index == 0 || o->Index == 1) && TxCommon::ObjTypeOf(o) == Counter::ObjType;
}

// The object must not be null. Callers run IsCounterInput first, which also limits Index to 0 or
// 1, so the second path means input 2.
QString SenderPrefix(const TZRF8Object *o)
{
    return o->Index == 0 ? QStringLiteral("T2CNT/SensIn1/") : QStringLiteral("T2CNT/SensIn2/");
}

} // namespace

TZRF8ElementCounter::TZRF8ElementCounter(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTCnt) {}

QString TZRF8ElementCounter::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    // Labels from 256 ask for the kind of an object instead of its name: 256 is object 0 and 257
    // object 1.
    if (LabelID >= 256 && LabelID < 256 + Counter::Objects) {
        const TZRF8Object *o = ObjectOfIndex(LabelID - 256);
        if (!o)
            return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
        // Mode 1 (configuration byte 2 bits 5-2) is the plain contact.
        const bool contact = o->MemConfig.size() > 2 && (o->MemConfig[2] & 0x3C) == 4;
        // A configuration of two bytes or fewer leaves contact false, so such an object gets the
        // counter text.
        return LngTextDef(lngSoubor,
                          contact ? QStringLiteral("OBJTypes/OBJType41info") : QStringLiteral("OBJTypes/OBJType55info"),
                          QString());
    }
    if (LabelID >= 0 && LabelID <= 3 && Popis) {
        QString name = TZRF8Element::Nazev(LabelID, false);
        // Only labels 0 and 1 have a default channel name. An empty name for label 2 or 3 is
        // handed on as it is.
        if (name.isEmpty() && LabelID < Counter::Objects)
            name = LngText(lngSoubor, LabelID == 0 ? QStringLiteral("Base/Config/Channel1")
                                                   : QStringLiteral("Base/Config/Channel2"));
        return TxCommon::WithElementName(*this, name, PreEn, PreAuto);
    }
    return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
}

int32_t TZRF8ElementCounter::Nastaveni(bool Online, int32_t ObjIndex)
{
    // A non-zero result here stops the setup and is returned unchanged, while a negative window
    // result becomes 0.
    const int32_t ready = NastaveniEx(Online, false);
    if (ready != 0)
        return ready;
    const int32_t r = ShowSetupWindow(QStringLiteral("TTCntSetupForm"), *this, Online, ObjIndex);
    return r < 0 ? 0 : r;
}

int32_t TZRF8ElementCounter::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal || ObjMsgType)
        return TZRF8Element::DejTyp(Kanal, ObjMsgType);
    // The type follows the mode in byte 2: 0x10 is mode 4, which sends a count (5), and 0x14 is
    // mode 5, which sends a quantity (6).
    return Counter::MessageType(Kanal->MemConfig);
}

QString TZRF8ElementCounter::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    if (!IsCounterInput(Kanal))
        return QStringLiteral("?");
    return TUniSensDesc::DejVstupPopis(Kanal, ATxRec, Counter::SensorTypeWord(Kanal->MemConfig), SenderPrefix(Kanal));
}

QString TZRF8ElementCounter::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength)
{
    if (!IsCounterInput(Kanal))
        return QStringLiteral("?");
    // Bits 8-11 come from configuration byte 8 and are cleared for the state text, which also uses
    // the general language path instead of the input's own.
    const uint32_t word = Counter::SensorTypeWord(Kanal->MemConfig) & ~0xF00u;
    QString text =
        TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, word, QStringLiteral("Base/Sens/"));
    // Byte 6 can be read only when the message has at least seven bytes; a shorter one gets no
    // braces at all.
    if (LastMsgData.size() > 6) {
        // The flags name the input itself first, then the other one.
        const QString own = Kanal->Index == 0 ? QStringLiteral("IN1") : QStringLiteral("IN2");
        const QString other = Kanal->Index == 0 ? QStringLiteral("IN2") : QStringLiteral("IN1");
        const uint8_t b = LastMsgData[6];
        QString flags;
        // Each flag is tested on its own, so several can appear. For object 1, 0x09 gives "
        // {IN2=short,IN1=OFF,}", and a byte with none of the four bits gives " {}".
        if (b & 0x08)
            flags += own + QStringLiteral("=short,");
        if (b & 0x04)
            flags += own + QStringLiteral("=open,");
        if (b & 0x02)
            flags += other + QStringLiteral("=ON,");
        if (b & 0x01)
            flags += other + QStringLiteral("=OFF,");
        text += QStringLiteral(" {") + flags + QLatin1Char('}');
    }
    return text;
}

int32_t TZRF8ElementCounter::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    if (!IsCounterInput(ASensObj))
        return -1;
    Setup.SensType = Counter::SensorTypeWord(ASensObj->MemConfig);
    Setup.LngPath = SenderPrefix(ASensObj);
    Setup.ImageFile = TSensPanelModel::GetDefImgFile(ID);
    // Unit and prefix share configuration byte 7, so eight bytes are needed; a shorter
    // configuration uses unit code 0.
    Setup.UnitCaption = UnitCodeToStr(ASensObj->MemConfig.size() >= 8 ? ASensObj->MemConfig[7] : 0, 3);
    return 1;
}

int32_t TZRF8ElementCounter::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    // The writing itself is left to the shared WriteSender; the callback is this element's own
    // addition, applying ClearAck to the record it is given.
    return TxCommon::WriteSender(*this, ASensObj, ATxRec, [](TZRF8TxRec &rec) { TxCommon::ClearAck(rec); });
}
