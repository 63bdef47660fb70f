// What a device can do, derived from its base memory (firmware version and variant, protocol
// generation, capability byte), the texts of these capabilities, of the connection state and
// of the diagnostic bytes, the service-memory availability and the element's debug dump.
#include "model/ElementFirmware.h"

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

// Pads with zeros up to the given width but never cuts, so a wider value prints in full and widens
// the column. Callers that need a fixed width mask the value first, as the dump does with IDs and
// addresses. Example: 0x1A with 4 digits gives "001A".
QString hexN(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QChar('0')).toUpper(); }

// The count is trusted as given, so the caller clips it to the bytes that exist. A count of zero
// or less returns an empty text without touching the pointer.
QString hexBytes(const uint8_t *p, int32_t count)
{
    QString s;
    for (int32_t i = 0; i < count; ++i)
        s += hexN(p[i], 2);
    return s;
}

// The declared length and the stored bytes are separate values, and both have to reach n before
// the memory counts as present.
bool baseHolds(const TZRF8Mem &m, int32_t n) { return m.Length >= n && int32_t(m.Mem.size()) >= n; }

// Firmware version word as "major.minor" in hex (at least one digit each).
QString versionText(int32_t ver, bool minorOnlyWhenSet)
{
    // The parts are not padded: 0x0203 gives "2.3" and 0x0215 gives "2.15". With minorOnlyWhenSet,
    // 0x0200 gives just "2".
    QString s = QString::number((uint32_t(ver) >> 8) & 0xFF, 16).toUpper();
    if (!minorOnlyWhenSet || (ver & 0xFF) != 0)
        s += QLatin1Char('.') + QString::number(uint32_t(ver) & 0xFF, 16).toUpper();
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Capabilities

uint32_t TElementFirmware::GetFWParams(bool UpdateData)
{
    // The stored word is reused only while a version is known. The TxOnly and short-image branches
    // leave FWVer at 0, so such elements are worked out again on each call. On this early return
    // FWAbleSetup and FWAblePNEdit stay as they were too, so a change in the element's memories
    // shows up only after a call with UpdateData set.
    if (!UpdateData && E.FWVer > 0 && E.FWAbleFnc != 0)
        return E.FWAbleFnc;
    uint32_t r = 0;
    if (E.IsInArray(ElementList::Project))
        r |= 0x1;
    if (E.IsInArray(ElementList::Virtual))
        r |= 0x80;
    if (E.CMDIMode != CMDIModes::Normal) {
        E.FWVer = E.FWVar = E.FW2Ver = 0;
        r |= 0x2;
    } else if (E.MemBase.Length <= 16 || E.MemBase.Mem.size() <= 16) {
        // Byte 16 is the highest one read below, so an image of 16 bytes or fewer gives no
        // version, and 0x20, the mark of a known version, stays clear.
        E.FWVer = E.FWVar = E.FW2Ver = 0;
        r |= 0x4;
    } else {
        const TBytes &b = E.MemBase.Mem;
        // High byte first: 0x02 in byte 14 and 0x15 in byte 15 make 0x0215.
        E.FWVer = (b[14] << 8) | b[15];
        E.FWVar = b[13];
        E.FW2Ver = 0;
        const uint32_t e = b[16];
        const uint32_t f = b[12];
        r |= 0x4 | 0x20;
        // Bit 0x80 of byte 12 says that the byte lists the capabilities itself. Otherwise they
        // follow from the protocol generation in byte 16. Example: 0xC2 has 0x80, 0x40 and 0x02
        // set, which adds 0x4000, 0x40000, 0x80000 and, for this whole branch, 0x100000.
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
            // Either of the bits 0x08 and 0x04 is enough here, but only from generation 9 on.
            if (e >= 9 && (f & 0x0C))
                r |= 0x800000;
            r |= 0x100000;
        } else {
            // The two steps add up: generation 8 gets 0x141000, generation 9 and later 0x341000,
            // and an older one nothing from this branch.
            if (e >= 8)
                r |= 0x1000 | 0x40000 | 0x100000;
            if (e >= 9)
                r |= 0x200000;
        }
        r |= 0x200;
        if (e >= 9)
            r |= 0x400 | 0x800;
        else if (e == 8)
            r |= 0x400;
        // A link table of at least one 16-byte slot is required. Both bits are part of each mask
        // in IsUSMCompatibleMsgType, so without a table no message type is compatible.
        if (baseHolds(E.MemTx, 16))
            r |= 0x10000 | 0x100;
        // Either sign is enough: the flag in the base image, or service memory that is already
        // loaded.
        if ((b[0] & 0x80) || baseHolds(E.MemServis, 16))
            r |= 0x2000000;
        // Both 0x80 and 0x20 must be set in byte 11: 0xE0 passes, 0x80 alone does not.
        if (e >= 11 && (b[11] & 0xA0) == 0xA0)
            r |= 0x20000000;
    }
    // Stored for the early return above and for IsFWParam, which reads this field without working
    // it out again.
    E.FWAbleFnc = r;
    if (r & 0x2) {
        E.FWAbleSetup = 0x410;
        E.FWAblePNEdit = 0x5555;
    } else {
        // The setup word is built from the fresh capability bits and the memory sizes. Example: a
        // normal device with a full base image and a link table, but without 0x4000 and the three
        // optional memories, gets 0x414 + 0x20 + 0x8000 = 0x8434.
        uint32_t s = 0x414;
        if (r & 0x200)
            s |= 0x20;
        if (r & 0x4000)
            s |= 0x40;
        if (E.GetMemSize(MemID::Config, 0) > 0)
            s |= 0x1000;
        if (E.GetMemSize(MemID::LowBat, 0) > 0)
            s |= 0x2000;
        if (E.GetMemSize(MemID::Type6, 0) > 0)
            s |= 0x4000;
        if (r & 0x100)
            s |= 0x8000;
        E.FWAbleSetup = s;
        E.FWAblePNEdit = 0xFFFF;
    }
    return r;
}

bool TElementFirmware::IsFWParam(uint32_t nParamMask, uint32_t nParamBits) const
{
    // With nParamBits at 0, every bit of the mask must be set. Otherwise the masked bits must
    // match the pattern exactly: mask 0x600 with bits 0x400 passes only if 0x400 is set and 0x200
    // is clear. Zero therefore cannot be used to ask for "all clear".
    return (E.FWAbleFnc & nParamMask) == (nParamBits == 0 ? nParamMask : nParamBits);
}

bool TElementFirmware::IsUSMCompatibleMsgType(int32_t testMsgType) const
{
    // Each group starts from 0x10100, the link-table bits, and adds at most one more: 0x40000 for
    // types 5 and 6, 0x100000 for 7, 0x200000 for 9 and 14, 0x1000 for 13. Types not listed are
    // refused whatever the device can do.
    uint32_t need = 0;
    switch (testMsgType) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
        need = 0x10100;
        break;
    case 5:
    case 6:
        need = 0x50100;
        break;
    case 7:
        need = 0x110100;
        break;
    case 9:
    case 14:
        need = 0x210100;
        break;
    case 13:
        need = 0x11100;
        break;
    default:
        return false;
    }
    return E.IsFWParam(need, need);
}

QString TElementFirmware::GetFWParamsString(bool UpdateData, bool showVerFW, bool showFlags)
{
    // This call has to come first, as it may refresh FWVer and FWVar, which are printed below.
    const uint32_t f = E.GetFWParams(UpdateData);
    QString ver;
    if (showVerFW && (f & 0x20)) {
        ver = QStringLiteral("FW: ") + versionText(E.FWVer, false);
        if (E.FWVar > 0)
            ver += QStringLiteral(" var.") + QString::number(E.FWVar);
        // The base GetFWParams clears FW2Ver and does not set 0x40, so this part shows only where
        // a device kind's own version sets the bit.
        if (f & 0x40)
            ver += QStringLiteral(" (") + versionText(E.FW2Ver, true) + QLatin1Char(')');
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
        // Bit 0x400000 changes the text of 0x200 to "Retr+" and gets a text of its own only when
        // 0x200 is clear.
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
    // The carriage return separates the two parts and is left out when either is empty. The flag
    // list keeps its trailing comma and blank.
    if (!ver.isEmpty() && !flags.isEmpty())
        ver += QLatin1Char('\r');
    return ver + flags;
}

// ---------------------------------------------------------------------------------------
// Diagnostic bytes of the base memory

QString TElementFirmware::BMGetDiagDataString(int32_t aMode)
{
    const TBytes &b = E.MemBase.Mem;
    // Byte 21, the last of the run counter, must exist. A shorter image gives an empty text,
    // without brackets even if they were asked for.
    if (b.size() <= 21)
        return QString();
    const QString sep = (aMode & 0x1) ? QStringLiteral("/") : QString();
    QString s;
    if (aMode & 0x4) {
        const int32_t proto = b[16];
        // Any one of 0x800000, 0x400000 and 0x8000 marks the "b" variant of generation 9. In
        // GetFWParams they come from bits 0x08 and 0x04 of byte 12, so the stored capability word
        // must be up to date.
        if (proto == 9 && (E.FWAbleFnc & 0xC08000))
            s += QStringLiteral("G9b");
        else
            s += QLatin1Char('G') + QString::number(proto);
        // The byte counts tenths of a volt: 33 prints as "3,3V". Values of 7 and below are not
        // shown.
        if (b[17] > 7)
            s += sep + QString::number(b[17] / 10) + QLatin1Char(',') + QString::number(b[17] % 10) + QLatin1Char('V');
        double value = 0;
        QString text;
        // The top bit of byte 8 decides whether the reading is shown, and it stays in the word
        // handed to the conversion.
        if (b[8] & 0x80) {
            const uint16_t w = uint16_t((b[8] << 8) | b[9]);
            SensorRawToTempStr(w, w, value, text, false);
            s += sep + text;
        }
        // After generation 10 the second reading is the single byte 10, with 0 meaning none; byte
        // 11 is then not part of it and holds the flags GetFWParams tests. Up to generation 10 the
        // reading is a word in bytes 10 and 11, shown when its top bit is set.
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
        // A 24-bit counter, high byte first: 00 0E 10 is 3600. The full-scale value 0xFFFFFF
        // prints as ">18d" instead of a duration.
        const uint32_t run = (uint32_t(b[19]) << 16) | (uint32_t(b[20]) << 8) | b[21];
        s += sep + QStringLiteral("Run: ") +
             (run == 0xFFFFFF ? QStringLiteral(">18d") : TenthsToDurationStr(run, true, 1));
        if (IsDbgFcnEnabled() && E.MemServis.State == MemState::Read) {
            TZRF8ServisMem servis(&E);
            s += QLatin1Char(',') + servis.GetStartCounterString(1);
        }
    }
    // Needs its own size check, because the one at the top only guarantees 22 bytes.
    if ((aMode & 0x20) && b.size() > 36 && b[36] != 0)
        s += QStringLiteral(" RTH") + RssiByteToStr(b[36], false);
    if (aMode & 0x2)
        s = QStringLiteral(" [") + s + QLatin1Char(']');
    return s;
}

// ---------------------------------------------------------------------------------------
// Connection state

QString TElementFirmware::GetCMDIStateString(int32_t mode) const
{
    if (E.CMDIMode != CMDIModes::Normal)
        return QString();
    // A negative mode asks for everything: all states, wrapped errors and the error detail.
    const int32_t m = mode < 0 ? 0x110F : mode;
    // Mode bits: 0x1 error states, 0x2 connect, 0x4 disconnect, 0x8 login and logout, 0x100 error
    // detail, 0x1000 "!!" around errors, 0x4000 a blank after and 0x8000 a blank before.
    QString t;
    bool error = false;
    auto detail = [&](int32_t state) {
        return (m & 0x100) ? QStringLiteral(" (#") + E.CMDIErrDataGet(state) + QLatin1Char(')') : QString();
    };
    switch (E.CMDIState) {
    case stCMDIOff:
        if (m & 0x4)
            t = QStringLiteral(" Disconnect");
        break;
    case stCMDILogin:
        if (m & 0x8)
            t = QStringLiteral(" Login now");
        break;
    case stCMDILogout:
        if (m & 0x8)
            t = QStringLiteral(" Logout now");
        break;
    case stCMDIConnect:
        if (m & 0x2)
            t = QStringLiteral(" Connect");
        break;
    case stCMDILost:
        error = true;
        if (m & 0x1)
            t = QStringLiteral(" Not responding");
        break;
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
    case stCMDIActiveMenu:
        error = true;
        if (m & 0x1)
            t = QStringLiteral(" Menu is active now");
        break;
    case stCMDIBadPass:
        error = true;
        if (m & 0x1)
            t = QStringLiteral(" Invalid password");
        break;
    }
    // A state hidden by the mode ends here, even if it is an error, so no bare marks or blanks are
    // returned.
    if (t.isEmpty())
        return t;
    // The marks go on before the padding, so the extra blanks stay outside them. The state text
    // brings its own leading blank: "!! Not responding!!".
    if (error && (m & 0x1000))
        t = QStringLiteral("!!") + t + QStringLiteral("!!");
    if (m & 0x8000)
        t = QLatin1Char(' ') + t;
    if (m & 0x4000)
        t += QLatin1Char(' ');
    return t;
}

void TElementFirmware::CMDIErrDataSet(TCMDIState aCMDIState, const QString &nErrData)
{
    // Only these two states carry a detail. Any other state removes the stored one, so an old
    // detail cannot outlive its error.
    if (aCMDIState == stCMDINoBaseID || aCMDIState == stCMDIDeviceLock)
        E.CfgPlus->SetValue(CfgPlusCode::CMDIError, aCMDIState, nErrData);
    else
        E.CfgPlus->Delete(CfgPlusCode::CMDIError);
}

QString TElementFirmware::CMDIErrDataGet(int32_t filterCMDIState) const
{
    if (!E.IsRealDevice() || !E.CfgPlus)
        return QString();
    // The default lies outside 0 to 0x7F, the range of the masked filter, so a missing entry can
    // never pass for a state. The text is returned only if it was stored for the state asked for.
    const int32_t missing = -0x7FFFFFFF;
    const int32_t v = E.CfgPlus->GetValueDefNC(CfgPlusCode::CMDIError, missing);
    if (v == missing || v != (filterCMDIState & 0x7F))
        return QString();
    return E.CfgPlus->GetTextNC(CfgPlusCode::CMDIError);
}

int32_t TElementFirmware::CMDIErrDataGetID(int32_t filterCMDIState) const
{
    // The stored text is read as a decimal number. A missing detail, one for another state and a
    // text that is no number all give 0, the same as a stored 0.
    bool ok = false;
    const int32_t v = E.CMDIErrDataGet(filterCMDIState).trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

// ---------------------------------------------------------------------------------------
// Service memory

int32_t TElementFirmware::ServisMemAble() const
{
    // The result rises with what is at hand: 0 not offered, 1 offered but nothing loaded, 2 loaded
    // but not in the Read state, 3 read without a date, 4 read with a date. Unlike capability
    // 0x2000000, loaded service memory alone is not enough here; the flag in the base image is
    // required.
    if (!E.IsRCSupports() || E.MemBase.Mem.empty() || !(E.MemBase.Mem[0] & 0x80))
        return 0;
    if (E.MemServis.Length <= 0 || E.MemServis.Mem.empty())
        return 1;
    if (E.MemServis.State != MemState::Read)
        return 2;
    return E.MemServis.ReadDate != 0 ? 4 : 3;
}

QString TElementFirmware::ServisMemGetString(int32_t aMode)
{
    TZRF8ServisMem servis(&E);
    return servis.GetStatusString(aMode);
}

// ---------------------------------------------------------------------------------------
// Debug dump

QString TElementFirmware::GetDebugStatusString(int32_t maxDataLen, int32_t maxTxRecCount, int32_t)
{
    const QString nl = QStringLiteral("\r\n");
    // Cut data is marked: with a limit of 4, six bytes print as eight hex digits and "..".
    auto dataText = [maxDataLen](const TBytes &d) {
        const int32_t n = std::min<int32_t>(maxDataLen, int32_t(d.size()));
        QString s = hexBytes(d.data(), n);
        if (n < int32_t(d.size()))
            s += QStringLiteral("..");
        return s;
    };
    QString mode;
    switch (E.CMDIMode) {
    case 0:
        mode = QStringLiteral("0=Normal");
        break;
    case 1:
        mode = QStringLiteral("1=Control");
        break;
    case 2:
        mode = QStringLiteral("2=Battery");
        break;
    case 3:
        mode = QStringLiteral("3=TxOnly");
        break;
    default:
        mode = QString::number(E.CMDIMode);
        break;
    }
    // The masks keep the columns fixed, since hexN does not cut: an ArrayIdent of -1 prints as
    // FFFF, not FFFFFFFF.
    QString s = hexN(uint32_t(E.ID) & 0xFFFFFF, 6) + QLatin1Char(':') +
                ElementClassTypeToStr(E.ElementClassType, true) + QLatin1Char(':') + mode + QStringLiteral(":Array=") +
                hexN(uint32_t(E.ArrayIdent) & 0xFFFF, 4) + QLatin1Char(':') + QString::number(E.IDNum) +
                QStringLiteral("xID,") + QString::number(E.ObjNum) + QStringLiteral("xOBJ,") +
                QString(71, QLatin1Char('-')) + nl;
    // The number is printed as well because the text is empty for states without one and for modes
    // other than Normal.
    s += QStringLiteral("CMDIState=") + QString::number(int(E.CMDIState)) + QLatin1Char(',') +
         E.GetCMDIStateString(0x130F) + nl;
    if (E.RealID() > 0 || !E.RealDeviceName().isEmpty())
        s += QStringLiteral("RealID=") + hexN(uint32_t(E.RealID()) & 0xFFFFFF, 6) +
             QStringLiteral(", RealDeviceName=") + E.RealDeviceName() + nl;
    // Taken once, so that all memories are compared with the same moment.
    const double now = Clock().now();
    for (int32_t id = MemID::Base; id <= MemID::Servis; ++id) {
        const TZRF8Mem *m = E.GetMemP(id);
        // A memory with a state but no bytes yet is still listed; only one with neither is
        // skipped.
        if (m->State == 0 && m->Mem.empty())
            continue;
        s += QStringLiteral("MEM") + QString::number(id) + E.MemTag(id) + QStringLiteral(":0x") +
             hexN(uint32_t(m->Length) & 0xFFFF, 4) + QLatin1Char('/') + hexN(uint32_t(m->DataSize) & 0xF, 1) +
             QStringLiteral(",S=") + QString::number(m->State) + QLatin1Char(' ') + MemStateString(m->State);
        if (m->ReadDate != 0) {
            const QDateTime dt = DateTimeToQDateTime(m->ReadDate);
            // A read less than 0.5 back on the clock's scale prints the time alone, an older one
            // the date too. A read date ahead of the clock gives a negative difference and also
            // prints the time alone.
            s += QStringLiteral(", RDT=") + (now - m->ReadDate < 0.5
                                                 ? dt.toString(QStringLiteral("HH:mm:ss"))
                                                 : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        }
        if (maxDataLen > 0)
            s += QStringLiteral(", D=") + dataText(m->Mem);
        s += nl;
    }
    // Object data is printed whole; maxDataLen does not apply to it.
    for (TZRF8Object *o = E.Objects; o; o = o->Dalsi) {
        s += QStringLiteral("OBJ") + QString::number(o->Index) + QStringLiteral("[id ") +
             hexN(uint32_t(o->ID) & 0xFFFFFF, 6) + QStringLiteral("], OT=0x") + hexN(uint32_t(o->ObjType) & 0xFF, 2) +
             QStringLiteral(", CFG=") + QString::number(o->MemConfigState) + QLatin1Char(' ') +
             MemStateString(o->MemConfigState) + QStringLiteral(", D[") + QString::number(o->MemConfig.size()) +
             QStringLiteral("]=") + hexBytes(o->MemConfig.data(), int32_t(o->MemConfig.size())) +
             QStringLiteral(", ST=") + QString::number(o->MemStateState) + QLatin1Char(' ') +
             MemStateString(o->MemStateState) + QStringLiteral(", D[") + QString::number(o->MemState.size()) +
             QStringLiteral("]=") + hexBytes(o->MemState.data(), int32_t(o->MemState.size()));
        // The command bytes are added only in these two write states.
        if (o->MemStateState == MemState::ToWrite || o->MemStateState == MemState::Write)
            s += QStringLiteral(", C[") + QString::number(o->CMD.size()) + QStringLiteral("]=") +
                 hexBytes(o->CMD.data(), int32_t(o->CMD.size()));
        s += nl;
    }
    // The number printed is the position in the list, not the slot address. A limit of zero or
    // less prints no records.
    int32_t slot = 0;
    for (TZRF8TxRec *r = E.PrvniTx; r && slot < maxTxRecCount; r = r->Dalsi, ++slot) {
        s += QStringLiteral("TR") + QString::number(slot) + QStringLiteral(" A=") +
             hexN(uint32_t(r->Adresa) & 0xFFFF, 4) + QLatin1Char('/') + QString::number(r->Delka) +
             QStringLiteral(", S=") + QString::number(r->State) + TZRF8TxRec::StateText(r->State) +
             (r->InDevice < 0 ? QStringLiteral(", InD=none")
                              : QStringLiteral(", InD=") + hexN(uint32_t(r->InDevice) & 0xFFFF, 4)) +
             QStringLiteral(", D= ");
        const uint8_t *d = r->Data();
        if (d) {
            // Clips the record to the bytes the table really holds from its address on: a 32-byte
            // record at 0xF0 in a 256-byte table leaves 16, and one past the end leaves 0.
            const int32_t avail =
                std::max<int32_t>(0, std::min<int32_t>(r->Delka, int32_t(E.MemTx.Mem.size()) - r->Adresa));
            // A negative maxDataLen counts as 0. Unlike the memories above, a cut record gets no
            // ".." mark.
            s += hexBytes(d, std::min<int32_t>(std::max<int32_t>(maxDataLen, 0), avail));
        }
        s += nl;
    }
    const QString cfg = E.GetDebugCFGMEMString();
    if (!cfg.isEmpty())
        s += QStringLiteral("CFGMEM >> ") + cfg + nl;
    if (!E.LastSDRData.empty()) {
        s += QStringLiteral("LastSDR: ") +
             DateTimeToQDateTime(E.LastSDRTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
             QStringLiteral(", SDR=") + hexBytes(E.LastSDRData.data(), int32_t(E.LastSDRData.size())) + nl;
    }
    return s;
}
