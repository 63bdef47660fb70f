/*
 * Drives the calibration of one analog channel from a periodic tick. The click handlers mostly set
 * the state or a command text; Tick sends the commands one at a time through the object's CMD,
 * block mask and MemStateState, and takes the next step once the earlier command has ended.
 * Answers arrive in the object's slave image, which Calib decodes at the start of a tick. Open
 * comes first, because it makes that image whole and loads the stored test points. Refusals and
 * unanswered commands end the running work and leave their reason in Failure.
 */
#include "devices/sensors/AnalogCalibMachine.h"

#include "base/LanguageTexts.h"
#include "model/DeviceRefusals.h"
#include "model/DeviceWork.h"
#include "model/Memory.h"
#include "model/Object.h"

#include <cmath>

namespace {

// The columns follow TAnalogRefKind. Bit 0x10 of a kind adds the voltmeter value, so the last two
// rows repeat the measurement of the resistance and current rows and differ in their states,
// voltmeter limits and prompt. FirstState values must stay at least four apart, since OfState
// gives each row four states.
const TAnalogRefKind kKinds[] = {
    {AnalogCal::KindVoltage, 256, 0x21, 0x00, 0x0040, 0.5, 12, 0, 0, 1},
    {AnalogCal::KindCurrent, 512, 0x82, 0x80, 0x8040, 1, 22, 0, 0, 2},
    {AnalogCal::KindResist, 768, 0x43, 0x40, 0x4040, 100, 12000, 0, 0, 3},
    {AnalogCal::KindResistVolt, 1024, 0x43, 0x40, 0x4040, 100, 12000, 0.2, 10, 0x13},
    {AnalogCal::KindCurrentVolt, 1280, 0x82, 0x80, 0x8040, 1, 22, 0.1, 3.2, 0x12},
};

// Block masks: bit n stands for the 8-byte block n of the slave image. Bit 0 covers the raw words,
// bits 8 and 9 the coefficients, bit 16 the measurement block at bytes 128 to 135.
constexpr int32_t kReadAll = 0x11F0301, kRead016 = 0x10001, kRead0_16_20 = 0x1F0001, kRead16 = 0x10000;
const QString kRead = QStringLiteral("02FE00");

// Accepts a decimal comma as well as a point. On failure v is overwritten with 0, so the result
// must be tested before v is used.
bool ParseNumber(const QString &text, double &v)
{
    bool ok = false;
    v = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok;
}

QString Hex2(uint32_t b) { return QStringLiteral("%1").arg(b & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

// Low byte first. Beyond the end of the image it gives 0, which matches none of the Confirm
// values, so a short image counts as not confirmed.
uint16_t SlaveWord(const TBytes &s, int32_t at)
{
    return at + 1 < int32_t(s.size()) ? uint16_t(s[size_t(at)] | (s[size_t(at + 1)] << 8)) : 0;
}

} // namespace

// For example 1026 lies in 1024 to 1027 and gives the resistance row with voltmeter. Idle, read
// and write states (0, 17, 32, 21760, 21761) fall in no row and give null.
const TAnalogRefKind *TAnalogRefKind::OfState(int32_t state)
{
    for (const TAnalogRefKind &k : kKinds)
        if (state >= k.FirstState && state <= k.FirstState + 3)
            return &k;
    return nullptr;
}

const TAnalogRefKind *TAnalogRefKind::OfKind(int32_t kind)
{
    for (const TAnalogRefKind &k : kKinds)
        if (k.Kind == kind)
            return &k;
    return nullptr;
}

// Turns each pair of hex digits into a byte, so "02FE00" becomes 02 FE 00; a single digit left at
// the end is dropped. CMD and the mask are set before MemStateState, which marks the command as
// ready to go.
void TAnalogCalibMachine::SendSlaveCmd(TZRF8Object &obj, const QString &hex, int32_t mask)
{
    TBytes cmd;
    for (int32_t i = 0; i + 1 < hex.size(); i += 2)
        cmd.push_back(uint8_t(hex.mid(i, 2).toUInt(nullptr, 16)));
    obj.CMD = cmd;
    if (mask >= 0)
        obj.MemSlaveIndex = mask;
    obj.MemStateState = MemState::ToWrite;
    DeviceWork::Left();
}

// Follows the new command from here on. Without restart, Elapsed runs on across the command, which
// lets a poll repeat without pushing back the time limit of its step.
void TAnalogCalibMachine::Send(TZRF8Object &obj, const QString &hex, int32_t mask, bool restart)
{
    follow_.Restart();
    SendSlaveCmd(obj, hex, mask);
    if (restart)
        Elapsed = 0;
}

void TAnalogCalibMachine::Open(TZRF8Object &obj)
{
    // Later code indexes the image up to SlaveSize, so a short one is replaced by zeros until the
    // first read brings real data.
    if (obj.MemSlaveData.size() < size_t(AnalogCal::SlaveSize))
        obj.MemSlaveData.assign(size_t(AnalogCal::SlaveSize), 0);
    Calib.LoadTestPoints(obj);
    AState = StRead;
    reading_ = true;
}

void TAnalogCalibMachine::StopMeasurement(TZRF8Object &obj)
{
    if (obj.MemSlaveData.size() < size_t(AnalogCal::SlaveSize))
        return;
    // Control byte 0 clears start and lock. The other seven bytes of the block are sent back as
    // last read, because the command writes the whole block and would otherwise lose the setup and
    // delays.
    TBytes cmd{10, 0xFE, 0xA0, 0x00};
    for (int32_t i = 129; i <= 135; ++i)
        cmd.push_back(obj.MemSlaveData[size_t(i)]);
    obj.CMD = cmd;
    obj.MemStateState = MemState::ToWrite;
    DeviceWork::Left();
}

int32_t TAnalogCalibMachine::RunningKind() const
{
    const TAnalogRefKind *k = TAnalogRefKind::OfState(AState);
    return k ? k->Kind : 0;
}

// Builds control, setup, trigger delay, lock delay and two zero bytes, words low byte first. A
// locked voltage measurement with TrigDelay 2 and LockDelay 0xFFFF gives 0AFEA0 40 01 0200 FFFF
// 0000 (without the spaces). Of MeasType just the low three bits go out, so 0x21 is sent as 1. A
// delay of -1 is replaced by 10 (1 s) or 600 s.
QString TAnalogCalibMachine::MeasCommand() const
{
    const uint32_t control = (MeasStart ? 0x80 : 0) | (MeasLock ? 0x40 : 0);
    const uint32_t setup = (SwLoad ? 0x80 : 0) | (SwUp ? 0x40 : 0) | (SwDown ? 0x20 : 0) | (MeasType & 7);
    const uint32_t trig = TrigDelay < 0 ? 10 : uint32_t(TrigDelay);
    const uint32_t lock = LockDelay < 0 ? 600 : uint32_t(LockDelay);
    return QStringLiteral("0AFEA0") + Hex2(control) + Hex2(setup) + Hex2(trig) + Hex2(trig >> 8) + Hex2(lock) +
           Hex2(lock >> 8) + QStringLiteral("0000");
}

void TAnalogCalibMachine::WriteClick()
{
    AState = StWrite1;
    // The write has a follow of its own, because follow_ is restarted for each block and a refusal
    // of either block must still be found.
    writeFollow_.Restart();
    writing_ = true;
    reading_ = false;
    Failed = TFailed::None;
    Failure.clear();
    failureToTell_ = false;
}

bool TAnalogCalibMachine::TakeFailure()
{
    const bool r = failureToTell_;
    failureToTell_ = false;
    return r;
}

bool TAnalogCalibMachine::Busy(const TZRF8Object &obj) const
{
    return AState != 0 || MEASWaitToDataReady || MEASWaitToReadData || !MEASCmdString.isEmpty() ||
           (obj.MemStateState != MemState::Read && obj.MemStateState != MemState::None);
}

void TAnalogCalibMachine::Fail(TFailed what, const QString &text)
{
    Failed = what;
    Failure = text;
    failureToTell_ = true;
}

// Takes into account only refused writes to this channel's state, not refused reads or other
// channels. A true result has already stored the failure, so callers need not report it again.
bool TAnalogCalibMachine::WriteWasRefused(const TZRF8Object &obj)
{
    if (!obj.Parent)
        return false;
    const TWorkOutcome &w = writeFollow_.Look(*obj.Parent, false, [&obj](const TDeviceRefusal &r) {
        return r.write && r.of == RefusalOf::ChannelState && r.index == obj.Index;
    });
    if (w.end != TWorkEnd::Refused)
        return false;
    Fail(TFailed::NotWritten, LngText("AVInCalibration/WriteRefused").arg(w.Reason(*obj.Parent)));
    return true;
}

// Needs obj.Parent, which Tick checks before calling. The writing_ and reading_ flags choose the
// message, so Rest, which clears them, has to come last.
void TAnalogCalibMachine::GiveUp(TZRF8Object &obj, const TWorkOutcome &outcome)
{
    // Nothing of it goes out later, once the link is back or the device answers again: half a
    // coefficient write, or a measurement nobody waits for any more.
    obj.CMD.clear();
    obj.MemStateState = MemState::None;
    const QString why = outcome.Reason(*obj.Parent);
    if (writing_)
        Fail(TFailed::NotWritten, LngText("AVInCalibration/WriteRefused").arg(why));
    else if (reading_)
        Fail(TFailed::NotRead, LngText("AVInCalibration/NotReadWhy").arg(why));
    else
        Fail(TFailed::Measurement, LngText("AVInCalibration/MeasurementFailed").arg(why));
    Rest();
}

// Leaves Failed and Failure alone so that the window can still show the reason after the machine
// has stopped.
void TAnalogCalibMachine::Rest()
{
    AState = 0;
    PanelType = -1;
    MEASWaitToDataReady = MEASWaitToReadData = false;
    MEASCmdString.clear();
    writing_ = reading_ = false;
    follow_ = TDeviceWorkFollow{};
}

bool TAnalogCalibMachine::MeasurementRefused(const TZRF8Object &obj)
{
    // During a coefficient write the refusals are left to WriteWasRefused, which StateStep asks
    // between the blocks and which reports them as a failed write.
    if (writing_ || !obj.Parent || !follow_.Begun())
        return false;
    const TWorkOutcome &w = follow_.Look(*obj.Parent, false, [&obj](const TDeviceRefusal &r) {
        return r.of == RefusalOf::ChannelState && r.index == obj.Index;
    });
    if (w.end != TWorkEnd::Refused)
        return false;
    // A refused read of the coefficients, a refused measurement (started, or locked for a
    // reference): told once with the device's reason, and not asked for again.
    if (reading_)
        Fail(TFailed::NotRead, LngText("AVInCalibration/NotReadWhy").arg(w.Reason(*obj.Parent)));
    else
        Fail(TFailed::Measurement, LngText("AVInCalibration/MeasurementRefused").arg(w.Reason(*obj.Parent)));
    Rest();
    return true;
}

void TAnalogCalibMachine::AddClick()
{
    PanelType = 0;
    PanelPrompt = 1;
    PanelValues = false;
}

// Starts the kind at its first state; the next free tick sets up the measurement. Both typed
// values go back to -1, so a reference left from an earlier point cannot be inserted.
void TAnalogCalibMachine::KindClick(int32_t kind)
{
    const TAnalogRefKind *k = TAnalogRefKind::OfKind(kind);
    if (!k)
        return;
    AState = k->FirstState;
    TestInputRefFloat = TestInputRefFloat2 = -1;
    PanelType = kind & 0x0F;
    PanelPrompt = 1;
    PanelValues = false;
}

void TAnalogCalibMachine::SetReferenceTexts(const QString &ref, const QString &volt)
{
    const TAnalogRefKind *k = TAnalogRefKind::OfState(AState);
    if (!k)
        return;
    double v = 0;
    // The whole chain of conditions decides between v and -1. For a voltage reference (0.5 to 12)
    // the text "5,25" is kept as 5.25, while "12,5" or an empty text gives -1.
    TestInputRefFloat = ParseNumber(ref, v) && v >= k->RefMin && v <= k->RefMax ? v : -1;
    TestInputRefFloat2 = -1;
    if (k->Kind & 0x10)
        TestInputRefFloat2 = ParseNumber(volt, v) && v >= k->VoltMin && v <= k->VoltMax ? v : -1;
}

bool TAnalogCalibMachine::ReferenceValid() const { return TestInputRefFloat >= 0; }

bool TAnalogCalibMachine::VoltValid() const
{
    const TAnalogRefKind *k = TAnalogRefKind::OfState(AState);
    // Kinds without a voltmeter need no second value, so they pass; FinClick checks separately
    // that a kind is running at all.
    return !k || !(k->Kind & 0x10) || TestInputRefFloat2 >= 0;
}

bool TAnalogCalibMachine::FinClick()
{
    const TAnalogRefKind *k = TAnalogRefKind::OfState(AState);
    Elapsed = 0;
    // A point can be inserted only in the value step, such as state 257 for voltage, which then
    // goes to 258. The two following states read the raw words afresh before the point is stored.
    if (!k || AState != k->FirstState + 1 || !ReferenceValid() || !VoltValid())
        return false;
    AState = k->FirstState + 2;
    return true;
}

// Ends the machine's state and hides the panel without sending anything; the device keeps its
// measurement until StopMeasurement or another measurement command.
void TAnalogCalibMachine::CancelClick()
{
    AState = 0;
    PanelType = -1;
}

// Picks the quantity by the low nibble, so the voltmeter kinds share the scale of their plain
// kinds. A raw voltage of 6144 gives 6144 / 4096 = 1.5.
double TAnalogCalibMachine::LiveValue() const
{
    switch (RunningKind() & 0x0F) {
    case AnalogCal::KindVoltage:
        return Calib.LiveNew[0] / 4096.0;
    case AnalogCal::KindCurrent:
        return Calib.LiveNew[1] / 2048.0;
    case AnalogCal::KindResist:
        return Calib.LiveNew[4] / 4.0;
    default:
        return 0;
    }
}

void TAnalogCalibMachine::Tick(TZRF8Object &obj)
{
    Elapsed += TickMs;
    // The image is decoded first, because RecomputeCalibration falls back on the device's
    // coefficients wherever no test point gives a value.
    Calib.ReadCalibData(obj.MemSlaveData);
    Calib.RecomputeCalibration();
    // A command on its way: when the device does not answer it (silent, or the link to the radio
    // interface lost or closed) the machine gives it up and says so.
    if (obj.MemStateState != MemState::Read && obj.MemStateState != MemState::None) {
        if (obj.Parent && follow_.Begun())
            if (const TWorkOutcome &w = follow_.Look(*obj.Parent, true,
                                                     [&obj](const TDeviceRefusal &r) {
                                                         return r.of == RefusalOf::ChannelState && r.index == obj.Index;
                                                     });
                w.end == TWorkEnd::NotAnswered)
                GiveUp(obj, w);
        // The object holds one command, so nothing else may be sent until this one has ended; a
        // new one would overwrite it.
        return;
    }
    if (MeasurementRefused(obj))
        return;
    if (!MEASCmdString.isEmpty()) {
        // Digits 6 and 7 are the control byte. With its start bit 0x80 the machine waits for
        // measured data; a command that only locks goes straight on to the state steps.
        if (MEASCmdString.mid(6, 2).toUInt(nullptr, 16) & 0x80)
            MEASWaitToDataReady = true;
        Send(obj, MEASCmdString, kRead16, true);
        MEASCmdString.clear();
    } else if (MEASWaitToDataReady) {
        // Start bit gone and data-ready bit set: 0x10 passes, 0x90 is still measuring. Otherwise
        // the block is polled again once Elapsed exceeds 400, which with 100 ms ticks means 500
        // ms.
        if (obj.MemSlaveData.size() > size_t(AnalogCal::MeasControl) &&
            (obj.MemSlaveData[AnalogCal::MeasControl] & 0x90) == 0x10) {
            MEASWaitToDataReady = false;
            MEASWaitToReadData = true;
            Send(obj, kRead, kRead0_16_20, true);
        } else if (Elapsed > 400) {
            Send(obj, kRead, kRead016, true);
        }
    } else if (MEASWaitToReadData) {
        // Reaching this branch means the read has ended, and its data was already decoded at the
        // top of this tick.
        MEASWaitToReadData = false;
    } else {
        StateStep(obj);
    }
}

// Runs only when no command is under way and no measurement is waited for, so each state may take
// the answer to the previous command as finished.
void TAnalogCalibMachine::StateStep(TZRF8Object &obj)
{
    const TBytes &s = obj.MemSlaveData;
    switch (AState) {
    case 0:
        if (RepeatRead && Elapsed > 2000)
            Send(obj, kRead, kRead016, true);
        return;
    case StRead:
        // The end of a coefficient write: its second block's answer is in.
        if (writing_) {
            writing_ = false;
            // A refused second block is noted here, but the coefficients are read back either way,
            // so Device shows what the device really holds.
            WriteWasRefused(obj);
        } else {
            Failed = TFailed::None;
            Failure.clear();
        }
        reading_ = true;
        Send(obj, kRead, kReadAll, true);
        AState = StReadDone;
        return;
    case StReadDone:
        AState = 0;
        reading_ = false;
        return;
    case StWrite1:
    case StWrite2: {
        // A first block the device refused: the second is not sent, and what the device holds
        // is read again.
        if (AState == StWrite2 && WriteWasRefused(obj)) {
            // Cleared before the read goes out, so that a failure from now on is reported as a
            // failed read and not as a second failed write.
            writing_ = false;
            reading_ = true;
            Send(obj, kRead, kReadAll, true);
            AState = StReadDone;
            return;
        }
        const auto blocks = TAnalogCalibration::CoefficientWrite(Calib.New, s);
        follow_.Restart();
        // State 21760 sends the first block and 21761 the second; StRead then reads the result
        // back.
        obj.CMD = blocks[AState == StWrite1 ? 0 : 1];
        obj.MemSlaveIndex = 0;
        obj.MemStateState = MemState::ToWrite;
        DeviceWork::Left();
        Elapsed = 0;
        AState = AState == StWrite1 ? StWrite2 : StRead;
        return;
    }
    default:
        break;
    }
    const TAnalogRefKind *k = TAnalogRefKind::OfState(AState);
    if (!k)
        return;
    const int32_t step = AState - k->FirstState;
    if (step == 0) {
        // The locked measurement of the kind: its type and switch, no start, the longest lock.
        MeasStart = false;
        MeasLock = true;
        MeasType = k->TypeItem;
        SwLoad = k->Switch == 0x80;
        SwUp = k->Switch == 0x40;
        SwDown = false;
        LockDelay = 0xFFFF;
        // The text goes out on the next tick, ahead of any state step, so step 1 first runs after
        // the command has been carried out.
        MEASCmdString = MeasCommand();
        Elapsed = 0;
        PanelType = k->Kind;
        PanelPrompt = 0;
        PanelValues = false;
        AState = k->FirstState + 1;
    } else if (step == 1) {
        const uint16_t word = SlaveWord(s, AnalogCal::MeasControl);
        // Compares the switch bits of the setup byte and the start and lock bits of the control
        // byte. For current, setup 0x82 and control 0x40 form 0x8240, and masking gives the
        // expected 0x8040.
        if ((word & 0xF0C0) == k->Confirm) {
            PanelType = k->Kind;
            PanelPrompt = k->Prompt;
            PanelValues = true;
            if (Elapsed > 4000)
                Send(obj, kRead, kRead016, true);
        } else if (Elapsed > 5000) {
            AState = k->FirstState; // not confirmed: set the measurement again
        } else if (Elapsed > 100) {
            // Polls without restarting Elapsed, so the 5000 ms limit above is still reached when
            // the device does not confirm.
            Send(obj, kRead, kRead016, false);
        }
    } else if (step == 2) {
        // Reads the raw words once more after the installer's confirmation; restarting Elapsed
        // gives step 3 its wait of more than 1000 ms.
        Send(obj, kRead, kRead016, true);
        AState = k->FirstState + 3;
    } else if (step == 3 && Elapsed > 1000) {
        const int32_t setup = s.size() > size_t(AnalogCal::MeasSetup) ? s[AnalogCal::MeasSetup] : 0;
        for (int32_t i = 0; i < 4; ++i)
            LastRAWData[size_t(i)] = SlaveWord(s, 2 * i);
        // The voltmeter value goes before the reference, the reverse of the order in
        // SetReferenceTexts. Both are doubles, so the compiler would not notice a swap.
        Calib.AddTestPoint(k->Kind, setup, LastRAWData, TestInputRefFloat2, TestInputRefFloat);
        PanelType = -1;
        AState = 0;
    }
}

QString TAnalogCalibMachine::MeasStatusText(const TBytes &slave)
{
    if (slave.size() < size_t(AnalogCal::SlaveSize))
        return QString();
    const uint8_t ctrl = slave[128], setup = slave[129];
    const auto word = [&](size_t at) { return QString::number(slave[at] | (slave[at + 1] << 8)); };
    const auto bit = [](const char *name, bool on) {
        return QLatin1String(name) + (on ? QStringLiteral("=1, ") : QStringLiteral("=0, "));
    };
    // Control 0x40 starts the line with "40:START=0, LOCK=1, DATAREADY=0, MEASSTATE=0".
    return Hex2(ctrl) + QLatin1Char(':') + bit("START", ctrl & 0x80) + bit("LOCK", ctrl & 0x40) +
           bit("DATAREADY", ctrl & 0x10) + QStringLiteral("MEASSTATE=") + QString::number(ctrl & 0x0F) +
           QStringLiteral("    ") + Hex2(setup) + QLatin1Char(':') + bit("SWLOAD", setup & 0x80) +
           bit("SWUP", setup & 0x40) + bit("SWDOWN", setup & 0x20) + bit("LOWRANGE", setup & 0x10) +
           QStringLiteral("MEASTYPE=") + QString::number(setup & 0x0F) + QStringLiteral(", MEASDELAY=") + word(130) +
           QStringLiteral(", LOCKDELAY=") + word(132) + QStringLiteral(", TIMER=") + word(134);
}
