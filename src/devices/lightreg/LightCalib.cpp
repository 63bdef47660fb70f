/*
 * Runs the light measurement as a state machine on AState. The control methods mostly just set the
 * state, the requested level or the typed floor text; Process, called on each tick, sends the
 * commands, checks for refusals and answers, and moves on. Waits are deadlines in ATime compared
 * with the clock, so nothing here blocks. A level change past the start drops both readings and
 * sends the cycle back to state 20, while a step first stores the readings as a table row. Marks
 * taken just before sending separate a command's own refusals from older ones.
 */
#include "devices/lightreg/LightCalib.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/lightreg/LightRegElement.h"
#include "model/DeviceRefusals.h"
#include "model/Element.h"
#include "model/Object.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Clock values count in days, so milliseconds are divided by this before they are added. As a
// double it also keeps divisions such as 100 / kMsPerDay from being cut to zero.
constexpr double kMsPerDay = 86400000.0;
constexpr uint32_t kMultiCmdFeature = 0x1000000;

double After(int32_t ms) { return Clock().now() + double(ms) / kMsPerDay; }

// A multiplier of the light object: the upper half of an IEEE single, most significant byte first.
float HalfSingle(const TZRF8Object *o, size_t at)
{
    // A missing object or a configuration too short for both bytes gives 0; a zero multiplier
    // later makes RawText show "?" instead of dividing.
    if (!o || o->MemConfig.size() < at + 2)
        return 0;
    // The lower 16 bits are not stored and count as zero: bytes 3F 80 become 0x3F800000, which is
    // 1.0.
    return DWordToSingle(uint32_t(o->MemConfig[at]) << 24 | uint32_t(o->MemConfig[at + 1]) << 16, false);
}

QString Fixed3(double v) { return FloatToFixed(v, 5, 3); }

} // namespace

TLIGHTCALIB::TLIGHTCALIB(TZRF8Element *prvek) : Prvek(prvek) {}

TZRF8Object *TLIGHTCALIB::LightObject() const
{
    for (TZRF8Object *o = Prvek ? Prvek->Objects : nullptr; o; o = o->Dalsi)
        if (o->ObjType == LightRegObj::Light)
            return o;
    return nullptr;
}

TZRF8Object *TLIGHTCALIB::RegliObject() const
{
    for (TZRF8Object *o = Prvek ? Prvek->Objects : nullptr; o; o = o->Dalsi)
        if (o->ObjType == LightRegObj::RegliGen2)
            return o;
    return nullptr;
}

void TLIGHTCALIB::Init()
{
    LightExtChange = false;
    LightExtText.clear();
    LevelRefused = false;
    OutputLevelRQ = 200;
    LightIntRAW = LightIntFin = LightExtFin = 0;
    LightIntTime = LightExtTime = 0;
    ClearTable();
    // The configuration as the device holds it, not the page's unsaved edits.
    const TZRF8Object *light = LightObject();
    // The low two bits of byte 1 hold the sensor choice plus one: 2 gives index 1. Zero, or a
    // configuration without that byte, gives -1, and the index is then picked from the GetFC value
    // below.
    const int32_t choice = light && light->MemConfig.size() > 1 ? light->MemConfig[1] & 3 : 0;
    LightSensIndex = choice - 1;
    if (LightSensIndex < 0)
        LightSensIndex = Prvek && Prvek->GetFC(0xFF8000) < 0x9B0000 ? 0 : 1;
    // Each multiplier takes two bytes, so the three lie one after another in bytes 3-4, 5-6 and
    // 7-8.
    LightCorr1 = HalfSingle(light, 3);
    LightCorr2 = HalfSingle(light, 5);
    LightCorr3 = HalfSingle(light, 7);
}

// Only shows the message; the caller has to return without changing the state or the level.
void TLIGHTCALIB::Refuse(const char *path, const char *fallback) const
{
    const pugi::xml_document *doc = Prvek ? Prvek->lngSoubor : nullptr;
    Prompt().Ask(TPromptKind::Warning, LngTextDef(doc, QStringLiteral("Light/Calib/Title"), QString()),
                 LngTextDef(doc, QLatin1String(path), QLatin1String(fallback)), TPromptAnswer::Ok);
}

bool TLIGHTCALIB::StartStopClick()
{
    // From any state but idle the button asks for a stop; the next Process call sends it.
    if (AState != 0) {
        AState = 2;
        return true;
    }
    // A found object also proves that Prvek is not null, so the firmware check below may
    // dereference it.
    if (!RegliObject() || !LightObject()) {
        Refuse("Light/Calib/NoObjects", "The device has no light regulator or light sensor to calibrate.");
        return false;
    }
    if (!Prvek->IsFWParam(kMultiCmdFeature)) {
        Refuse("Light/Calib/NoMultiCmd", "The device's firmware cannot take the assistant's commands.");
        return false;
    }
    // Clears a refusal left from an earlier level, which would otherwise keep "+" and "-" disabled
    // in the new run.
    LevelRefused = false;
    AState = 10;
    return true;
}

int32_t TLIGHTCALIB::StepClick(bool up)
{
    if (!StepEnabled())
        return -1;
    // The row is stored before the level moves, because ChangeOutput wipes the readings that
    // belong to it.
    const int32_t at = AddTableRow(uint8_t(OutputLevelRQ & 0xFF), LightExtFin, LightIntFin);
    if (at < 0) {
        Refuse("Light/Calib/TableFull", "The table is full: export it and clear it to measure on.");
        return -1;
    }
    // From 200, "-" requests 180. At either end the clamp leaves the level as it was, yet past the
    // start it is still sent and measured again.
    ChangeOutput(up ? LevelStep : -LevelStep, true);
    return at;
}

void TLIGHTCALIB::OutputChosen(int32_t level) { ChangeOutput(level, false); }

void TLIGHTCALIB::FloorTextChanged(const QString &text)
{
    LightExtText = text;
    LightExtChange = true;
    // Each change of the text moves the deadline, so the pause counts from the last key.
    LightExtTime = After(FloorTakeMs);
}

void TLIGHTCALIB::FloorTextTaken()
{
    // Leaving the edit and the deadline in Process may both call this; the second call finds
    // nothing pending and keeps the value.
    if (!LightExtChange)
        return;
    double v = 0;
    // Text that is not a number is taken as -1, meaning no floor light: FloorText is then empty
    // and StepEnabled false.
    LightExtFin = TextToFloat(LightExtText, v) ? float(v) : -1.0f;
    LightExtTime = Clock().now();
    LightExtChange = false;
}

void TLIGHTCALIB::ChangeOutput(int32_t nOut, bool nRelative)
{
    int32_t level = nOut + (nRelative ? OutputLevelRQ : 0);
    level = std::clamp(level, 0, 200);
    // Multiples of 10 stay, so 130 is kept; 57 leaves a remainder of 17 and becomes 40.
    if (level % 10 != 0)
        level -= level % 20;
    OutputLevelRQ = level;
    // Below 11 only the level is remembered: state 10 will send it with the start, and a requested
    // stop (2) is not cancelled by a level change.
    if (AState >= 11) {
        LevelRefused = false;
        // -1 marks both readings as absent, since they belong to the level being left.
        LightIntRAW = LightIntFin = LightExtFin = -1;
        LightIntTime = LightExtTime = 0;
        AState = 20;
    }
}

// A default row has Seq -1, so this empties the whole table.
void TLIGHTCALIB::ClearTable() { Table.fill(TRow{}); }

int32_t TLIGHTCALIB::UsedRows() const
{
    int32_t n = 0;
    while (n < TableRows && Table[size_t(n)].Seq != -1)
        ++n;
    return n;
}

int32_t TLIGHTCALIB::AddTableRow(uint8_t level, float floor, float internal)
{
    // With highest starting at -1, the first row gets Seq 0.
    int32_t used = 0, highest = -1, at = 0;
    for (; used < TableRows && Table[size_t(used)].Seq != -1; ++used) {
        highest = std::max(highest, Table[size_t(used)].Seq);
        // The rows are sorted, so the last one not above the new level fixes the place: adding 180
        // to 160, 180, 200 gives index 2, and 200 moves to index 3.
        if (Table[size_t(used)].Level <= level)
            at = used + 1;
    }
    if (used >= TableRows)
        return -1;
    // Runs from the end down so that each row is copied before it is overwritten. The full-table
    // check above keeps index used inside the array.
    for (int32_t i = used; i > at; --i)
        Table[size_t(i)] = Table[size_t(i - 1)];
    TRow &r = Table[size_t(at)];
    // Seq keeps the order of measuring, which the sorting by level would otherwise lose.
    r.Seq = highest + 1;
    r.Level = level;
    r.Internal = internal;
    r.Floor = floor;
    r.Delta = floor - internal;
    r.Time = Clock().now();
    return at;
}

bool TLIGHTCALIB::Done(const TZRF8Object *o) const
{
    return o && o->MemStateState == MemState::Read && Prvek->ObjMultiState == MemState::Read;
}

void TLIGHTCALIB::Hold() { Prvek->SetCMDIHoldTime(HoldMs); }

// Two digits are enough because ChangeOutput keeps the level within 0..200; 200 gives C8.
QString TLIGHTCALIB::LevelHex() const { return QString::fromLatin1(AnsiIntToHex(uint32_t(OutputLevelRQ), 2)); }

void TLIGHTCALIB::Process(int32_t)
{
    const double now = Clock().now();
    // Stands before the idle check so that typed floor light is taken without a run too.
    if (LightExtChange && now > LightExtTime)
        FloorTextTaken();
    if (AState == 0)
        return;
    TZRF8Object *regli = RegliObject();
    TZRF8Object *light = LightObject();
    if (!regli || !light) { // the objects went away (the device was read anew): nothing to drive
        AState = 0;
        return;
    }
    const int32_t ri = regli->Index, li = light->Index;
    switch (AState) {
    // For one tick after the stop was sent the assistant still counts as running, then it goes
    // idle.
    case 1:
        AState = 0;
        break;
    case 2:
        Prvek->CmdForObject(ri, QStringLiteral("F100"), cfoMULTIfirst);
        Prvek->CmdForObject(ri, QStringLiteral("02A400"), cfoMULTIadd);
        Prvek->CmdForObject(ri, QStringLiteral("0440") + LevelHex() + QStringLiteral("0005"), cfoMULTIaddTX);
        AState = 1;
        break;
    case 10:
        // The mark must be taken before the commands are handed over, so that a refusal of this
        // start is found and older ones are not.
        JointMark = DeviceRefusalMark();
        JointStart = true;
        Prvek->CmdForObject(ri, QStringLiteral("F110"), cfoMULTIfirst);
        Prvek->CmdForObject(ri, QStringLiteral("02A800"), cfoMULTIadd);
        Prvek->CmdForObject(ri, QStringLiteral("0440") + LevelHex() + QStringLiteral("000D"), cfoMULTIaddTX);
        Hold();
        AState = 11;
        break;
    case 11:
        // The same level goes out once more as a single command with its own LevelMark, which lets
        // a refused level be told apart from a refused start.
        ChangeOutput(OutputLevelRQ, false); // measures anew: state 20
        break;
    case 20:
        LevelMark = DeviceRefusalMark();
        Prvek->CmdForObject(ri, QStringLiteral("0440") + LevelHex() + QStringLiteral("000D"), cfoSINGLEtx);
        Hold();
        AState = 21;
        break;
    case 21:
        // The start's joint command is answered here too (Done waits for it).
        if (TellJointRefused(ri, li))
            break;
        if (Done(regli)) {
            // Has to come before the settling wait: a refused level also ends as Done, and without
            // this check its light would be measured.
            if (TellLevelRefused(ri))
                break;
            ATime = now + SettleMs / kMsPerDay;
            AState = 22;
        }
        break;
    case 22:
        if (now > ATime) {
            JointMark = DeviceRefusalMark();
            // From here on a refusal concerns a read, not the start, so TellJointRefused sends the
            // stop instead of going idle.
            JointStart = false;
            // Both objects are asked in one joint command; state 23 waits for the regulator's
            // state, and the light is read again in state 30.
            Prvek->CmdForObject(ri, QStringLiteral("00"), cfoMULTIfirst);
            Prvek->CmdForObject(li, QStringLiteral("00"), cfoMULTIaddTX);
            Hold();
            AState = 23;
        }
        break;
    case 23:
        if (TellJointRefused(ri, li))
            break;
        if (Done(regli)) {
            ATime = now + 100 / kMsPerDay;
            AState = 24;
        }
        break;
    case 24:
        if (now > ATime)
            AState = 30;
        break;
    case 30:
        JointMark = DeviceRefusalMark();
        JointStart = false;
        Prvek->CmdForObject(ri, QStringLiteral("00"), cfoMULTIfirst);
        Prvek->CmdForObject(li, QStringLiteral("00"), cfoMULTIaddTX);
        Hold();
        AState = 31;
        break;
    case 31:
        if (TellJointRefused(ri, li))
            break;
        if (Done(light)) {
            float raw = -1;
            // Each sensor has three bytes from offset 5: index 0 uses bytes 5-7, index 1 bytes
            // 8-10, index 2 bytes 11-13. That is why 14 bytes cover every choice. A shorter state
            // leaves raw at -1.
            const size_t at = size_t(3 * LightSensIndex + 5);
            if (light->MemState.size() >= 14 && light->MemState.size() >= at + 3)
                raw = float(Float24ToDouble(uint32_t(light->MemState[at]) << 16 |
                                            uint32_t(light->MemState[at + 1]) << 8 | light->MemState[at + 2]));
            LightIntRAW = raw;
            // A negative raw value means no reading and must not be scaled; IntText shows it as
            // "?".
            LightIntFin = raw < 0 ? -1.0f : raw * LightCorr1 * LightCorr3;
            LightIntTime = now;
            // The period counts from the answer, not from the sending, so a slow device gets its
            // full pause. States 30 to 32 then repeat until a level change, a stop or a refusal.
            ATime = now + ReadPeriodMs / kMsPerDay;
            AState = 32;
        }
        break;
    case 32:
        if (now > ATime)
            AState = 30;
        break;
    // State 25 ends up here: nothing is sent until ChangeOutput or a stop changes the state.
    default:
        break;
    }
}

bool TLIGHTCALIB::TellLevelRefused(int32_t regliIndex)
{
    const std::vector<TDeviceRefusal> notes = DeviceRefusalsSince(*Prvek, LevelMark, true);
    const auto it = std::find_if(notes.begin(), notes.end(), [&](const TDeviceRefusal &r) {
        return r.of == RefusalOf::ChannelState && r.index == regliIndex;
    });
    if (it == notes.end())
        return false;
    // The state first: the message's own event loop runs the window's timer meanwhile.
    LevelRefused = true;
    // With no deadline StateText shows the state without a countdown.
    ATime = 0;
    // 25 lies above 11 on purpose of the cycle's rules: ChangeOutput can restart the measuring
    // from it, and Close still sends the stop.
    AState = 25;
    const pugi::xml_document *doc = Prvek->lngSoubor;
    QString text = LngTextDef(doc, QStringLiteral("Light/Calib/LevelRefused"),
                              QStringLiteral("The regulator did not take the output level %1: %2. No row is stored "
                                             "for this level; choose another level or stop."));
    text.replace(QLatin1String("%1"), LevelToStr(OutputLevelRQ));
    // The reason is put in last, so a "%1" within its text is not replaced.
    text.replace(QLatin1String("%2"), DeviceRefusalText(*Prvek, *it));
    Prompt().Ask(TPromptKind::Warning, LngTextDef(doc, QStringLiteral("Light/Calib/Title"), QString()), text,
                 TPromptAnswer::Ok);
    return true;
}

bool TLIGHTCALIB::TellJointRefused(int32_t regliIndex, int32_t lightIndex)
{
    const std::vector<TDeviceRefusal> notes = DeviceRefusalsSince(*Prvek, JointMark, true);
    const auto it = std::find_if(notes.begin(), notes.end(), [&](const TDeviceRefusal &r) {
        // A negative index stands for the joint command as a whole; otherwise only refusals for
        // the two objects in use count.
        return r.of == RefusalOf::JointCommand && (r.index < 0 || r.index == regliIndex || r.index == lightIndex);
    });
    if (it == notes.end())
        return false;
    // The state first: the message's own event loop runs the window's timer meanwhile. A start
    // refused as a whole changed nothing in the device; anything else of the run may have taken
    // the regulator over, and the stop gives it back.
    const bool startRefused = JointStart && it->index < 0;
    LevelRefused = false;
    ATime = 0;
    // State 2 makes the next Process call send the stop; 0 sends nothing.
    AState = startRefused ? 0 : 2;
    const pugi::xml_document *doc = Prvek->lngSoubor;
    QString text = LngTextDef(doc, QStringLiteral("Light/Calib/JointRefused"),
                              QStringLiteral("The device did not take the assistant's command (%1); the measuring was "
                                             "stopped."));
    text.replace(QLatin1String("%1"), DeviceRefusalText(*Prvek, *it));
    Prompt().Ask(TPromptKind::Warning, LngTextDef(doc, QStringLiteral("Light/Calib/Title"), QString()), text,
                 TPromptAnswer::Ok);
    return true;
}

void TLIGHTCALIB::Close()
{
    LightExtChange = false;
    // 2: a stop asked for and not yet sent; 11 and above: the start went to the device.
    if (AState == 2 || AState >= 11) {
        AState = 2;
        // Called directly because no timer tick can be relied on once the window closes. The
        // pending floor text was dropped above, so this call only sends the stop, or nothing if
        // the objects are gone.
        Process(0);
    }
    AState = 0;
}

// States 1 and 2 count as running, so the caption stays "Stop" until the cycle is idle.
QString TLIGHTCALIB::StartCaption() const { return Running() ? QStringLiteral("Stop") : QStringLiteral("Start"); }

QString TLIGHTCALIB::IntText() const { return LightIntFin >= 0 ? Fixed3(LightIntFin) : QStringLiteral("?"); }

QString TLIGHTCALIB::FloorText() const { return LightExtFin >= 0 ? Fixed3(LightExtFin) : QString(); }

TLIGHTCALIB::TFloorMark TLIGHTCALIB::FloorMark() const
{
    if (!LightExtChange)
        return TFloorMark::Normal;
    double v = 0;
    return TextToFloat(LightExtText, v) ? TFloorMark::Number : TFloorMark::NotNumber;
}

bool TLIGHTCALIB::StepEnabled() const
{
    if (!Running() || LevelRefused)
        return false;
    // While text is pending the buttons follow what is typed, not the value taken before it.
    if (LightExtChange)
        return FloorMark() == TFloorMark::Number;
    return LightExtFin >= 0;
}

QString TLIGHTCALIB::StateText() const
{
    QString s = QString::number(AState);
    // Days times 86400 gives seconds. A deadline already passed is negative and adds nothing; 2.6
    // s left in state 32 shows as "32 -3s".
    const double left = (ATime - Clock().now()) * 86400.0;
    if (left > 0)
        s += QStringLiteral(" -") + QString::number(std::lround(left)) + QLatin1Char('s');
    return s;
}

QString TLIGHTCALIB::RawText(float internal) const
{
    // Rows keep only the corrected light, so the sensor's value is found by dividing the
    // multipliers out again: 150 with a product of 0.5 gives 300.
    const float k = LightCorr1 * LightCorr3;
    return k != 0 ? Fixed3(internal / k) : QStringLiteral("?");
}

QStringList TLIGHTCALIB::GridRow(int32_t r) const
{
    // Row 0 and rows past the table give empty cells too, so the grid may ask for any row; the
    // range test must come before the array access.
    if (r < 1 || r > TableRows || Table[size_t(r - 1)].Seq == -1)
        return QStringList(5, QString());
    const TRow &t = Table[size_t(r - 1)];
    return {LevelToStr(t.Level) + QStringLiteral(" (") + QString::number(t.Seq) + QLatin1Char(')'), RawText(t.Internal),
            Fixed3(t.Internal), Fixed3(t.Floor), FloatToFixed(t.Delta, 5, 1)};
}

QString TLIGHTCALIB::TableCsv() const
{
    const QString crlf = QStringLiteral("\r\n");
    QString s = QStringLiteral("index;vystup;senzor[lux];interni[lux];externi[lux];delta[lux];;;") + crlf;
    const int32_t n = UsedRows();
    for (int32_t i = 0; i < n; ++i) {
        const TRow &t = Table[size_t(i)];
        // The fields must keep the order of the heading line. The first is the position in the
        // sorted table, not Seq, and an empty table gives the heading alone.
        s += QString::number(i + 1) + QLatin1Char(';') + LevelToStr(t.Level) + QLatin1Char(';') + RawText(t.Internal) +
             QLatin1Char(';') + Fixed3(t.Internal) + QLatin1Char(';') + Fixed3(t.Floor) + QLatin1Char(';') +
             FloatToFixed(t.Delta, 5, 1) + QLatin1Char(';') + crlf;
    }
    return s;
}
