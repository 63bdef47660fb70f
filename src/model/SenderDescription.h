// The sender part of a link record (bytes 0-6 of a transmitter-table record) and the texts that
// describe it: defaults for a new link, the sensor type word with which a transmitter element
// describes one of its channels, the threshold codecs of the analog kinds, the description of
// a link's sender condition and of a received state telegram.
//
// Sender part:  0-2 sender channel ID (high byte first); 3 flags (0x80 enabled, 0x40 locked,
// 0x20 security, 0x10 acknowledge) and the message type in bits 3-0; 4 mode nibble (7-4) and
// state mask (3-0: 8 On1, 4 Off1, 2 On2, 1 Off2); 5-6 parameters by kind.
//
// These are the class functions of the transmitter input panel; the panel (a window class)
// derives from TUniSensDesc so they are reachable through it as well. None needs a window.
#pragma once

#include "model/Memory.h"

#include <QString>
#include <cstdint>

class TZRF8Object;
class TZRF8TxRec;

// Fields of the sensor type word.
namespace SensType {
inline int32_t MsgType(uint32_t w) { return int32_t(w & 0xFF); }
// Bits 8-13 as a mask: 1 Off2, 2 On2, 4 Off1, 8 On1, 0x10 Off12, 0x20 On12.
inline uint32_t OfferedStates(uint32_t w) { return (w >> 8) & 0x3F; }
inline bool OptionA(uint32_t w) { return (w & 0x4000) != 0; }
inline bool OptionB(uint32_t w) { return (w & 0x8000) != 0; }
// Button arrangement (BS kind) or data-byte count (DATA kind), bits 16-21.
inline int32_t Arrangement(uint32_t w) { return int32_t((w >> 16) & 0x3F); }
inline int32_t DataCount(uint32_t w) { return int32_t((w >> 16) & 0x3F); }
// Value range of the AV kind, bits 16-19.
inline int32_t ValueRange(uint32_t w) { return int32_t((w >> 16) & 0xF); }
inline int32_t GroupCodeMode(uint32_t w) { return int32_t((w >> 22) & 3); }
inline bool AckCapable(uint32_t w) { return (w & 0x1000000) != 0; }
inline bool SecurityCapable(uint32_t w) { return (w & 0x2000000) != 0; }
} // namespace SensType

// Kinds of message types (language sections "BS/", "P0/", "AV/", "DATA/").
enum class TSensKind { None, BS, P0, AV, Data, Dest };
TSensKind SensKindOfMsgType(int32_t msgType);

// Threshold codecs of the AV kind (the 20 threshold bits: low nibble of byte 4, bytes 5-6).
namespace SensThreshold {
// Integer: exponent e in bits 19-16, signed 16-bit mantissa m; value m shl e. Values beyond
// what 16 bits shifted 15 places hold are clamped to the largest or smallest code.
uint32_t EncodeInt(int64_t value);
int64_t DecodeInt(uint32_t bits);
// Decimal: sign bit 19, exponent bits 18-11 (bias 127), fraction bits 10-0.
uint32_t EncodeFloat(double value);
double DecodeFloat(uint32_t bits);
// The value ranges of the integer (type 5) and decimal (type 6) kinds; true when the value
// was already inside. A range the type does not list turns the value into 0. Negative decimal
// values need the receiver's firmware feature 0x80000 (negativeAllowed).
bool ClampInt(int64_t &value, int32_t range);
bool ClampFloat(double &value, int32_t range, bool negativeAllowed);
} // namespace SensThreshold

class TUniSensDesc {
public:
    // Writes bytes 0-6 of a new link from the sender channel: the message type (0-7, 9, 13,
    // 14), -2 without channel, record or message type, -1 for an unsupported message type.
    static int32_t TxRecNew(TZRF8Object *aSensObj, TZRF8TxRec *aTxRec);

    // The sender condition of a link record for the channel Kanal.
    static QString DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec, uint32_t aSensType, const QString &aLngPath);
    // The text of a state mask: button names for message types 0 and 1, state names otherwise.
    static QString BSBtMaskDesc(uint32_t aSensType, int32_t aBtMask, const QString &aLngPath);
    // The state a received telegram carries (byte 0 length count, byte 1 type, data from 6).
    static QString DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &MsgData, int32_t DataLength,
                                       uint32_t aSensType, const QString &aLngPath);
    // Name of a data byte (index < 256) or data bit (byte shl 8 + bit) of a DATA channel.
    static QString GetDataName(int32_t aByteBitIndex, int32_t aShowMode, TZRF8Object *aDataObject, uint32_t aSensType,
                               const QString &aLngPath);
    // Bits 7..0 as on/off texts, then "b".
    static QString BitMaskToString(uint32_t value, const QString &onstring, const QString &offstring);

    // The inversion mark that starts descriptions of inverted conditions.
    static QString InversionMark() { return QString(QChar(0x12)) + QLatin1Char(' '); }
    // A level byte in half percent as "12,5".
    static QString HalfPercentText(uint8_t level);
};
