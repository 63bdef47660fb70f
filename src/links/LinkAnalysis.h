// The links cross analysis: given the input item (a transmitter channel, device or group node of
// the left side), the output item (a receiver channel, device or group node of the right side),
// the selected transmitter record and the direction of the links view, one 32-bit set that
// tells the context (low bits) and the link actions that may be carried out (bits from 0x20000
// up). The links tab enables its tools and fills its menu from it, and the link actions carry
// out only what it allows.
#pragma once

#include "model/TreeItem.h"

#include <QString>
#include <cstdint>
#include <vector>

class TZRF8Element;
class TZRF8Object;
class TZRF8TxRec;

namespace Vazby {
// Context.
constexpr uint32_t InElement = 0x1;
constexpr uint32_t InObj = 0x2;
constexpr uint32_t InTxState = 0x4;
constexpr uint32_t InTxDest = 0x8;
constexpr uint32_t RecSameID = 0x10;
constexpr uint32_t RecSameOwn = 0x20;
constexpr uint32_t RecSameOT = 0x40;
constexpr uint32_t InOutMulti = 0x80;
constexpr uint32_t OutElement = 0x100;
constexpr uint32_t OutObj = 0x200;
constexpr uint32_t OutObjAuto = 0x400;
constexpr uint32_t OutLFB = 0x800;
constexpr uint32_t RecFcn = 0x1000;
constexpr uint32_t RecDEST = 0x2000;
constexpr uint32_t RecRetr = 0x4000;
constexpr uint32_t RecPr = 0x8000;
constexpr uint32_t RecOBJPair = 0x10000;
// Actions (also the requests of the link actions and the tags of the links menu).
constexpr uint32_t AddCh = 0x20000;
constexpr uint32_t Copy = 0x40000;
constexpr uint32_t Move = 0x80000;
constexpr uint32_t NewTx = 0x100000;
constexpr uint32_t Clone = 0x200000;
constexpr uint32_t Replace = 0x400000;
constexpr uint32_t Edit = 0x800000;
constexpr uint32_t Del = 0x1000000;
constexpr uint32_t Retr = 0x2000000;
constexpr uint32_t PR = 0x4000000;
constexpr uint32_t DelAll = 0x8000000;
constexpr uint32_t MoveUp = 0x10000000;
constexpr uint32_t MoveDown = 0x20000000;

// What a drop on a grid offers (AddCh, Copy, Move, NewTx, Clone, Replace), and with Shift also
// Retr and PR; what a group node's right click offers.
constexpr uint32_t DropMask = 0x7E0000;
constexpr uint32_t DropShiftMask = 0x67E0000;
constexpr uint32_t GroupNodeMask = 0x200080;
// The tools behind the "V" button.
constexpr uint32_t AdvanceMask = 0x36600000;
} // namespace Vazby

// A group node of a device tree (place, group or type level): it stands for the channels of all
// nodes below it, in tree order. The tree builder fills Objects.
class TLinksGroupNode : public TEIOClass {
public:
    TLinksGroupNode();
    std::vector<TZRF8Object *> Objects;
};

// Splits an item into its device and channel as the analysis sees it: a channel gives its
// device; a device gives itself and its object when it has exactly one. Group nodes and other
// items give neither. Returns true for a device.
bool VazbyInputOf(TEIOClass *item, TZRF8Element *&device, TZRF8Object *&channel);
// The output side: a channel gives its device; a device gives itself and, when exactly one of
// its objects is marked "auto" (bit 7 of configuration byte 1), that object.
bool VazbyOutputOf(TEIOClass *item, TZRF8Element *&device, TZRF8Object *&channel);
TLinksGroupNode *VazbyGroupOf(TEIOClass *item);
// True when the record is one the analysis looks at (state NEWx, READ, EDIT or TOWR, at least
// one slot long, a transmitter ID of at least 0x20000).
bool VazbyRecordCounts(const TZRF8TxRec *rec);

// Whether a new link of the transmitter channel's messages may be made on the receiver channel:
// the receiver's channel takes what the transmitter's channel sends, and the transmitter's panel
// lets the receiver be driven by it (a measured value only a receiver whose firmware takes such
// links), so that the link's window has an action to offer.
bool VazbyReceiverTakes(TZRF8Object *outCh, TZRF8Object *inCh);

uint32_t VazbyCrossAnalyse(TEIOClass *input, TEIOClass *output, TZRF8TxRec *rec, bool back);
QString VazbyFlagsToStr(uint32_t set);
// Why no new link of the input's messages can be made on the output channel when the pair
// would otherwise be one (a transmitter channel and a receiver channel with room for a link):
// the receiver does not take what the transmitter's channel sends (VazbyReceiverTakes); or, for
// any transmitter channel, the receiver device answered that it has no link table, or refused to
// give the rest of its table when the part it gave has no free slot. Empty otherwise.
QString VazbyNewTxRefusal(TEIOClass *input, TEIOClass *output);
