/*
 * Resolves which registers a gateway application has, by filling a TK5TRIPCfgRegMap from XML and
 * then answering lookups on it. LoadGwVariants resets the map, walks the variants file and then
 * the extra configuration files, and lets ReadCandidate judge each entry before LoadCandidate
 * writes it into the map. Attribute and child helpers turn XML text into numbers and strings with
 * defaults. Afterwards the find functions translate keys to fixed registers, and the object
 * functions translate between object indexes and registers. Lookups report absence by value (0, -1
 * or nullptr), so callers have to test the result before using it.
 */
#include "devices/gateways/ip/GwRegMap.h"

#include "base/AppPaths.h"
#include "devices/gateways/ip/GwImage.h"
#include "model/AppSetup.h"

#include <QDir>
#include <QFileInfo>
#include <pugixml.hpp>

namespace {

// GwRegMapSetEntry uses reg as an index into MBCfg without a further check, so each row's reg has
// to stay within 0 to GwFixedRegCount - 1.
struct TBuiltInReg {
    int32_t key;
    const char *name;
    int32_t reg;
    int32_t size;
    bool readOnly;
};

// The registers a key stands for when the map names no register of its own.
constexpr TBuiltInReg kBuiltIn[] = {
    {1000, "Variant", 90, 1, true},
    {1001, "Version", 92, 1, true},
    {1002, "Visible", 94, 1, true},
    {1003, "UnitID", 96, 1, true},
    {1004, "Lock", 98, 1, true},
    {1005, "RFID", 88, 2, true},
    {1006, "LockDP", 97, 1, false},
    {1007, "Year", 80, 1, false},
    {1008, "Month", 81, 1, false},
    {1009, "Day", 82, 1, false},
    {1010, "Hour", 83, 1, false},
    {1011, "Minute", 84, 1, false},
    {1012, "Second", 85, 1, false},
    {1013, "LockRTC", 86, 1, false},
    {1015, "LockSP", 79, 1, false},
    {1020, "HwType", 91, 1, true},
    {1021, "Corvane_restart", 93, 1, false},
    {1022, "Vbatt", 70, 2, true},
    {1023, "Vbatt_low_limit", 72, 2, true},
    {1024, "Corvane_config", 74, 1, true},
    {1050, "number_K5R8_Relay", 50, 1, true},
    {1051, "number_K5R_Roll", 51, 1, true},
    {1052, "number_K5R_Dimm", 52, 1, true},
    {1053, "number_K5R_Btn", 53, 1, true},
    {1054, "number_K5R_C", 54, 1, true},
    {1055, "number_K5R_P", 55, 1, true},
    {1056, "number_K5R_AV", 56, 1, true},
    {1057, "number_K5R_KBD", 57, 1, true},
    {1058, "number_K5R_Percent", 58, 1, true},
    {1059, "number_K5R_DataInt", 59, 1, true},
    {1060, "number_K5T_DataInt", 60, 1, true},
};

// Linear search by key; nullptr tells GwRegMapSetEntry that the key has no default register, and
// the map then stays as it was.
const TBuiltInReg *BuiltIn(int32_t key)
{
    for (const auto &b : kBuiltIn)
        if (b.key == key)
            return &b;
    return nullptr;
}

// Index and Typ survive a reset as the block's own number, so a non-zero Typ does not show that a
// block is in use; Count does.
void ResetBlock(TK5TRIPMBECfg &b, int32_t t)
{
    b = TK5TRIPMBECfg{};
    b.Index = t;
    b.Typ = t;
}

TK5TRIPMBECfg &EmptyBlock()
{
    thread_local TK5TRIPMBECfg none;
    none = TK5TRIPMBECfg{};
    return none;
}

} // namespace

// Construction goes through the full reset, so a new map already holds the built-in registers of
// keys 1000 to 1004 and numbered object blocks.
TK5TRIPCfgRegMap::TK5TRIPCfgRegMap() { GwRegMapReset(*this, -1); }

// Slot 0 is refused like any other number outside the range. Writes through the reference reach
// the map only for a valid t.
TK5TRIPMBECfg &TK5TRIPCfgRegMap::MBObj(int32_t t)
{
    return (t >= 1 && t <= GwObjTypeMax) ? MBObjArr[size_t(t)] : EmptyBlock();
}

const TK5TRIPMBECfg &TK5TRIPCfgRegMap::MBObj(int32_t t) const
{
    return (t >= 1 && t <= GwObjTypeMax) ? MBObjArr[size_t(t)] : EmptyBlock();
}

bool TK5TRIPCfgRegMap::HasCfgBlock(int32_t t) const
{
    const auto &b = MBObj(t);
    return b.Count > 0 && b.ConfigStep > 0;
}

// Gives -1 when the register map needs a newer format than supported, 0 when only the
// configuration format is too new, and 1 when both fit. A freshly reset map has both minimums at 0
// and so gives 1; the code does not tell whether an entry was loaded.
int32_t TK5TRIPCfgRegMap::CfgRegMapValidCode() const
{
    if (!MapVersionIsValid())
        return -1;
    if (!MBCfgVersionIsValid())
        return 0;
    return 1;
}

// Also gives -1 when the loaded entry does not cover this variant and version. LoadGwVariants does
// not check the supported formats itself, so this is where a loaded but too new map shows up.
int32_t TK5TRIPCfgRegMap::VarVerValidCode(int32_t nVariant, int32_t version) const
{
    if (nVariant != AppVariant || version < AppVersionMin || version > AppVersionMax)
        return -1;
    return CfgRegMapValidCode();
}

// Bit t stands for object type t, with bit 0 unused. Blocks in use for types 1 and 4 give 2 + 16 =
// 18; a resMask of 16 then leaves 16. A resMask of 0 means no filter, not an empty result.
int32_t TK5TRIPCfgRegMap::GetDSK5OTUsedMask(int32_t resMask) const
{
    uint32_t mask = 0;
    for (int32_t t = 1; t <= GwObjTypeMax; ++t)
        if (MBObj(t).Typ != 0 && MBObj(t).Count > 0)
            mask |= 1u << t;
    if (resMask != 0)
        mask &= uint32_t(resMask);
    return int32_t(mask);
}

// With reg in 0..99 the given values are stored as they are, replacing what that register held. A
// negative reg asks for the built-in definition of the key, and then name and readOnly are
// ignored, while size matters only for ObjCounts. Registers from 100 on belong to the object
// blocks and are ignored here.
void GwRegMapSetEntry(TK5TRIPCfgRegMap &map, int32_t reg, int32_t size, int32_t key, const QString &name, bool readOnly)
{
    if (reg >= GwFixedRegCount)
        return;
    if (reg >= 0) {
        map.MBCfg[size_t(reg)] = TK5TRIPMBCrec{key, name, reg, size, readOnly};
        return;
    }
    if (key == GwKey::ObjCounts) {
        // The count registers: n of them from key 1050 on; none above key 1060 exists.
        const int32_t n = size < 1 ? 11 : size;
        // Each key goes back through this function with reg -1 and takes its built-in register. A
        // size of 3 sets keys 1050 to 1052, that is registers 50 to 52; a size below 1 sets all
        // 11.
        for (int32_t k = GwKey::FirstCount; k < GwKey::FirstCount + n && k <= GwKey::LastCount; ++k)
            GwRegMapSetEntry(map, -1, 0, k, QString(), true);
        return;
    }
    if (const TBuiltInReg *b = BuiltIn(key))
        map.MBCfg[size_t(b->reg)] = TK5TRIPMBCrec{b->key, QString::fromLatin1(b->name), b->reg, b->size, b->readOnly};
}

// The search runs in register order and stops at the first entry with the key, so of duplicates
// the lowest register counts. If that entry is unusable the answer is nullptr, without looking
// further.
const TK5TRIPMBCrec *GwRegMapFindEntry(const TK5TRIPCfgRegMap &map, int32_t key)
{
    for (const auto &e : map.MBCfg)
        if (e.Typ == key)
            return (e.CfgAddr > 0 && e.CfgAddr < GwFixedRegCount && e.CfgSize >= 1) ? &e : nullptr;
    return nullptr;
}

// 0 can mean "no register" because GwRegMapFindEntry never returns an entry at register 0.
uint16_t GwRegMapFindReg(const TK5TRIPCfgRegMap &map, int32_t key)
{
    const TK5TRIPMBCrec *e = GwRegMapFindEntry(map, key);
    return e ? uint16_t(e->CfgAddr) : 0;
}

// A which of 1..19 clears one object block, -1 clears the whole map, and other values change
// nothing.
void GwRegMapReset(TK5TRIPCfgRegMap &map, int32_t which)
{
    if (which >= 1 && which <= GwObjTypeMax) {
        ResetBlock(map.MBObjArr[size_t(which)], which);
        return;
    }
    if (which != -1)
        return;
    map.AppVariant = map.AppVersionMin = map.AppVersionMax = -1;
    map.MapVersionMin = map.MBCfgVersionMin = map.CreatedDate = 0;
    map.ImageFile.clear();
    map.TabFile.clear();
    map.VariantName.clear();
    map.VariantDesc.clear();
    for (int32_t r = 0; r < GwFixedRegCount; ++r)
        map.MBCfg[size_t(r)] = TK5TRIPMBCrec{0, QString(), r, 0, true};
    // The identification keys 1000 to 1004 get their built-in registers (90, 92, 94, 96, 98) even
    // when no entry is loaded. This has to follow the loop above, which blanks every fixed
    // register.
    for (int32_t k = GwKey::Variant; k <= GwKey::Lock; ++k)
        GwRegMapSetEntry(map, -1, 0, k, QString(), true);
    map.MBObjWrCfg = true;
    map.MBObjRdCfgFull = map.MBObjRdCfgOld = map.MBObjWrState = map.MBObjRdState = false;
    for (int32_t t = 0; t <= GwObjTypeMax; ++t)
        ResetBlock(map.MBObjArr[size_t(t)], t);
}

// Inverse of GwRegMapObjCfgReg: only the first register of an object matches. With offset 100,
// step 10 and count 4, register 120 gives index 2, 125 gives -1 for lying inside an object, and
// 140 gives -1 because index 4 is past the end.
int32_t GwRegMapObjIndexAtCfgReg(const TK5TRIPCfgRegMap &map, int32_t type, int32_t reg)
{
    if (type < 1 || type > GwObjTypeMax)
        return -1;
    const auto &b = map.MBObj(type);
    if (b.Count <= 0 || b.ConfigOffset <= 0 || b.ConfigStep <= 0 || reg < b.ConfigOffset)
        return -1;
    const int32_t d = reg - b.ConfigOffset;
    if (d % b.ConfigStep != 0)
        return -1;
    const int32_t i = d / b.ConfigStep;
    return i < b.Count ? i : -1;
}

// First configuration register of object i, counted from 0: offset 100 and step 10 put object 2 at
// 120. The result 0 means none, which is unambiguous because a used offset is above 0.
int32_t GwRegMapObjCfgReg(const TK5TRIPCfgRegMap &map, int32_t type, int32_t i)
{
    if (type < 1 || type > GwObjTypeMax)
        return 0;
    const auto &b = map.MBObj(type);
    if (b.Count <= 0 || b.ConfigOffset <= 0 || b.ConfigStep <= 0 || i < 0 || i >= b.Count)
        return 0;
    return b.ConfigOffset + i * b.ConfigStep;
}

// Same rule as for the configuration registers, but on the data offset and step, so a type can
// have one kind of register without the other.
int32_t GwRegMapObjDataReg(const TK5TRIPCfgRegMap &map, int32_t type, int32_t i)
{
    if (type < 1 || type > GwObjTypeMax)
        return 0;
    const auto &b = map.MBObj(type);
    if (b.Count <= 0 || b.DataOffset <= 0 || b.DataStep <= 0 || i < 0 || i >= b.Count)
        return 0;
    return b.DataOffset + i * b.DataStep;
}

QString XmlAttrText(const pugi::xml_node &node, const char *attr, const QString &def)
{
    const pugi::xml_attribute a = node.attribute(attr);
    return a ? QString::fromUtf8(a.value()) : def;
}

// Text after '#' or '$' is read as hexadecimal. Other text is tried as decimal first and as
// hexadecimal only if that fails, so "10" is ten, "1F" is 31 and "#10" is 16. Hexadecimal goes
// through uint32_t so that "FFFFFFFF" becomes -1. A missing attribute and unreadable text both
// give def.
int32_t XmlAttrInt(const pugi::xml_node &node, const char *attr, int32_t def)
{
    const pugi::xml_attribute a = node.attribute(attr);
    if (!a)
        return def;
    const QString s = QString::fromUtf8(a.value()).trimmed();
    bool ok = false;
    if (s.startsWith(QLatin1Char('#')) || s.startsWith(QLatin1Char('$'))) {
        const qint64 v = s.mid(1).toLongLong(&ok, 16);
        return ok ? int32_t(uint32_t(v)) : def;
    }
    const qint64 d = s.toLongLong(&ok, 10);
    if (ok)
        return int32_t(d);
    const qint64 h = s.toLongLong(&ok, 16);
    return ok ? int32_t(uint32_t(h)) : def;
}

TGwVariantsPlace TGwVariantsPlace::Current()
{
    TGwVariantsPlace p;
    p.ProgramFolder = AppPaths::ProgramFolder();
    p.DataFolder = AppPaths::DataFolder();
    // The language is two character codes packed into one number, the first in the higher byte:
    // 0x435A gives "CZ". Zero or a negative number falls back to "EN".
    const int32_t lang = AppSetup.Language;
    const QChar a(char16_t((lang >> 8) & 0xFF)), b(char16_t(lang & 0xFF));
    p.LangSuffix = (lang > 0) ? QString(a).append(b).toUpper() : QStringLiteral("EN");
    return p;
}

namespace {

// The text of the child "<name><suffix>", else of the child "<name>"; empty when neither exists.
QString ChildText(const pugi::xml_node &entry, const char *name, const QString &suffix)
{
    const QByteArray withSuffix = QByteArray(name) + suffix.toUtf8();
    pugi::xml_node c = entry.child(withSuffix.constData());
    if (!c)
        c = entry.child(name);
    return c ? QString::fromUtf8(c.text().get()) : QString();
}

// Gives the full path only if a regular file is there, otherwise an empty string, so a non-empty
// result stored in the map named a file that existed at load time.
QString ExistingFile(const QString &folder, const QString &sub, const QString &name)
{
    if (name.isEmpty())
        return QString();
    const QString path = QDir(folder).filePath(sub + QLatin1Char('/') + name);
    return QFileInfo(path).isFile() ? path : QString();
}

// The head attributes of an entry, read apart from the map so that a candidate can be compared
// with the loaded entry before anything is overwritten.
struct TCandidate {
    int32_t vermin = 0, vermax = 0, mapvermin = 0, mbcfgmin = 0, created = 0;
};

// The registers of count objects of step registers each from offset lie in 0..65535 (an offset or
// step of 0 or below is no block of registers).
bool InRegisterSpace(int32_t count, int32_t offset, int32_t step)
{
    if (count <= 0 || offset <= 0 || step <= 0)
        return true;
    // The sum is made in 64 bits because count * step can exceed 32 bits. Four objects of 10
    // registers from 65500 would end at 65540 and are refused.
    return int64_t(offset) + int64_t(count) * int64_t(step) <= int64_t(TGwRegImage::kSize);
}

// Accepts two element names for the same variant number, with different defaults for missing
// attributes. Without a vermax the entry fits exactly one version, vermin.
bool ReadCandidate(const pugi::xml_node &e, int32_t variant, TCandidate &c)
{
    const QString name = QString::fromUtf8(e.name());
    const QString num = QString::number(variant);
    if (name == QStringLiteral("variant") + num) {
        c.vermin = XmlAttrInt(e, "vermin", 0);
        c.vermax = XmlAttrInt(e, "vermax", c.vermin);
        c.mapvermin = XmlAttrInt(e, "mapvermin", 0);
        c.mbcfgmin = XmlAttrInt(e, "mbcfgmin", 0);
        c.created = XmlAttrInt(e, "created", 1);
        return true;
    }
    if (name == QStringLiteral("huvtrip") + num) {
        c.vermin = XmlAttrInt(e, "vermin", 0);
        c.vermax = XmlAttrInt(e, "vermax", c.vermin);
        c.mapvermin = XmlAttrInt(e, "mapvermin", 2);
        c.mbcfgmin = XmlAttrInt(e, "mbcfgmin", 2022032300);
        // An undated entry of this kind counts as created at its configuration version, so by
        // default it ranks above an undated "variant" entry, whose date is 1.
        c.created = XmlAttrInt(e, "created", c.mbcfgmin);
        return true;
    }
    return false;
}

// Overwrites the whole map with one entry. The caller has already checked that version lies within
// the candidate's range; version is needed again here to pick among the object blocks.
void LoadCandidate(TK5TRIPCfgRegMap &map, const pugi::xml_node &e, const TCandidate &c, int32_t variant,
                   int32_t version, const TGwVariantsPlace &place)
{
    // The full reset keeps registers, blocks and modes of a previously loaded candidate from
    // mixing with this one.
    GwRegMapReset(map, -1);
    map.AppVariant = variant;
    map.AppVersionMin = c.vermin;
    map.AppVersionMax = c.vermax;
    map.MapVersionMin = c.mapvermin;
    map.MBCfgVersionMin = c.mbcfgmin;
    map.CreatedDate = c.created;
    map.VariantName = ChildText(e, "name", place.LangSuffix);
    map.VariantDesc = ChildText(e, "desc", place.LangSuffix);

    QString img = ChildText(e, "imgfile", place.LangSuffix).trimmed();
    // A picture name starting with "K5" is swapped for its "J5" twin when that file exists in
    // either picture folder; otherwise the name stays as written.
    if (img.startsWith(QStringLiteral("K5"))) {
        const QString j5 = QStringLiteral("J5") + img.mid(2);
        if (!ExistingFile(place.ProgramFolder, QStringLiteral("K5_TR_IP"), j5).isEmpty() ||
            !ExistingFile(place.ProgramFolder, QStringLiteral("Img"), j5).isEmpty())
            img = j5;
    }
    map.ImageFile = ExistingFile(place.ProgramFolder, QStringLiteral("K5_TR_IP"), img);
    if (map.ImageFile.isEmpty())
        map.ImageFile = ExistingFile(place.ProgramFolder, QStringLiteral("Img"), img);
    map.TabFile = ExistingFile(place.ProgramFolder, QStringLiteral("K5_TR_IP"),
                               ChildText(e, "tabfile", place.LangSuffix).trimmed());

    // Elements are applied in document order, so a later one replaces an earlier one at the same
    // register. Without cfgaddr the default of -1 selects the key's built-in register.
    for (pugi::xml_node m = e.child("mbcfg"); m; m = m.next_sibling("mbcfg"))
        GwRegMapSetEntry(map, XmlAttrInt(m, "cfgaddr", -1), XmlAttrInt(m, "cfgsize", 1), XmlAttrInt(m, "type", 0),
                         XmlAttrText(m, "typename", QString()), XmlAttrInt(m, "readonly", 1) > 0);

    // A missing or negative attribute keeps the value set by the reset: writing configuration on,
    // the other modes off.
    if (const pugi::xml_node mode = e.child("mbobjmode")) {
        const int32_t rc = XmlAttrInt(mode, "readcfg", -1);
        if (rc >= 0) {
            // 0 turns both read modes off, 1 selects the old one, and 2 or more the full one, so
            // the two flags are never set together here.
            map.MBObjRdCfgFull = rc > 1;
            map.MBObjRdCfgOld = rc == 1;
        }
        const int32_t wc = XmlAttrInt(mode, "writecfg", -1);
        if (wc >= 0)
            map.MBObjWrCfg = wc > 0;
        const int32_t rs = XmlAttrInt(mode, "readstate", -1);
        if (rs >= 0)
            map.MBObjRdState = rs > 0;
        const int32_t ws = XmlAttrInt(mode, "writestate", -1);
        if (ws >= 0)
            map.MBObjWrState = ws > 0;
    }

    for (pugi::xml_node o = e.child("mbobj"); o; o = o.next_sibling("mbobj")) {
        const int32_t t = XmlAttrInt(o, "type", -1);
        const int32_t omin = XmlAttrInt(o, "vermin", c.vermin);
        const int32_t omax = XmlAttrInt(o, "vermax", c.vermax);
        // A block may be limited to part of the entry's version range; blocks for other versions
        // are skipped before they touch the map.
        if (t < 1 || t > GwObjTypeMax || version < omin || version > omax)
            continue;
        // When several blocks of one type fit the version, the last one stands, and nothing of the
        // earlier one remains. The type check above also ensures that MBObj returns the map's own
        // block and not the temporary empty one.
        GwRegMapReset(map, t);
        TK5TRIPMBECfg &b = map.MBObj(t);
        b.Typ = t;
        b.DSObjName = XmlAttrText(o, "typename", QStringLiteral("?"));
        b.Count = XmlAttrInt(o, "count", 0);
        b.ConfigOffset = XmlAttrInt(o, "cfgaddr", 0);
        b.ConfigStep = XmlAttrInt(o, "cfgstep", 0);
        b.DataOffset = XmlAttrInt(o, "dataaddr", 0);
        b.DataStep = XmlAttrInt(o, "datastep", 0);
        b.CoilOffset = XmlAttrInt(o, "coiladdr", 0);
        b.CoilStep = XmlAttrInt(o, "coilstep", 0);
        if (b.Count == 0)
            b.ConfigStep = b.DataStep = b.CoilStep = 0;
        // A block with registers outside the 16-bit register space names registers no request
        // reaches (a request would take the low 16 bits: other registers), and its sums overflow:
        // it is left out, as a negative count is.
        if (b.Count < 0 || !InRegisterSpace(b.Count, b.ConfigOffset, b.ConfigStep) ||
            !InRegisterSpace(b.Count, b.DataOffset, b.DataStep) || !InRegisterSpace(b.Count, b.CoilOffset, b.CoilStep))
            GwRegMapReset(map, t);
    }
}

} // namespace

// On success returns variant * 65536 + version, for example 2 * 65536 + 24 = 131096. With any
// GwLoad code the map is left in its reset state.
int32_t LoadGwVariants(TK5TRIPCfgRegMap &map, int32_t variant, int32_t version, const TGwVariantsPlace &place)
{
    GwRegMapReset(map, -1);
    if (variant == 0 && version == 0)
        return GwLoad::NothingAsked;
    const QString first = QDir(place.ProgramFolder).filePath(QStringLiteral("K5_TR_IP/variants.xml"));
    if (!QFileInfo(first).isFile())
        return GwLoad::NoFile;
    QStringList files{first};
    // The extra files come after the shipped one and in name order, which decides between entries
    // that tie on both date and lowest version.
    const QDir gw(QDir(place.DataFolder).filePath(QStringLiteral("gateway")));
    for (const QString &f : gw.entryList({QStringLiteral("*.k5gcfg")}, QDir::Files, QDir::Name))
        files << gw.filePath(f);

    int32_t result = GwLoad::NoUsableEntry;
    for (const QString &path : files) {
        pugi::xml_document doc;
        const QByteArray p = QFile::encodeName(path);
        if (!doc.load_file(p.constData())) {
            // Drops an entry that an earlier file may already have loaded, so a failed load does
            // not leave a half-decided map behind.
            GwRegMapReset(map, -1);
            return GwLoad::BadFile;
        }
        const pugi::xml_node variants = doc.document_element().child("variants");
        for (pugi::xml_node e = variants.first_child(); e; e = e.next_sibling()) {
            if (e.type() != pugi::node_element)
                continue;
            TCandidate c;
            // Entries of other variants, or without a positive vermax, do not count at all; if
            // nothing else turns up the result stays NoUsableEntry.
            if (!ReadCandidate(e, variant, c) || c.vermax <= 0)
                continue;
            // The variant is known, but so far no entry covers the version. A result already set
            // by a loaded entry is positive and is kept.
            if (result < 0)
                result = GwLoad::NoFit;
            if (version < c.vermin || version > c.vermax)
                continue;
            // The first fitting entry is always taken, since a reset map has AppVersionMax -1.
            // After that a later creation date wins, and on equal dates the higher vermin, meaning
            // the entry that starts closer to the version. A complete tie keeps the one already
            // loaded.
            const bool replace = map.AppVersionMax < 0 || c.created > map.CreatedDate ||
                                 (c.created == map.CreatedDate && c.vermin > map.AppVersionMin);
            if (!replace)
                continue;
            LoadCandidate(map, e, c, variant, version, place);
            result = variant * 65536 + version;
        }
    }
    return result;
}

int32_t LoadGwVariants(TK5TRIPCfgRegMap &map, int32_t variant, int32_t version)
{
    return LoadGwVariants(map, variant, version, TGwVariantsPlace::Current());
}

// Only the last digit goes behind the point, so 105 becomes "10.5".
QString GwVersionText(int32_t version)
{
    return QString::number(version / 10) + QLatin1Char('.') + QString::number(version % 10);
}
