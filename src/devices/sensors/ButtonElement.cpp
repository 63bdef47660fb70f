/*
 * Derives an element's names, message type, sender description and picture from its ID. The ID is
 * first expanded by ConvertVirtualIDtoFull; bits 23-16 then choose the family, and for families
 * 0x53 and 0x73 the bits below them choose a variant. ButtonSensType turns this into the type word
 * that the description, panel and link-writing methods share. Names and places are stored through
 * the common transmitter helpers.
 */
#include "devices/sensors/ButtonElement.h"

#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devices/sensors/TransmitterCommon.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"

#include <QDir>
#include <QFileInfo>

using namespace TxCommon;

namespace {

const QString kPrefix = QStringLiteral("Base/Sens/");

bool oneOf(int32_t v, std::initializer_list<int32_t> list)
{
    for (int32_t x : list)
        if (x == v)
            return true;
    return false;
}

// An empty result means that no such picture exists, which lets PictureFile go on to its next
// fallback.
QString imgIfExists(const QString &name)
{
    const QString path = QDir(AppPaths::ProgramFolder()).filePath(QStringLiteral("Img/") + name);
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace

// Families without a case of their own get 0x02000F00. A new family needs matching entries here
// and in DejTyp, since both sort the same codes independently.
uint32_t ButtonSensType(int32_t objID)
{
    const int32_t id = ConvertVirtualIDtoFull(objID);
    const int32_t fc = (id >> 16) & 0xFF;
    if (oneOf(fc, {0x41, 0x44, 0x46, 0x55, 0x5D, 0x69, 0x6D}))
        return 0x02000C00;
    if (oneOf(fc, {0x42, 0x5E}))
        return 0x02001A00;
    if (oneOf(fc, {0x50, 0x51}))
        return 0x02040C00;
    if (fc == 0x53) {
        static const uint32_t words[4] = {0x02060F00, 0x02060800, 0x02060C00, 0x02060F00};
        // Bits 14-13 pick the word: an ID with 0x4000 set and 0x2000 clear gives index 2, so
        // 0x02060C00.
        return words[(id >> 13) & 3];
    }
    if (oneOf(fc, {0x54, 0x5C, 0x68, 0x6C, 0x6E}))
        return 0x02000800;
    if (fc == 0x56)
        return 0x02081A00;
    if (fc == 0x57)
        return 0x02080F00;
    if (oneOf(fc, {0x60, 0x63, 0x65, 0x67}))
        return 0x03000F00;
    if (oneOf(fc, {0x61, 0x64, 0x66}))
        return 0x03000C00;
    if (fc == 0x62)
        return 0x03001A00;
    if (fc == 0x70)
        return 0x03060F00;
    if (fc == 0x73) {
        // Bits 14-12 split this family into 0-3, 4-6 and 7; DejTyp splits it at the same places
        // into 98, 97 and 99.
        const int32_t sub = (id >> 12) & 7;
        return sub <= 3 ? 0x02000C00 : sub <= 6 ? 0x02000800 : 0x020A1A00;
    }
    if (oneOf(fc, {0xB6, 0xB7}))
        return 0x02060F00;
    return 0x02000F00;
}

TZRF8ElementButton4::TZRF8ElementButton4(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectButton4) {}

// Label 63 asks for the name of the device type and labels 0-3 for a channel. Other labels, among
// them -1 for the element's own name, go to the base class; the calls with -1 below therefore end
// there and do not recurse again.
QString TZRF8ElementButton4::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    const int32_t id = ConvertVirtualIDtoFull(ID);
    const int32_t fc = (id >> 16) & 0xFF;
    const int32_t sub = (id >> 12) & 7;
    if (LabelID == 63) {
        QString r = TZRF8Element::Nazev(63, Popis, PreEn, PreAuto);
        const int32_t low = id & 0xFFFF;
        if ((fc == 0x5D || fc == 0x5F) && low >= 0x300 && low <= 0x5FF)
            r += QStringLiteral(" - ") +
                 LngTextDef(lngSoubor, QStringLiteral("Base/Info/Firmware/Variant"), QStringLiteral("Variant")) +
                 QStringLiteral(" 4");
        if (fc == 0x53) {
            // Masking with 6 drops bit 12, so variants 2 and 3 share the digits 532 and one text.
            const QString digits = Hex(uint32_t(fc), 2) + Hex(uint32_t(sub & 6), 1);
            const QString t = LngTextDef(lngSoubor, QStringLiteral("FCS/FC") + digits, QString());
            // Without a text of its own the family shows its digits in brackets when Popis is set,
            // and otherwise keeps the base class's name.
            if (!t.isEmpty())
                r = t;
            else if (Popis)
                r = QLatin1Char('(') + digits + QLatin1Char(')');
        }
        if (fc == 0x73)
            r = LngTextAlt(lngSoubor, QStringLiteral("FCS/FC73") + Hex(uint32_t(sub), 1), QStringLiteral("FCS/FC73"));
        return r;
    }
    if (LabelID < 0 || LabelID > 3)
        return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
    // With neither prefix flag set the channel text stands alone; either flag puts the element's
    // name in front.
    const bool plain = !PreEn && !PreAuto;
    auto chName = [&](int32_t digit, const QString &def) {
        return LngTextDef(lngSoubor, QStringLiteral("TuDaven/Info/ChName") + Hex(uint32_t(digit & 0xF), 1), def);
    };
    QString text;
    // The families take different stretches of the same name list: labels 0-3 read entries 8-11
    // for 0xB7, 0-3 for 0x6D and 4-7 for 0x6E, with the label number as the default text.
    if (fc == 0xB7)
        text = chName(LabelID + 8, QString::number(LabelID));
    else if (fc == 0x6D)
        text = chName(LabelID, QString::number(LabelID));
    else if (fc == 0x6E)
        text = chName(LabelID + 4, QString::number(LabelID));
    else if (fc == 0x73) {
        const QString msgType00 = LngText(lngSoubor, QStringLiteral("Base/Info/MsgType00"));
        const QString number = QLatin1Char(' ') + QString::number(LabelID + 1);
        // Variants and labels that match none of these cases, such as variant 5 or 7, get the
        // general text without a number.
        if ((sub == 0 && LabelID <= 3) || (sub == 3 && LabelID <= 2))
            text = msgType00 + number;
        else if (sub == 1)
            text = chName(3, QStringLiteral("A"));
        else if (sub == 2 && LabelID == 0)
            text = chName(0, QStringLiteral("A"));
        else if (sub == 2 && LabelID == 1)
            text = chName(2, QStringLiteral("A"));
        else if ((sub == 4 && LabelID <= 3) || (sub == 6 && LabelID <= 1))
            text = LngText(lngSoubor, QStringLiteral("TuDaven/Info/ChName7")) + number;
        else
            text = msgType00;
    } else {
        // These families do not tell their channels apart, so a prefixed name is the element's
        // name alone.
        return plain ? LngText(lngSoubor, QStringLiteral("Base/Info/MsgType00")) : Nazev(-1, true);
    }
    return plain ? text : Nazev(-1, true) + QStringLiteral(" - ") + text;
}

// The label index is ignored: naming a channel goes to the same call as naming the element.
int32_t TZRF8ElementButton4::NastavNazev(int32_t, const QString &InNazev) { return SetElementName(*this, InNazev); }

TZRF8Place *TZRF8ElementButton4::GetUmisteni(int32_t, bool DecodeData) { return ElementPlace(*this, DecodeData); }

int32_t TZRF8ElementButton4::NastavUmisteni(int32_t, const TZRF8Place &InPlace)
{
    return SetElementPlace(*this, InPlace);
}

// The checks run from the most to the least specific source. A missing object gives -1, a question
// about the object type gives 0, and a message type comes from the first configuration byte if
// there is one; the ID decides just when the configuration is empty.
int32_t TZRF8ElementButton4::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return -1;
    if (!ObjMsgType)
        return 0;
    if (!Kanal->MemConfig.empty())
        return Kanal->MemConfig[0];
    const int32_t id = ConvertVirtualIDtoFull(ID);
    const int32_t fc = (id >> 16) & 0xFF;
    if (oneOf(fc, {0x42, 0x56, 0x5E, 0x62}))
        return 99;
    if (oneOf(fc, {0x54, 0x5C, 0x68, 0x6C, 0x6E}))
        return 97;
    if (fc == 0x73) {
        const int32_t sub = (id >> 12) & 7;
        return sub >= 4 && sub <= 6 ? 97 : sub == 7 ? 99 : 98;
    }
    if (oneOf(fc, {0x41, 0x44, 0x46, 0x50, 0x51, 0x55, 0x5D, 0x61, 0x64, 0x66, 0x69, 0x6D}))
        return 98;
    if (fc == 0xFF)
        return 0;
    return 96;
}

QString TZRF8ElementButton4::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    if (!Kanal)
        return QStringLiteral("?");
    // The type word comes from the channel's own ID, not from the element's.
    return TUniSensDesc::DejVstupPopis(Kanal, ATxRec, ButtonSensType(Kanal->ID), kPrefix);
}

QString TZRF8ElementButton4::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength)
{
    if (!Kanal)
        return QStringLiteral("?");
    return TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, ButtonSensType(Kanal->ID), kPrefix);
}

// Tries three sources in order and returns the first hit: the default picture of the ID, the
// variant's bitmap, and the default picture of a related ID. The result is empty when none exists.
QString TZRF8ElementButton4::PictureFile() const
{
    QString file = TSensPanelModel::GetDefImgFile(ID);
    if (!file.isEmpty())
        return file;
    const int32_t id = ConvertVirtualIDtoFull(ID);
    const int32_t fc = (id >> 16) & 0xFF;
    if (fc == 0x73) {
        const int32_t sub = (id >> 12) & 7;
        const char *const names[8] = {"K5_730.bmp", "K5_731.bmp", "K5_732.bmp", "K5_733.bmp",
                                      nullptr,      nullptr,      "K5_731.bmp", "K5_737.bmp"};
        // Variants 4 and 5 have a null entry and must not reach QLatin1String; they fall through
        // with an empty name.
        if (names[sub])
            file = imgIfExists(QLatin1String(names[sub]));
    } else if (fc == 0x53) {
        const char *const names[4] = {"K5_530.bmp", "K5_532.bmp", "K5_534.bmp", nullptr};
        if (names[(id >> 13) & 3])
            file = imgIfExists(QLatin1String(names[(id >> 13) & 3]));
    }
    // The test matches families 0x60-0x67. Clearing bit 21 turns 0x61 into 0x41, so they borrow
    // the picture of the family 0x20 below.
    if (file.isEmpty() && ((id >> 19) & 0x1F) == 12)
        file = TSensPanelModel::GetDefImgFile(id & ~0x200000);
    return file;
}

int32_t TZRF8ElementButton4::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    // Setup is left untouched when there is no object, so callers must check for -1 before using
    // it.
    if (!ASensObj)
        return -1;
    Setup.SensType = ButtonSensType(ASensObj->ID);
    Setup.LngPath = kPrefix;
    Setup.ImageFile = PictureFile();
    Setup.Aspect100 = 100;
    return 1;
}

int32_t TZRF8ElementButton4::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    // The callback adjusts the record that WriteSender hands it: types that AckCapable turns down
    // lose their acknowledgement before byte 4 is masked.
    return WriteSender(*this, ASensObj, ATxRec, [&](TZRF8TxRec &rec) {
        if (!SensType::AckCapable(ButtonSensType(ASensObj->ID)))
            ClearAck(rec);
        MaskByte4(rec, 0xF0);
    });
}

int32_t TZRF8ElementButton4::Nastaveni(bool Online, int32_t ObjIndex)
{
    return TxCommon::OpenSetup(*this, TTxSetupKind::Single, Online, ObjIndex);
}
