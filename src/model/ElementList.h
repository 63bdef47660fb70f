// The project's element list (doubly linked, sorted by device ID unless told to append),
// its searches, and the set of device-ID replacements used when one device takes another's
// place in the links.
#pragma once

#include "model/Element.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

enum TACType : uint8_t { acInvalid, acUnlock, acForce };

class TZRF8Elements {
public:
    TZRF8Element *iFirstZrf8Element = nullptr;
    TZRF8Element *iLastZrf8Element = nullptr; // cache, may be null
    bool AddOnEnd = false;

    TZRF8Elements() = default;
    ~TZRF8Elements();
    TZRF8Elements(const TZRF8Elements &) = delete;
    TZRF8Elements &operator=(const TZRF8Elements &) = delete;

    TZRF8Element *FirstElement() const { return iFirstZrf8Element; }
    void Add(TZRF8Element *aElement, bool aCheckDuplicity);
    static void ArrayClear(TZRF8Element *&APrvniPrvek, TACType acType);
    void Clear(TACType acType);
    int32_t Count(int32_t aArrayIdent) const;
    static bool CompareID(int32_t AID, int32_t BID) { return AID == BID; }
    TZRF8Element *SearchElementID(int32_t AID, int32_t aArrayIdent, bool aOnlyBaseID) const;
    TZRF8Object *SearchID(int32_t AID, int32_t aArrayIdent) const;
    TZRF8TxRec *SearchTxRecWithID(int32_t AID, TZRF8TxRec *prevTxRec, int32_t aArrayIdent) const;
    TZRF8Element *SearchVirtualByRealID(int32_t AID, bool aOnlyRealID) const;
    // Moves a virtual device onto a real one: its configuration and every link that names it.
    // 0 when done, -1 when refused (null, same element, or the user declined).
    int32_t ReplaceElement(TZRF8Element *srcElement, TZRF8Element *destElement, bool bSrcDelete);
};

// The element list of the open project; the project installs it (null without a project).
TZRF8Elements *ProjectElements();
void SetProjectElements(TZRF8Elements *elements);

// The name known for a device ID in the device-name list, empty when none. The device-name
// list installs its lookup.
using TDeviceNameLookup = std::function<QString(int32_t id)>;
void SetDeviceNameLookup(TDeviceNameLookup lookup);
QString DeviceNameForID(int32_t id);

enum TZRF8RIDSMODE : uint8_t { eridsDELETE = 0, eridsREPLACE = 1, eridsCLONE = 2 };

// Device-ID replacements applied to link records (see ReplaceIDinLink of the elements).
class TZRF8ReplaceIDSetup {
public:
    struct TResult {
        QString Text;
        int32_t Obj = 0; // index of the ID pair
    };

    std::vector<int32_t> OriginIDs;
    std::vector<int32_t> NewIDs;
    TZRF8RIDSMODE Mode = eridsDELETE;
    bool Active = false;  // true: change the records; false: only describe the change
    std::vector<TResult> Results;

    TZRF8ReplaceIDSetup() { Reset(); }
    ~TZRF8ReplaceIDSetup() { Active = false; ClearIDs(); }

    void Reset();
    void Setup(TZRF8RIDSMODE nMode, bool nActive, int32_t nOriginDevice, int32_t nNewDevice, uint8_t nIDNum);
    int32_t AddDeviceIDs(int32_t nOriginDevice, int32_t nNewDevice, uint8_t nIDNum);
    int32_t AddID(int32_t nOrigin, int32_t nNew);
    void ClearIDs();
    int32_t IDCount() const { return int32_t(OriginIDs.size()); }
    int32_t GetOriginID(int32_t index) const;
    int32_t GetNewID(int32_t index) const;
    int32_t IndexOfOriginID(int32_t nSearchID) const;
    int32_t FirstIndexOfDeviceID(int32_t nOriginDevice, int32_t nIDNum) const;
    int32_t AddResult(const QString &nResStr, int32_t nObj);
};
