/*
 * Presents the wired gateway to the program as an element with sender channels, turning what the
 * project stores about it into names, message types and link texts. Facts about the box come
 * through GetAppValue, which reads the extra store or the first object's sub-channels; the device
 * name and the picture of the link panel depend on it. DejTyp ties channel position, object type
 * and message type together, and the describing methods and the panel setup branch on the same
 * object types.
 */
#include "devices/gateways/PCBElement.h"

#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"

namespace {

// One stored text under this key serves three groups of GetAppValue: read as a number it is the
// status word, and cut at fixed positions it gives two hexadecimal fields.
constexpr int32_t kKeyStatus = -21;
// The order is that of the channels: Nazev indexes it with the label, and DejTyp assigns the
// object types by the same positions 0 to 3.
const char *const kChannelTexts[4] = {"TRIP/Info/ObjTypeDest", "TRIP/Info/ObjTypeKB", "TRIP/Info/ObjTypeEPercent",
                                      "TRIP/Info/ObjTypeTData"};

// The hardware type of an application known to run on only one of the two boxes.
uint32_t HardwareOfApplication(uint32_t c)
{
    if ((c >= 10 && c <= 20) || (c >= 23 && c <= 29) || c == 2570 || c == 2571)
        return 0x14;
    if (c == 21 || c == 22 || c == 3082 || c == 3083 || (c >= 10240 && c <= 12799))
        return 0x28;
    return 0;
}

const TZRF8Object *FirstObject(const TZRF8Element &e) { return e.Objects; }

// Object 0's sub-channels act as a small table here: the code is the key and ObjType holds the
// stored value. A missing object or code reads as 0, like a stored 0.
int32_t SubValue(const TZRF8Object *o, int32_t code)
{
    if (!o)
        return 0;
    const TZRF8SubChannel *s = TZRF8SubChannel::Find(o->SubChannel, code);
    return s ? s->ObjType : 0;
}

const QString kKbdPrefix = QStringLiteral("TRIP/KBEmulator/Sens/");
const QString kPercPrefix = QStringLiteral("TRIP/PercEmulator/Sens/");

// "[" + the description of the channel's sub-channel with that code + "] ", empty without one.
QString SubChannelTag(const TZRF8Object *Kanal, int32_t code, bool *found = nullptr)
{
    const TZRF8SubChannel *s = Kanal ? TZRF8SubChannel::Find(Kanal->SubChannel, code) : nullptr;
    if (found)
        *found = s != nullptr;
    return s ? QLatin1Char('[') + s->Popis + QStringLiteral("] ") : QString();
}

// Two message bytes as one big-endian code; -1 when the message is shorter.
int32_t MsgWord(const TBytes &data, int32_t length, size_t hi)
{
    // Both the buffer and the stated length must cover the two bytes. For hi = 7 each has to be at
    // least 9; bytes 0x01 and 0x2C then give 300.
    if (data.size() <= hi + 1 || length <= int32_t(hi + 1))
        return -1;
    return (int32_t(data[hi]) << 8) | int32_t(data[hi + 1]);
}

} // namespace

TZRF8ElementPCB::TZRF8ElementPCB(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectPCB) {}

// The tens of valIndex choose a stored value and the last digit cuts bits from it. With status
// 0x0000000A stored, the empty hardware byte is filled from application 10, v becomes 0x0014000A,
// and 106 (group 10, bits 16 to 23) gives 0x14. Unknown groups give 0, and a valMask of 0 means no
// masking.
uint32_t TZRF8ElementPCB::GetAppValue(int32_t valIndex, uint32_t valMask) const
{
    uint32_t v = 0;
    const QString text = CfgPlus ? CfgPlus->GetTextNC(kKeyStatus) : QString();
    const bool hasStatus = CfgPlus && !text.isEmpty();
    switch (valIndex / 10) {
    case 10:
        if (hasStatus) {
            v = uint32_t(CfgPlus->GetValueDefNC(kKeyStatus, 0));
        } else {
            const TZRF8Object *o = FirstObject(*this);
            v = (uint32_t(SubValue(o, 91)) & 0xFF) << 8 | (uint32_t(SubValue(o, 93)) & 0xFF) |
                (uint32_t(SubValue(o, 92)) & 0xFF) << 16;
        }
        // Only an empty hardware byte is filled, so a stored one wins over the value derived from
        // the application code.
        if ((v & 0x00FF0000) == 0)
            v |= HardwareOfApplication(v & 0xFFFF) << 16;
        break;
    case 11:
        v = hasStatus ? text.left(8).toUInt(nullptr, 16) : 0;
        break;
    case 12:
        // The first field is characters 0 to 7, this one 9 to 16; the character at 8 is skipped.
        // Text that is no hexadecimal number turns into 0.
        v = hasStatus ? text.mid(9, 8).toUInt(nullptr, 16) : 0;
        break;
    case 20:
        v = uint32_t(SubValue(FirstObject(*this), 89)) & 0xFFFFFF;
        break;
    default:
        v = 0;
        break;
    }
    switch (valIndex % 10) {
    case 1:
        v = (v >> 8) & 0xFFFF;
        break;
    case 2:
        v = v >> 16;
        break;
    case 3:
    case 7:
        v = v >> 24;
        break;
    case 4:
        v &= 0xFF;
        break;
    case 5:
        v = (v >> 8) & 0xFF;
        break;
    case 6:
        v = (v >> 16) & 0xFF;
        break;
    default:
        break;
    }
    return valMask ? (v & valMask) : v;
}

// Label 63 asks for the device type, 0 to 3 for a channel (after the device's own name when PreEn
// or PreAuto is set), and 256 to 259 for the same channel texts without that prefix. Negative
// labels, 4 to 62 and 255 go to the base class.
QString TZRF8ElementPCB::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto)
{
    const uint32_t id = uint32_t(ID) & 0xFFFFFF;
    if (LabelID == 63) {
        if ((id >> 16) == 0xE0) {
            switch (GetAppValue(106, 0)) {
            case 0x14:
                return LngTextDef(lngSoubor, QStringLiteral("FCS/FCE0V14"), QStringLiteral("K5 TR IP"));
            case 0x28:
                return LngTextDef(lngSoubor, QStringLiteral("FCS/FCE0V28"), QStringLiteral("K5 HUV DIN"));
            default:
                return LngTextDef(lngSoubor, QStringLiteral("FCS/FCE0"), QStringLiteral("K5 TR IP, K5 HUV DIN"));
            }
        }
        if ((id >> 16) == 0xE2 || (id >= 0xF00000 && id <= 0xFB0000))
            return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
        return LngTextDef(lngSoubor, QStringLiteral("TRIP/Info/DeviceTypeDef"), QStringLiteral("K5 TR PCB"));
    }
    if (LabelID >= 0 && LabelID <= 3) {
        const QString t = LngText(lngSoubor, QString::fromLatin1(kChannelTexts[LabelID]));
        return (PreAuto || PreEn) ? TZRF8Element::Nazev(-1, false) + QStringLiteral(" - ") + t : t;
    }
    if (LabelID >= 256 && LabelID <= 259)
        return LngText(lngSoubor, QString::fromLatin1(kChannelTexts[LabelID - 256]));
    if ((LabelID >= 64 && LabelID <= 254) || LabelID > 259)
        return QStringLiteral("?");
    return TZRF8Element::Nazev(LabelID, Popis, PreEn, PreAuto);
}

// The gateway's names and places stay in the project: its radio part is never written by a
// device upload, so the name memory counts as read.
int32_t TZRF8ElementPCB::NastavNazev(int32_t LabelID, const QString &InNazev)
{
    if (LabelID != -1)
        return -1;
    const int32_t r = TZRF8Element::NastavNazev(LabelID, InNazev);
    // Has to follow the base call, so that it overrides whatever state that call left.
    MemOBJName.State = MemState::Read;
    return r;
}

// The label is ignored: a channel gets the place of the whole device.
TZRF8Place *TZRF8ElementPCB::GetUmisteni(int32_t, bool DecodeData) { return TZRF8Element::GetUmisteni(-1, DecodeData); }

int32_t TZRF8ElementPCB::NastavUmisteni(int32_t, const TZRF8Place &InPlace)
{
    const int32_t r = TZRF8Element::NastavUmisteni(-1, InPlace);
    MemOBJName.State = MemState::Read;
    return r;
}

// For event 11 on IDs 0xF80000 to 0xF87FFF the object count becomes 1 and the first object gets a
// fixed configuration. Its byte 1 is 0xD8, and 0xD8 & 0x90 is 0x90, so DejTyp counts that object
// as switched on. The base class's result is dropped.
int32_t TZRF8ElementPCB::CheckAdvanceFnc(int32_t events, int32_t EvIndex)
{
    TZRF8Element::CheckAdvanceFnc(events, EvIndex);
    if (events == 11 && (uint32_t(ID) & 0xFF8000) == 0xF80000) {
        ObjNum = 1;
        CheckObjectCount(true, true, false);
        if (Objects)
            Objects->MemConfig = {0x4D, 0xD8, 0x0D, 0x00};
    }
    return 0;
}

int32_t TZRF8ElementPCB::Nastaveni(bool, int32_t ObjIndex)
{
    // The gateway is set up over Modbus TCP: no radio connection is needed.
    const int32_t r = ShowSetupWindow(QStringLiteral("TPCBSetupForm"), *this, false, ObjIndex);
    return r < 0 ? 0 : r;
}

// With ObjMsgType the channel's position gives its object type (0: 77, 1: 104, 2: 92, 3: 25);
// otherwise the object type gives the message type (77: 13, 104: 1, 92: 7, 25: 14). A switched-off
// channel answers 0 to the first question and -1 to the second, so callers must test for the right
// one.
int32_t TZRF8ElementPCB::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return -1;
    // The percent emulator and the transmitted-data object send only while switched on (byte 1
    // has both bits 0x90): a gateway whose application has no such objects offers no such sender.
    const bool enabled = Kanal->MemConfig.size() > 1 && (Kanal->MemConfig[1] & 0x90) == 0x90;
    if (ObjMsgType) {
        switch (Kanal->Index) {
        case 0:
            return 77;
        case 1:
            return 104;
        case 2:
            return enabled ? 92 : 0;
        case 3:
            return enabled ? 25 : 0;
        default:
            return 0;
        }
    }
    switch (Kanal->ObjType) {
    case 104:
        return 1;
    case 77:
        return 13;
    case 92:
        return enabled ? 7 : -1;
    case 25:
        return enabled ? 14 : -1;
    default:
        return -1;
    }
}

int32_t TZRF8ElementPCB::GenerujCfgProGrafiku(const TZRF8Object *Kanal) const
{
    return Kanal && Kanal->ObjType == 25 ? 0x0313130E : -1;
}

QString TZRF8ElementPCB::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    if (!Kanal)
        return QStringLiteral("?");
    // Record bytes 5 and 6 hold the sub-channel code, high byte first: 0x01 and 0x02 make 258.
    // Without a record, -1 stands for no code.
    const int32_t code = ATxRec ? (ATxRec->GetRecData(5, 0xFF) << 8) | ATxRec->GetRecData(6, 0xFF) : -1;
    bool found = false;
    switch (Kanal->ObjType) {
    case 77:
        return LngText(lngSoubor, QStringLiteral("Info/MsgType0D"));
    case 104: {
        const QString tag = SubChannelTag(Kanal, code, &found);
        // When the tag already names the sub-channel, the sensor type goes without bit 0x00400000;
        // the percent case below follows the same rule.
        return tag + TUniSensDesc::DejVstupPopis(Kanal, ATxRec, found ? 0x03024F01 : 0x03424F01, kKbdPrefix);
    }
    case 92: {
        const QString tag = SubChannelTag(Kanal, code, &found);
        return tag + TUniSensDesc::DejVstupPopis(Kanal, ATxRec, found ? 0x03008F07 : 0x03408F07, kPercPrefix);
    }
    case 25:
        return SubChannelTag(Kanal, 0) +
               TUniSensDesc::DejVstupPopis(Kanal, ATxRec, uint32_t(GenerujCfgProGrafiku(Kanal)), QString());
    default:
        return QStringLiteral("?");
    }
}

QString TZRF8ElementPCB::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength)
{
    if (!Kanal)
        return QStringLiteral("?");
    switch (Kanal->ObjType) {
    case 77:
        return TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, 13, QStringLiteral("ddd"));
    case 104:
        return SubChannelTag(Kanal, MsgWord(LastMsgData, DataLength, 7)) +
               TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, 0x03024F01, kKbdPrefix);
    case 92:
        return SubChannelTag(Kanal, MsgWord(LastMsgData, DataLength, 10)) +
               TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, 0x03408F07, kPercPrefix);
    default:
        return QStringLiteral("?");
    }
}

// An object type without a panel returns -1 before Setup is touched. Codes outside 0 to 0xFFFF are
// not offered, because they would spill into the type half of the number: type 2 with code 5 is
// 0x20005.
int32_t TZRF8ElementPCB::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    if (!ASensObj)
        return -1;
    switch (ASensObj->ObjType) {
    case 77:
        Setup.SensType = 13;
        Setup.LngPath = QStringLiteral("xxTRIP/KBEmulator/Sens/");
        break;
    case 104:
        Setup.SensType = 0x03420F01;
        Setup.LngPath = kKbdPrefix;
        break;
    case 92:
        Setup.SensType = 0x03408F07;
        Setup.LngPath = kPercPrefix;
        break;
    case 25:
        Setup.SensType = uint32_t(GenerujCfgProGrafiku(ASensObj));
        Setup.LngPath.clear();
        break;
    default:
        return -1;
    }
    const uint32_t id = uint32_t(ID) & 0xFFFFFF;
    Setup.ImageFile = TSensPanelModel::GetDefImgFile(int32_t(id), false, int32_t(GetAppValue(106, 0)));
    Setup.Aspect100 = (id >> 16) == 0xE0 ? 151 : 100;
    // The emulators' sub-channels are the codes a link may pick: (sub-channel type << 16) + code.
    if (ASensObj->ObjType != 77)
        for (const TZRF8SubChannel *s = ASensObj->SubChannel; s; s = s->Dalsi)
            if (s->Code >= 0 && s->Code <= 0xFFFF)
                Setup.CodeItems.emplace_back(s->Popis, int32_t((uint32_t(s->ObjType) << 16) + uint32_t(s->Code)));
    return 1;
}

// A null channel or record matches the open panel's own, so a call with both null saves what the
// panel is editing, provided it has a record.
int32_t TZRF8ElementPCB::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    // The panel writes only the record it edits; another record of the same channel gets the
    // defaults, as if no panel were open.
    if (TSensPanelModel *panel = TSensPanelModel::Of(this);
        panel && (!ASensObj || ASensObj == panel->SensObj()) && (!ATxRec || ATxRec == panel->TxRec()) && panel->TxRec())
        return panel->TxRecUpdate() == 1 ? 1 : -1;
    // Nothing to write (no channel or record) is not reported as written.
    return TUniSensDesc::TxRecNew(ASensObj, ATxRec) == -2 ? -1 : 1;
}
