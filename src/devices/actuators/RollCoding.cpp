/*
 * Translates between raw roller bytes and the values the windows work with: link parameters,
 * channel state and movement commands. The action table drives the link coding, since its
 * parameter bits tell DecodeLink what to read and EncodeLink what to write. Movement commands are
 * built as short byte strings, which either go into a channel's MemCMD through SendCommand or
 * become popup items as hexadecimal text. Link times and run times are big-endian, while the
 * position counter in the channel state is little-endian.
 */
#include "devices/actuators/RollCoding.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "model/AppSetup.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

namespace RollCoding {

const std::vector<TSensSet> &ActionTable()
{
    // The last value of a row holds its Param bits: 0x1F allows times but no positions, 0x7F lacks
    // the closed position, 0xBF lacks the open one, and 0x00 (stop) takes nothing.
    static const std::vector<TSensSet> table = {
        {0x31, 0, 1, 0xEE, 0xFF},   {0x32, 1, 2, 0xCC, 0xFF}, {0x33, 2, 0, 0x11, 0x1F},  {0x34, 3, 1, 0xEE, 0xFF},
        {0x35, 4, 2, 0xCC, 0xFF},   {0x38, 5, 0, 0x11, 0x7F}, {0x39, 6, 0, 0x11, 0xBF},  {0x30, 7, 0, 0x11, 0x00},
        {0x3A, 8, 1, 0xEE, 0xFF},   {0x3B, 9, 2, 0xCC, 0xFF}, {0x3C, 10, 0, 0x11, 0x7F}, {0x3D, 11, 0, 0x11, 0xBF},
        {0x3E, 12, 3, 0x300, 0x21},
    };
    return table;
}

QString ActionTextPath(int32_t fnc)
{
    return QStringLiteral("ObjRoll/TxFnc/TxFnc") +
           QStringLiteral("%1").arg(fnc & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

bool TwoPositions(int32_t fnc) { return (fnc >= 0x31 && fnc <= 0x35) || fnc == 0x3A || fnc == 0x3B; }

TLinkParams DecodeLink(const TLinkBytes &b)
{
    TLinkParams p;
    p.Fnc = b[0];
    const TSensSet *row = FindSensSetByFnc(ActionTable(), p.Fnc);
    const auto takes = [row](uint32_t bit) { return !row || (row->Param & bit); };
    p.StartStep = b[1] & StartStepBit;
    p.Delay = uint32_t(b[2] << 8 | b[3]);
    // Modes up to 5 are read as times, higher ones as positions. Bytes 31 07 00 00 C8 64 00 00
    // give open position 200 and open tilt 100 (50 %), closed at 0, while Travel keeps its
    // default.
    if ((b[1] & 0x0F) > ModeTime) {
        p.ByPosition = true;
        if (takes(Param::OpenPos)) {
            p.OpenPos = b[4];
            p.OpenIncl = b[5];
        }
        if (takes(Param::ClosePos)) {
            p.ClosePos = b[6];
            p.CloseIncl = b[7];
        }
    } else {
        if (takes(Param::Travel))
            p.Travel = uint32_t(b[4] << 8 | b[5]);
        if (takes(Param::Reverse))
            p.Reverse = b[6];
    }
    return p;
}

TLinkBytes EncodeLink(const TLinkParams &p)
{
    TLinkBytes b{};
    b[0] = uint8_t(p.Fnc);
    const TSensSet *row = FindSensSetByFnc(ActionTable(), p.Fnc);
    // A code without a table row has no parameters here, so only the code byte is written and the
    // rest stays 0.
    const uint32_t param = row ? row->Param : 0;
    if (param & Param::Delay) {
        b[2] = uint8_t(p.Delay >> 8);
        b[3] = uint8_t(p.Delay);
    }
    const uint8_t step = (param & Param::StartStep) && p.StartStep ? StartStepBit : 0;
    // True for actions such as 0x33 that know times but no positions; they are written in time
    // mode even if ByPosition is set.
    const bool timeOnly = (param & (Param::TimeMode | Param::PosMode)) == Param::TimeMode;
    if ((param & Param::TimeMode) && (!p.ByPosition || timeOnly)) {
        b[1] = uint8_t(ModeTime | step);
        if (param & Param::Travel) {
            b[4] = uint8_t(p.Travel >> 8);
            b[5] = uint8_t(p.Travel);
        }
        if (param & Param::Reverse)
            b[6] = uint8_t(p.Reverse);
    } else if (param & Param::PosMode) {
        b[1] = uint8_t((TwoPositions(p.Fnc) ? ModeOpenClose : ModeOnePos) | step);
        // Action 0x39 takes only the closed position, so its open pair is filled with 200 and 200.
        const bool open = param & Param::OpenPos, close = param & Param::ClosePos;
        b[4] = open ? p.OpenPos : uint8_t(PosMax);
        b[5] = open ? p.OpenIncl : uint8_t(PosMax);
        b[6] = close ? p.ClosePos : 0;
        b[7] = close ? p.CloseIncl : 0;
    }
    return b;
}

TLinkBytes LinkBytesOf(const TZRF8TxRec &rec)
{
    TLinkBytes b{};
    for (int32_t i = 0; i < 8; ++i)
        b[size_t(i)] = uint8_t(rec.GetRecData(8 + i, 0xFF));
    return b;
}

void SetLinkBytes(TZRF8TxRec &rec, const TLinkBytes &b)
{
    for (int32_t i = 0; i < 8; ++i)
        rec.SetRecData(8 + i, b[size_t(i)]);
}

TChannelState ReadState(const TBytes &state)
{
    TChannelState s;
    if (!state.empty()) {
        s.Moving = state[0] & 0x40;
        s.Up = state[0] & 0x10;
    }
    if (state.size() > 1)
        s.Pos = state[1];
    if (state.size() > 2)
        s.Incl = state[2];
    // Byte 8 is the last one read, so the counters need nine bytes; with a shorter state they stay
    // 0 and HasCounters false.
    if (state.size() >= 9) {
        s.HasCounters = true;
        // Low byte first: 0x2C 0x01 is 300 units, which CountersLine shows as 15000 ms.
        s.PosCounter = uint32_t(state[5] | state[6] << 8);
        s.InclCounter = state[7];
        s.HystCounter = state[8];
    }
    return s;
}

QString CountersLine(const TChannelState &s)
{
    if (!s.HasCounters)
        return QString();
    return QStringLiteral("Pos/Incl/Hyst[ms]=%1/%2/%3")
        .arg(s.PosCounter * 50)
        .arg(s.InclCounter * 50)
        .arg(s.HystCounter * 50);
}

TBytes CmdStop() { return TBytes{0x00}; }
TBytes CmdStep(bool up) { return TBytes{uint8_t(up ? 0x11 : 0x01)}; }
TBytes CmdRun(bool up, uint32_t units)
{
    // Capped because only two bytes carry the time; 65536 units would otherwise wrap to 0. A run
    // down of 60 units (3 s) gives 02 00 3C.
    units = units > 0xFFFF ? 0xFFFF : units;
    return TBytes{uint8_t(up ? 0x12 : 0x02), uint8_t(units >> 8), uint8_t(units)};
}
TBytes CmdGoTo(uint8_t pos, uint8_t incl) { return TBytes{0x08, pos, incl}; }

void SendCommand(TZRF8Object &o, const TBytes &cmd)
{
    o.CMD.clear(); // an older raw command would be sent instead
    o.MemCMD = cmd;
    o.MemStateState = MemState::Write;
    DeviceWork::Left();
}

void RequestState(TZRF8Object &o)
{
    // Overwriting Write or Writing would drop the mark of a command that has yet to finish, so the
    // read request is skipped then.
    if (o.MemStateState != MemState::Write && o.MemStateState != MemState::Writing) {
        o.MemStateState = MemState::ReadRequested;
        DeviceWork::Left();
    }
}

// For example, 125 is shown as 62.5.
QString HalfPercentText(int32_t v) { return FloatToFixed(v * 0.5, 15, 1); }

QString ObjectCommandText(const TBytes &stateCmd)
{
    // The length counts the command bytes only, so a step up (0x11) becomes "0111" and a stop
    // "0100".
    QString s = QStringLiteral("%1").arg(uint32_t(stateCmd.size()), 2, 16, QLatin1Char('0'));
    for (uint8_t b : stateCmd)
        s += QStringLiteral("%1").arg(uint32_t(b), 2, 16, QLatin1Char('0'));
    return s.toUpper();
}

int32_t AddPopupMovements(TZRF8PopupObjCmd *poc, const TZRF8Object *channel, const pugi::xml_document *doc)
{
    if (!TransceiverLinkOpen || !poc || !channel)
        return -1;
    // A missing or zero travel time counts as 255 s, which makes 5100 units and still fits the two
    // time bytes. With 30 s the run is 600 units (0x0258) and the upward item's text is
    // "03120258".
    const uint8_t travel = channel->MemConfig.size() > 5 && channel->MemConfig[5] > 0 ? channel->MemConfig[5] : 255;
    const uint32_t run = uint32_t(travel * UnitsPerSecond);
    const struct {
        const char *title;
        TBytes cmd;
    } items[] = {
        {"Roll/Config/GoUp", CmdRun(true, run)},  {"Roll/Config/GoDown", CmdRun(false, run)},
        {"Roll/Config/GoStop", CmdStop()},        {"Roll/Config/StepUp", CmdStep(true)},
        {"Roll/Config/StepDown", CmdStep(false)},
    };
    int32_t last = -1;
    for (const auto &i : items) {
        const int32_t n = poc->AddCmd(LngText(doc, QLatin1String(i.title)), ObjectCommandText(i.cmd), channel);
        // A failed addition does not reset the result, so the index of the last item that was
        // added is returned.
        if (n >= 0)
            last = n;
    }
    return last;
}

QString UnitsText(uint32_t units) { return SecondsToTimeStr(2, false, units / UnitsPerSecond); }

} // namespace RollCoding
