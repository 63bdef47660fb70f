#include "model/StateMessage.h"

#include <algorithm>

namespace {
constexpr int32_t kMaxTelegram = 50;
constexpr int32_t kChannelData = 6;
} // namespace

int32_t StateMsgLength(const TBytes &MsgData, int32_t DataLength)
{
    if (MsgData.empty())
        return 0;
    const int32_t len = DataLength < 0 ? int32_t(MsgData[0]) + 1 : DataLength;
    return std::min(len, kMaxTelegram);
}

QString StateMsgDataHex(const TBytes &MsgData, int32_t len)
{
    // The telegram ends at index len - 1: the bytes after it in a receive buffer belong to no one.
    const int32_t end = std::min(len, int32_t(MsgData.size()));
    QString s = QStringLiteral("(");
    for (int32_t i = kChannelData; i < end; ++i)
        s += QStringLiteral("%1").arg(MsgData[size_t(i)], 2, 16, QLatin1Char('0')).toUpper();
    return s + QLatin1Char(')');
}
