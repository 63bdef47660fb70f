// The DALI driver's hardware diagnostics (temperatures, bus voltages, bit timings) read block by
// block into the controller object's buffer and decoded into rows, the free debug command of the
// service pages, and the machine's state line.
#include "devices/dali/DaliSearch.h"

#include "model/Element.h"
#include "model/Object.h"

#include <cstring>

namespace {

// Sixteen blocks, 0xD0 to 0xDF, of 16 bytes each: 8 bytes of receive time, then 8 data bytes.
constexpr int32_t DiagBufferSize = 256;

QString hx(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

} // namespace

// Only prepares the reading; stepDiag sends the requests once the state is 0x500. The buffer is
// sized first because storeDiagBlock drops a block that has no room in it.
void TDALISEARCH::dDiagRead()
{
    if (!DaliACObject)
        return;
    DaliACObject->MemSlaveDataResize(DiagBufferSize, 0);
    SearchCFG = 0;
    SetSearchState(0x500);
}

// With the buffer resized to 0, dDiagRows gives no rows and storeDiagBlock drops answers that
// still come in.
void TDALISEARCH::dDiagClear()
{
    if (DaliACObject)
        DaliACObject->MemSlaveDataResize(0, 0);
}

// Puts one answer into its 16-byte slot: block 0xD2 starts at byte 32, with its time there and its
// data from byte 40.
void TDALISEARCH::storeDiagBlock(uint8_t block, uint32_t low, uint32_t high)
{
    if (!DaliACObject || block < 0xD0 || block > 0xDF)
        return;
    TBytes &b = DaliACObject->MemSlaveData;
    const size_t at = size_t(block - 0xD0) * 16;
    if (b.size() < at + 16)
        return;
    // The time also marks the block as received, since dDiagRows takes a slot with eight zero time
    // bytes as empty.
    const double t = Now();
    std::memcpy(&b[at], &t, 8);
    // The lowest byte goes first, whatever the host's byte order: a low word of 0x11223344 puts
    // 0x44 at offset 8. The u16 reader in dDiagRows depends on this order.
    for (int32_t k = 0; k < 4; ++k) {
        b[at + 8 + size_t(k)] = uint8_t(low >> (8 * k));
        b[at + 12 + size_t(k)] = uint8_t(high >> (8 * k));
    }
}

// Sends at most one block request per call, and only while Volny() allows it. State 0x500 is the
// start, 0x5D0 to 0x5DF stand for the request of blocks 0xD0 to 0xDF, and 0x5FF ends the reading.
void TDALISEARCH::stepDiag()
{
    if (!Volny())
        return;
    // Bytes 12 and 13 of the buffer are data bytes 4 and 5 of block 0xD0, the low half of the mask
    // shown by dDiagRows. It is read anew in each step because it arrives only with the answer to
    // the first request.
    const uint32_t mask = DaliACObject ? uint32_t(DaliACObject->MemSlaveDataGetValue(12, 2)) : 0;
    int32_t a = AState;
    if (a == 0x500) {
        // A driver below 0x0500 is asked for no block and goes straight to the end.
        a = DaliDrvVersion >= 0x0500 ? 0x5D0 : 0x5FF;
    } else if (a >= 0x5D0 && a <= 0x5DF) {
        // Moves on to the next block whose mask bit is set. With mask 0x00C5 the states run 0x5D0,
        // 0x5D2, 0x5D6, 0x5D7 and then end. The range test stops the search at 0x5E0 when no
        // higher bit is set.
        do
            ++a;
        while (a <= 0x5DF && !(mask >> (a & 0x0F) & 1));
        if (a > 0x5DF)
            a = 0x5FF;
    }
    AState = a;
    if (a < 0x5F0) {
        // The block number is the top byte, so block 0xD2 is asked for with 0xD201001E. The cast
        // before the shift keeps a value above 0x7F out of the sign bit of an int.
        SendDaliCmd(uint32_t(0xD0 + (a & 0x0F)) << 24 | 0x01 << 16 | 0x1E, false);
        SetProgress((a & 0x1F) + 1, 0, 100, QStringLiteral("DALIConfig/Working"));
        return;
    }
    // A reading started through SetSearchState is closed by SearchFinish when SearchAState is set;
    // otherwise clearing AState is enough to leave the diagnostic states.
    if (SearchAState != 0)
        SearchFinish(false);
    else
        AState = 0;
}

// Turns the buffer into display rows. A block that has not arrived gives one row with its number
// and raw bytes; a received block gives a row for each decoded value, each a copy of the block's
// head row with the value's fields filled in.
std::vector<TDaliDiagRow> TDALISEARCH::dDiagRows() const
{
    std::vector<TDaliDiagRow> rows;
    if (!DaliACObject || DaliACObject->MemSlaveData.size() < 16)
        return rows;
    const TBytes &buf = DaliACObject->MemSlaveData;
    const size_t blocks = buf.size() / 16;
    // The time is tested byte by byte, so no double has to be built from an empty slot.
    auto received = [&](size_t j) {
        for (size_t k = 0; k < 8; ++k)
            if (buf[16 * j + k])
                return true;
        return false;
    };
    // The supply voltage is found before the loop because blocks 0xD2 and 0xD3 scale their
    // readings by it. Data byte 3 of block 0xD2 counts 16 mV steps, so 206 gives 3296 mV; until
    // that block arrives 3300 mV is assumed.
    int32_t vdd = 3300;
    if (blocks > 2 && received(2))
        vdd = 16 * buf[16 * 2 + 8 + 3];
    // Taken once, so that the ages of all blocks refer to the same moment.
    const double now = Now();
    for (size_t j = 0; j < blocks; ++j) {
        const uint8_t *d = &buf[16 * j + 8];
        TDaliDiagRow head;
        head.recId = hx(uint32_t(0xD0 + j), 2);
        if (received(j)) {
            double t = 0;
            std::memcpy(&t, &buf[16 * j], 8);
            // Times are counted in days, hence the factor 86400 to get seconds. A block up to 30
            // seconds old is shown as new.
            head.recId += ((now - t) * 86400.0 <= 30.0 ? QStringLiteral(": new  ") : QStringLiteral(": old  ")) +
                          DateTimeToQDateTime(t).toString(QStringLiteral("HH:mm:ss.zzz"));
        } else {
            head.recId += QStringLiteral(": ---   ------------ ");
        }
        for (int32_t k = 0; k < 8; ++k)
            head.recData += hx(d[k], 2) + QStringLiteral(" ");
        if (!received(j)) {
            rows.push_back(head);
            continue;
        }
        // raw is shown in decimal and, for its low byte only, in hex: 300 reads "300 (0x2C)". The
        // mask keeps the hex part at two digits, as hx pads but does not cut.
        auto row = [&](const QString &name, const QString &value, int32_t raw, const QString &desc) {
            TDaliDiagRow r = head;
            r.name = name;
            r.value = value;
            r.raw = QStringLiteral("%1 (0x%2)").arg(raw).arg(hx(uint32_t(raw) & 0xFF, 2));
            r.desc = desc;
            rows.push_back(r);
        };
        // The low byte comes first: 0x05 followed by 0x01 is 0x0105, or 261. k may be at most 6,
        // since the block has 8 data bytes.
        auto u16 = [&](int32_t k) { return int32_t(d[k] | d[k + 1] << 8); };
        // Reads the byte as two's complement, so 0xF6 is -10.
        auto s8 = [&](int32_t k) { return int32_t(int8_t(d[k])); };
        // Scales an 8-bit reading to the supply voltage: 128 at 3300 mV gives 1650 mV.
        auto mv = [&](int32_t raw) { return raw * vdd / 256; };
        const int32_t block = int32_t(0xD0 + j);
        switch (block) {
        case 0xD0:
            // The high byte is printed first, so the bytes 00 05 appear as "05,00".
            row(QStringLiteral("DaliDrv_Ver"), hx(d[1], 2) + QStringLiteral(",") + hx(d[0], 2), u16(0),
                QStringLiteral("uplna verze driveru DALI"));
            if (u16(2))
                row(QStringLiteral("DaliDrv_X - rezerva"), QString::number(u16(2)), u16(2), QString());
            // All four mask bytes are printed, while the raw field holds the low 16 bits. Only the
            // top byte needs the cast, as its shift by 24 could reach the sign bit.
            row(QStringLiteral("Diag. mask"), hx(uint32_t(d[4] | d[5] << 8 | d[6] << 16 | uint32_t(d[7]) << 24), 8),
                u16(4), QStringLiteral("rozsah podporovany diag hodnot"));
            break;
        case 0xD1:
            row(QStringLiteral("TempCPU [st.C]"), QString::number(s8(0)), d[0], QString());
            // The second temperature also carries its 16-bit converter reading from bytes 2 and 3
            // in the description.
            row(QStringLiteral("TempDaliPwr [st.C]"), QString::number(s8(1)), d[1],
                QStringLiteral("ADC16b: 0x") + hx(uint32_t(u16(2)), 4));
            row(QStringLiteral("TempDaliPwr - switch On [st.C]"), QString::number(s8(4)), d[4],
                QStringLiteral("teplota pro opetovne zapnuti"));
            row(QStringLiteral("TempDaliPwr - switch Off [st.C]"), QString::number(s8(5)), d[5],
                QStringLiteral("teplota pro vypnuti pro prehrati"));
            row(QStringLiteral("BusPowerDownTime [ms]"), QString::number(u16(6)), u16(6),
                QStringLiteral("doba sbernice ve stavu LOW"));
            break;
        case 0xD2: {
            row(QStringLiteral("VDD: [mV]"), QString::number(16 * d[3]), d[3], QStringLiteral(" (16mV/bit)"));
            // Zero in byte 0 means that no converter measures the bus, so the case ends here and
            // the voltage rows are left out. The supply row above is shown either way.
            if (d[0] == 0) {
                row(QStringLiteral("UDPWR: ADCMulti (delic napeti):"), QStringLiteral("neni podporovano"), d[0],
                    QStringLiteral("not used ADC"));
                break;
            }
            // Byte 1 gives the divider in sixteenths. It is kept as an integer times 10000: 40
            // becomes 25000 and is shown as 2.5.
            const int32_t divider = d[1] * 10000 / 16;
            row(QStringLiteral("UDPWR: ADCMulti (delic napeti):"), QString::number(divider / 10000.0), d[1],
                QStringLiteral("used ADC") + QString::number(d[0]));
            // The percentage divides by 255 and the voltage by 256, so a full reading of 255 shows
            // 100% but 3287 mV at a supply of 3300 mV.
            row(QStringLiteral("UDPWR: 8bitADC [mV]"), QString::number(mv(d[2])), d[2],
                QStringLiteral(" (%1% Vdd)").arg(d[2] * 100 / 255));
            // Multiplies the reading back up by the divider: 1650 mV with 25000 gives 4125 mV.
            row(QStringLiteral("UDPWR: vypocet [mV]"), QString::number(int64_t(mv(d[2])) * divider / 10000), d[2],
                QStringLiteral(" prepocteno pres ADCMulti"));
            row(QStringLiteral("UDPWR-OFF: 8bitADC [mV]"), QString::number(mv(d[4])), d[4],
                QStringLiteral("Napeti sbernice pri vypnutem zdroji"));
            row(QStringLiteral("UDPWR-STOP: 8bitADC [mV]"), QString::number(mv(d[5])), d[5],
                QStringLiteral("Napeti sbernice pri poslednim stop bitu"));
            row(QStringLiteral("UDPWR-MIN: 8bitADC [mV]"), QString::number(mv(d[6])), d[6],
                QStringLiteral("Minimalni napeti sbernice pri beznem provozu"));
            row(QStringLiteral("UDPWR-MAX: 8bitADC [mV]"), QString::number(mv(d[7])), d[7],
                QStringLiteral("Maximalni napeti sbernice pri beznem provozu"));
            break;
        }
        case 0xD3: {
            QString bits;
            // Runs from bit 7 down so that the digits stand in the order of the names in the row
            // title: 0x41 has DALION and RX1 set.
            for (int32_t b = 7; b >= 0; --b)
                bits += (d[0] >> b & 1) ? QStringLiteral("1 ") : QStringLiteral("0 ");
            row(QStringLiteral("GPIOState = CDEN,DALION,RX3,CD,TXIN,TXOUT,RX2,RX1"), bits, d[0],
                QStringLiteral("PC11,PA12,PC9,PC8,PC7,PC6,PA1,PA0"));
            const char *names[4] = {"UDRX-OFF: 8bitADC [mV]", "UDRX-STOP: 8bitADC [mV]", "UDRX-MIN: 8bitADC [mV]",
                                    "UDRX-MAX: 8bitADC [mV]"};
            const char *descs[4] = {"Napeti DALI_RX pri vypnutem zdroji", "Napeti DALI_RX pri poslednim stop bitu",
                                    "Minimalni napeti DALI_RX  pri beznem provozu",
                                    "Maximalni napeti DALI_RX  pri beznem provozu"};
            // Bytes 4 to 7 follow the order of the two name tables, so these must be changed
            // together.
            for (int32_t k = 0; k < 4; ++k)
                row(QString::fromLatin1(names[k]), QString::number(mv(d[4 + k])), d[4 + k],
                    QString::fromLatin1(descs[k]));
            break;
        }
        // Both blocks have the same layout and differ only in the prefix and the halfbit name.
        case 0xD4:
        case 0xD5: {
            const QString p = block == 0xD4 ? QStringLiteral("DTX: ") : QStringLiteral("DRX: ");
            row(p + QStringLiteral("Timer clk [ns]:"), QString::number(u16(0)), u16(0),
                QStringLiteral("rozliseni pouziteho casovace (500ns => 2MHz)"));
            row(p + (block == 0xD4 ? QStringLiteral("TXTE") : QStringLiteral("RXTE")) +
                    QStringLiteral(" - halfbit [us]:"),
                QString::number(u16(2)), u16(2), QStringLiteral("delka zakladniho halfbitu"));
            const char *names[4] = {"TXDEALYL [us]:", "TXDEALYH [us]:", "TXTECORRL [us]:", "TXTECORRH [us]:"};
            const char *descs[4] = {"korekce zpozdeni spadove hrany", "korekce zpozdeni nabezne hrany",
                                    "korekce casu pro aktivni uroven", "korekce casu pro klidovou uroven"};
            for (int32_t k = 0; k < 4; ++k)
                if (d[4 + k])
                    row(p + QString::fromLatin1(names[k]), QString::number(s8(4 + k)), d[4 + k],
                        QString::fromLatin1(descs[k]));
            break;
        }
        case 0xD6: {
            const char *names[4] = {"DRXECHO: halfbit Low [us]:", "DRXECHO: halfbit High [us]:",
                                    "DRXECHO: twohalfbit Low [us]:", "DRXECHO: twohalfbit High [us]:"};
            // Each value is a 16-bit count of 500 ns steps: 833 gives 416 us, rounded down. The
            // first two are for one halfbit, the last two for two.
            for (int32_t k = 0; k < 4; ++k)
                row(QString::fromLatin1(names[k]), QString::number(u16(2 * k) * 500 / 1000), u16(2 * k),
                    k < 2 ? QStringLiteral("1xTE (333-500us)") : QStringLiteral("2xTE (666-1000us)"));
            break;
        }
        case 0xD7: {
            struct Item {
                const char *name, *desc;
                bool onlySet;
            };
            const Item items[8] = {
                {"TXMEAS: T->B->R FALL [us]:", "zpozdeni reakce RX pri stazeni sbernice", false},
                {"TXMEAS: T->B FALL [us]:", "zpozdeni stazeni sbernice", true},
                {"TXMEAS: T->B->R RISE [us]:", "zpozdeni reakce RX pri uvolneni sbernice", false},
                {"TXMEAS: T->B RISE [us]:", "zpozdeni uvolneni sbernice", true},
                {"TXMEAS: Tstop->B->R RISE [us]:", "zpozdeni reakce RX pri uvolneni sbernice STOPBIT", false},
                {"TXMEAS: Tstop->B RISE [us]:", "zpozdeni uvolneni sbernice STOPBIT", true},
                {"TXMEAS: TxRxLostFall:", "pocet chybejicich reakci RX na zmenu TX", false},
                {"TXMEAS: ???:", "", false},
            };
            for (int32_t k = 0; k < 8; ++k)
                if (!items[k].onlySet || d[k])
                    row(QString::fromLatin1(items[k].name), QString::number(d[k]), d[k],
                        QString::fromLatin1(items[k].desc));
            break;
        }
        default:
            // Blocks 0xD8 to 0xDF have no names here, so their data is shown as two rows of two
            // 16-bit words.
            for (int32_t k = 0; k < 2; ++k)
                row(QStringLiteral("Diag.X"),
                    hx(uint32_t(u16(4 * k)), 4) + QStringLiteral(",") + hx(uint32_t(u16(4 * k + 2)), 4), d[4 * k],
                    QString());
            break;
        }
    }
    return rows;
}

// Replaces only the bits in bitmask: 0xAAAAAAAA with mask 0xFF00 and value 0x1234 becomes
// 0xAAAA12AA. Returns the new word, or 0 for an index outside 0-2.
uint32_t TDALISEARCH::dbgSetCmd(int32_t index, uint32_t bitmask, uint32_t nValue)
{
    if (index < 0 || index > 2)
        return 0;
    uint32_t &w = dbgCmd[size_t(index)];
    w = (w & ~bitmask) | (nValue & bitmask);
    return w;
}

// Bytes are numbered through the three words from the lowest byte up, so index 5 is bits 8-15 of
// word 1. The upper 24 bits of bitmask come back unchanged in the result: mask 0x1F0F over byte
// 0xA7 gives 0x1F07.
uint32_t TDALISEARCH::dbgGetCmdByte(int32_t index, uint32_t bitmask) const
{
    if (index < 0 || index > 11)
        return 0;
    const uint32_t b = dbgCmd[size_t(index / 4)] >> (8 * (index % 4)) & 0xFF;
    return (bitmask & 0xFFFFFF00u) + (b & bitmask & 0xFF);
}

uint32_t TDALISEARCH::dbgSetCmdByte(int32_t index, uint32_t bitmask, uint32_t nValue)
{
    if (index < 0 || index > 11)
        return 0;
    const uint32_t shift = 8 * uint32_t(index % 4), m = (bitmask & 0xFF) << shift;
    uint32_t &w = dbgCmd[size_t(index / 4)];
    // The mask is applied after the shift, so bits of nValue above the byte cannot spill into its
    // neighbour.
    w = (w & ~m) | ((nValue << shift) & m);
    return dbgGetCmdByte(index, bitmask);
}

// Reads hex pairs from the text into the command bytes in order, so "1E0001D0" makes word 0 equal
// to 0xD001001E. A pair that is not hex stores 0, and a single digit at the end is ignored. Bytes
// past the end of the text keep their former values.
void TDALISEARCH::dbgCmdEdit(int32_t pindex, int32_t, const QString &sValue)
{
    if (pindex != 20)
        return;
    for (int32_t k = 0; k < 12 && 2 * k + 1 < sValue.size(); ++k) {
        bool ok = false;
        const uint32_t v = sValue.mid(2 * k, 2).toUInt(&ok, 16);
        dbgSetCmdByte(k, 0xFF, ok ? v : 0);
    }
}

// A request is remembered until SendCmdExt accepts it, so calls with false repeat the attempt. The
// words are taken at the moment of sending: an edit made while waiting goes out in place of the
// earlier content.
void TDALISEARCH::dbgProcess(bool newCmdSend)
{
    if (newCmdSend)
        dbgCmdWait = true;
    if (dbgCmdWait && SendCmdExt(-1, dbgCmd))
        dbgCmdWait = false;
}

void TDALISEARCH::GetDbgStateStr(int32_t, QString &text) const
{
    // The age in milliseconds is rounded up to seconds, so 1001 shows as 2s. It is widened first
    // so that adding 999 cannot overflow.
    text = QStringLiteral("AS: ") + hx(uint32_t(AState), 2) + QStringLiteral(" (") +
           QString::number((int64_t(StateAge) + 999) / 1000) + QStringLiteral("s) ") + QStringLiteral(" SAState: ") +
           QString::number(SearchAState, 16).toUpper() + QStringLiteral(" ShortAddr: ") +
           QString::number(SearchSHORT, 16).toUpper() + QStringLiteral(" Index: ") + QString::number(SearchINDEX) +
           QStringLiteral("   Rx:") + LastRxSlaveState;
    if (Prvek) {
        // The hold time is a moment counted in days; it is shown only while it lies ahead.
        const double left = (Prvek->CMDIHoldTime - Now()) * 86400.0;
        if (left > 0)
            text += QStringLiteral("(HoldTime:") + QString::number(left, 'f', 1) + QStringLiteral("s)");
    }
}
