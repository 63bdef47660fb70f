// The DALI window's diagnostics tab without its widgets: the rows of its four command lists (each
// row's leading hex digits are its value) and the driver's diagnostic command word they make. A
// power reset of the bus takes the word alone; otherwise the test, timer and clearing choices are
// combined into it.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

class TDALISEARCH;

struct TDaliDiagChoice {
    QString Text;
    uint32_t Value = 0;
};

enum class TDaliDiagList { PowerReset, Test, Tim9Pa2, Clear };

// The rows of a list, the row chosen when the tab opens first.
const std::vector<TDaliDiagChoice> &DaliDiagChoices(TDaliDiagList list);
int32_t DaliDiagDefaultRow(TDaliDiagList list);
// The leading hex digits of a row's text (0 when they are not hex).
uint32_t DaliDiagRowValue(const QString &text, int digits);
// The command word: R << 8 | 0xB2 for a reset R, else 0xD10000B0 with the timer digit in bits 20-23,
// the test digit in bits 16-19 and the clearing byte in bits 8-15, plus 1 when any of those is set.
uint32_t DaliDiagCmdWord(uint32_t reset, uint32_t test, uint32_t tim9pa2, uint32_t clear);
// The word as the debug command's word 0, sent once the controller object is free.
void DaliDiagSend(TDALISEARCH &search, uint32_t word);
