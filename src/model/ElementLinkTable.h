// The transmitter table of an element (memory 7): analysis of the image, the record list in
// address order, allocation, deletion, updates from the device's reply codes and the write
// strategy. The element owns it and keeps the data it works on (MemTx, PrvniTx,
// TxMemStrategy), which the rest of the program reads there. Calls from here to the element's
// own operations go back through the element, so a device kind's versions are the ones used.
#pragma once

#include <cstdint>

class TZRF8Element;
class TZRF8Object;
class TZRF8TxRec;

class TElementLinkTable {
public:
    explicit TElementLinkTable(TZRF8Element &owner) : E(owner) {}
    TElementLinkTable(const TElementLinkTable &) = delete;
    TElementLinkTable &operator=(const TElementLinkTable &) = delete;

    bool TxMemAble() const;
    int32_t AnalyseTxRecMem(int32_t AAddr, int32_t AEndAddr);
    TZRF8TxRec *AddTxRec(int32_t AAddr, int32_t nRecLen, int32_t nState, TZRF8TxRec *nPrevTxRec);
    void FillTxRecMem(int32_t AAddr, int32_t nRecLen, int32_t nFillID, int32_t nInDevice);
    TZRF8TxRec *DeleteTxRec(TZRF8TxRec *TxRec, bool DataDelete);
    TZRF8TxRec *FixDeleteTxRec(TZRF8TxRec *TxRec, int32_t nRecLen);
    TZRF8TxRec *NewTxRec(int32_t ALength, int32_t nSensID);
    TZRF8TxRec *GetTxRecBeforeAddr(int32_t AAddr);
    TZRF8TxRec *GetTxRecByAddr(int32_t AAddr, bool bNext, TZRF8TxRec *aPrevTxRec);
    TZRF8TxRec *UpdateTxRec(int32_t AAddr, int32_t AEndAddr, bool bNext, int32_t rRCM, TZRF8TxRec *ATxRec);
    int32_t UpdateTxRecMem(int32_t AEndAddr, int32_t rRCM);
    int32_t SetTxRecMemState(int32_t NewState, int32_t APrefered);
    TZRF8TxRec *NewCloneSens(TZRF8TxRec *srcTxRec, int32_t nSensID, int32_t nState);
    TZRF8TxRec *NewRetr(TZRF8Object *Vstup);
    TZRF8TxRec *NewPri(TZRF8Object *Vstup);
    int32_t DeleteSens(TZRF8TxRec *delTxRec, bool bDeleteLocked, bool bConfirmLocked, bool bDelPair);
    // The device answered that it has no link table (MemTx.Missing): the number of its links
    // that wait to be written (new, edited or deleted records), which can never reach it. 0 when
    // the device has not said so.
    int32_t LinksWithoutTable() const;

private:
    bool RecordByReply(TZRF8TxRec *rec, int32_t a, int32_t rRCM, bool bNext, TZRF8TxRec *&out);

    TZRF8Element &E;
};
