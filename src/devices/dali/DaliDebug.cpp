// The developer pages' views of the machine: the reply-cache copy and the bus slots as text grids,
// and the forward batch a developer types as hex.
#include "devices/dali/DaliSearch.h"

#include "devices/dali/DaliTexts.h"

namespace {

// The digit count is only a minimum width: a larger value prints longer, so callers mask or shift
// to the field they want.
QString hx(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

// A zero time counts as not set and prints as nothing.
QString timeText(TDateTime t)
{
    return t == 0 ? QString() : DateTimeToQDateTime(t).toString(QStringLiteral("HH:mm:ss.zzz"));
}

// Random-address search record: the random address, the gear's own address, the one given.
QString describeRA(uint32_t low, uint32_t high)
{
    QString t = QStringLiteral("SA=0x") + hx(low & 0xFFFFFF, 6);
    // The top byte of the low word is the gear's own address byte, and shifting out bit 0 gives
    // its number: low 0x0B123456 reads as SA=0x123456 with SHORT=0x0B (A5). 0xFF is shown as MASK,
    // and other bytes that are no short address get the (!!!) mark.
    const uint32_t own = low >> 24;
    if (TDaliLamp::IsShortAddrByte(int32_t(own)))
        t += QStringLiteral(", SHORT=0x") + hx(own, 2) + QStringLiteral(" (A%1)").arg(own >> 1);
    else if (own == 0xFF)
        t += QStringLiteral(", SHORT= (MASK)");
    else
        t += QStringLiteral(", SHORT=0x") + hx(own, 2) + QStringLiteral(" (!!!)");
    // Here 0xFF means that no address was given, so nothing is added.
    const uint32_t given = high >> 24;
    if (TDaliLamp::IsShortAddrByte(int32_t(given)))
        t += QStringLiteral(" <<0x") + hx(given, 2) + QStringLiteral(" (A%1)").arg(given >> 1);
    else if (given < 0xFF)
        t += QStringLiteral(" <<0x") + hx(given, 2) + QStringLiteral("(!!!)");
    return t;
}

// Short-address scan record: used, read or the step that failed, device type, curve, groups.
QString describeSA(uint32_t low, uint32_t high)
{
    // For example, low 0x00D60003 gives "[Used][Rd]DT6,LIN,Gr:0003,".
    QString t;
    if (low & 0x800000)
        t += QStringLiteral("[Used]");
    // The error is looked at only while the read bit is clear. The top byte of the high word is
    // printed whole, its marker bit included, so 0x83 there shows as [Err83]. With neither bit
    // set, no tag appears.
    if (low & 0x400000)
        t += QStringLiteral("[Rd]");
    else if (high & 0x80000000u)
        t += QStringLiteral("[Err") + hx(high >> 24, 2) + QStringLiteral("]");
    // The type is a 4-bit field, and its values 14 and 15 print no type at all.
    const uint32_t type = (low >> 16) & 0x0F;
    if (type < 14)
        t += QStringLiteral("DT%1,").arg(type);
    if (((low >> 20) & 3) == 1)
        t += QStringLiteral("LIN,");
    t += QStringLiteral("Gr:") + hx(low & 0xFFFF, 4) + QStringLiteral(",");
    return t;
}

// Forward record: target, result with the backward byte, DTR preset, the frame, the read-back.
QString describeFWD(uint32_t low, uint32_t high)
{
    // Without this test an empty record would be described as a waiting frame to address byte 00.
    if (low == 0 && high == 0)
        return QString();
    // This bit changes the layout of the record. In a 24-bit frame, bits 16 to 23 of the low word
    // are the first frame byte instead of a device type, and the upper half of the high word is a
    // two-byte preset instead of one DTR byte and the read-back.
    const bool frame24 = low & 0x1000000;
    QString t;
    if (frame24) {
        const QString target = DaliRCTargetToStr(low);
        t += QStringLiteral("[") + (target.isEmpty() ? QStringLiteral("FWD24") : target) + QStringLiteral("]");
    } else {
        const QString target = DaliAddrByteToStr(int32_t((low >> 8) & 0xFF));
        t += QStringLiteral("[") + (target.isEmpty() ? QStringLiteral("FWD16") : target) + QStringLiteral("]");
        if (const uint32_t dt = (low >> 16) & 0xFF)
            t += QStringLiteral("DT%1;").arg(dt);
    }
    const QString backward = hx(high & 0xFF, 2) + QStringLiteral("); ");
    // The top four bits hold the result, with one bit per outcome. A combination such as 3 matches
    // no case and falls to the default, which prints the lower 16 bits of the high word instead of
    // just the backward byte.
    switch (low >> 28) {
    case 0:
        t += QStringLiteral(">>WAIT; ");
        break;
    case 1:
        t += QStringLiteral("<<NOBWD(0x") + backward;
        break;
    case 2:
        t += QStringLiteral("<<BWD(0x") + backward;
        break;
    case 4:
        t += QStringLiteral("<<COLL(0x") + backward;
        break;
    case 8:
        t += QStringLiteral("<<BUSERR(0x") + backward;
        break;
    default:
        t += QStringLiteral("<<??") + QStringLiteral("?(0x") + hx(high & 0xFFFF, 4) + QStringLiteral("); ");
        break;
    }
    if (low & 0x2000000) {
        if (!frame24) {
            t += QStringLiteral("DTR=0x") + hx((high >> 16) & 0xFF, 2) + QStringLiteral(";");
        } else {
            // The last two frame bytes decide which register pair the 16-bit preset is labelled
            // as.
            const uint32_t f = low & 0xFFFF;
            t += (f >= 0xFE19 && f <= 0xFE1C ? QStringLiteral("DTR2,1=0x") : QStringLiteral("DTR1,0=0x")) +
                 hx(high >> 16, 4) + QStringLiteral(";");
        }
    }
    t += QStringLiteral("FWD=0x") + (frame24 ? hx(low & 0xFFFFFF, 6) : hx(low & 0xFFFF, 4)) + QStringLiteral(";");
    // In a 24-bit record this byte belongs to the preset, so the read-back exists only for 16-bit
    // frames, and a zero is not shown.
    if (!frame24 && (high >> 24))
        t += QStringLiteral("B1Q=0x") + hx(high >> 24, 2) + QStringLiteral(";");
    // As an example, low 0x22060B90 with high 0x00FF00E4 gives, after the target,
    // "DT6;<<BWD(0xE4); DTR=0xFF;FWD=0x0B90;".
    return t;
}

// A controller table record: known, flag, and what drives the gear.
QString describeMB2(uint16_t r)
{
    // Bit 5 has to be tested before bit 0, because with bit 5 set the low five bits are a number
    // and bit 0 is part of it. So 0x00A3 reads [K][-][Local #3], 0x0BA2 reads [K][-][M A5/#2], and
    // 0x0087, with bit 5 clear, reads [K][-][Group G3].
    QString t = hx(r, 4) + QStringLiteral(" ");
    if (r == 0)
        return t;
    t += (r & 0x80) ? QStringLiteral("[K]") : QStringLiteral("[-]");
    t += (r & 0x40) ? QStringLiteral("[L]") : QStringLiteral("[-]");
    if (r & 0x20) {
        if (r & 0x100)
            t += QStringLiteral("[M A%1/#%2]").arg((r >> 9) & 63).arg(r & 31);
        else
            t += QStringLiteral("[Local #%1]").arg(r & 31);
    } else if (r & 0x01) {
        t += QStringLiteral("[Group G%1]").arg((r >> 1) & 15);
    } else {
        t += QStringLiteral("[-]");
    }
    return t;
}

// Serves as the heading of the lamp grid's record column, so the state of the table is seen
// together with its records.
QString mb2StateText(int32_t status)
{
    switch (status) {
    case 0:
        return QStringLiteral("MB2:LASTSAVE");
    case 1:
        return QStringLiteral("MB2:Reading");
    case 2:
        return QStringLiteral("MB2:Read");
    case 3:
        return QStringLiteral("MB2:Change");
    case 4:
        return QStringLiteral("MB2:Writting");
    case -1:
        return QStringLiteral("MB2:Init");
    default:
        return QStringLiteral("MB2:?");
    }
}

} // namespace

TDaliGrid TDALISEARCH::RCShowInGrid() const
{
    TDaliGrid g;
    g.header = {QString(), QStringLiteral("Data0-Data7[]"), QStringLiteral("Data"), QStringLiteral("Popis[]")};
    // Three fixed rows come before the 64 cache records.
    g.rows.reserve(67);
    g.rows.push_back({QStringLiteral("RCFlash"),
                      QStringLiteral("FlashingState: 0x") + hx(Flash.RCFlash_FlashingState, 8),
                      QStringLiteral("0x") + hx(Flash.RCFlashData[2], 8) + hx(Flash.RCFlashData[1], 8),
                      QStringLiteral("Time: ") + timeText(Flash.RCFlashTime)});
    g.rows.push_back({QStringLiteral("Spec"), QStringLiteral("RCSpecType: ") + hx(uint32_t(RCSpecType), 2),
                      QStringLiteral("0x") + hx(RCSpecData[1], 8) + hx(RCSpecData[0], 8),
                      QStringLiteral("Time: ") + timeText(RCSpecTime)});
    g.rows.push_back({QStringLiteral("RCache"), QStringLiteral("RCType: %1").arg(RCType),
                      QStringLiteral("RecRead: %1").arg(RCRecRead),
                      QStringLiteral("Time: ") + timeText(RCLastRecTime)});
    // Each record is shown twice, as single bytes and as one 64-bit number with the high word
    // first.
    for (int32_t i = 0; i < 64; ++i) {
        const uint32_t low = RCache[size_t(i)].low, high = RCache[size_t(i)].high;
        QStringList bytes;
        for (int32_t k = 0; k < 8; ++k)
            bytes << hx(RCGetDataByte(i, k), 2);
        // The same bits mean different things for each cache type, so RCType picks the decoder.
        // Any other type leaves the description empty.
        QString desc;
        if (RCType == 1)
            desc = describeRA(low, high);
        else if (RCType == 2)
            desc = describeSA(low, high);
        else if (RCType == 3)
            desc = describeFWD(low, high);
        g.rows.push_back(
            {QString::number(i), bytes.join(QLatin1Char(',')), QStringLiteral("0x") + hx(high, 8) + hx(low, 8), desc});
    }
    return g;
}

TDaliGrid TDaliBusModel::LampsToGrid()
{
    // Keep this ahead of the header and the rows, which read Mem6Status and MB2CGConfig.
    DaliACMB2.AnalyseMem6();
    TDaliGrid g;
    g.header = {QStringLiteral("No."),
                QStringLiteral("SA"),
                QStringLiteral("CfgState"),
                QStringLiteral("Group/RdGroup"),
                mb2StateText(DaliACMB2.Mem6Status),
                QStringLiteral("Description")};
    g.rows.reserve(Lamps.size());
    for (const TDaliLamp &l : Lamps) {
        QString sa = QStringLiteral("0x") + hx(l.ShortAddr, 2) + QStringLiteral(" ") + DaliAddrByteToStr(l.ShortAddr);
        if (l.ShortAddr == DaliSlot::Moved && l.index < DaliSlot::Group0) {
            // The gear that left this address for another slot, not yet written.
            const uint8_t here = uint8_t(2 * l.index + 1);
            // The slot's own address byte is compared with the old address of the other slots. For
            // slot 5 that byte is 0x0B, so a lamp in slot 9 with OldShortAddr 0x0B adds "(A9)"
            // here.
            for (const TDaliLamp &m : Lamps)
                if (m.index != l.index && m.index < DaliSlot::Group0 && m.OldShortAddr == here)
                    sa += QStringLiteral(" (A%1)").arg(m.index);
        }
        // This is the other side of a move: the lamp's own row shows the address it had before,
        // for example "<<0x0B A5".
        if (TDaliLamp::IsShortAddrByte(l.OldShortAddr))
            sa += QStringLiteral("<<0x") + hx(l.OldShortAddr, 2) + QStringLiteral(" A%1").arg(l.OldShortAddr >> 1);
        QString state = TDaliLamp::StateGridText(l.ConfigState);
        if (l.BWDCollCount > 0)
            state += QStringLiteral(" (%1)").arg(l.BWDCollCount);
        const QString groups = DaliGroupsToStr(l.GetGroups(false), true, true) + QStringLiteral(" / ") +
                               DaliGroupsToStr(l.GetGroups(true), true, true);
        g.rows.push_back({QString::number(l.index), sa, state, groups, describeMB2(l.MB2CGConfig), l.Name});
    }
    return g;
}

bool TDALISEARCH::RCFWDWriteByStr(const QString &text)
{
    // A text that is not a whole batch leaves the last one alone instead of sending it again.
    if (!RCFWDCreateByStr(-1, text))
        return false;
    // Runs only on a batch that was just created in full, and before the search state is set.
    RCFWDProcess(true);
    SetProgress(0, 0, 100, QStringLiteral("DALIConfig/Writing"));
    // Cleared before the new state is set, so that the state starts with the counter at zero.
    SearchCFG = 0;
    SetSearchState(0x70201);
    // True means that the batch was accepted and the search state set. The result of the write is
    // not known at this point.
    return true;
}
