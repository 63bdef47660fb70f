// One object of a device: a channel, the virtual repeater object or an LFB object, with its
// type, radio ID, place, state and configuration records, scenes and sub-channels.
#pragma once

#include "model/Memory.h"
#include "model/Place.h"
#include "model/SubChannel.h"
#include "model/TreeItem.h"
#include "model/ViewChange.h"

#include <QString>
#include <cstdint>
#include <vector>

class TZRF8Element;

class TZRF8Object : public TEIOClass {
public:
    TZRF8Object *Dalsi = nullptr;
    TZRF8Object *Predchozi = nullptr;
    TZRF8Element *Parent = nullptr;
    int32_t Lock = 0;
    TRedrawFlag ZmenaZobrazeni{this}; // setting it counts a view change (model/ViewChange.h)
    int32_t Index = 0;                // channel 0..ObjNum-1; 128 repeater object; -1000-n LFB object n
    int32_t ObjType = 0;
    int32_t ID = 0;
    TZRF8Place PlaceData;
    int32_t MemStateState = MemState::None;
    TBytes MemCMD;   // last command sent
    TBytes CMD;      // command waiting to be sent
    TBytes MemState; // state record as last read
    double MemStateTime = 0;
    TBytes MemSlaveState;
    int32_t MemSlaveIndex = 0;
    int32_t MemSlaveRepeat = 0;
    TBytes MemSlaveData;
    TBytes MemConfig; // byte 0 object type, byte 1 configuration flags
    int32_t MemConfigState = MemState::None;
    int32_t SceneNum = 0;
    int32_t SceneRecSize = 0;
    std::vector<uint32_t> Scene;
    uint32_t Priority = 0xFFFF;                  // 0xFFFF = none
    TZRF8SubChannel *SubChannel = nullptr;       // first sub-channel, kept by SubChannels
    TZRF8SubChannelList SubChannels{SubChannel}; // owns the sub-channels, sorted by code
    int32_t LastObjectState = 0;

    explicit TZRF8Object(TZRF8Element *aParent = nullptr, int32_t aIndex = 0);
    ~TZRF8Object() override;

    void Lockup();
    void Unlock();
    void ReInit(bool nID, bool nCmd, bool nState, bool nConfig, bool nScenePR, bool nSubCh);
    // The radio ID from the parent: Parent.ID + Index when Index < Parent.IDNum, else 0.
    int32_t ComputeID() const;

    // Values of up to 4 bytes (see the model's rules); the default when anything is missing.
    static int32_t GetCfgValue(const TZRF8Object *obj, int32_t address, int32_t ByteCount, uint32_t ResultMask,
                               int32_t DefaultResult);
    static int32_t GetStateValue(const TZRF8Object *obj, int32_t address, int32_t ByteCount, uint32_t ResultMask,
                                 int32_t DefaultResult);
    int32_t GetCfgValue(int32_t address, int32_t ByteCount, uint32_t ResultMask, int32_t DefaultResult) const
    {
        return GetCfgValue(this, address, ByteCount, ResultMask, DefaultResult);
    }
    int32_t GetStateValue(int32_t address, int32_t ByteCount, uint32_t ResultMask, int32_t DefaultResult) const
    {
        return GetStateValue(this, address, ByteCount, ResultMask, DefaultResult);
    }
    void SetCfgByte(int32_t address, int32_t nCfgValue, int32_t nValueMask);
    bool IsObjConfigSet(int32_t CfgMask, int32_t Values) const;
    int32_t MemSlaveDataGetValue(int32_t nAddress, int32_t nSize) const;
    void MemSlaveDataResize(int32_t nLength, uint8_t nFillByte);

    int32_t GetObjID() const;
    int32_t GetFC(int32_t maskID) const;
    int32_t IDwithFC() const { return GetFC(0xFFFFFF); }
    QString IDhexStr(int32_t aMode) const;
    int32_t GetPriorityLevel() const;

    // Forwarded to the parent's element operations with this object's index.
    QString Nazev(bool Popis, bool PreEn = false, bool PreAuto = false);
    int32_t DejTyp(bool ObjMsgType);
    QString DejPopisStavuKanalu(const TBytes &LastMsgData, int32_t DataLength);
    int32_t CmdForObject(const QString &sCmd, int32_t aType);
    bool ParentIsInArray(int32_t bmArray) const;

    void SetSubChannel(int32_t aCode, int32_t aObjType, const QString &aPopis);
    void DeleteSubChannel(int32_t aCode);
    void ClearSubChannel();

    int32_t ReplaceConfig(const TZRF8Object *srcObj, int32_t aMode);
    void ReplaceConfigByStr(const QString &sHexCfg, int32_t nMemConfigState);

    void TreeCacheGenText(int32_t &nImageIndex, QString &text) override;
};
