/*
 * Describes the channels of a touch panel whose variant is the lowest hex digit of an ID. The
 * channel's ID chooses the sensor type word for texts and the sender panel, while the element's ID
 * chooses names, the picture and the bits cleared in a new link. Name and place exist once per
 * element, so the label and channel arguments matter little when they are stored or read.
 */
#include "devices/sensors/uDavenRFElement.h"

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
}

// Only the lowest hex digit counts: 0x1B gives 11 and so 0x02000800, 0x1D gives 13 and so 0.
// Digits 4 to 7, 10, 11 and 15 reach the last line.
uint32_t UDavenRFSensType(int32_t objID)
{
    const int32_t v = objID & 0xF;
    if (v <= 2 || v == 8 || v == 9)
        return 0x02000C00;
    if (v == 3)
        return 0x02000F00;
    if (v >= 12 && v <= 14)
        return 0;
    return 0x02000800;
}

TZRF8ElementUDavenRF::TZRF8ElementUDavenRF(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectUDavenRF)
{
}

QString TZRF8ElementUDavenRF::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    const QString variant = Hex(uint32_t(ID & 0xF), 1);
    if (LabelID == 63)
        return LngTextAlt(lngSoubor, QStringLiteral("TuDaven/Info/DeviceTypeDef") + variant,
                          QStringLiteral("TuDaven/Info/DeviceTypeDef"));
    if (LabelID == 255)
        return LngText(lngSoubor, QStringLiteral("TuDaven/Info/DeviceDescDef") + variant);
    // The text key is the sum of label and ID, kept to one hex digit: label 3 on an ID ending in E
    // is 17, which wraps to 1. Without a text the plain label number serves.
    if (LabelID >= 0 && LabelID <= 3) {
        const QString text =
            LngTextDef(lngSoubor, QStringLiteral("TuDaven/Info/ChName") + Hex(uint32_t((LabelID + ID) & 0xF), 1),
                       QString::number(LabelID));
        return WithElementName(*this, text, PreEn, PreAuto);
    }
    return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
}

int32_t TZRF8ElementUDavenRF::NastavNazev(int32_t LabelID, const QString &InNazev)
{
    // Any label but -1 is refused, so the setup model's extra call for label 0 has no effect on
    // this kind.
    return LabelID == -1 ? SetElementName(*this, InNazev) : -1;
}

// The label is ignored: each channel answers with the element's place.
TZRF8Place *TZRF8ElementUDavenRF::GetUmisteni(int32_t, bool DecodeData) { return ElementPlace(*this, DecodeData); }

int32_t TZRF8ElementUDavenRF::NastavUmisteni(int32_t, const TZRF8Place &InPlace)
{
    return SetElementPlace(*this, InPlace);
}

int32_t TZRF8ElementUDavenRF::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return -1;
    // The message type is 0 for any channel; the configuration is read only for the object type.
    if (!ObjMsgType)
        return 0;
    return Kanal->MemConfig.empty() ? 0 : Kanal->MemConfig[0];
}

QString TZRF8ElementUDavenRF::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    if (!Kanal)
        return QStringLiteral("?");
    return TUniSensDesc::DejVstupPopis(Kanal, ATxRec, UDavenRFSensType(Kanal->ID), kPrefix);
}

QString TZRF8ElementUDavenRF::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength)
{
    if (!Kanal)
        return QStringLiteral("?");
    return TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, UDavenRFSensType(Kanal->ID), kPrefix);
}

QString TZRF8ElementUDavenRF::PictureFile() const
{
    // The default picture for the full ID comes first; the variant's picture is only the fallback.
    QString file = TSensPanelModel::GetDefImgFile(ID);
    if (!file.isEmpty())
        return file;
    int32_t base = ID & 0xF;
    // Variants share pictures by dropping low bits: 5 and 6 become 4, 1 and 2 become 0, 11 becomes
    // 10. 9 becomes 8 and then 3 below, and 13 becomes 12, which has no picture.
    if (base >= 8 && base <= 13)
        base &= ~1;
    else if (base != 3 && base != 7 && base != 14 && base != 15)
        base &= ~3;
    // Variants 3 and 8 share one picture; 12 and 14 have none.
    if (base == 8)
        base = 3;
    if (base == 12 || base == 14)
        return QString();
    const QString path = QDir(AppPaths::ProgramFolder())
                             .filePath(QStringLiteral("Img/K5_B4_") + Hex(uint32_t(base), 1) + QStringLiteral(".bmp"));
    return QFileInfo(path).isFile() ? path : QString();
}

int32_t TZRF8ElementUDavenRF::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    if (!ASensObj)
        return -1;
    // The type word follows the channel's ID, the picture the element's, so channels of one panel
    // can differ in type but share the picture.
    Setup.SensType = UDavenRFSensType(ASensObj->ID);
    Setup.LngPath = kPrefix;
    Setup.ImageFile = PictureFile();
    return 1;
}

int32_t TZRF8ElementUDavenRF::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    return WriteSender(*this, ASensObj, ATxRec, [&](TZRF8TxRec &rec) {
        ClearAck(rec);
        // The element's own digit picks the mask: 0xFC clears the two lowest bits of byte 4, 0xF8
        // three and 0xF0 four. Variant 3 keeps byte 4 as it is.
        const int32_t v = ID & 0xF;
        if (v <= 2 || v == 8 || v == 9)
            MaskByte4(rec, 0xFC);
        else if ((v >= 4 && v <= 7) || v == 0xA || v == 0xB)
            MaskByte4(rec, 0xF8);
        else if (v >= 0xC)
            MaskByte4(rec, 0xF0);
    });
}

int32_t TZRF8ElementUDavenRF::Nastaveni(bool Online, int32_t ObjIndex)
{
    return TxCommon::OpenSetup(*this, TTxSetupKind::UDavenRF, Online, ObjIndex);
}
