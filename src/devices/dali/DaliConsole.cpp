/*
 * Builds 16-bit DALI command words from list rows and writes them as driver commands into a
 * controller object's buffer. The row builders and the parsers share one convention: the hex
 * digits at the start of a row are its value, and the rest is only there to be read. Word merges
 * the two parsed rows with ArcValue, DtrValue or SearchAddr, and Send takes that word, advances
 * Sequence, fills the buffer and logs the frame. Nothing here waits for a reply.
 */
#include "devices/dali/DaliConsole.h"

#include "devices/dali/DaliTexts.h"
#include "model/DeviceWork.h"
#include "model/Memory.h"
#include "model/Object.h"

namespace {

QString hex(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

// Bit 8 asks for the command with this opcode rather than an arc power level. The trimmed result
// lets callers treat a blank name as no name.
QString opcodeName(int32_t dt, int32_t op)
{
    QString name;
    DaliCmdToStr(name, dt, 0x100u | uint32_t(op), DaliStr::Name);
    return name.trimmed();
}

} // namespace

QStringList TDaliConsole::AddressRows()
{
    QStringList rows{QStringLiteral("FE - BroadCast")};
    // Group addresses are even bytes from 0x80 to 0x9E, so group 3 is row 86. Bit 0 stays clear
    // here, and Word sets it for commands.
    for (int32_t g = 0; g < 16; ++g)
        rows << hex(uint32_t(0x80 + 2 * g), 2) + QStringLiteral(" - Group %1").arg(g);
    for (int32_t n = 0; n < 64; ++n)
        rows << hex(uint32_t(2 * n), 2) + QStringLiteral(" - Address %1").arg(2 * n);
    return rows;
}

QStringList TDaliConsole::CommandRows()
{
    QStringList rows{QStringLiteral("0000 - DIRECT ARC POWER CONTROL")};
    for (int32_t op = 0; op < 256; ++op) {
        // Opcodes E0 to FE mean something different for each device type, so they get a neutral
        // label here. FF keeps the name from the table.
        QString name = op >= 0xE0 && op <= 0xFE ? QStringLiteral("AEC") : opcodeName(0, op);
        if (name.isEmpty())
            name = QStringLiteral("reserved");
        rows << hex(uint32_t(0x100 + op), 4) + QStringLiteral(" - ") + name;
    }
    rows << QString();
    // In these rows the first byte is itself the special command and fills the place of the
    // address, which is why Word does not merge an address into them.
    rows << QStringList{QStringLiteral("A100 - TERMINATE"),
                        QStringLiteral("A300 - DATA TRANSFER REGISTER"),
                        QStringLiteral("A500 - INITIALISE"),
                        QStringLiteral("A700 - RANDOMISE"),
                        QStringLiteral("A900 - COMPARE"),
                        QStringLiteral("AB00 - WITHDRAW"),
                        QStringLiteral("AD00 - PING"),
                        QStringLiteral("AE00 - reserved"),
                        QStringLiteral("B100 - SEARCHADDRH"),
                        QStringLiteral("B300 - SEARCHADDRM"),
                        QStringLiteral("B500 - SEARCHADDRL"),
                        QStringLiteral("B701 - PROGRAM SHORT ADDRESS"),
                        QStringLiteral("B901 - VERIFY SHORT ADDRESS"),
                        QStringLiteral("BB00 - QUERY SHORT ADDRESS"),
                        QStringLiteral("BD00 - (PHYSICAL SELECTION)"),
                        QStringLiteral("BF00 - reserved"),
                        QStringLiteral("C106 - >>> ENABLED DEVICE 6 (LED)"),
                        QStringLiteral("C108 - >>> ENABLED DEVICE 8 (COLOR)"),
                        QStringLiteral("C300 - DTR1"),
                        QStringLiteral("C500 - DTR2"),
                        QStringLiteral("C700 - WRITE MEMORY LOCATION"),
                        QStringLiteral("C900 - WRITE MEMORY LOCATION - NO REPLY"),
                        QStringLiteral("-------- DEVICE 6 = LED -----------"),
                        QStringLiteral("C106 - >>> ENABLED DEVICE 6 (LED)")};
    // These are the same words as the AEC rows above, now named for device type 6. Gear acts on
    // them only straight after the C106 frame, so that row stands both before and after the block.
    for (int32_t op = 0xE0; op <= 0xFF; ++op) {
        if (op > 0xE4 && op < 0xED)
            continue;
        QString name = opcodeName(6, op);
        rows << hex(uint32_t(0x100 + op), 4) + QStringLiteral(" - ") +
                    (name.isEmpty() ? QStringLiteral("reserved") : name);
    }
    rows << QStringLiteral("C106 - >>> ENABLED DEVICE 6 (LED)");
    return rows;
}

uint8_t TDaliConsole::AddressByte(const QString &row)
{
    bool ok = false;
    const int32_t b = row.left(2).toInt(&ok, 16);
    // The length is tested as well because a single digit such as "8" would parse as valid hex.
    return ok && row.size() >= 2 ? uint8_t(b) : uint8_t(0xFE);
}

uint16_t TDaliConsole::CommandWord(const QString &row)
{
    if (row.isEmpty())
        return 0;
    bool ok = false;
    const int32_t c = row.left(4).toInt(&ok, 16);
    // The "-------- DEVICE 6" heading has no hex digits, for example, and so yields 0x0100.
    return ok && row.size() >= 4 ? uint16_t(c) : uint16_t(0x0100);
}

bool TDaliConsole::UsesSearchAddr(uint16_t word)
{
    const uint16_t h = word & 0xFF00;
    return h == 0xB100 || h == 0xB300 || h == 0xB500;
}

uint16_t TDaliConsole::Word(const QString &addrRow, const QString &cmdRow, int32_t action) const
{
    const uint8_t b = AddressByte(addrRow);
    uint16_t c = action == Arc ? 0 : action == Dtr ? 0xA300 : CommandWord(cmdRow);
    // The 24-bit search address goes out one byte per frame, replacing the low byte from the row.
    // With SearchAddr 0x123456 the three words become B112, B334 and B556.
    switch (c & 0xFF00) {
    case 0xB100:
        c = uint16_t(0xB100 | (SearchAddr >> 16 & 0xFF));
        break;
    case 0xB300:
        c = uint16_t(0xB300 | (SearchAddr >> 8 & 0xFF));
        break;
    case 0xB500:
        c = uint16_t(0xB500 | (SearchAddr & 0xFF));
        break;
    default:
        break;
    }
    // The values are filled in whether the word came from the action or from a selected row. Only
    // the low byte counts, so 300 goes out as 0x2C. The test for 0 has to come before the address
    // is merged in.
    if (c == 0)
        c = uint16_t(ArcValue & 0xFF);
    else if (c == 0xA300)
        c = uint16_t(0xA300 | (DtrValue & 0xFF));
    // Direct arc power and addressed commands take the address byte (bit 8 makes the even byte the
    // command form).
    if (c < 0x200)
        c = uint16_t(c | uint16_t(b) << 8);
    // With address byte 0x0A, command 0105 becomes 0B05, and arc power 200 becomes 0AC8.
    return c;
}

QString TDaliConsole::Hint(uint16_t word) const
{
    return QStringLiteral("|ObjCmd: 04 FE 2i ") + hex(word >> 8, 2) + QStringLiteral(" ") + hex(word & 0xFF, 2);
}

bool TDaliConsole::Send(TZRF8Object *controller, const QString &addrRow, const QString &cmdRow, int32_t action)
{
    // A state of ToWrite or beyond means a command is still pending, and writing now would
    // overwrite it. The test precedes the sequence step, so a refused send uses up no number.
    if (action <= Refresh || !controller || controller->MemStateState >= MemState::ToWrite)
        return false;
    const uint16_t c = Word(addrRow, cmdRow, action);
    // The number wraps from 31 to 0, which keeps b0 between 0x20 and 0x3F.
    Sequence = (Sequence + 1) % 32;
    const uint8_t b0 = uint8_t(0x20 + Sequence), hi = uint8_t(c >> 8), lo = uint8_t(c);
    controller->CMD = {4, 0xFE, b0, hi, lo};
    controller->MemSlaveIndex = -1;
    // Set only after the bytes are in place, because this state marks the buffer as holding a
    // command to write.
    controller->MemStateState = MemState::ToWrite;
    DeviceWork::Left();
    // An application extended command to an address is sent twice by the driver, each time with
    // its own sequence.
    if ((hi & 1) && (hi == 0xFF || hi <= 0x9F) && lo >= 0xE0 && lo <= 0xEB)
        Sequence = (Sequence + 1) % 32;
    // b0 was taken before the extra step above, so a command sent twice is logged with its first
    // sequence number.
    QString line = QStringLiteral(">> ") + hex(b0, 2) + QStringLiteral(" ") + hex(hi, 2) + QStringLiteral(" ") +
                   hex(lo, 2) + QStringLiteral(" ");
    // The first seven characters of a row are the four digits and " - ", so mid(7) leaves the
    // name.
    if (action == Command)
        line += QStringLiteral("( ") + cmdRow.mid(7) + QStringLiteral(")");
    else if (action == Arc)
        line += QStringLiteral("( DIRECT ARC POWER CONTROL [%1])").arg(ArcValue);
    else
        line += QStringLiteral("( DATA TRANSFER REGISTER [%1])").arg(DtrValue);
    Log << line;
    return true;
}
