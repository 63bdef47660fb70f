/*
 * Turns a received telegram into the strings, colours and time marks that a log row shows.
 * LogRowText picks one column and, for the address and data columns, goes through LogRowTexts,
 * which splits the bytes by ranges of the message type. Bytes of MsgData reach the text through
 * THex, whose upper limit LastByte fixes once per call, so a short telegram gives shorter text
 * instead of leftover buffer content. TLogRefSequence is the part with state: it must be fed the
 * rows from the top down, and LogRefMarks runs it over a whole list.
 */
#include "commlog/LogRows.h"

#include "base/ValueFormat.h"
#include "messages/MessageLog.h"

#include <QStringList>

#include <algorithm>

namespace {

// The last telegram byte that was really received: the length byte may claim more.
int LastByte(const TZRF8Message &m)
{
    // Index 0 holds the length, so its value is also the index of the last claimed byte. RAWData
    // takes two characters per byte: with a length byte of 20 and 24 characters, 24 / 2 - 1 = 11
    // wins.
    int last = std::min<int>(m.MsgData[0], ZRF8_MSGDATA_SIZE - 1);
    if (!m.RAWData.isEmpty())
        last = std::min<int>(last, int(m.RAWData.size() / 2) - 1);
    return last;
}

// Keeps a reference to the message, so it must not outlive it; LogRowTexts holds it on the stack
// for one call.
struct THex {
    const TZRF8Message &m;
    int last;

    // Bytes from..to (inclusive), cut at the last received byte.
    QString Bytes(int from, int to) const
    {
        to = std::min(to, last);
        QString s;
        if (from > to)
            return s;
        s.reserve((to - from + 1) * 2);
        for (int i = from; i <= to; ++i)
            s += Byte(i);
        return s;
    }
    QString Rest(int from) const { return Bytes(from, last); }
    // An index outside 0..last gives an empty string, so callers can join fixed positions without
    // checking the telegram's length first.
    QString Byte(int i) const
    {
        if (i < 0 || i > last)
            return QString();
        static const char digits[] = "0123456789ABCDEF";
        const uint8_t b = m.MsgData[i];
        const QChar pair[2] = {QLatin1Char(digits[b >> 4]), QLatin1Char(digits[b & 15])};
        return QString(pair, 2);
    }
};

QString TypeHex(uint8_t t) { return QString::asprintf("%02X", t); }

} // namespace

TLogRowTexts LogRowTexts(const TZRF8Message &msg)
{
    const THex h{msg, LastByte(msg)};
    const uint8_t t = msg.MsgType;
    const QLatin1String gap("  ");
    TLogRowTexts r;
    r.MsgType = TypeHex(t);
    if (t <= 15) {
        const uint8_t flags = msg.MsgData[2];
        r.Address = h.Bytes(3, 5);
        // The low two bits count the RetrData bytes to show, 0 to 3; the loop also stops at the
        // size of the array.
        const int retr = flags & 3;
        if (retr) {
            r.Address += QLatin1String(" > ");
            for (int i = 0; i < retr && i < int(sizeof msg.RetrData); ++i)
                r.Address += QString::asprintf("%02X", msg.RetrData[i]);
        }
        QStringList marks;
        if (flags & 0x80)
            marks << QStringLiteral("INI");
        // Unlike the other two marks, this one appears when its bit is clear.
        if (!(flags & 0x08))
            marks << QStringLiteral("RQACK");
        if (flags & 0x40)
            marks << QStringLiteral("ERR");
        if (!marks.isEmpty())
            r.Address += QLatin1String(" - ") + marks.join(QLatin1Char(','));
        r.Data = h.Byte(1) + h.Byte(2) + gap + h.Byte(6) + gap;
        switch (flags & 0x30) {
        case 0x20: // hash: four trailer bytes
            // With a length byte of 20 this shows bytes 7 to 16 and leaves off 17 to 20. A length
            // below 11 puts the end before byte 7, and Bytes then returns an empty string.
            r.Data += h.Bytes(7, int(msg.MsgData[0]) - 4);
            break;
        case 0x10: // counter: one check byte
            r.Data += h.Bytes(7, int(msg.MsgData[0]) - 1);
            break;
        default: // plain, or decrypted with its padding
            r.Data += h.Rest(7);
            break;
        }
    } else if (t == 0x84) {
        r.Address = h.Byte(2);
        r.Data = h.Rest(3);
    } else if (t >= 0x85 && t <= 0x87) {
        r.Address = h.Byte(2) + QLatin1String(" / ") + h.Bytes(3, 5);
        r.Data = h.Rest(6);
    } else if (t >= 0x88 && t <= 0x8F) {
        r.Address = h.Bytes(2, 4) + QLatin1String(" -> ") + h.Bytes(5, 7);
        r.Data = h.Byte(8) + gap + h.Byte(9) + gap + h.Rest(10);
    } else if (t >= 0x90 && t <= 0xBF) {
        r.Address = h.Byte(2) + QLatin1String(" / ") + h.Bytes(3, 5);
        r.Data = h.Byte(6) + gap + h.Bytes(7, 8) + gap + h.Rest(9);
    } else {
        r.Data = h.Rest(2);
    }
    return r;
}

// Address and Data each format the whole row and keep one part of it. Delta falls into the default
// branch and is empty here.
QString LogRowText(const TZRF8Message &msg, int column)
{
    switch (column) {
    case CommLogCol::No:
        return QString::number(msg.Index);
    case CommLogCol::Time:
        return MsToTimeStr(msg.Time);
    case CommLogCol::MsgType:
        return TypeHex(msg.MsgType);
    case CommLogCol::Address:
        return LogRowTexts(msg).Address;
    case CommLogCol::Data:
        return LogRowTexts(msg).Data;
    case CommLogCol::Rssi:
        return QString::number(int(msg.RSSI));
    case CommLogCol::Lqi:
        return QString::number(int(msg.LQI));
    case CommLogCol::Description: {
        // The message decoder's reading of the telegram. A log of many thousands of messages
        // (a project opened with its log) is not decoded when it is read: a row is decoded
        // when it is shown.
        if (!msg.Description.isEmpty())
            return msg.Description;
        // The decoder writes into the record it is given while msg is const, so a copy is decoded.
        // The text is not stored back: the next call for this row decodes again.
        TZRF8Message decoded = msg;
        TZRF8MessageLogger::MessageToText(&decoded);
        return decoded.Description;
    }
    default:
        return QString();
    }
}

std::optional<uint32_t> LogRowBackground(uint8_t t)
{
    if (t <= 2)
        return 0x9FFF9F;
    if (t >= 4 && t <= 6)
        return 0xFFFF9F;
    if (t == 8)
        return 0xFFCC9F;
    if (t >= 9 && t <= 11)
        return 0x9FDDFF;
    if (t >= 13 && t <= 15)
        return 0xCC9FFF;
    switch (t) {
    case 0x84:
    case 0x86:
        return 0xFF3E3E;
    case 0x85:
    case 0x87:
        return 0x3EFF3E;
    case 0x88:
    case 0x8A:
        return 0x00AAFF;
    case 0x89:
    case 0x8B:
        return 0x80FFFF;
    case 0x8C:
    case 0x8E:
        return 0xFF5500;
    case 0x8D:
    case 0x8F:
        return 0xFFFF55;
    default:
        break;
    }
    // The parity rule continues the split of 0x84 to 0x87: 0x90 gives 0xFF3E3E, 0x91 gives
    // 0x3EFF3E.
    if (t >= 0x90 && t <= 0xBF)
        return (t & 1) ? 0x3EFF3E : 0xFF3E3E;
    return std::nullopt;
}

uint32_t LogRefGroupColor(int group)
{
    static const uint32_t colors[6] = {0x000000, 0xFF0000, 0x00A000, 0x0000FF, 0xA700C5, 0xFFA000};
    return group >= 1 && group <= 6 ? colors[group - 1] : 0x000000;
}

QString TLogRefMark::Text() const
{
    switch (Kind) {
    case Reference:
        return QStringLiteral("*REF*");
    case SinceRef:
        return MsToTimeStr(Ms);
    case SincePrev:
        return QLatin1Char('+') + MsToTimeStr(Ms);
    default:
        return QString();
    }
}

void TLogRefSequence::Reset() { *this = TLogRefSequence(); }

TLogRefMark TLogRefSequence::Next(const TZRF8Message &msg)
{
    TLogRefMark mark;
    if (msg.TimeRef) {
        haveRef_ = true;
        refTime_ = msg.Time;
        // Steps through 1 to 6 and wraps: 0 becomes 1 and 6 becomes 1 again, which stays inside
        // the palette of LogRefGroupColor.
        group_ = group_ % 6 + 1;
        mark.Kind = TLogRefMark::Reference;
        mark.Group = int8_t(group_);
    } else if (haveRef_) {
        mark.Kind = TLogRefMark::SinceRef;
        mark.Group = int8_t(group_);
        // Widened to signed 64 bits before subtracting: a row at 1000 under a reference at 4000
        // gives -3000 instead of a wrapped unsigned value.
        mark.Ms = int64_t(msg.Time) - int64_t(refTime_);
    } else if (!first_) {
        mark.Kind = TLogRefMark::SincePrev;
        mark.Ms = int64_t(msg.Time) - int64_t(prevTime_);
    }
    first_ = false;
    prevTime_ = msg.Time;
    return mark;
}

// A null row gets an empty mark and leaves the sequence untouched, so the result stays aligned
// with rows index by index.
std::vector<TLogRefMark> LogRefMarks(const std::vector<const TZRF8Message *> &rows)
{
    std::vector<TLogRefMark> out;
    out.reserve(rows.size());
    TLogRefSequence seq;
    for (const TZRF8Message *m : rows)
        out.push_back(m ? seq.Next(*m) : TLogRefMark{});
    return out;
}
