// What the element classes of both light-sensor generations share: their objects as senders
// (input and state texts, the sender panel's set-up, the sender part of a new link), the
// parameter defaults of a new link by the target object's type and the action text of a link.
#pragma once

#include "model/Memory.h"

#include <QString>
#include <cstdint>

class TZRF8Element;
class TZRF8Object;
class TZRF8TxRec;
struct TSensPanelSetup;

namespace LightRegObj {
constexpr int32_t DaliAC = 8;
constexpr int32_t RegliGen1 = 19;
constexpr int32_t RegliGen2 = 20;
constexpr int32_t Pir = 67;
constexpr int32_t Light = 83;
} // namespace LightRegObj

namespace LightRegSender {
// Type word and language prefix of the object's input and state texts; false for an object type
// that is no light-sensor sender.
bool TextKind(int32_t objType, uint32_t &word, QString &prefix);
QString InputText(TZRF8Object *Kanal, TZRF8TxRec *ATxRec);
QString StateText(TZRF8Object *Kanal, const TBytes &data, int32_t DataLength);
// The sender panel of the object: -1 for another object type.
int32_t PanelSetup(TZRF8Element &element, TZRF8Object *ASensObj, TSensPanelSetup &Setup);
// The sender bytes of a link from the object; a PIR link without a panel starts with no state.
int32_t WriteSenderBytes(TZRF8Element &element, TZRF8Object *ASensObj, TZRF8TxRec *ATxRec);
} // namespace LightRegSender

namespace LightRegReceiver {
// Whether the object type has a link window of its own.
bool HasLinkWindow(int32_t objType);
// A new link to the object (only to an object with a link window, so that every record this
// kind makes opens in its own window; pirOnly: only to the PIR object): the sender part, the
// object's bit in byte 7 and the parameter defaults of bytes 8-15 by the object's type. Null
// otherwise or with a full table.
TZRF8TxRec *NewLink(TZRF8Element &element, TZRF8Object *Vystup, TZRF8Object *Vstup, bool pirOnly = false);
// The link's text: sender, " -> " and the action of byte 8; the object's number + 1 when the
// record addresses Kanal, as the base operation returns otherwise.
int32_t DescribeLink(TZRF8Element &element, TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal,
                     QString &PopisFunkce);
} // namespace LightRegReceiver

namespace LightRegNames {
// The names of labels 0-7 (PIR, light, regulators or the DALI controller; "?" for label 7), with
// the device name before them when PreEn or PreAuto is set.
QString ObjectLabel(TZRF8Element &element, int32_t LabelID, bool Popis, bool PreEn, bool PreAuto);
} // namespace LightRegNames
