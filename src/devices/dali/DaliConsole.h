// The raw DALI console of the DALI window's service tab: the rows of its address and command
// lists, the command word a choice makes (with the direct arc power and DTR values and the 24-bit
// search address), and the frame written straight into the controller object's command buffer,
// each one logged. Window-free: the tab maps it.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class TZRF8Object;

class TDaliConsole {
public:
    // What a send does: 0 only the hints, 1 the selected command, 2 DIRECT ARC POWER, 3 DTR0.
    enum Action { Refresh = 0, Command = 1, Arc = 2, Dtr = 3 };

    static QStringList AddressRows();
    static QStringList CommandRows();
    // The first two hex digits of an address row (0xFE when they are not hex).
    static uint8_t AddressByte(const QString &row);
    // The first four hex digits of a command row; an empty row 0, a row that is not hex 0x0100.
    static uint16_t CommandWord(const QString &row);

    int32_t Sequence = 0; // 0-31, advanced before each frame
    int32_t ArcValue = 0, DtrValue = 0;
    int32_t SearchAddr = 0; // 24 bits
    QStringList Log;

    // The word C that goes out for the rows and the action (the address byte in the high byte for
    // DIRECT ARC POWER and addressed commands).
    uint16_t Word(const QString &addrRow, const QString &cmdRow, int32_t action) const;
    // Whether the search address takes part (SEARCHADDRH, M or L).
    static bool UsesSearchAddr(uint16_t word);
    // The hint of the lists: "|ObjCmd: 04 FE 2i hh ll".
    QString Hint(uint16_t word) const;
    // Sends the frame through the controller object when it is free (no command pending); false
    // (nothing sent, nothing logged) otherwise.
    bool Send(TZRF8Object *controller, const QString &addrRow, const QString &cmdRow, int32_t action);
};
