// The DALI driver's hardware diagnostics (temperatures, bus voltages, bit timings) read block by
// block into the controller object's buffer and decoded into rows, and the free debug command of
// the service pages.
#include "devices/dali/DaliDiagMachine.h"

#include "devices/dali/DaliSearch.h"

#include "model/Element.h"
#include "model/Object.h"

#include <cstring>

namespace {

// Room for 16 slots of 16 bytes, one for each block number from 0xD0 to 0xDF.
constexpr int32_t DiagBufferSize = 256;

QString hx(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

} // namespace

// Starts a reading but sends nothing itself: Step does that from state 0x500 on. Without a
// controller object there is nowhere to store answers, so the state is left alone.
void TDaliDiagMachine::Read()
{
    if (!dali.DaliACObject)
        return;
    dali.DaliACObject->MemSlaveDataResize(DiagBufferSize, 0);
    dali.SearchCFG = 0;
    dali.SetSearchState(0x500);
}

// After this the size checks in StoreBlock and Rows find no room and no data, so a late answer is
// dropped.
void TDaliDiagMachine::Clear()
{
    if (dali.DaliACObject)
        dali.DaliACObject->MemSlaveDataResize(0, 0);
}

// Each block owns a fixed slot, found from its number alone, so answers may come in any order and
// a repeated one replaces the former. Block 0xD7 lies at bytes 112 to 127, with the time in the
// first half.
void TDaliDiagMachine::StoreBlock(uint8_t block, uint32_t low, uint32_t high)
{
    if (!dali.DaliACObject || block < 0xD0 || block > 0xDF)
        return;
    TBytes &b = dali.DaliACObject->MemSlaveData;
    const size_t at = size_t(block - 0xD0) * 16;
    // The whole slot must fit, since both copies below write without further checks.
    if (b.size() < at + 16)
        return;
    const double t = Now();
    // Rows copies these bytes back into a double in the same way, and takes any non-zero byte
    // among them as the sign that the block has arrived.
    std::memcpy(&b[at], &t, 8);
    // Splits both words with the lowest byte first, which is the order that u16 in TDiagBlock
    // expects.
    for (int32_t k = 0; k < 4; ++k) {
        b[at + 8 + size_t(k)] = uint8_t(low >> (8 * k));
        b[at + 12 + size_t(k)] = uint8_t(high >> (8 * k));
    }
}

// Carries the reading on by one request per call and returns at once while Volny() is false. The
// state holds the position: its low digit is the block, and values from 0x5F0 up mean that nothing
// is left to ask.
void TDaliDiagMachine::Step()
{
    if (!dali.Volny())
        return;
    // This is the support mask from block 0xD0: slot bytes 12 and 13 are its data bytes 4 and 5.
    // It decides which further blocks are asked for, so block 0xD0 has to be read first.
    const uint32_t mask = dali.DaliACObject ? uint32_t(dali.DaliACObject->MemSlaveDataGetValue(12, 2)) : 0;
    int32_t a = dali.AState;
    if (a == 0x500) {
        // Drivers older than 0x0500 skip the block requests altogether.
        a = dali.DaliDrvVersion >= 0x0500 ? 0x5D0 : 0x5FF;
    } else if (a >= 0x5D0 && a <= 0x5DF) {
        // Increments before testing, so the block just asked for is not asked again. With mask
        // 0x0009, state 0x5D0 leads to 0x5D3 and from there to the end.
        do
            ++a;
        while (a <= 0x5DF && !(mask >> (a & 0x0F) & 1));
        if (a > 0x5DF)
            a = 0x5FF;
    }
    dali.AState = a;
    if (a < 0x5F0) {
        // The block goes into the highest byte: state 0x5D4 sends 0xD401001E.
        dali.SendDaliCmd(uint32_t(0xD0 + (a & 0x0F)) << 24 | 0x01 << 16 | 0x1E, false);
        dali.SetProgress((a & 0x1F) + 1, 0, 100, QStringLiteral("DALIConfig/Working"));
        return;
    }
    // When a search state is active the search has to be finished as a whole; without one only the
    // step state is cleared.
    if (dali.SearchAState != 0)
        dali.SearchFinish(false);
    else
        dali.AState = 0;
}

namespace {

// One received block being decoded: its data bytes and the rows it adds, each starting from the
// block's head row.
struct TDiagBlock {
    // Points at the 8 data bytes behind the time, so valid indexes are 0 to 7.
    const uint8_t *d;
    int32_t vdd; // the supply voltage in mV the 8-bit readings are scaled by
    // The head row and the output list are references, so a block must not outlive the loop pass
    // in Rows that creates it.
    const TDaliDiagRow &head;
    std::vector<TDaliDiagRow> &rows;

    // Copies the head so that each value's row repeats the block number, time and raw bytes. The
    // hex part shows the low byte of raw, so 0x0105 reads "261 (0x05)".
    void row(const QString &name, const QString &value, int32_t raw, const QString &desc) const
    {
        TDaliDiagRow r = head;
        r.name = name;
        r.value = value;
        r.raw = QStringLiteral("%1 (0x%2)").arg(raw).arg(hx(uint32_t(raw) & 0xFF, 2));
        r.desc = desc;
        rows.push_back(r);
    }
    // Needs k + 1 to be within the block as well, so k is 6 at most.
    int32_t u16(int32_t k) const { return int32_t(d[k] | d[k + 1] << 8); }
    // Going through int8_t gives the sign: 0xFB becomes -5, while the raw column still shows 251.
    int32_t s8(int32_t k) const { return int32_t(int8_t(d[k])); }
    // A reading is a fraction of the supply voltage in 256 steps: 64 at 3300 mV is 825 mV.
    int32_t mv(int32_t raw) const { return raw * vdd / 256; }
};

// A decoded value's name and description.
struct TDiagItem {
    const char *name, *desc;
};

void diagVersion(const TDiagBlock &b)
{
    const uint8_t *d = b.d;
    b.row(QStringLiteral("DaliDrv_Ver"), hx(d[1], 2) + QStringLiteral(",") + hx(d[0], 2), b.u16(0),
          QStringLiteral("uplna verze driveru DALI"));
    // The reserve word gets a row only when the driver puts something in it.
    if (b.u16(2))
        b.row(QStringLiteral("DaliDrv_X - rezerva"), QString::number(b.u16(2)), b.u16(2), QString());
    // The cast of the top byte makes the whole expression unsigned, so a set bit 31 prints
    // correctly as eight digits.
    b.row(QStringLiteral("Diag. mask"), hx(uint32_t(d[4] | d[5] << 8 | d[6] << 16 | uint32_t(d[7]) << 24), 8), b.u16(4),
          QStringLiteral("rozsah podporovany diag hodnot"));
}

// Bytes 0, 1, 4 and 5 are signed degrees, so they go through s8, while the raw column keeps the
// unsigned byte. Bytes 2 and 3 hold the converter value and 6 and 7 the time the bus was low, both
// as 16-bit words.
void diagTemperatures(const TDiagBlock &b)
{
    const uint8_t *d = b.d;
    b.row(QStringLiteral("TempCPU [st.C]"), QString::number(b.s8(0)), d[0], QString());
    b.row(QStringLiteral("TempDaliPwr [st.C]"), QString::number(b.s8(1)), d[1],
          QStringLiteral("ADC16b: 0x") + hx(uint32_t(b.u16(2)), 4));
    b.row(QStringLiteral("TempDaliPwr - switch On [st.C]"), QString::number(b.s8(4)), d[4],
          QStringLiteral("teplota pro opetovne zapnuti"));
    b.row(QStringLiteral("TempDaliPwr - switch Off [st.C]"), QString::number(b.s8(5)), d[5],
          QStringLiteral("teplota pro vypnuti pro prehrati"));
    b.row(QStringLiteral("BusPowerDownTime [ms]"), QString::number(b.u16(6)), b.u16(6),
          QStringLiteral("doba sbernice ve stavu LOW"));
}

// Shows the supply voltage in any case, but the bus voltages only if byte 0 names a converter.
void diagSupply(const TDiagBlock &b)
{
    const uint8_t *d = b.d;
    b.row(QStringLiteral("VDD: [mV]"), QString::number(16 * d[3]), d[3], QStringLiteral(" (16mV/bit)"));
    if (d[0] == 0) {
        b.row(QStringLiteral("UDPWR: ADCMulti (delic napeti):"), QStringLiteral("neni podporovano"), d[0],
              QStringLiteral("not used ADC"));
        return;
    }
    // One unit of byte 1 is a sixteenth, or 625 in this scale: 24 gives 15000, shown as 1.5. The
    // scaling keeps the fraction that a plain integer division by 16 would lose.
    const int32_t divider = d[1] * 10000 / 16;
    b.row(QStringLiteral("UDPWR: ADCMulti (delic napeti):"), QString::number(divider / 10000.0), d[1],
          QStringLiteral("used ADC") + QString::number(d[0]));
    b.row(QStringLiteral("UDPWR: 8bitADC [mV]"), QString::number(b.mv(d[2])), d[2],
          QStringLiteral(" (%1% Vdd)").arg(d[2] * 100 / 255));
    // The product is divided by the scale only at the end: 825 mV with 15000 gives 1237 mV,
    // rounded down.
    b.row(QStringLiteral("UDPWR: vypocet [mV]"), QString::number(int64_t(b.mv(d[2])) * divider / 10000), d[2],
          QStringLiteral(" prepocteno pres ADCMulti"));
    static const TDiagItem items[4] = {
        {"UDPWR-OFF: 8bitADC [mV]", "Napeti sbernice pri vypnutem zdroji"},
        {"UDPWR-STOP: 8bitADC [mV]", "Napeti sbernice pri poslednim stop bitu"},
        {"UDPWR-MIN: 8bitADC [mV]", "Minimalni napeti sbernice pri beznem provozu"},
        {"UDPWR-MAX: 8bitADC [mV]", "Maximalni napeti sbernice pri beznem provozu"},
    };
    // Table entry k belongs to data byte 4 + k, so the order of the table is the order in the
    // block.
    for (int32_t k = 0; k < 4; ++k)
        b.row(QString::fromLatin1(items[k].name), QString::number(b.mv(d[4 + k])), d[4 + k],
              QString::fromLatin1(items[k].desc));
}

// Shows the pin states of byte 0 and the four receiver voltages of bytes 4 to 7. The voltages use
// the supply found by Rows, or its default of 3300 mV if block 0xD2 is absent.
void diagReceiver(const TDiagBlock &b)
{
    const uint8_t *d = b.d;
    QString bits;
    // The highest bit comes first to match the title, where CDEN is bit 7 and RX1 bit 0: 0x81
    // gives "1 0 0 0 0 0 0 1".
    for (int32_t k = 7; k >= 0; --k)
        bits += (d[0] >> k & 1) ? QStringLiteral("1 ") : QStringLiteral("0 ");
    b.row(QStringLiteral("GPIOState = CDEN,DALION,RX3,CD,TXIN,TXOUT,RX2,RX1"), bits, d[0],
          QStringLiteral("PC11,PA12,PC9,PC8,PC7,PC6,PA1,PA0"));
    static const TDiagItem items[4] = {
        {"UDRX-OFF: 8bitADC [mV]", "Napeti DALI_RX pri vypnutem zdroji"},
        {"UDRX-STOP: 8bitADC [mV]", "Napeti DALI_RX pri poslednim stop bitu"},
        {"UDRX-MIN: 8bitADC [mV]", "Minimalni napeti DALI_RX  pri beznem provozu"},
        {"UDRX-MAX: 8bitADC [mV]", "Maximalni napeti DALI_RX  pri beznem provozu"},
    };
    for (int32_t k = 0; k < 4; ++k)
        b.row(QString::fromLatin1(items[k].name), QString::number(b.mv(d[4 + k])), d[4 + k],
              QString::fromLatin1(items[k].desc));
}

// The transmitter's (0xD4) or the receiver's (0xD5) bit timing.
void diagTiming(const TDiagBlock &b, bool transmitter)
{
    const uint8_t *d = b.d;
    const QString p = transmitter ? QStringLiteral("DTX: ") : QStringLiteral("DRX: ");
    b.row(p + QStringLiteral("Timer clk [ns]:"), QString::number(b.u16(0)), b.u16(0),
          QStringLiteral("rozliseni pouziteho casovace (500ns => 2MHz)"));
    b.row(p + (transmitter ? QStringLiteral("TXTE") : QStringLiteral("RXTE")) + QStringLiteral(" - halfbit [us]:"),
          QString::number(b.u16(2)), b.u16(2), QStringLiteral("delka zakladniho halfbitu"));
    static const TDiagItem items[4] = {
        {"TXDEALYL [us]:", "korekce zpozdeni spadove hrany"},
        {"TXDEALYH [us]:", "korekce zpozdeni nabezne hrany"},
        {"TXTECORRL [us]:", "korekce casu pro aktivni uroven"},
        {"TXTECORRH [us]:", "korekce casu pro klidovou uroven"},
    };
    for (int32_t k = 0; k < 4; ++k)
        if (d[4 + k])
            b.row(p + QString::fromLatin1(items[k].name), QString::number(b.s8(4 + k)), d[4 + k],
                  QString::fromLatin1(items[k].desc));
}

// Four 16-bit times in 500 ns steps, converted to microseconds: 1667 gives 833. The multiplication
// comes first so that the division loses less than one microsecond.
void diagEcho(const TDiagBlock &b)
{
    static const char *const names[4] = {"DRXECHO: halfbit Low [us]:", "DRXECHO: halfbit High [us]:",
                                         "DRXECHO: twohalfbit Low [us]:", "DRXECHO: twohalfbit High [us]:"};
    for (int32_t k = 0; k < 4; ++k)
        b.row(QString::fromLatin1(names[k]), QString::number(b.u16(2 * k) * 500 / 1000), b.u16(2 * k),
              k < 2 ? QStringLiteral("1xTE (333-500us)") : QStringLiteral("2xTE (666-1000us)"));
}

void diagMeasured(const TDiagBlock &b)
{
    struct Item {
        const char *name, *desc;
        // Marks the values that get a row only when their byte is not 0.
        bool onlySet;
    };
    static const Item items[8] = {
        {"TXMEAS: T->B->R FALL [us]:", "zpozdeni reakce RX pri stazeni sbernice", false},
        {"TXMEAS: T->B FALL [us]:", "zpozdeni stazeni sbernice", true},
        {"TXMEAS: T->B->R RISE [us]:", "zpozdeni reakce RX pri uvolneni sbernice", false},
        {"TXMEAS: T->B RISE [us]:", "zpozdeni uvolneni sbernice", true},
        {"TXMEAS: Tstop->B->R RISE [us]:", "zpozdeni reakce RX pri uvolneni sbernice STOPBIT", false},
        {"TXMEAS: Tstop->B RISE [us]:", "zpozdeni uvolneni sbernice STOPBIT", true},
        {"TXMEAS: TxRxLostFall:", "pocet chybejicich reakci RX na zmenu TX", false},
        {"TXMEAS: ???:", "", false},
    };
    // Entry k describes data byte k, so an entry may not be removed without moving the others off
    // their bytes.
    for (int32_t k = 0; k < 8; ++k)
        if (!items[k].onlySet || b.d[k])
            b.row(QString::fromLatin1(items[k].name), QString::number(b.d[k]), b.d[k],
                  QString::fromLatin1(items[k].desc));
}

// Shows an unnamed block as four 16-bit words, two to a row, each word with its high byte first.
void diagOther(const TDiagBlock &b)
{
    for (int32_t k = 0; k < 2; ++k)
        b.row(QStringLiteral("Diag.X"),
              hx(uint32_t(b.u16(4 * k)), 4) + QStringLiteral(",") + hx(uint32_t(b.u16(4 * k + 2)), 4), b.d[4 * k],
              QString());
}

// Picks the decoder by block number. A new decoder needs its case here; without one the block
// falls to diagOther, as 0xD8 to 0xDF do now.
void diagBlockRows(int32_t block, const TDiagBlock &b)
{
    switch (block) {
    case 0xD0:
        return diagVersion(b);
    case 0xD1:
        return diagTemperatures(b);
    case 0xD2:
        return diagSupply(b);
    case 0xD3:
        return diagReceiver(b);
    case 0xD4:
    case 0xD5:
        return diagTiming(b, block == 0xD4);
    case 0xD6:
        return diagEcho(b);
    case 0xD7:
        return diagMeasured(b);
    default:
        return diagOther(b);
    }
}

} // namespace

// Walks over the slots in block order. Each gets a head row with number, age and raw bytes, which
// is shown alone for a block that has not arrived and otherwise passed to diagBlockRows as the
// base of its rows.
std::vector<TDaliDiagRow> TDaliDiagMachine::Rows() const
{
    std::vector<TDaliDiagRow> rows;
    if (!dali.DaliACObject || dali.DaliACObject->MemSlaveData.size() < 16)
        return rows;
    const TBytes &buf = dali.DaliACObject->MemSlaveData;
    const size_t blocks = buf.size() / 16;
    auto received = [&](size_t j) {
        for (size_t k = 0; k < 8; ++k)
            if (buf[16 * j + k])
                return true;
        return false;
    };
    // Found ahead of the loop, since the decoders need it when they scale. Index 43 is data byte 3
    // of block 0xD2: 200 there gives 3200 mV.
    int32_t vdd = 3300;
    if (blocks > 2 && received(2))
        vdd = 16 * buf[16 * 2 + 8 + 3];
    const double now = Now();
    for (size_t j = 0; j < blocks; ++j) {
        const uint8_t *d = &buf[16 * j + 8];
        TDaliDiagRow head;
        head.recId = hx(uint32_t(0xD0 + j), 2);
        if (received(j)) {
            double t = 0;
            std::memcpy(&t, &buf[16 * j], 8);
            // The difference of two day counts times 86400 is the age in seconds. A block exactly
            // 30 seconds old still counts as new.
            head.recId += ((now - t) * 86400.0 <= 30.0 ? QStringLiteral(": new  ") : QStringLiteral(": old  ")) +
                          DateTimeToQDateTime(t).toString(QStringLiteral("HH:mm:ss.zzz"));
        } else {
            head.recId += QStringLiteral(": ---   ------------ ");
        }
        for (int32_t k = 0; k < 8; ++k)
            head.recData += hx(d[k], 2) + QStringLiteral(" ");
        if (!received(j))
            rows.push_back(head);
        else
            diagBlockRows(int32_t(0xD0 + j), TDiagBlock{d, vdd, head, rows});
    }
    return rows;
}

// Bits outside bitmask keep their value, so a field can be changed alone: 0x12345678 with mask
// 0xFF and value 0x9A becomes 0x1234569A. An index outside 0-2 changes nothing and returns 0.
uint32_t TDaliDiagMachine::dbgSetCmd(int32_t index, uint32_t bitmask, uint32_t nValue)
{
    if (index < 0 || index > 2)
        return 0;
    uint32_t &w = dbgCmd[size_t(index)];
    w = (w & ~bitmask) | (nValue & bitmask);
    return w;
}

// Index 10 is bits 16-23 of word 2. The result also carries bitmask's own bits above the low byte,
// so a caller can have fixed bits put in front of the value.
uint32_t TDaliDiagMachine::dbgGetCmdByte(int32_t index, uint32_t bitmask) const
{
    if (index < 0 || index > 11)
        return 0;
    const uint32_t b = dbgCmd[size_t(index / 4)] >> (8 * (index % 4)) & 0xFF;
    return (bitmask & 0xFFFFFF00u) + (b & bitmask & 0xFF);
}

uint32_t TDaliDiagMachine::dbgSetCmdByte(int32_t index, uint32_t bitmask, uint32_t nValue)
{
    if (index < 0 || index > 11)
        return 0;
    // Only the low byte of bitmask counts. For index 6 with mask 0x0F and value 0x3C, just 0xC is
    // written, to bits 16-19 of word 1.
    const uint32_t shift = 8 * uint32_t(index % 4), m = (bitmask & 0xFF) << shift;
    uint32_t &w = dbgCmd[size_t(index / 4)];
    w = (w & ~m) | ((nValue << shift) & m);
    return dbgGetCmdByte(index, bitmask);
}

// Answers only to pindex 20. The first pair of digits is the lowest byte of word 0, so "410000FF"
// is stored as 0xFF000041.
void TDaliDiagMachine::dbgCmdEdit(int32_t pindex, int32_t, const QString &sValue)
{
    if (pindex != 20)
        return;
    // Stops after 12 bytes or at the last complete pair. A shorter text leaves the remaining bytes
    // as they were, and a pair that is not hex writes 0.
    for (int32_t k = 0; k < 12 && 2 * k + 1 < sValue.size(); ++k) {
        bool ok = false;
        const uint32_t v = sValue.mid(2 * k, 2).toUInt(&ok, 16);
        dbgSetCmdByte(k, 0xFF, ok ? v : 0);
    }
}

// Call with true to ask for sending and with false to repeat a pending attempt. dbgCmdWait holds
// the request until SendCmdExt returns true; a second request before that does not queue another
// command, as there is one flag and one set of words.
void TDaliDiagMachine::dbgProcess(bool newCmdSend)
{
    if (newCmdSend)
        dbgCmdWait = true;
    if (dbgCmdWait && dali.SendCmdExt(-1, dbgCmd))
        dbgCmdWait = false;
}
