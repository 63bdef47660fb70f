// Small helpers for the device-model tests: memory images from hex text.
#pragma once

#include "model/Memory.h"

#include <QByteArray>
#include <QString>

inline TBytes HexBytes(const char *hex)
{
    const QByteArray b = QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
    return TBytes(b.begin(), b.end());
}

// An image of the given free-space type holding exactly these bytes (Length = their count
// unless given).
inline TZRF8Mem MemFromHex(const char *hex, int32_t allocType, int32_t length = -1)
{
    TZRF8Mem m;
    m.Mem = HexBytes(hex);
    m.Length = length < 0 ? int32_t(m.Mem.size()) : length;
    m.DataAllocType = allocType;
    return m;
}
