// What the transmitter element classes share: writing a link's sender part (from the open sender
// panel, else a new link's defaults with the kind's adjustments), names and places kept for the
// element only, and the texts of a channel built from the element name.
#pragma once

#include "model/Element.h"
#include "devices/sensors/TxSetupModel.h"
#include "model/LinkRecord.h"

#include <QString>
#include <functional>

namespace TxCommon {

// ZapisSnimacData of a transmitter: when the element's panel shows this channel and record, the
// panel's edited bytes (TxRecUpdate); otherwise the defaults of a new link, then adjust. 1 when
// the record was written, -1 when there was nothing to write (no channel, record or message type).
int32_t WriteSender(TZRF8Element &element, TZRF8Object *ASensObj, TZRF8TxRec *ATxRec,
                    const std::function<void(TZRF8TxRec &)> &adjust);

// Adjustments of the defaults.
void ClearAck(TZRF8TxRec &rec);                // byte 3 bit 4
void MaskByte4(TZRF8TxRec &rec, int32_t mask); // byte 4 and mask

// Names and places kept for the element only: every label stores the element's name or place,
// and the names memory stays "read" so the change is never scheduled for writing.
int32_t SetElementName(TZRF8Element &element, const QString &name);
TZRF8Place *ElementPlace(TZRF8Element &element, bool DecodeData);
int32_t SetElementPlace(TZRF8Element &element, const TZRF8Place &place);
void KeepNamesRead(TZRF8Element &element);

// text, or the element name + " - " + text when PreEn or PreAuto asks for it.
QString WithElementName(TZRF8Element &element, const QString &text, bool PreEn, bool PreAuto);

// The family code (top byte) of the element's full ID.
int32_t FamilyCode(const TZRF8Element &element);
int32_t FamilyCodeOfID(int32_t id);

QString Hex(uint32_t value, int digits);

// Nastaveni of a transmitter: the kind's setup window through the device window service (the
// universal sensor checks its object states first); the kinds whose names live at element level
// keep the names memory "read" afterwards. The modal result, 0 without a window.
int32_t OpenSetup(TZRF8Element &element, TTxSetupKind kind, bool Online, int32_t ObjIndex);

// The object type of a channel: its configuration byte 0, else the type it was made with.
int32_t ObjTypeOf(const TZRF8Object *o);

// One measured or regulated channel kind of the sensors: object type, sensor type word, message
// type, language prefix (and the prefix of its state texts), unit code (-1 none), and whether a
// new link starts with an empty condition byte.
struct TSensorChannel {
    int32_t ObjType;
    uint32_t Word;
    int32_t MsgType;
    const char *Prefix;
    const char *StatePrefix;
    int32_t Unit;
    bool ClearCondition;
};
// The entry of an object type, null when the kind does not serve it.
const TSensorChannel *FindSensorChannel(const TSensorChannel *table, size_t count, int32_t objType);

} // namespace TxCommon

// A sensor whose channels are told apart by their object type through a table of channel kinds:
// the message and object types, the texts of a link's sender side and of a received state, the
// sender panel's set-up and the sender part of a new link all come from the channel's entry.
class TZRF8ChannelTableSensor : public TZRF8Element {
public:
    TZRF8ChannelTableSensor(const pugi::xml_document *AlngSoubor, int32_t nEct, const TxCommon::TSensorChannel *table,
                            size_t count);

    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override;
    QString DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec) override;
    QString DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength) override;
    int32_t SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup) override;
    int32_t ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec) override;

protected:
    // The entry of a channel's object type, null when the kind does not serve it (or no channel).
    const TxCommon::TSensorChannel *ChannelOf(TZRF8Object *o) const;

private:
    const TxCommon::TSensorChannel *table_;
    size_t count_;
};
