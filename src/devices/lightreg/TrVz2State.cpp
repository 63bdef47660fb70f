/*
 * Follows the state of a light sensor's objects through reads and commands, and turns raw state
 * bytes into the texts, flags and bar positions of a page. ReadStates and SendToObject only set
 * requests on the objects and stamp the bookkeeping in obj_; Tick then has to be called
 * repeatedly, because it notices completed reads, asks for a further read, gives up late ones and
 * passes answered commands to CommandAnswered. TrVz2WarningBar takes the oldState_ value that
 * results from this. The view functions keep nothing between calls: they work from the model and
 * the state bytes alone, and accept states shorter than the full layout.
 */
#include "devices/lightreg/TrVz2State.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/ReceiverState.h"
#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "model/DeviceRefusals.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Object.h"

namespace {
constexpr uint32_t MultiCommandFeature = 0x1000000;

// A byte past the end reads as 0, so bits can be taken from a state of any length. Where a missing
// byte must look different from a zero one, the caller checks the size itself.
uint8_t At(const TBytes &b, size_t i) { return i < b.size() ? b[i] : 0; }
QString Bit(uint8_t b, int32_t bit) { return (b >> bit) & 1 ? QStringLiteral("1") : QStringLiteral("0"); }
// Most significant byte first: 01 02 03 gives 0x010203. Bytes past the end count as 0.
uint32_t Raw24(const TBytes &b, size_t at)
{
    return (uint32_t(At(b, at)) << 16) | (uint32_t(At(b, at + 1)) << 8) | At(b, at + 2);
}
QString Seconds(double s) { return QString::number(s); }
} // namespace

QString TrVz2HexBytes(const TBytes &bytes)
{
    QString s;
    for (uint8_t b : bytes)
        s += QStringLiteral("%1 ").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return s;
}

// ---------------------------------------------------------------------------------------------
// Reading and settling

TTrVz2StateFollow::TTrVz2StateFollow(TTrVz2SetupModel &m) : m_(m) {}

// An index outside 0-5 gets a shared default entry, which reads as settled, not timed out and with
// no level shown yet.
const TTrVz2StateFollow::TObj &TTrVz2StateFollow::Obj(int32_t index) const
{
    static const TObj none;
    return index >= 0 && index < Objects ? obj_[size_t(index)] : none;
}

// Entries start at 2, so objects that were never asked for do not hold this back. It is therefore
// also true before the first read, which is why Tick checks oldState_ as well.
bool TTrVz2StateFollow::AllSettled() const
{
    return std::all_of(obj_.begin(), obj_.end(), [](const TObj &o) { return o.ReadStateStable >= 2; });
}

bool TTrVz2StateFollow::AnyTimedOut() const
{
    return std::any_of(obj_.begin(), obj_.end(), [](const TObj &o) { return o.TimedOut; });
}

// Marks the objects for reading and restarts their settling; the results are picked up later by
// Tick. It returns true once online with an element, even if no object qualified.
bool TTrVz2StateFollow::ReadStates()
{
    TZRF8Element *e = m_.Prvek();
    if (!m_.Online() || !e)
        return false;
    // With this feature the requests are also gathered into one multi-command: clear, one add per
    // object, then transmit after the loop. The order matters, since a clear after the adds would
    // drop them.
    const bool multi = e->IsFWParam(MultiCommandFeature);
    if (multi)
        e->CmdForObject(0, QString(), cfoMULTIclear);
    const uint32_t now = Clock().msec();
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
        // A DALI controller object is read even when it is not one of the followed, enabled
        // objects 0-5. It then has no entry in obj_ and cannot delay AllSettled.
        const bool dali = e->DejTyp(o, true) == LightRegObj::DaliAC;
        const bool follow = o->Index >= 0 && o->Index < Objects && o->IsObjConfigSet(0x80, 0x80);
        if (!dali && !follow)
            continue;
        o->MemStateState = ObjRequest::ReadState;
        if (multi)
            o->CmdForObject(QStringLiteral("00"), cfoMULTIadd);
        if (!follow)
            continue;
        TObj &s = obj_[size_t(o->Index)];
        s.ReadStateTime = now;
        // Starting from 1 means one completed read is enough: Tick raises it to 2 once SettleMs
        // has passed.
        s.ReadStateStable = 1;
        s.StateInit = 1;
        s.TimedOut = false;
        // A read asked for in place of a command's answer: that command is not judged.
        s.CommandPending = false;
        // Only the first read moves this from -1 to 0. A later read leaves a 1 in place, so the
        // states do not turn old again.
        if (oldState_ < 0)
            oldState_ = 0;
    }
    if (multi)
        e->CmdForObject(0, QString(), cfoMULTItx);
    DeviceWork::Left();
    return true;
}

// Common path of all commands. The first byte is the command code and the length must be exactly
// that byte plus its parameters; otherwise nothing is changed and false is returned. The result
// says only that the command was handed over, not that the device took it.
bool TTrVz2StateFollow::SendToObject(TZRF8Object *o, const TBytes &cmd, uint32_t backMs, int32_t stable)
{
    if (!m_.Online() || !o || cmd.empty() || int32_t(cmd.size()) != 1 + CmdParamCount(cmd[0]))
        return false;
    o->CMD = cmd;
    // Leaving StateRead here matters: Tick takes StateRead on an object with a pending command as
    // the answer, so the old state must not still be marked as read.
    o->MemStateState = ObjRequest::SendAndRead;
    if (o->Parent)
        o->Parent->SetCMDIHoldTime(TReceiverStateFollow::HoldAfterCommandMs);
    if (o->Index >= 0 && o->Index < Objects) {
        TObj &s = obj_[size_t(o->Index)];
        // Backdating shortens the first wait. With CommandBackMs the 3000 ms of SettleMs are over
        // 1200 ms after the command, and the 15000 ms timeout after 13200 ms. The unsigned
        // subtraction also works when the clock value is smaller than backMs.
        s.ReadStateTime = Clock().msec() - backMs;
        s.ReadStateStable = stable;
        s.StateInit = 1;
        s.TimedOut = false;
        s.CommandPending = true;
        // Refusals noted before this mark belong to earlier commands, so CommandAnswered looks
        // only at what came after it.
        s.CommandMark = DeviceRefusalMark();
    }
    lastCmd_ = QStringLiteral("CMD:") + TrVz2HexBytes(cmd);
    DeviceWork::Left();
    return true;
}

TZRF8Object *TTrVz2StateFollow::IdentTarget() const
{
    TZRF8Element *e = m_.Prvek();
    if (!e)
        return nullptr;
    // The DALI light sensor identifies itself through its first regulator where it has one.
    if (m_.DaliSensor && m_.RegliObj[0])
        return m_.RegliObj[0];
    return e->Objects;
}

// Unlike IdentTarget there is no fallback for the DALI sensor: without a first regulator this is
// null and the telegram is not sent.
TZRF8Object *TTrVz2StateFollow::PirTestTarget() const
{
    TZRF8Element *e = m_.Prvek();
    if (!e)
        return nullptr;
    return m_.DaliSensor ? m_.RegliObj[0] : e->Objects;
}

// The first byte, 0x02, matches the two bytes that follow. The time has to fit one byte, so 300 is
// sent as 255 and a negative value as 0. Stable 0 makes Tick ask for one more read after the
// command's own.
bool TTrVz2StateFollow::Identify(int32_t seconds)
{
    return SendToObject(IdentTarget(), TBytes{0x02, 0xFD, uint8_t(std::clamp(seconds, 0, 255))}, CommandBackMs, 0);
}

bool TTrVz2StateFollow::SendPirTestTelegram()
{
    return SendToObject(PirTestTarget(), TBytes{0x04, 0xFD, 0x00, 0x02, 0xFF}, CommandBackMs, 0);
}

void TTrVz2StateFollow::LevelShown(int32_t index, int32_t level)
{
    if (index >= 0 && index < Objects)
        obj_[size_t(index)].ReadStateLastLevel = level;
}

// Passes on exactly the counted bytes: with a count of 3, four bytes go out and anything behind
// them in the buffer is dropped. Stable 2 keeps the object settled, so a control command neither
// asks for another read nor runs into the timeout.
bool TTrVz2StateFollow::SendRegliCommand(int32_t n, const std::vector<uint8_t> &composed)
{
    if (n < 0 || n >= TTrVz2SetupModel::MaxRegli || composed.empty())
        return false;
    // The composer's count of the bytes that follow is the buffer's command code itself.
    const size_t count = composed[0];
    if (count == 0 || composed.size() < count + 1)
        return false;
    const TBytes cmd(composed.begin(), composed.begin() + 1 + ptrdiff_t(count));
    return SendToObject(m_.RegliObj[size_t(n)], cmd, ControlBackMs, 2);
}

// One pass over the objects. An object whose state is back advances towards settled once SettleMs
// has passed; an unsettled one whose state is not back is given up after TimeoutMs.
void TTrVz2StateFollow::Tick()
{
    TZRF8Element *e = m_.Prvek();
    if (!m_.Online() || !e)
        return;
    // Elapsed times are unsigned differences, so they stay right when the millisecond counter
    // wraps around.
    const uint32_t now = Clock().msec();
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
        if (o->Index < 0 || o->Index >= Objects)
            continue;
        TObj &s = obj_[size_t(o->Index)];
        // Comes before the settling wait, so a refusal is told as soon as the state is back and
        // not up to three seconds later.
        if (s.CommandPending && o->MemStateState == ObjRequest::StateRead)
            CommandAnswered(*e, *o);
        if (o->MemStateState == ObjRequest::StateRead) {
            if (now - s.ReadStateTime <= SettleMs)
                continue;
            s.ReadStateTime = now;
            // The increment happens inside the condition. From 0 (identification, test telegram)
            // it becomes 1 and the state is read again; from 1 it becomes 2 and the object is
            // settled, so the other branch clears StateInit in the same pass.
            if (s.ReadStateStable < 2 && ++s.ReadStateStable < 2) {
                o->MemStateState = ObjRequest::ReadState;
                DeviceWork::Left();
            } else if (s.ReadStateStable >= 2 && s.StateInit > 0)
                s.StateInit = 0;
        } else if (s.ReadStateStable < 2 && now - s.ReadStateTime > TimeoutMs) {
            // The read (or command) never completed: give up so that the user can try again.
            s.ReadStateStable = 2;
            s.StateInit = 0;
            // Stays set until the next read or command for this object, even if its state arrives
            // late, and keeps oldState_ from reaching 1 meanwhile. The pending command is dropped
            // too, so a late state is not taken for its answer.
            s.TimedOut = true;
            s.CommandPending = false;
        }
    }
    // Needs a read to have been asked for (0), as all entries also count as settled before the
    // first one.
    if (AllSettled() && oldState_ == 0 && !AnyTimedOut())
        oldState_ = 1;
}

// Looks for a refusal of this channel's state noted since the command's mark. Finding none counts
// as taken, so this must run only once the object's state is back.
void TTrVz2StateFollow::CommandAnswered(TZRF8Element &e, TZRF8Object &o)
{
    TObj &s = obj_[size_t(o.Index)];
    s.CommandPending = false;
    const std::vector<TDeviceRefusal> notes = DeviceRefusalsSince(e, s.CommandMark, true);
    const auto it = std::find_if(notes.begin(), notes.end(), [&](const TDeviceRefusal &r) {
        return r.of == RefusalOf::ChannelState && r.index == o.Index;
    });
    // A taken command ends refusals on all objects, not just its own, as long as their mark is not
    // later. With object 2 refused at mark 5 and object 3 taken at mark 7, object 2's text goes; a
    // refusal at mark 9 would stay.
    if (it == notes.end()) {
        // Taken: what was refused before it is over.
        for (TObj &t : obj_)
            if (!t.Refused.isEmpty() && t.RefusedMark <= s.CommandMark)
                t.Refused.clear();
        return;
    }
    // Worded now, with the device's state read back: the words stay the same through later reads.
    const bool regli = std::find(m_.RegliObj.begin(), m_.RegliObj.end(), &o) != m_.RegliObj.end();
    s.Refused = LngTextDef(e.lngSoubor,
                           regli ? QStringLiteral("TRVZ/State/RegliCommandRefused")
                                 : QStringLiteral("TRVZ/State/CommandRefused"),
                           regli ? QStringLiteral("The regulator did not take the command: %1")
                                 : QStringLiteral("The device did not take the command: %1"))
                    .replace(QLatin1String("%1"), DeviceRefusalText(e, *it));
    s.RefusedMark = s.CommandMark;
}

QString TTrVz2StateFollow::RefusedText() const
{
    std::vector<const TObj *> told;
    for (const TObj &t : obj_)
        if (!t.Refused.isEmpty())
            told.push_back(&t);
    // obj_ is ordered by object index, so the lines are sorted by mark to come out in the order
    // the commands were given.
    std::sort(told.begin(), told.end(), [](const TObj *a, const TObj *b) { return a->RefusedMark < b->RefusedMark; });
    QStringList lines;
    for (const TObj *t : told)
        lines << t->Refused;
    return lines.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------------------------------------
// Motion sensor

TTrVz2PirStateView TrVz2PirStateView(const TTrVz2SetupModel &m, const TBytes &st)
{
    // Works on a state of any length: bits of missing bytes show as 0 in the grid, while Known,
    // DebugText and the switch-off time depend on the real size.
    TTrVz2PirStateView v;
    const size_t n = st.size();
    const uint8_t b0 = At(st, 0), b1 = At(st, 1);
    if (n >= 2) {
        v.Known = true;
        v.Movement = (b0 & 0x08) != 0;
        v.LightHigh = (b1 & 0x08) != 0;
    }
    if (n >= 5)
        v.DebugText = QStringLiteral("Pir.State:\r") + TrVz2HexBytes(st);
    v.Err = {(b1 & 0x10) != 0, (b1 & 0x20) != 0, (b1 & 0x40) != 0};
    // Rows are numbered from 1 as in the developer grid, hence the shift to the array index.
    auto row = [&v](int32_t r, const QString &caption, const QString &text) {
        v.Grid[size_t(r - 1)] = {caption, text, false};
    };
    row(1, "PIR - BPIR", Bit(b0, 7));
    row(2, "PIR - PIR_S", Bit(b0, 3));
    row(3, "PIR - PIR_S0,1,2", Bit(b1, 0) + QLatin1Char(',') + Bit(b1, 1) + QLatin1Char(',') + Bit(b1, 2));
    row(4, "PIR - PIR_OV", Bit(b1, 3));
    row(5, "PIR - EPIR0,1,2", Bit(b1, 4) + QLatin1Char(',') + Bit(b1, 5) + QLatin1Char(',') + Bit(b1, 6));
    row(6, "PIR - NOSEN", Bit(b1, 7));
    row(7, "PIR - Trimer TIME", QString::number(At(st, 2)) + QStringLiteral("  (0-127)"));
    row(8, "PIR - Trimer Light", QString::number(At(st, 3)) + QStringLiteral("  (0-255)"));
    row(9, "PIR - Trimer MODE", QString::number(At(st, 4)) + QStringLiteral("  (0-255)"));

    if (n < 6) {
        row(10, "PIR - Time to OFF", QStringLiteral("?"));
    } else {
        const int32_t t = st[5];
        QString seconds;
        // These devices send plain seconds, with 255 standing for anything above 254. The others
        // send a time code, so 130 means ten times the time of code 2.
        if (m.UsesRegli2Config(false) || m.HasFeature(512))
            seconds = t == 255 ? QStringLiteral("> 254 s") : QString::number(t) + QStringLiteral(" s");
        else if (t < 128)
            seconds = Seconds(RegliTimeSeconds(t)) + QStringLiteral(" s");
        else // extended codes count ten times the time of code - 128
            seconds = Seconds(RegliTimeSeconds(t - 128) * 10) + QStringLiteral(" s");
        row(10, "PIR - Time to OFF",
            t == 0 ? QStringLiteral("0 ==> OFF ") : QString::number(t) + QStringLiteral(" ==> ") + seconds);
        // The DALI light sensor's bar goes with sensor 1's fault.
        if (t >= 1 && !(m.DaliSensor && v.Err[0])) {
            v.TimerVisible = true;
            // The bar takes the raw byte, which on time-code devices is the code and not the
            // seconds; the hint carries the converted time.
            v.TimerPos = t;
            v.TimerHint = QStringLiteral("~ ") + seconds;
        }
    }

    if (m.DaliSensor)
        v.GridRows = 10;
    if (m.Regli29Used && m.VerzeMaster > 513) {
        // With bytes 31 05 0A 00 the word is 0x000A0531: row 11 shows 5, row 12 shows 10, row 13
        // "-", and the low bits 01 with x = 3 put 30 into row 14. With 7 to 9 state bytes only the
        // lowest byte is used and the upper fields are 0.
        uint32_t w = 0;
        if (n >= 10)
            w = uint32_t(st[6]) | (uint32_t(st[7]) << 8) | (uint32_t(st[8]) << 16) | (uint32_t(st[9]) << 24);
        else if (n >= 7)
            w = st[6];
        row(11, LngText(QStringLiteral("LightDebug/Ident")), QString::number((w >> 8) & 0xFF));
        // An upper half of all ones is shown as a limit, not as the number 65535.
        row(12, "Pir LEDS [s]", w >= 0xFFFF0000u ? QStringLiteral(">65000") : QString::number(w >> 16));
        v.LedLabelVisible = w > 0xFFFF;
        row(13, "PIRDiagTX", (w & 0x08) ? LngText(QStringLiteral("LightDebug/Active")) : QStringLiteral("-"));
        const uint32_t x = (w >> 4) & 0x0F;
        switch (w & 3) {
        case 1:
            row(14, "PirInitMaxTime [s]", QString::number(x * 10));
            break;
        case 2:
            row(14, "xx2", QString::number(x));
            break;
        case 3:
            row(14, "xx3", QString::number(x));
            break;
        default:
            row(14, LngText(QStringLiteral("LightDebug/Samples")), QString::number(x));
            break;
        }
    }
    return v;
}

// ---------------------------------------------------------------------------------------------
// Light sensor

TTrVz2LightStateView TrVz2LightStateView(const TTrVz2SetupModel &m, const TBytes &st, int32_t pirNoSensor)
{
    // Below five bytes the default view goes back unchanged, so the bar stays hidden and the grid
    // empty.
    TTrVz2LightStateView v;
    if (st.size() < 5)
        return v;
    v.Known = true;
    v.DebugText = QStringLiteral("Light.State:\r") + TrVz2HexBytes(st);
    const bool dali = m.DaliSensor;
    // The DALI light sensor keeps its flags in the top byte of the light value.
    const uint8_t f = dali ? st[1] : st[0];
    // pirNoSensor is -1 when unknown, so only a value above 0 adds the motion sensor's fault.
    const bool noSensor = (f & 0x80) != 0 || (dali && pirNoSensor > 0);
    v.ErrVisible = noSensor;
    QString sens;
    if (dali) {
        if (f & 0x80)
            sens += QStringLiteral("NOSEN! ");
        for (int32_t k = 0; k < 3; ++k)
            if ((f >> (4 + k)) & 1)
                sens += QStringLiteral("Sens%1! ").arg(k);
    } else {
        // Flags 0x35 give "S1,S0" here and "5 0x5" in the CState row. The comma belongs to S2 and
        // S1, so 0x40 alone gives "S2,".
        if (f & 0x80)
            sens += QStringLiteral("NOSEN! ");
        if (f & 0x40)
            sens += QStringLiteral("S2,");
        if (f & 0x20)
            sens += QStringLiteral("S1,");
        if (f & 0x10)
            sens += QStringLiteral("S0");
    }
    v.Grid.push_back({5, {QStringLiteral("NOSEN,S2,S1,S0"), sens, false}});
    v.Grid.push_back(
        {6,
         {QStringLiteral("CState"),
          QString::number(f & 0x0F) + QStringLiteral(" 0x") + QString::number(f & 0x0F, 16).toUpper(), false}});

    // The correction's colour: only when the device corrects the light and it is configured.
    if (!dali && m.HasFeature(0x8000) && (f & 0x70) != 0x70 && (m.NastaveniLight[6] != 0 || m.NastaveniLight[7] != 0)) {
        const TZRF8Element *e = m.Prvek();
        // Blue needs sensor 0 to be the only one with its bit set, master version 306 or higher
        // and FWVar 0. Any other combination that got this far is red; with all three bits set the
        // colour stays Normal.
        const bool blue = (f & 0x70) == 0x10 && m.VerzeMaster >= 306 && e && e->FWVar == 0;
        v.Colour = blue ? TTrVz2LightColour::Blue : TTrVz2LightColour::Red;
    }

    const uint32_t raw = Raw24(st, 1);
    v.Light = Float24ToDouble(raw);
    v.LightText = dali && v.Light >= 32000 ? QStringLiteral("> 32000 lx") : Float24ToStr(raw) + QStringLiteral(" lx");
    v.Grid.push_back({7, {QStringLiteral("Act. light"), v.LightText, false}});
    // The bar uses the 8-bit light code as its scale: it stops at the first code whose value
    // reaches the light. Light above the value of code 248 leaves the bar at its end.
    v.BarPos = 248;
    for (int32_t c = 0; c <= 248; ++c)
        if (Float8ToDouble(uint8_t(c)) >= v.Light) {
            v.BarPos = c;
            break;
        }
    v.BarVisible = !noSensor;

    if (m.UsesRegli2Config(false) && m.LightObj) {
        const int32_t alt = m.LightObj->GetCfgValue(1, 1, 3, 0);
        // 0 means no alternative sensor; otherwise the value is one above the sensor number, so 1
        // reads "LS0".
        if (alt != 0) {
            v.AltSensVisible = true;
            v.AltSensText = QStringLiteral("LS") + QString::number(alt - 1);
        }
    }

    QString parts[3];
    for (int32_t k = 0; k < 3; ++k) {
        // Sensors start at bytes 5, 8 and 11, so they need 8, 11 and 14 state bytes. A state of 11
        // bytes therefore has sensors 0 and 1 only.
        const size_t at = size_t(5 + 3 * k);
        if (st.size() < at + 3)
            continue;
        v.SensorPresent[size_t(k)] = true;
        v.SensorLight[size_t(k)] = Float24ToDouble(Raw24(st, at));
        // The mark stands for a cleared valid bit. It is left out for DALI, where the same bits
        // are shown as "SensN!" above.
        const bool mark = !dali && !((f >> (4 + k)) & 1);
        parts[k] = (mark ? QStringLiteral("!") : QString()) + Float24ToStr(Raw24(st, at)) + QStringLiteral(" lx");
        v.Grid.push_back({8 + k, {QStringLiteral("LS%1").arg(k), parts[k], false}});
    }
    if (dali) {
        // The sensors it has, unmarked, one after another.
        QStringList present;
        for (int32_t k = 0; k < 3; ++k)
            if (v.SensorPresent[size_t(k)])
                present << parts[k];
        v.SensorsText = present.join(QStringLiteral(" / "));
        return v;
    }
    // Missing sensors keep their place as "-", so the position in the text still tells which
    // sensor a value belongs to.
    for (int32_t k = 0; k < 2; ++k)
        v.SensorsText += v.SensorPresent[size_t(k)] ? parts[k] + QStringLiteral(" / ") : QStringLiteral(" - / ");
    v.SensorsText += v.SensorPresent[2] ? parts[2] : QStringLiteral(" -");
    return v;
}

// ---------------------------------------------------------------------------------------------
// Regulators

TTrVz2RegliColumn TrVz2RegliColumn(const TTrVz2SetupModel &m, int32_t n, int32_t column, int32_t gridColumns,
                                   const pugi::xml_document *doc)
{
    TTrVz2RegliColumn c;
    const bool r2 = m.UsesRegli2Config(false);
    // Set before the early return, so the grid gets its height even without this regulator. Rows
    // may be shorter, as the last rows depend on features and version; index it by its own size.
    c.RowCount = r2 ? 12 : 11;
    TZRF8Object *o = n >= 0 && n < TTrVz2SetupModel::MaxRegli ? m.RegliObj[size_t(n)] : nullptr;
    if (!o)
        return c;
    const int32_t type = m.RegliType[size_t(n)];
    const TBytes &st = o->MemState;
    // The second layout needs its bytes 10 and 11, the first ends at byte 9. An object that is not
    // enabled is invalid whatever its state holds.
    c.Valid = st.size() >= (type == LightRegObj::RegliGen2 ? 12u : 10u) && o->IsObjConfigSet(0x80, 0x80);
    auto T = [doc](const char *path) { return LngText(doc, QString::fromLatin1(path)); };
    // The first row pushed is the header and keeps its text in every case; in an invalid column
    // all later rows show "?" and carry no mark. The header must therefore stay the first call.
    auto row = [&c](const char *caption, const QString &text, bool mark = false) {
        c.Rows.push_back(
            {QString::fromLatin1(caption), c.Valid || c.Rows.empty() ? text : QStringLiteral("?"), c.Valid && mark});
    };

    const uint8_t b0 = At(st, 0);
    const int32_t mode = b0 & 3;
    TZRF8Element *e = m.Prvek();
    row(" ", gridColumns < 3 && e ? e->Nazev(o->Index, true) : QStringLiteral("[%1]").arg(column));
    row("TRVZ/RxPir/Config/PIRMode", (b0 & 0x04) ? T("Regli/State/ModeAuto") : T("Regli/State/ModeManual"));
    static const char *const modes[] = {"Regli/State/ModeOff", "Regli/State/ModeLow", "Regli/State/ModeNormal",
                                        "Regli/State/ModeDimm"};
    row("Regli/State/ActualMode", T(modes[mode]));

    const uint32_t light = Raw24(st, 6);
    // Bit 7 counts as invalid light only in the first layout, so the type has to be checked with
    // it.
    const bool invalid = (b0 & 0x08) != 0 || (type == LightRegObj::RegliGen1 && (b0 & 0x80) != 0);
    QString lightText =
        (light & 0x800000) ? T("TRVZ/Regli/State/LightInit") : Float24ToStr(light) + QStringLiteral(" lx");
    if (invalid)
        lightText = T("Base/Sens/InvalidValue") + QLatin1Char(' ') + lightText;
    row("Light/Config/Title", lightText, invalid);

    // Without the second configuration layout the source depends on the mode: nothing when off,
    // the level in byte 3 when dimming, else the light value in byte 9.
    QString wanted;
    if (r2)
        wanted = RegliWantedValueText(uint8_t(o->GetCfgValue(3, 1, 0xFF, 0)), mode, At(st, 9),
                                      m.DaliSensor ? 0u : m.DeviceFeatures);
    else if (mode == 0)
        wanted = QStringLiteral("-");
    else if (mode == 3)
        wanted = LevelToStr(At(st, 3));
    else
        wanted = Float8ToStr(At(st, 9)) + QStringLiteral(" lx");
    row("Regli/Config/WantedLevel", wanted);
    row("Regli/State/Out1", LevelToStr(At(st, 1)));
    row("Regli/State/Out2", LevelToStr(At(st, 2)));
    c.Reg0OutCaption = m.DaliSensor ? QStringLiteral("RegOut") : QStringLiteral("Reg0Out");
    c.PirToReg0Caption = m.DaliSensor ? QStringLiteral("PirToReg") : QStringLiteral("PirToReg0");
    // The row just pushed is Out2, so a "?" there tells that the column is invalid; the value
    // itself comes from byte 1. Moving this above the first row after the header would break the
    // check.
    if (column == 1)
        c.Reg0Out = c.Rows.back().Text == QLatin1String("?") ? QStringLiteral("?") : LevelToStr(At(st, 1));

    const bool ext = type == LightRegObj::RegliGen2;
    // In the first layout bit 7 of bytes 4 and 5 is a blocking flag and has to be masked off, or a
    // blocked regulator would show a wrong time. TrVz2DaliTimeText masks by itself.
    auto timeText = [&](size_t at) {
        if (m.DaliSensor)
            return TrVz2DaliTimeText(At(st, at));
        return RegliTimeCodeText(ext ? At(st, at) : (At(st, at) & 0x7F), 252, ext);
    };
    // Whether a row exists depends on the model, not on this regulator, so that columns side by
    // side keep their rows aligned; a first-layout regulator shows "-" here.
    if (m.Regli2Used)
        row("Regli/State/DimmTime", ext ? timeText(10) : QStringLiteral("-"));
    row("Regli/State/HighTime", timeText(4));
    row("Regli/State/LowTime", timeText(5));
    if (r2 || m.VerzeSlave > 66) {
        if (m.HasFeature(LightReg::FeatPirRegliCoupling)) {
            // The blocking flags moved between layouts: bit 4 of byte 11 in the second, the top
            // bit of the normal-level time in the first.
            const bool blocked = r2 ? (At(st, 11) & 0x10) != 0 : (At(st, 4) & 0x80) != 0;
            row("Regli/Control/PirAction", blocked ? T("Base/State/Disabled") : T("Base/State/Enabled"));
            if (column == 1)
                c.PirToReg0 = c.Rows.back().Text;
        }
        const bool blocked = r2 ? (At(st, 11) & 0x08) != 0 : (At(st, 5) & 0x80) != 0;
        row("Regli/Config/OffsetLevel", blocked ? T("Base/State/Disabled") : T("Base/State/Enabled"));
    }
    return c;
}

QString TrVz2DaliTimeText(uint8_t stateByte)
{
    const int32_t c = stateByte & 0x7F;
    if (c == 0)
        return QStringLiteral("- s");
    if (c == 127) // the longest time the device counts, and more
        return QStringLiteral("> ") + SecondsToTimeStr(0, false, RegliTimeSeconds(126)) + QStringLiteral(" s");
    return SecondsToTimeStr(0, false, RegliTimeSeconds(c)) + QStringLiteral(" s");
}

// ---------------------------------------------------------------------------------------------
// Identification time (the DALI light sensor's list)

QStringList TrVz2IdentTimeItems()
{
    // Each item has to end in exactly two characters after its number, as TrVz2IdentTimeSeconds
    // cuts that many off.
    return {QStringLiteral("5 s"),  QStringLiteral("10 s"), QStringLiteral("15 s"),
            QStringLiteral("30 s"), QStringLiteral("60 s"), QStringLiteral("120 s")};
}

int32_t TrVz2IdentTimeSeconds(const QString &itemText)
{
    if (itemText.size() <= 2)
        return TTrVz2StateFollow::IdentDefaultSeconds;
    bool ok = false;
    const int32_t s = itemText.left(itemText.size() - 2).toInt(&ok);
    return ok ? s : TTrVz2StateFollow::IdentDefaultSeconds;
}

// ---------------------------------------------------------------------------------------------
// Warning bar

TTrVz2Bar TrVz2WarningBar(const TTrVz2SetupModel &m, int32_t oldState)
{
    // Differing settings win over the age of the states. Otherwise both -1 (never read) and 0 (not
    // settled yet, or timed out) count as old.
    const bool regli = std::any_of(m.ChangeObjRegLiX.begin(), m.ChangeObjRegLiX.end(), [](bool b) { return b; });
    if (m.ChangeCfgMem || m.ChangeObjPIR || m.ChangeObjLight || m.DifferentCfgInDevice || regli)
        return TTrVz2Bar::Different;
    return oldState > 0 ? TTrVz2Bar::Normal : TTrVz2Bar::Old;
}

QString TrVz2WarningBarPath(TTrVz2Bar bar)
{
    // Normal falls to the default and gives an empty path, meaning no text.
    switch (bar) {
    case TTrVz2Bar::Different:
        return QStringLiteral("State/DifferentSettings");
    case TTrVz2Bar::Old:
        return QStringLiteral("Base/State/OldStates");
    default:
        return QString();
    }
}
