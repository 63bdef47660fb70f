#include "devices/sensors/CO2TempRhElement.h"

#include "base/LanguageTexts.h"
#include "base/ValueFormat.h"
#include "catalogue/Catalogue.h"
#include "devices/sensors/TransmitterCommon.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"

#include <iterator>

using namespace TxCommon;

namespace {

const TSensorChannel kChannels[] = {
    {68, 0x02024C02, 2, "RegRH/Sens/", "RegRH/Sens/", -1, true},
    {69, 0x02024C02, 2, "RegCO2/Sens/", "RegCO2/Sens/", -1, true},
    {80, 0x02020F06, 6, "Temp/Sens/", "Temp/Sens/", 4, false},
    {81, 0x02030F06, 6, "TxRH/Sens/", "TxRH/Sens/", 2, false},
    {82, 0x02040F06, 6, "CO2/Sens/", "Temp/Sens/", 19, false},
};

const TSensorChannel *channelOf(TZRF8Object *o)
{
    return o ? FindSensorChannel(kChannels, std::size(kChannels), ObjTypeOf(o)) : nullptr;
}

} // namespace

TZRF8ElementCO2TempRH::TZRF8ElementCO2TempRH(const pugi::xml_document *AlngSoubor)
    : TZRF8Element(AlngSoubor, ectCO2TempRh)
{
}

QString TZRF8ElementCO2TempRH::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    if (LabelID >= 0 && LabelID <= 3) {
        static const char *const keys[4] = {"OBJTypes/OBJType52info", "OBJTypes/OBJType45info",
                                            "TTempRH/Info/ObjTypeTemp", "TTempRH/Info/ObjTypeRH"};
        return WithElementName(*this, LngText(lngSoubor, QLatin1String(keys[LabelID])), PreEn, PreAuto);
    }
    return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
}

int32_t TZRF8ElementCO2TempRH::NastavNazev(int32_t LabelID, const QString &InNazev)
{
    (void)LabelID;
    return SetElementName(*this, InNazev);
}

TZRF8Place *TZRF8ElementCO2TempRH::GetUmisteni(int32_t, bool DecodeData) { return ElementPlace(*this, DecodeData); }

int32_t TZRF8ElementCO2TempRH::NastavUmisteni(int32_t LabelID, const TZRF8Place &InPlace)
{
    (void)LabelID;
    return SetElementPlace(*this, InPlace);
}

int32_t TZRF8ElementCO2TempRH::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    const TSensorChannel *ch = channelOf(Kanal);
    if (!Kanal)
        return -1;
    if (!ch)
        return ObjMsgType ? 0 : -1;
    return ObjMsgType ? ch->ObjType : ch->MsgType;
}

QString TZRF8ElementCO2TempRH::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    const TSensorChannel *ch = channelOf(Kanal);
    if (!ch)
        return QStringLiteral("?");
    return TUniSensDesc::DejVstupPopis(Kanal, ATxRec, ch->Word, QLatin1String(ch->Prefix));
}

QString TZRF8ElementCO2TempRH::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength)
{
    const TSensorChannel *ch = channelOf(Kanal);
    if (!ch)
        return QStringLiteral("?");
    return TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, ch->Word, QLatin1String(ch->StatePrefix));
}

int32_t TZRF8ElementCO2TempRH::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    const TSensorChannel *ch = channelOf(ASensObj);
    if (!ch)
        return -1;
    Setup.SensType = ch->Word;
    Setup.LngPath = QLatin1String(ch->Prefix);
    Setup.ImageFile = TSensPanelModel::GetDefImgFile(ID);
    if (ch->Unit >= 0)
        Setup.UnitCaption = UnitCodeToStr(uint8_t(ch->Unit), 3);
    return 1;
}

int32_t TZRF8ElementCO2TempRH::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    const TSensorChannel *ch = channelOf(ASensObj);
    return WriteSender(*this, ASensObj, ATxRec, [ch](TZRF8TxRec &rec) {
        if (ch && ch->ClearCondition)
            rec.SetRecData(4, 0);
        ClearAck(rec);
    });
}
