// A received state telegram as the state texts of channels read it: byte 0 counts the bytes
// after it, byte 1 is the message type, and the channel's data start at byte 6. The element's
// own state text and the transmitter panel's descriptions share these rules, so both show the
// same bytes of one telegram.
#pragma once

#include "model/Memory.h"

#include <QString>
#include <cstdint>

// The telegram's length in bytes: DataLength, or byte 0 + 1 when DataLength is negative; at
// most 50 (the largest telegram). 0 without data.
int32_t StateMsgLength(const TBytes &MsgData, int32_t DataLength);

// The developer's view of the channel data: "(", two hex digits for every byte from byte 6 to
// the telegram's last byte (len - 1), ")". Bytes beyond the telegram or beyond the data at hand
// are never read; a telegram of 6 bytes or fewer gives "()".
QString StateMsgDataHex(const TBytes &MsgData, int32_t len);
