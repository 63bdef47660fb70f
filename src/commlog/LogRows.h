// The texts and colours of one row of the communication log view, by message class, and the
// time-reference sequence of the time column.
//
// Every byte shown comes from the bytes the record really holds: a length byte from the air
// that claims more than was received is cut to what was received.
#pragma once

#include "model/Message.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace CommLogCol {
constexpr int No = 0, Time = 1, Delta = 2, MsgType = 3, Address = 4, Data = 5, Rssi = 6, Lqi = 7, Description = 8;
constexpr int Count = 9;
} // namespace CommLogCol

// Columns 3 (type), 4 (address) and 5 (data) of a message.
struct TLogRowTexts {
    QString MsgType, Address, Data;
};
TLogRowTexts LogRowTexts(const TZRF8Message &msg);

// The text of any column of a row, the time column 2 excepted (its mark comes from the
// reference sequence); the description is the message decoder's text.
QString LogRowText(const TZRF8Message &msg, int column);

// Background of the data columns by message type (0xRRGGBB); none: the window colour.
std::optional<uint32_t> LogRowBackground(uint8_t msgType);

// Colour of a reference group 1-6 (0xRRGGBB); black outside.
uint32_t LogRefGroupColor(int group);

// Column 2 of one row: "-" before any computation, "*REF*" on a reference, the time since the
// reference above (with its group), "+" and the time since the previous row before the first
// reference, and nothing on the first row.
struct TLogRefMark {
    enum TKind : uint8_t { None, Reference, SinceRef, SincePrev } Kind = None;
    int8_t Group = 0; // 1-6 with a reference above, else 0
    int64_t Ms = 0;
    QString Text() const;
};

// The sequence down the visible rows: each row's mark depends only on the rows above, so a new
// row at the end takes the next mark without the others being recomputed.
class TLogRefSequence {
public:
    void Reset();
    TLogRefMark Next(const TZRF8Message &msg);

private:
    bool first_ = true;
    bool haveRef_ = false;
    int group_ = 0;
    uint32_t refTime_ = 0;
    uint32_t prevTime_ = 0;
};

// Every row's mark from the top.
std::vector<TLogRefMark> LogRefMarks(const std::vector<const TZRF8Message *> &rows);
