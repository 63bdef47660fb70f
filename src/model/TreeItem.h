// Tree items: the common base of everything that can stand in the device trees (devices,
// channels, sub-channels, branch nodes, configuration records). It carries the item's kind
// and a cache of the values the tree builder groups and filters by, the node's text and
// images, and one change mark per tree. This is the model side only; widgets live in ui/.
#pragma once

#include <QString>
#include <cstdint>

namespace pugi {
class xml_document;
}

class TZRF8Element;
class TZRF8Object;
struct TZRF8Place;

// Item kinds (EIOCode).
namespace EIOKind {
constexpr int32_t Plain = 0;        // sub-channels, configuration records
constexpr int32_t Object = 1;       // channel
constexpr int32_t Element = 2;      // device
constexpr int32_t InfoMask = 0xF00; // any code with one of these bits is a branch (info) node
} // namespace EIOKind

// Lookups of the open project that branch texts need (project place names, device-group
// names). The project installs one; without it places show their numbers.
class TTreeCacheProject {
public:
    virtual ~TTreeCacheProject() = default;
    // Name of the project place with exactly this ID; false when there is none.
    virtual bool PlaceName(uint32_t placeID, QString &name) const = 0;
    virtual QString DeviceGroupName(int32_t group) const = 0;
};
void SetTreeCacheProject(const TTreeCacheProject *project);
const TTreeCacheProject *TreeCacheProject();

class TEIOClass {
public:
    // The item kind ("EIO"; that name is taken by the errno macro of the C library).
    int32_t EIOCode = 0;
    uint32_t TreeCachePlaceID = 0;
    uint32_t TreeCacheGroups = 0;
    uint32_t TreeCacheType = 0;
    int32_t TreeCacheStateIndex = -1;
    int32_t TreeCacheImageIndex = -1;
    int32_t TreeCacheOverlayIndex = -1;
    QString TreeCacheText;
    uint8_t TreeCacheMask = 0;
    int32_t TreeSync[4] = {0, 0, 0, 0};
    int32_t TreeHash[4] = {0, 0, 0, 0};
    // The position of the item's entry in the journal of told changes (model/ViewChange.h), 0
    // for none; kept by the journal under its lock.
    uint64_t JournalEntry = 0;

    TEIOClass();
    virtual ~TEIOClass();
    TEIOClass(const TEIOClass &) = delete;
    TEIOClass &operator=(const TEIOClass &) = delete;

    // Slot 0: node text and image.
    virtual void TreeCacheGenText(int32_t &nImageIndex, QString &text);
    // Slot 1: -2 resets the cache (true); the base does nothing for other modes (false).
    virtual bool TreeCacheUpdate(int32_t nMode);
    // Slot 2: a diagnostic text of the cache.
    virtual QString TreeCacheGetString(uint32_t nMask, const QString &sSep) const;

    // Classification; every one accepts a null item.
    static int32_t GetEIOType(const TEIOClass *item);
    static int32_t GetEIOTypeP(const void *item) { return GetEIOType(static_cast<const TEIOClass *>(item)); }
    int32_t GetEIOSubType() const { return EIOCode & EIOKind::InfoMask; }
    int32_t GetEIOValue() const { return EIOCode; }
    bool IsEIOSubType(int32_t n) const { return (EIOCode & EIOKind::InfoMask) == n; }
    bool IsTypeElement() const { return EIOCode == EIOKind::Element; }
    bool IsTypeObject() const { return EIOCode == EIOKind::Object; }
    bool IsTypeObjectInfo() const { return (EIOCode & EIOKind::InfoMask) != 0; }
    TEIOClass *asTObject() { return this; }
    static TZRF8Element *asTZRF8Element(TEIOClass *item, bool ObjToParent);
    static TZRF8Object *asTZRF8Object(TEIOClass *item, bool ElementWithOne, bool ElementFirst);
    // Splits an item into device and channel; returns GetEIOType.
    static int32_t EIOtoZRF8(TEIOClass *item, TZRF8Element *&cElement, TZRF8Object *&cObject);
    static int32_t GetZRF8ExtendedID(const TEIOClass *item);
    static int32_t GetZRF8TreeID(const TEIOClass *item);
    static TEIOClass *ddGetEIOClassP(TEIOClass *item, int32_t classTypeMask);

    // Cache operations.
    static uint32_t TreeCacheGenPlaceID(int32_t nDeviceGroup, const TZRF8Place *nPlace);
    int32_t TreeCacheCheckMask(int32_t nMask, int32_t nMode) const;
    static int32_t TreeCacheMaskToEIO(int32_t nMask);
    void TreeCacheGenPlaceText(int32_t &nImageIndex, int32_t nMask, QString &text, int32_t nMode) const;
    bool TreeCacheSetFilterData(uint32_t nPlaceID, uint32_t nCacheType, uint32_t nCacheGroups);
    bool TreeCacheSetImage(int32_t nState, int32_t nImage, int32_t nOverlay);
    bool TreeCacheSetText(const QString &nText, const QString &nTextWithPrefix = QString());
    void TreeCacheInvalidate(int32_t nInv);
    // Text of a type branch: deviceType true for the key TreeCacheType and 0xFFFFF000, false
    // for the object-type key TreeCacheType and 0xFFF.
    static QString TreeCacheTypeText(uint32_t key, bool deviceType);
    static QString TreeCacheTypeTextUncached(uint32_t key, bool deviceType);

    uint32_t TreeCacheDeviceGroup() const { return TreeCachePlaceID >> 24; }
    uint32_t TreeCacheSection() const { return (TreeCachePlaceID >> 16) & 0xFF; }
    uint32_t TreeCacheFloor() const { return (TreeCachePlaceID >> 8) & 0xFF; }
    uint32_t TreeCacheRoom() const { return TreeCachePlaceID & 0xFF; }
    uint32_t TreeCacheDefaultGroups() const { return TreeCacheGroups & 0xFF; }
    uint32_t TreeCacheDeviceType() const { return TreeCacheType & 0xFFFFF000u; }
    uint32_t TreeCacheObjectType() const { return TreeCacheType & 0xFFF; }

    // Fills the item macros of a text: "%is", "%ns", "%ts" from secondEIO's element, "%id",
    // "%nd", "%td" from this item's element, then "%i"; "-" for a missing item.
    QString MakroReplace(const QString &text, const TEIOClass *secondEIO) const;
    // The language text of path Cesta in Soubor (null = the current document), each "\\n"
    // turned into a carriage return, then the item macros filled.
    void LngMakroText(const pugi::xml_document *Soubor, const QString &Cesta, QString &text,
                      const TEIOClass *secondEIO) const;
    // Message box with text and caption from language paths; Flags are the usual message-box
    // flags (buttons in the low 4 bits: 0 OK, 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No; icon
    // 0x10 error, 0x30 warning, 0x40 information). Returns 1 OK, 2 Cancel, 6 Yes, 7 No.
    int32_t LngMessageBox(const QString &nLngText, const QString &nLngCaption, const TEIOClass *secondEIO,
                          uint32_t Flags) const;
    bool LngMessageBoxYesNo(const QString &nLngText, const QString &nLngCaption, const TEIOClass *secondEIO) const;
};

// The cache of type texts of the trees (the program's text cache unless replaced).
class TLngCache;
void SetTreeTypeTextCache(TLngCache *cache);
