// Diagnostic log: one device's memory-9 copy, the registry and the sample walk.
#include "model/DiagnosticLog.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Route.h"
#include "base/DateTime.h"

#include <algorithm>

namespace {

// Null until CreateDiagLogRegistry runs and again after FreeDiagLogRegistry. The functions below
// hand out plain pointers into it, so none of them may be kept past the free.
std::unique_ptr<TZrf8DiagLog> gRegistry;

} // namespace

// With a registry the answer depends on the selected log's action and state, and a memory that is
// not the selected log's gets the header size. Without one it is the smaller of the bytes held and
// the stated length.
int32_t DiagLogUsedSize(const TZRF8Mem &mem)
{
    if (gRegistry)
        return gRegistry->DiagLogMemUsageSize(&mem);
    return std::min(int32_t(mem.Mem.size()), mem.Length);
}

namespace {

// Only the low six bits choose the name, so the ADC and ADC_AVG forms of a code share it. 0x91
// becomes 17 and gives "TEMP2 Ext."; 0xA5 becomes 37 and gives "chann. ADC5".
QString AdcChannelName(int32_t c)
{
    c &= 0x3F;
    if (c < 16)
        return QStringLiteral("ADCBuff[%1]").arg(c & 0x0F);
    static const char *const names[] = {"TEMP1 Cpu", "TEMP2 Ext.", "VDD (proti Uref.)",
                                        "VDD Ext.",  "DALI PWR",   "DALI RX",
                                        "DALI CD",   "0x17",       "PIRREF",
                                        "PIR1",      "PIR2",       "PIR3",
                                        "PIR4",      "TRIMT",      "TRIMS",
                                        "TRIML"};
    // The table must keep exactly 16 entries, one for each of the channels 16 to 31.
    if (c < 32)
        return QString::fromUtf8(names[c - 16]);
    return QStringLiteral("chann. ADC%1").arg(c & 0x1F);
}

} // namespace

TZrf8DiagLog *DiagLogRegistry() { return gRegistry.get(); }

// A second call returns the existing registry with its logs untouched.
TZrf8DiagLog *CreateDiagLogRegistry()
{
    if (!gRegistry)
        gRegistry = std::make_unique<TZrf8DiagLog>();
    return gRegistry.get();
}

void FreeDiagLogRegistry() { gRegistry.reset(); }

// Single codes are matched first, then the runs of neighbouring codes through small tables indexed
// from the run's first code. An unknown code gives a null string, which differs from the "----" of
// code 0.
QString DiagLogSourceText(int32_t code)
{
    code &= 0xFF;
    // Bit 7 marks an ADC channel, and bit 6 beside it the averaged form: 0xD1 reads "ADC_AVG:
    // TEMP2 Ext.".
    if (code >= 0x80)
        return QString::fromLatin1(code >= 0xC0 ? "ADC_AVG: " : "ADC: ") + AdcChannelName(code);
    switch (code) {
    case 0x00:
        return QStringLiteral("----");
    case 0x10:
        return QStringLiteral("TEMP1 (Cpu) [stC]");
    case 0x11:
        return QStringLiteral("TEMP2 (Ext.NTC) [stC]");
    case 0x12:
        return QStringLiteral("VDD [16 mV]");
    case 0x13:
        return QStringLiteral("Ext. VDD");
    case 0x27:
        return QStringLiteral("MENU: BAT,NOC,ERC,REC,RFTX,BTPROG,LED2,LED1");
    case 0x28:
        return QStringLiteral("GPIO: OUT4,OUT3,OUT2,OUT1, LED4,LED3,LED2,LED1");
    case 0x29:
        return QStringLiteral("GPIO: OUT8,OUT7,OUT6,OUT5, LED8,LED7,LED6,LED5");
    case 0x45:
        return QStringLiteral("PirState(7:0) = NOSEN,EPIR2,EPIR1,EPIR0,PIR_OV,PIR_S2,PIR_S1,PIR_S0");
    case 0x46:
        return QStringLiteral("PirState(15:8) = BPIR,0,RQTX,PCHANGE,PIR_S,OFF,0,0,");
    case 0x47:
        return QStringLiteral("PIRSENS (/16)");
    case 0x48:
        return QStringLiteral("PIRSENSLOW (0-255, tj. do cca 200 mV)");
    case 0x4D:
        return QStringLiteral("PIR1-PIR_REF/16 (-128..+127, tj. cca +- 1,5V)");
    case 0x4E:
        return QStringLiteral("PirEvent: PIRisOFF,PIRisON,PIRON,AdcOn,AdcHighOn,AdcLowOn,AdcHigh,AdcLow");
    case 0x4F:
        return QStringLiteral("Pir: BPIR,PCHANGE,ON,OFF,PIR_OV,PIR_S2,PIR_S1,PIR_S0");
    case 0x50:
        return QStringLiteral("DDState: ENABLED,DALIREADY,DALIPWR,DALIOVERLOAD,?RELAY,ASTATE,INITIALISE,ACTIVE");
    case 0x51:
        return QStringLiteral("(DDBusPowerDownTime+9)/10 [10ms] ... ") + LngText(QStringLiteral("DiagLog/OverflowFF"));
    case 0x52:
        return QStringLiteral("DDGPIO: CDEN,DALION,RX3,CD,TXIN,TXOUT,PA2,RX2");
    default:
        break;
    }
    if (code >= 0x14 && code <= 0x17) {
        static const char *const t[] = {"appRunTime( 7: 0)", "appRunTime(15: 8)", "appRunTime(23:16)",
                                        "appRunTime(31:24)"};
        return QString::fromLatin1(t[code - 0x14]);
    }
    if (code >= 0x20 && code <= 0x26) {
        static const char *const t[] = {"GPIO: PA7-PA0", "GPIO: PA15-PA8", "GPIO: PB7-PB0",        "GPIO: PB15-PB8",
                                        "GPIO: PC7-PC0", "GPIO: PC15-PC8", "GPIO: PD7-PD2,PH1-PH0"};
        return QString::fromLatin1(t[code - 0x20]);
    }
    if (code >= 0x38 && code <= 0x3F) {
        static const char *const t[] = {"PIRLIM_UPDOWN(x20ms)", "PIRLIM_CALM(x20ms)", "PIRLIM_HALF(x20ms)",
                                        "PIRLIM_DOUBLE(x20ms)", "PIRLED_GREENmask",   "PIRLED_REDmask",
                                        "PIRLED_Timer(x20ms)",  "PIRLED_PA11/10/9"};
        return QString::fromLatin1(t[code - 0x38]);
    }
    if (code >= 0x40 && code <= 0x44) {
        static const char *const t[] = {"PIR_REF(/16)", "PIR1 (/16)", "PIR2 (/16)", "PIR3 (/16)", "PIR4 (/16)"};
        return QString::fromLatin1(t[code - 0x40]);
    }
    // 0x49 to 0x4C give PIR1 to PIR4.
    if (code >= 0x49 && code <= 0x4C)
        return QStringLiteral("PIR%1-PIR_REF (-128..+127, tj. cca +- 100mV)").arg(code - 0x48);
    if (code >= 0x54 && code <= 0x57) {
        static const char *const t[] = {"[0] Start", "[1] High", "[2] Low", "[3] Max"};
        return QStringLiteral("DDTTUDPWR") + QString::fromLatin1(t[code - 0x54]);
    }
    if (code >= 0x58 && code <= 0x5B) {
        static const char *const t[] = {"[0] Start", "[1] High", "[2] Low", "[3] Max"};
        return QStringLiteral("DDTTGPIO") + QString::fromLatin1(t[code - 0x58]);
    }
    return QString();
}

// For conditions on a sample, the low digit picks the value (0-7) and the high digit the
// comparison, so 0x23 reads "(VAL3 > VMax)". Other codes are single events, and an unknown one
// gives a null string.
QString DiagLogTriggerText(int32_t code)
{
    code &= 0xFF;
    const int32_t n = code & 0x0F;
    const QString v = QStringLiteral("VAL%1").arg(n);
    if (code == 0)
        return QStringLiteral("----");
    // Codes such as 0x61 also have a low digit up to 7. They match no comparison here and leave by
    // the default branch to reach the event switch below.
    if (n <= 7) {
        switch (code & 0xF0) {
        case 0x10:
            return QStringLiteral("(%1 < VMin)").arg(v);
        case 0x20:
            return QStringLiteral("(%1 > VMax)").arg(v);
        case 0x30:
            // One arg call fills both %1 places, since QString replaces every occurrence of the
            // lowest-numbered marker.
            return QStringLiteral("(%1 < VMin) || (%1 > VMax)").arg(v);
        case 0x40:
            // In the 0x40 and 0x50 groups VMax is a bit mask and VMin the value expected under it,
            // not the two ends of a range.
            return QStringLiteral("(%1 & VMax) == VMin").arg(v);
        case 0x50:
            return QStringLiteral("(%1 & VMax) != VMin").arg(v);
        default:
            break;
        }
    }
    switch (code) {
    case 0x60:
        return QStringLiteral("0x60");
    case 0x61:
        return QStringLiteral("(BT Prog)?");
    case 0x62:
        return QStringLiteral("(BT Channel)?");
    case 0x63:
        return QStringLiteral("RF Tx (zahajeni TX)");
    case 0x64:
        return QStringLiteral("Power down (on main?)");
    case 0x70:
        return QStringLiteral("PIR switch off");
    case 0x71:
        return QStringLiteral("PIR switch on");
    case 0x78:
        return QStringLiteral("DaliPWR switch off");
    case 0x79:
        return QStringLiteral("DaliPWR switch on");
    case 0x7A:
        return QStringLiteral("DaliDRV CDISR (kolize tx)");
    case 0x7B:
        return QStringLiteral("DaliDRV STOPBIT (konec ramce)");
    case 0x80:
        return QStringLiteral("Force trigger (ihned)");
    default:
        return QString();
    }
}

// ---------------------------------------------------------------------------------------------

TZrf8DiagLogData::TZrf8DiagLogData(TZRF8Element *AElement) : Element(AElement)
{
    // The ID is kept apart from the element, so the tab captions are built without going through
    // the Element pointer.
    DevID = AElement ? AElement->ID : 0;
    DiagLogMem.MemType = MemID::DiagLog;
    // While the length is zero, Byte answers 0 at every offset and SampleSize is therefore 0.
    DiagLogMem.Length = 0;
    DiagLogMem.DataAllocType = MemAlloc::DiagLog;
}

// Reads are limited by both the buffer and the stated length, and anything outside gives 0. The
// decoders built on this can thus run on an empty or partly filled memory.
uint8_t TZrf8DiagLogData::Byte(int32_t i) const
{
    const int32_t size = std::min(int32_t(DiagLogMem.Mem.size()), DiagLogMem.Length);
    return (i >= 0 && i < size) ? DiagLogMem.Mem[size_t(i)] : 0;
}

// Low byte first: 0x34 followed by 0x12 gives 0x1234. A high byte beyond the data counts as 0.
uint16_t TZrf8DiagLogData::Word(int32_t i) const { return uint16_t(Byte(i) | (Byte(i + 1) << 8)); }

uint32_t TZrf8DiagLogData::LongWord(int32_t i) const { return uint32_t(Word(i)) | (uint32_t(Word(i + 2)) << 16); }

// The first eight bytes name the source of each column and the first zero ends the list, so 41 42
// 00 44 means two columns. As each column takes one byte, this count is also the size of a sample
// in bytes.
int32_t TZrf8DiagLogData::SampleSize() const
{
    int32_t n = 0;
    while (n < 8 && Byte(n) != 0)
        ++n;
    return n;
}

// Periods from 0xFF00 up are not milliseconds but carry a sync number in the low byte: 0xFF08
// gives 8. An ordinary period gives -1.
int32_t TZrf8DiagLogData::SampleSync() const
{
    const int32_t p = SamplePeriod();
    return p < 0xFF00 ? -1 : (p & 0xFF);
}

// FinMemSize is the progress that OnMemDataRead records, counted from the start of the memory,
// hence the header in the sum. Without the test for a positive size, a log with no ring would
// count as fully read once its header was in.
bool TZrf8DiagLogData::WholeRingRead() const
{
    const int32_t size = SampleMemSize();
    return size > 0 && FinMemSize >= size + DiagLog::HeaderSize;
}

// For both arguments -1 means the log's own value. A sample size outside 0-8 counts as 0 and a
// negative count as none, which leaves the header alone.
int32_t TZrf8DiagLogData::GetMemoryRequirement(int32_t count, int32_t size) const
{
    if (count == -1)
        count = SampleCountMax();
    if (size == -1)
        size = SampleSize();
    if (size < 0 || size > 8)
        size = 0;
    count = std::max(count, 0);
    const int32_t bytes = count * size + DiagLog::HeaderSize;
    // Rounds up to a multiple of eight: 61 bytes become 64, and 64 stay 64.
    return (bytes + 7) & ~7;
}

// The reverse of GetMemoryRequirement: how many whole samples fit behind the header. A remainder
// too small for a sample is dropped, and a sample size of 0 returns early, before the division.
int32_t TZrf8DiagLogData::GetSampleCapacity(int32_t usedSize, int32_t size) const
{
    if (usedSize == -1)
        usedSize = DiagLogMem.Length;
    if (size == -1)
        size = SampleSize();
    if (size <= 0 || usedSize <= DiagLog::HeaderSize)
        return 0;
    return (usedSize - DiagLog::HeaderSize) / size;
}

// Changes only the local command block; nothing goes to the device until SendCommand marks the
// memory for writing. Offsets outside the block are ignored.
void TZrf8DiagLogData::SetConfigValue(int32_t offset, int32_t v)
{
    if (offset < 0 || offset >= DiagLog::CmdSize)
        return;
    // Only the low half of byte 11 is replaced, because its high half must survive: 0xF5 set to 3
    // becomes 0xF3.
    if (offset == 11)
        DiagLogCmd[11] = uint8_t((DiagLogCmd[11] & 0xF0) | (v & 0x0F));
    else
        DiagLogCmd[size_t(offset)] = uint8_t(v);
}

// Bytes 16-19 of the command block, low byte first. Each is widened to unsigned before its shift,
// so the top byte never reaches a sign bit.
uint32_t TZrf8DiagLogData::CommandWord() const
{
    return uint32_t(DiagLogCmd[16]) | (uint32_t(DiagLogCmd[17]) << 8) | (uint32_t(DiagLogCmd[18]) << 16) |
           (uint32_t(DiagLogCmd[19]) << 24);
}

// Samples are numbered from the oldest, while the ring may begin anywhere, so the method first
// finds the oldest sample's offset and then steps forward with wrap-around. Bad channels, a ring
// not wholly read and, with checkRead, samples past the results all give 0.
int32_t TZrf8DiagLogData::GetSampleValue(int32_t sample, int32_t channel, bool checkRead) const
{
    if (channel < 0 || channel > 7)
        return 0;
    // A negative sample number fetches the separate row of values at offset 32, which does not
    // need the ring to be read.
    if (sample < 0)
        return Byte(32 + channel);
    const int32_t size = SampleMemSize();
    const int32_t n = SampleSize();
    if (size <= 0 || n <= 0 || !WholeRingRead())
        return 0;
    if (checkRead && sample >= ResultCount())
        return 0;
    int64_t s;
    // Once the ring is full, the next place to be written holds the oldest sample.
    if (ResultCount() == SampleCountMax()) {
        s = SampleWriteOffset();
    } else {
        // Otherwise the first sample lies TriggerDelay samples before the trigger. With a ring of
        // 40 bytes, 4-byte samples, trigger offset 8 and delay 3, the start is 8 + 40 - 12 = 36;
        // sample 1 wraps to 0 and sample 3 lands on the trigger at 8.
        s = SampleTriggerOffset();
        if (TriggerDelay() != 0)
            s += size - int64_t(n) * TriggerDelay();
    }
    int64_t off = (s + int64_t(sample) * n) % size;
    // The remainder of a negative number is negative in C++, which happens when the delay reaches
    // back further than one ring.
    if (off < 0)
        off += size;
    return Byte(DiagLog::HeaderSize + int32_t(off) + channel);
}

// Types 0x10 and 0x11 are signed bytes, so 0xF6 shows as -10. Type 0x12 counts steps of 16 mV and
// is shown in volts: 200 gives 3.2. Everything else is shown as two hex digits.
QString TZrf8DiagLogData::GetSampleValueString(int32_t type, int32_t value)
{
    if (type == 0x10 || type == 0x11)
        return QString::number(int8_t(uint8_t(value)));
    if (type == 0x12)
        return FloatToStrAuto(value * 0.016);
    // Upper-casing the digits also turns the prefix into "0X", so the prefix is put back
    // afterwards.
    return QStringLiteral("0x%1")
        .arg(value & 0xFF, 2, 16, QChar('0'))
        .toUpper()
        .replace(QStringLiteral("0X"), QStringLiteral("0x"));
}

QString TZrf8DiagLogData::StateName(int32_t state)
{
    switch (state) {
    case 0:
        return QStringLiteral("IDLE");
    case 1:
        return QStringLiteral("RESET");
    case 2:
        return QStringLiteral("STOP");
    case 4:
        return QStringLiteral("FIN");
    case 8:
        return QStringLiteral("ERROR");
    case 16:
        return QStringLiteral("DELAY");
    case 32:
        return QStringLiteral("WAITT");
    case 64:
        return QStringLiteral("TRIG");
    case 128:
        return QStringLiteral("LOG");
    default:
        return QStringLiteral("???");
    }
}

QString TZrf8DiagLogData::GetStateString(bool progress) const
{
    QString t = StateName(StateByte());
    const int32_t total = SampleMemSize() + DiagLog::HeaderSize;
    // The percentage appears only in the states below 16, where the ring can be fetched, and
    // disappears at 100. With 256 of 1024 bytes read it says 25%.
    if (progress && StateByte() < 16 && total > 0) {
        const int64_t pct = int64_t(FinMemSize) * 100 / total;
        if (pct < 100)
            t += QStringLiteral(" (Read %1%)").arg(pct);
    }
    return t;
}

// Finishes a requested action once the memory has reached the Read state. Setting ActDone makes
// this happen once per request, so later passes return false.
bool TZrf8DiagLogData::Processing()
{
    if (DiagLogMem.State == MemState::Read &&
        (AState == DiagLog::ActReadHeader || AState == DiagLog::ActReadAll || AState == DiagLog::ActWrite)) {
        // The settings come back from the device, but the command word in bytes 16-19 stays as it
        // was last set here.
        if (int32_t(DiagLogMem.Mem.size()) >= 16)
            std::copy(DiagLogMem.Mem.begin(), DiagLogMem.Mem.begin() + 16, DiagLogCmd.begin());
        AState = DiagLog::ActDone;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

TZrf8DiagLog::TZrf8DiagLog() = default;

TZrf8DiagLog::~TZrf8DiagLog()
{
    fEnabled = false;
    // DLD only points into DLDList, so it is dropped before the entries it could refer to.
    DLD = nullptr;
    DLDList.clear();
}

// Only the selected log offers its memory; for an element whose log lies in the background the
// answer is null. The pointer ends with that log.
TZRF8Mem *TZrf8DiagLog::GetMemPtr(const TZRF8Element *element)
{
    return (DLD && element && DLD->Element == element) ? &DLD->DiagLogMem : nullptr;
}

int32_t TZrf8DiagLog::GetMemState(const TZRF8Element *element)
{
    const TZRF8Mem *m = GetMemPtr(element);
    return m ? m->State : 0;
}

uint8_t TZrf8DiagLog::GetCmdByte(const TZRF8Element *element, int32_t i) const
{
    if (!DLD || !element || DLD->Element != element || i < 0 || i > 24)
        return 0;
    return DLD->DiagLogCmd[size_t(i)];
}

// The size that counts at this moment: the command block for memory states above Changed, header
// and ring for a full read, and the header alone in all other cases, including a buffer too short
// to hold one.
int32_t TZrf8DiagLog::DiagLogMemUsageSize(const TZRF8Mem *memory) const
{
    if (!DLD || memory != &DLD->DiagLogMem || int32_t(memory->Mem.size()) < DiagLog::HeaderSize ||
        memory->Length < DiagLog::HeaderSize)
        return DiagLog::HeaderSize;
    if (memory->State > MemState::Changed)
        return DiagLog::CmdSize;
    // The ring is included only while the device state is below 16; in the running states a full
    // read is held to the header.
    if (DLD->AState == DiagLog::ActReadAll && DLD->StateByte() < 16)
        return DLD->SampleMemSize() + DiagLog::HeaderSize;
    return DiagLog::HeaderSize;
}

void TZrf8DiagLog::OnMemDataRead(const TZRF8Element *element, const TZRF8Mem *memory)
{
    // The memory is compared as well as the element, because a cloned log shares its element with
    // the log it came from.
    if (!DLD || DLD->Element != element || memory != &DLD->DiagLogMem)
        return;
    const int32_t a = memory->AAddr;
    // In a running state, progress falls back to the header, so ring bytes fetched earlier no
    // longer count as read. Otherwise it only moves forward, and an address lower than the one
    // already reached changes nothing.
    if (DLD->StateByte() > 15 && a >= DiagLog::HeaderSize)
        DLD->FinMemSize = DiagLog::HeaderSize;
    else if (a >= DiagLog::HeaderSize && DLD->FinMemSize < a)
        DLD->FinMemSize = a;
    Change = true;
}

// Index and caption repeat the position in the list, so this must follow each insertion or
// removal.
void TZrf8DiagLog::Renumber()
{
    for (size_t i = 0; i < DLDList.size(); ++i) {
        TZrf8DiagLogData *d = DLDList[i].get();
        d->Index = int32_t(i);
        d->TabCaption = QStringLiteral("(%1) ").arg(i) + IDToHexStr(d->DevID);
    }
}

// The new log goes to the front and becomes the selected one, moving the others up by one. Entries
// are held by unique_ptr, so pointers to them stay valid when the vector shifts. An element that
// already has a log gets another.
TZrf8DiagLogData *TZrf8DiagLog::DiagLogDataAdd(TZRF8Element *element)
{
    DLDList.insert(DLDList.begin(), std::make_unique<TZrf8DiagLogData>(element));
    DLD = DLDList.front().get();
    Renumber();
    Change = true;
    return DLD;
}

// An index out of range returns null and leaves the selection as it was.
TZrf8DiagLogData *TZrf8DiagLog::DiagLogDataSwitch(int32_t index)
{
    TZrf8DiagLogData *d = DiagLogDataGet(index);
    if (!d)
        return nullptr;
    DLD = d;
    Renumber();
    Change = true;
    return d;
}

// With several logs of one element, the one nearest the front is selected, which is the latest
// added. A null element never creates a log.
TZrf8DiagLogData *TZrf8DiagLog::DiagLogDataSwitchTo(TZRF8Element *element, bool addWhenMissing)
{
    const int32_t i = DiagLogDataSearch(element);
    if (i >= 0)
        return DiagLogDataSwitch(i);
    return addWhenMissing && element ? DiagLogDataAdd(element) : nullptr;
}

int32_t TZrf8DiagLog::DiagLogDataSearch(const TZRF8Element *element) const
{
    for (size_t i = 0; i < DLDList.size(); ++i)
        if (element && DLDList[i]->Element == element)
            return int32_t(i);
    return -1;
}

TZrf8DiagLogData *TZrf8DiagLog::DiagLogDataGet(int32_t index) const
{
    return (index >= 0 && index < int32_t(DLDList.size())) ? DLDList[size_t(index)].get() : nullptr;
}

// Returns the log selected afterwards, or null when the last one went. An index out of range
// removes nothing and returns the current selection.
TZrf8DiagLogData *TZrf8DiagLog::DiagLogDataDelete(int32_t index)
{
    TZrf8DiagLogData *d = DiagLogDataGet(index);
    if (!d)
        return DLD;
    // The neighbour is chosen before the erase, while the old indexes still hold: the log before
    // it, or for index 0 the one at 1, which then moves to 0.
    if (d == DLD)
        DLD = index > 0 ? DiagLogDataGet(index - 1) : DiagLogDataGet(1);
    DLDList.erase(DLDList.begin() + index);
    Renumber();
    Change = true;
    return DLD;
}

// The copy becomes the selected log at the front of the list; the source stays valid through the
// insertion because only its owning pointer moves.
TZrf8DiagLogData *TZrf8DiagLog::DiagLogDataClone(const TZrf8DiagLogData *log)
{
    if (!log)
        return nullptr;
    TZrf8DiagLogData *d = DiagLogDataAdd(log->Element);
    ZRF8MEM(&d->DiagLogMem).CopyFrom(&log->DiagLogMem, true, true);
    // Assigned directly, so bytes and length equal the source's whatever CopyFrom covers.
    d->DiagLogMem.Mem = log->DiagLogMem.Mem;
    d->DiagLogMem.Length = log->DiagLogMem.Length;
    return d;
}

bool TZrf8DiagLog::Processing()
{
    const bool did = DLD && DLD->Processing();
    // Change is only ever raised here, never cleared, so the result also reports changes made by
    // other methods since it was last reset.
    Change = Change || did;
    return Change;
}

// Returns -1 when no log is selected, otherwise 0. That means the request was placed, not that
// data has arrived; Processing completes it later.
int32_t TZrf8DiagLog::ReadData(bool headerOnly)
{
    if (!DLD)
        return -1;
    if (headerOnly) {
        DLD->AState = DiagLog::ActReadHeader;
    } else {
        DLD->AState = DiagLog::ActReadAll;
        // Progress restarts, so WholeRingRead is false and no samples are shown until the ring has
        // been fetched again. A header-only read keeps the progress.
        DLD->FinMemSize = 0;
    }
    DLD->DiagLogMem.State = MemState::ReadRequested;
    Change = true;
    DeviceWork::Left();
    return 0;
}

// A command takes one of two forms. Normally c replaces the command word. With bits 14 and 15 both
// set, its low half names a settings template and only its high half goes into the word.
int32_t TZrf8DiagLog::SendCommand(uint32_t c)
{
    if (!DLD)
        return -1;
    auto setWord = [this](uint32_t w) {
        for (int i = 0; i < 4; ++i)
            DLD->DiagLogCmd[size_t(16 + i)] = uint8_t(w >> (8 * i));
    };
    if ((c & 0xC000) == 0xC000) {
        static const char *const templates[] = {"1410124041424344 640008FF 1400FF71 0000FD00",
                                                "4142434400000000 640008FF 1400FF71 0000FD00",
                                                "4041484900000000 08FF96C1 FF00FF00 9501FE20"};
        const uint32_t t = c & 0xFFFF;
        // Any other low half with both bits set, such as 0xC000, loads no template and keeps the
        // present settings.
        if (t >= 0xC001 && t <= 0xC003) {
            const QByteArray bytes = QByteArray::fromHex(QByteArray(templates[t - 0xC001]).replace(' ', QByteArray()));
            for (int i = 0; i < bytes.size() && i < 20; ++i)
                DLD->DiagLogCmd[size_t(i)] = uint8_t(bytes[i]);
        }
        // The high half is added to the bits already in the word, and the template number itself
        // is left out: with 0x00000012 in the block, 0x0100C000 gives 0x01000012.
        setWord(DLD->CommandWord() | (c & 0xFFFF0000u));
    } else {
        setWord(c);
    }
    DLD->DiagLogMem.State = MemState::ToWrite;
    DLD->AState = DiagLog::ActWrite;
    // Samples read before belong to the settings now being replaced, so they stop counting as
    // read.
    DLD->FinMemSize = 0;
    Change = true;
    DeviceWork::Left();
    return 0;
}

namespace {

QString HexN(int64_t v, int width) { return QStringLiteral("%1").arg(v, width, 16, QChar('0')).toUpper(); }

// Bytes in hex with a blank before each group of four.
QString HexGroups(const uint8_t *b, int32_t n)
{
    QString t;
    for (int32_t i = 0; i < n; ++i) {
        if (i % 4 == 0)
            t += QLatin1Char(' ');
        t += HexN(b[i], 2);
    }
    return t;
}

// Bits 3 and 2 are separate flags, while the low two bits form one number: 0xD gives
// "[DIAGLOG][DALIRX][APPDATA]".
QString FilterText(int32_t f)
{
    QString t;
    if (f & 8)
        t += QStringLiteral("[DIAGLOG]");
    if (f & 4)
        t += QStringLiteral("[DALIRX]");
    switch (f & 3) {
    case 1:
        t += QStringLiteral("[APPDATA]");
        break;
    case 2:
        t += QStringLiteral("[reserva]");
        break;
    case 3:
        t += QStringLiteral("[PIRDATA]");
        break;
    default:
        break;
    }
    return t;
}

} // namespace

// Describes the selected log only, one topic per line; with none selected, just the enabled flag
// and "--none--".
QString TZrf8DiagLog::GetDebugString() const
{
    QString t = fEnabled ? QStringLiteral("[ENABLED]") : QStringLiteral("[DISABLED]");
    const TZrf8DiagLogData *d = DLD;
    if (!d)
        return t + QStringLiteral(" --none--");
    const TZRF8Mem &m = d->DiagLogMem;
    QStringList lines;
    lines << t + QStringLiteral("[%1]Dev: ").arg(d->Index) + IDToHexStr(d->DevID) +
                 QStringLiteral("  AState:%1").arg(d->AState) + MemStateString(d->AState);

    // The read time with its date once it is older than half a day.
    const TDateTime now = Now();
    const QDateTime rd = DateTimeToQDateTime(m.ReadDate);
    const QString rdt = now - m.ReadDate > 0.5 ? rd.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                               : rd.toString(QStringLiteral("hh:mm:ss"));
    // The data size is shown in the three low bits of the length, which are masked off first:
    // length 0x150 with size 3 prints as 0153.
    lines << QStringLiteral("DiagLogMem:0x") + HexN((m.Length & 0xFFF8) | (m.DataSize & 7), 4) +
                 QStringLiteral("(%1),S=%2").arg(m.Length).arg(m.State) + MemStateString(m.State) +
                 QStringLiteral(", RDT=") + rdt;

    const int32_t size = std::min(int32_t(m.Mem.size()), m.Length);
    lines << QStringLiteral("D=") + HexGroups(m.Mem.data(), std::clamp(size, 0, 32)) +
                 (size > 32 ? QStringLiteral("..") : QString());

    QString ls;
    for (int32_t c = 0; c < 8; ++c)
        ls += (c ? QStringLiteral(" ") : QString()) + HexN(d->Byte(32 + c), 2);
    lines << QStringLiteral("LS=") + ls;

    const int32_t n = d->SampleSize();
    QStringList samples;
    for (int32_t i = 0; i < 3; ++i) {
        QString v;
        for (int32_t c = 0; c < n; ++c)
            v += HexN(d->GetSampleValue(i, c, false), 2);
        samples << v;
    }
    lines << QStringLiteral("Sample[0,1,2]=") + samples.join(QLatin1Char(','));

    const int32_t sync = d->SampleSync();
    lines << QStringLiteral("ST:%1").arg(d->SamplePeriod()) +
                 (sync >= 0 ? QStringLiteral("ms(SYNC=%1), ").arg(sync) : QStringLiteral("ms, ")) +
                 QStringLiteral("%1x%2B, ").arg(d->SampleCountMax()).arg(n) + QStringLiteral("TRIG:") +
                 HexN(d->TriggerType(), 2) + QStringLiteral("h,") + HexN(d->TriggerMin(), 2) + QStringLiteral("h..") +
                 HexN(d->TriggerMax(), 2) + QStringLiteral("h,delay:%1x, ").arg(d->TriggerDelay()) +
                 QStringLiteral("STATE:") + TZrf8DiagLogData::StateName(d->StateByte());

    // All or nothing: a partly fetched ring counts as no rows read.
    const int32_t rowsRead = d->WholeRingRead() ? d->ResultCount() : 0;
    lines << QStringLiteral("RES:%1x (Read:%2),TriggerOffset:+%3,SampleWriteOffset:%4/%5,Age:%6ms,NextSample:%7ms")
                 .arg(d->ResultCount())
                 .arg(rowsRead)
                 .arg(d->SampleTriggerOffset())
                 .arg(d->SampleWriteOffset())
                 .arg(d->SampleMemSize())
                 .arg(d->AgeTime())
                 .arg(d->SamplingTimer());

    lines << QStringLiteral("DiagLogCmd:0x") + HexN(d->CommandWord(), 8) + QStringLiteral(", D=") +
                 HexGroups(d->DiagLogCmd.data(), DiagLog::CmdSize);

    const int32_t f = d->DbgFilter();
    lines << QStringLiteral("dbgUSART2filter(0x") + HexN(f, 1) + QStringLiteral("):") + FilterText(f);
    return lines.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------------------------------------

TZrf8DiagLogShow::TZrf8DiagLogShow(TZrf8DiagLogData *ADLD) : DLD(ADLD)
{
    if (!DLD)
        return;
    // The counts and column names are taken once, so data read later needs a new walk object.
    ValueRAWCount = DLD->SampleSize();
    ValueColCount = std::min(ValueRAWCount, 31);
    ValueRowCount = DLD->WholeRingRead() ? DLD->ResultCount() : 0;
    ValueRowMax = DLD->SampleCountMax();
    // The walk begins TriggerDelay samples before the trigger, as in GetSampleValue, so this is
    // the trigger's row and the zero of the time axis.
    TriggerRow = DLD->TriggerDelay();
    // 0xFF08 is a sync code rather than a period, and its rows are taken as 20 ms apart.
    DeltaRowTime = DLD->SamplePeriod() == 0xFF08 ? 20 : DLD->SamplePeriod();
    for (int32_t c = 0; c < ValueColCount; ++c) {
        const int32_t type = DLD->Byte(c);
        // The low byte holds the column and the bits above it the source type: column 2 with type
        // 0x12 is stored as 0x1202.
        ValueSourceType.push_back(c | (type << 8));
        ValueSourceName << DiagLogSourceText(type);
    }
    MoveTo(0, 0);
}

// Rows are accepted up to ValueRowMax, not just to those read; an unread row succeeds but shows
// "?". A position outside the table returns false and sets the row to -1 and the time to "!".
bool TZrf8DiagLogShow::MoveTo(int32_t row, int32_t col)
{
    if (!DLD || row < 0 || row >= ValueRowMax || col < 0 || col >= ValueColCount) {
        actRow = -1;
        actCol = -1;
        actTimeStr = QStringLiteral("!");
        return false;
    }
    if (row != actRow || actTimeStr.isEmpty() || actTimeStr == QStringLiteral("!")) {
        // Rows before the trigger get negative times: row 10 with the trigger at row 25 and 20 ms
        // steps gives -300.
        actTime = (row - TriggerRow) * DeltaRowTime;
        actTimeStr = QString::number(actTime);
    }
    actRow = row;
    actCol = col;
    actSrc = ValueSourceType[size_t(col)] >> 8;
    actRowRead = row < ValueRowCount;
    if (actRowRead) {
        actSrcVal = DLD->GetSampleValue(row, ValueSourceType[size_t(col)] & 0xFF, true);
        actValRAWStr = QString::number(actSrcVal);
        actValStr = TZrf8DiagLogData::GetSampleValueString(actSrc, actSrcVal);
    } else {
        actSrcVal = 0;
        actValRAWStr = QStringLiteral("?");
        actValStr = QStringLiteral("?");
    }
    return true;
}

// Walks across a row and then to the start of the next. Past the last row MoveTo fails and sets
// the row to -1, so further calls keep returning false until MoveTo is given a valid position.
bool TZrf8DiagLogShow::NextValue()
{
    if (actRow < 0)
        return false;
    if (actCol + 1 < ValueColCount)
        return MoveTo(actRow, actCol + 1);
    return MoveTo(actRow + 1, 0);
}
