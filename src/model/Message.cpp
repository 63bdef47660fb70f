/*
 * Creates telegram records and works out the hops, steps and sender packed into their route state
 * byte. From 0xC0 up, bits 5-4 hold the hops less one, bit 3 the return direction and bits 2-0 the
 * position. The routing helpers take these bits apart at every call and use the results to pick
 * repeater IDs from RID or to fall back on DevID2.
 */
#include "model/Message.h"

#include "base/Services.h"

#include <new>

void InitZRF8Message(TZRF8Message &msg)
{
    msg = TZRF8Message();
    msg.RealTime = Clock().now();
}

std::unique_ptr<TZRF8Message> NewZRF8Message(uint32_t time) { return NewZRF8Message(time, Clock().now()); }

std::unique_ptr<TZRF8Message> NewZRF8Message(uint32_t time, double realTime)
{
    // A new record is in its initial state already: only the clock fields are set.
    std::unique_ptr<TZRF8Message> msg(new (std::nothrow) TZRF8Message());
    if (!msg)
        return nullptr;
    msg->RealTime = realTime;
    if (time != 0)
        msg->Time = time;
    return msg;
}

// Received telegrams reuse some of these numbers for other meanings: -30 is NOREPLY here but
// ZRF8_DEC_OBJ_LENGTH on reception. The caller must know that the state belongs to an outgoing
// telegram.
QString ZRF8MessageStateText(int32_t state)
{
    switch (state) {
    case ZRF8_MSG_FREE:
        return QStringLiteral("FREE");
    case ZRF8_MSG_EDIT:
        return QStringLiteral("EDIT");
    case ZRF8_MSG_RQ:
        return QStringLiteral("RQ");
    case ZRF8_MSG_COMP:
        return QStringLiteral("COMP");
    case ZRF8_MSG_TOSEND:
        return QStringLiteral("TOSEND");
    case ZRF8_MSG_TRANSF:
        return QStringLiteral("TRANSF");
    case ZRF8_MSG_PROCESS:
        return QStringLiteral("PROCESS");
    case ZRF8_MSG_SENDED:
        return QStringLiteral("SENDED");
    case ZRF8_MSG_REPLIED:
        return QStringLiteral("REPLIED");
    case ZRF8_MSG_NOREPLY:
        return QStringLiteral("NOREPLY!");
    case ZRF8_MSG_TXLOST:
        return QStringLiteral("TXLOST!");
    case ZRF8_MSG_DRVERR:
        return QStringLiteral("DRVERR!");
    case ZRF8_MSG_DRVOFF:
        return QStringLiteral("DRVOFF!");
    case ZRF8_MSG_NOKEY:
        return QStringLiteral("NOKEY!");
    case ZRF8_MSG_INVALID:
        return QStringLiteral("INVALID!");
    case ZRF8_MSG_BUSY:
        return QStringLiteral("BUSY!");
    case ZRF8_MSG_ERR:
        return QStringLiteral("ERR");
    default:
        return QString();
    }
}

bool IsRoutedState(uint8_t rs)
{
    if (rs < 0xC1)
        return false;
    // 0xD3 has 2 hops and outward position 3, which is the highest allowed, so 0xD4 fails. On the
    // way back 0xDA passes with position 2 and 0xDB fails.
    const int hops = ((rs >> 4) & 3) + 1;
    const int pos = rs & 7;
    if (rs & 0x08)
        return pos <= hops; // on the way back
    return pos <= hops + 1; // outward (0xC0 itself is excluded above)
}

// --- routing helpers ------------------------------------------------------------------------

int32_t TZRF8Message::GetRouteJMPS() const
{
    if (RouteState < 0xC0)
        return 0;
    return ((RouteState >> 4) & 3) + 1;
}

int32_t TZRF8Message::GetRouteID(int32_t rIDindex) const
{
    if (rIDindex == -1)
        return int32_t(DevID2);
    // The limit is the hop count of RouteState, so entries left in RID beyond it are not returned.
    if (rIDindex >= 0 && rIDindex < GetRouteJMPS())
        return RID.RouteID[rIDindex];
    return 0;
}

int32_t TZRF8Message::GetLastIDinRoute() const
{
    const int32_t hops = GetRouteJMPS();
    if (hops == 0)
        return int32_t(DevID2);
    return RID.RouteID[hops - 1];
}

int32_t TZRF8Message::GetRouteSteps() const
{
    if (RouteState < 0xC0)
        return (MsgType & 1) ? 0x8181 : 0x81;
    // The step row is masked by the hop row. For 0xD3 that is 0x0007 & 0x8787 = 0x0007; for the
    // return state 0xDA it is 0xF8FF & 0x8787 = 0x8087.
    static const int32_t byStep[16] = {0,      0x0001, 0x0003, 0x0007, 0x000F, 0x001F, 0x003F, 0x007F,
                                       0xFFFF, 0xFCFF, 0xF8FF, 0xF0FF, 0xE0FF, 0xC0FF, 0x80FF, 0};
    static const int32_t byHops[4] = {0x8383, 0x8787, 0x8F8F, 0x9F9F};
    return byStep[RouteState & 0x0F] & byHops[(RouteState >> 4) & 3];
}

int32_t TZRF8Message::GetRouteStepAct() const
{
    if (RouteState < 0xC0)
        return (MsgType & 1) ? 256 : 1;
    const int32_t h = GetRouteJMPS();
    switch (RouteState & 0x0F) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        // Outward steps the route is too short for give 0, whereas return steps past its end give
        // 0x8000. With 2 hops, 0xD3 gives 4 and 0xD4 gives 0, while 0xDA gives 0x8000.
        return h > 1 ? 4 : 0;
    case 4:
        return h >= 3 ? 8 : 0;
    case 5:
        return h > 3 ? 16 : 0;
    case 8:
        return 512;
    case 9:
        return h > 1 ? 1024 : 0x8000;
    case 10:
        return h >= 3 ? 2048 : 0x8000;
    case 11:
        return h > 3 ? 4096 : 0x8000;
    case 12:
    case 13:
    case 14:
    case 15:
        return 0x8000;
    default:
        return 0;
    }
}

int32_t TZRF8Message::RouteTxIndex() const
{
    if (RouteState == 0)
        return -1;
    // The return bit adds 2 to the position: 0xD3 gives 3 - 1 = 2, and 0xD8 gives 0 + 2 - 1 = 1.
    // With 2 hops, 0xDA comes to 3 and ends as -1.
    const int32_t r = (RouteState & 7) + 2 * ((RouteState >> 3) & 1) - 1;
    if (r == 0 || r <= GetRouteJMPS())
        return r;
    return -1;
}

int32_t TZRF8Message::RouteTxID() const
{
    const int32_t index = RouteTxIndex();
    if (index > 0)
        return index <= 4 ? RID.RouteID[index - 1] : 0;
    if (index == 0)
        return int32_t(DevID2);
    // Index -1 leaves only the type to go by. The mask keeps the top three bits and the lowest
    // one, so odd types from 0x81 to 0x9F give DevID and even ones from 0x80 to 0x9E give DevID2.
    if ((MsgType & 0xE1) == 0x81)
        return int32_t(DevID);
    if ((MsgType & 0xE1) == 0x80)
        return int32_t(DevID2);
    return 0;
}

uint8_t TZRF8Message::SetRouteState(int32_t aJMPS)
{
    // 1 hop gives 0xC1, 2 give 0xD1 and 4 give 0xF1. The count must not exceed 4, since only two
    // bits hold it.
    RouteState = aJMPS <= 0 ? 0 : uint8_t(0xC0 | ((aJMPS - 1) << 4) | 1);
    return RouteState;
}

uint8_t TZRF8Message::MsgLenB0() const { return DecodeState < 0 ? 0 : MsgData[0]; }
uint8_t TZRF8Message::MsgTypeB1() const { return DecodeState < 0 ? 0 : MsgData[1]; }

int32_t TZRF8Message::RxCPP_RssiTabSize() const
{
    if (MsgType == 0xC0 && MsgLenB0() > 3)
        return MsgLenB0() - 3;
    return 0;
}

int32_t TZRF8Message::RxCPP_MaxRowRxIndex() const
{
    // Rows take 5 bytes: a length byte of 28 leaves a table of 25, so the last row is 4.
    const int32_t size = RxCPP_RssiTabSize();
    return size < 5 ? -1 : (size - 5) / 5;
}
