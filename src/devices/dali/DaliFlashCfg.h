// The program-wide flashing configuration of DALI gear: the current pair of words and a
// most-recently-used history of 11 pairs, kept as hex text in the settings file. Word 0: repeat
// count (bits 24-31), phase (22-23), lock flags (16-21), address (8-15), final level L2 (0-7);
// word 1: step time in ms (16-29), second level L1 (8-15), first level L0 (0-7). Level codes: 1 OFF,
// 2 MIN, 3 MAX, other values direct arc power.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct TDaliFlashPair {
    uint32_t w0 = 0, w1 = 0;
    bool empty() const { return w0 == 0 && w1 == 0; }
    bool operator==(const TDaliFlashPair &) const = default;
};

struct TDaliFlashingCfg {
    static constexpr int32_t HistorySize = 11;
    TDaliFlashPair current;
    std::array<TDaliFlashPair, HistorySize> history{};
};

// Field numbers of the field functions and of the window's combo Tags.
namespace DaliFlashField {
constexpr int32_t Count = 1, Time = 2, L0 = 3, L1 = 4, L2 = 5, Lock = 6;
}

// The pair made current at every start.
constexpr TDaliFlashPair DaliFlashStartDefault{0x0AC10003, 0x05DC0301};

TDaliFlashingCfg &DaliFlashingCfg();

void DaliFlashCfgLoadStr(const QString &text);
QString DaliFlashCfgSaveStr();
void DaliFlashCfgSetCurrent(uint32_t word0, uint32_t word1);
void DaliFlashCfgToFront();
void DaliFlashCfgFixFlags();
void DaliFlashCfgSelect(int32_t i);
uint32_t DaliFlashCfgWord0();
uint32_t DaliFlashCfgWord1();
uint16_t DaliFlashCfgGetField(int32_t field);
uint16_t DaliFlashCfgSetField(int32_t field, int32_t value);
QString DaliFlashCfgFieldToStr(int32_t field, int32_t value);
QString DaliFlashCfgToStr(int32_t index, bool withHex);
// The values a field offers in the window, in the window's order: count 255-0, lock flags 15-0,
// levels 254-0, times 16000-4000 ms by 1000 and then 3900-500 by 100 with developer functions,
// else 3500-1000 by 500.
std::vector<int32_t> DaliFlashCfgFieldRows(int32_t field, bool developer);

// The flashing window as a service: the window layer installs its opener at start-up; the modal
// result, -1 without an opener.
using TDaliFlashCfgFormOpener = std::function<int32_t()>;
void SetDaliFlashCfgFormOpener(TDaliFlashCfgFormOpener opener);
bool HasDaliFlashCfgFormOpener();
int32_t ShowDaliFlashCfgForm();
