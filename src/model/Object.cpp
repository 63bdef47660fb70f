/*
 * Keeps the state, configuration, command and scene data of one device object and derives its IDs
 * and display texts from them. ReInit is the common reset: its flags choose which groups of fields
 * are cleared, and both the constructor and ReplaceConfig go through it. Naming, type, status text
 * and commands are passed on to the parent element, with a fallback result when there is no
 * parent. Byte 0 of MemConfig is the object type and byte 1 its flags, so the methods check the
 * record's size before reading either.
 */
#include "model/Object.h"

#include "base/Codings.h"

#include "model/Element.h"
#include "model/Route.h"
#include "model/SubChannel.h"

#include <algorithm>

namespace {
// Up to four bytes of an array: big-endian for a positive count, little-endian for a negative.
int32_t readValue(const TBytes &a, int32_t address, int32_t ByteCount, uint32_t ResultMask, int32_t DefaultResult)
{
    // Address 0 with count 0 asks for the length of the record instead of a value.
    if (address == 0 && ByteCount == 0)
        return int32_t(uint32_t(a.size()) & ResultMask);
    if (ByteCount == 0 || address < 0)
        return DefaultResult;
    const bool little = ByteCount < 0;
    const int32_t n = std::min(little ? -ByteCount : ByteCount, 4);
    // The sum is made in 64 bits so that a large address cannot overflow past the check. A value
    // that lies only partly inside the record gives the default, not a shortened number.
    if (int64_t(address) + n > int64_t(a.size()))
        return DefaultResult;
    uint32_t v = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t b = a[size_t(address + i)];
        // Bytes 12 34 read with count 2 give 0x1234, and with count -2 they give 0x3412.
        v = little ? (v | (b << (8 * i))) : ((v << 8) | b);
    }
    return int32_t(v & ResultMask);
}
} // namespace

TZRF8Object::TZRF8Object(TZRF8Element *aParent, int32_t aIndex) : Parent(aParent), Index(aIndex)
{
    EIOCode = EIOKind::Object;
    // The ID is left at 0 here; it is filled when ReInit is called with nID.
    ReInit(false, true, true, true, true, true);
}

TZRF8Object::~TZRF8Object()
{
    MemState.clear();
    MemSlaveState.clear();
    MemSlaveData.clear();
    MemCMD.clear();
    CMD.clear();
    Scene.clear();
}

void TZRF8Object::Lockup()
{
    // The lock is counted on the parent as well, so a locked object keeps its device locked too.
    ++Lock;
    if (Parent)
        Parent->Lockup();
}

void TZRF8Object::Unlock()
{
    // The own count stops at 0, but the parent is unlocked in either case. Calls must therefore
    // pair with Lockup, or the parent loses a lock that someone else took.
    if (Lock > 0)
        --Lock;
    if (Parent)
        Parent->Unlock();
}

int32_t TZRF8Object::ComputeID() const
{
    // LFB objects need no parent: index -1003 gives 0x040003.
    if (Index <= -1000)
        return 0x040000 + ((-Index - 1000) & 0x7FFF);
    if (Parent && Index >= 0 && Index < Parent->IDNum)
        return Parent->ID + Index;
    return 0;
}

void TZRF8Object::ReInit(bool nID, bool nCmd, bool nState, bool nConfig, bool nScenePR, bool nSubCh)
{
    if (nID)
        ID = ComputeID();
    if (nCmd) {
        MemCMD.clear();
        CMD.clear();
        // The command buffers are gone, so a write that was waiting or under way falls back to the
        // state of a record that has been read. With nState also set, the block below turns this
        // into None.
        if (MemStateState == MemState::ToWrite || MemStateState == MemState::Writing)
            MemStateState = MemState::Read;
    }
    if (nState) {
        MemStateState = MemState::None;
        MemState.clear();
        MemStateTime = 0;
        MemSlaveState.clear();
        MemSlaveIndex = 0;
        MemSlaveData.clear();
    }
    // ObjType is not reset with the configuration and keeps its last value.
    if (nConfig) {
        MemConfigState = MemState::None;
        MemConfig.clear();
    }
    if (nScenePR) {
        SceneNum = 0;
        Scene.clear();
        Priority = 0xFFFF;
    }
    if (nSubCh)
        TZRF8SubChannel::Clear(SubChannels);
}

int32_t TZRF8Object::GetCfgValue(const TZRF8Object *obj, int32_t address, int32_t ByteCount, uint32_t ResultMask,
                                 int32_t DefaultResult)
{
    return obj ? readValue(obj->MemConfig, address, ByteCount, ResultMask, DefaultResult) : DefaultResult;
}

int32_t TZRF8Object::GetStateValue(const TZRF8Object *obj, int32_t address, int32_t ByteCount, uint32_t ResultMask,
                                   int32_t DefaultResult)
{
    return obj ? readValue(obj->MemState, address, ByteCount, ResultMask, DefaultResult) : DefaultResult;
}

void TZRF8Object::SetCfgByte(int32_t address, int32_t nCfgValue, int32_t nValueMask)
{
    // Byte 0, the object type, cannot be changed here, and the record is not extended to reach an
    // address.
    if (address < 1 || size_t(address) >= MemConfig.size())
        return;
    const uint8_t old = MemConfig[size_t(address)];
    // Only the masked bits change: old 0x90 with value 0x0F and mask 0x03 becomes 0x93. An equal
    // result leaves MemConfigState alone, so no needless change is flagged.
    const uint8_t now = uint8_t((nCfgValue & nValueMask) | (old & ~nValueMask));
    if (now != old) {
        MemConfig[size_t(address)] = now;
        MemConfigState = MemState::Changed;
    }
}

bool TZRF8Object::IsObjConfigSet(int32_t CfgMask, int32_t Values) const
{
    // Values must lie within CfgMask; a bit outside it makes the comparison fail for every record.
    return MemConfig.size() >= 2 && (MemConfig[1] & CfgMask) == Values;
}

int32_t TZRF8Object::MemSlaveDataGetValue(int32_t nAddress, int32_t nSize) const
{
    if (nAddress < 0 || nSize < 0 || int64_t(nAddress) + nSize > int64_t(MemSlaveData.size()))
        return -1;
    // The range check above comes first, so a size over 4 returns the length only when that many
    // bytes exist from nAddress on.
    if (nSize == 0 || nSize > 4)
        return int32_t(MemSlaveData.size());
    uint32_t v = 0;
    for (int32_t i = 0; i < nSize; ++i)
        v |= uint32_t(MemSlaveData[size_t(nAddress + i)]) << (8 * i);
    return int32_t(v);
}

void TZRF8Object::MemSlaveDataResize(int32_t nLength, uint8_t nFillByte)
{
    // The fill byte goes only into added bytes, existing ones keep their values, and a negative
    // length empties the data.
    MemSlaveData.resize(size_t(std::max(nLength, 0)), nFillByte);
}

int32_t TZRF8Object::GetObjID() const
{
    if (!Parent || Index < 0)
        return 0;
    // Index 2 of device 0x123456 gives 0x42123456, the form that IDToHexStr shows as "123456/2".
    return int32_t((uint32_t(Index | 0x40) << 24) | uint32_t(Parent->ID));
}

int32_t TZRF8Object::GetFC(int32_t maskID) const { return ConvertVirtualIDtoFull(ID) & maskID; }

QString TZRF8Object::IDhexStr(int32_t aMode) const
{
    // The mode bits are tried in the order 1, 2, 8. Mode 3 shows the object's own ID if it has a
    // usable one and otherwise the device ID with the index; mode 9 falls back to a dash.
    if (aMode & 1) {
        bool own = Parent && ID > 0 && ID < 0xFF0000 && Index < Parent->IDNum && ObjType > 8;
        // On such a parent the own ID counts only when both flag bits, 0x80 and 0x10, are set.
        if (own && Parent->IsRCSupports())
            own = MemConfig.size() >= 2 && (MemConfig[1] & 0x90) == 0x90;
        if (own)
            return IDToHexStr(ID);
    }
    if (aMode & 2)
        return IDToHexStr(uint32_t(GetObjID()));
    if (aMode & 8)
        return QStringLiteral("-");
    return QString();
}

int32_t TZRF8Object::GetPriorityLevel() const
{
    // -2 means the object cannot have a priority and -1 that none is set; otherwise the level is 0
    // to 127, as bit 7 has been ruled out.
    if (!Parent || Parent->PriorityAble(Index) <= 0)
        return -2;
    if (Priority == 0xFFFF || Priority == 0 || (Priority & 0x80))
        return -1;
    return int32_t(Priority & 0xFF);
}

QString TZRF8Object::Nazev(bool Popis, bool PreEn, bool PreAuto)
{
    if (!Parent)
        return QStringLiteral("(!!!notHaveDevice!!!)");
    return Parent->Nazev(Index, Popis, PreEn, PreAuto);
}

int32_t TZRF8Object::DejTyp(bool ObjMsgType)
{
    if (Parent)
        return Parent->DejTyp(this, ObjMsgType);
    if (ObjMsgType)
        return MemConfig.empty() ? 0 : MemConfig[0];
    return -1;
}

QString TZRF8Object::DejPopisStavuKanalu(const TBytes &LastMsgData, int32_t DataLength)
{
    if (!Parent)
        return QStringLiteral("?");
    return Parent->DejPopisStavuKanalu(this, LastMsgData, DataLength);
}

int32_t TZRF8Object::CmdForObject(const QString &sCmd, int32_t aType)
{
    if (!Parent || Index < 0 || Index > 7)
        return -1;
    return Parent->CmdForObject(Index, sCmd, aType);
}

bool TZRF8Object::ParentIsInArray(int32_t bmArray) const { return Parent && Parent->IsInArray(bmArray); }

void TZRF8Object::SetSubChannel(int32_t aCode, int32_t aObjType, const QString &aPopis)
{
    // Codes from 0x10000 up are all passed on as 0xFFFF.
    TZRF8SubChannel::SetValue(SubChannels, aCode >= 0x10000 ? 0xFFFF : aCode, aPopis, aObjType);
}

void TZRF8Object::DeleteSubChannel(int32_t aCode) { TZRF8SubChannel::Delete(SubChannels, aCode); }

void TZRF8Object::ClearSubChannel() { TZRF8SubChannel::Clear(SubChannels); }

int32_t TZRF8Object::ReplaceConfig(const TZRF8Object *srcObj, int32_t)
{
    int32_t result = -1;
    // Both records must have the same type byte and size, otherwise the bytes would be read with
    // the wrong layout. Copying onto itself is refused as well.
    if (srcObj && srcObj != this && MemConfig.size() > 1 && srcObj->MemConfig.size() > 1 &&
        MemConfig[0] == srcObj->MemConfig[0] && MemConfig.size() == srcObj->MemConfig.size()) {
        std::copy(srcObj->MemConfig.begin() + 1, srcObj->MemConfig.end(), MemConfig.begin() + 1);
        MemConfigState = MemState::Changed;
        TZRF8SubChannel::ReplaceAll(SubChannels, srcObj->SubChannel);
        // Drops commands, scenes and priority, which belonged to the old configuration. The last
        // flag stays false, or the sub-channels just taken over would be cleared again.
        ReInit(false, true, false, false, true, false);
        result = 0;
    }
    // The redraw is requested even when the copy was refused.
    ZmenaZobrazeni = true;
    if (Parent)
        Parent->ZmenaZobrazeni = true;
    return result;
}

void TZRF8Object::ReplaceConfigByStr(const QString &sHexCfg, int32_t nMemConfigState)
{
    const QByteArray text = sHexCfg.toLatin1();
    // An odd last digit has no room in the buffer, and a negative count from the conversion leaves
    // the configuration empty.
    TBytes bytes(size_t(text.size() / 2), 0);
    const int32_t n = HexTextToBytes(text, bytes.data(), false, int32_t(bytes.size()));
    bytes.resize(size_t(std::max(n, 0)));
    MemConfig = bytes;
    if (!MemConfig.empty())
        ObjType = MemConfig[0];
    MemConfigState = nMemConfigState;
}

void TZRF8Object::TreeCacheGenText(int32_t &nImageIndex, QString &text)
{
    const int32_t flags = MemConfig.size() >= 2 ? MemConfig[1] : 0;
    // Flags 0x90 give image 40, 0x80 without 0x10 gives 42, and everything else, a missing flag
    // byte included, gives 41.
    nImageIndex = (flags & 0x90) == 0x90 ? 40 : ((flags & 0x80) ? 42 : 41);
    text = Parent ? Parent->Nazev(Index, true) : QString();
}
