// What a device can do, derived from its base memory (firmware version and variant, protocol
// generation, capability byte), the texts of these capabilities, of the connection state and
// of the diagnostic bytes, the service-memory availability, the element's debug dump and its
// tree images by state.
#include "base/ValueFormat.h"
#include "base/DateTime.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ServiceMemory.h"
#include "model/LinkRecord.h"
#include "model/ElementClass.h"

namespace {

// Works out what a device can do from its base memory and puts that, its connection state and its
// memories into words. GetFWParams is the centre: it stores the version numbers and the flag word
// FWAbleFnc, which IsFWParam, IsUSMCompatibleMsgType and the diagnostic text then read without
// computing it again. It therefore has to run again after the base or link memory changes. The
// remaining methods format text for display and debugging, keep the detail of a connection error,
// and fill the tree cache from the states.
QString hexN(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QChar('0')).toUpper(); }

QString hexBytes(const uint8_t *p, int32_t count)
{
    QString s;
    for (int32_t i = 0; i < count; ++i)
        s += hexN(p[i], 2);
    return s;
}

// Both the stated length and the bytes really held must reach n, so a memory whose size is known
// but whose data is not yet loaded does not count.
bool baseHolds(const TZRF8Mem &m, int32_t n) { return m.Length >= n && int32_t(m.Mem.size()) >= n; }

// Firmware version word as "major.minor" in hex (at least one digit each).
QString versionText(int32_t ver, bool minorOnlyWhenSet)
{
    // The word 0x0A05 reads "A.5". For 0x0300 the result is "3.0", or just "3" with
    // minorOnlyWhenSet.
    QString s = QString::number((uint32_t(ver) >> 8) & 0xFF, 16).toUpper();
    if (!minorOnlyWhenSet || (ver & 0xFF) != 0)
        s += QLatin1Char('.') + QString::number(uint32_t(ver) & 0xFF, 16).toUpper();
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Capabilities

uint32_t TZRF8Element::GetFWParams(bool UpdateData)
{
    // The stored flags are reused only with a positive version. A device outside normal mode or
    // with too short a base memory has version 0, so its flags are worked out on each call.
    if (!UpdateData && FWVer > 0 && FWAbleFnc != 0)
        return FWAbleFnc;
    uint32_t r = 0;
    // The two list flags come before the mode is looked at and so also apply to devices whose
    // memory tells nothing.
    if (IsInArray(ElementList::Project))
        r |= 0x1;
    if (IsInArray(ElementList::Virtual))
        r |= 0x80;
    if (CMDIMode != CMDIModes::Normal) {
        // The versions are zeroed along with the flags, so that those of an earlier state do not
        // remain.
        FWVer = FWVar = FW2Ver = 0;
        r |= 0x2;
    } else if (MemBase.Length <= 16 || MemBase.Mem.size() <= 16) {
        // Byte 16 is the highest one the next branch needs, so at least 17 bytes are required.
        // Flag 0x20 stays clear here, and GetFWParamsString then leaves the version out.
        FWVer = FWVar = FW2Ver = 0;
        r |= 0x4;
    } else {
        const TBytes &b = MemBase.Mem;
        // Bytes 14 and 15 are joined high byte first: 0x03 and 0x12 give 0x0312, shown as "3.12".
        FWVer = (b[14] << 8) | b[15];
        FWVar = b[13];
        FW2Ver = 0;
        const uint32_t e = b[16];
        const uint32_t f = b[12];
        r |= 0x4 | 0x20;
        // Bit 7 of byte 12 says that the byte itself lists the capabilities, one bit for each
        // group. Without it they are inferred from the generation number in byte 16.
        if (f & 0x80) {
            if (f & 0x40)
                r |= 0x4000;
            if (f & 0x20)
                r |= 0x2000;
            if (f & 0x10)
                r |= 0x1000;
            if (f & 0x02)
                r |= 0x40000 | 0x80000;
            if (f & 0x01)
                r |= 0x20000 | 0x200000;
            if (f & 0x08)
                r |= 0x8000;
            if (f & 0x04)
                r |= 0x400000;
            // This flag takes both sources: generation 9 or higher, and bit 2 or 3 of the
            // capability byte.
            if (e >= 9 && (f & 0x0C))
                r |= 0x800000;
            r |= 0x100000;
        } else {
            // Generation 8 gets the first three flags and generation 9 adds one more, while a
            // lower one gets none from this branch.
            if (e >= 8)
                r |= 0x1000 | 0x40000 | 0x100000;
            if (e >= 9)
                r |= 0x200000;
        }
        r |= 0x200;
        // Generation 8 has 0x400 alone and 9 upwards has 0x800 too; GetFWParamsString words this
        // as "Priority" or "Priority+S".
        if (e >= 9)
            r |= 0x400 | 0x800;
        else if (e == 8)
            r |= 0x400;
        // These two flags depend on the link table being loaded, not on the firmware. Flags stored
        // before the table was read lack them until GetFWParams(true) runs.
        if (baseHolds(MemTx, 16))
            r |= 0x10000 | 0x100;
        // A service memory already held is enough, even if bit 7 of the first base byte does not
        // announce one.
        if ((b[0] & 0x80) || baseHolds(MemServis, 16))
            r |= 0x2000000;
        if (e >= 11 && (b[11] & 0xA0) == 0xA0)
            r |= 0x20000000;
    }
    FWAbleFnc = r;
    // The setup and edit masks follow from the finished flags, so this step has to stay after the
    // branches above. Devices outside normal mode get a fixed smaller set.
    if (r & 0x2) {
        FWAbleSetup = 0x410;
        FWAblePNEdit = 0x5555;
    } else {
        uint32_t s = 0x414;
        if (r & 0x200)
            s |= 0x20;
        if (r & 0x4000)
            s |= 0x40;
        // The optional memories count by their size for this device; a size of 0 leaves the
        // matching setup bit clear.
        if (GetMemSize(MemID::Config, 0) > 0)
            s |= 0x1000;
        if (GetMemSize(MemID::LowBat, 0) > 0)
            s |= 0x2000;
        if (GetMemSize(MemID::Type6, 0) > 0)
            s |= 0x4000;
        if (r & 0x100)
            s |= 0x8000;
        FWAbleSetup = s;
        FWAblePNEdit = 0xFFFF;
    }
    return r;
}

bool TZRF8Element::IsFWParam(uint32_t nParamMask, uint32_t nParamBits) const
{
    // With nParamBits 0, every bit of the mask must be set. Otherwise the masked flags must equal
    // nParamBits, so IsFWParam(0x300, 0x100) demands 0x100 set and 0x200 clear. It reads the
    // stored flags and does not refresh them.
    return (FWAbleFnc & nParamMask) == (nParamBits == 0 ? nParamMask : nParamBits);
}

bool TZRF8Element::IsUSMCompatibleMsgType(int32_t testMsgType) const
{
    // Each accepted type needs 0x10100, which GetFWParams sets once the link table is loaded, and
    // some need more: type 7 asks for 0x110100, which adds 0x100000. Types such as 8, 10 and 15,
    // and negative ones, are refused.
    uint32_t need = 0;
    switch (testMsgType) {
    case 0: case 1: case 2: case 3: case 4: need = 0x10100; break;
    case 5: case 6: need = 0x50100; break;
    case 7: need = 0x110100; break;
    case 9: case 14: need = 0x210100; break;
    case 13: need = 0x11100; break;
    default: return false;
    }
    return IsFWParam(need, need);
}

QString TZRF8Element::GetFWParamsString(bool UpdateData, bool showVerFW, bool showFlags)
{
    const uint32_t f = GetFWParams(UpdateData);
    QString ver;
    // Flag 0x20 tells that the version was read from base memory; without it FWVer is just zero
    // and is not worth showing.
    if (showVerFW && (f & 0x20)) {
        ver = QStringLiteral("FW: ") + versionText(FWVer, false);
        if (FWVar > 0)
            ver += QStringLiteral(" var.") + QString::number(FWVar);
        if (f & 0x40)
            ver += QStringLiteral(" (") + versionText(FW2Ver, true) + QLatin1Char(')');
    }
    QString flags;
    if (showFlags) {
        auto add = [&](uint32_t bit, const char *text) {
            if (f & bit)
                flags += QLatin1String(text);
        };
        add(0x1, "Project, ");
        add(0x2, "TxOnly, ");
        add(0x4, "DS, ");
        add(0x8, "Pass, ");
        add(0x10, "Trace, ");
        add(0x100, "TXMem, ");
        // The two flags are merged into one word: both give "Retr+", 0x200 alone "Retr", and
        // 0x400000 alone "RetrExt".
        if (f & 0x200)
            flags += (f & 0x400000) ? QStringLiteral("Retr+, ") : QStringLiteral("Retr, ");
        else if (f & 0x400000)
            flags += QStringLiteral("RetrExt, ");
        if (f & 0x400) {
            if ((f & 0x800) && (f & 0x8000))
                flags += QStringLiteral("Priority+SM, ");
            else if (f & 0x800)
                flags += QStringLiteral("Priority+S, ");
            else
                flags += QStringLiteral("Priority, ");
        }
        add(0x1000, "Dest, ");
        add(0x2000, "DestCMD, ");
        add(0x4000, "ATSO, ");
        add(0x10000, "USMTX, ");
        add(0x20000, "USMP0new, ");
        add(0x100000, "USMP0Code, ");
        add(0x40000, "USMAV, ");
        add(0x80000, "USMAVnew, ");
        add(0x200000, "USMDataVariant, ");
        add(0x800000, "USMPOn, ");
    }
    // The line break is added only between two parts that both have text.
    if (!ver.isEmpty() && !flags.isEmpty())
        ver += QLatin1Char('\r');
    return ver + flags;
}

// ---------------------------------------------------------------------------------------
// Diagnostic bytes of the base memory

QString TZRF8Element::BMGetDiagDataString(int32_t aMode)
{
    const TBytes &b = MemBase.Mem;
    // Byte 21 is the last one read without a further check, so 22 bytes are the minimum. A shorter
    // memory gives an empty text, without the brackets of mode bit 0x2.
    if (b.size() <= 21)
        return QString();
    const QString sep = (aMode & 0x1) ? QStringLiteral("/") : QString();
    QString s;
    if (aMode & 0x4) {
        const int32_t proto = b[16];
        // The flags are the ones stored by the last GetFWParams. Any one of the three bits in
        // 0xC08000 is enough to turn "G9" into "G9b".
        if (proto == 9 && (FWAbleFnc & 0xC08000))
            s += QStringLiteral("G9b");
        else
            s += QLatin1Char('G') + QString::number(proto);
        // The byte counts tenths, so 33 reads "3,3V". Values up to 7 are left out.
        if (b[17] > 7)
            s += sep + QString::number(b[17] / 10) + QLatin1Char(',') + QString::number(b[17] % 10) + QLatin1Char('V');
        double value = 0;
        QString text;
        // The top bit of byte 8 marks the value as present, and it is passed on as part of the
        // word.
        if (b[8] & 0x80) {
            const uint16_t w = uint16_t((b[8] << 8) | b[9]);
            SensorRawToTempStr(w, w, value, text, false);
            s += sep + text;
        }
        // Above generation 10 the second value is the single byte 10, with 0 for none. Up to 10 it
        // is a word in bytes 10 and 11 marked by its top bit; byte 11 has another use from
        // generation 11 on, as GetFWParams shows.
        if (proto > 10 && b[10] != 0) {
            SensorRawToTempStr(0x9000, b[10], value, text, false);
            s += sep + text;
        } else if (proto <= 10 && (b[10] & 0x80)) {
            const uint16_t w = uint16_t((b[10] << 8) | b[11]);
            SensorRawToTempStr(w, w, value, text, false);
            s += sep + text;
        }
    }
    if (aMode & 0x10) {
        // The counter is 24 bits wide, high byte first. Its highest value, 0xFFFFFF, is shown as a
        // lower limit instead of a duration.
        const uint32_t run = (uint32_t(b[19]) << 16) | (uint32_t(b[20]) << 8) | b[21];
        s += sep + QStringLiteral("Run: ") +
             (run == 0xFFFFFF ? QStringLiteral(">18d") : TenthsToDurationStr(run, true, 1));
        if (IsDbgFcnEnabled() && MemServis.State == MemState::Read) {
            TZRF8ServisMem servis(this);
            s += QLatin1Char(',') + servis.GetStartCounterString(1);
        }
    }
    // Byte 36 lies beyond the length checked at the start and needs its own test.
    if ((aMode & 0x20) && b.size() > 36 && b[36] != 0)
        s += QStringLiteral(" RTH") + RssiByteToStr(b[36], false);
    // The brackets go on last so that they enclose each part chosen by aMode; if no part gave
    // text, " []" remains.
    if (aMode & 0x2)
        s = QStringLiteral(" [") + s + QLatin1Char(']');
    return s;
}

// ---------------------------------------------------------------------------------------
// Connection state

QString TZRF8Element::GetCMDIStateString(int32_t mode) const
{
    if (CMDIMode != CMDIModes::Normal)
        return QString();
    // A negative mode asks for everything: all states, wrapped errors and the error detail.
    const int32_t m = mode < 0 ? 0x110F : mode;
    QString t;
    bool error = false;
    // The bracket is added whenever bit 0x100 is set, so a state with no stored detail reads "
    // (#)".
    auto detail = [&](int32_t state) {
        return (m & 0x100) ? QStringLiteral(" (#") + CMDIErrDataGet(state) + QLatin1Char(')') : QString();
    };
    // The low mode bits choose which states get words: 0x1 the errors, 0x2 connected, 0x4
    // disconnected, 0x8 login and logout. A state that was not asked for leaves t empty, and the
    // marks and blanks below are then skipped.
    switch (CMDIState) {
    case stCMDIOff: if (m & 0x4) t = QStringLiteral(" Disconnect"); break;
    case stCMDILogin: if (m & 0x8) t = QStringLiteral(" Login now"); break;
    case stCMDILogout: if (m & 0x8) t = QStringLiteral(" Logout now"); break;
    case stCMDIConnect: if (m & 0x2) t = QStringLiteral(" Connect"); break;
    case stCMDILost: error = true; if (m & 0x1) t = QStringLiteral(" Not responding"); break;
    case stCMDINoBaseID:
        error = true;
        if (m & 0x1)
            t = QStringLiteral(" Invalid ID") + detail(stCMDINoBaseID);
        break;
    case stCMDIDeviceLock:
        error = true;
        if (m & 0x1)
            t = QStringLiteral(" Device is locked now") + detail(stCMDIDeviceLock);
        break;
    case stCMDIActiveMenu: error = true; if (m & 0x1) t = QStringLiteral(" Menu is active now"); break;
    case stCMDIBadPass: error = true; if (m & 0x1) t = QStringLiteral(" Invalid password"); break;
    }
    if (t.isEmpty())
        return t;
    // The marks go on before the outer blanks, so the padding stays outside them. A lost device
    // with a negative mode reads "!! Not responding!!".
    if (error && (m & 0x1000))
        t = QStringLiteral("!!") + t + QStringLiteral("!!");
    if (m & 0x8000)
        t = QLatin1Char(' ') + t;
    if (m & 0x4000)
        t += QLatin1Char(' ');
    return t;
}

void TZRF8Element::CMDIErrDataSet(TCMDIState aCMDIState, const QString &nErrData)
{
    // Only these two states carry a detail. Storing any other state removes the old one, so it
    // cannot turn up with a later error.
    if (aCMDIState == stCMDINoBaseID || aCMDIState == stCMDIDeviceLock)
        CfgPlus->SetValue(CfgPlusCode::CMDIError, aCMDIState, nErrData);
    else
        CfgPlus->Delete(CfgPlusCode::CMDIError);
}

QString TZRF8Element::CMDIErrDataGet(int32_t filterCMDIState) const
{
    if (!IsRealDevice() || !CfgPlus)
        return QString();
    // This value stands for "no entry", since 0 could be a stored state.
    const int32_t missing = -0x7FFFFFFF;
    const int32_t v = CfgPlus->GetValueDefNC(CfgPlusCode::CMDIError, missing);
    // The detail is returned only if it was stored for the state asked about; the filter is cut to
    // its low seven bits first.
    if (v == missing || v != (filterCMDIState & 0x7F))
        return QString();
    return CfgPlus->GetTextNC(CfgPlusCode::CMDIError);
}

int32_t TZRF8Element::CMDIErrDataGetID(int32_t filterCMDIState) const
{
    // The detail is read as a decimal number. Empty or other text gives 0, which a caller cannot
    // tell from a stored 0.
    bool ok = false;
    const int32_t v = CMDIErrDataGet(filterCMDIState).trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

// ---------------------------------------------------------------------------------------
// Service memory

int32_t TZRF8Element::ServisMemAble() const
{
    // The result rises with what is at hand: 0 not available, 1 offered but without data, 2 data
    // whose state is not read, 3 read without a date, 4 read and dated.
    if (!IsRCSupports() || MemBase.Mem.empty() || !(MemBase.Mem[0] & 0x80))
        return 0;
    if (MemServis.Length <= 0 || MemServis.Mem.empty())
        return 1;
    if (MemServis.State != MemState::Read)
        return 2;
    return MemServis.ReadDate != 0 ? 4 : 3;
}

QString TZRF8Element::ServisMemGetString(int32_t aMode)
{
    TZRF8ServisMem servis(this);
    return servis.GetStatusString(aMode);
}

// ---------------------------------------------------------------------------------------
// Debug dump

QString TZRF8Element::GetDebugStatusString(int32_t maxDataLen, int32_t maxTxRecCount, int32_t)
{
    const QString nl = QStringLiteral("\r\n");
    // Data longer than maxDataLen is cut and marked with two dots, so a shortened dump is not
    // taken for the whole memory.
    auto dataText = [maxDataLen](const TBytes &d) {
        const int32_t n = std::min<int32_t>(maxDataLen, int32_t(d.size()));
        QString s = hexBytes(d.data(), n);
        if (n < int32_t(d.size()))
            s += QStringLiteral("..");
        return s;
    };
    QString mode;
    switch (CMDIMode) {
    case 0: mode = QStringLiteral("0=Normal"); break;
    case 1: mode = QStringLiteral("1=Control"); break;
    case 2: mode = QStringLiteral("2=Battery"); break;
    case 3: mode = QStringLiteral("3=TxOnly"); break;
    default: mode = QString::number(CMDIMode); break;
    }
    QString s = hexN(uint32_t(ID) & 0xFFFFFF, 6) + QLatin1Char(':') +
                ElementClassTypeToStr(ElementClassType, true) + QLatin1Char(':') + mode +
                QStringLiteral(":Array=") + hexN(uint32_t(ArrayIdent) & 0xFFFF, 4) + QLatin1Char(':') +
                QString::number(IDNum) + QStringLiteral("xID,") + QString::number(ObjNum) + QStringLiteral("xOBJ,") +
                QString(71, QLatin1Char('-')) + nl;
    s += QStringLiteral("CMDIState=") + QString::number(int(CMDIState)) + QLatin1Char(',') +
         GetCMDIStateString(0x130F) + nl;
    if (RealID() > 0 || !RealDeviceName().isEmpty())
        s += QStringLiteral("RealID=") + hexN(uint32_t(RealID()) & 0xFFFFFF, 6) + QStringLiteral(", RealDeviceName=") +
             RealDeviceName() + nl;
    const double now = Clock().now();
    for (int32_t id = MemID::Base; id <= MemID::Servis; ++id) {
        const TZRF8Mem *m = GetMemP(id);
        // A memory with state 0 and no bytes has nothing to report and is skipped. One with a
        // state but no data is still listed, which shows a read that is pending or has failed.
        if (m->State == 0 && m->Mem.empty())
            continue;
        s += QStringLiteral("MEM") + QString::number(id) + MemTag(id) + QStringLiteral(":0x") +
             hexN(uint32_t(m->Length) & 0xFFFF, 4) + QLatin1Char('/') + hexN(uint32_t(m->DataSize) & 0xF, 1) +
             QStringLiteral(",S=") + QString::number(m->State) + QLatin1Char(' ') + MemStateString(m->State);
        if (m->ReadDate != 0) {
            const QDateTime dt = DateTimeToQDateTime(m->ReadDate);
            // Times are in days, so a memory read less than 12 hours ago shows the time alone and
            // an older one the full date.
            s += QStringLiteral(", RDT=") + (now - m->ReadDate < 0.5 ? dt.toString(QStringLiteral("HH:mm:ss"))
                                                                      : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        }
        if (maxDataLen > 0)
            s += QStringLiteral(", D=") + dataText(m->Mem);
        s += nl;
    }
    for (TZRF8Object *o = Objects; o; o = o->Dalsi) {
        s += QStringLiteral("OBJ") + QString::number(o->Index) + QStringLiteral("[id ") +
             hexN(uint32_t(o->ID) & 0xFFFFFF, 6) + QStringLiteral("], OT=0x") + hexN(uint32_t(o->ObjType) & 0xFF, 2) +
             QStringLiteral(", CFG=") + QString::number(o->MemConfigState) + QLatin1Char(' ') +
             MemStateString(o->MemConfigState) + QStringLiteral(", D[") + QString::number(o->MemConfig.size()) +
             QStringLiteral("]=") + hexBytes(o->MemConfig.data(), int32_t(o->MemConfig.size())) +
             QStringLiteral(", ST=") + QString::number(o->MemStateState) + QLatin1Char(' ') +
             MemStateString(o->MemStateState) + QStringLiteral(", D[") + QString::number(o->MemState.size()) +
             QStringLiteral("]=") + hexBytes(o->MemState.data(), int32_t(o->MemState.size()));
        // The command bytes are listed just while a write is waiting or under way.
        if (o->MemStateState == MemState::ToWrite || o->MemStateState == MemState::Write)
            s += QStringLiteral(", C[") + QString::number(o->CMD.size()) + QStringLiteral("]=") +
                 hexBytes(o->CMD.data(), int32_t(o->CMD.size()));
        s += nl;
    }
    int32_t slot = 0;
    // The slot number counts records along the chain and is also the limit; the place in the table
    // is the address printed after it.
    for (TZRF8TxRec *r = PrvniTx; r && slot < maxTxRecCount; r = r->Dalsi, ++slot) {
        s += QStringLiteral("TR") + QString::number(slot) + QStringLiteral(" A=") + hexN(uint32_t(r->Adresa) & 0xFFFF, 4) +
             QLatin1Char('/') + QString::number(r->Delka) + QStringLiteral(", S=") + QString::number(r->State) +
             TZRF8TxRec::StateText(r->State) +
             (r->InDevice < 0 ? QStringLiteral(", InD=none")
                              : QStringLiteral(", InD=") + hexN(uint32_t(r->InDevice) & 0xFFFF, 4)) +
             QStringLiteral(", D= ");
        const uint8_t *d = r->Data();
        if (d) {
            // The length is cut to what the link memory still holds after the record's address:
            // length 16 at address 48 in a table of 56 bytes prints 8. An address past the end
            // gives 0 instead of a negative count.
            const int32_t avail = std::max<int32_t>(0, std::min<int32_t>(r->Delka, int32_t(MemTx.Mem.size()) - r->Adresa));
            s += hexBytes(d, std::min<int32_t>(std::max<int32_t>(maxDataLen, 0), avail));
        }
        s += nl;
    }
    const QString cfg = GetDebugCFGMEMString();
    if (!cfg.isEmpty())
        s += QStringLiteral("CFGMEM >> ") + cfg + nl;
    if (!LastSDRData.empty()) {
        s += QStringLiteral("LastSDR: ") +
             DateTimeToQDateTime(LastSDRTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
             QStringLiteral(", SDR=") + hexBytes(LastSDRData.data(), int32_t(LastSDRData.size())) + nl;
    }
    return s;
}

// ---------------------------------------------------------------------------------------
// Tree images by state (tree slot 1)

bool TZRF8Element::TreeCacheUpdate(int32_t nMode)
{
    // Mode -2 goes to the base class and the channels in Objects and ends there, before any state
    // is read.
    if (nMode == -2) {
        TEIOClass::TreeCacheUpdate(-2);
        for (TZRF8Object *o = Objects; o; o = o->Dalsi)
            o->TreeCacheUpdate(-2);
        return true;
    }
    if (nMode < -1)
        return false;

    const uint32_t treeType = uint32_t(GetTreeDeviceType());
    const uint32_t devGroups = Umisteni.DefGroup | (uint32_t(Umisteni.UserGroup) << 8);
    TreeCacheSetFilterData(TreeCacheGenPlaceID(DeviceGroup(), &Umisteni), treeType, devGroups);

    int32_t s = -1;
    if (IsRealDevice()) {
        if (CMDIMode == CMDIModes::Normal) {
            // The value 8 has to be tested before the masks: it has none of the bits in 0xF0 or 7
            // and would end as 6. A value of 0 or less means no state and gives 0.
            const int32_t v = LastElementState;
            if (v <= 0)
                s = 0;
            else if (v == 8)
                s = 2;
            else if (v & 0xF0)
                s = 5;
            else if (v & 7)
                s = 3;
            else
                s = 6;
            // A connection state named here replaces the image just chosen, and the others leave
            // it standing.
            switch (CMDIState) {
            case stCMDILost: case stCMDINoBaseID: s = 6; break;
            case stCMDIDeviceLock: s = 11; break;
            case stCMDIActiveMenu: s = 10; break;
            case stCMDIBadPass: s = 9; break;
            default: break;
            }
        } else if (CMDIMode == CMDIModes::Battery || CMDIMode == CMDIModes::TxOnly) {
            s = 2;
        } else if (CMDIMode == CMDIModes::Control) {
            s = 0;
        }
    } else if (IsVirtualDevice()) {
        s = 1;
    } else if (IsInArray(ElementList::Further)) {
        s = 4;
    }

    const bool search = IsInArray(ElementList::SearchResults);
    int32_t image = -1;
    QString text;
    TreeCacheGenText(image, text);
    TreeCacheSetText(text);
    if (search && IsTxOnly()) {
        TreeCacheSetImage(-1, 19, TreeCacheOverlayIndex);
    } else if (search) {
        uint32_t v = 0;
        // Bytes 26 to 29 form one word, lowest byte first. With 0x30 in byte 26 and the rest zero,
        // only flag 4 is set, so the image is 36 with -1 in front.
        if (MemBase.Mem.size() >= 30)
            v = uint32_t(MemBase.Mem[26]) | (uint32_t(MemBase.Mem[27]) << 8) | (uint32_t(MemBase.Mem[28]) << 16) |
                (uint32_t(MemBase.Mem[29]) << 24);
        uint32_t flags = 0;
        if ((v & 0xC0000000u) == 0x40000000u)
            flags |= 8;
        if (v & 0x20)
            flags |= 4;
        if (!(v & 0x10))
            flags |= 2;
        if (v & 0xFF0000)
            flags |= 1;
        static const int32_t kImages[4] = {32, 33, 34, 35};
        const uint32_t low = flags & 7;
        TreeCacheSetImage((flags & 8) ? 6 : -1, low < 4 ? kImages[low] : 36, TreeCacheOverlayIndex);
    } else {
        TreeCacheSetImage(s, image, TreeCacheOverlayIndex);
    }

    // Fetched once before the loops, it serves as the second text of the type 15 virtual channels.
    const QString deviceName = Nazev(-1, true);
    for (TZRF8Object *o = Objects; o; o = o->Dalsi) {
        const TZRF8Place *place = GetUmisteni(o->Index, false);
        if (!place)
            place = &o->PlaceData;
        o->TreeCacheSetFilterData(TreeCacheGenPlaceID(DeviceGroup(), place),
                                  (treeType & 0xFFFFF000u) | (uint32_t(o->ObjType) & 0xFFF),
                                  place->DefGroup | (uint32_t(place->UserGroup) << 8));
        int32_t os = s;
        // The channel's own bits decide between 5 and 3. With none set, the device's 3 becomes 14
        // and its 5 becomes 15, so the channel is not shown as the source of the state.
        if ((s == 2 && CMDIMode == CMDIModes::Normal) || s == 3 || s == 5) {
            const int32_t w = o->LastObjectState;
            if (w & 0xF0)
                os = 5;
            else if (w & 7)
                os = 3;
            else if (s == 3)
                os = 14;
            else if (s == 5)
                os = 15;
        }
        int32_t oi = -1;
        QString ot;
        o->TreeCacheGenText(oi, ot);
        if (search)
            o->TreeCacheSetImage(-1, 3, o->TreeCacheOverlayIndex);
        else
            o->TreeCacheSetImage(os, oi, o->TreeCacheOverlayIndex);
        // The second text is the channel's name from Nazev, passed next to the generated text,
        // which a device kind may form differently.
        o->TreeCacheSetText(ot, Nazev(o->Index, true, true));
    }
    for (TZRF8Object *o = LFBObjects; o; o = o->Dalsi) {
        o->TreeCacheSetFilterData(TreeCacheGenPlaceID(DeviceGroup(), &Umisteni),
                                  (treeType & 0xFFFFF000u) | (uint32_t(o->ObjType) & 0xFFF), devGroups);
        int32_t oi = -1;
        QString ot;
        o->TreeCacheGenText(oi, ot);
        o->TreeCacheSetImage(-1, oi, o->TreeCacheOverlayIndex);
        o->TreeCacheSetText(ot, Nazev(o->Index, true, true));
    }
    for (TZRF8Object *o = VirtObjects; o; o = o->Dalsi) {
        // Virtual channels of other types are passed over completely in this loop.
        if (o->ObjType != 15)
            continue;
        // The size test comes first, so a channel without a loaded configuration shows 41, the
        // image for inactive.
        const bool active = o->MemConfig.size() >= 2 && (o->MemConfig[1] & 0x80);
        o->TreeCacheSetImage(-1, active ? 42 : 41, o->TreeCacheOverlayIndex);
        o->TreeCacheSetText(LngText(lngSoubor, QStringLiteral("RetrSens/TxFnc01")) + QLatin1Char(' ') +
                                RetrConfigGetString(),
                            deviceName);
    }
    return true;
}
