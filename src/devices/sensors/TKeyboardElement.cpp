/*
 * Implements the keypad's element operations around one decision: DejTyp reads the object's
 * configuration and SingleButton turns it into a yes or no. The link texts, the received-state
 * text and the sender panel then branch on that answer, so they agree on whether a code is one
 * button or a number up to 9999. The code travels as two bytes, high byte first, at 5 and 6 of a
 * link record and at 7 and 8 of a message.
 */
#include "devices/sensors/TKeyboardElement.h"

#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devices/sensors/TransmitterCommon.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"

using namespace TxCommon;

namespace {

const QString kSinglePrefix = QStringLiteral("TKEYBOARD/SensSingle/");
const QString kMultiPrefix = QStringLiteral("TKEYBOARD/Sens/");

// The text of a single-button code: a digit or ON, OFF, ESC between quotation marks.
QString codeText(int32_t code)
{
    static const char *const words[3] = {"ON", "OFF", "ESC"};
    // Codes 0-9 are the digits, and 10, 11 and 12 index the words from zero, so 11 gives "OFF" in
    // quotation marks. Anything else becomes "?".
    if (code >= 0 && code <= 9)
        return QLatin1Char('"') + QString::number(code) + QLatin1Char('"');
    if (code >= 10 && code <= 12)
        return QLatin1Char('"') + QLatin1String(words[code - 10]) + QLatin1Char('"');
    return QStringLiteral("?");
}

} // namespace

TZRF8ElementTKBD::TZRF8ElementTKBD(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTKBD) {}

bool TZRF8ElementTKBD::SingleButton(TZRF8Object *Kanal) { return DejTyp(Kanal, true) == 0x69; }

QString TZRF8ElementTKBD::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    // With a prefix requested, an object is named by the element name alone; the message type text
    // is not appended.
    if (LabelID >= 0 && LabelID <= 3)
        return (!PreEn && !PreAuto) ? LngText(lngSoubor, QStringLiteral("Base/Info/MsgType00")) : Nazev(-1, true);
    return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
}

int32_t TZRF8ElementTKBD::NastavNazev(int32_t LabelID, const QString &InNazev)
{
    const int32_t r = TZRF8Element::NastavNazev(LabelID, InNazev);
    // Runs after the base call so that the name memory ends as read, whatever state the base left
    // it in.
    KeepNamesRead(*this);
    return r;
}

TZRF8Place *TZRF8ElementTKBD::GetUmisteni(int32_t LabelID, bool DecodeData)
{
    return TZRF8Element::GetUmisteni(LabelID, DecodeData);
}

int32_t TZRF8ElementTKBD::NastavUmisteni(int32_t LabelID, const TZRF8Place &InPlace)
{
    const int32_t r = TZRF8Element::NastavUmisteni(LabelID, InPlace);
    KeepNamesRead(*this);
    return r;
}

int32_t TZRF8ElementTKBD::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return 0;
    if (!ObjMsgType)
        return 1;
    // A keypad without configuration reads as single-button mode, and keeps that mode.
    if (Kanal->MemConfig.empty())
        Kanal->MemConfig = {0x69, 0xD0};
    // Bit 7 is ignored, so 0xE9 counts as 0x69 too; every other value means multi-digit codes.
    return (Kanal->MemConfig[0] & 0x7F) == 0x69 ? 0x69 : 0x6A;
}

QString TZRF8ElementTKBD::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    // The record must carry the object's own ID, compared on the low 24 bits, or its code would be
    // shown for the wrong sender.
    if (!Kanal || !ATxRec || ATxRec->GetID() != (Kanal->ID & 0xFFFFFF))
        return QStringLiteral("?");
    const int32_t code = (ATxRec->GetRecData(5, 0xFF) << 8) | ATxRec->GetRecData(6, 0xFF);
    // A single-button record is readable only when the low nibble of byte 4 is 8; otherwise "!"
    // replaces the code.
    if (SingleButton(Kanal))
        return (ATxRec->GetRecData(4, 0x0F) != 8) ? QStringLiteral("!") : codeText(code);
    return QLatin1Char('[') + QString::number(code) + QStringLiteral("] + ") +
           TUniSensDesc::DejVstupPopis(Kanal, ATxRec, 0x03020C01, kMultiPrefix);
}

QString TZRF8ElementTKBD::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength)
{
    if (!Kanal)
        return QStringLiteral("?");
    // Both code bytes exist only from nine bytes up; a shorter message is shown as code 0.
    const int32_t value = LastMsgData.size() > 8 ? (LastMsgData[7] << 8) | LastMsgData[8] : 0;
    if (SingleButton(Kanal))
        return codeText(value) +
               TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, 0x03020801, kSinglePrefix);
    return QLatin1Char('[') + QString::number(value) + QStringLiteral("] + ") +
           TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, 0x03020C01, kMultiPrefix);
}

int32_t TZRF8ElementTKBD::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    if (!ASensObj)
        return -1;
    if (SingleButton(ASensObj)) {
        // The panel words differ from the text words above by bit 0x00400000, here and in the
        // other mode.
        Setup.SensType = 0x03420801;
        Setup.LngPath = kSinglePrefix;
        for (int32_t code = 0; code <= 12; ++code)
            Setup.CodeItems.emplace_back(codeText(code), code);
    } else {
        Setup.SensType = 0x03420C01;
        Setup.LngPath = kMultiPrefix;
        // Reserving first avoids repeated reallocation while the 10000 entries are added.
        Setup.CodeItems.reserve(10000);
        for (int32_t code = 0; code <= 9999; ++code)
            Setup.CodeItems.emplace_back(QString::number(code), code);
    }
    Setup.ImageFile = TSensPanelModel::GetDefImgFile(ASensObj->ID);
    Setup.Aspect100 = 140;
    return 1;
}

int32_t TZRF8ElementTKBD::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    // A new link starts with code 0 and an empty low nibble in byte 4, so in single-button mode
    // DejVstupPopis shows "!" until that nibble becomes 8.
    return WriteSender(*this, ASensObj, ATxRec, [](TZRF8TxRec &rec) {
        MaskByte4(rec, 0xF0);
        rec.SetRecData(5, 0);
        rec.SetRecData(6, 0);
    });
}

int32_t TZRF8ElementTKBD::Nastaveni(bool Online, int32_t ObjIndex)
{
    return TxCommon::OpenSetup(*this, TTxSetupKind::TKBD, Online, ObjIndex);
}
