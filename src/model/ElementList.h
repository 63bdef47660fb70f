// The project's element list (owned, indexed, sorted by device ID unless told to append),
// its searches, and the set of device-ID replacements used when one device takes another's
// place in the links.
#pragma once

#include "base/ListChange.h"
#include "model/Element.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum TACType : uint8_t { acInvalid, acUnlock, acForce };

class TZRF8Elements {
    using TStore = std::vector<std::unique_ptr<TZRF8Element>>;

public:
    // Walks the elements in list order, giving plain (non-owning) pointers.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TZRF8Element *;
        using difference_type = std::ptrdiff_t;
        using pointer = TZRF8Element *const *;
        using reference = TZRF8Element *;

        const_iterator() = default;
        explicit const_iterator(TStore::const_iterator it) : it_(it) {}
        TZRF8Element *operator*() const { return it_->get(); }
        const_iterator &operator++()
        {
            ++it_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++it_;
            return old;
        }
        bool operator==(const const_iterator &) const = default;

    private:
        TStore::const_iterator it_;
    };

    bool AddOnEnd = false;
    // Told once per batch: a single Add, an AddBatch, a Clear that removes something.
    TListChangeNotice OnChange;

    TZRF8Elements() = default;
    ~TZRF8Elements();
    TZRF8Elements(const TZRF8Elements &) = delete;
    TZRF8Elements &operator=(const TZRF8Elements &) = delete;

    TZRF8Element *FirstElement() const { return items_.empty() ? nullptr : items_.front().get(); }
    TZRF8Element *LastElement() const { return items_.empty() ? nullptr : items_.back().get(); }
    // Neighbours in list order, nullptr past either end or for an element of another list.
    TZRF8Element *Next(const TZRF8Element *e) const;
    TZRF8Element *Prev(const TZRF8Element *e) const;
    // All elements, whatever their lists (Count counts by list).
    int32_t Size() const { return int32_t(items_.size()); }
    bool Empty() const { return items_.empty(); }
    // The element at a 0-based position, nullptr outside.
    TZRF8Element *At(int32_t i) const { return (i >= 0 && i < Size()) ? items_[size_t(i)].get() : nullptr; }
    // The position of an element of this list, -1 for any other.
    int32_t IndexOf(const TZRF8Element *e) const;
    const_iterator begin() const { return const_iterator(items_.cbegin()); }
    const_iterator end() const { return const_iterator(items_.cend()); }

    // Takes the element: appended with AddOnEnd, else placed before the first element whose ID
    // is not below its own. Returns it (still usable, owned by the list), nullptr for none.
    // With aCheckDuplicity an element that already is in this list is left where it is.
    TZRF8Element *Add(std::unique_ptr<TZRF8Element> aElement, bool aCheckDuplicity);
    // Adds every element in order, as Add would one by one, with a single change notice.
    void AddBatch(std::vector<std::unique_ptr<TZRF8Element>> aElements);
    // Frees the elements chosen by the type (acInvalid: not Platny; acUnlock: Lock 0 or less;
    // acForce: all), each with Lock 0 and Platny false first; one change notice when any go.
    void ArrayClear(TACType acType);
    void Clear(TACType acType) { ArrayClear(acType); }
    int32_t Count(int32_t aArrayIdent) const;
    static bool CompareID(int32_t AID, int32_t BID) { return AID == BID; }
    TZRF8Element *SearchElementID(int32_t AID, int32_t aArrayIdent, bool aOnlyBaseID) const;
    TZRF8Object *SearchID(int32_t AID, int32_t aArrayIdent) const;
    TZRF8TxRec *SearchTxRecWithID(int32_t AID, TZRF8TxRec *prevTxRec, int32_t aArrayIdent) const;
    TZRF8Element *SearchVirtualByRealID(int32_t AID, bool aOnlyRealID) const;
    // Moves a virtual device onto a real one: its configuration and every link that names it.
    // 0 when done, -1 when refused (null, same element, or the user declined).
    int32_t ReplaceElement(TZRF8Element *srcElement, TZRF8Element *destElement, bool bSrcDelete);

private:
    TStore items_;
    // True while the IDs ascend along the list (always, unless elements were appended out of
    // order): the searches by ID then halve the list instead of walking it. An element's ID
    // must not change while it is in the list.
    bool sorted_ = true;

    // The position Add would give an element with this ID.
    size_t InsertPosition(int32_t id) const;
    // Inserts without telling anybody; the position it took.
    size_t InsertQuiet(std::unique_ptr<TZRF8Element> e);
    void Renumber(size_t from);
    // Positions of the first element whose ID is at least this one (sorted lists only).
    size_t LowerBound(int64_t id) const;
};

// The element list of the open project; the project installs it (null without a project).
TZRF8Elements *ProjectElements();
void SetProjectElements(TZRF8Elements *elements);

// The name known for a device ID in the device-name list, empty when none. The device-name
// list installs its lookup.
using TDeviceNameLookup = std::function<QString(int32_t id)>;
void SetDeviceNameLookup(TDeviceNameLookup lookup);
// The type name the device catalogue's own entry gives a device (a catalogue file's entry names
// its type; the language file has no text for such a family), empty when the entry names none.
// The catalogue installs it with itself.
using TCatalogueTypeNameLookup = std::function<QString(int32_t fullID, uint32_t varVerBuild)>;
void SetCatalogueTypeNameLookup(TCatalogueTypeNameLookup lookup);
QString CatalogueTypeName(int32_t fullID, uint32_t varVerBuild);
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
    bool Active = false; // true: change the records; false: only describe the change
    std::vector<TResult> Results;

    TZRF8ReplaceIDSetup() { Reset(); }
    ~TZRF8ReplaceIDSetup()
    {
        Active = false;
        ClearIDs();
    }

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
