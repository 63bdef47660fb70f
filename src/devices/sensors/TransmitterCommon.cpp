/*
 * Holds what the transmitter classes share: filling the sender part of a link, opening the setup
 * window, naming and placing the element as a whole, and a base class driven by a channel table.
 * In that base class, ChannelOf turns an object into its table row, and the type, text, panel and
 * link methods all work from that row. The setters finish by marking the name memory as read.
 */
#include "devices/sensors/TransmitterCommon.h"

#include "devconfig/DeviceWindows.h"

#include "model/Route.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"
#include "base/ValueFormat.h"

namespace TxCommon {

// Returns 1 on success and -1 on failure. The adjust step runs only on freshly written defaults,
// never on what an open panel wrote, so the user's choices are not overwritten.
int32_t WriteSender(TZRF8Element &element, TZRF8Object *ASensObj, TZRF8TxRec *ATxRec,
                    const std::function<void(TZRF8TxRec &)> &adjust)
{
    // The panel writes only the record it edits; another record of the same sender gets the
    // defaults, as if no panel were open.
    if (TSensPanelModel *panel = TSensPanelModel::Of(&element);
        panel && (!ASensObj || ASensObj == panel->SensObj()) && (!ATxRec || ATxRec == panel->TxRec()) && panel->TxRec())
        return panel->TxRecUpdate() == 1 ? 1 : -1;
    const int32_t r = TUniSensDesc::TxRecNew(ASensObj, ATxRec);
    // Only -2 counts as failure; after any other result the record is adjusted.
    if (r == -2)
        return -1;
    if (adjust)
        adjust(*ATxRec);
    return 1;
}

// Clears bit 0x10 of byte 3 and keeps the rest: 0x9F becomes 0x8F.
void ClearAck(TZRF8TxRec &rec) { rec.SetRecData(3, rec.GetRecData(3, 0xFF) & ~0x10); }

void MaskByte4(TZRF8TxRec &rec, int32_t mask) { rec.SetRecData(4, rec.GetRecData(4, 0xFF) & mask); }

void KeepNamesRead(TZRF8Element &element) { element.MemOBJName.State = MemState::Read; }

int32_t OpenSetup(TZRF8Element &element, TTxSetupKind kind, bool Online, int32_t ObjIndex)
{
    // This kind alone must pass the readiness check; a nonzero result is returned and the window
    // does not open.
    if (kind == TTxSetupKind::UniSens) {
        const int32_t ready = element.NastaveniEx(Online, true);
        if (ready != 0)
            return ready;
    }
    const int32_t r = ShowSetupWindow(TTxSetupModel::FormName(kind), element, Online, ObjIndex);
    // For these kinds the name memory is marked as read whatever the window returned, even after a
    // negative result.
    if (kind == TTxSetupKind::Tk4x8 || kind == TTxSetupKind::UDavenRF || kind == TTxSetupKind::TKBD ||
        kind == TTxSetupKind::UniSens)
        KeepNamesRead(element);
    // Callers never see a negative window result; it becomes 0.
    return r < 0 ? 0 : r;
}

int32_t SetElementName(TZRF8Element &element, const QString &name)
{
    // The qualified call bypasses the virtual override. The overrides call this helper, so a
    // virtual call would recurse without end.
    const int32_t r = element.TZRF8Element::NastavNazev(-1, name);
    KeepNamesRead(element);
    return r;
}

TZRF8Place *ElementPlace(TZRF8Element &element, bool DecodeData)
{
    return element.TZRF8Element::GetUmisteni(-1, DecodeData);
}

int32_t SetElementPlace(TZRF8Element &element, const TZRF8Place &place)
{
    const int32_t r = element.TZRF8Element::NastavUmisteni(-1, place);
    KeepNamesRead(element);
    return r;
}

QString WithElementName(TZRF8Element &element, const QString &text, bool PreEn, bool PreAuto)
{
    // This call is virtual and asks for label -1 without a prefix, so an override must not route
    // -1 back here. An element "Hall" and a text "Flood" give "Hall - Flood".
    return (PreEn || PreAuto) ? element.Nazev(-1, true) + QStringLiteral(" - ") + text : text;
}

// The family is bits 16-23 of the full ID: 0xA61234 gives 0xA6. Virtual IDs have to be converted
// first.
int32_t FamilyCodeOfID(int32_t id) { return (ConvertVirtualIDtoFull(id) >> 16) & 0xFF; }

int32_t FamilyCode(const TZRF8Element &element) { return FamilyCodeOfID(element.ID); }

// Pads with zeros to at least the given digits, so 5 with two digits gives "05"; longer values are
// not cut.
QString Hex(uint32_t value, int digits) { return QStringLiteral("%1").arg(value, digits, 16, QChar('0')).toUpper(); }

// The first configuration byte takes precedence; the object's stored type serves only while no
// configuration is present.
int32_t ObjTypeOf(const TZRF8Object *o) { return o->MemConfig.empty() ? o->ObjType : o->MemConfig[0]; }

const TSensorChannel *FindSensorChannel(const TSensorChannel *table, size_t count, int32_t objType)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].ObjType == objType)
            return &table[i];
    return nullptr;
}

} // namespace TxCommon

using namespace TxCommon;

// Only the pointer to the table is kept, so the table must outlive the element; the shown classes
// pass constants of file scope.
TZRF8ChannelTableSensor::TZRF8ChannelTableSensor(const pugi::xml_document *AlngSoubor, int32_t nEct,
                                                 const TSensorChannel *table, size_t count)
    : TZRF8Element(AlngSoubor, nEct), table_(table), count_(count)
{
}

const TSensorChannel *TZRF8ChannelTableSensor::ChannelOf(TZRF8Object *o) const
{
    return o ? FindSensorChannel(table_, count_, ObjTypeOf(o)) : nullptr;
}

int32_t TZRF8ChannelTableSensor::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    // Safe to call before the null check, because ChannelOf answers null for a null object.
    const TSensorChannel *ch = ChannelOf(Kanal);
    if (!Kanal)
        return -1;
    if (!ch)
        return ObjMsgType ? 0 : -1;
    return ObjMsgType ? ch->ObjType : ch->MsgType;
}

QString TZRF8ChannelTableSensor::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    const TSensorChannel *ch = ChannelOf(Kanal);
    if (!ch)
        return QStringLiteral("?");
    return TUniSensDesc::DejVstupPopis(Kanal, ATxRec, ch->Word, QLatin1String(ch->Prefix));
}

QString TZRF8ChannelTableSensor::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength)
{
    const TSensorChannel *ch = ChannelOf(Kanal);
    if (!ch)
        return QStringLiteral("?");
    return TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, ch->Word, QLatin1String(ch->StatePrefix));
}

int32_t TZRF8ChannelTableSensor::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    const TSensorChannel *ch = ChannelOf(ASensObj);
    if (!ch)
        return -1;
    Setup.SensType = ch->Word;
    Setup.LngPath = QLatin1String(ch->Prefix);
    Setup.ImageFile = TSensPanelModel::GetDefImgFile(ID);
    // A negative unit means the channel has none, and the caption stays as the caller set it.
    if (ch->Unit >= 0)
        Setup.UnitCaption = UnitCodeToStr(uint8_t(ch->Unit), 3);
    return 1;
}

int32_t TZRF8ChannelTableSensor::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    const TSensorChannel *ch = ChannelOf(ASensObj);
    // The row may be null for an unknown type, hence the check inside; the acknowledge flag is
    // cleared in either case.
    return WriteSender(*this, ASensObj, ATxRec, [ch](TZRF8TxRec &rec) {
        if (ch && ch->ClearCondition)
            rec.SetRecData(4, 0);
        ClearAck(rec);
    });
}
