/*
 * Sorts tree items by kind, packs their place and type into integer keys, and builds branch texts,
 * type names and prompts from them. EIOCode decides how an item is cast and how its text is made.
 * The cache setters compare before they store, and real changes go through TreeCacheInvalidate,
 * which lowers the item's change marks and tells ViewChange. Branch texts run from
 * TreeCacheGenText either to the place levels, filtered by TreeCacheCheckMask, or to the type
 * names, which go through a text cache and the language document. Place and device-group names
 * come from the installed project, so it should be set before such texts are built.
 */
#include "model/TreeItem.h"
#include "model/ViewChange.h"
#include "model/ModelShape.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/Element.h"
#include "model/Object.h"
#include "model/Place.h"

#include <algorithm>

namespace {
// Borrowed, not owned: whoever installs a project must replace it or set null before destroying
// it.
const TTreeCacheProject *gProject = nullptr;

QString hexN(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QChar('0')).toUpper(); }

// A channel yields its parent device, so item macros used on a channel show the device's values.
const TZRF8Element *elementOf(const TEIOClass *item)
{
    return TEIOClass::asTZRF8Element(const_cast<TEIOClass *>(item), true);
}
} // namespace

void SetTreeCacheProject(const TTreeCacheProject *project) { gProject = project; }
const TTreeCacheProject *TreeCacheProject() { return gProject; }

// Derived overrides do not run here. The marks start at 0 and drop to -1, so making an item
// already tells the views, unless a TUnseenScope stands on this thread.
TEIOClass::TEIOClass() { TEIOClass::TreeCacheUpdate(-2); }

TEIOClass::~TEIOClass()
{
    // The base destructor runs after the derived ones, so this also removes an entry that they
    // caused. Without it a reader of the journal would be handed a dangling pointer.
    ViewChange::Forget(this);
    // A view that points at the device or channel looks its items up again.
    ModelShape::Changed();
}

// Every branch code folds into the one value 0xF00, for example 0x470 and 0x104 alike; other codes
// come back unchanged.
int32_t TEIOClass::GetEIOType(const TEIOClass *item)
{
    if (!item)
        return 0;
    if (item->EIOCode & EIOKind::InfoMask)
        return EIOKind::InfoMask;
    return item->EIOCode;
}

// The static_casts here and below are unchecked: EIOCode must match the real class, so code 2 may
// stand only on a TZRF8Element and code 1 only on a TZRF8Object.
TZRF8Element *TEIOClass::asTZRF8Element(TEIOClass *item, bool ObjToParent)
{
    if (!item)
        return nullptr;
    if (item->EIOCode == EIOKind::Element)
        return static_cast<TZRF8Element *>(item);
    if (item->EIOCode == EIOKind::Object && ObjToParent)
        return static_cast<TZRF8Object *>(item)->Parent;
    return nullptr;
}

TZRF8Object *TEIOClass::asTZRF8Object(TEIOClass *item, bool ElementWithOne, bool ElementFirst)
{
    if (!item)
        return nullptr;
    if (item->EIOCode == EIOKind::Object)
        return static_cast<TZRF8Object *>(item);
    if (item->EIOCode == EIOKind::Element) {
        auto *e = static_cast<TZRF8Element *>(item);
        // ElementFirst takes the first channel however many there are; ElementWithOne takes it
        // only when no second one follows. A device without channels gives null either way.
        if (ElementFirst || (ElementWithOne && e->Objects && !e->Objects->Dalsi))
            return e->Objects;
    }
    return nullptr;
}

// Both outputs are cleared first, so a null item or a branch node leaves them null and no stale
// pointer survives. A channel fills both.
int32_t TEIOClass::EIOtoZRF8(TEIOClass *item, TZRF8Element *&cElement, TZRF8Object *&cObject)
{
    cElement = nullptr;
    cObject = nullptr;
    if (item && item->EIOCode == EIOKind::Element) {
        cElement = static_cast<TZRF8Element *>(item);
    } else if (item && item->EIOCode == EIOKind::Object) {
        cObject = static_cast<TZRF8Object *>(item);
        cElement = cObject->Parent;
    }
    return GetEIOType(item);
}

int32_t TEIOClass::GetZRF8ExtendedID(const TEIOClass *item)
{
    if (!item)
        return 0;
    if (item->EIOCode == EIOKind::Element)
        return static_cast<const TZRF8Element *>(item)->ID;
    if (item->EIOCode == EIOKind::Object)
        return static_cast<const TZRF8Object *>(item)->GetObjID();
    return 0;
}

// Unlike GetZRF8ExtendedID, a device's ID gets bit 30 set: 0x12 becomes 0x40000012. An ID of 0 or
// below gives 0, the same as no item.
int32_t TEIOClass::GetZRF8TreeID(const TEIOClass *item)
{
    if (!item)
        return 0;
    if (item->EIOCode == EIOKind::Element) {
        const int32_t id = static_cast<const TZRF8Element *>(item)->ID;
        return id > 0 ? (id | 0x40000000) : 0;
    }
    if (item->EIOCode == EIOKind::Object)
        return static_cast<const TZRF8Object *>(item)->GetObjID();
    return 0;
}

// The mask is tested bit by bit: 3 lets devices and channels through, 0xF00 branch nodes. An item
// of code 0 fails every mask.
TEIOClass *TEIOClass::ddGetEIOClassP(TEIOClass *item, int32_t classTypeMask)
{
    return (item && (item->EIOCode & classTypeMask) != 0) ? item : nullptr;
}

// Packs group, section, floor and room into one byte each, from the top down; bit 0x80 of the room
// byte marks a cabinet. Group 3, section 1, floor 2, cabinet room 5 gives 0x03010285. With no
// usable place only the group byte is set.
uint32_t TEIOClass::TreeCacheGenPlaceID(int32_t nDeviceGroup, const TZRF8Place *nPlace)
{
    const uint32_t group = uint32_t(nDeviceGroup) << 24;
    if (!nPlace || !(nPlace->Enabled || nPlace->Channel))
        return group;
    return (nPlace->Cabinet ? 0x80u : 0u) | (uint32_t(nPlace->Room) & 0x7F) | ((uint32_t(nPlace->Floor) & 0xFF) << 8) |
           ((uint32_t(nPlace->Section) & 0xFF) << 16) | group;
}

// Decides which levels a branch shows: 0x10 room, 0x20 floor, 0x40 section, 0x80 device group.
// With mask 0x70, floor and section known but no room, mode 1 gives 0x60 and mode 2 gives 0x20;
// mode 0 leaves the mask at 0x70.
int32_t TEIOClass::TreeCacheCheckMask(int32_t nMask, int32_t nMode) const
{
    int32_t mask = nMask;
    // 1 and 2 are whole values (channel, device), not flags; in anything larger the two low bits
    // are dropped.
    if (mask > 2)
        mask &= ~3;
    if (mask & 0x0C)
        return mask & 0x0C;
    if (!(mask & 0xF0) || nMode == 0)
        return mask;
    const bool hasRoom = (TreeCachePlaceID & 0xFF) != 0;
    const bool hasFloor = (TreeCachePlaceID & 0xFF00) != 0;
    const bool hasSection = (TreeCachePlaceID & 0xFF0000) != 0;
    const bool hides = nMode == 1 || nMode == 3;        // hide unknown levels
    const bool mostSpecific = nMode == 2 || nMode == 3; // show only the most specific known level
    // Levels are checked from room up to section because each step looks at the bits that are
    // still set. An unknown room gives way to a requested wider level even in mode 2.
    if (mask & 0x10) {
        if (hasRoom) {
            if (mostSpecific)
                mask &= ~0x60;
        } else if ((mask & 0x60) || hides) {
            mask &= ~0x10;
        }
    }
    if (mask & 0x20) {
        if (hasFloor) {
            if (mostSpecific)
                mask &= ~0x40;
        } else if ((mask & 0x40) || hides) {
            mask &= ~0x20;
        }
    }
    // In mode 2 an unknown section stays, so a wholly unknown place still shows one "-"; modes 1
    // and 3 drop it.
    if ((mask & 0x40) && !hasSection && hides)
        mask &= ~0x40;
    return mask;
}

// Turns a grouping mask into the code of its node: 0x04 gives 0x104, 0x70 gives 0x470, 0xF0 gives
// 0x4F0, 0x80 alone 0x880. The low byte keeps the mask, which TreeCacheGenText reads back. 0 means
// no node kind fits.
int32_t TEIOClass::TreeCacheMaskToEIO(int32_t nMask)
{
    if (nMask == 1)
        return 1;
    if (nMask == 2)
        return 2;
    if (nMask & 0x0C)
        return (nMask & 0x0C) + 0x100;
    if (nMask & 0x70)
        return (nMask & 0xF0) + 0x400;
    if ((nMask & 0xFC) == 0x80)
        return 0x880;
    return 0;
}

// Writes the levels from widest to narrowest, with a slash only where a narrower one follows.
// Place 0x03010285 with mask 0x70, mode 0 and no project names gives "(1)/(2)/(5*)".
void TEIOClass::TreeCacheGenPlaceText(int32_t &nImageIndex, int32_t nMask, QString &text, int32_t nMode) const
{
    const int32_t flags = TreeCacheCheckMask(nMask, nMode);
    // 16 is the normal image; it turns to 17 when device group 0 or an unknown level is shown.
    nImageIndex = 16;
    text.clear();
    QString name;
    if (flags & 0x80) {
        const int32_t group = int32_t(TreeCacheDeviceGroup());
        if (group == 0)
            nImageIndex = 17;
        if (gProject)
            text += gProject->DeviceGroupName(group);
        if (flags & 0x70)
            text += QLatin1Char('/');
    }
    // A level whose byte is 0 is unknown: looking it up would find the place above it (room 0
    // of a floor has the floor's ID), so it shows "-".
    if (flags & 0x40) {
        const uint32_t section = TreeCacheSection();
        // Lookup IDs leave out the device-group byte and zero the narrower levels, so the same
        // place is found for every group.
        if (section != 0 && gProject && gProject->PlaceName(TreeCachePlaceID & 0xFF0000, name)) {
            text += name;
        } else if (section != 0) {
            text += QLatin1Char('(') + QString::number(section) + QLatin1Char(')');
        } else {
            text += QLatin1Char('-');
            nImageIndex = 17;
        }
        if (flags & 0x30)
            text += QLatin1Char('/');
    }
    if (flags & 0x20) {
        const uint32_t floor = TreeCacheFloor();
        if (floor != 0 && gProject && gProject->PlaceName(TreeCachePlaceID & 0xFFFF00, name)) {
            text += name;
        } else if (floor > 128) {
            // Floors above 128 carry a sign bit with the number in the low 7 bits: 0x81 shows as
            // "(-1)".
            text += QStringLiteral("(-") + QString::number(floor & 0x7F) + QLatin1Char(')');
        } else if (floor != 0) {
            text += QLatin1Char('(') + QString::number(floor) + QLatin1Char(')');
        } else {
            text += QLatin1Char('-');
            nImageIndex = 17;
        }
        if (flags & 0x10)
            text += QLatin1Char('/');
    }
    if (flags & 0x10) {
        const uint32_t room = TreeCacheRoom();
        if (room != 0 && gProject && gProject->PlaceName(TreeCachePlaceID & 0xFFFFFF, name)) {
            text += name;
        } else if (room != 0) {
            // A room missing from the project's places shows its number; "*" marks a cabinet.
            text += QLatin1Char('(') + QString::number(room & 0x7F) +
                    ((room & 0x80) ? QStringLiteral("*)") : QStringLiteral(")"));
        } else {
            text += QLatin1Char('-');
            nImageIndex = 17;
        }
    }
}

void TEIOClass::TreeCacheGenText(int32_t &nImageIndex, QString &text)
{
    // Only branch nodes get a real text here; a device that reaches this base version shows
    // "?_02_?".
    if (!(EIOCode & EIOKind::InfoMask)) {
        text = QStringLiteral("?_") + hexN(uint32_t(EIOCode) & 0xFF, 2) + QStringLiteral("_?");
        nImageIndex = 17;
        return;
    }
    if (EIOCode & 0xC00) {
        // The low byte of the code is the level mask, and the two low bits of TreeCacheMask are
        // the display mode for TreeCacheCheckMask.
        TreeCacheGenPlaceText(nImageIndex, EIOCode & 0xFF, text, TreeCacheMask & 3);
        return;
    }
    nImageIndex = 19;
    QString dev, obj;
    if (EIOCode != 0x104)
        dev = TreeCacheTypeText(TreeCacheType & 0xFFFFF000u, true);
    if (EIOCode != 0x108)
        obj = TreeCacheTypeText(TreeCacheType & 0xFFF, false);
    // 0x104 shows only the object type, 0x108 only the device type; other type branches show
    // "device / object".
    if (EIOCode != 0x104 && EIOCode != 0x108)
        text = dev + QStringLiteral(" / ") + obj;
    else
        text = EIOCode == 0x104 ? obj : dev;
}

bool TEIOClass::TreeCacheUpdate(int32_t nMode)
{
    if (nMode != -2)
        return false;
    TreeCachePlaceID = 0;
    TreeCacheType = 0;
    TreeCacheGroups = 0;
    TreeCacheText.clear();
    TreeCacheStateIndex = -1;
    TreeCacheImageIndex = -1;
    TreeCacheOverlayIndex = -1;
    TreeCacheInvalidate(-1);
    return true;
}

QString TEIOClass::TreeCacheGetString(uint32_t, const QString &sSep) const
{
    return QStringLiteral("TreeCache: EIO = ") + hexN(uint32_t(EIOCode) & 0xFFF, 3) + QStringLiteral(" [") +
           hexN(TreeCacheMask, 2) + QStringLiteral("]") + sSep + QStringLiteral("PlaceID/Groups = 0x") +
           hexN(TreeCachePlaceID, 8) + QStringLiteral("/0x") + hexN(TreeCacheGroups, 8) + sSep +
           QStringLiteral("DevType,ObjType = 0x") + hexN(TreeCacheType >> 12, 5) + QLatin1Char(' ') +
           hexN(TreeCacheType & 0xFFF, 3) + sSep + QStringLiteral("State/Image/Overlay = ") +
           QString::number(TreeCacheStateIndex) + QLatin1Char('/') + QString::number(TreeCacheImageIndex) +
           QLatin1Char('/') + QString::number(TreeCacheOverlayIndex);
}

// Equal values return early, so a rebuild that computes the same keys causes no redraw.
bool TEIOClass::TreeCacheSetFilterData(uint32_t nPlaceID, uint32_t nCacheType, uint32_t nCacheGroups)
{
    if (TreeCachePlaceID == nPlaceID && TreeCacheType == nCacheType && TreeCacheGroups == nCacheGroups)
        return false;
    TreeCachePlaceID = nPlaceID;
    TreeCacheType = nCacheType;
    TreeCacheGroups = nCacheGroups;
    TreeCacheInvalidate(-1);
    return true;
}

bool TEIOClass::TreeCacheSetImage(int32_t nState, int32_t nImage, int32_t nOverlay)
{
    int32_t inv = 1;
    if (nState != TreeCacheStateIndex) {
        // A move between two states of 2 or more needs only the weaker mark 0; one that involves a
        // state below 2 needs -1. So 2 to 3 gives 0, and 1 to 2 gives -1. A changed image or
        // overlay forces -1.
        inv = std::min(inv, (TreeCacheStateIndex < 2 || nState < 2) ? -1 : 0);
        TreeCacheStateIndex = nState;
    }
    if (nImage != TreeCacheImageIndex) {
        inv = -1;
        TreeCacheImageIndex = nImage;
    }
    if (nOverlay != TreeCacheOverlayIndex) {
        inv = -1;
        TreeCacheOverlayIndex = nOverlay;
    }
    if (inv > 0)
        return false;
    TreeCacheInvalidate(inv);
    return true;
}

bool TEIOClass::TreeCacheSetText(const QString &nText, const QString &)
{
    if (TreeCacheText == nText)
        return false;
    TreeCacheText = nText;
    TreeCacheInvalidate(-1);
    return true;
}

// Marks only go down here, so a weaker request cannot cancel a stronger one. The views are told
// once per call, and not at all if every mark is already as low as nInv.
void TEIOClass::TreeCacheInvalidate(int32_t nInv)
{
    bool changed = false;
    for (int32_t &h : TreeHash)
        if (nInv < h) {
            h = nInv;
            changed = true;
        }
    if (changed)
        ViewChange::Note(this);
}

namespace {
TLngCache *gTypeCache = nullptr;

TLngCache &typeCache() { return gTypeCache ? *gTypeCache : LngTextCache(); }

// Language lookup of a type text; empty when the language document has none.
QString typeTextLookup(const QString &path) { return LngTextDef(path, QString()); }
} // namespace

void SetTreeTypeTextCache(TLngCache *cache) { gTypeCache = cache; }

QString TEIOClass::TreeCacheTypeText(uint32_t key, bool deviceType)
{
    // Device keys have their low 12 bits clear and object keys fit in those bits, so both kinds
    // share one cache and can collide only at 0.
    key = deviceType ? (key & 0xFFFFF000u) : (key & 0xFFF);
    QString text;
    if (typeCache().Find(key, text))
        return text;
    // True when bits 16 to 23 are below 4. Such keys are named by their top byte alone: 0x05003000
    // gives "G5". Key 0x01010000 is let through because it has its own text.
    if (deviceType && (key & 0xFF7000u) < 0x40000u && key != 0x01010000u)
        return QLatin1Char('G') + QString::number(key >> 24); // not cached
    text = TreeCacheTypeTextUncached(key, deviceType);
    typeCache().AddText(key, text); // a key 0 is never cached
    return text;
}

QString TEIOClass::TreeCacheTypeTextUncached(uint32_t key, bool deviceType)
{
    if (deviceType) {
        if ((key & 0xFF7000u) < 0x40000u) {
            if (key == 0x01010000u)
                return QStringLiteral(" DG1");
            return QLatin1Char('G') + QString::number(key >> 24);
        }
        // Builds the language path: key 0x02123000 looks up "FC123V02", while 0x00120000, whose
        // last digit is 0, looks up "FC12". Without a text the three digits are shown, "123" or
        // "120".
        const uint32_t fc = (key >> 12) & 0xFFF;
        QString path = (fc & 0xF) ? QStringLiteral("FC") + hexN(fc, 3) : QStringLiteral("FC") + hexN(fc >> 4, 2);
        const uint32_t variant = key >> 24;
        if (variant)
            path += QLatin1Char('V') + hexN(variant, 2);
        const QString t = typeTextLookup(path);
        return t.isEmpty() ? hexN(fc, 3) : t;
    }
    const uint32_t k = key & 0xFFF;
    if (!(k & 0xF00)) {
        const QString t = typeTextLookup(QStringLiteral("OBJType") + hexN(k, 2));
        return t.isEmpty() ? hexN(k, 2) : t;
    }
    // The path uses the low byte but the fallback the whole number: 0x112 looks up "OBJTypeG12"
    // and otherwise shows "G112".
    if ((k & 0xF00) == 0x100) {
        const QString t = typeTextLookup(QStringLiteral("OBJTypeG") + hexN(k & 0xFF, 2));
        return t.isEmpty() ? QLatin1Char('G') + QString::number(k, 16).toUpper() : t;
    }
    return hexN(k, 3);
}

QString TEIOClass::MakroReplace(const QString &text, const TEIOClass *secondEIO) const
{
    const TZRF8Element *own = elementOf(this);
    const TZRF8Element *second = elementOf(secondEIO);
    auto idText = [](const TZRF8Element *e) { return e ? e->IDhexStr(1) : QStringLiteral("-"); };
    auto nameText = [](const TZRF8Element *e) { return e ? e->TreeCacheText : QStringLiteral("-"); };
    auto typeText = [](const TZRF8Element *e) {
        return e ? const_cast<TZRF8Element *>(e)->Nazev(63, true) : QStringLiteral("-");
    };
    QString s = text;
    s.replace(QStringLiteral("%is"), idText(second));
    s.replace(QStringLiteral("%ns"), nameText(second));
    s.replace(QStringLiteral("%ts"), typeText(second));
    s.replace(QStringLiteral("%id"), idText(own));
    s.replace(QStringLiteral("%nd"), nameText(own));
    s.replace(QStringLiteral("%td"), typeText(own));
    // Must come last: "%i" is also the start of "%is" and "%id", and filling it earlier would
    // break those macros.
    s.replace(QStringLiteral("%i"), idText(own));
    return s;
}

void TEIOClass::LngMakroText(const pugi::xml_document *Soubor, const QString &Cesta, QString &text,
                             const TEIOClass *secondEIO) const
{
    text = LngGetText(Soubor, Cesta);
    // Done before the macros are filled, so a backslash and n inside an item's name stay as they
    // are.
    text.replace(QStringLiteral("\\n"), QStringLiteral("\r"));
    text = MakroReplace(text, secondEIO);
}

int32_t TEIOClass::LngMessageBox(const QString &nLngText, const QString &nLngCaption, const TEIOClass *secondEIO,
                                 uint32_t Flags) const
{
    QString text, caption;
    LngMakroText(nullptr, nLngText, text, secondEIO);
    LngMakroText(nullptr, nLngCaption, caption, secondEIO);
    const uint32_t buttons = Flags & 0xF;
    const uint32_t icon = Flags & 0xF0;
    TPromptKind kind = TPromptKind::Information;
    TPromptAnswer def = TPromptAnswer::Ok;
    // The button set decides the kind of prompt first; the icon counts only when no question was
    // chosen. OK/Cancel uses the same kind as Yes/No/Cancel, with Ok as the default answer.
    if (buttons == 4) {
        kind = TPromptKind::Question;
        def = TPromptAnswer::Yes;
    } else if (buttons == 3) {
        kind = TPromptKind::QuestionCancel;
        def = TPromptAnswer::Yes;
    } else if (buttons == 1) {
        kind = TPromptKind::QuestionCancel;
    } else if (icon == 0x10) {
        kind = TPromptKind::Error;
    } else if (icon == 0x30) {
        kind = TPromptKind::Warning;
    }
    switch (Prompt().Ask(kind, caption, text, def)) {
    case TPromptAnswer::Ok:
        return 1;
    case TPromptAnswer::Cancel:
        return 2;
    case TPromptAnswer::Yes:
        return 6;
    case TPromptAnswer::No:
        return 7;
    }
    // An answer outside the four listed counts as Cancel.
    return 2;
}

bool TEIOClass::LngMessageBoxYesNo(const QString &nLngText, const QString &nLngCaption,
                                   const TEIOClass *secondEIO) const
{
    // Anything but Yes, a cancel included, gives false. The 0x20 has no effect here, since button
    // set 4 already picks the question prompt.
    return LngMessageBox(nLngText, nLngCaption, secondEIO, 4 | 0x20) == 6;
}
