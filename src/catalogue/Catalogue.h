// The device-type catalogue: one entry per device kind (which element class models it, which IDs
// and firmware words it covers, its counts and the init-data text that fills a new device's
// memories). Built at start-up from the built-in table and the catalogue files, it turns a device
// ID and the variant/version/build word a device reports into an entry; the element factory
// creates the device's element from that entry.
//
// The built-in rows, the minimal entries of known ID blocks and the element classes are data and
// code of the device kinds: they plug in through the hooks below (SetBuiltInFiller,
// SetFallbackRowFinder) and the element factory's interface (TElementFactory, SetElementFactory),
// so this unit knows no device kind.
#pragma once

#include "model/Element.h"
#include "model/ElementClass.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

struct TZRF8Message;
namespace pugi {
class xml_node;
}

class TZRF8InitElement;
class TElementFactory;

struct TZRF8InitParam {
    int32_t ID = 0;
    uint32_t TempVarVerBuild = 0; // template in bits 24-31 over the 24-bit variant/version/build
    TElementClassType ElementClassType = ectUnknown;
    TZRF8InitElement *InitClass = nullptr;
    std::unique_ptr<TZRF8Element> Element; // the element made for the entry, until taken
};

// One row of the minimal entries made on demand for a known ID block.
struct TZRF8FallbackRow {
    TElementClassType ElementClassType = ectUnknown;
    int32_t IDMask = 0;
    int32_t IDbits = 0;
    uint32_t Counts = 0; // CCNNOOSS as in entry texts
    QString Designation; // model designation shown after the "?"
};

class TZRF8InitElement {
public:
    // --- fields in declaration order
    TZRF8InitElement *Dalsi = nullptr; // the next entry of the catalogue (kept by the catalogue)
    TElementClassType ElementClassType = ectUnknown;
    int32_t IDMask = 0;
    int32_t IDbits = 0;
    uint32_t VarVerBuild = 0;
    uint8_t Template = 0;
    uint32_t minVarVerBuild = 0;
    uint32_t maxVarVerBuild = 0;
    int32_t AncestorID = 0;
    uint32_t AncestorTempVarVerBuild = 0;
    QString TypeName;    // "" or "*": from the language file; " text": literal; else a path
    QString Description; // "?..." for a minimal entry
    QString Image;
    uint32_t VirtualAvailable = 0;
    uint8_t IDNum = 0;
    uint8_t IDStep = 0;
    uint8_t ObjNum = 0;
    int32_t CMDIMode = -1;
    QString InitDataStr;

    // An entry with every field reset (not appended).
    TZRF8InitElement() = default;
    // Create: class, mask, bits, the template+variant/version/build word and a type name; the
    // range is the word's whole variant, mode TxOnly, no counts, no init data (not appended).
    TZRF8InitElement(TElementClassType nElementClassType, int32_t nIDMask, int32_t nIDbits, uint32_t nTempVarVerBuild,
                     const QString &nTypeName);
    ~TZRF8InitElement() = default;
    TZRF8InitElement(const TZRF8InitElement &) = delete;
    TZRF8InitElement &operator=(const TZRF8InitElement &) = delete;

    // An entry text parsed into a new entry, the caller's (not appended).
    static std::unique_ptr<TZRF8InitElement> CreateByStr(const QString &nCreateStr);
    // Resets every field and reads an entry text into them (no SetVA, not appended).
    void ParseEntryText(const QString &nCreateStr);

    // The catalogue owns the entries it holds: AddToArray appends one and hands back the entry,
    // RemoveFromArray takes this entry out and hands it to the caller (null when not held), and
    // ClearInitElements frees them all. A held entry is freed only through the catalogue.
    static TZRF8InitElement *AddToArray(std::unique_ptr<TZRF8InitElement> entry);
    std::unique_ptr<TZRF8InitElement> RemoveFromArray();
    // To be called after IDMask or IDbits of an entry in the catalogue changed: the lookup
    // reads them from a table of its own.
    void RuleChanged();
    bool IsInArray() const;

    uint32_t TempVarVerBuild() const { return (uint32_t(Template) << 24) | VarVerBuild; }
    uint8_t GetVariant() const { return uint8_t(VarVerBuild >> 16); }
    // A minimal entry made for a known ID block.
    bool IsFallback() const { return Description.startsWith(QLatin1Char('?')); }

    // Appends the init-data item of object n ("OCn=config;"); ObjNum grows to n+1.
    void AddObj(int32_t nSOI, const QString &sConfig);
    // AddObj with the configuration word as 4 bytes, or its upper 3 bytes when the low one is 0.
    void AddObjCfg4(int32_t nSOI, uint32_t nConfig);
    // Objects for the channel words up to the first 0, IDNum := their count, and the zeroed name
    // memory sized for ObjNum + 1 labels.
    void GenerateTxInit(uint32_t nCh0Cfg, uint32_t nCh1Cfg, uint32_t nCh2Cfg, uint32_t nCh3Cfg);
    // -1 computes the availability from the ID bits; any other value gives value or 1.
    uint32_t SetVA(int64_t nVirtualAvailable);
    void SetTypeName(const QString &nTypeName) { TypeName = nTypeName; }
    // IDStep, or the smallest power of two not below IDNum (1 for 0, 1 and above 128).
    uint8_t GetIDStep() const;
    // Display type name (language text, literal, or the name the element model makes).
    QString GetTypeNameStr() const;
    // 1 when the entry passes a picker filter text, 255 when not.
    int32_t CheckFilterStr(const QString &sFilter) const;
    // A negative variant, template, mask or bits stands for "any" / the entry's own.
    bool CheckVariant(int32_t aVar, int32_t aTemplate, int32_t nIDMask, int32_t nIDbits) const;
    void SetInitData(uint8_t nIDNum, uint8_t nObjNum, int32_t nCMDIMode, const QString &nInitDataStr);
    void SetVarVerBuildRange(uint32_t nMin, uint32_t nMax);
    // Changes only the texts that are not empty.
    void SetVirtualStr(const QString &nTypeName, const QString &nDescription, const QString &nImage);
    // Initialises a new element from the entry: firmware word and counts into the base memory,
    // ID and objects, then the init data. 0; the negative reason when the init data is refused
    // (checked first: the element is then left as it was); -1 without element. With
    // txRecsRebuiltLater the transmitter records are not built from the template's memory: the
    // caller rebuilds them from the memory it puts in place (the project file's reader).
    int32_t InitElement(TZRF8Element *Prvek, int32_t nArrayIdent, bool txRecsRebuiltLater = false);
    // Fills the entry from an element: class, ID bits (when 0), firmware word and template from
    // the base memory, counts, and every memory and object as init data.
    void GetTemplateFromElement(TZRF8Element *Prvek);
    // The entry as one line of source text (macros %D, %T, %P, %F in the prefix).
    QString GetCodeStr(const QString &sPrefix, bool useCreateByStr) const;
    // The entry text alone (what CreateByStr reads back).
    QString GetEntryText() const { return GetCodeStr(QString(), false); }

    // --- the catalogue
    static TZRF8InitElement *FirstInitElement();
    static TZRF8InitElement *LastInitElement();
    static int32_t InitElementCount();
    static void ClearInitElements();
    // Builds the catalogue: built-in rows, development file, "RFDevices.Inits", then the
    // after-fill hook (the device-name file).
    static void FillInitElements();
    // Reads a catalogue file; returns the number of entries added, -1 when it does not exist.
    static int32_t FillInitElementsFromFile(const QString &iFN);
    // Entries of the lines of a catalogue file already read into text; returns entries added.
    static int32_t FillInitElementsFromLines(const QStringList &lines);
    // 0: the development catalogue file, 1: "RFDevices.Inits" in the program folder.
    static QString GetInitFileName(int32_t index, bool checkExists);
    // The development file lies in the source tree's "core" folder; the program is in the tree
    // when its folder's path holds "/build" (the build tree). Empty when not in a tree.
    static QString DevelopmentInitFileName(const QString &programFolder);
    // One catalogue-file line parsed into a new entry, the caller's: nil when it lacks
    // "} CreateByStr('", "'," or ");".
    static std::unique_ptr<TZRF8InitElement> CreateByLine(const QString &nRdLine);
    // The line's entry appended to the catalogue, only when the entry text ends at the line's
    // "',true);"; nil otherwise.
    static TZRF8InitElement *AddByLine(const QString &nRdLine);
    // A minimal entry for the known ID block of ID, the caller's; nil for other IDs.
    static std::unique_ptr<TZRF8InitElement> CreateByID(int32_t ID, uint32_t TempVarVerBuild);
    // The minimal entry appended to the catalogue, or the one the catalogue already holds for
    // that block and word; nil for other IDs.
    static TZRF8InitElement *AddByID(int32_t ID, uint32_t TempVarVerBuild);
    // Creates an entry, adds the channel objects, computes the availability and appends it.
    static TZRF8InitElement *AddTxToArray(TElementClassType nElementClassType, int32_t nIDMask, int32_t nIDbits,
                                          uint32_t nTempVarVerBuild, uint32_t nCh0Cfg, uint32_t nCh1Cfg,
                                          uint32_t nCh2Cfg, uint32_t nCh3Cfg, const QString &nTypeName);
    // The lookup for a full (non-virtual) ID without making a minimal entry.
    static TZRF8InitElement *SearchInitFull(int32_t fullID, uint32_t tempVarVerBuild);
    // The type name of the entry a device is made from when the entry names its type itself
    // (text or language path; a catalogue file's entries do), empty for entries that take the
    // language file's name of their family ("*" or none) and for devices without an entry.
    static QString OwnTypeNameOf(int32_t fullID, uint32_t varVerBuild);
    // The lookup; with rewriteParam the entry and its class are written into the record. Safe on
    // several threads at once (the project file reads its devices so), as long as nothing fills
    // or clears the catalogue meanwhile: the minimal entry a lookup may add is added once.
    static TZRF8InitElement *SearchInit(TZRF8InitParam &InitParam, bool rewriteParam);
    // Fills the record (class 0, no entry, no element); with autoSearch looks the entry up, with
    // autoCreate and a class found creates the element. Returns the entry found.
    static TZRF8InitElement *SetInitParam(TZRF8InitParam &InitParam, int32_t nID, uint32_t nTempVarVerBuild,
                                          bool autoSearch, bool autoCreate);

    // --- the element factory: each operation asks the factory installed (SetElementFactory),
    // and is nil while none is.
    // The element of the record's entry with the record's ID and firmware word; nil on failure.
    static std::unique_ptr<TZRF8Element> CreateElement(TZRF8InitParam &InitParam);
    // An element of the class type (ectUnknown takes the entry's); the base element for a class
    // type without a class of its own; nil when it cannot be made.
    static std::unique_ptr<TZRF8Element> CreateElementByInit(TElementClassType nECT, const TZRF8InitElement *nInit);
    // A device met on the air (membership "new from the catalogue"); nil without entry.
    static std::unique_ptr<TZRF8Element> NewElement(int32_t nID, uint32_t nTempVarVerBuild);
    // A device from a search answer (its self-description) or from a device telegram; nil for
    // other telegrams and without entry.
    static std::unique_ptr<TZRF8Element> NewElementFromSDR(int32_t nID, const TZRF8Message *AMsg);
    // A device of the project file: the catalogue's templates, then the node's data; the
    // reader's result (1, or the negative step code it reached) goes to readResult when given.
    static std::unique_ptr<TZRF8Element> NewElementFromXml(int32_t nID, const pugi::xml_node &ElementNode,
                                                           int32_t XmlDataFormat, int32_t *readResult = nullptr);
    // A project-only device with a virtual ID; nVI < 0 takes the first copy slot of the block
    // that no project element holds. Nil when every slot is taken.
    static std::unique_ptr<TZRF8Element> NewElementVirtual(int32_t nID, uint32_t nTempVarVerBuild, int32_t nVI);

    static uint16_t GetTypeNameGroup(TElementClassType nElementClassType);
    static QString ElementClassTypeToStr(int32_t nECT, bool withPrefix);
    static TElementClassType StrToElementClassType(const QString &aStr);

    // --- plug-in points of the device kinds and the program
    using TBuiltInFiller = std::function<void()>;
    using TFallbackRowFinder = std::function<bool(int32_t fullID, TZRF8FallbackRow &row)>;
    // The element model's type name for an ID without an element (Popis, base ID, sub-family
    // mask, variant word or -1, postfix).
    using TTypeNameMaker = std::function<QString(bool popis, int32_t baseID, int32_t subFCMask, int32_t varVerBuild,
                                                 const QString &postFix)>;
    using TAfterFill = std::function<void()>;
    static void SetBuiltInFiller(TBuiltInFiller filler);
    static void SetFallbackRowFinder(TFallbackRowFinder finder);
    // Makes the display name of a "*" entry.
    static void SetTypeNameMaker(TTypeNameMaker maker);
    static void SetAfterFill(TAfterFill afterFill);
    // The element factory the operations above ask, and SetInitParam's creation (not owned; null
    // removes it). The devices layer installs its factory at start-up (InstallDeviceCatalogue).
    static void SetElementFactory(TElementFactory *factory);
    static TElementFactory *ElementFactory();

private:
    static QString TypeNameFromLanguage(const QString &path);
};

// The element factory as the catalogue and the layers above it reach it. The element classes of
// the device kinds live in the devices layer, above the engine and the device copy that make
// devices: that layer implements this interface and installs it at start-up, so no layer needs
// a layer above it. The operations are those of TZRF8InitElement of the same names.
class TElementFactory {
public:
    virtual ~TElementFactory() = default;
    virtual std::unique_ptr<TZRF8Element> CreateElement(TZRF8InitParam &InitParam) = 0;
    virtual std::unique_ptr<TZRF8Element> CreateElementByInit(TElementClassType nECT,
                                                              const TZRF8InitElement *nInit) = 0;
    virtual std::unique_ptr<TZRF8Element> NewElement(int32_t nID, uint32_t nTempVarVerBuild) = 0;
    virtual std::unique_ptr<TZRF8Element> NewElementFromSDR(int32_t nID, const TZRF8Message *AMsg) = 0;
    virtual std::unique_ptr<TZRF8Element> NewElementFromXml(int32_t nID, const pugi::xml_node &ElementNode,
                                                            int32_t XmlDataFormat, int32_t *readResult) = 0;
    virtual std::unique_ptr<TZRF8Element> NewElementVirtual(int32_t nID, uint32_t nTempVarVerBuild, int32_t nVI) = 0;
};

// Reads a number of an entry text: decimal, or hexadecimal after "$"; false for anything else
// ("x", "-" and empty fields included).
bool CatalogueStrToInt(const QString &s, uint32_t &value);
