/*
 * Holds the four lists of the diagnostics tab and turns the chosen values into one command word. A
 * row's value is parsed from the start of its text, so text and value cannot drift apart.
 * DaliDiagCmdWord combines the four values, and DaliDiagSend passes the word to the search
 * object's debug command.
 */
#include "devices/dali/DaliDiagCmd.h"

#include "devices/dali/DaliSearch.h"

namespace {

// digits must match the width of the hex prefix in these texts: with 2 digits "1 TestTx" would be
// cut to "1 ", and with 1 digit "FF clrALL" would give only 0xF.
std::vector<TDaliDiagChoice> Rows(std::initializer_list<const char *> texts, int digits)
{
    std::vector<TDaliDiagChoice> out;
    for (const char *t : texts) {
        const QString text = QString::fromLatin1(t);
        out.push_back({text, DaliDiagRowValue(text, digits)});
    }
    return out;
}

} // namespace

const std::vector<TDaliDiagChoice> &DaliDiagChoices(TDaliDiagList list)
{
    // The lists are built on the first call and kept, so the returned references stay valid.
    static const std::vector<TDaliDiagChoice> reset =
        Rows({"0000 No Reset", "0100 Off 40ms", "0500 Off 500ms", "0A00 Off 1 s", "3200 Off 5 s", "8C00 off 14 s",
              "FF00 off max"},
             4);
    static const std::vector<TDaliDiagChoice> test = Rows(
        {"0 -", "1 TestTx", "2 TestCD", "4 PwrOff40ms", "8 PwrOffShort", "C PwrOffLong", "B AllTest", "F LongTest"}, 1);
    static const std::vector<TDaliDiagChoice> tim = Rows(
        {"0 -/-", "1 -/ClrMeas", "3 -/SetMeas", "4 ClrPA2/-", "5 ClrPA2+ClrMeas", "C SetPA2/-", "F SetPA2+Meas"}, 1);
    static const std::vector<TDaliDiagChoice> clear =
        Rows({"00 -", "01 clrTestTx", "02 clrTestCD", "04 clrDbgRx", "08 clrHBT", "10 clrRunTime", "20 clrRunGPIO",
              "30 clrRUN", "40 clrPwr", "80 clrErrFlags", "FF clrALL"},
             2);
    switch (list) {
    case TDaliDiagList::PowerReset:
        return reset;
    case TDaliDiagList::Test:
        return test;
    case TDaliDiagList::Tim9Pa2:
        return tim;
    case TDaliDiagList::Clear:
        break;
    }
    return clear;
}

int32_t DaliDiagDefaultRow(TDaliDiagList list)
{
    // These are positions in the lists of DaliDiagChoices, so inserting a row there means changing
    // the number here.
    switch (list) {
    case TDaliDiagList::PowerReset:
        return 0; // "0000 No Reset"
    case TDaliDiagList::Test:
        return 6; // "B AllTest"
    case TDaliDiagList::Tim9Pa2:
        return 6; // "F SetPA2+Meas"
    case TDaliDiagList::Clear:
        break;
    }
    return 10; // "FF clrALL"
}

uint32_t DaliDiagRowValue(const QString &text, int digits)
{
    bool ok = false;
    const uint32_t v = text.left(digits).toUInt(&ok, 16);
    return ok ? v : 0;
}

uint32_t DaliDiagCmdWord(uint32_t reset, uint32_t test, uint32_t tim9pa2, uint32_t clear)
{
    // A reset wins over the other three values, which are then ignored: 0x0A00 gives 0x000A00B2.
    if (reset != 0)
        return ((reset & 0xFFFF) << 8) | 0xB2;
    // The masks keep each choice inside its own field. The default rows F, B and FF give
    // 0xD1FBFFB0, and the step below makes it 0xD1FBFFB1.
    uint32_t w = 0xD10000B0u | ((tim9pa2 & 0xF) << 20) | ((test & 0xF) << 16) | ((clear & 0xFF) << 8);
    if (w & 0x00FFFF00u)
        w += 1;
    return w;
}

void DaliDiagSend(TDALISEARCH &search, uint32_t word)
{
    // The word must be stored first, because dbgProcess may send at once. Words 1 and 2 keep what
    // they held.
    search.dbgSetCmd(0, 0xFFFFFFFFu, word);
    search.dbgProcess(true);
}
