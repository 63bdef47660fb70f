// The DALI command vocabulary: what kind of command a forward frame is (addressed, configuration
// command sent twice, query, yes/no query, DTR use, linked set and query opcodes), how frames,
// answers, levels, addresses and group masks are shown, and the debug text of a DALI dimmer's
// configuration memory. Stateless free functions. The texts keep the spellings the devices'
// service documents have always shown (the tests pin them).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class TZRF8Element;

// Bits of the attribute word of a forward frame.
namespace DaliAttr {
constexpr uint32_t QueryMask = 0xFF;       // bits 0-7: the query opcode that reads the value
constexpr uint32_t SetShift = 8;           // bits 8-15: the set opcode that writes it
constexpr uint32_t Short = 1u << 16;       // addressed to a short address
constexpr uint32_t Group = 1u << 17;       // addressed to a group
constexpr uint32_t Broadcast = 1u << 18;   // broadcast
constexpr uint32_t Dapc = 1u << 19;        // DIRECT ARC POWER frame
constexpr uint32_t Special = 1u << 20;     // special command
constexpr uint32_t SpecialData = 1u << 21; // special command carrying a data byte
constexpr uint32_t UsesDtr = 1u << 25;
constexpr uint32_t Config = 1u << 26; // configuration command, sent twice
constexpr uint32_t Query = 1u << 27;  // answered
constexpr uint32_t AppExt = 1u << 28; // application extended (device-type specific)
constexpr uint32_t YesNo = 1u << 29;  // answered YES or not at all
constexpr uint32_t Always = 1u << 30;
} // namespace DaliAttr

// Frame word F: bits 8-15 the address byte, bits 0-7 the opcode or level, bits 16-23 a device type.
uint32_t DaliCmdAttributes(uint32_t F, int32_t DT);
// Flags of DaliCmdToStr.
namespace DaliStr {
constexpr int32_t Address = 1;
constexpr int32_t QueryPart = 2;
constexpr int32_t Name = 4;
constexpr int32_t All = 7;
} // namespace DaliStr
// The frame's text; answers the opcode key (-1 DAPC, 0x100 + address byte / 2 for special commands,
// device type × 65536 + opcode for application extended commands).
int32_t DaliCmdToStr(QString &text, int32_t DT, uint32_t F, int32_t flags = DaliStr::All);
// The text of an answer value (256-259: the presets of a set command); answers the value (a preset
// replaced by its value) or -2 when the opcode or value has no decoding.
int32_t DaliReplyToStr(QString &text, int32_t DT, int32_t opcode, int32_t value, int32_t &setOpcode,
                       int32_t &queryOpcode);
QString DaliLevelToStr(int32_t level);
// The older DALI window's vocabulary: the same frames and answers with its own names for a few
// queries, its own level texts (logarithmic, or linear with linear) and fewer decodings.
int32_t DaliCmdToStrOld(QString &text, int32_t DT, uint32_t F, int32_t flags = DaliStr::All);
int32_t DaliReplyToStrOld(QString &text, int32_t DT, int32_t opcode, int32_t value, int32_t &setOpcode,
                          int32_t &queryOpcode);
QString DaliLevelToStrOld(int32_t level, bool linear);
QString DaliBitsToStr(uint8_t value, bool withNumbers, const QStringList &names);
uint8_t DaliShortAddrByte(int32_t n);
QString DaliAddrByteToStr(int32_t b);
QString DaliGroupsToStr(uint32_t mask, bool withHex, bool withList);
QString DaliRCTargetToStr(uint32_t w);
// Appends the debug text of a DALI dimmer's configuration record to text.
void DaliDrvMemDebugStr(const TZRF8Element *element, QString &text);
