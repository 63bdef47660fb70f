/*
 * Describes a transmitter with four groups of four button codes each, 0xA1-0xA4 for the first
 * group up to 0xD1-0xD4 for the last. The codes are stored as named sub-channels when an object's
 * name is first asked for, and the same numbering gives the panel its choices and a new link its
 * starting code. Link and state texts put the code in hexadecimal before the common description.
 */
#include "devices/sensors/Tk4x8Element.h"

#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devices/sensors/TransmitterCommon.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"

using namespace TxCommon;

namespace {
constexpr uint32_t kPanelWord = 0x03C40C01; // group code one of four, arrangement 4
constexpr uint32_t kTextWord = 0x03040C01;
const QString kPanelPrefix = QStringLiteral("TR4x8/Sens/");
const QString kTextPrefix = QStringLiteral("Base/Sens/");
} // namespace

// First code of the group chosen by the ID's low two bits: an ID ending in binary 10 gives 0xA1 +
// 0x20 = 0xC1.
int32_t DejCODEzID(int32_t objID) { return 0xA1 + 0x10 * (objID & 3); }

TZRF8ElementTk4x8::TZRF8ElementTk4x8(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTk4x8) {}

void TZRF8ElementTk4x8::EnsureGroupCodes()
{
    for (TZRF8Object *o = Objects; o; o = o->Dalsi) {
        // An object that already has sub-channels is left alone, so repeated calls neither add
        // duplicates nor overwrite existing names.
        if (o->SubChannel)
            continue;
        for (int32_t k = 0; k < 4; ++k) {
            // The object with index 1 gets 0xB1 to 0xB4, each initially named by its own two
            // hexadecimal digits.
            const int32_t code = 0xA1 + 16 * o->Index + k;
            o->SetSubChannel(code, 106, Hex(uint32_t(code), 2));
        }
    }
}

QString TZRF8ElementTk4x8::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    // Reading an object name therefore has a side effect: it fills in missing codes for all
    // objects of the element, not just the one asked for.
    if (LabelID >= 0 && LabelID <= 3)
        EnsureGroupCodes();
    if (LabelID >= 256 && LabelID <= 259) {
        static const char *const keys[4] = {"TR4x8/Config/GroupA", "TR4x8/Config/GroupB", "TR4x8/Config/GroupC",
                                            "TR4x8/Config/GroupD"};
        return LngText(lngSoubor, QLatin1String(keys[LabelID - 256]));
    }
    // These four labels deliberately yield an empty text and do not reach the base.
    if (LabelID >= 260 && LabelID <= 263)
        return QString();
    return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
}

int32_t TZRF8ElementTk4x8::NastavNazev(int32_t LabelID, const QString &InNazev)
{
    const int32_t r = TZRF8Element::NastavNazev(LabelID, InNazev);
    KeepNamesRead(*this);
    return r;
}

TZRF8Place *TZRF8ElementTk4x8::GetUmisteni(int32_t LabelID, bool DecodeData)
{
    return TZRF8Element::GetUmisteni(LabelID, DecodeData);
}

int32_t TZRF8ElementTk4x8::NastavUmisteni(int32_t LabelID, const TZRF8Place &InPlace)
{
    const int32_t r = TZRF8Element::NastavUmisteni(LabelID, InPlace);
    KeepNamesRead(*this);
    return r;
}

int32_t TZRF8ElementTk4x8::DejTyp(TZRF8Object *, bool ObjMsgType) { return ObjMsgType ? 106 : 1; }

QString TZRF8ElementTk4x8::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    // Compares the low 24 bits, so a record of another sender is not described with this object's
    // text.
    if (!Kanal || !ATxRec || ATxRec->GetID() != (Kanal->ID & 0xFFFFFF))
        return QStringLiteral("?");
    return QLatin1Char('[') + Hex(uint32_t(ATxRec->GetRecData(6, 0xFF)), 2) + QStringLiteral("] ") +
           TUniSensDesc::DejVstupPopis(Kanal, ATxRec, kTextWord, kTextPrefix);
}

QString TZRF8ElementTk4x8::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength)
{
    if (!Kanal)
        return QStringLiteral("?");
    // Only the low code byte is read, and it exists from nine bytes up; a shorter message shows as
    // [00].
    const uint32_t code = LastMsgData.size() > 8 ? LastMsgData[8] : 0;
    return QLatin1Char('[') + Hex(code, 2) + QStringLiteral("] ") +
           TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, kTextWord, kTextPrefix);
}

int32_t TZRF8ElementTk4x8::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    if (!ASensObj)
        return -1;
    Setup.SensType = kPanelWord;
    Setup.LngPath = kPanelPrefix;
    Setup.ImageFile = TSensPanelModel::GetDefImgFile(ASensObj->ID);
    Setup.Aspect100 = 40;
    const int32_t code = DejCODEzID(ASensObj->ID);
    // The four choices follow the group's first code, for instance B1, B2, B3 and B4.
    for (int32_t k = 0; k < 4; ++k)
        Setup.CodeRadios.emplace_back(code + k, Hex(uint32_t(code + k), 2));
    return 1;
}

int32_t TZRF8ElementTk4x8::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    return WriteSender(*this, ASensObj, ATxRec, [&](TZRF8TxRec &rec) {
        MaskByte4(rec, 0xF0);
        rec.SetRecData(5, 0);
        // A new link starts on the first button of the object's own group, which is also the first
        // choice the panel offers.
        rec.SetRecData(6, DejCODEzID(ASensObj->ID));
    });
}

int32_t TZRF8ElementTk4x8::Nastaveni(bool Online, int32_t ObjIndex)
{
    return TxCommon::OpenSetup(*this, TTxSetupKind::Tk4x8, Online, ObjIndex);
}
