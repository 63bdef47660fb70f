// One radio device of the project: its 24-bit device ID, objects (channels), nine memory
// images, transmitter table, place and names, connection state and a keyed store of extra
// values. Every device kind is a subclass that overrides some of the 32 element operations.
#pragma once

#include "base/OwnedChain.h"
#include "model/ElementFirmware.h"
#include "model/ElementLinkTable.h"
#include "model/ElementNames.h"
#include "model/ElementSignalHistory.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "model/Place.h"
#include "model/Route.h"
#include "model/SubChannel.h"
#include "model/TreeItem.h"
#include "model/ViewChange.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace pugi {
class xml_document;
}

class TZRF8TxRec;          // one record of the transmitter table (model/LinkRecord.h)
class TZRF8ReplaceIDSetup; // device-ID replacements for links (model/ElementList.h)
class TZRF8Elements;       // the owning element list (model/ElementList.h)
struct TZRF8PopupObjCmd;   // object commands offered by the tree's popup menu
struct TZRF8Message;       // one radio telegram (model/Message.h)
class TSensPanelBase;      // a sender panel; the window layer builds and keeps it
struct TSensPanelSetup;    // what a sender panel shows (model/SensPanelModel.h)

// Bits of ArrayIdent: to which lists an element belongs.
namespace ElementList {
constexpr int32_t Virtual = 0x1;   // planned device, not yet tied to a real one
constexpr int32_t Real = 0x2;      // real device of the project
constexpr int32_t Further = 0x4;   // a further project list
constexpr int32_t Search1 = 0x100; // found by a device search
constexpr int32_t Search2 = 0x200;
constexpr int32_t NewFromCatalogue = 0x400;
constexpr int32_t Removed = 0x8000; // replaced by another element
constexpr int32_t Project = 15;     // masks used by callers
constexpr int32_t SearchResults = 0x700;
constexpr int32_t All = 0x7FFF;
} // namespace ElementList

// Command-interface modes (CMDIMode).
namespace CMDIModes {
constexpr int32_t Normal = 0, Control = 1, Battery = 2, TxOnly = 3;
}

enum THesloState : uint8_t { hsNone, hsPass, hsClear, hsSet, hsChange, hsUnknown };

// True while the transceiver link is open: the communication kernel sets it when it reports the
// link opened and clears it when the link closes or fails.
extern bool TransceiverLinkOpen;

// Called by every element as it goes, with the element still addressable: the window layer sets
// it to drop what it keeps for that element (its sender panel). Null: nothing to drop.
class TZRF8Element;
extern void (*ElementDestroyedHook)(TZRF8Element *element);

// Modes of CmdForObject: one command for one object, or the steps of a multi-object command.
enum TCFOTYPE : int32_t {
    cfoSINGLEtx = 0,
    cfoMULTIclear = 1,
    cfoMULTIfirst = 2,
    cfoMULTIadd = 3,
    cfoMULTIset = 4,
    cfoMULTIaddTX = 5,
    cfoMULTItx = 6
};

enum TCMDIState : uint8_t {
    stCMDIOff,
    stCMDILogin,
    stCMDILogout,
    stCMDIConnect,
    stCMDILost,
    stCMDINoBaseID,
    stCMDIDeviceLock,
    stCMDIActiveMenu,
    stCMDIBadPass
};

// Write strategy of the transmitter table; the element keeps it, the table code sets it.
enum TTxMemStrategy : uint8_t { tmsNone, tmsS1RecWrite, tmsS2RecWrite, tmsS2AllRead, tmsS4AllWrite };

// One entry of the received-signal history.
struct TZRF8RssiRec {
    uint8_t Rssi = 0;
    double Time = 0;
    int32_t ID = 0;
};

using TSensOnChange =
    std::function<void(void *Sender, int32_t ASensInputType, int32_t ABtnMask, TSensPanelBase *PUniSensGrafika)>;

class TZRF8Element : public TEIOClass {
public:
    // The element list that owns the element and its position there; the list keeps both.
    TZRF8Elements *OwnerList = nullptr;
    int32_t ListIndex = -1;
    // Validity, list membership and the redraw flag are read by the trees: a change counts as a
    // view change (model/ViewChange.h).
    TViewInput<bool> Platny{this, false};
    int32_t Lock = 0;
    TViewInput<int32_t> ArrayIdent{this, 0};
    TRedrawFlag ZmenaZobrazeni{this};
    int32_t LastElementState = 0;
    const pugi::xml_document *lngSoubor = nullptr; // null = the current language document
    int32_t ID = 0;
    TZRF8Place Umisteni;
    int32_t CMDIMode = -1;
    TZRF8ROUTEIDS RID;
    int32_t InterfaceIndex = 0;
    QString Heslo;
    QString HesloNew;
    bool HesloRqSet = false;
    THesloState HesloState = hsNone;
    QString MasterKey;
    double CMDITime = 0;
    TCMDIState CMDIState = stCMDIOff;
    double CMDIHoldTime = 0;
    int32_t TraficOut = 0;
    int32_t TraficIn = 0;
    std::array<TZRF8RssiRec, 6> RssiArray{};
    double LastSDRTime = 0;
    TBytes LastSDRData;
    TZRF8Mem MemBase;    // 0 "_BASE_"
    TZRF8Mem MemConfig;  // 1 "_CFG_"
    TZRF8Mem MemOBJ;     // 2 "_OBJ_"
    TZRF8Mem MemOBJName; // 3 "_NAME_"
    TZRF8Mem MemScene;   // 4 "_SCENE_"
    TZRF8Mem MemLowBat;  // 5 "_SCAN_"
    TZRF8Mem MemType6;   // 6 "_DALI_"
    TZRF8Mem MemTx;      // 7 "_TXMEM_"
    TZRF8Mem MemServis;  // 8 "_SERVIS_"
    std::unique_ptr<TZRF8SubChannelCache> CfgPlus;
    TTxMemStrategy TxMemStrategy = tmsNone;
    TZRF8TxRec *PrvniTx = nullptr;  // first record of the transmitter table, in address order
    TOwnedChain<TZRF8TxRec> TxRecs; // owns the records and keeps PrvniTx (made in the constructor)
    uint8_t IDNum = 0;
    TZRF8Object *Objects = nullptr; // channels, linked by Dalsi, in index order
    uint8_t ObjNum = 0;
    // The numbers of IDs and channels the device's catalogue entry gave it when it was made (0:
    // the entry does not tell). A base memory whose numbers cannot be the device's own (zeros,
    // no channels where the type has channels, over the family's caps) is not taken: the device
    // keeps its channels and BaseCountsRefused is set while that memory stands (logged once, on
    // the refusal; the info grid shows it).
    uint8_t TypeIDNum = 0;
    uint8_t TypeObjNum = 0;
    bool BaseCountsRefused = false;
    TZRF8Object *LFBObjects = nullptr;  // local-function channels, in ID order
    TZRF8Object *VirtObjects = nullptr; // virtual channels (the repeater's)
    // The chains own the channels and keep the three first pointers above (made in the
    // constructor).
    TOwnedChain<TZRF8Object> ObjectChain, LFBObjectChain, VirtObjectChain;
    TBytes ObjMultiCmdCache;
    TBytes ObjMultiReplyCache;
    int32_t ObjMultiSessionAddr = 0;
    int32_t ObjMultiState = MemState::None;
    int32_t FWVar = 0;
    int32_t FWVer = 0;
    int32_t FW2Ver = 0;
    uint32_t FWAbleFnc = 0;
    uint32_t FWAbleSetup = 0;
    uint32_t FWAblePNEdit = 0;
    TSensOnChange SensOnChange;
    int32_t ElementClassType = 0;
    // The element's operations by subject, each working on the fields above; the operations of
    // the same names below hand over to them.
    TElementLinkTable LinkTable{*this};         // transmitter table (memory 7)
    TElementNames Names{*this};                 // names and places (memory 3)
    TElementFirmware Firmware{*this};           // capabilities and status texts
    TElementSignalHistory SignalHistory{*this}; // received-signal history

    // Create(AlngSoubor, nEct).
    explicit TZRF8Element(const pugi::xml_document *AlngSoubor = nullptr, int32_t nEct = 1);
    ~TZRF8Element() override;

    // ---- Memory images ----
    TZRF8Mem *GetMemP(int32_t MemID);
    const TZRF8Mem *GetMemP(int32_t MemID) const;
    int32_t GetMemSize(int32_t MemID, int32_t noneSize) const;
    int32_t GetMemData(int32_t MemID, int32_t nAddr, int32_t nSize, uint32_t nResultMask) const;
    int32_t GetProtocolVersion() const;
    uint8_t DeviceGroup() const;
    void SetDeviceGroup(uint8_t value);
    static QString MemTag(int32_t MemID);

    // ---- List membership, locks, connection ----
    bool IsInArray(int32_t bmArray) const;
    static bool IsInArray(const TZRF8Element *e, int32_t bmArray) { return e && e->IsInArray(bmArray); }
    bool IsRealDevice() const { return Platny && ArrayIdent == ElementList::Real; }
    bool IsVirtualDevice() const { return Platny && ArrayIdent == ElementList::Virtual; }
    bool IsRCSupports() const { return Platny && CMDIMode == CMDIModes::Normal; }
    bool IsRCAvailable() const { return IsRCSupports() && ArrayIdent == ElementList::Real; }
    bool IsTxOnly() const { return Platny && CMDIMode == CMDIModes::TxOnly; }
    double SetCMDIHoldTime(int32_t aHoldTimeMs);
    void Lockup() { ++Lock; }
    void Unlock()
    {
        if (Lock > 0)
            --Lock;
    }

    // ---- IDs and objects ----
    static int32_t BaseID(int32_t nID, int32_t nIdNum);
    bool CheckBaseID(bool reWriteID);
    // Gives a device that lacks channels of its type (a file saved with wrong numbers took them)
    // its type's numbers of IDs and channels again; the channels come back without their
    // configuration. True when channels were added.
    bool RestoreTypeChannels();
    TZRF8Object *ObjectOfType(int32_t aObjType);
    int32_t ReplaceConfig(TZRF8Element *srcElement, bool bSrcReset);

    // ---- Identity (IDs, virtual devices, routes) ----
    TZRF8Element *NextElement(int32_t bmArray) const;
    // Neighbours in the owning list, whatever their lists; nullptr at either end.
    TZRF8Element *Dalsi() const;
    TZRF8Element *Predchozi() const;
    int32_t GetFC(int32_t mask) const;
    int32_t IDwithFC() const { return GetFC(0xFFFFFF); }
    bool IsFCCompatible(int32_t compareID, bool bSameID) const;
    bool IsFCCompatibleE(const TEIOClass *compareClass, bool bSameID) const;
    QString IDhexStr(int32_t aMode) const;
    int32_t RealID() const;
    void RealIDSet(int32_t nRealID);
    QString RealIDStr() const;
    QString RealDeviceName() const;
    void RealDeviceNameSet(const QString &nRealName);
    TZRF8Element *SearchAssignedRealElement() const;
    TZRF8Element *SearchAssignedVirtualElement() const;
    int32_t GetRouteID(int32_t index, int32_t aRFInterface) const { return RID.GetRouteID(index, aRFInterface); }
    QString GetRouteString(int32_t aMode) const { return RID.GetRouteString(aMode); }

    // ---- Collection IDs kept in CfgPlus ----
    // Gateway kinds keep their own data under channel 0's collection code; on them the
    // collection operations leave that code alone.
    bool CfgPlusHoldsGatewayData() const;
    int32_t COLLECTIONGetID(int32_t index, bool nInherit) const;
    void COLLECTIONSet(int32_t index, int32_t nCollID, const QString &nCollText);
    void COLLECTIONClear(int32_t index);

    // ---- Retranslation setting (base-memory bytes 29-31) ----
    // Need capability 0x200; without it they give 0 or do nothing.
    int32_t GetRetrID(bool factory, int32_t tempRETRID) const;
    int32_t RetrConfigGet(bool replaceFactory) const { return GetRetrID(false, replaceFactory ? -1 : -2); }
    void RetrConfigSet(int32_t nRetrConfig);
    void RetrConfigDisable(bool nToFactory);

    // ---- Transmitter table (TElementLinkTable) ----
    bool TxMemAble() const { return LinkTable.TxMemAble(); }
    int32_t AnalyseTxRecMem(int32_t AAddr, int32_t AEndAddr) { return LinkTable.AnalyseTxRecMem(AAddr, AEndAddr); }
    TZRF8TxRec *AddTxRec(int32_t AAddr, int32_t nRecLen, int32_t nState, TZRF8TxRec *nPrevTxRec)
    {
        return LinkTable.AddTxRec(AAddr, nRecLen, nState, nPrevTxRec);
    }
    void FillTxRecMem(int32_t AAddr, int32_t nRecLen, int32_t nFillID, int32_t nInDevice)
    {
        LinkTable.FillTxRecMem(AAddr, nRecLen, nFillID, nInDevice);
    }
    TZRF8TxRec *DeleteTxRec(TZRF8TxRec *TxRec, bool DataDelete) { return LinkTable.DeleteTxRec(TxRec, DataDelete); }
    TZRF8TxRec *FixDeleteTxRec(TZRF8TxRec *TxRec, int32_t nRecLen) { return LinkTable.FixDeleteTxRec(TxRec, nRecLen); }
    TZRF8TxRec *NewTxRec(int32_t ALength, int32_t nSensID) { return LinkTable.NewTxRec(ALength, nSensID); }
    TZRF8TxRec *GetTxRecBeforeAddr(int32_t AAddr) { return LinkTable.GetTxRecBeforeAddr(AAddr); }
    TZRF8TxRec *GetTxRecByAddr(int32_t AAddr, bool bNext, TZRF8TxRec *aPrevTxRec)
    {
        return LinkTable.GetTxRecByAddr(AAddr, bNext, aPrevTxRec);
    }
    TZRF8TxRec *UpdateTxRec(int32_t AAddr, int32_t AEndAddr, bool bNext, int32_t rRCM, TZRF8TxRec *ATxRec)
    {
        return LinkTable.UpdateTxRec(AAddr, AEndAddr, bNext, rRCM, ATxRec);
    }
    int32_t UpdateTxRecMem(int32_t AEndAddr, int32_t rRCM) { return LinkTable.UpdateTxRecMem(AEndAddr, rRCM); }
    int32_t SetTxRecMemState(int32_t NewState, int32_t APrefered)
    {
        return LinkTable.SetTxRecMemState(NewState, APrefered);
    }
    TZRF8TxRec *NewCloneSens(TZRF8TxRec *srcTxRec, int32_t nSensID, int32_t nState)
    {
        return LinkTable.NewCloneSens(srcTxRec, nSensID, nState);
    }
    TZRF8TxRec *NewRetr(TZRF8Object *Vstup) { return LinkTable.NewRetr(Vstup); }
    TZRF8TxRec *NewPri(TZRF8Object *Vstup) { return LinkTable.NewPri(Vstup); }
    int32_t DeleteSens(TZRF8TxRec *delTxRec, bool bDeleteLocked, bool bConfirmLocked, bool bDelPair)
    {
        return LinkTable.DeleteSens(delTxRec, bDeleteLocked, bConfirmLocked, bDelPair);
    }
    int32_t LinksWithoutTable() const { return LinkTable.LinksWithoutTable(); }

    // ---- Names and places in the name memory (TElementNames) ----
    // Label -1 is the device (bytes 0-31), label i channel i (bytes 32 + 32i ... 63 + 32i).
    int32_t ObjNameAnalyse(int32_t LabelID, int32_t &varLabelStartIndex) const
    {
        return Names.ObjNameAnalyse(LabelID, varLabelStartIndex);
    }
    TZRF8Object *ObjNameGetPlacePointer(int32_t LabelID, TZRF8Place *&varPPlace)
    {
        return Names.ObjNameGetPlacePointer(LabelID, varPPlace);
    }
    void UpdateUmisteni() { Names.UpdateUmisteni(); }
    QString NazevLngFC(bool Popis, int32_t aBaseID, bool checkSubFC, bool checkVariant, const QString &aPostFix) const
    {
        return Names.NazevLngFC(Popis, aBaseID, checkSubFC, checkVariant, aPostFix);
    }
    static QString NazevLngFCIdVar(int32_t Popis, int32_t aBaseID, int32_t aSubFCMask, int32_t aVarVerBuild,
                                   const QString &aPostFix)
    {
        return TElementNames::NazevLngFCIdVar(Popis, aBaseID, aSubFCMask, aVarVerBuild, aPostFix);
    }
    QString GetFormCaption(const pugi::xml_document *nXmlDoc, const QString &nTextKey, bool bElementType,
                           bool bElementName, bool bDevID, const QString &sSep)
    {
        return Names.GetFormCaption(nXmlDoc, nTextKey, bElementType, bElementName, bDevID, sSep);
    }

    // ---- Firmware capabilities and status texts (TElementFirmware) ----
    // (FWAbleFnc and mask) = bits; bits 0 means all bits of the mask.
    bool IsFWParam(uint32_t nParamMask, uint32_t nParamBits = 0) const
    {
        return Firmware.IsFWParam(nParamMask, nParamBits);
    }
    bool IsUSMCompatibleMsgType(int32_t testMsgType) const { return Firmware.IsUSMCompatibleMsgType(testMsgType); }
    QString GetFWParamsString(bool UpdateData, bool showVerFW, bool showFlags)
    {
        return Firmware.GetFWParamsString(UpdateData, showVerFW, showFlags);
    }
    QString BMGetDiagDataString(int32_t aMode) { return Firmware.BMGetDiagDataString(aMode); }
    QString GetCMDIStateString(int32_t mode) const { return Firmware.GetCMDIStateString(mode); }
    void CMDIErrDataSet(TCMDIState aCMDIState, const QString &nErrData)
    {
        Firmware.CMDIErrDataSet(aCMDIState, nErrData);
    }
    QString CMDIErrDataGet(int32_t filterCMDIState) const { return Firmware.CMDIErrDataGet(filterCMDIState); }
    int32_t CMDIErrDataGetID(int32_t filterCMDIState) const { return Firmware.CMDIErrDataGetID(filterCMDIState); }
    QString GetDebugStatusString(int32_t maxDataLen, int32_t maxTxRecCount, int32_t maxSubChCount)
    {
        return Firmware.GetDebugStatusString(maxDataLen, maxTxRecCount, maxSubChCount);
    }
    int32_t ServisMemAble() const { return Firmware.ServisMemAble(); }
    QString ServisMemGetString(int32_t aMode) { return Firmware.ServisMemGetString(aMode); }

    // ---- Received signal strengths (TElementSignalHistory) ----
    void RssiSet(int32_t index, uint8_t nRssi, double nTime, int32_t nTID)
    {
        SignalHistory.RssiSet(index, nRssi, nTime, nTID);
    }
    void RssiClear(int32_t aMask) { SignalHistory.RssiClear(aMask); }
    void RssiAdd(const TZRF8Message *AMsg) { SignalHistory.RssiAdd(AMsg); }
    QString RssiExport(int32_t &expValue, int32_t aMode) const { return SignalHistory.RssiExport(expValue, aMode); }
    void RssiImport(const QString &sRssi, int32_t impValue, bool bClear)
    {
        SignalHistory.RssiImport(sRssi, impValue, bClear);
    }
    uint8_t LastRSSi() const { return SignalHistory.LastRSSi(); }
    static int32_t RssiToImgIndex(int32_t aRssi, int32_t aZeroIndex)
    {
        return TElementSignalHistory::RssiToImgIndex(aRssi, aZeroIndex);
    }

    // ---- Retranslation texts and object, ATSO, LFB objects, stored extras, object commands
    //      (ElementExtras.cpp) ----
    static QString RetrConfigToStr(int32_t value, bool flag);
    QString RetrConfigGetString() const;
    TZRF8Object *GetRetrObject(bool onlyActive, bool aUpdate);
    int32_t ATSOConfig(int32_t aSetMode, int32_t nATSOval);
    bool ATSOEnabled();
    TZRF8Object *AddLFBObject(int32_t nLFBID, int32_t nObjType, uint32_t nMaC);
    int32_t COPYSourceCount();
    QString COPYSourceLink(int32_t index);
    int32_t COPYCheckSourceID(const QString &sourceLinkPrefix);
    int32_t COPYTemplateCount();
    int32_t COPYTemplateCode(int32_t nIndex);
    QString COPYTemplateStr(int32_t nIndex);
    int32_t HasCmdForObject() const { return (FWAbleFnc & 0x1000000) ? ObjMultiState : 0; }
    QString GetCmdForObjectString(bool OnlyHEX, bool ShowCmd, bool ShowReply) const;

    // ---- Link targets (ElementOps.cpp) ----
    int32_t OutputLinkAble(TZRF8Object *AObj, int32_t aMode);

    // ---- The 32 element operations (slots 0-2 are the tree item's) ----
    void TreeCacheGenText(int32_t &nImageIndex, QString &text) override; // 0
    bool TreeCacheUpdate(int32_t nMode) override;                        // 1
    virtual uint32_t GetFWParams(bool UpdateData)                        // 3
    {
        return Firmware.GetFWParams(UpdateData);
    }
    virtual int32_t PriorityAble(int32_t ObjIndex);                                              // 4
    virtual QString GetDebugCFGMEMString();                                                      // 5
    virtual int32_t GetTreeDeviceType();                                                         // 6
    virtual int32_t GetMemReadOnlySize(int32_t MemID);                                           // 7
    virtual void BaseMemNumbersUpdate();                                                         // 8
    virtual QString Nazev(int32_t LabelID, bool Popis, bool PreEn = false, bool PreAuto = false) // 9
    {
        return Names.Nazev(LabelID, Popis, PreEn, PreAuto);
    }
    virtual int32_t NastavNazev(int32_t LabelID, const QString &InNazev) // 10
    {
        return Names.NastavNazev(LabelID, InNazev);
    }
    virtual TZRF8Place *GetUmisteni(int32_t LabelID, bool DecodeData) // 11
    {
        return Names.GetUmisteni(LabelID, DecodeData);
    }
    virtual int32_t NastavUmisteni(int32_t LabelID, const TZRF8Place &InPlace) // 12
    {
        return Names.NastavUmisteni(LabelID, InPlace);
    }
    virtual int32_t CheckObjectCount(bool aDelObj, bool aAddObj, bool aReinit);       // 13
    virtual int32_t GetPopupCmdForObj(TZRF8PopupObjCmd *poc, TZRF8Object *selObject); // 14
    virtual TZRF8TxRec *NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup);             // 15
    virtual int32_t SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj);                // 16
    virtual int32_t ReplaceIDinLink(TZRF8ReplaceIDSetup *aReplaceSetup);              // 17
    virtual int32_t CheckAdvanceFnc(int32_t events, int32_t EvIndex);                 // 18
    virtual TZRF8Object *GetLFBObject(int32_t LFBID, bool searchNext);                // 19
    virtual int32_t Nastaveni(bool Online, int32_t ObjIndex);                         // 20
    virtual int32_t DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal,
                              QString &PopisFunkce);                       // 21
    virtual QString DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec); // 22
    virtual int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType);           // 23
    virtual QString DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData,
                                        int32_t DataLength);                   // 24
    virtual int32_t KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal); // 25
    // 26 GenerujSnimacPanel and 27 UvolniSnimacPanel build and free the sender panel: they
    // belong to the window layer's adapter of the element's class (model/ui/SenderPanels.h).
    // What the panel of channel ASensObj shows (type word, language prefix, picture, group codes,
    // unit): 1, or -1 when the class has no panel for that channel.
    virtual int32_t SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup);
    virtual int32_t ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec);          // 28
    virtual TZRF8Object *ObjectOfIndex(int32_t aObjIndex);                               // 29
    virtual TZRF8Object *ObjectOfTxID(int32_t aTxID, bool alsoLFB);                      // 30
    virtual int32_t CmdForObject(int32_t aObjIndex, const QString &sCmd, int32_t aType); // 31

    // Readiness check of the setup windows: 0 ready, 2 not ready (the problems are shown).
    int32_t NastaveniEx(bool &Online, bool RqStateObj);
    int32_t DejTypIndex(int32_t ObjIndex, bool ObjMsgType) { return DejTyp(ObjectOfIndex(ObjIndex), ObjMsgType); }

protected:
};
